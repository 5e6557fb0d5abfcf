// The embedded engine's own look-up indexes: made on the first open of a file that lacks
// them, used by the statements they are there for, and never made on a table without
// their columns.

#include "TestDb.h"
#include "TestEnv.h"
#include "TestRegistry.h"

#include "ado/Ado.h"
#include "ado/EmbeddedStore.h"
#include "ado/SqliteFunctions.h"
#include "ado/SqliteTranslator.h"

#include <QRegularExpression>
#include <QTest>

#include <sqlite3.h>

namespace {

const QString kChart =
    QStringLiteral("CREATE TABLE PLANOR (CODIGO varchar(15) NOT NULL PRIMARY KEY, "
                   "DESCRIPCION varchar(50) NULL, TITULO bit NOT NULL DEFAULT 0, "
                   "DADA_DE_BAJA bit NOT NULL DEFAULT 0, TIPOVISTA varchar(2) NULL)");

class RawFile {
public:
    explicit RawFile(const QString &name)
    {
        sqlite3_open(ado::EmbeddedStore::fileOf(name).toUtf8().constData(), &m_h);
        ado::registerSqlServerFunctions(m_h);
    }
    ~RawFile() { sqlite3_close(m_h); }
    RawFile(const RawFile &) = delete;
    RawFile &operator=(const RawFile &) = delete;

    // Each row's first column (EXPLAIN QUERY PLAN: its detail, the last column).
    QStringList rows(const QString &sql, int column = 0) const
    {
        QStringList out;
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(m_h, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
            return {QStringLiteral("error: ") + QString::fromUtf8(sqlite3_errmsg(m_h))};
        while (sqlite3_step(st) == SQLITE_ROW)
            out << QString::fromUtf8(
                reinterpret_cast<const char *>(sqlite3_column_text(st, column)));
        sqlite3_finalize(st);
        return out;
    }
    bool exec(const char *sql) const
    {
        return sqlite3_exec(m_h, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    }

private:
    sqlite3 *m_h = nullptr;
};

const QString kIndexQuery =
    QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND name LIKE "
                   "'IX_PLANOR_TITULOS%' ORDER BY name");

} // namespace

class TstLookupIndexes : public QObject {
    Q_OBJECT

private slots:
    // The statements that read titles by code go through the index, not through every
    // account between two titles.
    void titlesReadThroughTheirIndex()
    {
        testsupport::TestEnv env;
        testsupport::TestDb db;
        db.create(QStringLiteral("TITULOS"), {kChart});
        RawFile raw(QStringLiteral("TITULOS"));
        // As a file written before the index existed.
        QVERIFY(raw.exec("DROP INDEX IF EXISTS IX_PLANOR_TITULOS_EN_USO"));
        QVERIFY(raw.rows(kIndexQuery).isEmpty());
        auto cn = db.open(QStringLiteral("TITULOS"));
        QCOMPARE(raw.rows(kIndexQuery), QStringList{QStringLiteral("IX_PLANOR_TITULOS_EN_USO")});
        // The planner as it sees a large chart: 200,000 accounts, 4,000 of them titles.
        QVERIFY(raw.exec("DELETE FROM sqlite_stat1 WHERE tbl = 'PLANOR'"));
        QVERIFY(
            raw.exec("INSERT INTO sqlite_stat1 VALUES ('PLANOR', 'sqlite_autoindex_PLANOR_1', "
                     "'200000 1'), ('PLANOR', 'IX_PLANOR_TITULOS_EN_USO', '4000 4000 1 1 1 1')"));
        QVERIFY(raw.exec("ANALYZE sqlite_schema"));

        const char *const statements[] = {
            // the parent title of an account
            "SELECT TOP 1 DESCRIPCION FROM PLANOR WHERE DADA_DE_BAJA = 0 AND TITULO = 1 "
            "AND CODIGO >= '1' AND CODIGO < '110101001' AND LEN(CODIGO) < 9 "
            "ORDER BY CODIGO DESC",
            // the parent-title list
            "SELECT CODIGO,DESCRIPCION,TITULO FROM PLANOR WHERE DADA_DE_BAJA = 0 AND "
            "(TIPOVISTA <> 'CL' AND TIPOVISTA <> 'PR' OR TIPOVISTA IS NULL) AND TITULO = 1 "
            "ORDER BY CODIGO",
            // the next title of a level
            "SELECT MIN(CODIGO) FROM PLANOR WHERE CODIGO > '1101' AND TITULO = 1 AND "
            "DADA_DE_BAJA = 0 AND LEN(CODIGO) = 4",
        };
        for (const char *tsql : statements) {
            const ado::Translation t = ado::translateForSqlite(QString::fromUtf8(tsql));
            QVERIFY2(t.ok() && t.statements.size() == 1, tsql);
            const QStringList plan =
                raw.rows(QStringLiteral("EXPLAIN QUERY PLAN ") + t.statements.first(), 3);
            // The titles alone, and nothing read from the table's own rows.
            QVERIFY2(
                plan.join(u' ').contains(QLatin1String("COVERING INDEX IX_PLANOR_TITULOS_EN_USO")),
                qPrintable(plan.join(u' ')));
        }
    }

