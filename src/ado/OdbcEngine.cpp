// The server engine: ODBC through Qt's ODBC driver (FreeTDS for SQL Server). The ODBC API
// itself is used only to read the diagnostics and the declared type of result columns.

#include "ado/AdoInternal.h"
#include "ado/Log.h"
#include "ado/TsqlDates.h"
#include "ado/TsqlLexer.h"
#include "platform/Amounts.h"

#include <QAtomicInt>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>

#include <algorithm>
#include <climits>

#include <sql.h>
#include <sqlext.h>

namespace ado::detail {

namespace {
QString familyOfCode(int sqlType);
} // namespace

QString odbcTypeText(const QString &typeName, int sqlType, long length, int precision, int scale)
{
    const QString name = typeName.trimmed().toLower();
    if (name.contains('('))
        return name; // declared with its size
    const bool fromCode = name.isEmpty();
    QString family = fromCode ? familyOfCode(sqlType) : name;
    // A long code with a size a sized type holds is that sized type: drivers differ in the
    // code they give a varchar, the size they agree on. A declared text stays text.
    const bool wide = family.startsWith(u'n');
    const long limit = wide ? 4000 : 8000;
    if (fromCode && length > 0 && length <= limit) {
        if (family == u"text" || family == u"ntext")
            family = wide ? "nvarchar" : "varchar";
        else if (family == u"image")
            family = "varbinary";
    }
    static const QStringList sized = {"char",     "varchar", "nchar",
                                      "nvarchar", "binary",  "varbinary"};
    if (sized.contains(family)) {
        if (length > 0 && length <= limit)
            return family + u'(' + QString::number(length) + u')';
        return family
            + (family.startsWith(QLatin1String("var")) || family.startsWith(QLatin1String("nvar"))
                   ? QStringLiteral("(max)")
                   : QStringLiteral("(1)"));
    }
    if ((family == u"numeric" || family == u"decimal") && precision > 0)
        return QStringLiteral("%1(%2,%3)").arg(family).arg(precision).arg(scale);
    return family;
}

namespace {

struct Diag {
    QString state;
    long native = 0;
    QString message;
};

std::vector<Diag> diagnostics(SQLSMALLINT type, SQLHANDLE h)
{
    std::vector<Diag> out;
    if (!h)
        return out;
    for (SQLSMALLINT i = 1; i < 20; ++i) {
        SQLCHAR state[8] = {0};
        SQLINTEGER native = 0;
        SQLCHAR msg[2048] = {0};
        SQLSMALLINT len = 0;
        const SQLRETURN r = SQLGetDiagRec(type, h, i, state, &native, msg, sizeof msg, &len);
        if (!SQL_SUCCEEDED(r))
            break;
        Diag d;
        d.state = QString::fromLatin1(reinterpret_cast<const char *>(state));
        d.native = native;
        d.message = QString::fromUtf8(reinterpret_cast<const char *>(msg));
        out.push_back(d);
    }
    return out;
}

// The ODBC handle Qt's driver hands out, registered as "SQLHANDLE" or as the plain pointer
// it is, depending on Qt's version.
SQLHANDLE handleOf(const QVariant &v)
{
    if (v.isValid()
        && (qstrcmp(v.typeName(), "SQLHANDLE") == 0 || qstrcmp(v.typeName(), "void*") == 0))
        return *static_cast<SQLHANDLE const *>(v.constData());
    return nullptr;
}

// How the SQLite driver's messages read as the server's errors, tried in order: the
// first row with one of its texts in the message gives the error.
struct SqliteMessage {
    const char *texts[3];
    long number;
    long native;
    const char *state;
    const char *description; // null: the driver's own
};
const SqliteMessage kSqliteMessages[] = {
    {{"UNIQUE constraint failed", "PRIMARY KEY must be unique", "not unique"},
     adErrIntegrity,
     nativeDuplicateKey,
     "23000",
     nullptr},
    {{"sswidth_"},
     adErrDataOverflow,
     nativeTruncation,
     "22001",
     "String or binary data would be truncated."},
    {{"constraint failed"}, adErrIntegrity, 547, "23000", nullptr},
    {{"no such table"}, adErrTableMissing, 208, "42S02", nullptr},
    {{"no such column"}, adErrSyntax, 207, "42000", nullptr},
    {{"syntax error", "error"}, adErrSyntax, 102, "42000", nullptr},
};

// The SQLite driver reports SQLite's codes: its message is read as the embedded engine
// reads it.
void readSqliteMessage(const QString &m, Error &e)
{
    for (const SqliteMessage &row : kSqliteMessages) {
        for (const char *text : row.texts) {
            if (!text || !m.contains(QLatin1String(text)))
                continue;
            e.Number = row.number;
            e.NativeError = row.native;
            e.SQLState = QLatin1String(row.state);
            if (row.description)
                e.Description = QLatin1String(row.description);
            return;
        }
    }
    e.Number = adErrProviderFailed;
}

long serverErrorNumber(const Diag &d)
{
    if (d.native == 2627 || d.native == 2601 || d.native == 547 || d.native == 515
        || d.state.startsWith("23"))
        return adErrIntegrity;
    if (d.native == 8152 || d.state == "22001")
        return adErrDataOverflow;
    if (d.native == 208 || d.state == "42S02")
        return adErrTableMissing;
    if (d.state.startsWith("42") || d.state.startsWith("37"))
        return adErrSyntax;
    if (d.state == "HYT00" || d.state == "HYT01")
        return adErrTimeout;
    if (d.state.startsWith("22"))
        return adErrConversion;
    return adErrProviderFailed;
}

// The number ADO gives a provider error, from its SQL state and native number.
Error toError(const Diag &d, bool sqliteDialect)
{
    Error e;
    e.SQLState = d.state;
    e.NativeError = d.native;
    e.Description = d.message;
    e.Source = QStringLiteral("Microsoft OLE DB Provider for SQL Server");
    if (sqliteDialect) {
        readSqliteMessage(d.message, e);
        return e;
    }
    e.Number = serverErrorNumber(d);
    return e;
}

// A state that says the link itself is gone: the communication link failed (08S01), the
// connection is not there (08003) or failed inside a transaction (08007), or a reply did not
// come in time (HYT00, HYT01; the driver gives the link up when even the cancel is not
// answered). Any other 08 state on a statement is the server refusing that statement:
// FreeTDS gives error 911, a USE of a database that is not there, the state 08004, and
// taking that for a lost link closed a live connection under every later statement.
bool linkState(const QString &state)
{
    return state == u"08S01" || state == u"08003" || state == u"08007" || state == u"HYT00"
        || state == u"HYT01";
}

// An entry that says the link to the server broke: a link state, or FreeTDS's own numbers
// and words for a connection, a read or a write that failed.
bool brokenLink(const Error &e)
{
    if (linkState(e.SQLState))
        return true;
    static const long kNatives[] = {20003, 20004, 20006, 20009, 20017, 20020};
    for (long n : kNatives)
        if (e.NativeError == n)
            return true;
    static const char *const kTexts[] = {
        "Read from the server failed", "Write to the server failed", "Communication link failure",
        "connection timed out", "Timeout expired"};
    for (const char *t : kTexts)
        if (e.Description.contains(QLatin1String(t), Qt::CaseInsensitive))
            return true;
    return false;
}

// A statement's failure on a broken link (or on a connection the driver knows is dead,
// whatever it said, as FreeTDS's "Unknown error" on a closed socket) reads the same to the
// callers whatever the driver's own number: a lost link, which the data layer reopens.
void markLinkLost(Failure &f, bool connectionDead)
{
    if (f.errors.empty())
        return;
    if (!connectionDead && std::none_of(f.errors.begin(), f.errors.end(), brokenLink))
        return;
    f.errors.front().Number = adErrProviderFailed;
    f.errors.front().NativeError = nativeLinkLost;
}

bool isLinkLost(const Failure &f)
{
    return !f.errors.empty() && f.first().NativeError == nativeLinkLost;
}

Failure failureFrom(const std::vector<Diag> &diags, const QSqlError &qt, bool sqliteDialect,
                    const QString &fallbackState)
{
    Failure f;
    for (const Diag &d : diags) {
        if (d.state.startsWith("01"))
            continue; // warnings
        f.errors.push_back(toError(d, sqliteDialect));
    }
    if (f.errors.empty()) {
        Diag d;
        d.state = fallbackState;
        d.native = qt.nativeErrorCode().toLong();
        d.message = qt.databaseText().isEmpty() ? qt.text() : qt.databaseText();
        f.errors.push_back(toError(d, sqliteDialect));
    }
    return f;
}

// The type family an ODBC type code stands for, as SQL Server names it.
QString familyOfCode(int sqlType)
{
    switch (sqlType) {
    case SQL_CHAR:
        return "char";
    case SQL_VARCHAR:
        return "varchar";
    case SQL_LONGVARCHAR:
        return "text";
    case SQL_WCHAR:
        return "nchar";
    case SQL_WVARCHAR:
        return "nvarchar";
    case SQL_WLONGVARCHAR:
        return "ntext";
    case SQL_BINARY:
        return "binary";
    case SQL_VARBINARY:
        return "varbinary";
    case SQL_LONGVARBINARY:
        return "image";
    case SQL_INTEGER:
        return "int";
    case SQL_SMALLINT:
        return "smallint";
    case SQL_TINYINT:
        return "tinyint";
    case SQL_BIGINT:
        return "bigint";
    case SQL_BIT:
        return "bit";
    case SQL_DECIMAL:
    case SQL_NUMERIC:
        return "numeric";
    case SQL_FLOAT:
    case SQL_DOUBLE:
        return "float";
    case SQL_REAL:
        return "real";
    case SQL_TYPE_DATE:
    case SQL_DATE:
        return "date";
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP:
        return "datetime";
    default:
        return QString();
    }
}

// The declared type of a result column, as the driver names it.
QString declaredType(SQLHANDLE stmt, int col)
{
    if (!stmt)
        return QString();
    const auto number = [&](SQLUSMALLINT field) {
        SQLLEN n = 0;
        return SQL_SUCCEEDED(
                   SQLColAttribute(stmt, SQLUSMALLINT(col + 1), field, nullptr, 0, nullptr, &n))
            ? long(n)
            : 0L;
    };
    SQLCHAR name[128] = {0};
    SQLSMALLINT len = 0;
    if (!SQL_SUCCEEDED(SQLColAttribute(stmt, SQLUSMALLINT(col + 1), SQL_DESC_TYPE_NAME, name,
                                       sizeof name, &len, nullptr)))
        name[0] = 0;
    return odbcTypeText(QString::fromLatin1(reinterpret_cast<const char *>(name)),
                        int(number(SQL_DESC_CONCISE_TYPE)), number(SQL_DESC_LENGTH),
                        int(number(SQL_DESC_PRECISION)), int(number(SQL_DESC_SCALE)));
}

// The connection's command time-out on one statement (0: no limit, as ADO's). FreeTDS waits
// its time-out twice for a server that does not answer: once for the statement, then once
// more for the cancel it sends before it gives the link up. The driver gets half of it (a
// second at least), so the statement comes back within the time-out, once, as a lost link:
// with the whole time-out an unanswered statement froze the window for twice as long. A
// server that answers the cancel ends a statement at half the time-out.
void setQueryTimeout(SQLHANDLE statement, long seconds)
{
    const auto value = SQLULEN(seconds > 0 ? std::max(1L, seconds / 2) : 0L);
    if (statement
        && !SQL_SUCCEEDED(SQLSetStmtAttr(statement, SQL_ATTR_QUERY_TIMEOUT,
                                         reinterpret_cast<SQLPOINTER>(value), 0)))
        qCDebug(lcAdo) << "the driver takes no statement time-out";
}

// A statement handle of the connection, owned, whose time-out is set before it runs.
class OwnedStatement {
public:
    OwnedStatement(SQLHANDLE connection, long timeout)
    {
        if (!connection || !SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, connection, &m_st)))
            m_st = nullptr;
        else
            setQueryTimeout(m_st, timeout);
    }
    ~OwnedStatement()
    {
        if (m_st)
            SQLFreeHandle(SQL_HANDLE_STMT, m_st);
    }
    OwnedStatement(const OwnedStatement &) = delete;
    OwnedStatement &operator=(const OwnedStatement &) = delete;

