/*
 * Tests the server connection layer. It builds connection strings from server, user, password and
 * extended text, and reads them back with the ado parser. It covers the per-server setting that
 * relaxes encryption, the text of the connection error box, and how OpenServerADODB handles the
 * administrator check, reopening, failures and retries. Most tests build a test company with
 * EmpresaPrueba, set up the boxes and modal windows they expect through ScriptedDialogs, and fill
 * the shared DB_Dll from gDB(). They then call OpenServerADODB and inspect its flags and what was
 * shown.
 */
#include "../ado/StandInTds.h"
#include "EmpresaPrueba.h"
#include "TestRegistry.h"

#include "ado/ConnectionString.h"
#include "ado/EmbeddedStore.h"
#include "data/AvisosBase.h"
#include "data/ConexionServidor.h"
#include "data/frmAcceso.h"
#include "platform/Runtime.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QFile>
#include <QTest>

using namespace data;
using platform::vbNo;
using platform::vbYes;

namespace {

// Two user rows, separated by GO lines: JEFE with Administrador 1 and CAJERO with 0. The
// administrator test loads them into the company so the check has rows to find and rows to miss.
const QString kUsuarios =
    QStringLiteral("INSERT INTO TA_USUARIOS (NOMBRE, Administrador) VALUES ('JEFE', 1)\nGO\n"
                   "INSERT INTO TA_USUARIOS (NOMBRE, Administrador) VALUES ('CAJERO', 0)\nGO\n");

// Fills the selection window as a user would and presses one of its buttons.
std::function<int(QDialog &)> responde(const QString &servidor, const QString &base,
                                       const QString &usuario, bool conectar,
                                       QStringList *vistos = nullptr)
{
    // [=] copies the strings into the closure, but vistos is a pointer, so the list must outlive
    // the dialog call. The password is always "otra;Clave", whose semicolon must survive quoting
    // in the retry test.
    return [=](QDialog &d) {
        // The cast is only sound because the script pairs this handler with the "frmAcceso"
        // window.
        auto &v = static_cast<frmAcceso &>(d);
        // Records what the window was prefilled with, before overwriting it, in the order server,
        // database, user, platform text.
        if (vistos)
            *vistos << v.TxtServidor->text() << v.TxtDbName->text() << v.TxtUserId->text()
                    << v.CboPlataformaDB->currentText();
        v.TxtServidor->setText(servidor);
        v.TxtDbName->setText(base);
        v.TxtUserId->setText(usuario);
        v.TxtUserPassword->setText(QStringLiteral("otra;Clave"));
        (conectar ? v.bcAceptar : v.bcCancelar)->click();
        // Clicking the button sets the dialog result, which is then handed back as the modal's
        // return value.
        return d.result();
    };
}

} // namespace

