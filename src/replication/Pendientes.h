#pragma once

// The durable record of the changes still to repeat in the points of sale and the group.
//
// A window that changes a replicated row names the change in a CambiosReplica, puts its
// statements in the transaction of the change itself and, once that has committed, calls
// Replica(). Until every target has a change its record stays in the company database, so
// a crash, a full disk or an unreachable target between the commit and the replication
// leaves the change to the next save or the next start instead of losing it.
//
//   replication::CambiosReplica cambios;
//   cambios.Agrega(QStringLiteral("@ADMIN_PLANOR"), replication::ReplicaGraba,
//                  data::quotedLiteral(codigo));
//
// The record keeps each key value itself, typed and with its column's name, never a piece
// of SQL: the replay writes every value as a literal again, and refuses (logs, and keeps for
// inspection) a stored row that is not such a change.
//   lote << cambios.Sentencias();
//   startup::EjecutaLote(lote, fallo, nro);
//   if (!fallo)
//       cambios.Replica();

#include "ModGruposEmp.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace replication {

// The company table that keeps the record.
QString TablaPendientes();

// Creates the record table when the company lacks it (a company made before the table
// existed); checked once per connection. True when the table is there.
bool AseguraTablaPendientes();

// One key value of a recorded change: its column and the value itself.
struct ValorClave {
    enum Tipo { Ninguno, Texto, Numero };
    Tipo tipo = Ninguno; // Ninguno: the slot is not used
    QString columna;
    QString valor; // the text, or the number as digits
};

// A recorded change as the replay takes it.
struct CambioGuardado {
    QString tabla;
    long operacion = 0;
    std::array<ValorClave, 6> claves;
};

// A row of the record as stored. `claves` is null in a row written before the values were
// kept typed: its values are then key values in SQL form, each one literal.
struct FilaPendiente {
    QString tabla;
    long operacion = 0;
    std::array<std::optional<QString>, 6> valores;
    std::optional<QString> condicion;
    std::optional<QString> claves;
};

// A value in SQL form as the program writes it (one quoted text or one number) as a typed
// value; nothing for anything else.
std::optional<ValorClave> ValorDeLiteral(const QString &sql);
// The value as the replication takes it: a literal written here.
QString LiteralDe(const ValorClave &v);

// The stored row as a change, or nothing with the reason when it is not a well-formed one
// (an unknown operation, a condition, a value that is not one literal, a column that is not
// the table's key, no key at all).
std::optional<CambioGuardado> LeeCambioGuardado(const FilaPendiente &fila, QString &motivo);
// The row that records the change (the inverse of LeeCambioGuardado).
FilaPendiente FilaDeCambio(const CambioGuardado &cambio);

// The changes of one save, in the order they are to be repeated.
class CambiosReplica {
public:
    // The arguments of ActualizaGEmpresas: key values in SQL form, each one literal written
    // by the program (data::quotedLiteral); a value of another form raises an error.
    void Agrega(const QString &Tabla, long Operacion, const QString &Valor1 = {},
                const QString &Valor2 = {}, const QString &Valor3 = {}, const QString &Valor4 = {},
                const QString &Valor5 = {}, const QString &Valor6 = {});
    bool Vacio() const { return m_cambios.empty(); }

    // The INSERTs of the record, for the change's own transaction. None when the company
    // has no record table and cannot be given one: Replica() then repeats the changes
    // directly, as nothing records them.
    QStringList Sentencias();

    // Runs `escritura` (statements or recordset writes on the company connection, which may
    // add changes here) and the record of the changes in one transaction of the company
    // connection. What `escritura` raises is raised again after the rollback.
    void EscribeCon(const std::function<void()> &escritura);

    // After the commit: repeats every recorded change, these among them, in order.
    void Replica();

private:
    std::vector<CambioGuardado> m_cambios;
    bool m_registrados = false;
};

// Repeats the recorded changes in the order they were made, removing each one that every
// target has; one that some target lacks stays, with the targets that have it, for the next
// run. A target that fails is not tried again in the same run, and the user leaving the
// error dialog ends the run. Nothing is raised. A call made while a run is under way (a
// save during the run's pending window events) returns at once: the run takes its records.
void ReplicaPendientes();

} // namespace replication
