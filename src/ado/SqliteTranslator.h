#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The stored form on the embedded engine:
// - dates (datetime, smalldatetime, date) are text 'YYYY-MM-DDTHH:MM:SS', midnight as
//   'T00:00:00', so text order is date order;
// - Booleans (bit) are the integers 0 and 1;
// - money, numeric and decimal are REAL.
//
// How a statement is translated (SqliteTranslator.cpp holds the details):
// - Literals ('…', N'…') and bracketed names ([NUMERO ASIENTO]) pass unchanged, except a
//   date literal used as a date: inside CONVERT(datetime, …) / CAST(… AS datetime), or
//   compared (=, <>, <, >, <=, >=, BETWEEN … AND) with, assigned to (SET c = …) or
//   inserted into (INSERT … (c) VALUES (…)) a date column. A column is a date when the
//   schema callback says so; when the callback does not know it (or there is none), when
//   its name holds FECHA, VENCIMIENTO, DETECCION or DATE. Day-first ('dd/mm/yyyy
//   [hh:mm[:ss]]', two-digit years as SQL Server reads them) and ISO forms are accepted
//   there and become the stored form; a date that does not exist is an error. Anywhere
//   else (a setting's VALOR, a description) a text that looks like a date stays as written.
// - Text comparison as SQL Server's default: text columns are created with the collation
//   SSCI (case and trailing blanks ignored); text literals holding a letter or ending in
//   a blank, and calls of text functions, carry COLLATE SSCI, so LTRIM(RTRIM(x)) = 'abc'
//   compares the same way.
// - "+": "||" when both sides are known texts (literals, text functions, text columns),
//   "+" when both are known numbers, otherwise ss_plus(a, b), which decides at run time
//   as SQL Server does (texts join, a date plus a number adds days, a text plus a number
//   is a number).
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
struct Translation {
    QStringList statements; // one entry per statement of the text, in order
    QString error;          // empty when the whole text was translated
    bool ok() const { return error.isEmpty(); }
};

// The ADO type code of a table's column, or 0 when unknown. Names come without brackets.
using ColumnTypeLookup = std::function<int(const QString &table, const QString &column)>;

Translation translateForSqlite(const QString &tsql);
Translation translateForSqlite(const QString &tsql, const ColumnTypeLookup &columnType);

} // namespace ado
