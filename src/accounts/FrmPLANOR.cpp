#include "FrmPLANOR.h"

#include "platform/VbError.h"
#include "startup/UtilVentanas.h"
#include "suite/UtilGeneral.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QStatusBar>

namespace accounts {

namespace {
QPointer<FrmPLANOR> g_instancia;
} // namespace

FrmPLANOR &FrmPLANOR::instancia()
{
    if (!g_instancia) {
        g_instancia = new FrmPLANOR;
        g_instancia->setAttribute(Qt::WA_DeleteOnClose);
        g_instancia->Form_Load();
    }
    return *g_instancia;
}

bool FrmPLANOR::existe()
{
    return !g_instancia.isNull();
}

FrmPLANOR::FrmPLANOR(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("FrmPLANOR"));
    setWindowTitle(QStringLiteral("Actualización Plan General de Cuentas"));

    auto *centro = new QWidget(this);
    auto *columna = new QVBoxLayout(centro);
    auto *fila = new QHBoxLayout;
    CmbMoneda = new QComboBox(centro);
    CmbMoneda->setObjectName(QStringLiteral("CmbMoneda"));
    CmbMoneda->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    fila->addWidget(CmbMoneda);
    fila->addStretch();
    columna->addLayout(fila);
    columna->addStretch();
    setCentralWidget(centro);

    sbStatusBar = new QStatusBar(this);
    sbStatusBar->setObjectName(QStringLiteral("sbStatusBar"));
    for (const char *clave : {"VERSION", "SERVER", "BASEDEDATOS", "USUARIO", "CAJA", "MENSAJE"}) {
        auto *p = new QLabel(sbStatusBar);
        p->setObjectName(QLatin1String(clave));
        p->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        const bool mensaje = QLatin1String(clave) == QLatin1String("MENSAJE");
        sbStatusBar->addPermanentWidget(p, mensaje ? 1 : 0);
    }
    setStatusBar(sbStatusBar);

    auto *skin = new startup::SkinFramework(this);
    skin->setObjectName(QStringLiteral("SkinFramework1"));
    resize(800, 560);
}

FrmPLANOR::~FrmPLANOR() = default;

void FrmPLANOR::Form_Load()
{
    // A skin that cannot be loaded leaves the window with the platform's look.
    try {
        startup::AplicaSkin(this);
    } catch (const platform::VbError &) {
    }
    suite::utilGeneral().PreparaFormulario(this);
    startup::PersonalizaForm(this);
    startup::CargaMonedas(CmbMoneda);
    startup::ActualizaBarraEstado(sbStatusBar, QString());
}

QLabel *FrmPLANOR::Panel(const QString &clave) const
{
    return sbStatusBar->findChild<QLabel *>(clave);
}

} // namespace accounts
