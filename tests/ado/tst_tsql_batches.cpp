/*
 * Runs T-SQL batches through Connection::Execute on a new LOTES database built from
 * testsupport::kSchema, with the tables CUENTAS, MOVS and LOG. Each _data slot pairs with a
 * checking slot. A result is compared as the text that run() and rowsOf() make from the last
 * recordset. A refusal is caught with testsupport::raised and checked by its number, native error,
 * SQLState and message. Refused batches begin with an insert into LOG, and logCount() then shows
 * that none of the batch ran. The remaining slots cover what outlives a batch: temporary tables,
 * session values, identities and the command time-out.
 */
#include "EsquemaCuentasMovs.h"
#include "DbFixture.h"
#include "TestHelpers.h"
#include "TestRegistry.h"

#include "ado/Ado.h"

#include <QTest>

// Everyday T-SQL on the embedded engine: batches with variables and control of flow,
// temporary tables, UPDATE … FROM, identities, window ranking, TOP … WITH TIES, ROLLUP and
// the functions stored queries use. Each expected value is SQL Server's documented answer
// on the same data; a batch the engine cannot run is refused whole with SQL Server's error.

using namespace ado;

namespace {

using testsupport::kSchema;

// Gives each value a fixed text: NULL as "NULL", datetimes as "yyyy-MM-dd HH:mm:ss", and doubles
// with 17 significant digits (so 1e308 prints as "1e+308"). Anything else uses QVariant's own
// text.
QString textOf(const QVariant &v)
{
    if (v.isNull())
        return QStringLiteral("NULL");
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', 17);
    return v.toString();
}

// The rows of a recordset: values joined by "|", rows by a line break.
QString rowsOf(Recordset &rs)
{
    // A recordset that is not open, as after a batch ending in an INSERT, gives "<no rows>"
    // instead of an empty string.
    QStringList rows;
    if (rs.State() != adStateOpen)
        return QStringLiteral("<no rows>");
    while (!rs.EOF_()) {
        QStringList values;
        for (int c = 0; c < rs.fieldCount(); ++c)
            values << textOf(rs.Fields(c).Value());
        rows << values.join(u'|');
        rs.MoveNext();
    }
    return rows.join(u'\n');
}

} // namespace

// The fixture provides cn and db; each test gets a new LOTES database from init.
class TstTsqlBatches : public QObject, testsupport::DbFixture {
    Q_OBJECT

    // The batch's rows, or its error as "error <native>: <text>".
    QString run(const QString &batch)
    {
        // Turns a raised VbError into text so data rows can expect an error like any result.
        try {
            Recordset rs = cn->Execute(batch);
            return rowsOf(rs);
        } catch (const platform::VbError &e) {
            // Uses the first entry of the connection's error list when it has one, and otherwise
            // the VbError's own number.
            return QStringLiteral("error %1: %2")
                .arg(cn->errors().Count() ? cn->errors().Item(0).NativeError : e.Number)
                .arg(e.Description);
        }
    }

    // LOG is the witness of the refusal tests: its count must stay "0".
    QString logCount() { return run(QStringLiteral("SELECT COUNT(*) FROM LOG")); }

private slots:
    // kSchema is UTF-8 bytes, hence the conversion.
    void init() { setUpDb("LOTES", {QString::fromUtf8(kSchema)}); }

    void cleanup() { tearDown(); }

