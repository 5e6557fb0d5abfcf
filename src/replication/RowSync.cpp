// The statements that bring a change's rows to a target, built from the rows read.

#include "RowSync.h"

#include "ModGruposEmp.h"

#include "ado/Ado.h"
#include "data/DB_Dll.h"
#include "data/SqlText.h"
#include "data/ValueText.h"
#include "platform/Amounts.h"
#include "platform/Vb.h"
#include "startup/KXStuffContable.h"
#include "suite/UtilGeneral.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace replication {

namespace {

// Only a pair of enclosing brackets is stripped: "[Fecha]" becomes "Fecha", while "[Fecha" stays
// as it is.
QString withoutBrackets(const QString &name)
{
    if (name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']')))
        return name.mid(1, name.size() - 2);
    return name;
}

// The data-access object knows the kinds of the column type numbers.
bool isNumberType(int type)
{
    // Type numbers are judged by the global data object, not by the recordset that gave them.
    const data::DB_Dll &db = data::gDB();
    return db.ADONumeric(type) || db.ADOCurrency(type);
}

bool isDateType(int type)
{
    return data::gDB().adodate(type);
}

// A date and time as a literal, to the millisecond the column keeps.
QString dateLiteral(const QDateTime &d)
{
    // Invalid values and whole seconds go through FechaSQL; only a time with milliseconds is
    // written in the ISO form, such as 'T12:30:05.250' at its end, so that the fraction is not
    // lost.
    if (!d.isValid() || d.time().msec() == 0)
        return suite::utilGeneral().FechaSQL(d);
    return u'\'' + d.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + u'\'';
}

// Only double and float QVariants count; a number held in any other type is not checked here.
bool isFloat(const QVariant &v)
{
    return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

const QString &keySeparator()
{
    // The character is put after each key part, so parts "AB","C" and "A","BC" give different
    // texts.
    static const QString s(QChar(0x1f));
    return s;
}

} // namespace

QString ValueText(const QVariant &v)
{
    // standardText raises for a value it cannot write; Qt's text of the value is used then.
    try {
        return data::standardText(v);
    } catch (const platform::VbError &) {
        return v.toString();
    }
}

QString BoundStatement::withValues() const
{
    QString out;
    qsizetype next = 0;
    // Each quote flips the state, so a '?' inside a quoted literal is kept; a doubled quote flips
    // twice and leaves the state as it was.
    bool inLiteral = false;
    for (const QChar c : text) {
        inLiteral = inLiteral != (c == u'\'');
        // Marks beyond the number of values stay as '?'. For example, "SET A=? WHERE B='?'" with
        // the value 5 gives "SET A=5 WHERE B='?'".
        if (c == u'?' && !inLiteral && next < values.size())
            out += BoundLiteral(values.at(next++));
        else
            out += c;
    }
    return out;
}

