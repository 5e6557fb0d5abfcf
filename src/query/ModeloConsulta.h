#pragma once

// The rows of the list browse: every cell's text kept once, one check mark and one colour
// per row, and the order the list shows them in. Sorting reorders an index, not the rows.

#include <QAbstractTableModel>
#include <QColor>
#include <QStringList>
#include <QVector>

namespace query {

class ModeloConsulta : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ModeloConsulta(QObject *parent = nullptr);

    // ---- Building, between Comienza and Termina (one model reset) ----
    void Comienza(const QStringList &encabezados);
    // Adds a row of exactly as many cells as headers (missing ones are empty).
    void AgregaFila(QStringList celdas, bool marcada = false, QColor color = QColor());
    void Termina();
    // Empties rows and headers.
    void Limpia();

    // ---- Reading, by the row's place in the list's order (0-based) ----
    int filas() const { return int(m_orden.size()); }
    int columnas() const { return int(m_encabezados.size()); }
    const QStringList &encabezados() const { return m_encabezados; }
    // The cell of a column with the most characters, where the list shows it; invalid when
    // the list has no rows. Kept as the rows are added, so the widths cost no second pass.
    QModelIndex celdaMasLarga(int columna) const;
    QString celda(int fila, int columna) const;
    void fijaCelda(int fila, int columna, const QString &texto);
    bool marcada(int fila) const;
    void fijaMarcada(int fila, bool marcada);
    void invierteMarcas();
    void desmarcaTodas();

    // Check boxes shown in the first column.
    void fijaCasillas(bool casillas);
    bool casillas() const { return m_casillas; }

    // Stable sort of the list's order by a column's text, case-insensitive.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    int fuente(int fila) const { return m_orden[fila]; }
    const QString &celdaFuente(int filaFuente, int columna) const
    {
        return m_celdas[qsizetype(filaFuente) * columnas() + columna];
    }

    QStringList m_encabezados;
    QVector<QString> m_celdas; // row-major, columnas() per row, in the order rows came
    QVector<char> m_marcas;
    QVector<QColor> m_colores;
    QVector<int> m_orden;    // list place -> row as it came
    QVector<int> m_masLarga; // per column, the row (as it came) of its longest cell
    bool m_casillas = false;
    static constexpr int kColumnaCasilla = 0;
    bool m_construyendo = false;
};

} // namespace query
