#pragma once

// Pieces shared by the connection, the recordset and the engines; not for callers.

#include "ado/Ado.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVarLengthArray>

#include <exception>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ado::detail {

// Raised inside the layer and turned by the Connection into Errors entries and a VbError.
// `provider` False marks ADO's own errors (closed object, missing provider), which ADO
// raises without filling Errors. what() gives the first entry, so a log keeps the text.
struct Failure : std::exception {
    std::vector<Error> errors;
    bool provider = true;
    // An embedded database file found damaged: the user is told of it (once a session) as
    // the failure reaches the caller.
    QString damagedDatabase;
    QString damagedFile;

    static Failure of(long number, long native, const QString &sqlState,
                      const QString &description, bool provider = true);
    const Error &first() const { return errors.front(); }
    const char *what() const noexcept override;

private:
    mutable std::string m_what;
};

// SQL Server's second entry after a statement-terminating error.
Error statementTerminated();

// One value as read or as stored: text and blobs point at their bytes, which stay where
// they are while the result that holds them is not changed (or, for a value just read from
// a statement, until the statement steps again).
struct Cell {
    enum Kind : quint8 { Null, Int, Real, Text, Blob };
    Kind kind = Null;
    quint32 size = 0;
    union {
        qint64 i;
        double d;
        const char *text;
    };
    Cell() : i(0) {}
};

// How a stored value is handed back; Exact is money (a platform::Currency) or numeric and
// decimal (a platform::Decimal), as the column's type says.
enum class ValueKind : quint8 { Raw, Text, Int, Real, Bool, Date, Exact };

struct Column {
    QString name;
    QString declType; // as declared ("varchar(30)"); empty for an expression
    QString table;    // base table; empty for an expression
    QString origin;   // base column name
    int type = adEmpty;
    long definedSize = 0;
    ValueKind kind = ValueKind::Raw;
    bool nullable = true;
    int precision = 0; // numeric, decimal and money: digits and decimals
    int scale = 0;
};

// A statement's result columns, described once and shared by the runs that read them.
using ColumnsPtr = std::shared_ptr<const std::vector<Column>>;

// A result's columns. Every read of a statement shares the one list its statement was
// described with, so a read costs a count, not a copy of each column's texts; the list is
// copied only when a result changes it. Read-only access never copies.
class ColumnList {
public:
    ColumnList() = default;
    explicit ColumnList(ColumnsPtr shared) : m_list(std::move(shared)) {}
    ColumnList(std::initializer_list<Column> columns)
        : m_list(std::make_shared<std::vector<Column>>(columns))
    {
    }

    size_t size() const { return m_list ? m_list->size() : 0; }
    bool empty() const { return size() == 0; }
    const Column &operator[](size_t i) const { return (*m_list)[i]; }
    const Column *begin() const { return m_list ? m_list->data() : nullptr; }
    const Column *end() const { return begin() + size(); }
    // Whether both hold the very same list (not merely equal columns).
    bool sharesWith(const ColumnList &o) const { return m_list == o.m_list; }

    void clear() { m_list.reset(); }
    void push_back(Column c) { own().push_back(std::move(c)); }
    // A column to change: the list is this result's own from then on.
    Column &edit(size_t i) { return own()[i]; }

private:
    std::vector<Column> &own();

    ColumnsPtr m_list;
};

// The rows of a result, compact: each row is its values encoded one after the other (a tag
// byte, then only the bytes the value needs), rows packed into blocks of 64 kB, so a large
// result costs one allocation per block, not per row or per value, and not much more than
// its values' own size. Blocks of a result let go are kept for the next one.
class ResultSet {
public:
    ColumnList columns;
    std::vector<qint64> rowids;  // per row when the rows carry their row id
    std::vector<quint8> deleted; // per row, 1 once deleted

    ResultSet() = default;
    ~ResultSet();
    ResultSet(ResultSet &&o) noexcept;
    ResultSet &operator=(ResultSet &&o) noexcept;
    ResultSet(const ResultSet &o);
    ResultSet &operator=(const ResultSet &o);
    // Back to an empty result (no columns, no rows).
    void clear();

    int columnCount() const { return int(columns.size()); }
    long rowCount() const { return long(m_rows.size()); }
    // One value; its text stays valid until this result changes.
    Cell cell(long row, int col) const;
    QVariant value(long row, int col) const
    {
        return valueOf(cell(row, col), columns[size_t(col)]);
    }
    // A value as the caller reads a column of that kind.
    static QVariant valueOf(const Cell &c, const Column &column);
    // The text valueOf would make of a cell, when it is the cell's own UTF-8 as stored.
    static std::optional<QByteArrayView> storedTextOf(const Cell &c, const Column &column);
    void setValue(long row, int col, const QVariant &v);
    void appendNullRow();
    // A row of values as the caller hands them (setValue's conversions).
    void appendValues(const QVariantList &values);
    // A row of columnCount() values; texts are copied in.
    void appendRow(const Cell *values);
    // Replaces the values of a row; texts are copied in.
    void replaceRow(long row, const Cell *values);
    // The values of a row, pointing into this result.
    std::vector<Cell> rowCells(long row) const;
    void removeLastRow();
    // Type code, size and value kind of expression columns, from their values.
    void describeExpressions();

private:
    struct Block {
        char *data = nullptr;
        quint32 used = 0;
        quint32 capacity = 0;
    };
    // The stored form of a value; a text is held in `held`.
    static Cell cellOf(const QVariant &v, QByteArray &held);
    const char *rowStart(long row) const;
    // Where the row's values start, decoded once per row asked for.
    const quint32 *valueOffsets(long row) const;
    char *reserve(size_t bytes, quint64 &location);
    // Writes a row of values into the blocks; returns where it starts.
    quint64 store(const Cell *values);
    void releaseBlocks();

