/*
 * Checks that statements run on the embedded engine give SQL Server's answers, each compared as
 * text with a fixed expected result. Each `_data` slot declares three columns through `columns()`
 * and adds one row per case with `addCase`. The slot with the same name, without `_data`, calls
 * `check()`. `check()` runs the row's setup statements, then the statement itself through
 * `sqlServerResult`. If that raises, the first connection error's native number becomes the
 * result. Qt calls `init` before each row and `cleanup` after it, so every case starts from the
 * seeded `kSchema` rows. The last two tests drive `Recordset` directly to check the column types
 * it reports and the conversions applied when it writes.
 */
#include "DbFixture.h"
#include "TestHelpers.h"
#include "TestRegistry.h"

#include "ado/Ado.h"
#include "ado/EmbeddedStore.h"

#include <QTest>

// Statements with SQL Server's documented answer, on the embedded engine: dates to the 1/300
// of a second and every text form the server reads, values converted to their column's type
// on every write, the server's own errors, and text and types as the server keeps them.
//
// Each case runs its setup statements one Execute each (so SET options must hold for the
// connection), then its statement; `expected` is the rows joined by "," with the columns
// joined by "|" (NULL for Null), or "#n" for a failure with the server's native error n.
// The login's language is the embedded server's default, Español (day-first dates,
// DATEFIRST 1), unless the setup says otherwise.

using namespace ado;

namespace {

// Three tables, with statements separated by GO. The seeded rows are what several expectations
// count on. FECHAS rows 1–3 all fall on 2024-03-15 (midnight, 10:30 and the last tick, .997), and
// row 4 is the next midnight, which gives the BETWEEN counts of 3 and 4. TEXTOS has exactly two
// rows, so an unfiltered subquery on it returns two rows. Row 1 holds the non-numeric 'uno', which
// makes `V = 2` fail.
const char *const kSchema = R"(CREATE TABLE FECHAS (Id int NOT NULL PRIMARY KEY,
    F datetime NULL, C smalldatetime NULL, D date NULL, T varchar(30) NULL)
GO
CREATE TABLE ENTEROS (Id int NOT NULL PRIMARY KEY, T tinyint NULL, S smallint NULL,
    I int NULL, B bigint NULL, Bit1 bit NULL)
GO
CREATE TABLE TEXTOS (Id int NOT NULL PRIMARY KEY, C4 char(4) NULL, V4 varchar(4) NULL,
    N10 nvarchar(10) NULL, NC3 nchar(3) NULL, V varchar(20) NULL, I int NULL)
GO
INSERT INTO FECHAS (Id, F) VALUES (1, '20240315')
INSERT INTO FECHAS (Id, F) VALUES (2, '20240315 10:30')
INSERT INTO FECHAS (Id, F) VALUES (3, '20240315 23:59:59.997')
INSERT INTO FECHAS (Id, F) VALUES (4, '20240316')
INSERT INTO TEXTOS (Id, V, I) VALUES (1, 'uno', 1)
INSERT INTO TEXTOS (Id, V, I) VALUES (2, '2', 2)
)";

// Turns a statement's result into the `expected` text: fields are joined by "|" and rows by ",".
// For example, two rows of two columns give "1|2,2|3". A null field becomes "NULL", and any other
// value becomes QVariant::toString().
QString sqlServerResult(Connection &cn, const QString &sql)
{
    Recordset rs = cn.Execute(sql);
    // A statement that returns no row set, such as an INSERT or UPDATE, leaves the recordset
    // closed. Such a statement yields this marker, which no case expects, so only its failure
    // result can match.
    if (rs.State() != adStateOpen)
        return QStringLiteral("<no rows>");
    QStringList rows;
    while (!rs.EOF_()) {
        QStringList values;
        for (int c = 0; c < rs.fieldCount(); ++c) {
            const QVariant v = rs.Fields(c).Value();
            values << (v.isNull() ? QStringLiteral("NULL") : v.toString());
        }
        rows << values.join(u'|');
        rs.MoveNext();
    }
    return rows.join(u',');
}

// The name becomes the row's tag. The three values must follow the column order declared in
// `columns()`, which has to run first in the same `_data` slot.
void addCase(const char *name, const QString &setup, const QString &sql, const QString &expected)
{
    QTest::newRow(name) << setup << sql << expected;
}

} // namespace

class TstSqlServerSemantics : public QObject, testsupport::DbFixture {
    Q_OBJECT

    void columns()
    {
        QTest::addColumn<QString>("setup"); // statements split at ";"
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
    }

