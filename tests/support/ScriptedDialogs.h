#pragma once

#include "platform/Dialogs.h"

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>

namespace testsupport {

// Answers message boxes, input boxes and modal windows from a script. A box that the
// script did not expect fails the running test at once and is answered Cancel.
// Installs itself on construction and restores the previous service on destruction.
class ScriptedDialogs final : public platform::DialogService {
public:
    struct Shown {
        QString kind;   // "msgbox", "input" or "modal"
        QString prompt; // the prompt text, or the window's name
        QString title;
        int buttons = 0;
    };

    ScriptedDialogs();
    ~ScriptedDialogs() override;
    ScriptedDialogs(const ScriptedDialogs &) = delete;
    ScriptedDialogs &operator=(const ScriptedDialogs &) = delete;

    // Expect a message box whose prompt contains `promptPart` (empty: any prompt), and
    // answer it with `answer` (a platform::MsgBoxResult).
    ScriptedDialogs &expectMsgBox(const QString &promptPart, int answer);
    // Expect an input box; nullopt answers Cancel.
    ScriptedDialogs &expectInput(const QString &promptPart, std::optional<QString> answer);
    // Expect a modal window with this object name; `act` may work the window's widgets
    // and returns the window's result code.
    ScriptedDialogs &expectModal(const QString &name, std::function<int(QDialog &)> act);

    // Everything shown so far, in order.
    const std::vector<Shown> &shown() const { return m_shown; }
    const Shown &last() const { return m_shown.back(); }
    // True when every scripted answer was used.
    bool allUsed() const { return m_expected.empty(); }
    int pending() const { return int(m_expected.size()); }

    // How an unexpected box is reported; the default fails the running test.
    void setFailureReporter(std::function<void(const QString &)> report)
    {
        m_report = std::move(report);
    }

    int msgBox(const QString &prompt, int buttons, const QString &title) override;
    std::optional<QString> inputBox(const QString &prompt, const QString &title,
                                    const QString &defaultText) override;
    int execModal(QDialog &dialog, const QString &name) override;

private:
    struct Expected {
        QString kind;
        QString match;
        int answer = 0;
        std::optional<QString> text;
        std::function<int(QDialog &)> act;
    };
    bool take(const QString &kind, const QString &subject, Expected &out);

    std::deque<Expected> m_expected;
    std::vector<Shown> m_shown;
    platform::DialogService *m_previous = nullptr;
    std::function<void(const QString &)> m_report;
};

} // namespace testsupport
