/*
 * Tests of how the launcher starts other programs and opens documents. ArmaLlamadaPrograma builds
 * a program path and one argument from the connection fields that conexion() puts in data::gDB().
 * LlamarPrograma, LlamarVisorReporte and LlamarReporteExterno start programs, while ExisteArchivo
 * and AbrirDocumento are tested on their own. The programs started are spies from programaEspia,
 * which write their arguments to a ".args" file beside themselves: that file proves a program ran,
 * and its absence proves nothing ran. cleanup() resets the data instances after each test, so one
 * test's connection never reaches the next.
 */
#include "OtroUsuario.h"
#include "TestHelpers.h"
#include "ScriptedDialogs.h"
#include "TestEnv.h"
#include "TestRegistry.h"

#include "data/DB_Dll.h"
#include "startup/KXStuffContable.h"
#include "startup/Lanzador.h"
#include "suite/ImpresorReporte.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <sys/stat.h>

using namespace startup;
using platform::vbOK;

namespace {

using testsupport::programaEspia;

// Returns an empty array for a missing or unreadable file, so QTRY_VERIFY can poll until a started
// program has written its arguments.
QByteArray leeArchivo(const QString &ruta)
{
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Resets the instances, then sets the four fields that go into a program's switches. The backslash
// in the server name and the dollar sign in the password show that both are passed on unchanged.
void conexion()
{
    data::resetInstances();
    data::DB_Dll &db = data::gDB();
    db.gServidor = "SRV\\INST";
    db.gDBName = "EMPRESA";
    db.gUsuario = "ana";
    db.gUserPassWord = "p$w";
}

// A carriage return separates the message's two lines.
const QString kNoImplementada =
    QStringLiteral("Opcion no Implementada!\rComuniquese con su proveedor de sistemas");

} // namespace

class TstLanzador : public QObject {
    Q_OBJECT
private slots:
    // Qt runs this slot after every test function.
    void cleanup() { data::resetInstances(); }

    void programCallText()
    {
        testsupport::TestEnv env;
        conexion();
        // The "SHELL:" prefix is dropped and the name is resolved in the test folder. All the
        // switches go into a single argument, with an empty @ParametroAdicional and
        // "@Llamador=KXSUITE" last.
        const LlamadaPrograma llamada = ArmaLlamadaPrograma("SHELL:KX010.EXE", QString());
        QCOMPARE(llamada.programa, env.folder() + "KX010.EXE");
        QCOMPARE(llamada.argumentos,
                 QStringList{"; @server=SRV\\INST; @dbname=EMPRESA; @usuario=ana; "
                             "@Password=p$w; @ParametroAdicional=; @Llamador=KXSUITE ;"});
    }

    // The program gets the switches as one argument, with no shell between: nothing in
    // them is expanded.
    void programStartsWithItsArguments()
    {
        testsupport::TestEnv env;
        testsupport::ScriptedDialogs script;
        conexion();
        // The spy has no extension here. The extra parameter holds shell substitution syntax,
        // which must reach the program as plain text.
        programaEspia(env.path("KX010"));
        qint64 id = 0;
        LlamarPrograma("SHELL:KX010", "$(touch pwned) `x`", id);
        // id receives the started process's id.
        QVERIFY(id > 0);
        QTRY_VERIFY(!leeArchivo(env.path("KX010.args")).isEmpty());
        QCOMPARE(leeArchivo(env.path("KX010.args")),
                 QByteArray("; @server=SRV\\INST; @dbname=EMPRESA; @usuario=ana; @Password=p$w; "
                            "@ParametroAdicional=$(touch pwned) `x`; @Llamador=KXSUITE ;\n"));
        // The file that the substitution would have created does not exist, so no shell ran.
        QVERIFY(!QFile::exists(env.path("pwned")));
        QVERIFY(script.shown().empty());
    }

    // A missing program, an option too short to name one, and a name that would leave the
    // program folder all give the message and task 0.
    void programThatCannotStart_data()
    {
        // A missing file, an empty name, and names that reach outside the program folder through
        // "..", an absolute path or a sub folder.
        QTest::addColumn<QString>("opcion");
        QTest::newRow("missing") << "SHELL:NOESTA.EXE";
        QTest::newRow("short option") << "SHELL:";
        QTest::newRow("parent folder") << "SHELL:../KX010";
        QTest::newRow("absolute path") << "SHELL:/bin/true";
        QTest::newRow("sub folder") << "SHELL:sub/KX010";
        QTest::newRow("dot dot") << "SHELL:..";
    }

