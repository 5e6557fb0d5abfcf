#pragma once

// Everything the embedded engine keeps between runs by a statement's text (or a table's
// name): translations, shapes, prepared statements, result columns, the schema as the
// translation reads it. All of it is made under one version number, which a schema change
// or a session option bumps; what was made under an older version is never used again.
// Not for use outside src/ado.

#include "ado/AdoInternal.h"
#include "ado/LiteralLifting.h"
#include "ado/SqliteTranslator.h"

#include <QHash>

#include <limits>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

struct sqlite3_stmt;

namespace ado::detail {

// A statement's first word in capitals, held without an allocation: every statement run is
// sorted by it, several times. A word of other letters, or longer than any word acted on,
// is left empty.
struct Word {
    char text[12] = {};
    // Compared in line: most words differ at their first letter.
    bool operator==(const char *w) const
    {
        for (size_t i = 0; i < sizeof(text); ++i) {
            if (text[i] != w[i])
                return false;
            if (w[i] == '\0')
                return true;
        }
        return false;
    }
    bool operator!=(const char *w) const { return !(*this == w); }
};

Word firstWord(const QString &sql);

// One map of the cache. Full, it starts again empty: the texts a program runs again and
// again come back at once.
template <class Key, class Value, qsizetype Capacity = 1024>
class KeptByText {
public:
    const Value *find(const Key &key) const
    {
        // The same text asked again, as a look-up run in a loop asks it: found without
        // hashing it.
        if (m_last && sameText(key, m_lastKey))
            return m_last;
        const auto it = m_entries.constFind(key);
        if (it == m_entries.constEnd())
            return nullptr;
        if constexpr (kRemembersLast) {
            m_lastKey = key;
            m_last = &*it;
        }
        return &*it;
    }
    const Value &insert(const Key &key, Value value)
    {
        m_last = nullptr;
        m_lastKey = Key();
        if (m_entries.size() >= Capacity)
            m_entries.clear();
        return *m_entries.insert(key, std::move(value));
    }

private:
    // Texts are known for the same by their allocation, which Qt lets one see for QString.
    static constexpr bool kRemembersLast = std::is_same_v<Key, QString>;

    // One text held in one allocation, which neither can change while both share it: a
    // text over raw data (its characters someone else's) is never taken for the same.
    static bool sameText(const Key &a, const Key &b)
    {
        if constexpr (kRemembersLast)
            return a.data_ptr().isMutable() && b.data_ptr().isMutable()
                && a.constData() == b.constData() && a.size() == b.size();
        else
            return false;
    }

