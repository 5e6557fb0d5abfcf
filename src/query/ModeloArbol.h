#pragma once

// The nodes of the tree browse: one record per node in the order nodes were added (the
// root first), each with its key, its text, its parent and its tick. Keys are unique.
// Keys are found through their upper-cased form, so a key that differs only in case is
// found as fast as the exact one.

#include <QAbstractItemModel>
#include <QHash>
#include <QString>
#include <QStringView>
#include <QVector>

#include <vector>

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
        // The key upper-cased; empty when the key has no lower case.
        QString mayusculas;
        int primeroIgual = -1;   // the first node added whose key differs only in case
        int siguienteIgual = -1; // the next node added whose key differs only in case
    };

    explicit ModeloArbol(QObject *parent = nullptr);

    // Building, between Comienza and Termina (one model reset).
    void Comienza();
    void Termina();
    // Room for this many nodes in all, so a large build does not move them as it grows.
    void Reserva(qsizetype nodos);
    // Adds a node as the last child of `padre` (-1: a top-level node). Raises VbError
    // 35602 for a key in use. Returns the new node's number.
    int Agrega(int padre, const QString &clave, const QString &texto);
    // Adds a node under the node whose key is the longest that begins `clave`, without
    // regard to case (of two such keys of one length, the first added); a top-level node
    // when none does. Raises VbError 35602 for a key in use.
    int AgregaBajoPrefijo(const QString &clave, const QString &texto);
    // The node of a key (exact), -1 when none.
    int BuscaClave(const QString &clave) const;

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
    QStringView mayusculasDe(int n) const;
    // The first node added whose key, upper-cased, is `mayusculas`; -1 when none.
    int primeroDe(QStringView mayusculas) const;
    int padrePorPrefijo(QStringView mayusculas) const;
    int agrega(int padre, const QString &clave, QString mayusculas, const QString &texto);

    QVector<Nodo> m_nodos;
    QVector<int> m_raices;
    // Upper-cased key -> first node with it; the views point into the nodes' own strings.
    QHash<QStringView, int> m_porMayusculas;
    std::vector<bool> m_largos; // the lengths of the keys in the tree
    int m_ultimo = -1;          // the node added last
    bool m_casillas = false;
    bool m_construyendo = false;
};

} // namespace query
