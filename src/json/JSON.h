#pragma once

// The JSON reader: JSON text into dictionaries (members in the order read, keys compared
// exactly) and lists (numbered from 1). It is lenient: comments and parentheses are passed
// over, keys may be bare or single-quoted, and faults are written to an error text instead
// of stopping the read.

#include "platform/Amounts.h"

#include <QString>

#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include <QHash>

namespace json {

// An exact decimal number. The reader's numbers keep VB's Decimal range: a 96-bit magnitude
// with 0 to 28 decimal places (see decimalFromText).
using Decimal = platform::Decimal;

// A number as the reader takes it: optional sign, digits, optional point with digits,
// optional exponent, "." as the decimal separator. Places beyond 28 (or beyond 29 digits)
// are rounded away, halves to even; empty when it does not convert or is beyond the range.
std::optional<Decimal> decimalFromText(QStringView text);

class Dictionary;
class List;

// The memory of one read: containers and their member arrays are carved from large blocks and
// released together when the last container of the read goes, instead of one by one.
class Arena {
public:
    Arena() = default;
    Arena(const Arena &) = delete;
    Arena &operator=(const Arena &) = delete;
    void *allocate(size_t bytes, size_t align);

private:
    std::vector<std::unique_ptr<char[]>> m_blocks;
    char *m_next = nullptr;
    size_t m_left = 0;
};

// Allocates from an arena when it has one (each copy keeps the arena alive), else from the
// heap.
template <class T>
struct ArenaAllocator {
    using value_type = T;
    std::shared_ptr<Arena> arena;

    ArenaAllocator() = default;
    explicit ArenaAllocator(std::shared_ptr<Arena> a) : arena(std::move(a)) {}
    template <class U>
    ArenaAllocator(const ArenaAllocator<U> &other) : arena(other.arena)
    {
    }
    T *allocate(size_t n)
    {
        if (arena)
            return static_cast<T *>(arena->allocate(n * sizeof(T), alignof(T)));
        return std::allocator<T>().allocate(n);
    }
    void deallocate(T *p, size_t n)
    {
        if (!arena)
            std::allocator<T>().deallocate(p, n);
    }
    template <class U>
    friend bool operator==(const ArenaAllocator &a, const ArenaAllocator<U> &b)
    {
        return a.arena == b.arena;
    }
};

struct Null {
    friend bool operator==(Null, Null) { return true; }
};

// A value read from JSON: empty, null, Boolean, text, number, dictionary or list. Dictionaries
// and lists are shared objects: copies of a value refer to the same container.
class Value {
public:
    enum class Kind { Empty, Null, Boolean, Text, Number, Dictionary, List };

    Value() = default;
    Value(Null) : m_v(Null{}) {}
    Value(bool b) : m_v(b) {}
    Value(QString text) : m_v(std::move(text)) {}
    Value(const char *) = delete;
    Value(Decimal d) : m_v(d) {}
    Value(std::shared_ptr<Dictionary> d) : m_v(std::move(d)) {}
    Value(std::shared_ptr<List> l) : m_v(std::move(l)) {}

    Kind kind() const { return Kind(m_v.index()); }
    bool isEmpty() const { return kind() == Kind::Empty; }
    bool isNull() const { return kind() == Kind::Null; }
    bool isObject() const { return kind() == Kind::Dictionary || kind() == Kind::List; }

    bool toBool() const { return std::get<bool>(m_v); }
    const QString &toText() const { return std::get<QString>(m_v); }
    const Decimal &toDecimal() const { return std::get<Decimal>(m_v); }
    const std::shared_ptr<Dictionary> &dictionary() const
    {
        return std::get<std::shared_ptr<Dictionary>>(m_v);
    }
    const std::shared_ptr<List> &list() const { return std::get<std::shared_ptr<List>>(m_v); }

private:
    std::variant<std::monostate, Null, bool, QString, Decimal, std::shared_ptr<Dictionary>,
                 std::shared_ptr<List>>
        m_v;
};

class Dictionary {
public:
    explicit Dictionary(ArenaAllocator<char> alloc = {}) : m_members(alloc) {}
    int Count() const { return int(m_members.size()); }
    bool Exists(const QString &key) const { return indexOf(key) >= 0; }
    // False, and nothing added, when the key is already there.
    bool Add(const QString &key, Value value);
    // The member's value; a missing key is added with the empty value, as the scripting
    // dictionary does on a look-up.
    Value &Item(const QString &key);
    // The value of a key, or nullptr, without adding it.
    const Value *find(const QString &key) const;
    void reserve(int members) { m_members.reserve(size_t(members)); }
    // Members in the order they were added, from 0.
    const QString &key(int i) const { return m_members[size_t(i)].first; }
    const Value &value(int i) const { return m_members[size_t(i)].second; }

private:
    int indexOf(const QString &key) const;

    std::vector<std::pair<QString, Value>, ArenaAllocator<std::pair<QString, Value>>> m_members;
    // Built once the dictionary is large enough for a linear search to cost more.
    mutable QHash<QString, int> m_index;
};

class List {
public:
    explicit List(ArenaAllocator<char> alloc = {}) : m_items(alloc) {}
    int Count() const { return int(m_items.size()); }
    // Items numbered from 1.
    const Value &Item(int i) const { return m_items[size_t(i - 1)]; }
    void Add(Value value) { m_items.push_back(std::move(value)); }
    void reserve(int items) { m_items.reserve(size_t(items)); }

private:
    std::vector<Value, ArenaAllocator<Value>> m_items;
};

// Reads `text`: the dictionary or list of its top-level value, or the empty value (no object)
// when the text starts with neither "{" nor "[". Never raises; faults go to the error text.
Value ParseJsonText(const QString &text);
// The faults of the last read, each line ending in CR LF; empty when it found none.
QString ParserErrorText();

// How deep objects and arrays may nest before the read stops with a message, so that no text
// can exhaust the stack.
inline constexpr int kMaxNesting = 1000;

} // namespace json
