#pragma once

// The state of the main window's account panel, kept apart from its controls: which kind
// of account the panel holds (the mode), the account accepted into it and the row it was
// loaded from, the box last in the focus, and the three states that run across the mode
// (data entry, a save under way, the last check's failure). The window drives it from its
// commands and its code check and reads its rules; tests drive it without a window.

#include "chart/AccountRow.h"
#include "suite/EditorMode.h"

#include <QString>

#include <utility>

namespace accounts {

// The mode is entered by the code check (a code not in the table, or an account someone else
// deleted meanwhile, gives New; an account read, Editing), New also by the NUEVO command
// before any code; Deleting by the BORRAR command, and a deletion that stops leaves the mode
// as it is; a panel reset returns to Idle. While a save runs, the code check checks only and
// the parent-level rules refuse.
class AccountEditor : public suite::EditorMode {
public:
    // A code picked in the browse is yet to be checked: it is neither new nor read. A
    // deletion asked for stays asked for.
    void forgetAccountKind()
    {
        if (m_mode != Mode::Deleting)
            m_mode = Mode::Idle;
    }

    // The panel reset: idle, no account in the panel, nothing unsaved.
    void clear();

    // The panel's controls open for editing (true) or in the idle layout (false).
    bool panelEnabled() const { return m_panelEnabled; }
    void setPanelEnabled(bool enabled) { m_panelEnabled = enabled; }

    // A code the code check accepted: data entry is under way, and outside a save the
    // account becomes the panel's, unchanged unless `typed` says the panel already holds
    // work typed for it (a name typed after NUEVO, before the new code).
    void acceptCode(const QString &code, bool typed = false);
    // Data entry under way: CANCELAR asks before discarding it. GRABAR ends it before its
    // save, and a save that stops does not restart it.
    bool entryInProgress() const { return m_entryInProgress; }
    void endEntry() { m_entryInProgress = false; }

    // The row of the account the panel was loaded from, or the table's columns alone (a
    // new account, or none loaded yet): what a save of a change must find unchanged, and
    // the columns a save writes to. A save's own check of the code leaves it as it is.
    const chart::AccountRow &row() const { return m_row; }
    // An account read into the panel, or the columns of a new one.
    void setRow(chart::AccountRow row) { m_row = std::move(row); }
    // Someone else deleted the account loaded: nothing of its row is to be found any more.
    void forgetRowValues() { m_row = m_row.withoutValues(); }
    // The window closes: nothing of the table is kept.
    void releaseRow() { m_row = chart::AccountRow(); }

    // The panel box that last got the focus (the code box's when the top code box is left):
    // the look-up list of the panel and the browse serve it.
    int focusedBox() const { return m_focusedBox; }
    void setFocusedBox(int index) { m_focusedBox = index; }

    // The account accepted into the panel (its code without "-"), empty while none is.
    const QString &heldCode() const { return m_heldCode; }
    // True when the panel holds the account of this code (any case).
    bool holds(const QString &code) const
    {
        return !m_heldCode.isEmpty() && code.compare(m_heldCode, Qt::CaseInsensitive) == 0;
    }
    // An account accepted into the panel, which is open for editing.
    bool editsHeldAccount() const { return m_panelEnabled && !m_heldCode.isEmpty(); }
    // The panel holds no account any more, e.g. before it is read again.
    void releaseAccount();
    // The mode of the held account again, after a browse that lowered it was given up.
    void restoreHeldMode() { m_mode = m_heldIsNew ? Mode::New : Mode::Editing; }
    // The mode as it was before a code check the user then declined.
    void restoreMode(Mode mode) { m_mode = mode; }
    // The user changed a value of the panel.
    void markChanged() { m_changed = true; }
    // Work no save keeps: what the user typed or changed in the account held, new or read.
    // A new code accepted with nothing typed for it loses nothing when left.
    bool hasUnsavedChanges() const { return !m_heldCode.isEmpty() && m_changed; }
    // The user gave the unsaved work up: what follows in the same action does not ask again.
    void giveUpChanges() { m_heldIsNew = m_changed = false; }

    // The saving state set for a scope, the one before it put back at its end.
    class SavingScope {
    public:
        SavingScope(AccountEditor &editor, bool saving)
            : m_editor(editor), m_before(editor.m_saving)
        {
            editor.m_saving = saving;
        }
        ~SavingScope() { m_editor.m_saving = m_before; }
        SavingScope(const SavingScope &) = delete;
        SavingScope &operator=(const SavingScope &) = delete;

    private:
        AccountEditor &m_editor;
        bool m_before;
    };

private:
    chart::AccountRow m_row;
    int m_focusedBox = 0;
    bool m_panelEnabled = false;
    bool m_entryInProgress = false;
    QString m_heldCode;
    bool m_heldIsNew = false;
    bool m_changed = false;
};

} // namespace accounts
