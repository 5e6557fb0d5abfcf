// The steps of a T-SQL batch on the embedded engine (see SqliteBatch.h).

#include "ado/SqliteBatch.h"

#include <QElapsedTimer>

#include <sqlite3.h>

namespace ado::detail {

BatchValues::~BatchValues()
{
    for (sqlite3_value *v : m_values)
        sqlite3_value_free(v);
}

void BatchValues::set(size_t k, sqlite3_value *v)
{
    sqlite3_value *copy =
        v && sqlite3_value_type(v) != SQLITE_NULL ? sqlite3_value_dup(v) : nullptr;
    if (v && sqlite3_value_type(v) != SQLITE_NULL && !copy)
        throw Failure::of(adErrProviderFailed, 701, "HY001",
                          "There is insufficient system memory to run this query.");
    sqlite3_value_free(m_values[k]);
    m_values[k] = copy;
}

namespace {

// The batch's values bound while it runs, and no longer once it ends.
class ValuesInUse {
public:
    ValuesInUse(BatchHost &host, const BatchValues *values) : m_host(host)
    {
        m_host.useValues(values);
    }
    ~ValuesInUse() { m_host.useValues(nullptr); }
    ValuesInUse(const ValuesInUse &) = delete;
    ValuesInUse &operator=(const ValuesInUse &) = delete;

private:
    BatchHost &m_host;
};

} // namespace

void runBatch(BatchHost &host, const QString &text, std::shared_ptr<const Batch> batch,
              long *affected, ResultSet *rows)
{
    BatchValues values(batch->variables.size());
    ValuesInUse inUse(host, &values);
    quint64 generation = host.schemaGeneration();
    QElapsedTimer clock;
    clock.start();
    long total = -1;
    size_t at = 0;
    while (at < batch->steps.size()) {
        if (host.schemaGeneration() != generation) {
            // A table made or changed by an earlier step: what follows is translated again
            // with it, as SQL Server compiles a statement on a table made in the same batch.
            const Translation again = host.translateAgain(text);
            if (!again.ok())
                throw Failure::of(adErrSyntax, again.errorNumber, "42000", again.error);
            if (!again.batch || again.batch->steps.size() != batch->steps.size())
                throw Failure::of(adErrSyntax, 102, "42000",
                                  "The batch reads differently after its own schema change.");
            batch = again.batch;
            generation = host.schemaGeneration();
        }
        const BatchStep &step = batch->steps[at];
        switch (step.kind) {
        case BatchStep::Sql:
            for (qsizetype k = 0; k < step.statements.size(); ++k) {
                const QList<ColumnType> types = step.resultTypes.value(k);
                host.runBatchStatement(step.statements.at(k), &types, total, rows);
            }
            ++at;
            break;
        case BatchStep::Assign:
            host.eachRow(
                step.statements.at(0),
                [&](sqlite3_stmt *st) {
                    for (size_t c = 0; c < step.variables.size(); ++c)
                        values.set(size_t(step.variables[c]), sqlite3_column_value(st, int(c)));
                },
                true);
            ++at;
            break;
        case BatchStep::AssignEach:
            // The row's columns first, then the values that read them and the variables.
            host.eachRow(
                step.statements.at(0),
                [&](sqlite3_stmt *st) {
                    for (size_t c = 0; c < step.rowVariables.size(); ++c)
                        values.set(size_t(step.rowVariables[c]), sqlite3_column_value(st, int(c)));
                    host.eachRow(
                        step.statements.at(1),
                        [&](sqlite3_stmt *each) {
                            for (size_t c = 0; c < step.variables.size(); ++c)
                                values.set(size_t(step.variables[c]),
                                           sqlite3_column_value(each, int(c)));
                        },
                        false);
                },
                true);
            ++at;
            break;
        case BatchStep::JumpUnless: {
            bool holds = false;
            host.eachRow(
                step.statements.at(0),
                [&](sqlite3_stmt *st) { holds = sqlite3_column_int(st, 0) == 1; }, false);
            at = holds ? at + 1 : size_t(step.target);
            break;
        }
        case BatchStep::Jump:
            if (size_t(step.target) <= at && host.commandTimeout() > 0
                && clock.elapsed() > host.commandTimeout() * 1000)
                throw Failure::of(adErrTimeout, 0, "HYT00", "Query timeout expired");
            at = size_t(step.target);
            break;
        case BatchStep::SelectInto:
            host.selectInto(step, total);
            ++at;
            break;
        case BatchStep::Return:
            at = batch->steps.size();
            break;
        case BatchStep::NewBatch:
            host.newScope();
            ++at;
            break;
        }
    }
    if (affected)
        *affected = total;
}

} // namespace ado::detail
