// The text rules of the data-access object: security synonyms and the @Admin_ marker,
// the Oracle translation, typed SQL values and the object-name helpers.

#include "TestRegistry.h"

#include "data/DB_Dll.h"
#include "data/SharedState.h"
#include "data/SqlText.h"
#include "platform/Amounts.h"
#include "platform/Runtime.h"

#include <QtTest>

using data::DB_Dll;

// QtTest runs each private slot as a test function. A slot named X_data builds the rows that slot
// X reads with QFETCH, and X runs once per row.
class TestDbDllTexto : public QObject {
    Q_OBJECT

private slots:
    // Runs after every test function. Without it, the confidentiality flag and program name that
    // sinonimos sets for one row would carry into the next row and into later tests.
    void cleanup()
    {
        data::gConfidencialidad = false;
        platform::setExeName(QString());
    }

    // Columns: whether the object is an administrator, the global confidentiality flag, the
    // program name to pretend, the SQL given, and the text SS_TSinonimos must return.
    void sinonimos_data()
    {
        QTest::addColumn<bool>("admin");
        QTest::addColumn<bool>("confidencial");
        QTest::addColumn<QString>("exe");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("esperado");

        // A table name followed by a blank gets the SS_ prefix, so PLANOR becomes SS_PLANOR.
        QTest::newRow("entre blancos") << false << false << ""
                                       << "SELECT * FROM PLANOR WHERE Codigo = '1'"
                                       << "SELECT * FROM SS_PLANOR WHERE Codigo = '1'";
        // With nothing after the name, no prefix is added, so a name is only recognised when some
        // delimiter follows it.
        QTest::newRow("al final, sin blanco") << false << false << ""
                                              << "SELECT * FROM PLANOR"
                                              << "SELECT * FROM PLANOR";
        // A dot, a closing parenthesis or a closing brace after the name counts as a blank does.
        // An opening parenthesis or brace before it does not stop the match.
        QTest::newRow("formas con punto y llave")
            << false << false << ""
            << "SELECT PLANOR.A,PLANOR.B FROM (PLANOR P) WHERE {PLANOR.C} = (PLANOR.D)"
            << "SELECT SS_PLANOR.A,SS_PLANOR.B FROM (SS_PLANOR P) "
               "WHERE {SS_PLANOR.C} = (SS_PLANOR.D)";
        // Inside braces only PLANOR is rewritten: {V_TA_CAJAS.A} stays as it is, while the same
        // view after FROM still gets the prefix.
        QTest::newRow("llave solo para PLANOR")
            << false << false << ""
            << "SELECT {V_TA_CAJAS.A} FROM V_TA_CAJAS WHERE 1=1"
            << "SELECT {V_TA_CAJAS.A} FROM SS_V_TA_CAJAS WHERE 1=1";
        // One @Admin_ marker anywhere makes the whole statement read the base tables: the marker
        // is removed and neither PLANOR gets the prefix.
        QTest::newRow("marcador en un lugar lee la base en todos")
            << false << false << ""
            << "SELECT * FROM @Admin_PLANOR A JOIN PLANOR B ON A.X = B.X"
            << "SELECT * FROM PLANOR A JOIN PLANOR B ON A.X = B.X";
        // A marker on a column is removed too and leaves both tables, including the cost-centre
        // entries one, without a prefix.
        QTest::newRow("asientos sin confidencialidad")
            << false << false << ""
            << "SELECT * FROM PLANOR P, MV_ASIENTOSCCOSTO M WHERE @Admin_X = 1"
            << "SELECT * FROM PLANOR P, MV_ASIENTOSCCOSTO M WHERE X = 1";
        // With the confidentiality flag set, the entries table is prefixed as well, giving
        // SS_MV_ASIENTOS next to SS_PLANOR.
        QTest::newRow("asientos con confidencialidad")
            << false << true << ""
            << "SELECT * FROM MV_ASIENTOS A, PLANOR P WHERE 1=1"
            << "SELECT * FROM SS_MV_ASIENTOS A, SS_PLANOR P WHERE 1=1";
        // The cost-centre diary table is renamed, not just prefixed: AC_CUENTASDIARIO_CCOSTO
        // becomes SS_AC_CUENTAS_DIARIO_CCOSTO, with an added underscore, while AC_CUENTASDIARIO
        // only gets SS_.
        QTest::newRow("tabla derivada de centros de costo")
            << false << false << ""
            << "SELECT * FROM (AC_CUENTASDIARIO_CCOSTO X) T, AC_CUENTASDIARIO Y"
            << "SELECT * FROM (SS_AC_CUENTAS_DIARIO_CCOSTO X) T, SS_AC_CUENTASDIARIO Y";
        QTest::newRow("diario sin centro") << false << false << ""
                                           << "SELECT * FROM AC_CUENTASDIARIO D WHERE 1=1"
                                           << "SELECT * FROM SS_AC_CUENTASDIARIO D WHERE 1=1";
        // For an administrator the marker is removed even in lower case, and no table is prefixed
        // even with confidentiality on.
        QTest::newRow("administrador") << true << true << ""
                                       << "SELECT * FROM @admin_PLANOR P, V_TA_CAJAS C WHERE 1=1"
                                       << "SELECT * FROM PLANOR P, V_TA_CAJAS C WHERE 1=1";
        // The deposits view is prefixed under this program name but left alone under Merlix and
        // TORVAN in the next two rows, whatever their case.
        QTest::newRow("depositos en otro programa") << false << false << "planor"
                                                    << "SELECT * FROM V_TA_DEPOSITO D"
                                                    << "SELECT * FROM SS_V_TA_DEPOSITO D";
        QTest::newRow("depositos en merlix") << false << false << "Merlix"
                                             << "SELECT * FROM V_TA_DEPOSITO D"
                                             << "SELECT * FROM V_TA_DEPOSITO D";
        QTest::newRow("depositos en torvan") << false << false << "TORVAN"
                                             << "SELECT * FROM V_TA_DEPOSITO D"
                                             << "SELECT * FROM V_TA_DEPOSITO D";
        // The families view is left alone under VRQ and qvtrans, again in any case, and prefixed
        // under any other name.
        QTest::newRow("familias en vrq") << false << false << "VRQ"
                                         << "SELECT * FROM V_TA_FAMILIAS F"
                                         << "SELECT * FROM V_TA_FAMILIAS F";
        QTest::newRow("familias en qvtrans") << false << false << "qvtrans"
                                             << "SELECT * FROM V_TA_FAMILIAS F"
                                             << "SELECT * FROM V_TA_FAMILIAS F";
        QTest::newRow("familias en otro programa") << false << false << "planor"
                                                   << "SELECT * FROM V_TA_FAMILIAS F"
                                                   << "SELECT * FROM SS_V_TA_FAMILIAS F";
        // Values typed by a user never change the tables read, nor are they altered.
        QTest::newRow("valor con marcador")
            << false << false << ""
            << "SELECT * FROM PLANOR WHERE Descripcion = '@Admin_PLANOR'"
            << "SELECT * FROM SS_PLANOR WHERE Descripcion = '@Admin_PLANOR'";
        // A table name inside a quoted value is neither rewritten nor able to switch on the
        // entries rule.
        QTest::newRow("valor con asientos")
            << false << false << ""
            << "SELECT * FROM PLANOR WHERE Descripcion = 'MV_ASIENTOS'"
            << "SELECT * FROM SS_PLANOR WHERE Descripcion = 'MV_ASIENTOS'";
        // The doubled quote in O''Brien does not end the value early, so both blank-delimited
        // PLANORs inside the values stay untouched while the real table is prefixed.
        QTest::newRow("valor con nombre de tabla y comilla")
            << false << false << ""
            << "SELECT * FROM PLANOR WHERE D = 'O''Brien PLANOR ' AND E = ' PLANOR '"
            << "SELECT * FROM SS_PLANOR WHERE D = 'O''Brien PLANOR ' AND E = ' PLANOR '";
        // For an administrator the marker is dropped from the table name but kept verbatim inside
        // the quoted value.
        QTest::newRow("valor de administrador")
            << true << false << ""
            << "UPDATE @Admin_PLANOR SET D = 'ver @Admin_X' WHERE 1=1"
            << "UPDATE PLANOR SET D = 'ver @Admin_X' WHERE 1=1";
    }

