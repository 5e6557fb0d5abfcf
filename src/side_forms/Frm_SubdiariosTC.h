#pragma once

// "Asignación de Comprobantes a Subdiarios": which voucher types a sub-journal takes; the
// acceptance replaces the sub-journal's rows in one transaction.

#include "Ventana.h"
#include "VentanaMarcable.h"

class QLabel;

namespace side_forms {

class Frm_SubdiariosTC : public VentanaMarcable, public UnaInstancia<Frm_SubdiariosTC> {
    Q_OBJECT
public:
    explicit Frm_SubdiariosTC(QWidget *parent = nullptr);

    // The sub-journal's code, as the caller gives it. Set before the window is shown.
    QString Subdiario;

    QLabel *lblDescSubdiario = nullptr;

    void Form_Load();
    void Cargar_TC();

protected:
    void showEvent(QShowEvent *event) override;
    void Aceptar() override;

private:
    bool m_cargada = false;
};

} // namespace side_forms
