#include "TsqlDecimal.h"

#include <algorithm>

#include <charconv>
#include <cmath>
#include <limits>

namespace ado::tsql {

namespace {

using i128 = __int128;
constexpr int kMaxDigits = Decimal::kMaxDigits;

using platform::powerOfTen;

i128 absOf(i128 v)
{
    return v < 0 ? -v : v;
}

int digitCount(i128 v)
{
    v = absOf(v);
    int n = 1;
    while (n < kMaxDigits && v >= powerOfTen(n))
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
    return !__builtin_mul_overflow(a.m, powerOfTen(scale - a.scale), &out);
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
    const std::optional<platform::DecimalText> t = platform::DecimalText::read(text);
    if (!t)
        return false;
    const std::optional<Decimal> d = t->toDecimal(std::max(t->significant, t->decimals));
    if (!d)
        return false;
    out = d->scale > kMaxDigits ? decimalRounded(*d, kMaxDigits) : *d;
    return true;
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
    if (r.scale < 4 && __builtin_mul_overflow(m, powerOfTen(4 - r.scale), &m))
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
        || absOf(sum) >= powerOfTen(kMaxDigits))
        return false;
    out = {sum, scale};
    return true;
}

bool decimalMul(const Decimal &a, const Decimal &b, Decimal &out)
{
    i128 product;
    if (__builtin_mul_overflow(a.m, b.m, &product) || absOf(product) >= powerOfTen(kMaxDigits))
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
        if (k >= 0 ? __builtin_mul_overflow(num, powerOfTen(k), &num)
                   : __builtin_mul_overflow(den, powerOfTen(-k), &den))
            continue;
        if (k > kMaxDigits || -k > kMaxDigits)
            continue;
        out = {platform::roundedQuotient(num, den, platform::Rounding::HalfAwayFromZero), s};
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
    if (r.scale < scale && !__builtin_mul_overflow(m, powerOfTen(scale - r.scale), &m))
        r = {m, scale};
    QString out = r.scaledText();
    if (thousands) {
        const qsizetype point = out.indexOf(u'.');
        const qsizetype first = r.m < 0 ? 1 : 0;
        for (qsizetype k = (point < 0 ? out.size() : point) - 3; k > first; k -= 3)
            out.insert(k, u',');
    }
    return out;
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

namespace {

// A stored form's base-100 digit `i` (from 0, after the exponent byte), a negative number's
// turned back over.
int storedDigit(const unsigned char *digits, int i, bool negative)
{
    return negative ? 254 - digits[i] : digits[i];
}

// The first `count` base-100 digits as one whole number; false for a byte that is no digit.
// The first nine take 64-bit arithmetic, which holds them and costs less.
bool wholeOfStoredDigits(const unsigned char *digits, int count, bool negative,
                         unsigned __int128 &out)
{
    quint64 head = 0;
    int i = 0;
    for (; i < count && i < 9; ++i) {
        const int x = storedDigit(digits, i, negative);
        if (x > 99)
            return false;
        head = head * 100 + unsigned(x);
    }
    unsigned __int128 m = head;
    for (; i < count; ++i) {
        const int x = storedDigit(digits, i, negative);
        if (x > 99)
            return false;
        m = m * 100 + unsigned(x);
    }
    out = m;
    return true;
}

// The decimal of `n` base-100 digits with `exponent`: the value 0.d1d2… × 100^exponent, a
// last digit's trailing zero left out; false when the digits are no stored form or take
// more than 38 decimal digits.
bool decimalOfStoredDigits(const unsigned char *digits, int n, int exponent, bool negative,
                           Decimal &out)
{
    unsigned __int128 m = 0;
    if (!wholeOfStoredDigits(digits, n - 1, negative, m))
        return false;
    const int last = storedDigit(digits, n - 1, negative);
    const int first = storedDigit(digits, 0, negative);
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
        m *= static_cast<unsigned __int128>(powerOfTen(-fraction));
    }
    const auto v = static_cast<i128>(m);
    out = {negative ? -v : v, std::max(fraction, 0)};
    return true;
}

} // namespace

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
    const int n = (negative ? size - 1 : size) - 2;
    if (n < 1 || n > kMaxDigits / 2 + 1)
        return false;
    const int exponent = (negative ? 255 - p[1] : p[1]) - kExponentBias;
    return decimalOfStoredDigits(p + 2, n, exponent, negative, out);
}

} // namespace ado::tsql