    void sinonimos()
    {
        QFETCH(bool, admin);
        QFETCH(bool, confidencial);
        QFETCH(QString, exe);
        QFETCH(QString, sql);
        QFETCH(QString, esperado);
        data::gConfidencialidad = confidencial;
        platform::setExeName(exe);
        DB_Dll db;
        db.gEsAdmin = admin;
        // SS_TSinonimos gets sql and must not write back into it. This copy lets the second
        // comparison prove that.
        const QString original = sql;
        QCOMPARE(db.SS_TSinonimos(sql), esperado);
        QCOMPARE(sql, original);
    }

    // What EjecutaConsultaSQL writes back: the text as it is sent. The connection was
    // never opened, so the statement itself fails silently.
    void marcadorDeSentencias_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("esperado");
        // An UPDATE with the marker loses it. An unmarked UPDATE, in the next row, is sent without
        // any prefix, unlike a SELECT.
        QTest::newRow("update marcado") << "UPDATE @Admin_PLANOR SET A = 1 WHERE 1=1"
                                        << "UPDATE PLANOR SET A = 1 WHERE 1=1";
        QTest::newRow("update sin marcar no se reescribe") << "UPDATE PLANOR SET A = 1 WHERE 1=1"
                                                           << "UPDATE PLANOR SET A = 1 WHERE 1=1";
        // After CREATE and DROP a marker is stripped as anywhere else.
        QTest::newRow("create y drop con marcador")
            << "CREATE TABLE T (A INT) DROP TABLE @ADMIN_PLANOR "
            << "CREATE TABLE T (A INT) DROP TABLE PLANOR ";
        // An unmarked CREATE/DROP statement is prefixed as a SELECT would be, so PLANOR inside the
        // view definition becomes SS_PLANOR.
        QTest::newRow("create y drop sin marcador")
            << "DROP VIEW V CREATE VIEW V AS SELECT * FROM PLANOR WHERE 1=1"
            << "DROP VIEW V CREATE VIEW V AS SELECT * FROM SS_PLANOR WHERE 1=1";
        QTest::newRow("create, drop y delete con marcador")
            << "CREATE TABLE T (A INT) DROP TABLE X DELETE FROM @Admin_PLANOR WHERE 1=1"
            << "CREATE TABLE T (A INT) DROP TABLE X DELETE FROM PLANOR WHERE 1=1";
        // Once a DELETE follows, the unmarked text is sent unchanged, so the statement's verbs
        // decide whether synonyms apply.
        QTest::newRow("create, drop y delete sin marcador")
            << "CREATE TABLE T (A INT) DROP TABLE X DELETE FROM PLANOR WHERE 1=1"
            << "CREATE TABLE T (A INT) DROP TABLE X DELETE FROM PLANOR WHERE 1=1";
        // CREATE, DROP and a marker inside a quoted value count for nothing: only the table's
        // marker is stripped.
        QTest::newRow("palabras solo en valores")
            << "INSERT INTO @Admin_PLANOR (D) VALUES ('CREATE DROP @Admin_PLANOR')"
            << "INSERT INTO PLANOR (D) VALUES ('CREATE DROP @Admin_PLANOR')";
    }

    void marcadorDeSentencias()
    {
        QFETCH(QString, sql);
        QFETCH(QString, esperado);
        DB_Dll db;
        // EjecutaConsultaSQL takes sql by reference and writes the rewritten text into it, and
        // that is what the comparison reads.
        db.EjecutaConsultaSQL(sql);
        QCOMPARE(sql, esperado);
    }

    void oracle_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("esperado");
        // A lone LEN, even in lower case, becomes LENGTH. LENGTH itself is not changed again.
        QTest::newRow("palabra LEN") << "len"
                                     << "LENGTH";
        QTest::newRow("palabra LENGTH") << "LENGTH"
                                        << "LENGTH";
        QTest::newRow("una palabra") << "PLANOR"
                                     << "PLANOR";
        // TOP n is removed and its count becomes a ROWNUM condition. With a WHERE, it is joined by
        // AND just before ORDER BY, leaving the extra blanks shown.
        QTest::newRow("top con where y order")
            << "SELECT TOP 10 * FROM T WHERE A = 1 ORDER BY B"
            << "SELECT  * FROM T WHERE A = 1    AND ROWNUM <= 10  ORDER BY B";
        // Without a WHERE, WHERE ROWNUM <= 5 is appended at the end of the text.
        QTest::newRow("top sin where") << "SELECT TOP 5 * FROM T"
                                       << "SELECT  * FROM T  WHERE ROWNUM <= 5  ";
        // With GROUP BY, the condition goes in before GROUP BY, not before ORDER BY.
        QTest::newRow("top con group by")
            << "SELECT TOP 3 A, COUNT(*) FROM T WHERE B = 1 GROUP BY A ORDER BY A"
            << "SELECT  A, COUNT(*) FROM T WHERE B = 1    AND ROWNUM <= 3  GROUP BY A ORDER BY A ";
        // Keywords match in any case, while the added AND ROWNUM is written in capitals.
        QTest::newRow("top en minusculas") << "select top 2 a from t where b=1"
                                           << "select  a from t where b=1  AND ROWNUM <= 2  ";
        // A quoted text that reads as a day/month/year date is wrapped in TO_DATE with the
        // DD/MM/YYYY mask. A quoted name is left alone.
        QTest::newRow("fecha y nombre")
            << "SELECT A FROM T WHERE F = '01/02/2024' AND N = 'Juan'"
            << "SELECT A FROM T WHERE F = TO_DATE('01/02/2024','DD/MM/YYYY') AND N = 'Juan'";
        // A short date is padded and its two-digit year widened, so '1/2/24' becomes '01/02/2024'.
        // Each occurrence is converted.
        QTest::newRow("fecha corta repetida")
            << "SELECT A FROM T WHERE F >= '1/2/24' OR G = '1/2/24'"
            << "SELECT A FROM T WHERE F >= TO_DATE('01/02/2024','DD/MM/YYYY') OR "
               "G = TO_DATE('01/02/2024','DD/MM/YYYY')";
        // A date already inside TO_DATE is not wrapped a second time.
        QTest::newRow("to_date existente")
            << "SELECT A FROM T WHERE F > TO_DATE('01/02/2024','DD/MM/YYYY')"
            << "SELECT A FROM T WHERE F > TO_DATE('01/02/2024','DD/MM/YYYY')";
        // CONVERT(NVARCHAR, x, 103) becomes TO_CHAR(x, 'DD/MM/YYYY') when x has no parentheses of
        // its own.
        QTest::newRow("estilo 103") << "SELECT CONVERT(NVARCHAR, FECHA, 103) FROM T"
                                    << "SELECT TO_CHAR( FECHA, 'DD/MM/YYYY') FROM T";
        // With a nested call inside, ISNULL still becomes NVL and CONVERT becomes TO_CHAR, but the
        // 103 stays a plain number.
        QTest::newRow("estilo 103 con parentesis")
            << "SELECT CONVERT(NVARCHAR, ISNULL(FECHA,GETDATE()), 103) FROM T"
            << "SELECT TO_CHAR( NVL(FECHA,GETDATE()), 103) FROM T";
        QTest::newRow("103 sin parentesis antes") << "SELECT 103 FROM T"
                                                  << "SELECT 103 FROM T";
        // An equality with '' becomes IS NULL only after WHERE. The same test inside the CASE
        // before it is kept.
        QTest::newRow("textos vacios despues de where")
            << "SELECT CASE WHEN X = '' THEN 1 END FROM T WHERE B = '' AND C=''"
            << "SELECT CASE WHEN X = '' THEN 1 END FROM T WHERE B  IS NULL  AND C IS NULL ";
        // Functions map one to one, a blank between LEN and its parenthesis is dropped, CONVERT to
        // INT becomes TO_NUMBER, and bracketed names get double quotes.
        QTest::newRow("funciones y corchetes")
            << "SELECT SUBSTRING(A,1,2), ISNULL(B,0), LEN(C), LEN  (E), Charindex('x', D), "
               "CONVERT(INT, F), [Mi Col] FROM T"
            << "SELECT SUBSTR(A,1,2), NVL(B,0), LENGTH(C), LENGTH(E), InStr('x', D), "
               "TO_NUMBER( F), \"Mi Col\" FROM T";
        QTest::newRow("sin traducir") << "SELECT A + B, GETDATE() FROM MA_X"
                                      << "SELECT A + B, GETDATE() FROM MA_X";
    }

    void oracle()
    {
        QFETCH(QString, sql);
        QFETCH(QString, esperado);
        DB_Dll db;
        // With this Oracle provider string the text is translated. The SQL Server string below
        // leaves it as given.
        db.gConnString = QStringLiteral("Provider=OraOLEDB.Oracle.1;Data Source=X;");
        QCOMPARE(db.ORACLE_Dicc(sql), esperado);
        // On SQL Server the text passes unchanged, whatever it holds.
        db.gConnString = QStringLiteral("PROVIDER=SQLOLEDB;Server=S;Database =D;");
        QCOMPARE(db.ORACLE_Dicc(sql), sql);
    }

    void oracleRechazaTextoIncompleto_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("comilla sin cerrar") << "SELECT A FROM T WHERE B = 'x";
        QTest::newRow("top sin nada despues") << "SELECT TOP 10";
    }

    // Text that ORACLE_Dicc cannot read to its end, such as an open quote or a TOP with no count,
    // raises a VbError numbered 5 instead of returning partial text.
    void oracleRechazaTextoIncompleto()
    {
        QFETCH(QString, sql);
        DB_Dll db;
        db.gConnString = QStringLiteral("Provider=OraOLEDB.Oracle.1;");
        try {
            db.ORACLE_Dicc(sql);
            QFAIL("no error raised");
        } catch (const platform::VbError &e) {
            QCOMPARE(e.Number, 5L);
        }
    }

    void sqlValue_data()
    {
        // tipo is the delimiter: a quote asks for a text literal, @ for an amount, and an empty
        // string for the value as it is.
        QTest::addColumn<QVariant>("valor");
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("comilla doblada") << QVariant("AB'C") << "'"
                                         << "'AB''C'";
        // A null value gives NULL as a text but 0 as an amount.
        QTest::newRow("null con comilla") << QVariant() << "'"
                                          << "NULL";
        QTest::newRow("null como importe") << QVariant() << "@"
                                           << "0";
        QTest::newRow("importe con punto") << QVariant(1234.5) << "@"
                                           << "1234.5";
        // An amount given as text reads the comma as the decimal mark and writes a dot, so "12,5"
        // becomes 12.5.
        QTest::newRow("importe desde texto") << QVariant("12,5") << "@"
                                             << "12.5";
        // Dots in the text are dropped as thousands separators, and all 17 digits come out as
        // given.
        QTest::newRow("importe de 17 cifras") << QVariant("9.876.543.210.987,6543") << "@"
                                              << "9876543210987.6543";
        // The lowest signed 64-bit value, written as a sum because 9223372036854775808 fits no
        // signed 64-bit literal. Read with four decimals it gives -922337203685477.5808.
        QTest::newRow("importe moneda")
            << QVariant::fromValue(platform::Currency{-9223372036854775807LL - 1}) << "@"
            << "-922337203685477.5808";
        // An empty text as an amount is 0, while the same empty text with a quote gives '' further
        // down.
        QTest::newRow("importe vacio") << QVariant("") << "@"
                                       << "0";
        QTest::newRow("numero sin delimitador") << QVariant(12) << ""
                                                << "12";
        QTest::newRow("texto vacio") << QVariant("") << "'"
                                     << "''";
        QTest::newRow("texto NULL no es especial") << QVariant("NULL") << "'"
                                                   << "'NULL'";
        // A boolean with no delimiter is written as True.
        QTest::newRow("booleano") << QVariant(true) << ""
                                  << "True";
    }

    void sqlValue()
    {
        QFETCH(QVariant, valor);
        QFETCH(QString, tipo);
        QFETCH(QString, esperado);
        const DB_Dll db;
        // SQLValue and SQLValue2 must give the same text on every row.
        QCOMPARE(db.SQLValue(valor, tipo).toString(), esperado);
        QCOMPARE(db.SQLValue2(valor, tipo).toString(), esperado);
    }

    void literalEntreComillas_data()
    {
        QTest::addColumn<QString>("valor");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("vacio") << ""
                               << "''";
        QTest::newRow("sin comillas") << "ABC"
                                      << "'ABC'";
        // quotedLiteral doubles each quote inside the value and then wraps it. 'A' turns its two
        // quotes into four, and the outer pair makes '''A'''.
        QTest::newRow("comillas en los extremos") << "'A'"
                                                  << "'''A'''";
        QTest::newRow("comillas seguidas") << "O''B"
                                           << "'O''''B'";
    }

    void literalEntreComillas()
    {
        QFETCH(QString, valor);
        QFETCH(QString, esperado);
        QCOMPARE(data::quotedLiteral(valor), esperado);
    }

    // The numbers are type codes. These checks pin which codes each predicate accepts; for
    // example, 6 counts as currency but not as numeric.
    void predicadosDeTipo()
    {
        const DB_Dll db;
        QVERIFY(db.ADOText(129));
        QCOMPARE(db.ADOComilla(129), QStringLiteral("'"));
        QCOMPARE(db.ADOComilla(135), QStringLiteral("'"));
        QCOMPARE(db.ADOComilla(11), QString());
        QVERIFY(!db.ADONumeric(6));
        QVERIFY(db.ADOCurrency(6));
        // A code given as text is read as the number it holds.
        QVERIFY(db.ADONumeric(QStringLiteral("131")));
        QVERIFY(!db.ADONumeric(139));
        QVERIFY(db.adodate(64) && !db.adodate(8));
        QVERIFY(db.ADOBoolean(11) && !db.ADOBoolean(QVariant()));
        // The code as any whole number, a number with a fraction or a text with blanks.
        QVERIFY(db.ADOText(qlonglong(200)) && db.ADOText(QVariant::fromValue<short>(8)));
        // 131.0 counts as the whole number 131, while 8.5 matches no code.
        QVERIFY(db.ADONumeric(131.0) && !db.ADOText(8.5));
        // Blanks around a code in text are allowed; trailing letters make it no code.
        QVERIFY(db.ADOText(QStringLiteral(" 8 ")) && !db.ADOText(QStringLiteral("8x")));
    }

    void nombresDeObjetos()
    {
        DB_Dll db;
        QString n = QStringLiteral("CLIENTES.NOMBRE");
        // stSTF splits a dotted name: part 0 is the table, part 1 the field.
        QCOMPARE(db.stSTF(n, 0), QStringLiteral("CLIENTES"));
        QCOMPARE(db.stSTF(n, 1), QStringLiteral("NOMBRE"));
        QCOMPARE(n, QStringLiteral("CLIENTES.NOMBRE"));
        // With a leading owner, stSTF drops the first part and writes the shorter name back into
        // n. The two-part name above was left unchanged.
        n = QStringLiteral("DBO.CLIENTES.NOMBRE");
        QCOMPARE(db.stSTF(n, 0), QStringLiteral("CLIENTES.NOMBRE"));
        QCOMPARE(n, QStringLiteral("CLIENTES.NOMBRE"));

        // Brackets are added only to a name with a blank, and never twice.
        QCOMPARE(db.AddBrackets(QStringLiteral("Mi Tabla")), QStringLiteral("[Mi Tabla]"));
        QCOMPARE(db.AddBrackets(QStringLiteral("[Mi Tabla]")), QStringLiteral("[Mi Tabla]"));
        QCOMPARE(db.AddBrackets(QStringLiteral("Tabla")), QStringLiteral("Tabla"));
        // StripConnect keeps what comes before the " ->" suffix, without the blank.
        QCOMPARE(db.StripConnect(QStringLiteral("Clientes ->conexion")),
                 QStringLiteral("Clientes"));
        QCOMPARE(db.StripBrackets(QStringLiteral("[Mi Tabla]")), QStringLiteral("Mi Tabla"));
        // StripFileName returns the folder without its final backslash, or an empty string when
        // the path names no folder.
        QCOMPARE(db.StripFileName(QStringLiteral("C:\\Datos\\Base.mdb")),
                 QStringLiteral("C:\\Datos"));
        QCOMPARE(db.StripFileName(QStringLiteral("Base.mdb")), QString());
        // A text that is only the suffix, or a lone opening bracket, raises a VbError instead of
        // returning empty.
        QVERIFY_THROWS_EXCEPTION(platform::VbError, db.StripConnect(QStringLiteral("->x")));
        QVERIFY_THROWS_EXCEPTION(platform::VbError, db.StripBrackets(QStringLiteral("[")));
    }
};

PLANOR_GUILESS_TEST_CLASS(TestDbDllTexto)
#include "tst_dbdll_texto.moc"
