#pragma once

// Exact decimals for the embedded engine's amounts.
//
// money, smallmoney, numeric(p,s) and decimal(p,s) values are stored, and passed between
// SQLite's operators, as a short BLOB that names the decimal exactly (up to 38 digits) and
// whose bytes sort as the numbers do (see storedDecimal): SQLite's own comparisons, ORDER
// BY, MIN/MAX, GROUP BY, DISTINCT and indexes work on it unchanged, and 1.5 money equals
// 1.50 numeric(18,2) byte for byte. Every function of the engine that computes reads it
// back as that decimal: sums, differences, products and quotients are worked out on the
// decimals, with SQL Server's result type, and handed back the same way. So SUM(debe) -
// SUM(haber) is exactly 0 when the lines balance, and 10.12345 written to a money column
// reads back as 10.1235.

#include "platform/Amounts.h"

#include <QString>

namespace ado::tsql {

// The type of a numeric result, as the translation passes it to the functions: a scale
// of 0 or more is decimal(·, scale); the other codes name the rest.
enum NumCode : int {
    kNumInt = -1,     // int (and smallint, tinyint, bit): 32 bits
    kNumBigInt = -2,  // bigint
    kNumFloat = -3,   // float, real: binary arithmetic
    kNumUnknown = -4, // decided by the values when the statement runs
    kNumMoney = -5,   // money, smallmoney: 4 decimals
};

// The program's exact decimal (value = m / 10^scale); what follows are SQL Server's rules
// over it.
using Decimal = platform::Decimal;

// The decimal a stored number names; false for infinities and numbers of more than 38
// digits.
bool decimalFromDouble(double x, Decimal &out);
// SQL Server's text of a number: blanks, a sign, digits, a point, digits (and an exponent,
// as float text may have); false otherwise. Every decimal counts toward the 38 digits (as
// SQL Server counts a literal's precision); decimals past 38 are rounded away.
bool decimalFromText(const QString &text, Decimal &out);
inline double decimalToDouble(const Decimal &d)
{
    return d.toDouble();
}
// Rounded to `scale` decimals, halves away from zero; a larger scale keeps the value.
inline Decimal decimalRounded(const Decimal &d, int scale)
{
    return platform::rounded(d, scale, platform::Rounding::HalfAwayFromZero);
}
// Cut (not rounded) to `scale` decimals.
inline Decimal decimalTruncated(const Decimal &d, int scale)
{
    return platform::rounded(d, scale, platform::Rounding::TowardZero);
}
// Digits left of the point.
int integralDigits(const Decimal &d);
// Within money's range (8 bytes of ten-thousandths; smallmoney's 4) once rounded to 4
// decimals.
bool fitsMoney(const Decimal &d, bool small = false);
// Exact sums and products; false on overflow of 38 digits.
bool decimalAdd(const Decimal &a, const Decimal &b, Decimal &out);
bool decimalMul(const Decimal &a, const Decimal &b, Decimal &out);
// a / b to `scale` decimals, halves away from zero; false when b is 0 or on overflow.
bool decimalDiv(const Decimal &a, const Decimal &b, int scale, Decimal &out);
// The remainder of a / b with the sign of a; false when b is 0.
bool decimalMod(const Decimal &a, const Decimal &b, Decimal &out);
// The value with exactly `scale` decimals; `thousands` puts a comma every three digits.
QString decimalText(const Decimal &d, int scale, bool thousands = false);
// The value with its own decimals, trailing zeros dropped ("1.5", "-0.0001", "12").
inline QString decimalShortText(const Decimal &d)
{
    return d.toString();
}

// The stored form: a class byte (0x01 negative, 0x02 zero, 0x03 positive), then for a
// number other than 0 its exponent and its base-100 digits, the value being
// 0.d1d2d3… × 100^exponent with d1 not 0 and the last digit not 0 (so each number has one
// form whatever its scale). A positive number's exponent is stored plus 64 and its digits
// as they are; a negative number's bytes are those of its magnitude turned over (255 less
// the exponent byte, 254 less each digit) and end with 0xFF. Bytes then compare as the
// numbers do: a longer positive with the same leading digits is larger, a longer negative
// smaller.
constexpr int kStoredDecimalMax = 24;
// Writes the stored form of `d` to `out` (kStoredDecimalMax bytes); returns its length.
int storedDecimal(const Decimal &d, unsigned char *out);
// The decimal a stored form names, with the fewest decimals that hold it; false for bytes
// that are no stored form.
bool decimalFromStored(const void *data, int size, Decimal &out);

} // namespace ado::tsql