    // Shared body of every data-driven test. Only the case's own statement runs inside `raised`,
    // so only its failure is turned into the "#n" form. The setup statements are outside it.
    void check()
    {
        QFETCH(QString, setup);
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        // SkipEmptyParts keeps a trailing ";" from producing an empty statement. Each part is its
        // own Execute, so a SET issued here must persist on the connection for the case's
        // statement to see it.
        for (const QString &statement : setup.split(u';', Qt::SkipEmptyParts))
            cn->Execute(statement);
        QString actual;
        // `raised` hands back the error the lambda raised. The code treats Number 0 as "nothing
        // raised", in which case `actual` keeps the formatted rows.
        const platform::VbError e =
            testsupport::raised([&] { actual = sqlServerResult(*cn, sql); });
        if (e.Number != 0) {
            // A raised error is required to have left at least one entry in the connection's error
            // collection. Otherwise the test fails, showing the raised error's description.
            QVERIFY2(cn->errors().Count() > 0, qPrintable(e.Description));
            // Only the first error's native number is compared. For example, '31/02/2024' gives
            // "#242".
            actual = u'#' + QString::number(cn->errors().Item(0).NativeError);
            // On a mismatch, the server's message is printed before QCOMPARE fails, which shows
            // what went wrong rather than just the number.
            if (actual != expected)
                qWarning("%s", qPrintable(cn->errors().Item(0).Description));
        }
        QCOMPARE(actual, expected);
    }

private slots:
    // This runs before each data row, so a case can insert Id 9 or 10 without colliding with an
    // earlier case.
    void init() { setUpDb("SEMANTICA", {QString::fromUtf8(kSchema)}); }

    void cleanup() { tearDown(); }

