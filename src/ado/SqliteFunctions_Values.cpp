// Arguments read and results given as SQL Server reads and gives them, errors in its own
// wording: what every function of the engine shares.

#include "SqliteFunctionsInternal.h"

#include <cmath>
#include <limits>

namespace ado::sqlfn {

// While set, resultError gives Null instead of an error, so a conversion that may fail yields
// Null; it is thread_local, so each thread sees only its own setting.
thread_local bool tryingConversion = false;

// Each reader below reports a failure through here and then returns false, so with
// tryingConversion set it still returns false, but the result is Null.
void resultError(sqlite3_context *ctx, const QString &message)
{
    if (tryingConversion)
        return sqlite3_result_null(ctx);
    const QByteArray b = message.toUtf8();
    // The length is given in bytes, and sqlite3_result_error keeps its own copy, so the local
    // buffer may go once this returns.
    sqlite3_result_error(ctx, b.constData(), int(b.size()));
}

bool parseNumber(const QString &text, double &out)
{
    const QString t = text.trimmed();
    // Blank text, or text that is only spaces, reads as 0, the way the server converts an empty
    // string to a number.
    if (t.isEmpty()) {
        out = 0;
        return true;
    }
    bool ok = false;
    out = t.toDouble(&ok);
    // Text that parses but is not finite, such as NaN or infinity, counts as no number.
    return ok && std::isfinite(out);
}

QString conversionFailed(const QString &value, const char *type)
{
    return QStringLiteral("Conversion failed when converting the varchar value '%1' to "
                          "data type %2.")
        .arg(value.left(100), QLatin1String(type));
}

// A date text that is well formed but names no real day is out of range (242); any
// other text is no date at all (241).
QString dateConversionFailed(const DateText &d)
{
    return d.looksLikeDate
        ? QStringLiteral("The conversion of a varchar data type to a datetime data type "
                         "resulted in an out-of-range value.")
        : QStringLiteral("Conversion failed when converting date and/or time from "
                         "character string.");
}

namespace {

const QDateTime &baseDate()
{
    // Built once, on first use; it is day 0 of the numbering that numbers are read in.
    static const QDateTime base = tsql::utcDateTime(QDate(1900, 1, 1), QTime(0, 0));
    return base;
}

} // namespace

bool valueToDate(sqlite3_context *ctx, sqlite3_value *v, QDateTime &out, DateKind kind,
                 std::optional<tsql::DateOrder> order)
{
    const int type = sqlite3_value_type(v);
    // An integer, a float or an exact stored decimal counts as days from the base date, with the
    // fraction as the time of day: 1.5 gives 1.5 × 86400000 = 129600000 ms, which is the second
    // day at 12:00.
    if (tsql::Decimal exact; type == SQLITE_INTEGER || type == SQLITE_FLOAT || exactOf(v, exact)) {
        const double days = doubleOf(v);
        // Past ±3000000 days, the DateText stays default and invalid, and the milliseconds stay
        // far inside qint64; any invalid result, from this bound or from keptAs, is the server's
        // arithmetic overflow.
        const DateText d = std::fabs(days) < 3000000.0
            ? tsql::keptAs(baseDate().addMSecs(qint64(std::llround(days * 86400000.0))), kind)
            : DateText();
        if (!d.valid) {
            resultError(ctx,
                        QStringLiteral("Arithmetic overflow error converting "
                                       "expression to data type datetime."));
            return false;
        }
        out = d.value;
        return true;
    }
    const QString text = textOf(v);
    if (text.trimmed().isEmpty()) {
        // Blank text is the base date, the same as the number 0.
        out = baseDate();
        return true;
    }
    // Only text reaches here; it is parsed with the session's settings and the given order.
    const DateText d = tsql::parseDateText(text, sessionOf(ctx), kind, order);
    if (!d.valid) {
        resultError(ctx, dateConversionFailed(d));
        return false;
    }
    out = d.value;
    return true;
}

// This is a fast path only for text of exactly 19 bytes shaped "yyyy-mm-ddThh:mm:ss", filling
// year, month, day, hour, minute and second; any other value or shape returns false.
bool wholeSecondDateTime(sqlite3_value *v, int (&fields)[6])
{
    if (sqlite3_value_type(v) != SQLITE_TEXT || sqlite3_value_bytes(v) != 19)
        return false;
    const auto *p = sqlite3_value_text(v);
    if (!p || p[4] != '-' || p[7] != '-' || p[10] != 'T' || p[13] != ':' || p[16] != ':')
        return false;
    // "yyyy-mm-ddThh:mm:ss": each field's digits start where the previous separator ends.
    static constexpr int kStart[6] = {0, 5, 8, 11, 14, 17};
    for (int f = 0; f < 6; ++f) {
        // The year has four digits and every other field has two.
        const int end = f == 0 ? 4 : kStart[f] + 2;
        int n = 0;
        for (int i = kStart[f]; i < end; ++i) {
            // The subtraction is unsigned, so a character below '0' wraps to a large number and
            // one comparison refuses both sides.
            const unsigned digit = unsigned(p[i]) - unsigned('0');
            if (digit > 9)
                return false;
            n = n * 10 + int(digit);
        }
        fields[f] = n;
    }
    // The year must be at least 1753, and the day must exist (February 30 fails QDate::isValid);
    // hours, minutes and seconds are only bounded above, since digits cannot be negative.
    return fields[0] >= 1753 && QDate::isValid(fields[0], fields[1], fields[2]) && fields[3] <= 23
        && fields[4] <= 59 && fields[5] <= 59;
}

bool readFloat(sqlite3_context *ctx, sqlite3_value *v, double &out)
{
    // A value that is not text is converted by doubleOf and never fails; text goes through
    // parseNumber, and a failure is reported as a varchar-to-float conversion.
    if (sqlite3_value_type(v) != SQLITE_TEXT) {
        out = doubleOf(v);
        return true;
    }
    if (parseNumber(textOf(v), out))
        return true;
    resultError(ctx, conversionFailed(textOf(v), "float"));
    return false;
}

QString overflowMessage(const char *type)
{
    return QStringLiteral("Arithmetic overflow error converting expression to data type %1.")
        .arg(QLatin1String(type));
}

void resultFloat(sqlite3_context *ctx, double value)
{
    // SQL Server has no infinity nor NaN in a float: a result past its range is an error.
    if (!std::isfinite(value))
        return resultError(ctx, overflowMessage("float"));
    sqlite3_result_double(ctx, value);
}

const char *typeNameOf(int code)
{
    // Turns a type code into its name for messages; any other code, kNumUnknown included, is named
    // numeric.
    switch (code) {
    case tsql::kNumInt:
        return "int";
    case tsql::kNumBigInt:
        return "bigint";
    case tsql::kNumFloat:
        return "float";
    case tsql::kNumMoney:
        return "money";
    default:
        return "numeric";
    }
}

bool readDecimal(sqlite3_context *ctx, sqlite3_value *v, Decimal &out, const char *type)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        // An integer is exact as it stands, at scale 0.
        out = {sqlite3_value_int64(v), 0};
        return true;
    case SQLITE_FLOAT:
        if (tsql::decimalFromDouble(sqlite3_value_double(v), out))
            return true;
        resultError(ctx,
                    QStringLiteral("Arithmetic overflow error converting float to data "
                                   "type numeric."));
        return false;
    // Only a blob that holds an exact stored value is read; any other blob, and a Null, falls to
    // the varbinary type clash at the end.
    case SQLITE_BLOB:
        if (exactOf(v, out))
            return true;
        break;
    case SQLITE_TEXT: {
        const QString t = textOf(v);
        // Blank text is 0 only for money; for the other types it goes to decimalFromText and may
        // fail.
        if (t.trimmed().isEmpty() && qstrcmp(type, "money") == 0) {
            out = {0, 0};
            return true;
        }
        if (tsql::decimalFromText(t, out))
            return true;
        // Each target type gets the server's own wording for the failure; only the int-like types
        // quote the value.
        if (qstrcmp(type, "money") == 0)
            resultError(ctx,
                        QStringLiteral("Cannot convert a char value to money. The char "
                                       "value has incorrect syntax."));
        else if (qstrcmp(type, "numeric") == 0)
            resultError(ctx, QStringLiteral("Error converting data type varchar to numeric."));
        else
            resultError(ctx, conversionFailed(t, type));
        return false;
    }
    default:
        break;
    }
    resultError(ctx,
                QStringLiteral("Operand type clash: varbinary is incompatible with %1.")
                    .arg(QLatin1String(type)));
    return false;
}

