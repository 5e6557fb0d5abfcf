#pragma once

#include <QStringList>

namespace testsupport {

// A full disk under chosen databases: while one of these lives, every write to the files of
// the databases it names (the database, its log and its index of the log) fails as the
// engine fails on a full disk, and nothing else changes. The engine's files are reached
// through a layer of the test's own, put in place at the first use; build one before the
// connections it must reach are opened.
class DiscoLleno {
public:
    DiscoLleno();
    ~DiscoLleno();
    DiscoLleno(const DiscoLleno &) = delete;
    DiscoLleno &operator=(const DiscoLleno &) = delete;

    // From now on the disk of these databases (names as the program gives them) is full.
    void llena(const QStringList &bases);
    // From now on the files of these databases, as they are opened, may not be written by
    // this user (as a file of mode 0444 for anyone but root): the engine opens them for
    // reading only.
    void soloLectura(const QStringList &bases);
    // The disk has room again, and every file may be written.
    void libera();
    // Writes refused since the disk was filled.
    int rechazadas() const;
};

} // namespace testsupport
