// Substring searches over the account master read through its trigram index on the
// embedded engine, and answer exactly as the plain scan does.

#include "DbFixture.h"
#include "TestHelpers.h"
#include "TestRegistry.h"

#include "ado/Ado.h"
#include "ado/EmbeddedStore.h"
#include "ado/SqliteFunctions.h"
#include "ado/TrigramIndex.h"

#include <QTest>

#include <sqlite3.h>

using namespace ado;

namespace {

// Only CODIGO and DESCRIPCION are filled in by fill(); DADA_DE_BAJA takes its default 0, and the
// searches keep just the rows where it is still 0.
const char *const kSchema = "CREATE TABLE PLANOR (CODIGO varchar(15) NOT NULL PRIMARY KEY, "
                            "DESCRIPCION varchar(500) NULL, DADA_DE_BAJA bit NOT NULL DEFAULT 0)";

// Names that differ in case, accents, ñ and the characters LIKE reads as wildcards.
const char *const kRows[][2] = {
    {"1101", "Caja Pesos"},     {"1102", "CAJA DÓLARES"},
    {"1103", "caja chica"},     {"1201", "Banco Perú"},
    {"1202", "Banco Peru"},     {"1203", "Ñandú SA"},
    {"1204", "Nandu SRL"},      {"2101", "Margen 50% neto"},
    {"2102", "Margen 50 neto"}, {"2103", "cta_corriente"},
    {"2104", "ctaXcorriente"},  {"2105", "[Reserva] legal"},
    {"2106", "Reserva legal"},  {"3101", "Deudores \"varios\""},
    {"3102", "Straße"},         {"3103", "STRASSE"},
    {"3104", "Ajuste  "},       {"3105", nullptr},
};

// Reads each row's fields as text joined by "|", in the recordset's order, so comparing two
// answers also compares their order; a NULL field becomes an empty string.
QStringList answer(Connection &cn, const QString &sql)
{
    QStringList out;
    Recordset rs = cn.Execute(sql);
    while (!rs.EOF_()) {
        QStringList row;
        for (int i = 0; i < rs.fieldCount(); ++i)
            row << rs.Fields(i).Value().toString();
        out << row.join(u'|');
        rs.MoveNext();
    }
    return out;
}

// The look-up list's statement, and the same over a derived table, which is always scanned.
QString search(const QString &pattern, const QString &from = QStringLiteral("PLANOR"))
{
    // Single quotes in the pattern are doubled so it stays one literal, and the same pattern fills
    // both %2 places. For "%caja%" over the default source this becomes "... FROM PLANOR WHERE
    // (Descripcion LIKE '%caja%' OR Codigo LIKE '%caja%') ...". TOP 100 and ORDER BY Descripcion
    // make both the cut and the order part of the answer.
    return QStringLiteral("SELECT TOP 100 Descripcion, Codigo FROM %1 WHERE (Descripcion LIKE "
                          "'%2' OR Codigo LIKE '%2') AND Dada_De_Baja = 0 ORDER BY Descripcion")
        .arg(from, QString(pattern).replace(u'\'', QStringLiteral("''")));
}

// Same rows and columns as PLANOR, under the alias P.
const QString kScanned = QStringLiteral("(SELECT * FROM PLANOR) AS P");

// The answer through PLANOR itself must equal, row for row, the one through the derived table.
void compareWithScan(Connection &cn, const QString &pattern)
{
    const QStringList indexed = answer(cn, search(pattern));
    const QStringList scanned = answer(cn, search(pattern, kScanned));
    QCOMPARE(indexed, scanned);
}

} // namespace

// DbFixture supplies the connection cn, the database db, setUpDb and tearDown used here.
class TstTrigramIndex : public QObject, testsupport::DbFixture {
    Q_OBJECT

    void fill()
    {
        // A null description is written as SQL NULL (row 3105), and any single quote in a name is
        // doubled before it goes into the literal.
        for (const auto &r : kRows) {
            const QString name = r[1]
                ? u'\'' + QString::fromUtf8(r[1]).replace(u'\'', "''") + u'\''
                : QStringLiteral("NULL");
            cn->Execute(QStringLiteral("INSERT INTO PLANOR (CODIGO, DESCRIPCION) VALUES "
                                       "('%1', %2)")
                            .arg(QLatin1String(r[0]), name));
        }
        // Withdraws 2106 "Reserva legal", so no search returns it: of the 18 rows, "%" finds 17.
        cn->Execute("UPDATE PLANOR SET DADA_DE_BAJA = 1 WHERE CODIGO = '2106'");
    }

