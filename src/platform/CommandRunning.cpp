#include "CommandRunning.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>
#include <deque>
#include <map>

namespace platform {

namespace {

std::vector<const CommandRunning *> g_running;
// DoEvents under way, nested.
int g_eventsLetRun = 0;
// Boxes shown, nested.
int g_boxes = 0;

bool windowHeld(const QWidget *window);

QWidget *widgetOf(QObject *o)
{
    while (o && !o->isWidgetType())
        o = o->parent();
    return static_cast<QWidget *>(o);
}

// A key the user typed while the program was busy, as the window system gave it.
struct HeldKey {
    QEvent::Type type = QEvent::KeyPress;
    int key = 0;
    Qt::KeyboardModifiers modifiers;
    quint32 scanCode = 0;
    quint32 virtualKey = 0;
    quint32 nativeModifiers = 0;
    QString text;
    bool autoRepeat = false;
    quint16 count = 1;
    // The window it was typed to: once that window is gone, the key is dropped.
    QPointer<QWidget> window;
    // The boxes shown when it was typed: it is handed back only once the boxes shown since
    // have closed.
    int boxes = 0;
};

// Stands between the user's input and the windows while the program is busy. Only what the
// window system (or a test acting as the user) delivers is held: what the program sends
// itself goes through. Clicks on the windows a command holds are dropped (what they aimed at
// has changed), with the release of each press dropped, so that no control sees half a
// click. Keys wait in a queue and are handed back once the program is free: no command
// running, no events being let run, no box shown that came up after them.
class InputGate : public QObject {
public:
    // Installed as the application starts: a filter installed while the application's
    // filters run for an event (inside a command) would have the one before it run twice.
    static void install()
    {
        if (!s_gate && QCoreApplication::instance()) {
            s_gate = new InputGate(QCoreApplication::instance());
            QCoreApplication::instance()->installEventFilter(s_gate);
        }
    }

    // A command, a DoEvents or a box ended: the keys waiting go back when the program is
    // next free. Later, never here: the handler that held the command has not returned yet.
    static void busyEnded()
    {
        if (s_gate)
            s_gate->scheduleReplay();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (g_running.empty() && g_eventsLetRun == 0 && m_queue.empty() && m_down.empty()
            && m_buttons == Qt::NoButton)
            return false;
        const bool user = event->spontaneous();
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            // The keys typed before the click are handled before it.
            if (user)
                replay();
            const Qt::MouseButton b = static_cast<QMouseEvent *>(event)->button();
            if (user && heldTarget(watched)) {
                m_buttons |= b;
                return true;
            }
            // A press that goes through starts a click of its own.
            if (user)
                m_buttons &= ~Qt::MouseButtons(b);
            break;
        }
        case QEvent::MouseButtonRelease: {
            const Qt::MouseButton b = static_cast<QMouseEvent *>(event)->button();
            if (user && (m_buttons & b)) {
                m_buttons &= ~Qt::MouseButtons(b);
                return true;
            }
            break;
        }
        case QEvent::ShortcutOverride:
            // A key that is to wait comes on as a press, so that it waits as one; its
            // shortcut (a command bar's function key) runs when it is handed back.
            if (keyWaits(watched)) {
                event->accept();
                return true;
            }
            break;
        case QEvent::KeyPress:
            if (user && keyWaits(watched)) {
                auto *k = static_cast<QKeyEvent *>(event);
                m_down[k->key()] = widgetOf(watched)->window();
                hold(*k, watched);
                return true;
            }
            break;
        case QEvent::KeyRelease:
            // The release of a key whose press waits waits behind it. The release of a key
            // handled before goes to that key's handler now, as it always did.
            if (user) {
                auto *k = static_cast<QKeyEvent *>(event);
                const auto d = m_down.find(k->key());
                if (d != m_down.end()) {
                    const bool windowOpen = !d->second.isNull();
                    m_down.erase(d);
                    if (windowOpen) {
                        hold(*k, watched);
                        return true;
                    }
                }
            }
            break;
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
            if (user && heldTarget(watched))
                return true;
            break;
        case QEvent::Close:
            // The close box meanwhile: the window stays, as it would behind a modal box.
            if (user && heldTarget(watched)) {
                event->ignore();
                return true;
            }
            break;
        case QEvent::Shortcut:
            // A key bound to an action of a held window (the command bar's function keys).
            if (heldTarget(watched))
                return true;
            break;
        default:
            break;
        }
        return false;
    }

private:
    explicit InputGate(QObject *parent) : QObject(parent) {}

    static bool heldTarget(QObject *watched)
    {
        const QWidget *w = widgetOf(watched);
        return w && windowHeld(w->window());
    }

    // Whether a key the user types to `watched` now waits.
    bool keyWaits(QObject *watched) const
    {
        const QWidget *w = widgetOf(watched);
        if (!w)
            return false;
        const QWidget *window = w->window();
        if (windowHeld(window))
            return true;
        // Keys typed before it are handled first, each after the one before.
        if (!m_queue.empty() && free())
            return true;
        // A read letting events run: the window's keys wait until it has ended. A dialog
        // is the running code's own (a box, the reconnect window, a progress window).
        return g_eventsLetRun > 0 && !qobject_cast<const QDialog *>(window)
            && window->windowType() != Qt::Dialog;
    }

