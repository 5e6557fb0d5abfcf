// The embedded engine's statements stepped with the sqlite3 API.

#include "ado/SqliteStatementRunner.h"

#include "ado/SqliteConnection.h"
#include "ado/SqliteFunctions.h"
#include "ado/TsqlDates.h"
#include "ado/TsqlDecimal.h"
#include "platform/Amounts.h"

#include <QRegularExpression>

#include <sqlite3.h>

namespace ado::detail {

QString quoteName(const QString &name)
{
    QString n = name;
    n.replace('"', "\"\"");
    return '"' + n + '"';
}

void Stmt::release()
{
    if (!m_s && !m_slot) { // moved from, or never given a statement
        m_cache = nullptr;
        return;
    }
    if (m_s && m_slot && !m_slot->idle) {
        // Every run of a shape binds all its parameters: the old values need no clearing.
        sqlite3_reset(m_s);
        m_slot->idle = m_s;
    } else if (m_s && m_cache) {
        m_cache->giveBack(m_sql, m_s, m_madeUnder, m_checked);
    } else {
        sqlite3_finalize(m_s);
    }
    m_s = nullptr;
    m_cache = nullptr;
    m_slot.reset();
}

void StatementArgs::addText(QStringView text)
{
    const qsizetype at = m_bytes.size();
    const qsizetype n = text.size();
    m_bytes.resize(at + n);
    const char16_t *from = text.utf16();
    char *to = m_bytes.data() + at;
    qsizetype i = 0;
    for (; i < n && from[i] < 0x80; ++i)
        to[i] = char(from[i]);
    if (i < n) {
        m_bytes.resize(at);
        const QByteArray utf8 = text.toUtf8();
        m_bytes.append(utf8.constData(), utf8.size());
    }
    m_args.push_back({at, int(m_bytes.size() - at), 0});
}

void StatementArgs::bindTo(sqlite3_stmt *st) const
{
    for (qsizetype k = 0; k < m_args.size(); ++k) {
        const Arg &a = m_args[k];
        if (a.at < 0)
            sqlite3_bind_int64(st, int(k + 1), a.integer);
        else
            sqlite3_bind_text(st, int(k + 1), m_bytes.data() + a.at, a.size, SQLITE_TRANSIENT);
    }
}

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

    // The runner made the statement's first step (it waits on locks and asks the user);
    // `hasRow` is what it gave.
    SqliteRowStream(sqlite3 *h, Stmt stmt, ColumnsPtr columns, Registry *registry, bool hasRow)
        : m_h(h), m_stmt(std::move(stmt)), m_registry(registry), m_columns(std::move(columns))
    {
        m_row.resize(qsizetype(m_columns->size()));
        if (hasRow) {
            readValues();
        } else {
            m_end = true;
            m_stmt.reset();
        }
        m_registry->push_back(this);
    }
    ~SqliteRowStream() override { detach(); }

    // A stream comes and goes with every read: the memory of the last one serves the next.
    static void *operator new(size_t size)
    {
        if (void *block = std::exchange(spare().block, nullptr))
            return block;
        return ::operator new(size);
    }
    static void operator delete(void *block)
    {
        Spare &s = spare();
        if (s.block)
            ::operator delete(block);
        else
            s.block = block;
    }

    QVariant value(int col) const override
    {
        const Column &column = (*m_columns)[size_t(col)];
        if (m_drained)
            return ResultSet::valueOf(m_tail.cell(m_tailRow, col), column);
        return ResultSet::valueOf(m_row[col], column);
    }