    QHash<Key, Value> m_entries;
    mutable Key m_lastKey;
    mutable const Value *m_last = nullptr;
};

// No bound: the entries are the schema's own columns, as many as it has.
constexpr qsizetype kUnbounded = std::numeric_limits<qsizetype>::max();

// Prepared statements kept by their SQLite text, so that a statement run again is not
// prepared again. A statement in use is out of the cache; a second user of the same text
// meanwhile prepares its own. A statement is `checked` when it was prepared as a caller's,
// the engine's own objects refused (SqliteConnection::Refusing): a caller takes only such.
class PreparedStatements {
public:
    PreparedStatements() = default;
    PreparedStatements(const PreparedStatements &) = delete;
    PreparedStatements &operator=(const PreparedStatements &) = delete;
    ~PreparedStatements();
    sqlite3_stmt *take(const QByteArray &sql, bool checked = false)
    {
        const auto found = m_idle.find(sql);
        if (found == m_idle.end() || (checked && !found->checked))
            return nullptr;
        sqlite3_stmt *st = found->st;
        m_idle.erase(found);
        return st;
    }
    void giveBack(const QByteArray &sql, sqlite3_stmt *st, bool checked);

private:
    struct Idle {
        sqlite3_stmt *st = nullptr;
        bool checked = false;
    };
    static constexpr int kSize = 256;
    QHash<QByteArray, Idle> m_idle;
};

// The place of one statement of a text's shape (LiteralLifting.h): its prepared statement
// waits here between runs with its result columns, so that a run of the shape finds them
// without looking its text up in the caches.
struct StatementSlot {
    StatementSlot() = default;
    StatementSlot(const StatementSlot &) = delete;
    StatementSlot &operator=(const StatementSlot &) = delete;
    ~StatementSlot();
    QByteArray text;                    // what the statement is prepared from; empty until then
    sqlite3_stmt *idle = nullptr;       // null while a run holds it
    ColumnsPtr columns;                 // null until described
    std::optional<QByteArray> searched; // the text as a SELECT with rows runs it
    std::optional<Word> word;           // the statement's first word
};
using SlotPtr = std::shared_ptr<StatementSlot>;

// The parameterised statements of a text's shape, each with its slot.
struct Shape {
    std::vector<ParameterizedStatement> statements;
    std::vector<SlotPtr> places; // one for each statement
};
using ShapePtr = std::shared_ptr<const Shape>;

// A statement run with bound values: where its `?` marks stand, and the shape of each form
// its values took (their kinds, the classes of the texts, the text of those written in).
struct BoundText {
    struct Form {
        QString key;
        ShapePtr shape; // null: run with the values written into the text
    };
    static constexpr size_t kForms = 32;
    ParameterMarks marks;
    std::vector<Form> forms;
    // For each bound text, the last value and its class: a look-up run again with the
    // same value does not class it again.
    std::vector<std::pair<QString, LiteralClass>> lastClasses;
};
using BoundTextPtr = std::shared_ptr<BoundText>;

// A table as the translation (an INSERT without a column list, TRUNCATE) and the identity
// follow-up need it.
struct TableInfo {
    QStringList columns;           // in their order
    QString identity;              // the identity column, if any
    bool counted = false;          // the identity is the row id, counted in sqlite_sequence
    qint64 seed = 1, step = 1;     // IDENTITY(seed, increment): the n-th row's value
    QList<QStringList> uniqueKeys; // see UniqueKeysLookup
};

class SqliteStatementCache {
public:
    // Every map the engine keeps. A map added here follows the version with nothing more:
    // a bump lets all of them go at once.
    struct Entries {
        PreparedStatements statements;
        // By the text's shape; null for a shape that runs as translated whole.
        KeptByText<QString, ShapePtr> shapes;
        // By the text of a statement with bound values.
        KeptByText<QString, BoundTextPtr> boundTexts;
        KeptByText<QString, Translation, 512> translations;
        // A SELECT with the row id as its first column; empty where it has none.
        KeptByText<QString, QString> keyedForms;
        // A SELECT read through a substring index; empty where it reads none.
        KeptByText<QByteArray, QByteArray> searchedForms;
        // By a kept statement's SQLite text.
        KeptByText<QByteArray, ColumnsPtr> statementColumns;
        // By table, column and declared type.
        KeptByText<QByteArray, Column, kUnbounded> resultColumns;
        // By "TABLE.COLUMN", in capitals.
        KeptByText<QString, ColumnType, kUnbounded> columnTypes;
        // By the table's name in capitals.
        KeptByText<QString, TableInfo> tables;
    };

    SqliteStatementCache() { m_entries.emplace(); }

    Entries &entries() { return *m_entries; }
    quint64 version() const { return m_version; }
    // The schema or a session option changed (or the connection closes): what was kept was
    // made for what is gone. Kept prepared statements are finalized here.
    void bump();
    // A statement taken from `entries().statements`, or prepared to be kept, under
    // `madeUnder`: kept again only if nothing changed meanwhile.
    void giveBack(const QByteArray &sql, sqlite3_stmt *st, quint64 madeUnder,
                  bool checked = false);

private:
    quint64 m_version = 0;
    std::optional<Entries> m_entries;
};

} // namespace ado::detail
