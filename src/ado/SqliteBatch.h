#pragma once

// The embedded engine's runner of T-SQL batches (Translation::batch): the steps in order,
// IF and WHILE as jumps, the variables' values bound to the statements that read them.
// Not for use outside src/ado.

#include "ado/AdoInternal.h"
#include "ado/SqliteTranslator.h"

#include <functional>

struct sqlite3_stmt;
struct sqlite3_value;

namespace ado::detail {

// The variables' values while a batch runs, read by the engine when it binds @__v<n>.
class BatchValues {
public:
    explicit BatchValues(size_t count) : m_values(count, nullptr) {}
    ~BatchValues();
    BatchValues(const BatchValues &) = delete;
    BatchValues &operator=(const BatchValues &) = delete;
    // The variable's value (null while it is NULL).
    sqlite3_value *value(size_t k) const { return k < m_values.size() ? m_values[k] : nullptr; }
    // Takes a copy of `v`.
    void set(size_t k, sqlite3_value *v);

private:
    std::vector<sqlite3_value *> m_values;
};

// What the runner asks of the engine.
class BatchHost {
public:
    virtual ~BatchHost() = default;
    // Runs one statement as the engine runs any other (rows into `rows` when it returns
    // rows, changed rows added to `affected`).
    virtual void runBatchStatement(const QString &sql, const QList<ColumnType> *types,
                                   long &affected, ResultSet *rows) = 0;
    // Runs a query, handing each row to `row`; `counted` sets @@ROWCOUNT to the rows read.
    virtual void eachRow(const QString &sql, const std::function<void(sqlite3_stmt *)> &row,
                         bool counted) = 0;
    // A new table from the query's columns, filled with its rows (SELECT … INTO).
    virtual void selectInto(const BatchStep &step, long &affected) = 0;
    // A GO: SCOPE_IDENTITY() starts again.
    virtual void newScope() = 0;
    // The values bound to @__v<n> from now on (null: none).
    virtual void useValues(const BatchValues *values) = 0;
    // Changes whenever a schema change makes translations stale.
    virtual quint64 schemaGeneration() const = 0;
    // The text translated again with the schema as it is now.
    virtual Translation translateAgain(const QString &text) = 0;
    // Seconds a batch may run (0: no limit).
    virtual long commandTimeout() const = 0;
    // The error a CATCH block handles, read by ERROR_NUMBER() and ERROR_MESSAGE() (null: none),
    // and @@ERROR, the last statement's error number.
    virtual void setCaught(const Error *error) = 0;
    virtual void setLastError(long number) = 0;
};

// Runs the batch `batch` of `text`.
void runBatch(BatchHost &host, const QString &text, std::shared_ptr<const Batch> batch,
              long *affected, ResultSet *rows);

} // namespace ado::detail
