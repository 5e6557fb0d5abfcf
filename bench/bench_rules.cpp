// The account rules on the large companies, each beside a raw program doing the same work
// in the same loop (untimed by the framework), so "x_raw" compares the two under the same
// machine load:
// - ValidaImputable / ValidaTitulo per call against one indexed look-up of the parent code
//   with a statement prepared once, as a careful raw program keeps it, after the level
//   widths brought up to date as the rules bring them (read again when another connection
//   or the program itself has written); the codes cycle over every account of the level, so
//   no cache holds them all (goal 1.5x);
// - one account read by its code through a recordset, the code written into the text or
//   bound to a mark, against the same raw look-up ("us_layer" per call beside "us_raw");
// - ExisteNivelinferior on every code, and on codes ending in a letter, beside the same raw
//   look-up of the code after the same widths;
// - ArmarTreeVAutomatico (the root and the chart's first level; each other branch is read
//   when it is opened) against a raw lazy tree showing the same, its root's accounts read
//   with a statement prepared once (goal 1.3x, memory held 1.3x);
// - one account saved through RunAuditedBatch with its action row against the same
//   transaction run raw with the same syncing (goal 1.3x).
#include "ArbolCrudo.h"
#include "LargeCompany.h"

#include "ado/Ado.h"
#include "ado/EmbeddedStore.h"
#include "data/DB_Dll.h"
#include "platform/Dialogs.h"
#include "rules/ArbolCuentas.h"
#include "rules/KXDLL.h"
#include "startup/KXStuffContable.h"
#include "startup/Sentencias.h"

#include <QDateTime>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace {

using reloj = std::chrono::steady_clock;

double segundos(reloj::time_point desde)
{
    return std::chrono::duration<double>(reloj::now() - desde).count();
}

// The program's main connection on the large company; boxes answered at once.
void abreEmpresa(int cuentas)
{
    bench::openAsProgram(cuentas, platform::vbIgnore);
}

// Every code of the given length (0: of any), in the chart's order.
std::vector<QString> codigos(sqlite3 *h, int largo)
{
    sqlite3_stmt *st = nullptr;
    const QString filtro =
        largo > 0 ? QStringLiteral("WHERE LENGTH(CODIGO) = %1 ").arg(largo) : QString();
    const QByteArray sql =
        QStringLiteral("SELECT CODIGO FROM PLANOR %1ORDER BY CODIGO").arg(filtro).toUtf8();
    sqlite3_prepare_v2(h, sql.constData(), -1, &st, nullptr);
    std::vector<QString> todos;
    while (sqlite3_step(st) == SQLITE_ROW)
        todos.push_back(
            QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0))));
    sqlite3_finalize(st);
    if (todos.empty())
        throw std::runtime_error("no codes of that length");
    return todos;
}

// One indexed look-up of a parent code, as a program using SQLite directly would do it:
// the statement prepared once, bound and stepped on each call.
class BuscaCruda {
public:
    explicit BuscaCruda(sqlite3 *h)
    {
        sqlite3_prepare_v2(h, "SELECT DADA_DE_BAJA, TITULO FROM PLANOR WHERE CODIGO = ?1", -1,
                           &m_st, nullptr);
    }
    ~BuscaCruda() { sqlite3_finalize(m_st); }
    // Kept out of line so an instruction count can find the floor's share.
    [[gnu::noinline]] bool titulo(const QString &codigo)
    {
        const QByteArray c = codigo.trimmed().toUtf8();
        sqlite3_bind_text(m_st, 1, c.constData(), int(c.size()), SQLITE_TRANSIENT);
        bool r = false;
        if (sqlite3_step(m_st) == SQLITE_ROW)
            r = sqlite3_column_int(m_st, 1) != 0;
        sqlite3_reset(m_st);
        return r;
    }

private:
    sqlite3_stmt *m_st = nullptr;
};

