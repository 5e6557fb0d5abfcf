#include "EsquemaCuentasMovs.h"
#include "DbFixture.h"
#include "TestHelpers.h"
#include "TestRegistry.h"

#include "ado/Ado.h"

#include <QTest>

// The embedded engine's own tables, functions, statements and syntax are refused wherever a
// text reaches them, read or written, however spelled (a quoted text SQLite reads as a
// table's name too), and nothing of that text runs; what
// the translation itself reaches of the engine's (OBJECT_ID, TRUNCATE, the substring index,
// the identity counters) keeps running.

using namespace ado;

namespace {

const char *const kPlanor =
    "CREATE TABLE PLANOR (CODIGO varchar(15) NOT NULL PRIMARY KEY, "
    "DESCRIPCION varchar(500) NULL, DADA_DE_BAJA bit NOT NULL DEFAULT 0)\n"
    "GO\n"
    "INSERT INTO PLANOR (CODIGO, DESCRIPCION) VALUES ('1101', 'Caja Pesos'), "
    "('1102', 'Caja Dolares'), ('1201', 'Banco Nacion')\n"
    "GO\n"
    "CREATE TABLE ZZ1 (A int NULL)";

} // namespace

class TstEngineObjects : public QObject, testsupport::DbFixture {
    Q_OBJECT

private slots:
    void init()
    {
        setUpDb("LOTES", {QString::fromUtf8(testsupport::kSchema), QString::fromUtf8(kPlanor)});
        // The statistics table exists, as on a file the program has closed once.
        cn.reset();
        cn = db->open("LOTES");
    }

    void cleanup() { tearDown(); }

