#pragma once

#include <QPointer>
#include <QWidget>

#include <vector>

namespace platform {

// One command at a time. A command (a command-bar item clicked or its function key, a
// tool-bar button, a button that works on the database) holds one of these while it runs.
// Meanwhile the events it lets run (DoEvents, DoEventsWhenDue, a box it shows) still paint,
// move progress and answer the windows the command opens itself; but no other command of
// the windows that were open when it began starts (the same key or click again would run
// inside the first), a click on them is dropped, and the keys typed to them wait: once the
// program is free they are handed back in order, each to the control that has the focus
// then, as a busy program's input queue does.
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

// Held while code lets pending events run (DoEvents and DoEventsWhenDue hold one): the keys
// typed meanwhile to the program's windows wait as those typed during a command do, so that
// a read letting events run never has the next key handled inside the handling of the one
// before. A dialog (a box, the reconnect window, a progress window) still takes the keys
// typed to it.
class EventsLetRun {
public:
    EventsLetRun();
    ~EventsLetRun();
    EventsLetRun(const EventsLetRun &) = delete;
    EventsLetRun &operator=(const EventsLetRun &) = delete;
};

// Held while one of the program's boxes is shown (the dialog seam holds it): the keys that
// were waiting before it came up are not handed back while it is shown, so they never answer
// it; a box is answered only by what is typed while it is shown.
class BoxShown {
public:
    BoxShown();
    ~BoxShown();
    BoxShown(const BoxShown &) = delete;
    BoxShown &operator=(const BoxShown &) = delete;
};

} // namespace platform
