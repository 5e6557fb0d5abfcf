#pragma once

// Where a window opens: over the window it belongs to (its parent, else the window active
// when it opens), and always inside the available area of that screen, whatever the window
// manager would choose.

class QWidget;

namespace platform {

// Places `ventana` over `sobre` (when not null and it did not place itself) and brings it
// inside the available area of its screen (its top left corner when it is larger).
void PlaceWindow(QWidget *ventana, const QWidget *sobre);

// Places every window of the program this way the first time it is shown. Idempotent.
void InstallWindowPlacement();

} // namespace platform
