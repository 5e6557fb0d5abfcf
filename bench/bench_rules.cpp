// The account rules on the large company, each beside its raw counterpart run in the same
// loop (untimed by the framework), so "x_raw" compares the two under the same load; the aim
// is at most 2:
// - ValidaImputable / ValidaTitulo per call against one indexed look-up of the parent code
//   prepared and stepped in SQLite;
// - ArmarTreeVAutomatico against reading the same rows with SQLite and inserting them into
//   the same widget with updates suspended;
// - one account saved through EjecutaLote with its action row against the same statements
//   run raw in one transaction.
#include "LargeCompany.h"

#include "ado/Ado.h"
#include "ado/EmbeddedStore.h"
#include "ado/SqliteFunctions.h"
#include "data/DB_Dll.h"
#include "platform/Dialogs.h"
#include "rules/ArbolCuentas.h"
#include "rules/KXDLL.h"
#include "startup/KXStuffContable.h"
#include "startup/Sentencias.h"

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

// No box may wait for a user during a measurement: each is printed and answered at once.
class DialogosBench final : public platform::DialogService {
public:
    int msgBox(const QString &prompt, int, const QString &) override
    {
        std::fprintf(stderr, "box: %s\n", qPrintable(prompt));
        return platform::vbIgnore;
    }
    std::optional<QString> inputBox(const QString &, const QString &, const QString &) override
    {
        return std::nullopt;
    }
    int execModal(QDialog &, const QString &) override { return 0; }
};

double segundos(reloj::time_point desde)
{
    return std::chrono::duration<double>(reloj::now() - desde).count();
}

// The main connection of the data layer on the large company, as the program opens it.
void abreEmpresa()
{
    static DialogosBench dialogos;
    platform::setDialogService(&dialogos);
    const QString empresa = bench::largeCompany();
    data::DB_Dll &db = data::gDB();
    if (db.gConnString == ado::EmbeddedStore::connectionString(empresa))
        return;
    auto cn = std::make_unique<ado::Connection>();
    cn->Open(ado::EmbeddedStore::connectionString(empresa));
    db.setgCnn(std::move(cn));
    db.gConnString = ado::EmbeddedStore::connectionString(empresa);
    db.gEsAdmin = true;
    db.gUsuario = QStringLiteral("bench");
    startup::InvalidaCacheCfg();
}

sqlite3 *abreCrudo(bool escritura)
{
    if (!escritura)
        return bench::openRaw();
    sqlite3 *h = nullptr;
    const QByteArray file = ado::EmbeddedStore::fileOf(bench::largeCompany()).toUtf8();
    if (sqlite3_open_v2(file.constData(), &h, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK
        || !ado::registerSqlServerFunctions(h)) {
        sqlite3_close(h);
        throw std::runtime_error("cannot open " + file.toStdString());
    }
    sqlite3_busy_timeout(h, 5000);
    return h;
}

// Codes of the given length, spread over the chart.
std::vector<QString> codigos(sqlite3 *h, int largo, int cuantos)
{
    std::vector<QString> r;
    sqlite3_stmt *st = nullptr;
    const QByteArray sql = QStringLiteral("SELECT CODIGO FROM PLANOR WHERE LENGTH(CODIGO) = %1 "
                                          "ORDER BY CODIGO")
                               .arg(largo)
                               .toUtf8();
    sqlite3_prepare_v2(h, sql.constData(), -1, &st, nullptr);
    std::vector<QString> todos;
    while (sqlite3_step(st) == SQLITE_ROW)
        todos.push_back(
            QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0))));
    sqlite3_finalize(st);
    const size_t paso = std::max<size_t>(1, todos.size() / size_t(cuantos));
    for (size_t i = 0; i < todos.size() && r.size() < size_t(cuantos); i += paso)
        r.push_back(todos[i]);
    if (r.empty())
        throw std::runtime_error("no codes of that length");
    return r;
}

// One indexed look-up of a parent code, as a program using SQLite directly would do it.
bool buscaCrudo(sqlite3 *h, const QString &codigo)
{
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(h, "SELECT TITULO, DADA_DE_BAJA FROM PLANOR WHERE CODIGO = ?1", -1, &st,
                       nullptr);
    const QByteArray c = codigo.toUtf8();
    sqlite3_bind_text(st, 1, c.constData(), int(c.size()), SQLITE_TRANSIENT);
    bool titulo = false;
    if (sqlite3_step(st) == SQLITE_ROW)
        titulo = sqlite3_column_int(st, 0) != 0 && sqlite3_column_int(st, 1) == 0;
    sqlite3_finalize(st);
    return titulo;
}

template <typename Regla>
void comparaRegla(benchmark::State &state, int largo, int digitos, Regla regla)
{
    abreEmpresa();
    sqlite3 *h = abreCrudo(false);
    const std::vector<QString> muestra = codigos(h, largo, 1000);
    rules::KXDLL kx;
    double capa = 0, crudo = 0;
    size_t i = 0;
    long aceptadas = 0;
    for (auto _ : state) {
        const QString &codigo = muestra[i++ % muestra.size()];
        state.PauseTiming();
        auto t0 = reloj::now();
        benchmark::DoNotOptimize(buscaCrudo(h, codigo.left(codigo.size() - digitos)));
        crudo += segundos(t0);
        QString c = codigo, respuesta;
        state.ResumeTiming();
        t0 = reloj::now();
        aceptadas += regla(kx, c, respuesta) ? 1 : 0;
        capa += segundos(t0);
    }
    sqlite3_close(h);
    state.counters["accepted"] = double(aceptadas) / double(state.iterations());
    state.counters["x_raw"] = capa / crudo;
}