QVariant BoundValue(const QVariant &v, int type)
{
    // Null stays null, whatever the column type.
    if (v.isNull())
        return QVariant();
    // A Boolean column takes 0 or 1: a bool directly, text by EsVerdadero, and empty text as 0.
    if (type == ado::adBoolean) {
        if (v.typeId() == QMetaType::Bool)
            return int(v.toBool());
        const QString t = ValueText(v);
        return int(!t.isEmpty() && startup::EsVerdadero(t));
    }
    // Date values pass through unchanged, even into a column that is not a date column.
    if (v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate)
        return v;
    // Only a finite float is kept as a double; an infinity or a NaN falls through to the text
    // path.
    if (isFloat(v) && std::isfinite(v.toDouble()))
        return v.toDouble();
    const QString text = ValueText(v);
    if (isNumberType(type)) {
        // A trimmed text with its comma made a dot must be an optional minus, digits and an
        // optional fraction: "1,50" binds as the decimal 1.50, while "+1" or "1e3" stays text.
        static const QRegularExpression number(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
        const QString n = platform::Trim(text).replace(QLatin1Char(','), QLatin1Char('.'));
        if (number.match(n).hasMatch())
            if (const auto d = platform::Decimal::fromText(n))
                return QVariant::fromValue(*d);
    }
    if (isDateType(type)) {
        // Text that does not parse as a date stays text.
        if (const auto d = platform::DateTimeFromText(text))
            return *d;
    }
    // Anything else binds as its text, with every character and its letter case kept.
    return text;
}

QString BoundLiteral(const QVariant &b)
{
    if (b.isNull())
        return QStringLiteral("NULL");
    switch (b.typeId()) {
    case QMetaType::QDateTime:
        return dateLiteral(b.toDateTime());
    case QMetaType::QDate:
        return suite::utilGeneral().FechaSQL(b.toDate());
    case QMetaType::QString:
        return data::quotedLiteral(b.toString());
    default:
        // Other types use their exact text when the platform gives one, and Qt's text otherwise.
        return platform::exactText(b).value_or(b.toString());
    }
}

// ---- Rows ----

void Rows::addColumn(const QString &name, int type)
{
    // Names are indexed upper-case; a repeated name replaces the entry, so position finds the
    // later column.
    m_index.insert(name.toUpper(), int(m_names.size()));
    m_names << name;
    m_types.push_back(type);
}

void Rows::addRow(std::vector<QVariant> values)
{
    m_rows.push_back(std::move(values));
}

// Columns are taken from the field list, and rows are read from where the cursor stands up to EOF;
// the recordset is left at EOF.
Rows Rows::read(ado::Recordset &rs)
{
    Rows r;
    const int n = rs.fieldCount();
    for (int i = 0; i < n; ++i) {
        ado::Field &f = rs.Fields(i);
        r.addColumn(f.Name(), f.Type());
    }
    for (; !rs.EOF_(); rs.MoveNext()) {
        std::vector<QVariant> row;
        row.reserve(size_t(n));
        for (int i = 0; i < n; ++i)
            row.push_back(rs.Fields(i).Value());
        r.addRow(std::move(row));
    }
    return r;
}

int Rows::position(const QString &name) const
{
    return m_index.value(withoutBrackets(name).toUpper(), -1);
}

QVariant Rows::bound(size_t row, int column) const
{
    // The bound value is formed again on each call; only literal caches its result.
    return BoundValue(m_rows[row][size_t(column)], m_types[size_t(column)]);
}

const QString &Rows::literal(size_t row, int column) const
{
    // The cache is sized at the first use, and reset whole if the number of rows has changed
    // since; a null QString marks an entry that is not formed yet.
    if (m_literals.size() != m_rows.size())
        m_literals.assign(m_rows.size(), std::vector<QString>(size_t(m_names.size())));
    QString &l = m_literals[row][size_t(column)];
    if (l.isNull())
        l = BoundLiteral(bound(row, column));
    return l;
}

QString Rows::keyText(size_t row, const std::vector<int> &positions) const
{
    // A null becomes a fixed marker, dates take their literal form, and other values are
    // right-trimmed and upper-cased; "ab  " and 5 give "AB", separator, "5", separator.
    QString k;
    for (int i : positions) {
        const QVariant &v = m_rows[row][size_t(i)];
        if (v.isNull())
            k += QStringLiteral("\x01NULL");
        else if (v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate)
            k += dateLiteral(v.toDateTime());
        else
            k += platform::RTrim(ValueText(v)).toUpper();
        k += keySeparator();
    }
    return k;
}

void Rows::checkFinite() const
{
    // The first non-finite float found raises adErrDataOverflow, naming its column and value;
    // later cells are not checked.
    for (const auto &row : m_rows)
        for (size_t c = 0; c < row.size(); ++c) {
            const QVariant &v = row[c];
            if (isFloat(v) && !std::isfinite(v.toDouble()))
                throw platform::VbError(
                    ado::adErrDataOverflow,
                    QStringLiteral("El campo %1 tiene un valor fuera del rango de un número "
                                   "(%2): el cambio no se repite en las otras bases de datos. "
                                   "Corrija ese valor y grabe de nuevo.")
                        .arg(m_names.value(int(c)), ValueText(v)),
                    ReplicationRoutineLabel());
        }
}

// ---- The statements ----

RowSync::RowSync(SyncTable table, Rows source)
    : m_table(std::move(table)), m_source(std::move(source))
{
}

BoundStatement SyncTable::remove() const
{
    // The delete reuses the change's own condition and its bound values unchanged.
    return {QStringLiteral("DELETE FROM ") + name + where.text, where.values,
            BoundStatement::Delete};
}

std::optional<std::vector<int>> RowSync::sourceKey(const std::vector<ColumnaDestino> &target) const
{
    std::vector<int> positions;
    // Keys are read up to the first empty entry; each must exist in the source and, ignoring case
    // and brackets, among the target's columns, or there is no key at all.
    for (const QString &c : m_table.keys) {
        if (c.isEmpty())
            break;
        const int p = m_source.position(c);
        const QString name = withoutBrackets(c);
        const bool onTarget =
            std::any_of(target.begin(), target.end(), [&](const ColumnaDestino &d) {
                return d.nombre.compare(name, Qt::CaseInsensitive) == 0;
            });
        if (p < 0 || !onTarget)
            return std::nullopt;
        positions.push_back(p);
    }
    if (positions.empty())
        return std::nullopt;
    return positions;
}

// The target's insertable columns that the company's table also has (a column the company
// lacks keeps the target's default). Targets of one schema have the same columns: the lists
// of the last target serve the next.
const RowSync::InsertLists &RowSync::insertLists(const std::vector<ColumnaDestino> &target,
                                                 size_t row) const
{
    // The cached lists serve only the same row and a target column list of equal length whose
    // entries match in insertability, name and SQL name.
    const auto sameColumn = [](const ColumnaDestino &a, const ColumnaDestino &b) {
        return a.insertable == b.insertable && a.nombre == b.nombre && a.nombreSql == b.nombreSql;
    };
    if (m_lists && m_lists->row == row
        && std::equal(target.begin(), target.end(), m_lists->columns.begin(),
                      m_lists->columns.end(), sameColumn))
        return m_lists->lists;
    QStringList names;
    InsertLists lists;
    for (const ColumnaDestino &c : target) {
        // A column that is not insertable, or that the source lacks, is left out, so the target
        // keeps its default there.
        const int p = c.insertable ? m_source.position(c.nombre) : -1;
        if (p < 0)
            continue;
        names << c.nombreSql;
        lists.values << m_source.bound(row, p);
    }
    lists.names = names.join(u',');
    // The marks are ",?" repeated once per name with the first comma dropped: three names give
    // "?,?,?".
    lists.marks = names.isEmpty() ? QString() : QStringLiteral(",?").repeated(names.size()).mid(1);
    // The cache is replaced, so the returned reference holds only until a call for another row or
    // another target.
    m_lists = ListsOfRow{target, row, std::move(lists)};
    return m_lists->lists;
}

BoundStatement RowSync::rowCondition(const Rows &rows, size_t row,
                                     const std::vector<int> &positions) const
{
    BoundStatement w;
    for (size_t i = 0; i < positions.size(); ++i) {
        // The first key part opens with " WHERE " and the rest with " AND "; the key names are
        // taken by index, so the positions must follow the order of m_table.keys.
        w.text += w.text.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ");
        const QVariant value = rows.bound(row, positions[i]);
        // A null key part is written as IS NULL and binds nothing, since "= ?" never matches NULL:
        // keys A and B holding 1 and NULL give " WHERE A = ? AND B IS NULL" with the values [1].
        if (value.isNull()) {
            w.text += m_table.keys[i] + QStringLiteral(" IS NULL");
            continue;
        }
        w.text += m_table.keys[i] + QStringLiteral(" = ?");
        w.values << value;
    }
    return w;
}

std::optional<BoundStatement> RowSync::insertIfMissing(const std::vector<ColumnaDestino> &target,
                                                       size_t row,
                                                       const std::vector<int> &key) const
{
    const InsertLists &l = insertLists(target, row);
    if (l.names.isEmpty())
        return std::nullopt;
    const BoundStatement where = rowCondition(m_source, row, key);
    // The insert's values come first and the key values after them, matching the order of the
    // marks in the text.
    return BoundStatement{QStringLiteral("INSERT INTO ") + m_table.name + QLatin1Char('(')
                              + l.names + QStringLiteral(") SELECT ") + l.marks
                              + QStringLiteral(" WHERE NOT EXISTS (SELECT 1 FROM ") + m_table.name
                              + where.text + QLatin1Char(')'),
                          l.values + where.values, BoundStatement::Insert};
}

BoundStatement RowSync::insert(const std::vector<ColumnaDestino> &target, size_t row) const
{
    const InsertLists &l = insertLists(target, row);
    return {QStringLiteral("INSERT INTO ") + m_table.name + QLatin1Char('(') + l.names
                + QStringLiteral(")  VALUES (") + l.marks + QLatin1Char(')'),
            l.values, BoundStatement::Insert};
}

std::optional<KeyedRows> RowSync::byKey(Rows target) const
{
    KeyedRows k;
    for (const QString &c : m_table.keys) {
        if (c.isEmpty())
            break;
        const int p = target.position(c);
        if (p < 0)
            return std::nullopt;
        k.key.push_back(p);
    }
    // Rows whose key texts are equal share one entry, which keeps the last such row.
    for (size_t i = 0; i < target.size(); ++i)
        k.byKey.insert(target.keyText(i, k.key), int(i));
    k.rows = std::move(target);
    return k;
}

std::optional<size_t> RowSync::find(const KeyedRows &target, size_t row,
                                    const std::vector<int> &key) const
{
    // The source row's key text is formed from source positions; the target's positions follow the
    // same key order, so the two texts compare.
    const auto it = target.byKey.constFind(m_source.keyText(row, key));
    if (it == target.byKey.constEnd())
        return std::nullopt;
    return size_t(*it);
}

std::optional<BoundStatement> RowSync::update(size_t row, const KeyedRows &target,
                                              size_t targetRow) const
{
    // The target row is named by its own key values, as read from the target.
    return updateOf(row, target.rows, targetRow, rowCondition(target.rows, targetRow, target.key));
}

std::optional<BoundStatement> RowSync::updateFirst(const Rows &target) const
{
    // Row 0 is used on both sides, so both must hold at least one row; the change's condition
    // names the rows.
    return updateOf(0, target, 0, m_table.where);
}

std::optional<BoundStatement> RowSync::updateOf(size_t row, const Rows &target, size_t targetRow,
                                                const BoundStatement &where) const
{
    // These columns are never updated; the names are matched in any case.
    static const QStringList excluded = {QStringLiteral("ID"), QStringLiteral("IMAGE"),
                                         QStringLiteral("OBSERVACIONES"),
                                         QStringLiteral("DescripcionAdicional")};
    QStringList changes;
    BoundStatement s;
    // Target columns that the source lacks are passed over.
    for (int i = 0; i < target.names().size(); ++i) {
        const QString &name = target.names().at(i);
        if (excluded.contains(name, Qt::CaseInsensitive))
            continue;
        const int p = m_source.position(name);
        if (p < 0)
            continue;
        // Compared as written, so a change of letter case alone is repeated too.
        if (m_source.literal(row, p) == target.literal(targetRow, i))
            continue;
        changes << NombreSql(name) + QStringLiteral("=?");
        s.values << m_source.bound(row, p);
    }
    // When no value differs, no statement is made, so nothing is sent to that target.
    if (changes.isEmpty())
        return std::nullopt;
    s.text = QStringLiteral("UPDATE ") + m_table.name + QStringLiteral(" SET ")
        + changes.join(QStringLiteral(", ")) + where.text;
    // The condition's values follow the SET values, in the order of the marks.
    s.values += where.values;
    return s;
}

} // namespace replication
