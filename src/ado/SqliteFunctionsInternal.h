#pragma once

// What the files of the engine's SQL Server functions share: reading an argument as SQL
// Server reads it, giving a result or SQL Server's error, and the implementations the
// function table registers.

#include "SqliteFunctions.h"
#include "TsqlDates.h"
#include "TsqlDecimal.h"

#include <QDateTime>
#include <QString>

#include <sqlite3.h>

#include <algorithm>
#include <limits>
#include <optional>

namespace ado::sqlfn {

using tsql::DateKind;
using tsql::DateText;
using tsql::Decimal;

// The session options the connection's statements run under (see TsqlSession.h).
inline const tsql::SessionOptions &sessionOf(sqlite3_context *ctx)
{
    static const tsql::SessionOptions defaults =
        *tsql::languageOptions(tsql::defaultLanguageName());
    const auto *s = static_cast<const tsql::SessionOptions *>(sqlite3_user_data(ctx));
    return s ? *s : defaults;
}

// An exact number (money, numeric, decimal) in its stored form.
inline bool exactOf(sqlite3_value *v, tsql::Decimal &out)
{
    return sqlite3_value_type(v) == SQLITE_BLOB
        && tsql::decimalFromStored(sqlite3_value_blob(v), sqlite3_value_bytes(v), out);
}

// A value as text; an exact number as its digits ("1234.5").
inline QString textOf(sqlite3_value *v)
{
    if (tsql::Decimal d; exactOf(v, d))
        return tsql::decimalShortText(d);
    const auto *p = reinterpret_cast<const char *>(sqlite3_value_text(v));
    return p ? QString::fromUtf8(p, sqlite3_value_bytes(v)) : QString();
}

// A number argument as SQLite's own conversions read it, an exact number from its stored
// form; as a whole number it is cut toward zero, as SQL Server converts numeric to int.
inline double doubleOf(sqlite3_value *v)
{
    if (tsql::Decimal d; exactOf(v, d))
        return tsql::decimalToDouble(d);
    return sqlite3_value_double(v);
}

inline sqlite3_int64 int64Of(sqlite3_value *v)
{
    if (tsql::Decimal d; exactOf(v, d)) {
        const __int128 whole = tsql::decimalTruncated(d, 0).m;
        return sqlite3_int64(std::clamp<__int128>(whole, std::numeric_limits<qint64>::min(),
                                                  std::numeric_limits<qint64>::max()));
    }
    return sqlite3_value_int64(v);
}

inline void resultExact(sqlite3_context *ctx, const tsql::Decimal &d)
{
    unsigned char bytes[tsql::kStoredDecimalMax];
    sqlite3_result_blob(ctx, bytes, tsql::storedDecimal(d, bytes), SQLITE_TRANSIENT);
}

inline bool isNull(sqlite3_value *v)
{
    return sqlite3_value_type(v) == SQLITE_NULL;
}

inline bool anyNull(int argc, sqlite3_value **argv)
{
    for (int i = 0; i < argc; ++i)
        if (isNull(argv[i]))
            return true;
    return false;
}

inline void resultText(sqlite3_context *ctx, const QString &s)
{
    const QByteArray b = s.toUtf8();
    sqlite3_result_text(ctx, b.constData(), int(b.size()), SQLITE_TRANSIENT);
}

// Longest text a function may build, as SQLite's own limit.
inline sqlite3_int64 lengthLimit(sqlite3_context *ctx)
{
    return sqlite3_limit(sqlite3_context_db_handle(ctx), SQLITE_LIMIT_LENGTH, -1);
}

// Set while a conversion runs as TRY_CAST or TRY_CONVERT: where it would raise its error
// it gives NULL. (Its arguments are worked out before it runs, so their errors stand.)
extern thread_local bool tryingConversion;

// SQL Server's error as the call's result; NULL instead under TRY_CAST and TRY_CONVERT.
void resultError(sqlite3_context *ctx, const QString &message);

// A text read as float (blank: 0); false when it is no number.
bool parseNumber(const QString &text, double &out);
QString conversionFailed(const QString &value, const char *type);
QString dateConversionFailed(const DateText &d);
// A value read as a date of `kind`: numbers count days from 1900-01-01 as SQL Server
// does, texts are read in the session's date format (or the style's `order`).
bool valueToDate(sqlite3_context *ctx, sqlite3_value *v, QDateTime &out,
                 DateKind kind = DateKind::DateTime,
                 std::optional<tsql::DateOrder> order = std::nullopt);
// A text in the stored form of a date of whole seconds within datetime's years
// ("2024-05-03T00:00:00"), and its year, month, day, hour, minute and second: every date type
// keeps it as it stands, so it needs no reading (every date a statement writes is one).
bool wholeSecondDateTime(sqlite3_value *v, int (&fields)[6]);
// A value read as float: a text must be a number.
bool readFloat(sqlite3_context *ctx, sqlite3_value *v, double &out);
QString overflowMessage(const char *type);
// A float result; one past float's range (infinite, NaN) fails as SQL Server's overflow.
void resultFloat(sqlite3_context *ctx, double value);
// The SQL Server type name of a result type code (see NumCode).
const char *typeNameOf(int code);
// A value read as a decimal; a text converts as SQL Server converts it to `type`, or the
// call fails with SQL Server's message.
bool readDecimal(sqlite3_context *ctx, sqlite3_value *v, Decimal &out, const char *type);
bool readInteger(sqlite3_context *ctx, sqlite3_value *v, sqlite3_int64 &out);
// An exact result in its stored form; money beyond its range fails.
void resultDecimal(sqlite3_context *ctx, const Decimal &d, int code);
// An integer result; beyond int (for `code` int) or bigint it fails.
void resultInteger(sqlite3_context *ctx, __int128 v, int code);
// A result type code argument; NULL is a type not known.
int codeArg(sqlite3_value *v);

// The implementations the function table registers, one file for each kind.
using Impl = void(sqlite3_context *, int, sqlite3_value **);
// SqliteFunctions_Text.cpp
Impl fnLen, fnDataLength, fnSubstring, fnLeft, fnRight, fnCharIndex, fnReplicate, fnSpace, fnStr,
    fnCharPad, fnUpper, fnLower, fnReplace, fnStuff, fnAscii;
// SqliteFunctions_Dates.cpp
Impl fnGetDate, fnYear, fnMonth, fnDay, fnDatePart, fnDateAdd, fnDateDiff, fnEoMonth, fnIsDate,
    fnDateName, fnDateFromParts, fnDateTimeFromParts;
// SqliteFunctions_Convert.cpp
Impl fnToInt, fnToNum, fnToBit, fnToText, fnToDate, fnToDec, fnToExact, fnNumText, fnIsNumeric,
    fnToTime;
// SqliteFunctions_Decimal.cpp
Impl fnAdd, fnSub, fnMul, fnDiv, fnMod, fnPlus, fnCeiling, fnFloor, fnRoundTo, fnAbs, fnSign,
    fnPower;
// SqliteFunctions_Aggregates.cpp
Impl fnRaise, accumulate, unaccumulate, oneStep;
void finishSum(sqlite3_context *ctx);
void finishAvg(sqlite3_context *ctx);
void oneFinal(sqlite3_context *ctx);
// SqliteFunctions_Like.cpp
Impl fnLike, fnPatIndex;

} // namespace ado::sqlfn
