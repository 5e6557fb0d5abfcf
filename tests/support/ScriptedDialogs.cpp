/*
 * Answers the program's dialog requests from a queue of scripted expectations. The constructor
 * installs the object as the dialog service and remembers the service it replaced, and the
 * destructor puts that one back. Each of msgBox, inputBox and execModal first appends what was
 * asked for to m_shown, then hands it to take(), which consumes expectations strictly in queue
 * order. A request that does not match the front of the queue is reported and gets a cancel-like
 * answer, and the queued expectation stays in place.
 */
#include "ScriptedDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTest>

namespace testsupport {

namespace {
// The innermost installed instance; each new instance saves it as m_previous, so nested instances
// destroyed in reverse order hand the service back one level at a time.
platform::DialogService *g_current = nullptr;
}

ScriptedDialogs::ScriptedDialogs() : m_previous(g_current)
{
    g_current = this;
    platform::setDialogService(this);
}

ScriptedDialogs::~ScriptedDialogs()
{
    g_current = m_previous;
    platform::setDialogService(m_previous);
}

ScriptedDialogs &ScriptedDialogs::expectMsgBox(const QString &promptPart, int answer)
{
    m_expected.push_back({QStringLiteral("msgbox"), promptPart, answer, {}, {}});
    return *this;
}

ScriptedDialogs &ScriptedDialogs::expectInput(const QString &promptPart,
                                              std::optional<QString> answer)
{
    m_expected.push_back({QStringLiteral("input"), promptPart, 0, std::move(answer), {}});
    return *this;
}

ScriptedDialogs &ScriptedDialogs::expectModal(const QString &name,
                                              std::function<int(QDialog &)> act)
{
    m_expected.push_back({QStringLiteral("modal"), name, 0, {}, std::move(act)});
    return *this;
}

// Only the front expectation is tried. For example, with a queued msgbox "Delete", the prompt
// "Delete 3 rows?" consumes it, but an input box arriving first is reported as "Unexpected input:
// ... (script expected msgbox "Delete")" and leaves the msgbox queued.
bool ScriptedDialogs::take(const QString &kind, const QString &subject, Expected &out)
{
    if (!m_expected.empty()) {
        const Expected &next = m_expected.front();
        // Modal windows match by exact name; boxes match by substring, so an empty match accepts
        // any prompt of that kind.
        const bool matches = next.kind == kind
            && (kind == QLatin1String("modal") ? next.match == subject
                                               : subject.contains(next.match));
        if (matches) {
            out = next;
            m_expected.pop_front();
            return true;
        }
    }
    const QString expected = m_expected.empty()
        ? QStringLiteral("nothing")
        : m_expected.front().kind + QStringLiteral(" \"") + m_expected.front().match + '"';
    const QString msg =
        QStringLiteral("Unexpected %1: \"%2\" (script expected %3)").arg(kind, subject, expected);
    // After the failure is recorded, the caller still returns its cancel answer, so the code under
    // test carries on.
    if (m_report)
        m_report(msg);
    else
        QTest::qFail(msg.toUtf8().constData(), __FILE__, __LINE__);
    return false;
}

int ScriptedDialogs::msgBox(const QString &prompt, int buttons, const QString &title)
{
    m_shown.push_back({QStringLiteral("msgbox"), prompt, title, buttons});
    Expected e;
    if (!take(QStringLiteral("msgbox"), prompt, e))
        return platform::vbCancel;
    return e.answer;
}

std::optional<QString> ScriptedDialogs::inputBox(const QString &prompt, const QString &title,
                                                 const QString &)
{
    m_shown.push_back({QStringLiteral("input"), prompt, title, 0});
    Expected e;
    if (!take(QStringLiteral("input"), prompt, e))
        return std::nullopt;
    // A scripted nullopt reaches the program as a cancelled input box.
    return e.text;
}

int ScriptedDialogs::execModal(QDialog &dialog, const QString &name)
{
    m_shown.push_back({QStringLiteral("modal"), name, dialog.windowTitle(), 0});
    Expected e;
    if (!take(QStringLiteral("modal"), name, e))
        return QDialog::Rejected;
    // The active window is taken before `act` runs, because `act` may accept or close the dialog.
    const QPointer<QWidget> activa = QApplication::activeWindow();
    // A modal expectation without an action answers Rejected.
    const int respuesta = e.act ? e.act(dialog) : QDialog::Rejected;
    // The desktop gives the activation back to the window a modal window was opened over,
    // and a window's shortcuts answer only while it is active.
    if (activa && activa->isVisible() && QApplication::activeWindow() != activa) {
        activa->activateWindow();
        if (!QTest::qWaitForWindowActive(activa))
            qWarning("the window under a modal one did not become active again");
    }
    return respuesta;
}

} // namespace testsupport