    // Opens the store's file directly with SQLite, next to the engine, and registers the same SQL
    // Server functions on that handle as the engine uses.
    static sqlite3 *rawOpen(const QString &name)
    {
        sqlite3 *h = nullptr;
        sqlite3_open(EmbeddedStore::fileOf(name).toUtf8().constData(), &h);
        registerSqlServerFunctions(h);
        return h;
    }

    // Returns the first column of the first row, or -1 when the statement yields no row or does
    // not prepare.
    static int count(sqlite3 *h, const char *sql)
    {
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(h, sql, -1, &st, nullptr);
        const int n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1;
        sqlite3_finalize(st);
        return n;
    }

private slots:
    // Every test starts from a new BUSCA database holding the rows of kRows.
    void init()
    {
        setUpDb("BUSCA", {kSchema});
        fill();
    }

    void cleanup() { tearDown(); }

    // Each row gives a pattern and how many rows the search must return. For example, "%caja%"
    // finds 1101, 1102 and 1103 whatever their case. "%peru%" finds only "Banco Peru", because
    // accents count. "%[bm]a[nr]%" finds both Banco and both Margen rows, which makes 4.
    void sameRowsAsTheScan_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<int>("rows");
        QTest::newRow("case ignored") << "%caja%" << 3;
        QTest::newRow("words apart") << "%caja%pesos%" << 1;
        QTest::newRow("accent counts") << "%peru%" << 1;
        QTest::newRow("accented") << "%PERÚ%" << 1;
        QTest::newRow("enie") << "%ñand%" << 1;
        QTest::newRow("n is not enie") << "%nand%" << 1;
        QTest::newRow("two letters") << "%ca%" << 3;
        QTest::newRow("one letter") << "%a%" << 16;
        QTest::newRow("percent in a set") << "%50[%]%" << 1;
        QTest::newRow("underscore wildcard") << "%cta_co%" << 2;
        QTest::newRow("underscore in a set") << "%cta[_]co%" << 1;
        QTest::newRow("bracket in a set") << "%[[]Res%" << 1;
        QTest::newRow("set of letters") << "%[bm]a[nr]%" << 4;
        QTest::newRow("double quote") << "%\"varios\"%" << 1;
        QTest::newRow("sharp s") << "%straße%" << 1;
        QTest::newRow("code") << "%110%" << 3;
        QTest::newRow("trailing blanks") << "%juste  " << 1;
        QTest::newRow("nothing holds it") << "%zzzz%" << 0;
        QTest::newRow("no wildcard") << "Banco Peru" << 1;
        QTest::newRow("everything") << "%" << 17;
    }
    // The answer is the plain scan's, row for row and in order.
    void sameRowsAsTheScan()
    {
        // The answer must match the scan and also have the expected size, so two answers that are
        // equal but both wrong still fail.
        QFETCH(QString, pattern);
        QFETCH(int, rows);
        compareWithScan(*cn, pattern);
        QCOMPARE(answer(*cn, search(pattern)).size(), rows);
    }

    // An escape character, a column alone and a table alias go through the index too.
    void otherForms()
    {
        // Each pair holds a statement over PLANOR and the same statement over a derived table,
        // which is always scanned.
        const QStringList forms[][2] = {
            {{"SELECT CODIGO FROM PLANOR WHERE DESCRIPCION LIKE '%50!%%' ESCAPE '!' "},
             {"SELECT CODIGO FROM (SELECT * FROM PLANOR) T WHERE DESCRIPCION LIKE '%50!%%' "
              "ESCAPE '!' "}},
            {{"SELECT P.CODIGO FROM PLANOR AS P WHERE P.DESCRIPCION LIKE '%ban%' ORDER BY "
              "P.CODIGO DESC"},
             {"SELECT P.CODIGO FROM (SELECT * FROM PLANOR) AS P WHERE P.DESCRIPCION LIKE "
              "'%ban%' ORDER BY P.CODIGO DESC"}},
        };
        // The answer must not be empty, so the comparison cannot pass just because both sides are
        // empty.
        for (const auto &f : forms) {
            const QStringList indexed = answer(*cn, f[0].first());
            QVERIFY(!indexed.isEmpty());
            QCOMPARE(indexed, answer(*cn, f[1].first()));
        }
    }

    // The index follows inserts, updates and deletes, and a rolled-back transaction leaves
    // it as the table.
    void followsChanges()
    {
        // "%9901%" matches only the new row's code, so it checks that the index also holds codes.
        const QStringList patterns{"%caja%", "%tesoro%", "%banco%", "%9901%"};
        auto check = [&] {
            for (const QString &p : patterns)
                compareWithScan(*cn, p);
        };
        // After these four changes "%tesoro%" finds 9901 and 1201 (2 rows). "%caja%" finds 1102,
        // 1103 and 1201, now "Caja Tesoro", while 1101 is gone (3 rows). 1202 is checked again
        // under its new code.
        cn->Execute("INSERT INTO PLANOR (CODIGO, DESCRIPCION) VALUES ('9901', 'Tesoro')");
        cn->Execute("UPDATE PLANOR SET DESCRIPCION = 'Caja Tesoro' WHERE CODIGO = '1201'");
        cn->Execute("UPDATE PLANOR SET CODIGO = '9902' WHERE CODIGO = '1202'");
        cn->Execute("DELETE FROM PLANOR WHERE CODIGO = '1101'");
        check();
        QCOMPARE(answer(*cn, search("%tesoro%")).size(), 2);
        QCOMPARE(answer(*cn, search("%caja%")).size(), 3);

        // Inside the transaction "%tesoro%" adds 9903 and 1103, now "Banco Tesoro", giving 4 rows.
        // The rollback must bring the counts back to 2 and 3.
        cn->BeginTrans();
        cn->Execute("INSERT INTO PLANOR (CODIGO, DESCRIPCION) VALUES ('9903', 'Tesoro 2')");
        cn->Execute("DELETE FROM PLANOR WHERE CODIGO = '1102'");
        cn->Execute("UPDATE PLANOR SET DESCRIPCION = 'Banco Tesoro' WHERE CODIGO = '1103'");
        check(); // inside the transaction
        QCOMPARE(answer(*cn, search("%tesoro%")).size(), 4);
        cn->RollbackTrans();
        check();
        QCOMPARE(answer(*cn, search("%tesoro%")).size(), 2);
        QCOMPARE(answer(*cn, search("%caja%")).size(), 3);
    }

    // Above a few thousand candidates the list order is walked to its first hundred rows.
    void manyCandidates()
    {
        // Codes run from "500000" to "504199", padded to five digits after the 5. Descriptions
        // count down, so row 7 becomes "Subcuenta 4193" and the list order reverses the code
        // order.
        cn->BeginTrans();
        for (int i = 0; i < 4200; ++i)
            cn->Execute(QStringLiteral("INSERT INTO PLANOR (CODIGO, DESCRIPCION) VALUES "
                                       "('5%1', 'Subcuenta %2')")
                            .arg(i, 5, 10, QLatin1Char('0'))
                            .arg(4200 - i));
        cn->CommitTrans();
        // "%500%" matches codes only, and "%cuenta 4199%" matches a single description.
        for (const char *p : {"%subcuenta%", "%subcuenta 41%", "%cuenta 4199%", "%500%"})
            compareWithScan(*cn, p);
        // The 4200 matches are cut to TOP 100.
        QCOMPARE(answer(*cn, search("%subcuenta%")).size(), 100);
    }

    // A file written by an earlier build, without the index, gets it once on its first
    // open; the index is really what answers; it stays out of the schema listings.
    void builtOnFirstOpen()
    {
        // Closes the engine's connection so the raw handle can change the file without the engine.
        cn.reset();
        sqlite3 *h = rawOpen("BUSCA");
        // Drops the trigram table and the index, which leaves the file as one without the index.
        for (const char *sql :
             {"DROP TABLE \"PLANOR$trigramas\"", "DROP INDEX IX_PLANOR_DESCRIPCION"})
            QCOMPARE(sqlite3_exec(h, sql, nullptr, nullptr, nullptr), SQLITE_OK);
        QCOMPARE(count(h,
                       "SELECT count(*) FROM sqlite_master WHERE name LIKE "
                       "'%trigramas%'"),
                 3); // the triggers alone: the index is not whole
        // Reopening through the engine rebuilds the table, which then holds 18 rows, as many as
        // kRows.
        cn = db->open("BUSCA");
        QCOMPARE(count(h, "SELECT count(*) FROM \"PLANOR$trigramas\""), 18);
        compareWithScan(*cn, "%caja%");

        // Emptied behind the engine's back, the index answers for the searches it serves.
        QCOMPARE(sqlite3_exec(h, "DELETE FROM \"PLANOR$trigramas\"", nullptr, nullptr, nullptr),
                 SQLITE_OK);
        QCOMPARE(answer(*cn, search("%caja%")).size(), 0);
        QCOMPARE(answer(*cn, search("%")).size(), 17);
        sqlite3_close(h);

        // The schema listing of tables must hold no trigram object.
        int listed = 0;
        for (Recordset rs = cn->OpenSchema(adSchemaTables); !rs.EOF_(); rs.MoveNext())
            listed += isTrigramObject(rs.value("TABLE_NAME").toString()) ? 1 : 0;
        QCOMPARE(listed, 0);
    }
};

PLANOR_GUILESS_TEST_CLASS(TstTrigramIndex)
#include "tst_trigram_index.moc"
