#include "ado/EmbeddedStore.h"
#include "ado/Log.h"

#include "ado/Ado.h"
#include "platform/Files.h"
#include "platform/Runtime.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <fcntl.h>
#include <unistd.h>

namespace ado {

namespace {

QString &folderOverride()
{
    static QString f;
    return f;
}

} // namespace

bool EmbeddedStore::isEmbeddedServer(const QString &server)
{
    return server.trimmed().compare(serverName(), Qt::CaseInsensitive) == 0;
}

QString EmbeddedStore::folder()
{
    QString f = folderOverride();
    if (f.isEmpty())
        f = qEnvironmentVariable("PLANOR_DATA");
    if (f.isEmpty())
        f = platform::ProgramFolder() + "datos/";
    f = QDir::fromNativeSeparators(f);
    if (!f.endsWith('/'))
        f += '/';
    QDir().mkpath(f);
    return f;
}

void EmbeddedStore::setFolder(const QString &folder)
{
    folderOverride() = folder;
}

bool EmbeddedStore::isValidName(const QString &name)
{
    // Letters and digits of any script, "_", blank, "$", "@", "#", "." and "-": nothing
    // that names another folder. Checked by hand rather than by a pattern, since compiling
    // one at every start of the program cost it more than the rest of the file's open.
    const QString n = name.trimmed();
    if (n.isEmpty() || n.size() > 128 || n.startsWith('.'))
        return false;
    // The signs compared as whole code points: a character beyond the BMP cut to 16 bits
    // would pass for one of them.
    constexpr std::u32string_view kSigns = U"_ $@#.-";
    for (const char32_t c : n.toUcs4())
        if (!QChar::isLetterOrNumber(c) && kSigns.find(c) == std::u32string_view::npos)
            return false;
    return true;
}

QString EmbeddedStore::fileOf(const QString &name)
{
    if (!isValidName(name))
        return QString();
    return folder() + name.trimmed().toUpper() + ".sqlite";
}

bool EmbeddedStore::databaseExists(const QString &name)
{
    const QString f = fileOf(name);
    return !f.isEmpty() && QFile::exists(f);
}

QStringList EmbeddedStore::splitBatches(const QString &script)
{
    static const QRegularExpression go(QStringLiteral("^\\s*GO\\s*;?\\s*$"),
                                       QRegularExpression::CaseInsensitiveOption);
    QStringList batches;
    QString current;
    const QStringList lines = QString(script).replace("\r\n", "\n").split('\n');
    for (const QString &line : lines) {
        if (go.match(line).hasMatch()) {
            if (!current.trimmed().isEmpty())
                batches << current;
            current.clear();
        } else {
            current += line + '\n';
        }
    }
    if (!current.trimmed().isEmpty())
        batches << current;
    return batches;
}

namespace {

[[noreturn]] void alreadyExists(const QString &name)
{
    throw platform::VbError(adErrSyntax,
                            QString("Database '%1' already exists. Choose a "
                                    "different database name.")
                                .arg(name));
}

// A database name of this process's own to build under: no other process, and no other
// call of this one, uses it.
QString buildingName()
{
    static QAtomicInt serial;
    return QStringLiteral("CREANDO-") + QString::number(QCoreApplication::applicationPid())
        + QLatin1Char('-') + QString::number(serial.fetchAndAddRelaxed(1) + 1) + QLatin1Char('-')
        + QString::number(QRandomGenerator::global()->generate(), 16);
}

// The files of a database this process built (and nobody else has open).
void removeBuiltFiles(const QString &file)
{
    for (const char *suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(file + QLatin1String(suffix));
}

// Waits until the file (or folder) is on the disk; false when it cannot be made sure of.
bool syncToDisk(const QString &path, bool folder)
{
    const int fd = ::open(QFile::encodeName(path).constData(),
                          (folder ? O_RDONLY | O_DIRECTORY : O_RDWR) | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    return ::close(fd) == 0 && synced;
}

// Puts a database built under a name of our own in place under `name`. The log was folded
// into the file when its last connection closed; the file is on the disk before it gets
// its name, and the name is on the disk before this returns.
void putInPlace(const QString &built, const QString &name)
{
    const QString file = EmbeddedStore::fileOf(built);
    if (QFile::exists(file + QLatin1String("-wal")) || !syncToDisk(file, false)) {
        removeBuiltFiles(file);
        throw platform::VbError(adErrProviderFailed,
                                QString("Cannot create database \"%1\": the new file could not "
                                        "be written to the disk.")
                                    .arg(name));
    }
    const int why = platform::renameNoReplace(file, EmbeddedStore::fileOf(name));
    if (why != 0) {
        removeBuiltFiles(file);
        if (why == EEXIST)
            alreadyExists(name);
        throw platform::VbError(adErrProviderFailed,
                                QString("Cannot create database \"%1\": %2")
                                    .arg(name, QString::fromLocal8Bit(std::strerror(why))));
    }
    if (!syncToDisk(EmbeddedStore::folder(), true))
        qCWarning(lcAdo) << "the data folder could not be synced after creating" << name;
}

// Checks that a new database may take the name.
void checkNewName(const QString &name)
{
    const QString file = EmbeddedStore::fileOf(name);
    if (file.isEmpty())
        throw platform::VbError(adErrProviderFailed,
                                QString("Invalid database name \"%1\".").arg(name));
    if (QFile::exists(file))
        alreadyExists(name);
}

// A new, empty database file in the log mode every connection uses; the mode writes the
// file's header, so the file is a database from the start (opening refuses an empty file).
void createEmptyFile(const QString &name)
{
    const QString file = EmbeddedStore::fileOf(name);
    sqlite3 *h = nullptr;
    const QByteArray path = file.toUtf8();
    int rc =
        sqlite3_open_v2(path.constData(), &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // A new file holds the present stored forms: nothing to convert when it is opened.
    const QByteArray pragmas = "PRAGMA journal_mode = WAL; PRAGMA user_version = "
        + QByteArray::number(EmbeddedStore::kStoredFormsVersion);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(h, pragmas.constData(), nullptr, nullptr, nullptr);
    const QString why = QString::fromUtf8(h ? sqlite3_errmsg(h) : sqlite3_errstr(rc));
    sqlite3_close(h);
    if (rc != SQLITE_OK) {
        removeBuiltFiles(file);
        throw platform::VbError(adErrProviderFailed,
                                QString("Cannot create database \"%1\": %2").arg(name, why));
    }
}

} // namespace

void EmbeddedStore::createDatabase(const QString &name, const QStringList &scriptTexts,
                                   const std::function<void(const QString &file)> &fill)
{
    checkNewName(name);
    const QString built = buildingName();
    createEmptyFile(built);
    try {
        Connection cn;
        cn.Open(connectionString(built));
        // One transaction for the whole build: far faster, and all or nothing.
        cn.Execute("BEGIN TRANSACTION");
        for (const QString &script : scriptTexts)
            for (const QString &batch : splitBatches(script))
                cn.Execute(batch);
        cn.Execute("COMMIT TRANSACTION");
        cn.Close();
        if (fill)
            fill(fileOf(built));
    } catch (...) {
        // A half-built database is no database: it goes, and the failure goes on up to the
        // caller, who reports it.
        removeBuiltFiles(fileOf(built));
        throw;
    }
    putInPlace(built, name);
}

void EmbeddedStore::copyDatabase(const QString &from, const QString &to)
{
    if (!databaseExists(from))
        throw platform::VbError(adErrProviderFailed,
                                QString("Cannot open database \"%1\" to copy it.").arg(from));
    checkNewName(to);
    const QString built = buildingName();
    sqlite3 *source = nullptr;
    sqlite3 *target = nullptr;
    int rc =
        sqlite3_open_v2(fileOf(from).toUtf8().constData(), &source, SQLITE_OPEN_READONLY, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_open_v2(fileOf(built).toUtf8().constData(), &target,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(source, 30000);
        // One step: the copy is the source as one read transaction saw it.
        sqlite3_backup *backup = sqlite3_backup_init(target, "main", source, "main");
        rc = backup ? sqlite3_backup_step(backup, -1) : sqlite3_errcode(target);
        if (rc == SQLITE_DONE)
            rc = SQLITE_OK;
        if (backup && sqlite3_backup_finish(backup) != SQLITE_OK && rc == SQLITE_OK)
            rc = sqlite3_errcode(target);
    }
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(target, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
    const QString why = QString::fromUtf8(sqlite3_errstr(rc));
    sqlite3_close(source);
    sqlite3_close(target);
    if (rc != SQLITE_OK) {
        removeBuiltFiles(fileOf(built));
        throw platform::VbError(adErrProviderFailed,
                                QString("Cannot copy database \"%1\": %2").arg(from, why));
    }
    putInPlace(built, to);
}

void EmbeddedStore::dropDatabase(const QString &name)
{
    const QString file = fileOf(name);
    if (file.isEmpty())
        return;
    for (const char *suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(file + suffix);
}

namespace {

EmbeddedStore::BusyPrompt &busyPromptHolder()
{
    static EmbeddedStore::BusyPrompt prompt;
    return prompt;
}

EmbeddedStore::DamagedNotice &damagedNoticeHolder()
{
    static EmbeddedStore::DamagedNotice notice;
    return notice;
}

int g_closingAll = 0;

EmbeddedStore::LogKeptNotice &logKeptNoticeHolder()
{
    static EmbeddedStore::LogKeptNotice notice;
    return notice;
}

} // namespace

void EmbeddedStore::setBusyPrompt(BusyPrompt prompt)
{
    busyPromptHolder() = std::move(prompt);
}

const EmbeddedStore::BusyPrompt &EmbeddedStore::busyPrompt()
{
    return busyPromptHolder();
}

void EmbeddedStore::setDamagedNotice(DamagedNotice notice)
{
    damagedNoticeHolder() = std::move(notice);
}

const EmbeddedStore::DamagedNotice &EmbeddedStore::damagedNotice()
{
    return damagedNoticeHolder();
}

void EmbeddedStore::tellDamaged(const QString &database, const QString &file)
{
    static QSet<QString> told;
    qCCritical(lcAdo) << "database file damaged:" << file;
    if (told.contains(file) || !damagedNoticeHolder())
        return;
    told.insert(file);
    damagedNoticeHolder()(database, file);
}

void EmbeddedStore::setLogKeptNotice(LogKeptNotice notice)
{
    logKeptNoticeHolder() = std::move(notice);
}

void EmbeddedStore::tellLogKept(const QString &database, const QString &file)
{
    static QSet<QString> told;
    qCCritical(lcAdo) << "disk full: the saves of" << file << "stay in its side log";
    if (g_closingAll == 0 || told.contains(file) || !logKeptNoticeHolder())
        return;
    told.insert(file);
    logKeptNoticeHolder()(database, file);
}

EmbeddedStore::ClosingAll::ClosingAll()
{
    ++g_closingAll;
}

EmbeddedStore::ClosingAll::~ClosingAll()
{
    --g_closingAll;
}

QString EmbeddedStore::connectionString(const QString &database)
{
    return "PROVIDER=SQLOLEDB;Server=" + serverName() + ";Database =" + database
        + ";UId=;Pwd=;Connect Timeout=5;";
}

} // namespace ado
