#pragma once

// Reading the program's small files (settings, registered connections, the installation
// key) without ever blocking: only a regular file is read. A named pipe, a device or a
// folder put in a file's place is reported as not readable instead of waiting on it, and
// a file larger than any of them can be is not read at all. A file whose content the
// program obeys is read only when no other user can have put it there.
// Writing them whole, so that a failed write (a full disk) never leaves a file shortened.

#include <QByteArray>
#include <QString>

#include <functional>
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

// NotOwn: another user owns the file or its folder, or may write in either. TooLarge: the
// file is above kLargestFile. Both carry the refusal's message.
enum class FileStatus { Ok, Missing, NotRegular, Unreadable, NotOwn, TooLarge };

struct FileContent {
    FileStatus status = FileStatus::Missing;
    QByteArray data;
    FileStamp stamp;
    QString refusal; // why it was not read, in Spanish, naming the file (NotOwn, TooLarge)
    bool ok() const { return status == FileStatus::Ok; }
};

// No file the program reads comes near this size (the query masks, the largest, hold
// about fourteen thousand tables in it); a larger one is refused before a byte is read.
constexpr qint64 kLargestFile = qint64(16) << 20;

// The whole file when it is a regular file of at most kLargestFile bytes. `followLinks`
// false refuses a symbolic link.
FileContent readRegularFile(const QString &path, bool followLinks = true);

// The same, for a file whose content the program obeys (settings, registered connections,
// query masks, column widths): read only when it is the user's own file, in a folder of
// the user's own, and nobody else may write either (ownershipRefusal). The path is
// followed one link at a time, every folder passed through checked, and the file reached
// is the one opened.
FileContent readOwnFile(const QString &path, bool followLinks = true);

// The rule of readOwnFile for a file already opened (`file` as it was found): empty when
// the file keeps it, otherwise the message that names the file and the first folder that
// breaks the rule, and says what to do. The path is resolved one link at a time, as the
// system does: every folder passed through, from the root down and through each link on
// the way, is root's or the user's and open to no other writer unless sticky; the folder
// the name lies in and the one of the file reached are the user's and open to no other
// writer at all. A link in a folder others may write in could be pointed anywhere.
QString ownershipRefusal(const QString &path, const FileStamp &file);
// The folder's part of the rule, for the folder itself at the end of its links: the
// user's own and nobody else may write in it, and every folder passed through root's or
// the user's, none open to other writers unless sticky.
QString folderRefusal(const QString &folder);

// A program the program starts (the report viewer, the registrar, a sibling program) under
// the rule of the files it obeys: the file is the user's or root's and nobody else may
// write it, and every folder on the way to it, the links followed one at a time, is root's
// or the user's and open to no other writer unless sticky (where a link is followed only
// when it is the user's or the folder owner's). Missing: no regular file there (also where
// a folder on the way breaks the rule). Refused: `refusal` names the file or the folder
// and says what to do.
enum class ProgramStatus { Ok, Missing, Refused };
struct ProgramFile {
    ProgramStatus status = ProgramStatus::Missing;
    QString file;    // Ok: the path to start, no link left in it
    QString refusal; // Refused: why it is not run, in Spanish
};
ProgramFile programToStart(const QString &path);

// Who tells the user that a file was not read (ownership or size). The start-up installs a
// box; without one the refusal is only logged. Each file and reason is told once a session;
// installing a notice starts the count again.
void setRefusedFileNotice(std::function<void(const QString &message)> notice);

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

// The program's own files are written under the rule of readOwnFile: the path followed one
// link at a time, nothing written where a folder on the way breaks the rule, and the file
// reached written itself, never through a link again.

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
