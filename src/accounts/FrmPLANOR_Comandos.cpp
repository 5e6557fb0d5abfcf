// The window's command doors: the command bar's click and keys, the keys a control keeps
// from the bar, and the tool bar's buttons.

#include "FrmPLANOR.h"

#include "Log.h"
#include "startup/VentanasDetalle.h"

#include "commandbar/UtilVex.h"
#include "chart/AccountStore.h"
#include "data/DB_Dll.h"
#include "query/Def_QConsulta.h"
#include "rules/KXDLL.h"
#include "startup/KXStuffContable.h"
#include "startup/Lanzador.h"
#include "suite/Abandono.h"
#include "suite/ExportadorPlanilla.h"
#include "lookup/BusquedaCodigo.h"
#include "lookup/Rt_BusquedaCodigo.h"
#include "platform/CommandRunning.h"
#include "platform/Dialogs.h"
#include "platform/ErrorSteps.h"
#include "platform/KeyCodes.h"
#include "suite/UtilGeneral.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QTableWidget>
#include <QTreeView>

#include <functional>

namespace accounts {

bool FrmPLANOR::eventFilter(QObject *watched, QEvent *event)
{
    // Esc in an open drop-down of this window closes that list and nothing else: the list
    // is a window of its own, so the command bar would take the key as CERRAR or CANCELAR.
    if (event->type() == QEvent::ShortcutOverride
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape && listaAbierta()) {
        event->accept();
        return true;
    }
    auto *w = qobject_cast<QWidget *>(watched);
    if (!w || w->window() != this)
        return QMainWindow::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // The press that took the focus from a code box naming another account to the bar
        // comes to the bar next; any other press is another click.
        m_otraCuentaEnClic =
            watched == UtilVex1 && m_otraCuentaEnClic == OtraCuentaEnClic::AlDejarLaCaja
            ? OtraCuentaEnClic::EnEsteClic
            : OtraCuentaEnClic::No;
        if (watched == TreeV->viewport() && pulsacionEnArbol(static_cast<QMouseEvent *>(event)))
            return true;
        break;
    case QEvent::KeyPress:
        if (const std::optional<bool> tomada = teclaPulsada(w, static_cast<QKeyEvent *>(event)))
            return *tomada;
        break;
    case QEvent::ShortcutOverride: {
        // The box the key goes to; its release counts only there (a command key moves the
        // focus before it is released, and typing it the box it lands in is no typing).
        if (m_teclas.esNueva(watched, event))
            m_cajaTecla = watched;
        // Accepted, the key skips the bar's command and comes to the control as a press.
        if (keptByControl(watched, platform::KeyCodeOf(*static_cast<QKeyEvent *>(event)))) {
            event->accept();
            return true;
        }
        break;
    }
    case QEvent::KeyRelease: {
        // A press after a release is a new key, even when its event reuses the address of
        // the one before.
        m_teclas.soltada();
        auto *k = static_cast<QKeyEvent *>(event);
        if (!k->isAutoRepeat() && watched == m_cajaTecla)
            teclaCampo(watched, k, true);
        break;
    }
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
        // A caption with no control beside it says nothing: it shows and hides with it.
        if (watched == CmbIndices)
            LblTitulo[4]->setVisible(event->type() == QEvent::ShowToParent);
        else if (watched == CmbMoneda)
            LblTitulo[12]->setVisible(event->type() == QEvent::ShowToParent);
        break;
    case QEvent::FocusIn:
        focoEntra(w);
        break;
    case QEvent::FocusOut: {
        // Moving to another window (a message box) is no leaving of the box, nor is opening
        // a list, which hands the focus to the list's own window.
        const auto razon = static_cast<QFocusEvent *>(event)->reason();
        const QWidget *nuevo = QApplication::focusWidget();
        const bool aLista = nuevo && nuevo->window()->windowType() == Qt::Popup;
        if (razon != Qt::ActiveWindowFocusReason && razon != Qt::PopupFocusReason && !aLista) {
            focoSale(w);
            // Refused, the box took the focus back while being left: its own leaving would
            // now drop the selection of the text to be typed over.
            if (w->hasFocus())
                return true;
        }
        break;
    }
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

std::optional<bool> FrmPLANOR::teclaPulsada(QWidget *control, QKeyEvent *k)
{
    if (!m_teclas.esNueva(control, k))
        return std::nullopt;
    // A key's command is no click's.
    m_otraCuentaEnClic = OtraCuentaEnClic::No;
    const platform::VistaPreviaTeclas::Atencion enCurso(m_teclas);
    // The key preview: the bar first, then the control, unless the command closed the window.
    const int codigo = platform::KeyCodeOf(*k);
    const bool deLaBarra = !keptByControl(control, codigo) && UtilVex1->KeyAction(qint16(codigo));
    if (deLaBarra && commandbar::VistaPreviaTecla(*UtilVex1, control, codigo))
        return true;
    // A command that moved the focus away (a save clears and disables the panel) leaves the
    // key nothing to do in the box it was pressed in: the panel's code box would hand the
    // parent prefix the save left in it to the top code box, emptied for the next code.
    // Its release is no typing either.
    if (deLaBarra && !control->hasFocus()) {
        m_cajaTecla = nullptr;
        return true;
    }
    // An open cell edit takes its own keys (Esc closes the edit, not the account).
    if (control == TxtEdit && teclaGrilla(control, k))
        return true;
    m_cajaTecla = control;
    if (control == CmbMP || control == CmbIndices)
        return filtraTeclaLista(static_cast<QComboBox *>(control), k);
    if (control == TreeV)
        return teclaArbol(k);
    if (control == MSFlexGrid1)
        return teclaGrilla(control, k);
    if (control == Combo1 && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter))
        Combo1_KeyPress(platform::vbKeyReturn);
    teclaCampo(control, k, false);
    return std::nullopt;
}

bool FrmPLANOR::listaAbierta() const
{
    for (QWidget *p = QApplication::activePopupWidget(); p; p = p->parentWidget())
        if (p == this)
            return true;
    return false;
}

bool FrmPLANOR::keptByControl(const QObject *control, int KeyCode) const
{
    if (!UtilVex1->KeyAction(qint16(KeyCode)))
        return false;
    // F5 in the top code box is that box's own browse, run once: through the window's key
    // preview as well (CONSULTAR, then the box's key) it would open the browse twice.
    if (KeyCode == platform::vbKeyF5 && control == TxtCodigo)
        return true;
    if (BusquedaCodigo1 && BusquedaCodigo1->isVisible())
        return KeyCode != platform::vbKeyF5;
    // Esc in an open cell edit drops that edit only. The code box's list holds no key back:
    // Esc there is CANCELAR or CERRAR, which ask before typed work is lost.
    return KeyCode == platform::vbKeyEscape && control == TxtEdit;
}

void FrmPLANOR::cursorTrasNombre()
{
    if (QLineEdit *nombre = txt(0))
        nombre->setCursorPosition(int(nombre->text().trimmed().size()));
}

void FrmPLANOR::UtilVex1_Click(QString &Texto)
{
    const QString palabra = Texto.toUpper();
    // The click that raised this command left a code box naming another account (see
    // marcaCodigoDejadoParaLaBarra): the box has been checked as leaving it checks it.
    const bool otraCuentaAlPulsar =
        std::exchange(m_otraCuentaEnClic, OtraCuentaEnClic::No) == OtraCuentaEnClic::EnEsteClic;
    const auto es = [&](const char *p) {
        return palabra.compare(QLatin1String(p), Qt::CaseInsensitive) == 0;
    };
    std::vector<platform::Step> pasos;
    // The focus the save and delete commands move afterwards is no act of the user: the
    // validation it runs must not turn a failed save into a success for the caller.
    bool fallo = false;
    bool otraCuenta = false;
    const platform::Step fallaSigueFallada = [&] {
        if (fallo)
            m_editor.setError(true);
    };
    // The steps of a save or a delete proper, skipped when the code boxes name another
    // account than the one loaded.
    const auto siActua = [&otraCuenta](platform::Step paso) -> platform::Step {
        return [&otraCuenta, paso = std::move(paso)] {
            if (!otraCuenta)
                paso();
        };
    };
    if (es("NUEVO")) {
        pasos = {
            [&] { LimpiaPantalla(); },
            [&] { m_editor.startNew(); },
            [&] { cursorTrasNombre(); },
            [&] { txt(0)->setFocus(); },
        };
    } else if (es("BORRAR")) {
        pasos = {
            // A code box naming another account deletes nothing (otraCuentaEnLasCajas).
            [&] { otraCuenta = otraCuentaAlPulsar || otraCuentaEnLasCajas(); },
            siActua([&] { m_editor.startDeleting(); }),
            siActua([&] {
                ActualizarDatos();
                fallo = lHayError();
            }),
            siActua([&] { txt(0)->setFocus(); }),
            siActua([&] { cursorTrasNombre(); }),
            siActua([&] { txt(0)->setFocus(); }),
            siActua([&] { TxtCodigo->setFocus(); }),
            fallaSigueFallada,
        };
    } else if (es("GRABAR")) {
        pasos = {
            // A custom value still open in the grid's edit box goes into its cell first:
            // saved without it, the value just typed would be lost without a word.
            [&] { confirmaEdicion(); },
            [&] { otraCuenta = otraCuentaAlPulsar || otraCuentaEnLasCajas(); },
            siActua([&] { m_editor.setSaving(true); }),
            siActua([&] {
                // The entry ends with a save that went through: one that stops leaves the
                // panel as it was, its typed work still asked about before it is dropped.
                if (ValidaCampos()) {
                    ActualizarDatos();
                    if (!lHayError())
                        m_editor.endEntry();
                }
                fallo = lHayError();
            }),
            siActua([&] { m_editor.setSaving(false); }),
            // After a save the panel's code box shows the parent prefix: the focus the command
            // moves is no leaving of a box by the user. The top code box's empty text carried
            // over would wipe the prefix, and the emptied name box beside it would be refused.
            siActua([&] {
                const QScopedValueRollback<bool> conserva(m_focoTrasGrabar, !fallo);
                if (startup::gCuentaActual.isEmpty()) {
                    cursorTrasNombre();
                    txt(0)->setFocus();
                }
            }),
            siActua([&] {
                const QScopedValueRollback<bool> conserva(m_focoTrasGrabar, !fallo);
                TxtCodigo->setFocus();
            }),
            fallaSigueFallada,
        };
    } else if (es("PLANILLA")) {
        pasos = {[&] {
            suite::exportadorPlanilla().MuestraPlanilla(chart::AccountStore::chartSheet(),
                                                        data::gDB().gConnString,
                                                        QStringLiteral("Plan General de Cuentas"));
        }};
    } else if (es("CONSULTAR")) {
        pasos = {[&] {
            // F5 in an open look-up list: the browse starts from the text typed there.
            if (BusquedaCodigo1->isVisible())
                if (QLineEdit *caja = txt(IndiceCampoActual()))
                    caja->setText(lookup::TextoParaCaja(*caja, BusquedaCodigo1->TextoIngresado));
            // The box last in the focus decides: none yet (or the name box) is the top code
            // box's own browse. F5 in the top code box never comes here (keptByControl).
            if (IndiceCampoActual() == 0)
                TxtCodigo_KeyDown(platform::vbKeyF5, 0);
            else
                ConsultaCampo();
        }};
    } else if (es("REPORTE")) {
        pasos = {[&] { LlamarReporte(QStringLiteral("Rp_PlanCtas")); }};
    } else if (es("CERRAR")) {
        pasos = {[&] {
            // Typed work in the panel (a name after NUEVO, before any code) and in the detail
            // windows is asked about first (suite/Abandono.h).
            if (!DejaTerminar())
                return;
            int cancel = 0;
            Form_Unload(cancel);
        }};
    } else if (es("CANCELAR")) {
        pasos = {[&] {
            // Esc with the top code box's look-up list open comes here too: the list holds no
            // key back from the command bar, so CANCELAR asks before the panel's work goes.
            // No keeps the account loaded, and what was typed into the list, no code chosen
            // yet, goes as when the list is left: the boxes get the account's code back
            // rather than the list's first key. The list is known before the question: the
            // message box takes the focus from it, which hides it.
            QLineEdit *conLista = cajaConListaAbierta();
            if (lEnCarga() && !suite::ConfirmaAbandono()) {
                if (conLista)
                    devuelveCajaDeLista(conLista);
                return;
            }
            m_editor.endEntry();
            LimpiaPantalla();
            AbrirTabla();
            cursorTrasNombre();
            txt(0)->setFocus();
            TxtCodigo->setFocus();
        }};
    }
    // A word this window does not know does nothing.
    platform::RunSteps(pasos, [](const platform::VbError &e) {
        return suite::utilGeneral().TrataError(e, std::nullopt, QStringLiteral("Utilvex1_Click"));
    });
}

void FrmPLANOR::Tbar_ButtonClick(QAction *Button)
{
    if (!Button)
        return;
    // One command at a time, as for the command bar: a button pressed again while the
    // first runs (a hierarchy update letting events run) does nothing.
    const platform::CommandRunning orden(this);
    if (!orden.started())
        return;
    const QString texto = Button->toolTip();
    const auto es = [&](const char *t) {
        return texto.compare(QString::fromUtf8(t), Qt::CaseInsensitive) == 0;
    };
    std::vector<platform::Step> pasos;
    const auto cuentaDelPanel = [&] {
        startup::gCuentaActual =
            suite::utilGeneral().QuitaCaracteres(txt(1)->text(), QStringLiteral("-")).trimmed();
    };
    const auto abre = [](const std::function<void()> &ventana) {
        if (ventana)
            ventana();
        else
            qCWarning(lcAccounts) << "detail window not registered";
    };
    if (es("Actualizar Jerarquías de cuentas")) {
        pasos = {[&] { ArmarTreeVAutomatico(QStringLiteral(" ")); }};
    } else if (es("Datos Adicionales")) {
        pasos = {[&] {
            cuentaDelPanel();
            if (!lModifica()) {
                platform::MsgBox(
                    QStringLiteral("Para asignar datos adicionales a esta cuenta debe "
                                   "primero grabarla"),
                    platform::vbCritical, QStringLiteral("Aviso al Operador!!!"));
                return;
            }
            if (!startup::gCuentaActual.trimmed().isEmpty())
                abre(startup::ventanasDetalle().DatosAdicionales);
        }};
    } else if (es("Manual de Cuentas")) {
        pasos = {[&] { abre(startup::ventanasDetalle().ManualCuentas); }};
    } else if (es("Centros de costos")) {
        pasos = {[&] {
            cuentaDelPanel();
            if (startup::gCuentaActual.trimmed().isEmpty())
                return;
            if (startup::ventanasDetalle().CentrosCosto)
                startup::ventanasDetalle().CentrosCosto(false);
            else
                qCWarning(lcAccounts) << "detail window not registered";
        }};
    } else if (es("Jerarquías de cuentas")) {
        pasos = {[&] { oReglas().TreeCuentas(); }};
    } else if (es("Adjuntar Jerarquías ")) {
        pasos = {[&] { Treev_Estado(Button->isChecked()); }};
    } else if (es("Actualizar Cash Flow")) {
        pasos = {[&] { cashFlowCuenta(); }};
    }
    platform::RunSteps(pasos, [](const platform::VbError &e) {
        return suite::utilGeneral().TrataError(e, std::nullopt, QStringLiteral("ButtonClick"));
    });
}

void FrmPLANOR::cashFlowCuenta()
{
    QString &cuenta = startup::gCuentaActual;
    if (cuenta.trimmed().isEmpty())
        return;
    if (chart::AccountStore::exists(cuenta)) {
        if (platform::MsgBox(QStringLiteral("¿Desea actualizar la estructura de Cash-Flow?"),
                             platform::vbYesNo | platform::vbQuestion, QString())
            == platform::vbYes)
            oReglas().CashFCta(cuenta);
        return;
    }
    platform::MsgBox(QStringLiteral("La cuenta ") + cuenta
                         + QStringLiteral(" no existe en el Plan General de Cuentas\rIngrese una "
                                          "cuenta nueva e intentelo de nuevo"),
                     platform::vbCritical, QStringLiteral("Aviso al Operador..."));
    cuenta.clear();
}

void FrmPLANOR::LlamarReporte(const QString &Reporte)
{
    // The report viewer when it is installed, else the integrity message.
    startup::LlamarVisorReporte(Reporte);
}

void FrmPLANOR::ConsultaCampo()
{
    BusquedaCodigo1->hide();
    BusquedaCodigo2->hide();
    QLineEdit *caja = txt(IndiceCampoActual());
    if (!caja)
        return;
    QString tabla = caja->property(suite::UtilForm::PropTag).toString().trimmed();
    if (tabla.isEmpty())
        return;
    const bool esCuenta = tabla.compare(chart::kTable, Qt::CaseInsensitive) == 0;
    QString descripcion, codigo, extra, filtro;
    query::QConsulta(tabla, descripcion, codigo, extra, true, filtro);
    if (esCuenta) {
        caja->setText(codigo.trimmed());
        Campo_Valida(IndiceCampoActual());
    }
}

} // namespace accounts
