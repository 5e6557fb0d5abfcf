#include "TestHelpers.h"
#include "ScriptedDialogs.h"
#include "TestDb.h"
#include "TestEnv.h"
#include "TestRegistry.h"

#include "data/BasesRegistradas.h"
#include "data/ConexionServidor.h"
#include "data/DB_Dll.h"
#include "data/frmAcceso.h"
#include "platform/Dialogs.h"
#include "platform/Runtime.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace data;
using platform::vbNo;
using platform::vbOK;

namespace {

using testsupport::programaEspia;

QByteArray leeArchivo(const QString &ruta)
{
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void registra(const QString &db, const QString &servidor)
{
    bool oracle = false;
    AgregaBaseRegistrada(NombreBaseRegistrada(db, servidor), db, "sa", "clave", servidor,
                         QString(), oracle);
}

void escribe(frmAcceso &w, const QString &usuario, const QString &clave, const QString &db,
             const QString &servidor)
{
    w.TxtUserId->setText(usuario);
    w.TxtUserPassword->setText(clave);
    w.TxtDbName->setText(db);
    w.TxtServidor->setText(servidor);
}

// A company database and the main connection open on it.
struct Entorno {
    Entorno()
    {
        resetInstances();
        gUsuarioActivo.clear();
        gPassWordIngresada.clear();
        db.create("EMPRESA", {"CREATE TABLE T (A int)"});
        DB_Dll &principal = gDB();
        principal.gServidor = "EMBEBIDO";
        principal.gDBName = "EMPRESA";
        principal.gConnString = testsupport::TestDb::connectionString("EMPRESA");
        principal.gCnn().Open(principal.gConnString);
        principal.gOpenFlag = true;
    }
    ~Entorno() { resetInstances(); }
    testsupport::TestEnv env;
    testsupport::TestDb db;
    testsupport::ScriptedDialogs script;
};

bool principalIntacta()
{
    return gDB().gOpenFlag && gDB().gCnn().State() == ado::adStateOpen
        && gDB().gServidor == "EMBEBIDO" && gDB().gDBName == "EMPRESA";
}

} // namespace

class TstFrmAcceso : public QObject {
    Q_OBJECT
private slots:
    void loadingShowsTheFirstEntry()
    {
        Entorno e;
        registra("Contab", "srv1:1500");
        registra("EMPRESA", "EMBEBIDO");
        frmAcceso w;
        QCOMPARE(w.lstBases->count(), 2);
        QCOMPARE(w.lstBases->item(0)->text(), QString("CONTAB / SRV1"));
        QCOMPARE(w.TxtServidor->text(), QString("SRV1"));
        QCOMPARE(w.TxtDbName->text(), QString("Contab"));
        QCOMPARE(w.TxtPuerto->text(), QString("1500"));
        QVERIFY(w.TxtUserId->text().isEmpty());
        QVERIFY(w.TxtUserPassword->text().isEmpty());
        QCOMPARE(w.TxtUserPassword->echoMode(), QLineEdit::Password);
        // Choosing the second entry: no port in its server, and the port value is kept.
        w.lstBases->setCurrentRow(1);
        QCOMPARE(w.TxtServidor->text(), QString("EMBEBIDO"));
        QCOMPARE(w.TxtPuerto->text(), QString("1500"));
    }

    // The hints are placeholders: an untouched box submits nothing.
    void hintsAreNotBoxContents()
    {
        Entorno e;
        frmAcceso w;
        QCOMPARE(w.TxtDbName->placeholderText(), QString("ingrese el nombre de la base de datos"));
        QCOMPARE(w.TxtServidor->placeholderText(),
                 QString("ingrese el nombre del servidor e instancia"));
        QCOMPARE(w.TxtUserId->placeholderText(), QString("Ingrese el usuario"));
        QVERIFY(w.TxtDbName->text().isEmpty());
        QVERIFY(w.TxtUserId->text().isEmpty());
        QCOMPARE(w.CboPlataformaDB->currentText(), QString("SQL Server"));
        QCOMPARE(w.TxtPuerto->text(), QString("1433"));
    }

