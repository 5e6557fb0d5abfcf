#include "rules/ArbolCuentas.h"
#include "rules/KXDLL.h"

#include "data/DB_Dll.h"
#include "platform/Vb.h"
#include "platform/VbError.h"
#include "suite/UtilGeneral.h"

#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <vector>

namespace rules {

// ---- NodosArbol ----

namespace {
const char kNombreNodos[] = "planor_nodos_arbol";
}

NodosArbol::NodosArbol(QTreeWidget &arbol) : QObject(&arbol), m_arbol(arbol)
{
    setObjectName(QLatin1String(kNombreNodos));
    // Nodes removed by other code must leave the map with them.
    QAbstractItemModel *modelo = arbol.model();
    connect(modelo, &QAbstractItemModel::modelAboutToBeReset, this,
            [this] { m_porClave.clear(); });
    connect(modelo, &QAbstractItemModel::rowsAboutToBeRemoved, this, &NodosArbol::filasPorQuitar);
}

NodosArbol &NodosArbol::de(QTreeWidget &arbol)
{
    if (auto *n =
            arbol.findChild<NodosArbol *>(QLatin1String(kNombreNodos), Qt::FindDirectChildrenOnly))
        return *n;
    return *new NodosArbol(arbol);
}

void NodosArbol::Clear()
{
    m_arbol.clear();
    m_porClave.clear();
}

QTreeWidgetItem *NodosArbol::Add(const QString &relativo, int relacion, const QString &clave,
                                 const QString &texto)
{
    if (m_porClave.contains(clave))
        throw platform::VbError(kErrClaveRepetida,
                                QStringLiteral("Key is not unique in collection"));
    auto *item = new QTreeWidgetItem(QStringList{texto});
    item->setData(0, RolClave, clave);
    if (relativo.isEmpty()) {
        m_arbol.addTopLevelItem(item);
    } else {
        QTreeWidgetItem *rel = Item(relativo);
        if (!rel) {
            delete item;
            throw platform::VbError(35601, QStringLiteral("Element not found"));
        }
        QTreeWidgetItem *padre = rel->parent();
        const auto inserta = [&](int pos) {
            if (padre)
                padre->insertChild(pos, item);
            else
                m_arbol.insertTopLevelItem(pos, item);
        };
        const auto posicion = [&] {
            return padre ? padre->indexOfChild(rel) : m_arbol.indexOfTopLevelItem(rel);
        };
        const int hermanos = padre ? padre->childCount() : m_arbol.topLevelItemCount();
        switch (relacion) {
        case tvwFirst:
            inserta(0);
            break;
        case tvwLast:
            inserta(hermanos);
            break;
        case tvwNext:
            inserta(posicion() + 1);
            break;
        case tvwPrevious:
            inserta(posicion());
            break;
        default:
            rel->addChild(item);
            break;
        }
    }
    registra(clave, item);
    return item;
}

void NodosArbol::Remove(const QString &clave)
{
    // Deleting the item removes its row from the model, which forgets its keys.
    delete Item(clave);
}

QTreeWidgetItem *NodosArbol::Item(const QString &clave) const
{
    return m_porClave.value(clave, nullptr);
}

QString NodosArbol::Clave(const QTreeWidgetItem *item)
{
    return item ? item->data(0, RolClave).toString() : QString();
}

QTreeWidgetItem *NodosArbol::NuevaRaiz(const QString &clave, const QString &texto)
{
    if (m_porClave.contains(clave))
        throw platform::VbError(kErrClaveRepetida,
                                QStringLiteral("Key is not unique in collection"));
    auto *item = new QTreeWidgetItem(QStringList{texto});
    item->setData(0, RolClave, clave);
    registra(clave, item);
    return item;
}

QTreeWidgetItem *NodosArbol::NuevoHijo(QTreeWidgetItem *padre, const QString &clave,
                                       const QString &texto)
{
    if (m_porClave.contains(clave))
        throw platform::VbError(kErrClaveRepetida,
                                QStringLiteral("Key is not unique in collection"));
    auto *item = new QTreeWidgetItem(padre, QStringList{texto});
    item->setData(0, RolClave, clave);
    registra(clave, item);
    return item;
}

void NodosArbol::Publica(QTreeWidgetItem *raiz)
{
    if (raiz && !raiz->treeWidget())
        m_arbol.addTopLevelItem(raiz);
}

void NodosArbol::registra(const QString &clave, QTreeWidgetItem *item)
{
    m_porClave.insert(clave, item);
}

void NodosArbol::olvidaRama(QTreeWidgetItem *item)
{
    std::vector<QTreeWidgetItem *> pila{item};
    while (!pila.empty()) {
        QTreeWidgetItem *it = pila.back();
        pila.pop_back();
        const QString clave = Clave(it);
        if (m_porClave.value(clave) == it)
            m_porClave.remove(clave);
        for (int i = 0; i < it->childCount(); ++i)
            pila.push_back(it->child(i));
    }
}

void NodosArbol::filasPorQuitar(const QModelIndex &padre, int primera, int ultima)
{
    // The item of `padre`, reached from the top by its row numbers.
    std::vector<int> filas;
    for (QModelIndex i = padre; i.isValid(); i = i.parent())
        filas.push_back(i.row());
    QTreeWidgetItem *item = nullptr;
    for (auto it = filas.rbegin(); it != filas.rend(); ++it) {
        item = item ? item->child(*it) : m_arbol.topLevelItem(*it);
        if (!item)
            return;
    }
    for (int fila = primera; fila <= ultima; ++fila) {
        QTreeWidgetItem *quitado = item ? item->child(fila) : m_arbol.topLevelItem(fila);
        if (quitado)
            olvidaRama(quitado);
    }
}

// ---- The account-tree builder ----

void KXDLL::ArmarTreeVAutomatico(QTreeWidget &TreeV1, const std::optional<QVariant> &Desde)
{
    data::DB_Dll &db = data::gDB();
    NodosArbol &nodos = NodosArbol::de(TreeV1);
    ado::Recordset rs;
    QString sql;
    std::vector<std::pair<QString, QString>> filas; // code, node text
    bool fin = false;
    QTreeWidgetItem *raiz = nullptr;
    QTreeWidgetItem *actual = nullptr;
    size_t fila = 0;
    bool publicada = false;
    bool enFilas = false;
    const auto publica = [&] {
        if (raiz && !publicada) {
            nodos.Publica(raiz);
            raiz->setExpanded(true);
            publicada = true;
        }
    };

    const bool completo = platform::RunSteps(
        {
            [&] {
                if (!Desde) {
                    sql = QStringLiteral("SELECT CODIGO,DESCRIPCION FROM PLANOR WHERE "
                                         "DADA_DE_BAJA = 0 ORDER BY codigo");
                } else {
                    const bool subCapitulo = Cfg(QStringLiteral("Rubro_Imputable"))
                                                 .compare(QLatin1String("SI"), Qt::CaseInsensitive)
                        == 0;
                    const int largo = subCapitulo ? TD_SubCapitulo : TD_Rubro;
                    sql = QStringLiteral("SELECT CODIGO,DESCRIPCION FROM PLANOR WHERE "
                                         "LEN(CODIGO) >= ")
                        + QString::number(largo)
                        + QStringLiteral(" AND DADA_DE_BAJA = 0 ORDER BY CODIGO");
                }
            },
            [&] { db.AbrirRecordset(sql, rs, &db.gCnn(), 2, 1, -1, true); },
            [&] {
                // No account in use, or a query the data layer could not open (and has
                // reported): the tree stays as it was.
                if (rs.State() != ado::adStateOpen || (rs.BOF() && rs.EOF_()))
                    fin = true;
            },
            [&] {
                if (fin)
                    return;
                // Every row at once, before the first node is added.
                filas.reserve(size_t(std::max<long>(rs.RecordCount(), 0)));
                ado::Field &codigo = rs.Fields(0);
                ado::Field &descripcion = rs.Fields(1);
                for (; !rs.EOF_(); rs.MoveNext()) {
                    const QString c = codigo.Value().toString();
                    const QVariant d = descripcion.Value();
                    filas.emplace_back(
                        c, c + QStringLiteral(" - ") + (d.isNull() ? QString() : d.toString()));
                }
                rs.Close();
            },
            [&] {
                if (fin)
                    return;
                nodos.Clear();
                TreeV1.setRootIsDecorated(true);
                nodos.Reserva(qsizetype(filas.size()) + 1);
                raiz = nodos.NuevaRaiz(QStringLiteral("A"),
                                       QStringLiteral("Plan General de Cuentas"));
                actual = raiz;
                fila = 0;
            },
            [&] {
                if (fin)
                    return;
                // Placement by key length only: in code order an account follows its
                // parent, so the nearest shorter key before it is its parent.
                enFilas = true;
                while (fila < filas.size()) {
                    const QString clave = u'A' + filas[fila].first;
                    const qsizetype largoActual = NodosArbol::Clave(actual).size();
                    if (gCancelaArbol) {
                        gCancelaArbol = false;
                        enFilas = false;
                        return;
                    }
                    if (clave.size() > largoActual) {
                        actual = nodos.NuevoHijo(actual, clave, filas[fila].second);
                        ++fila;
                    } else if (clave.size() == largoActual && actual->parent()) {
                        actual = nodos.NuevoHijo(actual->parent(), clave, filas[fila].second);
                        ++fila;
                    } else if (actual->parent()) {
                        actual = actual->parent();
                    } else {
                        // Only a key as short as the root's could get here ("A" + an
                        // empty code): it goes under the root like any first level.
                        actual = nodos.NuevoHijo(raiz, clave, filas[fila].second);
                        ++fila;
                    }
                }
                enFilas = false;
            },
        },
        [&](const platform::VbError &e) {
            const int accion = suite::utilGeneral().TrataError(
                e, std::nullopt, QStringLiteral("ArmarTreeVAutomatico"));
            // Going on past a row that cannot be placed means going on with the next row.
            if (accion == platform::ActionNext && enFilas) {
                ++fila;
                return int(platform::ActionRetry);
            }
            return accion;
        });
    Q_UNUSED(completo)
    // The nodes built so far are shown whichever way the build ended.
    publica();
}

bool RamasAbiertas(const QTreeView &arbol)
{
    const QAbstractItemModel *modelo = arbol.model();
    if (!modelo)
        return true;
    std::vector<QModelIndex> pila{QModelIndex()};
    while (!pila.empty()) {
        const QModelIndex padre = pila.back();
        pila.pop_back();
        const int filas = modelo->rowCount(padre);
        if (filas > 0 && padre.isValid() && !arbol.isExpanded(padre))
            return false;
        for (int fila = 0; fila < filas; ++fila)
            pila.push_back(modelo->index(fila, 0, padre));
    }
    return true;
}

} // namespace rules
