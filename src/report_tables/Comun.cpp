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

namespace report_tables {

namespace {

std::function<void(const QString &)> &alAvanzar()
{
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
    if (!valor || valor->isNull() || !valor->isValid())
        return false;
    switch (valor->typeId()) {
    case QMetaType::Bool:
        return valor->toBool();
    case QMetaType::QString: {
        const QString t = platform::Trim(valor->toString());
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
    if (!m_sigue || m_detenida)
        return false;
    std::vector<platform::Step> guardados;
    guardados.reserve(steps.size());
    for (const auto &s : steps)
        guardados.emplace_back([this, s] {
            if (!m_detenida)
                s();
        });
    if (!platform::RunSteps(guardados, m_ctx.manejador)) {
        qCInfo(lcReportes) << "run left by the error handler; its rows are rolled back";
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
    // A stop the user confirmed leaves the previous report as it was rather than half of a
    // new one that would read as complete.
    if (m_detenida) {
        abandona();
        return;
    }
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
    bool cancelado = false;
    v.ActualizaProgreso(cancelado, texto, detalle);
    if (!cancelado)
        return false;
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

void Corrida::muestraEspera(bool activa)
{
    if (activa == m_espera)
        return;
    suite::utilGeneral().MuestraEspera(activa);
    m_espera = activa;
}

namespace {

// Codes a stretch holds: the stretches start at every `porTramo`-th code.
long porTramoDe(long cuantas, int maximo)
{
    return std::max<long>(1, (cuantas + maximo - 1) / std::max(1, maximo));
}

// The stretches that start at the given codes, in order.
std::vector<Tramo> tramosDesde(const QStringList &primeros)
{
    std::vector<Tramo> r;
    if (primeros.isEmpty()) {
        r.push_back(Tramo{});
        return r;
    }
    for (qsizetype k = 0; k < primeros.size(); ++k) {
        Tramo t;
        t.desde = k == 0 ? QString() : primeros.at(k);
        t.hasta = k + 1 < primeros.size() ? primeros.at(k + 1) : QString();
        t.primero = primeros.at(k);
        r.push_back(t);
    }
    return r;
}

} // namespace

std::vector<Tramo> tramos(const QStringList &codigos, int maximo)
{
    const long porTramo = porTramoDe(long(codigos.size()), maximo);
    QStringList primeros;
    for (qsizetype i = 0; i < codigos.size(); i += porTramo)
        primeros << codigos.at(i);
    return tramosDesde(primeros);
}

std::vector<Tramo> tramosDeConsulta(const QString &sql, int maximo,
                                    const std::function<bool(const QString &)> &incluye,
                                    std::optional<long> cuantas)
{
    const auto recorre = [&](const std::function<void(const QString &)> &cada) {
        ado::Recordset rs = consulta(sql);
        for (; !rs.EOF_(); rs.MoveNext()) {
            const QString codigo = rs.Fields(0).Value().toString();
            if (!incluye || incluye(codigo))
                cada(codigo);
        }
    };
    if (!cuantas) {
        long n = 0;
        recorre([&](const QString &) { ++n; });
        cuantas = n;
    }
    const long porTramo = porTramoDe(*cuantas, maximo);
    QStringList primeros;
    long i = 0;
    recorre([&](const QString &codigo) {
        if (i++ % porTramo == 0)
            primeros << codigo;
    });
    return tramosDesde(primeros);
}

QString condicionTramo(const Tramo &t, const QString &columna)
{
    QString c;
    if (!t.desde.isEmpty())
        c += QStringLiteral(" AND %1 >= ").arg(columna) + literal(t.desde);
    if (!t.hasta.isEmpty())
        c += QStringLiteral(" AND %1 < ").arg(columna) + literal(t.hasta);
    return c;
}

} // namespace report_tables
