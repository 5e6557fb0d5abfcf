// The data-access object on the embedded database: statements and their errors, the
// Oracle script runner, look-ups, schema checks, and the recovery of a lost connection.

#include "ScriptedDialogs.h"
#include "TestDb.h"
#include "TestEnv.h"
#include "TestRegistry.h"

#include "data/DB_Dll.h"
#include "data/frmReconectar.h"
#include "platform/Dialogs.h"
#include "platform/Runtime.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

namespace data {

namespace {

const QString kBase = QStringLiteral("TEST");

const QString kEsquema = QStringLiteral(
    "CREATE TABLE PLANOR (Codigo varchar(15) NOT NULL, Descripcion varchar(50) NULL, "
    "Titulo bit NULL)\n"
    "GO\n"
    "CREATE VIEW SS_PLANOR AS SELECT * FROM PLANOR\n"
    "GO\n"
    "CREATE TABLE T (A int NULL, B varchar(10) NULL)\n"
    "GO\n"
    "CREATE TABLE V_MA_ARTICULOS (idarticulo varchar(10) NULL)\n"
    "GO\n"
    "INSERT INTO PLANOR (Codigo, Descripcion, Titulo) VALUES (' 1101', 'Caja', 0)\n"
    "INSERT INTO PLANOR (Codigo, Descripcion, Titulo) VALUES ('AB''C', 'Con comilla', 1)\n"
    "INSERT INTO PLANOR (Codigo, Descripcion, Titulo) VALUES ('2000', NULL, 1)\n");

long cuenta(DB_Dll &db, const QString &tabla)
{
    ado::Recordset rs;
    rs.Open(QStringLiteral("SELECT COUNT(*) AS N FROM ") + tabla, db.gCnn());
    return rs.value(QStringLiteral("N")).toInt();
}

frmReconectar *ventanaReconectar()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *f = qobject_cast<frmReconectar *>(w); f && f->isVisible())
            return f;
    return nullptr;
}

// Lets a test act while a message box is on screen, as an event handler would.
class DialogosConEvento final : public platform::DialogService {
public:
    explicit DialogosConEvento(testsupport::ScriptedDialogs &guion) : m_guion(guion)
    {
        platform::setDialogService(this);
    }
    ~DialogosConEvento() override { platform::setDialogService(&m_guion); }

    std::function<void(const QString &)> mientras;

    int msgBox(const QString &prompt, int buttons, const QString &title) override
    {
        const int r = m_guion.msgBox(prompt, buttons, title);
        if (auto f = std::exchange(mientras, nullptr))
            f(prompt);
        return r;
    }
    std::optional<QString> inputBox(const QString &p, const QString &t, const QString &d) override
    {
        return m_guion.inputBox(p, t, d);
    }
    int execModal(QDialog &dialog, const QString &name) override
    {
        return m_guion.execModal(dialog, name);
    }

private:
    testsupport::ScriptedDialogs &m_guion;
};

} // namespace

class TestDbDll : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::TestEnv> m_env;
    std::unique_ptr<testsupport::TestDb> m_db;

    DB_Dll &abre()
    {
        DB_Dll &db = gDB();
        db.gConnString = testsupport::TestDb::connectionString(kBase);
        db.gServidor = QStringLiteral("EMBEBIDO");
        db.gDBName = kBase;
        db.gEsAdmin = true;
        db.AsegurarConexion();
        return db;
    }

