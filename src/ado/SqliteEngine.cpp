// The embedded engine: SQLite files opened through Qt's SQLite driver, statements
// translated from SQL Server's dialect and stepped with the sqlite3 API.

#include "ado/AdoInternal.h"
#include "ado/Log.h"
#include "ado/EmbeddedStore.h"
#include "ado/LiteralLifting.h"
#include "ado/SqliteBatch.h"
#include "ado/SqliteFunctions.h"
#include "ado/SqliteStatistics.h"
#include "platform/Files.h"
#include "ado/SqliteTranslator.h"
#include "ado/LookupIndexes.h"
#include "ado/TrigramIndex.h"
#include "ado/TsqlDates.h"
#include "ado/TsqlDecimal.h"
#include "platform/Amounts.h"

#include <QAtomicInt>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVarLengthArray>
#include <QSqlError>
#include <QUrl>

#include <sqlite3.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <optional>
#include <span>

namespace ado::detail {

namespace {

const char *const kRowidAlias = "__planor_rowid__";

QString quoteName(const QString &name)
{
    QString n = name;
    n.replace('"', "\"\"");
    return '"' + n + '"';
}

// A statement's first word in capitals, held without an allocation: every statement run is
// sorted by it, several times. A word of other letters, or longer than any word acted on,
// is left empty.
struct Word {
    char text[12] = {};
    bool operator==(const char *w) const { return std::strcmp(text, w) == 0; }
    bool operator!=(const char *w) const { return !(*this == w); }
};

Word firstWord(const QString &sql)
{
    Word w;
    qsizetype i = 0;
    const qsizetype n = sql.size();
    while (i < n && (sql.at(i).isSpace() || sql.at(i) == u';'))
        ++i;
    for (size_t k = 0; i < n && sql.at(i).isLetter(); ++i, ++k) {
        const char16_t c = sql.at(i).unicode();
        if (k + 1 >= sizeof w.text || c >= 0x80)
            return Word();
        w.text[k] = char(c >= u'a' && c <= u'z' ? c - (u'a' - u'A') : c);
    }
    return w;
}

// The table name in SQLite's "UNIQUE constraint failed: T.c" message.
QString tableInMessage(const QString &msg)
{
    const int colon = int(msg.lastIndexOf(':'));
    if (colon < 0)
        return QString();
    return msg.mid(colon + 1).trimmed().section('.', 0, 0).section(',', 0, 0).trimmed();
}

// SQL Server's own number for the errors the registered functions raise, known by their
// wording (the functions word them as SQL Server does).
struct RuntimeError {
    const char *start;
    long number;
    long native;
    const char *state;
    const char *contains = nullptr; // a second part of the wording, when the start is shared
};

const RuntimeError kRuntimeErrors[] = {
    {"Conversion failed when converting date and/or time", adErrConversion, 241, "22007"},
    {"The conversion of a varchar data type to a datetime", adErrConversion, 242, "22008"},
    {"Conversion failed when converting the ", adErrConversion, 245, "22018"},
    {"Error converting data type ", adErrConversion, 8114, "22018"},
    {"Arithmetic overflow error for data type", adErrDataOverflow, 220, "22003"},
    {"Arithmetic overflow error", adErrDataOverflow, 8115, "22003"},
    {"The conversion of the varchar value", adErrDataOverflow, 244, "22003", "an INT"},
    {"The conversion of the varchar value", adErrDataOverflow, 248, "22003"},
    {"Operand data type ", adErrSyntax, 8117, "42000"},
    {"Divide by zero error encountered", adErrSyntax, 8134, "22012"},
    {"The datediff function resulted in an overflow", adErrDataOverflow, 535, "22003"},
    {"Invalid length parameter passed to the ", adErrSyntax, 536, "42000"},
    {"Adding a value to a '", adErrDataOverflow, 517, "22008"},
    {"Subquery returned more than 1 value", adErrSyntax, 512, "21000"},
    {"Cannot construct data type ", adErrConversion, 289, "22007"},
    {"Explicit conversion from data type ", adErrConversion, 529, "42000"},
    {"The datepart ", adErrSyntax, 9810, "42000"},
    {"The offset specified in a OFFSET clause may not be negative", adErrSyntax, 10742, "42000"},
    {"The number of rows provided for a FETCH clause must be greater", adErrSyntax, 10744,
     "42000"},
};

// A failure of the registered functions' wording with the server's number; the generic
// syntax error (102) for any other message.
Failure runtimeFailure(const QString &msg)
{
    for (const RuntimeError &e : kRuntimeErrors)
        if (msg.startsWith(QLatin1String(e.start))
            && (!e.contains || msg.contains(QLatin1String(e.contains))))
            return Failure::of(e.number, e.native, QLatin1String(e.state), msg);
    return Failure::of(adErrSyntax, 102, "42000", msg);
}

// What the process knows of a database file, shared by every connection on it: once the
// file is found damaged nothing more is written to it this session.
struct FileState {
    std::atomic<bool> damaged{false};
    std::atomic<bool> checked{false}; // the check at the first open ran
};

std::shared_ptr<FileState> stateOfFile(const QString &file)
{
    static QMutex mutex;
    static QHash<QString, std::shared_ptr<FileState>> files;
    const QMutexLocker lock(&mutex);
    std::shared_ptr<FileState> &state = files[file];
    if (!state)
        state = std::make_shared<FileState>();
    return state;
}

// The database and file behind each open connection, for the failures read off a handle.
struct OpenFile {
    QString database;
    QString file;
    std::shared_ptr<FileState> state;
};

QMutex g_openFilesMutex;
QHash<sqlite3 *, OpenFile> g_openFiles;

Failure damagedFailure(const QString &database, const QString &file, const QString &detail)
{
    Failure f = Failure::of(
        adErrProviderFailed, 824, "HY000",
        QString("El archivo de la base de datos %1 (%2) está dañado: no se graba nada más en él "
                "en esta sesión. Restaure la última copia de seguridad de ese archivo.%3")
            .arg(database, file,
                 detail.isEmpty() ? QString() : QStringLiteral("\r\n\r\nDetalle: ") + detail));
    f.damagedDatabase = database;
    f.damagedFile = file;
    return f;
}

// SQLite found the file damaged (or not a database at all): it is marked so for the
// session, and the failure tells the user.
Failure damagedFailure(sqlite3 *h, const QString &msg)
{
    OpenFile open;
    {
        const QMutexLocker lock(&g_openFilesMutex);
        open = g_openFiles.value(h);
    }
    if (!open.state)
        return Failure::of(adErrProviderFailed, 824, "HY000", msg);
    open.state->damaged = true;
    return damagedFailure(open.database, open.file, msg);
}

// The disk of the database is full. A statement that fails so has written nothing (SQLite
// takes back what it began, and a batch is rolled back), which is what the user is told;
// the engine's own words are only the detail, and go to the log.
Failure diskFullFailure(sqlite3 *h, const QString &msg)
{
    QString database;
    if (h) {
        const QMutexLocker lock(&g_openFilesMutex);
        database = g_openFiles.value(h).database;
    }
    qCWarning(lcAdo) << "disk full writing" << (database.isEmpty() ? "a work file" : database)
                     << ":" << msg;
    const QString where = database.isEmpty()
        ? QStringLiteral("No hay espacio libre en el disco")
        : QStringLiteral("No hay espacio libre en el disco de la base de datos ") + database;
    return Failure::of(adErrProviderFailed, nativeDiskFull, "HY000",
                       where
                           + QStringLiteral(": no se grabó nada. Libere espacio en el disco y "
                                            "vuelva a intentarlo.\r\n\r\nDetalle: ")
                           + msg);
}

// Any other failure of the engine: a sentence of the user's, the engine's words as the
// detail below it.
Failure engineFailure(sqlite3 *h, const QString &msg)
{
    QString database;
    if (h) {
        const QMutexLocker lock(&g_openFilesMutex);
        database = g_openFiles.value(h).database;
    }
    qCWarning(lcAdo) << "engine failure on" << database << ":" << msg;
    return Failure::of(adErrProviderFailed, 0, "HY000",
                       (database.isEmpty()
                            ? QStringLiteral("La base de datos no pudo completar la operación.")
                            : QStringLiteral("La base de datos ") + database
                                + QStringLiteral(" no pudo completar la operación."))
                           + QStringLiteral("\r\n\r\nDetalle: ") + msg);
}

// A failed write of the system that means a full disk (no space, quota, or a file larger
// than the system lets it grow).
bool diskFullErrno(sqlite3 *h)
{
    if (!h)
        return false;
    const int e = sqlite3_system_errno(h);
    return e == ENOSPC || e == EDQUOT || e == EFBIG;
}

Failure mapError(sqlite3 *h, int rc)
{
    const int ext = h ? sqlite3_extended_errcode(h) : rc;
    const QString msg =
        h ? QString::fromUtf8(sqlite3_errmsg(h)) : QString::fromUtf8(sqlite3_errstr(rc));
    Failure f;
    switch (ext) {
    case SQLITE_CONSTRAINT_PRIMARYKEY:
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_ROWID: {
        const QString table = tableInMessage(msg);
        f = Failure::of(
            adErrIntegrity, nativeDuplicateKey, "23000",
            QString("Violation of %1 constraint. Cannot insert duplicate key in "
                    "object 'dbo.%2'. (%3)")
                .arg(ext == SQLITE_CONSTRAINT_UNIQUE ? "UNIQUE KEY" : "PRIMARY KEY", table, msg));
        f.errors.push_back(statementTerminated());
        return f;
    }
    case SQLITE_CONSTRAINT_CHECK:
        if (msg.contains("sswidth_", Qt::CaseInsensitive)) {
            f = Failure::of(adErrDataOverflow, nativeTruncation, "22001",
                            "String or binary data would be truncated.");
        } else {
            f = Failure::of(adErrIntegrity, 547, "23000",
                            "The statement conflicted with a CHECK constraint. (" + msg + ")");
        }
        f.errors.push_back(statementTerminated());
        return f;
    case SQLITE_CONSTRAINT_NOTNULL:
        f = Failure::of(adErrIntegrity, 515, "23000",
                        "Cannot insert the value NULL into a column that does not allow "
                        "nulls. ("
                            + msg + ")");
        f.errors.push_back(statementTerminated());
        return f;
    case SQLITE_CONSTRAINT_FOREIGNKEY:
        f = Failure::of(adErrIntegrity, 547, "23000",
                        "The statement conflicted with a FOREIGN KEY constraint. (" + msg + ")");
        f.errors.push_back(statementTerminated());
        return f;
    default:
        break;
    }
    switch (ext & 0xff) {
    case SQLITE_CONSTRAINT:
        f = Failure::of(adErrIntegrity, 547, "23000", msg);
        f.errors.push_back(statementTerminated());
        return f;
    case SQLITE_ERROR:
        if (msg.startsWith("no such table") || msg.startsWith("no such view"))
            return Failure::of(adErrTableMissing, 208, "42S02", msg);
        if (msg.startsWith("no such column")
            || (msg.startsWith("table ") && msg.contains(" has no column named ")))
            return Failure::of(adErrSyntax, 207, "42S22", msg);
        if (msg.contains("already exists")) {
            static const QRegularExpression named(QStringLiteral("^\\w+ (.*) already exists"));
            const QRegularExpressionMatch m = named.match(msg);
            QString object = m.hasMatch() ? m.captured(1) : QString();
            if (object.startsWith('[') && object.endsWith(']'))
                object = object.mid(1, object.size() - 2);
            return Failure::of(
                adErrSyntax, 2714, "42S01",
                QString("There is already an object named '%1' in the database.").arg(object));
        }
        if (msg.contains(QLatin1String(" values for "))
            || msg.contains(QLatin1String(" columns but ")))
            return Failure::of(adErrSyntax, 213, "21S01",
                               "Column name or number of supplied values does not match table "
                               "definition. ("
                                   + msg + ")");
        if (msg.endsWith(QLatin1String(": syntax error"))
            && msg.startsWith(QLatin1String("near \""))) {
            // SQL Server's form: the token, and whether it is a reserved word.
            long number = 102;
            const QString token = msg.mid(6, msg.size() - 6 - 15);
            const QString text = syntaxError(token, &number) + " (" + msg + ")";
            return Failure::of(adErrSyntax, number, "42000", text);
        }
        if (msg.startsWith("no such function"))
            return Failure::of(adErrSyntax, 195, "42000", msg);
        return runtimeFailure(msg);
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_INTERRUPT:
        return Failure::of(adErrTimeout, 0, "HYT00", "Query timeout expired (" + msg + ")");
    case SQLITE_MISMATCH:
    case SQLITE_RANGE:
    case SQLITE_TOOBIG:
        return Failure::of(adErrConversion, 8114, "22018", msg);
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return damagedFailure(h, msg);
    case SQLITE_FULL:
        return diskFullFailure(h, msg);
    case SQLITE_IOERR:
        if (diskFullErrno(h))
            return diskFullFailure(h, msg);
        return engineFailure(h, msg);
    default:
        return engineFailure(h, msg);
    }
}

// Prepared statements kept by their SQLite text, so that a statement run again is not
// prepared again. A statement in use is out of the cache; a second user of the same text
// meanwhile prepares its own.
class StatementCache {
public:
    ~StatementCache() { clear(); }
    sqlite3_stmt *take(const QByteArray &sql) { return m_idle.take(sql); }
    void giveBack(const QByteArray &sql, sqlite3_stmt *st)
    {
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        if (m_idle.size() >= kSize) {
            sqlite3_finalize(st);
            return;
        }
        // One look-up: a statement of the same text already waiting stays.
        sqlite3_stmt *&waiting = m_idle[sql];
        if (waiting)
            sqlite3_finalize(st);
        else
            waiting = st;
    }
    void clear()
    {
        for (sqlite3_stmt *st : std::as_const(m_idle))
            sqlite3_finalize(st);
        m_idle.clear();
    }

private:
    static constexpr int kSize = 256;
    QHash<QByteArray, sqlite3_stmt *> m_idle;
};

// The place of one statement of a text's shape (LiteralLifting.h): its prepared statement
// waits here between runs with its result columns, so that a run of the shape finds them
// without looking its text up in the caches.
struct StatementSlot {
    StatementSlot() = default;
    StatementSlot(const StatementSlot &) = delete;
    StatementSlot &operator=(const StatementSlot &) = delete;
    ~StatementSlot() { sqlite3_finalize(idle); }
    QByteArray text;              // what the statement is prepared from; empty until then
    sqlite3_stmt *idle = nullptr; // null while a run holds it
    std::optional<std::vector<Column>> columns;
    std::optional<QByteArray> searched; // the text as a SELECT with rows runs it
    std::optional<Word> word;           // the statement's first word
};
using SlotPtr = std::shared_ptr<StatementSlot>;

class Stmt {
public:
    Stmt() = default;
    ~Stmt() { release(); }
    Stmt(const Stmt &) = delete;
    Stmt &operator=(const Stmt &) = delete;
    Stmt(Stmt &&o) noexcept
        : m_s(o.m_s), m_cache(o.m_cache), m_sql(std::move(o.m_sql)), m_slot(std::move(o.m_slot))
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
    // The statement goes back to `cache` under `sql` when done with.
    void keepAs(StatementCache *cache, const QByteArray &sql)
    {
        m_cache = cache;
        m_sql = sql;
    }
    // The statement goes back to its slot when done with (kept alive meanwhile, should its
    // shape be forgotten).
    void keepIn(SlotPtr slot) { m_slot = std::move(slot); }
    bool inSlot() const { return m_slot != nullptr; }

private:
    void release()
    {
        if (m_s && m_slot && !m_slot->idle) {
            // Every run of a shape binds all its parameters: the old values need no clearing.
            sqlite3_reset(m_s);
            m_slot->idle = m_s;
        } else if (m_s && m_cache) {
            m_cache->giveBack(m_sql, m_s);
        } else {
            sqlite3_finalize(m_s);
        }
        m_s = nullptr;
        m_cache = nullptr;
        m_slot.reset();
    }
    sqlite3_stmt *m_s = nullptr;
    StatementCache *m_cache = nullptr;
    QByteArray m_sql;
    SlotPtr m_slot;
};

// One value of the statement's current row; its text stays SQLite's until the next step.
Cell readCell(sqlite3_stmt *s, int col)
{
    Cell cell;
    switch (sqlite3_column_type(s, col)) {
    case SQLITE_INTEGER:
        cell.kind = Cell::Int;
        cell.i = sqlite3_column_int64(s, col);
        break;
    case SQLITE_FLOAT:
        cell.kind = Cell::Real;
        cell.d = sqlite3_column_double(s, col);
        break;
    case SQLITE_TEXT:
        cell.kind = Cell::Text;
        cell.text = reinterpret_cast<const char *>(sqlite3_column_text(s, col));
        cell.size = quint32(sqlite3_column_bytes(s, col));
        break;
    case SQLITE_BLOB:
        cell.kind = Cell::Blob;
        cell.text = static_cast<const char *>(sqlite3_column_blob(s, col));
        cell.size = quint32(sqlite3_column_bytes(s, col));
        break;
    default:
        break;
    }
    return cell;
}

// A forward-only walk over a statement still running: the values of the current row are
// read from the statement itself, so the rows are never all in memory. The engine drains
// its streams (reads their remaining rows into memory) before it runs any other statement
// and when it closes.
class SqliteRowStream final : public RowStream {
public:
    using Registry = std::vector<SqliteRowStream *>;

