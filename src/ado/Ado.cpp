// Connection, Recordset and Field over the engines.

#include "ado/Ado.h"

#include "ado/AdoInternal.h"
#include "ado/ConnectionString.h"
#include "ado/EmbeddedStore.h"
#include "ado/Log.h"
#include "ado/TsqlLexer.h"
#include "platform/Amounts.h"
#include "platform/Log.h"

#include <QFile>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTextStream>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <optional>

namespace ado {

using namespace detail;

namespace {

const QString kProviderSource = QStringLiteral("Microsoft OLE DB Provider for SQL Server");

Failure adoFailure(long number)
{
    const QString text = platform::DescripcionError(number);
    Failure f = Failure::of(number, 0, QString(), text, false);
    f.errors.front().Source = QStringLiteral("ADODB");
    return f;
}

[[noreturn]] void raiseAdo(long number)
{
    const Failure f = adoFailure(number);
    throw platform::VbError(number, f.first().Description, f.first().Source);
}

// A name as SQL Server reads it between brackets.
QString bracketed(const QString &name)
{
    return u'[' + QString(name).replace(u']', QLatin1String("]]")) + u']';
}

bool isNullValue(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

// A number a value holds, exactly; nothing for a value that is no number.
std::optional<platform::Decimal> exactNumber(const QVariant &v)
{
    if (v.typeId() == QMetaType::Bool)
        return platform::Decimal{v.toBool() ? 1 : 0, 0};
    const std::optional<QString> digits = platform::exactText(v);
    return digits ? platform::Decimal::fromText(*digits) : std::nullopt;
}

// Whether a value given to a field leaves the stored one as it is: a text exactly (case and
// trailing blanks count), a number or an amount by value, a date by its instant.
bool leavesStoredValue(const QVariant &stored, const QVariant &given)
{
    if (isNullValue(stored) || isNullValue(given))
        return isNullValue(stored) && isNullValue(given);
    switch (stored.typeId()) {
    case QMetaType::QString:
        return given.toString() == stored.toString();
    case QMetaType::QByteArray:
        return given.typeId() == QMetaType::QByteArray
            && given.toByteArray() == stored.toByteArray();
    case QMetaType::QDateTime:
    case QMetaType::QDate:
    case QMetaType::QTime:
        return given.typeId() == stored.typeId() && given == stored;
    default:
        break;
    }
    const std::optional<platform::Decimal> a = exactNumber(stored);
    const std::optional<platform::Decimal> b = exactNumber(given);
    return a && b && *a == *b;
}

// Columns whose stored value "=" cannot compare on the server (text, ntext, image, bytes).
bool uncomparable(const Column &c)
{
    switch (c.type) {
    case adLongVarChar:
    case adLongVarWChar:
    case adLongVarBinary:
    case adVarBinary:
    case adBinary:
        return true;
    default:
        return false;
    }
}

// The test that a column still holds the value read: a text exactly, as the account
// master's guard compares it ("=" pads trailing blanks and follows the collation's case,
// hence the mark after each side and the binary collation); Null as IS NULL; numbers,
// amounts and dates by value.
void addOriginalTest(QStringList &where, QVariantList &params, const QString &name,
                     const QVariant &original, bool sqliteOdbc)
{
    if (isNullValue(original)) {
        where << name + QStringLiteral(" IS NULL");
    } else if (original.typeId() == QMetaType::QString && sqliteOdbc) {
        // The tests' SQLite ODBC stand-in knows no SQL Server collation, and its "=" on
        // texts is already exact.
        where << name + QStringLiteral(" = ?");
        params << original;
    } else if (original.typeId() == QMetaType::QString) {
        where << u'(' + name + QStringLiteral(" + '|') COLLATE Latin1_General_BIN2 = ? + '|'");
        params << original;
    } else {
        where << name + QStringLiteral(" = ?");
        params << (original.typeId() == QMetaType::Bool ? QVariant(original.toBool() ? 1 : 0)
                                                        : original);
    }
}

// The first ODBC driver of odbcinst.ini whose name holds one of the words.
QString findOdbcDriver(const QStringList &words)
{
    QStringList files;
    if (qEnvironmentVariableIsSet("ODBCINSTINI"))
        files << qEnvironmentVariable("ODBCINSTINI");
    if (qEnvironmentVariableIsSet("ODBCSYSINI"))
        files << qEnvironmentVariable("ODBCSYSINI") + "/odbcinst.ini";
    files << "/etc/odbcinst.ini";
    for (const QString &path : files) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        QTextStream in(&f);
        while (!in.atEnd()) {
            const QString line = in.readLine().trimmed();
            if (!line.startsWith('[') || !line.endsWith(']'))
                continue;
            const QString name = line.mid(1, line.size() - 2);
            for (const QString &w : words)
                if (name.contains(w, Qt::CaseInsensitive))
                    return name;
        }
    }
    return QString();
}

bool isBareName(const QString &source)
{
    static const QRegularExpression re(QStringLiteral("^\\s*[\\[\\]\\w.@#$]+\\s*$"),
                                       QRegularExpression::UseUnicodePropertiesOption);
    const QString t = source.trimmed();
    return re.match(t).hasMatch() && !t.contains(' ');
}

} // namespace

// What a connection and its recordsets share: the engine, the errors and the test state.
struct Core {
    std::unique_ptr<detail::Engine> engine;
    Errors errors;
    bool linkDropped = false;
    int failingOpens = 0;
    int droppingOpens = 0;
    bool odbc = false;
    // The tests' ODBC stand-in: SQLite's own ODBC driver, which reads SQLite's SQL as sent.
    bool sqliteOdbc = false;

    bool isOpen() const { return engine && engine->isOpen(); }

    [[noreturn]] void raise(const Failure &f)
    {
        if (!f.damagedFile.isEmpty())
            EmbeddedStore::tellDamaged(f.damagedDatabase, f.damagedFile);
        if (f.provider) {
            errors.Clear();
            for (const Error &e : f.errors)
                errors.Add(e);
        }
        const Error &e = f.first();
        platform::VbError error(e.Number, e.Description, e.Source);
        if (f.provider)
            error.Provider = f.errors;
        throw error;
    }

