#include "PintorDegradado.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

namespace suite {

namespace {

void setComponent(QColor &color, int componente, int valor)
{
    const int v = qBound(0, valor, 255);
    switch (componente) {
    case 0:
        color.setRed(v);
        break;
    case 1:
        color.setGreen(v);
        break;
    case 2:
        color.setBlue(v);
        break;
    default:
        break;
    }
}

} // namespace

void PintorDegradado::SegundoColor(int componente, int valor)
{
    setComponent(m_segundo, componente, valor);
}

void PintorDegradado::PrimerColor(int componente, int valor)
{
    setComponent(m_primero, componente, valor);
}

void PintorDegradado::PintaDegradado() const
{
    if (!m_ventana)
        return;
    QPainter painter(m_ventana);
    PintaDegradado(painter, m_ventana->rect());
}

void PintorDegradado::PintaDegradado(QPainter &painter, const QRect &area) const
{
    if (area.isEmpty())
        return;
    const QRectF r(area);
    if (m_tipo == Radial) {
        QRadialGradient g(r.center(), qMax(r.width(), r.height()) / 2.0);
        g.setColorAt(0, m_primero);
        g.setColorAt(1, m_segundo);
        painter.fillRect(area, g);
        return;
    }
    QLinearGradient g;
    switch (m_tipo) {
    case Horizontal:
        g = QLinearGradient(r.topLeft(), r.topRight());
        break;
    case Diagonal:
        g = QLinearGradient(r.topLeft(), r.bottomRight());
        break;
    default:
        g = QLinearGradient(r.topLeft(), r.bottomLeft());
        break;
    }
    g.setColorAt(0, m_primero);
    g.setColorAt(1, m_segundo);
    painter.fillRect(area, g);
}

} // namespace suite
