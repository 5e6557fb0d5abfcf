// One GRABAR of a new postable account in the main window on the large company (5 000,
// 50 000 and 200 000 accounts): the checks of every box, the account row with its default
// cost-centre row, its access rows, its audit row and the record of the changes in one
// transaction, the replication of the row to two points of sale and the company group,
// and the panel's reset. The raw side (GrabacionCruda) does the same reads, checks and
// writes with statements prepared once. Each iteration saves a new code, whose rows are
// removed (untimed) before the next. "ms" leaves out the tree's fixed 100 ms wait
// ("tree_wait_ms", measured beside each save); "x_raw" is the ratio of the totals without
// it; the aim is at most 3. The raw side waits as long at the same point of its save (after
// the checks, before the transaction) whenever the panel's tree is shown, and that wait is
// taken off its total too: what follows a wait runs on cold processor caches on both sides.
// "x_raw_cpu" is the same ratio of the process's processor time,
// which the disk's waits leave out ("cpu_ms" / "raw_cpu_ms" per save, of which "sys_ms" /
// "raw_sys_ms" in the kernel; "faults" / "raw_faults" its page faults and "csw" / "raw_csw" its
// context switches). "peak_MB" / "raw_peak_MB": what one save adds to the
// resident memory at its peak. Under callgrind, the warm saves of each side are the calls of
// savedByLayer and GrabacionCruda::graba (e.g. --toggle-collect='*savedByLayer*'
// --toggle-collect='*GrabacionCruda::graba*'): their inclusive cost over their calls is the
// instructions of one save.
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
#include <QThread>

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace {

using reloj = std::chrono::steady_clock;

const QString kEmpresa = QStringLiteral("BENCH_GRABAR");
const QStringList kDestinos = {QStringLiteral("BENCH_GRABAR_PV1"),
                               QStringLiteral("BENCH_GRABAR_PV2"),
                               QStringLiteral("BENCH_GRABAR_GRUPO")};

double segundos(reloj::time_point desde)
{
    return std::chrono::duration<double>(reloj::now() - desde).count();
}

sqlite3 *abreCrudo(const QString &base)
{
    sqlite3 *h = bench::openRawFile(base);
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
void creaBases(int cuentas)
{
    for (const QString &b : QStringList{kEmpresa} + kDestinos)
        ado::EmbeddedStore::dropDatabase(b);
    ado::EmbeddedStore::copyDatabase(bench::largeCompany(cuentas), kEmpresa);
    for (const QString &b : kDestinos)
        ado::EmbeddedStore::createDatabase(b, db::schemaScripts("pos") + db::demoScripts("pos"));
    sqlite3 *h = abreCrudo(kEmpresa);
    const QString servidor = ado::EmbeddedStore::serverName();
    for (int i = 1; i <= 2; ++i)
        exec(h,
             QStringLiteral("INSERT INTO V_TA_TPV (CODIGO,DESCRIPCION,Server,DBName,Usuario,"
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
        exec(h,
             QStringLiteral("INSERT INTO TA_CONFIGURACION (CLAVE,VALOR,Grupo,PoliticaNegocio) "
                            "VALUES ('%1','%2','GRUPOEMPRESA',0)")
                 .arg(clave, valor));
    }
    exec(h, "DELETE FROM TA_CONFIGURACION WHERE CLAVE = 'GRP_Tablas'");
    exec(h,
         "INSERT INTO TA_CONFIGURACION (CLAVE,VALOR,ValorAux,Grupo,PoliticaNegocio) VALUES "
         "('GRP_Tablas','','|PLANOR|PLANORADIC|','GRUPOEMPRESA',0)");
    exec(h,
         "INSERT INTO PLANOR_USUARIOS (GRUPOUSER,CUENTA) SELECT u.GRUPO, p.CODIGO FROM "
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
        out.push_back(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)))
                      + QStringLiteral("99"));
    sqlite3_finalize(st);
    return out;
}

// One statement prepared once, bound and stepped for each save.
class Sentencia {
public:
    Sentencia(sqlite3 *h, const char *sql)
    {
        if (sqlite3_prepare_v2(h, sql, -1, &m_st, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("raw: ") + sqlite3_errmsg(h) + " in " + sql);
    }
    ~Sentencia() { sqlite3_finalize(m_st); }
    Sentencia(const Sentencia &) = delete;
    Sentencia &operator=(const Sentencia &) = delete;

    Sentencia &texto(int i, const QByteArray &valor)
    {
        sqlite3_bind_text(m_st, i, valor.constData(), int(valor.size()), SQLITE_TRANSIENT);
        return *this;
    }
    // Steps to the end; the first column of each row goes to `columna` when given.
    int corre(QStringList *columna = nullptr)
    {
        int filas = 0;
        int rc = SQLITE_ROW;
        while ((rc = sqlite3_step(m_st)) == SQLITE_ROW) {
            ++filas;
            if (columna)
                *columna << QString::fromUtf8(
                    reinterpret_cast<const char *>(sqlite3_column_text(m_st, 0)));
            // Every column converted, as a program reading the row would.
            for (int i = 0; i < sqlite3_column_count(m_st); ++i)
                benchmark::DoNotOptimize(sqlite3_column_text(m_st, i));
        }
        if (rc != SQLITE_DONE)
            std::fprintf(stderr, "raw: %s\n", sqlite3_errmsg(sqlite3_db_handle(m_st)));
        sqlite3_reset(m_st);
        sqlite3_clear_bindings(m_st);
        return filas;
    }

private:
    sqlite3_stmt *m_st = nullptr;
};

const char *const kFilaPlanor =
    "INSERT INTO PLANOR (DESCRIPCION,CODIGO,CODIGOOPCIONAL,CuentaPrincipal,CodTarjeta_ConcAuto,"
    "TITULO,AJUSTE,INDICE,BLOQUEO,dv,BIENES,DADA_DE_BAJA,LIBRO_IVA_COMPRAS,LIBRO_IVA_VENTAS,"
    "PideVencimiento,MedioDePago,TipoVista,UsaCCostos,CajayBanco,Moneda) VALUES ('CUENTA NUEVA',"
    "?1,'','','',0,0,0,0,0,0,0,0,0,0,NULL,'',1,0,'   0')";

// The raw program: the same reads and checks as one save of a new postable account (its
// row, by its code and by its code without blanks, the parent title, deeper codes, whether
// the personnel file exists, the view range and its view, the settings that name the
// view-type titles, the cost-centre rows, the access groups of its prefixes), the same rows
// in one transaction (the account, its cost centre, its access rows, the audit row, the
// record of the change for the other databases: the account's row, the one table they
// take), then the copy of the row to each target, the removal of the record, and the
// settings and the parent titles the cleared panel reads again. Every statement is prepared
// once.
class GrabacionCruda {
public:
    GrabacionCruda(sqlite3 *empresa, const std::vector<sqlite3 *> &destinos)
        : m_fila(empresa, "SELECT * FROM PLANOR WHERE CODIGO = ?1"),
          m_sinBlancos(empresa,
                       "SELECT * FROM PLANOR WHERE CODIGO < '!' AND LTRIM(RTRIM(CODIGO)) "
                       "COLLATE SSCI = ?1 LIMIT 1"),
          m_padre(empresa, "SELECT DADA_DE_BAJA, TITULO FROM PLANOR WHERE CODIGO = ?1"),
          m_legajos(empresa,
                    "SELECT name, type FROM pragma_table_list('P_MA_LEGAJOS') WHERE "
                    "schema = 'main' AND type IN ('table','view')"),
          m_inferior(empresa,
                     "SELECT CODIGO FROM PLANOR WHERE CODIGO > ?1 ORDER BY CODIGO "
                     "LIMIT 1"),
          m_vista(empresa,
                  "SELECT Vista FROM TA_RANGOS_DATOS_ADIC WHERE ?1 BETWEEN "
                  "[CUENTA-DESDE] AND [CUENTA-HASTA]"),
          m_tipoVista(empresa,
                      "SELECT TipoVista FROM TA_VISTAS WHERE LTRIM(RTRIM(NOMBRE)) COLLATE SSCI "
                      "= ?1"),
          m_ajuste(empresa, "SELECT VALOR, ValorAux FROM TA_CONFIGURACION WHERE CLAVE = ?1"),
          m_ccosto(empresa, "SELECT CODIGO FROM PLANORCCOSTO WHERE CODIGO = ?1"),
          m_grupos(empresa,
                   "SELECT GRUPOUSER FROM PLANOR_USUARIOS WHERE CUENTA IN "
                   "(?1,?2,?3,?4,?5,?6,?7) GROUP BY GRUPOUSER"),
          m_comienza(empresa, "BEGIN"), m_termina(empresa, "COMMIT"),
          m_cuenta(empresa, kFilaPlanor),
          m_centro(empresa,
                   "INSERT INTO PLANORCCOSTO (CODIGO,CCOSTO,PORCENTAJE) VALUES "
                   "(?1,'   1',0)"),
          m_acceso(empresa, "INSERT INTO PLANOR_USUARIOS (GRUPOUSER,CUENTA) VALUES (?1,?2)"),
          m_auditoria(empresa,
                      "INSERT INTO V_MV_CPTEACCIONES (TC,IDCOMPROBANTE,IDCOMPLEMENTO,"
                      "TIPO_ACCION,FECHAHORA,Usuario,PC,SYSTEMUSER) VALUES "
                      "('    ','',0,'A','2026-01-01T10:00:00','u','pc',?1)"),
          m_registro(empresa,
                     "INSERT INTO AUX_REPLICA_PENDIENTE (TABLA,OPERACION,VALOR1,"
                     "VALOR2,FECHAHORA) VALUES (?1,1,?2,?3,'2026-01-01T10:00:00')"),
          m_ajustes(empresa,
                    "SELECT CLAVE, VALOR, ValorAux FROM TA_CONFIGURACION WHERE CLAVE "
                    "IN ('GRP_Deshabilitado','GRP_Tablas','GRP_CHECKS','GRP_Tipos',"
                    "'GRP_Server','GRP_Base','GRP_User','GRP_Password')"),
          m_puntos(empresa,
                   "SELECT Codigo, Server, DBName FROM V_TA_TPV WHERE INTERNET = 0 "
                   "AND BAJA = 0 ORDER BY CODIGO"),
          m_borraRegistros(empresa, "DELETE FROM AUX_REPLICA_PENDIENTE"),
          m_ajustesPanel(empresa,
                         "SELECT CLAVE, VALOR, ValorAux FROM TA_CONFIGURACION WHERE CLAVE IN "
                         "('NOMBRE_INDICE1','NOMBRE_INDICE2','NOMBRE_INDICE3',"
                         "'NOMBRE_INDICE4','MONEDAVENTAS','USADATOSADIC',"
                         "'CUENTASALFANUMERICAS','DIGITOS_CAPITULO','DIGITOS_SUBCAPITULO',"
                         "'DIGITOS_RUBRO','DIGITOS_SUBRUBRO','DIGITOS_CUENTA',"
                         "'DIGITOS_SUBCUENTA')"),
          m_titulos(empresa,
                    "SELECT CODIGO,DESCRIPCION,TITULO FROM PLANOR WHERE DADA_DE_BAJA = 0 AND "
                    "(TIPOVISTA <> 'CL' AND TIPOVISTA <> 'PR' OR TIPOVISTA IS NULL) AND "
                    "TITULO = 1 ORDER BY CODIGO")
    {
        for (sqlite3 *d : destinos)
            m_copias.push_back(std::make_unique<Sentencia>(d, kFilaPlanor));
    }

    // The row read as leaving the code box reads it, before the save (untimed on both sides).
    void lee(const QString &codigo) { m_fila.texto(1, codigo.toUtf8()).corre(); }

    // Answers the seconds spent in the tree's wait, when `espera`.
    [[gnu::noinline]] double graba(const QString &codigo, bool espera)
    {
        const QByteArray c = codigo.toUtf8();
        const int n = int(c.size());
        QByteArray padre = c.left(6);
        m_fila.texto(1, c).corre();
        m_sinBlancos.texto(1, c).corre();
        m_padre.texto(1, padre).corre();
        m_legajos.corre();
        m_inferior.texto(1, c).corre();
        QStringList vista;
        m_vista.texto(1, c).corre(&vista);
        m_tipoVista.texto(1, vista.value(0).toUtf8()).corre();
        // No range names the code: its view type comes from the title prefixes.
        for (const char *clave : {"TituloClientes", "TituloProveedores", "TituloBancos",
                                  "TituloBancosDiferido", "TITULOPERSONAL"})
            m_ajuste.texto(1, clave).corre();
        m_ccosto.texto(1, c).corre();
        for (int i = 1; i < n && i <= 7; ++i)
            m_grupos.texto(i, c.left(i));
        QStringList grupos;
        m_grupos.corre(&grupos);
        double esperado = 0;
        if (espera) {
            const auto t0 = reloj::now();
            QThread::msleep(100);
            esperado = segundos(t0);
        }

        m_comienza.corre();
        m_cuenta.texto(1, c).corre();
        m_centro.texto(1, c).corre();
        for (const QString &g : grupos)
            m_acceso.texto(1, g.toUtf8()).texto(2, c).corre();
        m_auditoria.texto(1, c + ' ' + c).corre();
        const QByteArray clave = "'" + c + "'";
        m_registro.texto(1, "@ADMIN_PLANOR").texto(2, clave).corre();
        m_termina.corre();

        m_ajustes.corre();
        m_puntos.corre();
        m_fila.texto(1, c).corre();
        for (const auto &copia : m_copias)
            copia->texto(1, c).corre();
        m_borraRegistros.corre();
        m_ajustesPanel.corre();
        // The parent-title list, with its filter setting (customers and suppliers left out).
        m_ajuste.texto(1, "PlanCuentas_ClyPr").corre();
        m_titulos.corre();
        return esperado;
    }

private:
    Sentencia m_fila, m_sinBlancos, m_padre, m_legajos, m_inferior, m_vista, m_tipoVista, m_ajuste,
        m_ccosto, m_grupos;
    Sentencia m_comienza, m_termina, m_cuenta, m_centro, m_acceso, m_auditoria, m_registro;
    Sentencia m_ajustes, m_puntos, m_borraRegistros, m_ajustesPanel, m_titulos;
    std::vector<std::unique_ptr<Sentencia>> m_copias;
};

void borra(sqlite3 *empresa, const std::vector<sqlite3 *> &destinos, const QString &codigo)
{
    const QString c = "'" + codigo + "'";
    exec(empresa,
         "DELETE FROM PLANOR WHERE CODIGO = " + c + "; DELETE FROM PLANORCCOSTO WHERE CODIGO = "
             + c + "; DELETE FROM PLANOR_USUARIOS WHERE CUENTA = " + c);
    for (sqlite3 *d : destinos)
        exec(d, "DELETE FROM PLANOR WHERE CODIGO = " + c);
}

// One warm GRABAR of the panel: a function of its own, so that a profile can tell the
// measured saves from the first one, which opens every target.
[[gnu::noinline]] void savedByLayer(accounts::FrmPLANOR &w)
{
    QString palabra = QStringLiteral("GRABAR");
    w.UtilVex1_Click(palabra);
}

double cpuSegundos(std::clock_t desde)
{
    return double(std::clock() - desde) / CLOCKS_PER_SEC;
}

// The process's time in the kernel so far (file writes, syncs, locks): the part of the
// processor time a save spends outside its own instructions; with it, the page faults and
// the context switches, which the kernel's share is made of besides the calls themselves.
struct Nucleo {
    double segundos = 0;
    double fallos = 0;
    double cambios = 0;

    static Nucleo ahora()
    {
        rusage uso{};
        getrusage(RUSAGE_SELF, &uso);
        return {double(uso.ru_stime.tv_sec) + double(uso.ru_stime.tv_usec) / 1e6,
                double(uso.ru_minflt + uso.ru_majflt), double(uso.ru_nvcsw + uso.ru_nivcsw)};
    }
    Nucleo &operator+=(const Nucleo &o)
    {
        segundos += o.segundos;
        fallos += o.fallos;
        cambios += o.cambios;
        return *this;
    }
    Nucleo desde(const Nucleo &antes) const
    {
        return {segundos - antes.segundos, fallos - antes.fallos, cambios - antes.cambios};
    }
};

void BM_GrabarCuentaNueva(benchmark::State &state)
{
    bench::SinVentanas cajas;
    platform::setDialogService(&cajas);
    bench::dataFolder();
    creaBases(int(state.range(0)));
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
    sqlite3 *empresa = abreCrudo(kEmpresa);
    std::vector<sqlite3 *> destinos;
    for (const QString &b : kDestinos)
        destinos.push_back(abreCrudo(b));
    // The rows of a save are taken away through connections of their own, so each side
    // meets files another connection has just written, as other users leave them.
    sqlite3 *empresaLimpieza = abreCrudo(kEmpresa);
    std::vector<sqlite3 *> destinosLimpieza;
    for (const QString &b : kDestinos)
        destinosLimpieza.push_back(abreCrudo(b));
    const auto limpia = [&](const QString &codigo) {
        borra(empresaLimpieza, destinosLimpieza, codigo);
    };
    const std::vector<QString> codigos = codigosNuevos(empresa, 200);
    if (codigos.size() < 2) {
        state.SkipWithError("too few free codes");
        return;
    }
    double capa = 0, crudo = 0, pausa = 0, pausaCruda = 0, pico = 0, picoCrudo = 0, capaCpu = 0,
           crudoCpu = 0;
    Nucleo capaSistema, crudoSistema;
    std::optional<GrabacionCruda> cruda;
    cruda.emplace(empresa, destinos);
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
        limpia(codigos.back());
        size_t i = 0;
        for (auto _ : state) {
            const QString &codigo = codigos[i++ % (codigos.size() - 1)];
            state.PauseTiming();
            cruda->lee(codigo);
            auto t0 = reloj::now();
            std::clock_t c0 = std::clock();
            Nucleo s0 = Nucleo::ahora();
            pausaCruda += cruda->graba(codigo, w.lMostrarTreeview());
            crudoCpu += cpuSegundos(c0);
            crudoSistema += Nucleo::ahora().desde(s0);
            crudo += segundos(t0);
            limpia(codigo);
            preparaPanel(codigo);
            state.ResumeTiming();
            t0 = reloj::now();
            c0 = std::clock();
            s0 = Nucleo::ahora();
            savedByLayer(w);
            capaCpu += cpuSegundos(c0);
            capaSistema += Nucleo::ahora().desde(s0);
            capa += segundos(t0);
            state.PauseTiming();
            // The tree's fixed 100 ms wait is no work of the save: a wait of the same length,
            // timed the same way under the same load, is taken off.
            if (w.lMostrarTreeview()) {
                t0 = reloj::now();
                QThread::msleep(100);
                pausa += segundos(t0);
            }
            grabadas += w.lHayError() ? 0 : 1;
            limpia(codigo);
            state.ResumeTiming();
        }
        const QString &codigo = codigos.front();
        preparaPanel(codigo);
        pico = bench::peakMemoryOf([&] { savedByLayer(w); });
        limpia(codigo);
        picoCrudo = bench::peakMemoryOf([&] { cruda->graba(codigo, w.lMostrarTreeview()); });
        limpia(codigo);
    }
    cruda.reset();
    sqlite3_close(empresa);
    sqlite3_close(empresaLimpieza);
    for (sqlite3 *h : destinos)
        sqlite3_close(h);
    for (sqlite3 *h : destinosLimpieza)
        sqlite3_close(h);
    replication::CierraDestinos();
    data::resetInstances();
    for (const QString &b : QStringList{kEmpresa} + kDestinos)
        ado::EmbeddedStore::dropDatabase(b);
    platform::setDialogService(nullptr);
    if (cajas.shown > 0)
        state.SkipWithError("a box was shown during the saves");
    state.counters["saved"] = double(grabadas);
    const double veces = double(std::max<long>(1, state.iterations()));
    state.counters["x_raw"] = (capa - pausa) / (crudo - pausaCruda);
    state.counters["x_raw_cpu"] = capaCpu / crudoCpu;
    state.counters["ms"] = (capa - pausa) * 1000 / veces;
    state.counters["tree_wait_ms"] = pausa * 1000 / veces;
    state.counters["raw_ms"] = (crudo - pausaCruda) * 1000 / veces;
    state.counters["cpu_ms"] = capaCpu * 1000 / veces;
    state.counters["raw_cpu_ms"] = crudoCpu * 1000 / veces;
    state.counters["sys_ms"] = capaSistema.segundos * 1000 / veces;
    state.counters["raw_sys_ms"] = crudoSistema.segundos * 1000 / veces;
    state.counters["faults"] = capaSistema.fallos / veces;
    state.counters["raw_faults"] = crudoSistema.fallos / veces;
    state.counters["csw"] = capaSistema.cambios / veces;
    state.counters["raw_csw"] = crudoSistema.cambios / veces;
    state.counters["peak_MB"] = bench::megabytes(pico);
    state.counters["raw_peak_MB"] = bench::megabytes(picoCrudo);
}

} // namespace

BENCHMARK(BM_GrabarCuentaNueva)
    ->Apply(bench::atEverySize)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(60)
    ->Repetitions(3);
