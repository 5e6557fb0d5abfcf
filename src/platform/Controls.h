#pragma once

// Conventions the suite's controls share.

#include <QColor>

class QWidget;

namespace platform {

// The background of a text box while it has the focus (&HFFFF00, cyan); white when left.
inline const QColor kFocusColour(0, 255, 255);

// Paints `box`'s background as having the focus or not; a null box is left alone.
void PaintFocus(QWidget *box, bool focused);

} // namespace platform