    // Checks that the link can be used; a dropped link fails once as a network error and
    // leaves the connection closed.
    void use(long closedNumber)
    {
        if (linkDropped) {
            linkDropped = false;
            if (engine)
                engine->close();
            raise(Failure::of(adErrProviderFailed, nativeLinkLost, "08S01",
                              "[DBNETLIB][ConnectionWrite (send()).]General network error. "
                              "Check your network documentation."));
        }
        if (!isOpen())
            raise(adoFailure(closedNumber));
    }

    template <class F>
    auto run(long closedNumber, F &&f)
    {
        errors.Clear();
        try {
            use(closedNumber);
            return f();
        } catch (const Failure &x) {
            raise(x);
        }
    }
};

struct Connection::Impl {
    QString connectionString;
    long connectionTimeout = 15;
    long commandTimeout = 30;
    QString defaultDatabase;
    quint64 openSerial = 0;
    std::shared_ptr<Core> core = std::make_shared<Core>();
};

// ---------------------------------------------------------------------------------------
// Recordset

struct Recordset::Impl {
    bool open = false;
    ResultSet rs;
    std::vector<Field> fields;
    // The columns `fields` were made from, and the fields of the last read while the
    // recordset is closed: a reopen on the same statement takes them back as they were.
    ColumnList fieldColumns;
    std::vector<Field> closedFields;
    static constexpr size_t kFieldsWithoutTable = 8;
    // Lower-case name → first field of that name (many fields), made at the first look-up by
    // name: rows read by position (a whole row copied) never pay for it.
    mutable QHash<QString, int> byName;
    // The names `byName` was made from: a reopen with the same columns keeps it, as a
    // recordset is mostly reopened on the same statement. Empty until it is made.
    mutable std::vector<QString> namesOfTable;

    void makeTable() const
    {
        byName.clear();
        namesOfTable.clear();
        byName.reserve(qsizetype(fields.size()));
        for (size_t i = 0; i < fields.size(); ++i) {
            const QString &name = fields[i].m_name;
            namesOfTable.push_back(name);
            const QString key = name.toLower();
            if (!byName.contains(key))
                byName.insert(key, int(i));
        }
    }

    // The first field of that name in any case; -1 when there is none.
    int fieldIndex(const QString &name) const
    {
        const QString n = name.trimmed();
        if (fields.size() <= kFieldsWithoutTable) {
            // Callers mostly write the name as the statement does: the exact match first.
            for (size_t i = 0; i < fields.size(); ++i)
                if (fields[i].m_name == n)
                    return int(i);
            for (size_t i = 0; i < fields.size(); ++i)
                if (fields[i].m_name.compare(n, Qt::CaseInsensitive) == 0)
                    return int(i);
            return -1;
        }
        if (namesOfTable.size() != fields.size())
            makeTable();
        // A name in ASCII is lower-cased on the stack: no copy is made for the look-up.
        constexpr qsizetype kLargoEnPila = 64;
        char16_t minusculas[kLargoEnPila];
        if (n.size() <= kLargoEnPila) {
            bool ascii = true;
            for (qsizetype i = 0; i < n.size() && ascii; ++i) {
                const char16_t c = n.at(i).unicode();
                ascii = c < 0x80;
                minusculas[i] = c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
            }
            if (ascii)
                return byName.value(
                    QString::fromRawData(reinterpret_cast<const QChar *>(minusculas), n.size()),
                    -1);
        }
        return byName.value(n.toLower(), -1);
    }

    // Whether `byName` was made from these columns' names.
    bool tableServes(const ColumnList &columns) const
    {
        if (namesOfTable.size() != columns.size())
            return false;
        for (size_t i = 0; i < columns.size(); ++i)
            if (namesOfTable[i] != columns[i].name)
                return false;
        return true;
    }
    long pos = 0;
    long deletedCount = 0;
    long beforeAdd = -1;
    // Rows this recordset wrote where the engine cannot read them back: they hold the values
    // given, not the values stored, so a delete finds them by their key alone.
    std::vector<long> writtenRows;
    QString source;
    QString statement;  // what was run, run again by a requery
    bool bound = false; // the statement's `?` marks take `params`
    QVariantList params;
    int cursorType = adOpenForwardOnly;
    int lockType = adLockReadOnly;
    int editMode = adEditNone;
    std::weak_ptr<Core> core;
    // A forward-only, read-only recordset reads its rows from the running statement; `rs`
    // then holds only the columns.
    std::unique_ptr<RowStream> stream;

    long count() const { return rs.rowCount(); }
    long live() const { return count() - deletedCount; }
    bool eof() const { return stream ? stream->atEnd() : live() == 0 || pos >= count(); }
    bool bof() const { return stream ? stream->atEnd() && pos == 0 : live() == 0 || pos < 0; }

    // A failure of the statement met while walking its rows, raised as the open would have.
    template <class F>
    auto fromStream(F &&f)
    {
        try {
            return f();
        } catch (const Failure &x) {
            stream.reset();
            rs = ResultSet();
            if (std::shared_ptr<Core> c = core.lock())
                c->raise(x);
            platform::VbError error(x.first().Number, x.first().Description, x.first().Source);
            if (x.provider)
                error.Provider = x.errors;
            throw error;
        }
    }

    // Every row in memory, for moves a stream cannot make. From the first row the stream's
    // own rows serve; past it the statement runs again, as ADO requeries a forward-only
    // cursor.
    void storeRows()
    {
        if (!stream)
            return;
        if (pos == 0) {
            ResultSet rows = fromStream([&] { return stream->takeRows(); });
            stream.reset();
            replaceRows(std::move(rows));
            return;
        }
        stream.reset();
        std::shared_ptr<Core> c = liveCore();
        ResultSet rows;
        c->run(adErrInvalidConnection, [&] {
            if (bound)
                c->engine->executeBound(statement, params, nullptr, &rows, nullptr, false);
            else
                c->engine->execute(statement, nullptr, &rows, false);
        });
        replaceRows(std::move(rows));
    }

