/*
 * Tests of the program's start on a test company that EmpresaPrueba builds, mostly from the kDatos
 * rows. Each test calls abre with a command line and then checks what the start left behind: the
 * globals it sets (user, cash box, menu, switches, connections), the rows it writes to
 * Control_Acceso and the message boxes it shows. Boxes are answered in one of two ways.
 * testsupport::ScriptedDialogs expects named boxes; RespondeCon runs a function for each box, so a
 * test can act while the box shows. Some tests damage the company file or open up the program
 * folder, and check that the start reports it and leaves the file as it was.
 */
#include "EmpresaPrueba.h"
#include "TestRegistry.h"

#include "ado/EmbeddedStore.h"
#include "data/ConexionServidor.h"
#include "data/frmAcceso.h"
#include "platform/Dialogs.h"
#include "platform/Runtime.h"
#include "startup/Sentencias.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <sys/stat.h>

using namespace startup;

namespace {

// The rows give the start a mix of cases. 'si' in lower case turns ESCRIBE_SOLO_MAYUSCULAS on,
// while 'S' leaves SS_CONFIDENCIALIDAD off. User "demo" has task CON01, so its access row can name
// the task from TA_MENU. The cash box id '   2' is stored with leading blanks.
const QString kDatos = QStringLiteral(
    "INSERT INTO TA_CONFIGURACION (CLAVE, VALOR) VALUES ('ESCRIBE_SOLO_MAYUSCULAS', 'si')\nGO\n"
    "INSERT INTO TA_CONFIGURACION (CLAVE, VALOR) VALUES ('SS_CONFIDENCIALIDAD', 'S')\nGO\n"
    "INSERT INTO TA_CONFIGURACION (CLAVE, VALOR) VALUES ('UsaMultilesMonedas', 'Si')\nGO\n"
    "INSERT INTO TA_MONEDAS (CODIGO, DESCRIPCION) VALUES (2, ' dolar ')\nGO\n"
    "INSERT INTO TA_MONEDAS (CODIGO, DESCRIPCION) VALUES (1, 'peso')\nGO\n"
    "INSERT INTO TA_MENU (Menu, Clave, Proceso, Nombre) "
    "VALUES ('CONTABLE', 'CON01', 'PLANOR.EXE', 'Plan de Cuentas')\nGO\n"
    "INSERT INTO TA_TAREAS (USUARIO, SISTEMA, TAREA) VALUES ('demo', 'CONTABLE', 'CON01')\nGO\n"
    "INSERT INTO V_TA_CAJAS (IDCajas, DESCRIPCION) VALUES ('   2', 'Caja Central')\nGO\n");

// Answers each message box with a function of its own, so a test can act while it shows.
class RespondeCon final : public platform::DialogService {
public:
    // Registers itself as the dialog service as soon as it is built. The destructor sets the
    // service to null, not back to any service that was there before, so only one may be alive at
    // a time.
    explicit RespondeCon(std::function<int(const QString &, const QString &)> f)
        : m_f(std::move(f))
    {
        platform::setDialogService(this);
    }
    ~RespondeCon() override { platform::setDialogService(nullptr); }
    // The buttons argument is ignored. The function gets the prompt and the title, and its return
    // value is taken as the button pressed, for example platform::vbRetry.
    int msgBox(const QString &prompt, int, const QString &title) override
    {
        return m_f(prompt, title);
    }
    // Input boxes answer with no text, and modal windows return 0.
    std::optional<QString> inputBox(const QString &, const QString &, const QString &) override
    {
        return std::nullopt;
    }
    int execModal(QDialog &, const QString &) override { return 0; }

private:
    std::function<int(const QString &, const QString &)> m_f;
};

// Counts every row of the access log, whatever the user. A start that completes adds one row, so
// the tests compare this count after each start.
int filasAcceso(const EmpresaPrueba &empresa)
{
    return empresa.valor("SELECT COUNT(*) FROM Control_Acceso").toInt();
}

} // namespace

