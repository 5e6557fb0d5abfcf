#include "Controls.h"

#include <QFontMetricsF>
#include <QPalette>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

constexpr double kTwipsPerInch = 1440.0;
constexpr double kDesignDpi = 96.0;
constexpr double kDesignFontHeight = 13.0;

} // namespace

void PaintFocus(QWidget *box, bool focused)
{
    if (!box)
        return;
    QPalette p = box->palette();
    // A disabled box keeps the style's own look: painted white it would pass for enabled.
    const QColor fondo = focused ? kFocusColour : QColor(Qt::white);
    p.setColor(QPalette::Active, QPalette::Base, fondo);
    p.setColor(QPalette::Inactive, QPalette::Base, fondo);
    // The same palette set again changes nothing, yet costs a resolve against the widget's
    // natural palette on every leaving of the box.
    if (box->testAttribute(Qt::WA_SetPalette) && p == box->palette()
        && p.resolveMask() == box->palette().resolveMask())
        return;
    box->setPalette(p);
}

double TwipsPerPixel(const QWidget &w)
{
    const int dpi = w.logicalDpiX();
    const double scale = std::max(1.0, QFontMetricsF(w.font()).height() / kDesignFontHeight);
    return kTwipsPerInch / (dpi > 0 ? dpi : kDesignDpi) / scale;
}

int TwipsToPixels(double twips, const QWidget &w)
{
    return int(std::lround(twips / TwipsPerPixel(w)));
}

} // namespace platform
