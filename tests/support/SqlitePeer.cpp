/*
 * Runs the peer program named by PLANOR_SQLITE_PEER as a child process, with its stdin and stdout
 * on pipes. read() starts a "read" peer, closes both pipe ends at once and reports whether the
 * child exited with status 0. The constructor starts a lock-taking peer and keeps only the child's
 * input pipe open. It counts the lock as held once the child writes "ready\n". release() closes
 * that pipe and reaps the child, which is the only signal this code sends before waiting.
 */
#include "SqlitePeer.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace testsupport {

namespace {

// Starts the peer with its input and output on pipes; -1 when it could not start.
pid_t spawnPeer(const char *command, const QString &file, int &input, int &output)
{
    int in[2], out[2];
    // O_CLOEXEC keeps the parent's pipe ends out of the child; the dup2 copies onto stdin and
    // stdout do not carry the flag, so they survive the exec.
    if (::pipe2(in, O_CLOEXEC) != 0)
        return -1;
    if (::pipe2(out, O_CLOEXEC) != 0) {
        ::close(in[0]);
        ::close(in[1]);
        return -1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    const QByteArray program(PLANOR_SQLITE_PEER);
    const QByteArray path = QFile::encodeName(file);
    char *argv[] = {const_cast<char *>(program.constData()), const_cast<char *>(command),
                    const_cast<char *>(path.constData()), nullptr};
    pid_t pid = -1;
    // On failure the pipe ends are still closed and handed back, so callers close `input` and
    // `output` whatever the pid.
    if (::posix_spawn(&pid, program.constData(), &actions, nullptr, argv, environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    input = in[1];
    output = out[0];
    return pid;
}

bool endedWell(pid_t pid)
{
    int status = 0;
    pid_t r;
    do {
        // Retries waits that a signal interrupted.
        r = ::waitpid(pid, &status, 0);
    } while (r < 0 && errno == EINTR);
    // A child killed by a signal, or one exiting with any nonzero status, counts as not ending
    // well.
    return r == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

bool SqlitePeer::read(const QString &file)
{
    int input = -1, output = -1;
    const pid_t pid = spawnPeer("read", file, input, output);
    ::close(input);
    ::close(output);
    return pid > 0 && endedWell(pid);
}

SqlitePeer::SqlitePeer(const char *command, const QString &file)
{
    int output = -1;
    m_pid = spawnPeer(command, file, m_input, output);
    if (m_pid > 0) {
        char line[16] = {};
        qsizetype got = 0;
        // Reads exactly six bytes, looping over short reads. If the peer dies before writing, read
        // returns 0, `got` stays below 6 and holding() is false.
        while (got < 6) {
            const ssize_t n = ::read(output, line + got, size_t(6 - got));
            if (n > 0)
                got += n;
            else if (n == 0 || errno != EINTR)
                break;
        }
        m_holding = got == 6 && qstrncmp(line, "ready\n", 6) == 0;
    }
    ::close(output);
}

SqlitePeer::~SqlitePeer()
{
    release();
}

bool SqlitePeer::release()
{
    // Repeated calls are harmless: after the first, m_pid is -1 and the result is false.
    if (m_input >= 0) {
        ::close(m_input);
        m_input = -1;
    }
    if (m_pid <= 0)
        return false;
    const bool ok = endedWell(m_pid);
    m_pid = -1;
    m_holding = false;
    return ok;
}

} // namespace testsupport
