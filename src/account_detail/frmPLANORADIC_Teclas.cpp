// The additional-data window's command doors and keyboard: the command bar's click, the
// window's key preview that hands every key to the bar and then to the focused control, the
// boxes' focus and keys that validate, advance and feed the look-up control, and a code
// picked in the look-up list.

#include "frmPLANORADIC.h"

#include "EditorCelda.h"
#include "Log.h"

#include "commandbar/UtilVex.h"
#include "data/DB_Dll.h"
#include "lookup/BusquedaCodigo.h"
#include "lookup/Rt_BusquedaCodigo.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/ErrorSteps.h"
#include "platform/KeyCodes.h"
#include "platform/Vb.h"
#include "startup/Lanzador.h"
#include "suite/Abandono.h"
#include "suite/UtilGeneral.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableWidget>

namespace account_detail {

// ---- Commands --------------------------------------------------------------------------------

void frmPLANORADIC::UtilVex1_Click(QString &Texto)
{
    const QString palabra = Texto.toUpper();
    const auto es = [&](const char *p) { return palabra == QLatin1String(p); };
    std::vector<platform::Step> pasos;
    if (es("NUEVO")) {
        if (!suite::DejaTrabajo(HayCambios()))
            return;
        pasos = {
            [&] { LimpiarFormulario(); },
            [&] { m_estado.startNew(); },
            [&] { txt(0)->setFocus(); },
        };
    } else if (es("BORRAR")) {
        pasos = {[&] {
            if (otraCuentaEnCaja())
                return;
            const int r = platform::MsgBox(QStringLiteral("Confirma la baja de este registro?"),
                                           platform::vbYesNo | platform::vbExclamation
                                               | platform::vbDefaultButton2,
                                           QStringLiteral("Atención!"));
            if (r != platform::vbYes)
                return;
            m_borraFilaCargada = m_estado.isEditing();
            m_estado.startDeleting();
            ActualizarDatos();
        }};
    } else if (es("GRABAR")) {
        pasos = {[&] {
            if (otraCuentaEnCaja())
                return;
            m_estado.setSaving(true);
            // A custom field still open in the grid's editor is written into its cell first:
            // saved without it, the value just typed would be lost.
            confirmaEdicion();
            if (ValidaCampos())
                ActualizarDatos();
            m_estado.setSaving(false);
            if (m_estado.hasError())
                return;
            if (!FormaIndependiente) {
                // Saved: nothing typed is left to ask about.
                m_sinPreguntar = true;
                cierraVentana();
                return;
            }
            LimpiarFormulario();
            txt(0)->setFocus();
        }};
    } else if (es("CONSULTAR")) {
        pasos = {[&] {
            // F5 in an open look-up list: the browse starts from the text typed there.
            if (BusquedaCodigo1->isVisible())
                if (QLineEdit *caja = txt(CampoActual))
                    caja->setText(BusquedaCodigo1->TextoIngresado);
            ConsultarCampo();
        }};
    } else if (es("REPORTE")) {
        pasos = {[&] { startup::LlamarReporteExterno(QStringLiteral("Rp_PlanCtas")); }};
    } else if (es("CERRAR")) {
        pasos = {[&] { cierraVentana(); }};
    } else if (es("CANCELAR")) {
        pasos = {[&] {
            if (!FormaIndependiente) {
                cierraVentana();
                return;
            }
            // Started alone, CANCELAR clears the account for the next one.
            if (!suite::DejaTrabajo(HayCambios()))
                return;
            LimpiarFormulario();
            txt(0)->setFocus();
        }};
    }
    // PLANILLA and words this window does not know do nothing.
    platform::RunSteps(pasos, [](const platform::VbError &e) {
        return suite::utilGeneral().TrataError(e, std::nullopt, QStringLiteral("Form_Load"));
    });
}

void frmPLANORADIC::cierraVentana()
{
    close();
}

bool frmPLANORADIC::otraCuentaEnCaja()
{
    QLineEdit *caja = txt(IndiceDe(QStringLiteral("CODIGO")));
    if (platform::Trim(caja->text()) == CuentaCargada())
        return false;
    Campo_valida(IndiceDe(QStringLiteral("CODIGO")), caja);
    return true;
}

// ---- The window's key preview ------------------------------------------------------------------

bool frmPLANORADIC::keptByControl(int KeyCode) const
{
    if (!UtilVex1->KeyAction(qint16(KeyCode)))
        return false;
    if (BusquedaCodigo1->isVisible())
        return KeyCode != platform::vbKeyF5;
    // Esc while a custom field is being edited drops that edit only; it never cancels or
    // closes the window with the rest of the typed data.
    return KeyCode == platform::vbKeyEscape && TxtEdit->isVisible();
}

int frmPLANORADIC::indiceCaja(const QObject *control) const
{
    for (int i = 0; i < txtFields.size(); ++i)
        if (txtFields[i] == control)
            return i;
    return -1;
}

bool frmPLANORADIC::eventFilter(QObject *watched, QEvent *event)
{
    auto *w = qobject_cast<QWidget *>(watched);
    if (!w || w->window() != this || m_descargada)
        return QWidget::eventFilter(watched, event);
    const int indice = indiceCaja(watched);
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto *k = static_cast<QKeyEvent *>(event);
        if (!m_teclas.esNueva(watched, event))
            break;
        const platform::VistaPreviaTeclas::Atencion enCurso(m_teclas);
        // The key preview: the bar first, then the control, unless the command closed the
        // window.
        if (const int codigo = platform::KeyCodeOf(*k);
            !keptByControl(codigo) && commandbar::VistaPreviaTecla(*UtilVex1, w, codigo))
            return true;
        if (indice >= 0) {
            m_pulsadas.insert(k->key(), {watched, k->modifiers()});
            txtFields_KeyDown(indice, platform::KeyCodeOf(*k), int(k->modifiers()));
            break;
        }
        if (watched == MSFlexGrid1)
            return teclaGrilla(event);
        if (watched == TxtEdit)
            return teclaEditor(event);
        break;
    }
    case QEvent::KeyRelease: {
        auto *k = static_cast<QKeyEvent *>(event);
        // The pressed key is over: the next press is a new key even when it reuses the
        // same event object.
        m_teclas.soltada();
        if (indice < 0 || k->isAutoRepeat())
            break;
        // Only a key typed into this box is typing: the letter of a tab (Alt+M) moves the
        // focus to a box of that tab, which then sees the letter's release alone, after Alt's.
        // The key counts with the modifiers of its press.
        const auto pulsada = m_pulsadas.constFind(k->key());
        if (pulsada != m_pulsadas.constEnd() && pulsada->caja == watched)
            txtFields_KeyUp(indice, platform::KeyCodeOf(*k), int(pulsada->modificadores));
        m_pulsadas.remove(k->key());
        break;
    }
    case QEvent::FocusIn:
        if (indice >= 0) {
            CampoActual = indice;
            UtilVex1->ConsultaEnabled(!txtFields[indice]
                                           ->property(suite::UtilForm::PropTag)
                                           .toString()
                                           .trimmed()
                                           .isEmpty());
            platform::PaintFocus(txtFields[indice], true);
        } else if (watched == MSFlexGrid1) {
            confirmaEdicion();
        }
        break;
    case QEvent::FocusOut:
        if (indice >= 0) {
            platform::PaintFocus(txtFields[indice], false);
            alSalirDeCaja(indice, static_cast<QFocusEvent *>(event)->reason());
        } else if (watched == TxtEdit
                   && DejaElEditor(static_cast<QFocusEvent *>(event)->reason())) {
            // The editor left for another control (Tab, a click): its text goes into its
            // cell.
            confirmaEdicion();
        }
        break;
    case QEvent::MouseButtonPress:
        if (indice >= 0)
            CampoActual = indice;
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void frmPLANORADIC::alSalirDeCaja(int Index, Qt::FocusReason motivo)
{
    // Left for another control of the window (Tab or a click), a number box is checked as
    // Enter checks it: a number its column cannot keep is refused there, not only at GRABAR.
    // The focus leaving for a message or another window, or a box hidden with its tab, is
    // no leaving: GRABAR checks it then.
    QLineEdit *caja = txt(Index);
    if ((motivo != Qt::TabFocusReason && motivo != Qt::BacktabFocusReason
         && motivo != Qt::MouseFocusReason)
        || !caja->isVisible())
        return;
    const QString rechazo =
        rechazoNumero(platform::Trim(caja->property(suite::UtilForm::PropDataField).toString()),
                      caja->text(), RotuloDe(*caja));
    if (rechazo.isEmpty())
        return;
    avisa(rechazo);
    muestraControl(caja);
}

// ---- The boxes
// ----------------------------------------------------------------------------------

void frmPLANORADIC::txtFields_KeyDown(int Index, int KeyCode, int Shift)
{
    Q_UNUSED(Shift)
    const auto &uf = suite::utilForm();
    QLineEdit *caja = txt(Index);
    BusquedaCodigo1->CodigoAnt = caja->text();
    if (!uf.EsTeclaAvance(KeyCode))
        return;
    Campo_valida(Index, caja);
    // Started alone, the account box stays where it is: the loaded account is edited next.
    if (!m_estado.hasError() && !(Index == 0 && FormaIndependiente))
        uf.AvanzaCampo(KeyCode, caja);
}

void frmPLANORADIC::txtFields_KeyUp(int Index, int KeyCode, int Shift)
{
    QLineEdit *caja = txt(Index);
    lookup::ActivaDesdeCaja(*BusquedaCodigo1, *caja, KeyCode, Qt::KeyboardModifiers(Shift));
}

void frmPLANORADIC::BusquedaCodigo1_CodigoSeleccionado()
{
    if (QLineEdit *caja = txt(CampoActual))
        lookup::TakePickedCode(
            *BusquedaCodigo1, *caja,
            [&] { txtFields_KeyDown(CampoActual, platform::vbKeyReturn, 0); }, lcAccountDetail());
}

} // namespace account_detail
