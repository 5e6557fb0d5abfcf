// The main window's account tree, parent-title list and next free code on the large
// generated companies, each against a raw program doing the same work with SQLite under the
// same settings:
//   tree build      the window's build (the root and the chart's first level; every other
//                   branch is read when it is opened) against a raw lazy tree showing the
//                   same: the root's accounts read with a statement prepared once, a few
//                   rows at a time past each child's accounts, put into a tree widget;
//   title list      <= 2x the titles read raw and put into a combo box as the same
//                      entries (indented description, the code at the end);
//   next free code  <= 2x one raw MAX query through the key's index, under a title with
//                      5,000 children.
// The tree build also reports the longest time the event loop is blocked while it runs
// (a 1 ms timer's longest gap).
#include "ArbolCrudo.h"
#include "LargeCompany.h"
#include "SinVentanas.h"

#include "accounts/CodigoLibre.h"
#include "accounts/FrmPLANOR.h"
#include "ado/EmbeddedStore.h"
#include "ado/SqliteFunctions.h"
#include "data/DB_Dll.h"
#include "db/DemoCompany.h"
#include "startup/KXStuffContable.h"
#include "startup/LBM_Common.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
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

double mediana(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

QString texto(sqlite3_stmt *st, int i)
{
    return bench::textoColumna(st, i);
}

// The titles read raw and put into a combo box as the window's list shows them: a blank
// entry first, then each title's description indented by its code's length, the code at
// the end, past 300 blanks.
size_t titulosCrudos(sqlite3 *h, QComboBox &lista)
{
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(h,
                       "SELECT CODIGO,DESCRIPCION FROM PLANOR WHERE DADA_DE_BAJA = 0 "
                       "AND TITULO = 1 ORDER BY CODIGO",
                       -1, &st, nullptr);
    QStringList entradas{QString()};
    while (sqlite3_step(st) == SQLITE_ROW) {
        const QString codigo = texto(st, 0);
        const int sangria = std::min(int(codigo.size()) - 1, 9) * 5;
        entradas << QString(sangria, QLatin1Char(' ')) + texto(st, 1)
                + QString(300, QLatin1Char(' ')) + codigo;
    }
    sqlite3_finalize(st);
    lista.clear();
    lista.addItems(entradas);
    return size_t(entradas.size() - 1);
}

void BM_TreeBuild(benchmark::State &state)
{
    const int cuentas = int(state.range(0));
    data::resetInstances();
    bench::openAsProgram(cuentas, platform::vbCancel);
    bench::SinVentanas cajas;
    platform::setDialogService(&cajas);
    sqlite3 *h = bench::openRaw(cuentas);
    sqlite3_stmt *rama = bench::preparaRamaCruda(h);
    {
        accounts::FrmPLANOR w;
        w.Form_Load();
        QTreeWidget arbolCrudo;
        std::vector<double> capa, crudo;
        size_t nodos = 0;
        for (auto _ : state) {
            state.PauseTiming();
            auto t0 = reloj::now();
            nodos = bench::primerNivelCrudo(rama, arbolCrudo);
            crudo.push_back(segundos(t0));
            state.ResumeTiming();
            t0 = reloj::now();
            w.ArmarTreeVAutomatico(QStringLiteral(" "));
            capa.push_back(segundos(t0));
        }
        // The longest gap of a 1 ms timer while one build runs inside the event loop.
        QElapsedTimer reloj;
        qint64 ultimo = 0, hueco = 0;
        QTimer tic;
        tic.setInterval(1);
        QObject::connect(&tic, &QTimer::timeout, [&] {
            const qint64 ahora = reloj.nsecsElapsed();
            if (ultimo)
                hueco = std::max(hueco, ahora - ultimo);
            ultimo = ahora;
        });
        QEventLoop bucle;
        reloj.start();
        tic.start();
        QTimer::singleShot(20, [&] {
            w.ArmarTreeVAutomatico(QStringLiteral(" "));
            QTimer::singleShot(20, &bucle, &QEventLoop::quit);
        });
        bucle.exec();
        state.counters["first_level"] = double(nodos);
        state.counters["ms"] = mediana(capa) * 1e3;
        state.counters["raw_ms"] = mediana(crudo) * 1e3;
        state.counters["x_raw"] = mediana(capa) / mediana(crudo);
        state.counters["blocked_ms"] = double(hueco) / 1e6;
        state.counters["peak_MB"] = bench::megabytes(
            bench::peakMemoryOf([&] { w.ArmarTreeVAutomatico(QStringLiteral(" ")); }));
        state.counters["raw_peak_MB"] = bench::megabytes(
            bench::peakMemoryOf([&] { bench::primerNivelCrudo(rama, arbolCrudo); }));
    }
    sqlite3_finalize(rama);
    sqlite3_close(h);
    data::resetInstances();
    platform::setDialogService(nullptr);
    if (cajas.shown > 0)
        state.SkipWithError("a box was shown while the tree was built");
}

void BM_TitleListFill(benchmark::State &state)
{
    const int cuentas = int(state.range(0));
    data::resetInstances();
    bench::openAsProgram(cuentas, platform::vbCancel);
    bench::SinVentanas cajas;
    platform::setDialogService(&cajas);
    sqlite3 *h = bench::openRaw(cuentas);
    {
        accounts::FrmPLANOR w;
        w.Form_Load();
        QComboBox listaCruda;
        std::vector<double> capa, crudo;
        size_t titulos = 0;
        for (auto _ : state) {
            state.PauseTiming();
            auto t0 = reloj::now();
            titulos = titulosCrudos(h, listaCruda);
            crudo.push_back(segundos(t0));
            state.ResumeTiming();
            t0 = reloj::now();
            w.CargaComboTitulo();
            capa.push_back(segundos(t0));
        }
        state.counters["titles"] = double(titulos);
        state.counters["entries"] = double(w.Combo1->count());
        state.counters["ms"] = mediana(capa) * 1e3;
        state.counters["raw_ms"] = mediana(crudo) * 1e3;
        state.counters["x_raw"] = mediana(capa) / mediana(crudo);
        state.counters["peak_MB"] =
            bench::megabytes(bench::peakMemoryOf([&] { w.CargaComboTitulo(); }));
        state.counters["raw_peak_MB"] =
            bench::megabytes(bench::peakMemoryOf([&] { titulosCrudos(h, listaCruda); }));
    }
    sqlite3_close(h);
    data::resetInstances();
    platform::setDialogService(nullptr);
    if (cajas.shown > 0)
        state.SkipWithError("a box was shown while the list was filled");
}

// The large company with a four-digit last level and the title 11010101 holding 5,000
// accounts, made once beside the others.
const QString kTitulo = QStringLiteral("11010101");

QString empresaConTituloLleno(int cuentas)
{
    bench::dataFolder();
    const QString nombre = QStringLiteral("GRANDE_TITULO_%1").arg(cuentas);
    if (ado::EmbeddedStore::databaseExists(nombre))
        return nombre;
    db::generateLargeCompany(nombre, cuentas, 0);
    sqlite3 *h = nullptr;
    sqlite3_open(ado::EmbeddedStore::fileOf(nombre).toUtf8().constData(), &h);
    ado::registerSqlServerFunctions(h);
    sqlite3_exec(h,
                 "BEGIN; UPDATE TA_CONFIGURACION SET VALOR = '4' "
                 "WHERE CLAVE = 'DIGITOS_SUBCUENTA'; "
                 "DELETE FROM PLANOR WHERE CODIGO LIKE '11010101%';",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(h,
                       "INSERT INTO PLANOR (CODIGO, DESCRIPCION, TITULO, DADA_DE_BAJA) "
                       "VALUES (?1, ?2, ?3, 0)",
                       -1, &st, nullptr);
    const auto inserta = [&](const QByteArray &codigo, bool titulo) {
        sqlite3_bind_text(st, 1, codigo.constData(), int(codigo.size()), SQLITE_TRANSIENT);
        const QByteArray nombreCuenta = "Cuenta " + codigo;
        sqlite3_bind_text(st, 2, nombreCuenta.constData(), int(nombreCuenta.size()),
                          SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 3, titulo ? 1 : 0);
        sqlite3_step(st);
        sqlite3_reset(st);
    };
    inserta(kTitulo.toUtf8(), true);
    for (int i = 1; i <= 5000; ++i)
        inserta(kTitulo.toUtf8() + QByteArray::number(i).rightJustified(4, '0'), false);
    sqlite3_finalize(st);
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(h);
    return nombre;
}

void BM_NextFreeCode(benchmark::State &state)
{
    const int cuentas = int(state.range(0));
    data::resetInstances();
    const QString empresa = empresaConTituloLleno(cuentas);
    bench::SinVentanas cajas;
    platform::setDialogService(&cajas);
    data::DB_Dll &db = data::gDB();
    {
        auto cn = std::make_unique<ado::Connection>();
        cn->Open(ado::EmbeddedStore::connectionString(empresa));
        db.setgCnn(std::move(cn));
        db.gConnString = ado::EmbeddedStore::connectionString(empresa);
        db.gEsAdmin = true;
        db.gUsuario = QStringLiteral("bench");
        startup::refreshLevelStructure();
    }
    sqlite3 *h = nullptr;
    sqlite3_open_v2(ado::EmbeddedStore::fileOf(empresa).toUtf8().constData(), &h,
                    SQLITE_OPEN_READONLY, nullptr);
    ado::registerSqlServerFunctions(h);
    sqlite3_stmt *st = nullptr;
    // The same work as the window's search: how many codes of the level under the title
    // are in use and the highest of them.
    sqlite3_prepare_v2(h,
                       "SELECT COUNT(*), MAX(CODIGO) FROM PLANOR WHERE CODIGO >= ?1 AND "
                       "CODIGO <= ?2 AND length(CODIGO) = 12",
                       -1, &st, nullptr);
    const QByteArray desde = kTitulo.toUtf8() + "0001", hasta = kTitulo.toUtf8() + "9999";
    const startup::EstructuraNiveles niveles = startup::EstructuraActual();
    std::vector<double> capa, crudo;
    QString propuesto, maximo;
    for (auto _ : state) {
        state.PauseTiming();
        auto t0 = reloj::now();
        sqlite3_bind_text(st, 1, desde.constData(), int(desde.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, hasta.constData(), int(hasta.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(st) == SQLITE_ROW)
            maximo = texto(st, 1);
        sqlite3_reset(st);
        crudo.push_back(segundos(t0));
        state.ResumeTiming();
        t0 = reloj::now();
        propuesto = accounts::SiguienteCodigoLibre(kTitulo, niveles).codigo;
        capa.push_back(segundos(t0));
    }
    sqlite3_finalize(st);
    sqlite3_close(h);
    state.counters["us"] = mediana(capa) * 1e6;
    state.counters["raw_us"] = mediana(crudo) * 1e6;
    state.counters["x_raw"] = mediana(capa) / mediana(crudo);
    state.counters["proposed_ok"] = propuesto == kTitulo + QStringLiteral("5001") ? 1 : 0;
    state.counters["raw_max_ok"] = maximo == kTitulo + QStringLiteral("5000") ? 1 : 0;
    data::resetInstances();
    platform::setDialogService(nullptr);
    if (cajas.shown > 0)
        state.SkipWithError("a box was shown while the code was proposed");
}

} // namespace

BENCHMARK(BM_TreeBuild)->Apply(bench::atEverySize)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_TitleListFill)
    ->Apply(bench::atEverySize)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
BENCHMARK(BM_NextFreeCode)->Apply(bench::atEverySize)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
