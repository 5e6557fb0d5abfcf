#pragma once

// "Plan General de Cuentas": the whole chart as a tree, which the rule class's launcher fills,
// with one button to expand or collapse every node, one to stop a running pass and one to
// close.

#include "Ventana.h"

class QToolButton;
class QTreeWidget;

namespace side_forms {

class FrmTreeCuentas : public QWidget, public UnaInstancia<FrmTreeCuentas> {
    Q_OBJECT
public:
    explicit FrmTreeCuentas(QWidget *parent = nullptr);

    QToolButton *ChkRama = nullptr;
    QToolButton *CmdActualizar = nullptr;
    QToolButton *cmdClose = nullptr;
    QTreeWidget *TreeV = nullptr;

    // The expand (ticked) or collapse pass over every node, in the order they were added.
    void ChkRama_Click();

    // Nodes painted during the last expand pass (every 25th node), for tests.
    int RepintadosUltimaPasada = 0;
};

} // namespace side_forms
