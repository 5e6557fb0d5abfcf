#pragma once

// What makes a target's copy of a change's rows equal to the company's: the rows come in
// read, the statements go out with `?` marks and the values they take, for the target's
// runner to bind. Nothing here reaches a database.
//
// For each source row of a table with a key, the target first gets an insert that only
// writes when the key is missing there (one statement for a new row); a row that was there
// gets an update of the columns whose values differ, found on the target by its full key.
// A table whose key columns are not all on both sides is matched by the change's own
// condition: a target without the rows takes every source row, one with them is updated
// from the first. A delete takes the rows the change names.

#include "Destinos.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <optional>
#include <vector>

namespace ado {
class Recordset;
}

namespace replication {

// A statement with `?` marks and the values they take, in order.
struct BoundStatement {
    // What the statement does, which tells how a refusal of it is told.
    enum Kind { Insert, Update, Delete };

    QString text;
    QVariantList values;
    Kind kind = Update;

    // The statement with its values written in, for the error log only: never run.
    QString withValues() const;
};

// A value's text as the data layer writes it (one it cannot write, as Qt does).
QString ValueText(const QVariant &value);

// A column value as a statement binds it, by the column's data-type number. Text keeps
// every character and its letter case, so a text reading "Null" stays that text; only a
// real Null is Null. A floating-point value stays the double it is; a number or a date held
// as text binds as that number (exactly) or that date; a Boolean column takes 1 or 0.
QVariant BoundValue(const QVariant &value, int type);

// A bound value written as a literal. Two values are compared in this form, as written, so a
// change of letter case alone counts as a change.
QString BoundLiteral(const QVariant &bound);

// Rows read into memory: the columns' names and data-type numbers, and the values.
class Rows {
public:
    void addColumn(const QString &name, int type);
    void addRow(std::vector<QVariant> values);
    // Every row of an open recordset, from where it stands.
    static Rows read(ado::Recordset &rs);

    const QStringList &names() const { return m_names; }
    size_t size() const { return m_rows.size(); }
    bool empty() const { return m_rows.empty(); }
    // The position of a column (any case, brackets ignored); -1 when missing.
    int position(const QString &name) const;
    QVariant value(size_t row, int column) const { return m_rows[row][size_t(column)]; }
    QVariant bound(size_t row, int column) const;
    // A value as it is compared, formed once however many targets use it.
    const QString &literal(size_t row, int column) const;
    // How a row's key is told apart: as the server compares text (any case, trailing blanks
    // not counted).
    QString keyText(size_t row, const std::vector<int> &positions) const;
    // Raises when a floating-point value is one no float column holds (an infinity or a NaN
    // an older build let in): no target could take it as the number it is.
    void checkFinite() const;

private:
    QStringList m_names;
    std::vector<int> m_types;
    QHash<QString, int> m_index; // upper-case name -> position
    std::vector<std::vector<QVariant>> m_rows;
    mutable std::vector<std::vector<QString>> m_literals;
};

// The table of a change as its statements name it.
struct SyncTable {
    QString name;                // as it enters a statement
    std::array<QString, 8> keys; // its key columns in order, empty after the last
    BoundStatement where;        // " WHERE ..." naming the change's rows, its values bound

    // The delete of the change's rows.
    BoundStatement remove() const;
};

// The target's rows of a change, found by their key.
struct KeyedRows {
    Rows rows;
    std::vector<int> key; // where the key columns stand among the target's columns
    QHash<QString, int> byKey;
};

// The statements of one change, built from the company's rows of it. Targets of one
// schema share the insert's lists.
class RowSync {
public:
    RowSync(SyncTable table, Rows source);

    const Rows &source() const { return m_source; }

    // Where the table's key columns stand among the source columns; nothing when the table
    // has no key, or a key column is missing in the source or among the target's columns.
    std::optional<std::vector<int>> sourceKey(const std::vector<ColumnaDestino> &target) const;

    // The insert of a source row that writes only when the target lacks its key; nothing
    // when the target has no column to take.
    std::optional<BoundStatement> insertIfMissing(const std::vector<ColumnaDestino> &target,
                                                  size_t row, const std::vector<int> &key) const;
    // The plain insert of a source row, for a target without the change's rows.
    BoundStatement insert(const std::vector<ColumnaDestino> &target, size_t row) const;

    // The target's rows indexed by key; nothing when they lack a key column.
    std::optional<KeyedRows> byKey(Rows target) const;
    // The target row holding a source row's key.
    std::optional<size_t> find(const KeyedRows &target, size_t row,
                               const std::vector<int> &key) const;

    // The update of the columns whose values differ between a source row and the target
    // row that has its key, naming that row by its full key; nothing when none differs.
    std::optional<BoundStatement> update(size_t row, const KeyedRows &target,
                                         size_t targetRow) const;
    // The same between the first rows of each side, naming the change's rows.
    std::optional<BoundStatement> updateFirst(const Rows &target) const;

private:
    struct InsertLists {
        QString names;
        QString marks; // one "?" for each name
        QVariantList values;
    };
    const InsertLists &insertLists(const std::vector<ColumnaDestino> &target, size_t row) const;
    BoundStatement rowCondition(const Rows &rows, size_t row,
                                const std::vector<int> &positions) const;
    std::optional<BoundStatement> updateOf(size_t row, const Rows &target, size_t targetRow,
                                           const BoundStatement &where) const;

    SyncTable m_table;
    Rows m_source;
    struct ListsOfRow {
        std::vector<ColumnaDestino> columns;
        size_t row;
        InsertLists lists;
    };
    mutable std::optional<ListsOfRow> m_lists;
};

} // namespace replication
