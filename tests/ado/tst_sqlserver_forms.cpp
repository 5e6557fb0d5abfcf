/*
 * Runs a table of T-SQL batches against CUENTAS, MOVS and LOG from the shared testsupport::kSchema
 * and compares each outcome as text: values joined by "|" and rows by line breaks, or "error
 * <native>" when the batch fails. cases builds the table, and forms_data and formsAsRecordset_data
 * both call it. So forms sends every batch through cn->Execute and formsAsRecordset sends it
 * through Recordset::Open with a forward-only, read-only cursor. textOf fixes how each value type
 * prints, and the expected strings are written against it. init builds a fresh FORMAS store before
 * each case, so the inserts of one case never reach another; truncateWithoutSequence opens a
 * database of its own.
 */
#include "EsquemaCuentasMovs.h"
#include "DbFixture.h"
#include "TestHelpers.h"
#include "TestRegistry.h"

#include "ado/Ado.h"

#include <QTest>

// Everyday SQL Server forms on the embedded engine: each gives SQL Server's documented
// answer, or SQL Server's own error where the engine cannot give it. Every case runs twice,
// as a command on the connection and opened as a recordset, the way the windows and
// reports reach the engine. The session is the embedded server's (Español) unless the
// batch sets another.

using namespace ado;

namespace {

using testsupport::kSchema;

// Datetimes print milliseconds only when these are not zero, so a midnight date reads 2024-02-29
// 00:00:00 while DATETIMEFROMPARTS with 123 ms reads 2024-03-05 14:07:09.123. Times always print
// milliseconds. Doubles print 17 significant digits, enough to tell any two doubles apart. Other
// types use QVariant::toString.
QString textOf(const QVariant &v)
{
    if (v.isNull())
        return QStringLiteral("NULL");
    switch (v.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime d = v.toDateTime();
        return d.toString(d.time().msec() ? QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")
                                          : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("HH:mm:ss.zzz"));
    case QMetaType::Double:
        return QString::number(v.toDouble(), 'g', 17);
    default:
        return v.toString();
    }
}

// The rows of a recordset: values joined by "|", rows by a line break.
QString rowsOf(Recordset &rs)
{
    QStringList rows;
    // A result that is not open gives "<no rows>". An open result with no rows gives an empty
    // string, which is what the HAVING case with no passing group expects.
    if (rs.State() != adStateOpen)
        return QStringLiteral("<no rows>");
    while (!rs.EOF_()) {
        QStringList values;
        // Every field of the row is printed, so an expected string lists the columns in SELECT
        // order, for example "11|Caja" after two columns are dropped.
        for (int c = 0; c < rs.fieldCount(); ++c)
            values << textOf(rs.Fields(c).Value());
        rows << values.join(u'|');
        rs.MoveNext();
    }
    return rows.join(u'\n');
}

} // namespace

class TstSqlServerForms : public QObject, testsupport::DbFixture {
    Q_OBJECT

    // The text's last rows, or its error as "error <native>".
    QString run(const QString &batch, bool asRecordset)
    {
        try {
            // Only the record set handed back for the batch is read. In the identity case, the
            // COUNT/MIN/MAX select comes earlier and the expected text is just the final select's
            // 7.
            if (!asRecordset) {
                Recordset rs = cn->Execute(batch);
                return rowsOf(rs);
            }
            Recordset rs;
            rs.Open(batch, *cn, adOpenForwardOnly, adLockReadOnly);
            return rowsOf(rs);
        } catch (const platform::VbError &) {
            // Only the first error's native number is reported, or 0 if the connection holds none.
            // Rows produced before the failure are dropped, so a batch that selects and then fails
            // reads as its error alone, as in the THROW-in-IF case.
            const long native = cn->errors().Count() ? cn->errors().Item(0).NativeError : 0;
            return QStringLiteral("error %1").arg(native);
        }
    }

