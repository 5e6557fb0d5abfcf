#include "CommandRunning.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>
#include <set>

namespace platform {

namespace {

std::vector<const CommandRunning *> g_running;

bool windowHeld(const QWidget *window);

// Drops the user's input to the held windows. Only what the window system (or a test acting
// as the user) delivers is dropped: what the program sends itself goes through. The release
// of a press dropped here is dropped too, so that no control sees half a click or a key.
class InputGate : public QObject {
public:
    // Installed as the application starts: a filter installed while the application's
    // filters run for an event (inside a command) would have the one before it run twice.
    static void install()
    {
        static QPointer<InputGate> gate;
        if (!gate && QCoreApplication::instance()) {
            gate = new InputGate(QCoreApplication::instance());
            QCoreApplication::instance()->installEventFilter(gate);
        }
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (g_running.empty() && m_keys.empty() && m_buttons == Qt::NoButton)
            return false;
        const bool user = event->spontaneous();
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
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
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (user && heldTarget(watched)) {
                m_keys.insert(key);
                return true;
            }
            if (user)
                m_keys.erase(key);
            break;
        }
        case QEvent::KeyRelease:
            if (user && m_keys.erase(static_cast<QKeyEvent *>(event)->key()) > 0)
                return true;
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
        QObject *o = watched;
        while (o && !o->isWidgetType())
            o = o->parent();
        return o && windowHeld(static_cast<QWidget *>(o)->window());
    }

    std::set<int> m_keys;
    Qt::MouseButtons m_buttons = Qt::NoButton;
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
