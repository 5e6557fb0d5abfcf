#pragma once

// The nodes of the tree browse: one record per node in the order nodes were added (the
// root first), each with its key, its text, its parent and its tick. Keys are unique.

#include <QAbstractItemModel>
#include <QHash>
#include <QString>
#include <QVector>

namespace query {

class ModeloArbol : public QAbstractItemModel {
    Q_OBJECT
public:
    struct Nodo {
        QString clave;
        QString texto;
        int padre = -1;
        int fila = 0; // place among its parent's children
        QVector<int> hijos;
        bool marcado = false;
    };

    explicit ModeloArbol(QObject *parent = nullptr);

    // Building, between Comienza and Termina (one model reset).
    void Comienza();
    void Termina();
    // Adds a node as the last child of `padre` (-1: a top-level node). Raises VbError
    // 35602 for a key in use. Returns the new node's number.
    int Agrega(int padre, const QString &clave, const QString &texto);
    // The node of a key (exact), -1 when none.
    int BuscaClave(const QString &clave) const;
    // The first node added whose key, without regard to case, is `clave`; -1 when none.
    int BuscaClaveSinCaso(const QString &claveMayusculas) const;

    int cuenta() const { return int(m_nodos.size()); }
    const Nodo &nodo(int n) const { return m_nodos[n]; }
    QModelIndex indiceDe(int n) const;
    int nodoDe(const QModelIndex &indice) const;

    void fijaCasillas(bool casillas);
    bool casillas() const { return m_casillas; }
    // Ticks or clears a node and every node below it, at any depth.
    void fijaMarca(int n, bool marcado);

    QModelIndex index(int row, int column,
                      const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    QVector<Nodo> m_nodos;
    QVector<int> m_raices;
    QHash<QString, int> m_porClave;
    QHash<QString, int> m_porClaveMayusculas;
    bool m_casillas = false;
    bool m_construyendo = false;
};

} // namespace query
