#pragma once

// The system's font list read beside the start's other work.

#include <thread>

namespace platform {

// The first text a process measures or draws reads the system's whole font list (fontconfig's
// configuration and caches): about a dozen milliseconds, which the opening of the database
// does not need. This reads it on a thread of its own from its construction; a window that
// measures text before it is done waits under the font database's own lock. Qt's font
// database is safe to use from any thread.
//
// The reading must end before the application object goes, so wait() is called on every way
// the program ends; the destructor calls it too.
class FontListReader {
public:
    FontListReader();
    ~FontListReader();
    FontListReader(const FontListReader &) = delete;
    FontListReader &operator=(const FontListReader &) = delete;

    void wait();

private:
    std::thread m_thread;
};

} // namespace platform
