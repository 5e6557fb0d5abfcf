// The program run whole, ended from outside: by the signals a session's end or a user's
// "kill" sends, and by the loss of its display. Each ends it as Cerrar does: every
// connection closed and the side logs written back, so the company's file alone holds every
// save, and the program does not crash on its way out.

#include "TestRegistry.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <sqlite3.h>

#include <csignal>

namespace {

// The access-log rows in `archivo` alone (copied without its side files, as a user's backup
// of the file holds them); -1 when unreadable.
int filasDeAccesoEnCopia(const QString &archivo)
{
    QTemporaryDir dir;
    const QString copia = dir.filePath("copia.sqlite");
    if (!QFile::copy(archivo, copia))
        return -1;
    sqlite3 *h = nullptr;
    int filas = -1;
    if (sqlite3_open_v2(QFile::encodeName(copia).constData(), &h, SQLITE_OPEN_READONLY, nullptr)
        == SQLITE_OK) {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(h, "SELECT count(*) FROM Control_Acceso", -1, &st, nullptr)
                == SQLITE_OK
            && sqlite3_step(st) == SQLITE_ROW)
            filas = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
    }
    sqlite3_close(h);
    return filas;
}

// The access-log rows as the program sees them, its side log included.
int filasDeAcceso(const QString &archivo)
{
    sqlite3 *h = nullptr;
    int filas = -1;
    if (sqlite3_open_v2(QFile::encodeName(archivo).constData(), &h, SQLITE_OPEN_READONLY, nullptr)
        == SQLITE_OK) {
        sqlite3_busy_timeout(h, 2000);
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(h, "SELECT count(*) FROM Control_Acceso", -1, &st, nullptr)
                == SQLITE_OK
            && sqlite3_step(st) == SQLITE_ROW)
            filas = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
    }
    sqlite3_close(h);
    return filas;
}

struct Demo {
    QTemporaryDir datos, programa;
    QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();

    Demo()
    {
        entorno.insert("PLANOR_DATA", datos.path());
        entorno.insert("PLANOR_HOME", programa.path());
        entorno.insert("QT_QPA_PLATFORM", "offscreen");
    }
    bool crea()
    {
        QProcess crea;
        crea.setProcessEnvironment(entorno);
        crea.start(QStringLiteral(PLANOR_APP), {"--crear-demo"});
        return crea.waitForFinished(120000) && crea.exitCode() == 0;
    }
    QString archivo() const { return QDir(datos.path()).filePath("DEMO.sqlite"); }
    // Starts the program on the demo and waits until its access-log row is saved: a save
    // the side log holds while the program runs.
    bool abre(QProcess &p)
    {
        const int antes = filasDeAcceso(archivo());
        p.setProcessEnvironment(entorno);
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start(QStringLiteral(PLANOR_APP),
                {"@Server=EMBEBIDO;@DbName=DEMO;@Usuario=demo;@Password=;@Caja=1;"});
        if (!p.waitForStarted(30000))
            return false;
        QElapsedTimer espera;
        espera.start();
        while (filasDeAcceso(archivo()) <= antes) {
            if (espera.hasExpired(60000) || p.state() != QProcess::Running)
                return false;
            QThread::msleep(50);
        }
        return true;
    }
    QStringList restos() const
    {
        return QDir(datos.path()).entryList({"*-wal", "*-shm", "*-journal"}, QDir::Files);
    }
};

} // namespace

class TstFinPorSenal : public QObject {
    Q_OBJECT

private slots:
    void endedBySignal_data()
    {
        QTest::addColumn<int>("senal");
        QTest::newRow("TERM") << int(SIGTERM);
        QTest::newRow("HUP") << int(SIGHUP);
        QTest::newRow("INT") << int(SIGINT);
    }
    void endedBySignal()
    {
        QFETCH(int, senal);
        Demo d;
        QVERIFY(d.crea());
        const int antes = filasDeAccesoEnCopia(d.archivo());
        QProcess p;
        QVERIFY(d.abre(p));
        ::kill(pid_t(p.processId()), senal);
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
        QCOMPARE(d.restos(), QStringList());
        QCOMPARE(filasDeAccesoEnCopia(d.archivo()), antes + 1);
    }

    // The window system ends a program whose display is gone: the program still closes
    // its databases on the way out, and does not crash there.
    void displayLost()
    {
        const QString xvfb = QStandardPaths::findExecutable("Xvfb");
        if (xvfb.isEmpty())
            QSKIP("Xvfb is not installed");
        Demo d;
        QVERIFY(d.crea());
        const int antes = filasDeAccesoEnCopia(d.archivo());
        QProcess pantalla;
        pantalla.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Xvfb picks a free display itself and names it on the descriptor given.
        int tubo[2];
        QVERIFY(::pipe(tubo) == 0);
        pantalla.setChildProcessModifier([tubo] { ::close(tubo[0]); });
        pantalla.start(xvfb,
                       {"-displayfd", QString::number(tubo[1]), "-nolisten", "tcp", "-screen", "0",
                        "1024x768x24"});
        ::close(tubo[1]);
        QVERIFY(pantalla.waitForStarted(30000));
        QByteArray numero;
        char c = 0;
        while (::read(tubo[0], &c, 1) == 1 && c != '\n')
            numero += c;
        ::close(tubo[0]);
        QVERIFY2(!numero.isEmpty(), "Xvfb named no display");
        d.entorno.insert("QT_QPA_PLATFORM", "xcb");
        // Under the sanitizers: the system's X keyboard library hands strndup a buffer with
        // no terminator within its bound, which is legal but fails the strict string checks.
        if (d.entorno.contains("ASAN_OPTIONS"))
            d.entorno.insert("ASAN_OPTIONS",
                             d.entorno.value("ASAN_OPTIONS")
                                 .replace("strict_string_checks=1", "strict_string_checks=0"));
        d.entorno.insert("DISPLAY", ":" + QString::fromLatin1(numero));
        QProcess p;
        QVERIFY(d.abre(p));
        pantalla.kill();
        pantalla.waitForFinished(30000);
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(d.restos(), QStringList());
        QCOMPARE(filasDeAccesoEnCopia(d.archivo()), antes + 1);
    }
};

PLANOR_GUILESS_TEST_CLASS(TstFinPorSenal)
#include "tst_fin_por_senal.moc"
