#pragma once

#include <QString>

namespace report_tables {

// The caller's rest of a condition on the account column (" IN ('1101','1102')",
// "LIKE '11%'", ">= '2'", "BETWEEN '1' AND '2'", each optionally after NOT) rebuilt from
// its parts as " AND <columna> …", values as quoted literals. Anything else is refused
// (VbError), so no text of the caller reaches the statement as SQL.
QString condicionLista(const QString &resto, const QString &columna);

} // namespace report_tables
