// The purge of a closed year on each large company, beside a raw program removing the same
// rows in one transaction, in the purge's own table order and in the purge's own passes: a
// table chosen by date has the keys of its rows collected once into a numbered temporary
// table, then goes in twenty passes of 5 % of what is left (rounded up) and then the rest;
// the journal in ten passes of a tenth of its lines and then the rest. Each runs
// on a fresh copy of the company (copies untimed). "x_raw" compares the two. The company is
// the large one with rows added, once, in every table the purge empties (kept as
// "PURGA_BASE_<n>"), so no step runs over an empty table.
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

#include <QByteArray>
#include <QDate>
#include <QStringList>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <string>

namespace {

using reloj = std::chrono::steady_clock;

const QString kCopia = QStringLiteral("PURGA");

void ejecutaCrudo(sqlite3 *h, const char *sql)
{
    char *error = nullptr;
    if (sqlite3_exec(h, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string texto = error ? error : "?";
        sqlite3_free(error);
        throw std::runtime_error(texto);
    }
}

void ejecutaCrudo(sqlite3 *h, const QByteArray &sql)
{
    ejecutaCrudo(h, sql.constData());
}

// The rows the large company lacks, drawn from its journal: a cost-centre split of every
// other line, an application of each entry's first line, a sales and a purchase voucher for
// each entry with an item, a note, a task and (sales) a document each, and a stock movement
// for each voucher over fifty articles. Amounts are copied as the journal stores them;
// quantities are written through the engine, which keeps them exact.
void llenaTablasDeLaPurga(const QString &base)
{
    sqlite3 *h = bench::openRawFile(base);
    try {
        ejecutaCrudo(
            h,
            "BEGIN;"
            "INSERT INTO MV_ASIENTOSCCOSTO (PERIODO, MES_OPERATIVO, [NUMERO ASIENTO], CUENTA, "
            "SECUENCIA, CCOSTO, TIPO_REG, FECHA, [DEBE-HABER], IMPORTE) SELECT PERIODO, "
            "MES_OPERATIVO, [NUMERO ASIENTO], CUENTA, SECUENCIA, '   1', TIPO_REG, FECHA, "
            "[DEBE-HABER], IMPORTE FROM MV_ASIENTOS WHERE SECUENCIA % 2 = 0;"
            "INSERT INTO MV_APLICACION (CUENTA, TC, SUCURSAL, NUMERO, LETRA, IMPORTE, FECHA) "
            "SELECT CUENTA, TC, SUCURSAL, NUMERO, LETRA, IMPORTE, FECHA FROM MV_ASIENTOS "
            "WHERE SECUENCIA = 1;"
            "INSERT INTO V_MV_CPTE (TC, IDCOMPLEMENTO, FECHA, CUENTA, TOTAL) SELECT 'FA', 0, "
            "FECHA, CUENTA, IMPORTE FROM MV_ASIENTOS WHERE SECUENCIA = 1;"
            "UPDATE V_MV_CPTE SET IDCOMPROBANTE = printf('0001%08dA', ID);"
            "INSERT INTO C_MV_CPTE (TC, CUENTA, FECHA, TOTAL) SELECT 'FC', CUENTA, FECHA, "
            "IMPORTE FROM MV_ASIENTOS WHERE SECUENCIA = 1;"
            "UPDATE C_MV_CPTE SET IDCOMPROBANTE = printf('0001%08dA', ID);"
            "INSERT INTO V_MV_CPTEINSUMOS (TC, IDCOMPROBANTE, IDCOMPLEMENTO, IDARTICULO, "
            "SECUENCIA) SELECT TC, IDCOMPROBANTE, 0, printf('ART%02d', ID % 50), 1 FROM "
            "V_MV_CPTE;"
            "INSERT INTO V_MV_CPTE_OBSERV (TC, IDCOMPROBANTE) SELECT TC, IDCOMPROBANTE FROM "
            "V_MV_CPTE;"
            "INSERT INTO V_MV_CPTETAREAS (TC, IDCOMPROBANTE) SELECT TC, IDCOMPROBANTE FROM "
            "V_MV_CPTE;"
            "INSERT INTO V_MV_CPTEDOC (TC, IDCOMPROBANTE, IDCOMPLEMENTO, DOCUMENTO) SELECT TC, "
            "IDCOMPROBANTE, 0, 'Remito' FROM V_MV_CPTE;"
            "INSERT INTO C_MV_CPTEINSUMOS (TC, CUENTA, IDCOMPROBANTE) SELECT TC, CUENTA, "
            "IDCOMPROBANTE FROM C_MV_CPTE;"
            "INSERT INTO C_MV_CPTE_OBSERV (TC, CUENTA, IDCOMPROBANTE) SELECT TC, CUENTA, "
            "IDCOMPROBANTE FROM C_MV_CPTE;"
            "INSERT INTO C_MV_CPTETAREAS (TC, CUENTA, IDCOMPROBANTE) SELECT TC, CUENTA, "
            "IDCOMPROBANTE FROM C_MV_CPTE;"
            "INSERT INTO V_MV_STOCK (TC, IDCOMPROBANTE, SECUENCIA, FECHA, IDARTICULO, "
            "DESCRIPCION, IDUNIDAD, IdDeposito, Anulado) SELECT TC, IDCOMPROBANTE, 1, FECHA, "
            "printf('ART%02d', ID % 50), printf('Articulo %02d', ID % 50), 'UN', '   1', 0 "
            "FROM V_MV_CPTE;"
            "COMMIT;");
    } catch (...) {
        sqlite3_close(h);
        throw;
    }
    sqlite3_close(h);
    ado::Connection cn;
    cn.Open(ado::EmbeddedStore::connectionString(base));
    cn.Execute(QStringLiteral("UPDATE V_MV_STOCK SET CANTIDAD = 1, CANTIDADUD = 1"));
    cn.Execute(QStringLiteral("UPDATE V_MV_CPTEINSUMOS SET CANTIDAD = 1"));
    cn.Close();
}

// The company the purge runs on, made once and kept beside the large company.
QString basePurga(int cuentas)
{
    const QString empresa = bench::largeCompany(cuentas);
    const QString base = QStringLiteral("PURGA_BASE_%1").arg(cuentas);
    if (!ado::EmbeddedStore::databaseExists(base)) {
        ado::EmbeddedStore::copyDatabase(empresa, base);
        try {
            llenaTablasDeLaPurga(base);
        } catch (...) {
            ado::EmbeddedStore::dropDatabase(base);
            throw;
        }
    }
    return base;
}

// A fresh copy of the company, read through the engine.
void copia(int cuentas)
{
    data::resetInstances();
    // The company first: it sets the folder, without which the drop finds no file and the
    // copy left by an earlier run stops this one.
    const QString empresa = basePurga(cuentas);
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
    const auto t0 = reloj::now();
    side_forms::Depuracion depuracion(db);
    if (depuracion.Ejecuta(QDate(2024, 12, 31)))
        throw std::runtime_error("the purge failed");
    const double s = std::chrono::duration<double>(reloj::now() - t0).count();
    data::resetInstances();
    return s;
}

const char *const kCorte = "'2024-12-31T00:00:00'";

// The rows of `tabla` that `origen` (FROM … WHERE …) names by `id`, collected once; then
// twenty passes over them, each removing 5 % of those left, rounded up, as SQL Server rounds
// TOP 5 PERCENT; then the rest.
void veintePasadas(sqlite3 *h, const QString &tabla, const QString &id, const QString &origen)
{
    ejecutaCrudo(h, "CREATE TEMP TABLE claves (N INTEGER PRIMARY KEY, ID INTEGER NOT NULL)");
    ejecutaCrudo(h,
                 QStringLiteral("INSERT INTO claves (ID) SELECT %1 %2").arg(id, origen).toUtf8());
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(h, "SELECT max(N) FROM claves", -1, &st, nullptr);
    const qint64 total = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : 0;
    sqlite3_finalize(st);
    const QString borra =
        QStringLiteral("DELETE FROM %1 WHERE ID IN (SELECT ID FROM claves WHERE N > %2%3)");
    qint64 hechas = 0;
    for (int i = 0; i < 20; ++i) {
        const qint64 pasada = ((total - hechas) * 5 + 99) / 100;
        ejecutaCrudo(h,
                     borra.arg(tabla)
                         .arg(hechas)
                         .arg(QStringLiteral(" AND N <= %1").arg(hechas + pasada))
                         .toUtf8());
        hechas += pasada;
    }
    ejecutaCrudo(h, borra.arg(tabla).arg(hechas).arg(QString()).toUtf8());
    ejecutaCrudo(h, "DROP TABLE claves");
}

// The vouchers' lines chosen through their header's date, then the headers.
void comprobantes(sqlite3 *h, const char *cabecera, const QStringList &detalles,
                  const QStringList &atadura)
{
    const QString c = QLatin1String(cabecera);
    for (const QString &d : detalles) {
        QStringList on;
        for (const QString &col : atadura)
            on << QStringLiteral("H.%1 = D.%1").arg(col);
        veintePasadas(h, d, QStringLiteral("D.ID"),
                      QStringLiteral("FROM %1 D JOIN %2 H ON %3 WHERE H.FECHA <= %4")
                          .arg(d, c, on.join(QStringLiteral(" AND ")), QLatin1String(kCorte)));
    }
    veintePasadas(h, c, QStringLiteral("ID"),
                  QStringLiteral("FROM %1 WHERE FECHA <= %2").arg(c, QLatin1String(kCorte)));
}

double purgaCruda()
{
    sqlite3 *h = bench::openRawFile(kCopia);
    sqlite3_exec(h, "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL", nullptr, nullptr,
                 nullptr);
    const auto t0 = reloj::now();
    // The purge's order: each table chosen through another's date before that table.
    ejecutaCrudo(h, "BEGIN");
    veintePasadas(h, QStringLiteral("MV_APLICACION"), QStringLiteral("A.ID"),
                  QStringLiteral("FROM MV_APLICACION A JOIN MV_ASIENTOS S ON S.CUENTA = A.CUENTA "
                                 "AND S.TC = A.TC AND S.SUCURSAL = A.SUCURSAL AND S.NUMERO = "
                                 "A.NUMERO AND S.LETRA = A.LETRA WHERE S.FECHA <= ")
                      + QLatin1String(kCorte));
    // The journal: its lines counted once, then ten passes of a tenth, then the rest.
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(h,
                       "SELECT count(FECHA) FROM MV_ASIENTOS WHERE FECHA <= "
                       "'2024-12-31T00:00:00'",
                       -1, &st, nullptr);
    const qint64 lineas = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : 0;
    sqlite3_finalize(st);
    const QByteArray decimo = QStringLiteral("DELETE FROM MV_ASIENTOS WHERE rowid IN (SELECT "
                                             "rowid FROM MV_ASIENTOS WHERE FECHA <= %1 LIMIT %2)")
                                  .arg(QLatin1String(kCorte))
                                  .arg(lineas / 10)
                                  .toUtf8();
    for (int i = 0; i < 10; ++i)
        ejecutaCrudo(h, decimo.constData());
    ejecutaCrudo(h, "DELETE FROM MV_ASIENTOS WHERE FECHA <= '2024-12-31T00:00:00'");
    // The stock's opening balance: the same grouping the purge reads, then the movements
    // before the cut-off that were there before it. A table whose every row goes is read
    // whole (NOT INDEXED): walking the date index to reach all of them is slower.
    sqlite3_prepare_v2(h, "SELECT max(ID) FROM V_MV_STOCK", -1, &st, nullptr);
    const qint64 ultimo = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : 0;
    sqlite3_finalize(st);
    ejecutaCrudo(
        h,
        "INSERT INTO V_MV_STOCK (TC, IDCOMPROBANTE, SECUENCIA, FECHA, IDARTICULO, DESCRIPCION, "
        "IDUNIDAD, CANTIDAD, ControladoPor, CANTIDADUD, IdDeposito, IdPosicion, NroSerie, "
        "NroLote) SELECT 'SI', '000100000001X', ROW_NUMBER() OVER (), '2024-12-31T00:00:00', "
        "IDARTICULO, DESCRIPCION, IDUNIDAD, SUM(CANTIDAD), 'Depuracion', SUM(CANTIDADUD), "
        "IdDeposito, IdPosicion, NroSerie, NroLote FROM V_MV_STOCK NOT INDEXED WHERE FECHA <= "
        "'2024-12-31T00:00:00' AND Anulado = 0 GROUP BY IDARTICULO, IDUNIDAD, IdDeposito, "
        "IdPosicion, NroSerie, NroLote, DESCRIPCION");
    ejecutaCrudo(h,
                 QStringLiteral("DELETE FROM V_MV_STOCK NOT INDEXED WHERE FECHA <= "
                                "'2024-12-31T00:00:00' AND ID <= %1")
                     .arg(ultimo)
                     .toUtf8());
    comprobantes(h, "V_MV_CPTE",
                 {QStringLiteral("V_MV_CPTEINSUMOS"), QStringLiteral("V_MV_CPTE_OBSERV"),
                  QStringLiteral("V_MV_CPTETAREAS"), QStringLiteral("V_MV_CPTEDOC")},
                 {QStringLiteral("TC"), QStringLiteral("IDCOMPROBANTE")});
    comprobantes(
        h, "C_MV_CPTE",
        {QStringLiteral("C_MV_CPTEINSUMOS"), QStringLiteral("C_MV_CPTE_OBSERV"),
         QStringLiteral("C_MV_CPTETAREAS")},
        {QStringLiteral("TC"), QStringLiteral("CUENTA"), QStringLiteral("IDCOMPROBANTE")});
    ejecutaCrudo(h, "COMMIT");
    const double s = std::chrono::duration<double>(reloj::now() - t0).count();
    sqlite3_close(h);
    return s;
}

void BM_Depuracion(benchmark::State &state)
{
    static bench::SinVentanas dialogos;
    platform::setDialogService(&dialogos);
    const int cuentas = int(state.range(0));
    double capa = 0, crudo = 0, pico = 0, picoCrudo = 0;
    for (auto _ : state) {
        state.PauseTiming();
        copia(cuentas);
        state.ResumeTiming();
        // Each side times itself; the peak is what its run adds to the resident memory.
        pico = std::max(pico, bench::peakMemoryOf([&] { capa += purgaCapa(); }));
        state.PauseTiming();
        copia(cuentas);
        picoCrudo = std::max(picoCrudo, bench::peakMemoryOf([&] { crudo += purgaCruda(); }));
        state.ResumeTiming();
    }
    ado::EmbeddedStore::dropDatabase(kCopia);
    state.counters["raw_s"] = crudo / double(state.iterations());
    state.counters["x_raw"] = capa / crudo;
    state.counters["peak_MB"] = bench::megabytes(pico);
    state.counters["raw_peak_MB"] = bench::megabytes(picoCrudo);
}

} // namespace

// Twenty journal lines an account: 100,000, 1,000,000 and 4,000,000 lines.
BENCHMARK(BM_Depuracion)->Apply(bench::atEverySize)->Iterations(2)->Unit(benchmark::kSecond);
