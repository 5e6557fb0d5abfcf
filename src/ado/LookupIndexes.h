#pragma once

// Indexes the embedded engine adds of its own to a company's tables for look-ups the
// windows make often and the file's own indexes serve poorly (SQL Server keeps its own
// plans). Made once when a connection first opens a writable database that lacks them;
// SQLite keeps them in step with their tables. The statements stay as they are: the
// answers do not change, only how many rows are read for them.

#include <QString>

struct sqlite3;

namespace ado {

// Makes the missing indexes of the tables present in the database. Raises nothing: returns
// SQLite's error text, empty on success.
QString ensureLookupIndexes(sqlite3 *db);

} // namespace ado