    // The engine made the statement's first step (it waits on locks and asks the user);
    // `hasRow` is what it gave.
    SqliteRowStream(sqlite3 *h, Stmt stmt, std::vector<Column> columns, Registry *registry,
                    bool hasRow)
        : m_h(h), m_stmt(std::move(stmt)), m_registry(registry)
    {
        m_tail.columns = std::move(columns);
        m_row.resize(m_tail.columns.size());
        if (hasRow) {
            readValues();
        } else {
            m_end = true;
            m_stmt.reset();
        }
        m_registry->push_back(this);
    }
    ~SqliteRowStream() override { detach(); }

    QVariant value(int col) const override
    {
        const Column &column = m_tail.columns[size_t(col)];
        if (m_drained)
            return ResultSet::valueOf(m_tail.cell(m_tailRow, col), column);
        return ResultSet::valueOf(m_row[size_t(col)], column);
    }

    bool atEnd() const override { return m_end; }

    void next() override
    {
        if (m_end)
            return;
        if (!m_drained) {
            readRow();
            return;
        }
        m_end = ++m_tailRow >= m_tail.rowCount();
        if (m_end && m_failure) {
            const Failure f = *m_failure;
            m_failure.reset();
            throw f;
        }
    }

    long remaining() override
    {
        drain();
        return m_end ? 0 : m_tail.rowCount() - m_tailRow;
    }

    ResultSet takeRows() override
    {
        drain();
        if (m_failure) {
            const Failure f = *m_failure;
            m_failure.reset();
            throw f;
        }
        ResultSet rows;
        rows.columns = m_tail.columns;
        for (long r = m_end ? m_tail.rowCount() : m_tailRow; r < m_tail.rowCount(); ++r)
            rows.appendRow(m_tail.rowCells(r).data());
        rows.deleted.assign(size_t(rows.rowCount()), 0);
        m_end = true;
        return rows;
    }

    // Reads the rest of the rows into memory and gives the statement back.
    void drain()
    {
        if (m_drained)
            return;
        if (!m_end) {
            m_tail.appendRow(m_row.data());
            try {
                while (stepRow()) {
                    readValues();
                    m_tail.appendRow(m_row.data());
                }
            } catch (const Failure &f) {
                // Raised to the walk when it gets past the rows read before the failure.
                m_failure = f;
            }
        }
        m_tail.deleted.assign(size_t(m_tail.rowCount()), 0);
        m_tailRow = 0;
        m_drained = true;
        m_end = m_tail.rowCount() == 0;
        m_stmt.reset();
    }

    // The engine goes: the stream keeps what it has read and no longer names the engine.
    void detach()
    {
        if (!m_registry)
            return;
        std::erase(*m_registry, this);
        m_registry = nullptr;
    }

private:
    bool stepRow()
    {
        if (!m_stmt.get())
            return false;
        const int rc = sqlite3_step(m_stmt.get());
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE) {
            m_stmt.reset();
            return false;
        }
        Failure f = mapError(m_h, rc);
        m_stmt.reset();
        m_end = true;
        throw f;
    }

    void readValues()
    {
        for (size_t c = 0; c < m_row.size(); ++c)
            m_row[c] = readCell(m_stmt.get(), int(c));
    }

    void readRow()
    {
        if (!stepRow()) {
            m_end = true;
            return;
        }
        readValues();
    }