// The level widths as a raw program that must follow another workstation's change keeps
// them: read with one statement, and read again whenever the file's data version or the
// program's own changes have moved since (both statements prepared once).
class NivelesCrudos {
public:
    explicit NivelesCrudos(sqlite3 *h) : m_h(h)
    {
        sqlite3_prepare_v2(h, "PRAGMA data_version", -1, &m_version, nullptr);
        sqlite3_prepare_v2(h,
                           "SELECT VALOR FROM TA_CONFIGURACION WHERE CLAVE IN "
                           "('DIGITOS_CAPITULO', 'DIGITOS_SUBCAPITULO', 'DIGITOS_RUBRO', "
                           "'DIGITOS_SUBRUBRO', 'DIGITOS_CUENTA', 'DIGITOS_SUBCUENTA')",
                           -1, &m_lee, nullptr);
    }
    ~NivelesCrudos()
    {
        sqlite3_finalize(m_version);
        sqlite3_finalize(m_lee);
    }
    // The sum of the widths, up to date.
    [[gnu::noinline]] int total()
    {
        sqlite3_int64 version = -1;
        if (sqlite3_step(m_version) == SQLITE_ROW)
            version = sqlite3_column_int64(m_version, 0);
        sqlite3_reset(m_version);
        const sqlite3_int64 propios = sqlite3_total_changes64(m_h);
        if (version != m_leidaVersion || propios != m_leidaPropios) {
            m_total = 0;
            while (sqlite3_step(m_lee) == SQLITE_ROW)
                m_total += sqlite3_column_int(m_lee, 0);
            sqlite3_reset(m_lee);
            m_leidaVersion = version;
            m_leidaPropios = propios;
        }
        return m_total;
    }

private:
    sqlite3 *m_h;
    sqlite3_stmt *m_version = nullptr;
    sqlite3_stmt *m_lee = nullptr;
    sqlite3_int64 m_leidaVersion = -2;
    sqlite3_int64 m_leidaPropios = -1;
    int m_total = 0;
};

// Each code of the given length (0: of any) in turn, the codes cycling: the layer's `llamada`
// on it, timed, beside the raw look-up of the code less its last `digitos`; "accepted" is the
// share of calls that answered true.
template <typename Llamada>
void comparaConBusquedaCruda(benchmark::State &state, int largo, int digitos, Llamada llamada)
{
    sqlite3 *h = bench::openRaw(int(state.range(0)));
    const std::vector<QString> muestra = codigos(h, largo);
    BuscaCruda cruda(h);
    NivelesCrudos niveles(h);
    double capa = 0, crudo = 0;
    size_t i = 0;
    long aceptadas = 0;
    for (auto _ : state) {
        const QString &codigo = muestra[i++ % muestra.size()];
        state.PauseTiming();
        auto t0 = reloj::now();
        benchmark::DoNotOptimize(niveles.total());
        benchmark::DoNotOptimize(cruda.titulo(codigo.left(codigo.size() - digitos)));
        crudo += segundos(t0);
        QString c = codigo;
        state.ResumeTiming();
        t0 = reloj::now();
        aceptadas += llamada(c) ? 1 : 0;
        capa += segundos(t0);
    }
    sqlite3_close(h);
    const double llamadas = double(state.iterations());
    state.counters["codes"] = double(muestra.size());
    state.counters["accepted"] = double(aceptadas) / llamadas;
    state.counters["x_raw"] = capa / crudo;
    state.counters["us_layer"] = capa / llamadas * 1e6;
    state.counters["us_raw"] = crudo / llamadas * 1e6;
}

template <typename Regla>
void comparaRegla(benchmark::State &state, int largo, int digitos, Regla regla)
{
    abreEmpresa(int(state.range(0)));
    rules::KXDLL kx;
    comparaConBusquedaCruda(state, largo, digitos, [&](QString &c) {
        QString respuesta;
        return regla(kx, c, respuesta);
    });
}

void BM_ValidaImputable(benchmark::State &state)
{
    abreEmpresa(int(state.range(0)));
    rules::KXDLL kx;
    comparaRegla(state, kx.TD_SubCuenta, kx.D_SubCuenta,
                 [](rules::KXDLL &k, QString &c, QString &r) { return k.ValidaImputable(c, r); });
}

void BM_ValidaTitulo(benchmark::State &state)
{
    abreEmpresa(int(state.range(0)));
    rules::KXDLL kx;
    comparaRegla(state, kx.TD_SubRubro, kx.D_SubRubro,
                 [](rules::KXDLL &k, QString &c, QString &r) { return k.ValidaTitulo(c, r); });
}

// Whether an account has deeper accounts, asked of every code (each save of a postable account
// asks it); with the second argument 1 the codes asked end in a letter, whose deeper codes
// no digit bounds.
void BM_ExisteNivelinferior(benchmark::State &state)
{
    abreEmpresa(int(state.range(0)));
    rules::KXDLL kx;
    const bool letra = state.range(1) == 1;
    comparaConBusquedaCruda(state, 0, 0, [&](QString &c) {
        QString codigo = letra ? c + QLatin1Char('B') : c;
        return kx.ExisteNivelinferior(codigo);
    });
}

