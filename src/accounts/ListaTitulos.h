#pragma once

// The parent-title list "Cuenta Madre". Its entries keep the text the window reads (the
// indentation, the description, 300 blanks and the code), but the list shows each entry as
// two aligned columns, the description indented by its level and the code beside it, in a
// popup as wide as its content; the closed box shows the chosen title's description with
// its code at the right.

#include <QComboBox>
#include <QString>

namespace accounts {

// An entry of the list taken apart: its level (five blanks each), description and code.
struct PartesTitulo {
    int nivel = 0;
    QString nombre;
    QString codigo;
};
PartesTitulo PartesEntradaTitulo(const QString &entrada);

class DelegadoTitulos;

class ListaTitulos : public QComboBox {
    Q_OBJECT
public:
    explicit ListaTitulos(QWidget *parent = nullptr);
    void showPopup() override;
    // The width the entries need side by side, in pixels of the list's font.
    int anchoContenido() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    DelegadoTitulos *m_delegado = nullptr;
};

} // namespace accounts
