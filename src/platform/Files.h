#pragma once

// Reading the program's small files (settings, registered connections, the installation
// key) without ever blocking: only a regular file is read. A named pipe, a device or a
// folder put in a file's place is reported as not readable instead of waiting on it.
// Writing them whole, so that a failed write (a full disk) never leaves a file shortened.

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

// Renames `from` to `to` unless `to` exists: 0, or the error number (EEXIST when it does).
int renameNoReplace(const QString &from, const QString &to);

struct FileWrite {
    bool ok = false;
    bool existed = false; // not written: the file was there and was not to be replaced
    QString error;        // why it failed, in Spanish, naming the file
};

// Writes the file whole: the contents go to a new file beside it, every write and the sync
// to the disk checked, and only then does it take the file's name (a link is followed to
// the file it names). On any failure the file is left as it was. `replace` false never
// takes the place of a file that is there (another program made it first: `existed`).
// A file in that place that is not a regular file is never written over. A new file gets
// `mode` (masked by the umask), a replaced one keeps its own permissions.
FileWrite writeWholeFile(const QString &path, const QByteArray &content, bool replace = true,
                         uint mode = 0666);

// Adds `content` at the end of the file, made with `mode` (masked by the umask) when it is
// missing. A write that fails half-way is taken back, so the file never ends in part of a
// record. `followLinks` false refuses a symbolic link in the file's place.
FileWrite appendToFile(const QString &path, const QByteArray &content, bool followLinks = true,
                       uint mode = 0666);

} // namespace platform
