#pragma once

#include <QString>
#include <functional>
#include <optional>

class QDialog;

namespace platform {

// Message-box style flags, with the values of the platform the suite was written for.
enum MsgBoxStyle : int {
    vbOKOnly = 0,
    vbOKCancel = 1,
    vbAbortRetryIgnore = 2,
    vbYesNoCancel = 3,
    vbYesNo = 4,
    vbRetryCancel = 5,
    vbCritical = 16,
    vbQuestion = 32,
    vbExclamation = 48,
    vbInformation = 64,
    vbDefaultButton1 = 0,
    vbDefaultButton2 = 256,
    vbDefaultButton3 = 512,
};

// Answers of a message box, with the platform's numbers.
enum MsgBoxResult : int {
    vbOK = 1,
    vbCancel = 2,
    vbAbort = 3,
    vbRetry = 4,
    vbIgnore = 5,
    vbYes = 6,
    vbNo = 7,
};

// The one seam through which every message box, input box and modal window passes.
// The program installs the widget implementation; tests install a scripted one, so no
// test can block on a window.
class DialogService {
public:
    virtual ~DialogService() = default;

    // Returns one of MsgBoxResult. An empty title means the program's title.
    virtual int msgBox(const QString &prompt, int buttons, const QString &title) = 0;

    // Returns the typed text, or nothing when the user cancelled.
    virtual std::optional<QString> inputBox(const QString &prompt, const QString &title,
                                            const QString &defaultText) = 0;

    // Shows a modal window and returns its result code. `name` identifies the window
    // (its object name) so that a script can answer it.
    virtual int execModal(QDialog &dialog, const QString &name) = 0;
};

DialogService &dialogs();
// Installs a service (not owned); nullptr goes back to the widget implementation.
void setDialogService(DialogService *service);

// Convenience forms with the platform's defaults.
int MsgBox(const QString &prompt, int buttons = vbOKOnly, const QString &title = QString());
std::optional<QString> InputBox(const QString &prompt, const QString &title = QString(),
                                const QString &defaultText = QString());
int ExecModal(QDialog &dialog);

// The title a box gets when none is given.
QString programTitle();

// The caption of an answer's button as a box shows it ("Omitir" for vbIgnore), without its
// mnemonic mark; empty for a code no button answers.
QString ButtonCaption(int answer);

} // namespace platform
