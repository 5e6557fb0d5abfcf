#include "DbFixture.h"
#include "TestHelpers.h"
#include "TestRegistry.h"

#include "ado/Ado.h"

#include <QTest>

// Forms where the embedded engine once answered, silently, something SQL Server does not.
// Each case gives SQL Server's answer, or "#n" for SQL Server's error n when the engine
// refuses what it cannot answer as SQL Server does ("#n text" for its error n with that
// message). Every case runs twice: through the
// connection's Execute and through a keyset recordset opened on the connection, the way
// the windows and reports reach the engine. The session is us_english, as the reference's.
//
// `setup` runs one statement each, `sql` is the statement (or batch) whose rows are read:
// values joined by "|", rows by ",", NULL for Null.

using namespace ado;

namespace {

const char *const kSchema = R"(CREATE TABLE CH (Id int NOT NULL, C char(10) NULL)
GO
CREATE TABLE NC (Id int NOT NULL, N nchar(20) NULL)
GO
CREATE TABLE D2 (A int NULL)
GO
CREATE TABLE D3 (A int NULL)
GO
CREATE TABLE D4 (A int NULL)
GO
CREATE TABLE NUMS (I int NULL, B bigint NULL, M money NULL)
GO
INSERT INTO CH (Id, C) VALUES (1, 'abc')
INSERT INTO NC (Id, N) VALUES (1, 'abc')
INSERT INTO D2 (A) VALUES (1), (2), (3)
INSERT INTO D3 (A) VALUES (1)
INSERT INTO D4 (A) VALUES (1), (2)
INSERT INTO NUMS (I, B, M) VALUES (2147483647, 9223372036854775807, 100000)
INSERT INTO NUMS (I, B, M) VALUES (2147483647, 9223372036854775807, 1)
)";

QString textOf(const QVariant &v)
{
    if (v.isNull())
        return QStringLiteral("NULL");
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', 17);
    return v.toString();
}

QString rowsOf(Recordset &rs)
{
    if (rs.State() != adStateOpen)
        return QStringLiteral("<no rows>");
    QStringList rows;
    while (!rs.EOF_()) {
        QStringList values;
        for (int c = 0; c < rs.fieldCount(); ++c)
            values << textOf(rs.Fields(c).Value());
        rows << values.join(u'|');
        rs.MoveNext();
    }
    return rows.join(u',');
}

// Each case once per path: the connection's Execute, and a recordset the program opens.
void addCase(const char *name, const QStringList &setup, const QString &sql,
             const QString &expected)
{
    QTest::newRow(name) << setup << sql << expected << false;
    QTest::newRow(qPrintable(QStringLiteral("%1 (recordset)").arg(QLatin1String(name))))
        << setup << sql << expected << true;
}

void addCase(const char *name, const QString &sql, const QString &expected)
{
    addCase(name, QStringList(), sql, expected);
}

} // namespace

class TstSqlServerParity : public QObject, testsupport::DbFixture {
    Q_OBJECT

    QString run(const QString &sql, bool viaRecordset)
    {
        if (!viaRecordset) {
            Recordset rs = cn->Execute(sql);
            return rowsOf(rs);
        }
        Recordset rs;
        rs.Open(sql, *cn, adOpenKeyset, adLockOptimistic);
        return rowsOf(rs);
    }

    void columns()
    {
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("viaRecordset");
    }

    void check()
    {
        QFETCH(QStringList, setup);
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        QFETCH(bool, viaRecordset);
        cn->Execute(QStringLiteral("SET LANGUAGE us_english"));
        QString actual;
        const platform::VbError e = testsupport::raised([&] {
            for (const QString &statement : setup)
                run(statement, viaRecordset);
            actual = run(sql, viaRecordset);
        });
        if (e.Number != 0) {
            QVERIFY2(cn->errors().Count() > 0, qPrintable(e.Description));
            actual = u'#' + QString::number(cn->errors().Item(0).NativeError);
            if (expected.contains(u' '))
                actual += u' ' + cn->errors().Item(0).Description;
            if (actual != expected)
                qWarning("%s", qPrintable(cn->errors().Item(0).Description));
        }
        QCOMPARE(actual, expected);
    }

private slots:
    void init() { setUpDb("PARIDAD", {QString::fromUtf8(kSchema)}); }

    void cleanup() { tearDown(); }