    // Each batch runs on the fixture's data; the expected text is its last result's rows.
    void batches_data()
    {
        QTest::addColumn<QString>("batch");
        QTest::addColumn<QString>("expected");

        // UPDATE … FROM … JOIN: the target by its alias or its name among the sources, or
        // joined by the WHERE when the sources do not name it.
        QTest::newRow("UPDATE alias FROM JOIN")
            << "UPDATE c SET SALDO = m.TOTAL FROM CUENTAS c JOIN (SELECT CUENTA, SUM(IMPORTE) "
               "AS TOTAL FROM MOVS GROUP BY CUENTA) m ON m.CUENTA = c.CODIGO\n"
               "SELECT CODIGO, CONVERT(varchar(20), SALDO) FROM CUENTAS WHERE SALDO <> 0 "
               "ORDER BY CODIGO"
            << "11|150.50\n12|210.00\n21|-75.25";
        // Only the account with a negative amount (21) is changed, and DESCRIPCION becomes its
        // MOVS.CUENTA plus "*".
        QTest::newRow("UPDATE name FROM JOIN WHERE")
            << "UPDATE CUENTAS SET NIVEL = 9, CUENTAS.DESCRIPCION = MOVS.CUENTA + '*' FROM "
               "CUENTAS INNER JOIN MOVS ON MOVS.CUENTA = CUENTAS.CODIGO WHERE MOVS.IMPORTE < 0;"
               "SELECT CODIGO, NIVEL, DESCRIPCION FROM CUENTAS WHERE NIVEL = 9"
            << "21|9|21*";
        // From February on MOVS has three rows, for accounts 11, 12 and 21, so those three get
        // NIVEL 0.
        QTest::newRow("UPDATE FROM sources without the target")
            << "UPDATE CUENTAS SET NIVEL = 0 FROM MOVS WHERE MOVS.CUENTA = CUENTAS.CODIGO AND "
               "MOVS.FECHA >= '20240201'; SELECT CODIGO FROM CUENTAS WHERE NIVEL = 0 ORDER BY 1"
            << "11\n12\n21";

        // Temporary tables and SELECT … INTO.
        QTest::newRow("temporary table")
            << "CREATE TABLE #t (a int, b varchar(10)); INSERT INTO #t VALUES (1, 'x'), (2, 'y');"
               "UPDATE #t SET b = 'z' WHERE #t.a = 2; SELECT a, b FROM #t ORDER BY a"
            << "1|x\n2|z";
        // The alias NOMBRE becomes the column name of #c; the level-1 accounts are 1, 2 and 3.
        QTest::newRow("SELECT INTO a temporary table")
            << "SELECT CODIGO, DESCRIPCION AS NOMBRE INTO #c FROM CUENTAS WHERE NIVEL = 1;"
               "SELECT NOMBRE FROM #c ORDER BY CODIGO"
            << "Activo\nPasivo\nResultados";
        // WHERE 1 = 0 creates #c empty but typed. SALDO stays money, so 1.23456 is kept as 1.2346,
        // and DOBLE stays int, so 3 / 2 is 1.
        QTest::newRow("SELECT INTO keeps the column types")
            << "SELECT CODIGO, SALDO, NIVEL * 2 AS DOBLE INTO #c FROM CUENTAS WHERE 1 = 0;"
               "INSERT INTO #c VALUES ('X', 1.23456, 3); "
               "SELECT CONVERT(varchar(20), SALDO, 2), DOBLE / 2 FROM #c"
            << "1.2346|1";
        QTest::newRow("SELECT INTO a table with GROUP BY")
            << "SELECT CUENTA, COUNT(*) AS N INTO RESUMEN FROM MOVS GROUP BY CUENTA;"
               "SELECT CUENTA, N FROM RESUMEN ORDER BY CUENTA"
            << "11|2\n12|2\n21|1";
        // The first DROP names a table that does not exist and must not fail.
        QTest::newRow("DROP TABLE IF EXISTS")
            << "DROP TABLE IF EXISTS NOEXISTE; CREATE TABLE X1 (a int); "
               "DROP TABLE IF EXISTS X1; SELECT OBJECT_ID('X1')"
            << "NULL";
        // The IF drops #t, so the second OBJECT_ID finds nothing.
        QTest::newRow("OBJECT_ID of a temporary table")
            << "CREATE TABLE #t (a int); IF OBJECT_ID('tempdb..#t') IS NOT NULL DROP TABLE #t;"
               "SELECT CASE WHEN OBJECT_ID('tempdb..#t') IS NULL THEN 'no' ELSE 'si' END"
            << "no";

        // Variables, IF … ELSE, WHILE with BREAK and CONTINUE, BEGIN … END.
        QTest::newRow("WHILE with CONTINUE and BREAK")
            << "DECLARE @n int = 0, @s varchar(20) = '';\n"
               "WHILE @n < 10\nBEGIN\n  SET @n = @n + 1\n  IF @n = 3 CONTINUE\n"
               "  SET @s = @s + CAST(@n AS varchar(2))\n  IF @n = 5 BREAK\nEND\nSELECT @n, @s"
            << "5|1245";
        // Account "1" exists in the fixture.
        QTest::newRow("IF EXISTS … ELSE")
            << "IF EXISTS (SELECT * FROM CUENTAS WHERE CODIGO = '1') SELECT 'si' ELSE SELECT 'no'"
            << "si";
        // "99" is not an account, so the first block runs: it inserts the account and selects
        // "alta".
        QTest::newRow("IF NOT … ELSE with blocks")
            << "DECLARE @c varchar(15) = '99'\nIF NOT EXISTS (SELECT * FROM CUENTAS WHERE "
               "CODIGO = @c)\nBEGIN\n INSERT INTO CUENTAS (CODIGO, DESCRIPCION) VALUES (@c, "
               "'Nueva')\n SELECT 'alta'\nEND\nELSE\nBEGIN\n SELECT 'existe'\nEND"
            << "alta";
        // A ";" before ELSE still leaves the ELSE tied to its IF.
        QTest::newRow("ELSE IF chain")
            << "DECLARE @x int = 2; IF @x = 1 SELECT 'uno'; ELSE IF @x = 2 SELECT 'dos'; "
               "ELSE SELECT 'otro'"
            << "dos";
        // LOG starts empty, so its identity hands out 1, 2 and 3.
        QTest::newRow("WHILE writes rows")
            << "DECLARE @i int = 1; WHILE @i <= 3 BEGIN INSERT INTO LOG (TEXTO) VALUES "
               "('fila ' + CAST(@i AS varchar(5))); SET @i = @i + 1 END; "
               "SELECT ID, TEXTO FROM LOG ORDER BY ID"
            << "1|fila 1\n2|fila 2\n3|fila 3";
        // The rows of 1, 11 and 12 come in code order, and the last one (12, "Bancos", level 2) is
        // what is left in the variables.
        QTest::newRow("SELECT @v = … takes the last row")
            << "DECLARE @d varchar(50), @n int; SELECT @d = DESCRIPCION, @n = NIVEL FROM "
               "CUENTAS WHERE CODIGO LIKE '1%' ORDER BY CODIGO; SELECT @d, @n"
            << "Bancos|2";
        // With no rows, SELECT assignment leaves the variable as it was, unlike SET from a
        // subquery.
        QTest::newRow("SELECT @v = … without rows keeps the value")
            << "DECLARE @d varchar(10) = 'antes'; SELECT @d = DESCRIPCION FROM CUENTAS WHERE "
               "1 = 0; SELECT @d"
            << "antes";
        // The level-2 accounts in descending order are 21, 12 and 11, appended one row at a time,
        // and @n counts 3.
        QTest::newRow("SELECT @s = @s + … row by row, in ORDER BY's order")
            << "DECLARE @s varchar(100) = '', @n int = 0; SELECT @s = @s + c.CODIGO + ',', "
               "@n = @n + 1 FROM CUENTAS c WHERE c.NIVEL = 2 ORDER BY c.CODIGO DESC; "
               "SELECT @s, @n"
            << "21,12,11,|3";
        // The amounts times their months add up to 100 + 101 + 200 + 20 − 225.75 = 195.25. The
        // five IDs add up to 15, which gives 210.25.
        QTest::newRow("SELECT @v += … with CAST and a date part")
            << "DECLARE @t money = 0; SELECT @t += IMPORTE * DATEPART(month, FECHA) + "
               "CAST(ID AS money) FROM MOVS; SELECT CONVERT(varchar(20), @t)"
            << "210.25";
        // A subquery with no row gives NULL, which replaces "antes".
        QTest::newRow("SET @v = subquery without rows is NULL")
            << "DECLARE @d varchar(10) = 'antes'; SET @d = (SELECT DESCRIPCION FROM CUENTAS "
               "WHERE 1 = 0); SELECT @d"
            << "NULL";
        // The five amounts add up to 285.25.
        QTest::newRow("aggregate into a variable")
            << "DECLARE @total money; SELECT @total = SUM(IMPORTE) FROM MOVS; "
               "SELECT CONVERT(varchar(20), @total)"
            << "285.25";
        // A bare varchar is one character long, so "abc" is cut to "a".
        QTest::newRow("varchar without a length holds one character")
            << "DECLARE @c varchar; SET @c = 'abc'; SELECT @c"
            << "a";
        // An int drops the fraction (3.7 becomes 3), money rounds to four places (1.2346), and
        // varchar(3) keeps "abc".
        QTest::newRow("assignment converts to the variable's type")
            << "DECLARE @i int, @m money, @s varchar(3); SET @i = 3.7; SET @m = 1.23456; "
               "SET @s = 'abcdef'; SELECT @i, CONVERT(varchar(20), @m, 2), @s"
            << "3|1.2346|abc";
        // (5 + 2) × 3 = 21.
        QTest::newRow("compound assignment")
            << "DECLARE @i int = 5; SET @i += 2; SET @i *= 3; SELECT @i"
            << "21";
        // The string literal is read as a datetime before the comparison; the three rows from
        // February on match.
        QTest::newRow("variable compared with a date column")
            << "DECLARE @desde datetime = '20240201'; SELECT COUNT(*) FROM MOVS WHERE FECHA >= "
               "@desde"
            << "3";
        // The same text is read by the date format in force at each DECLARE: month 3 before the
        // SET, month 2 after it.
        QTest::newRow("SET DATEFORMAT holds for the rest of the batch")
            << "DECLARE @d datetime = '02/03/2024'; SET DATEFORMAT mdy; "
               "DECLARE @e datetime = '02/03/2024'; SELECT MONTH(@d), MONTH(@e)"
            << "3|2";
        // Codes sort as text, so after "1" comes "11".
        QTest::newRow("variable as TOP")
            << "DECLARE @n int = 2; SELECT TOP (@n) CODIGO FROM CUENTAS ORDER BY CODIGO"
            << "1\n11";
        // The first SELECT is the batch's last result; the one after RETURN never runs.
        QTest::newRow("RETURN ends the batch")
            << "SELECT 'antes'; IF 1 = 1 RETURN; SELECT 'despues'"
            << "antes";

        // @@ROWCOUNT, SCOPE_IDENTITY(), @@IDENTITY.
        QTest::newRow("@@ROWCOUNT after an UPDATE")
            << "UPDATE CUENTAS SET SALDO = 1 WHERE NIVEL = 2; SELECT @@ROWCOUNT"
            << "3";
        // The UPDATE matches no row, so @@ROWCOUNT is 0 and the insert runs.
        QTest::newRow("@@ROWCOUNT decides an insert")
            << "UPDATE CUENTAS SET DESCRIPCION = 'x' WHERE CODIGO = '77';\n"
               "IF @@ROWCOUNT = 0 INSERT INTO CUENTAS (CODIGO, DESCRIPCION) VALUES ('77', "
               "'nueva')\nSELECT DESCRIPCION FROM CUENTAS WHERE CODIGO = '77'"
            << "nueva";
        // Account 11 has two movements.
        QTest::newRow("@@ROWCOUNT after a SELECT")
            << "SELECT * FROM MOVS WHERE CUENTA = '11'; SELECT @@ROWCOUNT"
            << "2";
        // A two-row insert into an empty LOG leaves the last identity, 2, in both values.
        QTest::newRow("SCOPE_IDENTITY and @@IDENTITY")
            << "INSERT INTO LOG (TEXTO) VALUES ('a'), ('b'); SELECT SCOPE_IDENTITY(), "
               "@@IDENTITY"
            << "2|2";
        // MOVS holds IDs 1 to 5, so the new row gets 6.
        QTest::newRow("SCOPE_IDENTITY into a variable")
            << "DECLARE @id int; INSERT INTO MOVS (CUENTA, FECHA, IMPORTE) VALUES ('3', "
               "'20240401', 5); SET @id = SCOPE_IDENTITY(); SELECT @id"
            << "6";
        // The insert into CUENTAS, which has no identity column, resets @@IDENTITY to NULL even
        // though LOG's insert had set it to 1.
        QTest::newRow("@@IDENTITY after an insert without identity")
            << "INSERT INTO LOG (TEXTO) VALUES ('a'); INSERT INTO CUENTAS (CODIGO) VALUES "
               "('Z'); SELECT @@IDENTITY"
            << "NULL";

        // Identity: INSERT without a column list; TRUNCATE starts the count again.
        QTest::newRow("INSERT without columns into an identity table")
            << "INSERT INTO LOG VALUES ('hola'); INSERT INTO MOVS VALUES ('3', '20240401', 5);"
               "SELECT l.ID, l.TEXTO, m.ID FROM LOG l, MOVS m WHERE m.CUENTA = '3'"
            << "1|hola|6";
        // TRUNCATE resets the seed, so "c" gets 1, not 3.
        QTest::newRow("TRUNCATE TABLE starts the identity again")
            << "INSERT INTO LOG (TEXTO) VALUES ('a'), ('b'); TRUNCATE TABLE LOG; "
               "INSERT INTO LOG (TEXTO) VALUES ('c'); SELECT ID, TEXTO FROM LOG"
            << "1|c";
        // The rolled-back rows used 1 and 2, so "c" gets 3.
        QTest::newRow("rolled-back identity is not handed out again")
            << "BEGIN TRANSACTION; INSERT INTO LOG (TEXTO) VALUES ('a'), ('b'); "
               "ROLLBACK TRANSACTION; INSERT INTO LOG (TEXTO) VALUES ('c'); SELECT ID, TEXTO "
               "FROM LOG"
            << "3|c";

        // Functions.
        QTest::newRow("STUFF") << "SELECT STUFF('abcdef', 2, 3, 'ijklmn'), STUFF('abc', 5, 1, "
                                  "'x'), STUFF('abc', 2, 10, 'x'), STUFF('abc', 0, 1, 'x')"
                               << "aijklmnef|NULL|ax|NULL";
        // "ensure" starts at character 8. The pattern match ignores case ("abc%" matches "ABCD"),
        // and a pattern that does not match gives 0.
        QTest::newRow("PATINDEX")
            << "SELECT PATINDEX('%ensure%', 'Please ensure the door is locked'), "
               "PATINDEX('%en_ure%', 'Please ensure the door is locked'), "
               "PATINDEX('abc%', 'ABCD'), PATINDEX('%[0-9]%', 'abc'), PATINDEX('%[0-9]%', 'ab4')"
            << "8|8|1|0|3";
        // CONCAT treats NULL as empty and turns the number into text.
        QTest::newRow("CONCAT")
            << "SELECT CONCAT('a', NULL, 1, 'b'), CONCAT(DESCRIPCION, ' (', CODIGO, ')') "
               "FROM CUENTAS WHERE CODIGO = '11'"
            << "a1b|Caja (11)";
        // An int power stays int, so 2 to the power −1 is 0. A decimal base keeps its scale, so
        // the result is "8.0", and a tiny result underflows to "0.0".
        QTest::newRow("POWER") << "SELECT POWER(2, 10), POWER(2, -1), CONVERT(varchar(10), "
                                  "POWER(2.0, 3)), CONVERT(varchar(10), POWER(2.0, -100.0))"
                               << "1024|0|8.0|0.0";
        // 2024 is a leap year, so February ends on the 29th. One month after December 2024 is
        // January, with 31 days. Row 1's date, moved on eleven months, is still in 2024.
        QTest::newRow("EOMONTH") << "SELECT DAY(EOMONTH('20240215')), MONTH(EOMONTH('20241215', "
                                    "1)), DAY(EOMONTH('20241215', 1)), YEAR(EOMONTH(FECHA, 11)) "
                                    "FROM MOVS WHERE ID = 1"
                                 << "29|1|31|2024";
        // Only the first character counts. "ñ" gives 241, the euro sign gives its single-byte code
        // 128, and an empty string gives NULL.
        QTest::newRow("ASCII") << "SELECT ASCII('A'), ASCII('abc'), ASCII(N'ñ'), ASCII(N'€'), "
                                  "ASCII('')"
                               << "65|97|241|128|NULL";
        // 29 February exists in 2024 but not in 2023; NULL gives 0, not NULL.
        QTest::newRow("ISDATE") << "SELECT ISDATE('20240229'), ISDATE('20230229'), ISDATE('abc'), "
                                   "ISDATE(NULL)"
                                << "1|0|0|0";
        // Only the listed characters are trimmed from each end: "#" is not in the set, so the left
        // side stays as it is.
        QTest::newRow("TRIM FROM") << "SELECT TRIM('.,! ' FROM '#     test    .'), "
                                      "'[' + TRIM('  x  ') + ']'"
                                   << "#     test|[x]";
        // Each conversion that fails gives NULL instead of an error; "1.5" as money times 2 is 3.
        QTest::newRow("TRY_CAST and TRY_CONVERT")
            << "SELECT TRY_CAST('12' AS int), TRY_CAST('abc' AS int), TRY_CONVERT(int, '1x'), "
               "TRY_CONVERT(datetime, '20240230'), TRY_CAST('1.5' AS money) * 2"
            << "12|NULL|NULL|NULL|3";

        // Window ranking, TOP … WITH TIES, ROLLUP.
        QTest::newRow("ROW_NUMBER OVER PARTITION BY")
            << "SELECT CODIGO, ROW_NUMBER() OVER (PARTITION BY NIVEL ORDER BY CODIGO DESC) "
               "FROM CUENTAS ORDER BY CODIGO"
            << "1|3\n11|3\n12|2\n2|2\n21|1\n3|1";
        // RANK skips ranks after ties (12 is ranked 3), while DENSE_RANK does not (12 is ranked
        // 2).
        QTest::newRow("RANK and DENSE_RANK")
            << "SELECT CUENTA, RANK() OVER (ORDER BY CUENTA), DENSE_RANK() OVER (ORDER BY "
               "CUENTA) FROM MOVS ORDER BY CUENTA, ID"
            << "11|1|1\n11|1|1\n12|3|2\n12|3|2\n21|5|3";
        // The third row is account 12, and the fourth ties with it, so four rows come back.
        QTest::newRow("TOP WITH TIES") << "SELECT TOP 3 WITH TIES CUENTA FROM MOVS ORDER BY CUENTA"
                                       << "11\n11\n12\n12";
        // The alias N is accepted in ORDER BY inside the subquery; the three level-2 accounts tie
        // for first place.
        QTest::newRow("TOP WITH TIES by alias, in a subquery")
            << "SELECT COUNT(*) FROM (SELECT TOP 1 WITH TIES NIVEL AS N FROM CUENTAS ORDER BY "
               "N DESC) x"
            << "3";
        // The total row has NULL for NIVEL and GROUPING 1, and ORDER BY GROUPING(NIVEL) puts it
        // last.
        QTest::newRow("ROLLUP with GROUPING")
            << "SELECT NIVEL, COUNT(*), GROUPING(NIVEL) FROM CUENTAS GROUP BY ROLLUP(NIVEL) "
               "ORDER BY GROUPING(NIVEL), NIVEL"
            << "1|3|0\n2|3|0\nNULL|6|1";
        // With no ORDER BY, each account's subtotal follows its months and the grand total comes
        // last.
        QTest::newRow("ROLLUP of two columns, totals after their groups")
            << "SELECT CUENTA, MONTH(FECHA), CONVERT(varchar(20), SUM(IMPORTE)) FROM MOVS "
               "GROUP BY ROLLUP(CUENTA, MONTH(FECHA))"
            << "11|1|100.00\n11|2|50.50\n11|NULL|150.50\n12|1|200.00\n12|2|10.00\n"
               "12|NULL|210.00\n21|3|-75.25\n21|NULL|-75.25\nNULL|NULL|285.25";
        // The older WITH ROLLUP form gives the same grouping as ROLLUP(NIVEL).
        QTest::newRow("WITH ROLLUP")
            << "SELECT NIVEL, COUNT(*) FROM CUENTAS GROUP BY NIVEL WITH ROLLUP"
            << "1|3\n2|3\nNULL|6";
    }

