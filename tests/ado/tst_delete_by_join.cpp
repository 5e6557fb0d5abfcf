/*
 * Checks which rows a DELETE that joins its table to a TOP derived table removes on the embedded
 * engine. Each data row gives a statement, a query listing what is left, and the rows expected,
 * each written as its fields joined by '|'. init rebuilds the tables before every row, and
 * rowsDeleted runs the statement and compares.
 */
#include "DbFixture.h"
#include "TestRegistry.h"

#include "ado/Ado.h"

#include <QTest>

// DELETE T FROM (SELECT TOP … FROM … T …) AS A WHERE T.x = A.x …: the rows SQL Server
// deletes, on the embedded engine, whichever way the statement is run there: rows taken by
// a unique key, keys shared by several rows, NULL keys, ties, PERCENT, and a join that
// gives one row of T twice.

using namespace ado;

namespace {

// LINEAS has rows sharing PERIODO and NUMERO, SUELTAS a repeated 'x' and a NULL account, UNICAS a
// unique column holding one NULL, and APLIC accounts whose case differs from LINEAS's: 'A' meets
// the two 2023 'a' lines and 'b' the 'B' line.
const char *const kSchema = R"(CREATE TABLE LINEAS (PERIODO varchar(4) NOT NULL,
    NUMERO int NOT NULL, CUENTA varchar(15) NOT NULL, FECHA datetime NULL,
    CONSTRAINT PK_LINEAS PRIMARY KEY (PERIODO, NUMERO, CUENTA))
GO
CREATE TABLE SUELTAS (CUENTA varchar(15) NULL, FECHA datetime NULL)
GO
CREATE TABLE APLIC (ID int IDENTITY(1,1) PRIMARY KEY, CUENTA varchar(15) NULL)
GO
CREATE TABLE UNICAS (CODIGO varchar(10) NULL, FECHA datetime NULL,
    CONSTRAINT UQ_UNICAS UNIQUE (CODIGO))
GO
INSERT INTO LINEAS VALUES ('2023', 1, 'a', '20230101')
INSERT INTO LINEAS VALUES ('2023', 1, 'B', '20230201')
INSERT INTO LINEAS VALUES ('2023', 2, 'a', '20230301')
INSERT INTO LINEAS VALUES ('2024', 1, 'a', '20240101')
INSERT INTO SUELTAS VALUES ('x', '20230101')
INSERT INTO SUELTAS VALUES (NULL, '20230102')
INSERT INTO SUELTAS VALUES ('x', '20230601')
INSERT INTO SUELTAS VALUES ('y', '20240101')
INSERT INTO APLIC (CUENTA) VALUES ('A')
INSERT INTO APLIC (CUENTA) VALUES ('b')
INSERT INTO APLIC (CUENTA) VALUES ('zz')
INSERT INTO UNICAS VALUES (NULL, '20230101')
INSERT INTO UNICAS VALUES ('k', '20230201')
INSERT INTO UNICAS VALUES ('m', '20240101')
)";

const QString kLineas = QStringLiteral("SELECT PERIODO, NUMERO, CUENTA FROM LINEAS "
                                       "ORDER BY PERIODO, NUMERO, CUENTA");
const QString kSueltas =
    QStringLiteral("SELECT CUENTA, CONVERT(varchar(8), FECHA, 112) FROM SUELTAS ORDER BY FECHA");
const QString kAplic = QStringLiteral("SELECT ID FROM APLIC ORDER BY ID");
const QString kUnicas = QStringLiteral("SELECT CODIGO FROM UNICAS ORDER BY FECHA");

// The whole key of LINEAS paired with the derived table D.
const QString kLineasKey =
    QStringLiteral(" WHERE LINEAS.PERIODO = D.PERIODO AND LINEAS.NUMERO = D.NUMERO AND "
                   "D.CUENTA = LINEAS.CUENTA");

} // namespace

class TstDeleteByJoin : public QObject, testsupport::DbFixture {
    Q_OBJECT

private slots:
    // Runs before every data row, so each statement deletes from freshly built tables rather than
    // from what an earlier row left.
    void init() { setUpDb("BORRADOS", {QString::fromUtf8(kSchema)}); }

    void cleanup() { tearDown(); }

