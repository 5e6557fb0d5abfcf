#include "JSON.h"

#include "cStringBuilder.h"

#include "platform/VbError.h"

#include <QVarLengthArray>

namespace json {

// ---- Decimal ----

namespace {

using u128 = unsigned __int128;
constexpr u128 kMax96 = (u128(1) << 96) - 1;
constexpr int kMaxScale = 28;
constexpr int kMaxDigits = 29;

} // namespace

std::optional<Decimal> decimalFromText(QStringView text)
{
    const std::optional<platform::DecimalText> t = platform::DecimalText::read(text, false);
    if (!t)
        return std::nullopt;
    if (t->digits == 0)
        return Decimal{};
    // Too many places, or more digits than the type holds: round the tail away.
    const long long len = t->significant;
    long long exp10 = (long long)t->exponent - t->decimals;
    long long drop = std::max<long long>(-kMaxScale - exp10, 0);
    if (len - drop > kMaxDigits) {
        const long long more = len - kMaxDigits;
        if (exp10 + more > 0)
            return std::nullopt; // more whole digits than the type holds
        drop = more;
    }
    // `digits` holds the last digits beyond 38 folded into one, fewer than are dropped here.
    const long long held = std::max<long long>(len - Decimal::kMaxDigits, 0);
    const int places = int(std::min<long long>(drop - held, Decimal::kMaxDigits + 1));
    __int128 m = platform::rounded({t->digits, places}, 0, platform::Rounding::HalfToEven).m;
    exp10 += drop;
    while (u128(m) > kMax96) {
        if (exp10 >= 0)
            return std::nullopt;
        m = platform::roundedQuotient(m, 10, platform::Rounding::HalfToEven);
        ++exp10;
    }
    for (; exp10 > 0; --exp10) {
        if (u128(m) > kMax96 / 10)
            return std::nullopt;
        m *= 10;
    }
    return Decimal{t->negative ? -m : m, int(-exp10)};
}

// ---- Arena ----

void *Arena::allocate(size_t bytes, size_t align)
{
    constexpr size_t kBlock = 256 * 1024;
    size_t pad = size_t(-reinterpret_cast<uintptr_t>(m_next)) & (align - 1);
    if (pad + bytes > m_left) {
        const size_t size = std::max(kBlock, bytes + align);
        m_blocks.push_back(std::unique_ptr<char[]>(new char[size]));
        m_next = m_blocks.back().get();
        m_left = size;
        pad = size_t(-reinterpret_cast<uintptr_t>(m_next)) & (align - 1);
    }
    void *p = m_next + pad;
    m_next += pad + bytes;
    m_left -= pad + bytes;
    return p;
}

// ---- Dictionary ----

namespace {
constexpr int kLinearSearchLimit = 8;
}

int Dictionary::indexOf(const QString &key) const
{
    const int count = Count();
    if (count <= kLinearSearchLimit) {
        for (int i = 0; i < count; ++i)
            if (m_members[size_t(i)].first == key)
                return i;
        return -1;
    }
    if (m_index.size() != count) {
        m_index.clear();
        m_index.reserve(count);
        for (int i = 0; i < count; ++i)
            m_index.insert(m_members[size_t(i)].first, i);
    }
    return m_index.value(key, -1);
}

bool Dictionary::Add(const QString &key, Value value)
{
    if (indexOf(key) >= 0)
        return false;
    m_members.emplace_back(key, std::move(value));
    if (!m_index.isEmpty())
        m_index.insert(key, Count() - 1);
    return true;
}

Value &Dictionary::Item(const QString &key)
{
    int i = indexOf(key);
    if (i < 0) {
        Add(key, Value());
        i = Count() - 1;
    }
    return m_members[size_t(i)].second;
}

const Value *Dictionary::find(const QString &key) const
{
    const int i = indexOf(key);
    return i < 0 ? nullptr : &m_members[size_t(i)].second;
}

// ---- Reader ----

namespace {

QString g_errorText;

const QString kCrLf = QStringLiteral("\r\n");
const QString kConversionFailure = platform::DescripcionError(13);
const QString kDuplicateKey = platform::DescripcionError(457);

class Reader {
public:
    explicit Reader(const QString &text) : s(text.constData()), n(text.size()), m_text(text) {}

