#include "Dialogs.h"

#include "CommandRunning.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QWindow>
#include <QRegularExpression>
#include <QScreen>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

struct ButtonSpec {
    QMessageBox::StandardButton button;
    int answer;
};

// The captions a Spanish-speaking user sees on the platform's boxes, whatever the
// translations installed on the machine; "Sí" and "No" answer to S and N, with or without
// Alt, as that platform's boxes do.
QString captionFor(int answer)
{
    switch (answer) {
    case vbOK:
        return QStringLiteral("Aceptar");
    case vbCancel:
        return QStringLiteral("Cancelar");
    case vbAbort:
        return QStringLiteral("Anular");
    case vbRetry:
        return QStringLiteral("Reintentar");
    case vbIgnore:
        return QStringLiteral("Omitir");
    case vbYes:
        return QStringLiteral("&Sí");
    case vbNo:
        return QStringLiteral("&No");
    default:
        return QString();
    }
}

std::vector<ButtonSpec> buttonsFor(int style)
{
    switch (style & 0x7) {
    case vbOKCancel:
        return {{QMessageBox::Ok, vbOK}, {QMessageBox::Cancel, vbCancel}};
    case vbAbortRetryIgnore:
        return {{QMessageBox::Abort, vbAbort},
                {QMessageBox::Retry, vbRetry},
                {QMessageBox::Ignore, vbIgnore}};
    case vbYesNoCancel:
        return {
            {QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}, {QMessageBox::Cancel, vbCancel}};
    case vbYesNo:
        return {{QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}};
    case vbRetryCancel:
        return {{QMessageBox::Retry, vbRetry}, {QMessageBox::Cancel, vbCancel}};
    default:
        return {{QMessageBox::Ok, vbOK}};
    }
}

