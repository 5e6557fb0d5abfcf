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
#include <climits>
#include <cstring>
#include <mutex>
#include <optional>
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

// PlantedLink: a link in a sticky folder others may write in, neither the user's nor the
// folder owner's.
enum class FolderFault { None, NotFolder, Foreign, OthersWrite, PlantedLink };

// The rule of the file's own folder: the user's, and nobody else may write in it.
FolderFault ownFolderFault(const struct stat &st)
{
    if (!S_ISDIR(st.st_mode))
        return FolderFault::NotFolder;
    if (st.st_uid != ::geteuid())
        return FolderFault::Foreign;
    // A sticky folder (1777) still lets others put their own files in it.
    return (st.st_mode & 022) != 0 ? FolderFault::OthersWrite : FolderFault::None;
}

// The rule of a folder passed through, as OpenSSH's StrictModes asks of the folders above
// a key file: root's or the user's, and nobody else may write in it unless it is sticky.
// Whoever may rename a folder on the way, or replace a link in it, may lead the path to a
// file of their choice.
FolderFault passedFault(const struct stat &st)
{
    if (st.st_uid != 0 && st.st_uid != ::geteuid())
        return FolderFault::Foreign;
    return (st.st_mode & 022) != 0 && (st.st_mode & S_ISVTX) == 0 ? FolderFault::OthersWrite
                                                                  : FolderFault::None;
}

// The kernel's rule for links in shared folders (Linux's protected_symlinks), applied here
// because the walk reads each link itself and the kernel never sees it followed: in a
// sticky folder that others may write in, anyone may plant a link under a name that is
// free, so a link there is followed only when it is the user's or the folder owner's.
bool plantedLink(const struct stat &folder, const struct stat &link)
{
    return (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & 022) != 0
        && link.st_uid != ::geteuid() && link.st_uid != folder.st_uid;
}

// What walking a path one name at a time found.
struct Walk {
    QString file;             // the path reached, no link left in it (also when missing)
    bool missing = false;     // the last name is not there (its folder is)
    bool unreachable = false; // a folder on the way is not there or is no folder, or a loop
    bool linkRefused = false; // the name is a link, and links were not to be followed
    FolderFault fault = FolderFault::None;
    QString folder; // the first folder that breaks the rule (the link, for PlantedLink)
};

// The kernel's own limit on the links followed in one path.
constexpr int kMostLinks = 40;

