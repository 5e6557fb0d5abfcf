/*
 * Builds each schema kind with its demo scripts into an embedded database and checks that it holds
 * exactly the tables and views its script declares; then checks the demo company's settings, chart
 * of accounts and journal, the security views, the replication targets, the rebuilding of demo
 * databases and the large-company generator. Every test first creates an EmbeddedFolder, so the
 * store keeps its files in a temporary folder for that test alone. The databases are then opened
 * by connection string and read through ado Recordsets and schema rowsets.
 */
#include "TestEnv.h"
#include "TestRegistry.h"

#include "ado/Ado.h"
#include "ado/EmbeddedStore.h"
#include "db/DemoCompany.h"
#include "platform/VbError.h"

#include <QMap>
#include <QSet>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

using ado::Connection;
using ado::EmbeddedStore;
using ado::Recordset;

namespace {

// Every built database of this test lives in its own temporary folder.
class EmbeddedFolder {
public:
    // Points the store at the temporary folder. The destructor body runs before m_dir's
    // destructor, so the setting is reset before the folder is removed. Copying is deleted so that
    // only one object ever resets it.
    EmbeddedFolder() { EmbeddedStore::setFolder(m_dir.path()); }
    ~EmbeddedFolder() { EmbeddedStore::setFolder(QString()); }
    EmbeddedFolder(const EmbeddedFolder &) = delete;
    EmbeddedFolder &operator=(const EmbeddedFolder &) = delete;

private:
    QTemporaryDir m_dir;
};

// First column of the first row, or an invalid QVariant when the query returns no row; toInt() on
// that invalid value gives 0.
QVariant scalar(Connection &cn, const QString &sql)
{
    Recordset rs;
    rs.Open(sql, cn);
    return rs.EOF_() ? QVariant() : rs.Fields(0).Value();
}

// Only rows whose TABLE_TYPE equals `type` exactly are kept. Upper-casing and sorting let the list
// be compared with declaredNames regardless of case and order.
QStringList objectNames(Connection &cn, const QString &type)
{
    QStringList names;
    Recordset rs = cn.OpenSchema(ado::adSchemaTables);
    for (; !rs.EOF_(); rs.MoveNext())
        if (rs.value("TABLE_TYPE").toString() == type)
            names << rs.value("TABLE_NAME").toString().toUpper();
    names.sort();
    return names;
}

// MultilineOption makes ^ match at every line start, so a script's "CREATE TABLE
// [TA_CONFIGURACION] (" line yields TA_CONFIGURACION. An indented line or a lower-case "create" is
// not matched, and a name is cut at its first character outside letters, digits, '_' and '-'.
QStringList declaredNames(const QStringList &scripts, const QString &kind)
{
    const QRegularExpression re("^CREATE " + kind + " \\[?([A-Za-z0-9_\\-]+)\\]?",
                                QRegularExpression::MultilineOption);
    QStringList names;
    for (const QString &s : scripts)
        for (auto it = re.globalMatch(s); it.hasNext();)
            names << it.next().captured(1).toUpper();
    names.sort();
    return names;
}

// Column name -> "type code/defined size" of a table.
QMap<QString, QString> columnsOf(Connection &cn, const QString &table)
{
    QMap<QString, QString> cols;
    // The third restriction is the table name; the first two are left empty so they restrict
    // nothing.
    Recordset rs = cn.OpenSchema(ado::adSchemaColumns, {QString(), QString(), table});
    for (; !rs.EOF_(); rs.MoveNext())
        cols.insert(rs.value("COLUMN_NAME").toString().toUpper(),
                    rs.value("DATA_TYPE").toString() + '/'
                        + rs.value("CHARACTER_MAXIMUM_LENGTH").toString());
    return cols;
}

void openOn(Connection &cn, const QString &database)
{
    cn.Open(EmbeddedStore::connectionString(database));
}

// Builds a database statement by statement, so that a failure names its statement.
bool build(const QString &name, const QStringList &scripts)
{
    // The database is created with no scripts, and this function then runs the scripts in one
    // transaction. On a failure it warns with the description and the first 600 characters of the
    // batch and returns false, and the COMMIT is never run.
    EmbeddedStore::createDatabase(name, {});
    Connection cn;
    openOn(cn, name);
    cn.Execute("BEGIN TRANSACTION");
    for (const QString &script : scripts) {
        // Running batch by batch, as splitBatches cuts each script, lets the warning show the
        // single batch that failed.
        for (const QString &batch : EmbeddedStore::splitBatches(script)) {
            try {
                cn.Execute(batch);
            } catch (const platform::VbError &e) {
                qWarning("%s\n%s", qPrintable(e.Description), qPrintable(batch.left(600)));
                return false;
            }
        }
    }
    cn.Execute("COMMIT TRANSACTION");
    return true;
}

} // namespace

