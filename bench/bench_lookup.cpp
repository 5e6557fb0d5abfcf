// One key stroke in the look-up control over the account master: the search box's text
// changes, the control builds and runs its statement on its own connection and refills its
// list. The floor is the faster, for each stroke, of two programs answering the same
// question with SQLite (prepared once, the LIKE pattern bound, the layer's LIKE and
// collation registered) and reading the same 100 rows into strings:
//  - a walk of the list order's index (description, code, retired flag) that stops at the
//    100th row the LIKE takes;
//  - the account master's substring index (FTS5 MATCH of the pattern's runs, as the layer
//    asks it), then the same LIKE, order and limit on the rows it names.
// Each side runs for each stroke of the same typing, one after the other, so the
// percentiles compare them under the same machine load. "x_raw_p50" and "x_raw_p95" are
// the control's percentiles over the floor's. Goal: p50 and p95 at most 1.5x, and the
// control's p95 under 16 ms (one frame) at every size.
#include "LargeCompany.h"

#include "ado/EmbeddedStore.h"
#include "ado/TrigramIndex.h"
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

const char *const kWalk =
    "SELECT Descripcion, Codigo FROM PLANOR INDEXED BY IX_PLANOR_DESCRIPCION WHERE "
    "(Descripcion LIKE ?1 OR Codigo LIKE ?1) AND Dada_De_Baja = 0 ORDER BY Descripcion "
    "LIMIT 100";

const char *const kIndex =
    "SELECT Descripcion, Codigo FROM PLANOR WHERE rowid IN (SELECT rowid FROM "
    "\"PLANOR$trigramas\" WHERE \"PLANOR$trigramas\" MATCH ?2) AND (Descripcion LIKE ?1 OR "
    "Codigo LIKE ?1) AND Dada_De_Baja = 0 ORDER BY Descripcion LIMIT 100";

// The LIKE pattern of the typed text: its words in order, anything around and between.
QByteArray likePattern(const QString &texto)
{
    QString t = texto;
    t.replace(u' ', u'%');
    return (u'%' + t + u'%').toUtf8();
}

// The substring index's query for the pattern, as the layer asks it: the rows holding every
// run of the pattern (at most twelve, longer first) in either searched column.
QByteArray indexQuery(const QByteArray &pattern)
{
    QStringList terms;
    for (const QString &gram : ado::patternGrams(QString::fromUtf8(pattern), QString()).mid(0, 12))
        terms << u'"' + QString(gram).replace(u'"', QStringLiteral("\"\"")) + u'"';
    const QString all = u'(' + terms.join(QStringLiteral(" AND ")) + u')';
    return (QStringLiteral("\"DESCRIPCION\" : ") + all + QStringLiteral(" OR \"CODIGO\" : ") + all)
        .toUtf8();
}

int rawSearch(sqlite3_stmt *st, const QString &texto)
{
    const QByteArray patron = likePattern(texto);
    sqlite3_bind_text(st, 1, patron.constData(), int(patron.size()), SQLITE_TRANSIENT);
    if (sqlite3_bind_parameter_count(st) == 2) {
        const QByteArray consulta = indexQuery(patron);
        sqlite3_bind_text(st, 2, consulta.constData(), int(consulta.size()), SQLITE_TRANSIENT);
    }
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

    lookup::BusquedaCodigo control;
    control.gConnString(ado::EmbeddedStore::connectionString(company));
    control.resize(400, 300);
    control.show();
    control.BusquedaDisponible(QStringLiteral("PLANOR"));
    QLineEdit *caja = control.TxtBusqueda();
    const QStringList teclas = pulsaciones();

    // The control's connection has built the indexes on the file by now.
    sqlite3 *h = bench::openRaw(accounts);
    sqlite3_stmt *recorrido = nullptr, *porIndice = nullptr;
    if (sqlite3_prepare_v2(h, kWalk, -1, &recorrido, nullptr) != SQLITE_OK
        || sqlite3_prepare_v2(h, kIndex, -1, &porIndice, nullptr) != SQLITE_OK) {
        state.SkipWithError(sqlite3_errmsg(h));
        return;
    }

    std::vector<double> capa, piso, recorridos, indices;
    int distintas = 0;
    for (auto _ : state) {
        for (const QString &t : teclas) {
            state.PauseTiming();
            auto t0 = clock_type::now();
            const int filasRecorrido = rawSearch(recorrido, t);
            recorridos.push_back(since(t0));
            t0 = clock_type::now();
            const int filasIndice = rawSearch(porIndice, t);
            indices.push_back(since(t0));
            piso.push_back(std::min(recorridos.back(), indices.back()));
            state.ResumeTiming();
            t0 = clock_type::now();
            caja->setText(t);
            capa.push_back(since(t0));
            const int filasCapa = control.CantidadFilas();
            distintas += filasCapa != filasRecorrido || filasCapa != filasIndice ? 1 : 0;
        }
        caja->clear();
    }
    const double picoCapa = bench::peakMemoryOf([&] {
        for (const QString &t : teclas)
            caja->setText(t);
        caja->clear();
    });
    const double picoCrudo = bench::peakMemoryOf([&] {
        for (const QString &t : teclas) {
            rawSearch(recorrido, t);
            rawSearch(porIndice, t);
        }
    });
    sqlite3_finalize(recorrido);
    sqlite3_finalize(porIndice);
    sqlite3_close(h);
    state.counters["strokes"] = double(capa.size());
    // Strokes whose list held another number of rows than the floor's two ways returned.
    state.counters["row_mismatches"] = distintas;
    state.counters["p50_ms"] = percentil(capa, 0.5) * 1e3;
    state.counters["p95_ms"] = percentil(capa, 0.95) * 1e3;
    state.counters["raw_p50_ms"] = percentil(piso, 0.5) * 1e3;
    state.counters["raw_p95_ms"] = percentil(piso, 0.95) * 1e3;
    state.counters["x_raw_p50"] = percentil(capa, 0.5) / percentil(piso, 0.5);
    state.counters["x_raw_p95"] = percentil(capa, 0.95) / percentil(piso, 0.95);
    // Each of the floor's two ways alone.
    state.counters["walk_p50_ms"] = percentil(recorridos, 0.5) * 1e3;
    state.counters["walk_p95_ms"] = percentil(recorridos, 0.95) * 1e3;
    state.counters["fts_p50_ms"] = percentil(indices, 0.5) * 1e3;
    state.counters["fts_p95_ms"] = percentil(indices, 0.95) * 1e3;
    state.counters["peak_MB"] = bench::megabytes(picoCapa);
    state.counters["raw_peak_MB"] = bench::megabytes(picoCrudo);
}

} // namespace

BENCHMARK(BM_LookupKeystroke)
    ->Apply(bench::atEverySize)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
