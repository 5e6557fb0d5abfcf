// One GRABAR of a new postable account in the main window on the large company (50 000
// accounts): the checks of every box, the account row with its default cost-centre row,
// its access rows and its audit row in one transaction, the replication of the row to two
// points of sale and the company group, and the panel's reset. The raw side runs the same
// statements with SQLite, one transaction per database. Each iteration saves a new code,
// whose rows are removed (untimed) before the next. "x_raw" is the ratio of the totals;
// the aim is at most 2. "peak_MB" / "raw_peak_MB": what one save adds to the resident
// memory at its peak.
#include "LargeCompany.h"
#include "SinVentanas.h"

#include "accounts/FrmPLANOR.h"
#include "ado/Ado.h"
#include "ado/EmbeddedStore.h"
#include "ado/SqliteFunctions.h"
#include "data/DB_Dll.h"
#include "db/DemoCompany.h"
#include "replication/ModGruposEmp.h"
#include "startup/KXStuffContable.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace {

using reloj = std::chrono::steady_clock;

const QString kEmpresa = QStringLiteral("BENCH_GRABAR");
const QStringList kDestinos = {QStringLiteral("BENCH_GRABAR_PV1"),
                               QStringLiteral("BENCH_GRABAR_PV2"),
                               QStringLiteral("BENCH_GRABAR_GRUPO")};
constexpr int kCuentas = 50000;

double segundos(reloj::time_point desde)
{
    return std::chrono::duration<double>(reloj::now() - desde).count();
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
    sqlite3_exec(h, "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL", nullptr, nullptr,
                 nullptr);
    return h;
}

void exec(sqlite3 *h, const QString &sql)
{
    char *error = nullptr;
    if (sqlite3_exec(h, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "raw: %s\n", error ? error : "?");
        sqlite3_free(error);
    }
}

// A copy of the large company with two points of sale and a group of its own, and access
// rows on its first-level codes.
void creaBases()
{
    for (const QString &b : QStringList{kEmpresa} + kDestinos)
        ado::EmbeddedStore::dropDatabase(b);
    ado::EmbeddedStore::copyDatabase(bench::largeCompany(kCuentas), kEmpresa);
    for (const QString &b : kDestinos)
        ado::EmbeddedStore::createDatabase(b, db::schemaScripts("pos") + db::demoScripts("pos"));
    sqlite3 *h = abreCrudo(kEmpresa);
    const QString servidor = ado::EmbeddedStore::serverName();
    for (int i = 1; i <= 2; ++i)
        exec(h, QStringLiteral("INSERT INTO V_TA_TPV (CODIGO,DESCRIPCION,Server,DBName,Usuario,"
                               "PassWord,INTERNET,BAJA,OL_ExceptoArticulos,OL_ExceptoPrecios,"
                               "OL_ExceptoCuentas,OL_ExceptoTablas,CONECTADO) VALUES "
                               "('   %1','PV %1','%2','BENCH_GRABAR_PV%1','demo','',0,0,0,0,0,0,0)")
                    .arg(i)
                    .arg(servidor));
    const QList<std::pair<const char *, const char *>> ajustes = {
        {"GRP_Deshabilitado", "0"}, {"GRP_Server", "EMBEBIDO"}, {"GRP_Base", "BENCH_GRABAR_GRUPO"},
        {"GRP_User", "demo"},       {"GRP_Password", ""},       {"GRP_Tipos", "111"},
        {"GRP_CHECKS", "111"},      {"USADATOSADIC", "NO"},     {"USACCOSTO", "SI"}};
    for (const auto &[clave, valor] : ajustes) {
        exec(h, QStringLiteral("DELETE FROM TA_CONFIGURACION WHERE CLAVE = '%1'").arg(clave));
        exec(h, QStringLiteral("INSERT INTO TA_CONFIGURACION (CLAVE,VALOR,Grupo,PoliticaNegocio) "
                               "VALUES ('%1','%2','GRUPOEMPRESA',0)")
                    .arg(clave, valor));
    }
    exec(h, "DELETE FROM TA_CONFIGURACION WHERE CLAVE = 'GRP_Tablas'");
    exec(h, "INSERT INTO TA_CONFIGURACION (CLAVE,VALOR,ValorAux,Grupo,PoliticaNegocio) VALUES "
            "('GRP_Tablas','','|PLANOR|PLANORADIC|','GRUPOEMPRESA',0)");
    exec(h, "INSERT INTO PLANOR_USUARIOS (GRUPOUSER,CUENTA) SELECT u.GRUPO, p.CODIGO FROM "
            "(SELECT DISTINCT GRUPO FROM TA_USUARIOS WHERE GRUPO <> '') u, "
            "(SELECT CODIGO FROM PLANOR WHERE LENGTH(CODIGO) = 1) p");
    sqlite3_close(h);
}

