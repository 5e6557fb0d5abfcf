#include "platform/Amounts.h"

#include "platform/VbError.h"

#include <QVarLengthArray>

#include <charconv>
#include <cmath>
#include <limits>

namespace platform {

namespace {

using i128 = __int128;
using u128 = unsigned __int128;

constexpr int kMaxDigits = Decimal::kMaxDigits;
// Further digits of an exponent do not change what any reader makes of it.
constexpr int kExponentLimit = 1000000;

// Most amounts fit in 64 bits, where division is several times cheaper than in 128; the
// most negative value is left out so that its magnitude fits too.
bool fits64(i128 v)
{
    return v > std::numeric_limits<qint64>::min() && v <= std::numeric_limits<qint64>::max();
}

template <typename Int>
Int quotientRounded(Int num, Int den, Rounding mode)
{
    Int q = num / den;
    const Int r = num % den;
    if (mode == Rounding::TowardZero || r == 0)
        return q;
    const Int ar = r < 0 ? -r : r, ad = den < 0 ? -den : den;
    // 2|r| against |den| without overflowing
    if (ar > ad - ar || (ar == ad - ar && (mode == Rounding::HalfAwayFromZero || q % 2 != 0)))
        q += (num < 0) != (den < 0) ? -1 : 1;
    return q;
}

// v × 10^k; false when it does not fit.
bool scaledUp(i128 v, int k, i128 &out)
{
    if (k > kMaxDigits) {
        out = 0;
        return v == 0;
    }
    return !__builtin_mul_overflow(v, powerOfTen(k), &out);
}

// The digits of m / 10^scale with exactly `scale` decimals.
QString fixedText(i128 m, int scale, QChar point)
{
    QVarLengthArray<char, 96> reversed;
    u128 u = m < 0 ? -static_cast<u128>(m) : static_cast<u128>(m);
    do {
        reversed.append(char('0' + int(u % 10)));
        u /= 10;
    } while (u != 0);
    while (reversed.size() <= scale)
        reversed.append('0');
    const int decimals = std::max(scale, 0);
    QString out;
    out.reserve(reversed.size() + 2);
    if (m < 0)
        out += QLatin1Char('-');
    for (qsizetype k = reversed.size() - 1; k >= decimals; --k)
        out += QLatin1Char(reversed[k]);
    if (decimals > 0) {
        out += point;
        for (int k = decimals - 1; k >= 0; --k)
            out += QLatin1Char(reversed[k]);
    }
    return out;
}

qlonglong wholeOf(const Decimal &d)
{
    const i128 w = rounded(d, 0).m;
    return qlonglong(std::clamp<i128>(w, std::numeric_limits<qint64>::min(),
                                      std::numeric_limits<qint64>::max()));
}

bool isDigit(QStringView text, qsizetype i)
{
    return i < text.size() && text[i] >= u'0' && text[i] <= u'9';
}

// An exponent after its "e": ASCII blanks (where `blanks` allows them, as the program's
// number texts always have), a sign, digits. False when there are no digits.
bool readExponent(QStringView text, qsizetype &i, bool blanks, int &exponent)
{
    while (blanks && i < text.size()
           && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    if (!isDigit(text, i))
        return false;
    int e = 0;
    for (; isDigit(text, i); ++i)
        e = std::min(e * 10 + (text[i].unicode() - u'0'), kExponentLimit);
    exponent = negative ? -e : e;
    return true;
}

[[maybe_unused]] const bool kRegistered = (registerAmountTypes(), true);

} // namespace

std::optional<DecimalText> DecimalText::read(QStringView text, bool blanks)
{
    if (blanks)
        text = text.trimmed();
    const qsizetype n = text.size();
    qsizetype i = 0;
    DecimalText t;
    if (i < n && (text[i] == u'-' || text[i] == u'+'))
        t.negative = text[i++] == u'-';
    bool point = false, any = false, restNonZero = false;
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'.' && !point) {
            point = true;
            continue;
        }
        if (c < u'0' || c > u'9')
            break;
        any = true;
        t.decimals += point;
        if (t.significant == 0 && c == u'0')
            continue;
        if (++t.significant <= kMaxDigits)
            t.digits = t.digits * 10 + (c - u'0');
        else
            restNonZero = restNonZero || c != u'0';
    }
    if (!any)
        return std::nullopt;
    if (i < n && (text[i] == u'e' || text[i] == u'E')
        && !readExponent(text, ++i, blanks, t.exponent))
        return std::nullopt;
    if (i != n)
        return std::nullopt;
    if (t.significant > kMaxDigits && (t.digits % 10 != 0 || restNonZero))
        t.digits = t.digits / 10 * 10 + 1;
    return t;
}