bool readInteger(sqlite3_context *ctx, sqlite3_value *v, sqlite3_int64 &out)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        out = sqlite3_value_int64(v);
        return true;
    case SQLITE_FLOAT:
        // A float is cut toward zero: 2.9 gives 2 and -2.9 gives -2.
        out = sqlite3_int64(std::trunc(sqlite3_value_double(v)));
        return true;
    case SQLITE_BLOB:
        out = int64Of(v);
        return true;
    default: {
        bool ok = false;
        const QString t = textOf(v);
        // Blank text is 0; other text must be a whole number, so "2.5" fails toLongLong and is
        // reported as a conversion to int.
        out = t.trimmed().isEmpty() ? 0 : t.trimmed().toLongLong(&ok);
        if (ok || t.trimmed().isEmpty())
            return true;
        resultError(ctx, conversionFailed(t, "int"));
        return false;
    }
    }
}

void resultDecimal(sqlite3_context *ctx, const Decimal &d, int code)
{
    // Only the money code is checked against the money range; every other code is given as it is.
    if (code == tsql::kNumMoney && !tsql::fitsMoney(d))
        return resultError(ctx, overflowMessage("money"));
    resultExact(ctx, d);
}

void resultInteger(sqlite3_context *ctx, __int128 v, int code)
{
    // Taking __int128 lets a caller's arithmetic go past 64 bits and be checked here. Under the
    // int code, 2147483648 is an int overflow; under bigint it passes. Past the 64-bit range,
    // every code is a bigint overflow.
    if (code == tsql::kNumInt
        && (v > std::numeric_limits<int>::max() || v < std::numeric_limits<int>::min()))
        return resultError(ctx, overflowMessage("int"));
    if (v > std::numeric_limits<qint64>::max() || v < std::numeric_limits<qint64>::min())
        return resultError(ctx, overflowMessage("bigint"));
    sqlite3_result_int64(ctx, sqlite3_int64(v));
}

int codeArg(sqlite3_value *v)
{
    // A Null code argument means the type is unknown.
    return sqlite3_value_type(v) == SQLITE_NULL ? tsql::kNumUnknown : sqlite3_value_int(v);
}

} // namespace ado::sqlfn
