#pragma once

// The suite's code tables as one list of rows: which column describes a table, which holds
// its key, what the F5 browse returns besides the key, and any change of table. Both the
// look-up control and the query resolver read it; a new table is one row.

#include <QString>

#include <span>

namespace lookup {

// Who reads a row: the look-up control's type-ahead list, the F5 browse, or both.
enum class CatalogueReader : unsigned char { LookupControl = 1, QueryResolver = 2, Both = 3 };

// What the look-up control does besides setting columns.
enum class CatalogueEffect : unsigned char { None, DatePicker, Articles };

// A key column: a fixed name, or "ID" and the caller's own spelling of the table name from
// `stemFrom` on, with a final S of either case dropped unless `keepFinalS`.
struct CatalogueKey {
    const char *fixed = nullptr;
    int stemFrom = 0;
    bool keepFinalS = false;
    constexpr CatalogueKey(const char *name) : fixed(name) {}
    constexpr CatalogueKey(int from, bool keepS) : stemFrom(from), keepFinalS(keepS) {}
};
constexpr CatalogueKey stem(int from)
{
    return CatalogueKey(from, false);
}
constexpr CatalogueKey stemKeepingS(int from)
{
    return CatalogueKey(from, true);
}

struct CatalogueRow {
    const char *name;                  // the whole name, or the part found at `at`
    int at = -1;                       // -1: the whole name; else where the part begins
    const char *description = nullptr; // nullptr: the row leaves the columns as they were
    CatalogueKey key = CatalogueKey(nullptr);
    const char *extra = ""; // the further column the browse returns
    CatalogueReader readers = CatalogueReader::Both;
    const char *renameTo = nullptr;    // the caller's table name becomes this
    const char *searchTable = nullptr; // the look-up control searches this table
    int cut = 0; // characters cut from the caller's name, which is then the table searched
    CatalogueEffect effect = CatalogueEffect::None;

    // Builders, so that each table reads as one line.
    constexpr CatalogueRow withExtra(const char *column) const
    {
        return set(&CatalogueRow::extra, column);
    }
    constexpr CatalogueRow onlyFor(CatalogueReader reader) const
    {
        return set(&CatalogueRow::readers, reader);
    }
    constexpr CatalogueRow renaming(const char *t) const
    {
        return set(&CatalogueRow::renameTo, t);
    }
    constexpr CatalogueRow searching(const char *t) const
    {
        return set(&CatalogueRow::searchTable, t);
    }
    constexpr CatalogueRow cutting(int n) const { return set(&CatalogueRow::cut, n); }
    constexpr CatalogueRow with(CatalogueEffect e) const { return set(&CatalogueRow::effect, e); }

private:
    template <class T>
    constexpr CatalogueRow set(T CatalogueRow::*field, T value) const
    {
        CatalogueRow r = *this;
        r.*field = value;
        return r;
    }
};

// A row for one table, matched on its whole name.
constexpr CatalogueRow table(const char *name, const char *description = nullptr,
                             CatalogueKey key = CatalogueKey(nullptr))
{
    return CatalogueRow{name, -1, description, key};
}
// A row for every name holding `part` at position `at`.
constexpr CatalogueRow namesWith(const char *part, int at, const char *description = nullptr,
                                 CatalogueKey key = CatalogueKey(nullptr))
{
    return CatalogueRow{part, at, description, key};
}

// The rows in the order they are tried.
std::span<const CatalogueRow> catalogueRows();

// The first row for `reader` that matches `name` as given (untrimmed; case ignored), or none.
const CatalogueRow *findCatalogueRow(const QString &name, CatalogueReader reader);

// The key column a row gives for the table name the caller spelled.
QString keyColumn(const CatalogueRow &row, const QString &name);

} // namespace lookup
