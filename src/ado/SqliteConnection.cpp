// The embedded engine's connection: SQLite files opened through Qt's SQLite driver.

#include "ado/SqliteConnection.h"

#include "ado/EmbeddedStore.h"
#include "ado/Log.h"
#include "ado/LookupIndexes.h"
#include "ado/SqliteFunctions.h"
#include "ado/SqliteStatementCache.h"
#include "ado/SqliteStatementRunner.h"
#include "ado/SqliteStatistics.h"
#include "ado/SqliteTranslator.h"
#include "ado/TrigramIndex.h"
#include "platform/Files.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QUrl>

#include <cstring>

#include <sqlite3.h>

namespace ado::detail {

namespace {

constexpr qint64 kCheckedPages = 4096;
constexpr int kStoredFormsVersion = EmbeddedStore::kStoredFormsVersion;

bool endsTransaction(sqlite3_stmt *st)
{
    const Word word = firstWord(QString::fromUtf8(sqlite3_sql(st)));
    return word == "COMMIT" || word == "END";
}

// The user is told as of a damaged file: it has to be restored from a copy.
// The engine's words, where there are any, only as the detail.
Failure notADatabase(const QString &name, const QString &reason, const QString &detail = QString())
{
    QString text = QString("No se puede abrir la base de datos %1: el archivo %2 no es "
                           "una base de datos (%3). Se dejó como estaba; restáurelo desde "
                           "la última copia de seguridad.")
                       .arg(name, EmbeddedStore::fileOf(name), reason);
    if (!detail.isEmpty())
        text += QStringLiteral("\r\n\r\nDetalle: ") + detail;
    Failure f = Failure::of(adErrProviderFailed, 4060, "42000", text);
    f.damagedDatabase = name;
    f.damagedFile = EmbeddedStore::fileOf(name);
    return f;
}

// Opening never creates or rewrites a database file: an empty file, or one that is not a
// database, would be turned into an empty database by the engine. It is refused and left
// as it was. The file is looked at without a descriptor of our own: closing any
// descriptor of a file drops every lock this process holds on it, SQLite's included,
// and another program would then fold the log into the file and delete it under the
// connections still writing to it. Its contents are read through the engine itself
// (see checkReadsAsDatabase).
void checkFileKind(const QString &name)
{
    const std::optional<platform::FileStamp> stamp =
        platform::regularFileStamp(EmbeddedStore::fileOf(name));
    if (!stamp)
        throw notADatabase(name, QStringLiteral("no es un archivo común"));
    if (stamp->size == 0)
        throw notADatabase(name, QStringLiteral("está vacío"));
}

// The file as an SQLite URI opened read-write but never created: a file removed
// between the check and the open is not made again, empty.
QString uriOf(const QString &file)
{
    return QStringLiteral("file:") + QString::fromLatin1(QUrl::toPercentEncoding(file, "/"))
        + QStringLiteral("?mode=rw");
}

} // namespace

SqliteConnection::SqliteConnection(SqliteStatementCache &cache, RowHook rowChanged, void *context)
    : m_cache(cache), m_rowChanged(rowChanged), m_rowContext(context)
{
}

SqliteConnection::~SqliteConnection()
{
    close();
}

void SqliteConnection::open(const OpenParams &p)
{
    m_commandTimeout = p.commandTimeout;
    const QString language =
        p.language.trimmed().isEmpty() ? tsql::defaultLanguageName() : p.language;
    const auto options = tsql::languageOptions(language);
    if (!options)
        throw Failure::of(adErrProviderFailed, 0, "HY000",
                          QString("The embedded server does not know the language \"%1\" "
                                  "of the connection string; it knows us_english, British "
                                  "and Español.")
                              .arg(language.left(60)));
    setSession(*options);
    openFile(p.database);
}

void SqliteConnection::close()
{
    if (!m_h)
        return;
    // Kept statements are finalized before the handle goes.
    m_cache.bump();
    keepStatistics([this](sqlite3 *h, bool *busy) {
        return refreshStatisticsBeforeClose(h, busy, m_insertedInto);
    });
    foldLogIntoFile();
    forgetOpenFile(m_h);
    // A transaction left open ends with the connection, as on the server. A statement still
    // held somewhere keeps the handle until it is finalized.
    sqlite3_close_v2(m_h);
    m_h = nullptr;
    m_state.reset();
    m_file.clear();
    m_tranCount = 0;
    m_insertedInto.clear();
    m_lastInsertedInto.clear();
}

void SqliteConnection::onRowChanged(void *connection, int op, const char *db, const char *table,
                                    long long rowid)
{
    auto *self = static_cast<SqliteConnection *>(connection);
    if (op == SQLITE_INSERT && self->m_lastInsertedInto != table) {
        self->m_lastInsertedInto = table;
        const QString name = QString::fromUtf8(table);
        if (qstrcmp(db, "main") == 0 && !self->m_insertedInto.contains(name))
            self->m_insertedInto << name;
    }
    if (self->m_rowChanged)
        self->m_rowChanged(self->m_rowContext, op, db, table, rowid);
}

// The log's saves written back into the database file before the connection goes. The
// engine does so itself only when the last connection on the file closes; one left open
// elsewhere (a look-up's own, another program's) would leave them in the log alone, and a
// copy of the file alone (a user's backup after closing) would miss them. Another
// program's lock is not waited on: what it keeps from the file, it folds in when it ends.
void SqliteConnection::foldLogIntoFile()
{
    if (m_file.isEmpty() || sqlite3_db_readonly(m_h, "main") == 1 || (m_state && m_state->damaged)
        || !sqlite3_get_autocommit(m_h))
        return;
    sqlite3_busy_handler(m_h, nullptr, nullptr);
    const int rc =
        sqlite3_wal_checkpoint_v2(m_h, "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    sqlite3_busy_handler(m_h, &SqliteConnection::onBusy, this);
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
        qCDebug(lcAdo) << "the log of" << m_database << "is in use elsewhere: not all of it "
                       << "was written back on closing";
    else if (detail::diskFull(m_h, rc))
        EmbeddedStore::tellLogKept(m_database, m_file);
    else if (rc != SQLITE_OK)
        qCWarning(lcAdo) << "the log of" << m_database
                         << "was not written back on closing:" << sqlite3_errstr(rc);
}

void SqliteConnection::checkExists(const QString &name)
{
    if (!name.isEmpty() && !EmbeddedStore::databaseExists(name))
        throw Failure::of(adErrProviderFailed, 4060, "42000",
                          QString("Cannot open database \"%1\" requested by the login. "
                                  "The login failed.")
                              .arg(name));
}

// ---- the session's options ----

void SqliteConnection::setSession(const tsql::SessionOptions &session)
{
    if (session == m_session)
        return;
    m_session = session;
    // What was translated and kept under the old options reads date texts otherwise.
    m_cache.bump();
}

void SqliteConnection::applySessionStatement(const QString &sql)
{
    tsql::SessionOptions session = m_session;
    tsql::applySessionStatement(sql, session);
    setSession(session);
}

// ---- transactions ----

bool SqliteConnection::reachesEngine(const Word &word, const QString &sql)
{
    if (word == "BEGIN")
        return m_tranCount++ == 0;
    if (word == "COMMIT" || word == "END") {
        const QString upper = sql.simplified().toUpper();
        if (word == "COMMIT" || upper == "END" || upper.startsWith("END TRANSACTION")) {
            if (m_tranCount == 0)
                throw Failure::of(adErrProviderFailed, 3902, "25000",
                                  "The COMMIT TRANSACTION request has no corresponding "
                                  "BEGIN TRANSACTION.");
            return --m_tranCount == 0;
        }
    } else if (word == "ROLLBACK" && !sql.simplified().toUpper().contains(" TO ")) {
        if (m_tranCount == 0)
            throw Failure::of(adErrProviderFailed, 3903, "25000",
                              "The ROLLBACK TRANSACTION request has no corresponding "
                              "BEGIN TRANSACTION.");
        m_tranCount = 0;
    }
    return true;
}

void SqliteConnection::followEngine(bool stillOpen)
{
    if (sqlite3_get_autocommit(m_h))
        m_tranCount = 0;
    else if (stillOpen)
        m_tranCount = std::max(m_tranCount, 1);
}

// ---- Waiting on a database another program holds locked ----
//
// SQLite waits through onBusy; with a user to ask it gives up after busyPromptMillis,
// the statement is reset and the user chooses to wait again or to cancel. A statement
// is only run again where that is sound: after a first step that did nothing, in
// autocommit, as a COMMIT, or as the first access of a transaction. The first write of
// a transaction that has only read meets the lock at once (SQLite does not wait there,
// as the reads hold an old view): the transaction starts again holding the write lock,
// waiting as a statement does — as on the server, where its reads kept no locks.
// Cancelling rolls back the transaction the statement was in.

// How long one wait lasts, in milliseconds; -1 for good.
qint64 SqliteConnection::busyWaitMillis() const
{
    const qint64 timeout = m_commandTimeout <= 0 ? -1 : qint64(m_commandTimeout) * 1000;
    if (!EmbeddedStore::busyPrompt())
        return timeout;
    return timeout < 0 ? EmbeddedStore::busyPromptMillis
                       : std::min<qint64>(timeout, EmbeddedStore::busyPromptMillis);
}

int SqliteConnection::onBusy(void *connection, int count)
{
    auto *self = static_cast<SqliteConnection *>(connection);
    if (count == 0)
        self->m_busySince.start();
    const qint64 limit = self->busyWaitMillis();
    const qint64 waited = self->m_busySince.elapsed();
    if (limit >= 0 && waited >= limit)
        return 0;
    const qint64 pause = count < 4 ? 5 : count < 20 ? 20 : 50;
    sqlite3_sleep(int(limit < 0 ? pause : std::min(pause, limit - waited)));
    return 1;
}

// After a wait that gave up: true when the user wants to wait again. A cancel is kept
// in m_busyCancelled for failureOf.
bool SqliteConnection::waitsAgain()
{
    const EmbeddedStore::BusyPrompt &prompt = EmbeddedStore::busyPrompt();
    if (!prompt)
        return false;
    if (prompt(m_database))
        return true;
    m_busyCancelled = true;
    return false;
}

Failure SqliteConnection::failureOf(int rc)
{
    if (std::optional<Failure> refused = refusal())
        return *std::move(refused);
    if (m_busyCancelled) {
        m_busyCancelled = false;
        return Failure::of(adErrTimeout, 1222, "HYT00",
                           QString("La base de datos %1 está ocupada por otro programa: la "
                                   "operación se canceló y no se grabó nada.")
                               .arg(m_database));
    }
    return mapError(m_h, rc);
}

// See busyWaitMillis. False when the transaction is gone (the user cancelled).
bool SqliteConnection::restartsHoldingTheWriteLock()
{
    sqlite3_exec(m_h, "ROLLBACK", nullptr, nullptr, nullptr);
    for (;;) {
        const int rc = sqlite3_exec(m_h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK)
            return true;
        if ((rc & 0xff) != SQLITE_BUSY || !waitsAgain()) {
            m_tranCount = 0;
            return false;
        }
    }
}

bool SqliteConnection::waitsOutLock(sqlite3_stmt *st, bool autocommit)
{
    const int state = sqlite3_txn_state(m_h, "main");
    bool again = false;
    if (autocommit || endsTransaction(st)
        || (state == SQLITE_TXN_NONE && !sqlite3_stmt_readonly(st)))
        again = waitsAgain();
    else if (state == SQLITE_TXN_READ && !sqlite3_stmt_readonly(st))
        again = restartsHoldingTheWriteLock();
    if (again)
        return true;
    if (m_busyCancelled && !sqlite3_get_autocommit(m_h))
        sqlite3_exec(m_h, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
}

int SqliteConnection::prepareWaiting(const char *sql, int bytes, sqlite3_stmt **out,
                                     const char **tail)
{
    for (;;) {
        const int rc = sqlite3_prepare_v2(m_h, sql, bytes, out, tail);
        if ((rc & 0xff) != SQLITE_BUSY || !waitsAgain())
            return rc;
    }
}

// ---- The engine's own objects ----

SqliteConnection::Refusing::Refusing(SqliteConnection &connection, const EngineNames *names,
                                     const QStringList *added)
    : m_connection(connection), m_previousNames(connection.m_refused),
      m_previousAdded(connection.m_added)
{
    connection.m_refused = names;
    connection.m_added = added;
    connection.m_catalogueWritten = false;
    connection.m_objectAltered = false;
    connection.m_denied.reset();
    connection.m_indexConnecting = false;
}

SqliteConnection::Refusing::~Refusing()
{
    m_connection.m_refused = m_previousNames;
    m_connection.m_added = m_previousAdded;
    m_connection.m_denied.reset();
}

std::optional<Failure> SqliteConnection::refusal()
{
    if (m_denied) {
        const Denial d = *std::exchange(m_denied, std::nullopt);
        return refusedText(d.number, d.message);
    }
    if (!m_refused)
        return std::nullopt;
    // A statement that names one of the engine's objects may fail before SQLite asks about
    // it ('x' IN sqlite_master fails on its count of columns, and the message tells the
    // table's shape): the object is refused all the same.
    QStringList keys = m_refused->objects.keys();
    keys.sort();
    for (const QString &key : keys)
        if (hasObject(key))
            return refusedText(
                208,
                QStringLiteral("Invalid object name '%1'.").arg(m_refused->objects.value(key)));
    return std::nullopt;
}

// The catalogue and the table-valued functions are always there.
bool SqliteConnection::hasObject(const QString &upperName) const
{
    if (upperName.startsWith(QLatin1String("PRAGMA_")) || upperName == u"DBSTAT"
        || upperName == u"JSON_EACH" || upperName == u"JSON_TREE" || upperName == u"SQLITE_MASTER"
        || upperName == u"SQLITE_TEMP_MASTER")
        return true;
    const QByteArray name = upperName.toUtf8();
    return sqlite3_table_column_metadata(m_h, nullptr, name.constData(), nullptr, nullptr, nullptr,
                                         nullptr, nullptr, nullptr)
        == SQLITE_OK;
}

namespace {

bool startsWithNoCase(const char *name, const char *prefix)
{
    return sqlite3_strnicmp(name, prefix, int(std::strlen(prefix))) == 0;
}

// The layer's hidden tables and triggers: the substring index (TrigramIndex.h).
bool isIndexObject(const char *name)
{
    return isTrigramObject(QString::fromUtf8(name));
}

const char *const kSettingsSuffix = "_CONFIG";

bool isIndexSettings(const char *name)
{
    const size_t n = std::strlen(name), m = std::strlen(kSettingsSuffix);
    return isIndexObject(name) && n > m && sqlite3_stricmp(name + n - m, kSettingsSuffix) == 0;
}

// sqlite_master, sqlite_schema, sqlite_temp_master, sqlite_temp_schema.
bool isCatalogue(const char *name)
{
    return sqlite3_stricmp(name, "sqlite_master") == 0
        || sqlite3_stricmp(name, "sqlite_schema") == 0
        || sqlite3_stricmp(name, "sqlite_temp_master") == 0
        || sqlite3_stricmp(name, "sqlite_temp_schema") == 0;
}

// The key EngineNames gives the object SQLite reports.
QString engineKey(const char *name)
{
    QString key = QString::fromUtf8(name).toUpper();
    if (key == u"SQLITE_SCHEMA")
        key = QStringLiteral("SQLITE_MASTER");
    else if (key == u"SQLITE_TEMP_SCHEMA")
        key = QStringLiteral("SQLITE_TEMP_MASTER");
    return key;
}

} // namespace

// SQLite asks, as it prepares a statement, for every table, column, function and pragma the
// statement uses, whatever the syntax that brought it there (a quoted text after IN is a
// table too): the one place that sees all of them, under the names it resolved. The same
// callback stays installed for the connection's life (installing one makes the prepared
// statements stale); it refuses only while a caller's statement is prepared.
int SqliteConnection::authorize(void *connection, int action, const char *a, const char *b,
                                const char *, const char *inside)
{
    auto *c = static_cast<SqliteConnection *>(connection);
    if (!c->m_refused)
        return SQLITE_OK;
    // The substring index's triggers write its hidden table: the layer's own work. A view's
    // or another trigger's body is checked as the caller's statement that runs it.
    if (inside && isIndexObject(inside))
        return SQLITE_OK;
    std::optional<Denial> d = c->denial(action, a, b);
    if (!d)
        return SQLITE_OK;
    if (!c->m_denied)
        c->m_denied = std::move(d);
    return SQLITE_DENY;
}

std::optional<SqliteConnection::Denial> SqliteConnection::objectDenial(const char *name) const
{
    if (!name || !isEngineObject(QString::fromUtf8(name)))
        return std::nullopt;
    const QString key = engineKey(name);
    if (m_added && m_added->contains(key))
        return std::nullopt;
    return Denial{208,
                  QStringLiteral("Invalid object name '%1'.")
                      .arg(m_refused->objects.value(key, QString::fromUtf8(name)))};
}

std::optional<SqliteConnection::Denial> SqliteConnection::denial(int action, const char *a,
                                                                 const char *b)
{
    const EngineNames &names = *m_refused;
    // The index's connection: the change count's read, its SELECT, its settings' two columns.
    const bool connecting = std::exchange(m_indexConnecting, false);
    const auto statement = [](const char *word) -> std::optional<Denial> {
        long number = 102;
        const QString message = syntaxError(QLatin1String(word), &number);
        return Denial{number, message};
    };
    switch (action) {
    case SQLITE_SELECT:
        m_indexConnecting = connecting;
        return std::nullopt;
    case SQLITE_FUNCTION: {
        if (names.functions.isEmpty())
            return std::nullopt;
        const auto found = names.functions.constFind(QString::fromUtf8(b).toUpper());
        if (found == names.functions.constEnd())
            return std::nullopt;
        return Denial{
            195, QStringLiteral("'%1' is not a recognized built-in function name.").arg(*found)};
    }
    case SQLITE_PRAGMA:
        // A virtual table reads the file's change count as it connects (the substring index
        // does, within the statement that first reaches it).
        if (!names.statements.contains(QStringLiteral("PRAGMA")) && a
            && sqlite3_stricmp(a, "data_version") == 0 && !b) {
            m_indexConnecting = true;
            return std::nullopt;
        }
        return statement("PRAGMA");
    case SQLITE_ATTACH:
        return statement("ATTACH");
    case SQLITE_DETACH:
        return statement("DETACH");
    case SQLITE_CREATE_VIEW:
    case SQLITE_CREATE_TEMP_VIEW:
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_CREATE_TEMP_TRIGGER:
        // Their bodies are resolved only when they run, and checked then as the statement
        // that runs them; what the text spells of the engine's is refused as they are made.
        if (!names.objects.isEmpty())
            return Denial{
                208, QStringLiteral("Invalid object name '%1'.").arg(*names.objects.constBegin())};
        if (std::optional<Denial> d = objectDenial(a))
            return d;
        return objectDenial(b);
    case SQLITE_READ:
        // A schema change reads the catalogue's rows it writes (by row id); ALTER TABLE and
        // DROP read the object's rows there, its identity count and its statistics; a
        // virtual table reads its settings as it connects.
        if (m_objectAltered
            || (a && isCatalogue(a) && m_catalogueWritten && b
                && sqlite3_stricmp(b, "ROWID") == 0))
            return std::nullopt;
        if (connecting && a && isIndexSettings(a)) {
            m_indexConnecting = !(b && sqlite3_stricmp(b, "v") == 0);
            return std::nullopt;
        }
        return objectDenial(a); // b is the column
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
        // SQLite refuses a statement's own write to its catalogue before it asks: one asked
        // is the bookkeeping of a schema change or of a virtual table's connection.
        if (a && isCatalogue(a)) {
            m_catalogueWritten = true;
            return std::nullopt;
        }
        // DROP and ALTER TABLE clear the object's identity count and statistics.
        if (m_objectAltered)
            return std::nullopt;
        return objectDenial(a);
    case SQLITE_ALTER_TABLE:
        if (std::optional<Denial> d = objectDenial(b))
            return d;
        m_objectAltered = true;
        return std::nullopt;
    case SQLITE_DROP_INDEX:
    case SQLITE_DROP_TABLE:
    case SQLITE_DROP_TEMP_INDEX:
    case SQLITE_DROP_TEMP_TABLE:
    case SQLITE_DROP_TEMP_TRIGGER:
    case SQLITE_DROP_TEMP_VIEW:
    case SQLITE_DROP_TRIGGER:
    case SQLITE_DROP_VIEW:
    case SQLITE_DROP_VTABLE:
        // A table dropped takes its triggers and indexes with it (the substring index's
        // triggers too).
        if (m_objectAltered)
            return std::nullopt;
        if (std::optional<Denial> d = objectDenial(a))
            return d;
        if (std::optional<Denial> d = objectDenial(b))
            return d;
        m_objectAltered = true;
        return std::nullopt;
    case SQLITE_CREATE_TABLE:
    case SQLITE_CREATE_TEMP_TABLE:
        // The first table with an AUTOINCREMENT key makes sqlite_sequence: SQLite refuses
        // its names to a statement's own table.
        if (a && startsWithNoCase(a, "sqlite_"))
            return std::nullopt;
        return objectDenial(a);
    case SQLITE_CREATE_INDEX:
    case SQLITE_CREATE_TEMP_INDEX:
        // A key of the table's gets an index SQLite names (sqlite_autoindex_…): SQLite itself
        // refuses its names to a statement's own index.
        return objectDenial(b);
    default:
        // The table, index or trigger in either place.
        if (std::optional<Denial> d = objectDenial(a))
            return d;
        return objectDenial(b);
    }
}

// ---- A damaged file ----

// A write (or the COMMIT of one) to a file found damaged is refused, and a transaction
// open on it is rolled back: nothing more reaches the file. The connection's own
// settings at its open are no write.
void SqliteConnection::refuseWriteIfDamaged(sqlite3_stmt *st)
{
    if (!m_state || !m_state->damaged || (sqlite3_stmt_readonly(st) && !endsTransaction(st))
        || firstWord(QString::fromUtf8(sqlite3_sql(st))) == "PRAGMA")
        return;
    if (!sqlite3_get_autocommit(m_h))
        sqlite3_exec(m_h, "ROLLBACK", nullptr, nullptr, nullptr);
    m_tranCount = 0;
    throw damagedFailure(m_database, m_file, QString());
}

// The first open of a small file checks all of it (a few milliseconds); a larger one
// is checked where it is read, as every failure of a read marks a damaged file.
void SqliteConnection::checkSmallFileOnce()
{
    if (!m_state || m_state->checked.exchange(true))
        return;
    SqliteStatementRunner run(*this, m_cache);
    try {
        Stmt pages;
        run.prepare(pages, "PRAGMA page_count");
        if (!run.step(pages) || sqlite3_column_int64(pages.get(), 0) > kCheckedPages)
            return;
        // The check reads every page once. Through a cache of a few pages each read reuses
        // the memory of a page checked already: kept whole, the file took fresh memory page
        // by page, most of the check's time. The connection's own size is back afterwards.
        Stmt size;
        run.prepare(size, "PRAGMA cache_size");
        const QByteArray back = "PRAGMA cache_size = "
            + QByteArray::number(run.step(size) ? sqlite3_column_int64(size.get(), 0) : -2000);
        const auto restore =
            qScopeGuard([&] { sqlite3_exec(m_h, back.constData(), nullptr, nullptr, nullptr); });
        run.execute("PRAGMA cache_size = 16");
        Stmt check;
        run.prepare(check, "PRAGMA quick_check(1)");
        if (run.step(check) && run.text(check.get(), 0) != QLatin1String("ok")) {
            m_state->damaged = true;
            qCCritical(lcAdo) << "quick check of" << m_file << ":" << run.text(check.get(), 0);
        }
    } catch (const Failure &f) {
        if (f.damagedFile.isEmpty())
            throw;
    }
    if (m_state->damaged)
        EmbeddedStore::tellDamaged(m_database, m_file);
}

// The schema read before anything is written: a file that is no database says so here.
void SqliteConnection::checkReadsAsDatabase(const QString &name)
{
    SqliteStatementRunner run(*this, m_cache);
    Stmt s;
    int rc = prepareWaiting("SELECT count(*) FROM sqlite_master", -1, s.out(), nullptr);
    if (rc == SQLITE_OK) {
        try {
            run.step(s);
            return;
        } catch (const Failure &) {
            rc = sqlite3_extended_errcode(m_h);
            if ((rc & 0xff) != SQLITE_NOTADB) {
                s.reset();
                close();
                throw;
            }
        }
    }
    Failure f = (rc & 0xff) == SQLITE_NOTADB
        ? notADatabase(name, QStringLiteral("está dañado o guarda otra cosa"),
                       QString::fromUtf8(sqlite3_errmsg(m_h)))
        : failureOf(rc);
    s.reset();
    close();
    throw f;
}

void SqliteConnection::openFile(const QString &name)
{
    checkExists(name);
    if (!name.isEmpty())
        checkFileKind(name);
    openHandle(name);
    m_database = name;
    m_tranCount = 0;
    sqlite3_extended_result_codes(m_h, 1);
    sqlite3_busy_handler(m_h, &SqliteConnection::onBusy, this);
    sqlite3_set_authorizer(m_h, &SqliteConnection::authorize, this);
    if (!name.isEmpty()) {
        m_file = EmbeddedStore::fileOf(name);
        m_state = stateOfFile(m_file);
        noteOpenFile(m_h, name, m_file, m_state);
        checkReadsAsDatabase(name);
    }
    sqlite3_update_hook(m_h, &SqliteConnection::onRowChanged, this);
    prepareForUse(name);
}

// The file opened by SQLite itself, as Qt's driver would open it (read-write, created when
// missing, a URI, a private cache, no mutex: one thread uses a connection), without that
// driver: finding and loading its plugin cost each start of the program about 2 ms and
// 0.3 MB, and the driver's own statements were never used.
void SqliteConnection::openHandle(const QString &name)
{
    // SQLite counts its allocations under a mutex for statistics nothing here reads;
    // every value copied between a statement's steps paid for it. Only before first use.
    static const bool uncounted = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
    Q_UNUSED(uncounted);
    // Without a database the connection stands on an empty in-memory one, as a login
    // on the server stands in its default database.
    const QString file =
        name.isEmpty() ? QStringLiteral(":memory:") : uriOf(EmbeddedStore::fileOf(name));
    sqlite3 *h = nullptr;
    const int rc = sqlite3_open_v2(file.toUtf8().constData(), &h,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI
                                       | SQLITE_OPEN_PRIVATECACHE | SQLITE_OPEN_NOMUTEX,
                                   nullptr);
    if (rc != SQLITE_OK) {
        const QString why =
            h ? QString::fromUtf8(sqlite3_errmsg(h)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close_v2(h);
        throw Failure::of(adErrProviderFailed, 4060, "42000",
                          QString("Cannot open database \"%1\" requested by the "
                                  "login. The login failed. (%2)")
                              .arg(name, why));
    }
    // No value a statement builds (a text repeated, joined, replaced) may take the machine's
    // memory: past this, the statement fails (SqliteFailures.cpp tells it as SQL Server).
    sqlite3_limit(h, SQLITE_LIMIT_LENGTH, kLongestValue);
    m_h = h;
}

// The server's functions, durable commits, and a file of an older build brought up to
// date; the connection closes again on a failure.
void SqliteConnection::prepareForUse(const QString &name)
{
    if (!registerSqlServerFunctions(m_h, &m_session)) {
        close();
        throw Failure::of(adErrProviderFailed, 0, "HY000",
                          "The SQL Server functions could not be registered.");
    }
    SqliteStatementRunner run(*this, m_cache);
    try {
        run.execute("PRAGMA foreign_keys = ON");
        // Write-ahead log with full syncing: each commit waits until its log frames are
        // on the disk, so a saved account survives a power cut, as a server's commit does.
        try {
            run.execute("PRAGMA journal_mode = WAL");
            run.execute("PRAGMA synchronous = FULL");
        } catch (const Failure &f) {
            if (f.first().Number == adErrTimeout || !f.damagedFile.isEmpty())
                throw;
            throw Failure::of(adErrProviderFailed, 0, "HY000",
                              "The database cannot commit durably: " + f.first().Description);
        }
        checkSmallFileOnce();
    } catch (const Failure &) {
        close();
        throw;
    }
    if (!name.isEmpty()) {
        upgradeStoredForms();
        buildSearchIndexes();
        keepStatistics([](sqlite3 *h, bool *busy) { return keepTableStatistics(h, busy); });
    }
}

// Table sizes for the planner (SqliteStatistics.h), written only to a writable, sound
// file and without waiting for another program's lock: a busy file is seen to later.
void SqliteConnection::keepStatistics(const std::function<QString(sqlite3 *, bool *)> &keep)
{
    if (m_file.isEmpty() || sqlite3_db_readonly(m_h, "main") == 1 || (m_state && m_state->damaged)
        || !sqlite3_get_autocommit(m_h))
        return;
    sqlite3_busy_handler(m_h, nullptr, nullptr);
    bool busy = false;
    const QString error = keep(m_h, &busy);
    sqlite3_busy_handler(m_h, &SqliteConnection::onBusy, this);
    if (!error.isEmpty() && !busy)
        qCWarning(lcAdo) << "table statistics of" << m_database << "not kept:" << error;
}

// The substring index of the type-ahead lists and the look-up indexes, built once on a
// file that lacks them. A file they cannot be built on is read as before.
void SqliteConnection::buildSearchIndexes()
{
    if (sqlite3_db_readonly(m_h, "main") == 1 || (m_state && m_state->damaged))
        return;
    const QString error = ensureTrigramIndexes(m_h);
    if (!error.isEmpty())
        qCWarning(lcAdo) << "search index of" << m_database << "not built:" << error;
    const QString lookup = ensureLookupIndexes(m_h);
    if (!lookup.isEmpty())
        qCWarning(lcAdo) << "look-up index of" << m_database << "not built:" << lookup;
}

// Files written by older builds are brought to the present forms once, in one
// transaction, after a copy of the file is kept beside it, and marked (user_version) so
// that they are not scanned again:
// - 1: the indexes on text are rebuilt in the present text order (accents sort with
//   their base letter), since an index kept in another order would answer range
//   look-ups wrongly;
// - 2: money and decimal values, kept until then as binary numbers, are written in the
//   exact stored form (TsqlDecimal.h), rounded to their column's scale; a value beyond
//   its column's precision, which older builds let through, is kept whole. Number
//   defaults of those columns are rewritten in that form.
void SqliteConnection::upgradeStoredForms()
{
    if (sqlite3_db_readonly(m_h, "main") == 1 || (m_state && m_state->damaged))
        return;
    SqliteStatementRunner run(*this, m_cache);
    auto version = [&run] {
        Stmt v;
        run.prepare(v, "PRAGMA user_version");
        return run.step(v) ? sqlite3_column_int(v.get(), 0) : 0;
    };
    if (version() >= kStoredFormsVersion)
        return;
    // The copy is the snapshot this transaction reads (SQLite's backup cannot read
    // through a connection that holds the write lock); its first write takes the lock,
    // and fails rather than convert anything another program committed meanwhile.
    run.execute("BEGIN");
    QString copy;
    try {
        const int from = version();
        if (from < kStoredFormsVersion) {
            copy = keepCopy(from);
            convertStoredForms(from);
        }
        run.execute("COMMIT");
    } catch (const Failure &) {
        char *err = nullptr;
        sqlite3_exec(m_h, "ROLLBACK", nullptr, nullptr, &err);
        sqlite3_free(err);
        close();
        // The file was left as it was: its copy is not needed.
        if (!copy.isEmpty())
            QFile::remove(copy);
        throw;
    }
}

// The conversion itself, inside upgradeStoredForms's transaction.
void SqliteConnection::convertStoredForms(int from)
{
    // The write lock, taken on the snapshot the copy holds and not waited for (a wait
    // would start again on what another program committed since): the file is then
    // converted at a later open.
    const QByteArray lock = QByteArray("PRAGMA user_version = ") + QByteArray::number(from);
    if (const int rc = sqlite3_exec(m_h, lock.constData(), nullptr, nullptr, nullptr);
        rc != SQLITE_OK)
        throw failureOf(rc);
    SqliteStatementRunner run(*this, m_cache);
    QStringList updates;
    Stmt cols;
    run.prepare(cols,
                "SELECT m.name, p.name, p.type FROM sqlite_master m "
                "JOIN pragma_table_info(m.name) p WHERE m.type = 'table' "
                "AND m.name NOT LIKE 'sqlite\\_%' ESCAPE '\\'");
    while (run.step(cols)) {
        Column c;
        c.declType = run.text(cols.get(), 2);
        describeDeclared(c);
        if (c.type != adCurrency && c.type != adNumeric)
            continue;
        const QString col = quoteName(run.text(cols.get(), 1));
        updates << QString("UPDATE %1 SET %2 = ss_todec(%2, 38, %3) WHERE "
                           "typeof(%2) IN ('real', 'integer')")
                       .arg(quoteName(run.text(cols.get(), 0)), col)
                       .arg(c.scale);
    }
    if (from < 1)
        updates << QStringLiteral("REINDEX SSCI");
    for (const QString &sql : updates)
        run.execute(sql);
    rewriteExactDefaults();
    run.execute(QString("PRAGMA user_version = %1").arg(kStoredFormsVersion));
}

// Number defaults of money and decimal columns in the exact form: the table's text in
// sqlite_master changed in place, as SQLite documents for changing a default (rows, and
// what they store, stay as they are).
void SqliteConnection::rewriteExactDefaults()
{
    SqliteStatementRunner run(*this, m_cache);
    std::vector<std::pair<QString, QString>> tables;
    Stmt list;
    run.prepare(list,
                "SELECT name, sql FROM sqlite_master WHERE type = 'table' AND sql IS NOT "
                "NULL AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'");
    while (run.step(list)) {
        const QString rewritten = exactDefaultsRewritten(run.text(list.get(), 1));
        if (!rewritten.isEmpty())
            tables.emplace_back(run.text(list.get(), 0), rewritten);
    }
    if (tables.empty())
        return;
    Stmt v;
    run.prepare(v, "PRAGMA schema_version");
    const int schemaVersion = run.step(v) ? sqlite3_column_int(v.get(), 0) : 0;
    v.reset();
    run.execute("PRAGMA writable_schema = ON");
    for (const auto &[name, sql] : tables) {
        Stmt u;
        run.prepare(u, "UPDATE sqlite_master SET sql = ?1 WHERE type = 'table' AND name = ?2");
        const QByteArray s = sql.toUtf8(), n = name.toUtf8();
        sqlite3_bind_text(u.get(), 1, s.constData(), int(s.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(u.get(), 2, n.constData(), int(n.size()), SQLITE_TRANSIENT);
        run.step(u);
    }
    run.execute(QString("PRAGMA schema_version = %1").arg(schemaVersion + 1));
    run.execute("PRAGMA writable_schema = OFF");
}

// The file as the older build left it, copied beside it ("<file>.v<version>", a number
// added when that name is taken) through SQLite's backup from this connection: no
// descriptor of our own is opened on the database file. Returns the copy's name.
QString SqliteConnection::keepCopy(int version)
{
    const QString file = EmbeddedStore::fileOf(m_database);
    QString copy = QString("%1.v%2").arg(file).arg(version);
    for (int n = 2; QFileInfo::exists(copy); ++n)
        copy = QString("%1.v%2-%3").arg(file).arg(version).arg(n);
    sqlite3 *dest = nullptr;
    int rc = sqlite3_open_v2(copy.toUtf8().constData(), &dest,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    QString why;
    if (rc == SQLITE_OK) {
        sqlite3_backup *b = sqlite3_backup_init(dest, "main", m_h, "main");
        rc = b ? sqlite3_backup_step(b, -1) : sqlite3_errcode(dest);
        if (b && sqlite3_backup_finish(b) != SQLITE_OK && rc == SQLITE_DONE)
            rc = sqlite3_errcode(dest);
        if (rc == SQLITE_DONE)
            rc = SQLITE_OK;
    }
    if (rc != SQLITE_OK)
        why = QString::fromUtf8(dest ? sqlite3_errmsg(dest) : sqlite3_errstr(rc));
    sqlite3_close(dest);
    if (rc != SQLITE_OK) {
        QFile::remove(copy);
        throw Failure::of(adErrProviderFailed, 0, "HY000",
                          QString("The database \"%1\" was written by an older version "
                                  "and must be converted, but no copy of it could be kept "
                                  "first (%2: %3). It was left as it is.")
                              .arg(m_database, copy, why));
    }
    return copy;
}

} // namespace ado::detail
