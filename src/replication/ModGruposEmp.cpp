// Replication of a master-row change to the points of sale and the company group: each
// change of a run read once from the company, then brought to each target that takes it
// through the statements RowSync builds, its failures told by the reporter.

#include "ModGruposEmp.h"

#include "Destinos.h"
#include "Log.h"
#include "Pendientes.h"
#include "ReplicationRun.h"
#include "Reporter.h"
#include "RowSync.h"

#include "ado/Ado.h"
#include "data/DB_Dll.h"
#include "platform/Dialogs.h"
#include "platform/Runtime.h"
#include "platform/Vb.h"

#include <QRegularExpression>

#include <optional>
#include <utility>
#include <vector>

namespace replication {

namespace {

// The target's link was lost during the change and it could not be reopened.
struct TargetLost {};

// A table token must name one table: letters, digits, "_" and "-" (a few code tables of
// the suite carry one), or such a name in brackets.
bool isTableName(const QString &table)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_\\-]+$"));
    static const QRegularExpression bracketed(QStringLiteral("^\\[[A-Za-z0-9_\\- ]+\\]$"));
    return plain.match(table).hasMatch() || bracketed.match(table).hasMatch();
}

// A target whose link was lost and could not be reopened ends its part of the change.
[[noreturn]] void lostDuring(const data::DB_Dll &target)
{
    qCWarning(lcReplication) << "target" << target.gDBName << "on" << target.gServidor
                             << "lost during the replication";
    throw TargetLost{};
}

void checkLink(data::DB_Dll &target)
{
    if (target.gOpenFlag && target.gCnn().State() == ado::adStateOpen)
        return;
    lostDuring(target);
}

} // namespace

// One change brought to the run's targets.
class ChangeReplica {
public:
    ChangeReplica(ReplicationRun &run, const Change &change, const QSet<QString> &done,
                  bool rowDeletedLater)
        : m_run(run), m_change(change), m_done(done), m_rowDeletedLater(rowDeletedLater)
    {
        m_table = platform::Replace(change.table, QStringLiteral("@ADMIN_"), QString());
        // The access rows are named by their window in the singular: they are the rows of
        // PLANOR_USUARIOS (each key value names its own column).
        if (m_table.compare(QLatin1String("PLANOR_USUARIO"), Qt::CaseInsensitive) == 0)
            m_table = QStringLiteral("PLANOR_USUARIOS");
    }

    ReplicationResult execute()
    {
        const CommittedChange committed(m_change);
        if (!prepare()) {
            m_result.refused = true;
            return m_result;
        }
        try {
            pointsOfSale();
            group();
        } catch (const ReplicationLeft &) {
            qCWarning(lcReplication) << "replication of" << m_table << "left by the user";
            m_result.left = true;
            if (!m_current.isEmpty())
                m_result.failed << m_current;
        }
        return m_result;
    }

private:
    bool writes() const
    {
        const long op = m_change.operation;
        return op == ReplicaGraba || op == ReplicaActualiza || op == ReplicaBorra;
    }

