#include "Runtime.h"

#include "CommandRunning.h"
#include "Files.h"
#include "Log.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

namespace platform {

namespace {
std::function<void()> g_endHook;
std::function<void()> g_doEventsHook;
QString g_programFolder;
QString g_exeName;
int g_eventsHeld = 0;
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
    if (g_endHook)
        g_endHook();
    // A hook that returns (or none) still ends the process: callers rely on never
    // coming back.
    std::exit(0);
}

void setEndProgramHook(std::function<void()> hook)
{
    g_endHook = std::move(hook);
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
