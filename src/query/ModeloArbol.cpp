#include "ModeloArbol.h"

#include "platform/VbError.h"

namespace query {

ModeloArbol::ModeloArbol(QObject *parent) : QAbstractItemModel(parent) {}

void ModeloArbol::Comienza()
{
    beginResetModel();
    m_construyendo = true;
    m_nodos.clear();
    m_raices.clear();
    m_porClave.clear();
    m_porClaveMayusculas.clear();
}

void ModeloArbol::Termina()
{
    if (!m_construyendo)
        return;
    m_construyendo = false;
    endResetModel();
}

int ModeloArbol::Agrega(int padre, const QString &clave, const QString &texto)
{
    if (m_porClave.contains(clave))
        throw platform::VbError(platform::kErrClaveRepetida,
                                QStringLiteral("La clave no es única en la colección"));
    const int n = int(m_nodos.size());
    QVector<int> &hermanos = padre < 0 ? m_raices : m_nodos[padre].hijos;
    const int fila = int(hermanos.size());
    if (!m_construyendo)
        beginInsertRows(padre < 0 ? QModelIndex() : indiceDe(padre), fila, fila);
    Nodo nodo;
    nodo.clave = clave;
    nodo.texto = texto;
    nodo.padre = padre;
    nodo.fila = fila;
    m_nodos.append(std::move(nodo));
    (padre < 0 ? m_raices : m_nodos[padre].hijos).append(n);
    m_porClave.insert(clave, n);
    // Of two keys that differ only in case, the first added stays the one found.
    const QString mayusculas = clave.toUpper();
    if (!m_porClaveMayusculas.contains(mayusculas))
        m_porClaveMayusculas.insert(mayusculas, n);
    if (!m_construyendo)
        endInsertRows();
    return n;
}

int ModeloArbol::BuscaClave(const QString &clave) const
{
    return m_porClave.value(clave, -1);
}

int ModeloArbol::BuscaClaveSinCaso(const QString &claveMayusculas) const
{
    return m_porClaveMayusculas.value(claveMayusculas, -1);
}

QModelIndex ModeloArbol::indiceDe(int n) const
{
    if (n < 0 || n >= cuenta())
        return QModelIndex();
    return createIndex(m_nodos[n].fila, 0, quintptr(n));
}

int ModeloArbol::nodoDe(const QModelIndex &indice) const
{
    return indice.isValid() ? int(indice.internalId()) : -1;
}

void ModeloArbol::fijaCasillas(bool casillas)
{
    if (m_casillas == casillas)
        return;
    beginResetModel();
    m_casillas = casillas;
    endResetModel();
}

void ModeloArbol::fijaMarca(int n, bool marcado)
{
    if (n < 0 || n >= cuenta())
        return;
    // Every node below, however deep: a tick that stopped part of the way down would leave
    // ticked branches under cleared ones.
    QVector<int> pendientes{n};
    while (!pendientes.isEmpty()) {
        const int actual = pendientes.takeLast();
        m_nodos[actual].marcado = marcado;
        const QVector<int> &hijos = m_nodos[actual].hijos;
        if (!hijos.isEmpty()) {
            emit dataChanged(indiceDe(hijos.first()), indiceDe(hijos.last()),
                             {Qt::CheckStateRole});
            pendientes += hijos;
        }
    }
    const QModelIndex i = indiceDe(n);
    emit dataChanged(i, i, {Qt::CheckStateRole});
}

QModelIndex ModeloArbol::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0)
        return QModelIndex();
    const QVector<int> &hijos = parent.isValid() ? m_nodos[nodoDe(parent)].hijos : m_raices;
    if (row >= hijos.size())
        return QModelIndex();
    return createIndex(row, 0, quintptr(hijos[row]));
}

QModelIndex ModeloArbol::parent(const QModelIndex &child) const
{
    const int n = nodoDe(child);
    return n < 0 ? QModelIndex() : indiceDe(m_nodos[n].padre);
}

int ModeloArbol::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return int(m_raices.size());
    return parent.column() == 0 ? int(m_nodos[nodoDe(parent)].hijos.size()) : 0;
}

int ModeloArbol::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant ModeloArbol::data(const QModelIndex &index, int role) const
{
    const int n = nodoDe(index);
    if (n < 0)
        return QVariant();
    if (role == Qt::DisplayRole)
        return m_nodos[n].texto;
    if (role == Qt::CheckStateRole && m_casillas)
        return m_nodos[n].marcado ? Qt::Checked : Qt::Unchecked;
    return QVariant();
}

bool ModeloArbol::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const int n = nodoDe(index);
    if (n < 0 || role != Qt::CheckStateRole || !m_casillas)
        return false;
    fijaMarca(n, value.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags ModeloArbol::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (m_casillas)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

} // namespace query