bool lstatOf(const QString &path, struct stat &st)
{
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// Resolves `path` as the kernel does, one name at a time, following each link by hand,
// and checks every folder passed through on the way (passedFault), and the folder the name
// lies in and the folder reached at the end (ownFolderFault). With `isFolder` the path
// names a folder, which is the one reached at the end. A path checked only as written and
// at its final target would let a link two steps deep lead through a folder others may
// write in, where they could point it anywhere.
class PathWalker {
public:
    // `ownFolders` false (a program to start): the folder the name lies in and the one
    // reached are held to the rule of the folders passed through, as system folders are.
    PathWalker(const QString &path, bool followLinks, bool isFolder, bool ownFolders = true)
        : m_follow(followLinks), m_isFolder(isFolder), m_nameSeen(isFolder),
          m_lastRule(ownFolders ? ownFolderFault : passedFault)
    {
        const QString absolute = path.startsWith(u'/') ? path : QDir::currentPath() + u'/' + path;
        m_rest = absolute.split(u'/', Qt::SkipEmptyParts);
    }

    Walk run()
    {
        if (!check(passedFault))
            return m_w;
        while (!m_rest.isEmpty()) {
            const Step s = name(m_rest.takeFirst());
            if (s == Step::Stop)
                return m_w;
            if (s == Step::Done)
                break;
        }
        // The folder reached: the one named, or the file's own at the end of its links.
        if (!check(m_lastRule))
            return m_w;
        if (m_isFolder)
            m_w.file = here();
        return m_w;
    }

private:
    enum class Step { Next, Done, Stop };

    // The folder reached so far, with no link in it.
    QString here() const { return m_at.isEmpty() ? QStringLiteral("/") : m_at; }

    void fail(FolderFault fault, const QString &folder)
    {
        m_w.fault = fault;
        m_w.folder = folder;
    }

    // The folder reached so far against a rule; false, with the fault kept, when broken.
    bool check(FolderFault (*rule)(const struct stat &))
    {
        if (!lstatOf(here(), m_st)) {
            fail(FolderFault::NotFolder, here());
            return false;
        }
        if (const FolderFault f = rule(m_st); f != FolderFault::None) {
            fail(f, here());
            return false;
        }
        return true;
    }

    // One name of the path.
    Step name(const QString &name)
    {
        if (name == u'.')
            return Step::Next;
        if (name == QLatin1String("..")) {
            m_at.truncate(qMax(0, m_at.lastIndexOf(u'/')));
            return Step::Next;
        }
        const bool last = m_rest.isEmpty();
        if (last && !m_nameSeen) {
            // The folder the name as written lies in: whoever may write there may put
            // another file in its place.
            m_nameSeen = true;
            if (!check(m_lastRule))
                return Step::Stop;
        }
        const QString next = m_at + u'/' + name;
        if (!lstatOf(next, m_st))
            return absent(next, last, errno);
        if (S_ISLNK(m_st.st_mode))
            return link(next, last);
        if (last && !m_isFolder) {
            m_w.file = next;
            return Step::Done;
        }
        if (!S_ISDIR(m_st.st_mode)) {
            m_w.unreachable = true;
            return Step::Stop;
        }
        if (const FolderFault f = passedFault(m_st); f != FolderFault::None) {
            fail(f, next);
            return Step::Stop;
        }
        m_at = next;
        return Step::Next;
    }

    // A name that could not be looked at.
    Step absent(const QString &next, bool last, int error)
    {
        if (error == ENOENT && last && !m_isFolder) {
            m_w.missing = true;
            m_w.file = next;
            return Step::Done;
        }
        if (error == ENOENT || error == ENOTDIR)
            m_w.unreachable = true;
        else
            fail(FolderFault::NotFolder, here());
        return Step::Stop;
    }

    // A link: what it points to takes its place in the names still to walk.
    Step link(const QString &next, bool last)
    {
        if (last && !m_follow && !m_isFolder) {
            m_w.linkRefused = true;
            return Step::Stop;
        }
        // The folder the link lies in, reached so far.
        struct stat folder {};
        if (!lstatOf(here(), folder)) {
            fail(FolderFault::NotFolder, here());
            return Step::Stop;
        }
        if (plantedLink(folder, m_st)) {
            fail(FolderFault::PlantedLink, next);
            return Step::Stop;
        }
        QByteArray target(PATH_MAX, '\0');
        const ssize_t n =
            ::readlink(QFile::encodeName(next).constData(), target.data(), size_t(target.size()));
        if (n <= 0 || n >= target.size() || ++m_links > kMostLinks) {
            m_w.unreachable = true;
            return Step::Stop;
        }
        target.truncate(n);
        const QString to = QFile::decodeName(target);
        m_rest = to.split(u'/', Qt::SkipEmptyParts) + m_rest;
        if (to.startsWith(u'/'))
            m_at.clear();
        return Step::Next;
    }

    Walk m_w;
    QStringList m_rest;
    QString m_at; // empty for the root
    bool m_follow;
    bool m_isFolder;
    bool m_nameSeen;
    FolderFault (*m_lastRule)(const struct stat &);
    int m_links = 0;
    struct stat m_st {};
};

Walk walkPath(const QString &path, bool followLinks, bool isFolder)
{
    return PathWalker(path, followLinks, isFolder).run();
}

// A link another user may have planted, named, and what to do.
QString plantedLinkReason(const QString &link)
{
    return QStringLiteral("el enlace %1 pertenece a otro usuario y está en una carpeta "
                          "compartida (%2), donde cualquiera puede poner un enlace que lleve a "
                          "otro archivo. Borre ese enlace y use el archivo por su ruta, o "
                          "reemplácelo por un enlace suyo")
        .arg(link, QFileInfo(link).path());
}

// Why a folder breaks the rule and what to do, naming it; empty when it keeps it.
QString folderReason(FolderFault fault, const QString &folder)
{
    switch (fault) {
    case FolderFault::None:
        return QString();
    case FolderFault::NotFolder:
        return QStringLiteral("no se pudo comprobar su carpeta %1. Revise la carpeta").arg(folder);
    case FolderFault::Foreign:
        return QStringLiteral("su carpeta %1 pertenece a otro usuario, que puede cambiarlo. Use "
                              "una carpeta del programa propia (variable PLANOR_HOME) y mueva "
                              "allí el archivo")
            .arg(folder);
    case FolderFault::OthersWrite:
        return QStringLiteral("otros usuarios pueden escribir en su carpeta %1 y cambiarlo. "
                              "Quíteles ese permiso (chmod go-w %1) o mueva el archivo a una "
                              "carpeta propia")
            .arg(folder);
    case FolderFault::PlantedLink:
        return plantedLinkReason(folder);
    }
    return QString();
}

QString folderMessage(FolderFault fault, const QString &file, const QString &folder)
{
    const QString reason = folderReason(fault, folder);
    return reason.isEmpty()
        ? reason
        : QStringLiteral("El archivo %1 no se leyó: ").arg(file) + reason + u'.';
}

// The file's own part of the rule: the user's, and nobody else may write it.
QString fileRefusal(const QString &path, const FileStamp &file)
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

// The file an own file's path leads to, every folder on the way checked, to be opened
// itself and never through a link again; nothing, with `out` telling why, when the path
// breaks the rule or leads nowhere.
std::optional<QString> ownFileToOpen(const QString &path, bool followLinks, FileContent &out)
{
    const Walk w = walkPath(path, followLinks, false);
    if (w.fault != FolderFault::None) {
        // A file that is not there is missing, wherever it would have been; one that is
        // another user's, or open to others, is told so first, as when its folders keep
        // the rule. Only looked at, never opened.
        struct stat any {};
        if (::stat(QFile::encodeName(path).constData(), &any) != 0) {
            if (errno == ENOENT)
                return std::nullopt;
        } else if (S_ISREG(any.st_mode)) {
            out.refusal = fileRefusal(path, stampOf(any));
        }
        if (out.refusal.isEmpty())
            out.refusal = folderMessage(w.fault, path, w.folder);
        out.status = FileStatus::NotOwn;
        tellRefusal(path, out.refusal);
        return std::nullopt;
    }
    if (w.linkRefused || w.missing || w.unreachable) {
        out.status = w.linkRefused ? FileStatus::NotRegular : FileStatus::Missing;
        return std::nullopt;
    }
    return w.file;
}

// Reads `fd` until its end or until more than `cap` bytes are read; false on a read error.
bool readUpTo(int fd, qsizetype cap, QByteArray &content)
{
    char buffer[65536];
    while (content.size() <= cap) {
        const size_t chunk = qMin(sizeof buffer, size_t(cap + 1 - content.size()));
        const ssize_t n = ::read(fd, buffer, chunk);
        if (n > 0)
            content.append(buffer, n);
        else if (n == 0)
            return true;
        else if (errno != EINTR)
            return false;
    }
    return true;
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
    QString opened = path;
    if (own) {
        const std::optional<QString> file = ownFileToOpen(path, followLinks, out);
        if (!file)
            return out;
        opened = *file;
        flags |= O_NOFOLLOW;
    }
    const int fd = ::open(QFile::encodeName(opened).constData(), flags);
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
        const QString refusal = fileRefusal(path, out.stamp);
        if (!refusal.isEmpty())
            return refuse(FileStatus::NotOwn, refusal);
    }
    // Whole files only up to the cap, also when one grows while it is read.
    const qsizetype cap = limit < 0 ? qsizetype(kLargestFile) : limit;
    if (limit < 0 && qint64(st.st_size) > kLargestFile)
        return refuse(FileStatus::TooLarge, tooLargeMessage(path, qint64(st.st_size)));
    QByteArray content;
    content.reserve(qMin(cap, qsizetype(st.st_size)));
    if (!readUpTo(fd, cap, content)) {
        ::close(fd);
        out.status = FileStatus::Unreadable;
        return out;
    }
    if (content.size() > cap) {
        if (limit < 0)
            return refuse(FileStatus::TooLarge, tooLargeMessage(path, qint64(content.size())));
        content.truncate(limit);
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
    if (const QString refusal = fileRefusal(path, file); !refusal.isEmpty())
        return refusal;
    const Walk w = walkPath(path, true, false);
    return folderMessage(w.fault, path, w.folder);
}

QString folderRefusal(const QString &folder)
{
    const Walk w = walkPath(folder, true, true);
    switch (w.fault) {
    case FolderFault::None:
        return w.unreachable ? QStringLiteral("%1 no es una carpeta.").arg(folder) : QString();
    case FolderFault::NotFolder:
        return QStringLiteral("%1 no es una carpeta.").arg(w.folder);
    case FolderFault::Foreign:
        return QStringLiteral("La carpeta %1 pertenece a otro usuario.").arg(w.folder);
    case FolderFault::OthersWrite:
        return QStringLiteral("Otros usuarios pueden escribir en la carpeta %1 (chmod go-w %1).")
            .arg(w.folder);
    case FolderFault::PlantedLink: {
        QString reason = plantedLinkReason(w.folder);
        reason[0] = reason[0].toUpper();
        return reason + u'.';
    }
    }
    return QString();
}

ProgramFile programToStart(const QString &path)
{
    ProgramFile out;
    if (path.isEmpty())
        return out;
    const Walk w = PathWalker(path, true, false, false).run();
    const auto refuse = [&](const QString &why) {
        out.status = ProgramStatus::Refused;
        out.refusal = QStringLiteral("El programa %1 no se ejecutó: %2.").arg(path, why);
        qCWarning(lcPlatform).noquote() << "program not started:" << out.refusal;
        return out;
    };
    if (w.fault != FolderFault::None) {
        // Only looked at, to tell a program that is not there from one that is refused.
        struct stat any {};
        if (::stat(QFile::encodeName(path).constData(), &any) != 0 || !S_ISREG(any.st_mode))
            return out;
        return refuse(folderReason(w.fault, w.folder));
    }
    struct stat st {};
    if (w.missing || w.unreachable || !lstatOf(w.file, st) || !S_ISREG(st.st_mode))
        return out;
    if (st.st_uid != 0 && st.st_uid != ::geteuid())
        return refuse(QStringLiteral("pertenece a otro usuario, que puede cambiar lo que hace. "
                                     "Bórrelo, o reemplácelo por una copia instalada por usted "
                                     "o por el administrador del equipo"));
    if ((st.st_mode & 022) != 0)
        return refuse(QStringLiteral("otros usuarios pueden modificarlo. Revíselo y quíteles "
                                     "ese permiso (chmod go-w %1)")
                          .arg(w.file));
    out.status = ProgramStatus::Ok;
    out.file = w.file;
    return out;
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

// Where a file the program writes on its own goes: the path followed one link at a time,
// under the rule of the files it obeys (walkPath). Empty, with `error` set, when it may
// not be written there.
QString writablePath(const QString &path, bool followLinks, FileWrite &out)
{
    const Walk w = walkPath(path, followLinks, false);
    QString why;
    if (w.fault != FolderFault::None)
        why = folderReason(w.fault, w.folder);
    else if (w.linkRefused)
        why = systemError(ELOOP);
    else if (w.unreachable)
        why = systemError(ENOENT);
    if (!why.isEmpty()) {
        out.error = failedWrite(path, why);
        return QString();
    }
    return w.file;
}

} // namespace

FileWrite appendToFile(const QString &path, const QByteArray &content, bool followLinks, uint mode)
{
    FileWrite out;
    const QString target = writablePath(path, followLinks, out);
    if (target.isEmpty())
        return out;
    // The file reached, never through a link again.
    const int flags =
        O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW;
    int fd;
    do {
        fd = ::open(QFile::encodeName(target).constData(), flags, mode_t(mode));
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
    // A link is followed, so that it keeps naming the settings it named; the file it leads
    // to is written, never through a link again.
    const QString target = writablePath(path, true, out);
    if (target.isEmpty())
        return out;
    const auto fail = [&](const QString &why) {
        out.error = failedWrite(path, why);
        return out;
    };
    struct stat st {};
    const QByteArray name = QFile::encodeName(target);
    const bool exists = ::lstat(name.constData(), &st) == 0;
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
