#pragma once

// The state of the additional-data window, kept apart from its controls: which kind of row
// the window holds (the mode), whether GRABAR is validating and writing, and whether the
// last check or write failed. The window changes it through named transitions and offers
// the system's names as read-only accessors; tests drive it through the window.

namespace account_detail {

class AdditionalDataEditor {
public:
    // What a save does: New adds a row, Editing changes the loaded one, Deleting removes
    // it; Idle writes nothing.
    enum class Mode { Idle, New, Editing, Deleting };

    Mode mode() const { return m_mode; }
    bool isNew() const { return m_mode == Mode::New; }
    bool isEditing() const { return m_mode == Mode::Editing; }
    bool isDeleting() const { return m_mode == Mode::Deleting; }

    // NUEVO, or an account without a row: a save adds one.
    void startNew() { m_mode = Mode::New; }
    // The account's row is loaded: a save changes it.
    void startEditing() { m_mode = Mode::Editing; }
    // BORRAR confirmed: the row loaded before the command goes.
    void startDeleting() { m_mode = Mode::Deleting; }
    // The window cleared: no row held.
    void clear() { m_mode = Mode::Idle; }

    // Raised while GRABAR validates and writes: the account's check then only checks.
    bool saving() const { return m_saving; }
    void setSaving(bool saving) { m_saving = saving; }

    // The last check, look-up or write failed.
    bool hasError() const { return m_error; }
    void setError(bool error) { m_error = error; }

private:
    Mode m_mode = Mode::Idle;
    bool m_saving = false;
    bool m_error = false;
};

} // namespace account_detail
