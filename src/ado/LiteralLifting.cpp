#include "ado/LiteralLifting.h"

#include "ado/SqliteFunctions.h"
#include "ado/TsqlDates.h"

#include <QSet>

#include <algorithm>
#include <array>

namespace ado {

namespace {

// Past a run closed by `close` (a doubled mark stands for one), from just past its opening
// mark; -1 when the text ends first. The content, quotes undone, goes to `value`.
qsizetype skipDelimited(QStringView s, qsizetype from, char16_t close, QString *value)
{
    const qsizetype n = s.size();
    qsizetype at = s.indexOf(QChar(close), from);
    if (at < 0)
        return -1;
    // The usual run has no doubled mark: its content is taken in one piece.
    if (at + 1 >= n || s[at + 1] != close) {
        if (value)
            *value = s.mid(from, at - from).toString();
        return at + 1;
    }
    QString content;
    qsizetype piece = from;
    while (at >= 0) {
        if (at + 1 < n && s[at + 1] == close) {
            content += s.mid(piece, at + 1 - piece);
            piece = at + 2;
            at = s.indexOf(QChar(close), piece);
            continue;
        }
        content += s.mid(piece, at - piece);
        if (value)
            *value = std::move(content);
        return at + 1;
    }
    return -1;
}

// The characters that may open a literal, a quoted name or a comment; every other one is
// passed over at once.
constexpr bool opensSomething(char16_t c)
{
    return c == u'\'' || c == u'[' || c == u'"' || c == u'`' || c == u'-' || c == u'/';
}

constexpr std::array<bool, 128> kOpens = [] {
    std::array<bool, 128> t{};
    for (char16_t c = 0; c < 128; ++c)
        t[c] = opensSomething(c);
    return t;
}();

// X'…' at i: an amount the translation wrote in its stored form, never a text of the
// statement's own.
bool opensBlob(QStringView s, qsizetype i)
{
    const char16_t *d = s.utf16();
    return i > 0 && (d[i - 1] == u'X' || d[i - 1] == u'x')
        && (i == 1 || !(s[i - 2].isLetterOrNumber() || d[i - 2] == u'_'));
}

// Past what opens at i other than a text literal (a blob, a quoted name, a comment), or
// past a character that opens nothing after all; -1 when it is left open.
qsizetype skipNonLiteral(QStringView s, qsizetype i)
{
    const char16_t *d = s.utf16();
    const qsizetype n = s.size();
    const char16_t c = d[i];
    if (c == u'\'')
        return skipDelimited(s, i + 1, u'\'', nullptr);
    if (c == u'[' || c == u'"' || c == u'`')
        return skipDelimited(s, i + 1, c == u'[' ? u']' : c, nullptr);
    if (c == u'-' && i + 1 < n && d[i + 1] == u'-') {
        while (i < n && d[i] != u'\n')
            ++i;
        return i;
    }
    if (c == u'/' && i + 1 < n && d[i + 1] == u'*') {
        const qsizetype close = s.indexOf(u"*/", i + 2);
        return close < 0 ? -1 : close + 2;
    }
    return i + 1;
}

// Calls `literal(begin, end, value)` for each '…' literal of a text in either dialect;
// false when a literal, name or comment is left open.
template <class F>
bool eachLiteral(const QString &text, F &&literal)
{
    const QStringView s(text);
    const char16_t *d = s.utf16();
    const qsizetype n = s.size();
    qsizetype i = 0;
    while (i < n) {
        while (i < n && (d[i] >= 128 || !kOpens[d[i]]))
            ++i;
        if (i == n)
            break;
        if (d[i] != u'\'' || opensBlob(s, i)) {
            i = skipNonLiteral(s, i);
            if (i < 0)
                return false;
            continue;
        }
        QString value;
        const qsizetype end = skipDelimited(s, i + 1, u'\'', &value);
        if (end < 0)
            return false;
        literal(i, end, value);
        i = end;
    }
    return true;
}

// The class of a literal, as bits of one character; a date's readings in a second.
enum ClassBit : ushort {
    Blank = 1 << 0,
    Letter = 1 << 1,
    EndsBlank = 1 << 2,
    StartsBlank = 1 << 3,
    DateShape = 1 << 4,
    ValidDate = 1 << 5,
    StoredDate = 1 << 6,
    TrueFalse = 1 << 7,
    Numeric = 1 << 8,
    Long = 1 << 9,
    Empty = 1 << 10,
    NoCharacter = 0x8000, // set in both: never a character of the text around them
};

} // namespace

namespace detail {

namespace {

enum CharacterFlag : quint8 {
    IsLetter = 1,
    IsDigit = 2,
    IsSpace = 4,
    IsNumberChar = 8, // a digit, a blank, '.', a sign or an exponent mark
};

quint8 characterFlags(QChar c)
{
    quint8 f = 0;
    if (c.isLetter())
        f |= IsLetter;
    if (c.isDigit())
        f |= IsDigit | IsNumberChar;
    if (c.isSpace())
        f |= IsSpace;
    if (c == u' ' || c == u'.' || c == u'-' || c == u'+' || c == u'e' || c == u'E')
        f |= IsNumberChar;
    return f;
}

// The flags of the ASCII characters, read from a table: every bound value is scanned.
const std::array<quint8, 128> &asciiFlags()
{
    static const std::array<quint8, 128> t = [] {
        std::array<quint8, 128> f{};
        for (int c = 0; c < 128; ++c)
            f[size_t(c)] = characterFlags(QChar(c));
        return f;
    }();
    return t;
}

CharacterScan scanOf(quint8 any, quint8 all)
{
    CharacterScan r;
    r.letter = any & IsLetter;
    r.digit = any & IsDigit;
    r.blankOnly = all & IsSpace;
    r.numberChars = all & IsNumberChar;
    r.digitsOnly = all & IsDigit;
    return r;
}

} // namespace

CharacterScan scanCharacters(QStringView v)
{
    const std::array<quint8, 128> &ascii = asciiFlags();
    quint8 any = 0;
    quint8 all = 0xff;
    for (const QChar c : v) {
        const char16_t u = c.unicode();
        const quint8 f = u < 128 ? ascii[u] : characterFlags(c);
        any |= f;
        all &= f;
    }
    return scanOf(any, all);
}

CharacterScan scanCharactersEach(QStringView v)
{
    quint8 any = 0;
    quint8 all = 0xff;
    for (const QChar c : v) {
        const quint8 f = characterFlags(c);
        any |= f;
        all &= f;
    }
    return scanOf(any, all);
}

} // namespace detail

namespace {

using detail::CharacterScan;
using detail::scanCharacters;

// Which date types read the value, and for each pair of them whether they read it alike:
// one bit a type, then one a pair.
ushort readingBitsOf(const tsql::DateReadings &d)
{
    ushort bits = NoCharacter;
    int bit = 0;
    for (int a = 0; a < 4; ++a) {
        if (d.valid[a])
            bits |= 1 << bit;
        ++bit;
        for (int b = a + 1; b < 4; ++b, ++bit)
            if (d.valid[a] && d.valid[b] && d.value[a] == d.value[b])
                bits |= 1 << bit;
    }
    return bits;
}

ushort dateReadingBits(const tsql::DateReadings &d)
{
    // A day read alike by every kind (digits alone, the usual bound value): the bits follow
    // from which kinds read it, made once for each set of them.
    static const std::array<ushort, 16> alike = [] {
        std::array<ushort, 16> t{};
        for (int mask = 0; mask < 16; ++mask) {
            tsql::DateReadings r;
            for (int k = 0; k < 4; ++k)
                r.valid[k] = (mask >> k & 1) != 0;
            t[size_t(mask)] = readingBitsOf(r);
        }
        return t;
    }();
    if (d.value[0] == d.value[1] && d.value[0] == d.value[2] && d.value[0] == d.value[3])
        return alike[size_t(d.valid[0] | d.valid[1] << 1 | d.valid[2] << 2 | d.valid[3] << 3)];
    return readingBitsOf(d);
}

// Dates and numbers hold digits; the parse is left to the values that do.
ushort digitTextBits(const QString &v, const tsql::SessionOptions &session, bool numberChars,
                     ushort &dateBits)
{
    const tsql::DateReadings d = tsql::readAllKinds(v, session);
    ushort bits = 0;
    if (d.looksLikeDate)
        bits |= DateShape;
    if (d.valid[0])
        bits |= ValidDate;
    dateBits = dateReadingBits(d);
    if (tsql::isStoredForm(v))
        bits |= StoredDate;
    if (numberChars && floatText(QStringView(v).trimmed()))
        bits |= Numeric;
    return bits;
}

bool isTrueOrFalse(const QString &v)
{
    const QStringView t = QStringView(v).trimmed();
    return (t.size() == 4 || t.size() == 5)
        && (t.compare(u"TRUE", Qt::CaseInsensitive) == 0
            || t.compare(u"FALSE", Qt::CaseInsensitive) == 0);
}

} // namespace

// What the translation may look at in a literal's value: for a date, which date types
// read it and which of them read it alike, so that a stored form found for the first text
// of a shape is made the same way for every other.
LiteralClass literalClass(const QString &v, const tsql::SessionOptions &session)
{
    const CharacterScan chars = scanCharacters(v);
    // Digits alone, the usual bound value (an account's code): no blank at either end, no
    // stored date form (it has a 'T'), not TRUE or FALSE, and a number; only the date
    // readings are left to find.
    if (chars.digitsOnly && !v.isEmpty()) {
        const tsql::DateReadings d =
            v.size() == 4 ? tsql::readAllKinds(v, session) : tsql::readDigits(v);
        ushort bits = NoCharacter | Numeric;
        if (d.looksLikeDate)
            bits |= DateShape;
        if (d.valid[0])
            bits |= ValidDate;
        if (v.size() > 50)
            bits |= Long;
        return {QChar(bits), QChar(dateReadingBits(d))};
    }
    return detail::literalClassRead(v, session, chars);
}

namespace detail {

LiteralClass literalClassRead(const QString &v, const tsql::SessionOptions &session,
                              const CharacterScan &chars)
{
    ushort bits = NoCharacter;
    ushort dateBits = NoCharacter;
    if (v.isEmpty())
        bits |= Empty;
    if (v.startsWith(u' '))
        bits |= StartsBlank;
    if (v.endsWith(u' '))
        bits |= EndsBlank;
    if (chars.letter)
        bits |= Letter;
    if (chars.blankOnly)
        bits |= Blank;
    if (chars.digit)
        bits |= digitTextBits(v, session, chars.numberChars, dateBits);
    if (isTrueOrFalse(v))
        bits |= TrueFalse;
    if (v.size() > 50)
        bits |= Long;
    return {QChar(bits), QChar(dateBits)};
}

} // namespace detail

QChar numberClass(qint64 n)
{
    int digits = 0;
    for (qint64 m = n; m > 0; m /= 10)
        ++digits;
    const int bounds = (n == 1 ? 1 : 0) | (n < 100 ? 2 : 0) | (n <= 255 ? 4 : 0)
        | (n <= 8000 ? 8 : 0) | (n <= 32767 ? 16 : 0);
    return QChar(ushort(0x100 | digits << 5 | bounds));
}

std::vector<qint64> sameClassNumbers(qint64 n)
{
    std::vector<qint64> out;
    const QChar wanted = numberClass(n);
    for (qint64 unit = 1; unit <= n && out.size() < 8; unit *= 10) {
        const qint64 digit = n / unit % 10;
        for (qint64 d = 0; d <= 9; ++d) {
            const qint64 m = n + (d - digit) * unit;
            if (d != digit && m >= 1 && m <= INT_MAX && numberClass(m) == wanted)
                out.push_back(m);
        }
    }
    return out;
}

namespace {

void appendLiteralClass(QString &shape, const QString &v, const tsql::SessionOptions &session)
{
    const LiteralClass c = literalClass(v, session);
    // The literal's mark and its class, in one append.
    const QChar mark[3] = {QChar(0x0001), c[0], c[1]};
    shape.append(mark, 3);
}

QString storedDateOf(const QString &v, const tsql::SessionOptions &session, tsql::DateKind kind)
{
    if (v.trimmed().isEmpty())
        return tsql::blankDateStored();
    const tsql::DateText d = tsql::parseDateText(v, session, kind);
    return d.valid ? tsql::storedForm(d.value) : QString();
}

} // namespace

LiftedText liftLiterals(const QString &tsql, const tsql::SessionOptions &session)
{
    LiftedText out;
    out.shape.reserve(tsql.size());
    qsizetype copied = 0;
    out.ok = eachLiteral(tsql, [&](qsizetype b, qsizetype e, const QString &value) {
        out.shape += QStringView(tsql).mid(copied, b - copied);
        appendLiteralClass(out.shape, value, session);
        out.values.push_back(value);
        copied = e;
    });
    out.shape += QStringView(tsql).mid(copied);
    return out;
}

std::vector<ParameterizedStatement> parameterize(const Translation &t, const LiftedText &lifted,
                                                 const tsql::SessionOptions &session)
{
    if (!t.ok() || !lifted.ok)
        return {};
    // A text that changes the session's options reads its later literals under them.
    for (const QString &sql : t.statements) {
        tsql::SessionOptions changed = session;
        if (tsql::applySessionStatement(sql, changed))
            return {};
    }
    // Each value once: a literal found again must be the one written at that place.
    const QSet<QString> distinct(lifted.values.begin(), lifted.values.end());
    if (distinct.size() != qsizetype(lifted.values.size()))
        return {};
    std::vector<ParameterizedStatement> out;
    size_t next = 0;
    for (const QString &sql : t.statements) {
        ParameterizedStatement p;
        qsizetype copied = 0;
        bool clean = true;
        const bool scanned = eachLiteral(sql, [&](qsizetype b, qsizetype e, const QString &v) {
            if (!clean)
                return;
            if (next < lifted.values.size()) {
                const QString &lit = lifted.values[next];
                LiftedParameter::Form form = LiftedParameter::AsWritten;
                tsql::DateKind kind = tsql::DateKind::DateTime;
                bool match = v == lit;
                for (int k = 0; k < 4 && !match; ++k) {
                    kind = tsql::DateKind(k);
                    // A value no date type reads has no stored form: an empty literal of
                    // the translation's own ('' of another column) is not its place.
                    const QString stored = storedDateOf(lit, session, kind);
                    if (!stored.isEmpty() && v == stored) {
                        match = true;
                        form = LiftedParameter::AsStoredDate;
                    }
                }
                if (match) {
                    p.sql += QStringView(sql).mid(copied, b - copied);
                    p.sql += u'?';
                    p.parameters.push_back({int(next), form, kind});
                    copied = e;
                    ++next;
                    return;
                }
            }
            // A literal of the translation's own; one that equals a value of the text
            // cannot be told apart from it.
            if (distinct.contains(v))
                clean = false;
        });
        if (!scanned || !clean)
            return {};
        p.sql += QStringView(sql).mid(copied);
        p.utf8 = p.sql.toUtf8();
        p.resultTypes = t.resultTypes.value(qsizetype(out.size()));
        out.push_back(std::move(p));
    }
    if (next != lifted.values.size())
        return {};
    return out;
}

namespace {

// Calls `mark(at)` for each '?' and `number(begin, end)` for each run of digits standing as
// a number of its own, outside literals, names and comments of a SQLite statement; false
// when one of those is left open.
template <class Mark, class Number>
bool eachMarkAndNumber(const QString &sql, Mark &&mark, Number &&number)
{
    const QStringView s(sql);
    const char16_t *d = s.utf16();
    const qsizetype n = s.size();
    const auto partOfWord = [](char16_t c) {
        return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')
            || c == u'_' || c == u'.' || c == u'$' || c == u'@' || c == u'#' || c >= 0x80;
    };
    qsizetype i = 0;
    while (i < n) {
        const char16_t c = d[i];
        if (c < 128 && kOpens[c]) {
            i = skipNonLiteral(s, i);
            if (i < 0)
                return false;
            continue;
        }
        if (c == u'?') {
            mark(i);
            ++i;
            continue;
        }
        if (!partOfWord(c)) {
            ++i;
            continue;
        }
        const qsizetype begin = i;
        while (i < n && partOfWord(d[i]))
            ++i;
        bool digits = true;
        for (qsizetype k = begin; k < i && digits; ++k)
            digits = d[k] >= u'0' && d[k] <= u'9';
        if (digits)
            number(begin, i);
    }
    return true;
}

} // namespace

bool parameterizeIntegers(std::vector<ParameterizedStatement> &statements,
                          const std::vector<QString> &standIns)
{
    std::vector<int> found(standIns.size(), 0);
    for (ParameterizedStatement &p : statements) {
        QString sql;
        std::vector<LiftedParameter> parameters;
        size_t earlier = 0; // the statement's own parameters met so far
        qsizetype copied = 0;
        const bool scanned = eachMarkAndNumber(
            p.sql,
            [&](qsizetype) {
                if (earlier < p.parameters.size())
                    parameters.push_back(p.parameters[earlier]);
                ++earlier;
            },
            [&](qsizetype b, qsizetype e) {
                const QStringView token = QStringView(p.sql).mid(b, e - b);
                const auto at = std::find(standIns.begin(), standIns.end(), token);
                if (at == standIns.end())
                    return;
                const int k = int(at - standIns.begin());
                ++found[size_t(k)];
                sql += QStringView(p.sql).mid(copied, b - copied);
                sql += u'?';
                parameters.push_back({k, LiftedParameter::AsInteger, tsql::DateKind::DateTime});
                copied = e;
            });
        if (!scanned || earlier != p.parameters.size())
            return false;
        if (copied == 0)
            continue;
        sql += QStringView(p.sql).mid(copied);
        p.sql = std::move(sql);
        p.utf8 = p.sql.toUtf8();
        p.parameters = std::move(parameters);
    }
    return std::all_of(found.begin(), found.end(), [](int n) { return n == 1; });
}

namespace {

// `v` with one letter or digit changed, of the same class and outside `taken`. Letters
// stay letters of their case, digits digits; the last characters are tried first.
std::optional<QString> sameClassVariant(const QString &v, const QSet<QString> &taken,
                                        const tsql::SessionOptions &session)
{
    const LiteralClass wanted = literalClass(v, session);
    for (qsizetype i = v.size() - 1; i >= 0; --i) {
        const char16_t c = v.at(i).unicode();
        const char16_t *choices = nullptr;
        if (c >= u'0' && c <= u'9')
            choices = u"0123456789";
        else if (c >= u'A' && c <= u'Z')
            choices = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ";
        else if (c >= u'a' && c <= u'z')
            choices = u"abcdefghijklmnopqrstuvwxyz";
        if (!choices)
            continue;
        for (const char16_t *o = choices; *o; ++o) {
            if (*o == c)
                continue;
            QString w = v;
            w[i] = QChar(*o);
            if (!taken.contains(w) && literalClass(w, session) == wanted)
                return w;
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> withDistinctLiterals(const QString &text, const LiftedText &lifted,
                                            const tsql::SessionOptions &session)
{
    if (!lifted.ok)
        return std::nullopt;
    QSet<QString> taken(lifted.values.begin(), lifted.values.end());
    QSet<QString> seen;
    std::vector<QString> values = lifted.values;
    for (QString &v : values) {
        if (!seen.contains(v)) {
            seen.insert(v);
            continue;
        }
        const std::optional<QString> other = sameClassVariant(v, taken, session);
        if (!other)
            return std::nullopt;
        taken.insert(*other);
        v = *other;
    }
    QString out;
    out.reserve(text.size());
    qsizetype copied = 0;
    size_t next = 0;
    bool matches = true; // `lifted` is this text's
    const bool ok = eachLiteral(text, [&](qsizetype b, qsizetype e, const QString &) {
        if (next >= values.size()) {
            matches = false;
            return;
        }
        out += QStringView(text).mid(copied, b - copied);
        out += u'\'';
        out += QString(values[next++]).replace(u'\'', QStringLiteral("''"));
        out += u'\'';
        copied = e;
    });
    if (!ok || !matches || next != values.size())
        return std::nullopt;
    out += QStringView(text).mid(copied);
    return out;
}

QString parameterValue(const LiftedParameter &p, std::span<const QString> values,
                       const tsql::SessionOptions &session)
{
    const QString &v = values[size_t(p.literal)];
    return p.form == LiftedParameter::AsStoredDate ? storedDateOf(v, session, p.kind) : v;
}

} // namespace ado
