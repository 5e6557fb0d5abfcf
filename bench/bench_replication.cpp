// One account insert replicated to two points of sale and the company group, against the
// same INSERT statements run raw with SQLite on the three databases (journal and sync
// settings as the embedded engine's). Both sides find their connections open: the
// replication keeps its targets open from one call to the next, and the first call is
// made before the measurement. "x_raw" is the ratio of the two; the aim is at most 1.3.
// "cold_ms" is the first call, which opens and tests every target; "peak_MB" and
// "raw_peak_MB" what one call of each side adds to the resident memory at its peak.
#include "LargeCompany.h"
#include "SinVentanas.h"

#include "ado/Ado.h"
#include "ado/EmbeddedStore.h"
#include "ado/SqliteFunctions.h"
#include "data/DB_Dll.h"
#include "db/DemoCompany.h"
#include "platform/Dialogs.h"
#include "replication/ModGruposEmp.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <stdexcept>

namespace {

using reloj = std::chrono::steady_clock;

const QString kEmpresa = QStringLiteral("BENCH_REPL");
const QStringList kDestinos = {QStringLiteral("BENCH_REPL_PV1"), QStringLiteral("BENCH_REPL_PV2"),
                               QStringLiteral("BENCH_REPL_GRUPO")};

double segundos(reloj::time_point desde)
{
    return std::chrono::duration<double>(reloj::now() - desde).count();
}

// The company and its three targets, built afresh beside the large companies; the company's
// point-of-sale list and group settings name the targets.
void creaBases()
{
    bench::dataFolder();
    for (const QString &b : QStringList{kEmpresa} + kDestinos)
        ado::EmbeddedStore::dropDatabase(b);
    ado::EmbeddedStore::createDatabase(kEmpresa,
                                       db::schemaScripts("company") + db::demoScripts("company"));
    for (const QString &b : kDestinos)
        ado::EmbeddedStore::createDatabase(b, db::schemaScripts("pos") + db::demoScripts("pos"));
    ado::Connection cn;
    cn.Open(ado::EmbeddedStore::connectionString(kEmpresa));
    cn.Execute("UPDATE V_TA_TPV SET DBName = 'BENCH_REPL_PV1' WHERE CODIGO = '   1'");
    cn.Execute("UPDATE V_TA_TPV SET DBName = 'BENCH_REPL_PV2' WHERE CODIGO = '   2'");
    cn.Execute("UPDATE TA_CONFIGURACION SET VALOR = 'BENCH_REPL_GRUPO' WHERE CLAVE = 'GRP_Base'");
    cn.Execute("INSERT INTO PLANOR (CODIGO, DESCRIPCION, TITULO, AJUSTE, INDICE, BLOQUEO, dv, "
               "BIENES, DADA_DE_BAJA, LIBRO_IVA_COMPRAS, LIBRO_IVA_VENTAS, PideVencimiento, "
               "NoPideDatosTarjeta, UsaCCostos, CajayBanco, Moneda) VALUES ('11019999', "
               "'CAJA SUCURSAL NORTE', 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 1, '   1')");
    cn.Close();
}

sqlite3 *abreCrudo(const QString &base)
{
    sqlite3 *h = nullptr;
    const QByteArray file = ado::EmbeddedStore::fileOf(base).toUtf8();
    if (sqlite3_open_v2(file.constData(), &h, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK
        || !ado::registerSqlServerFunctions(h)) {
        sqlite3_close(h);
        throw std::runtime_error("cannot open " + file.toStdString());
    }
    sqlite3_exec(h,
                 "PRAGMA foreign_keys = ON; PRAGMA journal_mode = WAL; "
                 "PRAGMA synchronous = FULL",
                 nullptr, nullptr, nullptr);
    return h;
}

void exec(sqlite3 *h, const char *sql)
{
    char *error = nullptr;
    if (sqlite3_exec(h, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "raw: %s\n", error ? error : "?");
        sqlite3_free(error);
    }
}

// The row the replication writes, as one raw statement.
const char *const kInsertCrudo =
    "INSERT INTO PLANOR(CODIGO,DESCRIPCION,CODIGOOPCIONAL,CuentaPrincipal,CodTarjeta_ConcAuto,"
    "TITULO,AJUSTE,INDICE,BLOQUEO,dv,BIENES,DADA_DE_BAJA,LIBRO_IVA_COMPRAS,LIBRO_IVA_VENTAS,"
    "PideVencimiento,MedioDePago,NoPideDatosTarjeta,TipoVista,UsaCCostos,CajayBanco,Moneda,"
    "CODIGO_DEPREC_ACUMULADA,Manual,Manual_Haber,P_CodigoAFIP,P_Observaciones) VALUES "
    "('11019999','CAJA SUCURSAL NORTE',NULL,NULL,NULL,0,0,0,0,3,0,0,0,0,0,NULL,0,NULL,0,1,"
    "'   1',NULL,NULL,NULL,NULL,NULL)";
const char *const kBorraCrudo = "DELETE FROM PLANOR WHERE CODIGO = '11019999'";

void BM_ActualizaGEmpresasAlta(benchmark::State &state)
{
    bench::SinVentanas ventanas;
    platform::setDialogService(&ventanas);
    creaBases();
    data::resetInstances();
    replication::CierraDestinos();
    data::DB_Dll &db = data::gDB();
    db.gServidor = ado::EmbeddedStore::serverName();
    db.gDBName = kEmpresa;
    db.gUsuario = QStringLiteral("demo");
    db.OpenServerADODB(false, 3, QString(), false, false);
    if (!db.gOpenFlag) {
        state.SkipWithError("company not opened");
        return;
    }
    std::vector<sqlite3 *> crudos;
    for (const QString &b : kDestinos)
        crudos.push_back(abreCrudo(b));
    const auto borraDestinos = [&] {
        for (sqlite3 *h : crudos)
            exec(h, kBorraCrudo);
    };

    // The first call opens and tests each target; the measured ones find them open.
    auto t0 = reloj::now();
    replication::ActualizaGEmpresas("@ADMIN_PLANOR", replication::ReplicaGraba, "'11019999'");
    const double frio = segundos(t0);
    borraDestinos();

    // Wall time and the process's processor time of each side: the commits wait for the disk,
    // which a shared machine's other programs slow for both sides alike.
    double capa = 0, crudo = 0, capaCpu = 0, crudoCpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        t0 = reloj::now();
        std::clock_t c0 = std::clock();
        for (sqlite3 *h : crudos)
            exec(h, kInsertCrudo);
        crudoCpu += double(std::clock() - c0) / CLOCKS_PER_SEC;
        crudo += segundos(t0);
        borraDestinos();
        state.ResumeTiming();

        t0 = reloj::now();
        c0 = std::clock();
        replication::ActualizaGEmpresas("@ADMIN_PLANOR", replication::ReplicaGraba, "'11019999'");
        capaCpu += double(std::clock() - c0) / CLOCKS_PER_SEC;
        capa += segundos(t0);

        state.PauseTiming();
        borraDestinos();
        state.ResumeTiming();
    }
    // What one call and its raw counterpart add to the resident memory at their peak.
    const double picoCapa = bench::peakMemoryOf([] {
        replication::ActualizaGEmpresas("@ADMIN_PLANOR", replication::ReplicaGraba, "'11019999'");
    });
    borraDestinos();
    const double picoCrudo = bench::peakMemoryOf([&] {
        for (sqlite3 *h : crudos)
            exec(h, kInsertCrudo);
    });
    borraDestinos();
    if (ventanas.shown > 0)
        state.SkipWithError("the replication showed a box");
    for (sqlite3 *h : crudos)
        sqlite3_close(h);
    replication::CierraDestinos();
    data::resetInstances();
    for (const QString &b : QStringList{kEmpresa} + kDestinos)
        ado::EmbeddedStore::dropDatabase(b);
    platform::setDialogService(nullptr);
    state.counters["x_raw"] = capa / crudo;
    state.counters["x_raw_cpu"] = capaCpu / crudoCpu;
    state.counters["ms"] = capa * 1000 / double(state.iterations());
    state.counters["raw_ms"] = crudo * 1000 / double(state.iterations());
    state.counters["cold_ms"] = frio * 1000;
    state.counters["peak_MB"] = bench::megabytes(picoCapa);
    state.counters["raw_peak_MB"] = bench::megabytes(picoCrudo);
}

} // namespace

BENCHMARK(BM_ActualizaGEmpresasAlta)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