    SQLHANDLE handle() const { return m_st; }

protected:
    SQLHANDLE m_st = nullptr;
};

// A text sent as it is written (SQLExecDirect) on a statement of its own: Qt's query makes
// a new statement for every text it runs.
class DirectStatement : public OwnedStatement {
public:
    using OwnedStatement::OwnedStatement;

    // True when the text ran (a statement that touched no row included).
    bool exec(const QString &text)
    {
        const SQLRETURN r =
            SQLExecDirectW(m_st, reinterpret_cast<SQLWCHAR *>(const_cast<ushort *>(text.utf16())),
                           SQLINTEGER(text.size()));
        return SQL_SUCCEEDED(r) || r == SQL_NO_DATA;
    }
    bool isSelect() const
    {
        SQLSMALLINT n = 0;
        return SQL_SUCCEEDED(SQLNumResultCols(m_st, &n)) && n > 0;
    }
    long rowsAffected() const
    {
        SQLLEN n = -1;
        return SQL_SUCCEEDED(SQLRowCount(m_st, &n)) ? long(n) : -1L;
    }
};

// The names of a statement's result columns, as the driver gives them.
QStringList columnNames(SQLHANDLE statement)
{
    QStringList names;
    SQLSMALLINT n = 0;
    if (!statement || !SQL_SUCCEEDED(SQLNumResultCols(statement, &n)))
        return names;
    for (SQLUSMALLINT i = 1; i <= SQLUSMALLINT(n); ++i) {
        SQLWCHAR name[256] = {0};
        SQLSMALLINT len = 0, type = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        if (!SQL_SUCCEEDED(SQLDescribeColW(statement, i, name, SQLSMALLINT(std::size(name)), &len,
                                           &type, &size, &digits, &nullable)))
            len = 0;
        len = std::min<SQLSMALLINT>(len, SQLSMALLINT(std::size(name) - 1));
        names << QString::fromUtf16(reinterpret_cast<const char16_t *>(name), len);
    }
    return names;
}