    void dates_data()
    {
        columns();
        // An empty setup splits into no statements at all.
        const QString none;
        // Style 121 renders a datetime as 23 characters, yyyy-mm-dd hh:mi:ss.mmm. Callers append
        // `.mid(7)` of a second call, which drops the leading "SELECT ", so both conversions
        // become columns of one SELECT.
        const auto iso = [](const QString &x) {
            return QStringLiteral("SELECT CONVERT(varchar(23), %1, 121)").arg(x);
        };
        // datetime keeps 1/300 s, shown rounded to .000, .003 and .007.
        addCase("fraction kept", "INSERT INTO FECHAS (Id, F) VALUES (9, '20240101 10:30:00.123')",
                iso("F") + " FROM FECHAS WHERE Id = 9", "2024-01-01 10:30:00.123");
        // Ticks are 1/300 s, so after .99667 the next tick is 1.000. The value .999 is closest to
        // that tick, and it rolls over into the next day.
        addCase(".999 is the next day", none, iso("CAST('20240101 23:59:59.999' AS datetime)"),
                "2024-01-02 00:00:00.000");
        // The value .995 is 0.0013 from the tick at .99667 and 0.0017 from .99333. The value .998
        // is 0.0013 from .99667 and 0.002 from 1.000. Both land on the tick shown as .997.
        addCase(".995 to .998 are .997", none,
                iso("CAST('20240101 23:59:59.995' AS datetime)") + ", "
                    + iso("CAST('20240101 23:59:59.998' AS datetime)").mid(7),
                "2024-01-01 23:59:59.997|2024-01-01 23:59:59.997");
        // The value .992 is 0.0013 from .99333 and 0.002 from .990, and .994 is 0.0007 from
        // .99333. Both are shown as .993.
        addCase(".992 to .994 are .993", none,
                iso("CAST('20240101 23:59:59.992' AS datetime)") + ", "
                    + iso("CAST('20240101 23:59:59.994' AS datetime)").mid(7),
                "2024-01-01 23:59:59.993|2024-01-01 23:59:59.993");
        // The value .991 is 0.001 from .990 and 0.0023 from .99333, so it stays at .990.
        addCase(".990 and .991 are .990", none, iso("CAST('20240101 23:59:59.991' AS datetime)"),
                "2024-01-01 23:59:59.990");
        // The value .005 lies exactly between the ticks .00333 and .00667, and the expected answer
        // takes the later one.
        addCase(".001 is .000, .005 is .007", none,
                iso("CAST('20240101 00:00:00.001' AS datetime)") + ", "
                    + iso("CAST('20240101 00:00:00.005' AS datetime)").mid(7),
                "2024-01-01 00:00:00.000|2024-01-01 00:00:00.007");
        // The result of DATEADD is also held to ticks: adding 3 ms lands on .00333, shown as .003,
        // and adding 1 ms falls back to .000.
        addCase("DATEADD milliseconds", none,
                iso("DATEADD(millisecond, 500, '20240101')") + ", "
                    + iso("DATEADD(ms, 3, '20240101')").mid(7) + ", "
                    + iso("DATEADD(ms, 1, '20240101')").mid(7),
                "2024-01-01 00:00:00.500|2024-01-01 00:00:00.003|2024-01-01 00:00:00.000");
        // The time 00:00:01.5 means 1.5 s, which is 1500 ms and exactly 450 ticks, so no rounding
        // occurs.
        addCase("DATEDIFF milliseconds", none,
                "SELECT DATEDIFF(ms, '20240101', '20240101 00:00:01.5')", "1500");
        // The literal .002 is stored as the tick .00333, so DATEPART reports 3 rather than 2.
        addCase("DATEPART millisecond", none,
                "SELECT DATEPART(ms, CAST('20240101 10:00:00.002' AS datetime))", "3");
        // smalldatetime: to the minute, 29.998 s down and 29.999 s up.
        addCase("smalldatetime rounds down", none,
                "SELECT CONVERT(varchar(16), CAST('2003-05-08T12:35:29.998' AS smalldatetime), "
                "120)",
                "2003-05-08 12:35");
        addCase("smalldatetime rounds up", none,
                "SELECT CONVERT(varchar(16), CAST('2003-05-08T12:35:29.999' AS smalldatetime), "
                "120)",
                "2003-05-08 12:36");
        // The day-first session reads 15/03/2024, and 45 seconds rounds the minute up to 10:31.
        addCase("smalldatetime column",
                "INSERT INTO FECHAS (Id, C) VALUES (9, '15/03/2024 10:30:45')",
                iso("C") + " FROM FECHAS WHERE Id = 9", "2024-03-15 10:31:00.000");
        // A date column drops the time part of the text.
        addCase("date column keeps the day",
                "INSERT INTO FECHAS (Id, D) VALUES (9, '15/03/2024 10:30')",
                "SELECT CONVERT(varchar(10), D, 103) FROM FECHAS WHERE Id = 9", "15/03/2024");
        // A day's last tick bounds that day; .999 is the next day already.
        addCase(".997 bound", none,
                "SELECT COUNT(*) FROM FECHAS WHERE F BETWEEN '15/03/2024' AND '15/03/2024 "
                "23:59:59.997'",
                "3");
        // The upper bound .999 becomes 2024-03-16 00:00:00.000, so seeded row 4 is included as
        // well. With .997, only rows 1–3 match.
        addCase(".999 bound takes the next midnight", none,
                "SELECT COUNT(*) FROM FECHAS WHERE F BETWEEN '15/03/2024' AND '15/03/2024 "
                "23:59:59.999'",
                "4");
        // Seeded row 3 was written as .997, which is already a tick, so it reads back unchanged.
        addCase("the last tick read back", none, iso("F") + " FROM FECHAS WHERE Id = 3",
                "2024-03-15 23:59:59.997");
        // Text forms: numeric in the session's order, ISO, month names, a time alone.
        addCase("day first for a Spanish login", none, iso("CAST('05/04/2024' AS datetime)"),
                "2024-04-05 00:00:00.000");
        // The SET runs as its own setup Execute. The expected month-first result therefore shows
        // that the option outlives that statement.
        addCase("SET DATEFORMAT mdy", "SET DATEFORMAT mdy", iso("CAST('05/04/2024' AS datetime)"),
                "2024-05-04 00:00:00.000");
        // Under ymd, '24-04-05' is read as year 24, which becomes 2024.
        addCase("SET DATEFORMAT holds for later statements", "SET DATEFORMAT ymd",
                iso("CAST('24-04-05' AS datetime)"), "2024-04-05 00:00:00.000");
        // `check()` splits only the setup at ";", so here the SET and the SELECT reach the engine
        // as one text. The result comes from the SELECT.
        addCase("SET DATEFORMAT in the same text", none,
                "SET DATEFORMAT mdy; " + iso("CAST('05/04/2024' AS datetime)"),
                "2024-05-04 00:00:00.000");
        addCase("SET LANGUAGE sets the order", "SET LANGUAGE us_english",
                iso("CAST('05/04/2024' AS datetime)"), "2024-05-04 00:00:00.000");
        // The expected rows put '49' in 2049 and '50' in 1950.
        addCase("two-digit years", none,
                iso("CAST('15/03/49' AS datetime)") + ", "
                    + iso("CAST('15/03/50' AS datetime)").mid(7),
                "2049-03-15 00:00:00.000|1950-03-15 00:00:00.000");
        addCase("dots and dashes", none,
                iso("CAST('15.03.2024' AS datetime)") + ", "
                    + iso("CAST('15-03-2024' AS datetime)").mid(7),
                "2024-03-15 00:00:00.000|2024-03-15 00:00:00.000");
        // In a dmy session, datetime reads yyyy-mm-dd as year-day-month. That makes 15 the month,
        // which cannot exist, so the result is the out-of-range error 242.
        addCase("year first reads ydm in a day-first session", none,
                iso("CAST('2024-03-15' AS datetime)"), "#242");
        addCase("year first reads ymd in a month-first session", "SET DATEFORMAT mdy",
                iso("CAST('2024-03-15' AS datetime)"), "2024-03-15 00:00:00.000");
        // Unlike datetime, the date type reads the dashed year-first form as ISO in any session.
        addCase("year first as date is ISO", none,
                "SELECT CONVERT(varchar(10), CAST('2024-03-15' AS date), 120)", "2024-03-15");
        addCase("ISO 8601 in any session", none, iso("CAST('2024-03-15T10:20:30.5' AS datetime)"),
                "2024-03-15 10:20:30.500");
        addCase("unseparated", none, iso("CAST('20240315 10:20' AS datetime)"),
                "2024-03-15 10:20:00.000");
        // An explicit CONVERT style fixes the field order regardless of the session's DATEFORMAT.
        addCase("style 120 is year first", none,
                iso("CONVERT(datetime, '2024-03-15 10:20:30', 120)"), "2024-03-15 10:20:30.000");
        addCase("style 101 is month first", none, iso("CONVERT(datetime, '03/15/2024', 101)"),
                "2024-03-15 00:00:00.000");
        addCase("month name, day first", none, iso("CAST('18 July 2022' AS datetime)"),
                "2022-07-18 00:00:00.000");
        addCase("month name first", none, iso("CAST('Aug 25 2017' AS datetime)"),
                "2017-08-25 00:00:00.000");
        addCase("month name with commas and a time", none,
                iso("CAST('August 25, 2017 10:30 PM' AS datetime)"), "2017-08-25 22:30:00.000");
        addCase("month name, year first", none, iso("CAST('2017 aug 25' AS datetime)"),
                "2017-08-25 00:00:00.000");
        // 'Ene' is accepted as the short form of the Spanish January.
        addCase("Spanish month names for a Spanish login", none,
                iso("CAST('25 agosto 2017' AS datetime)") + ", "
                    + iso("CAST('Ene 5 2024' AS datetime)").mid(7),
                "2017-08-25 00:00:00.000|2024-01-05 00:00:00.000");
        addCase("no Spanish month names in English", "SET LANGUAGE us_english",
                iso("CAST('25 agosto 2017' AS datetime)"), "#241");
        addCase("a time alone is on 1900-01-01", none,
                iso("CAST('10:30' AS datetime)") + ", " + iso("CAST('4PM' AS datetime)").mid(7),
                "1900-01-01 10:30:00.000|1900-01-01 16:00:00.000");
        // After a colon, the digit 5 counts as 5 ms rather than .5 s. It then rounds to the .007
        // tick like the .005 case above.
        addCase("milliseconds after a colon", none, iso("CAST('20240101 10:00:00:5' AS datetime)"),
                "2024-01-01 10:00:00.007");
        // Both the stored '10:30' and the compared '10:30:00' land on 1900-01-01, so they are
        // equal.
        addCase("compared with a time alone", "INSERT INTO FECHAS (Id, F) VALUES (9, '10:30')",
                "SELECT Id FROM FECHAS WHERE F = '10:30:00'", "9");
        // What the program writes (the suite's formatter, the values' day-first text) reads
        // back the same.
        addCase("the program's dates",
                "INSERT INTO FECHAS (Id, F) VALUES (9, '2024-03-05T07:08:09');"
                "INSERT INTO FECHAS (Id, F) VALUES (10, '05/03/2024 07:08:09')",
                "SELECT COUNT(DISTINCT F), MIN(CONVERT(varchar(19), F, 120)) FROM FECHAS "
                "WHERE Id IN (9, 10)",
                "1|2024-03-05 07:08:09");
        // DATEFIRST follows the language and SET DATEFIRST: 2024-03-18 is a Monday.
        addCase("Monday is day 1 for a Spanish login", none,
                "SELECT DATEPART(dw, '20240318'), DATEPART(week, '20240107')", "1|1");
        // With DATEFIRST 7, weeks start on Sunday. Monday 2024-03-18 is then day 2. Sunday
        // 2024-01-07 opens week 2, whereas under DATEFIRST 1 it is the last day of week 1.
        addCase("SET DATEFIRST 7", "SET DATEFIRST 7",
                "SELECT DATEPART(dw, '20240318'), DATEPART(week, '20240107')", "2|2");
        // `weekday` spells the same datepart as `dw`. Under us_english the week starts on Sunday,
        // so Monday is day 2.
        addCase("us_english starts on Sunday", "SET LANGUAGE us_english",
                "SELECT DATEPART(weekday, '20240318')", "2");
        // 2024-03-16 is a Saturday and 2024-03-17 a Sunday. DATEDIFF counts one Sunday boundary
        // even though DATEFIRST 1 puts both days in the same week.
        addCase("DATEDIFF weeks ignore DATEFIRST", none,
                "SELECT DATEDIFF(week, '20240316', '20240317')", "1");
    }

