// One account insert replicated to two points of sale and the company group, each holding
// the chart of the large company of the benchmark's size, against the
// same INSERT statements run raw with SQLite on the three databases (journal and sync
// settings as the embedded engine's). Both sides find their connections open: the
// replication keeps its targets open from one call to the next, and the first call is
// made before the measurement. "x_raw" is the ratio of the two; the aim is at most 1.3.
// "cold_ms" is the first call, which opens and tests every target; "peak_MB" and
// "raw_peak_MB" what one call of each side adds to the resident memory at its peak.
// Each call replicates another new account, as each save does, so no call meets a text the
// engine has seen (more accounts than it keeps translations of). The rows are taken away between
// the runs through a third set of connections, so each side meets targets that another connection
// has just written, as a point of sale in use leaves them: both re-read the pages that write
// changed.
#include "LargeCompany.h"
#include "SinVentanas.h"

#include "ado/Ado.h"
#include "ado/EmbeddedStore.h"
#include "ado/SqliteFunctions.h"
#include "data/DB_Dll.h"
#include "db/DemoCompany.h"
#include "platform/Dialogs.h"
#include "replication/ModGruposEmp.h"
#include "replication/Pendientes.h"
#include "replication/ReplicationRun.h"

#include <QSet>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <stdexcept>

namespace {

using reloj = std::chrono::steady_clock;

// The company and its three targets at one chart size: the names of the four databases.
struct Bases {
    QString empresa;
    QStringList destinos; // two points of sale and the group
};

Bases basesDe(int cuentas)
{
    const QString e = QStringLiteral("BENCH_REPL_%1").arg(cuentas);
    return {
        e, {e + QStringLiteral("_PV1"), e + QStringLiteral("_PV2"), e + QStringLiteral("_GRUPO")}};
}

double segundos(reloj::time_point desde)
{
    return std::chrono::duration<double>(reloj::now() - desde).count();
}

void execCrudo(sqlite3 *h, const QString &sql)
{
    char *error = nullptr;
    if (sqlite3_exec(h, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string texto = error ? error : "?";
        sqlite3_free(error);
        throw std::runtime_error("setting up: " + texto);
    }
}

sqlite3 *abreCrudo(const QString &base)
{
    sqlite3 *h = bench::openRawFile(base);
    sqlite3_exec(h,
                 "PRAGMA foreign_keys = ON; PRAGMA journal_mode = WAL; "
                 "PRAGMA synchronous = FULL",
                 nullptr, nullptr, nullptr);
    return h;
}

// The codes of the accounts the measurement replicates, more than the engine keeps
// translations of, and outside the large companies' charts.
const QStringList &codigosNuevos()
{
    static const QStringList c = [] {
        QStringList l;
        for (int i = 1; i <= 2000; ++i)
            l << QStringLiteral("R%1").arg(i, 7, 10, QLatin1Char('0'));
        return l;
    }();
    return c;
}

// The accounts of the large company of that size copied into a database's chart, by the
// columns both charts have; the new account of the measurement is not among them.
void copiaPlan(const QString &base, int cuentas)
{
    const QString grande = ado::EmbeddedStore::fileOf(bench::largeCompany(cuentas));
    sqlite3 *h = abreCrudo(base);
    const auto columnas = [h](const char *esquema) {
        QStringList c;
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(h,
                           QStringLiteral("PRAGMA %1.table_info(PLANOR)")
                               .arg(QLatin1String(esquema))
                               .toUtf8()
                               .constData(),
                           -1, &st, nullptr);
        while (st && sqlite3_step(st) == SQLITE_ROW)
            c << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 1)));
        sqlite3_finalize(st);
        return c;
    };
    try {
        execCrudo(h,
                  QStringLiteral("ATTACH '%1' AS g")
                      .arg(QString(grande).replace(QStringLiteral("'"), QStringLiteral("''"))));
        QStringList comunes;
        const QStringList enGrande = columnas("g");
        for (const QString &c : columnas("main"))
            if (enGrande.contains(c, Qt::CaseInsensitive))
                comunes << u'"' + c + u'"';
        const QString lista = comunes.join(u',');
        execCrudo(h,
                  QStringLiteral("BEGIN; INSERT OR IGNORE INTO main.PLANOR(%1) SELECT %1 FROM "
                                 "g.PLANOR; COMMIT; DETACH g")
                      .arg(lista));
    } catch (...) {
        sqlite3_close(h);
        throw;
    }
    sqlite3_close(h);
}

