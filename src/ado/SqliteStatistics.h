#pragma once

// Table sizes for the embedded engine's planner, kept by the engine itself as SQL Server
// keeps its statistics: without them SQLite takes every table for about a million rows and
// may walk a join from a large table's index when the other table is empty.
//
// SQLite's ANALYZE records nothing for an empty table, so such a table is recorded as
// holding one row (the planner's smallest size), and analysed again once it holds more.

#include <QString>
#include <QStringList>

struct sqlite3;

namespace ado {

// At the open of a writable file: analyses (within a row limit) the tables that have no
// statistics and hold rows, and records the empty ones as one row. Costs a few reads when
// nothing is missing. Runs in one transaction; raises nothing: returns SQLite's error text, empty
// on success, and `busy` tells that another connection held the file (nothing was written).
QString keepTableStatistics(sqlite3 *db, bool *busy = nullptr);

// Before a writable connection closes: the tables recorded that small which the connection
// added rows to, analysed again once they have grown, then SQLite's own re-analysis of the
// tables its planner used in the session and that grew, within the same row limit. Same
// answer as above.
QString refreshStatisticsBeforeClose(sqlite3 *db, bool *busy = nullptr,
                                     const QStringList &written = {});

} // namespace ado
