#pragma once

#include <QString>

#include <sys/types.h>

namespace testsupport {

// Another program working on an embedded database file (tests/support/peer): started with
// plain POSIX calls, so that a forked test child may use it too.
class SqlitePeer {
public:
    // Opens the file, reads its schema and closes it, as a reader or a backup does; true
    // when the peer ended well.
    static bool read(const QString &file);

    // Starts a peer that takes the file's write lock ("hold") or locks everyone out
    // ("exclusive"), and waits until it holds the lock (see holding()).
    SqlitePeer(const char *command, const QString &file);
    // Releases the lock and waits for the peer.
    ~SqlitePeer();
    SqlitePeer(const SqlitePeer &) = delete;
    SqlitePeer &operator=(const SqlitePeer &) = delete;

    bool holding() const { return m_holding; }
    // Lets the lock go and waits for the peer to end; true when it ended well.
    bool release();

private:
    pid_t m_pid = -1;
    int m_input = -1;
    bool m_holding = false;
};

} // namespace testsupport
