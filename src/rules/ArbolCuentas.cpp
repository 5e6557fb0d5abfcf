#include "rules/ArbolCuentas.h"
#include "rules/KXDLL.h"
#include "rules/Log.h"

#include "chart/AccountStore.h"
#include "platform/ErrorSteps.h"
#include "platform/Runtime.h"
#include "platform/VbError.h"
#include "suite/UtilGeneral.h"

#include <algorithm>
#include <limits>
#include <unordered_map>
#include <unordered_set>

namespace rules {

// ---- The rule: which accounts hang under a node ----

namespace {

// Accounts read at once while a branch is read: few where a read may mostly pass over the
// accounts under one node, more while every account read belongs to the branch.
constexpr int kFilasPrimeras = 16;
constexpr int kFilasMaximas = 512;

// A bound at or after every code that begins with `codigo` in code order: codes are made
// of digits and letters, and no digit or letter sorts after "Z".
QString finDeRama(const QString &codigo)
{
    return codigo + QString(qMax<qsizetype>(1, 30 - codigo.size()), QLatin1Char('Z'));
}

QString textoNodo(const QString &codigo, const QVariant &descripcion)
{
    return codigo + QStringLiteral(" - ")
        + (descripcion.isNull() ? QString() : descripcion.toString());
}

} // namespace

BranchReader::BranchReader(chart::Shown shown, QString routine)
    : m_shown(shown), m_routine(std::move(routine))
{
}

std::vector<TreeRow> BranchReader::readAfter(const QString &after, int rows)
{
    std::vector<TreeRow> out;
    platform::RunSteps(
        {
            [&] {
                out.clear();
                for (chart::TreeAccount &a : chart::AccountStore::shownAfter(m_shown, after, rows))
                    out.push_back({a.code, textoNodo(a.code, a.description)});
            },
        },
        [&](const platform::VbError &e) {
            return suite::utilGeneral().TrataError(e, std::nullopt, m_routine);
        });
    return out;
}

std::vector<TreeRow> BranchReader::Children(const QString &code)
{
    // In code order the accounts under a node follow it until the first account whose code
    // is not longer than the node's. Among them, an account hangs under the node itself when
    // no account between them has a shorter code. The accounts that begin with a child's
    // code all hang under that child: one read after their bound passes over them.
    std::vector<TreeRow> hijos;
    const qsizetype largoNodo = code.size();
    qsizetype minimo = std::numeric_limits<qsizetype>::max();
    QString desde = code.isEmpty() ? QString() : code;
    QString rama;          // the code of the last account placed
    bool bajoHijo = false; // the last account read hangs under the last child
    int filas = kFilasPrimeras;
    for (;;) {
        const std::vector<TreeRow> lote = readAfter(desde, filas);
        for (const TreeRow &fila : lote) {
            const qsizetype largo = fila.code.size();
            // An empty code would be the root's own key: it has no place in the tree.
            if (largo == 0)
                continue;
            if (!rama.isEmpty() && largo > rama.size()
                && fila.code.startsWith(rama, Qt::CaseInsensitive)) {
                hijos.back().hasChildren = true;
                bajoHijo = true;
                continue;
            }
            if (largo <= largoNodo)
                return hijos;
            if (largo <= minimo) {
                hijos.push_back(fila);
                minimo = largo;
                bajoHijo = false;
            } else {
                // Longer than the last child and not one of its codes: it hangs under that
                // child all the same (its title is missing).
                hijos.back().hasChildren = true;
                bajoHijo = true;
            }
            rama = fila.code;
        }
        if (int(lote.size()) < filas)
            return hijos;
        QString siguiente = bajoHijo ? finDeRama(rama) : lote.back().code;
        // A code that sorts after the bound still begins with it: go on past what was read.
        if (siguiente == desde)
            siguiente = lote.back().code;
        desde = siguiente;
        filas = bajoHijo ? kFilasPrimeras : qMin(filas * 2, kFilasMaximas);
    }
}

QString BranchReader::ParentOf(const QString &code)
{
    QString padre;
    platform::RunSteps({[&] { padre = chart::AccountStore::shownParentOf(m_shown, code); }},
                       [&](const platform::VbError &e) {
                           return suite::utilGeneral().TrataError(e, std::nullopt, m_routine);
                       });
    return padre;
}

void BranchReader::All(const std::function<void(const QString &parent, TreeRow &&row)> &each)
{
    // The open path: each account hangs under the last one on it with a shorter code.
    std::vector<QString> camino;
    platform::RunSteps(
        {
            [&] {
                chart::AccountStore::eachShown(m_shown, [&](chart::TreeAccount &&a) {
                    QString c = std::move(a.code);
                    if (c.isEmpty())
                        return;
                    while (!camino.empty() && camino.back().size() >= c.size())
                        camino.pop_back();
                    QString texto = textoNodo(c, a.description);
                    each(camino.empty() ? QString() : camino.back(),
                         TreeRow{c, std::move(texto), false});
                    camino.push_back(std::move(c));
                });
            },
        },
        [&](const platform::VbError &e) {
            return suite::utilGeneral().TrataError(e, std::nullopt, m_routine);
        });
}

// ---- The model ----

struct AccountTreeModel::Node {
    QString key;
    QString text;
    Node *parent = nullptr;
    int row = 0;
    // Before its branch is read: whether accounts hang under it.
    bool hasChildren = false;
    bool read = false;
    std::vector<std::unique_ptr<Node>> children;
};

AccountTreeModel::AccountTreeModel(QObject *parent)
    : QAbstractItemModel(parent), m_top(std::make_unique<Node>())
{
    m_top->read = true;
}

AccountTreeModel::~AccountTreeModel() = default;

AccountTreeModel::Node *AccountTreeModel::nodeOf(const QModelIndex &index) const
{
    return index.isValid() ? static_cast<Node *>(index.internalPointer()) : m_top.get();
}

QModelIndex AccountTreeModel::indexOf(const Node *node) const
{
    if (!node || node == m_top.get())
        return {};
    return createIndex(node->row, 0, const_cast<Node *>(node));
}

QModelIndex AccountTreeModel::Root() const
{
    return m_top->children.empty() ? QModelIndex() : indexOf(m_top->children.front().get());
}

void AccountTreeModel::Clear()
{
    beginResetModel();
    m_top->children.clear();
    m_porClave.clear();
    m_source.reset();
    endResetModel();
}

QModelIndex AccountTreeModel::SetRoot(const QString &key, const QString &text,
                                      std::shared_ptr<TreeSource> source)
{
    beginResetModel();
    m_top->children.clear();
    m_porClave.clear();
    m_source = std::move(source);
    Node *raiz = newNode(m_top.get(), key, text, m_source != nullptr);
    m_top->children.emplace_back(raiz);
    endResetModel();
    return indexOf(raiz);
}

AccountTreeModel::Node *AccountTreeModel::newNode(Node *parent, const QString &key,
                                                  const QString &text, bool hasChildren)
{
    auto *n = new Node;
    n->key = key;
    n->text = text;
    n->parent = parent;
    n->row = int(parent->children.size());
    n->hasChildren = hasChildren;
    m_porClave.insert(key, n);
    return n;
}

void AccountTreeModel::putChildren(Node *node, std::vector<TreeRow> rows)
{
    node->read = true;
    // A key already in the tree keeps its first node: that row is passed over.
    std::vector<TreeRow> nuevas;
    nuevas.reserve(rows.size());
    for (TreeRow &r : rows)
        if (!m_porClave.contains(QLatin1Char('A') + r.code))
            nuevas.push_back(std::move(r));
    if (nuevas.empty()) {
        if (node->hasChildren && node->children.empty()) {
            node->hasChildren = false;
            const QModelIndex i = indexOf(node);
            emit dataChanged(i, i);
        }
        return;
    }
    const int primera = int(node->children.size());
    beginInsertRows(indexOf(node), primera, primera + int(nuevas.size()) - 1);
    node->children.reserve(node->children.size() + nuevas.size());
    for (TreeRow &r : nuevas)
        node->children.emplace_back(
            newNode(node, QLatin1Char('A') + r.code, std::move(r.text), r.hasChildren));
    endInsertRows();
}

void AccountTreeModel::SetChildren(const QModelIndex &node, std::vector<TreeRow> rows)
{
    Node *n = nodeOf(node);
    if (n == m_top.get() || n->read)
        return;
    putChildren(n, std::move(rows));
}

void AccountTreeModel::readBranch(Node *node)
{
    if (node->read)
        return;
    std::vector<TreeRow> filas;
    if (m_source && node->hasChildren) {
        // Asked from inside a view's layout: nothing may run meanwhile.
        const platform::EventsHeld retenidos;
        try {
            filas = m_source->Children(node->key.mid(1));
        } catch (const platform::VbError &) {
            platform::logCaught(lcRules(), "AccountTreeModel::readBranch");
        }
    }
    putChildren(node, std::move(filas));
}

QModelIndex AccountTreeModel::IndexOf(const QString &key) const
{
    return indexOf(m_porClave.value(key, nullptr));
}

QString AccountTreeModel::Key(const QModelIndex &index)
{
    return index.isValid() ? static_cast<Node *>(index.internalPointer())->key : QString();
}

QModelIndex AccountTreeModel::Find(const QString &code)
{
    const QString clave = QLatin1Char('A') + code;
    if (Node *n = m_porClave.value(clave, nullptr))
        return indexOf(n);
    if (m_top->children.empty() || code.isEmpty())
        return {};
    // Down through the nodes whose codes begin the account's: it hangs under each of them.
    Node *n = m_top->children.front().get();
    for (;;) {
        readBranch(n);
        if (Node *x = m_porClave.value(clave, nullptr))
            return indexOf(x);
        Node *siguiente = nullptr;
        for (qsizetype largo = code.size() - 1; largo > n->key.size() - 1; --largo) {
            Node *c = m_porClave.value(QLatin1Char('A') + code.left(largo), nullptr);
            if (c && c->parent == n) {
                siguiente = c;
                break;
            }
        }
        if (!siguiente)
            break;
        n = siguiente;
    }
    // Under a node whose code does not begin it (its title is missing): the chart says which.
    if (!m_source)
        return {};
    QString padre;
    {
        const platform::EventsHeld retenidos;
        try {
            padre = m_source->ParentOf(code);
        } catch (const platform::VbError &) {
            platform::logCaught(lcRules(), "AccountTreeModel::Find");
            return {};
        }
    }
    Node *p = padre.isEmpty() ? m_top->children.front().get() : nodeOf(Find(padre));
    if (!p || p == m_top.get() || (!padre.isEmpty() && p->key != QLatin1Char('A') + padre))
        return {};
    readBranch(p);
    return IndexOf(clave);
}

QModelIndex AccountTreeModel::Add(const QString &parentKey, const QString &key,
                                  const QString &text)
{
    if (m_porClave.contains(key))
        platform::VbError::raise(kErrClaveRepetida);
    Node *padre = m_porClave.value(parentKey, nullptr);
    if (!padre)
        platform::VbError::raise(kErrElementoNoEncontrado);
    readBranch(padre);
    // The branch just read holds it when its row was saved before the read: it is the node
    // being added, and goes last among its siblings like any node added.
    if (Node *leido = m_porClave.value(key, nullptr)) {
        if (leido->parent != padre)
            platform::VbError::raise(kErrClaveRepetida);
        const int desde = leido->row;
        const int ultima = int(padre->children.size()) - 1;
        if (desde < ultima) {
            const QModelIndex indicePadre = indexOf(padre);
            beginMoveRows(indicePadre, desde, desde, indicePadre, ultima + 1);
            auto &hijos = padre->children;
            std::rotate(hijos.begin() + desde, hijos.begin() + desde + 1, hijos.end());
            for (int i = desde; i <= ultima; ++i)
                hijos[size_t(i)]->row = i;
            endMoveRows();
        }
        return indexOf(leido);
    }
    const int fila = int(padre->children.size());
    beginInsertRows(indexOf(padre), fila, fila);
    Node *n = newNode(padre, key, text, false);
    n->read = true;
    padre->children.emplace_back(n);
    endInsertRows();
    return indexOf(n);
}

void AccountTreeModel::forget(Node *node)
{
    std::vector<Node *> pila{node};
    while (!pila.empty()) {
        Node *n = pila.back();
        pila.pop_back();
        m_porClave.remove(n->key);
        for (const auto &c : n->children)
            pila.push_back(c.get());
    }
}

void AccountTreeModel::Remove(const QString &key)
{
    Node *n = m_porClave.value(key, nullptr);
    if (!n)
        return;
    Node *padre = n->parent;
    const int fila = n->row;
    beginRemoveRows(indexOf(padre), fila, fila);
    forget(n);
    padre->children.erase(padre->children.begin() + fila);
    for (int i = fila; i < int(padre->children.size()); ++i)
        padre->children[size_t(i)]->row = i;
    endRemoveRows();
}

void AccountTreeModel::LoadAll()
{
    if (!m_source || m_top->children.empty())
        return;
    Node *raiz = m_top->children.front().get();
    // The nodes a view may know whose branch was not read: their new accounts are handed to
    // the views at once per node. Under a node made here the accounts go straight in.
    std::vector<Node *> visibles;
    std::unordered_map<Node *, std::vector<std::unique_ptr<Node>>> pendientes;
    std::unordered_set<Node *> nuevos;
    const auto nodoDe = [&](const QString &codigo) {
        return codigo.isEmpty() ? raiz : m_porClave.value(QLatin1Char('A') + codigo, nullptr);
    };
    {
        const platform::EventsHeld retenidos;
        try {
            m_source->All([&](const QString &padreCodigo, TreeRow &&fila) {
                Node *padre = nodoDe(padreCodigo);
                // A branch read before keeps its accounts as they were read.
                if (!padre || (padre->read && !nuevos.count(padre)))
                    return;
                const QString clave = QLatin1Char('A') + fila.code;
                if (m_porClave.contains(clave))
                    return;
                if (nuevos.count(padre)) {
                    Node *n = newNode(padre, clave, std::move(fila.text), false);
                    n->read = true;
                    padre->children.emplace_back(n);
                    nuevos.insert(n);
                    return;
                }
                auto &lista = pendientes[padre];
                if (lista.empty())
                    visibles.push_back(padre);
                Node *n = newNode(padre, clave, std::move(fila.text), false);
                n->row = int(padre->children.size() + lista.size());
                n->read = true;
                lista.emplace_back(n);
                nuevos.insert(n);
            });
        } catch (const platform::VbError &) {
            platform::logCaught(lcRules(), "AccountTreeModel::LoadAll");
        }
    }
    for (Node *padre : visibles) {
        auto &lista = pendientes[padre];
        const int primera = int(padre->children.size());
        beginInsertRows(indexOf(padre), primera, primera + int(lista.size()) - 1);
        for (auto &n : lista)
            padre->children.push_back(std::move(n));
        padre->read = true;
        endInsertRows();
    }
    // Every other branch is read now, and holds nothing more.
    std::vector<Node *> pila{raiz};
    while (!pila.empty()) {
        Node *n = pila.back();
        pila.pop_back();
        if (!n->read) {
            n->read = true;
            if (n->hasChildren) {
                n->hasChildren = false;
                const QModelIndex i = indexOf(n);
                emit dataChanged(i, i);
            }
        }
        for (const auto &c : n->children)
            pila.push_back(c.get());
    }
}

// ---- QAbstractItemModel ----

QModelIndex AccountTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    const Node *p = nodeOf(parent);
    if (column != 0 || row < 0 || row >= int(p->children.size()))
        return {};
    return createIndex(row, 0, p->children[size_t(row)].get());
}