void BM_ArmarTreeVAutomatico(benchmark::State &state)
{
    const int cuentas = int(state.range(0));
    abreEmpresa(cuentas);
    sqlite3 *h = bench::openRaw(cuentas);
    sqlite3_stmt *st = bench::preparaRamaCruda(h);
    rules::KXDLL kx;
    rules::AccountTreeModel arbolCapa;
    QTreeWidget arbolCrudo;
    const auto armaCapa = [&] { kx.ArmarTreeVAutomatico(arbolCapa); };
    double capa = 0, crudo = 0;
    int nodos = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto t0 = reloj::now();
        bench::primerNivelCrudo(st, arbolCrudo);
        crudo += segundos(t0);
        state.ResumeTiming();
        t0 = reloj::now();
        armaCapa();
        capa += segundos(t0);
        nodos = arbolCapa.Count();
    }
    // Memory at the peak of a build, each tree emptied first; what the finished tree holds
    // stays counted, as it is kept.
    arbolCapa.Clear();
    arbolCrudo.clear();
    const double picoCrudo = bench::peakMemoryOf([&] { bench::primerNivelCrudo(st, arbolCrudo); });
    arbolCrudo.clear();
    const double picoCapa = bench::peakMemoryOf(armaCapa);
    sqlite3_finalize(st);
    sqlite3_close(h);
    state.counters["nodes"] = nodos;
    state.counters["x_raw"] = capa / crudo;
    state.counters["peak_MB"] = bench::megabytes(picoCapa);
    state.counters["raw_peak_MB"] = bench::megabytes(picoCrudo);
    // A first level too small to raise the resident size on either side has no ratio.
    if (picoCrudo > 0)
        state.counters["mem_x_raw"] = picoCapa / picoCrudo;
}

// One account read by its code through a recordset of the layer, the code written into the
// text as a literal or bound to a mark.
void comparaBusqueda(benchmark::State &state, bool ligada)
{
    ado::Connection cn;
    cn.Open(ado::EmbeddedStore::connectionString(bench::largeCompany(int(state.range(0)))));
    const QString conMarca = QStringLiteral("SELECT DADA_DE_BAJA, TITULO FROM PLANOR WHERE "
                                            "CODIGO = ?");
    const QString conLiteral = QStringLiteral("SELECT DADA_DE_BAJA, TITULO FROM PLANOR WHERE "
                                              "CODIGO = '%1'");
    comparaConBusquedaCruda(state, 0, 0, [&](const QString &codigo) {
        ado::Recordset rs;
        if (ligada)
            rs.Open(conMarca, {codigo}, cn);
        else
            rs.Open(conLiteral.arg(QString(codigo).replace(u'\'', QLatin1String("''"))), cn);
        if (rs.EOF_())
            return false;
        benchmark::DoNotOptimize(rs.Fields(1).Value());
        return true;
    });
    cn.Close();
}

void BM_BuscaPorCodigoTexto(benchmark::State &state)
{
    comparaBusqueda(state, false);
}

void BM_BuscaPorCodigoLigada(benchmark::State &state)
{
    comparaBusqueda(state, true);
}

// A statement prepared once and run with its text values bound, stopping at a failure.
bool corre(sqlite3 *h, sqlite3_stmt *st, const std::vector<QByteArray> &valores = {})
{
    for (size_t k = 0; k < valores.size(); ++k)
        sqlite3_bind_text(st, int(k + 1), valores[k].constData(), int(valores[k].size()),
                          SQLITE_TRANSIENT);
    const int rc = sqlite3_step(st);
    sqlite3_reset(st);
    if (rc != SQLITE_DONE) {
        std::fprintf(stderr, "raw save: %s\n", sqlite3_errmsg(h));
        return false;
    }
    return true;
}

