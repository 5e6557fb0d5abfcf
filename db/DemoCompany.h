#pragma once

// The company-family databases of the embedded engine: their schema and demo scripts
// (SQL Server text, run through the database layer), the demo databases a new user opens,
// and a large generated company for measurements.

#include <QString>
#include <QStringList>

namespace db {

// Schema scripts of a kind of database: "company", "statistics", "pos" (a point of sale)
// or "group" (the company-group database). An unknown kind gives an empty list.
QStringList schemaScripts(const QString &kind);

// Demo data of a kind, to run after its schema. An unknown kind gives an empty list.
QStringList demoScripts(const QString &kind);

struct DemoDatabase {
    QString name; // database name on the embedded server
    QString kind; // as schemaScripts takes it
};

// The company "DEMO", the statistics database "QV_ESTADISTICAS", the points of sale
// "DEMO_PV1" and "DEMO_PV2" named in DEMO's V_TA_TPV, and the group "DEMO_GRUPO".
QList<DemoDatabase> demoDatabases();
QString demoCompanyName();

// Creates each demo database that is missing in the embedded folder; existing ones are
// left as they are. Raises platform::VbError when a script fails.
void ensureDemoDatabases();

// The query masks of the demo installation: "consultas.qvr" in `folder` (the program
// folder) with the chart of accounts' browse, its code and description first and then the
// columns a bookkeeper looks for. A file already there, an installation's own, is left as it
// is. Raises platform::VbError when the file cannot be written.
void ensureDemoQueryMasks(const QString &folder);

// Builds a company with the given number of accounts over the six levels and journal lines
// in its open fiscal year. The database must not exist yet. Raises platform::VbError on
// failure, leaving no half-built database behind.
void generateLargeCompany(const QString &name, int accounts = 50000, int journalLines = 1000000);

} // namespace db
