#pragma once

#include <QString>
#include <QStringView>

struct sqlite3;
struct sqlite3_context;
struct sqlite3_value;

namespace ado {

namespace tsql {
struct SessionOptions;
}

// Registers on an open SQLite database what the translated SQL Server statements call:
// the collation "SSCI" (SQL Server's Modern_Spanish_CI_AS, see TsqlCollation.h; trailing
// blanks ignored) and the ss_* functions (LEN, SUBSTRING, CHARINDEX, CONVERT, DATEADD, ...
// with SQL Server's semantics over the stored forms described in SqliteTranslator.h).
// The functions read `session` (SET DATEFORMAT, DATEFIRST, the language) each time they
// run; it must outlive the database's connection. Without one they run under the
// defaults of the embedded server's language. Returns false when SQLite refused a
// registration.
bool registerSqlServerFunctions(sqlite3 *db, const tsql::SessionOptions *session = nullptr);

namespace sqlt {
struct Stmt;
struct Call;
struct CallArgs;
struct Item;
} // namespace sqlt

// What the translator knows of a function's result before it looks at the arguments: the
// kind of value, and SQL Server's number type of it where it has one.
// AsFirst, AsFirstOrSecond and AsFirstUndeclared: the first argument's kind (ISNULL: the
// second's when the first's is not known) and its declared type (COALESCE: none).
// TextOfFirst: a text no longer than the first argument, of its type (LEFT, UPPER, LTRIM).
enum class SqlResult : unsigned char {
    Unknown,
    Text,
    TextOfFirst,
    Number,
    Date,
    AsFirst,
    AsFirstOrSecond,
    AsFirstUndeclared
};
enum class SqlResultNum : unsigned char {
    None,   // no number type of its own
    Int,    // int
    BigInt, // bigint
    First,  // the first argument's type
    Whole,  // the first argument's; a decimal with no decimals (CEILING, FLOOR)
    Sum,    // decimal(38, s) of decimal(p, s), else the first argument's
    Avg,    // decimal(38, max(s, 6)) of decimal(p, s), else the first argument's
};

// How the translator reads a call's arguments: each a value; the first a date (EOMONTH); a
// date part, then dates read as datetime2, whose fraction beyond the millisecond is passed
// on (DATEPART, DATENAME, DATEDIFF); a date part, a number and a date (DATEADD).
enum class SqlArgs : unsigned char { Values, DateFirst, PartThenDates, PartNumberDate };

// maxArgs of a row whose counts are checked elsewhere: by SQLite when it runs (its own
// functions) or by the form the call stands for (TRY_CAST: CAST's); or not at all (a
// function refused by its name).
constexpr int kCountsUnchecked = -1;

// One function of the engine: the name a statement calls it by (none for the engine's own
// helpers the translation writes), the name it runs under (none: the name as written, a
// function of SQLite's own), the counts of arguments it takes and its implementation (none
// for SQLite's own); for the translator, its result and, for a call it writes in a form of
// its own (CONVERT, CAST, CONCAT ...), the hook that writes it (false: the call is written
// as any other); how it reads the arguments and, for a call written as any other, the hook
// that checks or converts them once read (true: it has written the whole call). The
// translator's names, argument checks and result types and the registration all read the
// one table, so a new function is one row.
struct SqlFunction {
    const char *sqlName;
    const char *engineName;
    int minArgs;
    int maxArgs;
    void (*impl)(sqlite3_context *, int, sqlite3_value **);
    SqlResult result = SqlResult::Unknown;
    SqlResultNum resultNum = SqlResultNum::None;
    bool (*translate)(sqlt::Stmt &, const sqlt::Call &, sqlt::Item &) = nullptr;
    bool deterministic = true;
    SqlArgs args = SqlArgs::Values;
    bool (*shapeArgs)(sqlt::Stmt &, const sqlt::Call &, sqlt::CallArgs &, sqlt::Item &) = nullptr;
};
// The row of a function a statement calls, by its name in capitals; null when none.
const SqlFunction *sqlFunction(const QString &upperName);

// SQL Server's name of the integer type of `bytes` bytes (1 tinyint, 2 smallint, 4 int,
// 8 bigint).
const char *integerTypeName(int bytes);
// SQL Server's error for `value` converted to (or written to a column of) that integer
// type; empty when it fits. `integral`: the value was an integer (220 for tinyint and
// smallint, 8115 otherwise); `text`, when not null, is the text it was written as (244,
// 248).
QString integerConversionError(double value, int bytes, bool integral, const QString &text);

// A float's text: [sign] digits [. digits] or . digits, then [e|E [sign] digits]; a d or D
// for the exponent too when `exponentD` (ISNUMERIC takes it).
bool floatText(QStringView text, bool exponentD = false);

// The SSCI comparison on two texts, for code that sorts or compares outside SQLite.
int compareSsci(const QString &a, const QString &b);

} // namespace ado