void BM_EjecutaLote(benchmark::State &state)
{
    const int cuentas = int(state.range(0));
    abreEmpresa(cuentas);
    sqlite3 *h = bench::openRaw(cuentas, true);
    // The same transaction as the save: the action row, then the account, one commit.
    sqlite3_stmt *begin = nullptr, *alta = nullptr, *commit = nullptr, *accion = nullptr;
    sqlite3_prepare_v2(h, "BEGIN", -1, &begin, nullptr);
    sqlite3_prepare_v2(h,
                       "INSERT INTO PLANOR (CODIGO,DESCRIPCION,TITULO,DADA_DE_BAJA) "
                       "VALUES (?1,'CUENTA NUEVA',0,0)",
                       -1, &alta, nullptr);
    sqlite3_prepare_v2(h, "COMMIT", -1, &commit, nullptr);
    sqlite3_prepare_v2(h,
                       "INSERT INTO V_MV_CPTEACCIONES (TC,IDCOMPROBANTE,IDCOMPLEMENTO,"
                       "TIPO_ACCION,FECHAHORA,Usuario,PC,SYSTEMUSER) "
                       "VALUES (' CTA',?1,NULL,'A',?2,'u','pc','sa')",
                       -1, &accion, nullptr);
    // The framework calls this more than once per run: the numbering goes on.
    static int n = 0;
    double capa = 0, crudo = 0;
    const QByteArray ahora = QDateTime::currentDateTime().toString("yyyy-MM-ddTHH:mm:00").toUtf8();
    // Codes of this run only: earlier runs left theirs in the company.
    const QString corrida = QString::number(QDateTime::currentSecsSinceEpoch() % 100000);
    for (auto _ : state) {
        ++n;
        state.PauseTiming();
        const QByteArray codigoCrudo =
            QStringLiteral("Y%1%2").arg(corrida).arg(n, 7, 10, QChar(u'0')).toUtf8();
        auto t0 = reloj::now();
        if (!(corre(h, begin) && corre(h, accion, {codigoCrudo, ahora})
              && corre(h, alta, {codigoCrudo}) && corre(h, commit)))
            sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
        crudo += segundos(t0);
        const QString codigo = QStringLiteral("Z%1%2").arg(corrida).arg(n, 7, 10, QChar(u'0'));
        state.ResumeTiming();

        t0 = reloj::now();
        QStringList sentencias{QString()};
        startup::AgregaCampo("CODIGO", codigo, "'", true);
        startup::AgregaCampo("DESCRIPCION", "CUENTA NUEVA", "'", false);
        startup::AgregaCampo("TITULO", 0, "@", false);
        startup::AgregaCampo("DADA_DE_BAJA", 0, "@", false);
        QString condicion;
        startup::ArmaSentencia(startup::gCamposValores, sentencias, "@Admin_PLANOR", false,
                               condicion);
        startup::AccionComprobante accionCapa{"CTA", codigo, "", true, false, "sa"};
        const bool grabada = startup::RunAuditedBatch(sentencias, accionCapa).committed();
        capa += segundos(t0);
        if (!grabada) {
            state.SkipWithError("save failed");
            break;
        }
    }
    for (sqlite3_stmt *st : {begin, alta, commit, accion})
        sqlite3_finalize(st);
    // The saved accounts go again, so the company stays the same for the next benchmarks.
    const QByteArray limpia =
        QStringLiteral("DELETE FROM PLANOR WHERE CODIGO LIKE 'Y%1%' OR CODIGO LIKE 'Z%1%'; "
                       "DELETE FROM V_MV_CPTEACCIONES WHERE IDCOMPROBANTE LIKE 'Y%1%' "
                       "OR IDCOMPROBANTE LIKE 'Z%1%';")
            .arg(corrida)
            .toUtf8();
    sqlite3_exec(h, limpia.constData(), nullptr, nullptr, nullptr);
    sqlite3_close(h);
    state.counters["x_raw"] = capa / crudo;
}

} // namespace

BENCHMARK(BM_ValidaImputable)
    ->Apply(bench::atEverySize)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(1.0);
BENCHMARK(BM_ValidaTitulo)->Apply(bench::atEverySize)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_ExisteNivelinferior)
    ->ArgsProduct({{5000, 50000, 200000}, {0, 1}})
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(1.0);
BENCHMARK(BM_ArmarTreeVAutomatico)
    ->Apply(bench::atEverySize)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
BENCHMARK(BM_BuscaPorCodigoTexto)
    ->Apply(bench::atEverySize)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(1.0);
BENCHMARK(BM_BuscaPorCodigoLigada)
    ->Apply(bench::atEverySize)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(1.0);
BENCHMARK(BM_EjecutaLote)->Apply(bench::atEverySize)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
