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
    // The book the window assigns.
    chart::VatBook libro() const
    {
        return Escompras ? chart::VatBook::Purchases : chart::VatBook::Sales;
    }

    bool m_cargada = false;
};

} // namespace side_forms