// A statement of the connection for one catalogue call. Names go to the driver ended by
// SQL_NTS: Qt's driver hands the catalogue functions lengths that count the closing NUL,
// which FreeTDS then sends as part of the name, so its catalogue answers nothing. A list
// that cannot be read is a failure, never an empty or partial list: a lost link would
// otherwise read as a missing table, column or key.
class CatalogCall : public OwnedStatement {
public:
    CatalogCall(SQLHANDLE connection, long timeout) : OwnedStatement(connection, timeout)
    {
        if (!m_st)
            throw failureFrom(diagnostics(SQL_HANDLE_DBC, connection), QSqlError(), false,
                              "08003");
    }

    // The catalogue function's answer: anything but success is thrown.
    void check(SQLRETURN r) const
    {
        if (!SQL_SUCCEEDED(r))
            throw failureFrom(diagnostics(SQL_HANDLE_STMT, m_st), QSqlError(), false, "HY000");
    }
    static SQLCHAR *text(QByteArray &utf8) { return reinterpret_cast<SQLCHAR *>(utf8.data()); }
    // False at the list's end only.
    bool fetch()
    {
        const SQLRETURN r = SQLFetch(m_st);
        if (r == SQL_NO_DATA)
            return false;
        check(r);
        return true;
    }
    // Columns are read in their order: some drivers give a column's data only once.
    QString textAt(SQLUSMALLINT c) const
    {
        SQLCHAR buf[512] = {0};
        SQLLEN n = 0;
        return SQL_SUCCEEDED(SQLGetData(m_st, c, SQL_C_CHAR, buf, sizeof buf, &n))
                && n != SQL_NULL_DATA
            ? QString::fromUtf8(reinterpret_cast<const char *>(buf)).trimmed()
            : QString();
    }
    long numberAt(SQLUSMALLINT c) const
    {
        SQLINTEGER v = 0;
        SQLLEN n = 0;
        return SQL_SUCCEEDED(SQLGetData(m_st, c, SQL_C_SLONG, &v, sizeof v, &n))
                && n != SQL_NULL_DATA
            ? long(v)
            : 0L;
    }
};