    void batches()
    {
        QFETCH(QString, batch);
        QFETCH(QString, expected);
        // run() turns errors into text, so a refused batch fails here with its message instead of
        // aborting the test.
        QCOMPARE(run(batch), expected);
    }

    // A batch that cannot run is refused with SQL Server's error before any of it runs:
    // each begins with an insert that must not happen.
    void refusedWhole_data()
    {
        QTest::addColumn<QString>("batch");
        QTest::addColumn<long>("native");
        // The first statement of each batch; if it ran, LOG would no longer be empty.
        const QString insert = QStringLiteral("INSERT INTO LOG (TEXTO) VALUES ('no')\n");
        // WHERE is a keyword, so the native error is 156, not 102.
        QTest::newRow("keyword out of place") << insert + "SELECT * FROM WHERE" << 156L;
        QTest::newRow("statement cut short")
            << insert + "UPDATE LOG SET TEXTO = 'x' WHERE" << 102L;
        QTest::newRow("ELSE without IF") << insert + "ELSE SELECT 1" << 156L;
        QTest::newRow("IF without a statement") << insert + "IF 1 = 1" << 102L;
        QTest::newRow("BEGIN without END") << insert + "BEGIN SELECT 1" << 102L;
        // @y was never declared.
        QTest::newRow("undeclared variable") << insert + "DECLARE @x int; SELECT @y" << 137L;
        // GO ends the batch, so @x is out of scope after it.
        QTest::newRow("variable of another batch")
            << insert + "DECLARE @x int\nGO\nSELECT @x" << 137L;
        QTest::newRow("variable declared twice")
            << insert + "DECLARE @x int; DECLARE @x int" << 134L;
        QTest::newRow("BREAK outside a loop") << insert + "BREAK" << 135L;
        // "CODIGO + 'x'" has no name, so the SELECT INTO cannot name its column.
        QTest::newRow("SELECT INTO without a column name")
            << insert + "SELECT CODIGO + 'x' INTO #t FROM CUENTAS" << 1038L;
        QTest::newRow("TOP WITH TIES without ORDER BY")
            << insert + "SELECT TOP 1 WITH TIES CODIGO FROM CUENTAS" << 1062L;
        // There is no leading insert: this statement itself must write nothing. LOG takes one
        // value besides its identity, not two.
        QTest::newRow("values not matching the columns")
            << "INSERT INTO LOG VALUES (1, 'x')" << 213L;
        // RAISERROR is refused as a syntax error.
        QTest::newRow("construct the engine lacks") << insert + "RAISERROR('no', 16, 1)" << 156L;
        // The literal is never closed, so nothing after its quote can be read.
        QTest::newRow("unclosed literal") << insert + "SELECT 'abc" << 105L;
        // A row-by-row value cannot hold an aggregate, whichever it is.
        for (const char *aggregate : {"SUM", "STDEV", "STDEVP", "VARP"})
            QTest::addRow("%s in SELECT @v = @v + …", aggregate) << insert
                    + QStringLiteral(
                          "DECLARE @v float = 0; SELECT @v = @v + %1(IMPORTE) FROM MOVS")
                          .arg(QLatin1String(aggregate)) << 102L;
    }

