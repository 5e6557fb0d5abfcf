#pragma once

// The generators of the report work tables AUX_MAYORES, AUX_SALDOSMENSUALES and
// AUX_SUBDIARIOS, reached through the members of the rule classes once installed.

#include <QString>

#include <functional>

namespace report_tables {

// Installs the generators behind KXDLL's and Lbc_Asiento's members; the program calls it
// once at start (calling it again does no harm).
void InstalaGeneradores();

// Tests: called before each step of a run is reported to the progress window, with the
// step's detail (an account code or an entry), so a test can press the window's Cancel
// button at a chosen step. An empty function removes it.
void FijaAvance(std::function<void(const QString &detalle)> alAvanzar);

// Tests: the most accounts a stretch of the ledger or the monthly balances may hold, so a
// stop falls at a chosen account (1: the question is asked before every account). 0 leaves
// the stretches as the run's pace sizes them.
void FijaCuentasPorTramo(int maximo);

} // namespace report_tables
