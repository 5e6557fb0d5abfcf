/*
 * Checks that the embedded engine behind the ado layer gives SQL Server's results for text order,
 * padded char(n) values, bit literals, exact money and numeric arithmetic, dates and native error
 * numbers. Before every test function or data row, init hands kSchema to setUpDb and inserts the
 * seventeen names of kNames; cleanup calls tearDown afterwards. Data-driven tests pair a _data
 * function, which adds rows, with a test that fetches and runs them. Most checks run SQL through
 * cn and compare the first column of the result, joined by commas through column(). Two tests
 * bypass the connection with raw sqlite3 handles to plant an older file or index, then check what
 * the next open through the program does with it.
 */
#include "DbFixture.h"
#include "TestDb.h"
#include "TestHelpers.h"
#include "TestRegistry.h"

#include "db/DemoCompany.h"
#include "ado/Ado.h"
#include "ado/EmbeddedStore.h"
#include "ado/SqliteFunctions.h"
#include "ado/TsqlCollation.h"
#include "platform/Amounts.h"

#include <QFile>

#include <QTest>

#include <sqlite3.h>

// Values on the embedded engine as SQL Server computes them: text order, char(n), bit
// literals and the error numbers callers branch on. The expected values are SQL Server's
// documented results.

using namespace ado;

namespace {

// Batches are split by GO lines. NOMBRES holds the names used for text order. FIJOS and
// POR_DEFECTO hold char(n), nchar(n) and varchar columns and their defaults, and MARCAS holds a
// bit. IMPORTES holds money, numeric(12,2), numeric(18,4) and int, with a view over it. LINEAS
// holds debit and credit columns whose defaults of 0 let an insert set only one side.
const char *const kSchema = R"(CREATE TABLE NOMBRES (Id int NOT NULL PRIMARY KEY,
    Nombre varchar(30) NOT NULL)
GO
CREATE TABLE FIJOS (Id int NOT NULL PRIMARY KEY, Corto char(4) NULL, Ancho nchar(3) NULL,
    Libre varchar(4) NULL)
GO
CREATE TABLE MARCAS (Id int NOT NULL PRIMARY KEY, Activa bit NOT NULL DEFAULT 0)
GO
CREATE TABLE POR_DEFECTO (Id int NOT NULL PRIMARY KEY, Letra char(3) NOT NULL DEFAULT 'A',
    Ene nchar(2) NULL DEFAULT (N'ñ'), Cero char(2) NULL DEFAULT ((0)),
    Corte char(5) NULL DEFAULT (LEFT('XYZ', 2)), Nada char(2) NULL DEFAULT NULL,
    Justo char(2) NULL DEFAULT 'AB', Libre varchar(4) NULL DEFAULT 'A')
GO
CREATE TABLE IMPORTES (Id int NOT NULL PRIMARY KEY, M money NULL, N2 numeric(12,2) NULL,
    N4 numeric(18,4) NULL, I int NULL)
GO
CREATE VIEW V_IMPORTES AS SELECT Id, M, N2 FROM IMPORTES
GO
CREATE TABLE LINEAS (Id int NOT NULL PRIMARY KEY, Debe money NOT NULL DEFAULT 0,
    Haber money NOT NULL DEFAULT 0)
)";

// Spanish names in a scrambled order; kSorted is the order Modern_Spanish_CI_AS gives.
const char *const kNames[] = {"Zeta",  "Nuñez", "oso",   "Éxito", "árbol",  "Nunez",
                              "Banco", "Ñandú", "Peru",  "Ágil",  "coco",   "Nuzco",
                              "Perú",  "nube",  "Álamo", "Chile", "ejemplo"};
// Worked through: Nunez precedes Nuñez because n comes before ñ at the third letter, and Nuñez
// precedes Nuzco because ñ sits between n and o, below z. Chile falls among the c words, before
// coco. An accent counts only when texts are otherwise equal, so Ágil, Álamo and árbol sort among
// the a words and Peru precedes Perú.
const char *const kSorted = "Ágil,Álamo,árbol,Banco,Chile,coco,ejemplo,Éxito,nube,Nunez,Nuñez,"
                            "Nuzco,Ñandú,oso,Peru,Perú,Zeta";

} // namespace

// cn and db come from the fixture. Tests that open their own sqlite3 handles reset cn first so the
// program's connection is not holding the file while they write to it.
class TstSqlServerValues : public QObject, testsupport::DbFixture {
    Q_OBJECT

    QString column(const QString &sql)
    {
        // Runs sql and returns the first field of every row as text, joined by commas in row
        // order: rows A, B, C give "A,B,C" and no rows give an empty string. Nothing here catches
        // a failure from Execute, so the error tests wrap column in testsupport::raised to observe
        // it.
        Recordset rs = cn->Execute(sql);
        QStringList out;
        while (!rs.EOF_()) {
            out << rs.Fields(0).Value().toString();
            rs.MoveNext();
        }
        return out.join(u',');
    }

private slots:
    void init()
    {
        // Qt Test calls init before every test function and every data row, and cleanup after. Ids
        // run 1 to 17 in kNames order, so any check that depends on order uses ORDER BY. Names go
        // in as N'' literals so the accented letters are inserted as Unicode text.
        setUpDb("VALORES", {QString::fromUtf8(kSchema)});
        int id = 0;
        for (const char *name : kNames)
            cn->Execute(QStringLiteral("INSERT INTO NOMBRES (Id, Nombre) VALUES (%1, N'%2')")
                            .arg(++id)
                            .arg(QString::fromUtf8(name)));
    }

    void cleanup() { tearDown(); }

