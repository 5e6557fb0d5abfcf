// The steps of a T-SQL batch on the embedded engine (see SqliteBatch.h).

#include "ado/SqliteBatch.h"
#include "ado/SqliteFailures.h"

#include <QElapsedTimer>

#include <limits>
#include <optional>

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

// The TRY blocks the batch is in and the errors its CATCH blocks handle, innermost last. A
// jump (BREAK, CONTINUE) may leave a block without reaching its end: each entry holds the
// steps it covers, and one left behind is dropped when it is next looked at.
struct TryState {
    struct Handler {
        size_t begin, end, catchAt;
    };
    struct Caught {
        size_t begin, end;
        Error error;
    };
    std::vector<Handler> handlers;
    std::vector<Caught> caught;

    // The first step of the CATCH block that takes an error at step `at`, or nothing.
    std::optional<size_t> handlerFor(size_t at)
    {
        while (!handlers.empty() && (at < handlers.back().begin || at > handlers.back().end))
            handlers.pop_back();
        if (handlers.empty())
            return std::nullopt;
        const size_t to = handlers.back().catchAt;
        handlers.pop_back();
        return to;
    }

    // The error ERROR_NUMBER() reads at step `at` (null outside CATCH).
    const Error *caughtAt(size_t at)
    {
        while (!caught.empty() && (at < caught.back().begin || at > caught.back().end))
            caught.pop_back();
        return caught.empty() ? nullptr : &caught.back().error;
    }
};

// Errors no CATCH takes: SQL Server resolves names when it compiles a statement, so a missing
// table (208) or column (207) ends the batch, as a timeout does.
bool catchable(const Failure &f)
{
    if (f.errors.empty())
        return false;
    const Error &e = f.first();
    return e.Number != adErrTimeout && e.NativeError != 208 && e.NativeError != 207;
}

// THROW: the error its values give (SQL Server takes numbers from 50000 up), or again the
// one the CATCH block handles.
[[noreturn]] void raiseThrown(BatchHost &host, const BatchStep &step, const Error *caught)
{
    if (step.statements.isEmpty()) {
        if (!caught)
            throw Failure::of(adErrSyntax, 10704, "42000",
                              "To rethrow an error, a THROW statement must be used inside a "
                              "CATCH block.");
        Failure f;
        f.errors.push_back(*caught);
        throw f;
    }
    qint64 number = 0;
    QString message;
    host.eachRow(
        step.statements.at(0),
        [&](sqlite3_stmt *st) {
            number = sqlite3_column_int64(st, 0);
            message = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 1)),
                                        sqlite3_column_bytes(st, 1));
        },
        false);
    if (number < 50000 || number > std::numeric_limits<qint32>::max())
        throw Failure::of(adErrSyntax, 35100, "42000",
                          QStringLiteral("Error number %1 in the THROW statement is outside the "
                                         "valid range. Specify an error number in the valid "
                                         "range of 50000 to 2147483647.")
                              .arg(number));
    throw Failure::of(adErrSyntax, long(number), "42000", message);
}

// What a batch's steps share while it runs.
struct Run {
    BatchHost &host;
    const QString &text;
    std::shared_ptr<const Batch> batch;
    BatchValues &values;
    quint64 generation;
    QElapsedTimer clock;
    long total = -1;
    ResultSet *rows;
    TryState tries;
};

// Runs the steps from `at` to the batch's end (or its RETURN); an error leaves `at` at the
// step that failed.
void runSteps(Run &run, size_t &at)
{
    BatchHost &host = run.host;
    const QString &text = run.text;
    std::shared_ptr<const Batch> &batch = run.batch;
    BatchValues &values = run.values;
    quint64 &generation = run.generation;
    const QElapsedTimer &clock = run.clock;
    long &total = run.total;
    ResultSet *rows = run.rows;
    while (at < batch->steps.size()) {
        if (host.schemaGeneration() != generation) {
            // A table made or changed by an earlier step: what follows is translated again
            // with it, as SQL Server compiles a statement on a table made in the same batch.
            const Translation again = host.translateAgain(text);
            if (!again.ok())
                throw refusedText(again.errorNumber, again.error);
            if (!again.batch || again.batch->steps.size() != batch->steps.size())
                throw Failure::of(adErrSyntax, 102, "42000",
                                  "The batch reads differently after its own schema change.");
            batch = again.batch;
            generation = host.schemaGeneration();
        }
        const BatchStep &step = batch->steps[at];
        if (!run.tries.caught.empty())
            host.setCaught(run.tries.caughtAt(at));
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
        case BatchStep::TryBegin:
            run.tries.handlers.push_back({at, size_t(step.end), size_t(step.end) + 1});
            ++at;
            break;
        case BatchStep::TryEnd:
            if (!run.tries.handlers.empty() && run.tries.handlers.back().end == at)
                run.tries.handlers.pop_back();
            at = size_t(step.target);
            break;
        case BatchStep::CatchEnd:
            ++at;
            break;
        case BatchStep::Throw:
            raiseThrown(host, step, run.tries.caughtAt(at));
        }
        if (step.kind == BatchStep::Sql || step.kind == BatchStep::Assign
            || step.kind == BatchStep::AssignEach || step.kind == BatchStep::JumpUnless)
            host.setLastError(0);
    }
}

} // namespace

void runBatch(BatchHost &host, const QString &text, std::shared_ptr<const Batch> batch,
              long *affected, ResultSet *rows)
{
    BatchValues values(batch->variables.size());
    ValuesInUse inUse(host, &values);
    Run run{host, text, std::move(batch), values, host.schemaGeneration(), {}, -1, rows, {}};
    run.clock.start();
    size_t at = 0;
    for (;;) {
        try {
            runSteps(run, at);
            break;
        } catch (const Failure &f) {
            // An error in TRY: the statement that failed is undone by SQLite, and CATCH runs.
            const std::optional<size_t> to = run.tries.handlers.empty() || !catchable(f)
                ? std::nullopt
                : run.tries.handlerFor(at);
            if (!to)
                throw;
            const size_t catchEnd = size_t(run.batch->steps[*to - 1].target) - 1;
            run.tries.caught.push_back({*to, catchEnd, f.first()});
            host.setLastError(f.first().NativeError);
            at = *to;
        }
    }
    host.setCaught(nullptr);
    if (affected)
        *affected = run.total;
}

} // namespace ado::detail