// The company and its three targets, each holding the chart of the large company of that
// size; the company's point-of-sale list and group settings name the targets, and its chart
// has the account the measurement replicates. Made afresh once a run: each insert and delete
// leaves work for the search index's merges, so kept databases would slow from run to run.
Bases creaBases(int cuentas)
{
    bench::dataFolder();
    const Bases b = basesDe(cuentas);
    const QStringList todas = QStringList{b.empresa} + b.destinos;
    static QSet<int> hechas;
    if (hechas.contains(cuentas))
        return b;
    hechas.insert(cuentas);
    for (const QString &nombre : todas)
        ado::EmbeddedStore::dropDatabase(nombre);
    const auto t0 = reloj::now();
    ado::EmbeddedStore::createDatabase(b.empresa,
                                       db::schemaScripts("company") + db::demoScripts("company"));
    copiaPlan(b.empresa, cuentas);
    ado::Connection cn;
    cn.Open(ado::EmbeddedStore::connectionString(b.empresa));
    cn.Execute(QStringLiteral("UPDATE V_TA_TPV SET DBName = '%1' WHERE CODIGO = '   1'")
                   .arg(b.destinos[0]));
    cn.Execute(QStringLiteral("UPDATE V_TA_TPV SET DBName = '%1' WHERE CODIGO = '   2'")
                   .arg(b.destinos[1]));
    cn.Execute(QStringLiteral("UPDATE TA_CONFIGURACION SET VALOR = '%1' WHERE CLAVE = 'GRP_Base'")
                   .arg(b.destinos[2]));
    // The new accounts, one for each call: a call never meets a text the engine has seen.
    cn.BeginTrans();
    for (const QString &codigo : codigosNuevos())
        // As the panel saves a new account: its empty text boxes (optional code, main
        // account, card code, view type, custom fields) are written as '', not left NULL.
        cn.Execute(QStringLiteral("INSERT INTO PLANOR (CODIGO, DESCRIPCION, CODIGOOPCIONAL, "
                                  "CuentaPrincipal, CodTarjeta_ConcAuto, TITULO, AJUSTE, "
                                  "INDICE, BLOQUEO, dv, BIENES, DADA_DE_BAJA, LIBRO_IVA_COMPRAS, "
                                  "LIBRO_IVA_VENTAS, PideVencimiento, NoPideDatosTarjeta, "
                                  "TipoVista, UsaCCostos, CajayBanco, Moneda, P_CodigoAFIP, "
                                  "P_Observaciones) VALUES ('%1', 'CAJA SUCURSAL %1', '', '', "
                                  "'', 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, '', 0, 1, '   1', '', "
                                  "'')")
                       .arg(codigo));
    cn.CommitTrans();
    cn.Close();
    for (const QString &d : b.destinos) {
        ado::EmbeddedStore::createDatabase(d, db::schemaScripts("pos") + db::demoScripts("pos"));
        copiaPlan(d, cuentas);
    }
    std::fprintf(stderr, "Made the replication company and targets of %d accounts in %.1f s\n",
                 cuentas, segundos(t0));
    return b;
}

void exec(sqlite3 *h, const char *sql)
{
    char *error = nullptr;
    if (sqlite3_exec(h, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "raw: %s\n", error ? error : "?");
        sqlite3_free(error);
    }
}

// The row the replication writes, as one raw statement: the company's row as the panel
// saved it, its empty texts '' and the columns the panel never writes NULL.
QByteArray insertCrudo(const QString &codigo)
{
    return QStringLiteral(
               "INSERT INTO PLANOR(CODIGO,DESCRIPCION,CODIGOOPCIONAL,CuentaPrincipal,"
               "CodTarjeta_ConcAuto,TITULO,AJUSTE,INDICE,BLOQUEO,dv,BIENES,DADA_DE_BAJA,"
               "LIBRO_IVA_COMPRAS,LIBRO_IVA_VENTAS,PideVencimiento,MedioDePago,NoPideDatosTarjeta,"
               "TipoVista,UsaCCostos,CajayBanco,Moneda,CODIGO_DEPREC_ACUMULADA,Manual,Manual_"
               "Haber,"
               "P_CodigoAFIP,P_Observaciones) VALUES ('%1','CAJA SUCURSAL %1','','','',0,0,"
               "0,0,3,0,0,0,0,0,NULL,0,'',0,1,'   1',NULL,NULL,NULL,'','')")
        .arg(codigo)
        .toUtf8();
}

