/*
 * Tests the SQL Server-to-SQLite translator in two ways. Data-driven rows compare the text
 * `translateForSqlite` produces against expected statements. Other tests run translated texts on
 * an in-memory SQLite database (`MemoryDb`) that has the SSCI collation and the ss_* functions
 * registered, and compare the rows that come back. `MemoryDb::run` translates a whole text, runs
 * each resulting statement in order and keeps only the last statement's rows; any translation,
 * prepare or step failure becomes a single "ERROR: ..." row. Each runtime test builds its own
 * `MemoryDb` and mostly loads `kSchema` first, so its tables and identity counters start empty.
 * Untranslatable texts must give no statements and an error naming the refused construct.
 */
#include "TestRegistry.h"

#include "ado/SqliteFunctions.h"
#include "ado/SqliteTranslator.h"

#include <QTest>

#include <sqlite3.h>

// The SQL Server statements of the system, translated and run on SQLite.

namespace {

// An in-memory database with the collation and the ss_* functions.
class MemoryDb {
public:
    MemoryDb()
    {
        // Each instance opens its own ":memory:" database, so tests using different instances
        // share no tables or rows.
        sqlite3_open(":memory:", &m_db);
        // Registered before any statement runs: translated statements call ss_* functions and
        // COLLATE SSCI, which SQLite would otherwise reject as unknown.
        ado::registerSqlServerFunctions(m_db);
    }
    ~MemoryDb() { sqlite3_close(m_db); }
    // Copying is deleted because two copies would close the same handle twice in the destructor.
    MemoryDb(const MemoryDb &) = delete;
    MemoryDb &operator=(const MemoryDb &) = delete;

    // Translates and runs a SQL Server text; the rows of its last statement, each row's
    // values joined by "|" (NULL as "<null>"). An error gives a single "ERROR: …" row.
    QStringList run(const QString &tsql, const ado::ColumnTypeLookup &types = {})
    {
        // The whole text is translated at once; the translation may split it into several
        // statements, as a batch written one statement per line is.
        const ado::Translation t = ado::translateForSqlite(tsql, types);
        // A failed translation returns before anything executes, so no part of a refused text
        // touches the database.
        if (!t.ok())
            return {QStringLiteral("ERROR: ") + t.error};
        QStringList rows;
        for (const QString &statement : t.statements) {
            // Cleared for each statement so only the last statement's rows are returned: "INSERT
            // ...\nSELECT ..." gives the SELECT's rows, and a text ending in an INSERT gives an
            // empty list.
            rows.clear();
            sqlite3_stmt *st = nullptr;
            const QByteArray sql = statement.toUtf8();
            // A prepare failure stops the loop; statements already run stay applied and later ones
            // never run.
            if (sqlite3_prepare_v2(m_db, sql.constData(), -1, &st, nullptr) != SQLITE_OK)
                return {QStringLiteral("ERROR: ") + QString::fromUtf8(sqlite3_errmsg(m_db))};
            int rc;
            // `rc` keeps the last step result so the check after the loop can tell a finished
            // statement (SQLITE_DONE) from a runtime error, such as a constraint or conversion
            // failure.
            while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
                QStringList values;
                for (int c = 0; c < sqlite3_column_count(st); ++c) {
                    // `sqlite3_column_text` gives a null pointer for SQL NULL, shown as "<null>";
                    // numbers arrive as SQLite's own text form of them.
                    const auto *v = reinterpret_cast<const char *>(sqlite3_column_text(st, c));
                    values << (v ? QString::fromUtf8(v) : QStringLiteral("<null>"));
                }
                rows << values.join(u'|');
            }
            // Finalized on both paths before `rc` is checked, so an error return does not leave
            // the statement open.
            sqlite3_finalize(st);
            // Rows collected before a step error are dropped: the caller sees only the error row.
            if (rc != SQLITE_DONE)
                return {QStringLiteral("ERROR: ") + QString::fromUtf8(sqlite3_errmsg(m_db))};
        }
        return rows;
    }
    // Joins the rows with line breaks for single comparisons; "<no row>" tells an empty result
    // apart from a row holding an empty string.
    QString one(const QString &tsql, const ado::ColumnTypeLookup &types = {})
    {
        const QStringList rows = run(tsql, types);
        return rows.isEmpty() ? QStringLiteral("<no row>") : rows.join(u'\n');
    }

private:
    // Opened in the constructor and closed in the destructor; the object owns it alone.
    sqlite3 *m_db = nullptr;
};

// SQL Server schema with one CREATE TABLE per line, so the translator splits it into four
// statements and `run` on it returns no rows. It supplies a varchar(15) clustered key, bit
// defaults, datetime and money columns and identity IDs for the runtime tests.
const char *kSchema =
    "CREATE TABLE PLANOR (CODIGO varchar(15) NOT NULL, DESCRIPCION varchar(50) NULL, "
    "TITULO bit NOT NULL DEFAULT (0), DADA_DE_BAJA bit NOT NULL DEFAULT ((0)), "
    "ID int IDENTITY(1,1) NOT NULL, CONSTRAINT PK_PLANOR PRIMARY KEY CLUSTERED (CODIGO))\n"
    "CREATE TABLE TA_CONFIGURACION (GRUPO varchar(20) NULL, CLAVE varchar(50) NOT NULL "
    "PRIMARY KEY, VALOR varchar(255) NULL, ValorAux varchar(255) NULL)\n"
    "CREATE TABLE MV_ASIENTOS (ID int IDENTITY(1,1) NOT NULL PRIMARY KEY, "
    "CUENTA varchar(15), FECHA datetime NOT NULL, IMPORTE money DEFAULT 0, "
    "PERIODO varchar(4) NULL)\n"
    "CREATE TABLE MV_APLICACION (ID int IDENTITY(1,1) PRIMARY KEY, CUENTA varchar(15))";

} // namespace

