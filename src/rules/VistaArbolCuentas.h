#pragma once

// The view every account tree is shown in. Its node click comes from a click on a node and
// from a key that moves the highlight to another node (the arrows, Page Up and Down, Home,
// End), as the platform's tree raises it for a selection moved by the keys: the node
// highlighted is then the account loaded, never one left behind in the panel.

#include <QTreeView>

namespace rules {

class VistaArbolCuentas : public QTreeView {
    Q_OBJECT
public:
    explicit VistaArbolCuentas(QWidget *parent = nullptr);

signals:
    void NodeClick(const QModelIndex &nodo);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

} // namespace rules