QByteArray borraCrudo(const QString &codigo)
{
    return QStringLiteral("DELETE FROM PLANOR WHERE CODIGO = '%1'").arg(codigo).toUtf8();
}

void BM_ReplicacionAlta(benchmark::State &state)
{
    bench::SinVentanas ventanas;
    platform::setDialogService(&ventanas);
    const Bases bases = creaBases(int(state.range(0)));
    data::resetInstances();
    replication::CierraDestinos();
    data::DB_Dll &db = data::gDB();
    db.gServidor = ado::EmbeddedStore::serverName();
    db.gDBName = bases.empresa;
    db.gUsuario = QStringLiteral("demo");
    db.OpenServerADODB(false, 3, QString(), false, false);
    if (!db.gOpenFlag) {
        state.SkipWithError("company not opened");
        return;
    }
    std::vector<sqlite3 *> crudos, limpieza;
    for (const QString &b : bases.destinos) {
        crudos.push_back(abreCrudo(b));
        limpieza.push_back(abreCrudo(b));
    }
    const auto borraDestinos = [&](const QString &codigo) {
        for (sqlite3 *h : limpieza)
            exec(h, borraCrudo(codigo).constData());
    };
    const auto inserta = [&](const QString &codigo) {
        const QByteArray sql = insertCrudo(codigo);
        for (sqlite3 *h : crudos)
            exec(h, sql.constData());
    };
    // One change of one save, in a run of its own: the targets read and reached as a save
    // reads and reaches them.
    const auto replica = [](const QString &codigo) {
        replication::ChangeSet cambios;
        cambios.add(QStringLiteral("@ADMIN_PLANOR"), replication::ReplicaGraba, {codigo});
        replication::ReplicationRun().replicate(cambios.changes().front());
    };
    const QStringList &codigos = codigosNuevos();
    qsizetype siguiente = 0;

    // The first call opens and tests each target; the measured ones find them open.
    auto t0 = reloj::now();
    replica(codigos.first());
    const double frio = segundos(t0);
    borraDestinos(codigos.first());

    // Wall time and the process's processor time of each side: the commits wait for the disk,
    // which a shared machine's other programs slow for both sides alike.
    double capa = 0, crudo = 0, capaCpu = 0, crudoCpu = 0;
    for (auto _ : state) {
        const QString &codigo = codigos[siguiente++ % codigos.size()];
        state.PauseTiming();
        t0 = reloj::now();
        std::clock_t c0 = std::clock();
        inserta(codigo);
        crudoCpu += double(std::clock() - c0) / CLOCKS_PER_SEC;
        crudo += segundos(t0);
        borraDestinos(codigo);
        state.ResumeTiming();

        t0 = reloj::now();
        c0 = std::clock();
        replica(codigo);
        capaCpu += double(std::clock() - c0) / CLOCKS_PER_SEC;
        capa += segundos(t0);

        state.PauseTiming();
        borraDestinos(codigo);
        state.ResumeTiming();
    }
    // What one call and its raw counterpart add to the resident memory at their peak.
    const QString &ultimo = codigos.last();
    const double picoCapa = bench::peakMemoryOf([&] { replica(ultimo); });
    borraDestinos(ultimo);
    const double picoCrudo = bench::peakMemoryOf([&] { inserta(ultimo); });
    borraDestinos(ultimo);
    if (ventanas.shown > 0)
        state.SkipWithError("the replication showed a box");
    for (sqlite3 *h : crudos)
        sqlite3_close(h);
    for (sqlite3 *h : limpieza)
        sqlite3_close(h);
    replication::CierraDestinos();
    data::resetInstances();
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

BENCHMARK(BM_ReplicacionAlta)
    ->Apply(bench::atEverySize)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(1.0);
