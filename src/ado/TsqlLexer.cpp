#include "TsqlLexer.h"

#include <algorithm>
#include <array>

namespace ado::tsql {

namespace {

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'@' || c == u'#' || c == u'$';
}

bool isOneCharOp(QChar c)
{
    return QStringLiteral("+-*/%=<>&|^~").contains(c);
}

bool isTwoCharOp(QChar a, QChar b)
{
    static const char *const twoChar[] = {"<=", ">=", "<>", "!=", "!<", "!>", "||", "+=",
                                          "-=", "*=", "/=", "%=", "&=", "|=", "^=", "::"};
    for (const char *op : twoChar)
        if (a == QLatin1Char(op[0]) && b == QLatin1Char(op[1]))
            return true;
    return false;
}

// Reads a delimited run from `i` (just past the opening mark) up to its closing mark, a
// doubled closing mark standing for one. Leaves `i` past the closing mark; false when
// the text ends first.
bool readDelimited(const QString &s, qsizetype &i, QChar close, QString &value)
{
    const qsizetype n = s.size();
    while (i < n) {
        if (s.at(i) == close) {
            if (i + 1 < n && s.at(i + 1) == close) {
                value += close;
                i += 2;
                continue;
            }
            ++i;
            return true;
        }
        value += s.at(i++);
    }
    return false;
}

// One pass over a text: each token class has its scanner, picked by the token's first
// character (a table for ASCII); a scanner reads its token from `i` and leaves `i` past
// it, or returns false with the error set.
struct Lexer {
    using Scan = bool (Lexer::*)();

    const QString &s;
    const qsizetype n;
    std::vector<Token> &out;
    QString &error;
    qsizetype *errorAt;
    qsizetype i = 0;
    bool space = false, newline = false; // what stood before the next token

    bool run()
    {
        while (i < n)
            if (!(this->*scannerOf(s.at(i)))())
                return false;
        return true;
    }

    static Scan scannerOf(QChar c);

    bool followedBy(QChar c) const { return i + 1 < n && s.at(i + 1) == c; }

    void push(TokKind kind, qsizetype from, qsizetype to, QString value = QString())
    {
        Token t;
        t.kind = kind;
        t.text = s.mid(from, to - from);
        t.value = std::move(value);
        t.space = space;
        t.newline = newline;
        t.at = from;
        t.end = to;
        out.push_back(std::move(t));
        space = newline = false;
    }

    bool fail(qsizetype at, const QString &message)
    {
        if (errorAt)
            *errorAt = at;
        error = message;
        return false;
    }

    bool blank()
    {
        if (s.at(i) == u'\n' || s.at(i) == u'\r')
            newline = true;
        space = true;
        ++i;
        return true;
    }

    bool lineComment()
    {
        while (i < n && s.at(i) != u'\n' && s.at(i) != u'\r')
            ++i;
        space = true;
        return true;
    }

    // SQL Server nests block comments.
    bool blockComment()
    {
        int depth = 0;
        while (i < n) {
            if (s.at(i) == u'/' && followedBy(u'*')) {
                ++depth;
                i += 2;
            } else if (s.at(i) == u'*' && followedBy(u'/')) {
                i += 2;
                if (--depth == 0)
                    break;
            } else {
                if (s.at(i) == u'\n' || s.at(i) == u'\r')
                    newline = true;
                ++i;
            }
        }
        if (depth != 0)
            return fail(s.size(), QStringLiteral("comentario /* sin cerrar"));
        space = true;
        return true;
    }

    bool dash() { return followedBy(u'-') ? lineComment() : op(); }
    bool slash() { return followedBy(u'*') ? blockComment() : op(); }

    bool string()
    {
        const qsizetype start = i;
        i += s.at(i) == u'\'' ? 1 : 2; // 'text' or N'text'
        QString value;
        if (!readDelimited(s, i, u'\'', value))
            return fail(start, QStringLiteral("literal de texto sin cerrar"));
        push(TokKind::String, start, i, value);
        return true;
    }

    bool nPrefix() { return followedBy(u'\'') ? string() : word(); }

    bool quotedName()
    {
        const QChar c = s.at(i);
        const QChar close = c == u'[' ? u']' : u'"';
        const qsizetype start = i++;
        QString value;
        if (!readDelimited(s, i, close, value))
            return fail(start,
                        c == u'[' ? QStringLiteral("nombre entre corchetes sin cerrar")
                                  : QStringLiteral("nombre entre comillas sin cerrar"));
        push(TokKind::Name, start, i, value);
        if (c == u'"') {
            // SQLite would read an unknown "name" as a text; brackets keep it a name.
            out.back().text =
                value.contains(u']') ? QString(s.mid(start, i - start)) : u'[' + value + u']';
        }
        return true;
    }

    void skipDigits()
    {
        while (i < n && s.at(i).isDigit())
            ++i;
    }

    // An exponent counts only with a digit after its mark and sign.
    void skipExponent()
    {
        if (i >= n || (s.at(i) != u'e' && s.at(i) != u'E'))
            return;
        qsizetype j = i + 1;
        if (j < n && (s.at(j) == u'+' || s.at(j) == u'-'))
            ++j;
        if (j < n && s.at(j).isDigit()) {
            i = j;
            skipDigits();
        }
    }

