#pragma once

// The rows of a check-box list: texts and ticks in two arrays behind one model, so that a
// chart of any size loads without one widget item per row.

#include <QAbstractListModel>
#include <QStringList>

#include <vector>

namespace side_forms {

class ListaMarcable : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    // Replaces every row at once.
    void Carga(QStringList textos, std::vector<char> marcas);
    void Limpia() { Carga({}, {}); }

    int Cantidad() const { return int(m_textos.size()); }
    const QString &Texto(int fila) const { return m_textos[fila]; }
    bool Marcada(int fila) const { return m_marcas[size_t(fila)] != 0; }
    void Marca(int fila, bool marcada);
    void MarcaTodas(bool marcada);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    QStringList m_textos;
    std::vector<char> m_marcas;
};

} // namespace side_forms