    void refusedWhole()
    {
        QFETCH(QString, batch);
        QFETCH(long, native);
        // Every refusal is adErrSyntax, whatever its native error.
        const platform::VbError e = testsupport::raised([&] { cn->Execute(batch); });
        QCOMPARE(e.Number, adErrSyntax);
        QCOMPARE(cn->errors().Item(0).NativeError, native);
        // For 102 and 156 only the start of the message is fixed; the word near which the error
        // stands varies with each batch.
        if (native == 102 || native == 156)
            QVERIFY2(e.Description.startsWith(native == 156 ? "Incorrect syntax near the keyword '"
                                                            : "Incorrect syntax near '"),
                     qPrintable(e.Description));
        // LOG is still empty, so the leading insert did not run either.
        QCOMPARE(logCount(), QStringLiteral("0"));
    }

    // Only SQL Server's functions run: SQLite's own are unknown names, refused with the
    // server's error before anything of the text runs, wherever the call stands.
    void onlyTheServersFunctions_data()
    {
        QTest::addColumn<QString>("batch");
        QTest::addColumn<QString>("refused"); // the name the error gives, or empty: it runs
        const QString insert = QStringLiteral("INSERT INTO LOG (TEXTO) VALUES ('no')\n");
        // randomblob would build a billion-byte value if it ran; the refusal must come before any
        // row is read.
        QTest::newRow("randomblob in a condition")
            << insert + "SELECT CODIGO FROM CUENTAS WHERE LEN(randomblob(1000000000)) > 0"
            << "randomblob";
        QTest::newRow("zeroblob in the columns") << insert + "SELECT zeroblob(10)"
                                                 << "zeroblob";
        QTest::newRow("changes") << insert + "SELECT changes()"
                                 << "changes";
        QTest::newRow("sqlite_version in a CASE")
            << insert + "SELECT CASE WHEN sqlite_version() > '3' THEN 1 END"
            << "sqlite_version";
        QTest::newRow("fts3_tokenizer in a subquery") << insert
                + "SELECT CODIGO FROM CUENTAS WHERE CODIGO IN (SELECT fts3_tokenizer('simple'))"
                                                      << "fts3_tokenizer";
        // The error gives the name exactly as the text wrote it, with its capitals.
        QTest::newRow("name in capitals as written") << insert + "SELECT RandomBlob(4)"
                                                     << "RandomBlob";
        QTest::newRow("in ORDER BY") << insert + "SELECT CODIGO FROM CUENTAS ORDER BY hex(CODIGO)"
                                     << "hex";
        // Here the unknown function is in the only statement, so nothing at all may be written.
        QTest::newRow("in a written value") << "INSERT INTO LOG (TEXTO) VALUES (typeof(1))"
                                            << "typeof";
        QTest::newRow("in an UPDATE") << "UPDATE LOG SET TEXTO = printf('%d', 1)"
                                      << "printf";
        QTest::newRow("in a view") << insert + "CREATE VIEW V_X AS SELECT changes() AS N"
                                   << "changes";
        QTest::newRow("in a check")
            << insert + "CREATE TABLE T_Y (A int CHECK (abs(A) > random()))"
            << "random";
        QTest::newRow("in a variable") << insert + "DECLARE @v int = total_changes(); SELECT @v"
                                       << "total_changes";
        // The engine's own helpers, which its translations call, are no name a text may use.
        QTest::newRow("the engine's own") << insert + "SELECT ss_len('abc')"
                                          << "ss_len";
        // SQL Server has SUBSTRING, not substr, so substr is refused even though the engine could
        // run it.
        QTest::newRow("SQLite's under the engine's") << insert + "SELECT substr('abc', 1, 1)"
                                                     << "substr";
        // The server's own run, those SQLite has by the same name too.
        QTest::newRow("LEN") << "SELECT LEN('abc')"
                             << "";
        // Names SQL Server and SQLite share are not refused.
        QTest::newRow("UPPER of LTRIM") << "SELECT UPPER(LTRIM(' a'))"
                                        << "";
        QTest::newRow("COUNT and MAX") << "SELECT COUNT(*), MAX(CODIGO) FROM CUENTAS"
                                       << "";
        QTest::newRow("ROW_NUMBER") << "SELECT ROW_NUMBER() OVER (ORDER BY CODIGO) FROM CUENTAS"
                                    << "";
        QTest::newRow("COALESCE and NULLIF") << "SELECT COALESCE(NULLIF(1, 1), 2)"
                                             << "";
    }

