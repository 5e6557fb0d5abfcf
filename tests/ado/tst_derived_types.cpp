/*
 * Checks how the SQLite translation types the columns of derived tables, common table expressions
 * and UNIONs whose values are inserted into DESTINO. Each data row is first translated with the
 * declared lookup, to see whether a given conversion call appears, then run on a fresh DERIVADAS
 * database, and the target column is read back as text in Id order. A second test inserts values
 * that do not fit and expects native error 8115 with DESTINO left empty.
 */
#include "TestDb.h"
#include "TestEnv.h"
#include "TestHelpers.h"
#include "TestRegistry.h"

#include "ado/Ado.h"
#include "ado/SqliteTranslator.h"

#include <QTest>

// Columns of derived tables, common table expressions and UNIONs keep the type their query
// gives them: an amount already of the column's type is written as it is, compared as it is
// and rounded only where rounding can change it, while a value of another type, scale or
// range is still converted (rounded, or refused with 8115) as SQL Server converts it.

using namespace ado;

namespace {

// Id 1 has every column set, Id 2's N2 and Id 3's M are large values near their types' limits, and
// only Id 1 has an FE, so the date cases give NULL for Ids 2 and 3.
const char *const kSchema = R"(CREATE TABLE MONTOS (Id int NOT NULL PRIMARY KEY, M money NULL,
    N2 numeric(18,2) NULL, N10 numeric(30,10) NULL, I int NULL, T varchar(20) NULL,
    FE datetime NULL)
GO
CREATE TABLE DESTINO (Id int NOT NULL PRIMARY KEY, M money NULL, SM smallmoney NULL,
    N2 numeric(18,2) NULL, N72 numeric(7,2) NULL, F datetime NULL, D date NULL)
GO
INSERT INTO MONTOS (Id, M, N2, N10, I, T, FE)
VALUES (1, -2.5, -2.5, 1.23456789, -3, '1.23456', '2024-03-05T10:20:30')
GO
INSERT INTO MONTOS (Id, M, N2, N10, I, T) VALUES (2, 0.0001, 9876543210987.65, -0.00005, 7, NULL)
GO
INSERT INTO MONTOS (Id, M, N2, N10, I, T) VALUES (3, 9876543210987.6543, 0.01, NULL, NULL, '2')
)";

// The tables' declared types, as the engine gives them to the translation.
ColumnType declared(const QString &table, const QString &column)
{
    // Any other table gets the empty ColumnType, as does any column not listed below.
    if (table.compare(u"MONTOS", Qt::CaseInsensitive) != 0
        && table.compare(u"DESTINO", Qt::CaseInsensitive) != 0)
        return {};
    // Keyed by upper-cased name, so Id and ID share an entry; the numbers follow kSchema's
    // declarations, e.g. N72 numeric(7,2) gives {131, 7, 2}, and T varchar(20) puts its length 20
    // last.
    static const QHash<QString, ColumnType> types = {{"ID", {3}},          {"I", {3}},
                                                     {"M", {6, 19, 4}},    {"SM", {6, 10, 4}},
                                                     {"N2", {131, 18, 2}}, {"N10", {131, 30, 10}},
                                                     {"N72", {131, 7, 2}}, {"T", {200, 0, 0, 20}},
                                                     {"FE", {135, 23}},    {"F", {135, 23}},
                                                     {"D", {133, 10}}};
    return types.value(column.toUpper());
}

} // namespace

class TstDerivedTypes : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::TestEnv> env;
    std::unique_ptr<testsupport::TestDb> db;
    std::unique_ptr<Connection> cn;

