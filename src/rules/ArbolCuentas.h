#pragma once

// Keyed nodes over a QTreeWidget, as the account trees use them: every node carries a
// unique key (the root "A", an account "A" + code) in the data role RolClave, and a map
// from key to item kept beside the widget answers look-ups by key at once.

#include <QHash>
#include <QModelIndex>
#include <QObject>
#include <QString>

class QTreeView;
class QTreeWidget;
class QTreeWidgetItem;

namespace rules {

// The data role (column 0) that holds a node's key.
constexpr int RolClave = Qt::UserRole + 1;

// Where a node goes, relative to another: the tree control's relationships.
enum RelacionNodo : int { tvwFirst = 0, tvwLast = 1, tvwNext = 2, tvwPrevious = 3, tvwChild = 4 };

// The error the tree control raises for a key already in use.
constexpr long kErrClaveRepetida = 35602;

class NodosArbol : public QObject {
    Q_OBJECT
public:
    // The node collection of a tree, created on first use and owned by the widget.
    static NodosArbol &de(QTreeWidget &arbol);

    // Removes every node.
    void Clear();
    // Adds a node. Without a relative it goes at the top level (after the last one);
    // with one, as its child (tvwChild, last), its next or previous sibling, or the first
    // or last of its siblings. Raises VbError 35602 for a key in use and 35601 for a
    // relative that does not exist.
    QTreeWidgetItem *Add(const QString &relativo, int relacion, const QString &clave,
                         const QString &texto);
    // Removes a node and the nodes under it; a missing key does nothing.
    void Remove(const QString &clave);
    // The node of a key, or null.
    QTreeWidgetItem *Item(const QString &clave) const;
    int Count() const { return int(m_porClave.size()); }

    static QString Clave(const QTreeWidgetItem *item);

    // Bulk building for the tree builders: nodes made here are kept apart from the widget
    // until Publica puts the root in it with one insertion, which avoids one model update
    // per node. The keys are registered at once.
    QTreeWidgetItem *NuevaRaiz(const QString &clave, const QString &texto);
    QTreeWidgetItem *NuevoHijo(QTreeWidgetItem *padre, const QString &clave, const QString &texto);
    void Publica(QTreeWidgetItem *raiz);
    // Room for this many keys at once, so a large build does not grow the key table step by
    // step.
    void Reserva(qsizetype nodos) { m_porClave.reserve(nodos); }

private:
    explicit NodosArbol(QTreeWidget &arbol);
    void registra(const QString &clave, QTreeWidgetItem *item);
    void olvidaRama(QTreeWidgetItem *item);
    void filasPorQuitar(const QModelIndex &padre, int primera, int ultima);

    QTreeWidget &m_arbol;
    QHash<QString, QTreeWidgetItem *> m_porClave;
};

// True when every node of the tree that has nodes under it is expanded (an empty tree too):
// the windows' "Contraer/Expander" then collapses, and otherwise expands.
bool RamasAbiertas(const QTreeView &arbol);

} // namespace rules