int DecimalText::lastDigitExponent() const
{
    return exponent - decimals + std::max(significant - kMaxDigits, 0);
}

std::optional<Decimal> DecimalText::toDecimal(int precision) const
{
    if (precision > kMaxDigits || std::abs(exponent) > 2 * kMaxDigits)
        return std::nullopt;
    i128 m = digits;
    int scale = decimals - exponent;
    if (scale < 0) {
        if (precision - scale > kMaxDigits)
            return std::nullopt;
        m *= powerOfTen(-scale);
        scale = 0;
    }
    return Decimal{negative ? -m : m, scale};
}

__int128 roundedQuotient(__int128 num, __int128 den, Rounding mode)
{
    if (fits64(num) && fits64(den))
        return quotientRounded<qint64>(qint64(num), qint64(den), mode);
    return quotientRounded<i128>(num, den, mode);
}

Decimal rounded(const Decimal &d, int scale, Rounding mode)
{
    if (d.scale <= scale)
        return d;
    const int k = d.scale - scale;
    if (k > kMaxDigits)
        return {0, scale};
    return {roundedQuotient(d.m, powerOfTen(k), mode), scale};
}

Currency operator+(Currency a, Currency b)
{
    Currency r;
    if (__builtin_add_overflow(a.units, b.units, &r.units))
        VbError::raise(6);
    return r;
}

Currency operator-(Currency a, Currency b)
{
    Currency r;
    if (__builtin_sub_overflow(a.units, b.units, &r.units))
        VbError::raise(6);
    return r;
}

QString Currency::toString() const
{
    return Decimal{units, 4}.toString();
}

std::optional<Currency> Currency::fromText(const QString &text, bool halfToEven)
{
    const std::optional<Decimal> d = Decimal::fromText(text);
    if (!d)
        return std::nullopt;
    const Decimal r =
        rounded(*d, 4, halfToEven ? Rounding::HalfToEven : Rounding::HalfAwayFromZero);
    i128 units;
    if (!scaledUp(r.m, 4 - r.scale, units) || units > std::numeric_limits<qint64>::max()
        || units < std::numeric_limits<qint64>::min())
        return std::nullopt;
    return Currency{qint64(units)};
}

QString Decimal::toString(QChar point) const
{
    i128 v = m;
    int s = scale;
    while (s > 0 && v % 10 == 0) {
        v /= 10;
        --s;
    }
    return fixedText(v, s, point);
}

QString Decimal::scaledText() const
{
    return fixedText(m, scale, u'.');
}

double Decimal::toDouble() const
{
    constexpr i128 exact = i128(1) << 53;
    if (m < exact && m > -exact && scale >= 0 && scale <= 22) {
        static const double p[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
        return double(m) / p[scale]; // both exact: one correctly rounded division
    }
    return scaledText().toDouble();
}

std::optional<Decimal> Decimal::fromText(const QString &text)
{
    const std::optional<DecimalText> t = DecimalText::read(text);
    if (!t || t->significant > kMaxDigits)
        return std::nullopt;
    const std::optional<Decimal> d = t->toDecimal(t->significant);
    if (!d || d->scale > kMaxDigits)
        return std::nullopt;
    return d;
}

bool operator==(const Decimal &a, const Decimal &b)
{
    const int scale = std::max(a.scale, b.scale);
    i128 x, y;
    return scaledUp(a.m, scale - a.scale, x) && scaledUp(b.m, scale - b.scale, y) && x == y;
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
        if (r.ec != std::errc())
            return std::nullopt;
        if (const auto exact = Decimal::fromText(QString::fromLatin1(buf, r.ptr - buf)))
            return exact->toString();
        return std::nullopt;
    }
    case QMetaType::QString: {
        const QString t = v.toString().trimmed();
        if (!Decimal::fromText(t))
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
        QMetaType::registerConverter<Currency, qlonglong>([](const Currency &c) {
            return wholeOf(Decimal{c.units, 4});
        });
        QMetaType::registerConverter<Currency, int>([](const Currency &c) {
            return int(wholeOf(Decimal{c.units, 4}));
        });
        QMetaType::registerConverter<Currency, bool>(
            [](const Currency &c) { return c.units != 0; });
        QMetaType::registerConverter<Decimal, double>(&Decimal::toDouble);
        QMetaType::registerConverter<Decimal, QString>(
            [](const Decimal &d) { return d.toString(); });
        QMetaType::registerConverter<Decimal, qlonglong>(&wholeOf);
        QMetaType::registerConverter<Decimal, int>(
            [](const Decimal &d) { return int(wholeOf(d)); });
        QMetaType::registerConverter<Decimal, bool>([](const Decimal &d) { return d.m != 0; });
        return true;
    }();
    Q_UNUSED(once)
}

} // namespace platform