    Value readTop()
    {
        skip();
        if (p < n && s[p] == u'{')
            return readObject();
        if (p < n && s[p] == u'[')
            return readArray();
        g_errorText = QStringLiteral("Invalid JSON");
        return Value();
    }

private:
    // Blanks, tabs, line ends, parentheses and comments.
    void skip()
    {
        bool mark = false, block = false, comment = false;
        for (; p < n; ++p) {
            const char16_t c = s[p].unicode();
            switch (c) {
            case u'\r':
            case u'\n':
                if (!block)
                    mark = comment = false;
                break;
            case u'\t':
            case u' ':
            case u'(':
            case u')':
                break;
            case u'/':
                if (!block) {
                    comment = mark;
                    mark = !mark;
                } else if (mark) {
                    block = mark = comment = false;
                }
                break;
            case u'*':
                if (mark) {
                    mark = false;
                    comment = block = true;
                } else {
                    mark = true;
                }
                break;
            default:
                if (!comment)
                    return;
            }
        }
    }

    void error(const QString &line) { g_errorText += line + kCrLf; }

    // Positions in messages are 1-based.
    QString position() const { return QString::number(p + 1); }
    QString rest() const { return m_text.mid(p); }
    QString next20() const { return m_text.mid(p, 20); }
    QString last20() const { return m_text.right(20); }

    bool enter()
    {
        if (++m_depth <= kMaxNesting)
            return true;
        if (!m_aborted)
            error(QStringLiteral("Nesting too deep at position ") + position());
        m_aborted = true;
        return false;
    }

    Value readValue()
    {
        skip();
        if (p >= n)
            return readNumber();
        switch (s[p].unicode()) {
        case u'{':
            return readObject();
        case u'[':
            return readArray();
        case u'"':
        case u'\'':
            return readString();
        case u't':
        case u'f':
            return readBoolean();
        case u'n':
            return readNull();
        default:
            return readNumber();
        }
    }

    // The loop both containers share: members until the closing character, commas optional
    // between them, the end of the text reported as a missing bracket. `readMember` reads one
    // member and answers false when the container must stop there.
    template <class Container, class ReadMember>
    Value readContainer(char16_t closing, ReadMember readMember)
    {
        auto container = std::allocate_shared<Container>(m_alloc, m_alloc);
        container->reserve(8);
        ++p;
        const bool ok = enter();
        struct Leave {
            int &depth;
            ~Leave() { --depth; }
        } leave{m_depth};
        if (!ok)
            return container;
        for (;;) {
            skip();
            if (p < n && s[p] == closing) {
                ++p;
                return container;
            }
            if (p < n && s[p] == u',') {
                ++p;
                skip();
            } else if (p >= n) {
                error(QStringLiteral("Missing '") + QChar(closing) + QStringLiteral("': ")
                      + last20());
                return container;
            }
            if (!readMember(*container) || m_aborted)
                return container;
        }
    }

    Value readObject()
    {
        return readContainer<Dictionary>(u'}', [this](Dictionary &dict) {
            const QString key = readKey();
            Value value = readValue();
            if (m_aborted)
                return false;
            if (m_pending) {
                if (value.isObject())
                    dict.Add(key, std::move(value));
            } else if (!dict.Add(key, std::move(value))) {
                m_pending = kDuplicateKey;
            }
            if (m_pending)
                error(*m_pending + QStringLiteral(": ") + key);
            return !m_pending;
        });
    }

