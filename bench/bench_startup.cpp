// The whole program's start-up, from exec to the first paint of its main window, on each
// large company: the program run with "--quit-after-first-paint", against planor_rawstart,
// a small Qt program that opens the same file, reads the same settings, writes the same
// access row and shows the same window content (the account tree open on its first level,
// the panel's controls, the tool and status bars). Both run as processes one after the
// other in the same loop, so "x_raw" compares them under the same machine load; peak memory
// is each process's highest resident size. Goal: at most 3x, peak memory at most 2x.
// A second floor runs in the same loop: planor_rawstart --bare, a window with only a tree
// view of the company file's first ten accounts, what any Qt program showing the company's
// data pays ("x_bare", "mem_x_bare"). Goal: at most 2x.
// A third: planor_rawstart --trivial, one empty window ended after its first paint, what any
// Qt program pays to start ("x_trivial", "mem_x_trivial"). Goal at 200k: at most 3x.

#include "LargeCompany.h"

#include "ado/EmbeddedStore.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <string>
#include <vector>

extern char **environ;

namespace {

struct Corrida {
    double segundos = 0;
    double picoBytes = 0;
    bool ok = false;
};

// Runs a program to its end headless, with the embedded folder of the benchmarks, through
// planor_peakrun, which reports its peak size; what it writes to the terminal is dropped.
Corrida corre(std::vector<std::string> argumentos)
{
    static QTemporaryDir carpeta;
    const QString informe = carpeta.filePath(QStringLiteral("peak"));
    argumentos.insert(argumentos.begin(), {PLANOR_PEAKRUN, informe.toStdString()});
    std::vector<std::string> entorno;
    for (char **e = environ; *e; ++e) {
        const std::string v = *e;
        if (v.rfind("QT_QPA_PLATFORM=", 0) != 0 && v.rfind("PLANOR_DATA=", 0) != 0)
            entorno.push_back(v);
    }
    entorno.push_back("QT_QPA_PLATFORM=offscreen");
    entorno.push_back("PLANOR_DATA=" + ado::EmbeddedStore::folder().toStdString());
    std::vector<char *> argv, envp;
    for (const std::string &a : argumentos)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    for (const std::string &e : entorno)
        envp.push_back(const_cast<char *>(e.c_str()));
    envp.push_back(nullptr);

    Corrida r;
    const auto t0 = std::chrono::steady_clock::now();
    posix_spawn_file_actions_t acciones;
    posix_spawn_file_actions_init(&acciones);
    posix_spawn_file_actions_addopen(&acciones, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&acciones, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int fallo = posix_spawn(&pid, argv[0], &acciones, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&acciones);
    if (fallo != 0)
        return r;
    int estado = 0;
    rusage uso{};
    if (wait4(pid, &estado, 0, &uso) != pid)
        return r;
    r.segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    QFile f(informe);
    if (f.open(QIODevice::ReadOnly))
        r.picoBytes = f.readAll().trimmed().toDouble() * 1024.0;
    r.ok = WIFEXITED(estado) && WEXITSTATUS(estado) == 0;
    return r;
}

void BM_StartupFirstPaint(benchmark::State &state)
{
    const int cuentas = int(state.range(0));
    const QString empresa = bench::largeCompany(cuentas);
    const std::vector<std::string> programa = {
        PLANOR_PROGRAM, "--quit-after-first-paint",
        ("@Server=EMBEBIDO;@DbName=" + empresa + ";@Usuario=bench;@Password=;@Caja=1;")
            .toStdString()};
    const std::vector<std::string> crudo = {
        PLANOR_RAWSTART, ado::EmbeddedStore::fileOf(empresa).toStdString(), "bench"};
    const std::vector<std::string> desnudo = {PLANOR_RAWSTART, "--bare",
                                              ado::EmbeddedStore::fileOf(empresa).toStdString()};
    const std::vector<std::string> trivial = {PLANOR_RAWSTART, "--trivial"};
    double inicio = 0, raw = 0, bare = 0, vacio = 0;
    double pico = 0, picoCrudo = 0, picoDesnudo = 0, picoVacio = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const Corrida c = corre(crudo);
        const Corrida d = corre(desnudo);
        const Corrida t = corre(trivial);
        state.ResumeTiming();
        const Corrida p = corre(programa);
        if (!c.ok || !d.ok || !t.ok || !p.ok) {
            state.SkipWithError(!c.ok       ? "the raw program failed"
                                    : !d.ok ? "the bare window failed"
                                    : !t.ok ? "the empty window failed"
                                            : "the program did not start");
            return;
        }
        raw += c.segundos;
        bare += d.segundos;
        vacio += t.segundos;
        inicio += p.segundos;
        pico = std::max(pico, p.picoBytes);
        picoCrudo = std::max(picoCrudo, c.picoBytes);
        picoDesnudo = std::max(picoDesnudo, d.picoBytes);
        picoVacio = std::max(picoVacio, t.picoBytes);
    }
    state.counters["x_raw"] = inicio / raw;
    state.counters["x_bare"] = inicio / bare;
    state.counters["x_trivial"] = inicio / vacio;
    state.counters["peak_MB"] = bench::megabytes(pico);
    state.counters["raw_peak_MB"] = bench::megabytes(picoCrudo);
    state.counters["bare_peak_MB"] = bench::megabytes(picoDesnudo);
    state.counters["trivial_peak_MB"] = bench::megabytes(picoVacio);
    state.counters["mem_x_raw"] = pico / picoCrudo;
    state.counters["mem_x_bare"] = pico / picoDesnudo;
    state.counters["mem_x_trivial"] = pico / picoVacio;
}

} // namespace

BENCHMARK(BM_StartupFirstPaint)
    ->Apply(bench::atEverySize)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseRealTime();