    void programThatCannotStart()
    {
        QFETCH(QString, opcion);
        testsupport::TestEnv env;
        testsupport::ScriptedDialogs script;
        conexion();
        // A program that would run if the name were followed out of the folder.
        QDir(env.folder()).mkpath("sub");
        // A spy in a sub folder would run, and write its .args file, if the name were followed out
        // of the folder.
        programaEspia(env.path("sub/KX010"));
        script.expectMsgBox(kNoImplementada, vbOK);
        // id is preset to 77 so that 0 afterwards shows the call set it.
        qint64 id = 77;
        LlamarPrograma(opcion, QString(), id);
        QCOMPARE(id, 0LL);
        QVERIFY(script.allUsed());
        QCOMPARE(script.last().title, QString("Atención"));
        QCOMPARE(script.last().buttons, int(platform::vbCritical));
        QVERIFY(!QFile::exists(env.path("sub/KX010.args")));
    }

    // A program another user could have put in place is not run, whichever way it is
    // started (the report viewer, the chart report through the report runner, a sibling
    // program): the user is told which file or folder and what to do. The tests run as
    // root: "another user" is "nobody", given the program or the link.
    void programsOthersCouldHavePutAreNotRun_data()
    {
        // llamada picks the function that starts the program. arreglo picks the setup: "ajeno"
        // gives the spy to another user, "abierto" opens it to all (0777), "carpeta abierta" opens
        // the program folder, and "enlace plantado" builds a chain of links.
        QTest::addColumn<QString>("llamada"); // "visor", "reporte" or "programa"
        QTest::addColumn<QString>("arreglo");
        QTest::addColumn<QString>("dice"); // part of the message; %f the program's path
        QTest::newRow("viewer, another user's") << "visor"
                                                << "ajeno"
                                                << "%f no se ejecutó: pertenece a otro usuario";
        QTest::newRow("viewer, open program folder")
            << "visor"
            << "carpeta abierta"
            << "%f no se ejecutó: otros usuarios pueden escribir";
        QTest::newRow("viewer, planted link") << "visor"
                                              << "enlace plantado"
                                              << "el enlace";
        QTest::newRow("chart report, another user's")
            << "reporte"
            << "ajeno"
            << "%f no se ejecutó: pertenece a otro usuario";
        QTest::newRow("chart report, open program folder")
            << "reporte"
            << "carpeta abierta"
            << "%f no se ejecutó: otros usuarios pueden";
        QTest::newRow("sibling, another user's") << "programa"
                                                 << "ajeno"
                                                 << "%f no se ejecutó: pertenece a otro usuario";
        QTest::newRow("sibling, open to others")
            << "programa"
            << "abierto"
            << "%f no se ejecutó: otros usuarios pueden modificarlo";
        QTest::newRow("sibling, open program folder") << "programa"
                                                      << "carpeta abierta"
                                                      << "%f no se ejecutó: otros usuarios pueden";
        QTest::newRow("sibling, planted link") << "programa"
                                               << "enlace plantado"
                                               << "el enlace";
    }
    void programsOthersCouldHavePutAreNotRun()
    {
        QFETCH(QString, llamada);
        QFETCH(QString, arreglo);
        QFETCH(QString, dice);
        testsupport::TestEnv env;
        testsupport::ScriptedDialogs script;
        conexion();
        suite::impresorReporte().CarpetaReportes(env.folder());
        // Sibling programs are KX010; the viewer and the chart report both use KX000R.EXE.
        const QString nombre = llamada == "programa" ? "KX010" : "KX000R.EXE";
        const QString ruta = env.path(nombre);
        QString espia = ruta;
        QTemporaryDir otros;
        // The chain is: the program's path links to a link in a shared folder (sticky and
        // world-writable, 01777), which belongs to another user and in turn links to the spy in a
        // folder of its own. The message must also name that shared link.
        if (arreglo == "enlace plantado") {
            const QString compartida = otros.filePath("compartida");
            const QString propia = otros.filePath("propia");
            QVERIFY(QDir().mkpath(compartida) && QDir().mkpath(propia));
            espia = propia + "/" + nombre;
            programaEspia(espia);
            QVERIFY(QFile::link(espia, compartida + "/" + nombre));
            if (!testsupport::giveLinkToAnotherUser(compartida + "/" + nombre))
                QSKIP(testsupport::kNeedsRootToGiveAway);
            QVERIFY(::chmod(QFile::encodeName(compartida).constData(), 01777) == 0);
            QVERIFY(QFile::link(compartida + "/" + nombre, ruta));
            dice += " " + compartida + "/" + nombre + " pertenece a otro usuario";
        } else {
            programaEspia(espia);
        }
        // Giving a file away needs root; without it the row is skipped instead of failing.
        if (arreglo == "ajeno" && !testsupport::giveToAnotherUser(espia))
            QSKIP(testsupport::kNeedsRootToGiveAway);
        if (arreglo == "abierto")
            QVERIFY(::chmod(QFile::encodeName(espia).constData(), 0777) == 0);
        const QByteArray carpeta = QFile::encodeName(env.folder());
        if (arreglo == "carpeta abierta")
            QVERIFY(::chmod(carpeta.constData(), 0777) == 0);
        // Only the start of the box text is expected here; the full text is checked against dice
        // below.
        script.expectMsgBox("El programa " + ruta + " no se ejecutó: ", vbOK);
        qint64 id = 77;
        if (llamada == "visor")
            LlamarVisorReporte("Rp_PlanCtas");
        else if (llamada == "reporte")
            LlamarReporteExterno("Rp_PlanCtas");
        else
            LlamarPrograma("SHELL:" + nombre, QString(), id);
        // Puts the folder back to 0700 before the checks.
        QVERIFY(::chmod(carpeta.constData(), 0700) == 0);
        QVERIFY(script.allUsed());
        QVERIFY2(script.last().prompt.contains(QString(dice).replace("%f", ruta)),
                 qPrintable(script.last().prompt));
        QCOMPARE(script.last().buttons, int(platform::vbCritical));
        // Only LlamarPrograma sets the task id, to 0 here; the viewer and the report leave it at
        // 77.
        QCOMPARE(id, llamada == "programa" ? 0LL : 77LL);
        // Nothing ran: a program started would have written its arguments by now.
        QTest::qWait(300);
        QVERIFY(!QFile::exists(espia + ".args") && !QFile::exists(ruta + ".args"));
    }