    // Runs `text` (with `values` bound to its marks, when given) and takes its rows: read
    // from the running statement where the cursor only goes forward and nothing is written.
    void run(Recordset *owner, const std::shared_ptr<Core> &c, const QString &text,
             const QVariantList *values, int cursor, int lock)
    {
        const bool keyed = lock != adLockReadOnly && lock != adLockUnspecified;
        const bool streamed = cursor == adOpenForwardOnly && !keyed;
        // The rows are read straight into this closed recordset's result, which keeps its
        // storage from the last read: a read run again and again makes none of its own.
        rs.clear();
        std::unique_ptr<RowStream> rowStream;
        // A failure leaves nothing of the read behind.
        auto emptied = qScopeGuard([this] { rs.clear(); });
        c->run(adErrInvalidConnection, [&] {
            if (values)
                c->engine->executeBound(text, *values, nullptr, &rs,
                                        streamed ? &rowStream : nullptr, keyed);
            else if (streamed)
                c->engine->executeStreamed(text, &rs, &rowStream);
            else
                c->engine->execute(text, nullptr, &rs, keyed);
        });
        emptied.dismiss();
        statement = text;
        bound = values != nullptr;
        params = values ? *values : QVariantList();
        cursorType = cursor;
        lockType = lock;
        core = c;
        if (rs.columns.empty()) {
            rs.clear();
            return; // the statement returned no rows: the recordset stays closed, as in ADO
        }
        attach(owner);
        stream = std::move(rowStream);
    }

    // New rows under the same fields (callers keep references to them).
    void replaceRows(ResultSet &&rows)
    {
        rs = std::move(rows);
        rs.deleted.assign(size_t(rs.rowCount()), 0);
        deletedCount = 0;
        writtenRows.clear();
        pos = 0;
        resetFields();
    }

    void attach(Recordset *owner, ResultSet &&rows)
    {
        rs = std::move(rows);
        attach(owner);
    }

    // Opens on the rows already in `rs`.
    void attach(Recordset *owner)
    {
        if (rs.deleted.size() != size_t(rs.rowCount()))
            rs.deleted.assign(size_t(rs.rowCount()), 0);
        if (!takeClosedFields(owner))
            makeFields(owner);
        pos = 0;
        deletedCount = 0;
        writtenRows.clear();
        editMode = adEditNone;
        open = true;
    }

    // The fields the last read left, when they were made from these very columns.
    bool takeClosedFields(Recordset *owner)
    {
        if (!fields.empty() || closedFields.size() != rs.columns.size()
            || !fieldColumns.sharesWith(rs.columns))
            return false;
        fields.swap(closedFields);
        for (Field &f : fields) {
            f.m_owner = owner;
            f.m_changed = false;
            f.m_value = QVariant();
        }
        return true;
    }

    void makeFields(Recordset *owner)
    {
        // The closed fields' storage serves the new ones: no allocation for a recordset
        // reopened on statements of as many columns or fewer.
        if (fields.empty())
            fields.swap(closedFields);
        fields.clear();
        fields.resize(rs.columns.size());
        fieldColumns = rs.columns;
        // A few fields are found faster by comparing names than through a table; a table made
        // from other names is dropped here and made again at the first look-up by name.
        if (rs.columns.size() > kFieldsWithoutTable && !tableServes(rs.columns)) {
            byName.clear();
            namesOfTable.clear();
        }
        for (size_t i = 0; i < rs.columns.size(); ++i) {
            Field &f = fields[i];
            const Column &c = rs.columns[i];
            f.m_name = c.name;
            f.m_type = c.type;
            f.m_definedSize = c.definedSize;
            f.m_precision = c.precision;
            f.m_numericScale = c.scale;
            f.m_owner = owner;
        }
    }

    void resetFields()
    {
        for (Field &f : fields) {
            f.m_changed = false;
            f.m_value = QVariant();
        }
    }

    void requireOpen() const
    {
        if (!open)
            raiseAdo(adErrObjectClosed);
    }

    void requireCurrent() const
    {
        requireOpen();
        if (bof() || eof())
            raiseAdo(adErrNoCurrentRecord);
    }

    void requireUpdatable() const
    {
        requireOpen();
        if (lockType == adLockReadOnly || lockType == adLockUnspecified)
            raiseAdo(adErrNotUpdatable);
    }

    std::shared_ptr<Core> liveCore() const
    {
        std::shared_ptr<Core> c = core.lock();
        if (!c)
            raiseAdo(adErrInvalidConnection);
        return c;
    }

    // A field's value in the current row, converted each time it is asked for.
    QVariant read(const Field &f) const
    {
        if (!open || bof() || eof())
            raiseAdo(adErrNoCurrentRecord);
        const int col = int(&f - fields.data());
        if (stream)
            return stream->value(col);
        if (rs.deleted[size_t(pos)]) {
            throw platform::VbError(adErrRowDeleted,
                                    "Row handle referred to a deleted row or a row marked for "
                                    "deletion.",
                                    "ADODB");
        }
        return rs.value(pos, col);
    }

    std::optional<QByteArrayView> storedText(const Field &f) const
    {
        if (!open || bof() || eof())
            raiseAdo(adErrNoCurrentRecord);
        const int col = int(&f - fields.data());
        const Column &column = rs.columns[size_t(col)];
        if (stream)
            return ResultSet::storedTextOf(stream->cell(col), column);
        if (rs.deleted[size_t(pos)])
            return std::nullopt;
        return ResultSet::storedTextOf(rs.cell(pos, col), column);
    }

    void skipDeletedForward()
    {
        while (pos < count() && pos >= 0 && rs.deleted[size_t(pos)])
            ++pos;
    }