// The translation-text tests need no database; the runtime tests each build a `MemoryDb`.
class TstTranslator : public QObject {
    Q_OBJECT
private slots:
    void translation_data()
    {
        QTest::addColumn<QString>("tsql");
        // The expected statements are joined with "\n", matching how `translation()` joins
        // `t.statements`.
        QTest::addColumn<QString>("sqlite"); // statements joined by a line break
        // TOP n becomes a trailing LIMIT n, the NOLOCK hint disappears and spacing is normalised
        // ("='11'" becomes "= '11'").
        QTest::newRow("look-up with TOP and nolock")
            << "SELECT TOP 1  * FROM PLANOR with(nolock)  WHERE CODIGO ='11'"
            << "SELECT * FROM PLANOR WHERE CODIGO = '11' LIMIT 1";
        // The whole windowed SUM is the second operand of ss_plus, so its OVER clause stays
        // attached to ss_sum and is not cut by the + operator.
        QTest::newRow("running sum over a window stays one operand")
            << "SELECT u.ANT + SUM(u.MOV) OVER (PARTITION BY u.CUENTA ORDER BY u.K, u.FECHA "
               "ROWS UNBOUNDED PRECEDING) AS S FROM X u"
            << "SELECT ss_plus(u.ANT, ss_sum(u.MOV) OVER (PARTITION BY u.CUENTA ORDER BY u.K, "
               "u.FECHA ROWS UNBOUNDED PRECEDING)) AS S FROM X u";
        // Each text operand and the literal get COLLATE SSCI, so the comparison ignores case and
        // trailing blanks as `comparesAsSqlServer` checks at run time.
        QTest::newRow("trimmed look-up compares as the server")
            << "SELECT * FROM MA_SUBDIARIOSCOMPROBANTES WHERE RTRIM(LTRIM(SUBDIARIO)) = 'V' "
            << "SELECT * FROM MA_SUBDIARIOSCOMPROBANTES WHERE RTRIM(LTRIM(SUBDIARIO) COLLATE "
               "SSCI) COLLATE SSCI = 'V' COLLATE SSCI";
        // A collation named in an expression: binary and case-sensitive ones compare
        // byte for byte, the others by the company's rules.
        QTest::newRow("binary collation in an expression")
            << "SELECT 1 FROM PLANOR WHERE (DESCRIPCION + '|') COLLATE Latin1_General_BIN2 = "
               "'Kill 8' + '|'"
            << "SELECT 1 FROM PLANOR WHERE (ss_plus(DESCRIPCION, '|')) COLLATE BINARY = "
               "'Kill 8' COLLATE SSCI || '|'";
        QTest::newRow("case-insensitive collation in an expression")
            << "SELECT 1 FROM PLANOR WHERE DESCRIPCION = 'kill' COLLATE Modern_Spanish_CI_AS"
            << "SELECT 1 FROM PLANOR WHERE DESCRIPCION = 'kill' COLLATE SSCI COLLATE SSCI";
        // The hint is also dropped when written with a space before its parenthesis.
        QTest::newRow("LEN and WITH(NOLOCK)")
            << "SELECT CODIGO,DESCRIPCION FROM PLANOR WITH (NOLOCK) WHERE LEN(CODIGO) >= 3 "
               "AND DADA_DE_BAJA = 0 ORDER BY CODIGO"
            << "SELECT CODIGO, DESCRIPCION FROM PLANOR WHERE ss_len(CODIGO) >= 3 AND "
               "DADA_DE_BAJA = 0 ORDER BY CODIGO";
        QTest::newRow("CONVERT(INT) and MONTH")
            << "SELECT * FROM MV_CONTROL_AS_RES WHERE SUBDIARIO = '   1' AND "
               "MONTH(FECHA_DESDE) = 3 AND CONVERT(INT,PERIODO) = 2024"
            << "SELECT * FROM MV_CONTROL_AS_RES WHERE SUBDIARIO = '   1' AND "
               "ss_month(FECHA_DESDE) = 3 AND ss_toint(PERIODO) = 2024";
        // Bracketed names pass unchanged, since SQLite accepts [name] quoting as it stands.
        QTest::newRow("bracketed names untouched")
            << "SELECT MAX([NUMERO ASIENTO]) AS [NRO_ASIENTO] FROM MV_ASIENTOS WHERE "
               "MES_OPERATIVO = 3 AND PERIODO = '2024'"
            << "SELECT MAX([NUMERO ASIENTO]) AS [NRO_ASIENTO] FROM MV_ASIENTOS WHERE "
               "MES_OPERATIVO = 3 AND PERIODO = '2024'";
        // DELETE gains FROM, and the day-first literal compared with FECHA becomes ISO text, the
        // form `datesAndSettings` shows dates are stored in.
        QTest::newRow("day-first cut-off compared with FECHA")
            << "DELETE MV_ASIENTOS WHERE FECHA <= '31/12/2023'"
            << "DELETE FROM MV_ASIENTOS WHERE FECHA <= '2023-12-31T00:00:00'";
        // VALOR is a text column, so its day-first value stays as written; only the key comparison
        // gains SSCI.
        QTest::newRow("setting value stays text")
            << "UPDATE TA_CONFIGURACION SET VALOR = '01/01/1900' WHERE CLAVE = 'FECHAOPERDESDE'"
            << "UPDATE TA_CONFIGURACION SET VALOR = '01/01/1900' WHERE CLAVE = "
               "'FECHAOPERDESDE' COLLATE SSCI";
        // A date with time assigned to a column becomes ISO text with seconds; the leading-blank
        // code stays as it is.
        QTest::newRow("date and time assigned")
            << "UPDATE V_TA_TPV SET CONECTADO = 0, ULTIMA_DETECCION = '14/12/2024 10:30:00' "
               "WHERE CODIGO = '   1'"
            << "UPDATE V_TA_TPV SET CONECTADO = 0, ULTIMA_DETECCION = '2024-12-14T10:30:00' "
               "WHERE CODIGO = '   1'";
        // Leading blank removed, the two-digit year 24 read as 2024 and the missing seconds
        // written as ":00".
        QTest::newRow("audit row with a two-digit year")
            << " INSERT INTO V_MV_CPTEACCIONES (TC,FECHAHORA) VALUES ('  PL','14/12/24 10:30')"
            << "INSERT INTO V_MV_CPTEACCIONES (TC, FECHAHORA) VALUES ('  PL' COLLATE SSCI, "
               "'2024-12-14T10:30:00')";
        QTest::newRow("DELETE T WHERE") << "DELETE PLANORCCOSTO WHERE CODIGO = '1101'"
                                        << "DELETE FROM PLANORCCOSTO WHERE CODIGO = '1101'";
        // With no unique-key lookup given, the DELETE ... FROM derived table keeps its join inside
        // a rowid IN subquery, and TOP 500 becomes LIMIT 500 in the derived table.
        QTest::newRow("purge pass")
            << "DELETE mv_asientos from (select TOP 500 * from MV_ASIENTOS WHERE FECHA <= "
               "'31/12/2023') as mv_T1 where mv_asientos.Cuenta = mv_t1.cuenta"
            << "DELETE FROM mv_asientos WHERE rowid IN (SELECT mv_asientos.rowid FROM "
               "mv_asientos, (SELECT * from MV_ASIENTOS WHERE FECHA <= '2023-12-31T00:00:00' "
               "LIMIT 500) as mv_T1 WHERE mv_asientos.Cuenta = mv_t1.cuenta)";
        // TOP 100 PERCENT keeps every row and is dropped outright; the inner TOP 1 becomes LIMIT 1
        // after its ORDER BY, and "dbo." goes.
        QTest::newRow("TOP 100 PERCENT and dbo.")
            << "SELECT     TOP 100 PERCENT IdFamilia, (SELECT TOP 1 idfamilia FROM "
               "v_ta_familias a ORDER BY idfamilia DESC) AS [relative] FROM "
               "dbo.V_TA_FAMILIAS b Where IdFamilia<>'' ORDER BY IdFamilia"
            << "SELECT IdFamilia, (SELECT idfamilia FROM v_ta_familias a ORDER BY idfamilia "
               "DESC LIMIT 1) AS [relative] FROM V_TA_FAMILIAS b Where IdFamilia <> '' ORDER "
               "BY IdFamilia";
        // Database and schema qualifiers are dropped, leaving the bare table name.
        QTest::newRow("database and schema dropped")
            << "SELECT * FROM [QV_EMPRESA].DBO.PLANOR WHERE CODIGO = '1'"
            << "SELECT * FROM PLANOR WHERE CODIGO = '1'";
        // The function name is matched regardless of case.
        QTest::newRow("server date") << "select getDate() as fecha"
                                     << "SELECT ss_getdate() as fecha";
        // A text that is only a table name becomes a SELECT of all its rows.
        QTest::newRow("bare table name") << "dbo.PLANOR"
                                         << "SELECT * FROM PLANOR";
        // This procedure call becomes a lookup on TA_CONFIGURATION's key with LIMIT 1; the N
        // prefix on the literal is removed.
        QTest::newRow("setting procedure")
            << "EXEC sp1_getCfg @Campo = N'DeshabilitaBusquedaCodigo'"
            << "SELECT * FROM TA_CONFIGURACION WHERE CLAVE = 'DeshabilitaBusquedaCodigo' "
               "COLLATE SSCI LIMIT 1";
        // Bare carriage returns separate statements, empty ones are dropped and BEGIN TRANSACTION
        // becomes BEGIN.
        QTest::newRow("transaction batch")
            << "BEGIN TRANSACTION \r\r\rINSERT INTO PLANOR (CODIGO) VALUES ('11')\r"
               "DELETE PLANORADIC WHERE CODIGO = '11'\r"
            << "BEGIN\nINSERT INTO PLANOR (CODIGO) VALUES ('11')\n"
               "DELETE FROM PLANORADIC WHERE CODIGO = '11'";
        // An INSERT whose SELECT starts on the next line stays one statement; only COMMIT TRAN is
        // split off.
        QTest::newRow("INSERT SELECT not split")
            << "INSERT INTO T (a)\nSELECT TOP 2 a FROM U ORDER BY a\nCOMMIT TRAN"
            << "INSERT INTO T (a) SELECT a FROM U ORDER BY a LIMIT 2\nCOMMIT";
        // Options without effect here are dropped; the date options stay for the engine.
        QTest::newRow("session options") << "SET NOCOUNT ON\nSET DATEFORMAT DMY"
                                         << "SET DATEFORMAT dmy";
        // + becomes || with SSCI only where both sides are known text; where a side's type is not
        // known it is left to ss_plus, and 4 - LEN(...) becomes ss_sub.
        QTest::newRow("text functions and +")
            << "SELECT ISNULL(DESCRIPCION,'') + 'x', REPLICATE('0', 4 - LEN(CODIGO)) + CODIGO "
               "FROM PLANOR"
            << "SELECT ifnull(DESCRIPCION, '') COLLATE SSCI || 'x' COLLATE SSCI, "
               "ss_plus(ss_replicate('0', ss_sub(4, ss_len(CODIGO), -1), 8000) COLLATE SSCI, "
               "CODIGO) "
               "FROM PLANOR";
        // CONVERT to unsized NVARCHAR passes 30, SQL Server's default length, with style 103; a
        // constant text converted with style 103 is turned into ISO text during translation.
        QTest::newRow("CONVERT 103")
            << "SELECT CONVERT(NVARCHAR, FECHA, 103), CONVERT(datetime, '31/12/2024', 103) FROM T"
            << "SELECT ss_totext(FECHA, 30, 103) COLLATE SSCI, '2024-12-31T00:00:00' FROM T";
        // Each call is rewritten to its own form: SCOPE_IDENTITY becomes the parameter
        // @__scope_identity, OBJECT_ID loses its "tempdb.." prefix, and TRIM('x' FROM a) becomes
        // trim(a, 'x').
        QTest::newRow("calls written in forms of their own")
            << "SELECT TRY_CONVERT(int, 'x'), TRY_CAST(a AS decimal(10,2)), CONCAT(a, 1), "
               "POWER(2.50, 2), OBJECT_ID('tempdb..#t'), SCOPE_IDENTITY(), TRIM('x' FROM a) FROM t"
            << "SELECT ss_try_toint('x' COLLATE SSCI), ss_try_todec(a, 10, 2), "
               "(ifnull(ss_totext(a, -1, NULL), '') || ifnull(ss_numtext(1, -1, NULL, -1), '')) "
               "COLLATE SSCI, ss_power(X'03410232', 2, 2), ss_object_id('#t', 1), "
               "@__scope_identity, trim(a, 'x' COLLATE SSCI) COLLATE SSCI FROM t";
        // Text joins with || and a collation, numbers add with their type's code.
        QTest::newRow("function results typed")
            << "SELECT LTRIM(a) + 'x', UNICODE(a) + 1, NTILE(4) OVER (ORDER BY a) + 1, "
               "CEILING(CAST(1.5 AS decimal(10,2))) + 1, SIGN(CAST(1 AS money)) * 2, "
               "SUM(a) + 1 FROM t"
            << "SELECT LTRIM(a) COLLATE SSCI || 'x' COLLATE SSCI, ss_add(UNICODE(a), 1, -1), "
               "ss_add(NTILE(4) OVER (ORDER BY a), 1, -2), "
               "ss_add(ss_ceiling(ss_todec(X'03410132', 10, 2)), 1, 0), "
               "ss_mul(ss_sign(ss_todec(1, -1, 4)), 2, -5), ss_plus(ss_sum(a), 1) FROM t";
        // NULLIF, IFNULL, MIN and COALESCE take their result's type from their arguments.
        QTest::newRow("results typed by their arguments")
            << "SELECT NULLIF(CAST(1 AS money), 1.5) + 1, IFNULL(a, 'x') + 'y', MIN(a) + 1, "
               "COALESCE(NULL, 'x') + 'y' FROM t"
            << "SELECT ss_add(NULLIF(ss_todec(1, -1, 4), X'03410132'), 1, -5), "
               "IFNULL(a, 'x' COLLATE SSCI) COLLATE SSCI || 'y' COLLATE SSCI, "
               "ss_plus(MIN(a), 1), ss_plus(COALESCE(NULL, 'x' COLLATE SSCI), 'y' COLLATE SSCI) "
               "FROM t";
        // ALTER TABLE ADD gains COLUMN, "dbo." goes and the NOT NULL keywords are uppercased.
        QTest::newRow("ALTER TABLE ADD with default")
            << "ALTER TABLE dbo.CLIENTES ADD SALDO money Not Null  CONSTRAINT "
               "DF_CLIENTES_SALDO DEFAULT (0)"
            << "ALTER TABLE CLIENTES ADD COLUMN SALDO money NOT NULL CONSTRAINT "
               "DF_CLIENTES_SALDO DEFAULT X'02'";
        // An int identity primary key becomes INTEGER PRIMARY KEY AUTOINCREMENT, nvarchar(max)
        // gets the length 1073741823, and getdate() as a default becomes local time in the stored
        // ISO text form.
        QTest::newRow("CREATE TABLE with identity key")
            << "CREATE TABLE AUX_ERR (ID int IDENTITY(1,1) NOT NULL PRIMARY KEY, TEXTO "
               "nvarchar(max) NULL, FECHA datetime DEFAULT (getdate()))"
            << "CREATE TABLE AUX_ERR (ID INTEGER PRIMARY KEY AUTOINCREMENT, TEXTO "
               "nvarchar(1073741823) COLLATE SSCI, FECHA datetime DEFAULT "
               "(strftime('%Y-%m-%dT%H:%M:%S', 'now', 'localtime')))";
    }