QMessageBox::Icon iconFor(int style)
{
    switch (style & 0x70) {
    case vbCritical:
        return QMessageBox::Critical;
    case vbQuestion:
        return QMessageBox::Question;
    case vbExclamation:
        return QMessageBox::Warning;
    case vbInformation:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

// A box as the platform shows it: a fixed dialog (a close button, no minimise or maximise)
// at least as wide as its title, which a window manager would otherwise cut ("Aviso a...").
void fitAsPlatformBox(QDialog &box)
{
    box.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                       | Qt::WindowCloseButtonHint);
    // The title bar's own buttons and icon take about this much beside the text.
    constexpr int kTitleBarRoom = 140;
    const int wanted =
        QFontMetrics(box.font()).horizontalAdvance(box.windowTitle()) + kTitleBarRoom;
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout())) {
        // QMessageBox fixes its own size from its layout: a spacer is what widens it.
        grid->addItem(new QSpacerItem(wanted, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    } else {
        box.setMinimumWidth(wanted);
    }
}

// A box stands over the active window without being its child: a child gets its window's
// style sheet, and the About window's white text on dark blue made a box's text white on
// the box's own light grey. As the window's transient, it still opens centred over it and
// stays above it.
void standOver(QDialog &box, QWidget *window)
{
    box.setWindowModality(Qt::ApplicationModal);
    if (!window)
        return;
    box.winId();
    if (QWindow *over = window->window()->windowHandle(); over && box.windowHandle())
        box.windowHandle()->setTransientParent(over);
}

// The platform's box is as wide as its longest line and breaks a text where the program
// ends a line; Qt's wraps every line past half the screen (400 pixels on an 800 one), which
// cut the lines a message lays out into ragged pieces. Lines wider than three quarters of
// the screen still wrap, so the box stays on it.
void keepLinesWhole(QMessageBox &box)
{
    auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
    const bool rich = box.textFormat() == Qt::RichText
        || (box.textFormat() == Qt::AutoText && Qt::mightBeRichText(box.text()));
    if (!label || rich)
        return;
    const QFontMetricsF fm(label->font());
    qreal longest = 0;
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    for (const QString &line : box.text().split(lineEnd)) {
        QString shown = line;
        while (!shown.isEmpty() && shown.back().isSpace())
            shown.chop(1); // a wrapped line lets its trailing blanks pass the edge
        longest = std::max(longest, fm.horizontalAdvance(shown));
    }
    const QScreen *screen = box.screen();
    const int limit = (screen ? screen->availableGeometry().width() : 800) * 3 / 4;
    const int room =
        int(std::ceil(longest)) + 2 * label->margin() + std::max(0, label->indent()) + 2;
    label->setMinimumWidth(std::min(room, limit));
}

class WidgetDialogs final : public DialogService {
public:
    int msgBox(const QString &prompt, int buttons, const QString &title) override
    {
        QMessageBox box(iconFor(buttons), title.isEmpty() ? programTitle() : title, prompt,
                        QMessageBox::NoButton);
        standOver(box, QApplication::activeWindow());
        const auto specs = buttonsFor(buttons);
        const int defaultIndex = (buttons & 0x300) >> 8;
        for (size_t i = 0; i < specs.size(); ++i) {
            QPushButton *b = box.addButton(specs[i].button);
            b->setText(captionFor(specs[i].answer));
            if (int(i) == defaultIndex)
                box.setDefaultButton(b);
        }
        fitAsPlatformBox(box);
        keepLinesWhole(box);
        box.exec();
        const auto clicked = box.standardButton(box.clickedButton());
        for (const auto &s : specs)
            if (s.button == clicked)
                return s.answer;
        // Closed with Esc or the window's close button: the platform answers Cancel when
        // there is one, otherwise the only button.
        for (const auto &s : specs)
            if (s.answer == vbCancel)
                return vbCancel;
        return specs.size() == 1 ? specs.front().answer : vbCancel;
    }

    std::optional<QString> inputBox(const QString &prompt, const QString &title,
                                    const QString &defaultText) override
    {
        QInputDialog dialog;
        standOver(dialog, QApplication::activeWindow());
        dialog.setWindowTitle(title.isEmpty() ? programTitle() : title);
        dialog.setLabelText(prompt);
        dialog.setTextValue(defaultText);
        dialog.setOkButtonText(captionFor(vbOK));
        dialog.setCancelButtonText(captionFor(vbCancel));
        fitAsPlatformBox(dialog);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.textValue();
    }

    int execModal(QDialog &dialog, const QString &) override { return dialog.exec(); }
};

WidgetDialogs g_widgetDialogs;
DialogService *g_service = nullptr;

// Where no window manager hands the activation back, the window that was active before a
// box is left inactive once the box closes: typing still reaches its focused box, but its
// shortcuts (the command bar's keys) are dead. The window is activated again when nothing
// else took the activation meanwhile.
class ActivationReturn {
public:
    ActivationReturn() : m_before(QApplication::activeWindow()) {}
    ~ActivationReturn()
    {
        if (m_before && m_before->isVisible() && !QApplication::activeWindow())
            m_before->activateWindow();
    }
    ActivationReturn(const ActivationReturn &) = delete;
    ActivationReturn &operator=(const ActivationReturn &) = delete;

private:
    QPointer<QWidget> m_before;
};

} // namespace

DialogService &dialogs()
{
    return g_service ? *g_service : g_widgetDialogs;
}

void setDialogService(DialogService *service)
{
    g_service = service;
}

int MsgBox(const QString &prompt, int buttons, const QString &title)
{
    const ActivationReturn back;
    const BoxShown shown;
    return dialogs().msgBox(prompt, buttons, title);
}

std::optional<QString> InputBox(const QString &prompt, const QString &title,
                                const QString &defaultText)
{
    const ActivationReturn back;
    const BoxShown shown;
    return dialogs().inputBox(prompt, title, defaultText);
}

int ExecModal(QDialog &dialog)
{
    const ActivationReturn back;
    const BoxShown shown;
    return dialogs().execModal(dialog, dialog.objectName());
}

QString ButtonCaption(int answer)
{
    return captionFor(answer).remove(u'&');
}

QString programTitle()
{
    // The title users know the program by, its main window's, not the name of its file.
    return QStringLiteral("Actualización Plan General de Cuentas");
}

} // namespace platform
