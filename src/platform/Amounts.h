#pragma once

// Exact amounts as the platform's variants carry them: money as a Currency (a whole number
// of ten-thousandths in 64 bits, as ADO's adCurrency hands it out) and numeric/decimal as a
// Decimal (up to 38 digits and a scale, as ADO's adNumeric). A QVariant holding either
// converts to double, qlonglong, int, bool and QString (the exact digits, "1234.5"), so a
// caller that reads a field as a number or as text keeps working; one that must not lose a
// digit reads the amount as it is (exactText, Currency).
//
// Decimal is the program's one exact decimal: the engine's SQL Server arithmetic and the
// JSON reader's numbers are Decimals too, read by one parser (DecimalText) and rounded by
// one function (rounded), each keeping its own range as a check on the result.

#include <QMetaType>
#include <QString>
#include <QVariant>

#include <algorithm>
#include <array>
#include <compare>
#include <optional>

namespace platform {

// A 128-bit whole number at 8-byte alignment: a Decimal then fits in a QVariant's own room
// and in a JSON value as small as a text, instead of taking a block of its own.
typedef __int128 Int128 __attribute__((aligned(8)));

struct Currency {
    qint64 units = 0; // ten-thousandths

    static constexpr qint64 kScale = 10000;
    // The exact digits, a point only before decimals that are not 0: "1234.5", "-0.0001".
    QString toString() const;
    double toDouble() const { return double(units) / double(kScale); }
    // A text of digits with at most one point, a sign in front and blanks around; rounded
    // to 4 decimals, halves away from zero (as SQL Server converts) or, with `halfToEven`,
    // to the even neighbour (as VB's CCur). Nothing for another text or beyond the range.
    static std::optional<Currency> fromText(const QString &text, bool halfToEven = false);
    friend bool operator==(const Currency &, const Currency &) = default;
    friend auto operator<=>(const Currency &, const Currency &) = default;
    // Sums and differences as the platform's Currency arithmetic gives them: exact, and
    // VbError 6 "Overflow" beyond the range.
    friend Currency operator+(Currency a, Currency b);
    friend Currency operator-(Currency a, Currency b);
};

struct Decimal {
    static constexpr int kMaxDigits = 38;

    Int128 m = 0; // value = m / 10^scale
    int scale = 0;

    // The exact digits, a point (`point`) only before decimals that are not 0.
    QString toString(QChar point = u'.') const;
    // The digits with exactly `scale` decimals ("1.50" for 150 at scale 2).
    QString scaledText() const;
    double toDouble() const; // the nearest double, correctly rounded
    // A text as DecimalText reads it, of up to 38 digits and 38 decimals; nothing otherwise.
    static std::optional<Decimal> fromText(const QString &text);
    // Equal values are equal whatever their scales (1.5 and 1.50).
    friend bool operator==(const Decimal &a, const Decimal &b);
};

// A decimal number as a text writes it: blanks, a sign, digits with at most one point (at
// least one digit), an exponent, blanks; without `blanks`, none around it or after its "e"
// (as JSON writes numbers). The one parser of decimal texts: each reader then applies its
// own range (toDecimal, or its own rule over these fields).
struct DecimalText {
    // The significant digits (leading zeros left out) as one whole number. Past 38 of them
    // it holds the first 37 and a last 1 when any of the rest is not 0: enough to round the
    // rest away exactly, as a reader that keeps fewer digits does.
    __int128 digits = 0;
    int significant = 0; // significant digits written
    int decimals = 0;    // digits written after the point
    int exponent = 0;    // held within ±1000000
    bool negative = false;

    static std::optional<DecimalText> read(QStringView text, bool blanks = true);
    // The power of ten of the last digit `digits` holds.
    int lastDigitExponent() const;
    // The value as m / 10^scale when it takes at most 38 digits, `precision` counting them
    // (the significant digits, or more as a reader counts); the scale may exceed 38.
    std::optional<Decimal> toDecimal(int precision) const;
};

inline constexpr auto kPowersOfTen = [] {
    std::array<__int128, Decimal::kMaxDigits + 1> t{};
    t[0] = 1;
    for (size_t k = 1; k < t.size(); ++k)
        t[k] = t[k - 1] * 10;
    return t;
}();

// 10^n, n held within 0..38.
inline __int128 powerOfTen(int n)
{
    return kPowersOfTen[size_t(std::clamp(n, 0, Decimal::kMaxDigits))];
}

enum class Rounding {
    HalfAwayFromZero, // as SQL Server rounds
    HalfToEven,       // as VB's decimal and currency conversions do
    TowardZero,       // digits cut
};

// num / den (den not 0) as a whole number rounded by `mode`. The one rounding rule of the
// program's decimals; 64-bit amounts take the cheaper division.
__int128 roundedQuotient(__int128 num, __int128 den, Rounding mode);
// `d` rounded to `scale` decimals; a larger scale keeps the value as it is.
Decimal rounded(const Decimal &d, int scale, Rounding mode = Rounding::HalfAwayFromZero);

// The exact text of a number a variant holds: a Currency, a Decimal, an integer, a double
// (its shortest text) or a text that is a number (as written, blanks dropped). Nothing when
// the variant holds no number.
std::optional<QString> exactText(const QVariant &v);

// Makes the conversions above known to QVariant; done on first use of the types.
void registerAmountTypes();

} // namespace platform

Q_DECLARE_METATYPE(platform::Currency)
Q_DECLARE_METATYPE(platform::Decimal)