    void translation()
    {
        QFETCH(QString, tsql);
        QFETCH(QString, sqlite);
        const ado::Translation t = ado::translateForSqlite(tsql);
        // Checked before the comparison so a refused text fails with the translator's own error
        // message.
        QVERIFY2(t.ok(), qPrintable(t.error));
        QCOMPARE(t.statements.join(u'\n'), sqlite);
    }

    // DELETE T FROM (derived table over T) joined on a unique key of T: T's rows are taken
    // by row id from the derived table's own query; any other pairing keeps the join.
    void deleteByRowIdWhenTheKeyIsUnique_data()
    {
        QTest::addColumn<QString>("tsql");
        QTest::addColumn<QString>("sqlite");
        // The three conditions pair every column of MV_ASIENTOS's unique key, in another order and
        // case than `uniqueKeys` lists them, so the join can become a rowid selection.
        const QString key = " where mv_asientos.Cuenta = mv_t1.cuenta and "
                            "mv_asientos.Secuencia = mv_t1.Secuencia and "
                            "MV_T1.PERIODO = MV_ASIENTOS.PERIODO";
        // With the full key paired, the join disappears: rowids come straight from the derived
        // table's own query, bracket-qualified.
        QTest::newRow("batch of journal lines")
            << "DELETE mv_asientos from (select TOP 500 * from MV_ASIENTOS WHERE FECHA <= "
               "'31/12/2023') as mv_T1"
                + key
            << "DELETE FROM mv_asientos WHERE rowid IN (SELECT [mv_asientos].rowid from "
               "MV_ASIENTOS WHERE FECHA <= '2023-12-31T00:00:00' LIMIT 500)";
        // TOP 5 PERCENT becomes a LIMIT computed from a count of the same query; for 30 matching
        // rows that is ceiling(1.5) = 2.
        QTest::newRow("percentage of a join, by the identity")
            << "DELETE MV_APLICACION FROM (SELECT TOP 5 PERCENT MV_APLICACION.* FROM "
               "MV_APLICACION INNER JOIN MV_ASIENTOS ON MV_ASIENTOS.CUENTA = "
               "MV_APLICACION.CUENTA WHERE MV_ASIENTOS.FECHA <= '31/12/2023') AS T1 WHERE "
               "T1.ID = MV_APLICACION.ID"
            << "DELETE FROM MV_APLICACION WHERE rowid IN (SELECT [MV_APLICACION].rowid FROM "
               "MV_APLICACION INNER JOIN MV_ASIENTOS ON MV_ASIENTOS.CUENTA = "
               "MV_APLICACION.CUENTA WHERE MV_ASIENTOS.FECHA <= '2023-12-31T00:00:00' LIMIT "
               "(SELECT CAST(ss_ceiling(count(*) * 5 / 100.0) AS INTEGER) FROM (SELECT 1 FROM "
               "MV_APLICACION INNER JOIN MV_ASIENTOS ON MV_ASIENTOS.CUENTA = "
               "MV_APLICACION.CUENTA WHERE MV_ASIENTOS.FECHA <= '2023-12-31T00:00:00')))";
        // The rowid is taken through the inner alias A, and ORDER BY is kept ahead of the LIMIT.
        QTest::newRow("aliased inside, ordered")
            << "DELETE MV_ASIENTOS FROM (SELECT TOP 2 A.* FROM MV_ASIENTOS A ORDER BY A.FECHA) "
               "mv_T1"
                + key
            << "DELETE FROM MV_ASIENTOS WHERE rowid IN (SELECT [A].rowid FROM MV_ASIENTOS A "
               "ORDER BY A.FECHA LIMIT 2)";
        // Only CUENTA of the three-column key is paired, so the join is kept.
        QTest::newRow("part of the key")
            << "DELETE mv_asientos from (select TOP 5 * from MV_ASIENTOS) as mv_T1 where "
               "mv_asientos.Cuenta = mv_t1.cuenta"
            << "DELETE FROM mv_asientos WHERE rowid IN (SELECT mv_asientos.rowid FROM "
               "mv_asientos, (SELECT * from MV_ASIENTOS LIMIT 5) as mv_T1 WHERE "
               "mv_asientos.Cuenta = mv_t1.cuenta)";
        // The unique ID is paired with CUENTA rather than with itself, so the join is kept.
        QTest::newRow("key paired with another column")
            << "DELETE MV_APLICACION FROM (SELECT TOP 5 * FROM MV_APLICACION) AS T1 WHERE "
               "T1.ID = MV_APLICACION.CUENTA"
            << "DELETE FROM MV_APLICACION WHERE rowid IN (SELECT MV_APLICACION.rowid FROM "
               "MV_APLICACION, (SELECT * FROM MV_APLICACION LIMIT 5) AS T1 WHERE T1.ID = "
               "MV_APLICACION.CUENTA)";
        // The derived table returns MV_ASIENTOS's columns, so T1.ID is another table's ID and the
        // join is kept.
        QTest::newRow("another table's rows")
            << "DELETE MV_APLICACION FROM (SELECT TOP 5 MV_ASIENTOS.* FROM MV_APLICACION "
               "INNER JOIN MV_ASIENTOS ON MV_ASIENTOS.ID = MV_APLICACION.ID) AS T1 WHERE "
               "T1.ID = MV_APLICACION.ID"
            << "DELETE FROM MV_APLICACION WHERE rowid IN (SELECT MV_APLICACION.rowid FROM "
               "MV_APLICACION, (SELECT MV_ASIENTOS.* FROM MV_APLICACION INNER JOIN MV_ASIENTOS "
               "ON MV_ASIENTOS.ID = MV_APLICACION.ID LIMIT 5) AS T1 WHERE T1.ID = "
               "MV_APLICACION.ID)";
        // ORDER BY 2 names a select-list position, which a rowid-only select list would change, so
        // the join is kept.
        QTest::newRow("ordered by a column's place")
            << "DELETE MV_APLICACION FROM (SELECT TOP 5 * FROM MV_APLICACION ORDER BY 2) AS T1 "
               "WHERE T1.ID = MV_APLICACION.ID"
            << "DELETE FROM MV_APLICACION WHERE rowid IN (SELECT MV_APLICACION.rowid FROM "
               "MV_APLICACION, (SELECT * FROM MV_APLICACION ORDER BY 2 LIMIT 5) AS T1 WHERE "
               "T1.ID = MV_APLICACION.ID)";
    }

