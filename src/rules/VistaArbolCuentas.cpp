#include "VistaArbolCuentas.h"

#include <QKeyEvent>
#include <QPersistentModelIndex>

namespace rules {

VistaArbolCuentas::VistaArbolCuentas(QWidget *parent) : QTreeView(parent)
{
    connect(this, &QTreeView::clicked, this, &VistaArbolCuentas::NodeClick);
}

void VistaArbolCuentas::keyPressEvent(QKeyEvent *event)
{
    const QPersistentModelIndex antes = currentIndex();
    QTreeView::keyPressEvent(event);
    // Raised once the view has moved, so that the handler may ask and put the highlight
    // back.
    const QModelIndex ahora = currentIndex();
    if (ahora.isValid() && ahora != QModelIndex(antes))
        emit NodeClick(ahora);
}

} // namespace rules