    // The table as statements name it and the rows the change names, by its key values.
    bool prepare()
    {
        if (!isTableName(m_table)) {
            qCWarning(lcReplication) << "replication refused: not a table name:" << m_table;
            return false;
        }
        m_sync.keys = ObtieneCamposClave(m_table);
        m_sync.name = NombreSql(m_table);
        // The marker makes a reading address the base table, never a security synonym.
        m_reading = QStringLiteral("SELECT * FROM ")
            + (EsIdentificadorSimple(m_table) ? QStringLiteral("@Admin_") + m_table : m_sync.name);
        const std::array<QString, 6> columns = ColumnasDeValores(m_change.table);
        for (size_t i = 0; i < m_change.keys.size(); ++i) {
            const KeyValue &k = m_change.keys[i];
            if (k.kind == KeyValue::None)
                continue;
            // The statements name the program's own key column of the slot.
            if (columns[i].isEmpty()) {
                qCWarning(lcReplication)
                    << "replication refused:" << m_table << "has no key column" << i + 1;
                return false;
            }
            BoundStatement &w = m_sync.where;
            w.text += (w.text.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND "))
                + columns[i] + QStringLiteral(" = ?");
            w.values << k.bound();
        }
        if (m_sync.where.text.isEmpty()) {
            qCWarning(lcReplication) << "replication refused: no key value for" << m_table;
            return false;
        }
        return true;
    }

    // Whether the target is tried now. A target that already has the change is passed over;
    // one that failed earlier in the run is passed over and counted as failed again.
    bool attempt(const QString &target)
    {
        m_result.taken = true;
        if (m_done.contains(target))
            return false;
        if (m_run.m_failed.contains(target)) {
            m_result.failed << target;
            return false;
        }
        m_current = target;
        return true;
    }

    // What came of the change on the current target: it has it; it was not reached (kept
    // for a later run); or it refused it or failed in a way the operator was told of, which
    // is told once and never replayed (a refusal comes back refused, a box at every save and
    // start, and would hold back the target's later changes).
    void record(bool ok)
    {
        if (ok)
            m_result.done << m_current;
        else if (std::exchange(m_waits, false))
            m_result.failed << m_current;
        else
            m_result.told << m_current;
        m_current.clear();
    }

    // The current target was not reached.
    void unreached()
    {
        m_waits = true;
        record(false);
    }

    void pointsOfSale()
    {
        const PointOfSaleTables tables = PointOfSaleTablesOf(m_table);
        if (tables == PointOfSaleTables::None)
            return;
        const std::vector<PointOfSale> *points = m_run.pointsOfSale();
        // Without the list no point of sale can be said to have the change.
        if (!points) {
            m_result.failed << QStringLiteral("PV");
            return;
        }
        for (const PointOfSale &p : *points) {
            if (!Takes(p, tables) || !attempt(p.targetName()))
                continue;
            data::DB_Dll *target = m_run.reach(p);
            if (!target) {
                unreached();
                continue;
            }
            m_who = p.shownName();
            try {
                record(replicateIn(*target, Switches::all()));
            } catch (const TargetLost &) {
                unreached();
                m_run.lost(p);
            }
        }
    }

    void group()
    {
        const AjustesGrupo *settings = m_run.groupSettings();
        if (!settings) {
            m_result.failed << QStringLiteral("GRUPO");
            return;
        }
        if (!TomaElGrupo(m_table, *settings) || !attempt(QStringLiteral("GRUPO")))
            return;
        const QString notice =
            QStringLiteral("No se pudo conectar a la base de datos del grupo de empresas ")
            + settings->base + QStringLiteral(" Server: ") + settings->servidor;
        data::DB_Dll *target = m_run.reachGroup(*settings, notice);
        if (!target) {
            unreached();
            return;
        }
        m_who = QStringLiteral("grupo de empresas ") + settings->base;
        try {
            record(replicateIn(*target, Switches::of(settings->tipos)));
        } catch (const TargetLost &) {
            unreached();
            m_run.unreachable(notice);
        }
    }

    // True when the target has the change afterwards (or the switches keep it away).
    bool replicateIn(data::DB_Dll &target, const Switches &allows)
    {
        if (!writes())
            return true;
        if (m_change.operation == ReplicaBorra)
            return !allows.deletes || execute(target, m_sync.remove());
        std::vector<ColumnaDestino> columns;
        if (!runStep([&] { columns = ColumnasDestino(target, m_table); })) {
            checkLink(target);
            return false;
        }
        if (columns.empty()) {
            checkLink(target);
            // A copy whose database lacks the table is told once per change, naming the
            // target and its database, and is not tried again: the error handler's box of the
            // reading named neither, and its Retry only met the same missing table.
            if (target.TablaEnEsquema(m_table) == data::DB_Dll::EstadoTabla::Falta) {
                TellMissingTable(target, m_table, m_who);
                return false;
            }
            // Not known to be missing: reading it tells the user why.
            if (readTarget(target))
                qCWarning(lcReplication) << "no columns of" << m_table << "on" << target.gDBName;
            return false;
        }
        const RowSync *sync = source();
        if (!sync)
            throw ReplicationLeft{};
        if (sync->source().empty()) {
            qCInfo(lcReplication) << "no source row of" << m_table << "for"
                                  << m_sync.where.withValues();
            return !allows.inserts || m_rowDeletedLater || noSourceRow(target);
        }
        if (const auto key = sync->sourceKey(columns))
            return byKey(target, columns, *sync, *key, allows);
        return withoutKey(target, columns, *sync, allows);
    }

    // Each source row is found on the target by its full key, so every row of a multi-row
    // change (the cost-centre lines of an account) arrives.
    bool byKey(data::DB_Dll &target, const std::vector<ColumnaDestino> &columns,
               const RowSync &sync, const std::vector<int> &key, const Switches &allows)
    {
        std::optional<KeyedRows> current;
        for (size_t r = 0; r < sync.source().size(); ++r) {
            platform::DoEvents();
            if (allows.inserts) {
                // The insert itself tests that the key is absent: one statement for a new row.
                const std::optional<BoundStatement> insert = sync.insertIfMissing(columns, r, key);
                if (!insert) {
                    qCWarning(lcReplication)
                        << m_table << "has no column to insert on" << target.gDBName;
                    return false;
                }
                long inserted = 0;
                if (!execute(target, *insert, &inserted))
                    return false;
                if (inserted > 0)
                    continue;
            }
            if (!allows.updates)
                continue;
            if (!current) {
                std::optional<Rows> rows = readTarget(target);
                if (!rows || !(current = sync.byKey(std::move(*rows))))
                    return false;
            }
            const std::optional<size_t> there = sync.find(*current, r, key);
            if (!there)
                continue;
            if (const auto update = sync.update(r, *current, *there))
                if (!execute(target, *update))
                    return false;
        }
        return true;
    }

    // A table whose key is not on both sides: the change's own condition names the rows; a
    // target without them takes every source row, one with them is updated from the first.
    bool withoutKey(data::DB_Dll &target, const std::vector<ColumnaDestino> &columns,
                    const RowSync &sync, const Switches &allows)
    {
        const std::optional<Rows> rows = readTarget(target);
        if (!rows)
            return false;
        if (rows->empty()) {
            if (!allows.inserts)
                return true;
            for (size_t r = 0; r < sync.source().size(); ++r) {
                platform::DoEvents();
                if (!execute(target, sync.insert(columns, r)))
                    return false;
            }
        } else if (allows.updates) {
            if (const auto update = sync.updateFirst(*rows))
                return execute(target, *update);
        }
        return true;
    }

    // A change whose row the company no longer has: a target that has the rows is left as it
    // is (the update finds nothing to write); one without them is told the insert's message,
    // as the insert of no values it would get is refused there (never sent half-built).
    bool noSourceRow(data::DB_Dll &target)
    {
        const std::optional<Rows> rows = readTarget(target);
        if (!rows)
            return false;
        if (!rows->empty())
            return true;
        const BoundStatement insert{
            QStringLiteral("INSERT INTO ") + m_sync.name, {}, BoundStatement::Insert};
        TellRefused(target, insert,
                    platform::VbError(ado::adErrSyntax,
                                      QStringLiteral("No existe la fila de ") + m_table
                                          + QStringLiteral(" que se debía copiar:")
                                          + m_sync.where.withValues(),
                                      ReplicationRoutineLabel()));
        return false;
    }

    // The rows the change names, read with its key values bound.
    std::optional<Rows> read(data::DB_Dll &db)
    {
        std::optional<Rows> rows;
        runStep([&] {
            ado::Recordset rs;
            db.AbrirRecordset(m_reading + m_sync.where.text, m_sync.where.values, rs, nullptr,
                              ado::adOpenForwardOnly, ado::adLockReadOnly);
            if (rs.State() == ado::adStateOpen)
                rows = Rows::read(rs);
            db.CierraRecordset(rs);
        });
        return rows;
    }

    std::optional<Rows> readTarget(data::DB_Dll &target)
    {
        std::optional<Rows> rows = read(target);
        if (!rows) {
            checkLink(target);
            qCWarning(lcReplication)
                << "target rows of" << m_table << "could not be read on" << target.gDBName;
        }
        return rows;
    }

    // The source rows, read once per change from the company database.
    const RowSync *source()
    {
        if (m_source)
            return &*m_source;
        std::optional<Rows> rows;
        // Refused before any target is written.
        if (runStep([&] {
                rows = read(data::gDB());
                if (rows)
                    rows->checkFinite();
            })
            && rows) {
            m_source.emplace(m_sync, std::move(*rows));
            return &*m_source;
        }
        qCWarning(lcReplication) << "source rows of" << m_table << "could not be read";
        return nullptr;
    }

    // Runs a statement on the target; a refusal is told and written to AUX_ERR.
    bool execute(data::DB_Dll &target, const BoundStatement &s, long *affected = nullptr)
    {
        std::optional<data::DB_Dll::StatementResult> result;
        runStep([&] { result = target.execute(s.text, s.values); });
        if (result && result->ok()) {
            if (affected)
                *affected = result->recordsAffected;
            return true;
        }
        // A target that went away refused nothing: it is told as one not reached. So is one
        // whose link was lost again after every reopen (a statement timed out on the server).
        checkLink(target);
        const std::optional<platform::VbError> failure = result ? result->failure : std::nullopt;
        if (failure && failure->kind() == platform::VbError::Kind::LinkLost)
            lostDuring(target);
        // A full disk refuses every change until room is made, and a lock another program
        // holds until it lets go: the change waits for a later run, told but not dropped.
        if (failure
            && (failure->Number == ado::adErrTimeout
                || (!failure->Provider.empty()
                    && failure->Provider.front().NativeError == ado::nativeDiskFull)))
            m_waits = true;
        TellRefused(target, s, failure);
        return false;
    }

    ReplicationRun &m_run;
    const Change &m_change;
    const QSet<QString> &m_done;
    const bool m_rowDeletedLater;
    QString m_table;
    SyncTable m_sync;
    QString m_reading; // "SELECT * FROM " and the table as a reading names it
    std::optional<RowSync> m_source;
    ReplicationResult m_result;
    QString m_current;    // the target being written
    QString m_who;        // the same as the operator's messages name it
    bool m_waits = false; // the current target's failure keeps the change for a later run
};

ReplicationResult ReplicationRun::replicate(const Change &change, const QSet<QString> &done,
                                            bool rowDeletedLater)
{
    ReplicationResult result = ChangeReplica(*this, change, done, rowDeletedLater).execute();
    for (const QString &t : std::as_const(result.failed))
        m_failed.insert(t);
    return result;
}

} // namespace replication
