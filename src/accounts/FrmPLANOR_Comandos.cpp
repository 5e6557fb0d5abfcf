// The window's command doors: the command bar's click, the window's key preview that hands
// function keys to the bar, and the tool bar's buttons.

#include "FrmPLANOR.h"

#include "Log.h"

#include "commandbar/UtilVex.h"
#include "lookup/BusquedaCodigo.h"
#include "lookup/Rt_BusquedaCodigo.h"
#include "platform/Dialogs.h"
#include "platform/ErrorSteps.h"
#include "suite/UtilGeneral.h"

#include <QAction>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace accounts {

bool FrmPLANOR::esTeclaNueva(QObject *receptor, QEvent *evento)
{
    // A key the focused control leaves unhandled travels up to its parents; it is the
    // same event reaching an ancestor of the control that had it.
    if (evento == m_ultimaTecla && m_receptorTecla && receptor != m_receptorTecla
        && receptor->isWidgetType() && m_receptorTecla->isWidgetType()
        && static_cast<QWidget *>(receptor)->isAncestorOf(
            static_cast<QWidget *>(m_receptorTecla.data())))
        return false;
    m_ultimaTecla = evento;
    m_receptorTecla = receptor;
    return true;
}

bool FrmPLANOR::eventFilter(QObject *watched, QEvent *event)
{
    auto *w = qobject_cast<QWidget *>(watched);
    if (!w || w->window() != this)
        return QMainWindow::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto *k = static_cast<QKeyEvent *>(event);
        if (!esTeclaNueva(watched, event))
            break;
        // The window sees the key first, then the control's own handling runs.
        Form_KeyDown(lookup::CodigoTecla(*k), int(k->modifiers()));
        if (watched == CmbMP || watched == CmbIndices)
            return filtraTeclaLista(static_cast<QComboBox *>(w), k);
        teclaCampo(watched, k, false);
        break;
    }
    case QEvent::KeyRelease: {
        auto *k = static_cast<QKeyEvent *>(event);
        if (!k->isAutoRepeat())
            teclaCampo(watched, k, true);
        break;
    }
    case QEvent::FocusIn:
        focoEntra(w);
        break;
    case QEvent::FocusOut: {
        // Moving to another window (a message box) is no leaving of the box.
        const auto razon = static_cast<QFocusEvent *>(event)->reason();
        if (razon != Qt::ActiveWindowFocusReason && razon != Qt::PopupFocusReason)
            focoSale(w);
        break;
    }
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

void FrmPLANOR::Form_KeyDown(int KeyCode, int Shift)
{
    Q_UNUSED(Shift)
    // While the panel's look-up list is open only F5 goes on to the command bar.
    if (BusquedaCodigo1 && BusquedaCodigo1->isVisible() && KeyCode != 116)
        return;
    UtilVex1->KeyAnalisis(KeyCode);
}

void FrmPLANOR::cursorTrasNombre()
{
    if (QLineEdit *nombre = txt(0))
        nombre->setCursorPosition(int(nombre->text().trimmed().size()));
}

void FrmPLANOR::UtilVex1_Click(QString &Texto)
{
    const QString palabra = Texto.toUpper();
    const auto es = [&](const char *p) {
        return palabra.compare(QLatin1String(p), Qt::CaseInsensitive) == 0;
    };
    std::vector<platform::Step> pasos;
    if (es("NUEVO")) {
        pasos = {
            [&] { LimpiaPantalla(); },
            [&] {
                lNuevo = true;
                lBorra = false;
                lModifica = false;
            },
            [&] { cursorTrasNombre(); },
            [&] { txt(0)->setFocus(); },
        };
    } else if (es("CERRAR")) {
        pasos = {[&] {
            int cancel = 0;
            Form_Unload(cancel);
        }};
    } else if (es("CANCELAR")) {
        pasos = {[&] {
            if (lEnCarga
                && platform::MsgBox(QStringLiteral("¿Está seguro de abandonar la carga de datos?"),
                                    platform::vbYesNo | platform::vbDefaultButton2
                                        | platform::vbExclamation,
                                    QStringLiteral("Atención!!!"))
                    != platform::vbYes)
                return;
            lEnCarga = false;
            LimpiaPantalla();
            AbrirTabla(NombreTabla);
            cursorTrasNombre();
            txt(0)->setFocus();
            TxtCodigo->setFocus();
        }};
    }
    // The other words (BORRAR, GRABAR, PLANILLA, CONSULTAR, REPORTE) have their own
    // routines; a word this window does not know does nothing.
    platform::RunSteps(pasos, [](const platform::VbError &e) {
        return suite::utilGeneral().TrataError(e, std::nullopt, QStringLiteral("Utilvex1_Click"));
    });
}

void FrmPLANOR::Tbar_ButtonClick(QAction *Button)
{
    if (!Button)
        return;
    const QString texto = Button->toolTip();
    const auto es = [&](const char *t) {
        return texto.compare(QString::fromUtf8(t), Qt::CaseInsensitive) == 0;
    };
    std::vector<platform::Step> pasos;
    if (es("Actualizar Jerarquías de cuentas"))
        pasos = {[&] { ArmarTreeVAutomatico(QStringLiteral(" ")); }};
    else if (es("Adjuntar Jerarquías "))
        pasos = {[&] { Treev_Estado(Button->isChecked()); }};
    platform::RunSteps(pasos, [](const platform::VbError &e) {
        return suite::utilGeneral().TrataError(e, std::nullopt, QStringLiteral("ButtonClick"));
    });
}

} // namespace accounts