// Titles of the level above "cuenta" (six characters), each with a free code under it.
std::vector<QString> codigosNuevos(sqlite3 *h, size_t cuantos)
{
    std::vector<QString> out;
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(h,
                       "SELECT p.CODIGO FROM PLANOR p WHERE p.TITULO = 1 AND LENGTH(p.CODIGO) = 6 "
                       "AND p.DADA_DE_BAJA = 0 AND NOT EXISTS (SELECT 1 FROM PLANOR q WHERE "
                       "q.CODIGO = p.CODIGO || '99') ORDER BY p.CODIGO",
                       -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW && out.size() < cuantos)
        out.push_back(
            QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)))
            + QStringLiteral("99"));
    sqlite3_finalize(st);
    return out;
}

QStringList gruposDe(sqlite3 *h, const QString &codigo)
{
    QStringList prefijos;
    for (int i = 1; i < codigo.size(); ++i)
        prefijos << "'" + codigo.left(i) + "'";
    sqlite3_stmt *st = nullptr;
    const QByteArray sql = ("SELECT GRUPOUSER FROM PLANOR_USUARIOS WHERE CUENTA IN ("
                            + prefijos.join(',') + ") GROUP BY GRUPOUSER")
                               .toUtf8();
    sqlite3_prepare_v2(h, sql.constData(), -1, &st, nullptr);
    QStringList g;
    while (sqlite3_step(st) == SQLITE_ROW)
        g << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return g;
}

QString filaPlanor(const QString &codigo)
{
    return "INSERT INTO PLANOR (DESCRIPCION,CODIGO,CODIGOOPCIONAL,CuentaPrincipal,"
           "CodTarjeta_ConcAuto,TITULO,AJUSTE,INDICE,BLOQUEO,dv,BIENES,DADA_DE_BAJA,"
           "LIBRO_IVA_COMPRAS,LIBRO_IVA_VENTAS,PideVencimiento,MedioDePago,TipoVista,UsaCCostos,"
           "CajayBanco,Moneda) VALUES ('CUENTA NUEVA','"
        + codigo + "','','','',0,0,0,0,0,0,0,0,0,0,NULL,'',1,0,'   0')";
}

// The raw program: the same statements, one transaction per database.
void grabaCrudo(sqlite3 *empresa, const std::vector<sqlite3 *> &destinos, const QString &codigo,
                const QStringList &grupos)
{
    QString lote = "BEGIN; " + filaPlanor(codigo)
        + "; INSERT INTO PLANORCCOSTO (CODIGO,CCOSTO,PORCENTAJE) VALUES ('" + codigo
        + "','   1',0);";
    for (const QString &g : grupos)
        lote += " INSERT INTO PLANOR_USUARIOS (GRUPOUSER,CUENTA) VALUES ('" + g + "','" + codigo
            + "');";
    lote += " INSERT INTO V_MV_CPTEACCIONES (TC,IDCOMPROBANTE,IDCOMPLEMENTO,TIPO_ACCION,FECHAHORA,"
            "Usuario,PC,SYSTEMUSER) VALUES ('    ','',0,'A','2026-01-01T10:00:00','u','pc','"
        + codigo + "'); COMMIT;";
    exec(empresa, lote);
    for (sqlite3 *d : destinos)
        exec(d, "BEGIN; " + filaPlanor(codigo) + "; COMMIT;");
}

