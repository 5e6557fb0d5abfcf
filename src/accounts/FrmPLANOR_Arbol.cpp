// The account tree on the left of the window and the parent-title list of the panel, both
// read from the active accounts in code order: the tree a branch at a time as its
// nodes are opened, the list at the window's load and every reset of the panel.

#include "FrmPLANOR.h"

#include "ListaTitulos.h"
#include "Log.h"
#include "RegistroCuenta.h"

#include "chart/AccountStore.h"
#include "platform/ErrorSteps.h"
#include "rules/ArbolCuentas.h"
#include "rules/KXDLL.h"
#include "startup/KXStuffContable.h"
#include "startup/LBM_Common.h"
#include "suite/UtilGeneral.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLineEdit>
#include <QThread>
#include <QItemSelectionModel>
#include <QTreeView>

namespace accounts {

namespace {

// The code an entry carries (its last 50 characters, trimmed).
QString codigoEntrada(const QString &entrada)
{
    return entrada.right(50).trimmed();
}

int manejaArbol(const platform::VbError &e, const char *rutina)
{
    return suite::utilGeneral().TrataError(e, std::nullopt, QLatin1String(rutina));
}

} // namespace

void FrmPLANOR::Treev_Estado(bool Estado)
{
    // Detached, the tree stays in view; it only stops taking the saved accounts' nodes.
    platform::RunSteps({
                           [&] { m_arbolAdjunto = Estado; },
                           [&] { ArmarTreeVAutomatico(QStringLiteral(" ")); },
                       },
                       [](const platform::VbError &e) { return manejaArbol(e, "Treev_Estado"); });
}

void FrmPLANOR::ArmarTreeVAutomatico(const QString &Desde)
{
    Q_UNUSED(Desde)
    std::shared_ptr<rules::BranchReader> fuente;
    QModelIndex raiz;
    std::vector<rules::TreeRow> primeros;
    platform::RunSteps(
        {
            [&] {
                fuente = std::make_shared<rules::BranchReader>(
                    chart::shownBySetting(), QStringLiteral("ArmarTreeVAutomatico"));
                raiz = ModeloArbol->SetRoot(QStringLiteral("A"),
                                            QStringLiteral("Plan General de Cuentas"), fuente);
            },
            // The chart's first level now; each branch under it when it is first opened.
            // The design reads the whole chart here; at 200,000 accounts that read and its
            // nodes took 6.5 s (bench BM_TreeCuentasExpand/200000, the tree window's pass
            // over every node), against 0.16 ms for the first level (BM_TreeBuild/200000):
            // the window's start and its rebuilds would stand still for seconds.
            [&] { primeros = fuente->Children(QString()); },
            // A build with rows leaves the parent-title list with its empty entry alone,
            // until the panel's next reset fills it.
            [&] {
                if (primeros.empty())
                    return;
                ++m_fijandoPorCodigo;
                static_cast<ListaTitulos *>(Combo1)->fijaTitulos({});
                --m_fijandoPorCodigo;
            },
            [&] {
                if (!primeros.empty() && rules::gCancelaArbol) {
                    rules::gCancelaArbol = false;
                    primeros.clear();
                }
            },
        },
        [](const platform::VbError &e) { return manejaArbol(e, "ArmarTreeVAutomatico"); });
    if (raiz.isValid()) {
        ModeloArbol->SetChildren(raiz, std::move(primeros));
        TreeV->expand(raiz);
    }
}

void FrmPLANOR::ActualizaTreeV(const QString &Clave, const QString &Texto)
{
    const QString codigo = Clave.trimmed();
    // The parent is the code cut at the deepest level that ends before it.
    qsizetype largoPadre = 0;
    for (qint16 largo : startup::EstructuraActual().largos)
        if (largo < codigo.size())
            largoPadre = qMax<qsizetype>(largoPadre, largo);
    const QString clavePadre = QStringLiteral("A") + codigo.left(largoPadre);
    const QString clave = QStringLiteral("A") + codigo;
    // The pause the tree control of the design needed between a save and its refresh.
    QThread::msleep(100);
    // The tree is read a branch at a time (the figures beside ArmarTreeVAutomatico): a
    // title not made yet is read down to first, so the node stands where a tree read whole
    // shows it, last under its title.
    if (ModeloArbol->IndexOf(clave).isValid()) {
        // Already in the tree: its text stays as it was read.
    } else if (!ModeloArbol->IndexOf(clavePadre).isValid()
               && !(largoPadre > 0 && ModeloArbol->Find(clavePadre.mid(1)).isValid())) {
        // Its title is not in the tree (left out, or retired): nothing to hang it on.
        qCDebug(lcAccounts) << "tree: no parent node for" << codigo;
    } else if (!agregaNodo(clavePadre, clave, codigo + QStringLiteral(" - ") + Texto)) {
        return;
    }
    TreeV->viewport()->update();
}

bool FrmPLANOR::agregaNodo(const QString &clavePadre, const QString &clave, const QString &texto)
{
    for (;;) {
        try {
            TreeV->expand(ModeloArbol->Add(clavePadre, clave, texto));
            return true;
        } catch (const platform::VbError &e) {
            // The title's branch, read first, may already hold it.
            if (e.Number == rules::kErrClaveRepetida)
                return true;
            if (e.Number == rules::kErrElementoNoEncontrado)
                return false;
            const int accion =
                suite::utilGeneral().TrataError(e, std::nullopt, QStringLiteral("ActualizaTreev"));
            if (accion != platform::ActionRetry)
                return accion == platform::ActionNext;
        }
    }
}

bool FrmPLANOR::teclaArbol(QKeyEvent *tecla)
{
    // The tree is read-only: a typed character goes to the name box instead, and is lost.
    const QString texto = tecla->text();
    if (texto.isEmpty() || tecla->key() == Qt::Key_Escape || tecla->key() == Qt::Key_Tab
        || tecla->key() == Qt::Key_Backtab)
        return false;
    if (QLineEdit *nombre = txt(0)) {
        nombre->setFocus();
        cursorTrasNombre();
    }
    return true;
}

void FrmPLANOR::CargaComboTitulo(const QString &Codigo)
{
    Q_UNUSED(Codigo)
    // Read again at every reset of the panel, the list mostly comes back as it stands: then
    // nothing is read into a list, and the combo is kept, as rebuilding thousands of entries
    // costs a save more than its own work.
    static const chart::ListedAccounts ninguno;
    std::optional<chart::ListedAccounts> filas;
    // The titles are read alone; without any, one row tells whether there are accounts.
    bool hayCuentas = true;
    platform::RunSteps(
        {
            [&] {
                filas = chart::AccountStore::shownTitlesUnlike(
                    chart::shownBySetting(), m_titulosLeidos ? *m_titulosLeidos : ninguno);
            },
            [&] {
                if (filas && filas->empty())
                    hayCuentas =
                        !chart::AccountStore::shownAfter(chart::shownBySetting(), QString(), 1)
                             .empty();
            },
            [&] {
                if (!filas) {
                    // As the rebuilt list would stand: its empty entry when none is chosen.
                    if (Combo1->currentIndex() < 0) {
                        ++m_fijandoPorCodigo;
                        Combo1->setCurrentIndex(0);
                        --m_fijandoPorCodigo;
                    }
                } else if (hayCuentas) {
                    llenaComboTitulo(*filas);
                }
            },
        },
        [](const platform::VbError &e) { return manejaArbol(e, "ArmarTreeVAutomatico"); });
}

void FrmPLANOR::llenaComboTitulo(const chart::ListedAccounts &filas)
{
    // The title chosen stays chosen when it is still listed.
    const QString elegido =
        Combo1->currentIndex() > 0 ? codigoEntrada(Combo1->currentText()) : QString();
    ++m_fijandoPorCodigo;
    auto *lista = static_cast<ListaTitulos *>(Combo1);
    // The list and the titles kept share the rows read.
    lista->fijaTitulos(filas);
    m_titulosLeidos = filas;
    if (!elegido.isEmpty())
        if (const int i = lista->filaDeCodigo(elegido); i > 0)
            Combo1->setCurrentIndex(i);
    --m_fijandoPorCodigo;
}

} // namespace accounts

