#pragma once

// The state of the additional-data window, kept apart from its controls: which kind of row
// the window holds (the mode), whether GRABAR is validating and writing (the account's check
// then only checks), and whether the last check or write failed. The window changes it
// through named transitions and offers the system's names as read-only accessors; tests
// drive it through the window.

#include "suite/EditorMode.h"

namespace account_detail {

class AdditionalDataEditor : public suite::EditorMode {
public:
    // The window cleared: no row held.
    void clear() { m_mode = Mode::Idle; }
};

} // namespace account_detail
