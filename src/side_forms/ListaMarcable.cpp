#include "ListaMarcable.h"

namespace side_forms {

void ListaMarcable::Carga(QStringList textos, std::vector<char> marcas)
{
    beginResetModel();
    m_textos = std::move(textos);
    m_marcas = std::move(marcas);
    m_marcas.resize(size_t(m_textos.size()), 0);
    endResetModel();
}

void ListaMarcable::Marca(int fila, bool marcada)
{
    m_marcas[size_t(fila)] = marcada;
    const QModelIndex i = index(fila);
    emit dataChanged(i, i, {Qt::CheckStateRole});
}

void ListaMarcable::MarcaTodas(bool marcada)
{
    std::fill(m_marcas.begin(), m_marcas.end(), char(marcada));
    if (!m_textos.isEmpty())
        emit dataChanged(index(0), index(int(m_textos.size()) - 1), {Qt::CheckStateRole});
}

int ListaMarcable::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_textos.size());
}

QVariant ListaMarcable::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole)
        return m_textos[index.row()];
    if (role == Qt::CheckStateRole)
        return m_marcas[size_t(index.row())] ? Qt::Checked : Qt::Unchecked;
    return {};
}

bool ListaMarcable::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::CheckStateRole)
        return false;
    Marca(index.row(), value.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags ListaMarcable::flags(const QModelIndex &index) const
{
    return QAbstractListModel::flags(index) | Qt::ItemIsUserCheckable;
}

} // namespace side_forms