    // SQL Server pads the shorter text with blanks before comparing, in a join as in WHERE
    // (INF: How SQL Server Compares Strings with Trailing Spaces, KB 316626).
    void trailingBlanks_data()
    {
        columns();
        const QStringList fixed = {"CREATE TABLE X1 (C char(10))", "CREATE TABLE X2 (N nchar(20))",
                                   "INSERT INTO X1 VALUES ('abc')",
                                   "INSERT INTO X2 VALUES ('abc')"};
        addCase("char against nchar in WHERE", fixed,
                "SELECT COUNT(*) FROM X1, X2 WHERE X1.C = X2.N", "1");
        addCase("char against nchar in JOIN", fixed,
                "SELECT COUNT(*) FROM X1 JOIN X2 ON X1.C = X2.N", "1");
        const QStringList varying = {
            "CREATE TABLE Y1 (A varchar(10))", "CREATE TABLE Y2 (B varchar(10))",
            "INSERT INTO Y1 VALUES ('x')", "INSERT INTO Y2 VALUES ('x ')"};
        addCase("varchar with a trailing blank in JOIN", varying,
                "SELECT Y1.A, DATALENGTH(Y2.B) FROM Y1 INNER JOIN Y2 ON Y1.A = Y2.B", "x|2");
        addCase("varchar with a trailing blank in LEFT JOIN", varying,
                "SELECT COUNT(Y2.B) FROM Y1 LEFT JOIN Y2 ON Y2.B = Y1.A", "1");
    }
    void trailingBlanks() { check(); }
    // IDENTITY(seed, increment): the first row takes the seed, each next one adds the
    // increment, which may be negative; a nullable identity is refused (8147).
    void identities_data()
    {
        columns();
        const QStringList down = {"CREATE TABLE I1 (Id int IDENTITY(10,-1), V int)",
                                  "INSERT INTO I1 (V) VALUES (1), (2), (3), (4)"};
        addCase("negative increment", down, "SELECT Id FROM I1 ORDER BY V", "10,9,8,7");
        const QStringList key = {
            "CREATE TABLE I2 (Id int IDENTITY(100,5) NOT NULL PRIMARY KEY, V int)",
            "INSERT INTO I2 (V) VALUES (1)"};
        addCase("seed and step on a key", key + QStringList{"INSERT INTO I2 (V) VALUES (2)"},
                "SELECT Id FROM I2 ORDER BY V", "100,105");
        addCase("SCOPE_IDENTITY gives the identity", key,
                "SET NOCOUNT ON INSERT INTO I2 (V) VALUES (2) "
                "SELECT CAST(SCOPE_IDENTITY() AS int), CAST(@@IDENTITY AS int)",
                "105|105");
        addCase("seed alone",
                {"CREATE TABLE I3 (Id int IDENTITY(0,1) PRIMARY KEY, V int)",
                 "INSERT INTO I3 (V) VALUES (1), (2)"},
                "SELECT Id FROM I3 ORDER BY V", "0,1");
        addCase("nullable identity", "CREATE TABLE I4 (Id int IDENTITY NULL, V int)", "#8147");
        addCase("identity on text", "CREATE TABLE I5 (Id varchar(5) IDENTITY, V int)", "#2749");
    }
    void identities() { check(); }

    // DELETE t FROM <sources> with t not among the sources joins t to them as one more
    // table: every row of t goes when the sources give a row.
    void deleteTargetOutsideFrom_data()
    {
        columns();
        addCase("the sources give a row",
                {"DELETE D2 FROM D4 t4 LEFT JOIN D3 t3 ON t4.A = t3.A WHERE t4.A = 2"},
                "SELECT COUNT(*) FROM D2", "0");
        addCase("the sources give none",
                {"DELETE D2 FROM D4 t4 LEFT JOIN D3 t3 ON t4.A = t3.A WHERE t4.A = 9"},
                "SELECT COUNT(*) FROM D2", "3");
    }
    void deleteTargetOutsideFrom() { check(); }

    // A SELECT that assigns variables takes its rows from any source, a CTE too; it is
    // never part of a UNION or a subquery (141).
    void variableAssignment_data()
    {
        columns();
        addCase("from a CTE",
                "DECLARE @a int; WITH T AS (SELECT 5 AS a) SELECT @a = a FROM T; SELECT @a", "5");
        addCase("in a UNION", "DECLARE @a int; SELECT @a = 1 UNION SELECT 2", "#141");
        addCase("in a subquery", "DECLARE @a int; SELECT * FROM (SELECT @a = 1 AS x) d", "#141");
        addCase("beside a column", "DECLARE @a int; SELECT @a = 1, 2", "#141");
    }
    void variableAssignment() { check(); }

