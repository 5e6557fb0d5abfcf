// The programs of the display-free test classes: no application that could open a window.

#include "TestRegistry.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QTest>

class TstGuiless : public QObject {
    Q_OBJECT
private slots:
    void runsWithoutAWindowingApplication()
    {
        QVERIFY(QCoreApplication::instance() != nullptr);
        QVERIFY(qobject_cast<QGuiApplication *>(QCoreApplication::instance()) == nullptr);
        QVERIFY2(qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"),
                 "the test runs with a platform named");
    }

    // A widget made in such a program stops it, so a class that needs one cannot pass there.
    void aWidgetStopsTheProgram()
    {
        QProcess probe;
        probe.setProcessChannelMode(QProcess::MergedChannels);
        probe.start(QStringLiteral(PLANOR_WIDGET_PROBE), {});
        QVERIFY2(probe.waitForFinished(60000), qPrintable(probe.errorString()));
        const QByteArray log = probe.readAll();
        QCOMPARE(probe.exitStatus(), QProcess::CrashExit);
        QVERIFY2(log.contains("Cannot create a QWidget without QApplication"), log.constData());
    }
};

PLANOR_GUILESS_TEST_CLASS(TstGuiless)

#include "tst_guiless.moc"
