// The window's keys and focus changes: the key preview, each control's keys, and the
// look-ups of the account box and of the cost-centre cell.

#include "Frmta_asigccosto.h"
#include "Frmta_asigccosto_Comun.h"
#include "EditorCelda.h"

#include "chart/AccountStore.h"
#include "commandbar/UtilVex.h"
#include "platform/Controls.h"
#include "platform/KeyCodes.h"
#include "query/Def_QConsulta.h"
#include "query/Lib_ClsCons3.h"
#include "startup/UtilVentanas.h"
#include "suite/UtilForm.h"

#include <QAction>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>

#include <optional>

namespace account_detail {

using namespace ccosto;

bool Frmta_asigccosto::eventFilter(QObject *watched, QEvent *event)
{
    auto *tecla = event->type() == QEvent::KeyPress ? static_cast<QKeyEvent *>(event) : nullptr;
    // The pressed key is over: the next press is a new key even when it reuses the event.
    // Only a key of this window: a key released in a browse the key opened (F5) leaves the
    // key still travelling up from the control, which must not count again.
    if (event->type() == QEvent::KeyRelease)
        if (auto *control = qobject_cast<QWidget *>(watched); control && control->window() == this)
            m_teclas.soltada();
    std::optional<platform::VistaPreviaTeclas::Atencion> enCurso;
    if (tecla)
        enCurso.emplace(m_teclas);
    if (auto *control = qobject_cast<QWidget *>(watched);
        tecla && control && teclaDeLaBarra(control, *tecla))
        return true;
    // The editor left for another control (Tab, a click): its text reaches its line.
    if (watched == BrwTxt0 && event->type() == QEvent::FocusOut
        && DejaElEditor(static_cast<QFocusEvent *>(event)->reason()))
        escribeEditor(false);
    bool atendido = false;
    if (watched == txtCuenta0)
        atendido = eventoCuenta(event->type(), tecla);
    else if (watched == BrwTxt0)
        atendido = eventoEditor(event->type(), tecla);
    else if (watched == FGCCosto)
        atendido = eventoGrilla(event->type(), tecla);
    else if (tecla && watched == CmbUnegocio)
        atendido = teclaUnidadNegocio(*tecla);
    else if (tecla && watched == MSHFlexGrid1)
        atendido = teclaListaCuentas(*tecla);
    return atendido || QWidget::eventFilter(watched, event);
}

bool Frmta_asigccosto::teclaDeLaBarra(QWidget *control, QKeyEvent &tecla)
{
    if (control->window() != this || !m_teclas.esNueva(control, &tecla))
        return false;
    const int codigo = platform::KeyCodeOf(tecla);
    // Esc in the open line editor is the bar's alone (CANCELAR, else CERRAR; both ask before
    // typed lines are dropped): a No leaves the editor open on the typing.
    const QAction *accion = UtilVex1->KeyAction(qint16(codigo));
    const bool soloBarra =
        codigo == platform::vbKeyEscape && control == BrwTxt0 && accion && accion->isEnabled();
    return commandbar::VistaPreviaTecla(*UtilVex1, control, codigo) || soloBarra;
}

bool Frmta_asigccosto::eventoCuenta(QEvent::Type tipo, QKeyEvent *tecla)
{
    if (tipo == QEvent::FocusIn) {
        IndiceCelda = -2;
        IndiceCuenta = 0;
        UtilVex1->ConsultaEnabled(true);
        platform::PaintFocus(txtCuenta0, true);
    } else if (tipo == QEvent::FocusOut) {
        platform::PaintFocus(txtCuenta0, false);
    } else if (tecla) {
        if (suite::utilForm().EsTeclaAvance(platform::KeyCodeOf(*tecla))) {
            ValidarCampo(txtCuenta0, true);
            return true;
        }
    } else if (tipo == QEvent::ContextMenu) {
        ConsultarCampo();
        return true;
    }
    return false;
}

bool Frmta_asigccosto::eventoEditor(QEvent::Type tipo, QKeyEvent *tecla)
{
    if (tipo == QEvent::FocusIn) {
        IndiceCuenta = -2;
        IndiceCelda = 0;
    } else if (tecla) {
        return teclaEditor(*tecla);
    } else if (tipo == QEvent::ContextMenu) {
        ConsultarCampo();
        return true;
    }
    return false;
}

bool Frmta_asigccosto::teclaEditor(QKeyEvent &tecla)
{
    const int k = tecla.key();
    if (k == Qt::Key_Escape) {
        MSFlex_EditKeyCode(platform::vbKeyEscape);
        return true;
    }
    if (k == Qt::Key_Up) {
        // Up leaves the editor for the row above: its text reaches its line, checked
        // quietly, as a click on another cell does. The grid taking the focus back used to
        // put it into the cell alone, and the line kept, and saved, its old value.
        escribeEditor(false);
        MSFlex_EditKeyCode(platform::vbKeyUp);
        return true;
    }
    if (const int codigo = platform::KeyCodeOf(tecla); suite::utilForm().EsTeclaAvance(codigo)) {
        // A refused value keeps the editor open with its text.
        if (escribeEditor(true))
            MSFlex_EditKeyCode(codigo);
        return true;
    }
    const QString texto = tecla.text();
    if (texto.size() != 1 || !texto.at(0).isPrint())
        return false;
    int ascii = texto.at(0).unicode();
    suite::utilForm().FiltraTecla(BrwTxt0, ascii);
    ascii = startup::MayusculaSiCorresponde(ascii);
    if (ascii == 0)
        return true;
    if (ascii != texto.at(0).unicode()) {
        BrwTxt0->insert(QString(QChar(ascii)));
        return true;
    }
    return false;
}

bool Frmta_asigccosto::eventoGrilla(QEvent::Type tipo, QKeyEvent *tecla)
{
    if (tipo == QEvent::FocusIn) {
        IndiceCuenta = -2;
        IndiceCelda = 0;
        // The grid taking the focus back (a click on another cell) closes the editor: its
        // text is checked into its line here too, not only written into the cell, or the
        // line would keep and save its old value while the cell showed the new one.
        escribeEditor(false);
        return false;
    }
    if (!tecla)
        return false;
    const int k = tecla->key();
    if (k == Qt::Key_Return || k == Qt::Key_Enter) {
        EditarCelda(platform::vbKeyReturn);
        return true;
    }
    const QString texto = tecla->text();
    if (texto.size() == 1 && texto.at(0).isPrint()) {
        EditarCelda(texto.at(0).unicode());
        return true;
    }
    return false;
}

bool Frmta_asigccosto::teclaUnidadNegocio(const QKeyEvent &tecla)
{
    if (tecla.key() != Qt::Key_Return && tecla.key() != Qt::Key_Enter)
        return false;
    FGCCosto->setCurrentCell(1, 1);
    FGCCosto->setFocus();
    return true;
}

bool Frmta_asigccosto::teclaListaCuentas(const QKeyEvent &tecla)
{
    const int k = tecla.key();
    if ((k != Qt::Key_Return && k != Qt::Key_Enter) || MSHFlexGrid1->currentRow() < 0)
        return false;
    txtCuenta0->setText(celda(MSHFlexGrid1, MSHFlexGrid1->currentRow(), 0));
    ValidarCampo(txtCuenta0, true);
    return true;
}

void Frmta_asigccosto::ConsultarCampo()
{
    if (IndiceCelda >= 0
        && BrwTxt0->property(suite::UtilForm::PropTag)
                .toString()
                .trimmed()
                .compare(QLatin1String("ta_ccosto"), Qt::CaseInsensitive)
            == 0) {
        query::Lib_ClsCons3 &consulta = query::gConsulta();
        consulta.CampoDevuelto = QStringLiteral("CODIGO");
        QStringList devueltos;
        consulta.ConsultaSearch(QStringLiteral("SELECT Codigo, DESCRIPCION FROM Ta_Ccosto ORDER "
                                               "BY Codigo"),
                                &devueltos, QString(), nullptr, nullptr, QString(), true);
        BrwTxt0->setText(consulta.ValorDevuelto.trimmed());
        BrwTxt0->show();
        if (escribeEditor(true))
            MSFlex_EditKeyCode(platform::vbKeyReturn);
        return;
    }
    if (IndiceCuenta < 0)
        return;
    QString tabla = chart::kTable, descripcion, codigo, extra, donde;
    query::QConsulta(tabla, descripcion, codigo, extra, true, donde);
    txtCuenta0->setText(codigo);
    const QString d =
        chart::AccountStore::text(txtCuenta0->text(), QStringLiteral("descripcion")).trimmed();
    lblDescripcion->setText(d);
    if (!d.isEmpty())
        ValidarCampo(txtCuenta0, true);
}

} // namespace account_detail
