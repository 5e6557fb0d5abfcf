#include "Runtime.h"

#include "CommandRunning.h"
#include "Dialogs.h"
#include "Files.h"
#include "Log.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstdlib>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace platform {

namespace {
std::function<void()> g_endHook;
std::function<void()> g_doEventsHook;
QString g_programFolder;
QString g_exeName;
int g_eventsHeld = 0;
bool g_endHookRan = false;
int g_signalPipe[2] = {-1, -1};

// Nobody is there to answer when the program is ended from outside (its display may be
// gone): each box is logged and answered as its way out (Cancel, No, Abort, OK), so the end
// runs to its close of the databases.
class NoOneToAsk final : public DialogService {
public:
    int msgBox(const QString &prompt, int buttons, const QString &title) override
    {
        qCWarning(lcPlatform) << "box not shown at the end of the program:" << title << prompt;
        switch (buttons & 0x0F) {
        case vbOKCancel:
        case vbYesNoCancel:
        case vbRetryCancel:
            return vbCancel;
        case vbAbortRetryIgnore:
            return vbAbort;
        case vbYesNo:
            return vbNo;
        default:
            return vbOK;
        }
    }
    std::optional<QString> inputBox(const QString &prompt, const QString &title,
                                    const QString &) override
    {
        qCWarning(lcPlatform) << "input box not shown at the end of the program:" << title
                              << prompt;
        return std::nullopt;
    }
    int execModal(QDialog &, const QString &name) override
    {
        qCWarning(lcPlatform) << "window not shown at the end of the program:" << name;
        return 0;
    }
};

NoOneToAsk g_noOneToAsk;

void endFromOutside()
{
    if (g_endHookRan || !g_endHook)
        return;
    setDialogService(&g_noOneToAsk);
    RunEndProgramHook();
}

// Only what is safe in a signal handler: the event loop does the rest.
void onEndSignal(int)
{
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &byte, 1);
    errno = saved;
}

void installEndSignals()
{
    if (g_signalPipe[0] >= 0 || !QCoreApplication::instance())
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0) {
        qCWarning(lcPlatform) << "no pipe for the end signals:" << strerror(errno);
        return;
    }
    auto *notifier =
        new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier] {
        notifier->setEnabled(false);
        char byte = 0;
        [[maybe_unused]] const ssize_t n = ::read(g_signalPipe[0], &byte, 1);
        qCInfo(lcPlatform) << "ended by a signal";
        endFromOutside();
        std::exit(0);
    });
    struct sigaction action = {};
    action.sa_handler = onEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGHUP, SIGINT})
        ::sigaction(signal, &action, nullptr);
}
} // namespace

EventsHeld::EventsHeld()
{
    ++g_eventsHeld;
}

EventsHeld::~EventsHeld()
{
    --g_eventsHeld;
}

void EndProgram()
{
    try {
        RunEndProgramHook();
    } catch (const ProgramEnded &) {
        // The tests' hook throws instead of ending: the program goes on, and ends again.
        g_endHookRan = false;
        throw;
    }
    // A hook that returns (or none) still ends the process: callers rely on never
    // coming back.
    std::exit(0);
}

void setEndProgramHook(std::function<void()> hook)
{
    g_endHook = std::move(hook);
    g_endHookRan = false;
}

void RunEndProgramHook()
{
    if (g_endHookRan || !g_endHook)
        return;
    g_endHookRan = true;
    g_endHook();
}

void EndProgramOnExitAndSignals()
{
    static bool installed = false;
    if (!installed) {
        installed = true;
        std::atexit(endFromOutside);
    }
    installEndSignals();
}

void DoEvents()
{
    if (g_eventsHeld > 0)
        return;
    const EventsLetRun letRun;
    if (g_doEventsHook) {
        g_doEventsHook();
        return;
    }
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

void DoEventsWhenDue()
{
    if (g_eventsHeld > 0)
        return;
    const EventsLetRun letRun;
    if (g_doEventsHook) {
        g_doEventsHook();
        return;
    }
    if (!QCoreApplication::instance())
        return;
    // A full pass polls the window system: once per interval is enough for the eye and
    // the hand, while the events the program posted itself keep their order and timing.
    constexpr qint64 kIntervaloMs = 4;
    thread_local QElapsedTimer ultimaPasada;
    if (!ultimaPasada.isValid() || ultimaPasada.hasExpired(kIntervaloMs)) {
        QCoreApplication::processEvents();
        ultimaPasada.start();
    } else {
        QCoreApplication::sendPostedEvents();
    }
}

void setDoEventsHook(std::function<void()> hook)
{
    g_doEventsHook = std::move(hook);
}

QString ProgramFolder()
{
    QString folder = g_programFolder;
    if (folder.isEmpty())
        folder = qEnvironmentVariable("PLANOR_HOME");
    if (folder.isEmpty()) {
        folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        if (folder.isEmpty())
            folder = QDir::homePath() + QStringLiteral("/.local/share");
        folder += QStringLiteral("/planor");
    }
    folder = QDir::cleanPath(folder);
    // Made for the user alone: it holds the company's settings, logs and data.
    if (!QFileInfo::exists(folder)) {
        QDir().mkpath(QFileInfo(folder).absolutePath());
        ::mkdir(QFile::encodeName(folder).constData(), 0700);
    }
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

void setProgramFolder(const QString &folder)
{
    g_programFolder = folder;
}

QString OwnLogFolder()
{
    return OwnLogFolder(ProgramFolder());
}

QString OwnLogFolder(const QString &folder)
{
    // The rule of the files the program obeys: a log there could be planted or replaced.
    const QString refusal = folderRefusal(folder);
    if (!refusal.isEmpty()) {
        qCWarning(lcPlatform) << "the program folder" << folder
                              << "is not this user's alone: no error log is written there";
        return QString();
    }
    return folder;
}

void RestrictOwnFiles()
{
    ::umask(077);
}

QString ExeName()
{
    return g_exeName.isEmpty() ? QStringLiteral("planor") : g_exeName;
}

void setExeName(const QString &name)
{
    g_exeName = name;
}

} // namespace platform
