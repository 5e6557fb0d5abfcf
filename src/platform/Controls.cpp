#include "Controls.h"

#include <QPalette>
#include <QWidget>

namespace platform {

void PaintFocus(QWidget *box, bool focused)
{
    if (!box)
        return;
    QPalette p = box->palette();
    p.setColor(QPalette::Base, focused ? kFocusColour : QColor(Qt::white));
    // The same palette set again changes nothing, yet costs a resolve against the widget's
    // natural palette on every leaving of the box.
    if (box->testAttribute(Qt::WA_SetPalette) && p == box->palette()
        && p.resolveMask() == box->palette().resolveMask())
        return;
    box->setPalette(p);
}

} // namespace platform