    // Without BASES.TXT "Conectar" tests the typed connection, registers it, starts the
    // registrar with an argument list and confirms; the main connection is untouched.
    void conectarWithoutTheFileRegistersFirst()
    {
        Entorno e;
        programaEspia(e.env.path("RegConx.exe"));
        frmAcceso w;
        escribe(w, " ana ", "pw;1", "empresa", "embebido");
        w.bcAceptar->click();
        QVERIFY(w.Aceptar);
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QCOMPARE(gUsuarioActivo, QString(" ana "));
        QCOMPARE(gPassWordIngresada, QString("pw;1"));
        QCOMPARE(NombresBasesRegistradas(), QStringList{"EMPRESA / EMBEBIDO"});
        QCOMPARE(BuscaBaseRegistrada("EMPRESA / EMBEBIDO")->password, QString("pw;1"));
        // The refilled list shows its first entry with empty login and password.
        QCOMPARE(w.TxtDbName->text(), QString("empresa"));
        QVERIFY(w.TxtUserId->text().isEmpty());
        QVERIFY(principalIntacta());
        QTRY_COMPARE(leeArchivo(e.env.path("RegConx.exe.args")),
                     QByteArray("Server=embebido;DB=empresa;\n"));
        QVERIFY(e.script.shown().empty());
    }

    // A registrar other users may change is not started: the connection is registered,
    // and the user is told which program and what to do.
    void conectarWithARegistrarOthersMayChange()
    {
        Entorno e;
        programaEspia(e.env.path("RegConx.exe"));
        QFile reg(e.env.path("RegConx.exe"));
        QVERIFY(reg.setPermissions(reg.permissions() | QFileDevice::WriteOther));
        e.script.expectMsgBox("El programa " + e.env.path("RegConx.exe")
                                  + " no se ejecutó: otros usuarios pueden modificarlo",
                              platform::vbOK);
        frmAcceso w;
        escribe(w, "ana", "pw", "empresa", "embebido");
        w.bcAceptar->click();
        QVERIFY(w.Aceptar);
        QVERIFY(e.script.allUsed());
        QCOMPARE(NombresBasesRegistradas(), QStringList{"EMPRESA / EMBEBIDO"});
        QTest::qWait(300);
        QVERIFY(!QFile::exists(e.env.path("RegConx.exe.args")));
    }

    void conectarWithTheFileOnlyConfirms()
    {
        Entorno e;
        registra("OTRA", "S");
        const QByteArray antes = leeArchivo(RutaBases());
        frmAcceso w;
        escribe(w, "ana", "x", "EMPRESA", "EMBEBIDO");
        w.bcAceptar->click();
        QVERIFY(w.Aceptar);
        QCOMPARE(leeArchivo(RutaBases()), antes);
        QCOMPARE(w.TxtDbName->text(), QString("EMPRESA"));
        QVERIFY(e.script.shown().empty());
    }

    void registrarOfAnExistingEntry()
    {
        Entorno e;
        registra("EMPRESA", "EMBEBIDO");
        const QByteArray antes = leeArchivo(RutaBases());
        frmAcceso w;
        escribe(w, "ana", "x", "empresa ", " Embebido:1433");
        e.script.expectMsgBox("La conexion que intenta registrar ya existe ", vbOK);
        w.CmdRegistrar->click();
        QVERIFY(e.script.allUsed());
        QCOMPARE(e.script.last().title, QString("Atencion"));
        QCOMPARE(e.script.last().buttons, int(platform::vbInformation));
        QCOMPARE(leeArchivo(RutaBases()), antes);
    }