QModelIndex AccountTreeModel::parent(const QModelIndex &child) const
{
    if (!child.isValid())
        return {};
    return indexOf(static_cast<Node *>(child.internalPointer())->parent);
}

int AccountTreeModel::rowCount(const QModelIndex &parent) const
{
    if (parent.column() > 0)
        return 0;
    return int(nodeOf(parent)->children.size());
}

int AccountTreeModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant AccountTreeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const Node *n = static_cast<Node *>(index.internalPointer());
    switch (role) {
    case Qt::DisplayRole:
        return n->text;
    case RolClave:
        return n->key;
    default:
        return {};
    }
}

Qt::ItemFlags AccountTreeModel::flags(const QModelIndex &index) const
{
    // Looked at, never edited.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

bool AccountTreeModel::hasChildren(const QModelIndex &parent) const
{
    const Node *n = nodeOf(parent);
    return n->read ? !n->children.empty() : n->hasChildren;
}

bool AccountTreeModel::canFetchMore(const QModelIndex &parent) const
{
    const Node *n = nodeOf(parent);
    return !n->read && n->hasChildren && m_source;
}

void AccountTreeModel::fetchMore(const QModelIndex &parent)
{
    readBranch(nodeOf(parent));
}

bool RamasAbiertas(const QAbstractItemModel &model,
                   const std::function<bool(const QModelIndex &)> &open)
{
    std::vector<QModelIndex> pila{QModelIndex()};
    while (!pila.empty()) {
        const QModelIndex padre = pila.back();
        pila.pop_back();
        if (padre.isValid() && model.hasChildren(padre) && !open(padre))
            return false;
        for (int fila = model.rowCount(padre) - 1; fila >= 0; --fila)
            pila.push_back(model.index(fila, 0, padre));
    }
    return true;
}

// ---- The account-tree builder ----

void KXDLL::ArmarTreeVAutomatico(AccountTreeModel &TreeV1, const std::optional<QVariant> &Desde)
{
    chart::Shown cuentas;
    if (Desde) {
        const bool subCapitulo = Cfg(QStringLiteral("Rubro_Imputable"))
                                     .compare(QLatin1String("SI"), Qt::CaseInsensitive)
            == 0;
        cuentas.minimumLength = subCapitulo ? TD_SubCapitulo : TD_Rubro;
    }
    // Read a branch at a time, each when it is first opened, where the design reads the whole
    // chart at once: at 200,000 accounts the whole read and its nodes took 6.5 s
    // (BM_TreeCuentasExpand/200000) against 0.16 ms for the first level (BM_TreeBuild/200000),
    // so the manual and the tree window would stand still for seconds at every build.
    auto fuente = std::make_shared<BranchReader>(cuentas, QStringLiteral("ArmarTreeVAutomatico"));
    // The first level is read before the tree changes: with no account in use (or a read
    // the data layer reported) the tree stays as it was.
    std::vector<TreeRow> primeros = fuente->Children(QString());
    if (primeros.empty())
        return;
    const QModelIndex raiz =
        TreeV1.SetRoot(QStringLiteral("A"), QStringLiteral("Plan General de Cuentas"), fuente);
    // A stop request standing before the build leaves the root alone.
    if (gCancelaArbol) {
        gCancelaArbol = false;
        primeros.clear();
    }
    TreeV1.SetChildren(raiz, std::move(primeros));
    emit TreeV1.expandRequested(raiz);
}

} // namespace rules