    // One table of cases drives both paths (forms and formsAsRecordset).
    static void cases()
    {
        // Each row's expected text is either the rows as rowsOf prints them or "error " followed
        // by SQL Server's native number.
        QTest::addColumn<QString>("batch");
        QTest::addColumn<QString>("expected");

        // TRY_CAST and TRY_CONVERT to the integer types: NULL where CAST fails.
        QTest::newRow("TRY_CAST to the integer types")
            << "SELECT TRY_CAST('12' AS smallint), TRY_CAST('40000' AS smallint), "
               "TRY_CAST('2147483648' AS int), TRY_CAST('9223372036854775807' AS bigint), "
               "TRY_CAST('x' AS bigint), TRY_CAST(300 AS tinyint)"
            << "12|NULL|NULL|9223372036854775807|NULL|NULL";
        // 12.7 and -2.5 are numeric and are cut toward zero, while money 2.5 rounds to 3. The text
        // '12.5' is not an int, so TRY_CAST gives NULL.
        QTest::newRow("TRY_CAST of numbers to int")
            << "SELECT TRY_CAST(12.7 AS int), TRY_CAST(-2.5 AS smallint), "
               "TRY_CONVERT(int, CAST(2.5 AS money)), TRY_CAST('12.5' AS int), "
               "TRY_CAST(IMPORTE AS bigint) FROM MOVS WHERE ID = 2"
            << "12|-2|3|NULL|51";

        // IIF and CHOOSE (learn.microsoft.com/sql/t-sql/functions/logical-functions-iif,
        // logical-functions-choose): an index out of range or NULL gives NULL.
        QTest::newRow("IIF")
            << "SELECT IIF(2 > 1, 'si', 'no'), IIF(NULL > 1, 'si', 'no'), "
               "IIF(NIVEL = 1, 'titulo', 'cuenta'), IIF(SALDO = 0, 1, 2) * 10 FROM CUENTAS "
               "WHERE CODIGO = '11'"
            << "si|no|cuenta|10";
        // 4 and 0 fall outside three choices, giving NULL. 1.9 is cut to index 1, giving x.
        // Account 11 has NIVEL 2, giving dos.
        QTest::newRow("CHOOSE")
            << "SELECT CHOOSE(2, 'a', 'b', 'c'), CHOOSE(4, 'a', 'b', 'c'), CHOOSE(0, 'a'), "
               "CHOOSE(NULL, 'a'), CHOOSE(NIVEL, 'uno', 'dos'), CHOOSE(1.9, 'x', 'y') "
               "FROM CUENTAS WHERE CODIGO = '11'"
            << "b|NULL|NULL|NULL|dos|x";
        // CUENTAS has six accounts spread over two NIVEL values.
        QTest::newRow("COUNT_BIG") << "SELECT COUNT_BIG(*), COUNT_BIG(DISTINCT NIVEL) FROM CUENTAS"
                                   << "6|2";
        // The session starts in Español, whose first weekday is 1. SET LANGUAGE us_english sets it
        // to 7, and SET DATEFIRST then overrides it to 3.
        QTest::newRow("@@DATEFIRST of Español, us_english and SET DATEFIRST")
            << "DECLARE @a int = @@DATEFIRST; SET LANGUAGE us_english; DECLARE @b int = "
               "@@DATEFIRST; SET DATEFIRST 3; SELECT @a, @b, @@DATEFIRST"
            << "1|7|3";

        // OFFSET … FETCH
        // (learn.microsoft.com/sql/t-sql/queries/select-order-by-clause-transact-sql).
        QTest::newRow("OFFSET FETCH")
            << "SELECT CODIGO FROM CUENTAS ORDER BY CODIGO OFFSET 1 ROWS FETCH NEXT 2 ROWS ONLY"
            << "11\n12";
        // The codes are text, so they sort as 1, 11, 12, 2, 21, 3; skipping four leaves 21 and 3.
        QTest::newRow("OFFSET alone") << "SELECT CODIGO FROM CUENTAS ORDER BY CODIGO OFFSET 4 ROWS"
                                      << "21\n3";
        QTest::newRow("OFFSET 0 ROW FETCH FIRST 1 ROW")
            << "SELECT CODIGO FROM CUENTAS ORDER BY CODIGO DESC OFFSET 0 ROW FETCH FIRST 1 ROW "
               "ONLY"
            << "3";
        // Page 2 with 2 rows per page skips (2 - 1) * 2 = 2 codes, 1 and 11, and then takes 12 and
        // 2.
        QTest::newRow("OFFSET FETCH with variables")
            << "DECLARE @pagina int = 2, @filas int = 2; SELECT CODIGO FROM CUENTAS ORDER BY "
               "CODIGO OFFSET (@pagina - 1) * @filas ROWS FETCH NEXT @filas ROWS ONLY"
            << "12\n2";
        // Six codes minus the two skipped leaves 4 rows in the derived table.
        QTest::newRow("OFFSET in a derived table")
            << "SELECT COUNT(*) FROM (SELECT CODIGO FROM CUENTAS ORDER BY CODIGO OFFSET 2 ROWS) x"
            << "4";
        QTest::newRow("OFFSET FETCH in a view")
            << "CREATE VIEW V_PRIMERAS AS SELECT CODIGO FROM CUENTAS ORDER BY CODIGO OFFSET 0 "
               "ROWS FETCH NEXT 2 ROWS ONLY\nGO\nSELECT CODIGO FROM V_PRIMERAS ORDER BY CODIGO"
            << "1\n11";
        // A negative offset, a fetch of zero rows, and TOP combined with OFFSET each have their
        // own SQL Server error: 10742, 10744 and 10741.
        QTest::newRow("negative OFFSET")
            << "DECLARE @n int = -1; SELECT CODIGO FROM CUENTAS ORDER BY CODIGO OFFSET @n ROWS"
            << "error 10742";
        QTest::newRow("FETCH of no rows")
            << "SELECT CODIGO FROM CUENTAS ORDER BY CODIGO OFFSET 0 ROWS FETCH NEXT 0 ROWS ONLY"
            << "error 10744";
        QTest::newRow("TOP with OFFSET")
            << "SELECT TOP 2 CODIGO FROM CUENTAS ORDER BY CODIGO OFFSET 1 ROWS"
            << "error 10741";

        // TRY … CATCH (learn.microsoft.com/sql/t-sql/language-elements/try-catch-transact-sql):
        // an error in TRY goes to CATCH; the statement that failed left nothing behind.
        QTest::newRow("TRY CATCH with ERROR_NUMBER and ERROR_MESSAGE")
            << "BEGIN TRY SELECT 1 / 0 END TRY BEGIN CATCH SELECT ERROR_NUMBER(), "
               "ERROR_MESSAGE() END CATCH"
            << "8134|Divide by zero error encountered.";
        QTest::newRow("TRY without an error skips CATCH")
            << "BEGIN TRY INSERT INTO LOG (TEXTO) VALUES ('a') END TRY BEGIN CATCH INSERT INTO "
               "LOG (TEXTO) VALUES ('catch') END CATCH; SELECT TEXTO FROM LOG"
            << "a";
        // The second insert repeats account '1' and fails with 2627. So 'b' is never written, and
        // CATCH logs the number after 'a'.
        QTest::newRow("TRY stops at the failing statement")
            << "BEGIN TRY\n INSERT INTO LOG (TEXTO) VALUES ('a')\n INSERT INTO CUENTAS (CODIGO) "
               "VALUES ('1')\n INSERT INTO LOG (TEXTO) VALUES ('b')\nEND TRY\nBEGIN CATCH\n "
               "INSERT INTO LOG (TEXTO) VALUES (CAST(ERROR_NUMBER() AS varchar(10)))\nEND CATCH\n"
               "SELECT TEXTO FROM LOG ORDER BY ID"
            << "a\n2627";
        QTest::newRow("empty CATCH")
            << "BEGIN TRY SELECT CAST('x' AS int) END TRY BEGIN CATCH END CATCH SELECT 'sigue'"
            << "sigue";
        // @i runs from 1 to 4. The divisions give 10 / -1 = -10, then a division by zero that logs
        // 'error', then 10 / 1 = 10 and 10 / 2 = 5.
        QTest::newRow("TRY CATCH inside WHILE")
            << "DECLARE @i int = 0; WHILE @i < 4 BEGIN SET @i += 1; BEGIN TRY INSERT INTO LOG "
               "(TEXTO) VALUES (CAST(10 / (@i - 2) AS varchar(5))) END TRY BEGIN CATCH INSERT "
               "INTO LOG (TEXTO) VALUES ('error') END CATCH END; SELECT TEXTO FROM LOG ORDER BY ID"
            << "-10\nerror\n10\n5";
        // The inner CATCH logs 'dentro' and then fails converting 'x' with 245. That error goes to
        // the outer CATCH, which logs 245.
        QTest::newRow("nested TRY")
            << "BEGIN TRY BEGIN TRY SELECT 1 / 0 END TRY BEGIN CATCH INSERT INTO LOG (TEXTO) "
               "VALUES ('dentro'); SELECT CAST('x' AS int) END CATCH END TRY BEGIN CATCH "
               "INSERT INTO LOG (TEXTO) VALUES (CAST(ERROR_NUMBER() AS varchar(10))) END CATCH; "
               "SELECT TEXTO FROM LOG ORDER BY ID"
            << "dentro\n245";
        QTest::newRow("ERROR_NUMBER outside CATCH")
            << "BEGIN TRY SELECT 1 / 0 END TRY BEGIN CATCH END CATCH SELECT ERROR_NUMBER()"
            << "NULL";
        QTest::newRow("error in CATCH reaches the caller")
            << "BEGIN TRY SELECT 1 / 0 END TRY BEGIN CATCH SELECT CAST('x' AS int) END CATCH"
            << "error 245";
        // The first SET reads the caught 8134. That SET succeeds, so the second SET reads 0.
        QTest::newRow("@@ERROR in CATCH, then after a statement")
            << "DECLARE @a int, @b int; BEGIN TRY SELECT 1 / 0 END TRY BEGIN CATCH SET @a = "
               "@@ERROR; SET @b = @@ERROR END CATCH SELECT @a, @b"
            << "8134|0";
        // A TRY block with no CATCH after it is a syntax error, 156, and nothing in the batch
        // runs.
        QTest::newRow("TRY without CATCH") << "BEGIN TRY SELECT 1 END TRY SELECT 2"
                                           << "error 156";

        // THROW (learn.microsoft.com/sql/t-sql/language-elements/throw-transact-sql): the
        // program's own error ends the batch, or goes to CATCH; THROW alone in CATCH raises
        // the caught error again; numbers start at 50000.
        QTest::newRow("THROW ends the batch")
            << "INSERT INTO LOG (TEXTO) VALUES ('a'); THROW 51000, N'propio', 1; "
               "INSERT INTO LOG (TEXTO) VALUES ('b')"
            << "error 51000";
        QTest::newRow("THROW caught")
            << "DECLARE @m nvarchar(20) = N'propio'; BEGIN TRY INSERT INTO LOG (TEXTO) VALUES "
               "('a'); THROW 51000, @m, 1; END TRY BEGIN CATCH SELECT ERROR_NUMBER(), "
               "ERROR_MESSAGE() END CATCH"
            << "51000|propio";
        QTest::newRow("THROW again in CATCH")
            << "BEGIN TRY SELECT 1 / 0 END TRY BEGIN CATCH INSERT INTO LOG (TEXTO) VALUES "
               "('visto'); THROW; END CATCH"
            << "error 8134";
        // The first check finds account 11 described as Caja, so it does not throw and 'sigue' is
        // selected. The second check finds no 'Otra', so it throws 51051, and that error replaces
        // the earlier row.
        QTest::newRow("THROW as the statement of an IF")
            << "IF NOT EXISTS (SELECT 1 FROM CUENTAS WITH (UPDLOCK, HOLDLOCK) WHERE CODIGO = "
               "'11' AND DESCRIPCION = 'Caja') THROW 51052, N'no cambió', 1; SELECT 'sigue'\n"
               "IF NOT EXISTS (SELECT 1 FROM CUENTAS WITH (UPDLOCK, HOLDLOCK) WHERE CODIGO = "
               "'11' AND DESCRIPCION = 'Otra') THROW 51051, N'cambió', 1; SELECT 'no llega'"
            << "error 51051";
        // THROW accepts only numbers from 50000 up; 8134 gives 35100 instead.
        QTest::newRow("THROW of a number below 50000") << "THROW 8134, 'x', 1"
                                                       << "error 35100";
        QTest::newRow("THROW alone outside CATCH") << "SELECT 1; THROW"
                                                   << "error 10704";

        // DATEFROMPARTS, DATETIMEFROMPARTS: NULL for a NULL argument, 289 for a value the
        // type cannot hold.
        QTest::newRow("DATEFROMPARTS")
            << "SELECT DATEFROMPARTS(2024, 2, 29), DATEFROMPARTS(2024, NULL, 1), "
               "DATEFROMPARTS(1, 1, 1), DATEADD(day, 1, DATEFROMPARTS(2024, 2, 28))"
            << "2024-02-29 00:00:00|NULL|0001-01-01 00:00:00|2024-02-29 00:00:00";
        // Three MOVS rows are dated on or after 2024-02-01.
        QTest::newRow("DATEFROMPARTS compared with a column")
            << "SELECT COUNT(*) FROM MOVS WHERE FECHA >= DATEFROMPARTS(2024, 2, 1)"
            << "3";
        // 2023 is not a leap year, so February 29 does not exist.
        QTest::newRow("DATEFROMPARTS of no date") << "SELECT DATEFROMPARTS(2023, 2, 29)"
                                                  << "error 289";
        QTest::newRow("DATETIMEFROMPARTS")
            << "SELECT DATETIMEFROMPARTS(2024, 3, 5, 14, 7, 9, 123), "
               "DATETIMEFROMPARTS(2024, 3, 5, 0, 0, 0, NULL)"
            << "2024-03-05 14:07:09.123|NULL";
        // datetime begins in 1753, so the year 1700 cannot be held.
        QTest::newRow("DATETIMEFROMPARTS before 1753")
            << "SELECT DATETIMEFROMPARTS(1700, 1, 1, 0, 0, 0, 0)"
            << "error 289";

        // DATENAME in the session's language (month and day names of sys.syslanguages).
        QTest::newRow("DATENAME in us_english")
            << "SET LANGUAGE us_english; SELECT DATENAME(month, '20240317'), DATENAME(weekday, "
               "'20240317'), DATENAME(year, '20240317'), DATENAME(dayofyear, '20240317'), "
               "DATENAME(dw, FECHA), DATENAME(mm, FECHA) FROM MOVS WHERE ID = 1"
            << "March|Sunday|2024|77|Friday|January";
        // The Español session gives month and day names capitalised as its language table holds
        // them.
        QTest::newRow("DATENAME in Español")
            << "SELECT DATENAME(month, '20240317'), DATENAME(weekday, '20240317'), "
               "DATENAME(day, '20240317')"
            << "Marzo|Domingo|17";

        // CONVERT of a date to text with styles 100 (0), 102 and 109
        // (learn.microsoft.com/sql/t-sql/functions/cast-and-convert-transact-sql).
        QTest::newRow("CONVERT styles 100, 0, 102, 109")
            << "SET LANGUAGE us_english; DECLARE @d datetime = '2024-03-05T14:07:09.123'; "
               "SELECT CONVERT(varchar(30), @d, 100), CONVERT(varchar(30), @d, 0), "
               "CONVERT(varchar(30), @d, 102), CONVERT(varchar(30), @d, 109), "
               "CONVERT(varchar(30), CAST('2024-12-25T00:30:00' AS datetime), 100)"
            << "Mar  5 2024  2:07PM|Mar  5 2024  2:07PM|2024.03.05|Mar  5 2024  2:07:09:123PM|"
               "Dec 25 2024 12:30AM";
        // The month's short name is the session language's (sys.syslanguages.shortmonths).
        QTest::newRow("CONVERT style 100 in Español")
            << "SELECT CONVERT(varchar(30), FECHA, 100) FROM MOVS WHERE ID = 1"
            << "Ene  5 2024 12:00AM";

        // HAVING without GROUP BY: the whole table is one group.
        QTest::newRow("HAVING without GROUP BY")
            << "SELECT COUNT(*) FROM CUENTAS HAVING COUNT(*) > 5"
            << "6";
        // COUNT is 6, which fails the HAVING condition, so the single group is dropped and no row
        // at all is returned.
        QTest::newRow("HAVING without GROUP BY, no group passes")
            << "SELECT COUNT(*) FROM CUENTAS HAVING COUNT(*) > 10"
            << "";

        // ALTER TABLE … ADD and DROP COLUMN.
        QTest::newRow("ALTER TABLE ADD")
            << "INSERT INTO LOG (TEXTO) VALUES ('a')\nGO\nALTER TABLE LOG ADD NOTA varchar(3) "
               "NULL, CANT int NOT NULL DEFAULT 0\nGO\nINSERT INTO LOG (TEXTO, NOTA) VALUES "
               "('b', 'n'); SELECT TEXTO, NOTA, CANT FROM LOG ORDER BY ID"
            << "a|NULL|0\nb|n|0";
        // The new column keeps its declared width: 'abcd' does not fit varchar(3) and fails with
        // 8152.
        QTest::newRow("ALTER TABLE ADD keeps the width")
            << "ALTER TABLE LOG ADD NOTA varchar(3) NULL\nGO\nINSERT INTO LOG (NOTA) VALUES "
               "('abcd')"
            << "error 8152";
        // The six existing rows are numbered 1 to 6 when the column is added, so the next insert
        // gets 7.
        QTest::newRow("ALTER TABLE ADD an identity column")
            << "ALTER TABLE CUENTAS ADD NUM int IDENTITY(1,1) NOT NULL\nGO\nSELECT "
               "COUNT(DISTINCT NUM), MIN(NUM), MAX(NUM) FROM CUENTAS; INSERT INTO CUENTAS "
               "(CODIGO) VALUES ('4'); SELECT NUM FROM CUENTAS WHERE CODIGO = '4'"
            << "7";
        QTest::newRow("ALTER TABLE ADD an identity column numbers the rows")
            << "ALTER TABLE CUENTAS ADD NUM int IDENTITY(1,1) NOT NULL\nGO\nSELECT "
               "COUNT(DISTINCT NUM), MIN(NUM), MAX(NUM) FROM CUENTAS"
            << "6|1|6";
        // Both columns go in one statement, leaving CODIGO and DESCRIPCION.
        QTest::newRow("ALTER TABLE DROP COLUMN")
            << "ALTER TABLE CUENTAS DROP COLUMN SALDO, NIVEL\nGO\nSELECT * FROM CUENTAS WHERE "
               "CODIGO = '11'"
            << "11|Caja";
        // Dropping DESCRIPCION also drops its width check, so the insert succeeds and the count
        // reaches 7.
        QTest::newRow("ALTER TABLE DROP COLUMN of a width-checked column")
            << "ALTER TABLE CUENTAS DROP COLUMN DESCRIPCION\nGO\nINSERT INTO CUENTAS (CODIGO) "
               "VALUES ('5'); SELECT COUNT(*) FROM CUENTAS"
            << "7";
        // Dropping a column that does not exist fails with 4924.
        QTest::newRow("ALTER TABLE DROP COLUMN that does not exist")
            << "ALTER TABLE CUENTAS DROP COLUMN NADA"
            << "error 4924";

        // TRUNCATE TABLE starts an identity that is not the key again.
        QTest::newRow("TRUNCATE TABLE, identity not the key")
            << "CREATE TABLE T_ID (N int IDENTITY(1,1) NOT NULL, X varchar(5) NULL)\nGO\n"
               "INSERT INTO T_ID (X) VALUES ('a'), ('b'); TRUNCATE TABLE T_ID; INSERT INTO "
               "T_ID (X) VALUES ('c'); SELECT N, X FROM T_ID"
            << "1|c";
        // A temporary table's identity also starts again at 1 after TRUNCATE.
        QTest::newRow("TRUNCATE TABLE of a temporary table with identity")
            << "CREATE TABLE #t (N int IDENTITY(1,1), X int); INSERT INTO #t (X) VALUES (4); "
               "TRUNCATE TABLE #t; INSERT INTO #t (X) VALUES (5); SELECT N, X FROM #t"
            << "1|5";

        // CREATE TABLE with a comma after the last column; dec(p, s) is decimal(p, s).
        QTest::newRow("CREATE TABLE with a trailing comma")
            << "CREATE TABLE T2 (A int, B varchar(5),)\nGO\nINSERT INTO T2 VALUES (1, 'x'); "
               "SELECT A, B FROM T2"
            << "1|x";
        // 1.235 stored in dec(5,2) rounds to 1.24. 2.5 times 2 keeps the one decimal of dec(4,1),
        // giving 5.0.
        QTest::newRow("dec(p, s)")
            << "CREATE TABLE T3 (A dec(5, 2))\nGO\nINSERT INTO T3 VALUES (1.235); SELECT "
               "CONVERT(varchar(10), A), CONVERT(varchar(10), CAST(2.5 AS dec(4, 1)) * 2) FROM T3"
            << "1.24|5.0";

        // UPDATE alias SET … FROM table AS alias: the columns are the one table's.
        QTest::newRow("UPDATE alias FROM table AS alias")
            << "UPDATE t1 SET NIVEL = NIVEL + 1 FROM CUENTAS AS t1 WHERE CODIGO = '1'; "
               "SELECT NIVEL FROM CUENTAS WHERE CODIGO = '1'"
            << "2";
        // SALDO and CODIGO are named without an alias, and both must resolve to CUENTAS. Movement
        // 1 adds its 100.00 to account 11.
        QTest::newRow("UPDATE alias FROM a join, columns named alone")
            << "UPDATE c SET SALDO = SALDO + m.IMPORTE FROM CUENTAS c JOIN MOVS m ON m.CUENTA = "
               "CODIGO WHERE m.ID = 1; SELECT CODIGO, CONVERT(varchar(20), SALDO) FROM CUENTAS "
               "WHERE SALDO <> 0"
            << "11|100.00";

        // Dates before 1753 are date values: EOMONTH and DATEPART read a text as date or
        // datetime2 (learn.microsoft.com/sql/t-sql/functions/datepart-transact-sql).
        QTest::newRow("EOMONTH before 1753")
            << "SELECT EOMONTH('0001-01-15'), EOMONTH('9999-12-01')"
            << "0001-01-31 00:00:00|9999-12-31 00:00:00";
        // The year 1 is not a leap year, so December 31 is day 365. Milliseconds are cut from
        // .999999 to 999.
        QTest::newRow("DATEPART before 1753 and with seven decimals")
            << "SET LANGUAGE us_english; SELECT DATEPART(year, '0001-01-31'), DATEPART(dayofyear, "
               "'0001-12-31'), DATEPART(ss, '12-31-9999 23:59:59.999999'), DATEPART(ms, "
               "'12-31-9999 23:59:59.999999')"
            << "1|365|59|999";

        // microsecond and nanosecond (the DATEPART page's own examples); DATEDIFF beyond an
        // int raises 535.
        QTest::newRow("DATEPART microsecond and nanosecond")
            << "SELECT DATEPART(microsecond, '00:00:01.1234567'), DATEPART(nanosecond, "
               "'00:00:01.1234567'), DATEPART(mcs, FECHA), DATEPART(ns, '2024-01-01 10:00:00.5')"
               " FROM MOVS WHERE ID = 1"
            << "123456|123456700|0|500000000";
        // One second is 1000000 microseconds, 1.5 seconds is 1500000000 nanoseconds, and 3 ms is
        // 3000 microseconds.
        QTest::newRow("DATEDIFF microsecond and nanosecond")
            << "SELECT DATEDIFF(microsecond, '2024-01-01', '2024-01-01 00:00:01'), "
               "DATEDIFF(ns, '2024-01-01', '2024-01-01 00:00:01.5'), DATEDIFF(mcs, FECHA, "
               "DATEADD(ms, 3, FECHA)) FROM MOVS WHERE ID = 1"
            << "1000000|1500000000|3000";
        // Three seconds are 3000000000 nanoseconds, beyond the int maximum of 2147483647.
        QTest::newRow("DATEDIFF nanosecond beyond an int")
            << "SELECT DATEDIFF(nanosecond, '2024-01-01', '2024-01-01 00:00:03')"
            << "error 535";
        // From a MOVS date in 2024 to the end of that year is trillions of microseconds, beyond an
        // int.
        QTest::newRow("DATEDIFF microsecond beyond an int")
            << "SELECT DATEDIFF(microsecond, FECHA, '2024-12-31') FROM MOVS"
            << "error 535";
        // datetime cannot take microsecond steps, so DATEADD fails with 9810.
        QTest::newRow("DATEADD microsecond to a datetime")
            << "SELECT DATEADD(microsecond, 1, FECHA) FROM MOVS"
            << "error 9810";

        // time(n): converted to text with n decimals, 7 unless given, rounded.
        QTest::newRow("time")
            << "DECLARE @t time = '23:59:30'; SELECT CONVERT(varchar(20), CAST('10:15:30.5' AS "
               "time)), DATEPART(hour, @t), DATEPART(minute, @t), CONVERT(varchar(8), @t)"
            << "10:15:30.5000000|23|59|23:59:30";
        // time(0) rounds 30.5 seconds up to 31. time(3) keeps .123 of .1234567. A date with no
        // time gives midnight with one decimal.
        QTest::newRow("time of other scales, and of a date")
            << "SELECT CONVERT(varchar(20), CAST('10:15:30.5' AS time(0))), CONVERT(varchar(20), "
               "CAST('4:05:01.1234567' AS time(3))), CONVERT(varchar(20), CAST(FECHA AS time(1)))"
               " FROM MOVS WHERE ID = 1"
            << "10:15:31|04:05:01.123|00:00:00.0";
        // An int cannot be converted to time, which gives 529.
        QTest::newRow("time of a number") << "SELECT CAST(1 AS time)"
                                          << "error 529";
    }

private slots:
    // Every test function starts from a new FORMAS store built from the shared schema.
    void init() { setUpDb("FORMAS", {QString::fromUtf8(kSchema)}); }

