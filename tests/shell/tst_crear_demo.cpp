// "planor --crear-demo" run by two programs at once, as two workstations installing together
// do: both end well and leave the five demo databases whole, nothing else, and one query-mask
// file in the program folder. Then the program started on the demo ends well.

#include "TestRegistry.h"

#include "ado/SqliteFunctions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

namespace {

// The file's integrity check and its number of rows in `table` ("" and -1 when unreadable);
// the schema's columns compare with the layer's collation.
std::pair<QString, int> examine(const QString &file, const char *table)
{
    sqlite3 *h = nullptr;
    std::pair<QString, int> out{QString(), -1};
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &h, SQLITE_OPEN_READWRITE, nullptr)
            == SQLITE_OK
        && ado::registerSqlServerFunctions(h)) {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(h, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK
            && sqlite3_step(st) == SQLITE_ROW)
            out.first =
                QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        st = nullptr;
        const QByteArray sql = QByteArray("SELECT count(*) FROM ") + table;
        if (sqlite3_prepare_v2(h, sql.constData(), -1, &st, nullptr) == SQLITE_OK
            && sqlite3_step(st) == SQLITE_ROW)
            out.second = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
    }
    sqlite3_close(h);
    return out;
}

} // namespace

class TstCrearDemo : public QObject {
    Q_OBJECT

private slots:
    void twoProgramsCreatingTheDemoAtOnce()
    {
        for (int ronda = 0; ronda < 6; ++ronda) {
            QTemporaryDir datos, programa;
            QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
            entorno.insert("PLANOR_DATA", datos.path());
            entorno.insert("PLANOR_HOME", programa.path());
            QProcess primero, segundo;
            for (QProcess *p : {&primero, &segundo}) {
                p->setProcessEnvironment(entorno);
                p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
                p->start(QStringLiteral(PLANOR_APP), {"--crear-demo"});
            }
            for (QProcess *p : {&primero, &segundo}) {
                QVERIFY(p->waitForFinished(120000));
                QCOMPARE(p->exitStatus(), QProcess::NormalExit);
                QCOMPARE(p->exitCode(), 0);
            }
            const QStringList archivos = QDir(datos.path()).entryList(QDir::Files, QDir::Name);
            QCOMPARE(archivos,
                     (QStringList{"DEMO.sqlite", "DEMO_GRUPO.sqlite", "DEMO_PV1.sqlite",
                                  "DEMO_PV2.sqlite", "QV_ESTADISTICAS.sqlite"}));
            for (const QString &a : archivos) {
                const bool estadisticas = a.startsWith("QV_");
                const auto [chequeo, filas] =
                    examine(datos.filePath(a), estadisticas ? "sqlite_master" : "PLANOR");
                QCOMPARE(chequeo, QString("ok"));
                QVERIFY2(filas > 0, qPrintable(a));
            }
            QCOMPARE(QDir(programa.path()).entryList(QDir::Files), QStringList{"consultas.qvr"});
            QCOMPARE(QFileInfo(programa.filePath("consultas.qvr")).size(), 1202);
        }
    }

    // The program itself on the demo it created: it opens the company, paints its window
    // and ends well, with what was read beside the opening finished before its end.
    void theDemoOpensAndTheProgramEnds()
    {
        QTemporaryDir datos, programa;
        QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
        entorno.insert("PLANOR_DATA", datos.path());
        entorno.insert("PLANOR_HOME", programa.path());
        entorno.insert("QT_QPA_PLATFORM", "offscreen");
        QProcess crea;
        crea.setProcessEnvironment(entorno);
        crea.start(QStringLiteral(PLANOR_APP), {"--crear-demo"});
        QVERIFY(crea.waitForFinished(120000));
        QCOMPARE(crea.exitCode(), 0);
        for (int vez = 0; vez < 3; ++vez) {
            QProcess p;
            p.setProcessEnvironment(entorno);
            p.start(QStringLiteral(PLANOR_APP),
                    {"--quit-after-first-paint",
                     "@Server=EMBEBIDO;@DbName=DEMO;@Usuario=demo;@Password=;@Caja=1;"});
            QVERIFY(p.waitForFinished(120000));
            const QByteArray errores = p.readAllStandardError();
            QCOMPARE(p.exitStatus(), QProcess::NormalExit);
            QVERIFY2(p.exitCode() == 0, errores.constData());
        }
    }

    // The password on the program's command line is overwritten once the program has read
    // it: every user of the machine can read /proc/<pid>/cmdline for as long as it runs.
    // The company opens with it all the same, and the window stays open meanwhile.
    void thePasswordLeavesTheCommandLine()
    {
        QTemporaryDir datos, programa;
        QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
        entorno.insert("PLANOR_DATA", datos.path());
        entorno.insert("PLANOR_HOME", programa.path());
        entorno.insert("QT_QPA_PLATFORM", "offscreen");
        QProcess crea;
        crea.setProcessEnvironment(entorno);
        crea.start(QStringLiteral(PLANOR_APP), {"--crear-demo"});
        QVERIFY(crea.waitForFinished(120000));
        QCOMPARE(crea.exitCode(), 0);
        QProcess p;
        p.setProcessEnvironment(entorno);
        p.start(QStringLiteral(PLANOR_APP),
                {"@Server=EMBEBIDO;@DbName=DEMO;@Usuario=demo;", "@Password=s3creto",
                 "largo;@Caja=1;"});
        QVERIFY(p.waitForStarted());
        QFile linea("/proc/" + QString::number(p.processId()) + "/cmdline");
        QByteArray vista;
        const auto lee = [&] {
            vista.clear();
            if (linea.open(QIODevice::ReadOnly)) {
                vista = linea.readAll();
                linea.close();
            }
            return vista;
        };
        QTRY_VERIFY_WITH_TIMEOUT(lee().contains("@Caja=1;") && !lee().contains("s3creto"), 30000);
        QCOMPARE(vista.mid(vista.indexOf('@')),
                 QByteArray("@Server=EMBEBIDO;@DbName=DEMO;@Usuario=demo;\0@Password=xxxxxxx\0"
                            "xxxxx;@Caja=1;\0",
                            78));
        QCOMPARE(p.state(), QProcess::Running);
        p.kill();
        QVERIFY(p.waitForFinished(30000));
    }
};

PLANOR_GUILESS_TEST_CLASS(TstCrearDemo)
#include "tst_crear_demo.moc"
