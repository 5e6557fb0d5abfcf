#include "AccountEditor.h"

namespace accounts {

void AccountEditor::clear()
{
    m_mode = Mode::Idle;
    releaseAccount();
}

void AccountEditor::acceptCode(const QString &code, bool typed)
{
    m_entryInProgress = true;
    // A save checks the code again and must not take the panel's edits for unchanged.
    if (m_saving)
        return;
    m_heldCode = code;
    m_heldIsNew = isNew();
    m_changed = typed;
}

void AccountEditor::releaseAccount()
{
    m_heldCode.clear();
    m_heldIsNew = m_changed = false;
}

} // namespace accounts
