#include "Frmta_asigccosto.h"

#include <QPointer>

namespace account_detail {

namespace {
QPointer<Frmta_asigccosto> g_instancia;
} // namespace

Frmta_asigccosto &Frmta_asigccosto::instancia()
{
    if (!g_instancia) {
        g_instancia = new Frmta_asigccosto;
        g_instancia->setAttribute(Qt::WA_DeleteOnClose);
    }
    return *g_instancia;
}

bool Frmta_asigccosto::existe()
{
    return !g_instancia.isNull();
}

Frmta_asigccosto::Frmta_asigccosto(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Frmta_asigccosto"));
    setWindowTitle(QStringLiteral("Centros de Costo por Cuenta"));
    resize(640, 420);
}

} // namespace account_detail
