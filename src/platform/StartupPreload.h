#pragma once

// What the first window reads of the system, read beside the start's other work.

#include <thread>

namespace platform {

// The first text a process measures reads the system's whole font list (fontconfig's
// configuration and caches), and the first picture it reads looks through Qt's image-format
// plugins: together about fifteen milliseconds that the opening of the database does not
// need. This reads both on a thread of its own from its construction; a window that needs
// them before the thread is done waits under Qt's own locks. Qt's font database and its
// plugin loader are safe to use from any thread.
//
// The reading must end before the application object goes, so wait() is called on every way
// the program ends; the destructor calls it too.
class StartupPreload {
public:
    StartupPreload();
    ~StartupPreload();
    StartupPreload(const StartupPreload &) = delete;
    StartupPreload &operator=(const StartupPreload &) = delete;

    void wait();

private:
    std::thread m_thread;
};

} // namespace platform
