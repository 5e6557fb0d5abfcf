#pragma once

// Which postable accounts belong to the purchases or the sales VAT book: every postable
// account ticked as the chosen book holds it; acceptance rewrites the book in one transaction.

#include "Ventana.h"
#include "VentanaMarcable.h"

#include "chart/AccountStore.h"

namespace commandbar {
class UtilVex;
}

namespace side_forms {

class Frm_LibrosIva : public VentanaMarcable, public UnaInstancia<Frm_LibrosIva> {
    Q_OBJECT
public:
    explicit Frm_LibrosIva(QWidget *parent = nullptr);

    // True: the purchases book; False: the sales book. Set before the window is shown.
    bool Escompras = false;

    commandbar::UtilVex *UtilVex1 = nullptr;

    // Loads the window for the book in Escompras (done on the first show).
    void Form_Load();
    void Cargar_LibroIVA();
    void HabilitaBotones(bool habilitado);

protected:
    void showEvent(QShowEvent *event) override;
    void Aceptar() override;

private:
    void UtilVex1_click(QString &BTag);
    // The book the window assigns, fixed when it loads: a later change of Escompras while
    // it is open changes nothing else.
    chart::VatBook libro() const { return m_libro; }

    bool m_cargada = false;
    chart::VatBook m_libro = chart::VatBook::Sales;
    // The code of each list row as the table stores it (blanks included).
    QStringList m_codigos;
};

} // namespace side_forms
