#pragma once

// The side windows that the rule class opens stand above the rules in the build, so the
// program registers how each one opens; the launchers of KXDLL call through here.

#include <QString>
#include <QVariant>

#include <functional>

namespace rules {

class KXDLL;

struct VentanasLaterales {
    std::function<void()> CargaSplash;
    std::function<void()> RefrescaSplash;
    std::function<void()> DesCargaSplash;
    std::function<void()> CargaAbout;
    // Shows the tree window and fills its tree with the given instance's tree builder.
    std::function<void(KXDLL &)> TreeCuentas;
    std::function<void(bool Escompras)> LibrosIva;
    std::function<void(const QString &Subdiario)> SubdiariosTC;
    std::function<void(const QString &Cuenta)> CashFCta;
    std::function<void()> Depuraciones;
    std::function<void(QVariant &Importe, QVariant &Calculo)> CalculoAux;
};

// The one registry of the process; empty until the side-window library registers itself.
VentanasLaterales &ventanasLaterales();

} // namespace rules
