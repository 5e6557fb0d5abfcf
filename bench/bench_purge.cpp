// The purge of a closed year on each large company, beside a raw
// program removing the same rows with one DELETE per table in one transaction, on a fresh
// copy of the company each time (copies untimed). "x_raw" compares the two.
#include "LargeCompany.h"
#include "SinVentanas.h"

#include "ado/Ado.h"
#include "ado/EmbeddedStore.h"
#include "ado/SqliteFunctions.h"
#include "data/DB_Dll.h"
#include "platform/Dialogs.h"
#include "side_forms/Depuracion.h"
#include "startup/KXStuffContable.h"
#include "suite/VentanaProgreso.h"

#include <QDate>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <stdexcept>

namespace {

using reloj = std::chrono::steady_clock;

const QString kCopia = QStringLiteral("PURGA");

// A fresh copy of the company, read through the engine.
void copia(int cuentas)
{
    data::resetInstances();
    // The company first: it sets the folder, without which the drop finds no file and the
    // copy left by an earlier run stops this one.
    const QString empresa = bench::largeCompany(cuentas);
    ado::EmbeddedStore::dropDatabase(kCopia);
    ado::EmbeddedStore::copyDatabase(empresa, kCopia);
}

double purgaCapa()
{
    data::DB_Dll &db = data::gDB();
    auto cn = std::make_unique<ado::Connection>();
    cn->Open(ado::EmbeddedStore::connectionString(kCopia));
    db.setgCnn(std::move(cn));
    db.gEsAdmin = true;
    startup::InvalidaCacheCfg();
    const auto t0 = reloj::now();
    side_forms::Depuracion depuracion(db);
    if (depuracion.Ejecuta(QDate(2024, 12, 31)))
        throw std::runtime_error("the purge failed");
    const double s = std::chrono::duration<double>(reloj::now() - t0).count();
    data::resetInstances();
    return s;
}

double purgaCruda()
{
    sqlite3 *h = nullptr;
    const QByteArray file = ado::EmbeddedStore::fileOf(kCopia).toUtf8();
    if (sqlite3_open_v2(file.constData(), &h, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK
        || !ado::registerSqlServerFunctions(h))
        throw std::runtime_error("cannot open the copy");
    sqlite3_exec(h, "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL", nullptr, nullptr,
                 nullptr);
    const auto t0 = reloj::now();
    const char *sql =
        "BEGIN;"
        "DELETE FROM MV_APLICACION WHERE ID IN (SELECT A.ID FROM MV_APLICACION A JOIN "
        "MV_ASIENTOS S ON S.CUENTA = A.CUENTA AND S.TC = A.TC AND S.SUCURSAL = A.SUCURSAL AND "
        "S.NUMERO = A.NUMERO AND S.LETRA = A.LETRA WHERE S.FECHA <= '2024-12-31T00:00:00');"
        "DELETE FROM MV_ASIENTOSCCOSTO WHERE EXISTS (SELECT 1 FROM MV_ASIENTOS S WHERE "
        "S.PERIODO = MV_ASIENTOSCCOSTO.PERIODO AND S.MES_OPERATIVO = "
        "MV_ASIENTOSCCOSTO.MES_OPERATIVO AND S.[NUMERO ASIENTO] = "
        "MV_ASIENTOSCCOSTO.[NUMERO ASIENTO] AND S.CUENTA = MV_ASIENTOSCCOSTO.CUENTA AND "
        "S.SECUENCIA = MV_ASIENTOSCCOSTO.SECUENCIA AND S.TIPO_REG = MV_ASIENTOSCCOSTO.TIPO_REG "
        "AND S.FECHA <= '2024-12-31T00:00:00');"
        "DELETE FROM MV_ASIENTOS WHERE FECHA <= '2024-12-31T00:00:00';"
        "DELETE FROM V_MV_STOCK WHERE FECHA <= '2024-12-31T00:00:00';"
        "DELETE FROM V_MV_CPTE WHERE FECHA <= '2024-12-31T00:00:00';"
        "DELETE FROM C_MV_CPTE WHERE FECHA <= '2024-12-31T00:00:00';"
        "COMMIT;";
    if (sqlite3_exec(h, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(h));
    const double s = std::chrono::duration<double>(reloj::now() - t0).count();
    sqlite3_close(h);
    return s;
}

void BM_Depuracion(benchmark::State &state)
{
    static bench::SinVentanas dialogos;
    platform::setDialogService(&dialogos);
    const int cuentas = int(state.range(0));
    double capa = 0, crudo = 0;
    for (auto _ : state) {
        state.PauseTiming();
        copia(cuentas);
        state.ResumeTiming();
        capa += purgaCapa();
        state.PauseTiming();
        copia(cuentas);
        crudo += purgaCruda();
        state.ResumeTiming();
    }
    ado::EmbeddedStore::dropDatabase(kCopia);
    state.counters["raw_s"] = crudo / double(state.iterations());
    state.counters["x_raw"] = capa / crudo;
}

} // namespace

// Twenty journal lines an account: 100,000, 1,000,000 and 4,000,000 lines.
BENCHMARK(BM_Depuracion)->Apply(bench::atEverySize)->Iterations(2)->Unit(benchmark::kSecond);
