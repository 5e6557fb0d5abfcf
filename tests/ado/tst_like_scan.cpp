// LIKE read on the stored bytes answers as the full matcher does: the same text and
// pattern, once plain and once with an escape character (which only the full matcher
// takes), give the same answer.

#include "DbFixture.h"
#include "TestRegistry.h"

#include "ado/Ado.h"

#include <QTest>

using namespace ado;

class TstLikeScan : public QObject, testsupport::DbFixture {
    Q_OBJECT

private slots:
    // Each run starts from a table with one nullable nvarchar column, so the data rows can hold
    // any Unicode text.
    void initTestCase() { setUpDb("LIKES", {"CREATE TABLE T (v nvarchar(100) NULL)"}); }

    void cleanupTestCase() { tearDown(); }

    void sameAsFullMatcher_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("matches");
        QTest::newRow("case") << "CAJA Pesos"
                              << "%caja p%" << true;
        QTest::newRow("accented case") << "ÁRBOL"
                                       << "%árbol%" << true;
        QTest::newRow("accent counts") << "árbol"
                                       << "%arbol%" << false;
        QTest::newRow("enie") << "Ñandú"
                              << "ñandu" << false;
        // The row expects the Kelvin sign to match a plain 'k', so the comparison folds case
        // beyond ASCII.
        QTest::newRow("kelvin sign") << "\u212A"
                                     << "k" << true;
        QTest::newRow("sharp s") << "STRASSE"
                                 << "straße" << false;
        QTest::newRow("one character") << "ñu"
                                       << "_u" << true;
        QTest::newRow("two characters") << "ñu"
                                        << "__u" << false;
        // After the first '%' takes "ab" at the start, "abc" only fits at the end, so the matcher
        // must keep retrying later positions.
        QTest::newRow("backtracking") << "abxabyabc"
                                      << "%ab%abc" << true;
        QTest::newRow("backtracking miss") << "abxabyab"
                                           << "%ab%abc" << false;
        // Trailing blanks in the stored text don't stop "%a" from matching, while a blank at the
        // end of the pattern ("Caja " against "Caja") does.
        QTest::newRow("trailing blanks") << "Caja   "
                                         << "%a" << true;
        QTest::newRow("blank in pattern") << "Caja"
                                          << "Caja " << false;
        QTest::newRow("empty pattern") << ""
                                       << "" << true;
        QTest::newRow("empty text") << ""
                                    << "%_%" << false;
        QTest::newRow("only percent") << "x"
                                      << "%%" << true;
        // The emoji is one character here even though it is two UTF-16 units, so "a__b" matches.
        QTest::newRow("beyond the plane") << "a\U0001F600b"
                                          << "a__b" << true;
        QTest::newRow("set") << "Banco"
                             << "[a-c]%" << true;
        QTest::newRow("number") << "1203"
                                << "%20%" << true;
    }
    void sameAsFullMatcher()
    {
        QFETCH(QString, text);
        QFETCH(QString, pattern);
        QFETCH(bool, matches);
        // Emptying the table first leaves only this row's text, so the single result row belongs
        // to this case.
        cn->Execute("DELETE FROM T");
        // Single quotes are doubled and the N prefix keeps non-Latin text intact, e.g. O'B becomes
        // N'O''B'.
        auto quote = [](QString s) { return "N'" + s.replace('\'', "''") + '\''; };
        cn->Execute("INSERT INTO T (v) VALUES (" + quote(text) + ")");
        const QString p = quote(pattern);
        // No pattern here contains '~', so adding ESCAPE changes which matcher runs but not what
        // the pattern means.
        Recordset rs = cn->Execute("SELECT CASE WHEN v LIKE " + p
                                   + " THEN 1 ELSE 0 END AS b, "
                                     "CASE WHEN v LIKE "
                                   + p
                                   + " ESCAPE '~' THEN 1 ELSE 0 END "
                                     "AS f FROM T");
        QCOMPARE(rs.value("b").toInt(), rs.value("f").toInt());
        QCOMPARE(rs.value("b").toInt(), matches ? 1 : 0);
    }
};

PLANOR_GUILESS_TEST_CLASS(TstLikeScan)
#include "tst_like_scan.moc"
