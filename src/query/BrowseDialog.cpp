#include "BrowseDialog.h"

#include "Log.h"

#include <QKeyEvent>
#include <QPushButton>

namespace query {

BrowseDialog::BrowseDialog(const QString &name, QWidget *parent) : QDialog(parent)
{
    setObjectName(name);
    setWindowTitle(QStringLiteral("Consulta..."));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
}

int BrowseDialog::createButtons()
{
    CmdAceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
    CmdAceptar->setDefault(true);
    CmdCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    CmdCancelar->setAutoDefault(false);
    CmdNueva = new QPushButton(QStringLiteral("&Nueva Busqueda"), this);
    CmdNueva->setAutoDefault(false);
    const int width = fontMetrics().horizontalAdvance(QStringLiteral("Nueva Busqueda")) + 40;
    for (QPushButton *b : {CmdAceptar, CmdCancelar, CmdNueva})
        b->setMinimumWidth(width);
    connect(CmdAceptar, &QPushButton::clicked, this, [this] { Aceptar(); });
    connect(CmdCancelar, &QPushButton::clicked, this, [this] { Cancelar(); });
    connect(CmdNueva, &QPushButton::clicked, this, [this] { NuevaBusqueda(); });
    return width;
}

void BrowseDialog::Cancelar()
{
    ValorDevuelto.clear();
    CmpsDevueltos.reset();
    Valores.reset();
    reject();
}

bool BrowseDialog::searchBoxKey(const QKeyEvent &key, QWidget &list, platform::StepRef refine)
{
    switch (key.key()) {
    case Qt::Key_F5:
        platform::SkipOnError(lcQuery(), "CmbSearch_KeyDown", refine);
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        list.setFocus();
        return false;
    default:
        return false;
    }
}

void BrowseDialog::keyPressEvent(QKeyEvent *ev)
{
    if (ev->key() == Qt::Key_Escape) {
        Cancelar();
        return;
    }
    QDialog::keyPressEvent(ev);
}

} // namespace query
