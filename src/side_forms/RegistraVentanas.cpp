#include "RegistraVentanas.h"

#include "FrmAux.h"
#include "FrmDep.h"
#include "FrmKX_About.h"
#include "FrmPdcCashF.h"
#include "FrmTreeCuentas.h"
#include "Frm_LibrosIva.h"
#include "Frm_Splash.h"
#include "Frm_SubdiariosTC.h"

#include "platform/Dialogs.h"
#include "rules/ArbolCuentas.h"
#include "rules/KXDLL.h"
#include "rules/VentanasLaterales.h"

namespace side_forms {

namespace {

// Shown modeless and brought forward; an open window is reused.
void muestra(QWidget &w)
{
    w.show();
    w.raise();
    w.activateWindow();
}

} // namespace

void RegistraVentanas()
{
    rules::VentanasLaterales &v = rules::ventanasLaterales();
    v.CargaSplash = [] { muestra(Frm_Splash::instancia()); };
    // Touching the splash when none is open creates (and loads) one, left hidden.
    v.RefrescaSplash = [] { Frm_Splash::instancia().repaint(); };
    v.DesCargaSplash = [] {
        Frm_Splash &w = Frm_Splash::instancia();
        w.hide();
        w.close();
    };
    v.CargaAbout = [] { muestra(FrmKX_About::instancia()); };
    v.TreeCuentas = [](rules::KXDLL &kx) {
        FrmTreeCuentas &w = FrmTreeCuentas::instancia();
        muestra(w);
        // The window shows the chart as it was built: every branch is read here, so its
        // expand pass never goes to the database. A build stopped by a standing stop request
        // stays stopped.
        const bool parada = rules::gCancelaArbol;
        kx.ArmarTreeVAutomatico(*w.Modelo);
        if (!parada)
            w.Modelo->LoadAll();
        w.repaint();
    };
    v.LibrosIva = [](bool Escompras) {
        Frm_LibrosIva &w = Frm_LibrosIva::instancia();
        w.Escompras = Escompras;
        muestra(w);
    };
    v.SubdiariosTC = [](const QString &Subdiario) {
        Frm_SubdiariosTC &w = Frm_SubdiariosTC::instancia();
        w.Subdiario = Subdiario;
        muestra(w);
    };
    v.CashFCta = [](const QString &Cuenta) {
        FrmPdcCashF &w = FrmPdcCashF::instancia();
        w.pCuenta = Cuenta;
        muestra(w);
    };
    v.Depuraciones = [] { muestra(FrmDep::instancia()); };
    v.CalculoAux = [](QVariant &Importe, QVariant &Calculo) {
        // A fresh window each time, released when the call ends.
        FrmAux w(Importe);
        platform::ExecModal(w);
        Importe = w.Importe;
        Calculo = w.Calculo;
    };
}

} // namespace side_forms
