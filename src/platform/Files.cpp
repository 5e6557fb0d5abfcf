#include "Files.h"

#include <QFile>

#include <cerrno>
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

// Up to `limit` bytes (all when negative) of a regular file.
FileContent readRegular(const QString &path, bool followLinks, qsizetype limit)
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
    const qsizetype wanted =
        limit < 0 ? qsizetype(st.st_size) : qMin(limit, qsizetype(st.st_size));
    QByteArray content;
    content.reserve(wanted);
    char buffer[65536];
    while (limit < 0 || content.size() < limit) {
        const size_t chunk =
            limit < 0 ? sizeof buffer : qMin(sizeof buffer, size_t(limit - content.size()));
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
    ::close(fd);
    out.status = FileStatus::Ok;
    out.data = std::move(content);
    return out;
}

} // namespace

FileContent readRegularFile(const QString &path, bool followLinks)
{
    return readRegular(path, followLinks, -1);
}

FileContent readRegularFileHead(const QString &path, qsizetype bytes)
{
    return readRegular(path, true, bytes);
}

std::optional<FileStamp> regularFileStamp(const QString &path)
{
    struct stat st {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0
        || !S_ISREG(st.st_mode))
        return std::nullopt;
    return stampOf(st);
}

} // namespace platform
