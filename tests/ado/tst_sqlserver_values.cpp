#include "TestDb.h"
#include "TestEnv.h"
#include "TestHelpers.h"
#include "TestRegistry.h"

#include "ado/Ado.h"

#include <QTest>

// Values on the embedded engine as SQL Server computes them: text order, char(n), bit
// literals and the error numbers callers branch on. The expected values are SQL Server's
// documented results.

using namespace ado;

namespace {

const char *const kSchema = R"(CREATE TABLE NOMBRES (Id int NOT NULL PRIMARY KEY,
    Nombre varchar(30) NOT NULL)
GO
CREATE TABLE FIJOS (Id int NOT NULL PRIMARY KEY, Corto char(4) NULL, Ancho nchar(3) NULL,
    Libre varchar(4) NULL)
GO
CREATE TABLE MARCAS (Id int NOT NULL PRIMARY KEY, Activa bit NOT NULL DEFAULT 0)
)";

// Spanish names in a scrambled order; kSorted is the order Modern_Spanish_CI_AS gives.
const char *const kNames[] = {"Zeta",  "Nuñez", "oso",   "Éxito", "árbol", "Nunez", "Banco",
                              "Ñandú", "Peru",  "Ágil",  "coco",  "Nuzco", "Perú",  "nube",
                              "Álamo", "Chile", "ejemplo"};
const char *const kSorted = "Ágil,Álamo,árbol,Banco,Chile,coco,ejemplo,Éxito,nube,Nunez,Nuñez,"
                            "Nuzco,Ñandú,oso,Peru,Perú,Zeta";

} // namespace

class TstSqlServerValues : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::TestEnv> env;
    std::unique_ptr<testsupport::TestDb> db;
    std::unique_ptr<Connection> cn;

    QString column(const QString &sql)
    {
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
        env = std::make_unique<testsupport::TestEnv>();
        db = std::make_unique<testsupport::TestDb>();
        db->create("VALORES", {QString::fromUtf8(kSchema)});
        cn = db->open("VALORES");
        int id = 0;
        for (const char *name : kNames)
            cn->Execute(QStringLiteral("INSERT INTO NOMBRES (Id, Nombre) VALUES (%1, N'%2')")
                            .arg(++id)
                            .arg(QString::fromUtf8(name)));
    }

    void cleanup()
    {
        cn.reset();
        db.reset();
        env.reset();
    }

    void accentedLettersSortWithTheirBase_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        QTest::newRow("ORDER BY") << "SELECT Nombre FROM NOMBRES ORDER BY Nombre" << kSorted;
        QTest::newRow("ORDER BY DESC")
            << "SELECT TOP 3 Nombre FROM NOMBRES ORDER BY Nombre DESC"
            << "Zeta,Perú,Peru";
        QTest::newRow("MIN and MAX")
            << "SELECT MIN(Nombre) + '/' + MAX(Nombre) FROM NOMBRES" << "Ágil/Zeta";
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
            << "SELECT Nombre FROM NOMBRES WHERE Nombre LIKE 'ñ%' ORDER BY Nombre" << "Ñandú";
        QTest::newRow("case ignored, accents kept")
            << "SELECT Nombre FROM NOMBRES WHERE Nombre = 'PERÚ' OR Nombre = 'CHILÉ'" << "Perú";
    }

    void accentedLettersSortWithTheirBase()
    {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        QCOMPARE(column(sql), expected);
    }

    void charColumnsReadBackPadded()
    {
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

    void trueAndFalseConvertToBit()
    {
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

    void errorsCarrySqlServerNumbers_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<long>("native");
        QTest::newRow("text to int") << "SELECT CONVERT(int, 'abc')" << 245L;
        QTest::newRow("text compared with int")
            << "SELECT Id FROM NOMBRES WHERE LTRIM(Nombre) = 1" << 245L;
        QTest::newRow("impossible date") << "SELECT CONVERT(datetime, '31/02/2024', 103)" << 242L;
        QTest::newRow("impossible date literal")
            << "SELECT Id FROM NOMBRES WHERE CONVERT(datetime, '2024-02-30') > GETDATE()"
            << 242L;
        QTest::newRow("no date at all") << "SELECT CONVERT(datetime, 'mañana')" << 241L;
    }

    void errorsCarrySqlServerNumbers()
    {
        QFETCH(QString, sql);
        QFETCH(long, native);
        const platform::VbError e = testsupport::raised([&] { column(sql); });
        QVERIFY2(e.Number != 0, qPrintable(sql));
        QVERIFY(cn->errors().Count() > 0);
        QCOMPARE(cn->errors().Item(0).NativeError, native);
    }
};

PLANOR_TEST_CLASS(TstSqlServerValues)
#include "tst_sqlserver_values.moc"
