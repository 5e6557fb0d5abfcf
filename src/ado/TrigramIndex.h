#pragma once

// Substring searches (col LIKE '%text%') served by an index on the embedded engine.
//
// A table listed here gets an FTS5 table over its searched columns ("<table>$trigramas")
// whose tokenizer (ss_gramas) indexes every run of one, two and three characters of each
// text, case-folded as LIKE compares them; triggers on the table keep it in step, and an
// index on the list order column goes with it. Both are built once when a connection
// first opens a database whose table lacks them. Every row LIKE finds holds, in the
// index, each such run of the pattern's plain characters.
//
// A SELECT of one such table whose WHERE holds a conjunct of LIKEs on its searched columns
// is rewritten to read only the rows holding all the pattern's runs when they are few, and
// otherwise to walk the list order and stop at its row limit. The
// full condition is always evaluated again on those rows, so the answer is the plain
// scan's.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

struct sqlite3;

namespace ado {

// Registers the tokenizer ss_gramas (the triggers write through it) and ss_trigramas
// (rewritten statements call it).
bool registerTrigramFunctions(sqlite3 *db);

// Builds the missing indexes of the listed tables present in the database, in one
// transaction. Raises nothing: returns SQLite's error text, empty on success.
QString ensureTrigramIndexes(sqlite3 *db);

// Whether the index of `table` is there whole (its triggers keep it in step).
bool trigramIndexInStep(sqlite3 *db, const QString &table);

// True for the names of the tables and indexes made here (hidden from schema listings).
bool isTrigramObject(const QString &name);
// The engine's tables and table-valued functions, and the layer's hidden tables: what no
// caller's statement may reach.
bool isEngineObject(const QString &name);
// The index tables a search's form reads (withTrigramIndex), upper-cased.
const QStringList &trigramTableNames();

// The columns of a table, to tell a column from an alias of the select list.
using TableColumns = std::function<QStringList(const QString &table)>;
// Whether the database has the trigram table of `table` (the name as listed).
using HasTrigramTable = std::function<bool(const QString &table)>;

// The rewritten form of one translated SQLite SELECT; empty when it does not apply.
QByteArray withTrigramIndex(const QByteArray &sql, const TableColumns &columns,
                            const HasTrigramTable &hasIndex);

// The texts of the index every value matching the LIKE pattern holds (`escape` null when
// none): each run of its plain characters case-folded, cut into its runs of three, or
// whole when shorter; longer first. Empty when the pattern has no plain character.
QStringList patternGrams(const QString &pattern, const QString &escape);

} // namespace ado