    void onlyTheServersFunctions()
    {
        QFETCH(QString, batch);
        QFETCH(QString, refused);
        // An empty name means the batch must run without an error.
        if (refused.isEmpty()) {
            const QString rows = run(batch);
            QVERIFY2(!rows.startsWith(QLatin1String("error")), qPrintable(rows));
            return;
        }
        const platform::VbError e = testsupport::raised([&] { cn->Execute(batch); });
        QCOMPARE(e.Number, adErrSyntax);
        // Every unknown function gives native error 195, with the name quoted in the message.
        QCOMPARE(cn->errors().Item(0).NativeError, 195L);
        QCOMPARE(e.Description,
                 QStringLiteral("'%1' is not a recognized built-in function name.").arg(refused));
        QCOMPARE(logCount(), QStringLiteral("0"));
    }

    // What only the embedded engine has is refused as SQL Server refuses it, before any of
    // the text runs: its catalogue and its tables (the file's path among them, a change that
    // damages the file), its clauses and operators. The same words where SQL Server has them
    // (a name, an alias, a collation of its own) still run.
    void onlyTheServersObjectsAndSyntax_data()
    {
        QTest::addColumn<QString>("batch");
        QTest::addColumn<int>("number"); // 0: it runs
        QTest::addColumn<QString>("message");
        const QString insert = QStringLiteral("INSERT INTO LOG (TEXTO) VALUES ('no')\n");
        // Builds the message for error 208 from the object name as the text wrote it.
        const auto object = [](const char *name) {
            return QStringLiteral("Invalid object name '%1'.").arg(QLatin1String(name));
        };
        // Builds the message for error 102 from the word the engine does not accept.
        const auto near = [](const char *word) {
            return QStringLiteral("Incorrect syntax near '%1'.").arg(QLatin1String(word));
        };
        // Each catalogue name is read from after the leading insert, and each one must be reported
        // as a missing object.
        for (const char *name :
             {"pragma_database_list", "pragma_compile_options", "pragma_function_list",
              "sqlite_master", "sqlite_schema", "sqlite_stat1", "sqlite_sequence", "dbstat"})
            QTest::addRow("%s", name) << insert + "SELECT * FROM " + name << 208 << object(name);
        QTest::newRow("UPDATE sqlite_sequence")
            << insert + "UPDATE sqlite_sequence SET seq = 0" << 208 << object("sqlite_sequence");
        QTest::newRow("DELETE FROM sqlite_stat1")
            << insert + "DELETE FROM sqlite_stat1" << 208 << object("sqlite_stat1");
        // A name inside a subquery among the columns is refused just the same.
        QTest::newRow("a mask's column") << insert
                + "SELECT CODIGO, (SELECT TOP 1 file FROM pragma_database_list) AS F FROM CUENTAS"
                                         << 208 << object("pragma_database_list");
        // The message keeps the "main." prefix as written.
        QTest::newRow("joined after a derived table")
            << insert + "SELECT * FROM (SELECT 1 AS A) AS d, main.sqlite_temp_master" << 208
            << object("main.sqlite_temp_master");
        // No user table has such a name: bracketed, it is missing all the same.
        QTest::newRow("bracketed")
            << insert + "SELECT * FROM [sqlite_master]" << 208 << object("sqlite_master");
        // The database and schema in front are dropped before the engine reads the name.
        QTest::newRow("db..name") << insert + "SELECT * FROM LOTES..sqlite_master" << 208
                                  << object("LOTES..sqlite_master");
        // The message drops the brackets and keeps the database and the ".." between them.
        QTest::newRow("[db]..[name]") << insert + "SELECT * FROM [LOTES]..[sqlite_schema]" << 208
                                      << object("LOTES..sqlite_schema");
        QTest::newRow("db.dbo.name") << insert + "SELECT * FROM LOTES.dbo.sqlite_master" << 208
                                     << object("LOTES.dbo.sqlite_master");
        QTest::newRow("db..name after a comma")
            << insert + "SELECT * FROM CUENTAS, LOTES..pragma_database_list" << 208
            << object("LOTES..pragma_database_list");
        QTest::newRow("db..name joined")
            << insert + "SELECT * FROM CUENTAS c JOIN LOTES..dbstat d ON 1 = 1" << 208
            << object("LOTES..dbstat");
        // Parentheses around the name do not hide it.
        QTest::newRow("parenthesised")
            << insert + "SELECT * FROM (sqlite_master)" << 208 << object("sqlite_master");
        // A text that is a table's name alone opens the table.
        QTest::newRow("a bare name") << "sqlite_master" << 208 << object("sqlite_master");
        QTest::newRow("a bare db..name")
            << "[LOTES]..sqlite_master" << 208 << object("LOTES..sqlite_master");
        // A bare name after ";" is read as a statement of its own and refused too.
        QTest::newRow("a bare name after a statement")
            << insert + ";sqlite_schema" << 208 << object("sqlite_schema");
        QTest::newRow("LIMIT") << insert + "SELECT CODIGO FROM CUENTAS ORDER BY CODIGO LIMIT 2"
                               << 102 << near("LIMIT");
        QTest::newRow("LIMIT after DESC")
            << insert + "SELECT CODIGO FROM CUENTAS ORDER BY CODIGO DESC LIMIT 2" << 102
            << near("LIMIT");
        // RETURNING is refused even after DEFAULT VALUES, with the leading insert present.
        QTest::newRow("RETURNING after DEFAULT VALUES")
            << insert + "INSERT INTO LOG DEFAULT VALUES RETURNING *" << 102 << near("RETURNING");
        QTest::newRow("GLOB") << insert + "SELECT CODIGO FROM CUENTAS WHERE CODIGO GLOB '1*'"
                              << 102 << near("GLOB");
        // The error points at GLOB, not NOT.
        QTest::newRow("NOT GLOB") << insert
                + "SELECT CODIGO FROM CUENTAS WHERE CODIGO NOT GLOB '1*'"
                                  << 102 << near("GLOB");
        QTest::newRow("RETURNING")
            << insert + "UPDATE CUENTAS SET NIVEL = 1 RETURNING *" << 102 << near("RETURNING");
        // The postfix ISNULL is refused, while the ISNULL() function still runs (see the last
        // row).
        QTest::newRow("postfix ISNULL")
            << insert + "SELECT CODIGO FROM CUENTAS WHERE DESCRIPCION ISNULL" << 102
            << near("ISNULL");
        QTest::newRow("NULLS FIRST")
            << insert + "SELECT CODIGO FROM CUENTAS ORDER BY DESCRIPCION NULLS FIRST" << 102
            << near("NULLS");
        // IS followed by a value is refused at the keyword IS, so the native error is 156.
        QTest::newRow("IS a value") << insert + "SELECT CODIGO FROM CUENTAS WHERE CODIGO IS '1'"
                                    << 156 << "Incorrect syntax near the keyword 'IS'.";
        QTest::newRow("PRAGMA") << "PRAGMA writable_schema = 1" << 102 << near("PRAGMA");
        QTest::newRow("VACUUM") << insert + ";VACUUM" << 102 << near("VACUUM");
        // SQL Server answers a collation it does not have with 448, not a syntax error.
        QTest::newRow("COLLATE NOCASE")
            << insert + "SELECT CODIGO FROM CUENTAS ORDER BY DESCRIPCION COLLATE NOCASE" << 448
            << "Invalid collation 'NOCASE'.";
        // A collation in a column definition gets 448 too.
        QTest::newRow("COLLATE in a column")
            << insert + "CREATE TABLE T_C (A varchar(5) COLLATE RTRIM)" << 448
            << "Invalid collation 'RTRIM'.";
        // What SQL Server reads as names runs.
        QTest::newRow("[limit] as a name")
            << "SELECT [limit] FROM (SELECT 1 AS [limit]) AS t" << 0 << "1";
        // GLOB is only an operator in SQLite; as an alias it runs.
        QTest::newRow("glob as an alias") << "SELECT 1 AS glob" << 0 << "1";
        QTest::newRow("an alias named as an engine's table")
            << "SELECT 1 AS sqlite_master, 2 AS dbstat" << 0 << "1|2";
        // Modern_Spanish_CI_AS is a SQL Server collation, so the query runs.
        QTest::newRow("the server's collation")
            << "SELECT TOP 1 CODIGO FROM CUENTAS ORDER BY DESCRIPCION COLLATE "
               "Modern_Spanish_CI_AS"
            << 0 << "1";
        // Both prefixes are dropped, so CUENTAS joins itself on its code: 6 rows.
        QTest::newRow("a user table, qualified")
            << "SELECT COUNT(*) FROM LOTES..CUENTAS c JOIN [LOTES].dbo.CUENTAS d ON d.CODIGO = "
               "c.CODIGO"
            << 0 << "6";
        QTest::newRow("IS NOT NULL and ISNULL()")
            << "SELECT COUNT(*) FROM CUENTAS WHERE ISNULL(DESCRIPCION, '') IS NOT NULL" << 0
            << "6";
    }