    void deleteByRowIdWhenTheKeyIsUnique()
    {
        QFETCH(QString, tsql);
        QFETCH(QString, sqlite);
        ado::TranslationContext context;
        // Keys are matched on table name regardless of case; each key is one column list, and
        // tables not named here report no unique key.
        context.uniqueKeys = [](const QString &table) -> QList<QStringList> {
            if (table.compare("MV_ASIENTOS", Qt::CaseInsensitive) == 0)
                return {{"PERIODO", "CUENTA", "SECUENCIA"}};
            if (table.compare("MV_APLICACION", Qt::CaseInsensitive) == 0)
                return {{"ID"}};
            return {};
        };
        const ado::Translation t = ado::translateForSqlite(tsql, context);
        QVERIFY2(t.ok(), qPrintable(t.error));
        QCOMPARE(t.statements.join(u'\n'), sqlite);
    }

    void untranslatable_data()
    {
        QTest::addColumn<QString>("tsql");
        QTest::addColumn<QString>("named");
        // Each row gives text the error message must contain, naming the refused construct.
        QTest::newRow("RAISERROR") << "RAISERROR('no', 16, 1)"
                                   << "RAISERROR";
        QTest::newRow("variable") << "SELECT * FROM T WHERE a = @x"
                                  << "@x";
        QTest::newRow("marker left in") << "INSERT INTO @Admin_PLANOR (CODIGO) VALUES ('1')"
                                        << "@Admin_PLANOR";
        // A bare ? would be an SQLite parameter and is refused.
        QTest::newRow("SQLite parameter") << "SELECT * FROM T WHERE a = ?"
                                          << "'?'";
        // An unterminated string literal is refused and reported as such.
        QTest::newRow("open literal") << "SELECT 'abc"
                                      << "literal";
        QTest::newRow("other procedure") << "EXEC sp_who"
                                         << "sp_who";
        // TOP is refused inside a branch of a UNION.
        QTest::newRow("TOP in a UNION") << "SELECT a FROM t UNION SELECT TOP 1 b FROM u"
                                        << "TOP";
        QTest::newRow("table variable") << "DECLARE @t TABLE (a int)"
                                        << "TABLE";
        QTest::newRow("CUBE") << "SELECT a, COUNT(*) FROM t GROUP BY CUBE(a)"
                              << "CUBE";
        // The expected substring is part of the translator's Spanish error text.
        QTest::newRow("function refused by name") << "SELECT a FROM t WHERE SQUARE(a) = 1"
                                                  << "función SQUARE";
        // The expected message follows SQL Server's own wording for this error.
        QTest::newRow("ROUND without its length")
            << "SELECT ROUND(a) FROM t"
            << "The round function requires 2 to 3 arguments.";
        // 400 levels of parentheses are refused with an error about nesting rather than
        // translated.
        QTest::newRow("deep nesting") << QString("SELECT ") + QString(400, u'(') + u'1'
                + QString(400, u')') << "anidamiento";
    }

