// The account recordset behind the panel and the loading of an account row into every
// control of the panel: the row is decoded apart from the window (AccountLoad.h) and put
// into the controls part by part.

#include "FrmPLANOR.h"

#include "AccountLoad.h"
#include "Log.h"
#include "RegistroCuenta.h"

#include "ado/Ado.h"
#include "chart/AccountStore.h"
#include "platform/ErrorSteps.h"
#include "rules/ArbolCuentas.h"
#include "startup/KXStuffContable.h"
#include "startup/LBM_Common.h"
#include "startup/UtilVentanas.h"
#include "suite/UtilForm.h"
#include "suite/UtilGeneral.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTreeView>

namespace accounts {

namespace {

// The load stops quietly at a recordset without a current row; anything else goes to the
// error handler under the routine's label.
int manejaCarga(const platform::VbError &e, bool &sinFila)
{
    if (e.Number == ado::adErrNoCurrentRecord) {
        sinFila = true;
        return 0;
    }
    return suite::utilGeneral().TrataError(e, std::nullopt, QStringLiteral("AsignarDatos"));
}

// A box's text as setText() leaves it; a box that shows it so already is left alone.
void fijaTexto(QLineEdit *caja, const QString &texto)
{
    if (!suite::ComoLoDejaSetText(caja, texto))
        caja->setText(texto);
}

} // namespace

void FrmPLANOR::AbrirTabla()
{
    platform::RunSteps({
                           [&] { releeNiveles(); },
                           [&] { leeColumnasTabla(); },
                       },
                       [](const platform::VbError &e) {
                           return suite::utilGeneral().TrataError(e, std::nullopt,
                                                                  QStringLiteral("Generar"));
                       });
}

void FrmPLANOR::leeColumnasTabla()
{
    if (m_editor.row().columns().empty())
        m_editor.setRow(chart::AccountStore::columns());
}

void FrmPLANOR::AsignarDatos()
{
    // What the account's own row does not set is cleared first: a control never keeps a
    // value of the account shown before.
    m_conservados = {};
    bool sinFila = false;
    LoadedAccount c;
    const AccountRowReader fila(m_editor.row(), camposCajas(), CmbIndices->count(),
                                CmbMoneda->count());
    // Each step reads its columns and shows them: a column that cannot be read, passed over,
    // leaves the rest of the panel to be filled.
    platform::RunSteps({
                           [&] { m_editor.startEditing(); },
                           [&] {
                               fila.boxes(c);
                               muestraCajas(c);
                           },
                           [&] {
                               fila.type(c);
                               muestraTipo(c);
                           },
                           [&] {
                               fila.costCentres(c);
                               if (!c.title)
                                   chkCCostos->setChecked(c.usesCostCentres);
                           },
                           [&] {
                               fila.adjustment(c);
                               muestraIndice(c);
                           },
                           [&] {
                               QLineEdit *codigo = txt(indiceCodigo());
                               fila.payment(c, codigo ? codigo->text() : QString());
                               muestraPago(c);
                           },
                           [&] {
                               fila.blocked(c);
                               ChkBloqueo->setChecked(c.blocked);
                           },
                           [&] {
                               fila.cashAndBank(c);
                               ChkCyB->setChecked(c.cashAndBank);
                           },
                           [&] {
                               fila.vatBook(c);
                               muestraLibroIva(c);
                           },
                           [&] {
                               fila.fixedAsset(c);
                               ChkBdu->setChecked(c.fixedAsset);
                           },
                           [&] {
                               fila.currency(c);
                               muestraMoneda(c);
                           },
                           [&] {
                               fila.related(c);
                               LblDescRelacionado->setText(c.relatedDescription);
                           },
                           [&] {
                               fila.code(c);
                               seleccionaNodo(c);
                           },
                           [&] {
                               fila.dueDate(c);
                               ChkVto->setChecked(c.asksDueDate);
                           },
                           [&] { AsignarPersonalizados(MSFlexGrid1, m_editor.row()); },
                       },
                       [&](const platform::VbError &e) { return manejaCarga(e, sinFila); });
    if (sinFila)
        qCDebug(lcAccounts) << "AsignarDatos: the recordset has no current row";
}

void FrmPLANOR::fijaLista(QComboBox *lista, int posicion)
{
    ++m_fijandoPorCodigo;
    lista->setCurrentIndex(posicion < lista->count() ? posicion : -1);
    --m_fijandoPorCodigo;
}

void FrmPLANOR::muestraCajas(const LoadedAccount &c)
{
    for (int i = 0; i < txtfields.size(); ++i)
        fijaTexto(txt(i), c.boxTexts.value(i));
    fijaTexto(TxtCodigo, txt(1)->text());
}

void FrmPLANOR::muestraTipo(const LoadedAccount &c)
{
    if (c.title) {
        SeleccionaTipoCuenta(1);
        OptTipoCuenta[0]->setChecked(false);
        LblDV->clear();
    } else {
        SeleccionaTipoCuenta(0);
        OptTipoCuenta[1]->setChecked(false);
        LblDV->setText(c.checkDigit);
    }
}

void FrmPLANOR::muestraIndice(const LoadedAccount &c)
{
    CHKAjustable->setChecked(c.adjustable);
    CmbIndices->setVisible(c.adjustable);
    fijaLista(CmbIndices, c.adjustable ? c.indexPosition : 0);
    if (c.keptIndex)
        m_conservados.indice = c.keptIndex;
}

void FrmPLANOR::muestraPago(const LoadedAccount &c)
{
    CmbMP->setEnabled(true);
    // Only a card code sets the card box; any other keeps its state.
    if (c.paymentPosition == tpTarjetas || c.paymentPosition == tpSolicitudCredito)
        chkTarjeta->setChecked(c.noCardData);
    if (c.keptPayment)
        m_conservados.medioDePago = c.keptPayment;
    // A code the table does not know reads as "Ninguno"; it is kept for the save all the
    // same (below), so saving the account for another change does not erase it.
    FijaTipoPago(c.paymentPosition < 0 ? tpNinguno : c.paymentPosition);
    if (CmbMP->currentIndex() == tpNinguno)
        CmbMoneda->setVisible(false);
}

void FrmPLANOR::muestraLibroIva(const LoadedAccount &c)
{
    // A Null in either book column leaves the options as they are; they are shown nowhere
    // and the save takes the books from the view type, not from them.
    if (c.vatBook < 0)
        return;
    for (QRadioButton *o : optLibros)
        o->setAutoExclusive(false);
    for (int i = 0; i < 3; ++i)
        optLibros[i]->setChecked(i == c.vatBook);
    for (QRadioButton *o : optLibros)
        o->setAutoExclusive(true);
}

void FrmPLANOR::muestraMoneda(const LoadedAccount &c)
{
    if (!startup::gMultiMoneda)
        CmbMoneda->setVisible(false);
    // Set whether the list shows or not: a hidden list keeping the previous account's
    // currency would be saved with this one.
    fijaLista(CmbMoneda, c.currencyPosition);
    if (c.keptCurrency)
        m_conservados.moneda = c.keptCurrency;
}

void FrmPLANOR::seleccionaNodo(const LoadedAccount &c)
{
    // The account's node, its branches read on the way; showing it opens them.
    const QModelIndex nodo = ModeloArbol->Find(c.code);
    if (!nodo.isValid())
        return;
    // A node that becomes current is scrolled into sight by the view itself (at once when it
    // is shown, else as it is shown); the current node again is brought back here.
    const bool otroNodo = TreeV->currentIndex() != nodo;
    TreeV->setCurrentIndex(nodo);
    if (!otroNodo || !TreeV->hasAutoScroll())
        TreeV->scrollTo(nodo);
}

} // namespace accounts
