#pragma once

// "Plan General de Cuentas": the whole chart as a tree, which the rule class's launcher fills,
// with one button to expand or collapse every node, one to stop a running pass and one to
// close.

#include "Ventana.h"

#include <QTreeView>

class QToolButton;

namespace rules {
class AccountTreeModel;
}

namespace side_forms {

// The tree control of the window: expansions can be told to wait for one layout.
class ArbolCuentasVista : public QTreeView {
    Q_OBJECT
public:
    using QTreeView::QTreeView;
    // Expansions until the next paint only mark their nodes; the paint lays out once.
    void difiereDisposicion() { scheduleDelayedItemsLayout(); }
};

class FrmTreeCuentas : public QWidget, public UnaInstancia<FrmTreeCuentas> {
    Q_OBJECT
public:
    explicit FrmTreeCuentas(QWidget *parent = nullptr);

    QToolButton *ChkRama = nullptr;
    QToolButton *CmdActualizar = nullptr;
    QToolButton *cmdClose = nullptr;
    ArbolCuentasVista *TreeV = nullptr;
    // The chart behind TreeV, which the launcher builds.
    rules::AccountTreeModel *Modelo = nullptr;

    // The expand or collapse pass over every node, the root first and the accounts in code
    // order: expand when ChkRama is pressed, else collapse. It opens the nodes the launcher
    // built and reads nothing.
    void ChkRama_Click();

    // How often, at the least, the expand pass repaints the tree and lets window events run,
    // in milliseconds: often enough to stay responsive, seldom enough that a large chart is
    // not laid out once per node; past a costly repaint it waits three times as long as that
    // took. 0: after every node.
    int IntervaloRespuestaMs = 50;
};

} // namespace side_forms