    void accentedLettersSortWithTheirBase_data()
    {
        // Each row pairs a query with the comma-joined text column() must return. BETWEEN 'a' AND
        // 'C' keeps Banco but drops Chile, since Chile is longer than C and sorts after it. LIKE
        // '[n-o]%' takes Ñandú because ñ falls inside that range. 'CHILÉ' finds nothing because
        // only case is ignored, not the accent, while 'PERÚ' finds Perú.
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        QTest::newRow("ORDER BY") << "SELECT Nombre FROM NOMBRES ORDER BY Nombre" << kSorted;
        QTest::newRow("ORDER BY DESC") << "SELECT TOP 3 Nombre FROM NOMBRES ORDER BY Nombre DESC"
                                       << "Zeta,Perú,Peru";
        QTest::newRow("MIN and MAX") << "SELECT MIN(Nombre) + '/' + MAX(Nombre) FROM NOMBRES"
                                     << "Ágil/Zeta";
        QTest::newRow("BETWEEN")
            << "SELECT Nombre FROM NOMBRES WHERE Nombre BETWEEN 'a' AND 'C' ORDER BY Nombre"
            << "Ágil,Álamo,árbol,Banco";
        QTest::newRow("less than")
            << "SELECT Nombre FROM NOMBRES WHERE Nombre < 'B' ORDER BY Nombre"
            << "Ágil,Álamo,árbol";
        QTest::newRow("ñ after n, before o")
            << "SELECT Nombre FROM NOMBRES WHERE Nombre > 'Nuz' AND Nombre < 'O' ORDER BY Nombre"
            << "Nuzco,Ñandú";
        QTest::newRow("LIKE range") << "SELECT Nombre FROM NOMBRES WHERE Nombre LIKE '[a-b]%' "
                                       "ORDER BY Nombre"
                                    << "Ágil,Álamo,árbol,Banco";
        QTest::newRow("LIKE range holds ñ")
            << "SELECT Nombre FROM NOMBRES WHERE Nombre LIKE '[n-o]%' ORDER BY Nombre"
            << "nube,Nunez,Nuñez,Nuzco,Ñandú,oso";
        QTest::newRow("LIKE ñ is no n")
            << "SELECT Nombre FROM NOMBRES WHERE Nombre LIKE 'ñ%' ORDER BY Nombre"
            << "Ñandú";
        QTest::newRow("case ignored, accents kept")
            << "SELECT Nombre FROM NOMBRES WHERE Nombre = 'PERÚ' OR Nombre = 'CHILÉ'"
            << "Perú";
    }

    void accentedLettersSortWithTheirBase()
    {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        QCOMPARE(column(sql), expected);
    }

    // Two texts that share their beginning are ordered from their first difference, also
    // when it falls inside a character of two bytes or after a broken one.
    void textsOrderedFromTheirFirstDifference_data()
    {
        // order is the expected sign of compareText(a, b): -1 when a sorts first, 0 when equal, 1
        // when after. CuentaB against cuentaa gives 1: case is ignored, and at the first
        // difference B comes after a. "1302" with two trailing blanks equals "1302" because
        // trailing blanks do not count.
        QTest::addColumn<QByteArray>("a");
        QTest::addColumn<QByteArray>("b");
        QTest::addColumn<int>("order");
        QTest::newRow("same code") << QByteArray("13020406012") << QByteArray("13020406012") << 0;
        QTest::newRow("last digit")
            << QByteArray("13020406012") << QByteArray("13020406015") << -1;
        QTest::newRow("a code before its children")
            << QByteArray("1302") << QByteArray("13020") << -1;
        QTest::newRow("trailing blanks") << QByteArray("1302  ") << QByteArray("1302") << 0;
        QTest::newRow("case after a shared beginning")
            << QByteArray("CuentaB") << QByteArray("cuentaa") << 1;
        QTest::newRow("á before é, differing in the second byte")
            << QByteArray("Perá") << QByteArray("Peré") << -1;
        QTest::newRow("ñ before ó, differing in the second byte")
            << QByteArray("Nuña") << QByteArray("Nuóa") << -1;
        QTest::newRow("ñ after n") << QByteArray("Nuñez") << QByteArray("Nunez") << 1;
        QTest::newRow("plain letter first") << QByteArray("Perú") << QByteArray("Peru") << 1;
        QTest::newRow("letters before accents")
            << QByteArray("Perúa") << QByteArray("Perub") << -1;
        QTest::newRow("broken character at the end")
            << QByteArray("Per\xC3") << QByteArray("Peré") << 1;
        QTest::newRow("broken character inside")
            << QByteArray("Pe\xC3r") << QByteArray("Pe\xC3\xA9") << 1;
    }

    void textsOrderedFromTheirFirstDifference()
    {
        QFETCH(QByteArray, a);
        QFETCH(QByteArray, b);
        QFETCH(int, order);
        // Only the sign of compareText's result is checked, so any negative or positive magnitude
        // passes.
        const auto sign = [](int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; };
        QCOMPARE(sign(ado::tsql::compareText(a.constData(), int(a.size()), b.constData(),
                                             int(b.size()))),
                 order);
        // Swapping the operands must flip the sign, so every row also checks that the order is
        // antisymmetric, and equal rows must give 0 both ways.
        QCOMPARE(sign(ado::tsql::compareText(b.constData(), int(b.size()), a.constData(),
                                             int(a.size()))),
                 -order);
    }