void BM_ValidaImputable(benchmark::State &state)
{
    abreEmpresa();
    rules::KXDLL kx;
    comparaRegla(state, kx.TD_SubCuenta, kx.D_SubCuenta,
                 [](rules::KXDLL &k, QString &c, QString &r) { return k.ValidaImputable(c, r); });
}

void BM_ValidaTitulo(benchmark::State &state)
{
    abreEmpresa();
    rules::KXDLL kx;
    comparaRegla(state, kx.TD_SubRubro, kx.D_SubRubro,
                 [](rules::KXDLL &k, QString &c, QString &r) { return k.ValidaTitulo(c, r); });
}

// The raw fill: the same rows read with SQLite, placed by key length, inserted one by one
// into the widget with its updates suspended.
int llenaCrudo(sqlite3 *h, QTreeWidget &arbol)
{
    arbol.setUpdatesEnabled(false);
    arbol.clear();
    auto *raiz = new QTreeWidgetItem(&arbol, QStringList{"Plan General de Cuentas"});
    raiz->setExpanded(true);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(h,
                       "SELECT CODIGO,DESCRIPCION FROM PLANOR WHERE DADA_DE_BAJA = 0 "
                       "ORDER BY CODIGO",
                       -1, &st, nullptr);
    std::vector<std::pair<int, QTreeWidgetItem *>> pila{{0, raiz}};
    int n = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        const QString codigo =
            QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        const auto *d = reinterpret_cast<const char *>(sqlite3_column_text(st, 1));
        while (pila.size() > 1 && pila.back().first >= codigo.size())
            pila.pop_back();
        auto *item = new QTreeWidgetItem(
            pila.back().second, QStringList{codigo + " - " + QString::fromUtf8(d ? d : "")});
        item->setData(0, Qt::UserRole + 1, QString(u'A' + codigo));
        pila.emplace_back(int(codigo.size()), item);
        ++n;
    }
    sqlite3_finalize(st);
    arbol.setUpdatesEnabled(true);
    return n;
}

void BM_ArmarTreeVAutomatico(benchmark::State &state)
{
    abreEmpresa();
    sqlite3 *h = abreCrudo(false);
    rules::KXDLL kx;
    QTreeWidget arbolCapa, arbolCrudo;
    double capa = 0, crudo = 0;
    int nodos = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto t0 = reloj::now();
        llenaCrudo(h, arbolCrudo);
        crudo += segundos(t0);
        state.ResumeTiming();
        t0 = reloj::now();
        arbolCapa.setUpdatesEnabled(false);
        kx.ArmarTreeVAutomatico(arbolCapa);
        arbolCapa.setUpdatesEnabled(true);
        capa += segundos(t0);
        nodos = rules::NodosArbol::de(arbolCapa).Count();
    }
    sqlite3_close(h);
    state.counters["nodes"] = nodos;
    state.counters["x_raw"] = capa / crudo;
}

void BM_EjecutaLote(benchmark::State &state)
{
    abreEmpresa();
    sqlite3 *h = abreCrudo(true);
    // The framework calls this more than once per run: the numbering goes on.
    static int n = 0;
    double capa = 0, crudo = 0;
    const QString ahora = QDateTime::currentDateTime().toString("yyyy-MM-ddTHH:mm:00");
    // Codes of this run only: earlier runs left theirs in the company.
    const QString corrida = QString::number(QDateTime::currentSecsSinceEpoch() % 100000);
    for (auto _ : state) {
        ++n;
        state.PauseTiming();
        const QString codigoCrudo =
            QStringLiteral("Y%1%2").arg(corrida).arg(n, 7, 10, QChar(u'0'));
        const QByteArray sql =
            QStringLiteral("BEGIN; INSERT INTO PLANOR (CODIGO,DESCRIPCION,TITULO,DADA_DE_BAJA) "
                           "VALUES ('%1','CUENTA NUEVA',0,0); INSERT INTO V_MV_CPTEACCIONES "
                           "(TC,IDCOMPROBANTE,IDCOMPLEMENTO,TIPO_ACCION,FECHAHORA,Usuario,PC,"
                           "SYSTEMUSER) VALUES (' CTA','%1',NULL,'A','%2','u','pc','sa'); "
                           "COMMIT;")
                .arg(codigoCrudo, ahora)
                .toUtf8();
        auto t0 = reloj::now();
        char *error = nullptr;
        if (sqlite3_exec(h, sql.constData(), nullptr, nullptr, &error) != SQLITE_OK) {
            std::fprintf(stderr, "raw save: %s\n", error ? error : "?");
            sqlite3_free(error);
            sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
        }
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
        startup::AccionComprobante accion{"CTA", codigo, "", true, false, "sa"};
        bool fallo = false, auditada = false;
        long nro = 0;
        startup::EjecutaLoteAuditado(sentencias, accion, fallo, nro, auditada);
        capa += segundos(t0);
        if (fallo || !auditada) {
            state.SkipWithError("save failed");
            break;
        }
    }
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

BENCHMARK(BM_ValidaImputable)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_ValidaTitulo)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_ArmarTreeVAutomatico)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_EjecutaLote)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
