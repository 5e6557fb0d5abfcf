#pragma once

// An account master row as it was read: every column with its type, defined size and
// value, kept apart from the recordset that read it. A code that is not in the table still
// names the columns, so a new account knows the custom fields and the widths its values are
// written to.

#include <QString>
#include <QVariant>

#include <vector>

namespace ado {
class Recordset;
}

namespace chart {

struct StoredColumn {
    QString name;      // as the table spells it
    int type = 0;      // ADO type code
    long size = 0;     // defined size
    QVariant value;    // Null when the row holds none, or when there is no row
    int precision = 0; // a number's digits and decimals, as its column is declared
    int scale = 0;
};

class AccountRow {
public:
    // The current row of `rs`, or its columns alone when it has no current row.
    static AccountRow read(ado::Recordset &rs);

    bool found() const { return m_found; }
    // The stored code trimmed; empty when there is no row.
    const QString &code() const { return m_code; }
    // The stored code as it stands (a code kept with leading blanks keeps them).
    QString storedCode() const;
    const std::vector<StoredColumn> &columns() const { return m_columns; }
    // The column of that name (any case); null when the table has none.
    const StoredColumn *column(const QString &name) const;
    bool hasColumn(const QString &name) const { return column(name) != nullptr; }
    // A column's value, as a recordset's field gives it: without a row the data layer's
    // error 3021, for a column the table lacks its error 3265.
    QVariant value(const QString &name) const;
    // The same columns with no row.
    AccountRow withoutValues() const;

private:
    bool m_found = false;
    QString m_code;
    std::vector<StoredColumn> m_columns;
};

// A value as a list or a box shows it: Null as the empty text, a bit as True or False.
QString shownText(const QVariant &v);

} // namespace chart