    Value readArray()
    {
        return readContainer<List>(u']', [this](List &list) {
            const qsizetype before = p;
            Value value = readValue();
            if (m_aborted)
                return false;
            // A misspelt word leaves the position where it was; in a list nothing else would
            // move it on, so the list ends there instead of reading the same word forever.
            if (p == before && p < n && !m_pending)
                m_pending = kConversionFailure;
            if (m_pending) {
                if (value.isObject())
                    list.Add(std::move(value));
                error(*m_pending + QStringLiteral(": ") + next20());
                return false;
            }
            list.Add(std::move(value));
            return true;
        });
    }

    QString readKey()
    {
        skip();
        QString key;
        if (readPlainKey(key))
            return key;
        return readLooseKey();
    }

    static bool endsPlainKey(QChar c)
    {
        return c == u'"' || c == u'\'' || c == u':' || c == u' ' || c == u'\t' || c == u'\r'
            || c == u'\n';
    }

    // Most keys are one quoted word followed by ":": taken in one piece. False, the position
    // kept, for any other key.
    bool readPlainKey(QString &key)
    {
        if (p >= n || (s[p] != u'"' && s[p] != u'\''))
            return false;
        const QChar quote = s[p];
        qsizetype q = p + 1;
        while (q < n && !endsPlainKey(s[q]))
            ++q;
        if (q + 1 >= n || s[q] != quote || s[q + 1] != u':')
            return false;
        key = internedKey(QStringView(s + p + 1, q - p - 1));
        p = q + 2;
        return true;
    }

    // A key as the lenient reader takes it: either quote opens and closes, blanks are left
    // out, and a ":" outside quotes ends it; a closing quote must be followed by ":".
    QString readLooseKey()
    {
        bool dq = false, sq = false;
        QString key;
        while (p < n) {
            const char16_t c = s[p++].unicode();
            if (c == u'"' || c == u'\'') {
                bool &flag = c == u'"' ? dq : sq;
                flag = !flag;
                if (!flag && !colonFollows()) {
                    error(QStringLiteral("Invalid Key at position ") + position()
                          + QStringLiteral(" : ") + key);
                    return key;
                }
            } else if (c == u':' && !dq && !sq) {
                return key;
            } else if (c != u'\r' && c != u'\n' && c != u'\t' && c != u' ') {
                key += QChar(c);
            }
        }
        return key;
    }

    bool colonFollows()
    {
        skip();
        return p < n && s[p] == u':';
    }

    Value readString()
    {
        skip();
        const QChar quote = s[p++];
        // Most strings hold no escape: taken in one piece from the text.
        qsizetype q = p;
        while (q < n && s[q] != quote && s[q] != u'\\')
            ++q;
        if (q >= n || s[q] == quote) {
            QString plain(s + p, q - p);
            p = q < n ? q + 1 : n;
            return Value(std::move(plain));
        }
        // One builder serves the whole read: emptied, it keeps its room for the next string.
        cStringBuilder &sb = m_builder;
        sb.Remove(0, sb.Length());
        sb.Append(QStringView(s + p, q - p));
        p = q;
        while (p < n) {
            const QChar c = s[p];
            if (c == quote) {
                ++p;
                break;
            }
            if (c != u'\\') {
                qsizetype e = p + 1;
                while (e < n && s[e] != quote && s[e] != u'\\')
                    ++e;
                sb.Append(QStringView(s + p, e - p));
                p = e;
                continue;
            }
            ++p;
            if (p >= n)
                break;
            const char16_t esc = s[p].unicode();
            switch (esc) {
            case u'"':
            case u'\\':
            case u'/':
            case u'\'':
                sb.Append(QStringView(s + p, 1));
                ++p;
                break;
            case u'b':
                appendChar(sb, 8);
                break;
            case u'f':
                appendChar(sb, 12);
                break;
            case u'n':
                appendChar(sb, 10);
                break;
            case u'r':
                appendChar(sb, 13);
                break;
            case u't':
                appendChar(sb, 9);
                break;
            case u'u': {
                ++p;
                const qsizetype end = std::min(p + 4, n);
                char16_t code = 0;
                for (qsizetype k = p; k < end; ++k) {
                    const int digit = hexDigit(s[k].unicode());
                    if (digit < 0)
                        break;
                    code = char16_t(code * 16 + digit);
                }
                const QChar ch(code);
                sb.Append(QStringView(&ch, 1));
                p = end;
                break;
            }
            default:
                // Nothing is written; the character is read as an ordinary one next.
                break;
            }
        }
        return Value(sb.toString());
    }

