#include "FrmTreeCuentas.h"

#include "platform/Runtime.h"
#include "rules/ArbolCuentas.h"
#include "rules/KXDLL.h"

#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QScopeGuard>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace side_forms {

namespace {
// Passes of this window running now (a pass lets events run, so one may start another).
// The stop button stops them only: pressed with none running it has nothing to stop, and a
// request left standing would empty the next tree built anywhere in the program.
int pasadasEnCurso = 0;
} // namespace

FrmTreeCuentas::FrmTreeCuentas(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FrmTreeCuentas"));
    setWindowTitle(QStringLiteral("Plan General de Cuentas"));
    auto boton = [this](const char *nombre, const QString &ayuda, QStyle::StandardPixmap icono) {
        auto *b = new QToolButton;
        b->setObjectName(QLatin1String(nombre));
        b->setToolTip(ayuda);
        b->setIcon(style()->standardIcon(icono));
        b->setIconSize(QSize(fontMetrics().height() * 3 / 2, fontMetrics().height() * 3 / 2));
        b->setAutoRaise(true);
        return b;
    };
    ChkRama = boton("ChkRama", QStringLiteral("Contraer/Expander"), QStyle::SP_ArrowDown);
    ChkRama->setCheckable(true);
    // Pressed from the start, over a tree with its root alone open: the first click
    // collapses every node, the second expands every node.
    ChkRama->setChecked(true);
    CmdActualizar = boton("CmdActualizar", QStringLiteral("Actualizar"), QStyle::SP_BrowserStop);
    cmdClose = boton("cmdClose", QStringLiteral("Cerrar"), QStyle::SP_DialogCloseButton);
    TreeV = new ArbolCuentasVista;
    TreeV->setObjectName(QStringLiteral("TreeV"));
    Modelo = new rules::AccountTreeModel(this);
    TreeV->setModel(Modelo);
    connect(Modelo, &rules::AccountTreeModel::expandRequested, TreeV, &QTreeView::expand);
    TreeV->setHeaderHidden(true);
    TreeV->setUniformRowHeights(true);
    // The chart is looked at here, never edited.
    TreeV->setEditTriggers(QAbstractItemView::NoEditTriggers);

    auto *botones = new QHBoxLayout;
    botones->setSpacing(2);
    botones->addWidget(ChkRama);
    botones->addWidget(CmdActualizar);
    botones->addWidget(cmdClose);
    botones->addStretch();
    auto *todo = new QVBoxLayout(this);
    todo->setContentsMargins(0, 0, 0, 0);
    todo->addLayout(botones);
    // The tree follows the window's size; the buttons stay where they are.
    todo->addWidget(TreeV, 1);
    resize(AnchoTexto(this, 70), fontMetrics().height() * 26);

    connect(ChkRama, &QToolButton::clicked, this, [this] { ChkRama_Click(); });
    connect(CmdActualizar, &QToolButton::clicked, this, [] {
        if (pasadasEnCurso > 0)
            rules::gCancelaArbol = true;
    });
    connect(cmdClose, &QToolButton::clicked, this, [this] { close(); });
}

void FrmTreeCuentas::ChkRama_Click()
{
    // The button's state after the click decides: pressed expands, released collapses.
    const bool expande = ChkRama->isChecked();
    // Persistent indexes: a tree rebuilt while the pass lets events run leaves them invalid
    // instead of dangling.
    std::vector<QPersistentModelIndex> nodos;
    QAbstractItemModel *modelo = TreeV->model();
    std::vector<QModelIndex> pila{QModelIndex()};
    while (!pila.empty()) {
        const QModelIndex padre = pila.back();
        pila.pop_back();
        if (padre.isValid())
            nodos.emplace_back(padre);
        for (int fila = modelo->rowCount(padre) - 1; fila >= 0; --fila)
            pila.push_back(modelo->index(fila, 0, padre));
    }
    QPointer<ArbolCuentasVista> arbol = TreeV;
    ++pasadasEnCurso;
    // A stop pressed while the last node's events ran was meant for this pass too.
    const auto fin = qScopeGuard([] {
        if (--pasadasEnCurso == 0)
            rules::gCancelaArbol = false;
    });
    arbol->difiereDisposicion();
    QElapsedTimer reloj;
    reloj.start();
    // Each repaint lays out every open node: the wait before the next one grows with what
    // the last one cost, so that a large chart spends most of the pass opening nodes.
    // Repainting every 25 nodes and letting events run after each node instead took 83 s a
    // pass at 50,000 accounts and 13.9 s at 5,000 (423 and 372 times a plain expandAll of
    // the same chart, bench_side_forms), against 0.49 s and 21 ms (2.2 and 1.2 times) so.
    qint64 espera = IntervaloRespuestaMs;
    for (size_t i = 1; i <= nodos.size() && arbol; ++i) {
        if (nodos[i - 1].isValid())
            arbol->setExpanded(nodos[i - 1], expande);
        if (rules::gCancelaArbol) {
            rules::gCancelaArbol = false;
            return;
        }
        // Only the expand pass shows its progress and lets the window answer.
        if (expande && reloj.elapsed() >= espera) {
            QElapsedTimer costo;
            costo.start();
            arbol->viewport()->repaint();
            platform::DoEvents();
            if (IntervaloRespuestaMs > 0)
                espera = qMax<qint64>(IntervaloRespuestaMs, 3 * costo.elapsed());
            reloj.restart();
            if (arbol)
                arbol->difiereDisposicion();
        }
    }
    if (arbol)
        arbol->viewport()->repaint();
}

} // namespace side_forms
