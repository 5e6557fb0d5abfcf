#pragma once

// The chart of accounts as a tree: the model that every account tree of the program shows,
// and the rule that answers which accounts hang under a node.
//
// Every node carries a key (the root "A", an account "A" followed by its code) and a text
// (the code, " - " and the description). An account hangs under the nearest account before
// it in code order whose code is shorter, or under the root when there is none: with every
// title in the chart, that is its own title. The model reads a node's accounts when the node
// is first expanded, so a chart of any size opens at the cost of its first level.

#include "chart/AccountStore.h"
#include "platform/VbError.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace rules {

// The data role (column 0) that holds a node's key.
constexpr int RolClave = Qt::UserRole + 1;

// The errors the tree control raised: a key already in use, a relative that does not exist.
using platform::kErrClaveRepetida;
using platform::kErrElementoNoEncontrado;

// An account as the tree shows it.
struct TreeRow {
    QString code;
    QString text;
    // Whether accounts hang under it.
    bool hasChildren = false;
};

// What the model asks of the chart.
class TreeSource {
public:
    virtual ~TreeSource() = default;
    // The accounts directly under the node of `code` (empty: the root), in code order.
    virtual std::vector<TreeRow> Children(const QString &code) = 0;
    // The code of the node an account hangs under (empty: the root).
    virtual QString ParentOf(const QString &code) = 0;
    // Every account in code order, each with the code of the node it hangs under.
    virtual void All(const std::function<void(const QString &parent, TreeRow &&row)> &each) = 0;
};

// The accounts of PLANOR that a condition selects, read branch by branch through the code's
// index: a branch costs a few short reads that pass over the accounts under each of its
// nodes, whatever the size of the chart.
class BranchReader : public TreeSource {
public:
    // `shown`: which accounts; `routine`: the label of the errors met while reading.
    BranchReader(chart::Shown shown, QString routine);

    std::vector<TreeRow> Children(const QString &code) override;
    QString ParentOf(const QString &code) override;
    void All(const std::function<void(const QString &parent, TreeRow &&row)> &each) override;

private:
    // Up to `rows` accounts in code order after `after` (from the first when null).
    std::vector<TreeRow> readAfter(const QString &after, int rows);

    chart::Shown m_shown;
    QString m_routine;
};

// The tree of accounts behind a tree view. Nodes are made as their branches are read; a key
// finds any node made so far at once.
class AccountTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit AccountTreeModel(QObject *parent = nullptr);
    ~AccountTreeModel() override;

    // Removes every node.
    void Clear();
    // Puts a root node alone at the top, in place of every node; its accounts come from
    // `source` when it is first expanded (none without a source).
    QModelIndex SetRoot(const QString &key, const QString &text,
                        std::shared_ptr<TreeSource> source);
    // Gives a node whose branch was not read the accounts read for it.
    void SetChildren(const QModelIndex &node, std::vector<TreeRow> rows);
    // The node of a key among the nodes made so far; invalid when there is none.
    QModelIndex IndexOf(const QString &key) const;
    // The node of an account, reading the branches on its way; invalid when the account is
    // not in the tree.
    QModelIndex Find(const QString &code);
    static QString Key(const QModelIndex &index);
    // Adds a node as the last child of the node of `parentKey`, whose branch is read first
    // (a node of the key that this read brings, its row saved already, is moved last).
    // Raises VbError 35602 for a key in use and 35601 for a parent that is not in the tree.
    QModelIndex Add(const QString &parentKey, const QString &key, const QString &text);
    // Removes a node and the nodes under it; a key not in the tree does nothing.
    void Remove(const QString &key);
    // Reads every branch not read yet, in one pass over the chart.
    void LoadAll();
    // The nodes made so far.
    int Count() const { return int(m_porClave.size()); }
    QModelIndex Root() const;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool hasChildren(const QModelIndex &parent = {}) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

signals:
    // A builder asks the views to open a node (the root of a new tree).
    void expandRequested(const QModelIndex &index);

private:
    struct Node;
    Node *nodeOf(const QModelIndex &index) const;
    QModelIndex indexOf(const Node *node) const;
    // Reads the branch of a node that was not read.
    void readBranch(Node *node);
    void putChildren(Node *node, std::vector<TreeRow> rows);
    Node *newNode(Node *parent, const QString &key, const QString &text, bool hasChildren);
    void forget(Node *node);

    std::unique_ptr<Node> m_top;
    std::shared_ptr<TreeSource> m_source;
    QHash<QString, Node *> m_porClave;
};

// True when every node that has nodes under it is open (an empty tree too): the windows'
// "Contraer/Expander" then collapses, and otherwise expands. `open` tells a view's state.
bool RamasAbiertas(const QAbstractItemModel &model,
                   const std::function<bool(const QModelIndex &)> &open);

} // namespace rules