    void skipDeletedBackward()
    {
        while (pos >= 0 && pos < count() && rs.deleted[size_t(pos)])
            --pos;
    }

    // The one base table the fields come from.
    QString baseTable() const
    {
        QString table;
        for (const Column &c : rs.columns) {
            if (c.table.isEmpty())
                continue;
            if (table.isEmpty())
                table = c.table;
            else if (c.table.compare(table, Qt::CaseInsensitive) != 0)
                throw Failure::of(adErrProviderFailed, 0, "HY000",
                                  "Insufficient base table information for updating or "
                                  "refreshing.");
        }
        if (table.isEmpty())
            throw Failure::of(adErrProviderFailed, 0, "HY000",
                              "Insufficient base table information for updating or "
                              "refreshing.");
        return table;
    }

    // How the current row is found again: its row id, else its primary key values as read.
    void setKey(RowWrite &w, detail::Engine &engine) const
    {
        if (!rs.rowids.empty() && rs.rowids[size_t(pos)] != 0) {
            w.byRowid = true;
            w.rowid = rs.rowids[size_t(pos)];
            return;
        }
        if (!readKey(w.table, engine, w))
            throw Failure::of(adErrProviderFailed, 0, "HY000",
                              "Insufficient key column information for updating or "
                              "refreshing.");
    }

    // The primary key's columns of the result, with their values as read; empty when the
    // table has none or the result lacks one of them.
    bool readKey(const QString &table, detail::Engine &engine, RowWrite &w) const
    {
        w.keyColumns.clear();
        w.keyValues.clear();
        const QStringList key = engine.primaryKey(table);
        for (const QString &k : key) {
            int found = -1;
            for (size_t i = 0; i < rs.columns.size(); ++i) {
                const Column &c = rs.columns[i];
                if (c.table.compare(table, Qt::CaseInsensitive) == 0
                    && c.origin.compare(k, Qt::CaseInsensitive) == 0) {
                    found = int(i);
                    break;
                }
            }
            if (found < 0)
                break;
            w.keyColumns.push_back(k);
            w.keyValues.push_back(rs.value(pos, found));
        }
        return !key.isEmpty() && w.keyColumns.size() == size_t(key.size());
    }

    // The row's key as conditions of a bound statement (a Null key column as IS NULL).
    static void addKeyTests(const RowWrite &w, QStringList &where, QVariantList &params)
    {
        for (size_t k = 0; k < w.keyColumns.size(); ++k) {
            const QString name = bracketed(w.keyColumns[k]);
            if (isNullValue(w.keyValues[k])) {
                where << name + QStringLiteral(" IS NULL");
            } else {
                where << name + QStringLiteral(" = ?");
                params << w.keyValues[k];
            }
        }
    }

    // ADO's update by its default criteria: the changed columns only, on the row found by
    // its key and by the values those columns held when read, so another user's change
    // of the same columns meanwhile is not written over (the row "cannot be located") and
    // a change of other columns is kept. One SQL Server statement with bound values serves
    // both engines.
    void updateByOriginals(Core &c, const RowWrite &w, const std::vector<int> &changed)
    {
        QStringList sets;
        QStringList where;
        QVariantList params;
        for (size_t k = 0; k < w.columns.size(); ++k) {
            sets << bracketed(w.columns[k]) + QStringLiteral(" = ?");
            params << w.values[k];
        }
        addKeyTests(w, where, params);
        for (int i : changed) {
            const Column &col = rs.columns[size_t(i)];
            if (!uncomparable(col))
                addOriginalTest(where, params, bracketed(col.origin), rs.value(pos, i),
                                c.sqliteOdbc);
        }
        long affected = 0;
        c.engine->executeBound(
            QStringLiteral("UPDATE ") + bracketed(w.table) + QStringLiteral(" SET ")
                + sets.join(u',') + QStringLiteral(" WHERE ") + where.join(QLatin1String(" AND ")),
            params, &affected, nullptr, nullptr, false);
        if (affected == 0)
            throw Failure::of(adErrRowNotFound, 0, "HY000",
                              platform::DescripcionError(adErrRowNotFound));
    }

    // A delete finds its row as an update does: by its key and by the values its columns
    // held when read, so a row another user changed or deleted since the read is not
    // deleted unseen (the row "cannot be located"). A row this recordset wrote without
    // reading it back is found by its key alone.
    void deleteByOriginals(Core &c, const RowWrite &w)
    {
        QStringList where;
        QVariantList params;
        addKeyTests(w, where, params);
        const bool asRead =
            std::find(writtenRows.begin(), writtenRows.end(), pos) == writtenRows.end();
        for (size_t i = 0; asRead && i < rs.columns.size(); ++i) {
            const Column &col = rs.columns[i];
            if (col.table.compare(w.table, Qt::CaseInsensitive) != 0 || col.origin.isEmpty()
                || uncomparable(col))
                continue;
            const QVariant original = rs.value(pos, int(i));
            // A time with thousandths (a server's GETDATE() stamp) may not compare equal to
            // itself once bound ("datetime" against a more precise parameter): it would make
            // every delete of the row fail. Whole seconds compare exactly.
            if (original.typeId() == QMetaType::QDateTime
                && original.toDateTime().time().msec() != 0)
                continue;
            addOriginalTest(where, params, bracketed(col.origin), original, c.sqliteOdbc);
        }
        long affected = 0;
        c.engine->executeBound(QStringLiteral("DELETE FROM ") + bracketed(w.table)
                                   + QStringLiteral(" WHERE ")
                                   + where.join(QLatin1String(" AND ")),
                               params, &affected, nullptr, nullptr, false);
        if (affected == 0)
            throw Failure::of(adErrRowNotFound, 0, "HY000",
                              platform::DescripcionError(adErrRowNotFound));
    }

