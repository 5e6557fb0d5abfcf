#pragma once

// Conventions the suite's controls share: the colour of the box that has the focus, and the
// design's twips as pixels.

#include <QColor>

class QWidget;

namespace platform {

// The background of a text box while it has the focus (&HFFFF00, cyan); white when left.
inline const QColor kFocusColour(0, 255, 255);

// Paints `box`'s background as having the focus or not; a null box is left alone.
void PaintFocus(QWidget *box, bool focused);

// The windows were designed in twips at 96 dpi (15 a pixel) with a font 13 pixels high. On
// `w`'s screen and with its font, the twips one pixel covers: fewer on a denser screen and
// with a larger font, so that text and boxes keep the design's proportions.
double TwipsPerPixel(const QWidget &w);
int TwipsToPixels(double twips, const QWidget &w);

} // namespace platform
