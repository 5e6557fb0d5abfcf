#include "DbFixture.h"
#include "TestRegistry.h"

#include "ado/Ado.h"
#include "ado/EmbeddedStore.h"
#include "ado/SqliteFunctions.h"

#include <QTest>

#include <sqlite3.h>

// The embedded engine keeps the planner's table sizes itself: an empty table, which
// SQLite's ANALYZE leaves out, is planned as the small table it is, and tables are analysed
// again once they grow.

using namespace ado;

namespace {

// A journal whose lines are dated and an applications table matched to them by account
// and number, as the purge joins them.
const char *const kSchema = R"(CREATE TABLE ASIENTOS (ID int NOT NULL PRIMARY KEY,
    CUENTA varchar(15) NOT NULL, NUMERO int NOT NULL, FECHA datetime NOT NULL)
GO
CREATE INDEX IX_ASIENTOS_FECHA ON ASIENTOS (FECHA)
GO
CREATE INDEX IX_ASIENTOS_CUENTA ON ASIENTOS (CUENTA, NUMERO, FECHA)
GO
CREATE TABLE APLIC (ID int IDENTITY(1,1) PRIMARY KEY, CUENTA varchar(15) NOT NULL,
    NUMERO int NOT NULL)
GO
CREATE INDEX IX_APLIC_CPTE ON APLIC (CUENTA, NUMERO)
)";

// The same text on either side: the engine's dialect and SQLite's agree on it.
const QString kJoin = QStringLiteral(
    "SELECT COUNT(*) FROM APLIC INNER JOIN ASIENTOS ON APLIC.CUENTA = ASIENTOS.CUENTA "
    "AND APLIC.NUMERO = ASIENTOS.NUMERO WHERE ASIENTOS.FECHA <= '20231231'");

// Raw statements on the file, as another program (the company's generator) runs them.
void runRaw(const QString &name, const char *sql)
{
    sqlite3 *h = nullptr;
    QCOMPARE(sqlite3_open(EmbeddedStore::fileOf(name).toUtf8().constData(), &h), SQLITE_OK);
    registerSqlServerFunctions(h);
    char *err = nullptr;
    const int rc = sqlite3_exec(h, sql, nullptr, nullptr, &err);
    const QString why = QString::fromUtf8(err ? err : "");
    sqlite3_free(err);
    sqlite3_close(h);
    QVERIFY2(rc == SQLITE_OK, qPrintable(why));
}

// SQLite's plan for `sql` on the file as it stands (the engine's connections read the same
// statistics), one step a line.
QString planOf(const QString &name, const QString &sql)
{
    sqlite3 *h = nullptr;
    sqlite3_open_v2(EmbeddedStore::fileOf(name).toUtf8().constData(), &h, SQLITE_OPEN_READONLY,
                    nullptr);
    registerSqlServerFunctions(h);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(h, ("EXPLAIN QUERY PLAN " + sql).toUtf8().constData(), -1, &st, nullptr);
    QStringList steps;
    while (sqlite3_step(st) == SQLITE_ROW)
        steps << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 3)));
    sqlite3_finalize(st);
    sqlite3_close(h);
    return steps.join('\n');
}

// The first column of every row of `sql` on the file, sorted, read as another program would.
QStringList rawColumn(const QString &name, const char *sql)
{
    sqlite3 *h = nullptr;
    sqlite3_open_v2(EmbeddedStore::fileOf(name).toUtf8().constData(), &h, SQLITE_OPEN_READONLY,
                    nullptr);
    registerSqlServerFunctions(h);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(h, sql, -1, &st, nullptr);
    QStringList out;
    while (sqlite3_step(st) == SQLITE_ROW)
        out << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    sqlite3_close(h);
    out.sort(Qt::CaseInsensitive);
    return out;
}

// The size recorded for each table, "-" for none, read off the file: the engine's own
// tables are no names a statement may use.
QString recordedSizes()
{
    QStringList out;
    for (const char *table : {"APLIC", "ASIENTOS"}) {
        const QByteArray sql =
            QByteArray("SELECT max(CAST(substr(stat, 1, instr(stat || ' ', ' ') "
                       "- 1) AS int)) FROM sqlite_stat1 WHERE tbl = '")
            + table + "'";
        const QString size = rawColumn("EMPRESA", sql.constData()).value(0);
        out << QStringLiteral("%1=%2").arg(QLatin1String(table), size.isEmpty() ? "-" : size);
    }
    return out.join(' ');
}

} // namespace

