#pragma once

// The durable record of the changes still to repeat in the points of sale and the group.
//
// A window that changes a replicated row names the change in a ChangeSet (table,
// operation and the typed values of the table's key columns), records it in the
// transaction of the change itself and, once that has committed, calls replicate(). Until
// every target has a change (or has refused it, which is told once) its record stays in the
// company database, so a crash, a full disk or an unreachable target between the commit and
// the replication leaves the change to the next save or the next start instead of losing
// it.
//
//   replication::ChangeSet changes;
//   changes.add(QStringLiteral("@ADMIN_PLANOR"), replication::ReplicaGraba, {codigo});
//   startup::BatchOptions options;
//   options.inTransaction = [&] { changes.record(); };
//   if (startup::EjecutaLote(lote, options).committed())
//       changes.replicate();
//
// Nothing of a change is SQL: the record keeps each key value itself, typed and with its
// column's name, written and read with bound values; the replay binds them again, and
// refuses (logs, and keeps for inspection) a stored row that is not such a change.

#include "ModGruposEmp.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace replication {

class TargetList;

// The company table that keeps the record.
QString TablaPendientes();

// Creates the record table when the company lacks it (a company made before the table
// existed); checked once per connection. True when the table is there.
bool AseguraTablaPendientes();

// One key value of a change: its column and the value itself.
struct KeyValue {
    enum Kind { None, Text, Number };
    Kind kind = None; // None: the slot is not used
    QString column;
    QString value; // the text, or the number as digits

    // The value as a statement binds it: a text, or the number exactly.
    QVariant bound() const;
};

// One change as the replication takes it: the table, the operation and the values of the
// table's key columns in order (ObtieneCamposClave).
struct Change {
    QString table;
    long operation = 0;
    std::array<KeyValue, 6> keys;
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

// A value in SQL form as an older build wrote it (one quoted text or one number) as a typed
// value; nothing for anything else.
std::optional<KeyValue> ValorDeLiteral(const QString &sql);
// The value as a literal written here (for reading a change's rows, and for tests).
QString LiteralDe(const KeyValue &v);

// The stored row as a change, or nothing with the reason when it is not a well-formed one
// (an unknown operation, a condition, a value that is not one literal, a column that is not
// the table's key, no key at all).
std::optional<Change> LeeCambioGuardado(const FilaPendiente &fila, QString &motivo);
// The row that records the change (the inverse of LeeCambioGuardado).
FilaPendiente FilaDeCambio(const Change &cambio);

// The changes of one save, in the order they are to be repeated.
class ChangeSet {
public:
    // A change of `table`: `keys` are the values of its key columns in order, a QString for
    // a text column and an integer for a number; an invalid QVariant leaves that column out.
    void add(const QString &table, long operation, const QVariantList &keys);
    bool isEmpty() const { return m_changes.empty(); }
    const std::vector<Change> &changes() const { return m_changes; }

    // Writes the record of the changes on the company connection, with bound values; run
    // inside the change's own transaction. A change no copy takes now (no active point of
    // sale takes its table, nor the group) is left out; the targets read to tell are the ones
    // replicate() goes to. Nothing when the company has no record table and cannot be given
    // one (AseguraTablaPendientes() makes it before the transaction): replicate() then
    // repeats the changes directly, as nothing records them.
    void record();

    // Runs `write` (statements or recordset writes on the company connection, which may add
    // changes here) and the record of the changes in one transaction of the company
    // connection. What `write` raises is raised again after the rollback.
    void writeWith(const std::function<void()> &write);

    // After the commit: repeats every recorded change, these among them, in order, in one
    // run of the replication (ReplicationRun.h).
    void replicate();

private:
    std::vector<Change> m_changes;
    bool m_recorded = false;
    std::shared_ptr<TargetList> m_targets; // as record() read them
};

// Repeats the recorded changes in the order they were made, removing each one that every
// target has or refused (a refusal is told once, never replayed); one that some target has
// not been reached for stays, with the targets that have it, for the next run, and one the
// replication refuses before any target, or taken by no copy, stays too, logged. A target that
// fails is not tried again in the same run, and the user leaving the error dialog ends the run.
// Nothing is raised. A call made while a run is under way (a save during the run's pending window
// events) returns at once: the run takes its records.
void ReplicaPendientes();

} // namespace replication
