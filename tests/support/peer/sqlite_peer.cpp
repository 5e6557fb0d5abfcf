// Another program on an embedded database file, for the tests: what a second workstation, a
// backup or a reader does to a company file while the program has it open.
//
//   planor_sqlite_peer read FILE       opens the file, reads its schema and closes it
//   planor_sqlite_peer hold FILE       takes the write lock, writes "ready" and keeps the lock
//                                      until its input ends
//   planor_sqlite_peer exclusive FILE  as hold, in exclusive locking mode: nobody else may
//                                      even read the file meanwhile
//
// The exit status is 0 when every step worked; errors go to the standard error.

#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

int fail(sqlite3 *h, const char *what)
{
    std::fprintf(stderr, "planor_sqlite_peer: %s: %s\n", what, h ? sqlite3_errmsg(h) : "?");
    sqlite3_close(h);
    return 1;
}

bool run(sqlite3 *h, const char *sql)
{
    return sqlite3_exec(h, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Waits until the test closes our input.
void waitForEndOfInput()
{
    char buffer[64];
    while (::read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: planor_sqlite_peer read|hold|exclusive FILE\n");
        return 2;
    }
    const char *command = argv[1];
    sqlite3 *h = nullptr;
    if (sqlite3_open_v2(argv[2], &h, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return fail(h, "open");
    sqlite3_busy_timeout(h, 10000);
    if (std::strcmp(command, "read") == 0) {
        if (!run(h, "SELECT count(*) FROM sqlite_master"))
            return fail(h, "read");
    } else if (std::strcmp(command, "hold") == 0 || std::strcmp(command, "exclusive") == 0) {
        const bool exclusive = std::strcmp(command, "exclusive") == 0;
        if (exclusive && !run(h, "PRAGMA locking_mode = EXCLUSIVE"))
            return fail(h, "locking mode");
        if (!run(h, exclusive ? "BEGIN EXCLUSIVE" : "BEGIN IMMEDIATE"))
            return fail(h, "begin");
        // A write in the file itself, undone at the end.
        if (!run(h, "CREATE TABLE planor_peer (n)"))
            return fail(h, "write");
        std::printf("ready\n");
        std::fflush(stdout);
        waitForEndOfInput();
        run(h, "ROLLBACK");
    } else {
        std::fprintf(stderr, "planor_sqlite_peer: unknown command %s\n", command);
        sqlite3_close(h);
        return 2;
    }
    if (sqlite3_close(h) != SQLITE_OK)
        return fail(nullptr, "close");
    return 0;
}