    void untranslatable()
    {
        QFETCH(QString, tsql);
        QFETCH(QString, named);
        const ado::Translation t = ado::translateForSqlite(tsql);
        QVERIFY(!t.ok());
        // A refused text yields no statements at all, not a partial list.
        QVERIFY(t.statements.isEmpty());
        QVERIFY2(t.error.contains(named), qPrintable(t.error));
    }

    // "]]" inside a bracketed name stands for one "]" (a mask's alias is written so): the
    // name is whole, as an alias, a column, a table and a derived table's column.
    void bracketHeldInAName()
    {
        // "]]" becomes one "]" inside backtick quoting.
        QCOMPARE(ado::translateForSqlite("SELECT 1 AS [a]]b]").statements,
                 QStringList{"SELECT 1 AS `a]b`"});
        MemoryDb db;
        QCOMPARE(db.one("SELECT 1 AS [a]]b]"), "1");
        // The names hold both "]" and a backtick; getting 7 back shows all three statements
        // resolve the table and column to the same names.
        QCOMPARE(db.one("CREATE TABLE [T]]x] ([c]]`d] int NULL)\n"
                        "INSERT INTO [T]]x] ([c]]`d]) VALUES (7)\n"
                        "SELECT [c]]`d] AS [total]]] FROM [T]]x]"),
                 "7");
        // A derived table's escaped column is found from outside: 2 + 1 gives 3.
        QCOMPARE(db.one("SELECT t.[a]]b] + 1 FROM (SELECT 2 AS [a]]b]) AS t"), "3");
    }

