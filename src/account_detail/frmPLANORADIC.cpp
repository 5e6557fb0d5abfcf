#include "frmPLANORADIC.h"

#include "platform/Runtime.h"

#include <QCloseEvent>
#include <QPointer>

namespace account_detail {

namespace {
QPointer<frmPLANORADIC> g_instancia;
} // namespace

frmPLANORADIC &frmPLANORADIC::instancia()
{
    if (!g_instancia) {
        g_instancia = new frmPLANORADIC;
        g_instancia->setAttribute(Qt::WA_DeleteOnClose);
    }
    return *g_instancia;
}

bool frmPLANORADIC::existe()
{
    return !g_instancia.isNull();
}

frmPLANORADIC::frmPLANORADIC(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmPLANORADIC"));
    setWindowTitle(QStringLiteral("Datos Adicionales de Cuentas"));
    resize(640, 420);
}

void frmPLANORADIC::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    if (FormaIndependiente)
        platform::EndProgram();
}

} // namespace account_detail