    bool number()
    {
        const qsizetype start = i;
        skipDigits();
        if (i < n && s.at(i) == u'.') {
            ++i;
            skipDigits();
        }
        skipExponent();
        if (i < n && isWordChar(s.at(i)))
            return fail(start,
                        QStringLiteral("número mal formado '%1'")
                            .arg(s.mid(start, std::min<qsizetype>(i - start + 1, 40))));
        push(TokKind::Number, start, i);
        return true;
    }

    bool dot() { return i + 1 < n && s.at(i + 1).isDigit() ? number() : punctuation(); }

    bool word()
    {
        const qsizetype start = i;
        while (i < n && isWordChar(s.at(i)))
            ++i;
        push(TokKind::Word, start, i);
        out.back().up = out.back().text.toUpper();
        return true;
    }

    bool punctuation()
    {
        TokKind kind = TokKind::Semi;
        switch (s.at(i).unicode()) {
        case '(':
            kind = TokKind::LParen;
            break;
        case ')':
            kind = TokKind::RParen;
            break;
        case ',':
            kind = TokKind::Comma;
            break;
        case '.':
            kind = TokKind::Dot;
            break;
        }
        push(kind, i, i + 1);
        ++i;
        return true;
    }

    bool op()
    {
        if (i + 1 < n && isTwoCharOp(s.at(i), s.at(i + 1))) {
            push(TokKind::Op, i, i + 2);
            i += 2;
            return true;
        }
        if (!isOneCharOp(s.at(i)))
            return invalid();
        push(TokKind::Op, i, i + 1);
        ++i;
        return true;
    }

    bool invalid() { return fail(i, QStringLiteral("carácter '%1'").arg(s.at(i))); }
};

// The characters that pick a scanner of their own; of the other ASCII ones, blanks start
// no token, letters a word, digits a number, and the rest an operator or the error.
struct FirstCharacters {
    const char16_t *characters;
    Lexer::Scan scan;
};
constexpr FirstCharacters kFirstCharacters[] = {
    {u"_@#", &Lexer::word},         // names, @variables, #temporary tables
    {u"Nn", &Lexer::nPrefix},       // N'text', or a word
    {u"-", &Lexer::dash},           // -- comment, or an operator
    {u"/", &Lexer::slash},          // /* comment */, or an operator
    {u"'", &Lexer::string},         // 'text', quotes doubled inside
    {u"[\"", &Lexer::quotedName},   // [name] or "name"
    {u".", &Lexer::dot},            // .5, or a name's dot
    {u"(),;", &Lexer::punctuation}, // each a token of its own kind
};

constexpr Lexer::Scan asciiClassScanner(char16_t c)
{
    if (c == 0 || c == u' ' || (c >= u'\t' && c <= u'\r'))
        return &Lexer::blank;
    if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'))
        return &Lexer::word;
    if (c >= u'0' && c <= u'9')
        return &Lexer::number;
    return &Lexer::op;
}

constexpr std::array<Lexer::Scan, 128> kAsciiScanners = [] {
    std::array<Lexer::Scan, 128> t{};
    for (char16_t c = 0; c < 128; ++c)
        t[c] = asciiClassScanner(c);
    for (const FirstCharacters &row : kFirstCharacters)
        for (const char16_t *c = row.characters; *c; ++c)
            t[*c] = row.scan;
    return t;
}();

Lexer::Scan Lexer::scannerOf(QChar c)
{
    if (c.unicode() < 128)
        return kAsciiScanners[c.unicode()];
    if (c.isSpace())
        return &Lexer::blank;
    if (c.isDigit())
        return &Lexer::number;
    return c.isLetter() ? &Lexer::word : &Lexer::invalid;
}

} // namespace

bool lex(const QString &s, std::vector<Token> &out, QString &error, qsizetype *errorAt)
{
    out.clear();
    return Lexer{s, s.size(), out, error, errorAt}.run();
}

TransactionStatements readTransactionStatements(const QString &text, int countBefore)
{
    TransactionStatements r;
    r.countAfter = countBefore;
    std::vector<Token> tokens;
    QString error;
    if (!lex(text, tokens, error))
        return r;
    const auto isWord = [&](size_t i, QStringView word) {
        return i < tokens.size() && tokens[i].kind == TokKind::Word && tokens[i].up == word;
    };
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (isWord(i, u"BEGIN")
            && (isWord(i + 1, u"TRAN") || isWord(i + 1, u"TRANSACTION")
                || isWord(i + 1, u"DISTRIBUTED"))) {
            r.holds = true;
            ++r.countAfter;
        } else if (isWord(i, u"COMMIT")) {
            r.holds = true;
            r.countAfter = std::max(r.countAfter - 1, 0);
        } else if (isWord(i, u"ROLLBACK")) {
            r.holds = true;
            r.countAfter = 0;
        }
    }
    return r;
}

} // namespace ado::tsql
