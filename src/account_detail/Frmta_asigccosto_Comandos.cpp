// The bar's commands and the clearing of the window they end with.

#include "Frmta_asigccosto.h"
#include "Frmta_asigccosto_Comun.h"
#include "Log.h"

#include "chart/AccountStore.h"
#include "commandbar/UtilVex.h"
#include "data/DB_Dll.h"
#include "platform/Dialogs.h"
#include "platform/Log.h"
#include "startup/Lanzador.h"
#include "suite/Abandono.h"
#include "suite/ExportadorPlanilla.h"
#include "suite/UtilForm.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

namespace account_detail {

using namespace ccosto;

// The command handler's and the clearing's failures: an invalid call (5, such as the focus
// given to a hidden control) ends them quietly; any other is shown with its description.
static void avisaFalla(const platform::VbError &e, const QString &titulo, const char *donde)
{
    if (e.Number == 5) {
        platform::logCaught(lcAccountDetail(), donde);
        return;
    }
    platform::MsgBox(e.Description, platform::vbCritical, titulo);
}

void Frmta_asigccosto::LimpiarFormulario()
{
    try {
        EsNuevo = Borrando = Grabando = false;
        suite::utilForm().BorraCampos(this);
        m_marcasCargadas = {ChkPideConf->isChecked(), ChkVariable->isChecked()};
        Lineas.assign(1, LineaCCosto{});
        MsFlex_Inicializa();
        HabilitarEdicion(false);
        txtCuenta0->clear();
        // The emptied box has no account to describe: left alone, the label would go on
        // naming the account just saved or deleted.
        lblDescripcion->clear();
        txtCuenta0->setFocus();
        CargarUnidadesNegocio();
    } catch (const platform::VbError &e) {
        avisaFalla(e, QStringLiteral("AVISO AL OPERADOR"), "LimpiarFormulario");
    }
}

void Frmta_asigccosto::UtilVex1_click(QString &BTag)
{
    try {
        ejecutaComando(BTag.toUpper());
    } catch (const platform::VbError &e) {
        // A GRABAR that failed half-way must not leave the loads switched off.
        Grabando = false;
        avisaFalla(e, QStringLiteral("Aviso al operador"), "UtilVex1_click");
    }
}

void Frmta_asigccosto::ejecutaComando(const QString &palabra)
{
    if (palabra == QLatin1String("NUEVO")) {
        LimpiarFormulario();
        EsNuevo = true;
        Borrando = false;
    } else if (palabra == QLatin1String("BORRAR")) {
        const std::optional<DivisionAceptada> division = divisionAceptada();
        if (!division)
            return;
        const QString cuenta = txtCuenta0->text();
        if (TieneMov(division->cuenta)) {
            platform::MsgBox(QStringLiteral("La cuenta ") + cuenta
                                 + QStringLiteral(" tiene movimientos"),
                             platform::vbOKOnly);
        } else {
            Borrando = true;
            Actualizar_Datos(*division);
            if (m_divisionCambiada) {
                // Told as the save error: nothing was deleted, and the account stays with
                // its lines as they are now.
                muestraDivisionActual();
                return;
            }
        }
        LimpiarFormulario();
    } else if (palabra == QLatin1String("GRABAR")) {
        const std::optional<DivisionAceptada> division = divisionAceptada();
        if (!division)
            return;
        Grabando = true;
        // The cell still open in the editor is written into its line first: saved without
        // it, the value just typed would be lost. Then every line is checked, and the sum:
        // a value refused in its cell stays in its line, and the cell's check alone let a
        // second GRABAR store a split over 100 %.
        escribeEditor(false);
        if (ValidarCuentas() && validaLineas()) {
            DatosModificados = false;
            Actualizar_Datos(*division);
            Grabando = false;
            if (m_divisionCambiada) {
                // Told as the save error: the account stays, with its lines as they are now.
                muestraDivisionActual();
            } else {
                LimpiarFormulario();
            }
        }
        Grabando = false;
    } else if (palabra == QLatin1String("PLANILLA")) {
        suite::exportadorPlanilla().MuestraPlanilla(
            chart::AccountStore::costCentreSheet(), data::gDB().gConnString,
            QStringLiteral("Plan General de Cuentas, Centros de Costos"));
    } else if (palabra == QLatin1String("CONSULTAR")) {
        ConsultarCampo();
    } else if (palabra == QLatin1String("REPORTE")) {
        startup::LlamarReporteExterno(QStringLiteral("Rp_PlanCtas"));
    } else if (palabra == QLatin1String("CERRAR")) {
        // Typed lines are asked about by the close itself, as for the close box.
        close();
    } else if (palabra == QLatin1String("CANCELAR")) {
        if (DatosModificados && suite::ConfirmaAbandono()) {
            DatosModificados = false;
            LimpiarFormulario();
        }
    }
}

} // namespace account_detail
