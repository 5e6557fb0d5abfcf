#include "frmMa_ManualCuentas.h"

#include <QPointer>

namespace account_detail {

namespace {
QPointer<frmMa_ManualCuentas> g_instancia;
} // namespace

frmMa_ManualCuentas &frmMa_ManualCuentas::instancia()
{
    if (!g_instancia) {
        g_instancia = new frmMa_ManualCuentas;
        g_instancia->setAttribute(Qt::WA_DeleteOnClose);
    }
    return *g_instancia;
}

bool frmMa_ManualCuentas::existe()
{
    return !g_instancia.isNull();
}

frmMa_ManualCuentas::frmMa_ManualCuentas(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmMa_ManualCuentas"));
    setWindowTitle(QStringLiteral("Manual de Cuentas"));
    resize(640, 420);
}

} // namespace account_detail
