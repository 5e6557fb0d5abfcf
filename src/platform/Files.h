#pragma once

// Reading the program's small files (settings, registered connections, the installation
// key) without ever blocking: only a regular file is read. A named pipe, a device or a
// folder put in a file's place is reported as not readable instead of waiting on it.

#include <QByteArray>
#include <QString>

#include <optional>

namespace platform {

struct FileStamp {
    qint64 size = -1;
    qint64 mtimeNs = 0;
    qint64 ctimeNs = 0;
    quint64 inode = 0;
    uint mode = 0; // permission bits
    uint owner = 0;
    bool operator==(const FileStamp &) const = default;
};

enum class FileStatus { Ok, Missing, NotRegular, Unreadable };

struct FileContent {
    FileStatus status = FileStatus::Missing;
    QByteArray data;
    FileStamp stamp;
    bool ok() const { return status == FileStatus::Ok; }
};

// The whole file when it is a regular file. `followLinks` false refuses a symbolic link.
FileContent readRegularFile(const QString &path, bool followLinks = true);

// The first `bytes` bytes (fewer when the file is shorter), under the same rule.
FileContent readRegularFileHead(const QString &path, qsizetype bytes);

// What the file is now, without opening it; nothing when it is missing or not a regular file.
std::optional<FileStamp> regularFileStamp(const QString &path);

} // namespace platform
