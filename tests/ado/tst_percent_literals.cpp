// Texts holding "%1", "%2"… reach the engine as written: the translation never reads them
// as its own place-holders.

#include "DbFixture.h"
#include "TestHelpers.h"
#include "TestRegistry.h"

#include "ado/Ado.h"

#include <QTest>

using namespace ado;

class TstPercentLiterals : public QObject, testsupport::DbFixture {
    Q_OBJECT

private slots:
    void init()
    {
        setUpDb("PORCIENTOS",
                {"CREATE TABLE N (v numeric(10,2) NULL, m money NULL, "
                 "d datetime NULL, t varchar(20) NULL)"});
    }

    void cleanup() { tearDown(); }

    // A text that is no number, no money and no date is refused as one that cannot be
    // converted, as the server refuses it, whatever "%N" it holds; nothing is written.
    void percentTextIntoTypedColumns_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("numeric 5%2") << "INSERT INTO N (v) VALUES ('5%2')";
        QTest::newRow("numeric 1%1") << "INSERT INTO N (v) VALUES ('1%1')";
        QTest::newRow("money 7%1") << "INSERT INTO N (m) VALUES ('7%1')";
        QTest::newRow("update numeric") << "UPDATE N SET v = '2%3'";
        QTest::newRow("convert numeric") << "SELECT CONVERT(numeric(10,2), '5%2') AS x";
        QTest::newRow("cast numeric") << "SELECT CAST('1%1' AS numeric(8,3)) AS x";
        QTest::newRow("convert date") << "SELECT CONVERT(datetime, '5%2', 103) AS x";
        QTest::newRow("date column") << "INSERT INTO N (d) VALUES ('2024-01-0%2')";
    }
    void percentTextIntoTypedColumns()
    {
        QFETCH(QString, sql);
        cn->Execute("INSERT INTO N (t) VALUES ('fila')");
        const platform::VbError e = testsupport::raised([&] { cn->Execute(sql); });
        QVERIFY(e.Number != 0);
        QVERIFY2(e.Description.contains("conver", Qt::CaseInsensitive), qPrintable(e.Description));
        QCOMPARE(cn->Execute("SELECT COUNT(*) AS n FROM N").value("n").toInt(), 1);
        QVERIFY(cn->Execute("SELECT v FROM N").value("v").isNull());
    }

    // Text keeps every "%N" as typed, in columns and in conversions.
    void percentTextKept()
    {
        cn->Execute("INSERT INTO N (t, v) VALUES ('%1%2 al %3', '12.5')");
        Recordset rs = cn->Execute("SELECT t, v, CAST(t AS varchar(5)) AS c, "
                                   "CONVERT(varchar(10), '1%1') AS k FROM N");
        QCOMPARE(rs.value("t").toString(), QString("%1%2 al %3"));
        QCOMPARE(rs.value("v").toDouble(), 12.5);
        QCOMPARE(rs.value("c").toString(), QString("%1%2 "));
        QCOMPARE(rs.value("k").toString(), QString("1%1"));
    }
};

PLANOR_GUILESS_TEST_CLASS(TstPercentLiterals)
#include "tst_percent_literals.moc"
