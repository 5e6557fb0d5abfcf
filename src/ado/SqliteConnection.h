#pragma once

// One connection of the embedded engine: the database file opened (checked, and brought to
// the present stored forms), the session's options, the transaction count SQL Server
// keeps, and waiting on a file another program holds locked. Not for use outside src/ado.

#include "ado/AdoInternal.h"
#include "ado/SqliteFailures.h"
#include "ado/SqliteTranslator.h"
#include "ado/TsqlSession.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QStringList>

#include <functional>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;

namespace ado::detail {

class SqliteStatementCache;
struct Word;

// The longest text or binary value, in bytes, a statement of the embedded engine may build
// or read: far beyond any value of the program's, far below the memory of its machine.
constexpr int kLongestValue = 32 * 1024 * 1024;

class SqliteConnection {
public:
    // SQLite's update hook: the engine follows the identities of the rows inserted.
    using RowHook = void (*)(void *context, int op, const char *db, const char *table,
                             long long rowid);

    SqliteConnection(SqliteStatementCache &cache, RowHook rowChanged, void *context);
    SqliteConnection(const SqliteConnection &) = delete;
    SqliteConnection &operator=(const SqliteConnection &) = delete;
    ~SqliteConnection();

    // The login's language gives the session's options; raises Failure.
    void open(const OpenParams &p);
    // Opens the database `name` (an empty one in memory without a name); raises Failure.
    void openFile(const QString &name);
    void close();
    bool isOpen() const { return m_h != nullptr; }
    sqlite3 *handle() const { return m_h; }
    const QString &database() const { return m_database; }
    // Raises SQL Server's 4060 for a database that does not exist.
    static void checkExists(const QString &name);

    // ---- the session's options ----
    const tsql::SessionOptions &session() const { return m_session; }
    // A SET statement of the translation's; a change makes what was kept stale.
    void applySessionStatement(const QString &sql);

    // ---- transactions ----
    int transactionCount() const { return m_tranCount; }
    // SQL Server counts nested BEGIN TRANSACTION; only the outermost pair reaches SQLite:
    // false for a statement that only counts. An end without a begin raises 3902 or 3903.
    bool reachesEngine(const Word &word, const QString &sql);
    // The count after a statement that may have ended its transaction: none in autocommit;
    // `stillOpen` keeps at least one while SQLite holds a transaction.
    void followEngine(bool stillOpen = false);
    // A BEGIN that failed left no transaction.
    void forgetTransaction() { m_tranCount = 0; }

    // ---- waiting on a lock, a damaged file ----
    long commandTimeout() const { return m_commandTimeout; }
    // The busy handler reads it at each wait.
    void setCommandTimeout(long seconds) { m_commandTimeout = seconds; }
    // sqlite3_prepare_v2, waiting while the user wants on a file locked by another program.
    int prepareWaiting(const char *sql, int bytes, sqlite3_stmt **out, const char **tail);
    // After the first step of `st` met a lock (`autocommit` as it was before the step),
    // with `st` reset: true to step again. See busyWaitMillis.
    bool waitsOutLock(sqlite3_stmt *st, bool autocommit);
    // The failure of the last call that failed with `rc`; inside Refusing, a prepare that
    // failed on (or beside) a name refused is told as SQL Server tells that name.
    Failure failureOf(int rc);
    // That refusal, when the last prepare failed on such a name.
    std::optional<Failure> refusal();
    // Raises the damaged file's failure for a write to it.
    void refuseWriteIfDamaged(sqlite3_stmt *st);

    // ---- the engine's own objects, refused to a caller ----
    // While it lives, a statement prepared on the connection is a caller's: one that reaches
    // an object of the engine's own (its catalogue and tables under any name or schema, its
    // table-valued functions, the layer's hidden tables), its statements or the names the
    // caller's text spells (see EngineNames), is refused, as SQL Server refuses a name it
    // does not have; failureOf tells it. Not refused: `added`, the objects the translation
    // wrote into that statement, and the engine's own work (a schema change's bookkeeping,
    // a virtual table's connection, the layer's triggers). Null names: a statement of the
    // layer's own, refused nothing.
    class Refusing {
    public:
        Refusing(SqliteConnection &connection, const EngineNames *names,
                 const QStringList *added = nullptr);
        ~Refusing();
        Refusing(const Refusing &) = delete;
        Refusing &operator=(const Refusing &) = delete;

    private:
        SqliteConnection &m_connection;
        const EngineNames *m_previousNames;
        const QStringList *m_previousAdded;
    };

private:
    struct Denial {
        long number;
        QString message;
    };
    static int authorize(void *connection, int action, const char *a, const char *b,
                         const char *database, const char *inside);
    std::optional<Denial> denial(int action, const char *a, const char *b);
    std::optional<Denial> objectDenial(const char *name) const;
    bool hasObject(const QString &upperName) const;
    qint64 busyWaitMillis() const;
    static int onBusy(void *connection, int count);
    bool waitsAgain();
    bool restartsHoldingTheWriteLock();
    void setSession(const tsql::SessionOptions &session);
    void openHandle(const QString &name);
    void checkReadsAsDatabase(const QString &name);
    void checkSmallFileOnce();
    void prepareForUse(const QString &name);
    void keepStatistics(const std::function<QString(sqlite3 *, bool *)> &keep);
    static void onRowChanged(void *connection, int op, const char *db, const char *table,
                             long long rowid);
    void foldLogIntoFile();
    void buildSearchIndexes();
    void upgradeStoredForms();
    void convertStoredForms(int from);
    void rewriteExactDefaults();
    QString keepCopy(int version);

    SqliteStatementCache &m_cache;
    RowHook m_rowChanged;
    // The tables rows were added to since the open, for the statistics kept at the close;
    // the last one named spares a look-up a row.
    QStringList m_insertedInto;
    QByteArray m_lastInsertedInto;
    void *m_rowContext;
    tsql::SessionOptions m_session;
    sqlite3 *m_h = nullptr;
    QString m_database;
    QString m_file;
    std::shared_ptr<FileState> m_state;
    QElapsedTimer m_busySince;
    bool m_busyCancelled = false;
    int m_tranCount = 0;
    long m_commandTimeout = 30;
    // While a caller's statement is prepared (Refusing): what its text spells, what the
    // translation wrote into it, and what SQLite did so far for it of its own.
    const EngineNames *m_refused = nullptr;
    const QStringList *m_added = nullptr;
    bool m_catalogueWritten = false; // a schema change's bookkeeping
    bool m_objectAltered = false;    // ALTER TABLE or DROP: its clean-up follows
    std::optional<Denial> m_denied;  // the first name refused by the last prepare
    // A substring index connects inside the statement that first reaches it: it reads the
    // file's change count, then its settings table. Only that read of the settings is its own.
    bool m_indexConnecting = false;
};

} // namespace ado::detail
