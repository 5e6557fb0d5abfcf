// The side windows on the large companies, each beside a raw program doing the same work in
// the same loop, so "x_raw" compares the two under the same machine load:
// - the tree window's expand pass over every account of a freshly built tree (every branch
//   read, then each node opened) against the same accounts read with SQLite into a tree
//   widget at once and QTreeView::expandAll();
// - the VAT-book list loading every postable account against reading the same rows with
//   SQLite into the same list model.
#include "ArbolCrudo.h"
#include "ConexionPrincipal.h"
#include "LargeCompany.h"

#include "ado/Ado.h"
#include "ado/EmbeddedStore.h"
#include "data/DB_Dll.h"
#include "platform/Dialogs.h"
#include "platform/Runtime.h"
#include "rules/ArbolCuentas.h"
#include "rules/KXDLL.h"
#include "side_forms/FrmTreeCuentas.h"
#include "side_forms/Frm_LibrosIva.h"
#include "startup/KXStuffContable.h"

#include <QToolButton>
#include <QTreeWidget>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>

namespace {

using reloj = std::chrono::steady_clock;

double segundos(reloj::time_point desde)
{
    return std::chrono::duration<double>(reloj::now() - desde).count();
}

void BM_TreeCuentasExpand(benchmark::State &state)
{
    const int cuentas = int(state.range(0));
    bench::abreConexionPrincipal(cuentas);
    sqlite3 *h = bench::openRaw(cuentas);
    side_forms::FrmTreeCuentas w;
    rules::KXDLL kx;
    w.show();
    QTreeWidget crudo;
    crudo.setHeaderHidden(true);
    crudo.setUniformRowHeights(true);
    crudo.show();
    double capa = 0, raw = 0;
    for (auto _ : state) {
        state.PauseTiming();
        kx.ArmarTreeVAutomatico(*w.Modelo);
        w.TreeV->viewport()->repaint();
        state.ResumeTiming();
        const auto t0 = reloj::now();
        // The launcher reads every branch before the pass; both are timed, as the raw side
        // reads the chart too.
        w.Modelo->LoadAll();
        w.ChkRama_Click();
        capa += segundos(t0);
        state.PauseTiming();
        const auto t1 = reloj::now();
        bench::arbolCrudoCompleto(h, crudo);
        crudo.expandAll();
        crudo.viewport()->repaint();
        raw += segundos(t1);
        state.ResumeTiming();
    }
    sqlite3_close(h);
    state.counters["nodes"] = w.Modelo->Count();
    state.counters["x_raw"] = capa / raw;
}

void BM_LibrosIvaCarga(benchmark::State &state)
{
    const int cuentas = int(state.range(0));
    bench::abreConexionPrincipal(cuentas);
    sqlite3 *h = bench::openRaw(cuentas);
    side_forms::Frm_LibrosIva w;
    w.Escompras = true;
    side_forms::ListaMarcable crudo;
    double capa = 0, raw = 0;
    for (auto _ : state) {
        const auto t0 = reloj::now();
        w.Cargar_LibroIVA();
        capa += segundos(t0);
        state.PauseTiming();
        const auto t1 = reloj::now();
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(h,
                           "SELECT CODIGO, DESCRIPCION, Libro_IVA_Compras FROM PLANOR WHERE "
                           "TITULO = 0 ORDER BY CODIGO",
                           -1, &st, nullptr);
        QStringList textos;
        std::vector<char> marcas;
        while (sqlite3_step(st) == SQLITE_ROW) {
            textos << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)))
                          .trimmed()
                    + QStringLiteral("--")
                    + QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 1)))
                          .trimmed();
            marcas.push_back(char(sqlite3_column_int(st, 2) != 0));
        }
        sqlite3_finalize(st);
        crudo.Carga(std::move(textos), std::move(marcas));
        raw += segundos(t1);
        state.ResumeTiming();
    }
    sqlite3_close(h);
    state.counters["rows"] = w.Lista.Cantidad();
    state.counters["x_raw"] = capa / raw;
}

} // namespace

BENCHMARK(BM_TreeCuentasExpand)
    ->Apply(bench::atEverySize)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibrosIvaCarga)->Apply(bench::atEverySize)->Unit(benchmark::kMillisecond);