    void update()
    {
        if (editMode == adEditNone)
            return;
        std::shared_ptr<Core> c = liveCore();
        c->run(adErrInvalidConnection, [&] {
            RowWrite w;
            w.kind = editMode == adEditAdd ? RowWrite::Insert : RowWrite::Update;
            w.table = baseTable();
            std::vector<int> changed;
            for (size_t i = 0; i < fields.size(); ++i) {
                const Column &col = rs.columns[i];
                if (!fields[i].m_changed)
                    continue;
                if (col.table.compare(w.table, Qt::CaseInsensitive) != 0)
                    throw Failure::of(adErrProviderFailed, 0, "HY000",
                                      "The field " + col.name + " cannot be updated.");
                // A value given that is the one read changes nothing and is not written.
                if (w.kind == RowWrite::Update
                    && leavesStoredValue(rs.value(pos, int(i)), fields[i].m_value))
                    continue;
                w.columns.push_back(col.origin);
                w.values.push_back(fields[i].m_value);
                w.declTypes.push_back(col.declType);
                changed.push_back(int(i));
            }
            if (w.kind == RowWrite::Update && changed.empty())
                return;
            qint64 rowid = rs.rowids.empty() ? 0 : rs.rowids[size_t(pos)];
            if (w.kind == RowWrite::Insert) {
                const qint64 newRowid = c->engine->write(w);
                rowid = rs.rowids.empty() ? 0 : newRowid;
                if (rowid != 0)
                    rs.rowids[size_t(pos)] = newRowid;
            } else if (readKey(w.table, *c->engine, w)) {
                updateByOriginals(*c, w, changed);
            } else {
                // A table without a key: the embedded engine still finds the row read.
                setKey(w, *c->engine);
                c->engine->write(w);
            }
            // The row as written; then as stored, where the engine can read it back.
            for (int i : changed)
                rs.setValue(pos, i, fields[size_t(i)].m_value);
            if (rowid != 0)
                c->engine->reread(w.table, rowid, rs, pos);
            else
                writtenRows.push_back(pos);
        });
        editMode = adEditNone;
        beforeAdd = -1;
        resetFields();
    }

    void removeAddedRow() { rs.removeLastRow(); }