    void reportViewerAbsentShowsTheIntegrityMessage()
    {
        testsupport::TestEnv env;
        testsupport::ScriptedDialogs script;
        // A blank report name shows nothing at all.
        LlamarReporteExterno("   ");
        QVERIFY(script.shown().empty());
        script.expectMsgBox("Error de integridad en los Archivos del sistema (KX000R), copie "
                            "este mensaje y comuniquese con su proveedor de software",
                            vbOK);
        // With no KX000R.EXE in the folder, any report name gets the integrity message.
        LlamarReporteExterno("Rp_PlanCtas");
        QVERIFY(script.allUsed());
        QCOMPARE(script.last().title, QString("Aviso al operador"));
    }

    void reportViewerPresentRunsTheChartReport()
    {
        testsupport::TestEnv env;
        testsupport::ScriptedDialogs script;
        programaEspia(env.path("KX000R.EXE"));
        suite::impresorReporte().CarpetaReportes(env.folder());
        gDsnReporte = "DSN=EMPRESA; UID=ana; PWD=x";
        // A key the runner does not know still runs the chart report, rp_kx040, with the
        // connection taken from gDsnReporte.
        LlamarReporteExterno("otra clave");
        QCOMPARE(suite::impresorReporte().Reporte(), QString("rp_kx040"));
        QCOMPARE(suite::impresorReporte().ConexionReporte(), gDsnReporte);
        QTRY_VERIFY(leeArchivo(env.path("KX000R.EXE.args")).contains("rp_kx040"));
        QVERIFY(script.shown().empty());
        // gDsnReporte is global, so it is cleared for the tests that follow.
        gDsnReporte.clear();
    }

    void fileCheck()
    {
        testsupport::TestEnv env;
        QFile f(env.path("hay.txt"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        QVERIFY(ExisteArchivo(env.path("hay.txt")));
        QVERIFY(!ExisteArchivo(env.path("no.txt")));
        // A folder does not count as a file, and neither does an empty path.
        QVERIFY(!ExisteArchivo(env.folder()));
        QVERIFY(!ExisteArchivo(QString()));
    }

    // The caller's path gets the quotes; the opener gets the path whole.
    void documentPathQuoting()
    {
        // Routes https and file URLs to this object's abre slot, so nothing is really opened and
        // each URL is recorded instead.
        QDesktopServices::setUrlHandler("https", this, "abre");
        QDesktopServices::setUrlHandler("file", this, "abre");
        m_abiertas.clear();
        QString conBlanco = "/tmp/un documento.pdf";
        // A path with a blank comes back wrapped in quotes in the caller's variable. An already
        // quoted path and a web address come back unchanged.
        AbrirDocumento(conBlanco, true);
        QCOMPARE(conBlanco, QString("\"/tmp/un documento.pdf\""));
        QString citada = "\"/tmp/otro documento.pdf\"";
        AbrirDocumento(citada, true);
        QCOMPARE(citada, QString("\"/tmp/otro documento.pdf\""));
        QString web = "https://example.com/e";
        AbrirDocumento(web, true);
        QCOMPARE(web, QString("https://example.com/e"));
        QDesktopServices::unsetUrlHandler("https");
        QDesktopServices::unsetUrlHandler("file");
        // The opener receives the bare path, without quotes, as a file URL, followed by the web
        // address as it was given.
        QCOMPARE(m_abiertas,
                 QList<QUrl>({QUrl::fromLocalFile("/tmp/un documento.pdf"),
                              QUrl::fromLocalFile("/tmp/otro documento.pdf"),
                              QUrl("https://example.com/e")}));
    }

public slots:
    // Called by QDesktopServices for each URL routed here.
    void abre(const QUrl &url) { m_abiertas << url; }

private:
    QList<QUrl> m_abiertas;
};

PLANOR_TEST_CLASS(TstLanzador)
#include "tst_lanzador.moc"