    void comparesAsSqlServer()
    {
        MemoryDb db;
        QVERIFY(db.run(kSchema).isEmpty());
        db.run("INSERT INTO PLANOR (CODIGO,DESCRIPCION) VALUES ('1101','Caja')\n"
               "INSERT INTO PLANOR (CODIGO,DESCRIPCION) VALUES ('1102  ','Ñandú S.A.')");
        // Case and trailing blanks ignored, as SQL Server's default collation does.
        QCOMPARE(db.one("SELECT CODIGO FROM PLANOR WHERE DESCRIPCION = 'CAJA  '"), "1101");
        // The stored key '1102  ' keeps its trailing blanks and still equals '1102'.
        QCOMPARE(db.one("SELECT CODIGO FROM PLANOR WHERE CODIGO = '1102'"), "1102  ");
        QCOMPARE(db.one("SELECT CODIGO FROM PLANOR WHERE LTRIM(RTRIM(DESCRIPCION)) = 'caja'"),
                 "1101");
        QCOMPARE(db.one("SELECT CODIGO FROM PLANOR WHERE DESCRIPCION LIKE '%ñandú%'"), "1102  ");
        // The primary key refuses a key differing only in case or trailing blanks.
        QVERIFY(db.one("INSERT INTO PLANOR (CODIGO) VALUES ('1101 ')").contains("UNIQUE"));
        // LEN ignores trailing blanks ('1102  ' gives 4, 'ab  ' gives 2), while DATALENGTH counts
        // them (4).
        QCOMPARE(db.one("SELECT LEN(CODIGO), LEN('ab  '), DATALENGTH('ab  ') FROM PLANOR "
                        "WHERE CODIGO = '1102'"),
                 "4|2|4");
        // CHARINDEX is 1-based and ignores case: 'ND' is found at 3 in 'Ñandú'; a missing text
        // gives 0.
        QCOMPARE(db.one("SELECT CHARINDEX('ND', DESCRIPCION), CHARINDEX('x', DESCRIPCION) "
                        "FROM PLANOR WHERE CODIGO = '1102'"),
                 "3|0");
        // SUBSTRING from 0 for 3 yields two characters, 'ab', since position 0 falls before the
        // text; UPPER handles 'ñ'.
        QCOMPARE(db.one("SELECT SUBSTRING('abcdef', 0, 3), LEFT('abc', 2), RIGHT('abc', 2), "
                        "REPLICATE('0', 3) + '7', UPPER('ñu')"),
                 "ab|ab|bc|0007|ÑU");
        // '1' + 1 converts the text to a number, giving 2 rather than '11'.
        QCOMPARE(db.one("SELECT 'a' + 'b', '1' + 1, ISNULL(NULL, 'x')"), "ab|2|x");
    }

    void identityAndWidth()
    {
        MemoryDb db;
        QVERIFY(db.run(kSchema).isEmpty());
        db.run(
            "INSERT INTO PLANOR (CODIGO) VALUES ('1')\nINSERT INTO PLANOR (CODIGO) VALUES ('2')");
        // Identity values count from 1 in insert order, and TITULO takes its default 0.
        QCOMPARE(db.run("SELECT ID, TITULO FROM PLANOR ORDER BY CODIGO"),
                 QStringList({"1|0", "2|0"}));
        const QString tooLong = db.one("INSERT INTO PLANOR (CODIGO) VALUES ('1234567890123456')");
        // Sixteen characters exceed varchar(15); the error names the width check on CODIGO.
        QVERIFY2(tooLong.contains("sswidth_CODIGO"), qPrintable(tooLong));
    }

    void datesAndSettings()
    {
        MemoryDb db;
        QVERIFY(db.run(kSchema).isEmpty());
        db.run(
            "INSERT INTO MV_ASIENTOS (CUENTA,FECHA,PERIODO) VALUES ('1101','15/01/2024','2024')\n"
            "INSERT INTO MV_ASIENTOS (CUENTA,FECHA,PERIODO) VALUES ('1101','31/01/2024','2024')\n"
            "INSERT INTO MV_ASIENTOS (CUENTA,FECHA,PERIODO) VALUES ('1102','01/02/2024','2024')");
        // The day-first text '31/01/2024' is stored as ISO text.
        QCOMPARE(db.one("SELECT FECHA FROM MV_ASIENTOS WHERE ID = 2"), "2024-01-31T00:00:00");
        // Day-first cut-off: rows 1 and 2 fall on or before 31 January; the February row does not.
        QCOMPARE(db.one("select count(fecha) as registros from mv_asientos where FECHA <= "
                        "'31/01/2024'"),
                 "2");
        // BETWEEN includes both ends, so 31 January counts.
        QCOMPARE(db.one("SELECT COUNT(*) FROM MV_ASIENTOS WHERE FECHA BETWEEN '01/01/2024' "
                        "AND '31/01/2024' AND CONVERT(INT,PERIODO) = 2024"),
                 "2");
        // DATEDIFF(month) counts month boundaries crossed, December to January being 1, and FECHA
        // + 1 adds one day.
        QCOMPARE(db.one("SELECT CONVERT(NVARCHAR, FECHA, 103), MONTH(FECHA), YEAR(FECHA), "
                        "DATEADD(day, 1, FECHA), DATEDIFF(month, '01/12/2023', FECHA), "
                        "FECHA + 1 FROM MV_ASIENTOS WHERE ID = 2"),
                 "31/01/2024|1|2024|2024-02-01T00:00:00|1|2024-02-01T00:00:00");
        // A setting holding a day-first text keeps it, written and compared.
        db.run("INSERT INTO TA_CONFIGURACION (GRUPO,CLAVE,VALOR) VALUES "
               "('DATOS','FECHAOPERDESDE','01/01/2024')");
        // The key matches regardless of case, and the day-first value stays text.
        db.run("UPDATE TA_CONFIGURACION SET VALOR = '01/01/1900' WHERE CLAVE = 'fechaoperdesde'");
        QCOMPARE(db.one("SELECT VALOR FROM TA_CONFIGURACION WHERE VALOR = '01/01/1900'"),
                 "01/01/1900");
        // A positional argument works too; the row holds GRUPO, CLAVE, VALOR and a NULL ValorAux.
        QCOMPARE(db.one("EXEC sp1_getCfg 'FechaOperDesde'"),
                 "DATOS|FECHAOPERDESDE|01/01/1900|<null>");
        // The column types, when known, decide over the names.
        const ado::ColumnTypeLookup types = [](const QString &table, const QString &column) {
            if (table.compare("TA_CONFIGURACION", Qt::CaseInsensitive) == 0
                && column.compare("GRUPO", Qt::CaseInsensitive) == 0)
                return 135; // a date column for this test
            // 0 for any other column leaves the decision to the names, as in the statements above.
            return 0;
        };
        db.run("UPDATE TA_CONFIGURACION SET GRUPO = '02/03/2024'", types);
        // With GRUPO reported as a date type, '02/03/2024' is read day-first and stored as 2
        // March.
        QCOMPARE(db.one("SELECT GRUPO FROM TA_CONFIGURACION"), "2024-03-02T00:00:00");
    }

