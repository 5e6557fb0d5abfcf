#pragma once

// The detail windows of an account (additional data, cost centres, accounts manual) stand
// above the main window in the build, so the program registers how each one opens and the
// main window calls through here, for the current account gCuentaActual.

#include <functional>

namespace startup {

struct VentanasDetalle {
    // Shows the additional-data window modeless for gCuentaActual.
    std::function<void()> DatosAdicionales;
    // Shows the cost-centre window modeless; `Menu` is its public flag of that name.
    std::function<void(bool Menu)> CentrosCosto;
    // Shows the accounts manual modeless for gCuentaActual.
    std::function<void()> ManualCuentas;
    // Closes each open detail window by its own closing, which asks about its typed work:
    // false when one stays open (the user kept its work), and the program must not end.
    std::function<bool()> CierraAbiertas;
};

// The one registry of the process; empty until the detail-window library registers itself.
VentanasDetalle &ventanasDetalle();

} // namespace startup