    // A file that holds the titles index of older builds, which made every title's read visit
    // the table, gets the present one in its place, and still answers alike.
    void olderTitlesIndexReplaced()
    {
        testsupport::TestEnv env;
        testsupport::TestDb db;
        db.create(QStringLiteral("TITULOS"), {kChart});
        for (const char *sql :
             {"INSERT INTO PLANOR (CODIGO, DESCRIPCION, TITULO) VALUES ('1', 'Activo', 1)",
              "INSERT INTO PLANOR (CODIGO, DESCRIPCION, TITULO) VALUES ('11', 'Caja', 0)",
              "INSERT INTO PLANOR (CODIGO, DESCRIPCION, TITULO, DADA_DE_BAJA) VALUES "
              "('12', 'Viejo', 1, 1)",
              "INSERT INTO PLANOR (CODIGO, DESCRIPCION, TITULO, TIPOVISTA) VALUES "
              "('13', 'Clientes', 1, 'CL')",
              "INSERT INTO PLANOR (CODIGO, DESCRIPCION, TITULO) VALUES ('2', 'Pasivo', 1)"})
            db.execute(QStringLiteral("TITULOS"), QString::fromUtf8(sql));
        RawFile raw(QStringLiteral("TITULOS"));
        QVERIFY(raw.exec("DROP INDEX IX_PLANOR_TITULOS_EN_USO"));
        QVERIFY(raw.exec("CREATE INDEX IX_PLANOR_TITULOS ON PLANOR (TITULO, DADA_DE_BAJA, "
                         "CODIGO)"));
        QCOMPARE(db.rows(QStringLiteral("TITULOS"),
                         QStringLiteral("SELECT CODIGO, DESCRIPCION FROM PLANOR WHERE "
                                        "DADA_DE_BAJA = 0 AND (TIPOVISTA <> 'CL' AND TIPOVISTA "
                                        "<> 'PR' OR TIPOVISTA IS NULL) AND TITULO = 1 ORDER BY "
                                        "CODIGO")),
                 (QStringList{QStringLiteral("1|Activo"), QStringLiteral("2|Pasivo")}));
        QCOMPARE(raw.rows(kIndexQuery), QStringList{QStringLiteral("IX_PLANOR_TITULOS_EN_USO")});
    }

    // A table named alike without the columns gets no index and opens as before.
    void tableWithoutTheColumnsLeftAlone()
    {
        testsupport::TestEnv env;
        testsupport::TestDb db;
        db.create(QStringLiteral("OTRA"),
                  {QStringLiteral("CREATE TABLE PLANOR (CODIGO varchar(15) NOT NULL PRIMARY KEY, "
                                  "DESCRIPCION varchar(50) NULL)")});
        QTest::failOnWarning(QRegularExpression(QStringLiteral("look-up index")));
        auto cn = db.open(QStringLiteral("OTRA"));
        QCOMPARE(
            testsupport::firstValue(*cn, QStringLiteral("SELECT COUNT(*) FROM PLANOR")).toInt(),
            0);
        QVERIFY(RawFile(QStringLiteral("OTRA")).rows(kIndexQuery).isEmpty());
    }
};

PLANOR_GUILESS_TEST_CLASS(TstLookupIndexes)
#include "tst_lookup_indexes.moc"
