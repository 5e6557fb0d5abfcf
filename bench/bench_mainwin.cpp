// Leaving the main window's code box on an existing account: the code check (settings,
// level length, the account's row, its parent title in the list) and the load of the row
// into every control of the panel. The floor is a read of the same rows with SQLite by the
// key's index: the account's row and its parent title's row, the statement prepared once
// and stepped for each, every column converted to a value. Both run for each code in turn,
// so the percentiles compare them under the same machine load. Goal: at most 3x the floor.
#include "LargeCompany.h"
#include "SinVentanas.h"

#include "accounts/FrmPLANOR.h"
#include "data/DB_Dll.h"
#include "startup/LBM_Common.h"

#include <QLineEdit>
#include <QVariant>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

using reloj = std::chrono::steady_clock;

double segundos(reloj::time_point desde)
{
    return std::chrono::duration<double>(reloj::now() - desde).count();
}

double percentil(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

// Postable active accounts spread evenly over the chart.
std::vector<QString> muestra(sqlite3 *h, size_t cuantas)
{
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(h,
                       "SELECT CODIGO FROM PLANOR WHERE TITULO = 0 AND DADA_DE_BAJA = 0 "
                       "ORDER BY CODIGO",
                       -1, &st, nullptr);
    std::vector<QString> todas;
    while (sqlite3_step(st) == SQLITE_ROW)
        todas.push_back(
            QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0))));
    sqlite3_finalize(st);
    std::vector<QString> out;
    const size_t paso = std::max<size_t>(1, todas.size() / cuantas);
    for (size_t i = 0; i < todas.size() && out.size() < cuantas; i += paso)
        out.push_back(todas[i]);
    return out;
}

// The row of a code, every column converted, as a program reading it by the key would.
class LecturaCruda {
public:
    explicit LecturaCruda(sqlite3 *h)
    {
        sqlite3_prepare_v2(h, "SELECT * FROM PLANOR WHERE CODIGO = ?1", -1, &m_st, nullptr);
    }
    ~LecturaCruda() { sqlite3_finalize(m_st); }
    int lee(const QString &codigo, std::vector<QVariant> &fila)
    {
        const QByteArray c = codigo.toUtf8();
        sqlite3_bind_text(m_st, 1, c.constData(), int(c.size()), SQLITE_TRANSIENT);
        int filas = 0;
        while (sqlite3_step(m_st) == SQLITE_ROW) {
            const int n = sqlite3_column_count(m_st);
            fila.assign(size_t(n), QVariant());
            for (int i = 0; i < n; ++i) {
                switch (sqlite3_column_type(m_st, i)) {
                case SQLITE_INTEGER:
                    fila[size_t(i)] = qint64(sqlite3_column_int64(m_st, i));
                    break;
                case SQLITE_FLOAT:
                    fila[size_t(i)] = sqlite3_column_double(m_st, i);
                    break;
                case SQLITE_TEXT:
                    fila[size_t(i)] = QString::fromUtf8(
                        reinterpret_cast<const char *>(sqlite3_column_text(m_st, i)),
                        sqlite3_column_bytes(m_st, i));
                    break;
                default:
                    break;
                }
            }
            ++filas;
        }
        sqlite3_reset(m_st);
        return filas;
    }

private:
    sqlite3_stmt *m_st = nullptr;
};

// The parent of a code: the code cut at the cumulative length of the level above.
QString padre(const QString &codigo, const startup::EstructuraNiveles &niveles)
{
    int largo = 0;
    for (qint16 l : niveles.largos)
        if (l < codigo.size())
            largo = std::max<int>(largo, l);
    return codigo.left(largo);
}

void BM_LeaveCodeBoxOnAnAccount(benchmark::State &state)
{
    const int cuentas = int(state.range(0));
    data::resetInstances();
    bench::openAsProgram(cuentas, platform::vbCancel);
    // Every box is counted: the checks of existing accounts must show none.
    bench::SinVentanas cajas;
    platform::setDialogService(&cajas);

    sqlite3 *h = bench::openRaw(cuentas);
    const std::vector<QString> codigos = muestra(h, 400);
    LecturaCruda cruda(h);
    {
        accounts::FrmPLANOR w;
        w.Form_Load();
        const startup::EstructuraNiveles niveles = startup::EstructuraActual();
        std::vector<double> capa, crudo;
        std::vector<QVariant> fila, filaPadre;
        long cargadas = 0;
        size_t i = 0;
        for (auto _ : state) {
            const QString &codigo = codigos[i++ % codigos.size()];
            state.PauseTiming();
            w.TxtCodigo->setText(codigo);
            state.ResumeTiming();
            auto t0 = reloj::now();
            w.TxtCodigo_LostFocus();
            capa.push_back(segundos(t0));
            state.PauseTiming();
            cargadas += w.lModifica() && !w.txt(0)->text().isEmpty() ? 1 : 0;
            t0 = reloj::now();
            int filas = cruda.lee(codigo, fila) + cruda.lee(padre(codigo, niveles), filaPadre);
            crudo.push_back(segundos(t0));
            benchmark::DoNotOptimize(filas);
            state.ResumeTiming();
        }
        state.counters["codes"] = double(capa.size());
        state.counters["loaded"] = double(cargadas);
        state.counters["p50_us"] = percentil(capa, 0.5) * 1e6;
        state.counters["raw_p50_us"] = percentil(crudo, 0.5) * 1e6;
        state.counters["p95_us"] = percentil(capa, 0.95) * 1e6;
        state.counters["raw_p95_us"] = percentil(crudo, 0.95) * 1e6;
        state.counters["x_raw_p50"] = percentil(capa, 0.5) / percentil(crudo, 0.5);
        state.counters["x_raw_p95"] = percentil(capa, 0.95) / percentil(crudo, 0.95);
        double suma = 0, sumaCruda = 0;
        for (double d : capa)
            suma += d;
        for (double d : crudo)
            sumaCruda += d;
        state.counters["x_raw_total"] = suma / sumaCruda;
        state.counters["peak_MB"] = bench::megabytes(bench::peakMemoryOf([&] {
            for (size_t k = 0; k < 50; ++k) {
                w.TxtCodigo->setText(codigos[k % codigos.size()]);
                w.TxtCodigo_LostFocus();
            }
        }));
        state.counters["raw_peak_MB"] = bench::megabytes(bench::peakMemoryOf([&] {
            for (size_t k = 0; k < 50; ++k) {
                const QString &c = codigos[k % codigos.size()];
                cruda.lee(c, fila);
                cruda.lee(padre(c, niveles), filaPadre);
            }
        }));
    }
    sqlite3_close(h);
    data::resetInstances();
    platform::setDialogService(nullptr);
    if (cajas.shown > 0)
        state.SkipWithError("a box was shown while the codes were checked");
}

} // namespace

BENCHMARK(BM_LeaveCodeBoxOnAnAccount)
    ->Apply(bench::atEverySize)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(2.0);
