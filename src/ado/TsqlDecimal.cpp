#include "TsqlDecimal.h"

#include <QByteArray>

#include <algorithm>
#include <array>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace ado::tsql {

namespace {

using i128 = __int128;
constexpr int kMaxDigits = 38;

constexpr auto kPow10 = [] {
    std::array<i128, kMaxDigits + 1> t{};
    t[0] = 1;
    for (int k = 1; k <= kMaxDigits; ++k)
        t[size_t(k)] = t[size_t(k) - 1] * 10;
    return t;
}();

i128 pow10(int n)
{
    return kPow10[size_t(std::clamp(n, 0, kMaxDigits))];
}

// Most amounts fit in 64 bits, where division is several times cheaper than in 128; the
// most negative value is left out so that its magnitude fits too.
bool fits64(i128 v)
{
    return v > std::numeric_limits<qint64>::min() && v <= std::numeric_limits<qint64>::max();
}

i128 absOf(i128 v)
{
    return v < 0 ? -v : v;
}

int digitCount(i128 v)
{
    v = absOf(v);
    int n = 1;
    while (n < kMaxDigits && v >= pow10(n))
        ++n;
    return n;
}

// a scaled up to `scale` decimals; false when it does not fit.
bool rescaled(const Decimal &a, int scale, i128 &out)
{
    if (scale <= a.scale) {
        out = a.m;
        return true;
    }
    if (scale - a.scale > kMaxDigits)
        return false;
    return !__builtin_mul_overflow(a.m, pow10(scale - a.scale), &out);
}

// The nearest double to a decimal text, correctly rounded by the C library.
double parsedDouble(const QByteArray &text)
{
    return std::strtod(text.constData(), nullptr);
}

} // namespace

bool decimalFromDouble(double x, Decimal &out)
{
    if (!std::isfinite(x))
        return false;
    // Most amounts have at most 4 decimals: check that reading first, it is cheap.
    if (std::fabs(x) < 1e11) {
        const long long m = std::llround(x * 10000.0);
        if (double(m) / 10000.0 == x) {
            out = {m, 4};
            return true;
        }
    }
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, x); // shortest text naming x
    if (r.ec != std::errc())
        return false;
    return decimalFromText(QString::fromLatin1(buf, int(r.ptr - buf)), out);
}

bool decimalFromText(const QString &text, Decimal &out)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    const qsizetype n = t.size();
    bool negative = false;
    if (i < n && (t.at(i) == u'-' || t.at(i) == u'+'))
        negative = t.at(i++) == u'-';
    i128 m = 0;
    int digits = 0, fraction = 0;
    bool point = false, any = false;
    for (; i < n; ++i) {
        const QChar c = t.at(i);
        if (c == u'.' && !point) {
            point = true;
            continue;
        }
        if (c < u'0' || c > u'9')
            break;
        any = true;
        if (m == 0 && c == u'0' && !point)
            continue; // leading zeros
        if (digits >= kMaxDigits)
            return false;
        m = m * 10 + (c.unicode() - u'0');
        ++digits;
        if (point)
            ++fraction;
    }
    if (!any)
        return false;
    int exponent = 0;
    if (i < n && (t.at(i) == u'e' || t.at(i) == u'E')) {
        bool ok = false;
        exponent = t.mid(i + 1).toInt(&ok);
        if (!ok || std::abs(exponent) > 2 * kMaxDigits)
            return false;
        i = n;
    }
    if (i != n)
        return false;
    int scale = fraction - exponent;
    if (scale < 0) {
        if (digits - scale > kMaxDigits)
            return false;
        m *= pow10(-scale);
        scale = 0;
    }
    Decimal d{negative ? -m : m, scale};
    if (scale > kMaxDigits)
        d = decimalRounded(d, kMaxDigits);
    out = d;
    return true;
}

