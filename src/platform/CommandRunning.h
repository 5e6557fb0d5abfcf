#pragma once

#include <QPointer>
#include <QWidget>

#include <vector>

namespace platform {

// One command at a time. A command (a command-bar item clicked or its function key, a
// tool-bar button, a button that works on the database) holds one of these while it runs.
// Meanwhile the events it lets run (DoEvents, DoEventsWhenDue, a box it shows) still paint,
// move progress and answer the windows the command opens itself; but the user's input to
// every window that was open when the command began is dropped, and no other command of
// those windows starts: the same key or click again would run inside the first.
class CommandRunning {
public:
    // `origin` is a control of the window the command belongs to.
    explicit CommandRunning(const QWidget *origin);
    ~CommandRunning();
    CommandRunning(const CommandRunning &) = delete;
    CommandRunning &operator=(const CommandRunning &) = delete;

    // False when the window is held by a command already under way: this one must not run.
    bool started() const { return m_started; }
    // The window of `control` is held by a command under way.
    static bool held(const QWidget *control);
    // `window` was open when this command began (or is its own window).
    bool holds(const QWidget *window) const;

private:
    bool m_started = false;
    std::vector<QPointer<QWidget>> m_windows;
};

} // namespace platform