    // Nothing under way that the keys waiting must not run inside.
    bool free() const
    {
        return !m_replaying && g_running.empty() && g_eventsLetRun == 0
            && (m_queue.empty() || g_boxes <= m_queue.front().boxes);
    }

    void hold(const QKeyEvent &k, QObject *watched)
    {
        HeldKey h;
        h.type = k.type();
        h.key = k.key();
        h.modifiers = k.modifiers();
        h.scanCode = k.nativeScanCode();
        h.virtualKey = k.nativeVirtualKey();
        h.nativeModifiers = k.nativeModifiers();
        h.text = k.text();
        h.autoRepeat = k.isAutoRepeat();
        h.count = k.count();
        h.window = widgetOf(watched)->window();
        h.boxes = g_boxes;
        m_queue.push_back(std::move(h));
        // Typed while the program is free (behind keys still waiting): handed back at once.
        replay();
    }

    void scheduleReplay()
    {
        if (m_queue.empty() || m_scheduled)
            return;
        m_scheduled = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_scheduled = false;
                replay();
            },
            Qt::QueuedConnection);
    }

    // The control a key typed now goes to, as the window system routes it.
    static QWidget *receiver(const HeldKey &k)
    {
        if (QWidget *g = QWidget::keyboardGrabber())
            return g;
        if (QWidget *p = QApplication::activePopupWidget())
            return p->focusWidget() ? p->focusWidget() : p;
        if (QWidget *f = QApplication::focusWidget())
            return f;
        // No window active (no window manager hands the activation back): the window the
        // key was typed to, while it is shown.
        if (k.window && k.window->isVisible())
            return k.window->focusWidget() ? k.window->focusWidget() : k.window.data();
        return nullptr;
    }

    // Hands the waiting keys back, one at a time, each once the handling of the one before
    // has returned. A key that starts a command or a read is handled through to its end
    // here, and the keys typed meanwhile queue behind the rest. Sent as the program's own
    // event, a press still meets the shortcuts first, as a typed one does.
    void replay()
    {
        if (!free())
            return;
        struct Replaying {
            explicit Replaying(bool &flag) : m_flag(flag) { m_flag = true; }
            ~Replaying() { m_flag = false; }
            Replaying(const Replaying &) = delete;
            Replaying &operator=(const Replaying &) = delete;
            bool &m_flag;
        } replaying(m_replaying);
        while (!m_queue.empty() && g_boxes <= m_queue.front().boxes) {
            const HeldKey k = m_queue.front();
            m_queue.pop_front();
            QWidget *to = k.window ? receiver(k) : nullptr;
            if (!to)
                continue;
            QKeyEvent e(k.type, k.key, k.modifiers, k.scanCode, k.virtualKey, k.nativeModifiers,
                        k.text, k.autoRepeat, k.count);
            QCoreApplication::sendEvent(to, &e);
        }
    }

    static inline QPointer<InputGate> s_gate;

    std::deque<HeldKey> m_queue;
    // The keys whose press waits, with the window they were typed to.
    std::map<int, QPointer<QWidget>> m_down;
    Qt::MouseButtons m_buttons = Qt::NoButton;
    bool m_replaying = false;
    bool m_scheduled = false;
};

void installInputGate()
{
    InputGate::install();
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installInputGate)

CommandRunning::CommandRunning(const QWidget *origin)
{
    if (origin && held(origin))
        return;
    m_started = true;
    if (origin)
        m_windows.emplace_back(const_cast<QWidget *>(origin->window()));
    // Every window open now: the command's window and those it opened before (the detail
    // windows are windows of their own). Windows that open later are the command's own.
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible())
                m_windows.emplace_back(w);
    g_running.push_back(this);
    InputGate::install();
}

CommandRunning::~CommandRunning()
{
    g_running.erase(std::remove(g_running.begin(), g_running.end(), this), g_running.end());
    if (m_started)
        InputGate::busyEnded();
}

bool CommandRunning::holds(const QWidget *window) const
{
    return std::any_of(m_windows.begin(), m_windows.end(),
                       [&](const QPointer<QWidget> &w) { return w && w == window; });
}

bool CommandRunning::held(const QWidget *control)
{
    return control && windowHeld(control->window());
}

EventsLetRun::EventsLetRun()
{
    ++g_eventsLetRun;
    InputGate::install();
}

EventsLetRun::~EventsLetRun()
{
    if (--g_eventsLetRun == 0)
        InputGate::busyEnded();
}

// The keys waiting when a box comes up stay waiting, and are handed back to the window once
// the command is over: the user typed them for the window, as the next steps of the work,
// and a box the command shows meanwhile (the reconnect question, a retry) does not change
// what they were typed for; given to the box they would answer it blind.
BoxShown::BoxShown()
{
    ++g_boxes;
}

BoxShown::~BoxShown()
{
    --g_boxes;
    InputGate::busyEnded();
}

namespace {

bool windowHeld(const QWidget *window)
{
    for (const CommandRunning *c : g_running)
        if (c->holds(window))
            return true;
    return false;
}

} // namespace

} // namespace platform