    // Objects of one text mostly repeat the same keys: those share one string.
    QString internedKey(QStringView key)
    {
        const size_t h = qHash(key);
        KeySlot &slot = m_keys[h % std::size(m_keys)];
        if (slot.hash != h || slot.key != key) {
            slot.hash = h;
            slot.key = key.toString();
        }
        return slot.key;
    }

    void appendChar(cStringBuilder &sb, char16_t code)
    {
        const QChar ch(code);
        sb.Append(QStringView(&ch, 1));
        ++p;
    }

    static int hexDigit(char16_t c)
    {
        if (c >= u'0' && c <= u'9')
            return c - u'0';
        if (c >= u'a' && c <= u'f')
            return c - u'a' + 10;
        if (c >= u'A' && c <= u'F')
            return c - u'A' + 10;
        return -1;
    }

    Value readNumber()
    {
        skip();
        const qsizetype start = p;
        while (p < n) {
            const char16_t c = s[p].unicode();
            if (!((c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.' || c == u'e'
                  || c == u'E'))
                break;
            ++p;
        }
        // The text ended inside the number: the enclosing reader reports the missing bracket.
        if (p >= n)
            return Value();
        if (const auto d = readPlainNumber(start, p))
            return Value(*d);
        if (const auto d = decimalFromText(QStringView(s + start, p - start)))
            return Value(*d);
        m_pending = kConversionFailure;
        return Value();
    }

    // Most numbers are a few digits with or without a point: read without the general
    // conversion.
    std::optional<Decimal> readPlainNumber(qsizetype from, qsizetype to) const
    {
        bool negative = false;
        if (from < to && s[from] == u'-') {
            negative = true;
            ++from;
        }
        if (to - from < 1 || to - from > 18)
            return std::nullopt;
        quint64 m = 0;
        int scale = 0;
        bool point = false, digit = false;
        for (qsizetype k = from; k < to; ++k) {
            const char16_t c = s[k].unicode();
            if (c >= u'0' && c <= u'9') {
                m = m * 10 + (c - u'0');
                digit = true;
                scale += point;
            } else if (c == u'.' && !point) {
                point = true;
            } else {
                return std::nullopt;
            }
        }
        if (!digit)
            return std::nullopt;
        return Decimal{negative ? -qint64(m) : qint64(m), scale};
    }

    bool lookingAt(QStringView word) const
    {
        return p + word.size() <= n && QStringView(s + p, word.size()) == word;
    }

    Value readBoolean()
    {
        skip();
        if (lookingAt(u"true")) {
            p += 4;
            return Value(true);
        }
        if (lookingAt(u"false")) {
            p += 5;
            return Value(false);
        }
        error(QStringLiteral("Invalid Boolean at position ") + position() + QStringLiteral(" : ")
              + rest());
        return Value(false);
    }

    Value readNull()
    {
        skip();
        if (lookingAt(u"null")) {
            p += 4;
            return Value(Null{});
        }
        error(QStringLiteral("Invalid null value at position ") + position()
              + QStringLiteral(" : ") + rest());
        return Value();
    }

    const QChar *s;
    const qsizetype n;
    const QString &m_text;
    qsizetype p = 0;
    int m_depth = 0;
    bool m_aborted = false;
    std::optional<QString> m_pending;
    cStringBuilder m_builder;
    ArenaAllocator<char> m_alloc{std::make_shared<Arena>()};
    struct KeySlot {
        size_t hash = 0;
        QString key;
    };
    KeySlot m_keys[64];
};

} // namespace

Value ParseJsonText(const QString &text)
{
    g_errorText.clear();
    Reader reader(text);
    return reader.readTop();
}

QString ParserErrorText()
{
    return g_errorText;
}

} // namespace json