    void dates() { check(); }

    // A value is converted to its column's type on every write, with or without a column
    // list, by INSERT … VALUES, INSERT … SELECT and UPDATE … SET.
    void writesConvertToTheColumnsType_data()
    {
        columns();
        const QString none;
        // Without a column list the values map by position to Id, F, C, D and T. The day-first
        // text gives April, and the text in the WHERE clause is also read as a date.
        addCase("INSERT without a column list reads the date",
                "INSERT INTO FECHAS VALUES (9, '05/04/2024', NULL, NULL, NULL)",
                "SELECT DATEPART(month, F), COUNT(*) FROM FECHAS WHERE Id = 9 AND F > "
                "'01/04/2024' GROUP BY F",
                "4|1");
        addCase("the same with a column list",
                "INSERT INTO FECHAS (Id, F) VALUES (9, '05/04/2024')",
                "SELECT DATEPART(month, F) FROM FECHAS WHERE Id = 9", "4");
        // The SELECT yields text, which is converted to datetime on the way into F.
        addCase("INSERT … SELECT reads the date",
                "INSERT INTO FECHAS (Id, F) SELECT 9, '05/04/2024'",
                "SELECT DATEPART(month, F), CONVERT(varchar(10), F, 103) FROM FECHAS "
                "WHERE Id = 9",
                "4|05/04/2024");
        // The fourth value goes to C, which is smalldatetime. The time 10:00:40 rounds to 10:01.
        addCase("INSERT … SELECT without a list",
                "INSERT INTO FECHAS SELECT 9, '05/04/2024', "
                "'05/04/2024 10:00:40', NULL, NULL",
                "SELECT CONVERT(varchar(16), C, 120) FROM FECHAS WHERE Id = 9",
                "2024-04-05 10:01");
        // Both setup statements run in order. The first leaves a day-first text in T, and the
        // second copies it into the datetime column.
        addCase("UPDATE SET from a text column",
                "UPDATE FECHAS SET T = '06/04/2024' WHERE Id = 1;"
                "UPDATE FECHAS SET F = T WHERE Id = 1",
                "SELECT CONVERT(varchar(10), F, 120) FROM FECHAS WHERE Id = 1", "2024-04-06");
        addCase("a text that is no date", none,
                "INSERT INTO FECHAS VALUES (9, 'mañana', NULL, NULL, NULL)", "#241");
        addCase("a text that is no date, from a column",
                "UPDATE FECHAS SET T = 'mañana' WHERE Id = 1",
                "UPDATE FECHAS SET F = T WHERE Id = 1", "#241");
        // Integers keep to their type's range.
        addCase("tinyint", none, "INSERT INTO ENTEROS (Id, T) VALUES (1, 256)", "#220");
        // tinyint holds 0 to 255, so -1 overflows just as 256 does, with error 220.
        addCase("tinyint below zero", none, "INSERT INTO ENTEROS (Id, T) VALUES (1, -1)", "#220");
        // 32768 is one past smallint's maximum of 32767.
        addCase("smallint", none, "INSERT INTO ENTEROS (Id, S) VALUES (1, 32768)", "#220");
        // The lowest smallint and the highest tinyint are stored unchanged.
        addCase("smallint fits", "INSERT INTO ENTEROS (Id, S, T) VALUES (1, -32768, 255)",
                "SELECT S, T FROM ENTEROS", "-32768|255");
        // The expected numbers follow the source's type. An integer value that overflows a
        // narrower integer gives 220, while 2147483648 or a value with a decimal part gives 8115.
        addCase("int", none, "INSERT INTO ENTEROS (Id, I) VALUES (1, 2147483648)", "#8115");
        addCase("int without a column list", none,
                "INSERT INTO ENTEROS VALUES (1, 1, 1, 2147483648, 1, 1)", "#8115");
        addCase("UPDATE SET past tinyint", "INSERT INTO ENTEROS (Id, T, I) VALUES (1, 1, 300)",
                "UPDATE ENTEROS SET T = I", "#220");
        addCase("INSERT … SELECT past smallint", none,
                "INSERT INTO ENTEROS (Id, S) SELECT 1, 40000", "#220");
        addCase("a decimal into smallint", none, "INSERT INTO ENTEROS (Id, S) VALUES (1, 40000.5)",
                "#8115");
        // The blanks around ' 12 ' are accepted, and the text becomes 12, so I + 1 gives 13.
        addCase("a text into int", "INSERT INTO ENTEROS (Id, I) VALUES (1, ' 12 ')",
                "SELECT I + 1 FROM ENTEROS", "13");
        // A text that cannot be read as a number gives 245.
        addCase("a text that is no number into int", none,
                "INSERT INTO ENTEROS (Id, I) VALUES (1, 'doce')", "#245");
        // A text that overflows gives 244 for tinyint and smallint targets (see also CONVERT to
        // smallint below) and 248 for int.
        addCase("a text past tinyint", none, "INSERT INTO ENTEROS (Id, T) VALUES (1, '300')",
                "#244");
        addCase("a text past int", none, "INSERT INTO ENTEROS (Id, I) VALUES (1, '3000000000')",
                "#248");
        // The value is truncated, not rounded: 12.9 is stored as 12.
        addCase("a decimal into int is cut", "INSERT INTO ENTEROS (Id, I) VALUES (1, 12.9)",
                "SELECT I FROM ENTEROS", "12");
        // Any nonzero value stored in bit reads back as 1.
        addCase("bit keeps 0 or 1", "INSERT INTO ENTEROS (Id, Bit1) VALUES (1, 5)",
                "SELECT CAST(Bit1 AS int) FROM ENTEROS", "1");
        // Conversions to the integer types.
        addCase("CAST past tinyint", none, "SELECT CAST(300 AS tinyint)", "#220");
        // Integer literals overflowing tinyint or smallint give 220. A literal past int, or a
        // float past int, gives 8115.
        addCase("CAST past smallint", none, "SELECT CAST(40000 AS smallint)", "#220");
        addCase("CAST past int", none, "SELECT CAST(3000000000 AS int)", "#8115");
        addCase("CAST of a float past int", none, "SELECT CAST(2.5E10 AS int)", "#8115");
        addCase("CONVERT of a text past smallint", none, "SELECT CONVERT(smallint, '40000')",
                "#244");
        // The same literal that overflows int fits in bigint.
        addCase("CAST to bigint", none, "SELECT CAST(3000000000 AS bigint)", "3000000000");
        // char(n) is kept padded to its length.
        addCase("char padded", "INSERT INTO TEXTOS (Id, C4, NC3) VALUES (9, 'AB', N'ñ')",
                "SELECT C4 + '|', DATALENGTH(C4), NC3 + '|' FROM TEXTOS WHERE Id = 9",
                "AB  ||4|ñ  |");
        // Row 1's 'uno' is padded to 'uno ', and the 'x' written by INSERT … SELECT is padded to
        // 'x   '. ORDER BY makes row 1 come first.
        addCase("char padded by UPDATE and INSERT … SELECT",
                "UPDATE TEXTOS SET C4 = V WHERE Id = 1;"
                "INSERT INTO TEXTOS (Id, C4) SELECT 9, 'x'",
                "SELECT C4 + '|' FROM TEXTOS WHERE Id IN (1, 9) ORDER BY Id", "uno |,x   |");
    }