private slots:
    void init()
    {
        m_env = std::make_unique<testsupport::TestEnv>();
        m_db = std::make_unique<testsupport::TestDb>();
        m_db->create(kBase, {kEsquema});
        DB_Dll::setReconnectWait([](int) {});
    }

    void cleanup()
    {
        resetInstances();
        DB_Dll::setReconnectWait({});
        m_db.reset();
        m_env.reset();
    }

    // ---- Statements ----

    void rechazoDejaErroresSinAviso()
    {
        testsupport::ScriptedDialogs guion;
        DB_Dll &db = abre();
        QVERIFY(db.gOpenFlag);
        db.EjecutaConsultaSQL(QStringLiteral("INSERT INTO T (A, B) VALUES (1, 'x'"));
        QVERIFY(db.gCnn().errors().Count() > 0);
        db.EjecutaConsultaSQL(QStringLiteral("INSERT INTO NOEXISTE (A) VALUES (1)"));
        QVERIFY(db.gCnn().errors().Count() > 0);
        // A value too long for its column fails the statement; the error stays listed.
        db.EjecutaConsultaSQL(QStringLiteral("INSERT INTO T (A, B) VALUES (1, '12345678901')"));
        QCOMPARE(db.gCnn().errors().Count() > 0 ? db.gCnn().errors().Item(0).NativeError : 0L,
                 ado::nativeTruncation);
        QCOMPARE(cuenta(db, QStringLiteral("T")), 0L);
        // A good statement afterwards starts from a clean list.
        long filas = 0;
        db.EjecutaConsultaSQL(QStringLiteral("INSERT INTO T (A, B) VALUES (1, 'x')"), &filas);
        QCOMPARE(db.gCnn().errors().Count(), 0);
        QCOMPARE(filas, 1L);
        QVERIFY(guion.shown().empty());
    }

    void valorConMarcadorLlegaIntacto()
    {
        testsupport::ScriptedDialogs guion;
        DB_Dll &db = abre();
        db.gEsAdmin = false;
        db.EjecutaConsultaSQL(QStringLiteral(
            "INSERT INTO @Admin_PLANOR (Codigo, Descripcion) VALUES ('9', '@Admin_PLANOR')"));
        QCOMPARE(db.gCnn().errors().Count(), 0);
        // Read by a user who is not an administrator: through the synonym, value intact.
        QString sql = QStringLiteral(
            "SELECT Codigo, Descripcion FROM PLANOR WHERE Descripcion = '@Admin_PLANOR'");
        ado::Recordset rs;
        db.AbrirRecordset(sql, rs);
        QCOMPARE(sql,
                 QStringLiteral("SELECT Codigo, Descripcion FROM SS_PLANOR WHERE "
                                "Descripcion = '@Admin_PLANOR'"));
        QVERIFY(!rs.EOF_());
        QCOMPARE(rs.value(QStringLiteral("Codigo")).toString(), QStringLiteral("9"));
        QCOMPARE(rs.value(QStringLiteral("Descripcion")).toString(),
                 QStringLiteral("@Admin_PLANOR"));
        db.CierraRecordset(rs);
        QCOMPARE(rs.State(), int(ado::adStateClosed));
        db.CierraRecordset(rs); // closing a closed recordset does nothing
    }

    // A bound open reads its text under the table-name rules, as a text open does; its
    // values reach the statement untouched.
    void aperturaLigadaBajoLasReglasDeNombres_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("valores");
        QTest::addColumn<QStringList>("codigos");
        QTest::newRow("a user reads through the synonym")
            << "SELECT Codigo FROM PLANOR WHERE Codigo <> ? ORDER BY Codigo"
            << QVariantList{QStringLiteral("x")} << QStringList{"2000", "AB'C"};
        QTest::newRow("the marker reads the table")
            << "SELECT Codigo FROM @Admin_PLANOR WHERE Codigo <> ? ORDER BY Codigo"
            << QVariantList{QStringLiteral("x")} << QStringList{" 1101", "2000", "9", "AB'C"};
        QTest::newRow("a value keeps the names it holds")
            << "SELECT Codigo FROM @Admin_PLANOR WHERE Descripcion = ? OR Descripcion = ?"
            << QVariantList{QStringLiteral("@Admin_PLANOR"), QStringLiteral("PLANOR ")}
            << QStringList{"9"};
    }

    void aperturaLigadaBajoLasReglasDeNombres()
    {
        QFETCH(QString, sql);
        QFETCH(QVariantList, valores);
        QFETCH(QStringList, codigos);
        testsupport::ScriptedDialogs guion;
        DB_Dll &db = abre();
        // The synonym shows only the titled accounts, so that reading through it shows.
        db.gCnn().Execute(QStringLiteral("DROP VIEW SS_PLANOR"));
        db.gCnn().Execute(
            QStringLiteral("CREATE VIEW SS_PLANOR AS SELECT * FROM PLANOR WHERE Titulo = 1"));
        db.gCnn().Execute(QStringLiteral("INSERT INTO PLANOR (Codigo, Descripcion, Titulo) "
                                         "VALUES ('9', '@Admin_PLANOR', 0)"));
        db.gEsAdmin = false;
        ado::Recordset rs;
        db.AbrirRecordset(sql, valores, rs);
        QStringList leidos;
        for (; !rs.EOF_(); rs.MoveNext())
            leidos << rs.value(QStringLiteral("Codigo")).toString();
        QCOMPARE(leidos, codigos);
        QVERIFY(guion.shown().empty());
    }

    // A transaction dies with the link: a statement of it run again on the reopened link
    // would be applied alone, outside what the caller commits or rolls back. Neither a
    // batch that opens its own transaction nor a statement inside one opened on the
    // connection (by a call or by an earlier text) is run again.
    void transaccionNoSeRepite_data()
    {
        QTest::addColumn<QString>("apertura");
        QTest::addColumn<QString>("sentencia");
        QTest::newRow("lote con su BEGIN TRANSACTION")
            << QString() << QStringLiteral("BEGIN TRANSACTION INSERT INTO T (A) VALUES (1) ");
        QTest::newRow("transaccion abierta en la conexion")
            << QStringLiteral("BeginTrans") << QStringLiteral("INSERT INTO T (A) VALUES (1)");
        QTest::newRow("transaccion abierta por un texto anterior")
            << QStringLiteral("BEGIN TRANSACTION")
            << QStringLiteral("INSERT INTO T (A) VALUES (1)");
    }

    void transaccionNoSeRepite()
    {
        QFETCH(QString, apertura);
        QFETCH(QString, sentencia);
        testsupport::ScriptedDialogs guion;
        DB_Dll &db = abre();
        if (apertura == QLatin1String("BeginTrans"))
            db.gCnn().BeginTrans();
        else if (!apertura.isEmpty())
            QVERIFY(db.execute(apertura).ok());
        if (!apertura.isEmpty())
            db.EjecutaConsultaSQL(QStringLiteral("INSERT INTO T (A) VALUES (9)"));
        db.gCnn().simulateLostLink();
        const DB_Dll::StatementResult r = db.execute(sentencia);
        QVERIFY(!r.ok());
        QVERIFY(r.failure->kind() == platform::VbError::Kind::LinkLost);
        QVERIFY(r.failure->InTransaction);
        // The failure carries the provider's entries; none are left on the connection.
        QCOMPARE(r.failure->NativeError(), ado::nativeLinkLost);
        QCOMPARE(db.gCnn().errors().Count(), 0);
        QCOMPARE(db.gCnn().State(), int(ado::adStateClosed)); // never reopened nor re-run
        QVERIFY(db.AsegurarConexion());
        QCOMPARE(cuenta(db, QStringLiteral("T")), 0L);

        // The same loss on a plain statement, with no transaction left open (a committed
        // one included): reopened and run once.
        db.gCnn().BeginTrans();
        db.gCnn().CommitTrans();
        db.gCnn().simulateLostLink();
        db.EjecutaConsultaSQL(QStringLiteral("INSERT INTO T (A) VALUES (2)"));
        QCOMPARE(db.gCnn().errors().Count(), 0);
        QCOMPARE(cuenta(db, QStringLiteral("T")), 1L);
        QVERIFY(guion.shown().empty());
    }

    // A text that holds "TRANS" anywhere (a column, a value, a comment) is never run again
    // after a lost link: its failure goes to the caller and nothing of it is applied.
    void textoConTransNoSeRepite_data()
    {
        QTest::addColumn<QString>("sentencia");
        QTest::newRow("columna TRANSPORTE")
            << QStringLiteral("UPDATE FLETES SET TRANSPORTE = 'AVION' WHERE IMPORTE = 5");
        QTest::newRow("valor 'TRANSPORTES'")
            << QStringLiteral("UPDATE FLETES SET DESTINO = 'TRANSPORTES' WHERE IMPORTE = 5");
        QTest::newRow("comentario con commit transaction")
            << QStringLiteral("UPDATE FLETES SET DESTINO = 'X' /* commit transaction */");
    }

    void textoConTransNoSeRepite()
    {
        QFETCH(QString, sentencia);
        testsupport::ScriptedDialogs guion;
        DB_Dll &db = abre();
        db.gCnn().Execute(QStringLiteral("CREATE TABLE FLETES (TRANSPORTE varchar(20) NULL, "
                                         "DESTINO varchar(20) NULL, IMPORTE int NULL)"));
        db.gCnn().Execute(QStringLiteral("INSERT INTO FLETES VALUES ('CAMION', 'A', 5)"));
        db.gCnn().simulateLostLink();
        const DB_Dll::StatementResult r = db.execute(sentencia);
        QVERIFY(!r.ok());
        QVERIFY(r.failure->kind() == platform::VbError::Kind::LinkLost);
        QCOMPARE(db.gCnn().State(), int(ado::adStateClosed)); // never reopened nor re-run
        QVERIFY(db.AsegurarConexion());
        ado::Recordset rs;
        rs.Open(QStringLiteral("SELECT COUNT(*) AS N FROM FLETES WHERE TRANSPORTE = 'CAMION' "
                               "AND DESTINO = 'A'"),
                db.gCnn());
        QCOMPARE(rs.value(QStringLiteral("N")).toInt(), 1);
        QVERIFY(guion.shown().empty());
    }

    // The remote runner tells a failure in its own box, but none of a text about a
    // transaction.
    void ejecutaRemotaCallaLosTextosDeTransaccion()
    {
        testsupport::ScriptedDialogs guion;
        guion.expectMsgBox(QStringLiteral("Arithmetic overflow"), platform::vbOK);
        DB_Dll &db = abre();
        db.EjecutaConsultaRSQL(QStringLiteral("SELECT 2147483647 + 1 AS N"));
        QVERIFY(guion.allUsed());
        QCOMPARE(guion.last().title, QStringLiteral("Aviso al operador!!!"));
        db.EjecutaConsultaRSQL(QStringLiteral("SELECT 2147483647 + 1 AS TRANSITO"));
        QCOMPARE(guion.shown().size(), size_t(1));
    }

    void sentenciaPierdeConexionYSePregunta()
    {
        testsupport::ScriptedDialogs guion;
        guion.expectMsgBox(QStringLiteral("Se perdio la conexion"), platform::vbNo);
        DB_Dll &db = abre();
        db.gCnn().simulateLostLink(100);
        QVERIFY_THROWS_EXCEPTION(platform::ProgramEnded,
                                 db.EjecutaConsultaSQL(QStringLiteral("DELETE FROM T")));
        QCOMPARE(guion.last().title, QStringLiteral("AVISO AL OPERADOR"));
        QCOMPARE(guion.last().prompt,
                 QStringLiteral("\r\n\r\n\r\nSe perdio la conexion con la base de datos TEST\r\n"
                                " Servidor EMBEBIDO\r\n\r\nElija SI para reintentar conectarse\r\n"
                                "Elija NO para cerrar la aplicacion\r\n\r\n\r\n"));
        QCOMPARE(guion.last().buttons, platform::vbCritical | platform::vbYesNo);
    }

    void scriptOracleEnTransaccion()
    {
        DB_Dll &db = abre();
        long filas = 0;
        QString script = QStringLiteral(
            "SET NOCOUNT ON BEGIN TRANSACTION INSERT INTO T (A, B) VALUES (1, 'x') "
            "IF NOT EXISTS (SELECT * FROM T) INSERT INTO T (A, B) VALUES (2, 'y')\r\nGO\r\n"
            "INSERT INTO T (A, B) VALUES (3, 'z')");
        db.EjecutaScriptOracle(script, filas);
        QCOMPARE(filas, 3L);
        QVERIFY(script.trimmed().isEmpty());
        script = QStringLiteral("ROLLBACK TRANSACTION");
        db.EjecutaScriptOracle(script, filas);
        QCOMPARE(cuenta(db, QStringLiteral("T")), 0L);

        script =
            QStringLiteral("BEGIN TRANSACTION UPDATE T SET A = 1 INSERT INTO T (A) VALUES (7)");
        db.EjecutaScriptOracle(script, filas);
        script = QStringLiteral("COMMIT TRANSACTION");
        db.EjecutaScriptOracle(script, filas);
        QCOMPARE(cuenta(db, QStringLiteral("T")), 1L);

        // A failing statement stops the script; the rest stays for the caller.
        script = QStringLiteral("INSERT INTO T (A) VALUES (8) INSERT INTO NOPE (A) VALUES (1) "
                                "DELETE FROM T");
        QVERIFY_THROWS_EXCEPTION(platform::VbError, db.EjecutaScriptOracle(script, filas));
        QVERIFY(script.startsWith(QStringLiteral("INSERT INTO NOPE")));
        QCOMPARE(cuenta(db, QStringLiteral("T")), 2L);
        // A text with no statement keyword is never run.
        script = QStringLiteral("SELECT * FROM T");
        db.EjecutaScriptOracle(script, filas);
        QCOMPARE(script, QStringLiteral("SELECT * FROM T"));
    }

    // ---- Look-ups ----

    void existeEnTabla_data()
    {
        QTest::addColumn<QString>("valor");
        QTest::addColumn<QString>("condicion");
        QTest::addColumn<bool>("existe");
        QTest::addColumn<bool>("existeST");
        QTest::newRow("guardado con blanco") << "1101"
                                             << "" << true << false;
        QTest::newRow("buscado con blancos") << " 2000 "
                                             << "" << true << false;
        QTest::newRow("exacto") << "2000"
                                << "" << true << true;
        QTest::newRow("con comilla") << "AB'C"
                                     << "" << true << true;
        QTest::newRow("intento de inyeccion") << "x' OR '1'='1"
                                              << "" << false << false;
        QTest::newRow("ausente") << "9999"
                                 << "" << false << false;
        QTest::newRow("condicion sin where") << ""
                                             << "Descripcion = 'Caja'" << true << true;
        QTest::newRow("condicion con where propio") << ""
                                                    << " where Codigo = '2000'" << true << true;
    }

    void existeEnTabla()
    {
        QFETCH(QString, valor);
        QFETCH(QString, condicion);
        QFETCH(bool, existe);
        QFETCH(bool, existeST);
        testsupport::ScriptedDialogs guion;
        DB_Dll &db = abre();
        QCOMPARE(db.ExisteEnTabla(QStringLiteral("PLANOR"), valor, QStringLiteral("Codigo"),
                                  nullptr, 8, condicion),
                 existe);
        QCOMPARE(db.ExisteEnTablaST(QStringLiteral("PLANOR"), valor, QStringLiteral("Codigo"),
                                    nullptr, 8, condicion),
                 existeST);
        QVERIFY(guion.shown().empty());
    }

    void existeEnTablaCondicionQueEmpiezaConWhere()
    {
        // "WHERE" with no blank in front gets its own WHERE: the server refuses the text.
        testsupport::ScriptedDialogs guion;
        guion.expectMsgBox(QString(), platform::vbAbort);
        DB_Dll &db = abre();
        QVERIFY(!db.ExisteEnTabla(QStringLiteral("PLANOR"), QString(), QStringLiteral("Codigo"),
                                  nullptr, 8, QStringLiteral("WHERE Codigo = '2000'")));
        QCOMPARE(guion.last().title, QStringLiteral("Aviso al Operador"));
        QCOMPARE(guion.last().buttons, platform::vbAbortRetryIgnore | platform::vbCritical);
    }

    void existeEnTablaDejaLaFila()
    {
        DB_Dll &db = abre();
        ado::Recordset rs;
        rs.Open(QStringLiteral("SELECT * FROM T"), db.gCnn(), ado::adOpenKeyset,
                ado::adLockOptimistic);
        QVERIFY(db.ExisteEnTabla(QStringLiteral("PLANOR"), QStringLiteral("2000"),
                                 QStringLiteral("Codigo"), &rs, 8, QString(), false));
        QCOMPARE(rs.CursorType(), int(ado::adOpenKeyset));
        QCOMPARE(rs.LockType(), int(ado::adLockOptimistic));
        QCOMPARE(rs.value(QStringLiteral("Codigo")).toString().trimmed(), QStringLiteral("2000"));
        QVERIFY(db.ExisteEnTabla(QStringLiteral("PLANOR"), QStringLiteral("1101"),
                                 QStringLiteral("Codigo"), &rs));
        QCOMPARE(rs.LockType(), int(ado::adLockReadOnly));
        QCOMPARE(rs.value(QStringLiteral("Descripcion")).toString(), QStringLiteral("Caja"));
    }

    void datosTabla()
    {
        testsupport::ScriptedDialogs guion;
        DB_Dll &db = abre();
        const QString planor = QStringLiteral("PLANOR");
        QCOMPARE(db.DatosTabla(planor, QStringLiteral("1101 "), QStringLiteral("Descripcion")),
                 QVariant(QStringLiteral("Caja")));
        // Untrimmed comparison misses the stored leading blank.
        QCOMPARE(db.DatosTabla(planor, QStringLiteral("1101"), QStringLiteral("Descripcion"),
                               QStringLiteral("Codigo"), 8, QString(), false),
                 QVariant(QStringLiteral("")));
        QCOMPARE(db.DatosTabla(planor, QStringLiteral("AB'C"), QStringLiteral("Descripcion")),
                 QVariant(QStringLiteral("Con comilla")));
        // A Null column reads as an empty text; a missing row too, never as no value.
        QCOMPARE(db.DatosTabla(planor, QStringLiteral("2000"), QStringLiteral("Descripcion")),
                 QVariant(QStringLiteral("")));
        const QVariant ausente =
            db.DatosTabla(planor, QStringLiteral("777"), QStringLiteral("Descripcion"));
        QVERIFY(ausente.isValid());
        QCOMPARE(ausente.toString(), QString());
        // The condition joins the key filter with AND.
        QCOMPARE(db.DatosTabla(planor, QStringLiteral("2000"), QStringLiteral("Codigo"),
                               QStringLiteral("Codigo"), 8, QStringLiteral("Titulo = 0")),
                 QVariant(QStringLiteral("")));
        QCOMPARE(db.DatosTabla(planor, QStringLiteral("2000"), QStringLiteral("Codigo"),
                               QStringLiteral("Codigo"), 8, QStringLiteral("Titulo = 1")),
                 QVariant(QStringLiteral("2000")));
        QVariant tipo = QStringLiteral("'");
        QCOMPARE(db.DatosTabla(planor, QStringLiteral("1101"), QStringLiteral("Descripcion"),
                               QStringLiteral("Codigo"), tipo),
                 QVariant(QStringLiteral("Caja")));
        QCOMPARE(tipo.toInt(), 8);
        // A date key goes in as a date literal the servers read (no #...# marks), given
        // whole by the caller or as a date text.
        db.EjecutaConsultaSQL(QStringLiteral("CREATE TABLE FERIADOS (Dia datetime NULL, "
                                             "Nombre varchar(20) NULL) INSERT INTO FERIADOS "
                                             "VALUES ('2024-05-25T00:00:00', 'Revolucion')"));
        for (const char *dia : {"'2024-05-25T00:00:00'", " 25/05/2024 "})
            QCOMPARE(db.DatosTabla(QStringLiteral("FERIADOS"), QString::fromLatin1(dia),
                                   QStringLiteral("Nombre"), QStringLiteral("Dia"), 7),
                     QVariant(QStringLiteral("Revolucion")));
        QVERIFY(guion.shown().empty());
        // A misspelled column with errors ignored: empty text, no message.
        QCOMPARE(db.DatosTabla(planor, QStringLiteral("1101"), QStringLiteral("NoHay"),
                               QStringLiteral("Codigo"), 8, QString(), true, true),
                 QVariant(QStringLiteral("")));
        QVERIFY(guion.shown().empty());
    }

    void agregados()
    {
        DB_Dll &db = abre();
        const QString art = QStringLiteral("V_MA_ARTICULOS");
        const QString id = QStringLiteral("idarticulo");
        QCOMPARE(db.BuscaMinimo(art, id).toDouble(), 0.0);
        QCOMPARE(db.BuscaUltimoCodigo(art, id).toDouble(), 0.0);
        QCOMPARE(db.BuscaMaximo(art, id, 7), QVariant(QStringLiteral("")));
        QCOMPARE(db.BuscaMaximo(art, id).toDouble(), 0.0);

        db.EjecutaConsultaSQL(
            QStringLiteral("INSERT INTO V_MA_ARTICULOS (idarticulo) VALUES ('09999') "
                           "INSERT INTO V_MA_ARTICULOS (idarticulo) VALUES (' 5000')"));
        QCOMPARE(db.gCnn().errors().Count(), 0);
        QVariant condicion;
        QCOMPARE(db.BuscaMaximo(art, id, QVariant(), condicion).toDouble(), 5000.0);
        QCOMPARE(condicion.toString(), QStringLiteral(" substring(ltrim(idarticulo),1,1)<>'0'"));
        QCOMPARE(db.BuscaMinimo(art, id).toDouble(), 5000.0); // ' 5000' sorts first
        QCOMPARE(
            db.BuscaUltimoCodigo(art, id, 8, QStringLiteral("idarticulo LIKE '0%'")).toDouble(),
            9999.0);
    }

    // ---- Schema ----

    void sentenciasAddField()
    {
        QCOMPARE(DB_Dll::sentenciaAddField(QStringLiteral("CLIENTES"), QStringLiteral("SALDO"),
                                           QStringLiteral("money"), false, QVariant(0)),
                 QStringLiteral("ALTER TABLE dbo.CLIENTES ADD SALDO money Not Null  CONSTRAINT "
                                "DF_CLIENTES_SALDO DEFAULT (0)"));
        QCOMPARE(DB_Dll::sentenciaAddField(QStringLiteral("CLIENTES"), QStringLiteral("SALDO"),
                                           QStringLiteral("money"), true, std::nullopt),
                 QStringLiteral("ALTER TABLE dbo.CLIENTES ADD SALDO money Null "));
    }

    void esquema()
    {
        testsupport::ScriptedDialogs guion;
        DB_Dll &db = abre();
        QVERIFY(db.ExisteTablaDB(QStringLiteral(" planor ")));
        QVERIFY(db.ExisteTablaDB(QStringLiteral("ss_planor"))); // a view counts
        QVERIFY(!db.ExisteTablaDB(QStringLiteral("dbo.PLANOR")));
        QVERIFY(db.ExisteCampoDB(QStringLiteral("PLANOR"), QStringLiteral("descripcion ")));
        QVERIFY(!db.ExisteCampoDB(QStringLiteral("PLANOR"), QStringLiteral("NoHay")));
        db.gDBName = QStringLiteral("OTRA");
        QVERIFY(!db.ExisteCampoDB(QStringLiteral("PLANOR"), QStringLiteral("Codigo")));
        db.gProveedor = QStringLiteral("OraOLEDB.Oracle.1");
        QVERIFY(db.ExisteCampoDB(QStringLiteral("PLANOR"), QStringLiteral("NoHay")));
        QVERIFY(guion.shown().empty());
    }

    // A table list that cannot be read says nothing of the table: a lost link is reopened
    // (silently, else through the question) and the list read again; a failure that stays
    // is "unknown", never "missing".
    void esquemaConEnlacePerdido()
    {
        testsupport::ScriptedDialogs guion;
        DB_Dll &db = abre();
        db.gCnn().simulateLostLink();
        QCOMPARE(db.TablaEnEsquema(QStringLiteral("planor")), DB_Dll::EstadoTabla::Existe);
        QVERIFY(guion.shown().empty());

        guion.expectMsgBox(QStringLiteral("Se perdio la conexion"), platform::vbYes);
        db.gCnn().simulateLostLink(4);
        QVERIFY(db.ExisteTablaDB(QStringLiteral("PLANOR")));
        QVERIFY(guion.allUsed());
        db.gCnn().simulateLostLink();
        QCOMPARE(db.TablaEnEsquema(QStringLiteral("NOHAY")), DB_Dll::EstadoTabla::Falta);

        // The list of a table's columns is reopened the same way.
        db.gCnn().simulateLostLink();
        QVERIFY(db.ExisteCampoDB(QStringLiteral("PLANOR"), QStringLiteral("CODIGO")));
        QCOMPARE(guion.shown().size(), size_t(1));

        // A link that cannot be reopened without asking (a replication target's): the read
        // is left without a box and the connection taken for closed, which the replication
        // tells as a target not reached; the table is not known.
        db.askOnLostLink = false;
        db.gCnn().simulateLostLink(100);
        QCOMPARE(db.TablaEnEsquema(QStringLiteral("PLANOR")), DB_Dll::EstadoTabla::Desconocida);
        QVERIFY(!db.gOpenFlag);
        db.gCnn().simulateLostLink();
        QVERIFY(db.ReintentaConectar());
        db.gCnn().simulateLostLink(100);
        QVERIFY(!db.ExisteCampoDB(QStringLiteral("PLANOR"), QStringLiteral("CODIGO")));
        QVERIFY(!db.gOpenFlag);
        QCOMPARE(guion.shown().size(), size_t(1));
    }

    void verCampoDB()
    {
        testsupport::ScriptedDialogs guion;
        DB_Dll &db = abre();
        const QString t = QStringLiteral("T");
        QVERIFY(db.VerCampoDB(t, QStringLiteral("B"))); // already there
        QVERIFY(!db.VerCampoDB(QStringLiteral("NOHAY"), QStringLiteral("X"), true,
                               QStringLiteral("int"))); // no table
        QVERIFY(!db.VerCampoDB(t, QStringLiteral("C"), false, QStringLiteral("int")));
        QVERIFY(!db.ExisteCampoDB(t, QStringLiteral("C")));
        QVERIFY(db.VerCampoDB(t, QStringLiteral("C"), true, QStringLiteral("int"), true));
        QVERIFY(db.ExisteCampoDB(t, QStringLiteral("C")));
        QVERIFY(db.VerCampoDB(t, QStringLiteral("D"), true, QStringLiteral("varchar(5)"), false,
                              QVariant(QStringLiteral("'x'"))));
        // No type: the server refuses the statement and the column is still missing.
        QVERIFY(!db.VerCampoDB(t, QStringLiteral("E")));
        QVERIFY(!db.ExisteCampoDB(t, QStringLiteral("E")));
        // Refused: its errors stay on the connection for the caller, with no box.
        db.gCnn().errors().Clear();
        db.AddField(t, QStringLiteral("E"), QString(), false);
        QVERIFY(db.gCnn().errors().Count() > 0);
        QVERIFY(!db.ExisteCampoDB(t, QStringLiteral("E")));
        QVERIFY(guion.shown().empty());
    }

    // ---- Recovery ----

    void reaperturaSilenciosa()
    {
        testsupport::ScriptedDialogs guion;
        DB_Dll &db = abre();
        db.gCnn().simulateLostLink();
        ado::Recordset rs;
        db.AbrirRecordset(QStringLiteral("SELECT * FROM PLANOR WHERE Codigo = '2000'"), rs);
        QCOMPARE(rs.State(), int(ado::adStateOpen));
        QVERIFY(!rs.EOF_());
        QCOMPARE(db.m_reintentosAbrir, qint16(0));
        // A look-up repairs the link the same way.
        db.gCnn().simulateLostLink();
        QVERIFY(db.ExisteEnTabla(QStringLiteral("PLANOR"), QStringLiteral("2000")));
        QVERIFY(guion.shown().empty());
    }

    // The look-up without synonyms reads on the main connection, and a lost link reopens
    // the link of the instance it was asked of: the main link stays lost and the look-up
    // tells its error.
    void existeEnTablaSTReabreSuInstancia()
    {
        testsupport::ScriptedDialogs guion;
        guion.expectMsgBox(QString(), platform::vbAbort);
        DB_Dll &db = abre();
        DB_Dll otra;
        otra.gConnString = db.gConnString;
        QVERIFY(otra.AsegurarConexion());
        const quint64 aperturaOtra = otra.gCnn().openSerial();
        const quint64 aperturaPrincipal = db.gCnn().openSerial();
        db.gCnn().simulateLostLink();
        QVERIFY(!otra.ExisteEnTablaST(QStringLiteral("PLANOR"), QStringLiteral("2000")));
        QVERIFY(guion.allUsed());
        QCOMPARE(guion.last().title, QStringLiteral("Aviso al Operador"));
        QVERIFY(otra.gCnn().openSerial() > aperturaOtra);
        QCOMPARE(db.gCnn().openSerial(), aperturaPrincipal);
    }

    // A bound open whose link was lost is recovered exactly as a text open: reopened
    // silently, else through the question and the window, else the program ends.
    void aperturaLigadaSeRecuperaComoLaDeTexto_data()
    {
        QTest::addColumn<bool>("ligada");
        QTest::addColumn<int>("aperturasFallidas");
        QTest::addColumn<int>("respuesta"); // to the reconnect question; 0 when none is asked
        for (const bool ligada : {false, true}) {
            const char *forma = ligada ? "bound" : "text";
            QTest::addRow("%s, reopened silently", forma) << ligada << 0 << 0;
            QTest::addRow("%s, reopened through the window", forma)
                << ligada << 3 << int(platform::vbYes);
            QTest::addRow("%s, the user ends the program", forma)
                << ligada << 100 << int(platform::vbNo);
        }
    }

    void aperturaLigadaSeRecuperaComoLaDeTexto()
    {
        QFETCH(bool, ligada);
        QFETCH(int, aperturasFallidas);
        QFETCH(int, respuesta);
        testsupport::ScriptedDialogs guion;
        if (respuesta)
            guion.expectMsgBox(QStringLiteral("SE PERDIÓ"), respuesta);
        DB_Dll &db = abre();
        db.gCnn().simulateLostLink(aperturasFallidas);
        ado::Recordset rs;
        const auto abrir = [&] {
            if (ligada)
                db.AbrirRecordset(
                    QStringLiteral("SELECT Descripcion FROM PLANOR WHERE Codigo = ?"),
                    {QStringLiteral("AB'C")}, rs);
            else
                db.AbrirRecordset(
                    QStringLiteral("SELECT Descripcion FROM PLANOR WHERE Codigo = 'AB''C'"), rs);
        };
        if (respuesta == platform::vbNo) {
            QVERIFY_THROWS_EXCEPTION(platform::ProgramEnded, abrir());
            QCOMPARE(rs.State(), int(ado::adStateClosed));
        } else {
            abrir();
            QCOMPARE(rs.value(QStringLiteral("Descripcion")).toString(),
                     QStringLiteral("Con comilla"));
            QCOMPARE(db.m_reintentosAbrir, qint16(0));
        }
        QVERIFY(guion.allUsed());
        QCOMPARE(guion.shown().size(), size_t(respuesta ? 1 : 0));
        QVERIFY(!ventanaReconectar());
    }

    // Values that do not pair with the marks are the caller's fault, not the link's: the
    // error is reported at once, and the connection is not reopened for it.
    void aperturaLigadaConValoresQueNoCasan()
    {
        testsupport::ScriptedDialogs guion;
        guion.expectMsgBox(QStringLiteral("No value given for one or more required parameters"),
                           platform::vbAbort);
        DB_Dll &db = abre();
        const quint64 apertura = db.gCnn().openSerial();
        ado::Recordset rs;
        db.AbrirRecordset(QStringLiteral("SELECT * FROM PLANOR WHERE Codigo = ? AND Titulo = ?"),
                          {QStringLiteral("2000")}, rs);
        QVERIFY(guion.allUsed());
        QCOMPARE(guion.shown().size(), size_t(1));
        QVERIFY(guion.last().title.contains(QStringLiteral("AbrirRecordset")));
        QCOMPARE(rs.State(), int(ado::adStateClosed));
        QCOMPARE(db.gCnn().openSerial(), apertura);
    }

    void reintentaConectar()
    {
        DB_Dll &db = abre();
        const QString original = QStringLiteral("PROVIDER=SQLOLEDB;Server=EMBEBIDO;Database =")
            + kBase + QStringLiteral(";UId=;Pwd=");
        db.gConnString = original;
        // The reopen's short command time-out is not left on the link: a long save after a
        // reconnect waits as long as on the link first opened.
        db.gCnn().setCommandTimeout(360);
        QVERIFY(db.ReintentaConectar());
        QCOMPARE(db.gConnString, original);
        QVERIFY(db.gCnn().ConnectionString().endsWith(QStringLiteral(";Connect Timeout=5")));
        QCOMPARE(db.gCnn().CommandTimeout(), 360L);
        QCOMPARE(db.gCnn().ConnectionTimeout(), 5L);
        db.gConnString = original + QStringLiteral(";Connect Timeout=9");
        QVERIFY(db.ReintentaConectar());
        QCOMPARE(db.gCnn().ConnectionString(), db.gConnString);

        DB_Dll vacia;
        QVERIFY(!vacia.ReintentaConectar());
        QVERIFY(!vacia.gOpenFlag);
        QCOMPARE(vacia.gCnn().State(), int(ado::adStateClosed));
    }

    void preguntaRespondidaNoTerminaElPrograma()
    {
        testsupport::ScriptedDialogs guion;
        guion.expectMsgBox(QStringLiteral("SE PERDIÓ"), platform::vbNo);
        DB_Dll &db = abre();
        db.gCnn().simulateLostLink(100);
        ado::Recordset rs;
        QVERIFY_THROWS_EXCEPTION(platform::ProgramEnded,
                                 db.AbrirRecordset(QStringLiteral("SELECT * FROM PLANOR"), rs));
        QCOMPARE(guion.last().prompt,
                 QStringLiteral("SE PERDIÓ LA CONEXION CON EL SERVIDOR. (EMBEBIDO) \r\n\r\n"
                                "¿Querés que intentemos reconectar (Sí) \r\n"
                                "o cerrar la aplicación (No)?"));
        QCOMPARE(guion.last().title, QStringLiteral("Conexión a la base de datos"));
        QCOMPARE(guion.last().buttons, platform::vbCritical | platform::vbYesNo);
        QVERIFY(!db.m_preguntaEnPantalla);
    }

    void ventanaReconectaAlTercerIntento()
    {
        testsupport::ScriptedDialogs guion;
        guion.expectMsgBox(QStringLiteral("SE PERDIÓ"), platform::vbYes);
        DB_Dll &db = abre();
        // The silent reopen and the window's first two attempts fail.
        db.gCnn().simulateLostLink(3);
        QStringList visto;
        DB_Dll::setReconnectWait([&](int ms) {
            QCOMPARE(ms, 500);
            frmReconectar *f = ventanaReconectar();
            QVERIFY(f);
            visto << f->lblMensaje->text() << QString::number(f->prgIntentos->value());
        });
        ado::Recordset rs;
        db.AbrirRecordset(QStringLiteral("SELECT * FROM PLANOR"), rs);
        QCOMPARE(rs.State(), int(ado::adStateOpen));
        const QString mensaje =
            QStringLiteral("Intentando reconectar con el servidor...\nAbrirRecordset");
        QCOMPARE(visto,
                 (QStringList{mensaje, QStringLiteral("10"), mensaje, QStringLiteral("20")}));
        QVERIFY(!ventanaReconectar());
        QCOMPARE(db.m_reintentosAbrir, qint16(0));
    }

    void ventanaCerrarSistema()
    {
        testsupport::ScriptedDialogs guion;
        guion.expectMsgBox(QStringLiteral("SE PERDIÓ"), platform::vbYes);
        DB_Dll &db = abre();
        db.gCnn().simulateLostLink(1000);
        int esperas = 0;
        DB_Dll::setReconnectWait([&](int) {
            if (++esperas == 4)
                ventanaReconectar()->cmdCancelar->click();
        });
        ado::Recordset rs;
        QVERIFY_THROWS_EXCEPTION(platform::ProgramEnded,
                                 db.AbrirRecordset(QStringLiteral("SELECT * FROM PLANOR"), rs));
        QCOMPARE(esperas, 4);
        QVERIFY(!ventanaReconectar());
    }

    // The window keeps cycling while the server stays down, well past twenty cycles,
    // until "Cerrar Sistema" ends the program.
    void ventanaReintentarYSigueHastaCerrar()
    {
        testsupport::ScriptedDialogs guion;
        guion.expectMsgBox(QStringLiteral("SE PERDIÓ"), platform::vbYes);
        DB_Dll &db = abre();
        db.gCnn().simulateLostLink(100000);
        int esperas = 0;
        int eventosTrasDecima = 0;
        QList<bool> habilitado;
        QList<int> progreso;
        DB_Dll::setReconnectWait([&](int) {
            frmReconectar *f = ventanaReconectar();
            habilitado << f->CmdReintentar->isEnabled();
            progreso << f->prgIntentos->value();
            if (++esperas == 300)
                f->cmdCancelar->click();
        });
        // "Reintentar", still enabled when the second cycle starts, ends that cycle at once.
        platform::setDoEventsHook([&] {
            if (esperas == 10 && ++eventosTrasDecima == 2)
                ventanaReconectar()->CmdReintentar->click();
        });
        ado::Recordset rs;
        QVERIFY_THROWS_EXCEPTION(platform::ProgramEnded,
                                 db.AbrirRecordset(QStringLiteral("SELECT * FROM PLANOR"), rs));
        platform::setDoEventsHook({});
        // Cycle 1: ten attempts; cycle 2: none; then thirty cycles of ten until the close.
        QCOMPARE(esperas, 300);
        for (int i = 0; i < 300; ++i) {
            QCOMPARE(habilitado.at(i), i % 10 == 9);
            QCOMPARE(progreso.at(i), (i % 10 + 1) * 10);
        }
        QVERIFY(guion.allUsed());
        QVERIFY(!ventanaReconectar());
        QCOMPARE(rs.State(), int(ado::adStateClosed));
    }

    void segundaPerdidaConLaPreguntaEnPantalla()
    {
        testsupport::ScriptedDialogs guion;
        guion.expectMsgBox(QStringLiteral("SE PERDIÓ"), platform::vbNo);
        guion.expectMsgBox(QStringLiteral("Ha ocurrido el Siguiente Error"), platform::vbAbort);
        guion.expectMsgBox(QStringLiteral("Ha ocurrido el Siguiente Error"), platform::vbAbort);
        DialogosConEvento dialogos(guion);
        DB_Dll &db = abre();
        db.gCnn().simulateLostLink(1000);
        ado::Recordset otro;
        dialogos.mientras = [&](const QString &) {
            // An event handler runs a query while the question is on screen.
            QVERIFY(db.m_preguntaEnPantalla);
            db.AbrirRecordset(QStringLiteral("SELECT * FROM T"), otro);
        };
        ado::Recordset rs;
        QVERIFY_THROWS_EXCEPTION(platform::ProgramEnded,
                                 db.AbrirRecordset(QStringLiteral("SELECT * FROM PLANOR"), rs));
        QVERIFY(guion.allUsed());
        // The nested query gets its own error dialogs, never a second question.
        QCOMPARE(guion.shown().size(), size_t(3));
        QVERIFY(guion.shown().at(1).title.contains(QStringLiteral("AsegurarConexion")));
        QVERIFY(guion.shown().at(2).title.contains(QStringLiteral("AbrirRecordset")));
        QCOMPARE(otro.State(), int(ado::adStateClosed));
    }

    // A statement of an event handler that loses the link while the window cycles is asked
    // as any other and, on Yes, joins the window: it runs once the link is back, with no
    // error dialog of its own; the window is unloaded when the first recovery ends.
    void segundaPerdidaConLaVentanaCiclando()
    {
        testsupport::ScriptedDialogs guion;
        guion.expectMsgBox(QStringLiteral("SE PERDIÓ"), platform::vbYes);
        guion.expectMsgBox(QStringLiteral("SE PERDIÓ"), platform::vbYes);
        DB_Dll &db = abre();
        db.gCnn().simulateLostLink(6);
        ado::Recordset otro;
        bool enEvento = false;
        DB_Dll::setReconnectWait([&](int) {
            if (std::exchange(enEvento, true))
                return;
            QVERIFY(ventanaReconectar());
            db.AbrirRecordset(QStringLiteral("SELECT Codigo FROM PLANOR WHERE Codigo = '2000'"),
                              otro);
            QVERIFY(ventanaReconectar()); // still the first recovery's
        });
        ado::Recordset rs;
        db.AbrirRecordset(QStringLiteral("SELECT * FROM T"), rs);
        QVERIFY(guion.allUsed());
        QCOMPARE(guion.shown().size(), size_t(2));
        QCOMPARE(otro.value(QStringLiteral("Codigo")).toString(), QStringLiteral("2000"));
        QCOMPARE(rs.State(), int(ado::adStateOpen));
        QVERIFY(!ventanaReconectar());
    }

    void sentenciaQueFallaTrasCadaReaperturaSeInforma()
    {
        // The recordset opens on a connection that cannot be used, while every reopen of
        // the instance's own connection succeeds: reported after a few rounds.
        testsupport::ScriptedDialogs guion;
        guion.expectMsgBox(QStringLiteral("Ha ocurrido el Siguiente Error"), platform::vbAbort);
        DB_Dll &db = abre();
        ado::Connection cerrada;
        ado::Recordset rs;
        db.AbrirRecordset(QStringLiteral("SELECT * FROM PLANOR"), rs, &cerrada);
        QVERIFY(guion.allUsed());
        QCOMPARE(rs.State(), int(ado::adStateClosed));
    }

    // The reconnect window is laid out from its font: captions whole at any scaling.
    void ventanaReconectarSeVeEntera()
    {
        frmReconectar f;
        f.lblMensaje->setText(
            QStringLiteral("Intentando reconectar con el servidor...\nAsegurarConexion"));
        f.prgIntentos->setValue(40);
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        for (QPushButton *b : f.findChildren<QPushButton *>())
            QVERIFY2(b->fontMetrics().horizontalAdvance(b->text()) < b->width(),
                     qPrintable(b->text()));
        const QFontMetrics fm(f.lblMensaje->font());
        QVERIFY(fm.horizontalAdvance(QStringLiteral("Intentando reconectar con el servidor..."))
                <= f.lblMensaje->width());
        QVERIFY(2 * fm.lineSpacing() <= f.lblMensaje->height());
        QVERIFY(f.grab().save(
            QCoreApplication::applicationDirPath()
            + QStringLiteral("/frmReconectar-%1.png").arg(qRound(f.devicePixelRatioF() * 100))));
    }
};

PLANOR_TEST_CLASS(TestDbDll)

} // namespace data

#include "tst_dbdll_db.moc"
