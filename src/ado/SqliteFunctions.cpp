/*
 * Gives a SQLite connection SQL Server's functions and the SSCI collation. kFunctions is one table
 * read two ways: sqlFunction looks a row up by its SQL Server name for the translator, and
 * registerSqlServerFunctions walks every row and creates the engine function of each row that has
 * an implementation. A row with no implementation registers nothing and only tells the translator
 * how to write the call. The session options handed to registration become the user data of every
 * scalar function, and the typed SUM and AVG aggregates are registered apart from the table, one
 * per numeric type code.
 */
#include "SqliteFunctions.h"
#include "SqliteFunctionsInternal.h"
#include "SqliteTranslatorInternal.h"
#include "TrigramIndex.h"
#include "TsqlCollation.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <sqlite3.h>

#include <vector>

// SQL Server's functions over the stored forms: dates as 'YYYY-MM-DDTHH:MM:SS[.mmm]' text,
// Booleans as 0/1, money and decimals as the exact BLOB of TsqlDecimal.h. Errors carry SQL
// Server's own wording, so the messages the program shows read as they did against the
// server.

namespace ado {

namespace {

using namespace sqlfn;

// ---- collation --------------------------------------------------------------------------

int ssciCompare(void *, int n1, const void *p1, int n2, const void *p2)
{
    // The collation is registered as SQLITE_UTF8, so both sides arrive as UTF-8 bytes with their
    // lengths, not NUL-terminated; the user-data pointer is unused, which lets compareSsci call
    // this with nullptr.
    return tsql::compareText(static_cast<const char *>(p1), n1, static_cast<const char *>(p2), n2);
}

// The TRY_CAST / TRY_CONVERT form of a conversion.
template <void (*Convert)(sqlite3_context *, int, sqlite3_value **)>
void tryForm(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    // The flag is raised only for the length of this one call, so a plain ss_to* conversion run
    // afterwards sees it lowered again; what the conversion does differently under it lives in the
    // conversion itself.
    tryingConversion = true;
    Convert(ctx, argc, argv);
    tryingConversion = false;
}

// ss_offset(n) and ss_fetch(n): OFFSET's and FETCH's counts, refused as SQL Server refuses
// them when the statement runs.
void fnOffset(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // The wording matches the OFFSET entry of kRuntimeErrors in SqliteFailures.cpp, so the failure
    // the caller gets carries SQL Server's number 10742; zero rows is a valid offset.
    const sqlite3_int64 n = int64Of(argv[0]);
    if (n < 0)
        return resultError(ctx,
                           QStringLiteral("The offset specified in a OFFSET clause may not "
                                          "be negative."));
    sqlite3_result_int64(ctx, n);
}

void fnFetch(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const sqlite3_int64 n = int64Of(argv[0]);
    // Unlike OFFSET, zero is refused too (FETCH NEXT 0 ROWS fails); the text must keep the start
    // listed in kRuntimeErrors for runtimeFailure to give 10744.
    if (n <= 0)
        return resultError(ctx,
                           QStringLiteral("The number of rows provided for a FETCH clause "
                                          "must be greater then zero."));
    sqlite3_result_int64(ctx, n);
}

// ss_object_id(name, temporary): OBJECT_ID of a table or view, its row in the catalogue
// (the temporary schema's when `temporary`). Read here, apart from the statement: no
// caller's statement reaches the catalogue itself (see SqliteConnection::Refusing).
void fnObjectId(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // A NULL name gives NULL at once, as OBJECT_ID does, without reading the catalogue.
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    sqlite3 *db = sqlite3_context_db_handle(ctx);
    // A nonzero second argument picks the temporary schema's catalogue. NOCASE folds only ASCII
    // letters, so 'clientes' finds a table named CLIENTES, but names differing in accented letters
    // by case do not match.
    const char *sql = sqlite3_value_int(argv[1]) != 0
        ? "SELECT rowid FROM temp.sqlite_master WHERE type IN ('table', 'view') AND name = ?1 "
          "COLLATE NOCASE"
        : "SELECT rowid FROM main.sqlite_master WHERE type IN ('table', 'view') AND name = ?1 "
          "COLLATE NOCASE";
    sqlite3_stmt *st = nullptr;
    // The lookup runs on the calling statement's own connection; if preparing fails, rc keeps that
    // code and falls through to the error branch below.
    int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_bind_value(st, 1, argv[0]);
        rc = sqlite3_step(st);
    }
    // The first matching row's rowid is the id; no row (SQLITE_DONE) means no such table or view,
    // hence NULL; any other code passes the connection's message on as the function's error.
    if (rc == SQLITE_ROW)
        sqlite3_result_int64(ctx, sqlite3_column_int64(st, 0));
    else if (rc == SQLITE_DONE)
        sqlite3_result_null(ctx);
    else
        sqlite3_result_error(ctx, sqlite3_errmsg(db), -1);
    // Runs on every path, including a failed prepare where st is still null, which
    // sqlite3_finalize accepts as a no-op.
    sqlite3_finalize(st);
}

using enum SqlResult;
using enum SqlResultNum;
using enum SqlArgs;
// Rows below are, in order: SQL Server name, engine name, fewest and most arguments,
// implementation, result kind, numeric result, translator hook for the call, deterministic flag,
// argument layout and argument hook. A row without a SQL name is reachable only under the engine
// name the translation writes; two rows may share an engine name when their counts differ, as
// ss_datalength with 1 and 2.
constexpr int kAny = kCountsUnchecked;

// clang-format off
const SqlFunction kFunctions[] = {
    // Called by statements under their SQL Server names.
    {"ISNULL", "ifnull", 2, 2, nullptr, AsFirstOrSecond, First, nullptr, true, Values, sqlt::isNullArgs},
    {"LEN", "ss_len", 1, 1, fnLen, Number, Int},
    {"DATALENGTH", "ss_datalength", 1, 1, fnDataLength, Number, Int, nullptr, true, Values, sqlt::dataLengthArgs},
    {"SUBSTRING", "ss_substring", 3, 3, fnSubstring, TextOfFirst, None, sqlt::substringNullCall, true, Values, sqlt::substringArgs},
    {"LEFT", "ss_left", 2, 2, fnLeft, TextOfFirst},
    {"RIGHT", "ss_right", 2, 2, fnRight, TextOfFirst},
    {"CHARINDEX", "ss_charindex", 2, 3, fnCharIndex, Number, Int},
    {"REPLICATE", "ss_replicate", 2, 2, fnReplicate, Text, None, nullptr, true, Values, sqlt::cappedTextArgs},
    {"SPACE", "ss_space", 1, 1, fnSpace, Text, None, nullptr, true, Values, sqlt::spaceArgs},
    {"STR", "ss_str", 1, 3, fnStr, Text},
    {"UPPER", "ss_upper", 1, 1, fnUpper, TextOfFirst},
    {"LOWER", "ss_lower", 1, 1, fnLower, TextOfFirst},
    {"REPLACE", "ss_replace", 3, 3, fnReplace, Text, None, nullptr, true, Values, sqlt::cappedTextArgs},
    {"ISNUMERIC", "ss_isnumeric", 1, 1, fnIsNumeric, Number, Int},
    {"CEILING", "ss_ceiling", 1, 1, fnCeiling, Number, Whole},
    {"FLOOR", "ss_floor", 1, 1, fnFloor, Number, Whole},
    {"ABS", "ss_abs", 1, 1, fnAbs, Number, First},
    {"SIGN", "ss_sign", 1, 1, fnSign, Number, First},
    {"ROUND", "ss_round", 2, 3, fnRoundTo, Unknown, First, nullptr, true, Values, sqlt::roundArgs},
    {"YEAR", "ss_year", 1, 1, fnYear, Number, Int},
    {"MONTH", "ss_month", 1, 1, fnMonth, Number, Int},
    {"DAY", "ss_day", 1, 1, fnDay, Number, Int},
    {"GETDATE", "ss_getdate", 0, 0, fnGetDate, Date, None, nullptr, false},
    {"DATEADD", "ss_dateadd", 3, 3, fnDateAdd, Date, None, nullptr, true, PartNumberDate, sqlt::dateAddArgs},
    {"DATEDIFF", "ss_datediff", 3, 3, fnDateDiff, Number, Int, nullptr, true, PartThenDates},
    {"DATEPART", "ss_datepart", 2, 2, fnDatePart, Number, Int, nullptr, true, PartThenDates},
    {"STUFF", "ss_stuff", 4, 4, fnStuff, Text, None, nullptr, true, Values, sqlt::cappedTextArgs},
    {"PATINDEX", "ss_patindex", 2, 2, fnPatIndex, Number, Int},
    {"EOMONTH", "ss_eomonth", 1, 2, fnEoMonth, Date, None, nullptr, true, DateFirst},
    {"ASCII", "ss_ascii", 1, 1, fnAscii, Number, Int},
    {"ISDATE", "ss_isdate", 1, 1, fnIsDate, Number, Int},
    {"DATENAME", "ss_datename", 2, 2, fnDateName, Text, None, nullptr, true, PartThenDates},
    {"DATEFROMPARTS", "ss_datefromparts", 3, 3, fnDateFromParts, Date},
    {"DATETIMEFROMPARTS", "ss_datetimefromparts", 7, 7, fnDateTimeFromParts, Date},
    // SUM and AVG run as the exact aggregate of their argument's type (ss_sum_money ...).
    {"SUM", nullptr, 1, 1, nullptr, Unknown, Sum, nullptr, true, Values, sqlt::aggregateArgs},
    {"AVG", nullptr, 1, 1, nullptr, Unknown, Avg, nullptr, true, Values, sqlt::aggregateArgs},
    // SQLite's own, as they are.
    {"COUNT", nullptr, 0, kAny, nullptr, Number, Int},
    {"COUNT_BIG", "count", 0, kAny, nullptr, Number, BigInt},
    {"MIN", nullptr, 1, 1, nullptr, AsFirst, First},
    {"MAX", nullptr, 1, 1, nullptr, AsFirst, First},
    {"COALESCE", nullptr, 0, kAny, nullptr, AsFirstUndeclared, First, nullptr, true, Values, sqlt::coalesceArgs},
    {"NULLIF", nullptr, 0, kAny, nullptr, AsFirst, First, nullptr, true, Values, sqlt::nullIfArgs},
    // SQLite's IFNULL, which a statement may call by that name: ISNULL's result.
    {"IFNULL", nullptr, 0, kAny, nullptr, AsFirstOrSecond},
    {"LTRIM", nullptr, 0, kAny, nullptr, TextOfFirst},
    {"RTRIM", nullptr, 0, kAny, nullptr, TextOfFirst},
    {"CHAR", nullptr, 1, 1, nullptr, Text},
    {"NCHAR", nullptr, 1, 1, nullptr, Text},
    {"UNICODE", nullptr, 1, 1, nullptr, Number, Int},
    {"ROW_NUMBER", nullptr, 0, 0, nullptr, Unknown, BigInt},
    {"RANK", nullptr, 0, 0, nullptr, Unknown, BigInt},
    {"DENSE_RANK", nullptr, 0, 0, nullptr, Unknown, BigInt},
    {"NTILE", nullptr, 0, kAny, nullptr, Unknown, BigInt},
    // Written by the translator in forms of their own (TRIM only with FROM; the TRY_ forms
    // take the counts of the conversion they stand for).
    {"TRIM", nullptr, 0, kAny, nullptr, Text, None, sqlt::trimFromCall},
    {"CONVERT", nullptr, 2, 3, nullptr, Unknown, None, sqlt::convertCall},
    {"CAST", nullptr, 1, 1, nullptr, Unknown, None, sqlt::castCall},
    {"TRY_CONVERT", nullptr, 0, kAny, nullptr, Unknown, None, sqlt::tryConversionCall},
    {"TRY_CAST", nullptr, 0, kAny, nullptr, Unknown, None, sqlt::tryConversionCall},
    {"CONCAT", nullptr, 2, 254, nullptr, Unknown, None, sqlt::concatCall},
    {"POWER", nullptr, 2, 2, nullptr, Unknown, None, sqlt::powerCall},
    {"OBJECT_ID", nullptr, 1, 2, nullptr, Unknown, None, sqlt::objectIdCall},
    {"SCOPE_IDENTITY", nullptr, 0, 0, nullptr, Unknown, None, sqlt::scopeIdentityCall},
    {"IIF", nullptr, 3, 3, nullptr, Unknown, None, sqlt::iifCall},
    {"CHOOSE", nullptr, 2, 254, nullptr, Unknown, None, sqlt::chooseCall},
    {"ERROR_NUMBER", nullptr, 0, 0, nullptr, Unknown, None, sqlt::errorInfoCall},
    {"ERROR_MESSAGE", nullptr, 0, 0, nullptr, Unknown, None, sqlt::errorInfoCall},
    // SQL Server's, refused: nothing here stands for them.
    {"NEWID", nullptr, 0, kAny, nullptr, Unknown, None, sqlt::refusedCall},
    {"COL_LENGTH", nullptr, 0, kAny, nullptr, Unknown, None, sqlt::refusedCall},
    {"IDENT_CURRENT", nullptr, 0, kAny, nullptr, Unknown, None, sqlt::refusedCall},
    {"SUSER_SNAME", nullptr, 0, kAny, nullptr, Unknown, None, sqlt::refusedCall},
    {"USER_NAME", nullptr, 0, kAny, nullptr, Unknown, None, sqlt::refusedCall},
    {"DB_NAME", nullptr, 0, kAny, nullptr, Unknown, None, sqlt::refusedCall},
    {"HOST_NAME", nullptr, 0, kAny, nullptr, Unknown, None, sqlt::refusedCall},
    {"FORMAT", nullptr, 0, kAny, nullptr, Unknown, None, sqlt::refusedCall},
    {"SYSDATETIME", nullptr, 0, kAny, nullptr, Unknown, None, sqlt::refusedCall},
    {"GETUTCDATE", nullptr, 0, kAny, nullptr, Unknown, None, sqlt::refusedCall},
    {"LOG", nullptr, 0, kAny, nullptr, Unknown, None, sqlt::refusedCall},
    {"SQUARE", nullptr, 0, kAny, nullptr, Unknown, None, sqlt::refusedCall},
    // The engine's own, written by the translation.
    {nullptr, "ss_datalength", 2, 2, fnDataLength},
    // REPLICATE, REPLACE and STUFF with the longest text their argument's type gives (0: no
    // cap).
    {nullptr, "ss_replicate", 3, 3, fnReplicate},
    {nullptr, "ss_replace", 4, 4, fnReplace},
    {nullptr, "ss_stuff", 5, 5, fnStuff},
    {nullptr, "ss_charpad", 2, 2, fnCharPad},
    {nullptr, "ss_toint", 1, 3, fnToInt},
    {nullptr, "ss_tonum", 1, 1, fnToNum},
    {nullptr, "ss_tobit", 1, 1, fnToBit},
    {nullptr, "ss_totext", 1, 3, fnToText},
    {nullptr, "ss_dateadd", 4, 4, fnDateAdd}, // DATEADD of a smalldatetime
    {nullptr, "ss_todate", 1, 3, fnToDate},
    {nullptr, "ss_totime", 2, 2, fnToTime},
    {nullptr, "ss_plus", 2, 2, fnPlus},
    {nullptr, "ss_add", 3, 3, fnAdd},
    {nullptr, "ss_sub", 3, 3, fnSub},
    {nullptr, "ss_mul", 3, 3, fnMul},
    {nullptr, "ss_div", 3, 3, fnDiv},
    {nullptr, "ss_mod", 3, 3, fnMod},
    {nullptr, "ss_todec", 3, 3, fnToDec},
    {nullptr, "ss_dec", 1, 1, fnToExact},
    {nullptr, "ss_raise", 2, 2, fnRaise},
    {nullptr, "ss_round", 5, 5, fnRoundTo},
    {nullptr, "ss_numtext", 4, 4, fnNumText},
    {nullptr, "like", 2, 3, fnLike},
    {nullptr, "ss_power", 3, 3, fnPower},
    // DATEPART and DATEDIFF of literals with seven decimals (their fraction beyond the ms).
    {nullptr, "ss_datepart", 3, 3, fnDatePart},
    {nullptr, "ss_datediff", 5, 5, fnDateDiff},
    {nullptr, "ss_datename", 3, 3, fnDateName},
    {nullptr, "ss_offset", 1, 1, fnOffset},
    {nullptr, "ss_fetch", 1, 1, fnFetch},
    {nullptr, "ss_object_id", 2, 2, fnObjectId, Unknown, None, nullptr, false},
    {nullptr, "ss_try_toint", 1, 3, tryForm<fnToInt>},
    {nullptr, "ss_try_tonum", 1, 1, tryForm<fnToNum>},
    {nullptr, "ss_try_tobit", 1, 1, tryForm<fnToBit>},
    {nullptr, "ss_try_totext", 1, 3, tryForm<fnToText>},
    {nullptr, "ss_try_todate", 1, 3, tryForm<fnToDate>},
    {nullptr, "ss_try_totime", 2, 2, tryForm<fnToTime>},
    {nullptr, "ss_try_todec", 3, 3, tryForm<fnToDec>},
    {nullptr, "ss_try_numtext", 4, 4, tryForm<fnNumText>},
};
// clang-format on

} // namespace