// Each private slot is a QtTest case; a slot ending in _data supplies the rows for the slot of the
// same name.
class TstConexion : public QObject {
    Q_OBJECT
private slots:
    void connectionString_data()
    {
        QTest::addColumn<QString>("servidor");
        QTest::addColumn<QString>("usuario");
        QTest::addColumn<QString>("clave");
        QTest::addColumn<QString>("extended");
        QTest::addColumn<QString>("esperada");
        // A server with no '#' gets the SQLOLEDB form, with Connect Timeout=5 appended as the
        // default.
        QTest::newRow("sql server")
            << "SRV\\INST"
            << "sa"
            << "pw"
            << ""
            << "PROVIDER=SQLOLEDB;Server=SRV\\INST;Database =EMP;UId=sa;Pwd=pw;"
               "Connect Timeout=5;";
        // A '#' selects the Oracle form: the server name is dropped, Data Source takes the
        // database, and the extended text does not appear in the result.
        QTest::newRow("oracle by leading #")
            << "#ORA"
            << "sa"
            << "pw"
            << "Connect Timeout=9;"
            << "Provider=OraOLEDB.Oracle.1;Data Source=EMP;User Id=sa;Password=pw;";
        // The '#' need not lead; one anywhere in the name selects Oracle.
        QTest::newRow("oracle by # inside")
            << "ab#c"
            << "sa"
            << "pw"
            << ""
            << "Provider=OraOLEDB.Oracle.1;Data Source=EMP;User Id=sa;Password=pw;";
        // The extended text is appended after the default, so both time-out entries appear in that
        // order.
        QTest::newRow("extended time-out comes after the default")
            << "S"
            << "u"
            << "p"
            << "Connect Timeout=9;"
            << "PROVIDER=SQLOLEDB;Server=S;Database =EMP;UId=u;Pwd=p;Connect Timeout=5;"
               "Connect Timeout=9;";
        // When a value contains "Connect Timeout", no default time-out is appended and that value
        // comes out quoted.
        QTest::newRow("a login naming the time-out suppresses it")
            << "S"
            << "Connect Timeout=1"
            << "p"
            << ""
            << "PROVIDER=SQLOLEDB;Server=S;Database =EMP;"
               "UId=\"Connect Timeout=1\";Pwd=p;";
        // Quoting keeps the password's ";Database=OTRA" from being read as a separate key.
        QTest::newRow("; in a password is quoted")
            << "S"
            << "u"
            << "a;Database=OTRA"
            << ""
            << "PROVIDER=SQLOLEDB;Server=S;Database =EMP;UId=u;Pwd=\"a;Database=OTRA\";"
               "Connect Timeout=5;";
        // The password "x"=1 becomes """x""=1" once its inner quotes are doubled and the value is
        // wrapped in quotes.
        QTest::newRow("inner quotes doubled")
            << "S"
            << "u"
            << "\"x\"=1"
            << ""
            << "PROVIDER=SQLOLEDB;Server=S;Database =EMP;UId=u;Pwd=\"\"\"x\"\"=1\";"
               "Connect Timeout=5;";
    }

    void connectionString()
    {
        QFETCH(QString, servidor);
        QFETCH(QString, usuario);
        QFETCH(QString, clave);
        QFETCH(QString, extended);
        QFETCH(QString, esperada);
        // The database is always "EMP", so rows differ only in server, login and extended text.
        const QString cadena = CadenaConexionServidor(servidor, "EMP", usuario, clave, extended);
        QCOMPARE(cadena, esperada);
        // The layer reads every value back whole, and nothing more.
        const ado::ConnectionParts partes = ado::parseConnectionString(cadena);
        QCOMPARE(partes.user, usuario);
        QCOMPARE(partes.password, clave);
        // The Oracle form carries the database in Data Source, so whichever field is filled is
        // compared.
        QCOMPARE(partes.database.isEmpty() ? partes.dataSource : partes.database, QString("EMP"));
    }