    Cell cell(int col) const override
    {
        return m_drained ? m_tail.cell(m_tailRow, col) : m_row[col];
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
        rows.columns = ColumnList(m_columns);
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
        m_tail.columns = ColumnList(m_columns);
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
    struct Spare {
        void *block = nullptr;
        ~Spare() { ::operator delete(block); }
    };
    static Spare &spare()
    {
        thread_local Spare s;
        return s;
    }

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
        for (qsizetype c = 0; c < m_row.size(); ++c)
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
    ColumnsPtr m_columns;
    QVarLengthArray<Cell, 8> m_row; // the current row while the statement runs
    ResultSet m_tail;               // the rows left once drained
    long m_tailRow = 0;
    bool m_drained = false;
    bool m_end = false;
    std::optional<Failure> m_failure;
};

namespace {

void bindText(sqlite3_stmt *s, int idx, const QByteArray &b)
{
    sqlite3_bind_text(s, idx, b.constData(), int(b.size()), SQLITE_TRANSIENT);
}

// Money, numeric and decimal are kept to the column's scale in the exact stored form, as
// the server stores them; false for a value that reads as no number (bound as it comes).
bool bindExact(sqlite3_stmt *s, int idx, const QVariant &v, const Column &c)
{
    tsql::Decimal d;
    const std::optional<QString> digits = platform::exactText(v);
    if (!digits || !tsql::decimalFromText(*digits, d))
        return false;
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
    return true;
}

// An integer column keeps an integer of its type's range, as the server converts.
void bindInteger(sqlite3_stmt *s, int idx, const QVariant &v, const Column &c)
{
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
    const QString error =
        integerConversionError(integral ? double(n) : x, bytes, integral, text ? t : QString());
    if (!error.isEmpty())
        throw runtimeFailure(error);
    sqlite3_bind_int64(s, idx, n);
}

// A value of a type that says how it is stored (a number, a date, bytes); false for text
// and any other, which are bound by what the column holds.
bool bindTypedValue(sqlite3_stmt *s, int idx, const QVariant &v, const Column &c)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
        sqlite3_bind_int(s, idx, v.toBool() ? 1 : 0);
        return true;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::Char:
    case QMetaType::UChar:
        if (c.kind == ValueKind::Text)
            bindText(s, idx, QByteArray::number(v.toLongLong()));
        else
            sqlite3_bind_int64(s, idx, v.toLongLong());
        return true;
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_bind_double(s, idx, v.toDouble());
        return true;
    case QMetaType::QDateTime:
        bindText(s, idx, storedDate(v.toDateTime()).toUtf8());
        return true;
    case QMetaType::QDate:
        bindText(s, idx, storedDate(QDateTime(v.toDate(), QTime(0, 0))).toUtf8());
        return true;
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        sqlite3_bind_blob(s, idx, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        return true;
    }
    default:
        return false;
    }
}

// A text into a date column: read in the session's date order; a blank one is Null.
void bindDateText(sqlite3_stmt *s, int idx, const QString &text, const Column &c,
                  const tsql::SessionOptions &session)
{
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
    bindText(s, idx, tsql::storedForm(d.value).toUtf8());
}

// A text into a bit column: the server's words for true and false; any other text is
// stored as it is.
void bindBitText(sqlite3_stmt *s, int idx, const QString &text)
{
    const QString t = text.trimmed().toLower();
    if (t == "1" || t == "true" || t == "0" || t == "false")
        sqlite3_bind_int(s, idx, (t == "1" || t == "true") ? 1 : 0);
    else
        bindText(s, idx, text.toUtf8());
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

} // namespace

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
    if ((c.type == adCurrency || c.type == adNumeric) && bindExact(s, idx, v, c))
        return;
    if (c.kind == ValueKind::Int && v.typeId() != QMetaType::Bool) {
        bindInteger(s, idx, v, c);
        return;
    }
    if ((c.type == adChar || c.type == adWChar) && c.definedSize > 0 && c.definedSize <= 8000) {
        // char(n) keeps its n characters, padded with blanks.
        bindText(s, idx, v.toString().leftJustified(qsizetype(c.definedSize), u' ').toUtf8());
        return;
    }
    if (bindTypedValue(s, idx, v, c))
        return;
    const QString text = v.toString();
    if (c.kind == ValueKind::Date)
        bindDateText(s, idx, text, c, session);
    else if (c.kind == ValueKind::Bool)
        bindBitText(s, idx, text);
    else
        bindText(s, idx, text.toUtf8());
}

SqliteStatementRunner::SqliteStatementRunner(SqliteConnection &connection,
                                             SqliteStatementCache &cache)
    : m_connection(connection), m_cache(cache)
{
}

SqliteStatementRunner::~SqliteStatementRunner()
{
    detachStreams();
}

void SqliteStatementRunner::prepare(Stmt &s, const QString &sql)
{
    const QByteArray b = sql.toUtf8();
    const int rc = m_connection.prepareWaiting(b.constData(), int(b.size()), s.out(), nullptr);
    if (rc != SQLITE_OK)
        throw m_connection.failureOf(rc);
}

void SqliteStatementRunner::prepareKept(Stmt &s, const QByteArray &sql, bool checked)
{
    if (sqlite3_stmt *kept = m_cache.entries().statements.take(sql, checked))
        s.reset(kept);
    else
        prepare(s, QString::fromUtf8(sql));
    s.keepAs(&m_cache, sql, checked);
}

void SqliteStatementRunner::bind(Stmt &s, int idx, const QVariant &value, const QString &declType)
{
    bindValue(s.get(), idx, value, declType, m_connection.session());
}

