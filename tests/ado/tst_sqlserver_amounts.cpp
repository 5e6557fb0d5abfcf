/*
 * Checks money, smallmoney and numeric values on the embedded engine through the ADO layer against
 * SQL Server's results. init builds a fresh MONTOS store from kSchema before every test function
 * and cleanup removes it, so no rows carry over between cases. Data-driven cases supply SQL and
 * the expected text; fillRows loads the shared kRows set when a case needs rows, and column turns
 * the first column of a result into one comma-joined string for QCOMPARE. Error cases go through
 * nativeOf, which reads SQL Server's native number from the connection's errors. One test skips
 * ADO and asks SQLite directly for the query plan of the translated SQL.
 */
#include "DbFixture.h"
#include "TestHelpers.h"
#include "TestRegistry.h"

#include "ado/Ado.h"
#include "ado/EmbeddedStore.h"
#include "ado/SqliteFunctions.h"
#include "ado/SqliteTranslator.h"
#include "platform/Amounts.h"

#include <QTest>

#include <sqlite3.h>

// Amounts on the embedded engine as SQL Server stores and computes them, each case with SQL
// Server's documented result: money an exact 8-byte count of ten-thousandths
// (-922,337,203,685,477.5808 to 922,337,203,685,477.5807), smallmoney 4 bytes, numeric and
// decimal exact to their declared precision (up to 38 digits); a value beyond its type is
// error 8115, SUM of a text 8117; money to int rounds, numeric to int cuts. The record set
// hands them out without loss.

using namespace ado;

namespace {

// Three batches split by GO lines. MONTOS has one column per amount type, plus int, float and text
// columns for mixed comparisons and the text-sum error. IX_MONTOS_M is the index that
// indexesServeAmounts expects to see in the plan. CLAVES has a money primary key and a numeric
// UNIQUE column, which keysOnAmounts uses to test collisions across scales.
const char *const kSchema = R"(CREATE TABLE MONTOS (Id int NOT NULL PRIMARY KEY, M money NULL,
    SM smallmoney NULL, N2 numeric(18,2) NULL, N10 numeric(30,10) NULL, N72 numeric(7,2) NULL,
    I int NULL, F float NULL, T varchar(20) NULL)
GO
CREATE INDEX IX_MONTOS_M ON MONTOS (M)
GO
CREATE TABLE CLAVES (M money NOT NULL PRIMARY KEY, N numeric(9,2) NULL UNIQUE)
)";

// Rows of MONTOS for the comparisons: Id, M, N2, I, F.
const char *const kRows[] = {
    "1, -922337203685477.5808, -5, -5, -5",
    "2, -2.5, -2.5, -3, -2.5",
    "3, 0, 0, 0, 0",
    "4, 0.0001, 0.01, 0, 0.0001",
    "5, 1.5, 1.50, 1, 1.5",
    "6, 2, 2, 2, 2",
    "7, 9876543210987.6543, 9876543210987.65, 9, 9876543210987.6543",
    "8, 922337203685477.5807, 922337203685477.58, 10, 1e15",
};

} // namespace

// Inherits the fixture privately and uses its cn connection, setUpDb and tearDown; every helper
// below works on cn.
class TstSqlServerAmounts : public QObject, testsupport::DbFixture {
    Q_OBJECT

    // The first column of every row, as exact text ("NULL" for null).
    QString column(const QString &sql)
    {
        // Field 0 of each row is converted with platform::exactText when that gives a value,
        // otherwise with QVariant::toString. The texts are joined by commas with no spaces, so a
        // query with no rows gives an empty string and "5,7" means two rows.
        Recordset rs = cn->Execute(sql);
        QStringList out;
        for (; !rs.EOF_(); rs.MoveNext()) {
            const QVariant v = rs.Fields(0).Value();
            out << (v.isNull() ? QStringLiteral("NULL")
                               : platform::exactText(v).value_or(v.toString()));
        }
        return out.join(u',');
    }

    void fillRows()
    {
        for (const char *row : kRows)
            cn->Execute(QStringLiteral("INSERT INTO MONTOS (Id, M, N2, I, F) VALUES (%1)")
                            .arg(QLatin1String(row)));
    }

