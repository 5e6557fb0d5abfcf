#pragma once

// What the side windows share: one instance per window type, created on first use and
// released when the window closes, and a centred placement.

#include <QPointer>
#include <QWidget>

namespace side_forms {

template <class W>
class UnaInstancia {
public:
    static W &instancia()
    {
        if (!puntero()) {
            puntero() = new W;
            puntero()->setAttribute(Qt::WA_DeleteOnClose);
        }
        return *puntero();
    }
    static bool existe() { return !puntero().isNull(); }

private:
    static QPointer<W> &puntero()
    {
        static QPointer<W> p;
        return p;
    }
};

// Moves a window to the centre of its screen.
void Centra(QWidget *ventana);

// The width of a number of average characters of the window's font: layouts are measured in
// text, not pixels, so they scale with the screen.
int AnchoTexto(const QWidget *ventana, int caracteres);

} // namespace side_forms