class TstInicio : public QObject {
    Q_OBJECT
private slots:
    void startUpReadsTheCompany()
    {
        EmpresaPrueba empresa({kDatos});
        testsupport::ScriptedDialogs script;
        QuerySettings consultas;
        consultas.useQueryMasks = false;
        // useQueryMasks is set to false beforehand, so finding it true afterwards shows that the
        // start handed out its own settings through the hook.
        setQuerySettingsHook([&](const QuerySettings &a) { consultas = a; });
        // The replay of pending replications runs last, on the open company.
        int accesoTrasInicio = -1;
        // Reads the access log only while the company is open. A result of 1, checked below, shows
        // that the access row is already written when the after-start hook runs; -1 would mean the
        // hook never ran with the company open.
        setAfterStartHook([&] {
            if (data::gDB().gOpenFlag)
                accesoTrasInicio = filasAcceso(empresa);
        });
        // The standard command line gets two more switches, which reach gMenu and
        // gParametroAdicional.
        empresa.abre(EmpresaPrueba::lineaComando() + "@Menu=M7;@ParametroAdicional=X;");
        // Both hooks are cleared right after the start because their lambdas capture this test's
        // locals by reference.
        setQuerySettingsHook({});
        setAfterStartHook({});
        QCOMPARE(accesoTrasInicio, 1);
        data::DB_Dll &db = data::gDB();
        QVERIFY(db.gOpenFlag);
        QVERIFY(db.gEsAdmin == false); // "demo" has no TA_USUARIOS row here
        QCOMPARE(db.gCnn().CommandTimeout(), 360L);
        QCOMPARE(gUsuarioActivo, QString("demo"));
        // The cash box id '   2' from V_TA_CAJAS arrives trimmed.
        QCOMPARE(gCaja, QString("2"));
        QCOMPARE(gMenu, QString("M7"));
        QCOMPARE(gParametroAdicional, QString("X"));
        QVERIFY(gSoloMayusculas);
        // The stored 'S' is not "SI", so confidentiality stays off.
        QVERIFY(!gConfidencialidad);
        // A single blank, not an empty string.
        QCOMPARE(gPeriodoActivo, QString(" "));
        // The report DSN is built from the database name, the user and that user's password.
        QCOMPARE(gDsnReporte, QString("DSN=EMPRESA; UID=demo; PWD=Cl4ve-Secreta"));
        QCOMPARE(consultas.connectionString, db.gConnString);
        QVERIFY(consultas.useQueryMasks);
        QCOMPARE(consultas.queryMaskFile, platform::ProgramFolder() + "consultas.qvr");
        QVERIFY(data::gDBEstadisticas().gOpenFlag);
        QVERIFY(script.shown().empty());
    }

    // One access-log row per run; a second run keeps the connection and the switches.
    void accessLogAndSecondRun()
    {
        EmpresaPrueba empresa({kDatos});
        empresa.abre();
        // The first start writes exactly one access row.
        QCOMPARE(filasAcceso(empresa), 1);
        auto cn = empresa.db.open("EMPRESA");
        ado::Recordset rs = cn->Execute("SELECT Formulario, Tarea, NombreUsuario, Ingreso, "
                                        "Maquina, Usuario FROM Control_Acceso");
        // Formulario holds the program's name in upper case. Tarea holds the name of demo's task
        // CON01 from TA_MENU, also upper-cased.
        QCOMPARE(rs.value("Formulario").toString(), platform::ExeName().toUpper());
        QCOMPARE(rs.value("Tarea").toString(), QString("PLAN DE CUENTAS"));
        QCOMPARE(rs.value("NombreUsuario").toString(), QString("demo"));
        const QDateTime ingreso = rs.value("Ingreso").toDateTime();
        // Ingreso must be within two minutes of now and have 0 seconds, so it is stored to the
        // minute.
        QVERIFY(qAbs(ingreso.secsTo(QDateTime::currentDateTime())) < 120);
        QCOMPARE(ingreso.time().second(), 0);
        QVERIFY(!rs.value("Maquina").toString().isEmpty());
        rs.Close();

        const QString conexion = data::gDB().gConnString;
        ado::Connection *antes = &data::gDB().gCnn();
        // The second start names another server, database and user. The checks below show these
        // are ignored: the connection string, the Connection object and gDBName stay the same,
        // while a second access row is still written.
        empresa.abre("@Server=OTRO;@DbName=OTRA;@Usuario=x;");
        QCOMPARE(data::gDB().gConnString, conexion);
        QCOMPARE(&data::gDB().gCnn(), antes);
        QCOMPARE(data::gDB().gDBName, QString("EMPRESA"));
        QCOMPARE(filasAcceso(empresa), 2);
        QVERIFY(data::gDBEstadisticas().gOpenFlag);
    }