    void refusedWhereverNamed_data()
    {
        QTest::addColumn<QString>("batch");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("message");
        const QString insert = QStringLiteral("INSERT INTO LOG (TEXTO) VALUES ('no')\n");
        const auto object = [](const char *name) {
            return QStringLiteral("Invalid object name '%1'.").arg(QLatin1String(name));
        };
        const auto near = [](const char *word) {
            return QStringLiteral("Incorrect syntax near '%1'.").arg(QLatin1String(word));
        };
        // After IN, a list of the engine's own answers as a table would.
        QTest::newRow("IN pragma_database_list")
            << insert + "SELECT CASE WHEN (0, 'main', 'x') IN pragma_database_list THEN 'si' END"
            << 208 << object("pragma_database_list");
        QTest::newRow("IN pragma_compile_options")
            << insert + "SELECT CASE WHEN 'ENABLE_FTS5' IN pragma_compile_options THEN 1 END"
            << 208 << object("pragma_compile_options");
        QTest::newRow("IN pragma_integrity_check")
            << insert + "SELECT CASE WHEN 'ok' IN pragma_integrity_check THEN 1 END" << 208
            << object("pragma_integrity_check");
        QTest::newRow("IN pragma_pragma_list")
            << insert + "SELECT CODIGO FROM CUENTAS WHERE 'x' IN pragma_pragma_list" << 208
            << object("pragma_pragma_list");
        QTest::newRow("IN sqlite_master")
            << insert + "SELECT CASE WHEN 'x' IN sqlite_master THEN 1 END" << 208
            << object("sqlite_master");
        QTest::newRow("IN [main].[sqlite_schema]")
            << insert + "SELECT 1 WHERE 'x' IN [main].[sqlite_schema]" << 208
            << object("main.sqlite_schema");
        QTest::newRow("IN \"SQLITE_SEQUENCE\"")
            << insert + "SELECT 1 WHERE 'x' IN \"SQLITE_SEQUENCE\"" << 208
            << object("SQLITE_SEQUENCE");
        // A quoted text SQLite reads as a table's name, and the catalogue under any of its
        // names, with or without a column read.
        QTest::newRow("IN 'pragma_database_list'") << insert
                + "SELECT CASE WHEN (0, 'main', 'x') IN 'pragma_database_list' THEN 'si' "
                  "ELSE 'no' END" << 208 << object("pragma_database_list");
        QTest::newRow("IN 'pragma_integrity_check'")
            << insert + "SELECT CASE WHEN 'ok' IN 'pragma_integrity_check' THEN 1 END" << 208
            << object("pragma_integrity_check");
        QTest::newRow("IN 'pragma_table_list'")
            << insert + "SELECT CODIGO FROM CUENTAS WHERE 'x' IN 'pragma_table_list'" << 208
            << object("pragma_table_list");
        QTest::newRow("IN 'sqlite_master'")
            << insert + "SELECT CASE WHEN 'x' IN 'sqlite_master' THEN 1 END" << 208
            << object("sqlite_master");
        QTest::newRow("IN 'sqlite_sequence' in an UPDATE")
            << insert + "UPDATE LOG SET TEXTO = 'x' WHERE 'x' IN 'sqlite_sequence'" << 208
            << object("sqlite_sequence");
        QTest::newRow("IN 'dbstat'")
            << insert + "SELECT 1 WHERE 'x' IN 'dbstat'" << 208 << object("dbstat");
        QTest::newRow("IN the substring index as a text")
            << insert + "SELECT 1 WHERE 'x' IN 'PLANOR$trigramas'" << 208
            << object("PLANOR$trigramas");
        QTest::newRow("COUNT(*) FROM \"sqlite_schema\"")
            << insert + "SELECT COUNT(*) FROM \"sqlite_schema\"" << 208 << object("sqlite_schema");
        QTest::newRow("COUNT(*) FROM main.sqlite_schema")
            << insert + "SELECT COUNT(*) FROM main.sqlite_schema" << 208
            << object("main.sqlite_schema");
        QTest::newRow("COUNT(*) FROM temp.sqlite_temp_schema")
            << insert + "SELECT COUNT(*) FROM temp.sqlite_temp_schema" << 208
            << object("temp.sqlite_temp_schema");
        QTest::newRow("EXISTS over sqlite_schema")
            << insert + "SELECT CASE WHEN EXISTS (SELECT 1 FROM sqlite_schema) THEN 1 END" << 208
            << object("sqlite_schema");
        QTest::newRow("a translation's own object named beside it")
            << insert + "SELECT OBJECT_ID('CUENTAS') WHERE 'x' IN 'sqlite_master'" << 208
            << object("sqlite_master");
        QTest::newRow("TRUNCATE beside its own object named")
            << insert + "TRUNCATE TABLE MOVS\nSELECT 1 WHERE 'x' IN 'sqlite_sequence'" << 208
            << object("sqlite_sequence");
        QTest::newRow("a view over the catalogue")
            << insert + ";CREATE VIEW V_CAT AS SELECT name FROM sqlite_master" << 208
            << object("sqlite_master");
        // The engine's own statements on a line of their own after another, where SQL Server
        // reads the word as an alias of the column before.
        QTest::newRow("ATTACH after a statement")
            << insert + "SELECT 1\nATTACH DATABASE 'copia.sqlite' AS copia" << 156
            << "Incorrect syntax near the keyword 'DATABASE'. (near \"DATABASE\": syntax error)";
        QTest::newRow("PRAGMA after a statement")
            << insert + "SELECT 1\nPRAGMA table_info(CUENTAS)" << 195
            << "'table_info' is not a recognized built-in function name.";
        // Writes to the engine's tables.
        QTest::newRow("DELETE TOP sqlite_sequence")
            << insert + "DELETE TOP (100) sqlite_sequence" << 208 << object("sqlite_sequence");
        QTest::newRow("DELETE TOP sqlite_stat1")
            << insert + "DELETE TOP (1) sqlite_stat1" << 208 << object("sqlite_stat1");
        QTest::newRow("DROP TABLE a list")
            << insert + "DROP TABLE ZZ1, sqlite_stat1" << 208 << object("sqlite_stat1");
        QTest::newRow("DROP TABLE IF EXISTS sqlite_stat1")
            << insert + "DROP TABLE IF EXISTS sqlite_stat1" << 208 << object("sqlite_stat1");
        QTest::newRow("DROP TABLE IF EXISTS the substring index") << insert
                + "DROP TABLE IF EXISTS [PLANOR$trigramas]" << 208 << object("PLANOR$trigramas");
        QTest::newRow("the substring index's own table")
            << insert + "SELECT 1 WHERE 'x' IN [planor$trigramas_data]" << 208
            << object("planor$trigramas_data");
        // The index reads its settings itself as it connects, within the statement that
        // first reaches it; a text that reads them beside no use of the index is refused.
        QTest::newRow("the substring index's settings")
            << insert + "SELECT k, v FROM [planor$trigramas_config]" << 208
            << object("planor$trigramas_config");
        QTest::newRow("the substring index's settings as a quoted text")
            << insert + "SELECT 1 WHERE ('version', 4) IN 'planor$trigramas_config'" << 208
            << object("PLANOR$trigramas_config");
        QTest::newRow("the settings beside a search") << insert
                + "SELECT Codigo FROM PLANOR WHERE Descripcion LIKE '%aja%' AND EXISTS "
                  "(SELECT 1 FROM [planor$trigramas_config])"
                                                      << 208 << object("planor$trigramas_config");
        QTest::newRow("the settings beside a change the index follows")
            << insert
                + "UPDATE PLANOR SET DESCRIPCION = (SELECT MAX(v) FROM "
                  "[planor$trigramas_config]) WHERE CODIGO = '1101'"
            << 208 << object("planor$trigramas_config");
        // The engine's syntax.
        QTest::newRow("rowid") << insert + "SELECT rowid FROM CUENTAS" << 207
                               << "Invalid column name 'rowid'.";
        QTest::newRow("_rowid_ qualified") << insert + "SELECT c._rowid_ FROM CUENTAS c" << 207
                                           << "Invalid column name '_rowid_'.";
        QTest::newRow("oid in a condition") << insert + "SELECT CODIGO FROM CUENTAS WHERE OID > 0"
                                            << 207 << "Invalid column name 'OID'.";
        QTest::newRow("INDEXED BY")
            << insert + "SELECT CODIGO FROM CUENTAS INDEXED BY sqlite_autoindex_CUENTAS_1" << 102
            << near("INDEXED");
        QTest::newRow("NOT INDEXED")
            << insert + "SELECT CODIGO FROM CUENTAS c NOT INDEXED WHERE CODIGO = '1'" << 102
            << near("INDEXED");
        QTest::newRow("NOT NULL as a condition")
            << insert + "SELECT CODIGO FROM CUENTAS WHERE DESCRIPCION NOT NULL" << 156
            << "Incorrect syntax near the keyword 'NULL'.";
        QTest::newRow("postfix NOTNULL")
            << insert + "SELECT CODIGO FROM CUENTAS WHERE (DESCRIPCION) NOTNULL" << 102
            << near("NOTNULL");
        QTest::newRow("postfix ISNULL in a CASE")
            << insert + "SELECT CASE WHEN DESCRIPCION ISNULL THEN 1 END FROM CUENTAS" << 102
            << near("ISNULL");
        QTest::newRow("like() as a function")
            << insert + "SELECT CODIGO FROM CUENTAS WHERE like('1%', CODIGO)" << 195
            << "'like' is not a recognized built-in function name.";
        QTest::newRow("glob() as a function")
            << insert + "SELECT glob('1*', CODIGO) FROM CUENTAS" << 195
            << "'glob' is not a recognized built-in function name.";
    }

