#pragma once

// The nodes of the tree browse: one record per node in the order nodes were added (the
// root first). A node's key is "A" and its code; its text is the code, " - " and its
// description, and the root shows its text alone. Keys are unique. Nodes keep the
// strings they are given, so a build copies no text; a key is found through its
// upper-cased code, so one that differs only in case is found as fast as the exact one.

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
        QString codigo;      // the key without its leading "A"
        QString descripcion; // the whole text of the root
        int padre = -1;
        int fila = 0; // place among its parent's children
        QVector<int> hijos;
        bool marcado = false;
        bool esRaiz = false;
        bool conMinusculas = false; // its upper-cased code is kept apart
        bool variante = false;      // an earlier node's code differs from its only in case
    };

    explicit ModeloArbol(QObject *parent = nullptr);

    // Building, between Comienza and Termina (one model reset).
    void Comienza();
    void Termina();
    // Room for this many nodes in all, so a large build does not move them as it grows.
    void Reserva(qsizetype nodos);
    // Adds the root, key "A", showing `texto`, as a top-level node.
    int AgregaRaiz(const QString &texto);
    // Adds a node as the last child of `padre` (-1: a top-level node). Raises VbError
    // 35602 for a key in use. Returns the new node's number.
    int Agrega(int padre, const QString &codigo, const QString &descripcion);
    // Adds a node under the node whose key is the longest that begins this one's, without
    // regard to case (of two such keys of one length, the first added); a top-level node
    // when none does. Raises VbError 35602 for a key in use.
    int AgregaBajoPrefijo(const QString &codigo, const QString &descripcion);
    // The node of a key (exact), -1 when none.
    int BuscaClave(const QString &clave) const;
    int BuscaCodigo(const QString &codigo) const;
    // The first node, in node order, whose text's code or description part begins with
    // `texto` without regard to case (the parts: the text before and after its first "-",
    // trimmed of blanks); -1 when none.
    int BuscaComienzo(const QString &texto) const;

    int cuenta() const { return int(m_nodos.size()); }
    const Nodo &nodo(int n) const { return m_nodos[n]; }
    QString texto(int n) const;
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
    // The first node added whose upper-cased code is `mayusculas`; -1 when none.
    int primeroDe(QStringView mayusculas) const;
    int padrePorPrefijo(QStringView mayusculas) const;
    int agrega(int padre, const QString &codigo, QString mayusculas, const QString &descripcion,
               bool esRaiz);

    QVector<Nodo> m_nodos;
    QVector<int> m_raices;
    // Upper-cased code -> first node with it; the views point into the nodes' own strings
    // and those of m_mayusculas.
    QHash<QStringView, int> m_porMayusculas;
    QHash<int, QString> m_mayusculas; // the upper-cased codes of nodes with lower case
    QHash<int, int> m_siguienteIgual; // a node -> the next whose code differs only in case
    std::vector<bool> m_largos;       // the lengths of the codes in the tree
    int m_ultimo = -1;                // the node added last
    bool m_casillas = false;
    bool m_construyendo = false;
};

} // namespace query
