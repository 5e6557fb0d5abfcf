// Start-up to the first window shown, on the large company: the command line, the main
// connection, the settings, the access row and the main window's loading, against the
// embedded engine alone opening the same database and reading the same settings. The
// start-up's figure carries its ratio to the raw one ("x_raw"); the aim is at most 3.

#include "LargeCompany.h"

#include "accounts/FrmPLANOR.h"
#include "data/DB_Dll.h"
#include "platform/Dialogs.h"
#include "platform/Runtime.h"
#include "shell/Mod_Planor.h"
#include "startup/KXStuffContable.h"

#include <QApplication>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>

namespace {

// The settings the start-up reads before its first window is shown.
const char *const kClaves[] = {"ESCRIBE_SOLO_MAYUSCULAS",
                               "PERIODO",
                               "SS_CONFIDENCIALIDAD",
                               "MostrarStockenConsultas",
                               "Stk_Nivel1",
                               "Stk_Nivel2",
                               "Stk_Nivel3",
                               "Stk_Nivel4",
                               "UsaConsultaLike",
                               "UsaMultilesMonedas"};

// Any box would wait for a user: it is answered Cancel and counted.
class SinVentanas final : public platform::DialogService {
public:
    int shown = 0;
    int msgBox(const QString &, int, const QString &) override
    {
        ++shown;
        return platform::vbCancel;
    }
    std::optional<QString> inputBox(const QString &, const QString &, const QString &) override
    {
        ++shown;
        return std::nullopt;
    }
    int execModal(QDialog &, const QString &) override
    {
        ++shown;
        return 0;
    }
};

void rawStart()
{
    sqlite3 *h = bench::openRaw();
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(h, "SELECT VALOR, valoraux FROM TA_CONFIGURACION WHERE CLAVE = ?1", -1, &st,
                       nullptr);
    for (const char *clave : kClaves) {
        sqlite3_bind_text(st, 1, clave, -1, SQLITE_STATIC);
        if (sqlite3_step(st) == SQLITE_ROW) {
            benchmark::DoNotOptimize(sqlite3_column_text(st, 0));
            benchmark::DoNotOptimize(sqlite3_column_text(st, 1));
        }
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_close(h);
}

// A program that has not started yet: no connection, no window, no login values.
void reinicia()
{
    if (accounts::FrmPLANOR::existe()) {
        accounts::FrmPLANOR::instancia().close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    data::resetInstances();
    startup::gUsuarioActivo.clear();
    startup::gCaja.clear();
}

void BM_StartupFirstWindow(benchmark::State &state)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        state.SkipWithError("the main window needs a QApplication");
        return;
    }
    const QString company = bench::largeCompany();
    SinVentanas cajas;
    platform::setDialogService(&cajas);
    platform::setEndProgramHook([] { throw platform::ProgramEnded(); });
    startup::FijaLineaComando(QStringLiteral("@Server=EMBEBIDO;@DbName=") + company
                              + QStringLiteral(";@Usuario=bench;@Password=;@Caja=1;"));
    using clock = std::chrono::steady_clock;
    double inicio = 0, raw = 0;
    for (auto _ : state) {
        state.PauseTiming();
        reinicia();
        auto t0 = clock::now();
        rawStart();
        raw += std::chrono::duration<double>(clock::now() - t0).count();
        state.ResumeTiming();
        t0 = clock::now();
        shell::Main();
        if (!accounts::FrmPLANOR::existe() || !accounts::FrmPLANOR::instancia().isVisible())
            state.SkipWithError("the main window was not shown");
        inicio += std::chrono::duration<double>(clock::now() - t0).count();
    }
    reinicia();
    platform::setDialogService(nullptr);
    platform::setEndProgramHook({});
    if (cajas.shown > 0)
        state.SkipWithError("a box was shown during the start-up");
    state.counters["x_raw"] = inicio / raw;
}

} // namespace

BENCHMARK(BM_StartupFirstWindow)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