    void refusedWhereverNamed()
    {
        QFETCH(QString, batch);
        QFETCH(int, number);
        QFETCH(QString, message);
        const platform::VbError e = testsupport::raised([&] { cn->Execute(batch); });
        QCOMPARE(e.Description, message);
        QCOMPARE(cn->errors().Count(), 1L);
        QCOMPARE(cn->errors().Item(0).NativeError, long(number));
        QCOMPARE(e.Number, number == 208 ? adErrTableMissing : adErrSyntax);
        // Nothing of the text ran, and what it named is as it was.
        QCOMPARE(batchText("SELECT COUNT(*) FROM LOG"), QStringLiteral("0"));
        QCOMPARE(batchText("SELECT COUNT(*) FROM ZZ1"), QStringLiteral("0"));
        QCOMPARE(batchText("SELECT CASE WHEN OBJECT_ID('V_CAT') IS NULL THEN 'no' END"),
                 QStringLiteral("no"));
        QCOMPARE(
            batchText("INSERT INTO MOVS (CUENTA, FECHA, IMPORTE) VALUES ('1', '20240101', 1); "
                      "SELECT SCOPE_IDENTITY()"),
            QStringLiteral("6"));
        QCOMPARE(
            batchText("SELECT Codigo FROM PLANOR WHERE Descripcion LIKE '%aja%' ORDER BY Codigo"),
            QStringLiteral("1101\n1102"));
    }