    void conversions_data()
    {
        columns();
        // The result takes the type of highest precedence, int here; ' ' is 0 as int.
        addCase("COALESCE by precedence", "SELECT COALESCE(' ', 1)", "0");
        addCase("CASE by precedence", "SELECT CASE WHEN 1 = 1 THEN ' ' ELSE 1 END", "0");
        addCase("COALESCE of a text that is no number", "SELECT COALESCE('x', 1)", "#245");
        // date to text is style 0's date alone, yyyy-mm-dd for the date type.
        addCase("date as varchar", "SELECT CAST(CAST('2017-08-25' AS date) AS varchar)",
                "2017-08-25");
        // A text read as date keeps its day; the time is not rounded into the next one.
        addCase("text with .999 as date",
                "SELECT CAST(CAST('2000-01-01 23:59:59.999' AS date) AS varchar(10))",
                "2000-01-01");
        // datetime holds .999 as the next midnight (datetime's rounding table).
        addCase("datetime .999 as date",
                "SELECT CAST(CAST(CAST('2000-01-01 23:59:59.999' AS datetime) AS date) "
                "AS varchar(10))",
                "2000-01-02");
        // STR works on float: 17 significant digits, then zeros; at most 16 decimals.
        addCase("STR beyond a double", "SELECT STR(1234.1234567890123456789012, 30, 20)",
                "         1234.1234567890123000");
        // Null decimals are no decimals. The decimals that fit are counted on the value
        // before it is rounded: one that the rounding makes too long is asterisks.
        addCase("STR with Null decimals", "SELECT STR(1234.56, 6, NULL)", "  1235");
        addCase("STR rounded past its length", "SELECT STR(9999.998, 7, 2)", "*******");
        addCase("STR with decimals dropped to fit", "SELECT STR(1234567.89, 7, 2)", "1234568");
        // DATEADD answers in the type of its date: smalldatetime rounds to the minute.
        addCase("DATEADD on smalldatetime",
                "SELECT CONVERT(varchar(19), dateadd(second, 56, "
                "cast('2016-12-26 23:29:29' as smalldatetime)), 120)",
                "2016-12-26 23:30:00");
        addCase("DATEADD on a smalldatetime column",
                {"CREATE TABLE SD (Id int, C smalldatetime)",
                 "INSERT INTO SD VALUES (1, '2016-12-26 23:29:29')"},
                "SELECT CONVERT(varchar(19), DATEADD(second, 56, C), 120) FROM SD",
                "2016-12-26 23:30:00");
    }
    void conversions() { check(); }

    void overflows_data()
    {
        columns();
        // AVG over int sums in int, over bigint in bigint: 8115 when the sum overflows.
        addCase("AVG over int", "SELECT AVG(I) FROM NUMS", "#8115");
        addCase("AVG over bigint", "SELECT AVG(B) FROM NUMS", "#8115");
        addCase("AVG over int in range", "SELECT AVG(I / 2) FROM NUMS", "1073741823");
        addCase("2147483648 as an int argument", "SELECT DATEADD(second, 2147483648, '20000101')",
                "#8115");
        addCase("39 digits", "SELECT 123456789012345678901234567890123456789", "#1007");
        addCase("money to smallint out of range", "SELECT CAST(M AS smallint) FROM NUMS", "#220");
    }
    void overflows() { check(); }