    void onlyTheServersObjectsAndSyntax()
    {
        QFETCH(QString, batch);
        QFETCH(int, number);
        QFETCH(QString, message);
        // When number is 0, message holds the rows the batch must return.
        if (number == 0) {
            QCOMPARE(run(batch), message);
            return;
        }
        const platform::VbError e = testsupport::raised([&] { cn->Execute(batch); });
        // 208 is reported as a missing table with SQLState 42S02; every other number is a syntax
        // error with 42000.
        QCOMPARE(e.Number, number == 208 ? adErrTableMissing : adErrSyntax);
        QCOMPARE(cn->errors().Item(0).NativeError, long(number));
        QCOMPARE(cn->errors().Item(0).SQLState, QString(number == 208 ? "42S02" : "42000"));
        QCOMPARE(e.Description, message);
        QCOMPARE(logCount(), QStringLiteral("0"));
    }

    // An alias holding "]" (a query mask's, written with "]]") names its column whole.
    void bracketInAnAlias()
    {
        // "]]" inside the brackets stands for one "]", and the "ó" must survive too.
        Recordset rs = cn->Execute(QString::fromUtf8(
            "SELECT CODIGO AS [Cód]]igo], NIVEL AS [n] FROM CUENTAS WHERE CODIGO = '11'"));
        QCOMPARE(rs.Fields(0).Name(), QString::fromUtf8("Cód]igo"));
        QCOMPARE(rs.Fields(0).Value().toString(), QStringLiteral("11"));
        QCOMPARE(rs.Fields(1).Name(), QStringLiteral("n"));
    }

