#pragma once

// Exact decimals for the embedded engine's amounts.
//
// money, numeric(p,s) and decimal(p,s) values are stored and passed between SQLite's
// operators as the binary number nearest to the decimal, rounded to the column's scale
// when written. Such a number names exactly one decimal of at most 15 significant digits
// (every amount below 100,000,000,000 with 4 decimals), and every function of the engine
// that computes with it reads it back as that decimal: sums, differences, products and
// quotients are worked out on the decimals, with SQL Server's result scale, and handed
// back the same way. So SUM(debe) - SUM(haber) is exactly 0 when the lines balance, and
// 10.12345 written to a money column reads back as 10.1235.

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

struct Decimal {
    __int128 m = 0; // value = m / 10^scale
    int scale = 0;
};

// The decimal a stored number names; false for infinities and numbers of more than 38
// digits.
bool decimalFromDouble(double x, Decimal &out);
// SQL Server's text of a number: blanks, a sign, digits, a point, digits (and an exponent,
// as float text may have); false otherwise.
bool decimalFromText(const QString &text, Decimal &out);
double decimalToDouble(const Decimal &d);
// Rounded to `scale` decimals, halves away from zero; a larger scale keeps the value.
Decimal decimalRounded(const Decimal &d, int scale);
// Cut (not rounded) to `scale` decimals.
Decimal decimalTruncated(const Decimal &d, int scale);
// Digits left of the point.
int integralDigits(const Decimal &d);
// Exact sums and products; false on overflow of 38 digits.
bool decimalAdd(const Decimal &a, const Decimal &b, Decimal &out);
bool decimalMul(const Decimal &a, const Decimal &b, Decimal &out);
// a / b to `scale` decimals, halves away from zero; false when b is 0 or on overflow.
bool decimalDiv(const Decimal &a, const Decimal &b, int scale, Decimal &out);
// The remainder of a / b with the sign of a; false when b is 0.
bool decimalMod(const Decimal &a, const Decimal &b, Decimal &out);
// The value with exactly `scale` decimals; `thousands` puts a comma every three digits.
QString decimalText(const Decimal &d, int scale, bool thousands = false);

} // namespace ado::tsql