    // A search read through the substring index reaches the index's tables, and only the
    // search does: the same tables named beside it by the text are refused.
    void theIndexBesideASearch()
    {
        QCOMPARE(batchText("SELECT Codigo FROM PLANOR WHERE Descripcion LIKE '%aja%' AND EXISTS "
                           "(SELECT * FROM [planor$trigramas])"),
                 QStringLiteral("error 208: Invalid object name 'planor$trigramas'."));
        QCOMPARE(batchText("SELECT Codigo FROM PLANOR WHERE Descripcion LIKE '%aja%' AND EXISTS "
                           "(SELECT * FROM [planor$trigramas_config])"),
                 QStringLiteral("error 208: Invalid object name 'planor$trigramas_config'."));
        QCOMPARE(batchText("SELECT Codigo FROM PLANOR WHERE Descripcion LIKE '%aja%' ORDER BY 1"),
                 QStringLiteral("1101\n1102"));
    }

    // A view's body is checked as part of the statement that reads it: one made over a name
    // of the engine's its text does not spell (a quoted text) shows nothing of it.
    void aViewShowsNoneOfTheEngines()
    {
        QCOMPARE(batchText("CREATE VIEW V_Q AS SELECT CASE WHEN (0, 'main', 'x') IN "
                           "'pragma_database_list' THEN 'si' ELSE 'no' END AS R"),
                 QStringLiteral("<no rows>"));
        QCOMPARE(batchText("SELECT R FROM V_Q"),
                 QStringLiteral("error 208: Invalid object name 'pragma_database_list'."));
        QCOMPARE(batchText("SELECT COUNT(*) FROM CUENTAS WHERE EXISTS (SELECT R FROM V_Q)"),
                 QStringLiteral("error 208: Invalid object name 'pragma_database_list'."));
    }