    sqlite3 *m_h;
    Stmt m_stmt;
    Registry *m_registry;
    std::vector<Cell> m_row; // the current row while the statement runs
    ResultSet m_tail;        // the columns; the rows left once drained
    long m_tailRow = 0;
    bool m_drained = false;
    bool m_end = false;
    std::optional<Failure> m_failure;
};

// Converts a value the caller set into what the column stores; raises SQL Server's
// conversion error for a text that is no date in a date column.
void bindValue(sqlite3_stmt *s, int idx, const QVariant &v, const QString &declType,
               const tsql::SessionOptions &session)
{
    if (!v.isValid() || v.isNull()) {
        sqlite3_bind_null(s, idx);
        return;
    }
    Column c;
    c.declType = declType;
    describeDeclared(c);
    if (c.type == adCurrency || c.type == adNumeric) {
        // Kept to the column's scale in the exact stored form, as the server stores it.
        tsql::Decimal d;
        const std::optional<QString> digits = platform::exactText(v);
        if (digits && tsql::decimalFromText(*digits, d)) {
            d = tsql::decimalRounded(d, c.scale);
            if (c.type == adNumeric && tsql::integralDigits(d) > c.precision - c.scale)
                throw Failure::of(adErrDataOverflow, 8115, "22003",
                                  "Arithmetic overflow error converting numeric to data type "
                                  "numeric.");
            if (c.type == adCurrency && !tsql::fitsMoney(d, c.precision == 10))
                throw Failure::of(adErrDataOverflow, 8115, "22003",
                                  QStringLiteral("Arithmetic overflow error converting "
                                                 "expression to data type %1.")
                                      .arg(c.precision == 10 ? "smallmoney" : "money"));
            unsigned char bytes[tsql::kStoredDecimalMax];
            sqlite3_bind_blob(s, idx, bytes, tsql::storedDecimal(d, bytes), SQLITE_TRANSIENT);
            return;
        }
    }
    if (c.kind == ValueKind::Int && v.typeId() != QMetaType::Bool) {
        // An integer column keeps an integer of its type's range, as the server converts.
        const int bytes = int(c.definedSize);
        const bool text = v.typeId() == QMetaType::QString;
        const bool integral =
            !text && v.typeId() != QMetaType::Double && v.typeId() != QMetaType::Float;
        const QString t = text ? v.toString().trimmed() : QString();
        bool ok = true;
        const double x = text ? (t.isEmpty() ? 0.0 : t.toDouble(&ok)) : std::trunc(v.toDouble());
        qlonglong n = integral ? v.toLongLong() : qlonglong(x);
        if (text && !t.isEmpty())
            n = t.toLongLong(&ok);
        if (!ok)
            throw runtimeFailure(QString("Conversion failed when converting the varchar value "
                                         "'%1' to data type %2.")
                                     .arg(t.left(100), QLatin1String(integerTypeName(bytes))));
        const QString error = integerConversionError(integral ? double(n) : x, bytes, integral,
                                                     text ? t : QString());
        if (!error.isEmpty())
            throw runtimeFailure(error);
        sqlite3_bind_int64(s, idx, n);
        return;
    }
    if ((c.type == adChar || c.type == adWChar) && c.definedSize > 0 && c.definedSize <= 8000) {
        // char(n) keeps its n characters, padded with blanks.
        const QByteArray b = v.toString().leftJustified(qsizetype(c.definedSize), u' ').toUtf8();
        sqlite3_bind_text(s, idx, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Bool:
        sqlite3_bind_int(s, idx, v.toBool() ? 1 : 0);
        return;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::Char:
    case QMetaType::UChar:
        if (c.kind == ValueKind::Text) {
            const QByteArray b = QByteArray::number(v.toLongLong());
            sqlite3_bind_text(s, idx, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        } else {
            sqlite3_bind_int64(s, idx, v.toLongLong());
        }
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_bind_double(s, idx, v.toDouble());
        return;
    case QMetaType::QDateTime: {
        const QByteArray b = storedDate(v.toDateTime()).toUtf8();
        sqlite3_bind_text(s, idx, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        return;
    }
    case QMetaType::QDate: {
        const QByteArray b = storedDate(QDateTime(v.toDate(), QTime(0, 0))).toUtf8();
        sqlite3_bind_text(s, idx, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        return;
    }
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        sqlite3_bind_blob(s, idx, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        return;
    }
    default:
        break;
    }
    QString text = v.toString();
    if (c.kind == ValueKind::Date) {
        if (text.trimmed().isEmpty()) {
            sqlite3_bind_null(s, idx);
            return;
        }
        const tsql::DateText d =
            tsql::parseDateText(text.trimmed(), session, tsql::dateKindOf(c.declType));
        if (!d.valid && d.looksLikeDate)
            throw Failure::of(adErrConversion, 242, "22008",
                              "The conversion of a varchar data type to a datetime data type "
                              "resulted in an out-of-range value.");
        if (!d.valid)
            throw Failure::of(adErrConversion, 241, "22007",
                              "Conversion failed when converting date and/or time from "
                              "character string.");
        text = tsql::storedForm(d.value);
    } else if (c.kind == ValueKind::Bool) {
        const QString t = text.trimmed().toLower();
        if (t == "1" || t == "true" || t == "0" || t == "false") {
            sqlite3_bind_int(s, idx, (t == "1" || t == "true") ? 1 : 0);
            return;
        }
    }
    const QByteArray b = text.toUtf8();
    sqlite3_bind_text(s, idx, b.constData(), int(b.size()), SQLITE_TRANSIENT);
}

void describeComputed(Column &col, const ColumnType &type)
{
    switch (type.code) {
    case adInteger:
        col.kind = ValueKind::Int;
        col.definedSize = 4;
        break;
    case adBigInt:
        col.kind = ValueKind::Int;
        col.definedSize = 8;
        break;
    case adDouble:
        col.kind = ValueKind::Real;
        col.definedSize = 8;
        break;
    case adCurrency:
    case adNumeric:
        col.kind = ValueKind::Exact;
        col.definedSize = type.code == adNumeric ? 19 : 8;
        break;
    case adSmallInt:
    case adTinyInt:
    case adUnsignedTinyInt:
        col.kind = ValueKind::Int;
        col.definedSize = type.code == adSmallInt ? 2 : 1;
        break;
    case adBoolean:
        col.kind = ValueKind::Bool;
        col.definedSize = 2;
        break;
    case adChar:
    case adWChar:
    case adVarChar:
    case adVarWChar:
        if (type.length <= 0)
            return;
        col.kind = ValueKind::Text;
        col.definedSize = long(type.length);
        break;
    case adDBTimeStamp:
    case adDBDate:
        col.kind = ValueKind::Date;
        col.definedSize = type.code == adDBDate ? 6 : 16;
        break;
    default:
        return;
    }
    col.type = type.code;
    col.precision = type.precision;
    col.scale = type.scale;
}

class SqliteEngine final : public Engine, private BatchHost {
public:
    ~SqliteEngine() override { close(); }

    void open(const OpenParams &p) override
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
        m_session = *options;
        openFile(p.database);
    }

    void close() override
    {
        if (m_connName.isEmpty())
            return;
        drainStreams();
        for (SqliteRowStream *st : std::vector<SqliteRowStream *>(m_streams))
            st->detach();
        forgetTranslations();
        if (!sqlite3_get_autocommit(m_h) && !m_issued.empty()) {
            // A transaction left open ends with the connection, as on the server; the
            // identities it handed out stay used.
            sqlite3_exec(m_h, "ROLLBACK", nullptr, nullptr, nullptr);
            keepIssuedIdentities();
        }
        keepStatistics(&refreshStatisticsBeforeClose);
        m_issued.clear();
        m_rowcount = 0;
        m_identity.reset();
        m_scopeIdentity.reset();
        {
            // A transaction left open ends with the connection, as on the server.
            m_db.close();
            m_db = QSqlDatabase();
        }
        QSqlDatabase::removeDatabase(m_connName);
        m_connName.clear();
        {
            const QMutexLocker lock(&g_openFilesMutex);
            g_openFiles.remove(m_h);
        }
        m_h = nullptr;
        m_state.reset();
        m_file.clear();
        m_tranCount = 0;
    }

    bool isOpen() const override { return m_h != nullptr; }
    QString database() const override { return m_database; }

    void useDatabase(const QString &name) override
    {
        if (name.trimmed().compare(m_database, Qt::CaseInsensitive) == 0)
            return;
        if (m_tranCount > 0)
            throw Failure::of(adErrProviderFailed, 226, "42000",
                              "The database cannot be changed inside a transaction.");
        checkExists(name.trimmed());
        close();
        openFile(name.trimmed());
    }

    // The busy handler reads it at each wait.
    void setCommandTimeout(long seconds) override { m_commandTimeout = seconds; }

    void execute(const QString &text, long *affected, ResultSet *rows, bool keyed) override
    {
        run(text, affected, rows, keyed, nullptr);
    }

    void executeStreamed(const QString &text, ResultSet *rows,
                         std::unique_ptr<RowStream> *stream) override
    {
        run(text, nullptr, rows, false, stream);
    }

    void run(const QString &text, long *affected, ResultSet *rows, bool keyed,
             std::unique_ptr<RowStream> *stream)
    {
        // An open stream holds its connection's view of the database as it was when it was
        // opened: another statement first lets it go, so the statement sees every commit
        // of other connections (and cannot change rows the stream has still to give).
        drainStreams();
        m_scopeIdentity.reset(); // each text is a batch of its own
        long total = -1;
        const LiftedText lifted = liftLiterals(text, m_session);
        if (const ShapePtr shape = shapeOf(text, lifted)) {
            runShape(*shape, lifted.values, total, rows, keyed, stream);
        } else {
            Translation t = translated(text);
            if (!t.ok())
                throw Failure::of(adErrSyntax, t.errorNumber, "42000", t.error);
            if (t.batch) {
                runBatch(*this, text, t.batch, affected, rows);
                return;
            }
            quint64 generation = m_generation;
            for (int i = 0; i < t.statements.size(); ++i) {
                if (m_generation != generation) {
                    // A table made or changed by an earlier statement: the rest is translated
                    // again with it (an INSERT without columns, a rounded amount, …).
                    Translation again = translated(text);
                    if (again.ok() && !again.batch
                        && again.statements.size() == t.statements.size())
                        t = std::move(again);
                    generation = m_generation;
                }
                const bool last = i == t.statements.size() - 1;
                runStatement(t.statements.at(i), {}, total, rows, keyed && last, nullptr,
                             last ? stream : nullptr,
                             i < t.resultTypes.size() ? &t.resultTypes.at(i) : nullptr);
            }
        }
        if (affected)
            *affected = total;
    }

    std::vector<TableEntry> tables(const QString &name) override
    {
        const QString wanted = name.trimmed();
        bool ascii = true;
        for (const QChar c : wanted)
            ascii = ascii && c.unicode() < 0x80;
        // One name in ASCII is found through SQLite's own table of names (a save asks it
        // every time; a file holds hundreds of objects); the statement is kept. Its match
        // folds ASCII letters only, so a name with others is looked for among all.
        static const QByteArray one =
            "SELECT name, type FROM pragma_table_list(?1) WHERE schema = 'main' "
            "AND type IN ('table','view')";
        static const QByteArray all =
            "SELECT name, type FROM sqlite_master WHERE type IN ('table','view') "
            "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
            "AND instr(lower(name), '$trigramas') = 0 ORDER BY name";
        const QByteArray &sql = !wanted.isEmpty() && ascii ? one : all;
        std::vector<TableEntry> out;
        Stmt s;
        if (sqlite3_stmt *kept = m_statements.take(sql))
            s.reset(kept);
        else
            prepare(s, QString::fromLatin1(sql));
        s.keepAs(&m_statements, sql);
        if (&sql == &one) {
            const QByteArray n = wanted.toUtf8();
            sqlite3_bind_text(s.get(), 1, n.constData(), int(n.size()), SQLITE_TRANSIENT);
        }
        while (step(s)) {
            const QString found = text(s.get(), 0);
            if (!wanted.isEmpty()
                && (found.compare(wanted, Qt::CaseInsensitive) != 0
                    || found.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive)
                    || found.contains(QLatin1String("$trigramas"), Qt::CaseInsensitive)))
                continue;
            out.push_back(
                {found,
                 text(s.get(), 1) == "view" ? QStringLiteral("VIEW") : QStringLiteral("TABLE")});
        }
        return out;
    }

    std::vector<ColumnEntry> columns(const QString &table) override
    {
        std::vector<ColumnEntry> out;
        Stmt s;
        prepare(s,
                "SELECT m.name, p.cid, p.name, p.type, p.\"notnull\" FROM sqlite_master m "
                "JOIN pragma_table_info(m.name) p WHERE m.type IN ('table','view') "
                "AND m.name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
                "AND instr(lower(m.name), '$trigramas') = 0 "
                "AND (?1 = '' OR m.name = ?1 COLLATE NOCASE) ORDER BY m.name, p.cid");
        const QByteArray t = table.trimmed().toUtf8();
        sqlite3_bind_text(s.get(), 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        while (step(s)) {
            ColumnEntry c;
            c.table = text(s.get(), 0);
            c.ordinal = sqlite3_column_int(s.get(), 1) + 1;
            c.name = text(s.get(), 2);
            c.declType = text(s.get(), 3);
            c.nullable = sqlite3_column_int(s.get(), 4) == 0;
            out.push_back(c);
        }
        return out;
    }

    QStringList primaryKey(const QString &table) override
    {
        Stmt s;
        prepare(s, "SELECT name FROM pragma_table_info(?1) WHERE pk > 0 ORDER BY pk");
        const QByteArray t = table.toUtf8();
        sqlite3_bind_text(s.get(), 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        QStringList out;
        while (step(s))
            out << text(s.get(), 0);
        return out;
    }

    qint64 write(const RowWrite &w) override
    {
        drainStreams();
        QString sql;
        QStringList where;
        if (w.byRowid) {
            where << "rowid = ?";
        } else {
            for (size_t i = 0; i < w.keyColumns.size(); ++i)
                where << quoteName(w.keyColumns[i]) + " IS ?";
        }
        if (w.kind == RowWrite::Insert) {
            if (w.columns.empty()) {
                sql = "INSERT INTO " + quoteName(w.table) + " DEFAULT VALUES";
            } else {
                QStringList names, marks;
                for (const QString &c : w.columns) {
                    names << quoteName(c);
                    marks << "?";
                }
                sql = "INSERT INTO " + quoteName(w.table) + " (" + names.join(',') + ") VALUES ("
                    + marks.join(',') + ")";
            }
        } else if (w.kind == RowWrite::Update) {
            QStringList sets;
            for (const QString &c : w.columns)
                sets << quoteName(c) + " = ?";
            sql = "UPDATE " + quoteName(w.table) + " SET " + sets.join(',') + " WHERE "
                + where.join(" AND ");
        } else {
            sql = "DELETE FROM " + quoteName(w.table) + " WHERE " + where.join(" AND ");
        }
        Stmt s;
        prepare(s, sql);
        int idx = 1;
        if (w.kind != RowWrite::Delete) {
            for (size_t i = 0; i < w.columns.size(); ++i)
                bindValue(s.get(), idx++, w.values[i], w.declTypes[i], m_session);
        }
        if (w.kind != RowWrite::Insert) {
            if (w.byRowid) {
                sqlite3_bind_int64(s.get(), idx++, w.rowid);
            } else {
                for (const QVariant &v : w.keyValues)
                    bindValue(s.get(), idx++, v, QString(), m_session);
            }
        }
        m_stmtInserted = false;
        {
            // A failure goes on up to the caller, who reports it; the identities issued so
            // far stay issued.
            auto keepIdentities = qScopeGuard([this] { keepIssuedIdentities(); });
            step(s);
            keepIdentities.dismiss();
        }
        afterSuccess();
        if (w.kind != RowWrite::Insert && sqlite3_changes(m_h) == 0)
            throw Failure::of(adErrRowNotFound, 0, "HY000",
                              "Row cannot be located for updating. Some values may have been "
                              "changed since it was last read.");
        return w.kind == RowWrite::Insert ? sqlite3_last_insert_rowid(m_h) : 0;
    }

    bool reread(const QString &table, qint64 rowid, ResultSet &rs, long row) override
    {
        drainStreams();
        QStringList names;
        std::vector<int> cols;
        for (int c = 0; c < rs.columnCount(); ++c) {
            const Column &col = rs.columns[size_t(c)];
            if (col.table.compare(table, Qt::CaseInsensitive) == 0 && !col.origin.isEmpty()) {
                names << quoteName(col.origin);
                cols.push_back(c);
            }
        }
        if (names.isEmpty())
            return false;
        Stmt s;
        prepare(s, "SELECT " + names.join(',') + " FROM " + quoteName(table) + " WHERE rowid = ?");
        sqlite3_bind_int64(s.get(), 1, rowid);
        if (!step(s))
            return false;
        std::vector<Cell> cells = rs.rowCells(row);
        for (size_t k = 0; k < cols.size(); ++k)
            cells[size_t(cols[k])] = readCell(s.get(), int(k));
        rs.replaceRow(row, cells.data());
        return true;
    }

private:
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
    qint64 busyWaitMillis() const
    {
        const qint64 timeout = m_commandTimeout <= 0 ? -1 : qint64(m_commandTimeout) * 1000;
        if (!EmbeddedStore::busyPrompt())
            return timeout;
        return timeout < 0 ? EmbeddedStore::busyPromptMillis
                           : std::min<qint64>(timeout, EmbeddedStore::busyPromptMillis);
    }

    static int onBusy(void *engine, int count)
    {
        auto *self = static_cast<SqliteEngine *>(engine);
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
    bool waitsAgain()
    {
        const EmbeddedStore::BusyPrompt &prompt = EmbeddedStore::busyPrompt();
        if (!prompt)
            return false;
        if (prompt(m_database))
            return true;
        m_busyCancelled = true;
        return false;
    }

    // The failure of the last call that failed with `rc`.
    Failure failureOf(int rc)
    {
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
    bool restartsHoldingTheWriteLock()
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

    int prepareWaiting(const char *sql, int bytes, Stmt &s, const char **tail)
    {
        for (;;) {
            const int rc = sqlite3_prepare_v2(m_h, sql, bytes, s.out(), tail);
            if ((rc & 0xff) != SQLITE_BUSY || !waitsAgain())
                return rc;
        }
    }

    static bool endsTransaction(sqlite3_stmt *st)
    {
        const Word word = firstWord(QString::fromUtf8(sqlite3_sql(st)));
        return word == "COMMIT" || word == "END";
    }

    // ---- A damaged file ----

    // A write (or the COMMIT of one) to a file found damaged is refused, and a transaction
    // open on it is rolled back: nothing more reaches the file. The connection's own
    // settings at its open are no write.
    void refuseWriteIfDamaged(sqlite3_stmt *st)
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
    void checkSmallFileOnce()
    {
        if (!m_state || m_state->checked.exchange(true))
            return;
        try {
            Stmt pages;
            prepare(pages, "PRAGMA page_count");
            if (!step(pages) || sqlite3_column_int64(pages.get(), 0) > kCheckedPages)
                return;
            Stmt check;
            prepare(check, "PRAGMA quick_check(1)");
            if (step(check) && text(check.get(), 0) != QLatin1String("ok")) {
                m_state->damaged = true;
                qCCritical(lcAdo) << "quick check of" << m_file << ":" << text(check.get(), 0);
            }
        } catch (const Failure &f) {
            if (f.damagedFile.isEmpty())
                throw;
        }
        if (m_state->damaged)
            EmbeddedStore::tellDamaged(m_database, m_file);
    }

    static constexpr qint64 kCheckedPages = 4096;

    static void checkExists(const QString &name)
    {
        if (!name.isEmpty() && !EmbeddedStore::databaseExists(name))
            throw Failure::of(adErrProviderFailed, 4060, "42000",
                              QString("Cannot open database \"%1\" requested by the login. "
                                      "The login failed.")
                                  .arg(name));
    }

    // The user is told as of a damaged file: it has to be restored from a copy.
    // The engine's words, where there are any, only as the detail.
    static Failure notADatabase(const QString &name, const QString &reason,
                                const QString &detail = QString())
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
    static void checkFileKind(const QString &name)
    {
        const std::optional<platform::FileStamp> stamp =
            platform::regularFileStamp(EmbeddedStore::fileOf(name));
        if (!stamp)
            throw notADatabase(name, QStringLiteral("no es un archivo común"));
        if (stamp->size == 0)
            throw notADatabase(name, QStringLiteral("está vacío"));
    }

    // The schema read before anything is written: a file that is no database says so here.
    void checkReadsAsDatabase(const QString &name)
    {
        Stmt s;
        int rc = prepareWaiting("SELECT count(*) FROM sqlite_master", -1, s, nullptr);
        if (rc == SQLITE_OK) {
            try {
                step(s);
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

    // The file as an SQLite URI opened read-write but never created: a file removed
    // between the check and the open is not made again, empty.
    static QString uriOf(const QString &file)
    {
        return QStringLiteral("file:") + QString::fromLatin1(QUrl::toPercentEncoding(file, "/"))
            + QStringLiteral("?mode=rw");
    }

    void openFile(const QString &name)
    {
        checkExists(name);
        if (!name.isEmpty())
            checkFileKind(name);
        // SQLite counts its allocations under a mutex for statistics nothing here reads;
        // every value copied between a statement's steps paid for it. Only before first use.
        static const bool uncounted = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
        Q_UNUSED(uncounted);
        static QAtomicInt counter;
        const QString connName = QString("planor_ado_%1").arg(counter.fetchAndAddRelaxed(1) + 1);
        // Without a database the connection stands on an empty in-memory one, as a login
        // on the server stands in its default database.
        const QString file =
            name.isEmpty() ? QStringLiteral(":memory:") : uriOf(EmbeddedStore::fileOf(name));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", connName);
            if (!db.isValid()) {
                db = QSqlDatabase();
                QSqlDatabase::removeDatabase(connName);
                throw Failure::of(adErrProviderNotFound, 0, QString(),
                                  "Provider cannot be found. It may not be properly "
                                  "installed.",
                                  false);
            }
            db.setDatabaseName(file);
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
            if (!db.open()) {
                const QString why = db.lastError().text();
                db = QSqlDatabase();
                QSqlDatabase::removeDatabase(connName);
                throw Failure::of(adErrProviderFailed, 4060, "42000",
                                  QString("Cannot open database \"%1\" requested by the "
                                          "login. The login failed. (%2)")
                                      .arg(name, why));
            }
            const QVariant handle = db.driver()->handle();
            sqlite3 *h = nullptr;
            if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
                h = *static_cast<sqlite3 *const *>(handle.constData());
            if (!h) {
                db.close();
                db = QSqlDatabase();
                QSqlDatabase::removeDatabase(connName);
                throw Failure::of(adErrProviderFailed, 0, "HY000",
                                  "The SQLite driver gave no database handle.");
            }
            m_db = db;
            m_h = h;
        }
        m_connName = connName;
        m_database = name;
        m_tranCount = 0;
        sqlite3_extended_result_codes(m_h, 1);
        sqlite3_busy_handler(m_h, &SqliteEngine::onBusy, this);
        if (!name.isEmpty()) {
            m_file = EmbeddedStore::fileOf(name);
            m_state = stateOfFile(m_file);
            const QMutexLocker lock(&g_openFilesMutex);
            g_openFiles.insert(m_h, OpenFile{name, m_file, m_state});
        }
        if (!name.isEmpty())
            checkReadsAsDatabase(name);
        sqlite3_update_hook(m_h, &SqliteEngine::rowChanged, this);
        if (!registerSqlServerFunctions(m_h, &m_session)) {
            close();
            throw Failure::of(adErrProviderFailed, 0, "HY000",
                              "The SQL Server functions could not be registered.");
        }
        try {
            runPragma("PRAGMA foreign_keys = ON");
            // Write-ahead log with full syncing: each commit waits until its log frames are
            // on the disk, so a saved account survives a power cut, as a server's commit does.
            try {
                runPragma("PRAGMA journal_mode = WAL");
                runPragma("PRAGMA synchronous = FULL");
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
            keepStatistics(&keepTableStatistics);
        }
    }

    // Table sizes for the planner (SqliteStatistics.h), written only to a writable, sound
    // file and without waiting for another program's lock: a busy file is seen to later.
    void keepStatistics(QString (*keep)(sqlite3 *, bool *))
    {
        if (m_file.isEmpty() || sqlite3_db_readonly(m_h, "main") == 1
            || (m_state && m_state->damaged) || !sqlite3_get_autocommit(m_h))
            return;
        sqlite3_busy_handler(m_h, nullptr, nullptr);
        bool busy = false;
        const QString error = keep(m_h, &busy);
        sqlite3_busy_handler(m_h, &SqliteEngine::onBusy, this);
        if (!error.isEmpty() && !busy)
            qCWarning(lcAdo) << "table statistics of" << m_database << "not kept:" << error;
    }

    // The substring index of the type-ahead lists and the look-up indexes, built once on a
    // file that lacks them. A file they cannot be built on is read as before.
    void buildSearchIndexes()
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
    void upgradeStoredForms()
    {
        if (sqlite3_db_readonly(m_h, "main") == 1 || (m_state && m_state->damaged))
            return;
        auto version = [this] {
            Stmt v;
            prepare(v, "PRAGMA user_version");
            return step(v) ? sqlite3_column_int(v.get(), 0) : 0;
        };
        if (version() >= kStoredFormsVersion)
            return;
        // The copy is the snapshot this transaction reads (SQLite's backup cannot read
        // through a connection that holds the write lock); its first write takes the lock,
        // and fails rather than convert anything another program committed meanwhile.
        Stmt begin;
        prepare(begin, "BEGIN");
        step(begin);
        QString copy;
        try {
            const int from = version();
            if (from < kStoredFormsVersion) {
                copy = keepCopy(from);
                // The write lock, taken on the snapshot the copy holds and not waited for
                // (a wait would start again on what another program committed since): the
                // file is then converted at a later open.
                const QByteArray lock =
                    QByteArray("PRAGMA user_version = ") + QByteArray::number(from);
                if (const int rc = sqlite3_exec(m_h, lock.constData(), nullptr, nullptr, nullptr);
                    rc != SQLITE_OK)
                    throw failureOf(rc);
                QStringList updates;
                Stmt cols;
                prepare(cols,
                        "SELECT m.name, p.name, p.type FROM sqlite_master m "
                        "JOIN pragma_table_info(m.name) p WHERE m.type = 'table' "
                        "AND m.name NOT LIKE 'sqlite\\_%' ESCAPE '\\'");
                while (step(cols)) {
                    Column c;
                    c.declType = text(cols.get(), 2);
                    describeDeclared(c);
                    if (c.type != adCurrency && c.type != adNumeric)
                        continue;
                    const QString col = quoteName(text(cols.get(), 1));
                    updates << QString("UPDATE %1 SET %2 = ss_todec(%2, 38, %3) WHERE "
                                       "typeof(%2) IN ('real', 'integer')")
                                   .arg(quoteName(text(cols.get(), 0)), col)
                                   .arg(c.scale);
                }
                if (from < 1)
                    updates << QStringLiteral("REINDEX SSCI");
                for (const QString &sql : updates) {
                    Stmt u;
                    prepare(u, sql);
                    step(u);
                }
                rewriteExactDefaults();
                Stmt mark;
                prepare(mark, QString("PRAGMA user_version = %1").arg(kStoredFormsVersion));
                step(mark);
            }
            Stmt commit;
            prepare(commit, "COMMIT");
            step(commit);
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

    static constexpr int kStoredFormsVersion = EmbeddedStore::kStoredFormsVersion;

    // Number defaults of money and decimal columns in the exact form: the table's text in
    // sqlite_master changed in place, as SQLite documents for changing a default (rows, and
    // what they store, stay as they are).
    void rewriteExactDefaults()
    {
        std::vector<std::pair<QString, QString>> tables;
        Stmt list;
        prepare(list,
                "SELECT name, sql FROM sqlite_master WHERE type = 'table' AND sql IS NOT "
                "NULL AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'");
        while (step(list)) {
            const QString rewritten = exactDefaultsRewritten(text(list.get(), 1));
            if (!rewritten.isEmpty())
                tables.emplace_back(text(list.get(), 0), rewritten);
        }
        if (tables.empty())
            return;
        Stmt v;
        prepare(v, "PRAGMA schema_version");
        const int schemaVersion = step(v) ? sqlite3_column_int(v.get(), 0) : 0;
        v.reset();
        const auto run = [this](const QString &sql) {
            Stmt x;
            prepare(x, sql);
            step(x);
        };
        run("PRAGMA writable_schema = ON");
        for (const auto &[name, sql] : tables) {
            Stmt u;
            prepare(u, "UPDATE sqlite_master SET sql = ?1 WHERE type = 'table' AND name = ?2");
            const QByteArray s = sql.toUtf8(), n = name.toUtf8();
            sqlite3_bind_text(u.get(), 1, s.constData(), int(s.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(u.get(), 2, n.constData(), int(n.size()), SQLITE_TRANSIENT);
            step(u);
        }
        run(QString("PRAGMA schema_version = %1").arg(schemaVersion + 1));
        run("PRAGMA writable_schema = OFF");
    }

    // The file as the older build left it, copied beside it ("<file>.v<version>", a number
    // added when that name is taken) through SQLite's backup from this connection: no
    // descriptor of our own is opened on the database file. Returns the copy's name.
    QString keepCopy(int version)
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

    void prepare(Stmt &s, const QString &sql)
    {
        const QByteArray b = sql.toUtf8();
        const int rc = prepareWaiting(b.constData(), int(b.size()), s, nullptr);
        if (rc != SQLITE_OK)
            throw failureOf(rc);
    }

    void runPragma(const char *sql)
    {
        Stmt s;
        prepare(s, QString::fromLatin1(sql));
        while (step(s)) {
        }
    }

    // One step; true while a row stands. A failure resets the statement first, so that a
    // transaction that SQLite ended on its own is seen as ended. The first step of a write
    // to a damaged file is refused; one that waited in vain on another program's lock is
    // run again while the user wants (see busyWaitMillis).
    bool step(Stmt &s)
    {
        sqlite3_stmt *st = s.get();
        const bool first = !sqlite3_stmt_busy(st);
        if (first)
            refuseWriteIfDamaged(st);
        for (;;) {
            const bool autocommit = sqlite3_get_autocommit(m_h);
            const int rc = sqlite3_step(st);
            if (rc == SQLITE_ROW)
                return true;
            if (rc == SQLITE_DONE)
                return false;
            if (first && (rc & 0xff) == SQLITE_BUSY) {
                sqlite3_reset(st);
                const int state = sqlite3_txn_state(m_h, "main");
                bool again = false;
                if (autocommit || endsTransaction(st)
                    || (state == SQLITE_TXN_NONE && !sqlite3_stmt_readonly(st)))
                    again = waitsAgain();
                else if (state == SQLITE_TXN_READ && !sqlite3_stmt_readonly(st))
                    again = restartsHoldingTheWriteLock();
                if (again)
                    continue;
                if (m_busyCancelled && !sqlite3_get_autocommit(m_h))
                    sqlite3_exec(m_h, "ROLLBACK", nullptr, nullptr, nullptr);
            }
            Failure f = failureOf(rc);
            sqlite3_reset(st);
            if (sqlite3_get_autocommit(m_h))
                m_tranCount = 0;
            throw f;
        }
    }

    static QString text(sqlite3_stmt *s, int col)
    {
        const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(s, col));
        return t ? QString::fromUtf8(t, sqlite3_column_bytes(s, col)) : QString();
    }

    // The statement with the row id as its first column, when it reads plain columns of
    // one table; empty otherwise. Kept per statement text, as the probe costs a prepare.
    QString keyedForm(const QString &sql)
    {
        const auto known = m_keyedForms.constFind(sql);
        if (known != m_keyedForms.constEnd())
            return *known;
        QString form;
        const QString upper = sql.toUpper();
        if (firstWord(sql) == "SELECT" && !upper.contains("DISTINCT") && !upper.contains("UNION")
            && !upper.contains("GROUP BY") && !upper.contains("INTERSECT")
            && !upper.contains("EXCEPT")) {
            Stmt probe;
            const QByteArray b = sql.toUtf8();
            if (sqlite3_prepare_v2(m_h, b.constData(), int(b.size()), probe.out(), nullptr)
                    == SQLITE_OK
                && probe.get()) {
                const int n = sqlite3_column_count(probe.get());
                QString table;
                bool oneTable = n > 0;
                for (int c = 0; c < n && oneTable; ++c) {
                    const char *t = sqlite3_column_table_name(probe.get(), c);
                    const QString name = t ? QString::fromUtf8(t) : QString();
                    if (name.isEmpty())
                        oneTable = false;
                    else if (table.isEmpty())
                        table = name;
                    else if (name.compare(table, Qt::CaseInsensitive) != 0)
                        oneTable = false;
                }
                if (oneTable) {
                    const int at = int(upper.indexOf("SELECT"));
                    form = sql.left(at + 6) + " rowid AS " + kRowidAlias + "," + sql.mid(at + 6);
                }
            }
        }
        if (m_keyedForms.size() >= kCacheSize)
            m_keyedForms.clear();
        m_keyedForms.insert(sql, form);
        return form;
    }

    // Schema changes may change the column types translations were made with.
    void forgetTranslations()
    {
        ++m_generation;
        m_tables.clear();
        m_columnTypes.clear();
        m_translations.clear();
        m_resultColumns.clear();
        m_statementColumns.clear();
        m_shapes.clear();
        m_keyedForms.clear();
        m_searchedForms.clear();
        m_statements.clear();
    }

    // A SELECT that searches a list by substring, read through the list's index where it
    // has one (TrigramIndex.h); kept per text, as the answer depends on the schema only.
    QByteArray searchedForm(const QByteArray &sql)
    {
        const auto known = m_searchedForms.constFind(sql);
        if (known != m_searchedForms.constEnd())
            return known->isEmpty() ? sql : *known;
        const QByteArray form = withTrigramIndex(
            sql, [this](const QString &table) { return tableInfo(table).columns; },
            [this](const QString &table) { return trigramIndexInStep(m_h, table); });
        if (m_searchedForms.size() >= kCacheSize)
            m_searchedForms.clear();
        m_searchedForms.insert(sql, form);
        return form.isEmpty() ? sql : form;
    }

    // `values` are bound to the statement's parameters; `utf8` is `sql` already encoded.
    // `slot`, for a statement of a shape, is where its prepared statement waits between runs.
    void runStatement(const QString &sql, std::span<const QByteArray> values, long &total,
                      ResultSet *rows, bool keyed, const QByteArray *utf8 = nullptr,
                      std::unique_ptr<RowStream> *stream = nullptr,
                      const QList<ColumnType> *types = nullptr, const SlotPtr *slot = nullptr)
    {
        StatementSlot *own = slot ? slot->get() : nullptr;
        if (own && !own->word)
            own->word = firstWord(sql);
        const Word word = own ? *own->word : firstWord(sql);
        if (word == "CREATE" || word == "ALTER" || word == "DROP")
            forgetTranslations();
        if (word == "SET") {
            // A session option (the translation leaves no other SET): the translations
            // made under the old options read date texts otherwise.
            const tsql::SessionOptions before = m_session;
            tsql::applySessionStatement(sql, m_session);
            if (m_session != before)
                forgetTranslations();
            return;
        }
        // SQL Server counts nested BEGIN TRANSACTION; only the outermost pair reaches SQLite.
        if (word == "BEGIN") {
            if (m_tranCount++ > 0)
                return;
        } else if (word == "COMMIT" || word == "END") {
            const QString upper = sql.simplified().toUpper();
            if (word == "COMMIT" || upper == "END" || upper.startsWith("END TRANSACTION")) {
                if (m_tranCount == 0)
                    throw Failure::of(adErrProviderFailed, 3902, "25000",
                                      "The COMMIT TRANSACTION request has no corresponding "
                                      "BEGIN TRANSACTION.");
                if (--m_tranCount > 0)
                    return;
            }
        } else if (word == "ROLLBACK" && !sql.simplified().toUpper().contains(" TO ")) {
            if (m_tranCount == 0)
                throw Failure::of(adErrProviderFailed, 3903, "25000",
                                  "The ROLLBACK TRANSACTION request has no corresponding "
                                  "BEGIN TRANSACTION.");
            m_tranCount = 0;
        }
        try {
            stepStatement(sql, values, total, rows, keyed, utf8, stream, types, word, slot);
        } catch (...) {
            // The failure goes on up; the identities the statement handed out stay used.
            keepIssuedIdentities();
            throw;
        }
        if (word == "ROLLBACK")
            keepIssuedIdentities();
    }

    void stepStatement(const QString &sql, std::span<const QByteArray> values, long &total,
                       ResultSet *rows, bool keyed, const QByteArray *utf8,
                       std::unique_ptr<RowStream> *stream, const QList<ColumnType> *types,
                       const Word &word, const SlotPtr *slot)
    {
        bool withRowid = false;
        QByteArray bytes;
        if (keyed && rows) {
            const QString k = keyedForm(sql);
            if (!k.isEmpty()) {
                bytes = k.toUtf8();
                withRowid = true;
            }
        }
        if (!withRowid)
            bytes = utf8 ? *utf8 : sql.toUtf8();
        StatementSlot *own = slot ? slot->get() : nullptr;
        if (word == "SELECT" && rows) {
            if (own && !withRowid) {
                if (!own->searched)
                    own->searched = searchedForm(bytes);
                bytes = *own->searched;
            } else {
                bytes = searchedForm(bytes);
            }
        }
        // The slot serves the one text it was first prepared from (a keyed or plain run of
        // the same shape prepares another, kept as any other text).
        if (own && !own->text.isEmpty() && own->text != bytes)
            own = nullptr;
        const char *tail = bytes.constData();
        const char *end = tail + bytes.size();
        while (tail < end) {
            Stmt s;
            // A text that is one statement is prepared once and kept for the next run.
            if (own && own->idle && tail == bytes.constData()) {
                s.reset(std::exchange(own->idle, nullptr));
                s.keepIn(*slot);
                tail = end;
            } else if (sqlite3_stmt *kept = !own && tail == bytes.constData()
                           ? m_statements.take(bytes)
                           : nullptr) {
                s.reset(kept);
                s.keepAs(&m_statements, bytes);
                tail = end;
            } else {
                const char *from = tail;
                const int rc = prepareWaiting(tail, int(end - tail), s, &tail);
                if (rc != SQLITE_OK) {
                    Failure f = incompleteInput(sql).value_or(failureOf(rc));
                    if (word == "BEGIN")
                        m_tranCount = 0;
                    throw f;
                }
                if (!s.get())
                    continue; // blanks or a comment
                if (from == bytes.constData() && onlyBlanks(tail, end)) {
                    if (own) {
                        own->text = bytes;
                        s.keepIn(*slot);
                    } else {
                        s.keepAs(&m_statements, bytes);
                    }
                }
            }
            for (size_t k = 0; k < values.size(); ++k)
                sqlite3_bind_text(s.get(), int(k + 1), values[k].constData(),
                                  int(values[k].size()), SQLITE_TRANSIENT);
            if (sqlite3_bind_parameter_count(s.get()) > int(values.size()))
                bindSessionValues(s.get());
            m_stmtInserted = false;
            const int n = sqlite3_column_count(s.get());
            if (n > 0 && rows && stream && !withRowid) {
                const bool slotted = own && s.inSlot();
                if (slotted && !own->columns)
                    own->columns = describeResult(s.get(), 0, true, types);
                std::vector<Column> columns =
                    slotted ? *own->columns : describeResult(s.get(), 0, s.isKept(), types);
                bool declared = true;
                for (const Column &c : columns)
                    declared = declared && c.type != adEmpty;
                // Expression columns take their type from all their values: those are read.
                if (declared) {
                    rows->columns = columns;
                    const bool hasRow = step(s);
                    *stream = std::make_unique<SqliteRowStream>(
                        m_h, std::move(s), std::move(columns), &m_streams, hasRow);
                    m_rowcount = 0; // not known before the rows are read
                    continue;
                }
            }
            if (n > 0 && rows) {
                ResultSet rs;
                readRows(s, rs, withRowid, types);
                m_rowcount = rs.rowCount();
                *rows = std::move(rs);
                if (stream)
                    stream->reset();
                continue;
            }
            {
                // A failure goes on up to the caller, who reports it; the transaction count
                // follows the engine (a COMMIT that failed leaves its transaction open).
                auto followEngine = qScopeGuard([&] {
                    m_tranCount = sqlite3_get_autocommit(m_h) ? 0 : std::max(m_tranCount, 1);
                });
                while (step(s)) {
                }
                followEngine.dismiss();
            }
            if (n == 0 && !sqlite3_stmt_readonly(s.get()) && word != "BEGIN" && word != "COMMIT"
                && word != "ROLLBACK" && word != "END" && word != "CREATE" && word != "DROP"
                && word != "ALTER" && word != "PRAGMA") {
                total = (total < 0 ? 0 : total) + sqlite3_changes(m_h);
                m_rowcount = sqlite3_changes(m_h);
            } else {
                m_rowcount = 0;
            }
            afterSuccess(word == "ROLLBACK");
        }
        if (sqlite3_get_autocommit(m_h))
            m_tranCount = 0;
    }

    void drainStreams()
    {
        for (SqliteRowStream *st : std::vector<SqliteRowStream *>(m_streams))
            st->drain();
    }

    static bool onlyBlanks(const char *from, const char *end)
    {
        for (; from < end; ++from)
            if (*from != ' ' && *from != '\n' && *from != '\t' && *from != '\r' && *from != ';')
                return false;
        return true;
    }

    // What a result column is, from its declaration; the description of a table's column
    // is kept, since the same look-ups read the same columns again and again.
    Column describeResultColumn(sqlite3_stmt *st, int c)
    {
        const char *d = sqlite3_column_decltype(st, c);
        const char *t = sqlite3_column_table_name(st, c);
        const char *o = sqlite3_column_origin_name(st, c);
        QByteArray key;
        if (t && o) {
            key.append(t).append('\x1f').append(o).append('\x1f').append(d ? d : "");
            const auto it = m_resultColumns.constFind(key);
            if (it != m_resultColumns.constEnd()) {
                Column col = *it;
                col.name = QString::fromUtf8(sqlite3_column_name(st, c));
                return col;
            }
        }
        Column col;
        col.name = QString::fromUtf8(sqlite3_column_name(st, c));
        if (d)
            col.declType = QString::fromUtf8(d);
        if (t)
            col.table = QString::fromUtf8(t);
        if (o)
            col.origin = QString::fromUtf8(o);
        if (t && o) {
            int notNull = 0;
            if (sqlite3_table_column_metadata(m_h, nullptr, t, o, nullptr, nullptr, &notNull,
                                              nullptr, nullptr)
                == SQLITE_OK)
                col.nullable = notNull == 0;
        }
        describeDeclared(col);
        if (!key.isEmpty())
            m_resultColumns.insert(key, col);
        return col;
    }

    // The result columns from `first` on; kept for a statement kept in the cache, as the
    // same statements are opened again and again.
    // `types` are those the translation gave the computed columns (a sum, a product).
    std::vector<Column> describeResult(sqlite3_stmt *st, int first, bool kept,
                                       const QList<ColumnType> *types)
    {
        const char *sql = kept ? sqlite3_sql(st) : nullptr;
        QByteArray key;
        if (sql) {
            key = QByteArray::fromRawData(sql, int(qstrlen(sql)));
            const auto it = m_statementColumns.constFind(key);
            if (it != m_statementColumns.constEnd())
                return *it;
        }
        std::vector<Column> columns;
        const int n = sqlite3_column_count(st);
        columns.reserve(size_t(std::max(0, n - first)));
        for (int c = first; c < n; ++c) {
            columns.push_back(describeResultColumn(st, c));
            if (types && c - first < types->size() && columns.back().type == adEmpty)
                describeComputed(columns.back(), types->at(c - first));
        }
        if (sql) {
            if (m_statementColumns.size() >= kCacheSize)
                m_statementColumns.clear();
            m_statementColumns.insert(QByteArray(sql), columns);
        }
        return columns;
    }

    void readRows(Stmt &s, ResultSet &rs, bool withRowid, const QList<ColumnType> *types)
    {
        sqlite3_stmt *st = s.get();
        const int n = sqlite3_column_count(st);
        const int first = withRowid ? 1 : 0;
        rs.columns = describeResult(st, first, s.isKept(), types);
        std::vector<Cell> row(size_t(n - first));
        while (step(s)) {
            if (withRowid)
                rs.rowids.push_back(sqlite3_column_int64(st, 0));
            for (int c = first; c < n; ++c)
                row[size_t(c - first)] = readCell(st, c);
            rs.appendRow(row.data());
        }
        rs.deleted.assign(size_t(rs.rowCount()), 0);
        rs.describeExpressions();
    }

    // The ADO type of a declared column, so the translation knows which literals are
    // dates and which "+" joins text. Cached per connection; DDL clears it.
    ColumnType declaredType(const QString &table, const QString &column)
    {
        if (!m_h || table.isEmpty())
            return {};
        const QString key = table.toUpper() + QLatin1Char('.') + column.toUpper();
        const auto it = m_columnTypes.constFind(key);
        if (it != m_columnTypes.constEnd())
            return *it;
        const QByteArray t = table.toUtf8();
        const QByteArray c = column.toUtf8();
        const char *decl = nullptr;
        ColumnType type;
        QString declared;
        if (sqlite3_table_column_metadata(m_h, nullptr, t.constData(), c.constData(), &decl,
                                          nullptr, nullptr, nullptr, nullptr)
            == SQLITE_OK) {
            declared = QString::fromUtf8(decl ? decl : "");
        } else {
            // A view's columns: SQLite gives their declared types where they are a table's.
            // A view that does not prepare has no types to give: nothing is known of it.
            Stmt v;
            if (sqlite3_prepare_v2(m_h,
                                   "SELECT type FROM pragma_table_info(?1) WHERE name = ?2 "
                                   "COLLATE NOCASE",
                                   -1, v.out(), nullptr)
                == SQLITE_OK) {
                sqlite3_bind_text(v.get(), 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
                sqlite3_bind_text(v.get(), 2, c.constData(), int(c.size()), SQLITE_TRANSIENT);
                if (sqlite3_step(v.get()) == SQLITE_ROW)
                    declared = text(v.get(), 0);
            }
        }
        if (!declared.isEmpty()) {
            Column col;
            col.declType = declared;
            describeDeclared(col);
            type = ColumnType(col.type, col.precision, col.scale, col.definedSize);
        }
        m_columnTypes.insert(key, type);
        return type;
    }

    // The same texts run again and again (look-ups, rules): keep their translations, the
    // way a server keeps plans. DDL clears them, as it may change the column types they
    // were made with.
    Translation translated(const QString &text)
    {
        const auto it = m_translations.constFind(text);
        if (it != m_translations.constEnd())
            return *it;
        TranslationContext context;
        context.columnType = [this](const QString &table, const QString &column) {
            return declaredType(table, column);
        };
        context.tableColumns = [this](const QString &table) { return tableInfo(table).columns; };
        context.identityColumn = [this](const QString &table) {
            return tableInfo(table).identity;
        };
        context.countedIdentity = [this](const QString &table) {
            const TableInfo &info = tableInfo(table);
            return info.counted ? info.identity : QString();
        };
        context.uniqueKeys = [this](const QString &table) { return tableInfo(table).uniqueKeys; };
        context.session = m_session;
        Translation t = translateForSqlite(text, context);
        refuseSyntaxErrors(t);
        if (m_translations.size() >= kTranslationCacheSize)
            m_translations.clear();
        m_translations.insert(text, t);
        return t;
    }

    struct Shape {
        std::vector<ParameterizedStatement> statements;
        std::vector<SlotPtr> places; // one for each statement
    };
    using ShapePtr = std::shared_ptr<const Shape>;

    // The parameterised statements of a text's shape, made from the first text of that
    // shape; null when the text runs as translated whole (no literals to lift, a schema
    // change, or literals that cannot be matched one to one).
    ShapePtr shapeOf(const QString &text, const LiftedText &lifted)
    {
        if (!lifted.ok || lifted.values.empty())
            return nullptr;
        const auto known = m_shapes.constFind(lifted.shape);
        if (known != m_shapes.constEnd())
            return *known;
        // A literal written twice (a save's code in its row and in its audit row) leaves its
        // places ambiguous: the shape is learnt from the same text with distinct literals.
        std::optional<QString> distinct;
        LiftedText distinctLifted;
        const QSet<QString> values(lifted.values.begin(), lifted.values.end());
        if (values.size() != qsizetype(lifted.values.size())) {
            distinct = withDistinctLiterals(text, lifted, m_session);
            if (distinct)
                distinctLifted = liftLiterals(*distinct, m_session);
            if (!distinct || !distinctLifted.ok || distinctLifted.shape != lifted.shape) {
                rememberShape(lifted.shape, nullptr);
                return nullptr;
            }
        }
        const Translation t = translated(distinct ? *distinct : text);
        if (!t.ok())
            return nullptr; // the whole text's translation reports the error
        // A search repeats its pattern (a name or a code like it): read with its literals, it
        // takes the substring index, which a statement of bare parameters cannot.
        if (distinct
            && std::any_of(t.statements.begin(), t.statements.end(), [](const QString &st) {
                   const Word w = firstWord(st);
                   return w == "SELECT" || w == "WITH";
               })) {
            rememberShape(lifted.shape, nullptr);
            return nullptr;
        }
        ShapePtr shape;
        auto statements = parameterize(t, distinct ? distinctLifted : lifted, m_session);
        if (!statements.empty() && sameMeaning(t, statements)) {
            std::vector<SlotPtr> places;
            for (size_t i = 0; i < statements.size(); ++i)
                places.push_back(std::make_shared<StatementSlot>());
            shape = std::make_shared<const Shape>(Shape{std::move(statements), std::move(places)});
        }
        rememberShape(lifted.shape, shape);
        return shape;
    }

    void rememberShape(const QString &key, const ShapePtr &shape)
    {
        if (m_shapes.size() >= kCacheSize)
            m_shapes.clear();
        m_shapes.insert(key, shape);
    }

    // ---- Statements with bound values ----
    // The text is translated once for the forms of its values, then run with the values
    // bound. A text that is not empty, or a date, takes part in the translation as a literal
    // of its class (literal lifting's), distinct from the others even where values repeat;
    // an empty text, a number and Null take part as written. The shape is kept with literal
    // lifting's, so a repeated change is neither translated nor prepared again.
    void executeBound(const QString &text, const QVariantList &params, long *affected) override
    {
        QString written, base;
        std::vector<QString> texts;
        written.reserve(text.size() + 16 * params.size());
        base.reserve(text.size() + 8 * params.size());
        qsizetype next = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            const QChar close = c == u'\'' ? u'\'' : c == u'[' ? u']' : c == u'"' ? u'"' : QChar();
            if (!close.isNull()) {
                const qsizetype end = text.indexOf(close, i + 1);
                const qsizetype to = end < 0 ? text.size() : end + 1;
                written += QStringView(text).mid(i, to - i);
                base += QStringView(text).mid(i, to - i);
                i = to - 1;
                continue;
            }
            if (c != u'?') {
                written += c;
                base += c;
                continue;
            }
            if (next >= params.size())
                throw Failure::of(adErrProviderFailed, 0, "07002",
                                  "The statement has more parameter marks than values.");
            const QString literal = boundLiteral(params.at(next++));
            written += literal;
            if (literal.size() > 2 && literal.startsWith(u'\'')) {
                // A text or a date: its content is bound.
                texts.push_back(literal.mid(1, literal.size() - 2)
                                    .replace(QStringLiteral("''"), QStringLiteral("'")));
                base += QChar(0x0003);
            } else {
                base += literal;
            }
        }
        if (next != params.size())
            throw Failure::of(adErrProviderFailed, 0, "07002",
                              "The statement has fewer parameter marks than values.");
        const ShapePtr shape = texts.empty() ? nullptr : boundShape(base, texts);
        if (!shape) {
            run(written, affected, nullptr, false, nullptr);
            return;
        }
        drainStreams();
        m_scopeIdentity.reset();
        long total = -1;
        runShape(*shape, texts, total, nullptr, false, nullptr);
        if (affected)
            *affected = total;
    }

    // The statements of a bound text's shape: `base` is the text with its constant values
    // and a mark for each text value. Null when the translation of the text with a stand-in
    // of each value's class cannot be parameterised (the text then runs whole).
    ShapePtr boundShape(const QString &base, const std::vector<QString> &texts)
    {
        QString values;
        for (const QString &t : texts)
            values += quotedText(t) + u' ';
        const LiftedText lifted = liftLiterals(values, m_session);
        const QString key = QChar(0x0002) + base + lifted.shape; // never a lifted text's shape
        if (const auto known = m_shapes.constFind(key); known != m_shapes.constEnd())
            return *known;
        // Stand-ins of the values' classes, each once.
        std::optional<QString> distinct = values;
        if (QSet<QString>(texts.begin(), texts.end()).size() != qsizetype(texts.size()))
            distinct = withDistinctLiterals(values, lifted, m_session);
        const LiftedText standIns = distinct ? liftLiterals(*distinct, m_session) : LiftedText{};
        ShapePtr shape;
        if (standIns.ok && standIns.values.size() == texts.size()) {
            QString translation;
            size_t k = 0;
            for (const QChar c : base)
                translation += c == QChar(0x0003) ? quotedText(standIns.values[k++]) : QString(c);
            const Translation t = translated(translation);
            auto statements = t.ok() && !t.batch ? parameterize(t, standIns, m_session)
                                                 : std::vector<ParameterizedStatement>{};
            if (!statements.empty() && sameMeaning(t, statements)) {
                std::vector<SlotPtr> places;
                for (size_t i = 0; i < statements.size(); ++i)
                    places.push_back(std::make_shared<StatementSlot>());
                shape =
                    std::make_shared<const Shape>(Shape{std::move(statements), std::move(places)});
            }
        }
        rememberShape(key, shape);
        return shape;
    }

    static QString quotedText(const QString &t)
    {
        return u'\'' + QString(t).replace(u'\'', QStringLiteral("''")) + u'\'';
    }

    static QString boundLiteral(const QVariant &v)
    {
        if (!v.isValid() || v.isNull())
            return QStringLiteral("NULL");
        switch (v.typeId()) {
        case QMetaType::Bool:
            return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
        case QMetaType::QString:
            break;
        case QMetaType::QDateTime:
            return quotedText(v.toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")));
        case QMetaType::QDate:
            return quotedText(v.toDate().toString(QStringLiteral("yyyyMMdd")));
        case QMetaType::QByteArray:
            return QStringLiteral("0x") + QString::fromLatin1(v.toByteArray().toHex());
        default:
            // Integers, doubles and exact amounts as their digits.
            if (const std::optional<QString> digits = platform::exactText(v))
                return *digits;
            break;
        }
        return quotedText(v.toString());
    }

    // Translated and checked once for every text of this shape: the values are bound.
    void runShape(const Shape &shape, const std::vector<QString> &literals, long &total,
                  ResultSet *rows, bool keyed, std::unique_ptr<RowStream> *stream)
    {
        QVarLengthArray<QByteArray, 4> values;
        const size_t count = shape.statements.size();
        for (size_t i = 0; i < count; ++i) {
            const ParameterizedStatement &st = shape.statements[i];
            values.clear();
            for (const LiftedParameter &p : st.parameters)
                values.push_back(parameterValue(p, literals, m_session).toUtf8());
            const bool last = i == count - 1;
            runStatement(st.sql, values, total, rows, keyed && last, &st.utf8,
                         last ? stream : nullptr, &st.resultTypes, &shape.places[i]);
        }
    }

    // Parameterised statements prepare as one statement each, change no schema and give
    // the same result columns as the statements with their literals.
    bool sameMeaning(const Translation &t, const std::vector<ParameterizedStatement> &shape)
    {
        for (size_t i = 0; i < shape.size(); ++i) {
            const Word word = firstWord(shape[i].sql);
            if (word == "CREATE" || word == "ALTER" || word == "DROP" || word == "PRAGMA")
                return false;
            if (shape[i].parameters.empty())
                continue;
            Stmt withParameters, withLiterals;
            const QByteArray p = shape[i].sql.toUtf8();
            const QByteArray l = t.statements.at(int(i)).toUtf8();
            const char *tail = nullptr;
            if (sqlite3_prepare_v2(m_h, p.constData(), int(p.size()), withParameters.out(), &tail)
                    != SQLITE_OK
                || !withParameters.get() || !onlyBlanks(tail, p.constData() + p.size())
                || sqlite3_bind_parameter_count(withParameters.get())
                    != int(shape[i].parameters.size())
                || sqlite3_prepare_v2(m_h, l.constData(), int(l.size()), withLiterals.out(),
                                      nullptr)
                    != SQLITE_OK
                || !withLiterals.get())
                return false;
            const int n = sqlite3_column_count(withLiterals.get());
            if (sqlite3_column_count(withParameters.get()) != n)
                return false;
            for (int c = 0; c < n; ++c)
                if (qstrcmp(sqlite3_column_name(withLiterals.get(), c),
                            sqlite3_column_name(withParameters.get(), c))
                    != 0)
                    return false;
        }
        return true;
    }

    // A text of several statements is refused whole when SQLite cannot read one of them,
    // so that none of it runs (a table the text makes itself may be missing yet).
    void refuseSyntaxErrors(Translation &t)
    {
        if (!t.ok())
            return;
        QStringList all;
        if (t.batch) {
            for (const BatchStep &step : t.batch->steps)
                all << step.statements;
        } else if (t.statements.size() > 1) {
            all = t.statements.mid(1);
        }
        for (const QString &sql : std::as_const(all)) {
            if (firstWord(sql) == "SET")
                continue; // a session option, which the engine applies itself
            Stmt probe;
            const QByteArray b = sql.toUtf8();
            if (sqlite3_prepare_v2(m_h, b.constData(), int(b.size()), probe.out(), nullptr)
                == SQLITE_OK)
                continue;
            const Failure f = incompleteInput(sql).value_or(mapError(m_h, sqlite3_errcode(m_h)));
            const long number = f.first().NativeError;
            const QString message = QString::fromUtf8(sqlite3_errmsg(m_h));
            if (number != 102 && number != 156
                && !message.contains(QLatin1String("incomplete input"))
                && !message.contains(QLatin1String("unrecognized token")))
                continue;
            t = Translation();
            t.errorNumber = number == 156 ? 156 : 102;
            t.error = f.first().Description;
            return;
        }
    }

    // SQLite's "incomplete input" as SQL Server words it: near the statement's last token.
    std::optional<Failure> incompleteInput(const QString &sql) const
    {
        const QString msg = QString::fromUtf8(sqlite3_errmsg(m_h));
        if (msg != QLatin1String("incomplete input"))
            return std::nullopt;
        static const QRegularExpression last(QStringLiteral("(\\w+|\\S)[\\s;]*$"));
        const QString token = last.match(sql).captured(1);
        return Failure::of(adErrSyntax, 102, "42000",
                           QString("Incorrect syntax near '%1'. (%2)").arg(token, msg));
    }

    // ---- the session's values: @@ROWCOUNT, @@IDENTITY, SCOPE_IDENTITY(), variables ----

    struct TableInfo {
        QStringList columns;           // in their order
        QString identity;              // the identity column, if any
        bool counted = false;          // the identity is the row id, counted in sqlite_sequence
        qint64 seed = 1, step = 1;     // IDENTITY(seed, increment): the n-th row's value
        QList<QStringList> uniqueKeys; // see UniqueKeysLookup
    };

    // The unique indexes of a table that pick out one row under the comparison the columns
    // themselves make: whole columns, NOT NULL, each with its own collation.
    QList<QStringList> uniqueIndexKeys(const QByteArray &table)
    {
        QList<QStringList> keys;
        Stmt list;
        prepare(list, "SELECT name FROM pragma_index_list(?1) WHERE \"unique\" AND NOT partial");
        sqlite3_bind_text(list.get(), 1, table.constData(), int(table.size()), SQLITE_TRANSIENT);
        QList<QByteArray> indexes;
        while (step(list))
            indexes << this->text(list.get(), 0).toUtf8();
        for (const QByteArray &index : indexes) {
            Stmt x;
            prepare(x,
                    "SELECT cid, name, coll FROM pragma_index_xinfo(?1) WHERE key "
                    "ORDER BY seqno");
            sqlite3_bind_text(x.get(), 1, index.constData(), int(index.size()), SQLITE_TRANSIENT);
            QStringList key;
            bool whole = true;
            while (step(x)) {
                const QByteArray column = this->text(x.get(), 1).toUtf8();
                const char *collation = nullptr;
                int notNull = 0;
                whole = whole && sqlite3_column_int(x.get(), 0) >= 0
                    && sqlite3_table_column_metadata(m_h, nullptr, table.constData(),
                                                     column.constData(), nullptr, &collation,
                                                     &notNull, nullptr, nullptr)
                        == SQLITE_OK
                    && notNull && collation
                    && this->text(x.get(), 2)
                            .compare(QLatin1String(collation), Qt::CaseInsensitive)
                        == 0;
                key << QString::fromUtf8(column);
            }
            if (whole && !key.isEmpty())
                keys << key;
        }
        return keys;
    }

    // A table's columns and its identity, as the translation (an INSERT without a column
    // list, TRUNCATE) and the identity follow-up need them; kept until the schema changes.
    const TableInfo &tableInfo(const QString &table)
    {
        const QString key = table.toUpper();
        const auto known = m_tables.constFind(key);
        if (known != m_tables.constEnd())
            return *known;
        TableInfo info;
        if (m_h && !table.isEmpty()) {
            const QByteArray name = table.toUtf8();
            QString sql;
            QStringList triggers;
            Stmt m;
            prepare(m,
                    "SELECT type, sql, name FROM sqlite_temp_master WHERE tbl_name = ?1 "
                    "COLLATE NOCASE UNION ALL SELECT type, sql, name FROM sqlite_master "
                    "WHERE tbl_name = ?1 COLLATE NOCASE");
            sqlite3_bind_text(m.get(), 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
            while (step(m)) {
                if (this->text(m.get(), 0) == QLatin1String("table") && sql.isEmpty())
                    sql = this->text(m.get(), 1);
                else if (this->text(m.get(), 0) == QLatin1String("trigger")) {
                    triggers << this->text(m.get(), 2).toLower();
                    // The trigger of IDENTITY(seed, increment) writes both.
                    static const QRegularExpression seeded(
                        QStringLiteral("= (-?\\d+) \\+ \\(NEW\\.rowid - 1\\) \\* "
                                       "\\((-?\\d+)\\) WHERE"));
                    const auto x = seeded.match(this->text(m.get(), 1));
                    if (x.hasMatch() && triggers.back().startsWith(QLatin1String("ssidentity_"))) {
                        info.seed = x.captured(1).toLongLong();
                        info.step = x.captured(2).toLongLong();
                    }
                }
            }
            const bool autoincrement =
                sql.contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive);
            Stmt c;
            prepare(c, "SELECT name, type, pk FROM pragma_table_info(?1) ORDER BY cid");
            sqlite3_bind_text(c.get(), 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
            const auto sanitized = [](const QString &x) {
                QString out;
                for (QChar ch : x)
                    out += (ch.isLetterOrNumber() || ch == u'_') ? ch : u'_';
                return out.toLower();
            };
            QList<QStringList> primary; // the primary key's columns: name, declared type
            while (step(c)) {
                const QString column = this->text(c.get(), 0);
                const bool rowid = autoincrement && sqlite3_column_int(c.get(), 2) > 0
                    && this->text(c.get(), 1)
                            .compare(QLatin1String("INTEGER"), Qt::CaseInsensitive)
                        == 0;
                if (rowid
                    || triggers.contains(QStringLiteral("ssidentity_") + sanitized(table) + u'_'
                                         + sanitized(column)))
                    info.identity = column;
                info.counted = info.counted || rowid;
                info.columns << column;
                if (sqlite3_column_int(c.get(), 2) > 0)
                    primary << QStringList{column, this->text(c.get(), 1)};
            }
            // An INTEGER primary key is the row id itself.
            if (primary.size() == 1
                && primary[0][1].compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0)
                info.uniqueKeys << QStringList{primary[0][0]};
            info.uniqueKeys << uniqueIndexKeys(name);
        }
        if (m_tables.size() >= kCacheSize)
            m_tables.clear();
        return *m_tables.insert(key, info);
    }

    static void rowChanged(void *self, int op, const char *db, const char *table,
                           sqlite3_int64 rowid)
    {
        if (op == SQLITE_INSERT)
            static_cast<SqliteEngine *>(self)->noteInsert(db, table, rowid);
    }

    // Every row inserted: the statement's last one, and per table the highest row id
    // handed out since the last commit.
    void noteInsert(const char *db, const char *table, qint64 rowid)
    {
        m_stmtInserted = true;
        m_stmtRowid = rowid;
        if (m_stmtTable != table)
            m_stmtTable = table;
        for (Issued &i : m_issued) {
            if (i.table == table && i.db == db) {
                i.highest = std::max(i.highest, rowid);
                return;
            }
        }
        m_issued.push_back(Issued{db, table, rowid});
    }

    // After a statement that ran: @@IDENTITY and SCOPE_IDENTITY() follow an insert, and
    // what is committed needs no more care.
    void afterSuccess(bool rolledBack = false)
    {
        if (m_stmtInserted) {
            m_stmtInserted = false;
            std::optional<qint64> identity;
            const TableInfo &info = tableInfo(QString::fromUtf8(m_stmtTable));
            if (!info.identity.isEmpty())
                identity = info.seed + (m_stmtRowid - 1) * info.step;
            m_identity = identity;
            m_scopeIdentity = identity;
        }
        if (!rolledBack && sqlite3_get_autocommit(m_h))
            m_issued.clear();
    }

    // An identity SQL Server handed out is never handed out again, even when its insert
    // failed or was rolled back: the count in sqlite_sequence is brought up to the highest
    // row id given since the last commit. While a transaction is still open the counts are
    // kept again should it be rolled back.
    void keepIssuedIdentities()
    {
        m_stmtInserted = false;
        if (m_issued.empty() || !m_h)
            return;
        // A copy: the sequence row written below is an insert too, noted into m_issued.
        const std::vector<Issued> issued = m_issued;
        try {
            for (const Issued &i : issued) {
                if (!tableInfo(QString::fromUtf8(i.table)).counted)
                    continue;
                const QString schema = QString::fromUtf8(i.db).replace('"', "\"\"");
                for (const QString &sql :
                     {QString("UPDATE \"%1\".sqlite_sequence SET seq = ?2 WHERE name = ?1 AND seq "
                              "< ?2"),
                      QString(
                          "INSERT INTO \"%1\".sqlite_sequence (name, seq) SELECT ?1, ?2 WHERE "
                          "NOT EXISTS (SELECT 1 FROM \"%1\".sqlite_sequence WHERE name = ?1)")}) {
                    Stmt u;
                    prepare(u, sql.arg(schema));
                    sqlite3_bind_text(u.get(), 1, i.table.constData(), int(i.table.size()),
                                      SQLITE_TRANSIENT);
                    sqlite3_bind_int64(u.get(), 2, i.highest);
                    step(u);
                }
            }
        } catch (const Failure &) {
            platform::logCaught(lcAdo(), "identity");
        }
        // Those sequence rows are no insert of the statement's.
        m_stmtInserted = false;
        if (sqlite3_get_autocommit(m_h))
            m_issued.clear();
    }

    // The batch's variables and the session's values a statement reads (@__…).
    void bindSessionValues(sqlite3_stmt *st)
    {
        const int count = sqlite3_bind_parameter_count(st);
        for (int k = 1; k <= count; ++k) {
            const char *name = sqlite3_bind_parameter_name(st, k);
            if (!name || std::strncmp(name, "@__", 3) != 0)
                continue;
            const char *what = name + 3;
            const auto bindOptional = [&](const std::optional<qint64> &v) {
                if (v)
                    sqlite3_bind_int64(st, k, *v);
                else
                    sqlite3_bind_null(st, k);
            };
            if (what[0] == 'v') {
                sqlite3_value *v =
                    m_batchValues ? m_batchValues->value(size_t(std::atoi(what + 1))) : nullptr;
                if (v)
                    sqlite3_bind_value(st, k, v);
                else
                    sqlite3_bind_null(st, k);
            } else if (std::strcmp(what, "rowcount") == 0) {
                sqlite3_bind_int64(st, k, m_rowcount);
            } else if (std::strcmp(what, "identity") == 0) {
                bindOptional(m_identity);
            } else if (std::strcmp(what, "scope_identity") == 0) {
                bindOptional(m_scopeIdentity);
            } else if (std::strcmp(what, "trancount") == 0) {
                sqlite3_bind_int(st, k, m_tranCount);
            } else if (std::strcmp(what, "datefirst") == 0) {
                sqlite3_bind_int(st, k, m_session.dateFirst);
            } else if (std::strcmp(what, "error") == 0) {
                sqlite3_bind_int64(st, k, m_lastError);
            } else if (std::strcmp(what, "error_number") == 0) {
                if (m_caught)
                    sqlite3_bind_int64(st, k, m_caught->NativeError);
                else
                    sqlite3_bind_null(st, k);
            } else if (std::strcmp(what, "error_message") == 0) {
                if (m_caught) {
                    const QByteArray m = m_caught->Description.toUtf8();
                    sqlite3_bind_text(st, k, m.constData(), int(m.size()), SQLITE_TRANSIENT);
                } else {
                    sqlite3_bind_null(st, k);
                }
            }
        }
    }

    // ---- BatchHost ----

    void runBatchStatement(const QString &sql, const QList<ColumnType> *types, long &affected,
                           ResultSet *rows) override
    {
        runStatement(sql, {}, affected, rows, false, nullptr, nullptr, types);
    }

    void eachRow(const QString &sql, const std::function<void(sqlite3_stmt *)> &row,
                 bool counted) override
    {
        const QByteArray bytes = sql.toUtf8();
        Stmt s;
        if (sqlite3_stmt *kept = m_statements.take(bytes))
            s.reset(kept);
        else
            prepare(s, sql);
        s.keepAs(&m_statements, bytes);
        bindSessionValues(s.get());
        long count = 0;
        while (step(s)) {
            row(s.get());
            ++count;
        }
        if (counted)
            m_rowcount = count;
    }

    void selectInto(const BatchStep &step, long &affected) override
    {
        const QString query = step.statements.value(0);
        QStringList columns;
        {
            Stmt probe;
            prepare(probe, query);
            const QList<ColumnType> computed = step.resultTypes.value(0);
            for (int c = 0; c < sqlite3_column_count(probe.get()); ++c) {
                QString name = QString::fromUtf8(sqlite3_column_name(probe.get(), c));
                name.replace(u']', QStringLiteral("]]"));
                const char *d = sqlite3_column_decltype(probe.get(), c);
                QString type = d ? QString::fromUtf8(d) : QString();
                if (type.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0)
                    type = QStringLiteral("int");
                if (type.isEmpty()) {
                    const ColumnType t = computed.value(c);
                    switch (t.code) {
                    case adInteger:
                        type = QStringLiteral("int");
                        break;
                    case adBigInt:
                        type = QStringLiteral("bigint");
                        break;
                    case adDouble:
                        type = QStringLiteral("float");
                        break;
                    case adCurrency:
                        type = QStringLiteral("money");
                        break;
                    case adNumeric:
                        type = QStringLiteral("numeric(%1, %2)").arg(t.precision).arg(t.scale);
                        break;
                    default:
                        type = QStringLiteral("sql_variant"); // holds the values as they come
                    }
                }
                columns << QStringLiteral("[%1] %2 NULL").arg(name, type);
            }
        }
        const Translation create =
            translated(QStringLiteral("CREATE TABLE %1 (%2)")
                           .arg(step.table, columns.join(QStringLiteral(", "))));
        if (!create.ok())
            throw Failure::of(adErrSyntax, create.errorNumber, "42000", create.error);
        long ignored = -1;
        for (const QString &sql : create.statements)
            runStatement(sql, {}, ignored, nullptr, false);
        runStatement(QStringLiteral("INSERT INTO %1 %2").arg(step.table, query), {}, affected,
                     nullptr, false);
    }

    void newScope() override { m_scopeIdentity.reset(); }
    void useValues(const BatchValues *values) override { m_batchValues = values; }
    quint64 schemaGeneration() const override { return m_generation; }
    Translation translateAgain(const QString &text) override { return translated(text); }
    long commandTimeout() const override { return m_commandTimeout; }
    void setCaught(const Error *error) override
    {
        m_caught = error ? std::optional<Error>(*error) : std::nullopt;
    }
    void setLastError(long number) override { m_lastError = number; }

    struct Issued {
        QByteArray db, table;
        qint64 highest = 0;
    };

    static constexpr int kCacheSize = 1024;
    static constexpr int kTranslationCacheSize = 512;
    StatementCache m_statements;
    SqliteRowStream::Registry m_streams;
    QHash<QString, ShapePtr> m_shapes;
    QHash<QString, QString> m_keyedForms;
    QHash<QByteArray, QByteArray> m_searchedForms;
    QHash<QString, Translation> m_translations;
    QHash<QString, ColumnType> m_columnTypes;
    tsql::SessionOptions m_session;
    QHash<QByteArray, Column> m_resultColumns;
    QHash<QByteArray, std::vector<Column>> m_statementColumns;
    QHash<QString, TableInfo> m_tables;
    quint64 m_generation = 0;
    // The session's values.
    long m_rowcount = 0;
    std::optional<qint64> m_identity, m_scopeIdentity;
    const BatchValues *m_batchValues = nullptr;
    // The error a CATCH block handles, and @@ERROR.
    std::optional<Error> m_caught;
    long m_lastError = 0;
    // The running statement's inserts (see noteInsert).
    bool m_stmtInserted = false;
    qint64 m_stmtRowid = 0;
    QByteArray m_stmtTable;
    std::vector<Issued> m_issued;
    QString m_connName;
    QSqlDatabase m_db;
    sqlite3 *m_h = nullptr;
    QString m_database;
    QString m_file;
    std::shared_ptr<FileState> m_state;
    QElapsedTimer m_busySince;
    bool m_busyCancelled = false;
    int m_tranCount = 0;
    long m_commandTimeout = 30;
};

} // namespace

std::unique_ptr<Engine> makeSqliteEngine()
{
    return std::make_unique<SqliteEngine>();
}

} // namespace ado::detail