void borra(sqlite3 *empresa, const std::vector<sqlite3 *> &destinos, const QString &codigo)
{
    const QString c = "'" + codigo + "'";
    exec(empresa, "DELETE FROM PLANOR WHERE CODIGO = " + c
                      + "; DELETE FROM PLANORCCOSTO WHERE CODIGO = " + c
                      + "; DELETE FROM PLANOR_USUARIOS WHERE CUENTA = " + c);
    for (sqlite3 *d : destinos)
        exec(d, "DELETE FROM PLANOR WHERE CODIGO = " + c);
}

void BM_GrabarCuentaNueva(benchmark::State &state)
{
    bench::SinVentanas cajas;
    platform::setDialogService(&cajas);
    bench::dataFolder();
    creaBases();
    data::resetInstances();
    replication::CierraDestinos();
    startup::InvalidaCacheCfg();
    data::DB_Dll &db = data::gDB();
    db.gServidor = ado::EmbeddedStore::serverName();
    db.gDBName = kEmpresa;
    db.gUsuario = QStringLiteral("demo");
    db.OpenServerADODB(false, 3, QString(), false, false);
    if (!db.gOpenFlag) {
        state.SkipWithError("company not opened");
        return;
    }
    sqlite3 *empresa = abreCrudo(kEmpresa);
    std::vector<sqlite3 *> destinos;
    for (const QString &b : kDestinos)
        destinos.push_back(abreCrudo(b));
    const std::vector<QString> codigos = codigosNuevos(empresa, 200);
    double capa = 0, crudo = 0, pico = 0, picoCrudo = 0;
    long grabadas = 0;
    {
        accounts::FrmPLANOR w;
        w.Form_Load();
        // The panel as the user leaves it before GRABAR: a new code, a name, cost centres.
        const auto preparaPanel = [&](const QString &codigo) {
            w.TxtCodigo->setText(codigo);
            w.TxtCodigo_LostFocus();
            w.txt(0)->setText(QStringLiteral("CUENTA NUEVA"));
            w.chkCCostos->setChecked(true);
        };
        const auto graba = [&] {
            QString palabra = QStringLiteral("GRABAR");
            w.UtilVex1_Click(palabra);
        };
        // A first save opens every target; it is not measured.
        preparaPanel(codigos.back());
        graba();
        borra(empresa, destinos, codigos.back());
        size_t i = 0;
        for (auto _ : state) {
            const QString &codigo = codigos[i++ % (codigos.size() - 1)];
            state.PauseTiming();
            const QStringList grupos = gruposDe(empresa, codigo);
            auto t0 = reloj::now();
            grabaCrudo(empresa, destinos, codigo, grupos);
            crudo += segundos(t0);
            borra(empresa, destinos, codigo);
            preparaPanel(codigo);
            state.ResumeTiming();
            t0 = reloj::now();
            graba();
            capa += segundos(t0);
            state.PauseTiming();
            grabadas += w.lHayError ? 0 : 1;
            borra(empresa, destinos, codigo);
            state.ResumeTiming();
        }
        const QString &codigo = codigos.front();
        preparaPanel(codigo);
        pico = bench::peakMemoryOf(graba);
        borra(empresa, destinos, codigo);
        const QStringList grupos = gruposDe(empresa, codigo);
        picoCrudo = bench::peakMemoryOf([&] { grabaCrudo(empresa, destinos, codigo, grupos); });
        borra(empresa, destinos, codigo);
    }
    sqlite3_close(empresa);
    for (sqlite3 *h : destinos)
        sqlite3_close(h);
    replication::CierraDestinos();
    data::resetInstances();
    for (const QString &b : QStringList{kEmpresa} + kDestinos)
        ado::EmbeddedStore::dropDatabase(b);
    platform::setDialogService(nullptr);
    if (cajas.shown > 0)
        state.SkipWithError("a box was shown during the saves");
    state.counters["saved"] = double(grabadas);
    state.counters["x_raw"] = capa / crudo;
    state.counters["ms"] = capa * 1000 / double(std::max<long>(1, state.iterations()));
    state.counters["raw_ms"] = crudo * 1000 / double(std::max<long>(1, state.iterations()));
    state.counters["peak_MB"] = bench::megabytes(pico);
    state.counters["raw_peak_MB"] = bench::megabytes(picoCrudo);
}

} // namespace

BENCHMARK(BM_GrabarCuentaNueva)->Unit(benchmark::kMillisecond)->Iterations(60);
