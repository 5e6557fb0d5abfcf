#pragma once

// The program's entry routine: the start-up sequence, then the first window chosen by the
// start word of the command line.

#include <QString>

namespace startup {

enum class VentanaInicial { PlanorAdic, ManualCuentas, AsigCCosto, Planor };

// The first of "PLANORADIC", "MA_MANUALCUENTAS", "TA_ASIGCCOSTO" found anywhere in the
// command line (any case), else the main window.
VentanaInicial VentanaPorLineaComando(const QString &lineaComando);

// Runs the start-up and shows the first window, modeless.
void Main();

} // namespace startup