    // A float past its range is SQL Server's overflow (8115), never infinity.
    void floatOverflowIsAnError()
    {
        // Each expression goes past float's range: by multiplying, by negation, by dividing by
        // 0.1, by adding across CUENTAS's six rows, and by adding through a variable.
        for (const char *sql :
             {"SELECT CAST(1e308 AS float) * 10", "SELECT -CAST(1e308 AS float) * 10",
              "SELECT CAST(1e308 AS float) / 0.1", "SELECT SUM(CAST(1e308 AS float)) FROM CUENTAS",
              "DECLARE @f float = 1e308; SELECT @f + @f"}) {
            const platform::VbError e =
                testsupport::raised([&] { cn->Execute(QString::fromLatin1(sql)); });
            QCOMPARE(cn->errors().Item(0).NativeError, 8115L);
            QCOMPARE(e.Description,
                     QStringLiteral("Arithmetic overflow error converting expression to data "
                                    "type float."));
        }
        // 1e307 × 10 is 1e308, still inside the range, and textOf prints it as "1e+308".
        QCOMPARE(run("SELECT CAST(1e307 AS float) * 10"), QStringLiteral("1e+308"));
    }

    // A #table belongs to the connection that made it and goes with it.
    void temporaryTablesBelongToTheirConnection()
    {
        // Executed through run(), so any error would show up as text.
        run("CREATE TABLE #t (a int); INSERT INTO #t VALUES (7)");
        QCOMPARE(run("SELECT a FROM #t"), QStringLiteral("7"));
        // A second connection to the same database, with its own temporary tables.
        std::unique_ptr<Connection> other = db->open("LOTES");
        other->Execute("CREATE TABLE #t (b varchar(5))"); // its own, of the same name
        // The other connection's #t has only the column b, so selecting a fails there as a syntax
        // error: it does not see cn's #t.
        QCOMPARE(testsupport::raised([&] { other->Execute("SELECT a FROM #t"); }).Number,
                 adErrSyntax);
        // Closing the connection drops its #t, and the reopened connection finds no such table
        // (208).
        cn->Close();
        cn = db->open("LOTES");
        QCOMPARE(testsupport::raised([&] { cn->Execute("SELECT a FROM #t"); }).Number,
                 adErrTableMissing);
        QCOMPARE(cn->errors().Item(0).NativeError, 208L);
    }

