#include "TestRegistry.h"

#include <QTest>
#ifdef PLANOR_TEST_GUILESS
#include <QCoreApplication>
#else
#include "platform/LimiteTecleo.h"
#include "platform/Runtime.h"

#include <QApplication>
#include <exception>
#include <utility>
#endif

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace testsupport {

static std::map<std::string, TestFactory> &registry()
{
    static std::map<std::string, TestFactory> r;
    return r;
}

int registerTestClass(const char *name, TestFactory factory)
{
    registry()[name] = std::move(factory);
    return 0;
}

} // namespace testsupport

namespace {

#ifndef PLANOR_TEST_GUILESS
// Tests see the end of the program as platform::ProgramEnded thrown by the end hook. Debian's
// Qt GUI libraries are built without exception clean-ups, so an exception unwinding through
// their frames skips the destructors of Qt's locals and what they referenced leaks. A key of a
// window's actions is the case to avoid: QTest hands the key press to Qt's shortcut map, whose
// frames sit between the test and the action. An end raised under the shortcut event is
// therefore held where Qt handed that event to us, Qt finishes its dispatch normally, and the
// end is raised at the next event the test sends (the key's release, for a click), before it
// is delivered, so the program sees nothing after its end.
class TestApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (m_depth == 0 && m_heldEnd)
            std::rethrow_exception(std::exchange(m_heldEnd, nullptr));
        ++m_depth;
        bool handled = true;
        try {
            handled = QApplication::notify(receiver, event);
        } catch (const platform::ProgramEnded &) {
            if (event->type() != QEvent::Shortcut) {
                --m_depth;
                throw;
            }
            m_heldEnd = std::current_exception();
        }
        --m_depth;
        return handled;
    }

private:
    int m_depth = 0;
    std::exception_ptr m_heldEnd;
};

QtMessageHandler testLogHandler = nullptr;

// The headless platform cannot raise, size-hint or grab a window and says so on every window
// the program shows; that is the platform's limit, not the program's fault, so it is dropped
// here and every other message reaches the test log.
void dropHeadlessPlatformNotices(QtMsgType type, const QMessageLogContext &context,
                                 const QString &message)
{
    if (type == QtWarningMsg && message.startsWith(QLatin1String("This plugin does not support ")))
        return;
    testLogHandler(type, context, message);
}
#endif

int runClass(QObject *test, const QStringList &args)
{
    std::vector<QByteArray> bytes;
    for (const QString &arg : args)
        bytes.push_back(arg.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    // qExec in its three steps, so the filter sits in front of the test log it installs.
    QTest::qInit(test, int(bytes.size()), argv.data());
#ifndef PLANOR_TEST_GUILESS
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        testLogHandler = qInstallMessageHandler(dropHeadlessPlatformNotices);
#endif
    const int failures = QTest::qRun();
#ifndef PLANOR_TEST_GUILESS
    if (testLogHandler)
        qInstallMessageHandler(testLogHandler);
    testLogHandler = nullptr;
#endif
    QTest::qCleanup();
    return failures;
}

} // namespace

// Runs every registered class; the first argument may name one class to run alone.
// --list-classes prints the registered classes, one a line, for CTest to add one test each.
// Built twice: the program of the window tests makes a QApplication on the headless platform;
// the program of the classes registered with PLANOR_GUILESS_TEST_CLASS makes a QCoreApplication
// only, so no platform is loaded and any widget, pixmap or font they made would abort the run.
int main(int argc, char **argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--list-classes") == 0) {
        for (const auto &entry : testsupport::registry())
            std::printf("%s\n", entry.first.c_str());
        return 0;
    }
#ifdef PLANOR_TEST_GUILESS
    QCoreApplication app(argc, argv);
#else
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TestApplication app(argc, argv);
    // The program's version and one-line boxes, as its start sets them.
    QApplication::setApplicationVersion(QStringLiteral(PLANOR_VERSION));
    platform::InstallOneLineBoxes();
#endif
    QStringList args = app.arguments();
    QString only;
    if (args.size() > 1 && !args.at(1).startsWith('-')) {
        only = args.at(1);
        args.removeAt(1);
    }
    int failures = 0;
    bool ran = false;
    for (auto &[name, make] : testsupport::registry()) {
        if (!only.isEmpty() && only != QString::fromStdString(name))
            continue;
        auto test = make();
        failures += runClass(test.get(), args);
        ran = true;
    }
    if (!ran) {
        std::fprintf(stderr, "no test class named %s\n", qPrintable(only));
        return 1;
    }
    return failures == 0 ? 0 : 1;
}
