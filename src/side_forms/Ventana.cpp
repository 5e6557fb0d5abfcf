#include "Ventana.h"

#include <QGuiApplication>
#include <QScreen>

namespace side_forms {

void Centra(QWidget *ventana)
{
    const QScreen *pantalla =
        ventana->screen() ? ventana->screen() : QGuiApplication::primaryScreen();
    if (!pantalla)
        return;
    // A window not sized by its own code takes the size its layout asks for.
    if (!ventana->testAttribute(Qt::WA_Resized))
        ventana->adjustSize();
    const QRect area = pantalla->availableGeometry();
    ventana->move(area.center() - QPoint(ventana->width() / 2, ventana->height() / 2));
}

int AnchoTexto(const QWidget *ventana, int caracteres)
{
    return ventana->fontMetrics().averageCharWidth() * caracteres;
}

} // namespace side_forms