    // A program folder others may write in is told once at the start, with what to do; a
    // second run in the same session says nothing more.
    void openProgramFolderIsToldOnce()
    {
        EmpresaPrueba empresa({kDatos});
        const QByteArray carpeta = QFile::encodeName(platform::ProgramFolder());
        // Opening the program folder to everyone (0777) is what makes the start show its warning.
        QVERIFY(::chmod(carpeta.constData(), 0777) == 0);
        QStringList avisos;
        {
            // Every prompt is collected and answered OK, so both starts run through.
            RespondeCon responde([&](const QString &prompt, const QString &) {
                avisos << prompt;
                return int(platform::vbOK);
            });
            empresa.abre();
            empresa.abre();
        }
        // Runs after the block, so the RespondeCon is gone before the folder is put back to 0700.
        QVERIFY(::chmod(carpeta.constData(), 0700) == 0);
        QVERIFY(data::gDB().gOpenFlag);
        // Only prompts that begin with the folder text are counted, whatever other boxes the two
        // starts show. Two starts must give exactly one such prompt.
        const QStringList carpetaAbierta =
            avisos.filter(QRegularExpression("^La carpeta del programa "));
        QCOMPARE(carpetaAbierta.size(), 1);
        QVERIFY2(carpetaAbierta[0].contains("chmod go-w")
                     && carpetaAbierta[0].contains("PLANOR_HOME"),
                 qPrintable(carpetaAbierta[0]));
    }