    // A connection that cannot be opened: the second test reports through the connection
    // routine on an object of its own, nothing is registered, the main connection stays.
    void registrarOfAConnectionThatFails()
    {
        Entorno e;
        frmAcceso w;
        escribe(w, "ana", "Cl4ve-Secreta", "NO_EXISTE", "EMBEBIDO");
        e.script.expectMsgBox("Desea Intentarlo Nuevamente", vbNo)
            .expectMsgBox("NO SE PUDO CONECTAR AL SERVIDOR EMBEBIDO VERIFIQUE EL NOMBRE DE "
                          "USUARIO Y PASSWORD INGRESADO",
                          vbOK);
        w.CmdRegistrar->click();
        QVERIFY(e.script.allUsed());
        QCOMPARE(e.script.last().title, QString("AVISO AL OPERADOR"));
        QVERIFY(!QFile::exists(RutaBases()));
        QVERIFY(principalIntacta());
        for (const auto &s : e.script.shown())
            QVERIFY(!s.prompt.contains("Cl4ve-Secreta"));
    }

    // The second test opens as the start-up does, with the administrator check: the user's
    // right is looked up on the database tried (here a database chosen in the selection
    // window, without the users' table the main database has: the look-up tells its error).
    void registrarSecondTestChecksTheAdministrator()
    {
        Entorno e;
        registra("X", "Y"); // with the file in place, the nested "Conectar" registers nothing
        e.db.create("OTRA", {"CREATE TABLE T (A int)"});
        gDB().gCnn().Execute(
            "CREATE TABLE TA_USUARIOS (nombre varchar(20) NULL, Administrador int NULL)");
        // Yes to try again, the database "OTRA" in the selection window, Abort to the rest.
        struct Responde final : platform::DialogService {
            explicit Responde(platform::DialogService *antes) : anterior(antes)
            {
                platform::setDialogService(this);
            }
            ~Responde() override { platform::setDialogService(anterior); }
            int msgBox(const QString &texto, int, const QString &) override
            {
                cajas << texto;
                return texto.contains("Desea Intentarlo Nuevamente") ? int(platform::vbYes)
                                                                     : int(platform::vbAbort);
            }
            std::optional<QString> inputBox(const QString &, const QString &,
                                            const QString &) override
            {
                return std::nullopt;
            }
            int execModal(QDialog &d, const QString &) override
            {
                auto &v = static_cast<frmAcceso &>(d);
                escribe(v, "ana", "x", "OTRA", "EMBEBIDO");
                v.bcAceptar->click();
                return d.result();
            }
            platform::DialogService *anterior;
            QStringList cajas;
        } responde(&e.script);
        frmAcceso w;
        escribe(w, "ana", "x", "NO_EXISTE", "EMBEBIDO");
        w.CmdRegistrar->click();
        const QString todas = responde.cajas.join('\n');
        QVERIFY2(todas.contains("usuarios", Qt::CaseInsensitive), qPrintable(todas));
        QVERIFY(principalIntacta());
    }

    // A start on a database that cannot be opened, without BASES.TXT: "Sí" to the retry, the
    // wrong name typed in the selection window and tested ("Conectar", or "Registrar" and
    // then "Conectar"), "Sí" again, the right name in the window that test shows: the start
    // goes on on the right database. The main object's own opening is still under way while
    // the typed connection is tested: nothing may take it for a lost link. What is
    // registered is the connection that test opened, once, never the wrong name typed
    // first; with BASES.TXT already there the window the test shows registers nothing
    // itself.
    void failedStartConnectsToTheDatabaseTypedAfter_data()
    {
        QTest::addColumn<bool>("registrar");
        QTest::addColumn<bool>("conArchivo");
        QTest::addColumn<QStringList>("registradas");
        QTest::newRow("Conectar") << false << false << QStringList{"DEMO / EMBEBIDO"};
        QTest::newRow("Registrar") << true << false << QStringList{"DEMO / EMBEBIDO"};
        QTest::newRow("Registrar, BASES.TXT there")
            << true << true << QStringList{"OTRA / S", "DEMO / EMBEBIDO"};
    }

