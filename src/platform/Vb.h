#pragma once

// The VB-era semantics the suite's routines were written against: Val, banker's rounding,
// 16-bit and 32-bit conversions with their overflow error, day-first dates, numbers written
// with a point whatever the locale, case-insensitive search and replace, blank trimming.

#include "Amounts.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

namespace platform {

// The platform's error numbers the conversions raise.
enum VbErrorNumber : long { vbErrInvalidCall = 5, vbErrOverflow = 6, vbErrTypeMismatch = 13 };

// The number a text begins with: blanks, tabs and line breaks are skipped anywhere in the
// leading part ("1 2 3" gives 123), a point is the only decimal separator, an exponent
// (E or D) is taken, reading stops at the first other character. No number gives 0.
double Val(const QString &text);

// Rounds to the nearest whole number, a tie going to the even one (2.5 gives 2).
double RoundHalfEven(double value);
// Rounds to `decimals` places, ties to even; a value that is a tie in its decimal text
// (1.00005 to 4 places) counts as a tie even when its binary form lies a hair off.
double RoundHalfEven(double value, int decimals);

// Integer (16-bit) and Long (32-bit) conversions: rounded half to even; out of range
// raises VbError 6 "Overflow".
qint16 CInt(double value);
qint32 CLng(double value);
// A whole number that must fit an Integer; raises VbError 6 "Overflow" otherwise.
qint16 CheckedInteger(qint64 value);
// Currency: four decimals, half to even; raises VbError 6 beyond the Currency range.
double CCur(double value);
// CCur(Val(text)) without a binary number in between, so all of money's 19 digits are
// kept; raises VbError 6 beyond the Currency range.
Currency ValCurrency(const QString &text);

// True when the whole text (blanks around allowed) is a number: an optional sign, digits
// and at most one decimal separator ("." or ","), at least one digit.
bool IsNumeric(const QString &text);

// Day-first date recognition: "dd/mm/yyyy", "d/m/yy" ("-" and "." also separate), or a
// four-digit year first ("yyyy-mm-dd"); an optional time "hh:mm[:ss]" after a blank or "T".
// Two-digit years 00-29 are 2000-2029, 30-99 are 1930-1999. Anything else gives nothing.
std::optional<QDate> DateFromText(const QString &text);
std::optional<QDateTime> DateTimeFromText(const QString &text);

// The local date and time now, cut to a whole number of `seconds` (1: to the second, 60: to
// the minute), as the stamps of the rows are kept.
QDateTime NowCutTo(int seconds);
// The same for the instant `msecsSinceEpoch`.
QDateTime LocalCutTo(qint64 msecsSinceEpoch, int seconds);

// A number written with a point whatever the locale, without exponent and without
// trailing zeros (1.5, 100, -0.25); with `decimals` given, exactly that many places.
QString NumberText(double value);
QString NumberText(double value, int decimals);

// 1-based position of `find` in `text` from `start`, 0 when absent; an empty `find` gives
// `start`. Compared without regard to case unless told.
int InStr(const QString &text, const QString &find, int start = 1,
          Qt::CaseSensitivity cs = Qt::CaseInsensitive);
// Every `find` replaced (VB's Replace with vbTextCompare by default); an empty `find`
// leaves the text as it is.
QString Replace(const QString &text, const QString &find, const QString &with,
                Qt::CaseSensitivity cs = Qt::CaseInsensitive);

// Trimming of blanks (spaces) only, as the platform does: tabs and line breaks stay.
QString Trim(const QString &text);
QString LTrim(const QString &text);
QString RTrim(const QString &text);

} // namespace platform