int compareSsci(const QString &a, const QString &b)
{
    // Both strings go through the same comparer the engine uses, so code that orders or matches
    // texts outside SQL agrees with SSCI in statements; the sign of the result gives the order.
    const QByteArray x = a.toUtf8(), y = b.toUtf8();
    return ssciCompare(nullptr, int(x.size()), x.constData(), int(y.size()), y.constData());
}

const SqlFunction *sqlFunction(const QString &upperName)
{
    // Built once on first use from the rows that have a SQL name, keyed as written in the table
    // (upper case); the caller must pass the name already upper-cased, and an unknown name gives
    // nullptr.
    static const QHash<QString, const SqlFunction *> byName = [] {
        QHash<QString, const SqlFunction *> h;
        for (const SqlFunction &f : kFunctions)
            if (f.sqlName)
                h.insert(QString::fromLatin1(f.sqlName), &f);
        return h;
    }();
    return byName.value(upperName);
}

bool registerSqlServerFunctions(sqlite3 *db, const tsql::SessionOptions *session)
{
    if (!db)
        return false;
    // Each registration is made before its result is ANDed into ok, so a failure does not stop the
    // rest: every step is attempted and ok is true only if all succeeded.
    bool ok = sqlite3_create_collation(db, "SSCI", SQLITE_UTF8, nullptr, ssciCompare) == SQLITE_OK;
    // A join's Bloom filter hashes a text by its length (SQLite 3.38 to 3.40), so texts SSCI
    // holds equal but for trailing blanks never meet in a JOIN; the filter goes.
    constexpr int kBloomFilter = 0x00080000; // SQLITE_BloomFilter in sqliteInt.h
    // The return value is ignored: if the control is unavailable the filter simply stays on, and
    // the connection still opens.
    sqlite3_test_control(SQLITE_TESTCTRL_OPTIMIZATIONS, db, kBloomFilter);
    ok = registerTrigramFunctions(db) && ok;
    for (const SqlFunction &f : kFunctions) {
        // Every function may run from schema objects (INNOCUOUS); only rows marked deterministic
        // say so, so GETDATE and ss_object_id are never treated as constant across calls.
        int flags = SQLITE_UTF8 | SQLITE_INNOCUOUS;
        if (f.deterministic)
            flags |= SQLITE_DETERMINISTIC;
        // One registration per argument count, since SQLite keys a function by name and count: STR
        // with 1 to 3 arguments gives ss_str/1, ss_str/2 and ss_str/3. Rows with no implementation
        // skip the loop entirely. The const_cast only suits the void* user-data parameter.
        for (int n = f.minArgs; f.impl && n <= f.maxArgs; ++n)
            ok = sqlite3_create_function_v2(db, f.engineName, n, flags,
                                            const_cast<tsql::SessionOptions *>(session), f.impl,
                                            nullptr, nullptr, nullptr)
                    == SQLITE_OK
                && ok;
    }
    // A one-argument aggregate built from oneStep and oneFinal, with no user data and not marked
    // deterministic.
    ok = sqlite3_create_function_v2(db, "ss_one", 1, SQLITE_UTF8 | SQLITE_INNOCUOUS, nullptr,
                                    nullptr, oneStep, oneFinal, nullptr)
            == SQLITE_OK
        && ok;
    // Suffix and type code for each exact aggregate: five named types plus _d0 to _d38, where the
    // code is the scale itself (ss_sum_d2 carries 2), 44 in all. Being static and never changed
    // after it is built, each element's address stays valid as the aggregate's user data for the
    // life of the process.
    static const auto codes = [] {
        std::vector<std::pair<QByteArray, int>> c = {{"", tsql::kNumUnknown},
                                                     {"_int", tsql::kNumInt},
                                                     {"_bigint", tsql::kNumBigInt},
                                                     {"_float", tsql::kNumFloat},
                                                     {"_money", tsql::kNumMoney}};
        for (int scale = 0; scale <= 38; ++scale)
            c.emplace_back("_d" + QByteArray::number(scale), scale);
        return c;
    }();
    using Final = void (*)(sqlite3_context *);
    // Each base gets every suffix, 88 functions in all. The same finishing function serves as
    // final and as current value, and unaccumulate lets a sliding window frame drop the rows that
    // leave it.
    for (const auto &[base, final] : {std::pair<QByteArray, Final>{"ss_sum", finishSum},
                                      std::pair<QByteArray, Final>{"ss_avg", finishAvg}}) {
        for (const auto &[suffix, code] : codes) {
            const QByteArray name = base + suffix;
            // Also a window function: the current value is the final one so far.
            ok =
                sqlite3_create_window_function(
                    db, name.constData(), 1, SQLITE_UTF8 | SQLITE_INNOCUOUS | SQLITE_DETERMINISTIC,
                    const_cast<int *>(&code), accumulate, final, final, unaccumulate, nullptr)
                    == SQLITE_OK
                && ok;
        }
    }
    // False if the handle was null or any collation, function or aggregate failed to register; the
    // connection may still carry the ones that did succeed.
    return ok;
}

} // namespace ado
