#pragma once

#include "ado/TsqlSession.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

// The stored form on the embedded engine:
// - dates (datetime, smalldatetime, date) are text 'YYYY-MM-DDTHH:MM:SS', midnight as
//   'T00:00:00', with '.mmm' after it when the time has a fraction of a second (datetime's
//   1/300 s: .003, .007, .010 …), so text order is date order;
// - Booleans (bit) are the integers 0 and 1;
// - money, numeric and decimal are numbers rounded to their column's scale when written,
//   read as exact decimals by every function that computes with them (TsqlDecimal.h).
//
// How a statement is translated (SqliteTranslator.cpp holds the details):
// - Literals ('…', N'…') and bracketed names ([NUMERO ASIENTO]) pass unchanged, except a
//   date literal used as a date: inside CONVERT(datetime, …) / CAST(… AS datetime), or
//   compared (=, <>, <, >, <=, >=, BETWEEN … AND) with, assigned to (SET c = …) or
//   inserted into (INSERT … (c) VALUES (…)) a date column. A column is a date when the
//   schema callback says so; when the callback does not know it (or there is none), when
//   its name holds FECHA, VENCIMIENTO, DETECCION or DATE. Every form the server reads is
//   read there (TsqlDates.h), in the session's SET DATEFORMAT and language, and becomes
//   the stored form as the column's type keeps it; a text that is no date becomes
//   ss_todate('…'), which fails as SQL Server does (241, 242) when the statement runs.
//   Anywhere else (a setting's VALOR, a description) a date text stays as written.
// - SET DATEFORMAT, SET DATEFIRST and SET LANGUAGE change the options the later
//   statements of the text are translated under, and stay as a statement of their own
//   (tsql::sessionStatement) for the engine to apply when its turn comes.
//   'TRUE' and 'FALSE' compared with, assigned to or inserted into a bit column are 1, 0.
// - Text comparison as SQL Server's default: text columns are created with the collation
//   SSCI (case and trailing blanks ignored); text literals holding a letter or ending in
//   a blank, and calls of text functions, carry COLLATE SSCI, so LTRIM(RTRIM(x)) = 'abc'
//   compares the same way.
// - "+": "||" when both sides are known texts (literals, text functions, text columns),
//   "+" when both are known numbers, otherwise ss_plus(a, b), which decides at run time
//   as SQL Server does (texts join, a date plus a number adds days, a text plus a number
//   is a number).
// - Arithmetic (+ - * / %) on numbers goes through ss_add, ss_sub, ss_mul, ss_div and
//   ss_mod with the result type SQL Server gives (int, bigint, money, decimal(p,s) by its
//   precision and scale rules, float), worked out from the columns' declared types and the
//   literals; SUM and AVG become exact aggregates of that type, ROUND rounds the decimal,
//   CONVERT of a number to text writes its scale (money in styles 0, 1 and 2). A value
//   written to a money or numeric column (INSERT, UPDATE SET) is rounded to its scale.
// - IDENTITY on an integer primary key becomes INTEGER PRIMARY KEY AUTOINCREMENT; on any
//   other column it is dropped with NOT NULL, and a trigger fills the column with the
//   row's rowid when an insert leaves it empty (a rowid of a deleted last row may come
//   back, which SQL Server's identity never does).
// - char(n)/varchar(n)/nchar(n)/nvarchar(n) columns get COLLATE SSCI and the check
//   CONSTRAINT [sswidth_<column>] CHECK (length(<column>) <= n); the declared SQL Server
//   type stays the declared type, (max) written as its size.
namespace ado {

// SQL Server text turned into SQLite statements. Works on tokens: quoted literals and
// bracketed names are never altered, except day-first date literals, which become the
// stored date form. A construct that cannot be translated gives an error naming it.
// A declared column's type: its ADO type code (0 when unknown) and, for numeric and
// decimal, its precision and scale.
// A declared column's type: its ADO type code (0 when unknown); for numeric and decimal its
// precision and scale, for the date types SQL Server's precision (23 datetime, 16
// smalldatetime, 10 date, 27 datetime2); for text types its length in characters.
struct ColumnType {
    int code = 0;
    int precision = 0;
    int scale = 0;
    qint64 length = 0;
    ColumnType(int c = 0, int p = 0, int s = 0, qint64 n = 0)
        : code(c), precision(p), scale(s), length(n)
    {
    }
};

struct Batch;

// The embedded engine's own names a text holds, and those its translation wrote. The
// engine refuses every object of its own a caller's statement reaches, as it prepares it,
// but those the translation wrote into that statement (see the authorizer in
// SqliteConnection.cpp). The names the text's words spell (its tables and table-valued
// functions, sqlite_master, pragma_database_list, …; the words of its statements PRAGMA,
// ATTACH, DETACH; its functions written where SQL Server reads its own syntax, like(…))
// name the object in the message as the text wrote it, and refuse a view or a trigger
// made over them.
struct EngineNames {
    // Keyed upper-cased as the engine names what it reaches (the catalogue by any of its
    // names as SQLITE_MASTER and SQLITE_TEMP_MASTER), each with the name as the text wrote
    // it (with the database and schema before it) for the message.
    QHash<QString, QString> objects;
    QHash<QString, QString> functions;
    QSet<QString> statements;
    // The engine's objects the translation wrote (upper-cased), by the statement, as
    // translated, that reaches them (TRUNCATE's reset of the identity count): only that
    // statement may reach them.
    QHash<QString, QStringList> added;
    bool isEmpty() const
    {
        return objects.isEmpty() && functions.isEmpty() && statements.isEmpty() && added.isEmpty();
    }
    // The objects the translation wrote into `statement`; null when none.
    const QStringList *addedTo(const QString &statement) const
    {
        if (added.isEmpty())
            return nullptr;
        const auto found = added.constFind(statement);
        return found == added.constEnd() ? nullptr : &*found;
    }
};

struct Translation {
    QStringList statements; // one entry per statement of the text, in order
    // Per statement, the SQL Server types of its result columns where the translation
    // knows them (computed columns: sums, products, conversions); empty otherwise.
    QList<QList<ColumnType>> resultTypes;
    // A text with variables, IF, WHILE or SELECT … INTO: the steps the engine runs one by
    // one (`statements` is then empty). Null for plain statements.
    std::shared_ptr<const Batch> batch;
    EngineNames engineNames;
    QString error; // empty when the whole text was translated
    // SQL Server's number for the error: 102 or 156 for a text the translation cannot take,
    // the server's own where it would refuse the statement as written (137, 155, 8116, …).
    long errorNumber = 102;
    bool ok() const { return error.isEmpty(); }
};

// The type of a table's column. Names come without brackets.
using ColumnTypeLookup = std::function<ColumnType(const QString &table, const QString &column)>;
// A table's columns in their order (an INSERT without a column list); empty when unknown.
using TableColumnsLookup = std::function<QStringList(const QString &table)>;
// A table's identity column; empty when it has none or is not known.
using IdentityLookup = std::function<QString(const QString &table)>;
// The sets of a table's columns that pick out at most one row: each unique key over NOT NULL
// columns compared under the column's own collation. Empty when none is known.
using UniqueKeysLookup = std::function<QList<QStringList>(const QString &table)>;

// What a translation reads besides the text: the schema and the session's options.
struct TranslationContext {
    ColumnTypeLookup columnType;
    TableColumnsLookup tableColumns;
    IdentityLookup identityColumn;
    // The identity column when it is the row id SQLite's sequence counts (AUTOINCREMENT);
    // empty for one a trigger fills, which no sequence counts.
    IdentityLookup countedIdentity;
    UniqueKeysLookup uniqueKeys;
    tsql::SessionOptions session;
};

// The steps of a batch (see Translation::batch). Variables are read in the statements as
// the SQLite parameters @__v<index>; the session's values as @__rowcount, @__identity,
// @__scope_identity and @__trancount. The engine binds them by name.
struct BatchVariable {
    QString name;     // as declared, with its @
    QString typeText; // SQL Server's type, its length written out: varchar(1), money
    ColumnType type;
};

struct BatchStep {
    enum Kind {
        Sql,        // `statements` run in order; the last one's rows are the batch's rows
        Assign,     // each row of `statements[0]` sets `variables` from its columns
        AssignEach, // each row of `statements[0]` sets `rowVariables`, then the one row of
                    // `statements[1]` sets `variables` (SELECT @s = @s + x FROM …)
        JumpUnless, // `statements[0]` gives one value: go to `target` unless it is 1
        Jump,       // go to `target`
        SelectInto, // a new table `table` from the query `statements[0]`
        Return,     // the batch ends here
        NewBatch,   // a GO: SCOPE_IDENTITY() starts again
        TryBegin,   // BEGIN TRY: an error up to step `end` (its TryEnd) goes to `target`
        TryEnd,     // END TRY: go to `target`, past the CATCH block
        CatchEnd,   // END CATCH: the error caught is no longer the one ERROR_NUMBER() reads
        Throw,      // THROW: `statements[0]` gives the number, message and state of the error
                    // raised; without statements, the error the CATCH block handles again
    };
    Kind kind = Sql;
    int end = -1; // TryBegin: the index of its TryEnd
    QStringList statements;
    QList<QList<ColumnType>> resultTypes; // per statement, as in Translation
    std::vector<int> variables;
    std::vector<int> rowVariables;
    int target = -1;
    QString table; // SelectInto: the name as written ([#t] for a temporary table)
    bool temporary = false;
};

struct Batch {
    std::vector<BatchVariable> variables;
    std::vector<BatchStep> steps;
};

// SQL Server's message for a syntax error near `token`: "Incorrect syntax near 'x'." (102),
// or near a reserved word "Incorrect syntax near the keyword 'x'." (156).
QString syntaxError(const QString &token, long *number);

Translation translateForSqlite(const QString &tsql);
Translation translateForSqlite(const QString &tsql, const ColumnTypeLookup &columnType);
Translation translateForSqlite(const QString &tsql, const TranslationContext &context);

// A table's CREATE TABLE text as SQLite keeps it, with each money or decimal column's number
// default (DEFAULT 0, DEFAULT (-1.5)) written in the exact stored form, as the present
// translation writes it; empty when the text has no such default.
QString exactDefaultsRewritten(const QString &createTableSql);

} // namespace ado