// A table's name as the catalogue takes it: without its schema and brackets.
QString bareTableName(const QString &table)
{
    QString t = table.trimmed().section(u'.', -1);
    if (t.startsWith(u'[') && t.endsWith(u']'))
        t = t.mid(1, t.size() - 2).replace(QLatin1String("]]"), QLatin1String("]"));
    return t;
}

// The tables or views (SQLTables) of that name, any case; all of them for an empty name.
std::vector<TableEntry> catalogTables(SQLHANDLE connection, long timeout, const QString &name,
                                      const char *type)
{
    std::vector<TableEntry> out;
    CatalogCall call(connection, timeout);
    QByteArray wanted = name.toUtf8();
    QByteArray kind(type);
    call.check(SQLTables(call.handle(), nullptr, 0, nullptr, 0,
                         name.isEmpty() ? nullptr : CatalogCall::text(wanted),
                         name.isEmpty() ? 0 : SQL_NTS, CatalogCall::text(kind), SQL_NTS));
    while (call.fetch()) {
        const QString table = call.textAt(3);
        // The name is a pattern to the catalogue ("_" matches any character).
        if (!name.isEmpty() && table.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        out.push_back({table, QString::fromLatin1(type)});
    }
    return out;
}

// The columns of a table as the catalogue declares them (SQLColumns): name, type, nullable.
std::vector<ColumnEntry> catalogColumns(SQLHANDLE connection, long timeout, const QString &table)
{
    std::vector<ColumnEntry> out;
    CatalogCall call(connection, timeout);
    QByteArray name = table.toUtf8();
    call.check(SQLColumns(call.handle(), nullptr, 0, nullptr, 0, CatalogCall::text(name), SQL_NTS,
                          nullptr, 0));
    while (call.fetch()) {
        ColumnEntry c;
        c.table = call.textAt(3);
        c.name = call.textAt(4);
        if (c.table.compare(table, Qt::CaseInsensitive) != 0)
            continue;
        const int code = int(call.numberAt(5));
        const QString typeName = call.textAt(6);
        const long size = call.numberAt(7);
        const int digits = int(call.numberAt(9));
        c.nullable = call.numberAt(11) != SQL_NO_NULLS;
        c.ordinal = int(out.size()) + 1;
        c.declType = odbcTypeText(typeName, code, size, int(size), digits);
        out.push_back(c);
    }
    return out;
}

// The primary key's columns of a table (SQLPrimaryKeys), in the key's order.
QStringList catalogPrimaryKey(SQLHANDLE connection, long timeout, const QString &table)
{
    std::vector<std::pair<long, QString>> keys;
    CatalogCall call(connection, timeout);
    QByteArray name = table.toUtf8();
    call.check(
        SQLPrimaryKeys(call.handle(), nullptr, 0, nullptr, 0, CatalogCall::text(name), SQL_NTS));
    while (call.fetch()) {
        const QString of = call.textAt(3);
        const QString column = call.textAt(4);
        const long sequence = call.numberAt(5);
        if (of.compare(table, Qt::CaseInsensitive) == 0)
            keys.emplace_back(sequence, column);
    }
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    QStringList out;
    for (const auto &k : keys)
        out << k.second;
    return out;
}

QString tableOfStatement(const QString &sql)
{
    static const QRegularExpression re(
        QStringLiteral(
            "\\bFROM\\s+((?:\\[[^\\]]+\\]|[\\w@#$]+)(?:\\.(?:\\[[^\\]]+\\]|[\\w@#$]+))*)"
            "(\\s+(?:with\\s*\\(\\s*nolock\\s*\\)\\s*)?)?(\\s*$|\\s*(WHERE|ORDER)\\b)"),
        QRegularExpression::CaseInsensitiveOption);
    const QString t = sql.trimmed();
    if (!t.startsWith("SELECT", Qt::CaseInsensitive)) {
        // A bare table name.
        static const QRegularExpression bare(QStringLiteral("^[\\w@#$.\\[\\]]+$"));
        return bare.match(t).hasMatch() ? t.section('.', -1).remove('[').remove(']') : QString();
    }
    if (t.contains(" JOIN ", Qt::CaseInsensitive))
        return QString();
    const auto m = re.match(t);
    if (!m.hasMatch())
        return QString();
    return m.captured(1).section('.', -1).remove('[').remove(']');
}

class OdbcEngine final : public Engine {
public:
    OdbcEngine(const QString &odbc, bool sqliteDialect) : m_odbc(odbc), m_sqlite(sqliteDialect) {}
    ~OdbcEngine() override { close(); }

    void open(const OpenParams &p) override
    {
        static QAtomicInt counter;
        const QString name = QString("planor_odbc_%1").arg(counter.fetchAndAddRelaxed(1) + 1);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QODBC", name);
            if (!db.isValid()) {
                db = QSqlDatabase();
                QSqlDatabase::removeDatabase(name);
                throw Failure::of(adErrProviderNotFound, 0, QString(),
                                  platform::DescripcionError(adErrProviderNotFound), false);
            }
            db.setDatabaseName(m_odbc);
            const long t = p.connectTimeout > 0 ? p.connectTimeout : 15;
            db.setConnectOptions(
                QString("SQL_ATTR_LOGIN_TIMEOUT=%1;SQL_ATTR_CONNECTION_TIMEOUT=%1").arg(t));
            if (!db.open()) {
                const QSqlError err = db.lastError();
                db = QSqlDatabase();
                QSqlDatabase::removeDatabase(name);
                Failure f = failureFrom({}, err, false, "08001");
                for (Error &e : f.errors)
                    e.Number = adErrProviderFailed;
                throw f;
            }
            m_db = db;
        }
        m_name = name;
        m_database = p.database;
        m_commandTimeout = p.commandTimeout;
        if (m_sqlite)
            return;
        try {
            // The session's settings go as plain statements, their errors raised as any
            // other's: the one Qt's driver sends as it connects is never checked.
            long none = -1;
            runStatement(QStringLiteral("SET QUOTED_IDENTIFIER ON"), none, nullptr, QString());
            if (m_database.isEmpty()) {
                ResultSet rows;
                runStatement(QStringLiteral("SELECT DB_NAME()"), none, &rows, QString());
                if (rows.rowCount() > 0)
                    m_database = rows.value(0, 0).toString();
            }
        } catch (const Failure &) {
            close();
            throw;
        }
    }

    void close() override
    {
        if (m_name.isEmpty())
            return;
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
        m_name.clear();
        m_tranCount = 0;
    }

    // A link the driver has found broken is not open, though Qt's connection still stands.
    bool isOpen() const override
    {
        return !m_name.isEmpty() && m_db.isOpen() && !connectionDead();
    }
    QString database() const override { return m_database; }

    void useDatabase(const QString &name) override
    {
        if (m_sqlite) {
            // The test driver has one file per connection: the name only changes.
            m_database = name;
            return;
        }
        QString n = name.trimmed();
        n.replace(']', "]]");
        long affected = 0;
        execute("USE [" + n + "]", &affected, nullptr, false);
        m_database = name.trimmed();
    }

    void setCommandTimeout(long seconds) override { m_commandTimeout = seconds; }
    int transactionCount() const override { return isOpen() ? m_tranCount : 0; }

    void execute(const QString &text, long *affected, ResultSet *rows, bool keyed) override
    {
        // Sent as written: SQL Server reads it itself, and the SQLite test driver's file
        // has none of the embedded engine's functions or collation.
        long total = -1;
        followingTransactions(text, [&] {
            runStatement(text, total, rows, keyed ? tableOfStatement(text) : QString());
        });
        if (affected)
            *affected = total;
    }

    void executeBound(const QString &text, const QVariantList &params, long *affected,
                      ResultSet *rows, std::unique_ptr<RowStream> *stream, bool keyed) override
    {
        followingTransactions(text,
                              [&] { runBound(text, params, affected, rows, stream, keyed); });
    }

    // Whether the driver knows the link is broken (it asks no server).
    bool connectionDead() const
    {
        if (m_sqlite || m_name.isEmpty())
            return false;
        const SQLHANDLE dbc = handleOf(m_db.driver()->handle());
        SQLUINTEGER dead = SQL_CD_FALSE;
        return dbc
            && SQL_SUCCEEDED(SQLGetConnectAttr(dbc, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr))
            && dead == SQL_CD_TRUE;
    }

    void runBound(const QString &text, const QVariantList &params, long *affected, ResultSet *rows,
                  std::unique_ptr<RowStream> *stream, bool keyed)
    {
        Q_UNUSED(stream) // the rows are read whole, as a text's are
        parameterMarks(text, params.size());
        QSqlQuery q(m_db);
        q.setForwardOnly(true);
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
        if (!q.prepare(text))
            throw failure(q, "42000");
        setQueryTimeout(statementOf(q), m_commandTimeout);
        // The driver binds each value by its type (SQLBindParameter): a text as nvarchar,
        // an amount as its exact digits, a date, a number.
        for (const QVariant &v : params)
            q.addBindValue(bindable(v, QString()));
        if (!q.exec())
            throw failure(q, "HY000");
        if (rows && q.isSelect()) {
            ResultSet rs;
            readRows(statementOf(q), rs, keyed ? tableOfStatement(text) : QString());
            *rows = std::move(rs);
        }
        if (affected)
            *affected = q.numRowsAffected();
    }

    std::vector<TableEntry> tables(const QString &name) override
    {
        return guarded([&] {
            const SQLHANDLE connection = handleOf(m_db.driver()->handle());
            const QString wanted = bareTableName(name);
            std::vector<TableEntry> out =
                catalogTables(connection, m_commandTimeout, wanted, "TABLE");
            for (TableEntry &v : catalogTables(connection, m_commandTimeout, wanted, "VIEW"))
                out.push_back(std::move(v));
            return out;
        });
    }

    std::vector<ColumnEntry> columns(const QString &table) override
    {
        const std::vector<TableEntry> found = tables(table);
        return guarded([&] {
            const SQLHANDLE connection = handleOf(m_db.driver()->handle());
            std::vector<ColumnEntry> out;
            for (const TableEntry &t : found) {
                for (ColumnEntry &c : catalogColumns(connection, m_commandTimeout, t.name)) {
                    c.table = t.name;
                    out.push_back(std::move(c));
                }
            }
            return out;
        });
    }

    QStringList primaryKey(const QString &table) override
    {
        const std::vector<TableEntry> found = tables(table);
        return guarded([&] {
            const SQLHANDLE connection = handleOf(m_db.driver()->handle());
            for (const TableEntry &t : found)
                if (t.type == u"TABLE")
                    return catalogPrimaryKey(connection, m_commandTimeout, t.name);
            return QStringList();
        });
    }

    qint64 write(const RowWrite &w) override
    {
        return guarded([&] { return writeRow(w); });
    }

    qint64 writeRow(const RowWrite &w)
    {
        QSqlDriver *drv = m_db.driver();
        auto q = [&](const QString &n) { return drv->escapeIdentifier(n, QSqlDriver::FieldName); };
        const QString table = drv->escapeIdentifier(w.table, QSqlDriver::TableName);
        QStringList where;
        for (const QString &k : w.keyColumns)
            where << "(" + q(k) + " = ? OR (" + q(k) + " IS NULL AND ? IS NULL))";
        QString sql;
        if (w.kind == RowWrite::Insert) {
            QStringList names, marks;
            for (const QString &c : w.columns) {
                names << q(c);
                marks << "?";
            }
            sql = names.isEmpty() ? "INSERT INTO " + table + " DEFAULT VALUES"
                                  : "INSERT INTO " + table + " (" + names.join(',') + ") VALUES ("
                    + marks.join(',') + ")";
        } else if (w.kind == RowWrite::Update) {
            QStringList sets;
            for (const QString &c : w.columns)
                sets << q(c) + " = ?";
            sql = "UPDATE " + table + " SET " + sets.join(',') + " WHERE " + where.join(" AND ");
        } else {
            sql = "DELETE FROM " + table + " WHERE " + where.join(" AND ");
        }
        QSqlQuery query(m_db);
        // Not forward-only, Qt's driver asks for a static cursor, which FreeTDS opens on the
        // server (sp_cursoropen) for each row written.
        query.setForwardOnly(true);
        if (!query.prepare(sql))
            throw failure(query, "42000");
        setQueryTimeout(statementOf(query), m_commandTimeout);
        if (w.kind != RowWrite::Delete)
            for (size_t i = 0; i < w.columns.size(); ++i)
                query.addBindValue(bindable(w.values[i], w.declTypes[i]));
        if (w.kind != RowWrite::Insert)
            for (const QVariant &v : w.keyValues) {
                query.addBindValue(bindable(v, QString()));
                query.addBindValue(bindable(v, QString()));
            }
        if (!query.exec())
            throw failure(query, "HY000");
        if (w.kind != RowWrite::Insert && query.numRowsAffected() == 0)
            throw Failure::of(adErrRowNotFound, 0, "HY000",
                              platform::DescripcionError(adErrRowNotFound));
        return 0;
    }

    bool reread(const QString &, qint64, ResultSet &, long) override { return false; }

private:
    // The session's count of open transactions follows each text's own transaction
    // statements. After a failure the text may have stopped anywhere: SQL Server is asked,
    // and a lost link has ended them all.
    template <class F>
    void followingTransactions(const QString &text, F &&run)
    {
        try {
            guarded(run);
        } catch (const Failure &f) {
            m_tranCount = countAfterFailure(text, f);
            throw;
        }
        if (mayHoldTransactionStatement(text))
            m_tranCount = tsql::readTransactionStatements(text, m_tranCount).countAfter;
    }

    // A failure on a broken link closes the connection, which is then never taken for open.
    template <class F>
    auto guarded(F &&run) -> decltype(run())
    {
        try {
            return run();
        } catch (Failure &f) {
            if (!m_sqlite)
                markLinkLost(f, connectionDead());
            if (isLinkLost(f))
                close();
            throw;
        }
    }

    static SQLHANDLE statementOf(const QSqlQuery &q)
    {
        return q.result() ? handleOf(q.result()->handle()) : nullptr;
    }

    static bool mayHoldTransactionStatement(const QString &text)
    {
        return text.contains(QLatin1String("TRAN"), Qt::CaseInsensitive)
            || text.contains(QLatin1String("COMMIT"), Qt::CaseInsensitive)
            || text.contains(QLatin1String("ROLLBACK"), Qt::CaseInsensitive);
    }

    int countAfterFailure(const QString &text, const Failure &f)
    {
        if (!f.errors.empty() && f.first().NativeError == nativeLinkLost)
            return 0;
        const int asRead = mayHoldTransactionStatement(text)
            ? tsql::readTransactionStatements(text, m_tranCount).countAfter
            : m_tranCount;
        if (m_sqlite || (m_tranCount == 0 && asRead == 0))
            return asRead;
        try {
            long none = -1;
            ResultSet rows;
            runStatement(QStringLiteral("SELECT @@TRANCOUNT"), none, &rows, QString());
            return rows.rowCount() > 0 ? rows.value(0, 0).toInt() : asRead;
        } catch (const Failure &) {
            qCDebug(lcAdo) << "transaction count unread after a failure";
            return asRead;
        }
    }

    QVariant bindable(const QVariant &v, const QString &declType) const
    {
        if (!v.isValid() || v.isNull())
            return QVariant(QMetaType(QMetaType::QString));
        // An empty text is a value, not Null (the driver binds a null QString as Null).
        if (v.typeId() == QMetaType::QString && v.toString().isEmpty())
            return QVariant(QString(QLatin1String("")));
        // Amounts go as their exact digits, which the server (or the SQLite file's column)
        // converts to the column: the driver knows no type of ours and would bind no value.
        if (v.typeId() == qMetaTypeId<platform::Currency>()
            || v.typeId() == qMetaTypeId<platform::Decimal>())
            return platform::exactText(v).value_or(v.toString());
        if (!m_sqlite)
            return v;
        // The SQLite file keeps the embedded engine's stored forms.
        Column c;
        c.declType = declType;
        describeDeclared(c);
        if (v.typeId() == QMetaType::Bool)
            return v.toBool() ? 1 : 0;
        if (v.typeId() == QMetaType::QDateTime)
            return storedDate(v.toDateTime());
        if (v.typeId() == QMetaType::QDate)
            return storedDate(QDateTime(v.toDate(), QTime(0, 0)));
        if (c.kind == ValueKind::Date && v.typeId() == QMetaType::QString) {
            const auto s = tsql::toStoredForm(v.toString().trimmed(),
                                              *tsql::languageOptions(tsql::defaultLanguageName()),
                                              tsql::dateKindOf(declType));
            if (!s)
                throw Failure::of(adErrConversion, 241, "22007",
                                  "Conversion failed when converting date and/or time from "
                                  "character string.");
            return *s;
        }
        return v;
    }

    Failure failure(QSqlQuery &q, const QString &fallbackState) const
    {
        return failureOf(statementOf(q), q.lastError(), fallbackState);
    }

    Failure failureOf(SQLHANDLE h, const QSqlError &qt, const QString &fallbackState) const
    {
        Failure f = failureFrom(diagnostics(SQL_HANDLE_STMT, h), qt, m_sqlite, fallbackState);
        const long native = f.first().NativeError;
        if ((native == nativeDuplicateKey || native == nativeTruncation || native == 547
             || native == 515)
            && f.errors.size() == 1)
            f.errors.push_back(statementTerminated());
        return f;
    }

    // Reads every result of the text in turn. An error may come with any of them (SQL Server
    // goes on with the batch's next statement after most errors): the first one is raised
    // once the rest of the batch has been read, so no result is left on the connection.
    void runStatement(const QString &sql, long &total, ResultSet *rows, const QString &table)
    {
        const SQLHANDLE connection = handleOf(m_db.driver()->handle());
        DirectStatement q(connection, m_commandTimeout);
        const SQLHANDLE h = q.handle();
        if (!h)
            throw failureFrom(diagnostics(SQL_HANDLE_DBC, connection), m_db.lastError(), m_sqlite,
                              "08003");
        if (!q.exec(sql)) {
            Failure f = failureOf(h, QSqlError(), "42000");
            skipRemainingResults(h);
            throw f;
        }
        for (;;) {
            if (q.isSelect()) {
                if (rows) {
                    ResultSet rs;
                    readRows(h, rs, table);
                    *rows = std::move(rs);
                }
            } else {
                const long n = q.rowsAffected();
                if (n >= 0)
                    total = (total < 0 ? 0 : total) + n;
            }
            const SQLRETURN r = SQLMoreResults(h);
            if (r == SQL_NO_DATA)
                return;
            if (SQL_SUCCEEDED(r))
                continue;
            Failure f = failureOf(h, QSqlError(), "HY000");
            skipRemainingResults(h);
            throw f;
        }
    }

    // After an error Qt's query reads no further results: the statement is stepped through
    // the rest of them here.
    static void skipRemainingResults(SQLHANDLE h)
    {
        if (!h)
            return;
        for (;;) {
            const SQLRETURN r = SQLMoreResults(h);
            if (r == SQL_NO_DATA || r == SQL_INVALID_HANDLE)
                return;
            if (r == SQL_ERROR) {
                // A statement failing is one more result; a broken link or a driver that
                // cannot go on ends the reading.
                const std::vector<Diag> d = diagnostics(SQL_HANDLE_STMT, h);
                if (d.empty() || linkState(d.front().state) || d.front().state.startsWith(u"HY"))
                    return;
            }
        }
    }

    // The rows are read from the statement itself: Qt's driver reads an amount as text into
    // a buffer of the column's precision, with no room for the sign of a negative amount of
    // that many digits, and passes over a failure met while the rows are fetched.
    void readRows(SQLHANDLE h, ResultSet &rs, const QString &table)
    {
        const QStringList names = columnNames(h);
        const int n = int(names.size());
        std::vector<SQLSMALLINT> codes;
        for (int i = 0; i < n; ++i) {
            Column c;
            c.name = names.at(i);
            c.declType = declaredType(h, i);
            if (!table.isEmpty()) {
                c.table = table;
                c.origin = c.name;
            }
            describeDeclared(c);
            rs.columns.push_back(c);
            SQLLEN code = 0;
            if (h)
                SQLColAttribute(h, SQLUSMALLINT(i + 1), SQL_DESC_CONCISE_TYPE, nullptr, 0, nullptr,
                                &code);
            codes.push_back(SQLSMALLINT(code));
        }
        if (!h)
            return;
        QVariantList values;
        for (;;) {
            const SQLRETURN r = SQLFetch(h);
            if (r == SQL_NO_DATA)
                break;
            if (!SQL_SUCCEEDED(r))
                throw failureOf(h, QSqlError(), "HY000");
            values.clear();
            for (int i = 0; i < n; ++i)
                values << cellValue(h, SQLUSMALLINT(i + 1), codes[size_t(i)],
                                    rs.columns[size_t(i)].kind);
            rs.appendValues(values);
        }
        rs.describeExpressions();
    }

    // SQLGetData on one column of the current row: true when a value (not Null) was read.
    struct CellReader {
        const OdbcEngine &self;
        SQLHANDLE h;
        SQLUSMALLINT col;
        SQLLEN ind = 0;
        bool operator()(SQLSMALLINT target, void *buf, SQLLEN size)
        {
            const SQLRETURN r = SQLGetData(h, col, target, buf, size, &ind);
            if (r == SQL_NO_DATA) {
                ind = SQL_NULL_DATA;
                return false;
            }
            if (!SQL_SUCCEEDED(r))
                throw self.failureOf(h, QSqlError(), "HY000");
            return ind != SQL_NULL_DATA;
        }
    };

    // A binary value, read in pieces.
    static QVariant binaryValue(CellReader &get)
    {
        QByteArray out;
        char buf[4096];
        for (;;) {
            if (!get(SQL_C_BINARY, buf, sizeof buf))
                return out.isEmpty() && get.ind == SQL_NULL_DATA ? QVariant() : QVariant(out);
            const bool more = get.ind == SQL_NO_TOTAL || get.ind > SQLLEN(sizeof buf);
            out.append(buf, more ? qsizetype(sizeof buf) : qsizetype(get.ind));
            if (!more)
                return QVariant(out);
        }
    }

    // A text, read in pieces as UTF-16.
    static QVariant textValue(CellReader &get)
    {
        QString out = QLatin1String(""); // an empty text is a value, not Null
        SQLWCHAR buf[2048];
        constexpr SQLLEN room = SQLLEN(sizeof buf) - SQLLEN(sizeof(SQLWCHAR));
        bool any = false;
        for (;;) {
            if (!get(SQL_C_WCHAR, buf, sizeof buf))
                return any ? QVariant(out) : QVariant();
            any = true;
            const bool more = get.ind == SQL_NO_TOTAL || get.ind > room;
            const qsizetype units =
                more ? qsizetype(room / SQLLEN(sizeof(SQLWCHAR))) : qsizetype(get.ind / 2);
            out.append(QString::fromUtf16(reinterpret_cast<const char16_t *>(buf), units));
            if (!more)
                return QVariant(out);
        }
    }

    // A date or a moment.
    static QVariant dateValue(CellReader &get, SQLSMALLINT code)
    {
        if (code == SQL_TYPE_DATE || code == SQL_DATE) {
            SQL_DATE_STRUCT d{};
            return get(SQL_C_TYPE_DATE, &d, sizeof d) ? QVariant(QDate(d.year, d.month, d.day))
                                                      : QVariant();
        }
        SQL_TIMESTAMP_STRUCT t{};
        if (!get(SQL_C_TYPE_TIMESTAMP, &t, sizeof t))
            return QVariant();
        return QVariant(QDateTime(QDate(t.year, t.month, t.day),
                                  QTime(t.hour, t.minute, t.second, int(t.fraction / 1000000))));
    }

    // One value of the current row; the columns are read in their order.
    QVariant cellValue(SQLHANDLE h, SQLUSMALLINT col, SQLSMALLINT code, ValueKind kind) const
    {
        CellReader get{*this, h, col};
        if (kind == ValueKind::Exact || code == SQL_DECIMAL || code == SQL_NUMERIC) {
            char buf[96] = {0};
            return get(SQL_C_CHAR, buf, sizeof buf) ? QVariant(QString::fromLatin1(buf).trimmed())
                                                    : QVariant();
        }
        switch (code) {
        case SQL_BIT: {
            unsigned char v = 0;
            return get(SQL_C_BIT, &v, sizeof v) ? QVariant(v != 0) : QVariant();
        }
        case SQL_TINYINT:
        case SQL_SMALLINT:
        case SQL_INTEGER:
        case SQL_BIGINT: {
            SQLBIGINT v = 0;
            if (!get(SQL_C_SBIGINT, &v, sizeof v))
                return QVariant();
            return v >= INT_MIN && v <= INT_MAX ? QVariant(int(v)) : QVariant(qlonglong(v));
        }
        case SQL_REAL:
        case SQL_FLOAT:
        case SQL_DOUBLE: {
            double v = 0;
            return get(SQL_C_DOUBLE, &v, sizeof v) ? QVariant(v) : QVariant();
        }
        case SQL_TYPE_DATE:
        case SQL_DATE:
        case SQL_TYPE_TIMESTAMP:
        case SQL_TIMESTAMP:
            return dateValue(get, code);
        case SQL_BINARY:
        case SQL_VARBINARY:
        case SQL_LONGVARBINARY:
            return binaryValue(get);
        default:
            return textValue(get);
        }
    }

    QString m_odbc;
    bool m_sqlite;
    int m_tranCount = 0;
    QString m_name;
    QSqlDatabase m_db;
    QString m_database;
    long m_commandTimeout = 30;
};

} // namespace

std::unique_ptr<Engine> makeOdbcEngine(const QString &odbcConnectionString, bool dialectSqlite)
{
    return std::make_unique<OdbcEngine>(odbcConnectionString, dialectSqlite);
}

} // namespace ado::detail
