#pragma once

// The account master's row as the main window writes it: one row per column a save writes,
// in the order it writes them, each with its name, how its value is bound, where the panel
// gives it and the control that shows it (the load's decoding is AccountLoad.h). Adding a
// column the window saves is a row here and a small function.

#include <QString>
#include <QVariant>

#include <optional>
#include <vector>

namespace chart {
struct StoredColumn;
}

namespace accounts {

struct AccountPanel;

// How a column's value is bound.
enum class ColumnRule {
    // By the column's type and width: a blank text is NULL, a text narrower than 30 is
    // right-aligned to the width, a wider one trimmed; numbers and amounts exact; a flag 1
    // or 0; a date as typed, or NULL when it is none.
    ByColumn,
    Text,       // the text as it comes (an empty text stays an empty text)
    TextOrNull, // a text; "NULL" in any case writes NULL
    Number,     // a whole number
    Custom,     // a custom "P_" column: the text as typed, whatever the column's type
};

// What a save knows when it takes the columns' values from the panel.
struct SaveInput {
    const AccountPanel &panel;
    const QString &viewType; // decided before the columns (it sets the VAT books)
};

struct AccountColumn {
    const char *name; // as the save writes it
    ColumnRule rule;
    // The value the panel gives the column; nothing when the save leaves it as it is.
    std::optional<QVariant> (*fromPanel)(const SaveInput &in);
    // The control that shows it ("" for a column the window never shows).
    const char *shownIn;
    // The text box it comes from (-1: none), which a conversion error names.
    int box;
};

// The columns a save writes, in order; custom "P_" columns follow them.
const std::vector<AccountColumn> &AccountColumns();

// The value bound for a column by its rule (`column` describes it; it may be null for the
// rules that need no type).
QVariant BoundValue(ColumnRule rule, const QVariant &value, const chart::StoredColumn *column);

} // namespace accounts