    void failedStartConnectsToTheDatabaseTypedAfter()
    {
        QFETCH(bool, registrar);
        QFETCH(bool, conArchivo);
        QFETCH(QStringList, registradas);
        resetInstances();
        testsupport::TestEnv env;
        if (conArchivo)
            registra("OTRA", "S");
        testsupport::TestDb bases;
        bases.create("DEMO",
                     {"CREATE TABLE TA_USUARIOS (nombre varchar(20) NULL, "
                      "Administrador int NULL)",
                      "INSERT INTO TA_USUARIOS (nombre, Administrador) VALUES ('demo', 1)"});
        struct Usuario final : platform::DialogService {
            explicit Usuario(bool reg) : registrar(reg) { platform::setDialogService(this); }
            ~Usuario() override { platform::setDialogService(nullptr); }
            int msgBox(const QString &texto, int, const QString &) override
            {
                cajas << texto;
                return texto.contains("Desea Intentarlo Nuevamente") ? int(platform::vbYes)
                                                                     : int(platform::vbNo);
            }
            std::optional<QString> inputBox(const QString &, const QString &,
                                            const QString &) override
            {
                return std::nullopt;
            }
            int execModal(QDialog &d, const QString &) override
            {
                auto &v = static_cast<frmAcceso &>(d);
                const bool primera = ventanas++ == 0;
                escribe(v, "demo", "", primera ? "DEMOX" : "DEMO", "EMBEBIDO");
                if (primera && registrar) {
                    v.CmdRegistrar->click();
                    // The registration refilled the boxes: the user types again.
                    escribe(v, "demo", "", "DEMO", "EMBEBIDO");
                }
                if (d.result() != QDialog::Accepted)
                    v.bcAceptar->click();
                return d.result();
            }
            bool registrar;
            int ventanas = 0;
            QStringList cajas;
        } usuario(registrar);
        gUsuarioActivo.clear();
        DB_Dll &principal = gDB();
        principal.gServidor = "EMBEBIDO";
        principal.gDBName = "DEMOX";
        principal.gUsuario = "demo";
        try {
            OpenServerADODB(principal, false, 3, QString(), true, true);
        } catch (const platform::ProgramEnded &) {
            QFAIL(qPrintable("the program ended: " + usuario.cajas.join('\n')));
        }
        const QString cajas = usuario.cajas.join('\n');
        QVERIFY2(!cajas.contains("Se perdio la conexion"), qPrintable(cajas));
        QVERIFY2(principal.gOpenFlag, qPrintable(cajas));
        QCOMPARE(principal.gCnn().State(), int(ado::adStateOpen));
        QCOMPARE(principal.gDBName.toUpper(), QString("DEMO"));
        QVERIFY(principal.gEsAdmin);
        QCOMPARE(usuario.ventanas, 2);
        QCOMPARE(NombresBasesRegistradas(), registradas);
        QCOMPARE(BuscaBaseRegistrada("DEMO / EMBEBIDO")->dbName, QString("DEMO"));
        QCOMPARE(BuscaBaseRegistrada("DEMO / EMBEBIDO")->usuario, QString("demo"));
        resetInstances();
    }

    // A key pressed in the list shows the entry highlighted, also one that leaves the
    // highlight where it was (Space, Enter): what was typed over the boxes gives way.
    void keyInTheListShowsTheEntry_data()
    {
        QTest::addColumn<int>("tecla");
        QTest::newRow("Space") << int(Qt::Key_Space);
        QTest::newRow("Enter") << int(Qt::Key_Return);
    }
    void keyInTheListShowsTheEntry()
    {
        QFETCH(int, tecla);
        Entorno e;
        registra("Contab", "srv1:1500");
        registra("EMPRESA", "EMBEBIDO");
        const QByteArray antes = leeArchivo(RutaBases());
        frmAcceso w;
        testsupport::showActive(w, "the selection window");
        w.lstBases->setCurrentRow(1);
        escribe(w, "ana", "x", "OTRA", "SRV9");
        w.lstBases->setFocus();
        QTest::keyClick(w.lstBases, Qt::Key(tecla));
        QCOMPARE(w.TxtDbName->text(), QString("EMPRESA"));
        QCOMPARE(w.TxtServidor->text(), QString("EMBEBIDO"));
        QVERIFY(w.TxtUserId->text().isEmpty());
        QVERIFY(w.isVisible() && w.result() == 0);
        QTest::mouseClick(w.bcAceptar, Qt::LeftButton);
        QVERIFY(w.Aceptar);
        QCOMPARE(w.TxtDbName->text(), QString("EMPRESA"));
        QCOMPARE(leeArchivo(RutaBases()), antes);
        QVERIFY(e.script.shown().empty());
    }

