#pragma once

// The splash: product name, picture and version over a gradient; a click or any key closes
// it.

#include "Ventana.h"

#include "suite/PintorDegradado.h"

class QLabel;

namespace side_forms {

class Frm_Splash : public QWidget, public UnaInstancia<Frm_Splash> {
    Q_OBJECT
public:
    explicit Frm_Splash(QWidget *parent = nullptr);

    QLabel *Image1 = nullptr;
    QLabel *lblProductName = nullptr;
    QLabel *lblVersion = nullptr;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    suite::PintorDegradado m_pintor;
};

// The product name the installation gives (kx000pr.ini [Producto] Nombre).
QString NombreProducto();
// "Versión " and the version the rule class was given, else the program's own.
QString TextoVersion();

} // namespace side_forms
