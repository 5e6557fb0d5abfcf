// The keyboard and focus of the account entry: the top code box and the panel's boxes are
// validated when left, kept in step with each other, the panel's code box is formatted by
// levels while typed, every key release feeds the code look-up controls, and a picked code
// comes back into its box.

#include "FrmPLANOR.h"

#include "Log.h"

#include "commandbar/UtilVex.h"
#include "chart/AccountStore.h"
#include "data/DB_Dll.h"
#include "lookup/BusquedaCodigo.h"
#include "lookup/Rt_BusquedaCodigo.h"
#include "query/Lib_ClsCons3.h"
#include "data/SqlText.h"
#include "startup/LBM_Common.h"
#include "suite/UtilGeneral.h"
#include "platform/Controls.h"
#include "platform/KeyCodes.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableWidget>

#include <utility>

namespace accounts {

namespace {

bool tieneTag(const QWidget *caja)
{
    return caja && !caja->property(suite::UtilForm::PropTag).toString().trimmed().isEmpty();
}

void seleccionaTodo(QLineEdit *caja)
{
    caja->setSelection(0, int(caja->text().trimmed().size()));
}

// Keys after which the panel's code box is formatted again: those whose code, read as a
// character, is a digit, a letter or the point (the keypad and function keys read as
// lower-case letters).
bool reformatea(int keyCode)
{
    static const QString kCaracteres =
        QStringLiteral("0123456789.ABCDEFGHIJKLMNÑOPQRSTUVWXYZ.abcdefghijklmnñopqrstuvwxyz");
    if (keyCode <= 0 || keyCode > 255)
        return false;
    // The code as a character of the Windows ANSI page, which agrees with Latin-1 here.
    return kCaracteres.contains(QChar(char16_t(keyCode)), Qt::CaseInsensitive);
}

} // namespace

void FrmPLANOR::conectaCodigo()
{
    // The panel's code box follows the top code box.
    connect(TxtCodigo, &QLineEdit::textChanged, this, [this](const QString &texto) {
        QLineEdit *caja = txt(indiceCodigo());
        if (caja && caja->text() != texto.trimmed())
            caja->setText(texto.trimmed());
    });
}

void FrmPLANOR::conectaBusquedas()
{
    for (lookup::BusquedaCodigo *b : {BusquedaCodigo1, BusquedaCodigo2})
        connect(b, &lookup::BusquedaCodigo::PerdioFoco, b, &QWidget::hide);
    connect(BusquedaCodigo1, &lookup::BusquedaCodigo::CodigoSeleccionado, this,
            [this] { BusquedaCodigo1_CodigoSeleccionado(); });
    connect(BusquedaCodigo2, &lookup::BusquedaCodigo::CodigoSeleccionado, this,
            [this] { BusquedaCodigo2_CodigoSeleccionado(); });
}

int FrmPLANOR::indiceCaja(const QObject *control) const
{
    for (int i = 0; i < txtfields.size(); ++i)
        if (txtfields[i] == control)
            return i;
    return -1;
}

bool FrmPLANOR::teclaCampo(QObject *control, QKeyEvent *tecla, bool suelta)
{
    const int codigo = platform::KeyCodeOf(*tecla);
    const int shift = int(tecla->modifiers());
    if (control == TxtCodigo) {
        if (suelta)
            TxtCodigo_KeyUp(codigo, shift);
        else
            TxtCodigo_KeyDown(codigo, shift);
        return true;
    }
    const int i = indiceCaja(control);
    if (i < 0)
        return false;
    if (suelta)
        txtfields_KeyUp(i, codigo, shift);
    else
        txtfields_KeyDown(i, codigo, shift);
    return true;
}

void FrmPLANOR::focoEntra(QWidget *control)
{
    // One box shows the focus colour, the one with the focus: a box left while a message
    // box was up, or disabled with the focus, is not left painted.
    if (control == TxtCodigo || indiceCaja(control) >= 0) {
        if (control != TxtCodigo)
            platform::PaintFocus(TxtCodigo, false);
        for (QWidget *caja : std::as_const(txtfields))
            if (caja != control)
                platform::PaintFocus(caja, false);
    }
    if (control == TxtCodigo)
        TxtCodigo_GotFocus();
    else if (control == MSFlexGrid1)
        confirmaEdicion();
    else if (const int i = indiceCaja(control); i >= 0)
        txtfields_GotFocus(i);
}

void FrmPLANOR::focoSale(QWidget *control)
{
    // A box left for its own look-up list is not left yet: the list hands the code back.
    QWidget *nuevo = QApplication::focusWidget();
    if (nuevo && (BusquedaCodigo1->isAncestorOf(nuevo) || BusquedaCodigo2->isAncestorOf(nuevo)))
        return;
    marcaCodigoDejadoParaLaBarra(control, nuevo);
    if (control == TxtCodigo) {
        TxtCodigo_LostFocus();
        return;
    }
    if (control == Combo1) {
        Combo1_LostFocus();
        return;
    }
    // The grid's edit box left for another control (Tab, a click): its text goes into its
    // cell, as when the grid takes the focus back.
    if (control == TxtEdit) {
        confirmaEdicion();
        return;
    }
    if (const int i = indiceCaja(control); i >= 0) {
        // Validated as the control the focus goes to says. A box the focus was taken from
        // before it got there (a refusal bringing it back elsewhere) was never in it.
        const int destino = indiceCaja(nuevo);
        if (IndiceCampoActual() == i && (destino < 0 || m_validaAlSalir[size_t(destino)]))
            txtfields_Validate(i);
        txtfields_LostFocus(i);
    }
}

void FrmPLANOR::marcaCodigoDejadoParaLaBarra(const QWidget *control, const QWidget *nuevo)
{
    if (!nuevo || (nuevo != UtilVex1 && !UtilVex1->isAncestorOf(nuevo))
        || !m_editor.editsHeldAccount())
        return;
    const int i = indiceCodigo();
    QLineEdit *caja = control == TxtCodigo ? TxtCodigo : nullptr;
    if (!caja && indiceCaja(control) == i)
        caja = txt(i);
    // A code box's look-up list left: a code was being typed there (the list gives its box
    // back the account loaded as it closes).
    const bool lista = (BusquedaCodigo2->isAncestorOf(control)
                        || (BusquedaCodigo1->isAncestorOf(control) && IndiceCampoActual() == i))
        && otraCuentaEnLista();
    const QString codigo = caja
        ? suite::utilGeneral().QuitaCaracteres(caja->text(), QStringLiteral("-")).trimmed()
        : QString();
    // The press that is taking the focus to the bar reaches the window's filter next.
    if (lista || (caja && !m_editor.holds(codigo)))
        m_otraCuentaEnClic = OtraCuentaEnClic::AlDejarLaCaja;
}

// ---- The top code box -------------------------------------------------------------------

void FrmPLANOR::TxtCodigo_GotFocus()
{
    UtilVex1->ConsultaEnabled(true);
    platform::PaintFocus(TxtCodigo, true);
    if (UtilVex1->ConsultaEnabled().toBool())
        seleccionaTodo(TxtCodigo);
}

void FrmPLANOR::TxtCodigo_LostFocus()
{
    UtilVex1->ConsultaEnabled(false);
    platform::PaintFocus(TxtCodigo, false);
    const int i = indiceCodigo();
    m_editor.setFocusedBox(i);
    if (m_focoTrasGrabar)
        return;
    if (QLineEdit *caja = txt(i); caja && caja->text() != TxtCodigo->text().trimmed())
        caja->setText(TxtCodigo->text().trimmed());
    if (!TxtCodigo->text().trimmed().isEmpty())
        Campo_Valida(i);
}

void FrmPLANOR::TxtCodigo_KeyDown(int KeyCode, int Shift)
{
    Q_UNUSED(Shift)
    const auto &uf = suite::utilForm();
    m_sinListaTrasConsulta = false;
    BusquedaCodigo2->CodigoAnt = TxtCodigo->text();
    if (uf.EsTeclaAvance(KeyCode)) {
        uf.AvanzaCampo(KeyCode, TxtCodigo);
    } else if (KeyCode == platform::vbKeyF5) {
        const QString elegido = ConsultaCuentas().trimmed();
        // Nothing chosen empties the box and moves on all the same; an empty box is not
        // validated. Should the focus stay, the release of F5 that comes to the box next
        // does not open the type-ahead list over the browse just closed.
        m_sinListaTrasConsulta = elegido.isEmpty();
        TxtCodigo->setText(elegido);
        m_editor.forgetAccountKind();
        // The browse may leave the window without the focus: the box is then not left by
        // a focus change, and the code is validated here as leaving it would.
        const bool enFoco = TxtCodigo->hasFocus();
        uf.AvanzaCampo(platform::vbKeyReturn, TxtCodigo);
        if (!enFoco)
            TxtCodigo_LostFocus();
    }
}

void FrmPLANOR::TxtCodigo_KeyUp(int KeyCode, int Shift)
{
    if (std::exchange(m_sinListaTrasConsulta, false) && KeyCode == platform::vbKeyF5)
        return;
    lookup::ActivaDesdeCaja(*BusquedaCodigo2, *TxtCodigo, KeyCode, Qt::KeyboardModifiers(Shift));
}

QString FrmPLANOR::ConsultaCuentas()
{
    query::Lib_ClsCons3 &consulta = query::gConsulta();
    consulta.CampoDevuelto = QStringLiteral("CODIGO");
    QLineEdit *nombre =
        txt(suite::utilForm().IndiceCampo(QStringLiteral("descripcion"), txtfields));
    const QString texto = nombre ? nombre->text() : QString();
    // An empty name filters nothing.
    QString filtro = chart::AccountStore::descriptionStartsWith(texto);
    QString campo;
    consulta.ConsultaSearch(chart::kTable, nullptr, QString(), &campo, &filtro, QString(), false,
                            QString());
    return consulta.ValorDevuelto;
}

// ---- The panel's boxes ------------------------------------------------------------------

void FrmPLANOR::txtfields_GotFocus(int Index)
{
    m_validaAlSalir[size_t(Index)] = true;
    m_editor.setFocusedBox(Index);
    UtilVex1->ConsultaEnabled(tieneTag(txtfields[Index]));
    platform::PaintFocus(txt(Index), true);
    // A box with a look-up table selects its code here. A box without one keeps what the
    // box does as the focus comes by Tab or Enter, which selects its whole text: a new
    // account starts with the texts of the account shown before, and a name typed after a
    // load or over them replaces them instead of joining them.
    if (UtilVex1->ConsultaEnabled().toBool())
        seleccionaTodo(txt(Index));
}

void FrmPLANOR::txtfields_LostFocus(int Index)
{
    if (Index == 1)
        TxtCodigo->setText(txt(Index)->text());
    platform::PaintFocus(txt(Index), false);
}

void FrmPLANOR::txtfields_Validate(int Index)
{
    if (!m_validaAlSalir[size_t(Index)] || m_validandoCampos || m_focoTrasGrabar)
        return;
    // Validated once per visit: a refusal brings the focus back, which switches it on again.
    m_validaAlSalir[size_t(Index)] = false;
    Campo_Valida(Index);
}

void FrmPLANOR::txtfields_KeyDown(int Index, int KeyCode, int Shift)
{
    Q_UNUSED(Shift)
    const auto &uf = suite::utilForm();
    QLineEdit *caja = txt(Index);
    BusquedaCodigo1->CodigoAnt = caja->text();
    if (Index == 1)
        TxtCodigo->setText(caja->text());
    if (uf.EsTeclaAvance(KeyCode)) {
        Campo_Valida(Index);
        m_validaAlSalir[size_t(Index)] = false;
        if (!lHayError())
            uf.AvanzaCampo(KeyCode, caja);
    }
    // CONSULTAR follows the box with the focus: a box the key left (Enter, a command) has
    // already handed it to the box it went to.
    if (caja->hasFocus())
        UtilVex1->ConsultaEnabled(tieneTag(caja));
}

void FrmPLANOR::txtfields_KeyUp(int Index, int KeyCode, int Shift)
{
    QLineEdit *caja = txt(Index);
    lookup::ActivaDesdeCaja(*BusquedaCodigo1, *caja, KeyCode, Qt::KeyboardModifiers(Shift));
    if (Index != 1 || !reformatea(KeyCode))
        return;
    caja->setText(startup::FormateaCuenta(
        suite::utilGeneral().QuitaCaracteres(caja->text(), QStringLiteral("-"))));
    caja->setCursorPosition(int(caja->text().trimmed().size()));
}

// ---- A code picked in a look-up list ------------------------------------------------------

void FrmPLANOR::codigoDescartado()
{
    if (m_editor.heldCode().isEmpty())
        TxtCodigo->clear();
    else
        devuelveCodigoEnCarga();
    TxtCodigo->setFocus();
    seleccionaTodo(TxtCodigo);
}

void FrmPLANOR::BusquedaCodigo2_CodigoSeleccionado()
{
    if (BusquedaCodigo2->Codigo.trimmed().isEmpty()) {
        // The list closed without a code (Esc, its X): nothing to validate or move on from.
        BusquedaCodigo2->hide();
        codigoDescartado();
        return;
    }
    lookup::TakePickedCode(
        *BusquedaCodigo2, *TxtCodigo, [&] { TxtCodigo_KeyDown(platform::vbKeyReturn, 0); },
        lcAccounts());
}

void FrmPLANOR::BusquedaCodigo1_CodigoSeleccionado()
{
    if (QLineEdit *caja = txt(IndiceCampoActual()))
        lookup::TakePickedCode(
            *BusquedaCodigo1, *caja,
            [&] { txtfields_KeyDown(IndiceCampoActual(), platform::vbKeyReturn, 0); },
            lcAccounts());
}

} // namespace accounts
