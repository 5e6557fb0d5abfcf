#pragma once

// The suite's gradient painter: paints a window's background from a first to a second
// colour. The window calls PintaDegradado from its paint event.

#include <QColor>
#include <QPointer>
#include <QRect>
#include <QWidget>

class QPainter;

namespace suite {

class PintorDegradado {
public:
    // Gradient kinds.
    enum Tipo : int {
        Vertical = 0,   // first colour at the top, second at the bottom
        Horizontal = 1, // first colour at the left, second at the right
        Diagonal = 2,   // from the top-left corner to the bottom-right one
        Radial = 3,     // first colour in the centre, second at the edges
    };

    void AsignaFormulario(QWidget *ventana) { m_ventana = ventana; }
    // Componente 0, 1, 2 for red, green, blue; Valor is kept within 0..255. Another
    // component changes nothing.
    void SegundoColor(int componente, int valor);
    void PrimerColor(int componente, int valor);
    // Kinds not listed above paint as Vertical.
    void TipoDegradado(int valor) { m_tipo = valor; }

    // Paints the whole window; to be called from its paint event. Nothing without a window.
    void PintaDegradado() const;
    // Paints the rectangle on any painter (an image, a printer).
    void PintaDegradado(QPainter &painter, const QRect &area) const;

    QColor primerColor() const { return m_primero; }
    QColor segundoColor() const { return m_segundo; }
    int tipo() const { return m_tipo; }

private:
    QPointer<QWidget> m_ventana;
    QColor m_primero = Qt::black;
    QColor m_segundo = Qt::white;
    int m_tipo = Vertical;
};

} // namespace suite
