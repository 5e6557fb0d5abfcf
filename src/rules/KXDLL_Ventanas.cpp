// The launchers of the side windows: each calls the opening the program registered. A
// launcher whose window is not registered raises "invalid procedure call" (5) naming
// itself, so a caller fails loudly instead of acting as if the window had opened.

#include "rules/KXDLL.h"
#include "rules/VentanasLaterales.h"

#include "platform/Vb.h"
#include "platform/VbError.h"

namespace rules {

VentanasLaterales &ventanasLaterales()
{
    static VentanasLaterales registro;
    return registro;
}

namespace {

template <class F>
const F &registrada(const F &apertura, const char *miembro)
{
    if (!apertura)
        throw platform::VbError(platform::vbErrInvalidCall,
                                QStringLiteral("%1: no disponible").arg(QLatin1String(miembro)),
                                QStringLiteral("KXDLL"));
    return apertura;
}

} // namespace

void KXDLL::CargaSplash()
{
    registrada(ventanasLaterales().CargaSplash, "CargaSplash")();
}

void KXDLL::RefrescaSplash()
{
    registrada(ventanasLaterales().RefrescaSplash, "RefrescaSplash")();
}

void KXDLL::DesCargaSplash()
{
    registrada(ventanasLaterales().DesCargaSplash, "DesCargaSplash")();
}

void KXDLL::CargaAbout()
{
    registrada(ventanasLaterales().CargaAbout, "CargaAbout")();
}

void KXDLL::TreeCuentas()
{
    registrada(ventanasLaterales().TreeCuentas, "TreeCuentas")(*this);
}

void KXDLL::LibrosIva(bool Escompras)
{
    registrada(ventanasLaterales().LibrosIva, "LibrosIva")(Escompras);
}

void KXDLL::SubdiariosTC(const QString &Subdiario)
{
    registrada(ventanasLaterales().SubdiariosTC, "SubdiariosTC")(Subdiario);
}

void KXDLL::CashFCta(const QString &Cuenta)
{
    registrada(ventanasLaterales().CashFCta, "CashFCta")(Cuenta);
}

void KXDLL::Depuraciones()
{
    registrada(ventanasLaterales().Depuraciones, "Depuraciones")();
}

void KXDLL::CalculoAux(QVariant &Importe, QVariant &Calculo)
{
    registrada(ventanasLaterales().CalculoAux, "CalculoAux")(Importe, Calculo);
}

} // namespace rules