    // Each Execute is a batch of its own: SCOPE_IDENTITY() starts empty, @@IDENTITY and
    // @@ROWCOUNT hold for the session.
    void sessionValuesAcrossBatches()
    {
        // The new batch starts with no SCOPE_IDENTITY, but @@IDENTITY still holds 1 from the
        // insert before it.
        run("INSERT INTO LOG (TEXTO) VALUES ('a')");
        QCOMPARE(run("SELECT SCOPE_IDENTITY(), @@IDENTITY"), QStringLiteral("NULL|1"));
        // The three level-1 accounts are updated, and a later batch still reads the count.
        run("UPDATE CUENTAS SET SALDO = 2 WHERE NIVEL = 1");
        QCOMPARE(run("SELECT @@ROWCOUNT"), QStringLiteral("3"));
    }

    // An identity handed out is not handed out again: not after a rollback in another call,
    // nor after the connection closed with its transaction open.
    void identitiesAreNotHandedOutAgain()
    {
        // "a" takes 1 and is rolled back. "b" takes 2. "c" takes 3, but its transaction is still
        // open when the connection closes, so it is lost. "d" then takes 4, which leaves "2|b" and
        // "4|d".
        cn->BeginTrans();
        run("INSERT INTO LOG (TEXTO) VALUES ('a')");
        cn->RollbackTrans();
        run("INSERT INTO LOG (TEXTO) VALUES ('b')");
        cn->BeginTrans();
        run("INSERT INTO LOG (TEXTO) VALUES ('c')");
        cn->Close();
        cn = db->open("LOTES");
        run("INSERT INTO LOG (TEXTO) VALUES ('d')");
        QCOMPARE(run("SELECT ID, TEXTO FROM LOG ORDER BY ID"), QStringLiteral("2|b\n4|d"));
        // A statement that fails after inserting a row gives back none of its identities.
        testsupport::raised([&] {
            // The 30-character second row makes the statement fail after "e" took 5. That identity
            // is not given back, so "f" gets 6.
            cn->Execute("INSERT INTO LOG (TEXTO) VALUES ('e'), ('" + QString(30, u'x') + "')");
        });
        run("INSERT INTO LOG (TEXTO) VALUES ('f')");
        QCOMPARE(run("SELECT MAX(ID) FROM LOG"), QStringLiteral("6"));
    }

    // A batch whose later statements use a table it makes is translated with that table.
    void statementsAfterATableChangeSeeIt()
    {
        // The INSERT without a column list works only if T2, created earlier in the same batch, is
        // known to have an identity. The money column keeps 1.2346.
        QCOMPARE(run("CREATE TABLE T2 (ID int IDENTITY(1,1) PRIMARY KEY, M money)\n"
                     "INSERT INTO T2 VALUES (1.23456)\n"
                     "SELECT ID, CONVERT(varchar(20), M, 2) FROM T2"),
                 QStringLiteral("1|1.2346"));
        // #w's money type is known inside the loop too: each 2.00005 is kept as 2.0001, and the
        // sum is 4.0002.
        QCOMPARE(run("DECLARE @i int = 0\nCREATE TABLE #w (ID int IDENTITY(1,1) PRIMARY KEY, "
                     "M money)\nWHILE @i < 2 BEGIN INSERT INTO #w VALUES (2.00005); SET @i += 1 "
                     "END\nSELECT COUNT(*), CONVERT(varchar(20), SUM(M), 2) FROM #w"),
                 QStringLiteral("2|4.0002"));
    }

    // A loop that never ends stops at the command's time-out, as the server's client does.
    void endlessLoopTimesOut()
    {
        // A time-out of one second; the WHILE never ends by itself.
        cn->setCommandTimeout(1);
        const platform::VbError e = testsupport::raised(
            [&] { cn->Execute("DECLARE @i int = 0; WHILE 1 = 1 SET @i = @i + 1"); });
        // The time-out is reported as adErrTimeout, not as an error of the batch.
        QCOMPARE(e.Number, adErrTimeout);
    }
};

PLANOR_GUILESS_TEST_CLASS(TstTsqlBatches)
#include "tst_tsql_batches.moc"
