#include "DbFixture.h"
#include "TestRegistry.h"

#include "ado/Ado.h"

#include <QTest>

using namespace ado;

namespace {

const char *const kSchema = R"(CREATE TABLE FECHAS (
    F datetime NULL
)
GO
CREATE TABLE TEXTOS (
    C varchar(20) NULL
)
GO
INSERT INTO FECHAS VALUES ('2024-04-05T00:00:00')
INSERT INTO TEXTOS VALUES ('2024-04-05')
)";

} // namespace

// What the engine keeps of a text between runs (its translation, its shape, its prepared
// statement, its result columns) was made under the session's options and the schema of
// that moment: a SET or a schema change made after it shows in the next run of the same
// text, as on the server.
class TstKeptStatements : public QObject, testsupport::DbFixture {
    Q_OBJECT

    QString result(const QString &sql) { return testsupport::allRows(*cn, sql).join(u','); }

private slots:
    void init() { setUpDb("GUARDADAS", {QString::fromUtf8(kSchema)}); }

    void cleanup() { tearDown(); }

    void aChangeShowsInTheNextRunOfTheSameText_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("change"); // statements separated by ';'
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        // A text read as a date is converted as the statement is translated.
        const QString cast = "SELECT CONVERT(varchar(10), CAST('05/04/2024' AS datetime), 120)";
        QTest::newRow("DATEFORMAT") << cast << "SET DATEFORMAT mdy"
                                    << "2024-04-05"
                                    << "2024-05-04";
        QTest::newRow("LANGUAGE") << cast << "SET LANGUAGE us_english"
                                  << "2024-04-05"
                                  << "2024-05-04";
        QTest::newRow("a column added") << "SELECT * FROM FECHAS"
                                        << "ALTER TABLE FECHAS ADD N int NULL"
                                        << "2024-04-05T00:00:00.000"
                                        << "2024-04-05T00:00:00.000|<null>";
        QTest::newRow("a column's type changed")
            << "SELECT COUNT(*) FROM TEXTOS WHERE C = '05/04/2024'"
            << "DROP TABLE TEXTOS;CREATE TABLE TEXTOS (C datetime NULL);"
               "INSERT INTO TEXTOS VALUES ('2024-04-05T00:00:00')"
            << "0"
            << "1";
    }

    void aChangeShowsInTheNextRunOfTheSameText()
    {
        QFETCH(QString, sql);
        QFETCH(QString, change);
        QFETCH(QString, before);
        QFETCH(QString, after);
        QCOMPARE(result(sql), before);
        QCOMPARE(result(sql), before); // now from what was kept
        for (const QString &statement : change.split(u';', Qt::SkipEmptyParts))
            cn->Execute(statement);
        QCOMPARE(result(sql), after);
    }
};

PLANOR_GUILESS_TEST_CLASS(TstKeptStatements)
#include "tst_kept_statements.moc"