class TstTableStatistics : public QObject, testsupport::DbFixture {
    Q_OBJECT

private slots:
    void init()
    {
        setUpFolder();
        db->create("EMPRESA", {QString::fromUtf8(kSchema)});
        // Two thousand journal lines over two years, then analysed: the applications,
        // empty, get no statistics from ANALYZE.
        runRaw("EMPRESA",
               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
               "WHERE i < 2000) INSERT INTO ASIENTOS SELECT i, 'C' || (i % 50), i, "
               "date('2023-01-01', '+' || (i % 700) || ' days') || 'T00:00:00' FROM n;"
               "DROP TABLE IF EXISTS sqlite_stat1; ANALYZE;");
    }

    void cleanup() { tearDown(); }

    void emptyTableDrivesTheJoin()
    {
        auto cn = db->open("EMPRESA");
        const QString plan = planOf("EMPRESA", kJoin);
        QVERIFY2(plan.startsWith("SCAN APLIC"), qPrintable(plan));
        QCOMPARE(recordedSizes(), QStringLiteral("APLIC=1 ASIENTOS=2000"));
        QCOMPARE(testsupport::firstValue(*cn, kJoin).toInt(), 0);
    }

    void grownTableIsAnalysedAgain()
    {
        db->open("EMPRESA").reset();
        {
            auto cn = db->open("EMPRESA");
            for (int i = 0; i < 30; ++i)
                cn->Execute(QStringLiteral("INSERT INTO APLIC (CUENTA, NUMERO) VALUES "
                                           "('C%1', %2)")
                                .arg(i % 50)
                                .arg(i + 50));
            QCOMPARE(recordedSizes(), QStringLiteral("APLIC=1 ASIENTOS=2000"));
        }
        auto cn = db->open("EMPRESA");
        QCOMPARE(recordedSizes(), QStringLiteral("APLIC=30 ASIENTOS=2000"));
        QCOMPARE(testsupport::firstValue(*cn, kJoin).toInt(), 30);
    }

    void fileNeverAnalysedGetsSizes()
    {
        runRaw("EMPRESA", "DROP TABLE sqlite_stat1");
        auto cn = db->open("EMPRESA");
        // Analysed within a row limit: the journal's size is an estimate.
        const QStringList sizes = recordedSizes().split(' ');
        QCOMPARE(sizes.value(0), QStringLiteral("APLIC=1"));
        const int journal = sizes.value(1).section('=', 1).toInt();
        QVERIFY2(journal >= 1000 && journal <= 4000, qPrintable(sizes.join(' ')));
        QVERIFY(planOf("EMPRESA", kJoin).startsWith("SCAN APLIC"));
    }

    // Statistics are kept for the tables SQLite calls ordinary: not a view, a virtual
    // table or the tables a full-text index keeps for itself, but a table of our own whose
    // name only starts as such an index's does.
    void onlyOrdinaryTablesGetSizes()
    {
        runRaw("EMPRESA",
               "DROP TABLE sqlite_stat1; CREATE VIRTUAL TABLE NOTAS USING fts5(texto);"
               "INSERT INTO NOTAS VALUES ('uno'); CREATE TABLE NOTAS_EXTRA (ID int);"
               "INSERT INTO NOTAS_EXTRA VALUES (1); CREATE TABLE notas_data2 (ID int);"
               "CREATE VIEW V_APLIC AS SELECT * FROM APLIC;");
        db->open("EMPRESA").reset();
        const QStringList ordinary =
            rawColumn("EMPRESA",
                      "SELECT name FROM pragma_table_list WHERE schema = 'main' AND "
                      "type = 'table' AND name NOT LIKE 'sqlite%'");
        QCOMPARE(ordinary, QStringList({"APLIC", "ASIENTOS", "notas_data2", "NOTAS_EXTRA"}));
        QCOMPARE(rawColumn("EMPRESA", "SELECT DISTINCT tbl FROM sqlite_stat1"), ordinary);
    }
};

PLANOR_TEST_CLASS(TstTableStatistics)
#include "tst_table_statistics.moc"