    void writesConvertToTheColumnsType() { check(); }

    // Where the server refuses a statement or fails it while it runs, with its own number.
    void errorsCarryTheServersNumbers_data()
    {
        columns();
        const QString none;
        // A bare NULL argument has no type, and the expected result is error 8116 rather than
        // NULL.
        addCase("SUBSTRING of an untyped NULL", none, "SELECT SUBSTRING(NULL, 1, 2)", "#8116");
        // A NULL start is no text to cut: the answer is NULL.
        addCase("SUBSTRING from an untyped NULL", none, "SELECT SUBSTRING('abc', NULL, 2)",
                "NULL");
        // Row 1 never set V4. The column is typed, so the NULL passes through as the answer
        // instead of raising.
        addCase("SUBSTRING of a NULL column is NULL", none,
                "SELECT SUBSTRING(V4, 1, 2) FROM TEXTOS WHERE Id = 1", "NULL");
        // A negative length gives 536 for both SUBSTRING and LEFT. A length past int gives 8115
        // before that check.
        addCase("SUBSTRING with a negative length", none, "SELECT SUBSTRING('abc', 1, -1)",
                "#536");
        addCase("SUBSTRING with a length past int", none, "SELECT SUBSTRING('abc', 1, 3000000000)",
                "#8115");
        addCase("LEFT with a negative length", none, "SELECT LEFT('abc', -1)", "#536");
        addCase("a date text that is none", none, "SELECT CONVERT(datetime, 'hola')", "#241");
        // February 31 matches the day-first form but names no real day, so the result is 242
        // rather than 241.
        addCase("a day that does not exist", none, "SELECT CONVERT(datetime, '31/02/2024')",
                "#242");
        // The text is converted to the column's datetime type for the comparison, so 'hola' fails
        // with 241.
        addCase("compared with a date column", none,
                "SELECT COUNT(*) FROM FECHAS WHERE F > 'hola'", "#241");
        // Every seeded row is in 2024, so adding 8000 years goes past 9999.
        addCase("DATEADD past 9999", none, "SELECT DATEADD(year, 8000, F) FROM FECHAS", "#517");
        addCase("an unknown datepart", none, "SELECT DATEPART(semana, F) FROM FECHAS", "#155");
        // The datepart is rejected even though WHERE 1 = 0 leaves no row to evaluate.
        addCase("an unknown datepart on no rows", none,
                "SELECT DATEADD(fortnight, 1, F) FROM FECHAS WHERE 1 = 0", "#155");
        // Both seeded TEXTOS rows come back from the subquery, which cannot serve as a single
        // value. The same happens in the select list below, even with a single outer row.
        addCase("a subquery of two rows as a value", none,
                "SELECT Id FROM TEXTOS WHERE Id = (SELECT Id FROM TEXTOS)", "#512");
        addCase("a subquery of two rows in the list", none,
                "SELECT (SELECT V FROM TEXTOS) FROM FECHAS WHERE Id = 1", "#512");
        addCase("a subquery of one row", none,
                "SELECT V FROM TEXTOS WHERE Id = (SELECT Id FROM TEXTOS WHERE V = 'uno')", "uno");
        // For t.Id 1 and 2 there is exactly one FECHAS row with the same Id. Each sum is therefore
        // 1 plus that Id, which gives "1|2,2|3".
        addCase("a correlated subquery of one row each", none,
                "SELECT t.Id, (SELECT COUNT(*) FROM FECHAS f WHERE f.Id = t.Id) + "
                "(SELECT f.Id FROM FECHAS f WHERE f.Id = t.Id) FROM TEXTOS t ORDER BY t.Id",
                "1|2,2|3");
        addCase("a subquery of no row is NULL", none,
                "SELECT (SELECT Id FROM TEXTOS WHERE Id = 7)", "NULL");
        // FECHAS Ids 1–4 are tested against the set {1, 2}, which gives 2.
        addCase("IN takes a set", none,
                "SELECT COUNT(*) FROM FECHAS WHERE Id IN (SELECT Id FROM TEXTOS)", "2");
        addCase("a column neither grouped nor aggregated", none, "SELECT Id, COUNT(*) FROM TEXTOS",
                "#8120");
        addCase("a column outside the GROUP BY", none,
                "SELECT V, COUNT(*) FROM TEXTOS GROUP BY Id", "#8120");
        // There is one group each for 'uno' and '2', both with n = 1. The tie on n is broken by
        // UPPER(V), so '2' sorts before 'UNO'.
        addCase("grouped columns and expressions", none,
                "SELECT UPPER(V), COUNT(*) AS n FROM TEXTOS GROUP BY V ORDER BY n, UPPER(V)",
                "2|1,UNO|1");
        // A windowed COUNT needs no GROUP BY, and every row sees the total of 2.
        addCase("an aggregate over a window is no grouping", none,
                "SELECT Id, COUNT(*) OVER () FROM TEXTOS ORDER BY Id", "1|2,2|2");
        // The text column is converted to a number for the comparison, and row 1's 'uno' fails
        // with 245.
        addCase("a text column of non-numbers compared with a number", none,
                "SELECT Id FROM TEXTOS WHERE V = 2", "#245");
        // Once row 1 holds ' 02', both rows convert to 2 and both match.
        addCase("a text column of numbers compared with a number",
                "UPDATE TEXTOS SET V = ' 02' WHERE Id = 1",
                "SELECT Id FROM TEXTOS WHERE V = 2 ORDER BY Id", "1,2");
    }

