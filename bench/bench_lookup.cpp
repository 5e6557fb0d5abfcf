// One key stroke in the look-up control over the account master: the search box's text
// changes, the control builds and runs its statement on its own connection and refills its
// list. The raw side is a program running the same LIKE query with SQLite (prepared once,
// the pattern bound, the layer's LIKE and collation registered) and reading the same 100
// rows into strings. Both run for each stroke of the same typing, one after the other, so
// the percentiles compare them under the same machine load. Goal: p50 and p95 at most 1.5x.
// A second raw side asks the account master's substring index directly (FTS5 MATCH of the
// typed words' runs of up to three characters, then the same filter, order and limit),
// the best a program reading that index by hand gets; its answer is the index's, not
// LIKE's. Goal of the type-ahead: p95 under 16 ms (one frame) at every size.
#include "LargeCompany.h"

#include "ado/EmbeddedStore.h"
#include "lookup/BusquedaCodigo.h"

#include <QLineEdit>
#include <QString>
#include <QStringList>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

using clock_type = std::chrono::steady_clock;

double since(clock_type::time_point t0)
{
    return std::chrono::duration<double>(clock_type::now() - t0).count();
}

// What users type: names of accounts, a code, words apart, a text nothing holds.
const char *const kEscrito[] = {"subcuenta 3-2-04", "cuenta 1-4", "rubro 2", "pasivo", "11040",
                                "sub 5 07",         "patrimonio", "zzz"};

QStringList pulsaciones()
{
    QStringList out;
    for (const char *w : kEscrito) {
        const QString t = QString::fromUtf8(w);
        for (int i = 1; i <= t.size(); ++i)
            out << t.left(i);
    }
    return out;
}

const char *const kRaw =
    "SELECT Descripcion, Codigo FROM PLANOR WHERE (Descripcion LIKE ?1 OR Codigo LIKE ?1) "
    "AND Dada_De_Baja = 0 ORDER BY Descripcion LIMIT 100";

const char *const kRawIndex =
    "SELECT Descripcion, Codigo FROM PLANOR WHERE rowid IN (SELECT rowid FROM "
    "\"PLANOR$trigramas\" WHERE \"PLANOR$trigramas\" MATCH ?1) AND Dada_De_Baja = 0 "
    "ORDER BY Descripcion LIMIT 100";

// The LIKE pattern of the typed text, or the index's query for it.
QByteArray rawArgument(const QString &texto, bool index)
{
    if (!index) {
        QString t = texto;
        t.replace(u' ', u'%');
        return (u'%' + t + u'%').toUtf8();
    }
    QStringList terms;
    for (const QString &w : texto.split(u' ', Qt::SkipEmptyParts)) {
        for (qsizetype i = 0; i + 3 <= w.size(); ++i)
            terms << u'"' + w.mid(i, 3) + u'"';
        if (w.size() < 3)
            terms << u'"' + w + u'"';
    }
    return terms.join(QStringLiteral(" AND ")).toUtf8();
}

int rawSearch(sqlite3_stmt *st, const QString &texto, bool index = false)
{
    const QByteArray patron = rawArgument(texto, index);
    sqlite3_bind_text(st, 1, patron.constData(), int(patron.size()), SQLITE_TRANSIENT);
    int filas = 0;
    QStringList lista;
    while (sqlite3_step(st) == SQLITE_ROW) {
        const auto texto = [&](int i) {
            return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, i)),
                                     sqlite3_column_bytes(st, i));
        };
        lista << texto(0) + QString(50, u' ') + texto(1);
        ++filas;
    }
    sqlite3_reset(st);
    benchmark::DoNotOptimize(lista);
    return filas;
}

double percentil(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5));
    return v[i];
}

void BM_LookupKeystroke(benchmark::State &state)
{
    const int accounts = int(state.range(0));
    const QString company = bench::largeCompany(accounts);
    sqlite3 *h = bench::openRaw(accounts);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(h, kRaw, -1, &st, nullptr);
    sqlite3_stmt *porIndice = nullptr;

    lookup::BusquedaCodigo control;
    control.gConnString(ado::EmbeddedStore::connectionString(company));
    control.resize(400, 300);
    control.show();
    control.BusquedaDisponible(QStringLiteral("PLANOR"));
    QLineEdit *caja = control.TxtBusqueda();
    const QStringList teclas = pulsaciones();
    // The control's connection has built the index on the file by now.
    if (sqlite3_prepare_v2(h, kRawIndex, -1, &porIndice, nullptr) != SQLITE_OK) {
        state.SkipWithError(sqlite3_errmsg(h));
        return;
    }

    std::vector<double> capa, crudo, indice;
    int filasCapa = 0, filasCrudo = 0, distintas = 0;
    for (auto _ : state) {
        for (const QString &t : teclas) {
            state.PauseTiming();
            auto t0 = clock_type::now();
            filasCrudo = rawSearch(st, t);
            crudo.push_back(since(t0));
            t0 = clock_type::now();
            rawSearch(porIndice, t, true);
            indice.push_back(since(t0));
            state.ResumeTiming();
            t0 = clock_type::now();
            caja->setText(t);
            capa.push_back(since(t0));
            filasCapa = control.CantidadFilas();
            distintas += filasCapa != filasCrudo ? 1 : 0;
        }
        caja->clear();
    }
    const double picoCapa = bench::peakMemoryOf([&] {
        for (const QString &t : teclas)
            caja->setText(t);
        caja->clear();
    });
    const double picoCrudo = bench::peakMemoryOf([&] {
        for (const QString &t : teclas)
            rawSearch(st, t);
    });
    sqlite3_finalize(st);
    sqlite3_finalize(porIndice);
    sqlite3_close(h);
    state.counters["strokes"] = double(capa.size());
    // Strokes whose list held another number of rows than the raw query returned.
    state.counters["row_mismatches"] = distintas;
    state.counters["p50_ms"] = percentil(capa, 0.5) * 1e3;
    state.counters["p95_ms"] = percentil(capa, 0.95) * 1e3;
    state.counters["raw_p50_ms"] = percentil(crudo, 0.5) * 1e3;
    state.counters["raw_p95_ms"] = percentil(crudo, 0.95) * 1e3;
    state.counters["x_raw_p50"] = percentil(capa, 0.5) / percentil(crudo, 0.5);
    state.counters["x_raw_p95"] = percentil(capa, 0.95) / percentil(crudo, 0.95);
    state.counters["fts_p50_ms"] = percentil(indice, 0.5) * 1e3;
    state.counters["fts_p95_ms"] = percentil(indice, 0.95) * 1e3;
    state.counters["x_fts_p95"] = percentil(capa, 0.95) / percentil(indice, 0.95);
    state.counters["peak_MB"] = bench::megabytes(picoCapa);
    state.counters["raw_peak_MB"] = bench::megabytes(picoCrudo);
}

} // namespace

BENCHMARK(BM_LookupKeystroke)
    ->Apply(bench::atEverySize)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