    // A button pressed again while the window's command runs (here while its box is up, a
    // press that reached the window regardless) does nothing: one test, one box, and
    // "Conectar" does not accept the window meanwhile.
    void buttonAgainWhileItsCommandRuns()
    {
        Entorno e;
        frmAcceso w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        escribe(w, "ana", "x", "NO_EXISTE", "EMBEBIDO");
        struct Usuario final : platform::DialogService {
            Usuario(frmAcceso &v, platform::DialogService *antes) : w(v), anterior(antes)
            {
                platform::setDialogService(this);
            }
            ~Usuario() override { platform::setDialogService(anterior); }
            int msgBox(const QString &texto, int, const QString &) override
            {
                cajas << texto;
                QTest::mouseClick(w.CmdRegistrar, Qt::LeftButton);
                QTest::mouseClick(w.bcAceptar, Qt::LeftButton);
                return int(platform::vbNo);
            }
            std::optional<QString> inputBox(const QString &, const QString &,
                                            const QString &) override
            {
                return std::nullopt;
            }
            int execModal(QDialog &, const QString &) override
            {
                cajas << "window";
                return QDialog::Rejected;
            }
            frmAcceso &w;
            platform::DialogService *anterior;
            QStringList cajas;
        } usuario(w, &e.script);
        QTest::mouseClick(w.CmdRegistrar, Qt::LeftButton);
        QCOMPARE(usuario.cajas.size(), 2);
        QVERIFY(usuario.cajas[0].contains("Desea Intentarlo Nuevamente"));
        QVERIFY(usuario.cajas[1].contains("NO SE PUDO CONECTAR"));
        QVERIFY(!w.Aceptar);
        QVERIFY(w.isVisible());
        QVERIFY(!QFile::exists(RutaBases()));
        QVERIFY(principalIntacta());
    }

    void escActsAsCancelar()
    {
        Entorno e;
        frmAcceso w;
        w.show();
        escribe(w, "ana", "x", "EMPRESA", "EMBEBIDO");
        QTest::keyClick(&w, Qt::Key_Escape);
        QVERIFY(!w.Aceptar);
        QCOMPARE(w.result(), int(QDialog::Rejected));
        QVERIFY(w.isHidden());
        QVERIFY(gUsuarioActivo.isEmpty());
        QVERIFY(!QFile::exists(RutaBases()));
    }

    void shortcutIsWrittenOnceAndEscaped()
    {
        Entorno e;
        QTemporaryDir escritorio;
        setCarpetaEscritorio(escritorio.path());
        frmAcceso w;
        escribe(w, "ana", "secreta", "EMP$1", "SRV\\INST");
        e.script.expectMsgBox("Acceso directo creado correctamente en el escritorio.", vbOK)
            .expectMsgBox("El acceso directo ya existe.", vbOK);
        w.CmdLineaComando->click();
        const QStringList creados = QDir(escritorio.path()).entryList({"*.desktop"});
        QCOMPARE(creados.size(), 1);
        const QString ruta = QDir(escritorio.path()).filePath(creados.front());
        const QByteArray contenido = leeArchivo(ruta);
        const QByteArray exec =
            "Exec=" + LineaExecEscritorio({QCoreApplication::applicationFilePath()}).toUtf8()
            + " \" ; @server=";
        QVERIFY2(contenido.contains(exec), contenido.constData());
        QVERIFY2(
            contenido.contains(" \" ; @server=SRV\\\\\\\\INST; @dbname=EMP\\\\$1; @usuario=ana; "
                               "@Password=; @ParametroAdicional=; @Llamador=KXSUITE ; "
                               "@UsuarioLogeado = ; @Caja=;\"\n"),
            contenido.constData());
        QVERIFY(!contenido.contains("secreta"));
        w.CmdLineaComando->click();
        QVERIFY(e.script.allUsed());
        QCOMPARE(e.script.last().title, QString("Acceso Directo"));
        QCOMPARE(leeArchivo(ruta), contenido);
        setCarpetaEscritorio(QString());
    }