    void errorsCarryTheServersNumbers() { check(); }

    // Text and types as the server keeps them.
    void textAndTypes_data()
    {
        columns();
        const QString none;
        // ISNULL's result takes the first argument's type. The varchar(4) column cuts 'abcdefgh'
        // to 'abcd', and the char(4) column pads 'x' to 'x   '.
        addCase("ISNULL takes its first argument's length", "INSERT INTO TEXTOS (Id) VALUES (9)",
                "SELECT ISNULL(V4, 'abcdefgh') + '|', ISNULL(C4, 'x') + '|' FROM TEXTOS "
                "WHERE Id = 9",
                "abcd||x   |");
        // The result is int, so 2.7 comes back truncated to 2.
        addCase("ISNULL takes its first argument's type", "INSERT INTO TEXTOS (Id) VALUES (9)",
                "SELECT ISNULL(I, 2.7) FROM TEXTOS WHERE Id = 9", "2");
        addCase("ISNULL of a value keeps it", none,
                "SELECT ISNULL(V, 'abcdefgh') FROM TEXTOS WHERE Id = 1", "uno");
        // nvarchar counts two bytes per character, so the five characters of N'ñandú' give 10. The
        // varchar column holds the same text in 5 bytes.
        addCase("DATALENGTH of nvarchar",
                "INSERT INTO TEXTOS (Id, N10, V) VALUES (9, N'ñandú', 'ñandú')",
                "SELECT DATALENGTH(N10), DATALENGTH(V), DATALENGTH(N'abc'), DATALENGTH('abc') "
                "FROM TEXTOS WHERE Id = 9",
                "10|5|6|3");
        // C4 holds 'AB' padded to 'AB  ', and V holds 'ab   '. Both match patterns without the
        // blanks, and 'ab_' also matches.
        addCase("LIKE ignores the value's trailing blanks",
                "INSERT INTO TEXTOS (Id, C4, V) VALUES (9, 'AB', 'ab   ')",
                "SELECT CASE WHEN C4 LIKE 'AB' THEN 1 ELSE 0 END, CASE WHEN V LIKE 'ab' THEN 1 "
                "ELSE 0 END, CASE WHEN V LIKE 'ab_' THEN 1 ELSE 0 END FROM TEXTOS WHERE Id = 9",
                "1|1|1");
        // A trailing blank in the pattern must be matched by a character, and 'ab' has none left.
        addCase("LIKE keeps the pattern's blanks", none,
                "SELECT CASE WHEN 'ab' LIKE 'ab ' THEN 1 ELSE 0 END", "0");
        addCase("ISNUMERIC accepts", none,
                "SELECT ISNUMERIC('+'), ISNUMERIC('-'), ISNUMERIC('$'), ISNUMERIC('.'), "
                "ISNUMERIC('1e5'), ISNUMERIC(' 1 '), ISNUMERIC('1,000'), ISNUMERIC('$1,000.50'), "
                "ISNUMERIC('-12.5'), ISNUMERIC(12)",
                "1|1|1|1|1|1|1|1|1|1");
        addCase("ISNUMERIC refuses", none,
                "SELECT ISNUMERIC('abc'), ISNUMERIC(''), ISNUMERIC(' '), ISNUMERIC('1e'), "
                "ISNUMERIC('1 1'), ISNUMERIC('--1'), ISNUMERIC('1.2.3'), ISNUMERIC(NULL)",
                "0|0|0|0|0|0|0|0");
    }