    void cancelUpdate()
    {
        if (editMode == adEditAdd) {
            removeAddedRow();
            pos = beforeAdd;
        }
        editMode = adEditNone;
        beforeAdd = -1;
        resetFields();
    }
};

QVariant Field::Value() const
{
    if (!m_owner || m_changed)
        return m_value;
    return m_owner->d->read(*this);
}

std::optional<QByteArrayView> Field::storedText() const
{
    if (!m_owner || m_changed)
        return std::nullopt;
    return m_owner->d->storedText(*this);
}

void Field::setValue(const QVariant &v)
{
    if (!m_owner) {
        m_value = v;
        m_changed = true;
        return;
    }
    Recordset::Impl &r = *m_owner->d;
    r.requireUpdatable();
    r.requireCurrent();
    if (r.rs.deleted[size_t(r.pos)])
        raiseAdo(adErrNoCurrentRecord);
    if (r.editMode == adEditNone)
        r.editMode = adEditInProgress;
    m_value = v;
    m_changed = true;
}

Recordset::Recordset() : d(std::make_unique<Impl>()) {}
Recordset::~Recordset() = default;

Recordset::Recordset(Recordset &&o) noexcept : d(std::move(o.d))
{
    o.d = std::make_unique<Impl>();
    for (Field &f : d->fields)
        f.m_owner = this;
}

Recordset &Recordset::operator=(Recordset &&o) noexcept
{
    if (this != &o) {
        d = std::move(o.d);
        o.d = std::make_unique<Impl>();
        for (Field &f : d->fields)
            f.m_owner = this;
    }
    return *this;
}

void Recordset::Open(const QString &source, Connection &activeConnection, int cursorType,
                     int lockType, long options)
{
    if (d->open)
        raiseAdo(adErrObjectOpen);
    std::shared_ptr<Core> core = activeConnection.d->core;
    QString text = source;
    if (options == adCmdTable || options == adCmdTableDirect
        || (core->odbc && options != adCmdText && isBareName(source)))
        text = "SELECT * FROM " + source.trimmed();
    d->run(this, core, text, nullptr, cursorType, lockType);
    d->source = source;
}

void Recordset::Open(const QString &source, const QVariantList &params,
                     Connection &activeConnection, int cursorType, int lockType)
{
    if (d->open)
        raiseAdo(adErrObjectOpen);
    d->run(this, activeConnection.d->core, source, &params, cursorType, lockType);
    d->source = source;
}

void Recordset::Close()
{
    if (!d->open)
        raiseAdo(adErrObjectClosed);
    if (d->editMode != adEditNone)
        raiseAdo(adErrIllegalOperation);
    d->open = false;
    d->stream.reset();
    d->rs.clear();
    // The name table stays for a reopen with the same columns; with no fields it finds none.
    // The fields wait for that reopen too.
    d->closedFields.clear();
    d->closedFields.swap(d->fields);
    d->pos = 0;
}

int Recordset::State() const
{
    return d->open ? adStateOpen : adStateClosed;
}

bool Recordset::EOF_() const
{
    d->requireOpen();
    return d->eof();
}

bool Recordset::BOF() const
{
    d->requireOpen();
    return d->bof();
}

void Recordset::MoveFirst()
{
    d->requireOpen();
    if (d->stream) {
        if (d->pos > 0)
            d->storeRows();
        return;
    }
    d->update();
    d->pos = 0;
    d->skipDeletedForward();
}

void Recordset::MoveNext()
{
    d->requireOpen();
    if (d->eof())
        raiseAdo(adErrNoCurrentRecord);
    if (d->stream) {
        d->fromStream([&] { d->stream->next(); });
        ++d->pos;
        return;
    }
    d->update();
    ++d->pos;
    d->skipDeletedForward();
}

void Recordset::MovePrevious()
{
    d->requireOpen();
    if (d->bof())
        raiseAdo(adErrNoCurrentRecord);
    if (d->stream) {
        const long back = d->pos;
        d->storeRows();
        d->pos = back;
    }
    d->update();
    --d->pos;
    d->skipDeletedBackward();
}

void Recordset::MoveLast()
{
    d->requireOpen();
    d->storeRows();
    d->update();
    d->pos = d->count() - 1;
    d->skipDeletedBackward();
    if (d->pos < 0)
        d->pos = d->count();
}

long Recordset::RecordCount() const
{
    d->requireOpen();
    if (d->stream)
        return d->pos + d->fromStream([&] { return d->stream->remaining(); });
    return d->live();
}

QString Recordset::Source() const
{
    return d->source;
}
int Recordset::CursorType() const
{
    return d->cursorType;
}
int Recordset::LockType() const
{
    return d->lockType;
}
int Recordset::EditMode() const
{
    return d->editMode;
}
int Recordset::fieldCount() const
{
    return int(d->fields.size());
}

Field &Recordset::Fields(int index)
{
    d->requireOpen();
    if (index < 0 || index >= int(d->fields.size()))
        raiseAdo(adErrItemNotFound);
    return d->fields[size_t(index)];
}

Field &Recordset::Fields(const QString &name)
{
    d->requireOpen();
    const int i = d->fieldIndex(name);
    if (i < 0)
        raiseAdo(adErrItemNotFound);
    return d->fields[size_t(i)];
}

bool Recordset::hasField(const QString &name) const
{
    return d->fieldIndex(name) >= 0;
}

QVariant Recordset::value(const QString &name) const
{
    return const_cast<Recordset *>(this)->Fields(name).Value();
}

void Recordset::AddNew()
{
    d->requireUpdatable();
    d->update();
    d->beforeAdd = d->pos;
    d->rs.appendNullRow();
    d->pos = d->count() - 1;
    d->editMode = adEditAdd;
    d->resetFields();
}

void Recordset::Update()
{
    d->requireOpen();
    d->update();
}

void Recordset::CancelUpdate()
{
    d->requireOpen();
    d->cancelUpdate();
}

void Recordset::Delete()
{
    d->requireUpdatable();
    if (d->editMode != adEditNone) {
        const bool wasAdd = d->editMode == adEditAdd;
        d->cancelUpdate();
        if (wasAdd)
            return;
    }
    d->requireCurrent();
    if (d->rs.deleted[size_t(d->pos)])
        raiseAdo(adErrNoCurrentRecord);
    std::shared_ptr<Core> c = d->liveCore();
    c->run(adErrInvalidConnection, [&] {
        RowWrite w;
        w.kind = RowWrite::Delete;
        w.table = d->baseTable();
        if (d->readKey(w.table, *c->engine, w)) {
            d->deleteByOriginals(*c, w);
            return;
        }
        // A table without a key: the embedded engine still finds the row read.
        d->setKey(w, *c->engine);
        c->engine->write(w);
    });
    d->rs.deleted[size_t(d->pos)] = 1;
    ++d->deletedCount;
    d->resetFields();
}

// ---------------------------------------------------------------------------------------
// Connection

namespace {

struct OpenEngines {
    QMutex lock;
    QHash<detail::Engine *, QThread *> engines; // each with the thread it was made in
};

// Never destroyed: an engine held by a static object goes after every static of this file.
OpenEngines &openEngines()
{
    static OpenEngines *const all = new OpenEngines;
    return *all;
}

} // namespace

detail::Engine::Engine()
{
    OpenEngines &all = openEngines();
    const QMutexLocker locked(&all.lock);
    all.engines.insert(this, QThread::currentThread());
}

detail::Engine::~Engine()
{
    OpenEngines &all = openEngines();
    const QMutexLocker locked(&all.lock);
    all.engines.remove(this);
}

void CloseAllConnections()
{
    // A connection is only used in its own thread; the others' are theirs to close.
    QList<detail::Engine *> mine;
    {
        OpenEngines &all = openEngines();
        const QMutexLocker locked(&all.lock);
        for (auto it = all.engines.cbegin(); it != all.engines.cend(); ++it)
            if (it.value() == QThread::currentThread())
                mine << it.key();
    }
    const EmbeddedStore::ClosingAll last;
    for (detail::Engine *engine : mine) {
        try {
            if (engine->isOpen())
                engine->close();
        } catch (...) {
            // One connection that fails to close keeps none of the others open.
            platform::logCaught(lcAdo(), "CloseAllConnections");
        }
    }
}

Connection::Connection() : d(std::make_unique<Impl>()) {}

Connection::~Connection()
{
    if (d->core->engine)
        d->core->engine->close();
}

QString Connection::ConnectionString() const
{
    return d->connectionString;
}
void Connection::setConnectionString(const QString &s)
{
    d->connectionString = s;
}
long Connection::ConnectionTimeout() const
{
    return d->connectionTimeout;
}
void Connection::setConnectionTimeout(long seconds)
{
    d->connectionTimeout = seconds;
}
long Connection::CommandTimeout() const
{
    return d->commandTimeout;
}

void Connection::setCommandTimeout(long seconds)
{
    d->commandTimeout = seconds;
    if (d->core->isOpen())
        d->core->engine->setCommandTimeout(seconds);
}

int Connection::State() const
{
    return d->core->isOpen() ? adStateOpen : adStateClosed;
}

QString Connection::DefaultDatabase() const
{
    return d->core->isOpen() ? d->core->engine->database() : d->defaultDatabase;
}

void Connection::setDefaultDatabase(const QString &name)
{
    if (!d->core->isOpen()) {
        d->defaultDatabase = name;
        return;
    }
    d->core->run(adErrObjectClosed, [&] { d->core->engine->useDatabase(name); });
}

QString Connection::Provider() const
{
    return parseConnectionString(d->connectionString).provider;
}

void Connection::Open(const QString &connectionString, const QString &userId,
                      const QString &password, long options)
{
    Core &core = *d->core;
    // The collection holds this open's errors only.
    core.errors.Clear();
    if (core.isOpen())
        raiseAdo(adErrObjectOpen);
    if (!connectionString.isEmpty())
        d->connectionString = connectionString;
    core.linkDropped = false;
    if (core.failingOpens > 0) {
        --core.failingOpens;
        core.raise(Failure::of(adErrProviderFailed, 17, "08001",
                               "[DBNETLIB][ConnectionOpen (Connect()).]SQL Server does not "
                               "exist or access denied."));
    }
    ConnectionParts parts = parseConnectionString(d->connectionString);
    if (!userId.isEmpty())
        parts.user = userId;
    if (!password.isEmpty())
        parts.password = password;
    OpenParams p;
    p.provider = parts.provider;
    p.server = parts.server;
    p.database = parts.database.trimmed();
    p.user = parts.user;
    p.password = parts.password;
    p.connectTimeout = parts.connectTimeout >= 0 ? parts.connectTimeout : d->connectionTimeout;
    p.commandTimeout = d->commandTimeout;
    p.language = parts.language;

    std::unique_ptr<detail::Engine> engine;
    bool odbc = true;
    bool encrypted = false;
    const ProviderKind kind = providerKind(parts);
    switch (kind) {
    case ProviderKind::Embedded:
        engine = makeSqliteEngine();
        odbc = false;
        break;
    case ProviderKind::SqlServer:
        // Refused before any connection: FreeTDS would read such a value as other attributes.
        if (const QString refusal = freeTdsRefusal(parts); !refusal.isEmpty())
            core.raise(Failure::of(adErrProviderFailed, 0, "HY000", refusal));
        if (parts.allowUnencrypted)
            qCWarning(lcAdo) << "the connection to" << parts.server
                             << "allows an older server without encryption: its login may "
                                "cross the network in clear";
        if (!parts.allowUnencrypted) {
            encrypted = true;
            // A fault of this machine's, not the server's: no provider entry, so the user
            // is told what to mend here and not sent to check the login.
            if (const QString why = useFreeTdsSection(freeTdsSection(parts)); !why.isEmpty())
                core.raise(Failure::of(adErrProviderFailed, 0, "HY000",
                                       QStringLiteral("No se pudo preparar la conexión cifrada "
                                                      "con el servidor.\nDetalle: ")
                                           + why,
                                       false));
        }
        engine = makeOdbcEngine(sqlServerOdbcString(parts), false);
        break;
    case ProviderKind::SqliteOdbc:
        // This driver reads no braces: a file name it cannot take whole is refused.
        if (parts.dataSource.contains(QRegularExpression(QStringLiteral("[;{}]"))))
            core.raise(Failure::of(adErrProviderFailed, 0, "HY000",
                                   "The SQLite ODBC driver cannot open a file whose name "
                                   "holds ';', '{' or '}'."));
        engine = makeOdbcEngine("DRIVER={SQLite3};DATABASE=" + parts.dataSource + ";", true);
        p.database = parts.dataSource;
        break;
    case ProviderKind::Oracle:
    case ProviderKind::Jet: {
        const bool oracle = providerKind(parts) == ProviderKind::Oracle;
        const QString driver =
            oracle ? findOdbcDriver({"oracle"}) : findOdbcDriver({"access", "mdb"});
        if (driver.isEmpty())
            raiseAdo(adErrProviderNotFound);
        engine = makeOdbcEngine("DRIVER=" + odbcValue(driver) + ";DBQ="
                                    + odbcValue(parts.dataSource) + ";UID=" + odbcValue(parts.user)
                                    + ";PWD=" + odbcValue(parts.password) + ";",
                                false);
        p.database = parts.dataSource;
        break;
    }
    case ProviderKind::Unknown:
        raiseAdo(adErrProviderNotFound);
    }
    try {
        engine->open(p);
    } catch (Failure &f) {
        if (encrypted && !f.errors.empty())
            f.errors.front().Description =
                encryptedOpenFailure(parts.server, f.first().NativeError, f.first().Description);
        core.raise(f);
    }
    core.engine = std::move(engine);
    core.odbc = odbc;
    core.sqliteOdbc = kind == ProviderKind::SqliteOdbc;
    static std::atomic<quint64> lastSerial{0};
    d->openSerial = ++lastSerial;
    if (core.droppingOpens > 0) {
        --core.droppingOpens;
        core.linkDropped = true;
    }
}

quint64 Connection::openSerial() const
{
    return d->openSerial;
}

void Connection::Close()
{
    if (!d->core->isOpen())
        raiseAdo(adErrObjectClosed);
    d->core->engine->close();
    d->core->linkDropped = false;
}

// Runs a statement of the caller's; a failure says whether the statement held a transaction:
// one the session held before it, or one its own text begins or ends.
template <class F>
void Connection::runStatement(const QString &commandText, F &&f)
{
    const int before = transactionCount();
    try {
        d->core->run(adErrObjectClosed, std::forward<F>(f));
    } catch (platform::VbError &e) {
        e.InTransaction = before > 0 || tsql::readTransactionStatements(commandText, 0).holds;
        throw;
    }
}

Recordset Connection::Execute(const QString &commandText, long *recordsAffected, long options)
{
    Recordset result;
    ResultSet rows;
    long affected = -1;
    runStatement(commandText,
                 [&] { d->core->engine->execute(commandText, &affected, &rows, false); });
    if (recordsAffected)
        *recordsAffected = affected;
    if (!rows.columns.empty()) {
        result.d->source = commandText;
        result.d->core = d->core;
        result.d->attach(&result, std::move(rows));
    }
    return result;
}

void Connection::Execute(const QString &commandText, const QVariantList &params,
                         long *recordsAffected)
{
    long affected = -1;
    runStatement(commandText, [&] {
        d->core->engine->executeBound(commandText, params, &affected, nullptr, nullptr, false);
    });
    if (recordsAffected)
        *recordsAffected = affected;
}

void Connection::BeginTrans()
{
    Execute(QStringLiteral("BEGIN TRANSACTION"));
}
void Connection::CommitTrans()
{
    Execute(QStringLiteral("COMMIT TRANSACTION"));
}
void Connection::RollbackTrans()
{
    Execute(QStringLiteral("ROLLBACK TRANSACTION"));
}

int Connection::transactionCount() const
{
    return d->core->isOpen() ? d->core->engine->transactionCount() : 0;
}

Errors &Connection::errors()
{
    return d->core->errors;
}
const Errors &Connection::errors() const
{
    return d->core->errors;
}

namespace {

Column schemaColumn(const QString &name, const QString &decl)
{
    Column c;
    c.name = name;
    c.declType = decl;
    describeDeclared(c);
    return c;
}

bool matches(const QStringList &restrictions, int index, const QString &value)
{
    if (index >= restrictions.size() || restrictions.at(index).trimmed().isEmpty())
        return true;
    return restrictions.at(index).trimmed().compare(value, Qt::CaseInsensitive) == 0;
}

} // namespace

Recordset Connection::OpenSchema(int schema, const QStringList &restrictions)
{
    Recordset result;
    ResultSet rs;
    d->core->run(adErrObjectClosed, [&] {
        detail::Engine &e = *d->core->engine;
        const QString catalog = e.database();
        const QString owner = QStringLiteral("dbo");
        if (schema == adSchemaTables) {
            rs.columns = {schemaColumn("TABLE_CATALOG", "nvarchar(128)"),
                          schemaColumn("TABLE_SCHEMA", "nvarchar(128)"),
                          schemaColumn("TABLE_NAME", "nvarchar(128)"),
                          schemaColumn("TABLE_TYPE", "nvarchar(32)")};
            if (!matches(restrictions, 0, catalog) || !matches(restrictions, 1, owner))
                return;
            // A name asked for is looked up alone, not picked out of every table.
            for (const TableEntry &t : e.tables(restrictions.value(2))) {
                if (!matches(restrictions, 2, t.name) || !matches(restrictions, 3, t.type))
                    continue;
                rs.appendNullRow();
                const long r = rs.rowCount() - 1;
                rs.setValue(r, 0, catalog);
                rs.setValue(r, 1, owner);
                rs.setValue(r, 2, t.name);
                rs.setValue(r, 3, t.type);
            }
        } else if (schema == adSchemaColumns) {
            rs.columns = {schemaColumn("TABLE_CATALOG", "nvarchar(128)"),
                          schemaColumn("TABLE_SCHEMA", "nvarchar(128)"),
                          schemaColumn("TABLE_NAME", "nvarchar(128)"),
                          schemaColumn("COLUMN_NAME", "nvarchar(128)"),
                          schemaColumn("ORDINAL_POSITION", "int"),
                          schemaColumn("IS_NULLABLE", "bit"),
                          schemaColumn("DATA_TYPE", "int"),
                          schemaColumn("CHARACTER_MAXIMUM_LENGTH", "int"),
                          schemaColumn("TYPE_NAME", "nvarchar(128)")};
            if (!matches(restrictions, 0, catalog) || !matches(restrictions, 1, owner))
                return;
            const QString table =
                restrictions.size() > 2 ? restrictions.at(2).trimmed() : QString();
            for (const ColumnEntry &c : e.columns(table)) {
                if (!matches(restrictions, 2, c.table) || !matches(restrictions, 3, c.name))
                    continue;
                Column typed;
                typed.declType = c.declType;
                describeDeclared(typed);
                rs.appendNullRow();
                const long r = rs.rowCount() - 1;
                rs.setValue(r, 0, catalog);
                rs.setValue(r, 1, owner);
                rs.setValue(r, 2, c.table);
                rs.setValue(r, 3, c.name);
                rs.setValue(r, 4, c.ordinal);
                rs.setValue(r, 5, c.nullable);
                rs.setValue(r, 6, typed.type);
                if (typed.kind == ValueKind::Text)
                    rs.setValue(r, 7, qlonglong(typed.definedSize));
                rs.setValue(r, 8, c.declType);
            }
        } else {
            throw Failure::of(adErrProviderFailed, 0, "HY000",
                              "Object or provider is not capable of performing requested "
                              "operation.");
        }
    });
    result.d->core = d->core;
    result.d->source = QString();
    result.d->attach(&result, std::move(rs));
    return result;
}

void Connection::simulateLostLink(int failingOpens, int droppingOpens)
{
    d->core->linkDropped = d->core->isOpen();
    d->core->failingOpens = failingOpens;
    d->core->droppingOpens = droppingOpens;
}

quint64 Connection::statementsPrepared() const
{
    return d->core->engine ? d->core->engine->statementsPrepared() : 0;
}

std::optional<ChangeStamp> Connection::changeStamp()
{
    if (!d->core->engine || !d->core->isOpen() || d->core->linkDropped)
        return std::nullopt;
    return d->core->engine->changeStamp();
}

namespace {

// The marks found, when the values pair with them.
const ParameterMarks &checkedMarks(const ParameterMarks &marks, qsizetype values)
{
    if (marks.size() > values)
        throw Failure::of(adErrParameterCount, 0, "07002",
                          "No value given for one or more required parameters.");
    if (marks.size() < values)
        throw Failure::of(adErrParameterCount, 0, "07002",
                          "The statement has fewer parameter marks than values.");
    return marks;
}

} // namespace

ParameterMarks detail::parameterMarks(const QString &text, qsizetype values)
{
    ParameterMarks marks;
    const char16_t *const begin = reinterpret_cast<const char16_t *>(text.utf16());
    const char16_t *const end = begin + text.size();
    for (const char16_t *p = begin; p < end; ++p) {
        switch (*p) {
        case u'?':
            marks.push_back(p - begin);
            break;
        case u'\'':
        case u'"':
        case u'[':
            // A doubled quote closes one literal and opens the next: the same places.
            p = std::find(p + 1, end, *p == u'[' ? u']' : *p);
            if (p == end)
                return checkedMarks(marks, values);
            break;
        default:
            break;
        }
    }
    return checkedMarks(marks, values);
}

} // namespace ado