    void commandRunsAndIsWaitedFor()
    {
        Entorno e;
        programaEspia(e.env.path("reg prog"));
        frmAcceso w;
        QString error;
        QVERIFY(w.EjecutarCmdRegDB("\"" + e.env.path("reg prog") + "\" a;b $HOME", error));
        // Waited for: the arguments are there on return, unexpanded.
        QCOMPARE(leeArchivo(e.env.path("reg prog.args")), QByteArray("a;b\n$HOME\n"));
        QVERIFY(!w.EjecutarCmdRegDB(e.env.path("no esta"), error));
        QCOMPARE(error, QString("Error al ejecutar el comando"));
        // A program other users may change is not run: the error says which and what to do.
        QFile::remove(e.env.path("reg prog.args"));
        QFile prog(e.env.path("reg prog"));
        QVERIFY(prog.setPermissions(prog.permissions() | QFileDevice::WriteOther));
        QVERIFY(!w.EjecutarCmdRegDB("\"" + e.env.path("reg prog") + "\" x", error));
        QVERIFY2(error.startsWith("El programa " + e.env.path("reg prog")
                                  + " no se ejecutó: otros usuarios pueden modificarlo"),
                 qPrintable(error));
        QVERIFY(!QFile::exists(e.env.path("reg prog.args")));
    }

    void execLineEscaping_data()
    {
        QTest::addColumn<QString>("argumento");
        QTest::addColumn<QString>("exec");
        QTest::newRow("plain") << "a b"
                               << "\"a b\"";
        QTest::newRow("quote backtick dollar") << "x\"`$y"
                                               << "\"x\\\\\"\\\\`\\\\$y\"";
        QTest::newRow("backslash") << "a\\b"
                                   << "\"a\\\\\\\\b\"";
        QTest::newRow("percent") << "50%"
                                 << "\"50%%\"";
    }

    void execLineEscaping()
    {
        QFETCH(QString, argumento);
        QFETCH(QString, exec);
        QCOMPARE(LineaExecEscritorio({argumento}), exec);
    }

    // The window as the user sees it, for a look at its layout.
    void rendersAsAFinishedWindow()
    {
        Entorno e;
        registra("EMPRESA", "EMBEBIDO");
        registra("Contab", "srv1\\inst:1500");
        frmAcceso w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Every hint and caption is whole in its box at the screen's scaling (the test is
        // also run with QT_SCALE_FACTOR=2 to look at the window at 200 %).
        for (QLineEdit *caja : w.findChildren<QLineEdit *>()) {
            const QString hint = caja->placeholderText();
            if (hint.isEmpty())
                continue;
            const int ancho = caja->fontMetrics().horizontalAdvance(hint);
            QVERIFY2(ancho + 6 <= caja->contentsRect().width(), qPrintable(hint));
        }
        for (QPushButton *b : w.findChildren<QPushButton *>())
            QVERIFY2(b->fontMetrics().horizontalAdvance(b->text()) < b->width(),
                     qPrintable(b->text()));
        const QImage imagen = w.grab().toImage();
        QVERIFY(imagen.width() > 400 && imagen.height() > 250);
        const QString nombre =
            QStringLiteral("/frmAcceso-%1.png").arg(int(qRound(w.devicePixelRatioF() * 100)));
        QVERIFY(imagen.save(QCoreApplication::applicationDirPath() + nombre));
        // Every control lies inside the window.
        for (QWidget *hijo : w.findChildren<QWidget *>()) {
            if (hijo->objectName().startsWith("Label1_") || hijo->objectName() == "Label7"
                || hijo->objectName() == "Label8" || !hijo->isVisible())
                continue;
            const QRect r(hijo->mapTo(&w, QPoint(0, 0)), hijo->size());
            QVERIFY2(w.rect().contains(r), qPrintable(hijo->objectName()));
        }
    }
};

PLANOR_TEST_CLASS(TstFrmAcceso)
#include "tst_frmacceso.moc"