namespace accounts {

void FrmPLANOR::TreeV_NodeClick(const QModelIndex &Node)
{
    if (!Node.isValid())
        return;
    const QString codigo = rules::AccountTreeModel::Key(Node).mid(1);
    // The node of the account in the panel: nothing to load.
    if (m_editor.editsHeldAccount() && m_editor.holds(codigo))
        return;
    if (!DejaCuentaEnCarga()) {
        // Kept: the tree points at the panel's account again.
        arbolSigueAlPanel();
        return;
    }
    const auto &uf = suite::utilForm();
    const int iCodigo = uf.IndiceCampo(QStringLiteral("Codigo"), txtfields);
    txt(iCodigo)->clear();
    const chart::AccountRow fila = chart::AccountStore::find(codigo);
    if (!fila.found()) {
        txt(uf.IndiceCampo(QStringLiteral("DESCRIPCION"), txtfields))->clear();
        txt(iCodigo)->clear();
        return;
    }
    txt(iCodigo)->setText(NuloComoVacio(fila.value(QStringLiteral("Codigo"))));
    Campo_Valida(iCodigo);
    // Refused or declined (the typed work kept), the account clicked is not the panel's.
    if (!m_editor.holds(codigo))
        arbolSigueAlPanel();
    update();
}

void FrmPLANOR::arbolSigueAlPanel()
{
    const QModelIndex propio =
        cuentaCargada().isEmpty() ? QModelIndex() : ModeloArbol->Find(cuentaCargada());
    const QSignalBlocker sinSenales(TreeV);
    if (propio.isValid()) {
        TreeV->setCurrentIndex(propio);
        return;
    }
    TreeV->selectionModel()->clear();
}

bool FrmPLANOR::pulsacionEnArbol(QMouseEvent *pulsacion)
{
    // A click on the tree takes the focus from the box being typed in before the tree sees
    // it; a box refused as it is left takes the focus back, its message shown meanwhile. The
    // tree would then move its highlight on the press, and a user's release, taken by the
    // message box, never makes it the click that loads: the tree would point at an account
    // the panel does not show. The click's load runs here instead, as a click after the
    // message, and the highlight follows what the panel then shows.
    // (In a window not active yet the tree lacks the focus too: that click is the tree's.)
    if (pulsacion->button() != Qt::LeftButton || TreeV->hasFocus() || !isActiveWindow())
        return false;
    const QPoint donde = pulsacion->position().toPoint();
    const QModelIndex nodo = TreeV->indexAt(donde);
    if (nodo.isValid() && TreeV->visualRect(nodo).contains(donde))
        TreeV_NodeClick(nodo);
    arbolSigueAlPanel();
    return true;
}

void FrmPLANOR::QuitaNodoArbol(const QString &Codigo)
{
    // The node of a deleted account goes at once, attached or not, rather than waiting for
    // the next build: its row is gone, so a click on it would find nothing, and the tree
    // would go on offering, as part of the chart, an account that no longer exists.
    ModeloArbol->Remove(QStringLiteral("A") + Codigo.trimmed());
    // The view would move the highlight to a neighbour the panel does not show; the
    // emptied panel has no node.
    TreeV->selectionModel()->clear();
}

} // namespace accounts