double decimalToDouble(const Decimal &d)
{
    constexpr i128 exact = i128(1) << 53;
    if (absOf(d.m) < exact && d.scale <= 22) {
        static const double p[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
        return double(d.m) / p[d.scale]; // both exact: one correctly rounded division
    }
    return parsedDouble(decimalText(d, d.scale).toLatin1());
}

Decimal decimalRounded(const Decimal &d, int scale)
{
    if (d.scale <= scale)
        return d;
    const int k = d.scale - scale;
    if (k > kMaxDigits)
        return {0, scale};
    if (k <= 18 && fits64(d.m)) {
        const auto p = qint64(pow10(k)), m = qint64(d.m);
        qint64 q = m / p;
        const qint64 r = m % p;
        if ((r < 0 ? -r : r) * 2 >= p) // below 2 * 10^18: no overflow
            q += m < 0 ? -1 : 1;
        return {q, scale};
    }
    const i128 p = pow10(k);
    i128 q = d.m / p;
    const i128 r = d.m % p;
    if (absOf(r) * 2 >= p)
        q += d.m < 0 ? -1 : 1;
    return {q, scale};
}

Decimal decimalTruncated(const Decimal &d, int scale)
{
    if (d.scale <= scale)
        return d;
    const int k = d.scale - scale;
    if (k <= 18 && fits64(d.m))
        return {qint64(d.m) / qint64(pow10(k)), scale};
    return {k > kMaxDigits ? 0 : d.m / pow10(k), scale};
}

int integralDigits(const Decimal &d)
{
    const i128 whole = absOf(decimalTruncated(d, 0).m);
    return whole == 0 ? 0 : digitCount(whole);
}

bool fitsMoney(const Decimal &d, bool small)
{
    const Decimal r = decimalRounded(d, 4);
    i128 m = r.m;
    if (r.scale < 4 && __builtin_mul_overflow(m, pow10(4 - r.scale), &m))
        return false;
    if (small)
        return m <= std::numeric_limits<qint32>::max() && m >= std::numeric_limits<qint32>::min();
    return m <= std::numeric_limits<qint64>::max() && m >= std::numeric_limits<qint64>::min();
}

bool decimalAdd(const Decimal &a, const Decimal &b, Decimal &out)
{
    const int scale = std::max(a.scale, b.scale);
    i128 x, y, sum;
    if (!rescaled(a, scale, x) || !rescaled(b, scale, y) || __builtin_add_overflow(x, y, &sum)
        || absOf(sum) >= pow10(kMaxDigits))
        return false;
    out = {sum, scale};
    return true;
}

bool decimalMul(const Decimal &a, const Decimal &b, Decimal &out)
{
    i128 product;
    if (__builtin_mul_overflow(a.m, b.m, &product) || absOf(product) >= pow10(kMaxDigits))
        return false;
    Decimal d{product, a.scale + b.scale};
    out = d.scale > kMaxDigits ? decimalRounded(d, kMaxDigits) : d;
    return true;
}

bool decimalDiv(const Decimal &a, const Decimal &b, int scale, Decimal &out)
{
    if (b.m == 0)
        return false;
    // a / b = a.m * 10^(scale + b.scale - a.scale) / b.m, in units of 10^-scale. Fewer
    // decimals are worked out when the dividend would not fit.
    for (int s = scale; s >= 0; --s) {
        const int k = s + b.scale - a.scale;
        i128 num = a.m, den = b.m;
        if (k >= 0 ? __builtin_mul_overflow(num, pow10(k), &num)
                   : __builtin_mul_overflow(den, pow10(-k), &den))
            continue;
        if (k > kMaxDigits || -k > kMaxDigits)
            continue;
        if (fits64(num) && fits64(den)) {
            const auto n64 = qint64(num), d64 = qint64(den);
            qint64 q = n64 / d64;
            const qint64 r = n64 % d64;
            const qint64 ar = r < 0 ? -r : r, ad = d64 < 0 ? -d64 : d64;
            if (ar >= ad - ar)
                q += ((n64 < 0) != (d64 < 0)) ? -1 : 1;
            out = {q, s};
            return true;
        }
        i128 q = num / den;
        const i128 r = num % den;
        if (absOf(r) >= absOf(den) - absOf(r)) // 2|r| >= |den| without overflowing
            q += ((num < 0) != (den < 0)) ? -1 : 1;
        out = {q, s};
        return true;
    }
    return false;
}

bool decimalMod(const Decimal &a, const Decimal &b, Decimal &out)
{
    const int scale = std::max(a.scale, b.scale);
    i128 x, y;
    if (!rescaled(a, scale, x) || !rescaled(b, scale, y) || y == 0)
        return false;
    out = {x % y, scale};
    return true;
}

QString decimalText(const Decimal &d, int scale, bool thousands)
{
    Decimal r = decimalRounded(d, scale);
    i128 m = r.m;
    if (r.scale < scale && !__builtin_mul_overflow(m, pow10(scale - r.scale), &m))
        r.scale = scale;
    const bool negative = m < 0;
    i128 v = absOf(m);
    QString digits;
    do {
        digits.prepend(QChar(u'0' + int(v % 10)));
        v /= 10;
    } while (v != 0);
    if (digits.size() <= r.scale)
        digits = QString(r.scale - digits.size() + 1, u'0') + digits;
    QString whole = digits.left(digits.size() - r.scale);
    const QString fraction = digits.right(r.scale);
    if (thousands)
        for (qsizetype k = whole.size() - 3; k > 0; k -= 3)
            whole.insert(k, u',');
    QString out = negative ? QStringLiteral("-") + whole : whole;
    if (r.scale > 0)
        out += u'.' + fraction;
    return out;
}

QString decimalShortText(const Decimal &d)
{
    Decimal r = d;
    while (r.scale > 0 && r.m % 10 == 0) {
        r.m /= 10;
        --r.scale;
    }
    return decimalText(r, r.scale);
}

namespace {

constexpr unsigned char kNegative = 0x01, kZero = 0x02, kPositive = 0x03;
constexpr int kExponentBias = 64;

} // namespace

namespace {

// The stored form of a magnitude `u` with `scale` decimals. Written for 64 and 128 bits:
// amounts that fit in 64 bits (nearly all) take no 128-bit division.
template <typename Unsigned>
int storedMagnitude(Unsigned u, int scale, bool negative, unsigned char *out)
{
    while (scale > 0 && u % 10 == 0) {
        u /= 10;
        --scale;
    }
    // Base-100 digits, least significant first, aligned on the point: an odd number of
    // decimals makes the lowest digit a tens digit.
    unsigned char digits[kStoredDecimalMax];
    int n = 0;
    const int fractionDigits = (scale + 1) / 2;
    if (scale & 1) {
        digits[n++] = static_cast<unsigned char>(u % 10 * 10);
        u /= 10;
    }
    while (u > std::numeric_limits<quint64>::max()) {
        digits[n++] = static_cast<unsigned char>(u % 100);
        u /= 100;
    }
    for (quint64 v = static_cast<quint64>(u); v != 0; v /= 100)
        digits[n++] = static_cast<unsigned char>(v % 100);
    int low = 0;
    while (digits[low] == 0) // whole numbers: zeros below the last digit that is not 0
        ++low;
    const int exponent = n - fractionDigits;
    int k = 0;
    out[k++] = negative ? kNegative : kPositive;
    const auto exponentByte = static_cast<unsigned char>(exponent + kExponentBias);
    out[k++] = negative ? static_cast<unsigned char>(255 - exponentByte) : exponentByte;
    for (int i = n - 1; i >= low; --i)
        out[k++] = negative ? static_cast<unsigned char>(254 - digits[i]) : digits[i];
    if (negative)
        out[k++] = 0xFF;
    return k;
}

} // namespace

int storedDecimal(const Decimal &d, unsigned char *out)
{
    if (d.m == 0) {
        out[0] = kZero;
        return 1;
    }
    const bool negative = d.m < 0;
    const unsigned __int128 u =
        negative ? -static_cast<unsigned __int128>(d.m) : static_cast<unsigned __int128>(d.m);
    if (u <= std::numeric_limits<quint64>::max())
        return storedMagnitude(static_cast<quint64>(u), d.scale, negative, out);
    return storedMagnitude(u, d.scale, negative, out);
}

bool decimalFromStored(const void *data, int size, Decimal &out)
{
    const auto *p = static_cast<const unsigned char *>(data);
    if (size < 1)
        return false;
    if (p[0] == kZero) {
        out = {0, 0};
        return size == 1;
    }
    const bool negative = p[0] == kNegative;
    if ((!negative && p[0] != kPositive) || size < 3 || (negative && p[size - 1] != 0xFF))
        return false;
    const int end = negative ? size - 1 : size;
    const int n = end - 2;
    if (n < 1 || n > kMaxDigits / 2 + 1)
        return false;
    const int exponent = (negative ? 255 - p[1] : p[1]) - kExponentBias;
    auto digitAt = [&](int i) { return negative ? 254 - p[2 + i] : p[2 + i]; };
    // The digits as one whole number, the last one's trailing zero left out.
    unsigned __int128 m = 0;
    quint64 head = 0;
    int i = 0;
    for (; i < n - 1 && i < 9; ++i) {
        const int x = digitAt(i);
        if (x > 99)
            return false;
        head = head * 100 + unsigned(x);
    }
    m = head;
    for (; i < n - 1; ++i) {
        const int x = digitAt(i);
        if (x > 99)
            return false;
        m = m * 100 + unsigned(x);
    }
    const int last = digitAt(n - 1);
    const int first = digitAt(0);
    if (last < 1 || last > 99 || first < 1)
        return false;
    const bool tens = last % 10 == 0;
    m = tens ? m * 10 + unsigned(last / 10) : m * 100 + unsigned(last);
    const int fraction = 2 * (n - exponent) - (tens ? 1 : 0);
    const int significant = 2 * n - (first < 10 ? 1 : 0) - (tens ? 1 : 0);
    if (significant > kMaxDigits || fraction > kMaxDigits)
        return false;
    if (fraction < 0) {
        if (significant - fraction > kMaxDigits)
            return false;
        m *= static_cast<unsigned __int128>(pow10(-fraction));
    }
    const auto v = static_cast<i128>(m);
    out = {negative ? -v : v, std::max(fraction, 0)};
    return true;
}

} // namespace ado::tsql