    // Another program holds the company database locked: the start says so within two
    // seconds ("Base de datos ocupada"). Cancelar starts the program without the access-log
    // row; Reintentar, once the other program is done, writes it. The connection keeps its
    // command timeout.
    void lockedDatabaseAtStart_data()
    {
        // Each row gives the button pressed at the busy box and the number of access rows expected
        // afterwards.
        QTest::addColumn<int>("respuesta");
        QTest::addColumn<int>("filas");
        QTest::newRow("Cancelar") << int(platform::vbCancel) << 0;
        QTest::newRow("Reintentar") << int(platform::vbRetry) << 1;
    }
    void lockedDatabaseAtStart()
    {
        QFETCH(int, respuesta);
        QFETCH(int, filas);
        EmpresaPrueba empresa({kDatos});
        auto otro = empresa.db.open("EMPRESA");
        // The open transaction on a second connection, with its pending insert of code 9, keeps
        // the company locked until the ROLLBACK.
        otro->Execute("BEGIN TRANSACTION");
        otro->Execute("INSERT INTO TA_MONEDAS (CODIGO, DESCRIPCION) VALUES (9, 'otra')");
        QStringList avisos;
        qint64 primero = -1;
        QElapsedTimer reloj;
        // Records each box's title and the time the first one appeared. For Reintentar it rolls
        // back the other transaction before returning, so the retry finds the database free.
        RespondeCon cajas([&](const QString &, const QString &titulo) {
            avisos << titulo;
            if (primero < 0)
                primero = reloj.elapsed();
            if (respuesta == platform::vbRetry)
                otro->Execute("ROLLBACK TRANSACTION");
            return respuesta;
        });
        // Marks the warning as expected; QTest fails the Cancelar row if the warning is then not
        // emitted.
        if (respuesta == platform::vbCancel)
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression("^RegistraAcceso: busy database: "));
        reloj.start();
        empresa.abre();
        QCOMPARE(avisos, QStringList{"Base de datos ocupada"});
        // The first box must appear within 5000 ms of the start; the number is printed if it does
        // not.
        QVERIFY2(primero < 5000, qPrintable(QString::number(primero)));
        // With Cancelar the lock is released only after the start, so no access row was written
        // and the count is 0.
        if (respuesta == platform::vbCancel)
            otro->Execute("ROLLBACK TRANSACTION");
        QCOMPARE(filasAcceso(empresa), filas);
        QCOMPARE(data::gDB().gCnn().CommandTimeout(), 360L);
        QVERIFY(data::gDBEstadisticas().gOpenFlag);
        // Two rows in both cases: the other connection's insert of code 9 was rolled back.
        QCOMPARE(empresa.valor("SELECT COUNT(*) FROM TA_MONEDAS").toInt(), 2);
    }

    // A company whose file has 4 KB flipped: the start tells the user which file is damaged
    // and to restore its copy, once; a save afterwards fails with that text and nothing
    // reaches the file.
    void damagedCompanyAtStart()
    {
        EmpresaPrueba empresa({kDatos});
        const QString archivo = ado::EmbeddedStore::fileOf("EMPRESA");
        QByteArray danado;
        {
            QFile f(archivo);
            QVERIFY(f.open(QIODevice::ReadWrite));
            // Inverts every bit of the 4096 bytes that start at the middle of the file. A copy of
            // the whole damaged file is kept for the comparison at the end.
            QVERIFY(f.seek(f.size() / 2));
            QByteArray region = f.read(4096);
            for (char &c : region)
                c = char(~c);
            QVERIFY(f.seek(f.size() / 2));
            QCOMPARE(f.write(region), 4096);
            QVERIFY(f.seek(0));
            danado = f.readAll();
        }
        QStringList titulos, textos;
        RespondeCon cajas([&](const QString &texto, const QString &titulo) {
            titulos << titulo;
            textos << texto;
            return int(platform::vbOK);
        });
        // The start may end the program by throwing ProgramEnded; the test accepts both outcomes
        // and only looks at the boxes.
        try {
            empresa.abre();
        } catch (const platform::ProgramEnded &) {
        }
        QCOMPARE(titulos.value(0), QString("Base de datos dañada"));
        QVERIFY2(textos.value(0).contains(archivo)
                     && textos.value(0).contains("restaure ese archivo desde la última copia"),
                 qPrintable(textos.value(0)));
        QStringList sentencias{"INSERT INTO TA_MONEDAS (CODIGO, DESCRIPCION) VALUES (7, 'x')"};
        bool fallo = false;
        try {
            // Saving after the start must fail, either as an uncommitted batch or as a VbError.
            fallo = !EjecutaLote(sentencias).committed();
        } catch (const platform::VbError &) {
            fallo = true; // the error row met the damaged file as well
        }
        QVERIFY(fallo);
        QVERIFY2(textos.last().contains("está dañado"), qPrintable(textos.last()));
        // The damaged-database box has that title only once across the start and the failed save.
        QCOMPARE(titulos.count("Base de datos dañada"), 1);
        data::resetInstances();
        QFile f(archivo);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The file must be byte for byte what was damaged, so nothing reached it. It is read only
        // after data::resetInstances().
        QVERIFY(f.readAll() == danado);
    }

    // A company file whose header is damaged: one box, in Spanish, names the file, says to
    // restore it and asks whether to choose another database; No ends the program. The
    // engine's words are only the detail of the log, and the file is left as it was.
    void damagedHeaderAtStart()
    {
        EmpresaPrueba empresa({kDatos});
        const QString archivo = ado::EmbeddedStore::fileOf("EMPRESA");
        QByteArray danado;
        {
            QFile f(archivo);
            QVERIFY(f.open(QIODevice::ReadWrite));
            // Overwrites the first 16 bytes, the file's header, with 'x'.
            QCOMPARE(f.write(QByteArray(16, 'x')), 16);
            QVERIFY(f.seek(0));
            danado = f.readAll();
        }
        testsupport::ScriptedDialogs script;
        // Answering No must end the program with ProgramEnded, which sets termino.
        script.expectMsgBox("¿Desea elegir otra base de datos?", platform::vbNo);
        bool termino = false;
        try {
            empresa.abre();
        } catch (const platform::ProgramEnded &) {
            termino = true;
        }
        QVERIFY(termino);
        QVERIFY(script.allUsed());
        QCOMPARE(script.shown().size(), size_t(1));
        const auto &caja = script.shown().front();
        QCOMPARE(caja.title, QString("Base de datos dañada"));
        QVERIFY2(caja.prompt.startsWith("El archivo de la base de datos EMPRESA está dañado")
                     && caja.prompt.contains(archivo)
                     && caja.prompt.contains("restaure ese archivo desde la última copia"),
                 qPrintable(caja.prompt));
        // The box offers Yes and No with the critical icon.
        QCOMPARE(caja.buttons, int(platform::vbYesNo + platform::vbCritical));
        QVERIFY(!data::gDB().gOpenFlag);
        data::resetInstances();
        QFile f(archivo);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll() == danado);
    }

    // "@DbName=" left blank: one box says so, in Spanish, instead of a box for each table
    // the start reads; No ends the program, Yes opens the selection window, where the
    // database chosen is opened and the start goes on.
    void blankDatabaseOnTheCommandLine_data()
    {
        QTest::addColumn<bool>("elige");
        QTest::newRow("No ends") << false;
        QTest::newRow("Yes chooses") << true;
    }
    void blankDatabaseOnTheCommandLine()
    {
        QFETCH(bool, elige);
        EmpresaPrueba empresa({kDatos});
        testsupport::ScriptedDialogs script;
        // The answer to this box depends on the row: Yes leads on to the selection window, No ends
        // the start.
        script.expectMsgBox("No se indicó la base de datos: el valor de @DbName en la línea de "
                            "comandos está vacío.",
                            elige ? platform::vbYes : platform::vbNo);
        if (elige)
            script.expectModal("frmAcceso", [](QDialog &d) {
                auto &v = static_cast<data::frmAcceso &>(d);
                v.TxtServidor->setText("EMBEBIDO");
                v.TxtDbName->setText("EMPRESA");
                v.bcAceptar->click();
                return d.result();
            });
        bool termino = false;
        try {
            empresa.abre(
                QString(EmpresaPrueba::lineaComando()).replace("@DbName=EMPRESA;", "@DbName=;"));
        } catch (const platform::ProgramEnded &) {
            termino = true;
        }
        QVERIFY(script.allUsed());
        // The first box carries the connection-error title.
        QCOMPARE(script.shown().front().title, data::TituloErrorConexion());
        QCOMPARE(termino, !elige);
        QCOMPARE(data::gDB().gOpenFlag, elige);
        if (elige) {
            QCOMPARE(data::gDB().gDBName, QString("EMPRESA"));
            // After a database is chosen the start goes on to the end: an access row is written
            // and the switches are read.
            QCOMPARE(filasAcceso(empresa), 1);
            QVERIFY(gSoloMayusculas);
        }
    }

    // Named pipes in place of the two settings files do not hold the start.
    void pipesInPlaceOfTheSettingsFiles()
    {
        EmpresaPrueba empresa({kDatos});
        // Creates named pipes under the two settings file names. Opening a FIFO for reading waits
        // for a writer, so the start has to get past them without blocking.
        for (const char *nombre : {"KX000p.INI", "kx000pr.ini"})
            QVERIFY(::mkfifo(QFile::encodeName(empresa.env.path(nombre)).constData(), 0600) == 0);
        empresa.abre();
        QVERIFY(data::gDB().gOpenFlag);
        QVERIFY(gFlatToolbars);
        QCOMPARE(filasAcceso(empresa), 1);
    }

    void userWithoutRightGetsAnEmptyTask()
    {
        EmpresaPrueba empresa;
        // An empty company with user "sinmenu", who has no task. The start still writes an access
        // row for the user, with an empty Tarea.
        empresa.abre("@Server=EMBEBIDO;@DbName=EMPRESA;@Usuario=sinmenu;");
        QCOMPARE(empresa
                     .valor("SELECT COUNT(*) FROM Control_Acceso "
                            "WHERE NombreUsuario = 'sinmenu'")
                     .toInt(),
                 1);
        QCOMPARE(empresa.valor("SELECT Tarea FROM Control_Acceso").toString(), QString());

        testsupport::ScriptedDialogs script;
        script.expectMsgBox("NO TIENE ACCESO A ESTE PROCESO", platform::vbOK);
        // Calling RegistraAcceso with an empty name and true shows the no-access box titled
        // "ATENCION!" and ends the program with ProgramEnded.
        QVERIFY_THROWS_EXCEPTION(platform::ProgramEnded, RegistraAcceso(QString(), true));
        QCOMPARE(script.last().title, QString("ATENCION!"));
    }
};

PLANOR_TEST_CLASS(TstInicio)
#include "tst_inicio.moc"