    // A server the settings name in [SinCifrado] is reached with encryption only asked for;
    // any other keeps it required.
    void olderServerAllowedBySetting()
    {
        // A temporary folder stands as the program folder so the INI below is the one read. The
        // scope guard restores the old folder even when a QVERIFY returns early.
        QTemporaryDir carpeta;
        QVERIFY(carpeta.isValid());
        const QString anterior = platform::ProgramFolder();
        platform::setProgramFolder(carpeta.path());
        const auto restaura = qScopeGuard([&] { platform::setProgramFolder(anterior); });
        QFile ini(carpeta.filePath("KX000p.INI"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // Only SRV-VIEJO is set to Si; SRV-OTRO is listed with No, and SRV-NUEVO is not listed.
        ini.write("[SinCifrado]\r\nSRV-VIEJO=Si\r\nSRV-OTRO=No\r\n");
        ini.close();
        const auto permite = [](const QString &servidor) {
            const QString cadena = CadenaConexionServidor(servidor, "EMP", "u", "p", QString());
            return ado::parseConnectionString(cadena).allowUnencrypted;
        };
        // The lookup ignores case and surrounding spaces: " srv-viejo " matches the SRV-VIEJO key.
        QVERIFY(ServidorSinCifrado(" srv-viejo "));
        QVERIFY(permite("SRV-VIEJO"));
        QVERIFY(!permite("SRV-OTRO"));
        QVERIFY(!permite("SRV-NUEVO"));
        QVERIFY(!permite("#SRV-VIEJO")); // Oracle: no such switch

        // Opening such a server is told through the notice the program installs, once a
        // session for each server.
        const ado::EmbeddedStore::BusyPrompt ocupada = ado::EmbeddedStore::busyPrompt();
        const ado::EmbeddedStore::DamagedNotice danada = ado::EmbeddedStore::damagedNotice();
        const auto reinstala = qScopeGuard([&] {
            InstalaAvisosBase({});
            ado::EmbeddedStore::setBusyPrompt(ocupada);
            ado::EmbeddedStore::setDamagedNotice(danada);
        });
        QStringList avisados;
        // Only the third handler is given; it collects each server it is told about.
        InstalaAvisosBase({{}, {}, [&](const QString &servidor) { avisados << servidor; }});
        for (const char *servidor : {" srv-viejo ", "SRV-VIEJO", "SRV-OTRO", "SRV-NUEVO"})
            AvisaSinCifrado(servidor);
        // SRV-VIEJO in either spelling is told once, the first spelling being kept; SRV-OTRO and
        // SRV-NUEVO are not allowed and are never told.
        QCOMPARE(avisados, QStringList{" srv-viejo "});
    }

    void errorMessageText()
    {
        ado::Error e;
        e.SQLState = "08001";
        e.Number = -2147467259;
        e.Description = "Sin servidor";
        e.NativeError = 17;
        // The server fills the instance example (SRV\BOREAVEX) and the user fills step 3. The
        // expected text mixes \r and \r\n line ends exactly as built.
        const QString m = MensajeErrorConexion(e, "planor", "SRV", "juan");
        QCOMPARE(m,
                 QString(" Estado de Sql: 08001\rNumero de Error: -2147467259\r"
                         "Descripcion: Sin servidor\rCodigo Nativo: 17\r\r\n"
                         "Nombre de Proceso: planor\r\r\n\r\n"
                         "1. Verifique el Usuario, contraseña y base de datos\r\n"
                         "2. Verifique el nombre del servidor, quizas necesite agregarle el "
                         "nombre de la instancia, por ejemplo : SRV\\BOREAVEX\r\n"
                         "3. Verifique si el inicio de sesion para el usuario juan existe"
                         "\r\n\r\n\r\n - Desea Intentarlo Nuevamente??? "));
    }

    void administrator_data()
    {
        QTest::addColumn<QString>("usuario");
        QTest::addColumn<bool>("validaAdmin");
        QTest::addColumn<bool>("muestraError");
        QTest::addColumn<QString>("base");
        QTest::addColumn<bool>("esAdmin");
        QTest::newRow("administrator 1") << "JEFE" << true << true << "EMPRESA" << true;
        // "jefe " in lower case with a trailing space still matches JEFE.
        QTest::newRow("compared as the server does")
            << "jefe " << true << true << "EMPRESA" << true;
        QTest::newRow("administrator 0") << "CAJERO" << true << true << "EMPRESA" << false;
        QTest::newRow("no row") << "NADIE" << true << true << "EMPRESA" << false;
        // Without the check the user is treated as administrator, even one with no row.
        QTest::newRow("no check asked") << "NADIE" << false << true << "EMPRESA" << true;
        QTest::newRow("no check, no database") << "NADIE" << false << true << "" << true;
        // With the check on but errors silenced, a user with no row is still taken as
        // administrator.
        QTest::newRow("silent: table present is enough")
            << "NADIE" << true << false << "EMPRESA" << true;
        // With an empty database JEFE is not taken as administrator, so the check does not use the
        // JEFE row here.
        QTest::newRow("no database keeps the value") << "JEFE" << true << true << "" << false;
    }

    void administrator()
    {
        QFETCH(QString, usuario);
        QFETCH(bool, validaAdmin);
        QFETCH(bool, muestraError);
        QFETCH(QString, base);
        QFETCH(bool, esAdmin);
        // The company is created with the two user rows from kUsuarios.
        EmpresaPrueba empresa({kUsuarios});
        testsupport::ScriptedDialogs script;
        DB_Dll &db = gDB();
        db.gServidor = "EMBEBIDO";
        db.gDBName = base;
        gUsuarioActivo = usuario;
        OpenServerADODB(db, false, 3, QString(), validaAdmin, muestraError);
        QVERIFY(db.gOpenFlag);
        // The embedded server is opened through the SQLOLEDB form.
        QCOMPARE(db.gProveedor, QString("SQLOLEDB"));
        QCOMPARE(db.gEsAdmin, esAdmin);
    }

    void secondOpenReopensQuietly()
    {
        EmpresaPrueba empresa;
        testsupport::ScriptedDialogs script;
        DB_Dll &db = gDB();
        db.gServidor = "EMBEBIDO";
        db.gDBName = "EMPRESA";
        OpenServerADODB(db);
        // A second open on the already open connection shows nothing and leaves the connection
        // open.
        OpenServerADODB(db, false, 3, "   ");
        QVERIFY(db.gOpenFlag);
        QVERIFY(script.shown().empty());
        // The stored string still names the embedded server after the second call.
        QVERIFY(db.gConnString.startsWith("PROVIDER=SQLOLEDB;Server=EMBEBIDO;"));
    }

    void failuresWithoutProviderErrors()
    {
        EmpresaPrueba empresa;
        DB_Dll &db = gDB();
        db.gServidor = "#ORACLE1";
        db.gDBName = "EMPRESA";
        db.gUserPassWord = "Cl4ve-Secreta";
        // With errors silenced, opening the Oracle server fails without any box and the provider
        // stays SQLOLEDB.
        OpenServerADODB(db, false, 3, QString(), true, false);
        QVERIFY(!db.gOpenFlag);
        QCOMPARE(db.gProveedor, QString("SQLOLEDB"));

        // The script is set up only now, so the silent first attempt needed no expectations.
        testsupport::ScriptedDialogs script;
        script.expectMsgBox(QString(), platform::vbOK);
        OpenServerADODB(db);
        QVERIFY(!db.gOpenFlag);
        QVERIFY(script.allUsed());
        // The box only acknowledges the failure, with no retry question, and never shows the
        // stored password.
        QCOMPARE(script.last().buttons, int(platform::vbOKOnly));
        QVERIFY(!script.last().prompt.contains("Cl4ve-Secreta"));
    }

    // A failed open offers the selection window; its values replace the login values.
    void retryThroughTheSelectionWindow()
    {
        EmpresaPrueba empresa;
        testsupport::ScriptedDialogs script;
        QStringList vistos;
        DB_Dll &db = gDB();
        db.gServidor = "EMBEBIDO";
        db.gDBName = "NO_EXISTE";
        db.gUsuario = "juan";
        db.gUserPassWord = "Cl4ve-Secreta";
        gUsuarioActivo = "juan";
        // Yes to the retry question leads to the selection window, whose answers replace the login
        // values.
        script.expectMsgBox("Desea Intentarlo Nuevamente", vbYes)
            .expectModal("frmAcceso", responde("EMBEBIDO", "EMPRESA", "ana", true, &vistos));
        OpenServerADODB(db);
        QVERIFY(script.allUsed());
        QVERIFY(db.gOpenFlag);
        // The window opens with the current server, database and user, and with the SQL Server
        // platform.
        QCOMPARE(vistos, QStringList({"EMBEBIDO", "NO_EXISTE", "juan", "SQL Server"}));
        QCOMPARE(db.gDBName, QString("EMPRESA"));
        QCOMPARE(db.gUsuario, QString("ana"));
        // The password typed in the window, semicolon included, becomes the stored password.
        QCOMPARE(db.gUserPassWord, QString("otra;Clave"));
        QCOMPARE(script.shown().front().title, TituloErrorConexion());
        QCOMPARE(script.shown().front().buttons, 20);
        // The prompt names the user from the failed attempt (juan), not the one chosen afterwards.
        QVERIFY(script.shown().front().prompt.contains("para el usuario juan existe"));
        QVERIFY(!script.shown().front().prompt.contains("Cl4ve-Secreta"));
    }

    // A server whose encrypted connection cannot be set up (a certificate this machine does
    // not trust, or a handshake that fails) is refused before the login: the box says so and
    // what to do, instead of only sending the user to check the password.
    void failedEncryptionIsToldInTheBox()
    {
        EmpresaPrueba empresa;
        testsupport::ScriptedDialogs script;
        testsupport::StandInTds server(testsupport::StandInTds::Mode::OfferTls, 8000);
        DB_Dll &db = gDB();
        db.gServidor = QString("127.0.0.1,%1").arg(server.port());
        db.gDBName = "EMPRESA";
        db.gUsuario = "juan";
        db.gUserPassWord = "Cl4ve-Secreta";
        script.expectMsgBox("Descripcion: No se pudo establecer la conexión cifrada con el "
                            "servidor 127.0.0.1",
                            vbNo);
        OpenServerADODB(db);
        QVERIFY(script.allUsed());
        QVERIFY(!db.gOpenFlag);
        const auto &box = script.shown().front();
        QCOMPARE(box.title, TituloErrorConexion());
        QCOMPARE(box.buttons, 20);
        QVERIFY2(box.prompt.contains("autoridad certificante")
                     && box.prompt.contains("[SinCifrado]")
                     && box.prompt.endsWith(" - Desea Intentarlo Nuevamente??? "),
                 qPrintable(box.prompt));
        QVERIFY(!server.finish().loginSeen);
    }

    void oraclePlatformMarksTheServer()
    {
        EmpresaPrueba empresa;
        testsupport::ScriptedDialogs script;
        DB_Dll &db = gDB();
        script.expectModal("frmAcceso", [](QDialog &d) {
            auto &v = static_cast<frmAcceso &>(d);
            v.TxtServidor->setText("ORA1");
            // Platform index 1 is the Oracle entry; choosing it makes the open prefix the server
            // name with '#'.
            v.CboPlataformaDB->setCurrentIndex(1);
            v.bcAceptar->click();
            return d.result();
        });
        // The Oracle client is not on this machine: the open fails without provider errors.
        script.expectMsgBox(QString(), platform::vbOK);
        // The true argument opens the selection window before any connection attempt.
        OpenServerADODB(db, true);
        QCOMPARE(db.gServidor, QString("#ORA1"));
        QCOMPARE(db.gProveedor, QString("OraOLEDB.Oracle.1"));
        QVERIFY(db.gConnString.startsWith("Provider=OraOLEDB.Oracle.1;"));
        QVERIFY(!db.gOpenFlag);
    }

    void answeringNoOrCancelGivesUp()
    {
        // Both ways of giving up are covered: No to the question, or Yes and then Cancel in the
        // window.
        for (const bool usaVentana : {false, true}) {
            // Each pass builds its own company and script, so expectations do not carry over.
            EmpresaPrueba empresa;
            testsupport::ScriptedDialogs script;
            DB_Dll &db = gDB();
            db.gServidor = "EMBEBIDO";
            db.gDBName = "NO_EXISTE";
            script.expectMsgBox("Desea Intentarlo", usaVentana ? vbYes : vbNo);
            if (usaVentana)
                script.expectModal("frmAcceso", responde("EMBEBIDO", "EMPRESA", "", false));
            OpenServerADODB(db);
            QVERIFY(script.allUsed());
            QVERIFY(!db.gOpenFlag);
            // Giving up leaves the connection object closed, not half open.
            QCOMPARE(db.gCnn().State(), int(ado::adStateClosed));
        }
    }
};

PLANOR_TEST_CLASS(TstConexion)
#include "tst_conexion.moc"
