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
#include <QTest>
#include <QUrl>

using namespace startup;
using platform::vbOK;

namespace {

using testsupport::programaEspia;

QByteArray leeArchivo(const QString &ruta)
{
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void conexion()
{
    data::resetInstances();
    data::DB_Dll &db = data::gDB();
    db.gServidor = "SRV\\INST";
    db.gDBName = "EMPRESA";
    db.gUsuario = "ana";
    db.gUserPassWord = "p$w";
}

const QString kNoImplementada =
    QStringLiteral("Opcion no Implementada!\rComuniquese con su proveedor de sistemas");

} // namespace

class TstLanzador : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { data::resetInstances(); }

    void programCallText()
    {
        testsupport::TestEnv env;
        conexion();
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
        programaEspia(env.path("KX010"));
        qint64 id = 0;
        LlamarPrograma("SHELL:KX010", "$(touch pwned) `x`", id);
        QVERIFY(id > 0);
        QTRY_VERIFY(!leeArchivo(env.path("KX010.args")).isEmpty());
        QCOMPARE(leeArchivo(env.path("KX010.args")),
                 QByteArray("; @server=SRV\\INST; @dbname=EMPRESA; @usuario=ana; @Password=p$w; "
                            "@ParametroAdicional=$(touch pwned) `x`; @Llamador=KXSUITE ;\n"));
        QVERIFY(!QFile::exists(env.path("pwned")));
        QVERIFY(script.shown().empty());
    }

    // A missing program, an option too short to name one, and a name that would leave the
    // program folder all give the message and task 0.
    void programThatCannotStart_data()
    {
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
        programaEspia(env.path("sub/KX010"));
        script.expectMsgBox(kNoImplementada, vbOK);
        qint64 id = 77;
        LlamarPrograma(opcion, QString(), id);
        QCOMPARE(id, 0LL);
        QVERIFY(script.allUsed());
        QCOMPARE(script.last().title, QString("Atención"));
        QCOMPARE(script.last().buttons, int(platform::vbCritical));
        QVERIFY(!QFile::exists(env.path("sub/KX010.args")));
    }

    void reportViewerAbsentShowsTheIntegrityMessage()
    {
        testsupport::TestEnv env;
        testsupport::ScriptedDialogs script;
        LlamarReporteExterno("   ");
        QVERIFY(script.shown().empty());
        script.expectMsgBox("Error de integridad en los Archivos del sistema (KX000R), copie "
                            "este mensaje y comuniquese con su proveedor de software",
                            vbOK);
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
        LlamarReporteExterno("otra clave");
        QCOMPARE(suite::impresorReporte().Reporte(), QString("rp_kx040"));
        QCOMPARE(suite::impresorReporte().ConexionReporte(), gDsnReporte);
        QTRY_VERIFY(leeArchivo(env.path("KX000R.EXE.args")).contains("rp_kx040"));
        QVERIFY(script.shown().empty());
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
        QVERIFY(!ExisteArchivo(env.folder()));
        QVERIFY(!ExisteArchivo(QString()));
    }

    // The caller's path gets the quotes; the opener gets the path whole.
    void documentPathQuoting()
    {
        QDesktopServices::setUrlHandler("https", this, "abre");
        QDesktopServices::setUrlHandler("file", this, "abre");
        m_abiertas.clear();
        QString conBlanco = "/tmp/un documento.pdf";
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
        QCOMPARE(m_abiertas,
                 QList<QUrl>({QUrl::fromLocalFile("/tmp/un documento.pdf"),
                              QUrl::fromLocalFile("/tmp/otro documento.pdf"),
                              QUrl("https://example.com/e")}));
    }

public slots:
    void abre(const QUrl &url) { m_abiertas << url; }

private:
    QList<QUrl> m_abiertas;
};

PLANOR_TEST_CLASS(TstLanzador)
#include "tst_lanzador.moc"