    void textAndTypes() { check(); }

    // The record set reports the columns' types as ADO does for SQL Server's.
    void recordsetReportsTheServersTypes()
    {
        // ENTEROS has no seeded rows, so the join with TEXTOS row 9 yields exactly one row. The
        // GROUP BY lets MAX stand beside the plain columns.
        cn->Execute("INSERT INTO ENTEROS (Id, T, S, Bit1) VALUES (1, 1, 2, 1)");
        cn->Execute("INSERT INTO TEXTOS (Id, C4, NC3, V) VALUES (9, 'AB', N'x', 'ab')");
        Recordset rs = cn->Execute(
            "SELECT e.S, e.T, e.Bit1, t.C4, t.NC3, CAST(e.I AS smallint) AS s2, CAST(t.V AS "
            "char(5)) AS c5, ISNULL(t.C4, '') AS c4b, MAX(e.S) AS smax FROM ENTEROS e, TEXTOS t "
            "WHERE t.Id = 9 GROUP BY e.S, e.T, e.Bit1, t.C4, t.NC3, e.I, t.V");
        // Each entry gives a field name, the ADO type constant expected for it and its
        // DefinedSize. The entry for c4b relies on ISNULL taking the char(4) type of its first
        // argument, and the entry for smax on MAX keeping smallint.
        const struct {
            const char *field;
            int type;
            long size;
        } expected[] = {
            {"S", adSmallInt, 2}, {"T", adUnsignedTinyInt, 1}, {"Bit1", adBoolean, 2},
            {"C4", adChar, 4},    {"NC3", adWChar, 3},         {"s2", adSmallInt, 2},
            {"c5", adChar, 5},    {"c4b", adChar, 4},          {"smax", adSmallInt, 2}};
        for (const auto &x : expected) {
            QCOMPARE(rs.Fields(x.field).Type(), x.type);
            QCOMPARE(rs.Fields(x.field).DefinedSize(), x.size);
        }
        // Values read back through the recordset keep the char padding: 'AB' becomes 'AB  ', and
        // 'ab' cast to char(5) becomes 'ab   '.
        QCOMPARE(rs.value("C4").toString(), QStringLiteral("AB  "));
        QCOMPARE(rs.value("c5").toString(), QStringLiteral("ab   "));
    }