    void refusals_data()
    {
        columns();
        // A UNION is ordered by the first branch's names only.
        addCase("UNION ordered by a second branch's column",
                "SELECT Id AS P FROM CH UNION SELECT Id + 1 AS Q FROM NC ORDER BY Q", "#207");
        addCase("UNION ordered by the first branch's column",
                "SELECT Id AS P FROM CH UNION SELECT Id + 1 AS Q FROM NC ORDER BY P DESC", "2,1");
        addCase("LEFT with a negative length", "SELECT LEFT('abc', -2)", "#536");
        addCase("SUBSTRING from NULL", "SELECT SUBSTRING('abc', NULL, 1)", "NULL");
        addCase("SUBSTRING of an int", "SELECT SUBSTRING(CAST(NULL AS int), 2, 1)", "#8116");
        // SPACE gives varchar: at most 8000 blanks.
        addCase("SPACE over 8000", "SELECT DATALENGTH(SPACE(9000))", "8000");
        // The engine's functions of any count of arguments, called as SQL Server's.
        addCase("CHAR of three", "SELECT CHAR(65, 66, 67)",
                "#174 The char function requires 1 argument(s).");
        addCase("MIN of two", "SELECT MIN(1, 2)", "#174 The min function requires 1 argument(s).");
        addCase("MAX of two over a column", "SELECT MAX(A, 2) FROM D2",
                "#174 The max function requires 1 argument(s).");
        addCase("ROUND of one", "SELECT ROUND(1.5)",
                "#189 The round function requires 2 to 3 arguments.");
        addCase("CHAR of one", "SELECT CHAR(65)", "A");
        // The engine's own syntax.
        addCase("an empty IN list", "SELECT A FROM D2 WHERE A IN ()",
                "#102 Incorrect syntax near ')'.");
        addCase("an empty NOT IN list", "SELECT A FROM D2 WHERE A NOT IN ()",
                "#102 Incorrect syntax near ')'.");
        addCase("a GROUPS frame",
                "SELECT SUM(A) OVER (ORDER BY A GROUPS BETWEEN 1 PRECEDING AND CURRENT ROW) "
                "FROM D2",
                "#102 Incorrect syntax near 'GROUPS'.");
        addCase("a frame's EXCLUDE",
                "SELECT SUM(A) OVER (ORDER BY A ROWS BETWEEN 1 PRECEDING AND CURRENT ROW "
                "EXCLUDE CURRENT ROW) FROM D2",
                "#102 Incorrect syntax near 'EXCLUDE'.");
        addCase("a ROWS frame", "SELECT SUM(A) OVER (ORDER BY A ROWS 1 PRECEDING) FROM D2",
                "1,3,5");
        addCase("a missing table", "SELECT CLAVE FROM TA_CONFIGURACION",
                "#208 Invalid object name 'TA_CONFIGURACION'.");
    }
    void refusals() { check(); }

