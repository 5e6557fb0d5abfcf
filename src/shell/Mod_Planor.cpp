#include "Mod_Planor.h"

#include "account_detail/frmMa_ManualCuentas.h"
#include "account_detail/frmPLANORADIC.h"
#include "account_detail/Frmta_asigccosto.h"
#include "accounts/FrmPLANOR.h"
#include "ado/Ado.h"
#include "data/DB_Dll.h"
#include "platform/ErrorSteps.h"
#include "platform/Vb.h"
#include "query/Lib_ClsCons3.h"
#include "replication/Pendientes.h"
#include "side_forms/RegistraVentanas.h"
#include "startup/KXStuffContable.h"
#include "startup/VentanasDetalle.h"
#include "suite/UtilGeneral.h"

#include <vector>

namespace shell {

VentanaInicial VentanaPorLineaComando(const QString &lineaComando)
{
    if (platform::InStr(lineaComando, QStringLiteral("PLANORADIC")) > 0)
        return VentanaInicial::PlanorAdic;
    if (platform::InStr(lineaComando, QStringLiteral("MA_MANUALCUENTAS")) > 0)
        return VentanaInicial::ManualCuentas;
    if (platform::InStr(lineaComando, QStringLiteral("TA_ASIGCCOSTO")) > 0)
        return VentanaInicial::AsigCCosto;
    return VentanaInicial::Planor;
}

namespace {

// Shown, on top and active, as the main window makes itself when shown: without a window
// manager nothing activates a window, and the keys typed would reach no box of it (no focus
// painted, F5 and the other keys of its bar dead).
void muestraActiva(QWidget &w)
{
    w.show();
    w.raise();
    w.activateWindow();
}

} // namespace

void installStartupHooks()
{
    side_forms::RegistraVentanas();
    account_detail::frmPLANORADIC::Registra();
    // The main window opens the cost-centre window and the manual for its current account.
    startup::ventanasDetalle().CentrosCosto = [](bool Menu) {
        account_detail::Frmta_asigccosto &w = account_detail::Frmta_asigccosto::instancia();
        w.Menu = Menu;
        muestraActiva(w);
    };
    startup::ventanasDetalle().ManualCuentas = [] {
        muestraActiva(account_detail::frmMa_ManualCuentas::instancia());
    };
    startup::ventanasDetalle().CierraAbiertas = [] {
        std::vector<QWidget *> abiertas;
        if (account_detail::frmPLANORADIC::existe())
            abiertas.push_back(&account_detail::frmPLANORADIC::instancia());
        if (account_detail::Frmta_asigccosto::existe())
            abiertas.push_back(&account_detail::Frmta_asigccosto::instancia());
        if (account_detail::frmMa_ManualCuentas::existe())
            abiertas.push_back(&account_detail::frmMa_ManualCuentas::instancia());
        for (QWidget *w : abiertas)
            if (w->isVisible() && !w->close())
                return false;
        return true;
    };
    startup::setQuerySettingsHook([](const startup::QuerySettings &ajustes) {
        query::Lib_ClsCons3 &consulta = query::gConsulta();
        consulta.gConnString = ajustes.connectionString;
        consulta.gUsarMascarasConsultas = ajustes.useQueryMasks;
        consulta.gRutaMascaraConsultas = ajustes.queryMaskFile;
    });
    // A change a crash or an unreachable target kept from the other databases reaches
    // them at the next start.
    startup::setAfterStartHook([] { replication::ReplicaPendientes(); });
}

void Main()
{
    installStartupHooks();
    VentanaInicial ventana = VentanaInicial::Planor;
    // Errors here mostly come from the first window's loading.
    platform::RunSteps(
        {
            [] { startup::IniciaSistema(); },
            [&] { ventana = VentanaPorLineaComando(startup::LineaComando()); },
            [&] {
                switch (ventana) {
                case VentanaInicial::PlanorAdic:
                    account_detail::frmPLANORADIC::instancia().FormaIndependiente = true;
                    muestraActiva(account_detail::frmPLANORADIC::instancia());
                    break;
                case VentanaInicial::ManualCuentas:
                    muestraActiva(account_detail::frmMa_ManualCuentas::instancia());
                    break;
                case VentanaInicial::AsigCCosto:
                    muestraActiva(account_detail::Frmta_asigccosto::instancia());
                    break;
                case VentanaInicial::Planor:
                    accounts::FrmPLANOR::instancia().show();
                    break;
                }
            },
        },
        [](const platform::VbError &e) {
            return suite::utilGeneral().TrataError(e, std::nullopt, QStringLiteral("Form_Load"));
        });
}

void CierraConexiones()
{
    // The data objects first, as their own ends; then every connection a window, a look-up
    // control or a rules object opened apart from them.
    data::resetInstances();
    ado::CloseAllConnections();
}

} // namespace shell
