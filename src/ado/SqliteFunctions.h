#pragma once

#include <QString>
#include <QStringView>

struct sqlite3;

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