    void cleanup() { tearDown(); }

    // Both data functions fill the same table, so every batch runs once as a command and once as a
    // record set.
    void forms_data() { cases(); }

    void forms()
    {
        QFETCH(QString, batch);
        QFETCH(QString, expected);
        QCOMPARE(run(batch, false), expected);
    }

    void formsAsRecordset_data() { cases(); }

    void formsAsRecordset()
    {
        QFETCH(QString, batch);
        QFETCH(QString, expected);
        QCOMPARE(run(batch, true), expected);
    }

    // In a database whose only identity is one a trigger fills, SQLite keeps no sequence:
    // TRUNCATE TABLE still empties the table and starts the identity again.
    void truncateWithoutSequence_data()
    {
        // The truncation check runs along both paths, as the shared cases do.
        QTest::addColumn<bool>("asRecordset");
        QTest::newRow("command") << false;
        QTest::newRow("recordset") << true;
    }

    void truncateWithoutSequence()
    {
        QFETCH(bool, asRecordset);
        // Creates a separate database, SINSECUENCIA, holding only T_ID, and points cn at it, so
        // this case never touches the FORMAS store. After TRUNCATE, row 'c' must get N = 1.
        db->create("SINSECUENCIA",
                   {"CREATE TABLE T_ID (N int IDENTITY(1,1) NOT NULL, X varchar(5) NULL)"});
        cn = db->open("SINSECUENCIA");
        QCOMPARE(run("INSERT INTO T_ID (X) VALUES ('a'), ('b'); TRUNCATE TABLE T_ID; INSERT INTO "
                     "T_ID (X) VALUES ('c'); SELECT N, X FROM T_ID",
                     asRecordset),
                 QStringLiteral("1|c"));
    }
};

PLANOR_GUILESS_TEST_CLASS(TstSqlServerForms)
#include "tst_sqlserver_forms.moc"