    void charColumnsReadBackPadded()
    {
        // char(4) and nchar(3) are read back padded with blanks to their width, while varchar(4)
        // is not. Corto reads as four characters, yet LEN ignores trailing blanks and gives 2.
        // Ancho pads by characters, not bytes: ñ plus two blanks.
        cn->Execute("INSERT INTO FIJOS (Id, Corto, Ancho, Libre) VALUES (1, 'AB', N'ñ', 'AB')");
        Recordset rs = cn->Execute("SELECT Corto, Ancho, Libre, LEN(Corto) AS Largo, "
                                   "Corto + '|' AS Unido FROM FIJOS");
        QCOMPARE(rs.value("Corto").toString(), QStringLiteral("AB  "));
        QCOMPARE(rs.value("Ancho").toString(), QStringLiteral("ñ  "));
        QCOMPARE(rs.value("Libre").toString(), QStringLiteral("AB"));
        QCOMPARE(rs.value("Largo").toInt(), 2);
        // Equality ignores the padding either way.
        QCOMPARE(column("SELECT Id FROM FIJOS WHERE Corto = 'AB  ' AND Corto = 'ab'"),
                 QStringLiteral("1"));
    }

    // A row that takes a char(n) column's default keeps it padded, as one written to it.
    void charDefaultsArePadded()
    {
        // Row 1 exists before the ALTER adds Otra and row 2 is inserted after it; both expect B
        // plus three blanks, so the new NOT NULL column's default fills the existing row too.
        // Worked defaults: ((0)) gives '0 ' in char(2), and LEFT('XYZ', 2) gives XY plus three
        // blanks in char(5). 'AB' fills char(2) exactly, and varchar(4) keeps 'A' unpadded.
        cn->Execute("INSERT INTO POR_DEFECTO (Id) VALUES (1)");
        cn->Execute("ALTER TABLE POR_DEFECTO ADD Otra char(4) NOT NULL DEFAULT 'B'");
        cn->Execute("INSERT INTO POR_DEFECTO (Id) VALUES (2)");
        QCOMPARE(
            column("SELECT Letra + '|' + Ene + '|' + Cero + '|' + Corte + '|' "
                   "+ CASE WHEN Nada IS NULL THEN 'null' ELSE Nada END + '|' + Justo + '|' + "
                   "Libre + '|' + Otra + '|' "
                   "FROM POR_DEFECTO ORDER BY Id"),
            QStringLiteral("A  |ñ |0 |XY   |null|AB|A|B   |,A  |ñ |0 |XY   |null|AB|A|B   |"));
        // DATALENGTH counts the stored padding: 'A' in char(3) is 3 bytes.
        QCOMPARE(column("SELECT DATALENGTH(Letra) FROM POR_DEFECTO WHERE Id = 1"),
                 QStringLiteral("3"));
    }

    void trueAndFalseConvertToBit()
    {
        // The texts 'TRUE', 'false' and 'True' convert to 1 and 0 whatever their case, both when
        // inserted and when used to update row 3 from 0. The comparisons below convert the literal
        // on either side of =. CAST('true') + CAST('FALSE') adds 1 and 0 to give 1, and a bit
        // field reads back as a boolean QVariant.
        cn->Execute("INSERT INTO MARCAS (Id, Activa) VALUES (1, 'TRUE')");
        cn->Execute("INSERT INTO MARCAS (Id, Activa) VALUES (2, 'false')");
        cn->Execute("INSERT INTO MARCAS (Id, Activa) VALUES (3, 0)");
        cn->Execute("UPDATE MARCAS SET Activa = 'True' WHERE Id = 3");
        QCOMPARE(column("SELECT Id FROM MARCAS WHERE Activa = 'TRUE' ORDER BY Id"),
                 QStringLiteral("1,3"));
        QCOMPARE(column("SELECT Id FROM MARCAS WHERE 'FALSE' = Activa"), QStringLiteral("2"));
        QCOMPARE(column("SELECT CAST('true' AS bit) + CAST('FALSE' AS bit)"), QStringLiteral("1"));
        Recordset rs = cn->Execute("SELECT Activa FROM MARCAS WHERE Id = 1");
        QCOMPARE(rs.value("Activa"), QVariant(true));
    }

