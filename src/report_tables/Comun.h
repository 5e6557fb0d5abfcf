#pragma once

// What the three generators share: statements on the main connection, the run's
// transaction and error guard, the progress window with its stop question, and the
// division of a long run into stretches of accounts.

#include "rules/GeneradoresReportes.h"

#include "ado/Ado.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>
#include <vector>

namespace report_tables {

class Generadores final : public rules::GeneradoresReportes {
public:
    void Mayor(const rules::ContextoReporte &ctx, const QString &Ejercicio,
               const QString &Fecha_Desde, const QString &Fecha_Hasta, bool EsMayor,
               bool AgrupaCcostos, QStringList &gCcostos, const rules::OpcionesMayor &op) override;
    void SaldosMensuales(const rules::ContextoReporte &ctx, const QString &PeriodoDesde,
                         const QString &PeriodoHasta, bool Ajustado) override;
    void Subdiarios(const rules::ContextoReporte &ctx, QString &Fecha_Desde,
                    const QString &Fecha_Hasta, const QString &TipoSub,
                    const std::optional<QVariant> &EsArchivoLegal) override;

private:
    // The cost-centre ledger, written line by line inside the run's transaction.
    void MayorCentrosDeCosto(const rules::ContextoReporte &ctx, const QString &Ejercicio,
                             const QString &Fecha_Desde, const QString &Fecha_Hasta,
                             bool conCancelar, QStringList &gCcostos,
                             const rules::OpcionesMayor &op, class Corrida &corrida);
};

// Runs a statement (or several) on the main connection under the table-name rules.
// Raises on failure; returns the rows it changed.
long ejecuta(const QString &sql);
// Opens a query on the main connection under the table-name rules; raises on failure.
ado::Recordset consulta(const QString &sql);
// A text as a statement literal, its quotes doubled.
QString literal(const QString &valor);
// A date text as a statement literal (NULL when it is no date).
QString fechaSql(const QString &fecha);
// An amount as a bare number with a point, rounded to four decimals.
QString importeSql(double valor);
QString importeSql(const platform::Currency &valor);
// An optional argument that is given and holds the platform's True.
bool esVerdadero(const std::optional<QVariant> &valor);
// Deletes the user's rows of a work table (the name compared without surrounding blanks).
void borraFilasUsuario(const QString &tabla, const QString &usuario);

// One run of a generator: its steps under the class's error guard, its transaction (when
// it has one) and its progress window. A run that is left by the guard rolls its
// transaction back; what was written outside a transaction stays.
class Corrida {
public:
    explicit Corrida(const rules::ContextoReporte &ctx);
    ~Corrida();
    Corrida(const Corrida &) = delete;
    Corrida &operator=(const Corrida &) = delete;

    // Runs steps while the run goes on; false once the guard has left the run (or the
    // run was ended before).
    bool pasos(const std::vector<std::function<void()>> &steps);
    bool sigue() const { return m_sigue; }
    // Ends the run at once on a stop the user confirmed; later steps are not run and
    // `termina` commits what was written, so the rows already written stay.
    void detiene() { m_detenida = true; }
    bool detenida() const { return m_detenida; }

    void iniciaTransaccion();
    // Commits, closes the progress window and turns the busy indication off.
    void termina();
    // Rolls back and closes the window: the run leaves without the rows of its transaction.
    void abandona();

    // The progress window with its stop question.
    void iniciaProgreso(const QString &titulo, bool conCancelar);
    // Shows a step; when the user has pressed Cancel, asks `pregunta`. True when the user
    // confirmed the stop. After a No the window is opened again and shows `textoTrasNo`.
    bool avanza(const QString &texto, const QString &detalle, const QString &pregunta,
                const QString &textoTrasNo);
    // Shows a line in hand without asking: a press of Cancel it reports waits for the next
    // `avanza`.
    void muestraLinea(const QString &texto, const QString &detalle, const QString &linea);
    void muestraEspera(bool activa);

private:
    const rules::ContextoReporte &m_ctx;
    bool m_sigue = true;
    bool m_detenida = false;
    bool m_enTransaccion = false;
    bool m_progreso = false;
    bool m_cancelPendiente = false;
    bool m_espera = false;
    QString m_titulo;
    bool m_conCancelar = false;
};

// Consecutive stretches of the chart's codes: the first is open below and the last open
// above, so together they cover every code (and journal lines of codes the chart lacks).
struct Tramo {
    QString desde; // empty: open below
    QString hasta; // empty: open above (the next stretch starts here)
    QString primero;
};

// The stretches of a run, read from PLANOR in code order one at a time, each sized by the
// time the one before took: a statement covers as many accounts as a tenth of a second
// allows, so a press of Cancel is seen, and its question asked, that soon. The first
// stretch holds one account. No list of every account is held. The progress and the stop
// question come per stretch, not per account, for speed: the ledger of the year of the
// 5,000-account bench company took 36.6 s written one account per statement against 3.4 s
// so (raw program 2.6 s).
class TramosPorTiempo {
public:
    // `filtro`: a condition on PLANOR's columns ("" for every account).
    explicit TramosPorTiempo(QString filtro = QString());
    // The next stretch; none after the last.
    std::optional<Tramo> siguiente();
    // The seconds the work of the last stretch took.
    void tomo(double segundos);

private:
    QString m_filtro;
    QString m_desde;
    bool m_primero = true;
    bool m_fin = false;
    long m_cuentas = 1;
    long m_ultimo = 1;
};

// The stretch as a condition on a column: " AND col >= 'a' AND col < 'b'".
QString condicionTramo(const Tramo &t, const QString &columna);

} // namespace report_tables
