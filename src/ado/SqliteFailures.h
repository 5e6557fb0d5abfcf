#pragma once

// What SQLite's failures mean to the caller: SQL Server's numbers and wording, and the
// files found damaged this session. Not for use outside src/ado.

#include "ado/AdoInternal.h"

#include <atomic>
#include <memory>

struct sqlite3;

namespace ado::detail {

// What the process knows of a database file, shared by every connection on it: once the
// file is found damaged nothing more is written to it this session.
struct FileState {
    std::atomic<bool> damaged{false};
    std::atomic<bool> checked{false}; // the check at the first open ran
};

std::shared_ptr<FileState> stateOfFile(const QString &file);

// The database and file behind an open connection, for the failures read off its handle.
void noteOpenFile(sqlite3 *h, const QString &database, const QString &file,
                  std::shared_ptr<FileState> state);
void forgetOpenFile(sqlite3 *h);

// A failure of the registered functions' wording with the server's number; the generic
// syntax error (102) for any other message.
Failure runtimeFailure(const QString &msg);
// A text the translation refused before anything ran, with the server's number: a missing
// object as SQL Server tells one (42S02), anything else as a syntax error.
Failure refusedText(long number, const QString &message);
// The file is damaged: nothing more is written to it this session, and the user is told.
Failure damagedFailure(const QString &database, const QString &file, const QString &detail);
// The last call on `h`, which gave `rc`, failed for want of room on the disk.
bool diskFull(sqlite3 *h, int rc);
// The failure of the last call on `h` that gave `rc`.
Failure mapError(sqlite3 *h, int rc);

} // namespace ado::detail
