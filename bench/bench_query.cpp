// The query browser on the large company, each beside its raw counterpart run in the same
// loop, so "x_raw" compares the two under the same load:
// - the list browse of every account, from its creation to its first paint, against the
//   same rows read with SQLite into a plain table model shown in a table view (goal 2);
// - a sort of those rows by the description, against std::stable_sort of the same texts
//   with the same comparison (goal 2);
// - the tree browse of every account in use, against the same accounts read with SQLite and
//   placed by key length into a tree widget at once (goal 1.5).
// "peak_MB" is the resident memory the layer's side adds at its highest point.
#include "ArbolCrudo.h"
#include "ConexionPrincipal.h"
#include "LargeCompany.h"

#include "query/Lib_FrmCons3.h"
#include "query/Lib_FrmCons3Tree.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QTableView>
#include <QTreeWidget>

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

const char *const kCuentas = "SELECT CODIGO, DESCRIPCION FROM PLANOR ORDER BY CODIGO";

// The plain model a program would write for two text columns.
class ModeloPlano : public QAbstractTableModel {
public:
    std::vector<std::array<QString, 2>> filas;
    int rowCount(const QModelIndex &p = QModelIndex()) const override
    {
        return p.isValid() ? 0 : int(filas.size());
    }
    int columnCount(const QModelIndex &p = QModelIndex()) const override
    {
        return p.isValid() ? 0 : 2;
    }
    QVariant data(const QModelIndex &i, int rol) const override
    {
        return rol == Qt::DisplayRole ? QVariant(filas[size_t(i.row())][size_t(i.column())])
                                      : QVariant();
    }
};

QString texto(sqlite3_stmt *st, int c)
{
    const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(st, c));
    return t ? QString::fromUtf8(t, sqlite3_column_bytes(st, c)) : QString();
}

void llenaCrudo(sqlite3 *h, ModeloPlano &m)
{
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(h, kCuentas, -1, &st, nullptr);
    m.filas.clear();
    while (sqlite3_step(st) == SQLITE_ROW)
        m.filas.push_back({texto(st, 0), texto(st, 1)});
    sqlite3_finalize(st);
}

// The raw side: read, model, view, first paint.
void listaCruda(sqlite3 *h)
{
    ModeloPlano modelo;
    llenaCrudo(h, modelo);
    QTableView vista;
    vista.setModel(&modelo);
    vista.resize(900, 500);
    vista.show();
    vista.repaint();
}

int listaCapa()
{
    query::Lib_FrmCons3 w;
    w.sql = QString::fromLatin1(kCuentas);
    w.Form_Load();
    w.show();
    w.repaint();
    return w.Modelo().filas();
}

void BM_ListaCuentas(benchmark::State &state)
{
    const int cuentas = int(state.range(0));
    bench::abreConexionPrincipal(cuentas);
    sqlite3 *h = bench::openRaw(cuentas);
    double capa = 0, crudo = 0;
    int filas = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto t0 = reloj::now();
        listaCruda(h);
        crudo += segundos(t0);
        state.ResumeTiming();
        t0 = reloj::now();
        filas = listaCapa();
        capa += segundos(t0);
    }
    state.counters["rows"] = filas;
    state.counters["x_raw"] = capa / crudo;
    const double pico = bench::peakMemoryOf([] { listaCapa(); });
    const double picoCrudo = bench::peakMemoryOf([h] { listaCruda(h); });
    state.counters["peak_MB"] = bench::megabytes(pico);
    state.counters["raw_peak_MB"] = bench::megabytes(picoCrudo);
    state.counters["mem_x_raw"] = pico / picoCrudo;
    sqlite3_close(h);
}

void BM_OrdenaLista(benchmark::State &state)
{
    const int cuentas = int(state.range(0));
    bench::abreConexionPrincipal(cuentas);
    query::Lib_FrmCons3 w;
    w.sql = QString::fromLatin1(kCuentas);
    w.Form_Load();
    w.show();
    query::ModeloConsulta &m = w.Modelo();
    std::vector<std::pair<QString, QString>> datos;
    for (int f = 0; f < m.filas(); ++f)
        datos.emplace_back(m.celda(f, 0), m.celda(f, 1));
    double capa = 0, crudo = 0;
    for (auto _ : state) {
        state.PauseTiming();
        m.sort(0, Qt::AscendingOrder); // back to code order, untimed
        auto copia = datos;
        auto t0 = reloj::now();
        std::stable_sort(copia.begin(), copia.end(), [](const auto &a, const auto &b) {
            return a.second.compare(b.second, Qt::CaseInsensitive) < 0;
        });
        crudo += segundos(t0);
        benchmark::DoNotOptimize(copia.data());
        state.ResumeTiming();
        t0 = reloj::now();
        m.sort(1, Qt::AscendingOrder);
        capa += segundos(t0);
    }
    state.counters["rows"] = m.filas();
    state.counters["x_raw"] = capa / crudo;
}

void BM_ArbolCuentas(benchmark::State &state)
{
    const int cuentas = int(state.range(0));
    bench::abreConexionPrincipal(cuentas);
    sqlite3 *h = bench::openRaw(cuentas);
    QTreeWidget arbolCrudo;
    double capa = 0, crudo = 0;
    int nodos = 0;
    auto arbolCapa = [&] {
        query::Lib_FrmCons3Tree w;
        w.sql = QStringLiteral("SELECT CODIGO,DESCRIPCION FROM PLANOR WHERE DADA_DE_BAJA = 0 "
                               "ORDER BY codigo");
        w.Form_Load();
        return w.Modelo().cuenta();
    };
    for (auto _ : state) {
        state.PauseTiming();
        auto t0 = reloj::now();
        bench::arbolCrudoCompleto(h, arbolCrudo);
        crudo += segundos(t0);
        state.ResumeTiming();
        t0 = reloj::now();
        nodos = arbolCapa();
        capa += segundos(t0);
    }
    state.counters["nodes"] = nodos;
    state.counters["x_raw"] = capa / crudo;
    arbolCrudo.clear();
    const double pico = bench::peakMemoryOf([&] { arbolCapa(); });
    const double picoCrudo = bench::peakMemoryOf([&] {
        QTreeWidget t;
        bench::arbolCrudoCompleto(h, t);
    });
    sqlite3_close(h);
    state.counters["peak_MB"] = bench::megabytes(pico);
    state.counters["raw_peak_MB"] = bench::megabytes(picoCrudo);
    state.counters["mem_x_raw"] = pico / picoCrudo;
}

} // namespace

BENCHMARK(BM_ListaCuentas)->Apply(bench::atEverySize)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_OrdenaLista)->Apply(bench::atEverySize)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ArbolCuentas)->Apply(bench::atEverySize)->Unit(benchmark::kMillisecond)->MinTime(2.0);