class TstSchema : public QObject {
    Q_OBJECT
private slots:
    void eachSchemaBuildsWithItsDemo_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("company") << "company";
        QTest::newRow("statistics") << "statistics";
        QTest::newRow("pos") << "pos";
        QTest::newRow("group") << "group";
    }

    void eachSchemaBuildsWithItsDemo()
    {
        QFETCH(QString, kind);
        EmbeddedFolder folder;
        const QStringList schema = db::schemaScripts(kind);
        // The schema of each kind must be a single script, the one declaredNames reads.
        QCOMPARE(schema.size(), 1);
        QVERIFY(build("T_" + kind, schema + db::demoScripts(kind)));

        Connection cn;
        openOn(cn, "T_" + kind);
        // Both lists are sorted and upper-cased, so they are equal only when the built database
        // holds exactly the declared tables, no more and no fewer.
        QCOMPARE(objectNames(cn, "TABLE"), declaredNames(schema, "TABLE"));
        QCOMPARE(objectNames(cn, "VIEW"), declaredNames(schema, "VIEW"));
        QVERIFY(scalar(cn, "SELECT COUNT(*) FROM TA_CONFIGURACION").toInt() > 0);
    }

    void unknownKindHasNoScripts()
    {
        // An unknown kind and an empty kind both give empty script lists.
        QVERIFY(db::schemaScripts("oracle").isEmpty());
        QVERIFY(db::demoScripts("").isEmpty());
    }

    void demoCompanyChart()
    {
        EmbeddedFolder folder;
        QVERIFY_THROWS_NO_EXCEPTION(db::ensureDemoDatabases());
        Connection cn;
        openOn(cn, db::demoCompanyName());

        // Level widths from the settings, and the cumulative lengths they give.
        QList<int> lengths;
        // Each setting is a level's width; `lengths` holds the running sums. For example, widths
        // 1,1,1,2,3,3 give lengths 1,2,3,5,8,11 and a total of 11.
        int total = 0;
        for (const char *key : {"DIGITOS_CAPITULO", "DIGITOS_SUBCAPITULO", "DIGITOS_RUBRO",
                                "DIGITOS_SUBRUBRO", "DIGITOS_CUENTA", "DIGITOS_SUBCUENTA"}) {
            const QVariant v = scalar(
                cn, QString("SELECT VALOR FROM TA_CONFIGURACION WHERE CLAVE = '%1'").arg(key));
            QVERIFY2(v.isValid() && v.toInt() > 0, key);
            total += v.toInt();
            lengths << total;
        }
        // The six widths together may not exceed 15 characters.
        QVERIFY(total <= 15);
        // Each of these settings must appear exactly once, neither missing nor duplicated.
        for (const char *key : {"PERIODO", "FECHAOPERDESDE", "FECHAOPERHASTA",
                                "SS_CONFIDENCIALIDAD", "GRP_Deshabilitado", "GRP_Server",
                                "GRP_Base", "GRP_User", "GRP_Tipos", "GRP_Tablas"})
            QVERIFY2(scalar(cn,
                            QString("SELECT COUNT(*) FROM TA_CONFIGURACION WHERE CLAVE "
                                    "= '%1'")
                                .arg(key))
                             .toInt()
                         == 1,
                     key);

        // More than 200 accounts, on every level, each under a title one level up.
        QVERIFY(scalar(cn, "SELECT COUNT(*) FROM PLANOR").toInt() > 200);
        Recordset rs;
        rs.Open("SELECT CODIGO, TITULO FROM PLANOR ORDER BY CODIGO", cn);
        QMap<QString, bool> titles;
        QSet<int> levelsSeen;
        for (; !rs.EOF_(); rs.MoveNext()) {
            const QString code = rs.value("CODIGO").toString();
            // A code's level is the position of its length among the cumulative lengths; -1 means
            // its length matches no level.
            const int level = int(lengths.indexOf(int(code.size())));
            QVERIFY2(level >= 0, qPrintable(code + " has no level length"));
            levelsSeen.insert(level);
            if (level > 0) {
                // The parent is the code cut to the previous level's length. Ordering by CODIGO
                // puts a prefix before its extensions, so the parent has already been recorded;
                // value(parent, false) fails both for a missing parent and for one that is not a
                // title.
                const QString parent = code.left(lengths[level - 1]);
                QVERIFY2(titles.value(parent, false), qPrintable(code + " lacks its title"));
            }
            titles.insert(code, rs.value("TITULO").toInt() == 1);
        }
        // All six levels must occur at least once.
        QCOMPARE(levelsSeen.size(), 6);

        // Journal lines post only to active postable accounts, and every entry balances.
        QVERIFY(scalar(cn, "SELECT COUNT(*) FROM MV_ASIENTOS").toInt() >= 200);
        // Every journal line must post to an account that exists, is not a title and is not
        // DADA_DE_BAJA.
        QCOMPARE(scalar(cn,
                        "SELECT COUNT(*) FROM MV_ASIENTOS A WHERE NOT EXISTS (SELECT 1 "
                        "FROM PLANOR P WHERE P.CODIGO = A.CUENTA AND P.TITULO = 0 "
                        "AND P.DADA_DE_BAJA = 0)")
                     .toInt(),
                 0);
        // Lines are grouped by entry (period, operating month, number, record type); debits minus
        // credits must be zero within 0.005.
        QCOMPARE(scalar(cn,
                        "SELECT COUNT(*) FROM (SELECT PERIODO, MES_OPERATIVO, "
                        "[NUMERO ASIENTO], TIPO_REG FROM MV_ASIENTOS GROUP BY PERIODO, "
                        "MES_OPERATIVO, [NUMERO ASIENTO], TIPO_REG HAVING "
                        "ABS(SUM(CASE WHEN [DEBE-HABER] = 'D' THEN IMPORTE ELSE -IMPORTE "
                        "END)) > 0.005) T")
                     .toInt(),
                 0);

        // Users with and without the administrator flag.
        QVERIFY(scalar(cn, "SELECT COUNT(*) FROM ta_usuarios WHERE Administrador = 1").toInt()
                > 0);
        QVERIFY(scalar(cn, "SELECT COUNT(*) FROM ta_usuarios WHERE Administrador = 0").toInt()
                > 0);
        // The active period is a fiscal year of the company.
        QCOMPARE(scalar(cn,
                        "SELECT COUNT(*) FROM MV_EJERCICIOS WHERE PERIODO = "
                        "(SELECT VALOR FROM TA_CONFIGURACION WHERE CLAVE = 'PERIODO')")
                     .toInt(),
                 1);
    }

    void securityViewsReadTheirTables_data()
    {
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("table");
        QTest::newRow("PLANOR") << "SS_PLANOR"
                                << "PLANOR";
        QTest::newRow("V_TA_DEPOSITO") << "SS_V_TA_DEPOSITO"
                                       << "V_TA_DEPOSITO";
        QTest::newRow("MV_ASIENTOS") << "SS_MV_ASIENTOS"
                                     << "MV_ASIENTOS";
        QTest::newRow("V_TA_FAMILIAS") << "SS_V_TA_FAMILIAS"
                                       << "V_TA_FAMILIAS";
        QTest::newRow("V_TA_CAJAS") << "SS_V_TA_CAJAS"
                                    << "V_TA_CAJAS";
        QTest::newRow("AC_CUENTASDIARIO") << "SS_AC_CUENTASDIARIO"
                                          << "AC_CUENTASDIARIO";
        QTest::newRow("AC_CUENTASDIARIO_CCOSTO") << "SS_AC_CUENTAS_DIARIO_CCOSTO"
                                                 << "AC_CUENTASDIARIO_CCOSTO";
    }

    void securityViewsReadTheirTables()
    {
        QFETCH(QString, view);
        QFETCH(QString, table);
        EmbeddedFolder folder;
        // createDatabase runs the scripts itself, so unlike build() a failure here does not name
        // its batch.
        EmbeddedStore::createDatabase("T",
                                      db::schemaScripts("company") + db::demoScripts("company"));
        Connection cn;
        openOn(cn, "T");
        const int rows = scalar(cn, "SELECT COUNT(*) FROM " + table).toInt();
        QVERIFY(rows > 0);
        // The security view must return every row of its table.
        QCOMPARE(scalar(cn, "SELECT COUNT(*) FROM " + view).toInt(), rows);
    }

    void replicationTargetsMatchTheCompany()
    {
        // Replication copies rows column by column: the targets' tables must carry the
        // company's columns with the same types and widths.
        EmbeddedFolder folder;
        QVERIFY_THROWS_NO_EXCEPTION(db::ensureDemoDatabases());
        Connection company;
        openOn(company, db::demoCompanyName());
        Recordset tpv;
        // Only point-of-sale rows that are neither INTERNET nor BAJA are targets.
        tpv.Open("SELECT Server, DBName FROM V_TA_TPV WHERE INTERNET = 0 AND BAJA = 0", company);
        QStringList targets;
        for (; !tpv.EOF_(); tpv.MoveNext()) {
            const QString server = tpv.value("Server").toString();
            // The part after the first '/' must name the embedded server; with no '/', indexOf
            // gives -1, so the whole string is checked.
            QVERIFY(EmbeddedStore::isEmbeddedServer(server.mid(server.indexOf('/') + 1)));
            targets << tpv.value("DBName").toString();
        }
        // The group database, named by GRP_Base, is appended after the point-of-sale databases.
        targets << scalar(company,
                          "SELECT VALOR FROM TA_CONFIGURACION WHERE CLAVE = "
                          "'GRP_Base'")
                       .toString();
        QCOMPARE(targets, QStringList({"DEMO_PV1", "DEMO_PV2", "DEMO_GRUPO"}));
        for (const QString &name : targets) {
            QVERIFY2(EmbeddedStore::databaseExists(name), qPrintable(name));
            Connection target;
            openOn(target, name);
            // Each table of a target must have the same columns, types and sizes as the same-named
            // table of the company. A table that exists only in the company is not looked at; a
            // target table absent from the company gives an empty map and fails.
            for (const QString &table : objectNames(target, "TABLE"))
                QCOMPARE(columnsOf(target, table), columnsOf(company, table));
        }
        Connection stats;
        openOn(stats, "QV_ESTADISTICAS");
        // The statistics database must also exist, with its TimeOut setting in the BaseDeDatos
        // group.
        QCOMPARE(
            scalar(stats, "SELECT Grupo FROM TA_CONFIGURACION WHERE CLAVE = 'TimeOut'").toString(),
            QString("BaseDeDatos"));
    }

    void ensureDemoKeepsExistingDatabases()
    {
        EmbeddedFolder folder;
        QVERIFY_THROWS_NO_EXCEPTION(db::ensureDemoDatabases());
        {
            // The braces end this connection before DEMO_PV2 is dropped and the demos are ensured
            // again.
            Connection cn;
            openOn(cn, db::demoCompanyName());
            cn.Execute("INSERT INTO TA_CONFIGURACION (CLAVE, VALOR) VALUES ('MARCA', 'X')");
        }
        EmbeddedStore::dropDatabase("DEMO_PV2");
        // The second call must recreate the dropped DEMO_PV2 while leaving the company, and the
        // MARCA row added to it, in place.
        QVERIFY_THROWS_NO_EXCEPTION(db::ensureDemoDatabases());
        QVERIFY(EmbeddedStore::databaseExists("DEMO_PV2"));
        Connection cn;
        openOn(cn, db::demoCompanyName());
        QCOMPARE(scalar(cn, "SELECT VALOR FROM TA_CONFIGURACION WHERE CLAVE = 'MARCA'").toString(),
                 QString("X"));
    }

    void largeCompanyIsConsistent()
    {
        EmbeddedFolder folder;
        // 6000 accounts and 5000 journal lines are asked for, and the counts below must match them
        // exactly.
        QVERIFY_THROWS_NO_EXCEPTION(db::generateLargeCompany("GRANDE_T", 6000, 5000));
        Connection cn;
        openOn(cn, "GRANDE_T");
        QCOMPARE(scalar(cn, "SELECT COUNT(*) FROM PLANOR").toInt(), 6000);
        QCOMPARE(scalar(cn, "SELECT COUNT(DISTINCT LEN(CODIGO)) FROM PLANOR").toInt(), 6);
        QCOMPARE(scalar(cn, "SELECT COUNT(*) FROM MV_ASIENTOS").toInt(), 5000);
        // Every 11-character account must have an 8-character title as its parent.
        QCOMPARE(scalar(cn,
                        "SELECT COUNT(*) FROM PLANOR A WHERE LEN(CODIGO) = 11 AND NOT "
                        "EXISTS (SELECT 1 FROM PLANOR P WHERE P.CODIGO = LEFT(A.CODIGO, 8) "
                        "AND P.TITULO = 1)")
                     .toInt(),
                 0);
        QCOMPARE(scalar(cn,
                        "SELECT COUNT(*) FROM MV_ASIENTOS A WHERE NOT EXISTS (SELECT 1 "
                        "FROM PLANOR P WHERE P.CODIGO = A.CUENTA AND P.TITULO = 0)")
                     .toInt(),
                 0);
        // The look-up indexes survive the bulk load.
        sqlite3 *h = nullptr;
        // The file is opened directly through sqlite3, read-only, to count the named indexes in
        // sqlite_master.
        QCOMPARE(sqlite3_open_v2(EmbeddedStore::fileOf("GRANDE_T").toUtf8().constData(), &h,
                                 SQLITE_OPEN_READONLY, nullptr),
                 SQLITE_OK);
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(h,
                           "SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name "
                           "IN ('IX_MV_ASIENTOS_CUENTA', 'IX_MV_ASIENTOS_NUMERACION', "
                           "'IX_PLANOR_BAJA_CODIGO')",
                           -1, &st, nullptr);
        // COUNT(*) always returns one row, so anything other than SQLITE_ROW means the statement
        // did not run.
        QCOMPARE(sqlite3_step(st), SQLITE_ROW);
        const int indexes = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
        sqlite3_close(h);
        QCOMPARE(indexes, 3);

        // A second generation under the same name is refused, not merged.
        QVERIFY_THROWS_EXCEPTION(platform::VbError, db::generateLargeCompany("GRANDE_T", 10, 10));
        // A name that reaches outside the folder is refused, and no database is left under it.
        QVERIFY_THROWS_EXCEPTION(platform::VbError, db::generateLargeCompany("../fuera", 10, 10));
        QVERIFY(!EmbeddedStore::databaseExists("../fuera"));
    }
};

PLANOR_GUILESS_TEST_CLASS(TstSchema)
#include "tst_schema.moc"