    void recordsetWritesConvertToo()
    {
        Recordset rs;
        // A keyset cursor with optimistic locking is opened so that the recordset can add a row.
        rs.Open("SELECT Id, C4, I FROM TEXTOS", *cn, adOpenKeyset, adLockOptimistic);
        rs.AddNew();
        rs.Fields("Id").setValue(9);
        rs.Fields("C4").setValue(QStringLiteral("AB"));
        // The text "12" is converted to int on the way into I, so I + 1 later reads 13.
        rs.Fields("I").setValue(QStringLiteral("12"));
        rs.Update();
        QCOMPARE(sqlServerResult(*cn, "SELECT C4 + '|', I + 1 FROM TEXTOS WHERE Id = 9"),
                 QStringLiteral("AB  ||13"));
        Recordset enteros;
        enteros.Open("SELECT Id, T FROM ENTEROS", *cn, adOpenKeyset, adLockOptimistic);
        enteros.AddNew();
        enteros.Fields("Id").setValue(1);
        // 300 is past tinyint's range, so Update must raise.
        enteros.Fields("T").setValue(300);
        const platform::VbError e = testsupport::raised([&] { enteros.Update(); });
        QVERIFY(e.Number != 0);
        // The recordset write reports the same native number, 220, as the equivalent INSERT.
        QCOMPARE(cn->errors().Item(0).NativeError, 220L);
        // The failed AddNew leaves ENTEROS empty, since no partial row is written.
        QCOMPARE(sqlServerResult(*cn, "SELECT COUNT(*) FROM ENTEROS"), QStringLiteral("0"));
    }
};

PLANOR_GUILESS_TEST_CLASS(TstSqlServerSemantics)
#include "tst_sqlserver_semantics.moc"