    void topAndDeleteForms()
    {
        MemoryDb db;
        QVERIFY(db.run(kSchema).isEmpty());
        // Each pass adds account i to both tables, with FECHA on day i of January.
        for (int i = 1; i <= 5; ++i)
            db.run(QString("INSERT INTO MV_APLICACION (CUENTA) VALUES ('%1')\n"
                           "INSERT INTO MV_ASIENTOS (CUENTA,FECHA) VALUES ('%1','0%1/01/2024')")
                       .arg(i));
        QCOMPARE(db.run("SELECT TOP 2 CUENTA FROM MV_APLICACION ORDER BY CUENTA DESC"),
                 QStringList({"5", "4"}));
        // 50 percent of 5 rows rounds up to 3.
        QCOMPARE(db.run("SELECT TOP 50 PERCENT CUENTA FROM MV_APLICACION").size(), 3);
        // Accounts 1 to 3 are dated on or before 3 January; 40 percent of 3 rounds up to 2 rows
        // removed.
        db.run("DELETE MV_APLICACION FROM (SELECT TOP 40 PERCENT MV_APLICACION.* FROM "
               "MV_APLICACION INNER JOIN MV_ASIENTOS ON MV_ASIENTOS.CUENTA = "
               "MV_APLICACION.CUENTA WHERE MV_ASIENTOS.FECHA <= '03/01/2024') AS T1 WHERE "
               "T1.ID = MV_APLICACION.ID");
        QCOMPARE(db.one("SELECT COUNT(*) FROM MV_APLICACION"), "3");
        db.run("DELETE MV_APLICACION WHERE CUENTA = '5'");
        // After account 5 goes, 3 and 4 remain, so the percentage delete removed accounts 1 and 2.
        QCOMPARE(db.run("SELECT CUENTA FROM MV_APLICACION ORDER BY CUENTA"),
                 QStringList({"3", "4"}));
        // The two earliest rows dated on or before 4 January, accounts 1 and 2, are removed.
        db.run("DELETE mv_asientos from (select TOP 2 * from MV_ASIENTOS WHERE FECHA <= "
               "'04/01/2024' ORDER BY FECHA) as mv_T1 where mv_asientos.ID = mv_t1.ID");
        QCOMPARE(db.run("SELECT CUENTA FROM MV_ASIENTOS ORDER BY CUENTA"),
                 QStringList({"3", "4", "5"}));
    }

    void textComparedWithNumber_data()
    {
        // SQL Server converts the text side to the number's type; SQLite alone would call a
        // text and a number unequal whenever no column lends its affinity.
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        // Two rows have PERIODO '2024'; the third is NULL and never matches.
        QTest::newRow("trimmed column = number")
            << "SELECT COUNT(*) FROM MV_ASIENTOS WHERE LTRIM(RTRIM(PERIODO)) = 2024"
            << "2";
        QTest::newRow("number = trimmed column")
            << "SELECT COUNT(*) FROM MV_ASIENTOS WHERE 2024 = RTRIM(PERIODO)"
            << "2";
        // The NULL row becomes '' through ISNULL and fails the range; the other two lie between
        // 2023 and 2025.5.
        QTest::newRow("ordered") << "SELECT COUNT(*) FROM MV_ASIENTOS WHERE "
                                    "ISNULL(PERIODO, '') >= 2023 AND LTRIM(PERIODO) < 2025.5"
                                 << "2";
        // The blanks around '7' are ignored and '2.5' converts to match the decimal.
        QTest::newRow("literals") << "SELECT CASE WHEN ' 7 ' = 7 THEN 'si' ELSE 'no' END, "
                                     "CASE WHEN '2.5' = 2.5 THEN 'si' ELSE 'no' END"
                                  << "si|si";
        // A text that cannot convert raises SQL Server's conversion error instead of comparing
        // unequal.
        QTest::newRow("text that is no number") << "SELECT 1 WHERE 'abc' = 1"
                                                << "ERROR: Conversion failed when converting the "
                                                   "varchar value 'abc' to data type int.";
        // The integer side sets the target type, so '1.5' fails to convert instead of comparing as
        // 1.5.
        QTest::newRow("decimal text against an integer")
            << "SELECT 1 WHERE '1.5' = 1"
            << "ERROR: Conversion failed when converting the "
               "varchar value '1.5' to data type int.";
    }

    void textComparedWithNumber()
    {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        MemoryDb db;
        QVERIFY(db.run(kSchema).isEmpty());
        db.run(
            "INSERT INTO MV_ASIENTOS (CUENTA,FECHA,PERIODO) VALUES ('1101','15/01/2024','2024')\n"
            "INSERT INTO MV_ASIENTOS (CUENTA,FECHA,PERIODO) VALUES ('1102','16/01/2024','2024')\n"
            "INSERT INTO MV_ASIENTOS (CUENTA,FECHA,PERIODO) VALUES ('1103','17/01/2024',NULL)");
        QCOMPARE(db.one(sql), expected);
    }