// A failure resets the statement first, so that a transaction that SQLite ended on its own
// is seen as ended. The first step of a write to a damaged file is refused; one that
// waited in vain on another program's lock is run again while the user wants (see
// SqliteConnection::busyWaitMillis).
bool SqliteStatementRunner::step(Stmt &s)
{
    sqlite3_stmt *st = s.get();
    const bool first = !sqlite3_stmt_busy(st);
    if (first)
        m_connection.refuseWriteIfDamaged(st);
    for (;;) {
        const bool autocommit = sqlite3_get_autocommit(m_connection.handle());
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        if (first && (rc & 0xff) == SQLITE_BUSY) {
            sqlite3_reset(st);
            if (m_connection.waitsOutLock(st, autocommit))
                continue;
        }
        Failure f = m_connection.failureOf(rc);
        sqlite3_reset(st);
        m_connection.followEngine();
        throw f;
    }
}

void SqliteStatementRunner::execute(const QString &sql)
{
    Stmt s;
    prepare(s, sql);
    while (step(s)) {
    }
}

QString SqliteStatementRunner::text(sqlite3_stmt *s, int col)
{
    const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(s, col));
    return t ? QString::fromUtf8(t, sqlite3_column_bytes(s, col)) : QString();
}

// The description of a table's column is kept, since the same look-ups read the same
// columns again and again.
Column SqliteStatementRunner::describeResultColumn(sqlite3_stmt *st, int c)
{
    const char *d = sqlite3_column_decltype(st, c);
    const char *t = sqlite3_column_table_name(st, c);
    const char *o = sqlite3_column_origin_name(st, c);
    auto &kept = m_cache.entries().resultColumns;
    QByteArray key;
    if (t && o) {
        key.append(t).append('\x1f').append(o).append('\x1f').append(d ? d : "");
        if (const Column *known = kept.find(key)) {
            Column col = *known;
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
        if (sqlite3_table_column_metadata(m_connection.handle(), nullptr, t, o, nullptr, nullptr,
                                          &notNull, nullptr, nullptr)
            == SQLITE_OK)
            col.nullable = notNull == 0;
    }
    describeDeclared(col);
    if (!key.isEmpty())
        kept.insert(key, col);
    return col;
}

ColumnsPtr SqliteStatementRunner::describeResult(sqlite3_stmt *st, int first, bool kept,
                                                 const QList<ColumnType> *types)
{
    const char *sql = kept ? sqlite3_sql(st) : nullptr;
    if (sql) {
        const QByteArray key = QByteArray::fromRawData(sql, int(qstrlen(sql)));
        if (const ColumnsPtr *known = m_cache.entries().statementColumns.find(key))
            return *known;
    }
    auto columns = std::make_shared<std::vector<Column>>();
    const int n = sqlite3_column_count(st);
    columns->reserve(size_t(std::max(0, n - first)));
    for (int c = first; c < n; ++c) {
        columns->push_back(describeResultColumn(st, c));
        if (types && c - first < types->size() && columns->back().type == adEmpty)
            describeComputed(columns->back(), types->at(c - first));
    }
    if (sql)
        m_cache.entries().statementColumns.insert(QByteArray(sql), columns);
    return columns;
}

void SqliteStatementRunner::readRows(Stmt &s, ResultSet &rs, bool withRowid,
                                     const QList<ColumnType> *types)
{
    sqlite3_stmt *st = s.get();
    const int n = sqlite3_column_count(st);
    const int first = withRowid ? 1 : 0;
    rs.columns = ColumnList(describeResult(st, first, s.isKept(), types));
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

// The first step is the runner's (it waits on locks and asks the user).
std::unique_ptr<RowStream> SqliteStatementRunner::streamRows(Stmt s, ColumnsPtr columns)
{
    const bool hasRow = step(s);
    return std::make_unique<SqliteRowStream>(m_connection.handle(), std::move(s),
                                             std::move(columns), &m_streams, hasRow);
}

void SqliteStatementRunner::drainStreams()
{
    for (SqliteRowStream *st : std::vector<SqliteRowStream *>(m_streams))
        st->drain();
}

void SqliteStatementRunner::detachStreams()
{
    for (SqliteRowStream *st : std::vector<SqliteRowStream *>(m_streams))
        st->detach();
}

std::optional<Failure> SqliteStatementRunner::incompleteInput(const QString &sql) const
{
    const QString msg = QString::fromUtf8(sqlite3_errmsg(m_connection.handle()));
    if (msg != QLatin1String("incomplete input"))
        return std::nullopt;
    static const QRegularExpression last(QStringLiteral("(\\w+|\\S)[\\s;]*$"));
    const QString token = last.match(sql).captured(1);
    return Failure::of(adErrSyntax, 102, "42000",
                       QString("Incorrect syntax near '%1'. (%2)").arg(token, msg));
}

} // namespace ado::detail