    // A text function gives at most 8000 bytes of a varchar, 4000 characters of an
    // nvarchar; a max type's text grows to the engine's limit, past which it fails.
    void textCaps_data()
    {
        columns();
        const QStringList texts{"CREATE TABLE TX (V varchar(20) NULL, W nvarchar(20) NULL, "
                                "M varchar(max) NULL)",
                                "INSERT INTO TX (V, W, M) VALUES ('ab', N'ab', 'ab')"};
        addCase("REPLICATE far past 8000", "SELECT LEN(REPLICATE('x', 999999999))", "8000");
        addCase("REPLICATE of an nvarchar literal", "SELECT LEN(REPLICATE(N'xy', 5000))", "4000");
        addCase("REPLICATE of a varchar column", texts,
                "SELECT LEN(REPLICATE(V, 20000000)) FROM TX", "8000");
        addCase("REPLICATE of an nvarchar column", texts,
                "SELECT LEN(REPLICATE(W, 20000000)), RIGHT(REPLICATE(W, 20000000), 3) FROM TX",
                "4000|bab");
        addCase("REPLICATE within the cap", "SELECT LEN(REPLICATE('ab', 3999))", "7998");
        addCase("REPLICATE of a max column", texts, "SELECT LEN(REPLICATE(M, 5000)) FROM TX",
                "10000");
        // A text whose type the translation cannot tell may be of a max type, as a CASE over
        // a max column is: cut, it would lose what SQL Server keeps.
        addCase("REPLICATE and REPLACE of a CASE over a max column", texts,
                "SELECT LEN(REPLICATE(CASE WHEN V = 'ab' THEN M END, 5000)), "
                "LEN(REPLACE(CASE WHEN V = 'ab' THEN REPLICATE(M, 5000) END, 'a', 'xy')) FROM TX",
                "10000|15000");
        addCase("REPLICATE of a max type past the engine's limit",
                "SELECT LEN(REPLICATE(CAST('x' AS varchar(max)), 999999999))",
                "#7119 Attempting to grow LOB beyond maximum allowed size of 33554432 bytes.");
        addCase("REPLACE past 8000", "SELECT LEN(REPLACE(REPLICATE('a', 8000), 'a', 'bcd'))",
                "8000");
        addCase("REPLACE of an nvarchar", texts,
                "SELECT LEN(REPLACE(REPLICATE(W, 2000), 'a', 'xyz')) FROM TX", "4000");
        addCase("REPLACE within the cap", "SELECT REPLACE('abcabc', 'B', 'xx')", "axxcaxxc");
        // "+" of two texts of no max type, CONCAT of no max type and STUFF are cut as well,
        // silently; with a max type among them only the engine's limit holds.
        addCase("+ past 8000",
                "SELECT LEN(REPLICATE('x', 8000) + 'y'), LEN('a' + SPACE(8000) + 'z')", "8000|1");
        addCase("+ of columns past 8000", texts,
                "SELECT LEN(REPLICATE(V, 4000) + V + 'c'), RIGHT(V + 'c' + REPLICATE(V, 4000), 2) "
                "FROM TX",
                "8000|ba");
        addCase("+ of an nvarchar past 4000", texts,
                "SELECT LEN(W + REPLICATE('x', 5000)), LEN(REPLICATE('x', 3999) + N'yz') FROM TX",
                "4000|4000");
        addCase("+ of a function's text past 8000", texts,
                "SELECT LEN(UPPER(V) + REPLICATE('x', 8000)), LEN(LEFT(REPLICATE(V, 4000), 8000) "
                "+ 'z') FROM TX",
                "8000|8000");
        addCase("+ compares as SQL Server's collation once cut",
                "SELECT CASE WHEN REPLICATE('a', 8000) + 'b' = REPLICATE('A', 8000) THEN 1 "
                "ELSE 0 END",
                "1");
        addCase("+ within the cap", texts,
                "SELECT V + 'cd' + V, LEN(REPLICATE('x', 7999) + 'y') FROM TX", "abcdab|8000");
        addCase("+ of a max type", texts,
                "SELECT LEN(M + REPLICATE('x', 8000)), LEN(CAST(REPLICATE('x', 8000) AS "
                "varchar(max)) + 'y' + 'z') FROM TX",
                "8002|8002");
        addCase("+ of a max type past the engine's limit",
                "SELECT LEN(CAST(REPLICATE('x', 8000) AS varchar(max)) + REPLICATE(CAST('y' "
                "AS varchar(max)), 33554432))",
                "#7119 Attempting to grow LOB beyond maximum allowed size of 33554432 bytes.");
        addCase("+ of variables",
                "DECLARE @m varchar(max) = REPLICATE('x', 8000), @v varchar(8000) = 'a' "
                "SET @m = @m + 'y' SET @v += REPLICATE('y', 8000) "
                "SELECT LEN(@m), LEN(@v), LEN(@v + @m), LEN(@v + 'z')",
                "8001|8000|16001|8000");
        addCase("CONCAT past 8000", texts,
                "SELECT LEN(CONCAT(REPLICATE('x', 8000), V, 1)), LEN(CONCAT(W, REPLICATE('y', "
                "5000))) FROM TX",
                "8000|4000");
        addCase("CONCAT within the cap", texts, "SELECT CONCAT(V, NULL, 12, 'c') FROM TX",
                "ab12c");
        addCase("CONCAT of a max type", texts,
                "SELECT LEN(CONCAT(M, REPLICATE('x', 8000))) FROM TX", "8002");
        addCase("STUFF past 8000",
                "SELECT LEN(STUFF(REPLICATE('x', 8000), 2, 0, 'abc')), "
                "RIGHT(STUFF(REPLICATE('x', 7999) + 'y', 1, 0, 'ab'), 1)",
                "8000|x");
        addCase("STUFF of an nvarchar past 4000", texts,
                "SELECT LEN(STUFF(REPLICATE(W, 2000), 1, 0, 'cd')) FROM TX", "4000");
        addCase("STUFF of a max type", texts,
                "SELECT LEN(STUFF(M + REPLICATE(M, 4000), 1, 0, 'cd')) FROM TX", "8004");
        addCase("STUFF within the cap", "SELECT STUFF('abcdef', 2, 3, 'XY')", "aXYef");
    }
    void textCaps() { check(); }
};

PLANOR_GUILESS_TEST_CLASS(TstSqlServerParity)
#include "tst_sqlserver_parity.moc"
