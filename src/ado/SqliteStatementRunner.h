#pragma once

// The embedded engine's statements: prepared (or taken from where they were kept), values
// bound, stepped, their rows read. A statement of one's own is four lines:
//
//     Stmt s;
//     runner.prepare(s, sql);
//     runner.bind(s, 1, value, declType);
//     while (runner.step(s)) … readCell(s.get(), c) …
//
// Not for use outside src/ado.

#include "ado/SqliteStatementCache.h"

#include <QVarLengthArray>

#include <optional>
#include <utility>

struct sqlite3_stmt;

namespace ado::detail {

class SqliteConnection;
class SqliteRowStream;

QString quoteName(const QString &name);

// A statement handle. When done with, it goes back where it was kept (the cache under its
// text, or its shape's slot); any other is finalized.
class Stmt {
public:
    Stmt() = default;
    ~Stmt() { release(); }
    Stmt(const Stmt &) = delete;
    Stmt &operator=(const Stmt &) = delete;
    Stmt(Stmt &&o) noexcept
        : m_s(o.m_s), m_cache(o.m_cache), m_madeUnder(o.m_madeUnder), m_sql(std::move(o.m_sql)),
          m_slot(std::move(o.m_slot)), m_checked(o.m_checked)
    {
        o.m_s = nullptr;
        o.m_cache = nullptr;
    }
    sqlite3_stmt **out() { return &m_s; }
    sqlite3_stmt *get() const { return m_s; }
    void reset(sqlite3_stmt *s = nullptr)
    {
        release();
        m_s = s;
    }
    bool isKept() const { return m_cache != nullptr || m_slot; }
    // The statement goes back to `cache` under `sql` when done with, unless what the cache
    // holds has changed meanwhile; `checked`: it was prepared as a caller's (see
    // PreparedStatements).
    void keepAs(SqliteStatementCache *cache, const QByteArray &sql, bool checked = false)
    {
        m_cache = cache;
        m_madeUnder = cache->version();
        m_sql = sql;
        m_checked = checked;
    }
    // The statement goes back to its slot when done with (kept alive meanwhile, should its
    // shape be forgotten).
    void keepIn(SlotPtr slot) { m_slot = std::move(slot); }
    bool inSlot() const { return m_slot != nullptr; }

private:
    void release();

    sqlite3_stmt *m_s = nullptr;
    SqliteStatementCache *m_cache = nullptr;
    quint64 m_madeUnder = 0;
    QByteArray m_sql;
    SlotPtr m_slot;
    bool m_checked = false;
};

// The values bound to one statement's parameters 1, 2, … in order: texts, made into UTF-8
// on the stack when short, and integers.
class StatementArgs {
public:
    void addText(QStringView text);
    void addInteger(qint64 value) { m_args.push_back({-1, 0, value}); }
    void clear()
    {
        m_args.clear();
        m_bytes.clear();
    }
    qsizetype size() const { return m_args.size(); }
    void bindTo(sqlite3_stmt *st) const;

private:
    struct Arg {
        qsizetype at; // where the text's bytes start; -1 for an integer
        int size;
        qint64 integer;
    };
    QVarLengthArray<Arg, 8> m_args;
    QVarLengthArray<char, 256> m_bytes;
};

// One value of the statement's current row; its text stays SQLite's until the next step.
Cell readCell(sqlite3_stmt *s, int col);

// Converts a value the caller set into what a column of `declType` stores; raises SQL
// Server's conversion and overflow errors as the server would on that write.
void bindValue(sqlite3_stmt *s, int idx, const QVariant &v, const QString &declType,
               const tsql::SessionOptions &session);

class SqliteStatementRunner {
public:
    SqliteStatementRunner(SqliteConnection &connection, SqliteStatementCache &cache);
    SqliteStatementRunner(const SqliteStatementRunner &) = delete;
    SqliteStatementRunner &operator=(const SqliteStatementRunner &) = delete;
    ~SqliteStatementRunner();

    // Raises the statement's failure (waiting while the user wants on a locked file).
    void prepare(Stmt &s, const QString &sql);
    // The statement of this text kept in the cache, else prepared; it goes back there.
    void prepareKept(Stmt &s, const QByteArray &sql, bool checked = false);
    // `value` converted for a column of `declType` (none: as it comes).
    void bind(Stmt &s, int idx, const QVariant &value, const QString &declType = QString());
    // One step; true while a row stands. See the comment at the definition.
    bool step(Stmt &s);
    // Prepares `sql` and steps it to its end.
    void execute(const QString &sql);

    static QString text(sqlite3_stmt *s, int col);
    // The result columns from `first` on; `kept` for a statement kept by its text, whose
    // columns are kept with it. `types` are those the translation gave computed columns.
    ColumnsPtr describeResult(sqlite3_stmt *st, int first, bool kept,
                              const QList<ColumnType> *types);
    // Every row of the statement into `rs`; `withRowid` reads the row id from column 0.
    void readRows(Stmt &s, ResultSet &rs, bool withRowid, const QList<ColumnType> *types);
    // The statement's rows as a stream; its first step is made here.
    std::unique_ptr<RowStream> streamRows(Stmt s, ColumnsPtr columns);
    // Streams still open read their remaining rows into memory (before any other statement).
    void drainStreams();
    // The connection goes: the streams keep what they have read.
    void detachStreams();
    // SQLite's "incomplete input" as SQL Server words it: near the statement's last token.
    std::optional<Failure> incompleteInput(const QString &sql) const;

private:
    Column describeResultColumn(sqlite3_stmt *st, int c);

    SqliteConnection &m_connection;
    SqliteStatementCache &m_cache;
    std::vector<SqliteRowStream *> m_streams;
};

} // namespace ado::detail
