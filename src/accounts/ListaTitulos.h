#pragma once

// The parent-title list "Cuenta Madre". Its entries keep the text the window reads (the
// indentation, the description, 300 blanks and the code), but the list shows each entry as
// two aligned columns, the description indented by its level and the code beside it, in a
// popup as wide as its content; the closed box shows the chosen title's description with
// its code at the right.

#include "chart/AccountStore.h"

#include <QAbstractListModel>
#include <QComboBox>
#include <QString>

namespace accounts {

// A title's entry in the list: indented by five blanks a character of the code (up to 45),
// the code after the description and 300 blanks.
QString EntradaTitulo(const chart::ListedAccount &f);

// An entry of the list taken apart: its level (five blanks each), description and code.
struct PartesTitulo {
    int nivel = 0;
    QString nombre;
    QString codigo;
};
PartesTitulo PartesEntradaTitulo(const QString &entrada);

class DelegadoTitulos;

// The list's entries over the titles as read: an empty entry first, then one a title, its
// text made only when it is asked for. A chart of 200,000 accounts has some 4,000 titles,
// and building all their texts at the window's start added 4 MB to its peak (start-up bench);
// the titles themselves are held as read, shared with the window, not copied.
class ModeloTitulos : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // The titles of `filas` (those with a code) become the entries.
    void fija(const chart::ListedAccounts &filas);
    // The entry of a code (compared trimmed, case-blind), or -1.
    int filaDeCodigo(const QString &codigo) const;

private:
    chart::ListedAccounts m_titulos;
};

class ListaTitulos : public QComboBox {
    Q_OBJECT
public:
    explicit ListaTitulos(QWidget *parent = nullptr);
    // The entries become the titles of `filas`, the empty one chosen.
    void fijaTitulos(const chart::ListedAccounts &filas);
    int filaDeCodigo(const QString &codigo) const { return m_modelo->filaDeCodigo(codigo); }
    void showPopup() override;
    // The width the entries need side by side, in pixels of the list's font.
    int anchoContenido() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ModeloTitulos *m_modelo = nullptr;
    DelegadoTitulos *m_delegado = nullptr;
};

} // namespace accounts
