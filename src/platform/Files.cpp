#include "Files.h"
#include "Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>
#include <QStringList>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

FileStamp stampOf(const struct stat &st)
{
    FileStamp s;
    s.size = qint64(st.st_size);
    s.mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    s.ctimeNs = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    s.inode = quint64(st.st_ino);
    s.mode = uint(st.st_mode & 07777);
    s.owner = uint(st.st_uid);
    return s;
}

enum class FolderFault { None, NotFolder, Foreign, OthersWrite };

FolderFault folderFault(const QString &folder)
{
    struct stat st {};
    if (::stat(QFile::encodeName(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return FolderFault::NotFolder;
    if (st.st_uid != ::geteuid())
        return FolderFault::Foreign;
    // A sticky folder (1777) still lets others put their own files in it.
    return (st.st_mode & 022) != 0 ? FolderFault::OthersWrite : FolderFault::None;
}

// A folder above the file's own, as OpenSSH's StrictModes asks of the folders above a key
// file: root's or the user's, and nobody else may write in it unless it is sticky. Whoever
// may rename a folder on the way may put a folder of their choice in its place.
FolderFault aboveFault(const QString &folder)
{
    struct stat st {};
    if (::stat(QFile::encodeName(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return FolderFault::NotFolder;
    if (st.st_uid != 0 && st.st_uid != ::geteuid())
        return FolderFault::Foreign;
    return (st.st_mode & 022) != 0 && (st.st_mode & S_ISVTX) == 0 ? FolderFault::OthersWrite
                                                                  : FolderFault::None;
}

struct ChainFault {
    FolderFault fault = FolderFault::None;
    QString folder; // the first folder from the root down that breaks the rule
};

// The folder and every folder above it, from the root down, along the path as written and
// along the one its links lead to.
ChainFault chainFault(const QString &folder)
{
    const QString written = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    QStringList paths{written};
    const QString real = QFileInfo(written).canonicalFilePath();
    if (!real.isEmpty() && real != written)
        paths << real;
    for (const QString &path : paths) {
        const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        QStringList above;
        if (!parts.isEmpty())
            above << QStringLiteral("/");
        QString at;
        for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
            at += u'/' + parts.at(i);
            above << at;
        }
        for (const QString &f : above)
            if (const FolderFault fault = aboveFault(f); fault != FolderFault::None)
                return {fault, f};
        if (const FolderFault f = folderFault(path); f != FolderFault::None)
            return {f, path};
    }
    return {};
}

QString folderMessage(FolderFault fault, const QString &file, const QString &folder)
{
    const QString notRead = QStringLiteral("El archivo %1 no se leyó: ").arg(file);
    switch (fault) {
    case FolderFault::None:
        return QString();
    case FolderFault::NotFolder:
        return notRead
            + QStringLiteral("no se pudo comprobar su carpeta %1. Revise la carpeta.").arg(folder);
    case FolderFault::Foreign:
        return notRead
            + QStringLiteral("su carpeta %1 pertenece a otro usuario, que puede cambiarlo. Use "
                             "una carpeta del programa propia (variable PLANOR_HOME) y mueva "
                             "allí el archivo.")
                  .arg(folder);
    case FolderFault::OthersWrite:
        return notRead
            + QStringLiteral("otros usuarios pueden escribir en su carpeta %1 y cambiarlo. "
                             "Quíteles ese permiso (chmod go-w %1) o mueva el archivo a una "
                             "carpeta propia.")
                  .arg(folder);
    }
    return QString();
}

QString tooLargeMessage(const QString &path, qint64 size)
{
    return QStringLiteral("El archivo %1 mide %2 bytes, más que cualquier archivo que el "
                          "programa lee (%3 MB como máximo), y no se leyó. Revíselo: si no es "
                          "el archivo del programa, bórrelo o muévalo a otra carpeta.")
        .arg(path, QString::number(size), QString::number(kLargestFile >> 20));
}

struct RefusalNotice {
    std::mutex lock;
    std::function<void(const QString &)> notice;
    QSet<QString> told; // path and message of each refusal already told
};

RefusalNotice &refusalNotice()
{
    static RefusalNotice r;
    return r;
}

// Logs and tells a refusal, once a session for each file and reason.
void tellRefusal(const QString &path, const QString &message)
{
    RefusalNotice &r = refusalNotice();
    std::function<void(const QString &)> notice;
    {
        const std::lock_guard<std::mutex> guard(r.lock);
        const QString key = path + QChar(0) + message;
        if (r.told.contains(key))
            return;
        r.told.insert(key);
        notice = r.notice;
    }
    qCWarning(lcPlatform).noquote() << "file not read:" << message;
    if (notice)
        notice(message);
}

// Up to `limit` bytes (all, up to kLargestFile, when negative) of a regular file; with
// `own` only a file that keeps the ownership rule.
FileContent readRegular(const QString &path, bool followLinks, qsizetype limit, bool own)
{
    FileContent out;
    if (path.isEmpty())
        return out;
    // Non-blocking open: opening a named pipe would otherwise wait for a writer.
    int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    if (!followLinks)
        flags |= O_NOFOLLOW;
    const int fd = ::open(QFile::encodeName(path).constData(), flags);
    if (fd < 0) {
        out.status = errno == ENOENT ? FileStatus::Missing
            : errno == ELOOP         ? FileStatus::NotRegular
                                     : FileStatus::Unreadable;
        return out;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        out.status = FileStatus::NotRegular;
        return out;
    }
    out.stamp = stampOf(st);
    const auto refuse = [&](FileStatus status, const QString &message) {
        ::close(fd);
        out.status = status;
        out.refusal = message;
        tellRefusal(path, message);
        return out;
    };
    if (own) {
        const QString refusal = ownershipRefusal(path, out.stamp);
        if (!refusal.isEmpty())
            return refuse(FileStatus::NotOwn, refusal);
    }
    // Whole files only up to the cap, also when one grows while it is read.
    const qsizetype cap = limit < 0 ? qsizetype(kLargestFile) : limit;
    if (limit < 0 && qint64(st.st_size) > kLargestFile)
        return refuse(FileStatus::TooLarge, tooLargeMessage(path, qint64(st.st_size)));
    QByteArray content;
    content.reserve(qMin(cap, qsizetype(st.st_size)));
    char buffer[65536];
    while (content.size() <= cap) {
        const size_t chunk = qMin(sizeof buffer, size_t(cap + 1 - content.size()));
        const ssize_t n = ::read(fd, buffer, chunk);
        if (n > 0) {
            content.append(buffer, n);
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            ::close(fd);
            out.status = FileStatus::Unreadable;
            return out;
        }
    }
    if (content.size() > cap) {
        if (limit >= 0) {
            content.truncate(limit);
        } else {
            return refuse(FileStatus::TooLarge, tooLargeMessage(path, qint64(content.size())));
        }
    }
    ::close(fd);
    out.status = FileStatus::Ok;
    out.data = std::move(content);
    return out;
}

} // namespace

FileContent readRegularFile(const QString &path, bool followLinks)
{
    return readRegular(path, followLinks, -1, false);
}

FileContent readOwnFile(const QString &path, bool followLinks)
{
    return readRegular(path, followLinks, -1, true);
}

FileContent readRegularFileHead(const QString &path, qsizetype bytes)
{
    return readRegular(path, true, bytes, false);
}

QString ownershipRefusal(const QString &path, const FileStamp &file)
{
    if (file.owner != ::geteuid())
        return QStringLiteral("El archivo %1 no se leyó: pertenece a otro usuario, que puede "
                              "cambiar lo que el programa hace con él. Revise su contenido y "
                              "reemplácelo por una copia suya, o muévalo fuera de la carpeta.")
            .arg(path);
    if ((file.mode & 022) != 0)
        return QStringLiteral("El archivo %1 no se leyó: otros usuarios pueden modificarlo. "
                              "Revise su contenido y quíteles ese permiso (chmod go-w %1), o "
                              "muévalo fuera de la carpeta.")
            .arg(path);
    // The folder the name lies in, and through a link the folder of the file it names:
    // whoever may write in either may put another file in its place.
    const QFileInfo info(path);
    QStringList folders{info.absolutePath()};
    const QString target = info.canonicalFilePath();
    if (!target.isEmpty() && QFileInfo(target).absolutePath() != folders.first())
        folders << QFileInfo(target).absolutePath();
    for (const QString &folder : folders) {
        const ChainFault chain = chainFault(folder);
        const QString message = folderMessage(chain.fault, path, chain.folder);
        if (!message.isEmpty())
            return message;
    }
    return QString();
}

QString folderRefusal(const QString &folder)
{
    const ChainFault chain = chainFault(folder);
    switch (chain.fault) {
    case FolderFault::None:
        return QString();
    case FolderFault::NotFolder:
        return QStringLiteral("%1 no es una carpeta.").arg(chain.folder);
    case FolderFault::Foreign:
        return QStringLiteral("La carpeta %1 pertenece a otro usuario.").arg(chain.folder);
    case FolderFault::OthersWrite:
        return QStringLiteral("Otros usuarios pueden escribir en la carpeta %1 (chmod go-w %1).")
            .arg(chain.folder);
    }
    return QString();
}

void setRefusedFileNotice(std::function<void(const QString &message)> notice)
{
    RefusalNotice &r = refusalNotice();
    const std::lock_guard<std::mutex> guard(r.lock);
    r.notice = std::move(notice);
    r.told.clear();
}

std::optional<FileStamp> regularFileStamp(const QString &path)
{
    struct stat st {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0
        || !S_ISREG(st.st_mode))
        return std::nullopt;
    return stampOf(st);
}

namespace {

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

bool writeAll(int fd, const QByteArray &content)
{
    const char *p = content.constData();
    qsizetype left = content.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

} // namespace

int renameNoReplace(const QString &from, const QString &to)
{
    const QByteArray f = QFile::encodeName(from);
    const QByteArray t = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, f.constData(), AT_FDCWD, t.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return errno;
    // A file system without that rename: a new link never replaces a name either.
    if (::link(f.constData(), t.constData()) != 0)
        return errno;
    ::unlink(f.constData());
    return 0;
}

namespace {

QString failedWrite(const QString &path, const QString &why)
{
    return QStringLiteral("No se pudo grabar el archivo ") + QFileInfo(path).fileName()
        + QStringLiteral(" (") + path + QStringLiteral("): ") + why
        + QStringLiteral(". El archivo quedó como estaba.");
}

} // namespace

FileWrite appendToFile(const QString &path, const QByteArray &content, bool followLinks, uint mode)
{
    FileWrite out;
    int flags = O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    if (!followLinks)
        flags |= O_NOFOLLOW;
    int fd;
    do {
        fd = ::open(QFile::encodeName(path).constData(), flags, mode_t(mode));
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        out.error = failedWrite(path, systemError(errno));
        return out;
    }
    struct stat st {};
    int error = 0;
    bool regular = true;
    if (::fstat(fd, &st) != 0)
        error = errno;
    else if (!S_ISREG(st.st_mode))
        regular = false;
    else if (!writeAll(fd, content) || ::fsync(fd) != 0) {
        error = errno;
        // What got written of the record goes again.
        if (::ftruncate(fd, st.st_size) != 0)
            qCWarning(lcPlatform) << path << "could not be cut back after a failed write";
    }
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (!regular) {
        out.error = failedWrite(path, QStringLiteral("no es un archivo común"));
        return out;
    }
    if (error != 0) {
        out.error = failedWrite(path, systemError(error));
        return out;
    }
    out.ok = true;
    return out;
}

FileWrite writeWholeFile(const QString &path, const QByteArray &content, bool replace, uint mode)
{
    FileWrite out;
    // A link is followed, so that it keeps naming the settings it named.
    const QFileInfo info(path);
    const QString target =
        info.isSymLink() && !info.canonicalFilePath().isEmpty() ? info.canonicalFilePath() : path;
    const auto fail = [&](const QString &why) {
        out.error = failedWrite(path, why);
        return out;
    };
    struct stat st {};
    const QByteArray name = QFile::encodeName(target);
    const bool exists = ::stat(name.constData(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode))
        return fail(QStringLiteral("en su lugar hay algo que no es un archivo común"));
    if (exists && !replace) {
        out.existed = true;
        return fail(QStringLiteral("ya existe"));
    }
    // A new name beside the file; the new file gets `mode` through the umask, as any file.
    const QByteArray folderName = QFile::encodeName(QFileInfo(target).absolutePath());
    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 16; ++attempt) {
        temporary = folderName + "/.planor-"
            + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
        fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                    mode_t(mode));
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return fail(systemError(errno));
    int error = 0;
    if ((exists && ::fchmod(fd, st.st_mode & 07777) != 0) || !writeAll(fd, content)
        || ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && replace && ::rename(temporary.constData(), name.constData()) != 0)
        error = errno;
    else if (error == 0 && !replace)
        error = renameNoReplace(QFile::decodeName(temporary), target);
    if (error != 0) {
        ::unlink(temporary.constData());
        out.existed = error == EEXIST;
        return fail(systemError(error));
    }
    // The new name on the disk too; a folder that cannot be synced costs only that.
    const int folder = ::open(folderName.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    out.ok = true;
    return out;
}

} // namespace platform