    std::vector<quint64> m_rows; // per row: block index << 32 | offset in the block
    std::vector<Block> m_blocks;
    mutable long m_decodedRow = -1;
    mutable std::vector<quint32> m_offsets;
};

// Type code, defined size and value kind from a declared SQL Server type.
void describeDeclared(Column &c);
// The stored form of a date and time.
QString storedDate(const QDateTime &dt);
QVariant parseStoredDate(const char *s, int len);

// Tables and columns as the schema reading reports them.
struct TableEntry {
    QString name;
    QString type; // "TABLE" or "VIEW"
};
struct ColumnEntry {
    QString table;
    QString name;
    int ordinal = 0;
    QString declType;
    bool nullable = true;
};

// A column's type as SQL Server names it ("varchar(30)", "numeric(18,2)", "money"), from
// what an ODBC driver declares: the type's name, else its code, and the size. A name the
// driver gives wins over its code; the size makes a sized type of a long code.
QString odbcTypeText(const QString &typeName, int sqlType, long length, int precision, int scale);

// One row written by an updatable recordset.
struct RowWrite {
    enum Kind { Insert, Update, Delete } kind = Update;
    QString table;
    std::vector<QString> columns;
    std::vector<QVariant> values;
    std::vector<QString> declTypes;
    bool byRowid = false;
    qint64 rowid = 0;
    std::vector<QString> keyColumns;
    std::vector<QVariant> keyValues;
};

struct OpenParams {
    QString provider;
    QString server;
    QString database;
    QString user;
    QString password;
    long connectTimeout = 15;
    long commandTimeout = 30;
    QString language; // the login's language ("Current Language"); empty for the default
};

// The rows of a statement still running, read one at a time (forward-only, read-only
// recordsets). A stream whose connection runs any other statement, or closes, reads its
// remaining rows into memory first: the rows it gives are those of the moment it was
// opened, and the connection's next statement sees the database as it is then.
class RowStream {
public:
    virtual ~RowStream() = default;
    // A value of the current row.
    virtual QVariant value(int col) const = 0;
    // The same value as stored, before it is converted.
    virtual Cell cell(int col) const = 0;
    virtual bool atEnd() const = 0;
    // To the next row; raises Failure when the statement fails on the way.
    virtual void next() = 0;
    // The rows from the current one to the end (reads them all into memory).
    virtual long remaining() = 0;
    // The rows from the current one to the end, in memory; the stream is then at its end.
    virtual ResultSet takeRows() = 0;
};

// Every engine made is known to CloseAllConnections, with the thread it was made in.
class Engine {
public:
    Engine();
    Engine(const Engine &) = delete;
    Engine &operator=(const Engine &) = delete;
    virtual ~Engine();
    virtual void open(const OpenParams &p) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    virtual QString database() const = 0;
    virtual void useDatabase(const QString &name) = 0;
    virtual void setCommandTimeout(long seconds) = 0;
    // The transactions the session holds open (SQL Server's @@TRANCOUNT).
    virtual int transactionCount() const = 0;
    // Runs a text of one or more statements; `rows` receives the last row-returning one.
    // `keyed` asks for row ids with the rows (updatable recordsets).
    virtual void execute(const QString &text, long *affected, ResultSet *rows, bool keyed) = 0;
    // As execute, but the last statement's rows may come as a stream: then `rows` receives
    // only their columns and `stream` the rows. Engines that cannot stream fill `rows`.
    virtual void executeStreamed(const QString &text, ResultSet *rows,
                                 std::unique_ptr<RowStream> *stream)
    {
        Q_UNUSED(stream)
        execute(text, nullptr, rows, false);
    }
    // Runs one statement whose `?` marks take `params` in order, bound by their type. Its
    // rows, when it returns any, go as execute's and executeStreamed's do: to `rows`, or as
    // a stream to `stream` where one is asked for and the engine streams; `keyed` asks for
    // row ids with them.
    virtual void executeBound(const QString &text, const QVariantList &params, long *affected,
                              ResultSet *rows, std::unique_ptr<RowStream> *stream, bool keyed) = 0;
    // The statements prepared to run callers' texts since the engine was made; an engine
    // that keeps no prepared statements counts none.
    virtual quint64 statementsPrepared() const { return 0; }
    // See Connection::changeStamp; an engine that cannot tell gives none.
    virtual std::optional<ChangeStamp> changeStamp() { return std::nullopt; }
    // The tables and views; only the one of that name (any case) when `name` is given.
    virtual std::vector<TableEntry> tables(const QString &name = QString()) = 0;
    virtual std::vector<ColumnEntry> columns(const QString &table) = 0;
    virtual QStringList primaryKey(const QString &table) = 0;
    // Returns the new row id of an insert where the engine has one, else 0.
    virtual qint64 write(const RowWrite &w) = 0;
    // Reads a row back by row id into `row` of `rs` (fresh defaults after an insert).
    virtual bool reread(const QString &table, qint64 rowid, ResultSet &rs, long row) = 0;
};

// Where the `?` marks of a bound statement stand: outside literals ('…'), bracketed and
// quoted names. Raises the failure of a statement given more or fewer values than marks.
using ParameterMarks = QVarLengthArray<qsizetype, 8>;
ParameterMarks parameterMarks(const QString &text, qsizetype values);

std::unique_ptr<Engine> makeSqliteEngine();
// `dialectSqlite` reads the errors of the SQLite ODBC test driver as SQLite's.
std::unique_ptr<Engine> makeOdbcEngine(const QString &odbcConnectionString, bool dialectSqlite);

} // namespace ado::detail
