/*
 * Shared helpers for the report generators. Every statement passes through paraServidor before it
 * reaches the main connection. Corrida runs a generator's steps under the context's error handler
 * and keeps flags for its open transaction, progress window and busy indication, so termina,
 * abandona and the destructor only undo what is still open. avanza polls for Cancel and asks the
 * stop question. TramosPorTiempo reads PLANOR codes one stretch at a time, each sized from how
 * long the previous one took, and condicionTramo turns a stretch into a filter on any column.
 */
#include "report_tables/Comun.h"

#include "report_tables/Log.h"
#include "report_tables/ReportTables.h"

#include "data/DB_Dll.h"
#include "data/SqlText.h"
#include "platform/Dialogs.h"
#include "platform/Runtime.h"
#include "platform/Vb.h"
#include "suite/UtilGeneral.h"
#include "suite/VentanaProgreso.h"

#include <algorithm>

namespace report_tables {

namespace {

std::function<void(const QString &)> &alAvanzar()
{
    // The callback set by FijaAvance; it stays empty until then, so avanza checks it before
    // calling it.
    static std::function<void(const QString &)> f;
    return f;
}

// The statement as the server must see it: security synonyms, no marker, Oracle syntax
// on an Oracle connection.
QString paraServidor(const QString &sql)
{
    data::DB_Dll &db = data::gDB();
    return db.ORACLE_Dicc(db.SS_TSinonimos(sql));
}

} // namespace

void InstalaGeneradores()
{
    // A function-local static, so the pointer handed to the rules layer stays valid for the rest
    // of the program, and repeated calls install the same object.
    static Generadores generadores;
    rules::InstalaGeneradoresReportes(&generadores);
}

void FijaAvance(std::function<void(const QString &)> f)
{
    alAvanzar() = std::move(f);
}

long ejecuta(const QString &sql)
{
    long afectadas = 0;
    qCDebug(lcReportes).noquote() << sql;
    data::gDB().gCnn().Execute(paraServidor(sql), &afectadas);
    return afectadas;
}

ado::Recordset consulta(const QString &sql)
{
    // Forward-only and read-only, so the rows stream from the engine as they are read: a
    // report over the whole chart holds no list of every account.
    ado::Recordset rs;
    rs.Open(paraServidor(sql), data::gDB().gCnn(), ado::adOpenForwardOnly, ado::adLockReadOnly);
    // A statement that opens no rowset is raised as an error whose message carries the first 80
    // characters of the statement.
    if (rs.State() != ado::adStateOpen)
        throw platform::VbError(
            ado::adErrObjectClosed,
            QStringLiteral("La consulta no devolvió filas: %1").arg(sql.left(80)));
    return rs;
}

QString literal(const QString &valor)
{
    return data::quotedLiteral(valor);
}

QString fechaSql(const QString &fecha)
{
    return suite::utilGeneral().FechaSQL(fecha);
}

QString importeSql(double valor)
{
    return platform::NumberText(platform::RoundHalfEven(valor, 4));
}

QString importeSql(const platform::Currency &valor)
{
    return valor.toString();
}

bool esVerdadero(const std::optional<QVariant> &valor)
{
    // An argument that is absent, null or invalid counts as false.
    if (!valor || valor->isNull() || !valor->isValid())
        return false;
    switch (valor->typeId()) {
    case QMetaType::Bool:
        return valor->toBool();
    case QMetaType::QString: {
        const QString t = platform::Trim(valor->toString());
        // Text is trimmed and compared: "true" and "VERDADERO" count as true in any case, and so
        // does exactly "-1"; "1" counts as false.
        return t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0
            || t.compare(QLatin1String("Verdadero"), Qt::CaseInsensitive) == 0
            || t == QLatin1String("-1");
    }
    default:
        // The platform's True is -1.
        return valor->canConvert<double>() && valor->toDouble() == -1;
    }
}

void borraFilasUsuario(const QString &tabla, const QString &usuario)
{
    // Both sides are trimmed, so a user given as " abc " deletes the rows stored as "abc".
    ejecuta(QStringLiteral("DELETE FROM %1 WHERE RTRIM(LTRIM(USUARIO)) = ").arg(tabla)
            + literal(platform::Trim(usuario)));
}

Corrida::Corrida(const rules::ContextoReporte &ctx) : m_ctx(ctx) {}

Corrida::~Corrida()
{
    // A run never leaves its transaction open or its window shown.
    if (m_enTransaccion || m_progreso || m_espera)
        abandona();
}

bool Corrida::pasos(const std::vector<std::function<void()>> &steps)
{
    // Once the run is abandoned or stopped, nothing more runs. Each step is wrapped so that a
    // detiene inside one step skips the steps after it.
    if (!m_sigue || m_detenida)
        return false;
    std::vector<platform::Step> guardados;
    guardados.reserve(steps.size());
    for (const auto &s : steps)
        guardados.emplace_back([this, s] {
            if (!m_detenida)
                s();
        });
    // When the handler gives up, the transaction is rolled back and the window closed. A stop by
    // detiene still returns false but leaves sigue true, so the caller can still commit.
    if (!platform::RunSteps(guardados, m_ctx.manejador)) {
        qCInfo(lcReportes) << "run left by the error handler";
        abandona();
        return false;
    }
    return !m_detenida;
}

void Corrida::iniciaTransaccion()
{
    data::gDB().gCnn().BeginTrans();
    m_enTransaccion = true;
}

void Corrida::termina()
{
    if (m_enTransaccion) {
        data::gDB().gCnn().CommitTrans();
        m_enTransaccion = false;
    }
    muestraEspera(false);
    if (m_progreso) {
        suite::ventanaProgreso().CierraProgreso();
        m_progreso = false;
    }
}

void Corrida::abandona()
{
    m_sigue = false;
    if (m_enTransaccion) {
        // The flag is cleared before the rollback, so a rollback that fails is only logged, and
        // the destructor does not try it again.
        m_enTransaccion = false;
        try {
            data::gDB().gCnn().RollbackTrans();
        } catch (const platform::VbError &e) {
            qCWarning(lcReportes) << "rollback of a report run failed:" << e.Description;
        }
    }
    muestraEspera(false);
    if (m_progreso) {
        suite::ventanaProgreso().CierraProgreso();
        m_progreso = false;
    }
}

void Corrida::iniciaProgreso(const QString &titulo, bool conCancelar)
{
    m_titulo = titulo;
    m_conCancelar = conCancelar;
    suite::ventanaProgreso().IniciaProgreso(titulo, conCancelar);
    m_progreso = true;
}

bool Corrida::avanza(const QString &texto, const QString &detalle, const QString &pregunta,
                     const QString &textoTrasNo)
{
    suite::VentanaProgreso &v = suite::ventanaProgreso();
    if (alAvanzar())
        alAvanzar()(detalle);
    // The run keeps the thread: a press of Cancel is only seen when events run.
    platform::DoEvents();
    // A Cancel reported earlier by muestraLinea is picked up here and cleared; the update may also
    // set the flag when Cancel is pressed now.
    bool cancelado = m_cancelPendiente;
    m_cancelPendiente = false;
    v.ActualizaProgreso(cancelado, texto, detalle);
    if (!cancelado)
        return false;
    // The window is hidden while the question is asked. After a No, it is reopened with the title
    // and cancel option saved by iniciaProgreso, and a Cancel reported by that update is ignored.
    v.MuestraProgreso(false);
    if (platform::MsgBox(pregunta, platform::vbYesNo + platform::vbQuestion) == platform::vbYes)
        return true;
    v.CierraProgreso();
    v.IniciaProgreso(m_titulo, m_conCancelar);
    bool otra = false;
    v.ActualizaProgreso(otra, textoTrasNo, detalle);
    v.MuestraProgreso(true);
    return false;
}

void Corrida::muestraLinea(const QString &texto, const QString &detalle, const QString &linea)
{
    bool cancelado = false;
    suite::ventanaProgreso().ActualizaProgreso(cancelado, texto, detalle, linea);
    m_cancelPendiente = m_cancelPendiente || cancelado;
}

void Corrida::muestraEspera(bool activa)
{
    // Calling it again with the same state does nothing, so termina and abandona can call it
    // without checking first.
    if (activa == m_espera)
        return;
    suite::utilGeneral().MuestraEspera(activa);
    m_espera = activa;
}

namespace {

// The time a stretch's statement aims at, and the most accounts one may hold.
constexpr double kSegundosPorTramo = 0.1;
constexpr long kCuentasPorTramo = 25000;

long &topeDeTramo()
{
    // Zero means no cap; FijaCuentasPorTramo turns a negative maximum into 0.
    static long tope = 0;
    return tope;
}

} // namespace

void FijaCuentasPorTramo(int maximo)
{
    topeDeTramo() = std::max(0, maximo);
}

TramosPorTiempo::TramosPorTiempo(QString filtro) : m_filtro(std::move(filtro)) {}

std::optional<Tramo> TramosPorTiempo::siguiente()
{
    if (m_fin)
        return std::nullopt;
    long n = m_cuentas;
    if (topeDeTramo() > 0)
        n = std::min(n, topeDeTramo());
    // The stretch's codes and the one after them, where the next stretch starts.
    QStringList condiciones;
    if (!m_filtro.isEmpty())
        condiciones << m_filtro;
    if (!m_primero)
        condiciones << QStringLiteral("CODIGO >= ") + literal(m_desde);
    // One code past the stretch is asked for. If it comes back, it is where the next stretch
    // starts. For example, with n=1 the reads A and B give hasta=B, and the next call filters on
    // CODIGO >= B.
    ado::Recordset rs = consulta(QStringLiteral("SELECT TOP %1 CODIGO FROM PLANOR").arg(n + 1)
                                 + (condiciones.isEmpty() ? QString()
                                                          : QStringLiteral(" WHERE ")
                                            + condiciones.join(QStringLiteral(" AND ")))
                                 + QStringLiteral(" ORDER BY CODIGO"));
    QString primero, tras;
    long leidas = 0;
    for (; !rs.EOF_(); rs.MoveNext()) {
        const QString codigo = rs.Fields(0).Value().toString();
        if (leidas == 0)
            primero = codigo;
        if (++leidas > n) {
            tras = codigo;
            break;
        }
    }
    Tramo t;
    t.desde = m_primero ? QString() : m_desde;
    // When no row is read, primero falls back to the stretch's start, which is empty on the first
    // stretch.
    t.primero = leidas > 0 ? primero : m_desde;
    if (leidas > n) {
        t.hasta = tras;
        m_desde = tras;
    } else {
        // Fewer than n+1 codes means this is the last stretch: hasta stays empty, so the stretch
        // is open above.
        m_fin = true;
    }
    m_primero = false;
    // Records the size just used, so tomo scales the next stretch from it.
    m_ultimo = n;
    return t;
}

void TramosPorTiempo::tomo(double segundos)
{
    // At most twice the accounts of the last stretch: a stretch of quick accounts says
    // little of the next ones.
    long n = 2 * m_ultimo;
    if (segundos > 0)
        n = std::min(n, long(double(m_ultimo) * kSegundosPorTramo / segundos));
    m_cuentas = std::clamp(n, 1L, kCuentasPorTramo);
}

QString condicionTramo(const Tramo &t, const QString &columna)
{
    QString c;
    // An empty bound adds nothing. The lower bound is inclusive and the upper exclusive, so
    // consecutive stretches share no code.
    if (!t.desde.isEmpty())
        c += QStringLiteral(" AND %1 >= ").arg(columna) + literal(t.desde);
    if (!t.hasta.isEmpty())
        c += QStringLiteral(" AND %1 < ").arg(columna) + literal(t.hasta);
    return c;
}

} // namespace report_tables
