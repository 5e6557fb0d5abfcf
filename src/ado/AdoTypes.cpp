// Type codes, stored forms and the compact row store of the layer.

#include "ado/AdoInternal.h"
#include "ado/TsqlDates.h"
#include "ado/TsqlDecimal.h"
#include "platform/Amounts.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <cstring>
#include <mutex>

namespace ado::detail {

namespace {

// The name a database error gives as its source: this program's own data provider, whatever
// engine stands behind it (a box titled with another platform's provider misleads support).
const QString kProveedor = QStringLiteral("Proveedor de datos de Planor");

} // namespace

Failure Failure::of(long number, long native, const QString &sqlState, const QString &description,
                    bool provider)
{
    Failure f;
    Error e;
    e.Number = number;
    e.NativeError = native;
    e.SQLState = sqlState;
    e.Description = description;
    e.Source = provider ? kProveedor : QStringLiteral("ADODB.Connection");
    f.errors.push_back(e);
    f.provider = provider;
    return f;
}

const char *Failure::what() const noexcept
{
    try {
        if (errors.empty())
            m_what = "database failure";
        else
            m_what = QStringLiteral("error %1 (native %2, %3): %4")
                         .arg(first().Number)
                         .arg(first().NativeError)
                         .arg(first().SQLState, first().Description)
                         .toStdString();
    } catch (const std::bad_alloc &) {
        // what() must not throw; building the text can only fail for want of memory.
        return "database failure";
    }
    return m_what.c_str();
}

Error statementTerminated()
{
    Error e;
    e.Number = adErrProviderFailed;
    e.NativeError = 3621;
    e.SQLState = QStringLiteral("01000");
    e.Description = QStringLiteral("The statement has been terminated.");
    e.Source = kProveedor;
    return e;
}

namespace {

struct TypeInfo {
    const char *name;
    int type;
    long size;
    ValueKind kind;
};

// SQL Server types and what ADO reports for them; a size of -1 takes the declared length.
const TypeInfo kTypes[] = {
    {"varchar", adVarChar, -1, ValueKind::Text},
    {"char", adChar, -1, ValueKind::Text},
    {"nvarchar", adVarWChar, -1, ValueKind::Text},
    {"nchar", adWChar, -1, ValueKind::Text},
    {"text", adLongVarChar, 2147483647L, ValueKind::Text},
    {"ntext", adLongVarWChar, 1073741823L, ValueKind::Text},
    {"sysname", adVarWChar, 128, ValueKind::Text},
    {"int", adInteger, 4, ValueKind::Int},
    {"integer", adInteger, 4, ValueKind::Int},
    {"smallint", adSmallInt, 2, ValueKind::Int},
    {"tinyint", adUnsignedTinyInt, 1, ValueKind::Int},
    {"bigint", adBigInt, 8, ValueKind::Int},
    {"bit", adBoolean, 2, ValueKind::Bool},
    {"money", adCurrency, 8, ValueKind::Exact},
    {"smallmoney", adCurrency, 4, ValueKind::Exact},
    {"numeric", adNumeric, 19, ValueKind::Exact},
    {"decimal", adNumeric, 19, ValueKind::Exact},
    {"float", adDouble, 8, ValueKind::Real},
    {"double", adDouble, 8, ValueKind::Real},
    {"real", adSingle, 4, ValueKind::Real},
    {"datetime", adDBTimeStamp, 16, ValueKind::Date},
    {"smalldatetime", adDBTimeStamp, 16, ValueKind::Date},
    {"datetime2", adDBTimeStamp, 16, ValueKind::Date},
    {"date", adDBDate, 6, ValueKind::Date},
    {"uniqueidentifier", adGUID, 16, ValueKind::Text},
    {"varbinary", adVarBinary, -1, ValueKind::Raw},
    {"binary", adBinary, -1, ValueKind::Raw},
    {"image", adLongVarBinary, 2147483647L, ValueKind::Raw},
};

bool fitsInt(qint64 v)
{
    return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
}

// A declared type: `numeric(10, 2)` is base "numeric", args "10, 2" and arg "10".
struct Declared {
    QString base;
    QString args; // the whole text when there are no parentheses
    QString arg;  // the first argument, trimmed; empty without parentheses
};

// money and smallmoney to the ten-thousandth; numeric(p, s) as declared, 18 digits when
// not; the date types as the server describes them, the precision telling them apart.
void describePrecision(Column &c, const TypeInfo &t, const Declared &d)
{
    if (t.type == adCurrency) {
        c.precision = d.base == u"smallmoney" ? 10 : 19;
        c.scale = 4;
    } else if (t.type == adNumeric) {
        bool ok = false;
        const int p = d.arg.toInt(&ok);
        c.precision = ok && p > 0 ? std::min(p, 38) : 18;
        c.scale = std::clamp(d.args.section(',', 1, 1).trimmed().toInt(), 0, c.precision);
    } else if (t.kind == ValueKind::Date) {
        const tsql::DateKind k = tsql::dateKindOf(d.base);
        c.precision = k == tsql::DateKind::SmallDateTime ? 16
            : k == tsql::DateKind::Date                  ? 10
            : k == tsql::DateKind::DateTime2             ? 27
                                                         : 23;
        c.scale = k == tsql::DateKind::DateTime ? 3 : k == tsql::DateKind::DateTime2 ? 7 : 0;
    }
}

// The size of a type whose declaration gives it: n, or (max) for the long types.
void describeDeclaredSize(Column &c, const TypeInfo &t, const QString &arg)
{
    if (arg == "max") {
        c.type = t.type == adVarWChar ? adLongVarWChar
            : t.type == adVarBinary   ? adLongVarBinary
                                      : adLongVarChar;
        c.definedSize = t.type == adVarWChar ? 1073741823L : 2147483647L;
        return;
    }
    bool ok = false;
    const long n = arg.toLong(&ok);
    c.definedSize = ok ? n : 1;
}

// A type the list does not know: SQLite's affinity rules.
void describeByAffinity(Column &c, const QString &base)
{
    if (base.contains("int")) {
        c.type = adInteger;
        c.definedSize = 4;
        c.kind = ValueKind::Int;
    } else if (base.contains("char") || base.contains("clob") || base.contains("text")) {
        c.type = adVarChar;
        c.definedSize = 255;
        c.kind = ValueKind::Text;
    } else if (base.contains("real") || base.contains("floa") || base.contains("doub")) {
        c.type = adDouble;
        c.definedSize = 8;
        c.kind = ValueKind::Real;
    }
}

} // namespace

void describeDeclared(Column &c)
{
    const QString decl = c.declType.trimmed().toLower();
    if (decl.isEmpty())
        return;
    const int paren = int(decl.indexOf('('));
    Declared d;
    d.base = (paren < 0 ? decl : decl.left(paren)).trimmed();
    d.args = decl.mid(paren + 1).section(')', 0, 0);
    if (paren >= 0)
        d.arg = d.args.section(',', 0, 0).trimmed();
    for (const TypeInfo &t : kTypes) {
        if (d.base != QLatin1String(t.name))
            continue;
        c.type = t.type;
        c.kind = t.kind;
        c.definedSize = t.size;
        describePrecision(c, t, d);
        if (t.size < 0)
            describeDeclaredSize(c, t, d.arg);
        return;
    }
    describeByAffinity(c, d.base);
}

QString storedDate(const QDateTime &dt)
{
    // A caller's date and time as a datetime keeps it, to the 1/300 s.
    const tsql::DateText kept =
        tsql::keptAs(tsql::utcDateTime(dt.date(), dt.time()), tsql::DateKind::DateTime);
    return kept.valid ? tsql::storedForm(kept.value)
                      : dt.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

namespace {

int digits(const char *s, int n)
{
    int v = 0;
    for (int i = 0; i < n; ++i) {
        if (s[i] < '0' || s[i] > '9')
            return -1;
        v = v * 10 + (s[i] - '0');
    }
    return v;
}

// 'YYYY-MM-DD' at the start; an invalid date when it is none.
QDate storedDay(const char *s, int len)
{
    if (len < 10 || s[4] != '-' || s[7] != '-')
        return {};
    const int y = digits(s, 4), mo = digits(s + 5, 2), d = digits(s + 8, 2);
    if (y < 0 || mo < 0 || d < 0)
        return {};
    return QDate(y, mo, d);
}

// ':SS[.f…]' after 'HH:MM' (a fraction of one to three digits); false when shaped otherwise.
bool readStoredSeconds(const char *s, int len, int &sec, int &ms)
{
    if (s[16] != ':')
        return false;
    sec = digits(s + 17, 2);
    if (len == 19)
        return true;
    if (s[19] != '.' || len > 23)
        return false;
    ms = digits(s + 20, len - 20);
    for (int k = len - 20; k < 3; ++k)
        ms *= 10;
    return true;
}

// 'T' or ' ' and 'HH:MM[:SS[.fff]]' after the day; an invalid time when it is none.
QTime storedTimeOfDay(const char *s, int len)
{
    if (len < 16 || (s[10] != 'T' && s[10] != ' ') || s[13] != ':')
        return {};
    const int h = digits(s + 11, 2), mi = digits(s + 14, 2);
    int sec = 0, ms = 0;
    if (len >= 19) {
        if (!readStoredSeconds(s, len, sec, ms))
            return {};
    } else if (len != 16) {
        return {};
    }
    const QTime time(h, mi, sec, ms < 0 ? 0 : ms);
    if (h < 0 || mi < 0 || sec < 0 || ms < 0 || !time.isValid())
        return {};
    return time;
}

} // namespace

// Reads 'YYYY-MM-DD', optionally followed by 'T' or ' ' and 'HH:MM[:SS[.fff]]'.
QVariant parseStoredDate(const char *s, int len)
{
    const QDate date = storedDay(s, len);
    if (!date.isValid())
        return {};
    if (len == 10)
        return QDateTime(date, QTime(0, 0));
    const QTime time = storedTimeOfDay(s, len);
    if (!time.isValid())
        return {};
    return QDateTime(date, time);
}

namespace {

// An amount as the caller gets it: money as a Currency, numeric and decimal as a Decimal.
QVariant exactValue(const tsql::Decimal &d, const Column &column)
{
    platform::registerAmountTypes();
    if (column.type == adCurrency && tsql::fitsMoney(d)) {
        const tsql::Decimal r = tsql::decimalRounded(d, 4);
        __int128 units = r.m;
        for (int k = r.scale; k < 4; ++k)
            units *= 10;
        return QVariant::fromValue(platform::Currency{qint64(units)});
    }
    return QVariant::fromValue(d);
}

// A stored value of an amount column as the decimal it names; false for a value that is
// no number (it is then handed back as it is).
bool exactOfCell(const Cell &c, tsql::Decimal &out)
{
    switch (c.kind) {
    case Cell::Blob:
        return tsql::decimalFromStored(c.text, int(c.size), out);
    case Cell::Int:
        out = {c.i, 0};
        return true;
    case Cell::Real:
        return tsql::decimalFromDouble(c.d, out);
    case Cell::Text:
        return tsql::decimalFromText(QString::fromUtf8(c.text, int(c.size)), out);
    default:
        return false;
    }
}

QVariant intOrLong(qint64 v)
{
    return fitsInt(v) ? QVariant(int(v)) : QVariant(qlonglong(v));
}

QVariant valueOfInt(qint64 i, ValueKind kind)
{
    switch (kind) {
    case ValueKind::Bool:
        return QVariant(i != 0);
    case ValueKind::Real:
        return QVariant(double(i));
    case ValueKind::Text:
        return QVariant(QString::number(i));
    default:
        return intOrLong(i);
    }
}

QVariant valueOfReal(double d, ValueKind kind)
{
    if (kind == ValueKind::Text)
        return QVariant(QString::number(d, 'g', 15));
    if (kind == ValueKind::Bool)
        return QVariant(d != 0);
    if (kind == ValueKind::Int && std::floor(d) == d && std::abs(d) < 9e18)
        return intOrLong(qint64(d));
    return QVariant(d);
}

// A text cell read as the column's kind; an invalid variant when it does not read as one
// (the text is then handed back as it is).
QVariant typedOfText(const char *s, int len, ValueKind kind)
{
    bool ok = false;
    switch (kind) {
    case ValueKind::Date:
        return parseStoredDate(s, len);
    case ValueKind::Bool:
        if (len == 1 && (s[0] == '0' || s[0] == '1'))
            return QVariant(s[0] == '1');
        if (len == 4 && qstrnicmp(s, "true", 4) == 0)
            return QVariant(true);
        if (len == 5 && qstrnicmp(s, "false", 5) == 0)
            return QVariant(false);
        return {};
    case ValueKind::Real: {
        const double v = QByteArray::fromRawData(s, len).toDouble(&ok);
        return ok ? QVariant(v) : QVariant();
    }
    case ValueKind::Int: {
        const qlonglong v = QByteArray::fromRawData(s, len).toLongLong(&ok);
        return ok ? intOrLong(v) : QVariant();
    }
    default:
        return {};
    }
}

QVariant valueOfText(const char *s, int len, const Column &column)
{
    QVariant typed = typedOfText(s, len, column.kind);
    if (typed.isValid())
        return typed;
    QString text = QString::fromUtf8(s, len);
    // char(n) and nchar(n) hold n characters: SQL Server pads them with blanks.
    if ((column.type == adChar || column.type == adWChar) && text.size() < column.definedSize
        && column.definedSize <= 8000)
        text = text.leftJustified(qsizetype(column.definedSize), u' ');
    return QVariant(text);
}

} // namespace

QVariant ResultSet::valueOf(const Cell &c, const Column &column)
{
    if (column.kind == ValueKind::Exact && c.kind != Cell::Null) {
        tsql::Decimal d;
        if (exactOfCell(c, d))
            return exactValue(d, column);
    }
    switch (c.kind) {
    case Cell::Null:
        return {};
    case Cell::Int:
        return valueOfInt(c.i, column.kind);
    case Cell::Real:
        return valueOfReal(c.d, column.kind);
    case Cell::Text:
        return valueOfText(c.text, int(c.size), column);
    case Cell::Blob:
        return QVariant(QByteArray(c.text, int(c.size)));
    }
    return {};
}

std::optional<QByteArrayView> ResultSet::storedTextOf(const Cell &c, const Column &column)
{
    // Other kinds read a text as a date, a number or a yes/no; char(n) pads it.
    if (c.kind != Cell::Text || (column.kind != ValueKind::Raw && column.kind != ValueKind::Text)
        || column.type == adChar || column.type == adWChar)
        return std::nullopt;
    return QByteArrayView(c.text, qsizetype(c.size));
}

Cell ResultSet::cellOf(const QVariant &v, QByteArray &held)
{
    Cell c;
    auto putText = [&](QByteArray b, Cell::Kind kind) {
        held = std::move(b);
        c.kind = kind;
        c.text = held.constData();
        c.size = quint32(held.size());
    };
    if (v.isNull() || !v.isValid())
        return c;
    switch (v.typeId()) {
    case QMetaType::Bool:
        c.kind = Cell::Int;
        c.i = v.toBool() ? 1 : 0;
        break;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::Char:
    case QMetaType::UChar:
        c.kind = Cell::Int;
        c.i = v.toLongLong();
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        c.kind = Cell::Real;
        c.d = v.toDouble();
        break;
    case QMetaType::QDateTime:
        putText(storedDate(v.toDateTime()).toUtf8(), Cell::Text);
        break;
    case QMetaType::QDate:
        putText(storedDate(QDateTime(v.toDate(), QTime(0, 0))).toUtf8(), Cell::Text);
        break;
    case QMetaType::QByteArray:
        putText(v.toByteArray(), Cell::Blob);
        break;
    default:
        putText(v.toString().toUtf8(), Cell::Text);
        break;
    }
    return c;
}

void ResultSet::setValue(long row, int col, const QVariant &v)
{
    QByteArray held; // the new text, until the row is stored again
    std::vector<Cell> cells = rowCells(row);
    cells[size_t(col)] = cellOf(v, held);
    replaceRow(row, cells.data());
}

void ResultSet::appendValues(const QVariantList &values)
{
    std::vector<QByteArray> held(columns.size());
    std::vector<Cell> cells(columns.size());
    for (size_t c = 0; c < cells.size() && c < size_t(values.size()); ++c)
        cells[c] = cellOf(values.at(qsizetype(c)), held[c]);
    appendRow(cells.data());
    if (!rowids.empty())
        rowids.push_back(0);
    deleted.push_back(0);
}

void ResultSet::appendNullRow()
{
    const std::vector<Cell> nulls(columns.size());
    appendRow(nulls.data());
    if (!rowids.empty())
        rowids.push_back(0);
    deleted.push_back(0);
}

// ---- The compact row store ----

namespace {

enum Tag : quint8 { TagNull, TagInt8, TagInt32, TagInt64, TagReal, TagText8, TagText32, TagBlob };

constexpr quint32 kBlockSize = 64 * 1024;

// Blocks of results let go, kept for the next results (up to 4 MB). Never destroyed: a
// result held by a static object may give its blocks back while the program ends.
struct BlockPool {
    std::mutex lock;
    std::vector<char *> blocks;
};

BlockPool &blockPool()
{
    static BlockPool *pool = new BlockPool;
    return *pool;
}

char *takeBlock()
{
    BlockPool &pool = blockPool();
    {
        const std::lock_guard<std::mutex> guard(pool.lock);
        if (!pool.blocks.empty()) {
            char *b = pool.blocks.back();
            pool.blocks.pop_back();
            return b;
        }
    }
    return new char[kBlockSize];
}

void giveBlock(char *b)
{
    BlockPool &pool = blockPool();
    {
        const std::lock_guard<std::mutex> guard(pool.lock);
        if (pool.blocks.size() < 64) {
            pool.blocks.push_back(b);
            return;
        }
    }
    delete[] b;
}

size_t encodedSize(const Cell &c)
{
    switch (c.kind) {
    case Cell::Null:
        return 1;
    case Cell::Int:
        if (c.i >= -128 && c.i <= 127)
            return 2;
        return fitsInt(c.i) ? 5 : 9;
    case Cell::Real:
        return 9;
    case Cell::Text:
        return c.size < 256 ? 2 + c.size : 5 + c.size;
    case Cell::Blob:
        return 5 + c.size;
    }
    return 1;
}

char *encode(char *p, const Cell &c)
{
    switch (c.kind) {
    case Cell::Null:
        *p++ = char(TagNull);
        return p;
    case Cell::Int:
        if (c.i >= -128 && c.i <= 127) {
            *p++ = char(TagInt8);
            *p++ = char(qint8(c.i));
        } else if (fitsInt(c.i)) {
            *p++ = char(TagInt32);
            const qint32 v = qint32(c.i);
            std::memcpy(p, &v, 4);
            p += 4;
        } else {
            *p++ = char(TagInt64);
            std::memcpy(p, &c.i, 8);
            p += 8;
        }
        return p;
    case Cell::Real:
        *p++ = char(TagReal);
        std::memcpy(p, &c.d, 8);
        return p + 8;
    case Cell::Text:
    case Cell::Blob:
        if (c.kind == Cell::Text && c.size < 256) {
            *p++ = char(TagText8);
            *p++ = char(quint8(c.size));
        } else {
            *p++ = char(c.kind == Cell::Text ? TagText32 : TagBlob);
            std::memcpy(p, &c.size, 4);
            p += 4;
        }
        if (c.size > 0)
            std::memcpy(p, c.text, c.size);
        return p + c.size;
    }
    return p;
}

// One value at `p`; returns the position past it.
const char *decode(const char *p, Cell &c)
{
    c = Cell();
    switch (Tag(quint8(*p++))) {
    case TagNull:
        return p;
    case TagInt8:
        c.kind = Cell::Int;
        c.i = qint8(*p);
        return p + 1;
    case TagInt32: {
        qint32 v;
        std::memcpy(&v, p, 4);
        c.kind = Cell::Int;
        c.i = v;
        return p + 4;
    }
    case TagInt64:
        c.kind = Cell::Int;
        std::memcpy(&c.i, p, 8);
        return p + 8;
    case TagReal:
        c.kind = Cell::Real;
        std::memcpy(&c.d, p, 8);
        return p + 8;
    case TagText8:
        c.kind = Cell::Text;
        c.size = quint8(*p++);
        c.text = p;
        return p + c.size;
    case TagText32:
    case TagBlob:
        c.kind = Tag(quint8(p[-1])) == TagBlob ? Cell::Blob : Cell::Text;
        std::memcpy(&c.size, p, 4);
        c.text = p + 4;
        return p + 4 + c.size;
    }
    return p;
}

} // namespace

std::vector<Column> &ColumnList::own()
{
    // Every list is made as a vector of its own, never a const one (here, from a braced
    // list, or as a statement is described): its only holder may change it in place.
    if (!m_list || m_list.use_count() > 1)
        m_list = std::make_shared<std::vector<Column>>(m_list ? *m_list : std::vector<Column>());
    return const_cast<std::vector<Column> &>(*m_list);
}

ResultSet::~ResultSet()
{
    releaseBlocks();
}

ResultSet::ResultSet(ResultSet &&o) noexcept
{
    *this = std::move(o);
}

ResultSet &ResultSet::operator=(ResultSet &&o) noexcept
{
    if (this != &o) {
        releaseBlocks();
        columns = std::move(o.columns);
        rowids = std::move(o.rowids);
        deleted = std::move(o.deleted);
        m_rows = std::move(o.m_rows);
        m_blocks = std::move(o.m_blocks);
        o.m_blocks.clear();
        o.m_rows.clear();
        o.m_decodedRow = -1;
        m_decodedRow = -1;
    }
    return *this;
}

void ResultSet::clear()
{
    // A streamed read's result holds only its columns: emptied in place, with nothing
    // to give back and no empty result made to replace it.
    if (m_blocks.empty() && m_rows.empty() && rowids.empty() && deleted.empty()) {
        columns.clear();
        m_decodedRow = -1;
        return;
    }
    *this = ResultSet();
}

ResultSet::ResultSet(const ResultSet &o) : columns(o.columns), rowids(o.rowids), deleted(o.deleted)
{
    for (long r = 0; r < o.rowCount(); ++r)
        appendRow(o.rowCells(r).data());
}

ResultSet &ResultSet::operator=(const ResultSet &o)
{
    if (this != &o) {
        ResultSet copy(o);
        *this = std::move(copy);
    }
    return *this;
}

void ResultSet::releaseBlocks()
{
    for (const Block &b : m_blocks) {
        if (b.capacity == kBlockSize)
            giveBlock(b.data);
        else
            delete[] b.data;
    }
    m_blocks.clear();
    m_rows.clear();
    m_decodedRow = -1;
}

char *ResultSet::reserve(size_t bytes, quint64 &location)
{
    if (m_blocks.empty() || m_blocks.back().capacity - m_blocks.back().used < bytes) {
        Block b;
        if (bytes <= kBlockSize) {
            b.data = takeBlock();
            b.capacity = kBlockSize;
        } else {
            b.data = new char[bytes];
            b.capacity = quint32(bytes);
        }
        m_blocks.push_back(b);
    }
    Block &b = m_blocks.back();
    location = (quint64(m_blocks.size() - 1) << 32) | b.used;
    char *p = b.data + b.used;
    b.used += quint32(bytes);
    return p;
}

quint64 ResultSet::store(const Cell *values)
{
    const size_t n = columns.size();
    size_t bytes = 0;
    for (size_t c = 0; c < n; ++c)
        bytes += encodedSize(values[c]);
    quint64 location = 0;
    char *p = reserve(std::max<size_t>(bytes, 1), location);
    for (size_t c = 0; c < n; ++c)
        p = encode(p, values[c]);
    return location;
}

void ResultSet::appendRow(const Cell *values)
{
    m_rows.push_back(store(values));
}

void ResultSet::replaceRow(long row, const Cell *values)
{
    // The row is written anew; the old bytes stay unused (changes are few). The values may
    // point into the old row, which stays where it is meanwhile.
    m_rows[size_t(row)] = store(values);
    if (m_decodedRow == row)
        m_decodedRow = -1;
}

void ResultSet::removeLastRow()
{
    if (m_rows.empty())
        return;
    if (m_decodedRow == long(m_rows.size()) - 1)
        m_decodedRow = -1;
    m_rows.pop_back();
    if (!rowids.empty())
        rowids.pop_back();
    if (!deleted.empty())
        deleted.pop_back();
}

const char *ResultSet::rowStart(long row) const
{
    const quint64 at = m_rows[size_t(row)];
    return m_blocks[size_t(at >> 32)].data + quint32(at);
}

const quint32 *ResultSet::valueOffsets(long row) const
{
    if (m_decodedRow != row) {
        const size_t n = columns.size();
        m_offsets.resize(n);
        const char *start = rowStart(row);
        const char *p = start;
        Cell skip;
        for (size_t c = 0; c < n; ++c) {
            m_offsets[c] = quint32(p - start);
            p = decode(p, skip);
        }
        m_decodedRow = row;
    }
    return m_offsets.data();
}

Cell ResultSet::cell(long row, int col) const
{
    Cell c;
    decode(rowStart(row) + valueOffsets(row)[col], c);
    return c;
}

std::vector<Cell> ResultSet::rowCells(long row) const
{
    std::vector<Cell> cells(columns.size());
    const char *p = rowStart(row);
    for (Cell &c : cells)
        p = decode(p, c);
    return cells;
}

namespace {

bool looksLikeStoredDate(const char *s, int len)
{
    return (len == 19 || (len == 23 && s[19] == '.')) && s[10] == 'T'
        && parseStoredDate(s, len).isValid();
}

} // namespace

void ResultSet::describeExpressions()
{
    const long rows = rowCount();
    for (int col = 0; col < columnCount(); ++col) {
        if (columns[size_t(col)].type != adEmpty)
            continue;
        Column &c = columns.edit(size_t(col));
        bool anyInt = false, anyReal = false, anyText = false, anyBlob = false, allDates = true;
        bool allExact = true; // every BLOB an amount's stored form
        int scale = 0;
        long longest = 0;
        for (long r = 0; r < rows; ++r) {
            const Cell x = cell(r, col);
            switch (x.kind) {
            case Cell::Null:
                break;
            case Cell::Int:
                anyInt = true;
                allDates = false;
                if (!fitsInt(x.i))
                    c.definedSize = 8;
                break;
            case Cell::Real:
                anyReal = true;
                allDates = false;
                break;
            case Cell::Text:
                anyText = true;
                if (allDates && !looksLikeStoredDate(x.text, int(x.size)))
                    allDates = false;
                longest = std::max(longest, long(QString::fromUtf8(x.text, int(x.size)).size()));
                break;
            case Cell::Blob: {
                anyBlob = true;
                allDates = false;
                tsql::Decimal d;
                if (tsql::decimalFromStored(x.text, int(x.size), d))
                    scale = std::max(scale, d.scale);
                else
                    allExact = false;
                break;
            }
            }
        }
        if (anyText && allDates && !anyInt && !anyReal) {
            c.type = adDBTimeStamp;
            c.definedSize = 16;
            c.kind = ValueKind::Date;
        } else if (anyText || (!anyInt && !anyReal && !anyBlob)) {
            c.type = adVarChar;
            c.definedSize = std::max(longest, 1L);
            c.kind = ValueKind::Raw;
        } else if (anyBlob && allExact && !anyReal) {
            // Amounts of a type the statement did not say (a column of a subquery).
            c.type = adNumeric;
            c.definedSize = 19;
            c.precision = 38;
            c.scale = scale;
            c.kind = ValueKind::Exact;
        } else if (anyBlob) {
            c.type = adLongVarBinary;
            c.definedSize = 2147483647L;
        } else if (anyReal) {
            c.type = adDouble;
            c.definedSize = 8;
            c.kind = ValueKind::Raw;
        } else {
            c.type = c.definedSize == 8 ? adBigInt : adInteger;
            c.definedSize = c.definedSize == 8 ? 8 : 4;
            c.kind = ValueKind::Raw;
        }
    }
}

} // namespace ado::detail
