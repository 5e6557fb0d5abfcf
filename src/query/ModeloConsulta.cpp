/*
 * Holds a query result as a flat table for a Qt view: each row's cells stored once in the order
 * they arrived, with one check mark and one colour per row, plus an index that maps each displayed
 * place to its stored row. Rows are loaded between Comienza and Termina inside one model reset, or
 * added later one at a time with insert notifications. Every read and write by display row goes
 * through that index, so sort only permutes it and moves persistent indexes. The longest cell of
 * each column is recorded as rows arrive.
 */
#include "ModeloConsulta.h"

#include "ado/TsqlCollation.h"

#include <QByteArray>

#include <algorithm>
#include <numeric>
#include <vector>

namespace query {

ModeloConsulta::ModeloConsulta(QObject *parent) : QAbstractTableModel(parent) {}

void ModeloConsulta::Comienza(const QStringList &encabezados)
{
    // This reset pairs with endResetModel in Termina, and while m_construyendo is set AgregaFila
    // sends no insert notifications of its own.
    beginResetModel();
    m_construyendo = true;
    m_encabezados = encabezados;
    m_celdas.clear();
    m_marcas.clear();
    m_colores.clear();
    m_orden.clear();
    // A value of -1 means the column has no longest cell yet, so the first row's cell always takes
    // the place.
    m_masLarga.fill(-1, encabezados.size());
}

void ModeloConsulta::AgregaFila(QStringList celdas, bool marcada, QColor color)
{
    const int n = columnas();
    const int fila = int(m_marcas.size());
    for (int i = 0; i < n; ++i) {
        // Cells beyond the header count are dropped and missing ones become empty strings, so
        // every stored row has exactly columnas() cells.
        m_celdas.append(i < celdas.size() ? std::move(celdas[i]) : QString());
        int &larga = m_masLarga[i];
        // Only a strictly larger QString size replaces the record, so ties keep the earliest row:
        // "ab", "abc", "xyz" leaves stored row 1.
        if (larga < 0 || m_celdas.constLast().size() > celdaFuente(larga, i).size())
            larga = fila;
    }
    m_marcas.append(marcada ? 1 : 0);
    m_colores.append(color);
    if (!m_construyendo) {
        // filas() still counts only the old rows here, because m_orden grows inside the
        // notification, so the new row is announced at the end of the display order.
        beginInsertRows(QModelIndex(), filas(), filas());
        m_orden.append(fila);
        endInsertRows();
    } else {
        m_orden.append(fila);
    }
}

void ModeloConsulta::Termina()
{
    // Without Comienza, or on a second call, no endResetModel is sent, because it would have no
    // matching begin.
    if (!m_construyendo)
        return;
    m_construyendo = false;
    endResetModel();
}

void ModeloConsulta::Limpia()
{
    Comienza({});
    Termina();
}

QString ModeloConsulta::celda(int fila, int columna) const
{
    if (fila < 0 || fila >= filas() || columna < 0 || columna >= columnas())
        return QString();
    // With 3 columns, display row 0 mapped to stored row 2 reads element 2*3+columna.
    return m_celdas[qsizetype(fuente(fila)) * columnas() + columna];
}

QModelIndex ModeloConsulta::celdaMasLarga(int columna) const
{
    if (columna < 0 || columna >= columnas() || m_masLarga[columna] < 0)
        return QModelIndex();
    // The record holds a stored row, so a linear search finds where sorting has put it now.
    const int lugar = int(m_orden.indexOf(m_masLarga[columna]));
    return lugar < 0 ? QModelIndex() : index(lugar, columna);
}

void ModeloConsulta::fijaCelda(int fila, int columna, const QString &texto)
{
    if (fila < 0 || fila >= filas() || columna < 0 || columna >= columnas())
        return;
    m_celdas[qsizetype(fuente(fila)) * columnas() + columna] = texto;
    emit dataChanged(index(fila, columna), index(fila, columna));
}

bool ModeloConsulta::marcada(int fila) const
{
    return fila >= 0 && fila < filas() && m_marcas[fuente(fila)] != 0;
}

void ModeloConsulta::fijaMarcada(int fila, bool marcada)
{
    if (fila < 0 || fila >= filas())
        return;
    m_marcas[fuente(fila)] = marcada ? 1 : 0;
    // Check marks only exist in column 0, so only that cell is signalled, and only for the
    // check-state role.
    emit dataChanged(index(fila, kColumnaCasilla), index(fila, kColumnaCasilla),
                     {Qt::CheckStateRole});
}

void ModeloConsulta::invierteMarcas()
{
    for (char &m : m_marcas)
        m = m ? 0 : 1;
    if (filas() > 0)
        emit dataChanged(index(0, kColumnaCasilla), index(filas() - 1, kColumnaCasilla),
                         {Qt::CheckStateRole});
}

void ModeloConsulta::desmarcaTodas()
{
    std::fill(m_marcas.begin(), m_marcas.end(), 0);
    if (filas() > 0)
        emit dataChanged(index(0, kColumnaCasilla), index(filas() - 1, kColumnaCasilla),
                         {Qt::CheckStateRole});
}

void ModeloConsulta::fijaCasillas(bool casillas)
{
    if (m_casillas == casillas)
        return;
    m_casillas = casillas;
    if (filas() > 0)
        emit dataChanged(index(0, kColumnaCasilla), index(filas() - 1, kColumnaCasilla));
}

void ModeloConsulta::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= columnas())
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList antes = persistentIndexList();
    QVector<int> filasAntes;
    filasAntes.reserve(antes.size());
    for (const QModelIndex &i : antes)
        filasAntes.append(fuente(i.row()));
    const int n = columnas();
    // The texts in the database's own order (Spanish, case-blind, accents and "ñ" in their
    // places), each put in the engine's form once rather than at every comparison.
    std::vector<QByteArray> claves(static_cast<size_t>(filas()));
    for (int f = 0; f < filas(); ++f)
        claves[size_t(f)] = m_celdas.at(qsizetype(f) * n + column).toUtf8();
    const auto menor = [&](int a, int b) {
        const QByteArray &x = claves[size_t(a)];
        const QByteArray &y = claves[size_t(b)];
        return ado::tsql::compareText(x.constData(), int(x.size()), y.constData(), int(y.size()))
            < 0;
    };
    if (order == Qt::AscendingOrder)
        std::stable_sort(m_orden.begin(), m_orden.end(), menor);
    else
        std::stable_sort(m_orden.begin(), m_orden.end(),
                         [&](int a, int b) { return menor(b, a); });
    if (!antes.isEmpty()) {
        // Keep the selection on the same rows.
        QVector<int> lugar(m_orden.size());
        for (int i = 0; i < m_orden.size(); ++i)
            lugar[m_orden[i]] = i;
        QModelIndexList despues;
        for (int i = 0; i < antes.size(); ++i)
            despues.append(index(lugar[filasAntes[i]], antes[i].column()));
        changePersistentIndexList(antes, despues);
    }
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int ModeloConsulta::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : filas();
}

int ModeloConsulta::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : columnas();
}

QVariant ModeloConsulta::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const int f = fuente(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return m_celdas[qsizetype(f) * columnas() + index.column()];
    case Qt::CheckStateRole:
        if (m_casillas && index.column() == kColumnaCasilla)
            return m_marcas[f] ? Qt::Checked : Qt::Unchecked;
        return QVariant();
    case Qt::ForegroundRole:
        // The default QColor is invalid, so it yields no value and the view keeps its own text
        // colour.
        return m_colores[f].isValid() ? QVariant(m_colores[f]) : QVariant();
    default:
        return QVariant();
    }
}

bool ModeloConsulta::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::CheckStateRole || !m_casillas
        || index.column() != kColumnaCasilla)
        return false;
    // The value is compared with Qt::Checked, so a partially checked state counts as unchecked.
    fijaMarcada(index.row(), value.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags ModeloConsulta::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (m_casillas && index.column() == kColumnaCasilla)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant ModeloConsulta::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0
        && section < columnas())
        return m_encabezados[section];
    // Vertical headers and other roles use the base class's answer.
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace query