    // What the translation reaches of the engine's own for a text runs; so do the same names
    // where the text does not name the engine's objects (an alias, a literal).
    void theTranslationsOwnRun()
    {
        QCOMPARE(batchText("SELECT CASE WHEN OBJECT_ID('CUENTAS') IS NOT NULL THEN 'si' END, "
                           "OBJECT_ID('sqlite_master')"),
                 QStringLiteral("si|NULL"));
        QCOMPARE(batchText("INSERT INTO LOG (TEXTO) VALUES ('a'); TRUNCATE TABLE LOG; "
                           "INSERT INTO LOG (TEXTO) VALUES ('b'); SELECT ID FROM LOG"),
                 QStringLiteral("1"));
        QCOMPARE(batchText("CREATE TABLE T1 (ID int IDENTITY(1,1) NOT NULL PRIMARY KEY, "
                           "A varchar(5) NULL)\n"
                           "ALTER TABLE T1 ADD B int NULL\n"
                           "CREATE INDEX IX_T1 ON T1 (A)\n"
                           "INSERT INTO T1 (A, B) VALUES ('x', 1)\n"
                           "SELECT ID, A, B FROM T1"),
                 QStringLiteral("1|x|1"));
        QCOMPARE(
            batchText("DROP TABLE T1; SELECT CASE WHEN OBJECT_ID('T1') IS NULL THEN 'no' END"),
            QStringLiteral("no"));

        // The substring index follows every change through its triggers.
        QCOMPARE(
            batchText("INSERT INTO PLANOR (CODIGO, DESCRIPCION) VALUES ('1103', 'Caja Chica'); "
                      "UPDATE PLANOR SET DESCRIPCION = 'Banco Caja' WHERE CODIGO = '1201'; "
                      "DELETE FROM PLANOR WHERE CODIGO = '1101'; "
                      "SELECT TOP 10 Codigo FROM PLANOR WHERE (Descripcion LIKE '%caja%' OR "
                      "Codigo LIKE '%caja%') AND Dada_De_Baja = 0 ORDER BY Codigo"),
            QStringLiteral("1102\n1103\n1201"));
        QCOMPARE(
            batchText("SELECT 'sqlite_master' AS sqlite_master, 1 AS pragma_database_list, "
                      "CODIGO AS [like] FROM CUENTAS WHERE CODIGO LIKE ('1%') AND CODIGO NOT LIKE "
                      "('12%') ORDER BY CODIGO"),
            QStringLiteral("sqlite_master|1|1\nsqlite_master|1|11"));
        // A text that names none of the engine's own is prepared once and kept, whatever
        // syntax words it calls with a parenthesis.
        const QString search = QStringLiteral(
            "SELECT CODIGO FROM CUENTAS WHERE (CODIGO LIKE '1%') AND EXISTS (SELECT 1 FROM "
            "MOVS WHERE CUENTA = CODIGO) AND NOT (NIVEL = 9)");
        QCOMPARE(batchText(search), QStringLiteral("11\n12"));
        const quint64 prepared = cn->statementsPrepared();
        QCOMPARE(batchText(search), QStringLiteral("11\n12"));
        QCOMPARE(cn->statementsPrepared(), prepared);
        // Bound statements (as the account saves run them), through their shapes, and their
        // search.
        cn->Execute(QStringLiteral("INSERT INTO PLANOR (CODIGO, DESCRIPCION) VALUES (?, ?)"),
                    QVariantList{QStringLiteral("1104"), QStringLiteral("Caja Euros")});
        cn->Execute(QStringLiteral("UPDATE PLANOR SET DESCRIPCION = ? WHERE CODIGO = ?"),
                    QVariantList{QStringLiteral("Caja Yenes"), QStringLiteral("1104")});
        QCOMPARE(batchText("SELECT TOP 10 Codigo FROM PLANOR WHERE Descripcion LIKE '%yenes%'"),
                 QStringLiteral("1104"));
        const QString object =
            QStringLiteral("SELECT CASE WHEN OBJECT_ID('CUENTAS') IS NOT NULL THEN 'si' END");
        QCOMPARE(batchText(object), QStringLiteral("si"));
        const quint64 before = cn->statementsPrepared();
        QCOMPARE(batchText(object), QStringLiteral("si"));
        QCOMPARE(cn->statementsPrepared(), before);
        // A refused text leaves nothing behind for the same statement written by the
        // translation.
        batchText("SELECT COUNT(*) FROM sqlite_master");
        QCOMPARE(batchText("SELECT CASE WHEN OBJECT_ID('CUENTAS') IS NOT NULL THEN 'si' END"),
                 QStringLiteral("si"));
        // A table dropped takes the substring index's triggers with it.
        QCOMPARE(batchText("DROP TABLE PLANOR\n"
                           "SELECT CASE WHEN OBJECT_ID('PLANOR') IS NULL THEN 'no' END"),
                 QStringLiteral("no"));
    }
};

PLANOR_GUILESS_TEST_CLASS(TstEngineObjects)
#include "tst_engine_objects.moc"