    long nativeOf(const QString &sql)
    {
        // Runs the SQL through column, so an error raised either while executing or while reading
        // rows is caught by testsupport::raised. The result is 0 when the caught error's Number is
        // 0 or the connection holds no errors; otherwise it is the NativeError of the connection's
        // first error, such as 8115 or 2627.
        const platform::VbError e = testsupport::raised([&] { column(sql); });
        return e.Number == 0 || cn->errors().Count() == 0 ? 0 : cn->errors().Item(0).NativeError;
    }

private slots:
    // Each test function starts from a new MONTOS store built from kSchema, with no rows until the
    // case inserts some.
    void init() { setUpDb("MONTOS", {QString::fromUtf8(kSchema)}); }

    void cleanup() { tearDown(); }

    // Each value written to its column reads back as SQL Server's CONVERT(varchar) gives it,
    // and the record set's value names the same number.
    void valuesReadBackExactly_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("expected");
        QTest::newRow("money of 17 digits") << "M"
                                            << "9876543210987.6543"
                                            << "9876543210987.6543";
        QTest::newRow("money's largest") << "M"
                                         << "922337203685477.5807"
                                         << "922337203685477.5807";
        QTest::newRow("money's smallest") << "M"
                                          << "-922337203685477.5808"
                                          << "-922337203685477.5808";
        // 10.12345 has a fifth decimal, and money keeps four, so the stored value rounds to
        // 10.1235.
        QTest::newRow("money rounded on write") << "M"
                                                << "10.12345"
                                                << "10.1235";
        // An int written to money reads back with money's four decimals under style 2: 5 becomes
        // 5.0000.
        QTest::newRow("money from int") << "M"
                                        << "5"
                                        << "5.0000";
        QTest::newRow("money from text") << "M"
                                         << "'12.5'"
                                         << "12.5000";
        QTest::newRow("smallmoney's largest") << "SM"
                                              << "214748.3647"
                                              << "214748.3647";
        QTest::newRow("numeric(18,2) of 18 digits") << "N2"
                                                    << "1234567890123456.78"
                                                    << "1234567890123456.78";
        // -0.125 rounds half away from zero at two decimals, giving -0.13, not -0.12.
        QTest::newRow("numeric(18,2) rounded") << "N2"
                                               << "-0.125"
                                               << "-0.13";
        // Thirty digits with ten decimals, far beyond a double's precision, must survive
        // unchanged.
        QTest::newRow("numeric(30,10)") << "N10"
                                        << "12345678901234567890.1234567891"
                                        << "12345678901234567890.1234567891";
        QTest::newRow("numeric(30,10) small") << "N10"
                                              << "0.0000000001"
                                              << "0.0000000001";
    }

    void valuesReadBackExactly()
    {
        QFETCH(QString, column);
        QFETCH(QString, written);
        QFETCH(QString, expected);
        cn->Execute(
            QStringLiteral("INSERT INTO MONTOS (Id, %1) VALUES (1, %2)").arg(column, written));
        // Among these columns only M and SM contain the letter M, and both are money types. They
        // get CONVERT style 2, which prints four decimals. The numeric columns convert with their
        // own scale and take no style.
        const QString style = column.contains(u'M') ? QStringLiteral(", 2") : QString();
        QCOMPARE(this->column(QStringLiteral("SELECT CONVERT(varchar(60), %1%2) FROM MONTOS")
                                  .arg(column, style)),
                 expected);
        // Besides the text, the fetched variant must equal the expected text parsed as a Currency
        // for money columns or as a Decimal otherwise, so the record set must carry the exact
        // number and not a double.
        Recordset rs = cn->Execute(QStringLiteral("SELECT %1 FROM MONTOS").arg(column));
        const QVariant v = rs.Fields(0).Value();
        if (column.contains(u'M'))
            QCOMPARE(v.value<platform::Currency>(),
                     platform::Currency::fromText(expected).value());
        else
            QCOMPARE(v.value<platform::Decimal>(), platform::Decimal::fromText(expected).value());
    }

    // Expressions read back as CONVERT(varchar(60), …) gives them on SQL Server.
    void expressionsAsSqlServer_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("expected");
        // Conversions: money to int rounds, numeric to int cuts ("Truncating and rounding
        // results" of CAST and CONVERT).
        QTest::newRow("money to int rounds") << "CAST(CAST(1.56 AS money) AS int)"
                                             << "2";
        // Money to int rounds half away from zero: -1.56 gives -2, and 2.5 in the next row gives
        // 3.
        QTest::newRow("negative money to int") << "CAST(CAST(-1.56 AS money) AS int)"
                                               << "-2";
        QTest::newRow("money half to int") << "CAST(CAST(2.5 AS money) AS int)"
                                           << "3";
        // A numeric cast to int is cut toward zero: 10.6496 gives 10 and -1.56 gives -1.
        QTest::newRow("numeric to int cuts") << "CAST(10.6496 AS int)"
                                             << "10";
        QTest::newRow("negative numeric to int") << "CAST(-1.56 AS int)"
                                                 << "-1";
        // CAST stores 10.1235 as money, and CONVERT with no style prints money with two decimals,
        // so the text is 10.12.
        QTest::newRow("numeric to money") << "CAST(10.12345 AS money)"
                                          << "10.12";
        // ROUND keeps its argument's type (the documented examples).
        QTest::newRow("ROUND 2") << "ROUND(123.4545, 2)"
                                 << "123.4500";
        // ROUND keeps the scale of its argument, so rounding 123.45 to hundreds prints as 100.00,
        // not 100.
        QTest::newRow("ROUND -2") << "ROUND(123.45, -2)"
                                  << "100.00";
        QTest::newRow("ROUND 0") << "ROUND(150.75, 0)"
                                 << "151.00";
        // A third argument other than 0 cuts instead of rounding: 150.75 becomes 150.00, not
        // 151.00.
        QTest::newRow("ROUND cut") << "ROUND(150.75, 0, 1)"
                                   << "150.00";
        QTest::newRow("ROUND -1") << "ROUND(748.58, -1)"
                                  << "750.00";
        QTest::newRow("ROUND -4") << "ROUND(748.58, -4)"
                                  << "0.00";
        // Literals and arithmetic beyond a binary number's 15 digits.
        QTest::newRow("18-digit literal") << "1234567890123456.78 + 0.01"
                                          << "1234567890123456.79";
        // As money the product is 19753086421975.3086; the default style's two decimals print it
        // as 19753086421975.31.
        QTest::newRow("money * int") << "CAST(9876543210987.6543 AS money) * 2"
                                     << "19753086421975.31";
        // The exact difference is 0.0001, which the two decimals of style 0 print as 0.00; a
        // binary subtraction at this size would not give 0.0001 exactly.
        QTest::newRow("money - money")
            << "CAST(4500000000000.1234 AS money) - CAST(4500000000000.1233 AS money)"
            << "0.00";
        // 0.1234567891 plus 0.0000000009 carries into the ninth decimal, giving 0.1234567900 at
        // scale 10.
        QTest::newRow("numeric(30,10) sum")
            << "CAST(12345678901234567890.1234567891 AS numeric(30,10)) + 0.0000000009"
            << "12345678901234567890.1234567900";
        QTest::newRow("money style 1") << "CONVERT(varchar(40), CAST(1234567.891 AS money), 1)"
                                       << "1,234,567.89";
        QTest::newRow("ABS of money") << "ABS(CAST(-2.5 AS money))"
                                      << "2.50";
        QTest::newRow("CEILING of a decimal") << "CEILING(-2.5)"
                                              << "-2";
        QTest::newRow("FLOOR of money") << "FLOOR(CAST(-2.5 AS money))"
                                        << "-3.00";
        QTest::newRow("unary minus") << "-CAST(1.5 AS money) + 1"
                                     << "-0.50";
    }

    void expressionsAsSqlServer()
    {
        QFETCH(QString, expression);
        QFETCH(QString, expected);
        // A row that already supplies its own CONVERT with a style runs as written. Any other
        // expression is wrapped in CONVERT(varchar(60), …) with no style, which is why money
        // results here show two decimals.
        const QString sql = expression.startsWith(u"CONVERT(varchar")
            ? expression
            : QStringLiteral("CONVERT(varchar(60), %1)").arg(expression);
        QCOMPARE(column("SELECT " + sql), expected);
    }

    // Comparisons of amounts with amounts of another type, with literals, ints and floats,
    // and their order, give SQL Server's rows.
    void comparisonsAndOrder_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        // kRows gives increasing M to increasing Id, from money's smallest to its largest, so
        // ordering by M returns the ids in order.
        QTest::newRow("ORDER BY money") << "SELECT Id FROM MONTOS ORDER BY M"
                                        << "1,2,3,4,5,6,7,8";
        QTest::newRow("ORDER BY DESC numeric") << "SELECT Id FROM MONTOS ORDER BY N2 DESC, Id"
                                               << "8,7,6,5,4,3,2,1";
        // Row 3 is exactly 0 and row 4 is 0.0001, so the boundary falls between them.
        QTest::newRow("money > int literal") << "SELECT Id FROM MONTOS WHERE M > 0 ORDER BY Id"
                                             << "4,5,6,7,8";
        QTest::newRow("money = decimal literal")
            << "SELECT Id FROM MONTOS WHERE M = 1.50 OR M = 9876543210987.6543 ORDER BY Id"
            << "5,7";
        QTest::newRow("money = text") << "SELECT Id FROM MONTOS WHERE M = '2'"
                                      << "6";
        QTest::newRow("BETWEEN") << "SELECT Id FROM MONTOS WHERE M BETWEEN -2.5 AND 0.0001 "
                                    "ORDER BY Id"
                                 << "2,3,4";
        QTest::newRow("NOT BETWEEN") << "SELECT Id FROM MONTOS WHERE M NOT BETWEEN -3 AND 3 "
                                        "ORDER BY Id"
                                     << "1,7,8";
        QTest::newRow("IN") << "SELECT Id FROM MONTOS WHERE M IN (1.5, 2, -2.5) ORDER BY Id"
                            << "2,5,6";
        QTest::newRow("money = numeric column") << "SELECT Id FROM MONTOS WHERE M = N2 ORDER BY Id"
                                                << "2,3,5,6";
        // Traced by row: -922337203685477.5808 > -5 fails, -2.5 > -3 holds, 0 > 0 fails, 0.0001 >
        // 0 holds, 1.5 > 1 holds, 2 > 2 fails, and rows 7 and 8 hold.
        QTest::newRow("money > int column") << "SELECT Id FROM MONTOS WHERE M > I ORDER BY Id"
                                            << "2,4,5,7,8";
        // Float outranks money: both compared as floats, so 9876543210987.6543 equals the
        // float nearest to it.
        QTest::newRow("money = float column") << "SELECT Id FROM MONTOS WHERE M = F ORDER BY Id"
                                              << "2,3,4,5,6,7";
        // Style 2 must print both money extremes with all four decimals, with no loss through a
        // double.
        QTest::newRow("MIN and MAX")
            << "SELECT CONVERT(varchar(30), MIN(M), 2) + ' ' + CONVERT(varchar(30), MAX(M), 2) "
               "FROM MONTOS"
            << "-922337203685477.5808 922337203685477.5807";
        QTest::newRow("CASE mixing money and int, ordered")
            << "SELECT Id FROM MONTOS ORDER BY CASE WHEN Id > 4 THEN M ELSE 0 END, Id"
            << "1,2,3,4,5,6,7,8";
        QTest::newRow("ISNULL with an int")
            << "SELECT Id FROM MONTOS WHERE ISNULL(M, 0) < 1 ORDER BY Id"
            << "1,2,3,4";
        // Row 6 has M = 2, which is not above 2, so only rows 7 and 8 pass through the derived
        // table.
        QTest::newRow("subquery's column") << "SELECT x.Id FROM (SELECT Id, M AS V FROM MONTOS) "
                                              "x WHERE x.V > 2 ORDER BY x.Id"
                                           << "7,8";
        // M has 8 distinct values and N2 has 8. Four of them are equal across types (-2.5, 0, 1.5
        // = 1.50, 2), and UNION must merge those, leaving 12.
        QTest::newRow("GROUP BY money and numeric alike")
            << "SELECT COUNT(*) FROM (SELECT M FROM MONTOS UNION SELECT N2 FROM MONTOS) u"
            << "12";
        // Ids 2 to 7 add up to -2.5 + 0 + 0.0001 + 1.5 + 2 + 9876543210987.6543 =
        // 9876543210988.6544; a double sum would lose the last digit.
        QTest::newRow("SUM stays exact")
            << "SELECT CONVERT(varchar(40), SUM(M), 2) FROM MONTOS WHERE Id BETWEEN 2 AND 7"
            << "9876543210988.6544";
        // Only rows 2 and 5 contribute: -2.5 + 1.5 = -1. The int 0 in the ELSE branch still leaves
        // the CASE typed money, so style 2 prints four decimals.
        QTest::newRow("SUM of a CASE that is mostly zero")
            << "SELECT CONVERT(varchar(40), SUM(CASE WHEN Id IN (2, 5) THEN M ELSE 0 END), 2) "
               "FROM MONTOS"
            << "-1.0000";
        // No row has Id above 8, so every CASE yields 0. The sums must still keep the type of the
        // amount branch: 0.0000 for money and 0.00 for numeric(18,2).
        QTest::newRow("SUM of zeros only")
            << "SELECT CONVERT(varchar(40), SUM(CASE WHEN Id > 8 THEN M ELSE 0 END), 2) + '|' + "
               "CONVERT(varchar(40), SUM(CASE WHEN Id > 8 THEN N2 ELSE 0 END)) FROM MONTOS"
            << "0.0000|0.00";
        // Rows 3 and 4 give 0 + 0.01; the leading zero row must not fix the sum's scale or type.
        QTest::newRow("SUM whose first rows are zeros")
            << "SELECT CONVERT(varchar(40), SUM(N2)) FROM MONTOS WHERE Id BETWEEN 3 AND 4"
            << "0.01";
        // (1.5 + 2) / 2 = 1.75, returned as money with four decimals.
        QTest::newRow("AVG of money is money")
            << "SELECT CONVERT(varchar(40), AVG(M), 2) FROM MONTOS WHERE Id IN (5, 6)"
            << "1.7500";
        // Over all eight rows, money's smallest and largest cancel to -0.0001, so the total is
        // 9876543210988.6544 - 0.0001 = 9876543210988.6543. The single group passes, and COUNT(*)
        // gives 8.
        QTest::newRow("HAVING on a sum")
            << "SELECT COUNT(*) FROM MONTOS HAVING SUM(M) = 9876543210988.6543"
            << "8";
    }

    void comparisonsAndOrder()
    {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        // Every row of this table queries the kRows data, so it is loaded before each query runs.
        fillRows();
        QCOMPARE(column(sql), expected);
    }

    // Variables, temporary tables and the batches' statements carry amounts whole; a value
    // beyond a variable's or a temporary column's type raises 8115 as a column's does.
    void batchesKeepAmounts_data()
    {
        QTest::addColumn<QString>("batch");
        QTest::addColumn<QString>("expected");
        QTest::newRow("money variable")
            << "DECLARE @m money = 9876543210987.6543 SELECT CONVERT(varchar(40), @m, 2)"
            << "9876543210987.6543";
        // @s accumulates M row by row over Ids 2 to 7, so it must reach the same
        // 9876543210988.6544 as SUM over those rows.
        QTest::newRow("sum into a variable row by row")
            << "DECLARE @s money = 0 SELECT @s = @s + M FROM MONTOS WHERE Id BETWEEN 2 AND 7 "
               "SELECT CONVERT(varchar(40), @s, 2)"
            << "9876543210988.6544";
        QTest::newRow("numeric(30,10) variable set from arithmetic")
            << "DECLARE @n numeric(30,10) SET @n = 12345678901234567890.1234567891 "
               "SET @n = @n + 0.0000000009 SELECT CONVERT(varchar(60), @n)"
            << "12345678901234567890.1234567900";
        QTest::newRow("SELECT INTO a temporary table")
            << "SELECT Id, M INTO #t FROM MONTOS SELECT CONVERT(varchar(40), SUM(M), 2) FROM #t "
               "WHERE Id BETWEEN 2 AND 7"
            << "9876543210988.6544";
        // Row 7 gains row 4's 0.0001 through the join: 9876543210987.6543 + 0.0001.
        QTest::newRow("UPDATE FROM JOIN")
            << "UPDATE a SET M = a.M + b.M FROM MONTOS a JOIN MONTOS b ON b.Id = 4 "
               "WHERE a.Id = 7 SELECT CONVERT(varchar(40), M, 2) FROM MONTOS WHERE Id = 7"
            << "9876543210987.6544";
        // Descending by M, the order is row 8, then row 7, then row 6 (M = 2).
        QTest::newRow("ranked by money")
            << "SELECT TOP 3 Id FROM (SELECT Id, ROW_NUMBER() OVER (ORDER BY M DESC) AS R "
               "FROM MONTOS) x ORDER BY R"
            << "8,7,6";
        // SM is NULL in every row, so ISNULL ties them all at 0. The tie is judged on both order
        // keys, so Id breaks it and only Id 1 comes back.
        QTest::newRow("TOP WITH TIES on money")
            << "SELECT TOP 1 WITH TIES Id FROM MONTOS ORDER BY ISNULL(SM, 0), Id"
            << "1";
        // One ten-thousandth above money's largest makes TRY_CAST give NULL where CAST would raise
        // 8115.
        QTest::newRow("TRY_CAST beyond money")
            << "SELECT TRY_CAST('922337203685477.5808' AS money)"
            << "NULL";
        QTest::newRow("POWER of a decimal")
            << "SELECT CONVERT(varchar(40), POWER(CAST(1.5 AS numeric(10,4)), 2.0))"
            << "2.2500";
        // 123456.78 needs six whole digits, and numeric(7,2) holds five.
        QTest::newRow("variable beyond its numeric") << "DECLARE @n numeric(7,2) = 123456.78"
                                                     << "8115";
        // Row 8 holds money's largest, so doubling it leaves the money range.
        QTest::newRow("money variable doubled beyond money")
            << "DECLARE @m money SELECT @m = M FROM MONTOS WHERE Id = 8 SET @m = @m * 2"
            << "8115";
        QTest::newRow("temporary numeric column")
            << "CREATE TABLE #n (V numeric(7,2)) INSERT INTO #n VALUES (123456.78)"
            << "8115";
    }

    void batchesKeepAmounts()
    {
        QFETCH(QString, batch);
        QFETCH(QString, expected);
        fillRows();
        // The text "8115" in the expected column marks a batch that must fail with that native
        // error. Any other expected value is compared with the rows of the batch's result.
        if (expected == u"8115")
            QCOMPARE(nativeOf(batch), 8115L);
        else
            QCOMPARE(column(batch), expected);
    }

    // A balanced entry of large amounts balances to the ten-thousandth.
    void balancedEntryOfLargeAmounts()
    {
        // The two positive amounts add to 9000000000000.1233 and the negative ones to
        // -9000000000000.1233, so the sum must come out at exactly zero.
        cn->Execute("INSERT INTO MONTOS (Id, M) VALUES (1, 4500000000000.1234)");
        cn->Execute("INSERT INTO MONTOS (Id, M) VALUES (2, 4499999999999.9999)");
        cn->Execute("INSERT INTO MONTOS (Id, M) VALUES (3, -8999999999999.1233)");
        cn->Execute("INSERT INTO MONTOS (Id, M) VALUES (4, -1.0000)");
        QCOMPARE(column("SELECT CONVERT(varchar(40), SUM(M), 2) FROM MONTOS"),
                 QStringLiteral("0.0000"));
        Recordset rs = cn->Execute("SELECT SUM(M) AS S FROM MONTOS WHERE M > 0");
        // 9000000000000.1233 as ten-thousandths is 90000000000001233 units.
        QCOMPARE(rs.value("S").value<platform::Currency>().units, 90000000000001233LL);
    }

    void overflowRaises8115_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("money beyond its largest")
            << "INSERT INTO MONTOS (Id, M) VALUES (1, 922337203685477.5808)";
        QTest::newRow("smallmoney beyond its largest")
            << "INSERT INTO MONTOS (Id, SM) VALUES (1, 214748.3648)";
        QTest::newRow("numeric(7,2) of 6 whole digits")
            << "INSERT INTO MONTOS (Id, N72) VALUES (1, 123456.78)";
        // Row 8's N72 is NULL before the update; 100000 needs six whole digits.
        QTest::newRow("numeric(7,2) by UPDATE") << "UPDATE MONTOS SET N72 = 100000 WHERE Id = 8";
        // Row 7's M has thirteen whole digits, far beyond numeric(7,2).
        QTest::newRow("numeric(7,2) from a SELECT")
            << "INSERT INTO MONTOS (Id, N72) SELECT 10, M FROM MONTOS WHERE Id = 7";
        QTest::newRow("CAST to money") << "SELECT CAST(922337203685477.5808 AS money)";
        QTest::newRow("CAST to numeric") << "SELECT CAST(100000 AS numeric(7,2))";
        // Row 8 holds money's largest, so M + M overflows. In the next rows, row 1's smallest
        // times 2 and the sum of rows 7 and 8 also leave the range.
        QTest::newRow("money + money") << "SELECT M + M FROM MONTOS WHERE Id = 8";
        QTest::newRow("money * int") << "SELECT M * 2 FROM MONTOS WHERE Id = 1";
        QTest::newRow("SUM of money") << "SELECT SUM(M) FROM MONTOS WHERE Id IN (7, 8)";
        // The square of a 20-digit number of nines has more digits than numeric's 38.
        QTest::newRow("numeric of 39 digits")
            << "SELECT CAST(99999999999999999999 AS numeric(38,0)) * "
               "CAST(99999999999999999999 AS numeric(38,0))";
        // 748.58 is numeric(5,2); rounding it to thousands gives 1000.00, which needs a sixth
        // digit.
        QTest::newRow("ROUND beyond the precision") << "SELECT ROUND(748.58, -3)";
        // Row 9 holds 99999.99; rounding to tens gives 100000.00, which needs six whole digits.
        QTest::newRow("ROUND of a column beyond its precision")
            << "SELECT ROUND(N72, -1) FROM MONTOS WHERE Id = 9";
    }

    void overflowRaises8115()
    {
        QFETCH(QString, sql);
        fillRows();
        // Row 9 holds numeric(7,2)'s largest value for the ROUND case. It is the only row with N72
        // or SM set, so the count afterwards must stay 1 whether the failing statement inserted,
        // updated or only selected.
        cn->Execute("INSERT INTO MONTOS (Id, N72) VALUES (9, 99999.99)");
        QCOMPARE(nativeOf(sql), 8115L);
        // Nothing of a refused write is kept.
        QCOMPARE(column("SELECT COUNT(*) FROM MONTOS WHERE N72 IS NOT NULL OR SM IS NOT NULL"),
                 QStringLiteral("1"));
    }

    void sumOfTextRaises8117()
    {
        // MONTOS has no rows here, so both errors come from the operand's type and not from any
        // value. The Description checked next belongs to the AVG call, the last error raised.
        QCOMPARE(nativeOf("SELECT SUM(T) FROM MONTOS"), 8117L);
        QCOMPARE(nativeOf("SELECT AVG(T) FROM MONTOS WHERE Id = 1"), 8117L);
        QCOMPARE(cn->errors().Item(0).Description,
                 QStringLiteral("Operand data type varchar is invalid for avg operator."));
    }

    // A key on an amount holds each number once, whatever its scale; 1.5 and 1.50 collide.
    void keysOnAmounts()
    {
        cn->Execute("INSERT INTO CLAVES (M, N) VALUES (1.5, 2)");
        // 1.50 equals the stored 1.5 as money, so the primary key refuses it.
        QCOMPARE(nativeOf("INSERT INTO CLAVES (M, N) VALUES (1.50, 3)"), 2627L);
        // M = 7 is new, but 2.00 equals the 2 already in the UNIQUE column N, which also gives
        // 2627.
        QCOMPARE(nativeOf("INSERT INTO CLAVES (M, N) VALUES (7, 2.00)"), 2627L);
        cn->Execute("INSERT INTO CLAVES (M, N) VALUES (1.5001, 2.01)");
        // Only the first insert and the 1.5001 / 2.01 insert are kept.
        QCOMPARE(column("SELECT COUNT(*) FROM CLAVES"), QStringLiteral("2"));
    }

    // The look-ups and the order on an indexed amount use its index, as on the server.
    void indexesServeAmounts_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("equal") << "SELECT Id FROM MONTOS WHERE M = 1.5";
        QTest::newRow("range") << "SELECT Id FROM MONTOS WHERE M > 100 AND M <= 200.25";
        QTest::newRow("BETWEEN") << "SELECT Id FROM MONTOS WHERE M BETWEEN -1 AND 1";
        QTest::newRow("IN") << "SELECT Id FROM MONTOS WHERE M IN (1, 2.5)";
        QTest::newRow("order") << "SELECT Id, M FROM MONTOS ORDER BY M";
    }

    void indexesServeAmounts()
    {
        QFETCH(QString, sql);
        // Opens the store's file with SQLite directly, not through ADO, so the plan examined is
        // SQLite's own plan for the translated SQL. registerSqlServerFunctions makes the functions
        // that the translation may call known to this handle.
        sqlite3 *h = nullptr;
        QCOMPARE(sqlite3_open(EmbeddedStore::fileOf("MONTOS").toUtf8().constData(), &h),
                 SQLITE_OK);
        registerSqlServerFunctions(h);
        // Planned as a table of unknown size: the engine records this empty one as a single
        // row, for which a scan is the better plan whatever the index can serve.
        QCOMPARE(sqlite3_exec(h, "DROP TABLE IF EXISTS sqlite_stat1; ANALYZE sqlite_master",
                              nullptr, nullptr, nullptr),
                 SQLITE_OK);
        // The translator asks for the type of each column it meets. M is given one type and every
        // other column another, so only M is treated as an amount.
        const Translation t = translateForSqlite(sql, [](const QString &, const QString &c) {
            return c == u"M" ? ColumnType(6, 19, 4) : ColumnType(3, 10, 0);
        });
        QVERIFY(t.ok());
        sqlite3_stmt *st = nullptr;
        // Only the first translated statement is planned. EXPLAIN QUERY PLAN puts each step's
        // description in column 3, which is what is collected.
        const QByteArray plan = "EXPLAIN QUERY PLAN " + t.statements.value(0).toUtf8();
        QCOMPARE(sqlite3_prepare_v2(h, plan.constData(), -1, &st, nullptr), SQLITE_OK);
        QStringList steps;
        while (sqlite3_step(st) == SQLITE_ROW)
            steps << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 3)));
        // The statement is finalized before the handle is closed, because sqlite3_close refuses a
        // handle that still has unfinalized statements.
        sqlite3_finalize(st);
        sqlite3_close(h);
        const QString all = steps.join(u'|');
        // A TEMP B-TREE step would mean SQLite sorts the rows itself instead of reading them in
        // index order. On failure the joined plan text is printed.
        QVERIFY2(all.contains(u"INDEX IX_MONTOS_M") && !all.contains(u"TEMP B-TREE"),
                 qPrintable(all));
    }

    // The record set hands amounts out without loss and writes them back the same way.
    void recordsetKeepsEveryDigit()
    {
        Recordset rs;
        // A keyset cursor with optimistic locking makes the record set updatable, which AddNew and
        // Update need.
        rs.Open("SELECT Id, M, N10, N72 FROM MONTOS", *cn, adOpenKeyset, adLockOptimistic);
        rs.AddNew();
        rs.Fields("Id").setValue(1);
        // 98765432109876543 ten-thousandths is 9876543210987.6543, beyond a double's exact range.
        rs.Fields("M").setValue(QVariant::fromValue(platform::Currency{98765432109876543LL}));
        rs.Fields("N10").setValue(QStringLiteral("12345678901234567890.1234567891"));
        rs.Update();
        rs.AddNew();
        rs.Fields("Id").setValue(2);
        // Money's largest is written as text. It must read back as the largest qint64 count of
        // units.
        rs.Fields("M").setValue(QStringLiteral("922337203685477.5807"));
        rs.Update();
        rs.Close();
        Recordset back = cn->Execute("SELECT M, N10 FROM MONTOS ORDER BY Id");
        // The column's type, not just its value, must be ADO's currency type; N10 must come back
        // as numeric.
        QCOMPARE(back.Fields("M").Type(), int(adCurrency));
        QCOMPARE(back.value("M").value<platform::Currency>().units, 98765432109876543LL);
        QCOMPARE(back.value("M").toString(), QStringLiteral("9876543210987.6543"));
        QCOMPARE(back.Fields("N10").Type(), int(adNumeric));
        QCOMPARE(back.value("N10").toString(), QStringLiteral("12345678901234567890.1234567891"));
        back.MoveNext();
        QCOMPARE(back.value("M").value<platform::Currency>().units,
                 std::numeric_limits<qint64>::max());
        // Computed amounts carry their types as well.
        Recordset sum = cn->Execute("SELECT SUM(M) AS S, SUM(N10) AS T FROM MONTOS WHERE Id = 1");
        // SUM over a single row returns the row's own amounts and must keep the currency type.
        QCOMPARE(sum.Fields("S").Type(), int(adCurrency));
        QCOMPARE(sum.value("S").value<platform::Currency>().units, 98765432109876543LL);
        QCOMPARE(sum.value("T").toString(), QStringLiteral("12345678901234567890.1234567891"));

        Recordset over;
        over.Open("SELECT Id, N72 FROM MONTOS", *cn, adOpenKeyset, adLockOptimistic);
        over.AddNew();
        over.Fields("Id").setValue(3);
        // N72 is numeric(7,2), and 123456.78 has six whole digits. The record set's Update is
        // expected to raise ADO's adErrDataOverflow number, not the server's 8115.
        over.Fields("N72").setValue(123456.78);
        const platform::VbError e = testsupport::raised([&] { over.Update(); });
        QCOMPARE(e.Number, adErrDataOverflow);
    }
};

PLANOR_GUILESS_TEST_CLASS(TstSqlServerAmounts)
#include "tst_sqlserver_amounts.moc"