    void blankTextReadAsDate()
    {
        // SQL Server reads '' as a date as 1900-01-01 midnight: written into a date column,
        // compared with one, converted, or handed to a date function.
        MemoryDb db;
        QVERIFY(db.run(kSchema).isEmpty());
        db.run("INSERT INTO MV_ASIENTOS (CUENTA,FECHA) VALUES ('1101','')\n"
               "INSERT INTO MV_ASIENTOS (CUENTA,FECHA) VALUES ('1102','15/01/2024')");
        QCOMPARE(db.one("SELECT FECHA FROM MV_ASIENTOS WHERE CUENTA = '1101'"),
                 "1900-01-01T00:00:00");
        // The blank literal compared with FECHA also reads as 1900-01-01, finding the first row.
        QCOMPARE(db.one("SELECT CUENTA FROM MV_ASIENTOS WHERE FECHA = ''"), "1101");
        // A text of blanks is read the same way, so afterwards both rows hold 1900-01-01 and none
        // is later than ''.
        db.run("UPDATE MV_ASIENTOS SET FECHA = '  ' WHERE CUENTA = '1102'");
        QCOMPARE(db.one("SELECT COUNT(*) FROM MV_ASIENTOS WHERE FECHA > ''"), "0");
        // PERIODO is NULL in this row, so the last conversion gives NULL.
        QCOMPARE(db.one("SELECT CONVERT(datetime, ''), CAST(' ' AS datetime), YEAR(''), "
                        "CONVERT(VARCHAR(10), CONVERT(datetime, PERIODO), 103) "
                        "FROM MV_ASIENTOS WHERE CUENTA = '1101'"),
                 "1900-01-01T00:00:00|1900-01-01T00:00:00|1900|<null>");
        // A text column keeps its blank.
        db.run("INSERT INTO TA_CONFIGURACION (CLAVE,VALOR) VALUES ('X','')");
        // A varchar column keeps '' as written, giving "[]".
        QCOMPARE(db.one("SELECT '[' + VALOR + ']' FROM TA_CONFIGURACION WHERE CLAVE = 'X'"), "[]");
    }

    // What the report tables build set-wise: balances in a common table, a running sum
    // over a window, dates without their time, quotes removed.
    void commonTableAndWindow()
    {
        MemoryDb db;
        db.run("CREATE TABLE L (CUENTA varchar(15), FECHA datetime, MOV money, "
               "DETALLE varchar(20))");
        db.run("CREATE TABLE R (CUENTA varchar(15), FECHA datetime, SALDO money, "
               "TOTAL money, DETALLE varchar(20))");
        // '02/01/2024 10:30' is day-first, 2 January with a time; the doubled quote stores it's.
        db.run("INSERT INTO L (CUENTA, FECHA, MOV, DETALLE) VALUES ('1', '02/01/2024 10:30', "
               "10, 'it''s'), ('1', '03/01/2024', -4, 'ok'), ('2', '01/01/2024', 5, NULL)");
        // INSERT ... SELECT returns no rows.
        QCOMPARE(db.run("WITH b (CUENTA, T) AS (SELECT CUENTA, SUM(MOV) FROM L GROUP BY CUENTA) "
                        "INSERT INTO R (CUENTA, FECHA, SALDO, TOTAL, DETALLE) SELECT l.CUENTA, "
                        "CAST(l.FECHA AS date), SUM(l.MOV) OVER (PARTITION BY l.CUENTA ORDER BY "
                        "l.FECHA ROWS UNBOUNDED PRECEDING), b.T, REPLACE(l.DETALLE, '''', '') "
                        "FROM L l INNER JOIN b ON b.CUENTA = l.CUENTA"),
                 QStringList());
        // Values are scaled by 100 to compare whole numbers. Account 1's running sum is 10, then
        // 10 - 4 = 6, with total 6; account 2's is 5. CAST AS date dropped the 10:30, and REPLACE
        // removed the quote.
        QCOMPARE(
            db.run("SELECT CUENTA, FECHA, CONVERT(INT, SALDO * 100), CONVERT(INT, TOTAL * "
                   "100), DETALLE FROM R ORDER BY CUENTA, FECHA"),
            QStringList({"1|2024-01-02T00:00:00|1000|600|its", "1|2024-01-03T00:00:00|600|600|ok",
                         "2|2024-01-01T00:00:00|500|500|<null>"}));
    }

    void conversionErrorsReachTheCaller()
    {
        MemoryDb db;
        // Conversion errors raised inside the engine surface as error rows, not as NULL results.
        QVERIFY(db.one("SELECT CONVERT(INT, 'abc')").contains("Conversion failed"));
        QVERIFY(db.one("SELECT 'abc' + 1").contains("Conversion failed"));
        QVERIFY(db.one("SELECT MONTH('no es fecha')").contains("Conversion failed"));
        // ' 42 ' converts once trimmed, 12.9 truncates to 12, and STR pads 3.14 to the width 6.
        QCOMPARE(db.one("SELECT CONVERT(INT, ' 42 '), CONVERT(INT, 12.9), STR(3.14159, 6, 2)"),
                 "42|12|  3.14");
    }

    // A stored table's exact defaults written again as exact literals; a default that is not
    // one number in balanced parentheses is left alone, however its parentheses stand.
    void exactDefaultsRewritten_data()
    {
        QTest::addColumn<QString>("table");
        // An empty expected text means the default is left alone.
        QTest::addColumn<QString>("rewritten");
        QTest::newRow("money, doubled parentheses")
            << "CREATE TABLE T (A money DEFAULT ((-1.23456)))"
            << "CREATE TABLE T (A money DEFAULT X'01BEFDE7D0FF')";
        // An expression, not a single number, is not rewritten.
        QTest::newRow("an expression") << "CREATE TABLE T (A money DEFAULT ((1 + 2)))"
                                       << "";
        // Unbalanced parentheses are not rewritten.
        QTest::newRow("one parenthesis short")
            << "CREATE TABLE T (A decimal(18,2) DEFAULT ((((5)) NOT NULL)"
            << "";
        // float is not an exact type, so its default is not rewritten.
        QTest::newRow("not exact") << "CREATE TABLE T (A float DEFAULT ((1.5)))"
                                   << "";
    }

    void exactDefaultsRewritten()
    {
        QFETCH(QString, table);
        QFETCH(QString, rewritten);
        QCOMPARE(ado::exactDefaultsRewritten(table), rewritten);
    }
};

PLANOR_GUILESS_TEST_CLASS(TstTranslator)
#include "tst_translator.moc"
