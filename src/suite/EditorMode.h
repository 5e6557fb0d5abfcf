#pragma once

// What the detail windows' state objects share: which kind of row the panel holds (the
// mode, and so what a save does), whether a save is validating and writing, and whether the
// last check or write failed. Each window's editor adds its own state and offers the
// system's names over these as read-only accessors.

namespace suite {

class EditorMode {
public:
    // What a save does: New adds a row, Editing changes the loaded one, Deleting removes
    // it; Idle writes nothing.
    enum class Mode { Idle, New, Editing, Deleting };

    Mode mode() const { return m_mode; }
    bool isNew() const { return m_mode == Mode::New; }
    bool isEditing() const { return m_mode == Mode::Editing; }
    bool isDeleting() const { return m_mode == Mode::Deleting; }

    // A row to add: the NUEVO command, or a code without a row.
    void startNew() { m_mode = Mode::New; }
    // A row read into the panel: a save changes it.
    void startEditing() { m_mode = Mode::Editing; }
    // BORRAR: the loaded row is to go.
    void startDeleting() { m_mode = Mode::Deleting; }

    // Raised while GRABAR validates and writes.
    bool saving() const { return m_saving; }
    void setSaving(bool saving) { m_saving = saving; }

    // The last check, look-up or write failed.
    bool hasError() const { return m_error; }
    void setError(bool error) { m_error = error; }

protected:
    Mode m_mode = Mode::Idle;
    bool m_saving = false;
    bool m_error = false;
};

} // namespace suite
