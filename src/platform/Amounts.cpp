#include "platform/Amounts.h"

#include "platform/VbError.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace platform {

namespace {

using i128 = __int128;
using u128 = unsigned __int128;

constexpr int kMaxDigits = 38;

i128 mantissaOf(const Decimal &d)
{
    return static_cast<i128>((static_cast<u128>(static_cast<quint64>(d.high)) << 64) | d.low);
}

// The digits of m / 10^scale, a point only before decimals that are not 0.
QString digitsText(i128 m, int scale)
{
    while (scale > 0 && m % 10 == 0) {
        m /= 10;
        --scale;
    }
    const bool negative = m < 0;
    u128 u = negative ? -static_cast<u128>(m) : static_cast<u128>(m);
    QString digits;
    do {
        digits.prepend(QChar(u'0' + int(u % 10)));
        u /= 10;
    } while (u != 0);
    if (scale > 0) {
        if (digits.size() <= scale)
            digits.prepend(QString(scale - digits.size() + 1, u'0'));
        digits.insert(digits.size() - scale, u'.');
    }
    return negative ? u'-' + digits : digits;
}

// Blanks, a sign, digits with at most one point (at least one digit), an exponent, blanks:
// the value as m / 10^scale with at most 38 digits.
bool parseDigits(QStringView text, i128 &m, int &scale)
{
    text = text.trimmed();
    qsizetype i = 0;
    const qsizetype n = text.size();
    bool negative = false;
    if (i < n && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    m = 0;
    scale = 0;
    int digits = 0;
    bool point = false, any = false;
    for (; i < n; ++i) {
        const QChar c = text[i];
        if (c == u'.' && !point) {
            point = true;
            continue;
        }
        if (c < u'0' || c > u'9')
            break;
        any = true;
        if (m == 0 && c == u'0') {
            if (point)
                ++scale;
            continue;
        }
        if (++digits > kMaxDigits)
            return false;
        m = m * 10 + (c.unicode() - u'0');
        if (point)
            ++scale;
    }
    if (!any)
        return false;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        bool ok = false;
        const int exponent = text.mid(i + 1).toInt(&ok);
        if (!ok || std::abs(exponent) > 2 * kMaxDigits)
            return false;
        scale -= exponent;
        i = n;
    }
    if (i != n)
        return false;
    for (; scale < 0; ++scale) {
        if (++digits > kMaxDigits)
            return false;
        m *= 10;
    }
    if (scale > kMaxDigits)
        return false;
    if (negative)
        m = -m;
    return true;
}

i128 pow10(int k)
{
    i128 p = 1;
    while (k-- > 0)
        p *= 10;
    return p;
}

// m / 10^scale rounded to `to` decimals, halves away from zero or to the even neighbour.
i128 roundedTo(i128 m, int scale, int to, bool halfToEven = false)
{
    if (scale <= to)
        return m * pow10(to - scale);
    const i128 p = pow10(scale - to);
    i128 q = m / p;
    const i128 twice = (m % p < 0 ? -(m % p) : m % p) * 2;
    if (twice > p || (twice == p && (!halfToEven || q % 2 != 0)))
        q += m < 0 ? -1 : 1;
    return q;
}

qlonglong wholeOf(i128 m, int scale)
{
    const i128 w = roundedTo(m, scale, 0);
    return qlonglong(std::clamp<i128>(w, std::numeric_limits<qint64>::min(),
                                      std::numeric_limits<qint64>::max()));
}

[[maybe_unused]] const bool kRegistered = (registerAmountTypes(), true);

} // namespace

Currency operator+(Currency a, Currency b)
{
    Currency r;
    if (__builtin_add_overflow(a.units, b.units, &r.units))
        throw VbError(6, QStringLiteral("Overflow"));
    return r;
}

Currency operator-(Currency a, Currency b)
{
    Currency r;
    if (__builtin_sub_overflow(a.units, b.units, &r.units))
        throw VbError(6, QStringLiteral("Overflow"));
    return r;
}

QString Currency::toString() const
{
    return digitsText(units, 4);
}

std::optional<Currency> Currency::fromText(const QString &text, bool halfToEven)
{
    i128 m;
    int scale;
    if (!parseDigits(text, m, scale))
        return std::nullopt;
    const i128 units = roundedTo(m, scale, 4, halfToEven);
    if (units > std::numeric_limits<qint64>::max() || units < std::numeric_limits<qint64>::min())
        return std::nullopt;
    return Currency{qint64(units)};
}

QString Decimal::toString() const
{
    return digitsText(mantissaOf(*this), scale);
}

double Decimal::toDouble() const
{
    return toString().toDouble(); // the nearest double, correctly rounded
}

std::optional<Decimal> Decimal::fromText(const QString &text)
{
    i128 m;
    int scale;
    if (!parseDigits(text, m, scale))
        return std::nullopt;
    Decimal d;
    d.high = qint64(m >> 64);
    d.low = quint64(m);
    d.scale = scale;
    return d;
}

bool operator==(const Decimal &a, const Decimal &b)
{
    const int scale = std::max(a.scale, b.scale);
    i128 x = mantissaOf(a), y = mantissaOf(b);
    return !__builtin_mul_overflow(x, pow10(scale - a.scale), &x)
        && !__builtin_mul_overflow(y, pow10(scale - b.scale), &y) && x == y;
}

std::optional<QString> exactText(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::UChar:
        return QString::number(v.toLongLong());
    case QMetaType::ULongLong:
    case QMetaType::ULong:
        return QString::number(v.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        if (!std::isfinite(d))
            return std::nullopt;
        char buf[64];
        const auto r = std::to_chars(buf, buf + sizeof buf, d); // the shortest text naming d
        i128 m;
        int scale;
        if (r.ec != std::errc() || !parseDigits(QString::fromLatin1(buf, r.ptr - buf), m, scale))
            return std::nullopt;
        return digitsText(m, scale);
    }
    case QMetaType::QString: {
        i128 m;
        int scale;
        const QString t = v.toString().trimmed();
        if (!parseDigits(t, m, scale))
            return std::nullopt;
        return t;
    }
    default:
        break;
    }
    if (v.metaType() == QMetaType::fromType<Currency>())
        return v.value<Currency>().toString();
    if (v.metaType() == QMetaType::fromType<Decimal>())
        return v.value<Decimal>().toString();
    return std::nullopt;
}

void registerAmountTypes()
{
    static const bool once = [] {
        QMetaType::registerConverter<Currency, double>(&Currency::toDouble);
        QMetaType::registerConverter<Currency, QString>(&Currency::toString);
        QMetaType::registerConverter<Currency, qlonglong>(
            [](const Currency &c) { return wholeOf(c.units, 4); });
        QMetaType::registerConverter<Currency, int>(
            [](const Currency &c) { return int(wholeOf(c.units, 4)); });
        QMetaType::registerConverter<Currency, bool>(
            [](const Currency &c) { return c.units != 0; });
        QMetaType::registerConverter<Decimal, double>(&Decimal::toDouble);
        QMetaType::registerConverter<Decimal, QString>(&Decimal::toString);
        QMetaType::registerConverter<Decimal, qlonglong>(
            [](const Decimal &d) { return wholeOf(mantissaOf(d), d.scale); });
        QMetaType::registerConverter<Decimal, int>(
            [](const Decimal &d) { return int(wholeOf(mantissaOf(d), d.scale)); });
        QMetaType::registerConverter<Decimal, bool>(
            [](const Decimal &d) { return mantissaOf(d) != 0; });
        return true;
    }();
    Q_UNUSED(once)
}

} // namespace platform
