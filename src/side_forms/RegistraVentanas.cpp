#include "RegistraVentanas.h"

#include "FrmDep.h"

#include "rules/VentanasLaterales.h"

namespace side_forms {

void RegistraVentanas()
{
    rules::VentanasLaterales &v = rules::ventanasLaterales();
    v.Depuraciones = [] {
        FrmDep &w = FrmDep::instancia();
        w.show();
        w.raise();
        w.activateWindow();
    };
}

} // namespace side_forms