private slots:
    void init()
    {
        env = std::make_unique<testsupport::TestEnv>();
        db = std::make_unique<testsupport::TestDb>();
        db->create("DERIVADAS", {QString::fromUtf8(kSchema)});
        cn = db->open("DERIVADAS");
    }

    // Released in reverse order of creation: the connection before the database it was opened on,
    // then the environment.
    void cleanup()
    {
        cn.reset();
        db.reset();
        env.reset();
    }

    void writtenAsSqlServerConvertsThem_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("call");
        QTest::addColumn<bool>("called");
        // Written as they are.
        QTest::newRow("money from a derived table")
            << "INSERT INTO DESTINO (Id, M) SELECT x.Id, x.M FROM (SELECT Id, M FROM MONTOS) x"
            << "M, 2"
            << "-2.5000,0.0001,9876543210987.6543"
            << "ss_todec(" << false;
        // -2.5 + 0.0001 = -2.4999, already money, so no ss_todec is written.
        QTest::newRow("sum of money from a common table")
            << "WITH s AS (SELECT SUM(M) AS T FROM MONTOS WHERE Id < 3) "
               "INSERT INTO DESTINO (Id, M) SELECT 1, s.T FROM s"
            << "M, 2"
            << "-2.4999"
            << "ss_todec(" << false;
        QTest::newRow("an int beside money in a UNION is money")
            << "INSERT INTO DESTINO (Id, M) SELECT u.Id, u.V FROM (SELECT 0 AS Id, 0 AS V "
               "UNION ALL SELECT Id, M FROM MONTOS WHERE Id = 2) u"
            << "M, 2"
            << "0.0000,0.0001"
            << "ss_todec(" << false;
        // The K = 0 row (Id 1, -2.5) only seeds the running sum and gets NULL; Id 2 gives -2.5 +
        // 0.0001 = -2.4999, and Id 3 adds 9876543210987.6543 for 9876543210985.1544.
        QTest::newRow("a UNION's marker compared as an int, its running sum as money")
            << "INSERT INTO DESTINO (Id, M) SELECT u.Id, CASE WHEN u.K = 1 THEN SUM(u.V) OVER "
               "(ORDER BY u.K, u.Id ROWS UNBOUNDED PRECEDING) END FROM (SELECT 0 AS K, 0 AS Id, "
               "M AS V FROM MONTOS WHERE Id = 1 UNION ALL SELECT 1, Id, M FROM MONTOS WHERE "
               "Id > 1) u"
            << "M, 2"
            << "NULL,-2.4999,9876543210985.1544"
            << "ss_dec(" << false;
        QTest::newRow("money rounded to 4 decimals is itself")
            << "INSERT INTO DESTINO (Id, M) SELECT x.Id, ROUND(x.M, 4) FROM (SELECT Id, M FROM "
               "MONTOS) x"
            << "M, 2"
            << "-2.5000,0.0001,9876543210987.6543"
            << "ss_round(" << false;
        QTest::newRow("a date from a derived table into datetime")
            << "INSERT INTO DESTINO (Id, F) SELECT x.Id, x.D FROM (SELECT Id, CAST(FE AS date) AS "
               "D FROM MONTOS WHERE Id = 1) x"
            << "F, 120"
            << "2024-03-05 00:00:00"
            << "ss_todate(" << false;
        // Converted.
        QTest::newRow("a datetime from a derived table into date")
            << "INSERT INTO DESTINO (Id, D) SELECT x.Id, x.FE FROM (SELECT Id, FE FROM MONTOS) x"
            << "CAST(D AS datetime), 120"
            << "2024-03-05 00:00:00,NULL,NULL"
            << "ss_todate(" << true;
        // 1.23456789 rounds to 1.2346 and -0.00005 to -0.0001, the half going away from zero.
        QTest::newRow("numeric(30,10) into money is rounded")
            << "INSERT INTO DESTINO (Id, M) SELECT x.Id, x.N10 FROM (SELECT Id, N10 FROM "
               "MONTOS) x"
            << "M, 2"
            << "1.2346,-0.0001,NULL"
            << "ss_todec(" << true;
        QTest::newRow("money into numeric(18,2) is rounded")
            << "INSERT INTO DESTINO (Id, N2) SELECT x.Id, x.M FROM (SELECT Id, M FROM MONTOS) x"
            << "N2, 2"
            << "-2.50,0.00,9876543210987.65"
            << "ss_todec(" << true;
        QTest::newRow("int into money")
            << "INSERT INTO DESTINO (Id, M) SELECT x.Id, x.I FROM (SELECT Id, I FROM MONTOS) x"
            << "M, 2"
            << "-3.0000,7.0000,NULL"
            << "ss_todec(" << true;
        // ROUND keeps numeric(30,10), so the call stays: 1.23456789 becomes 1.2346, then 1.23 in
        // numeric(18,2).
        QTest::newRow("numeric(30,10) rounded to 4 decimals")
            << "INSERT INTO DESTINO (Id, N2) SELECT x.Id, ROUND(x.N10, 4) FROM (SELECT Id, N10 "
               "FROM MONTOS) x"
            << "N2, 2"
            << "1.23,0.00,NULL"
            << "ss_round(" << true;
        // The inner x makes V money and the outer x makes it T; the lookup types neither, and T's
        // texts '1.23456' and '2' are converted to 1.2346 and 2.0000.
        QTest::newRow("a name given to two derived tables types neither")
            << "INSERT INTO DESTINO (Id, M) SELECT x.Id, x.V FROM (SELECT Id, T AS V FROM "
               "MONTOS WHERE Id IN (SELECT x.Id FROM (SELECT Id, M AS V FROM MONTOS) x)) x"
            << "M, 2"
            << "1.2346,NULL,2.0000"
            << "ss_todec(" << true;
    }

    void writtenAsSqlServerConvertsThem()
    {
        QFETCH(QString, sql);
        QFETCH(QString, column);
        QFETCH(QString, expected);
        QFETCH(QString, call);
        QFETCH(bool, called);
        // The translation is checked on its own, with the declared lookup, only for whether `call`
        // appears in it; the values come from running the same statement on the connection.
        const Translation t = translateForSqlite(sql, ColumnTypeLookup(&declared));
        QVERIFY2(t.ok(), qPrintable(t.error));
        QCOMPARE(t.statements.join(u';').contains(call), called);
        cn->Execute(sql);
        // CONVERT to varchar shows the stored scale, so -2.5 in money reads -2.5000; `column` may
        // add a style, as 120 in the date cases.
        Recordset rs =
            cn->Execute(QStringLiteral("SELECT CONVERT(varchar(60), %1) FROM DESTINO ORDER BY Id")
                            .arg(column));
        QStringList values;
        for (; !rs.EOF_(); rs.MoveNext()) {
            const QVariant v = rs.Fields(0).Value();
            values << (v.isNull() ? QStringLiteral("NULL") : v.toString());
        }
        QCOMPARE(values.join(u','), expected);
    }

    // A value beyond the column's range or precision is refused as before.
    void overflowStillRaises8115_data()
    {
        QTest::addColumn<QString>("sql");
        // Id 2's 9876543210987.65 cannot fit numeric(7,2), though Id 1's -2.5 would.
        QTest::newRow("numeric(18,2) into numeric(7,2)")
            << "INSERT INTO DESTINO (Id, N72) SELECT x.Id, x.N2 FROM (SELECT Id, N2 FROM "
               "MONTOS) x";
        // Id 3's 9876543210987.6543 is beyond smallmoney's range.
        QTest::newRow("money into smallmoney")
            << "INSERT INTO DESTINO (Id, SM) SELECT u.Id, u.M FROM (SELECT Id, M FROM MONTOS "
               "UNION ALL SELECT 4, 0) u";
        // The sum 9876543210985.1544 times 100 exceeds money's largest value,
        // 922337203685477.5807.
        QTest::newRow("sum of money beyond money, through a common table")
            << "WITH s AS (SELECT SUM(M) * 100 AS T FROM MONTOS) "
               "INSERT INTO DESTINO (Id, M) SELECT 1, s.T FROM s";
    }

    void overflowStillRaises8115()
    {
        QFETCH(QString, sql);
        const platform::VbError e = testsupport::raised([&] { cn->Execute(sql); });
        QVERIFY(e.Number != 0);
        QCOMPARE(cn->errors().Item(0).NativeError, 8115L);
        // DESTINO holds no row afterwards, not even those that fit, so the refused INSERT leaves
        // nothing behind.
        QCOMPARE(cn->Execute("SELECT COUNT(*) FROM DESTINO").Fields(0).Value().toInt(), 0);
    }
};

PLANOR_GUILESS_TEST_CLASS(TstDerivedTypes)
#include "tst_derived_types.moc"
