// The command bar as the main window sets it up, shown: the five buttons the panel switches
// between editing and browsing (NUEVO, BORRAR, GRABAR, CERRAR, CANCELAR) turned off and on
// again, each change painted, against a Qt tool bar of the same captions doing the same.
// "us" is one switch of the five buttons with its paint; "x_raw" the ratio of the two.
#include "commandbar/UtilVex.h"

#include <QAction>
#include <QToolBar>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using reloj = std::chrono::steady_clock;

double segundos(reloj::time_point desde)
{
    return std::chrono::duration<double>(reloj::now() - desde).count();
}

void BM_CommandBarEnable(benchmark::State &state)
{
    commandbar::UtilVex barra;
    barra.ReadProperties(commandbar::UtilVex::DatosDisenoHost());
    barra.resize(900, 57);
    barra.show();
    QToolBar cruda;
    QList<QAction *> acciones;
    for (const char *texto :
         {"Nuevo", "Borrar", "Grabar", "Cerrar", "Cancelar", "Consultar", "Reporte", "Planilla"})
        acciones << cruda.addAction(QString::fromLatin1(texto));
    cruda.resize(900, 57);
    cruda.show();
    const auto cambia = [&](bool edita) {
        barra.NuevoEnabled(!edita);
        barra.BorrarEnabled(edita);
        barra.GrabarEnabled(edita);
        barra.CerrarEnabled(!edita);
        barra.CancelarEnabled(edita);
        barra.repaint();
    };
    const auto cambiaCruda = [&](bool edita) {
        acciones[0]->setEnabled(!edita);
        acciones[1]->setEnabled(edita);
        acciones[2]->setEnabled(edita);
        acciones[3]->setEnabled(!edita);
        acciones[4]->setEnabled(edita);
        cruda.repaint();
    };
    double capa = 0, crudo = 0;
    bool edita = false;
    for (auto _ : state) {
        edita = !edita;
        state.PauseTiming();
        auto t0 = reloj::now();
        cambiaCruda(edita);
        crudo += segundos(t0);
        state.ResumeTiming();
        t0 = reloj::now();
        cambia(edita);
        capa += segundos(t0);
    }
    const double n = double(state.iterations());
    state.counters["us"] = capa / n * 1e6;
    state.counters["raw_us"] = crudo / n * 1e6;
    state.counters["x_raw"] = capa / crudo;
}

} // namespace

BENCHMARK(BM_CommandBarEnable)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
