#pragma once

// The program's entry routine: the start-up sequence, then the first window chosen by the
// start word of the command line. It stands above every window library, so the start-up
// below it knows no window.

#include <QString>

namespace shell {

enum class VentanaInicial { PlanorAdic, ManualCuentas, AsigCCosto, Planor };

// The first of "PLANORADIC", "MA_MANUALCUENTAS", "TA_ASIGCCOSTO" found anywhere in the
// command line (any case), else the main window.
VentanaInicial VentanaPorLineaComando(const QString &lineaComando);

// Hands the start-up the step that gives the query engine its settings. Main does it
// itself; a caller that runs the start-up alone calls it first.
void installStartupHooks();

// Runs the start-up and shows the first window, modeless.
void Main();

// The end of the program, whichever way it comes (Cerrar or the close box of the main
// window, a detail window started alone, a refused start, the last window closed): every
// connection the program opened is closed, so each embedded database's file holds every
// save on its own when the program has ended.
void CierraConexiones();

} // namespace shell
