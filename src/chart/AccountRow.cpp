#include "AccountRow.h"

#include "ado/Ado.h"
#include "platform/VbError.h"

namespace chart {

namespace {

[[noreturn]] void raise(long number)
{
    platform::VbError::raise(number, QStringLiteral("ADODB"));
}

// Two column names equal in any case. The names are plain letters: those are folded by
// hand, and only a name with another character pays for the full comparison.
bool sameName(const QString &a, const QString &b)
{
    if (a.size() != b.size())
        return false;
    const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
    for (qsizetype i = 0; i < a.size(); ++i) {
        const char16_t x = a.at(i).unicode();
        const char16_t y = b.at(i).unicode();
        if (x == y)
            continue;
        if (x >= 128 || y >= 128)
            return a.compare(b, Qt::CaseInsensitive) == 0;
        if (lower(x) != lower(y))
            return false;
    }
    return true;
}

} // namespace

AccountRow AccountRow::read(ado::Recordset &rs)
{
    AccountRow row;
    if (rs.State() != ado::adStateOpen)
        return row;
    row.m_found = !rs.EOF_() && !rs.BOF();
    row.m_columns.reserve(size_t(rs.fieldCount()));
    for (int i = 0; i < rs.fieldCount(); ++i) {
        ado::Field &f = rs.Fields(i);
        row.m_columns.push_back({f.Name(), f.Type(), f.DefinedSize(),
                                 row.m_found ? f.Value() : QVariant(), f.Precision(),
                                 f.NumericScale()});
    }
    if (row.m_found)
        if (const StoredColumn *c = row.column(QStringLiteral("CODIGO")))
            row.m_code = c->value.isNull() ? QString() : c->value.toString().trimmed();
    return row;
}

QString AccountRow::storedCode() const
{
    const StoredColumn *c = column(QStringLiteral("CODIGO"));
    return c && !c->value.isNull() ? c->value.toString() : QString();
}

AccountRow AccountRow::withoutValues() const
{
    AccountRow row;
    row.m_columns = m_columns;
    for (StoredColumn &c : row.m_columns)
        c.value = QVariant();
    return row;
}

const StoredColumn *AccountRow::column(const QString &name) const
{
    // A load asks for some forty columns by name among some thirty to sixty: names of
    // another length are passed over, and the rest compared by sameName().
    for (const StoredColumn &c : m_columns)
        if (sameName(c.name, name))
            return &c;
    return nullptr;
}

QVariant AccountRow::value(const QString &name) const
{
    const StoredColumn *c = column(name);
    if (!c)
        raise(ado::adErrItemNotFound);
    if (!m_found)
        raise(ado::adErrNoCurrentRecord);
    return c->value;
}

QString shownText(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return QString();
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return v.toString();
}

} // namespace chart