    // Each case writes one row (money M, numeric(12,2) N2, numeric(18,4) N4, int I) and
    // reads an expression back as text, as CONVERT(varchar(40), …) gives it on SQL Server.
    void amountsAreExact_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("expected");
        const QString whole = QStringLiteral("250, 250, 250, 250");
        const QString ten = QStringLiteral("10, 10, 10, 10");
        // Division and multiplication, whole and fractional.
        QTest::newRow("money / int") << whole << "M / 4"
                                     << "62.50";
        QTest::newRow("money / int, 4 decimals") << ten << "CONVERT(varchar(40), M / 3, 2)"
                                                 << "3.3333";
        // Result scales follow the operand types. Money / int shows two decimals under style 0
        // (62.50), numeric(12,2) / int shows thirteen, numeric(18,4) / int shows fifteen, and int
        // / int truncates 62.5 to 62.
        QTest::newRow("numeric(12,2) / int") << whole << "N2 / 4"
                                             << "62.5000000000000";
        QTest::newRow("numeric(12,2) / int, repeating") << ten << "N2 / 3"
                                                        << "3.3333333333333";
        QTest::newRow("numeric(18,4) / int") << whole << "N4 / 4"
                                             << "62.500000000000000";
        QTest::newRow("int / int") << whole << "I / 4"
                                   << "62";
        QTest::newRow("money of a view / int") << whole << "(SELECT M / 4 FROM V_IMPORTES)"
                                               << "62.50";
        QTest::newRow("int / numeric literal") << whole << "I / 4.0"
                                               << "62.500000";
        QTest::newRow("money * money") << "1.2345, 1.25, 1.0001, 3"
                                       << "CONVERT(varchar(40), M * M, 2)"
                                       << "1.5240";
        QTest::newRow("numeric(12,2) * numeric(12,2)") << "1.2345, 1.25, 1.0001, 3"
                                                       << "N2 * N2"
                                                       << "1.5625";
        QTest::newRow("numeric(18,4) * numeric(18,4)") << "1.2345, 1.25, 1.0001, 3"
                                                       << "N4 * N4"
                                                       << "1.00020001";
        QTest::newRow("money * int") << "2.5, 2.5, 2.5, 3"
                                     << "M * I"
                                     << "7.50";
        QTest::newRow("numeric(12,2) * int") << "2.5, 2.5, 2.5, 3"
                                             << "N2 * I"
                                             << "7.50";
        // 1.1 - 0.9 - 0.2 must come out as exactly 0.0000; the same steps in binary floating point
        // leave a tiny nonzero remainder.
        QTest::newRow("money - money") << "1.1, 0.9, 0.2, 0"
                                       << "CONVERT(varchar(40), M - 0.9 - 0.2, 2)"
                                       << "0.0000";
        // Rounding on write and on CAST: halves away from zero.
        QTest::newRow("write money") << "10.12345, 2.345, 1.00005, 0"
                                     << "CONVERT(varchar(40), M, 2)"
                                     << "10.1235";
        // One row stores each value at its column's scale, rounding halves away from zero. M
        // 10.12345 becomes 10.1235, N2 2.345 becomes 2.35 and N4 1.00005 becomes 1.0001. In the
        // negative row, -2.345 becomes -2.35.
        QTest::newRow("write numeric(12,2)") << "10.12345, 2.345, 1.00005, 0"
                                             << "N2"
                                             << "2.35";
        QTest::newRow("write numeric(18,4)") << "10.12345, 2.345, 1.00005, 0"
                                             << "N4"
                                             << "1.0001";
        QTest::newRow("write negative half") << "-10.12345, -2.345, -1.00005, 0"
                                             << "N2"
                                             << "-2.35";
        QTest::newRow("write then compare") << "10.12345, 2.345, 1.00005, 0"
                                            << "CASE WHEN M = 10.1235 AND N2 = 2.35 THEN 'si' END"
                                            << "si";
        // 2.675 has no exact binary double, and the nearest one lies just below it, so rounding
        // that double would give 2.67. The expected 2.68 shows the decimal digits are rounded as
        // written.
        QTest::newRow("write binary-unfriendly") << "2.675, 2.675, 2.675, 0"
                                                 << "N2"
                                                 << "2.68";
        QTest::newRow("CAST numeric(12,2)") << whole << "CAST(2.345 AS numeric(12,2))"
                                            << "2.35";
        QTest::newRow("CAST negative") << whole << "CAST(-2.345 AS numeric(12,2))"
                                       << "-2.35";
        QTest::newRow("CAST money") << whole << "CONVERT(varchar(40), CAST(10.12345 AS money), 2)"
                                    << "10.1235";
        QTest::newRow("CAST numeric(18,4)") << whole << "CAST(1.00005 AS numeric(18,4))"
                                            << "1.0001";
        // ROUND keeps the column's four decimals, so N4 = 2.675 gives 2.6800. A negative length
        // rounds left of the point, turning 1250 into 1300.
        QTest::newRow("ROUND") << "2.675, 2.675, 2.675, 0"
                               << "ROUND(N4, 2)"
                               << "2.6800";
        QTest::newRow("ROUND negative") << "1250.5, 1250.5, 1250.5, 1250"
                                        << "ROUND(I, -2)"
                                        << "1300";
        // Conversion to text, styles 0 and 1.
        QTest::newRow("money style 0") << "1234567.891, 2.5, 2.5, 0"
                                       << "CONVERT(varchar(40), M)"
                                       << "1234567.89";
        QTest::newRow("money style 1") << "1234567.891, 2.5, 2.5, 0"
                                       << "CONVERT(varchar(40), M, 1)"
                                       << "1,234,567.89";
        QTest::newRow("negative money style 1") << "-1234.5, 2.5, 2.5, 0"
                                                << "CONVERT(varchar(40), M, 1)"
                                                << "-1,234.50";
        QTest::newRow("money CAST") << "2.5, 2.5, 2.5, 0"
                                    << "CAST(M AS varchar(10))"
                                    << "2.50";
        QTest::newRow("numeric(12,2) style 0") << "2.5, 2.5, 2.5, 0"
                                               << "CONVERT(varchar(40), N2)"
                                               << "2.50";
        QTest::newRow("numeric(12,2) style 1") << "1234.5, 1234.5, 1234.5, 0"
                                               << "CONVERT(varchar(40), N2, 1)"
                                               << "1234.50";
        QTest::newRow("numeric(18,4) style 0") << "2.5, 2.5, 2.5, 0"
                                               << "CONVERT(varchar(40), N4)"
                                               << "2.5000";
        // AVG over int stays int: the mean of 1 and 2 is 1.5, truncated to 1.
        QTest::newRow("AVG of int is int") << "1, 1, 1, 1"
                                           << "(SELECT AVG(x) FROM (SELECT 1 AS x "
                                              "UNION ALL SELECT 2) t)"
                                           << "1";
    }

    void amountsAreExact()
    {
        QFETCH(QString, row);
        QFETCH(QString, expression);
        QFETCH(QString, expected);
        // Every data row inserts Id 1, and init runs again before each data row, so each starts
        // from the database that init builds.
        cn->Execute("INSERT INTO IMPORTES (Id, M, N2, N4, I) VALUES (1, " + row + ")");
        // Expressions that already return text pass through unchanged; everything else is wrapped.
        // "M / 4" becomes SELECT CONVERT(varchar(40), M / 4) FROM IMPORTES. "CAST(2.345 AS
        // numeric(12,2))" does not start with CAST(M AS, so it is wrapped too.
        const QString sql = expression.startsWith(u"CONVERT(varchar")
                || expression.startsWith(u"CAST(M AS") || expression.startsWith(u"CASE")
            ? expression
            : "CONVERT(varchar(40), " + expression + ")";
        QCOMPARE(column("SELECT " + sql + " FROM IMPORTES"), expected);
    }

    void computedColumnsCarrySqlServerTypes()
    {
        // Reads the ADO type of each computed column. Money / int stays currency, numeric / int
        // stays numeric and int / int stays integer. SUM of money is currency and AVG of int is
        // integer. Money times the literal 1.5 is numeric, 250 × 1.5 = 375.
        cn->Execute("INSERT INTO IMPORTES (Id, M, N2, N4, I) VALUES (1, 250, 250, 250, 250)");
        Recordset rs = cn->Execute("SELECT M / 4 AS a, N2 / 4 AS b, I / 4 AS c, SUM(M) AS d, "
                                   "AVG(I) AS e, M * 1.5 AS f FROM IMPORTES GROUP BY M, N2, I");
        QCOMPARE(rs.Fields("a").Type(), int(adCurrency));
        QCOMPARE(rs.value("a").toDouble(), 62.5);
        QCOMPARE(rs.Fields("b").Type(), int(adNumeric));
        QCOMPARE(rs.value("b").toDouble(), 62.5);
        QCOMPARE(rs.Fields("c").Type(), int(adInteger));
        QCOMPARE(rs.value("c"), QVariant(62));
        QCOMPARE(rs.Fields("d").Type(), int(adCurrency));
        QCOMPARE(rs.Fields("e").Type(), int(adInteger));
        QCOMPARE(rs.Fields("f").Type(), int(adNumeric)); // money * numeric is numeric
        QCOMPARE(rs.value("f").toDouble(), 375.0);
        // A money field is ADO's currency, whole or not; numeric is a decimal.
        Recordset m = cn->Execute("SELECT M, N2 FROM IMPORTES");
        // Currency holds four implied decimals in units, so 250 is 2500000 units; the numeric
        // value reads back as a Decimal whose text is 250.
        QCOMPARE(m.value("M").value<platform::Currency>().units, 2500000);
        QCOMPARE(m.value("N2").value<platform::Decimal>().toString(), QStringLiteral("250"));
    }

    void sumsOfSmallAmountsAreExact()
    {
        // The explicit transaction wraps the 1003 inserts below in a single commit.
        cn->Execute("BEGIN TRANSACTION");
        for (int k = 1; k <= 1000; ++k)
            cn->Execute(QStringLiteral("INSERT INTO IMPORTES (Id, M, N2, N4, I) VALUES "
                                       "(%1, 0.01, 0.10, 0.0001, 1)")
                            .arg(k));
        cn->Execute("INSERT INTO LINEAS (Id, Debe) VALUES (1, 0.10)");
        cn->Execute("INSERT INTO LINEAS (Id, Debe) VALUES (2, 0.20)");
        cn->Execute("INSERT INTO LINEAS (Id, Haber) VALUES (3, 0.30)");
        cn->Execute("COMMIT TRANSACTION");
        // HAVING without GROUP BY treats the whole table as one group. COUNT(*) returns 1000 only
        // when all four sums are exact (1000 × 0.01 = 10, 1000 × 0.10 = 100, 1000 × 0.0001 = 0.1
        // and 1000 × 1 = 1000); otherwise the result is empty.
        QCOMPARE(column("SELECT COUNT(*) FROM IMPORTES WHERE 1 = 1 HAVING SUM(M) = 10 "
                        "AND SUM(N2) = 100 AND SUM(N4) = 0.1 AND SUM(I) = 1000"),
                 QStringLiteral("1000"));
        QCOMPARE(column("SELECT CONVERT(varchar(40), SUM(M), 2) + ' ' + "
                        "CONVERT(varchar(40), SUM(N4)) FROM IMPORTES"),
                 QStringLiteral("10.0000 0.1000"));
        // LINEAS holds Debe 0.10 and 0.20 and Haber 0.30, with each other side taking its default
        // of 0, so the debits and credits cancel exactly.
        QCOMPARE(column("SELECT CASE WHEN SUM(Debe) - SUM(Haber) = 0 THEN 'cuadra' END "
                        "FROM LINEAS"),
                 QStringLiteral("cuadra"));
        // Row by row, Debe - Haber is 0.10, 0.20 and -0.30. The total is 0.0000, and the running
        // sums below are 0.10, 0.30 and 0.
        QCOMPARE(column("SELECT CONVERT(varchar(40), SUM(Debe - Haber), 2) FROM LINEAS"),
                 QStringLiteral("0.0000"));
        // Running and sliding sums over a window are exact too.
        QCOMPARE(column("SELECT CONVERT(varchar(40), SUM(Debe - Haber) OVER (ORDER BY Id "
                        "ROWS UNBOUNDED PRECEDING), 2) FROM LINEAS ORDER BY Id"),
                 QStringLiteral("0.1000,0.3000,0.0000"));
        // The window of the previous and current row sums Debe to 0.10, then 0.10 + 0.20 = 0.30,
        // then 0.20 + 0 = 0.20, shown with style 0's two decimals.
        QCOMPARE(column("SELECT CONVERT(varchar(40), SUM(Debe) OVER (ORDER BY Id ROWS BETWEEN "
                        "1 PRECEDING AND CURRENT ROW)) FROM LINEAS ORDER BY Id"),
                 QStringLiteral("0.10,0.30,0.20"));
    }

    void writesThroughARecordsetKeepTheScale()
    {
        Recordset rs;
        // A keyset cursor with optimistic locking lets AddNew and Update write a row through the
        // Recordset rather than through an INSERT. M gets a double and N2 a string. The WHERE
        // below finds the row only if both were rounded to their column's scale on write, giving
        // 10.1235 and 2.35.
        rs.Open("SELECT Id, M, N2 FROM IMPORTES", *cn, adOpenKeyset, adLockOptimistic);
        rs.AddNew();
        rs.Fields("Id").setValue(7);
        rs.Fields("M").setValue(10.12345);
        rs.Fields("N2").setValue(QStringLiteral("2.345"));
        rs.Update();
        rs.Close();
        QCOMPARE(column("SELECT CONVERT(varchar(40), M, 2) + '|' + CONVERT(varchar(40), N2) "
                        "FROM IMPORTES WHERE M = 10.1235 AND N2 = 2.35"),
                 QStringLiteral("10.1235|2.35"));
    }

    // A file as older builds wrote it (amounts as binary numbers, some with more decimals
    // than their columns keep, one beyond its column's precision, a money default of 0) is
    // converted when first opened, after a copy of it is kept beside it, and only once.
    void existingFilesAreConvertedOnce()
    {
        // The connection is released so the raw handles below work on the file alone; the script's
        // user_version of 1 marks the file as an older one for the next open.
        cn.reset();
        const QString file = EmbeddedStore::fileOf("VALORES");
        // Opens a fresh handle, runs the whole script and returns the sqlite3_exec code, with
        // SQLITE_OK expected.
        const auto rawExec = [](const QString &path, const char *sql) {
            sqlite3 *h = nullptr;
            sqlite3_open(path.toUtf8().constData(), &h);
            const int rc = sqlite3_exec(h, sql, nullptr, nullptr, nullptr);
            sqlite3_close(h);
            return rc;
        };
        // Returns the first column of the first row as text, or an empty string when the statement
        // yields no row.
        const auto rawOne = [](const QString &path, const char *sql) {
            sqlite3 *h = nullptr;
            sqlite3_open(path.toUtf8().constData(), &h);
            sqlite3_stmt *st = nullptr;
            sqlite3_prepare_v2(h, sql, -1, &st, nullptr);
            const QString v = sqlite3_step(st) == SQLITE_ROW
                ? QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)))
                : QString();
            sqlite3_finalize(st);
            sqlite3_close(h);
            return v;
        };
        // The rows go in through SQLite directly, with values such as 10.12345 in money and
        // 12345678901234.5 in numeric(12,2), which has room for only ten digits before the point.
        // VIEJA is created with a money default of 0 and a numeric default of -1.5.
        QCOMPARE(rawExec(file,
                         "INSERT INTO IMPORTES (Id, M, N2, N4, I) VALUES "
                         "(9, 10.12345, 2.345, 1.00005, 1), (8, -2.5, 12345678901234.5, "
                         "0.5, 2), (7, 1234.5, 7, 2, 3); "
                         "CREATE TABLE VIEJA (Id int, M money NOT NULL DEFAULT 0, "
                         "N numeric(9,2) DEFAULT (-1.5)); PRAGMA user_version = 1"),
                 SQLITE_OK);
        // Opening through the program is where conversion must happen. Row 9 then matches its
        // column-scale values. M > 0 ordered descending gives 7 (1234.5) then 9 (10.1235), leaving
        // out row 8 at -2.5.
        cn = db->open("VALORES");
        QCOMPARE(column("SELECT Id FROM IMPORTES WHERE M = 10.1235 AND N2 = 2.35 "
                        "AND N4 = 1.0001 AND I = 1"),
                 QStringLiteral("9"));
        QCOMPARE(column("SELECT Id FROM IMPORTES WHERE M > 0 ORDER BY M DESC"),
                 QStringLiteral("7,9"));
        // Beyond numeric(12,2), as an older build let it be stored: kept whole.
        QCOMPARE(column("SELECT CONVERT(varchar(40), N2) FROM IMPORTES WHERE Id = 8"),
                 QStringLiteral("12345678901234.50"));
        // VIEJA's defaults still apply after conversion: inserting only Id yields M = 0 and N =
        // -1.5.
        cn->Execute("INSERT INTO VIEJA (Id) VALUES (1)");
        QCOMPARE(column("SELECT Id FROM VIEJA WHERE M = 0 AND N = -1.5 AND N < 0"),
                 QStringLiteral("1"));
        // A user_version of 2 marks the file as converted.
        QCOMPARE(rawOne(file, "PRAGMA user_version"), QStringLiteral("2"));
        // The copy holds the file as it was.
        QVERIFY(QFile::exists(file + ".v1"));
        // The .v1 copy still stores M as a real and keeps user_version 1.
        QCOMPARE(rawOne(file + ".v1", "SELECT typeof(M) FROM IMPORTES WHERE Id = 9"),
                 QStringLiteral("real"));
        QCOMPARE(rawOne(file + ".v1", "PRAGMA user_version"), QStringLiteral("1"));
        // A second open must not convert again, so neither of the further copy names checked below
        // may appear.
        cn.reset();
        cn = db->open("VALORES");
        QVERIFY(!QFile::exists(file + ".v2"));
        QVERIFY(!QFile::exists(file + ".v1-2"));
    }

    // A file whose text index was built in an older order (plain code points, accented
    // letters after "z") is reindexed when first opened: range look-ups through the index
    // then find the accented names.
    void existingIndexesFollowTheTextOrder()
    {
        // The program builds the index. The raw handle below then rebuilds it in plain byte order
        // and sets user_version to 0, so the next open sees an older file.
        cn->Execute("CREATE INDEX IX_NOMBRES_NOMBRE ON NOMBRES (Nombre)");
        cn.reset();
        sqlite3 *h = nullptr;
        sqlite3_open(EmbeddedStore::fileOf("VALORES").toUtf8().constData(), &h);
        // Compares bytes, then length, so Nun precedes Nunez. In UTF-8 every non-ASCII letter
        // starts with a byte above 'z', which puts Ágil after Zeta in this order.
        const auto codePoints = [](void *, int n1, const void *a, int n2, const void *b) {
            const int c = memcmp(a, b, size_t(std::min(n1, n2)));
            return c != 0 ? c : n1 - n2;
        };
        // Registered on this handle only under the name SSCI, so REINDEX SSCI rebuilds the indexes
        // using that collation in byte order.
        sqlite3_create_collation(h, "SSCI", SQLITE_UTF8, nullptr, codePoints);
        QCOMPARE(
            sqlite3_exec(h, "REINDEX SSCI; PRAGMA user_version = 0", nullptr, nullptr, nullptr),
            SQLITE_OK);
        sqlite3_close(h);
        // This open is where the reindex to the program's text order is expected.
        cn = db->open("VALORES");
        // Read through the index itself, which a text run by the program cannot name.
        sqlite3_open(EmbeddedStore::fileOf("VALORES").toUtf8().constData(), &h);
        registerSqlServerFunctions(h);
        sqlite3_stmt *st = nullptr;
        // INDEXED BY forces the range scan through IX_NOMBRES_NOMBRE, and SQLite fails to prepare
        // the statement if that index cannot be used. Had the index kept byte order, the names
        // starting with Á and á would lie after 'z', outside the range the scan walks.
        QCOMPARE(sqlite3_prepare_v2(h,
                                    "SELECT Nombre FROM NOMBRES INDEXED BY IX_NOMBRES_NOMBRE "
                                    "WHERE Nombre >= 'A' AND Nombre < 'B' ORDER BY Nombre",
                                    -1, &st, nullptr),
                 SQLITE_OK);
        QStringList names;
        while (sqlite3_step(st) == SQLITE_ROW)
            names << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        sqlite3_close(h);
        QCOMPARE(names.join(u','), QString::fromUtf8("Ágil,Álamo,árbol"));
    }

    void demoJournalBalancesExactly()
    {
        // Builds a separate database from the demo company scripts. signedAmount makes debits
        // positive and credits negative, going by the D flag.
        testsupport::TestDb demo;
        demo.createFromSchema("DEMOCUADRA", "company", db::demoScripts("company"));
        auto c = demo.open("DEMOCUADRA");
        const QString signedAmount = "CASE WHEN [DEBE-HABER] = 'D' THEN IMPORTE ELSE -IMPORTE END";
        Recordset total = c->Execute("SELECT COUNT(*) AS n, SUM(" + signedAmount
                                     + ") AS saldo FROM MV_ASIENTOS");
        // Requiring more than 100 movements keeps an empty load from passing trivially; the whole
        // journal must then sum to exactly 0.
        QVERIFY(total.value("n").toInt() > 100);
        QCOMPARE(total.value("saldo").toDouble(), 0.0);
        // Counts the entries, grouped by period, operating month, entry number and record type,
        // whose signed sum is not zero; the count must be 0.
        Recordset open = c->Execute("SELECT COUNT(*) AS n FROM (SELECT PERIODO FROM MV_ASIENTOS "
                                    "GROUP BY PERIODO, MES_OPERATIVO, [NUMERO ASIENTO], TIPO_REG "
                                    "HAVING SUM("
                                    + signedAmount + ") <> 0) t");
        QCOMPARE(open.value("n").toInt(), 0);
    }

    // Texts and dates converted to char(n), nchar(n) and datetime: plain ASCII, accented
    // letters, widths past a short buffer, dates at datetime's first year, impossible days
    // and hours, and milliseconds kept as 1/300 s ticks. The parts of a stored date, and of
    // dates next to that form that must be read in full.
    void textsAndDatesKeepTheirType_data()
    {
        // expected is either the text column() returns or "error N" with the first native error
        // number. 10:20:30.001 becomes .000 because datetime keeps 1/300-second ticks and 0.001 s
        // is 0.3 of a tick. 23:59:59.999 rounds to the next midnight, so DAY gives 4. 2024 is a
        // leap year, so 31 December is day 366.
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("expected");
        QTest::newRow("char padded") << "CAST('AB' AS char(4)) + '|'"
                                     << "AB  |";
        QTest::newRow("char full") << "CAST('ABCD' AS char(4)) + '|'"
                                   << "ABCD|";
        QTest::newRow("char of a number") << "CAST(12 AS char(4)) + '|'"
                                          << "12  |";
        QTest::newRow("nchar padded, accented") << "CAST(N'ñ' AS nchar(3)) + '|'"
                                                << "ñ  |";
        QTest::newRow("nchar full, accented") << "CAST(N'ñañ' AS nchar(3)) + '|'"
                                              << "ñañ|";
        // DATALENGTH counts the padding, so 'ab' in char(300) is 300 bytes.
        QTest::newRow("char wide") << "DATALENGTH(CAST('ab' AS char(300)))"
                                   << "300";
        QTest::newRow("datetime, whole seconds")
            << "CONVERT(varchar(30), CAST('2024-05-03T10:20:30' AS datetime), 121)"
            << "2024-05-03 10:20:30.000";
        QTest::newRow("datetime's first year")
            << "CONVERT(varchar(30), CAST('1753-01-01T00:00:00' AS datetime), 121)"
            << "1753-01-01 00:00:00.000";
        QTest::newRow("milliseconds as ticks")
            << "CONVERT(varchar(30), CAST('2024-05-03T10:20:30.001' AS datetime), 121)"
            << "2024-05-03 10:20:30.000";
        QTest::newRow("before datetime's first year") << "CAST('1752-12-31T23:59:59' AS datetime)"
                                                      << "error 242";
        QTest::newRow("impossible day") << "CAST('2024-02-30T00:00:00' AS datetime)"
                                        << "error 242";
        QTest::newRow("impossible hour") << "CAST('2024-05-03T24:00:00' AS datetime)"
                                         << "error 242";
        QTest::newRow("year of a stored date") << "YEAR('2024-02-29T23:59:58')"
                                               << "2024";
        QTest::newRow("month and day of a stored date")
            << "CAST(MONTH('2024-02-29T23:59:58') AS varchar) + '/' + "
               "CAST(DAY('2024-02-29T23:59:58') AS varchar)"
            << "2/29";
        QTest::newRow("time parts of a stored date")
            << "CAST(DATEPART(hour, '2024-02-29T23:59:58') AS varchar) + ':' + "
               "CAST(DATEPART(minute, '2024-02-29T23:59:58') AS varchar) + ':' + "
               "CAST(DATEPART(second, '2024-02-29T23:59:58') AS varchar) + '.' + "
               "CAST(DATEPART(ms, '2024-02-29T23:59:58') AS varchar)"
            << "23:59:58.0";
        QTest::newRow("quarter and day of the year of a stored date")
            << "CAST(DATEPART(quarter, '2024-12-31T00:00:00') AS varchar) + '|' + "
               "CAST(DATEPART(dayofyear, '2024-12-31T00:00:00') AS varchar)"
            << "4|366";
        QTest::newRow("day of a date rounded to the next") << "DAY('2024-05-03T23:59:59.999')"
                                                           << "4";
        QTest::newRow("year of a date before datetime's") << "YEAR('1752-12-31T00:00:00')"
                                                          << "error 242";
        QTest::newRow("day of an impossible date") << "DAY('2023-02-29T00:00:00')"
                                                   << "error 242";
        QTest::newRow("month of an impossible hour") << "MONTH('2024-05-03T24:00:00')"
                                                     << "error 242";
    }

    void textsAndDatesKeepTheirType()
    {
        QFETCH(QString, expression);
        QFETCH(QString, expected);
        QString got;
        // Only a nonzero Number from raised counts as an error. The result then becomes "error "
        // plus the first native number in the connection's errors, or 0 if that list is empty.
        const platform::VbError e =
            testsupport::raised([&] { got = column("SELECT " + expression); });
        if (e.Number != 0)
            got = QStringLiteral("error %1")
                      .arg(cn->errors().Count() > 0 ? cn->errors().Item(0).NativeError : 0);
        QCOMPARE(got, expected);
    }

    void errorsCarrySqlServerNumbers_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<long>("native");
        // Each row names a statement and the native number its first error must carry: 8134 for
        // division or modulo by zero, 8115 for overflow, 245 for a failed text conversion, 242 for
        // a date out of range and 241 for text that is no date. 65536 × 65536 is 4294967296, past
        // int's 2147483647. 123456789012.5 has twelve digits before the point, where numeric(12,2)
        // has room for ten.
        QTest::newRow("int / 0") << "SELECT 1 / 0" << 8134L;
        QTest::newRow("money / 0")
            << "SELECT Id FROM NOMBRES WHERE CAST(Id AS money) / 0 > 1" << 8134L;
        QTest::newRow("int % 0") << "SELECT Id % 0 FROM NOMBRES" << 8134L;
        QTest::newRow("int overflow") << "SELECT 2147483647 + 1" << 8115L;
        QTest::newRow("int product overflow") << "SELECT 65536 * 65536" << 8115L;
        QTest::newRow("numeric precision")
            << "SELECT CAST(123456789012.5 AS numeric(12,2))" << 8115L;
        QTest::newRow("text to int") << "SELECT CONVERT(int, 'abc')" << 245L;
        // Comparing LTRIM(Nombre) with 1 converts the names to int, which fails on texts such as
        // Zeta.
        QTest::newRow("text compared with int")
            << "SELECT Id FROM NOMBRES WHERE LTRIM(Nombre) = 1" << 245L;
        QTest::newRow("impossible date") << "SELECT CONVERT(datetime, '31/02/2024', 103)" << 242L;
        QTest::newRow("impossible date literal")
            << "SELECT Id FROM NOMBRES WHERE CONVERT(datetime, '2024-02-30') > GETDATE()" << 242L;
        QTest::newRow("no date at all") << "SELECT CONVERT(datetime, 'mañana')" << 241L;
    }

    void errorsCarrySqlServerNumbers()
    {
        QFETCH(QString, sql);
        QFETCH(long, native);
        const platform::VbError e = testsupport::raised([&] { column(sql); });
        // QVERIFY2 prints the statement when no error was raised.
        QVERIFY2(e.Number != 0, qPrintable(sql));
        QVERIFY(cn->errors().Count() > 0);
        QCOMPARE(cn->errors().Item(0).NativeError, native);
    }
};

PLANOR_GUILESS_TEST_CLASS(TstSqlServerValues)
#include "tst_sqlserver_values.moc"