    void rowsDeleted_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("left"); // the query that shows what is left
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("TOP n by the whole key")
            << "DELETE LINEAS FROM (SELECT TOP 2 * FROM LINEAS ORDER BY FECHA) AS D" + kLineasKey
            << kLineas << QStringList{"2023|2|a", "2024|1|a"};
        QTest::newRow("TOP n, the table aliased in the derived table")
            << "DELETE LINEAS FROM (SELECT TOP 2 L.* FROM LINEAS AS L WHERE L.FECHA >= "
               "'01/02/2023' ORDER BY L.FECHA DESC) D"
                + kLineasKey
            << kLineas << QStringList{"2023|1|a", "2023|1|B"};
        // Three rows fall on or before the end of 2023; half of three is 1.5, taken as 2, so the
        // two latest of them (2023|2|a, then 2023|1|B) go.
        QTest::newRow("TOP n PERCENT rounds up")
            << "DELETE LINEAS FROM (SELECT TOP 50 PERCENT * FROM LINEAS WHERE FECHA <= "
               "'31/12/2023' ORDER BY FECHA DESC) AS D"
                + kLineasKey
            << kLineas << QStringList{"2023|1|a", "2024|1|a"};
        // All three 2023 rows tie on PERIODO with the first, so all three go.
        QTest::newRow("WITH TIES takes every tied row")
            << "DELETE LINEAS FROM (SELECT TOP 1 WITH TIES * FROM LINEAS ORDER BY PERIODO) AS D"
                + kLineasKey
            << kLineas << QStringList{"2024|1|a"};
        // The top row is 2023|1|a; matching only PERIODO and NUMERO also takes 2023|1|B.
        QTest::newRow("part of the key: every row sharing it goes")
            << "DELETE LINEAS FROM (SELECT TOP 1 * FROM LINEAS ORDER BY FECHA) AS D WHERE "
               "LINEAS.PERIODO = D.PERIODO AND LINEAS.NUMERO = D.NUMERO"
            << kLineas << QStringList{"2023|2|a", "2024|1|a"};
        // TOP 3 picks the three 2023 rows; the extra condition drops the 'B' one, so only the two
        // 'a' lines go.
        QTest::newRow("key and another condition")
            << "DELETE LINEAS FROM (SELECT TOP 3 * FROM LINEAS ORDER BY FECHA) AS D" + kLineasKey
                + " AND D.CUENTA = 'a'"
            << kLineas << QStringList{"2023|1|B", "2024|1|a"};
        // The first two by date are 'x' and NULL: 'x' takes both 'x' rows, including the June one
        // outside the TOP, while the NULL equals nothing.
        QTest::newRow("no key: duplicates go together, a NULL matches nothing")
            << "DELETE SUELTAS FROM (SELECT TOP 2 * FROM SUELTAS ORDER BY FECHA) AS S "
               "WHERE SUELTAS.CUENTA = S.CUENTA"
            << kSueltas << QStringList{"<null>|20230102", "y|20240101"};
        QTest::newRow("unique but nullable: the NULL row stays")
            << "DELETE UNICAS FROM (SELECT TOP 2 * FROM UNICAS ORDER BY FECHA) AS U "
               "WHERE UNICAS.CODIGO = U.CODIGO"
            << kUnicas << QStringList{"<null>", "m"};
        // The join gives ID rows 1, 1, 2 (ID 1 meets two 'a' lines); TOP 2 takes ID 1 twice, so
        // only ID 1 goes.
        QTest::newRow("a join that repeats a row counts it twice in TOP")
            << "DELETE APLIC FROM (SELECT TOP 2 APLIC.* FROM APLIC INNER JOIN LINEAS ON "
               "LINEAS.CUENTA = APLIC.CUENTA WHERE LINEAS.FECHA <= '31/12/2023' ORDER BY "
               "APLIC.ID) AS T1 WHERE T1.ID = APLIC.ID"
            << kAplic << QStringList{"2", "3"};
        QTest::newRow("and in the PERCENT's count")
            << "DELETE APLIC FROM (SELECT TOP 50 PERCENT APLIC.* FROM APLIC INNER JOIN LINEAS "
               "ON LINEAS.CUENTA = APLIC.CUENTA WHERE LINEAS.FECHA <= '31/12/2023' ORDER BY "
               "APLIC.ID) AS T1 WHERE T1.ID = APLIC.ID"
            << kAplic << QStringList{"2", "3"};
        // Without TOP, IDs 1 and 2 both go; ID 3 ('zz') joins nothing.
        QTest::newRow("the whole join")
            << "DELETE APLIC FROM (SELECT APLIC.* FROM APLIC INNER JOIN LINEAS ON "
               "LINEAS.CUENTA = APLIC.CUENTA WHERE LINEAS.FECHA <= '31/12/2023') AS T1 "
               "WHERE T1.ID = APLIC.ID"
            << kAplic << QStringList{"3"};
    }

    void rowsDeleted()
    {
        QFETCH(QString, sql);
        QFETCH(QString, left);
        QFETCH(QStringList, expected);
        cn->Execute(sql);
        QCOMPARE(testsupport::allRows(*cn, left, true), expected);
    }
};

PLANOR_GUILESS_TEST_CLASS(TstDeleteByJoin)
#include "tst_delete_by_join.moc"
