#include "TsqlLexer.h"

namespace ado::tsql {

namespace {

bool isWordStart(QChar c)
{
    return c.isLetter() || c == u'_' || c == u'@' || c == u'#';
}

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'@' || c == u'#' || c == u'$';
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

} // namespace

bool lex(const QString &s, std::vector<Token> &out, QString &error, qsizetype *errorAt)
{
    out.clear();
    const qsizetype n = s.size();
    qsizetype i = 0;
    bool space = false, newline = false;
    auto push = [&](TokKind kind, qsizetype from, qsizetype to, QString value = QString()) {
        Token t;
        t.kind = kind;
        t.text = s.mid(from, to - from);
        t.value = std::move(value);
        t.space = space;
        t.newline = newline;
        out.push_back(std::move(t));
        space = newline = false;
    };
    while (i < n) {
        const QChar c = s.at(i);
        if (c.isSpace() || c.unicode() == 0) {
            if (c == u'\n' || c == u'\r')
                newline = true;
            space = true;
            ++i;
            continue;
        }
        if (c == u'-' && i + 1 < n && s.at(i + 1) == u'-') {
            while (i < n && s.at(i) != u'\n' && s.at(i) != u'\r')
                ++i;
            space = true;
            continue;
        }
        if (c == u'/' && i + 1 < n && s.at(i + 1) == u'*') {
            // SQL Server nests block comments.
            int depth = 0;
            while (i < n) {
                if (s.at(i) == u'/' && i + 1 < n && s.at(i + 1) == u'*') {
                    ++depth;
                    i += 2;
                } else if (s.at(i) == u'*' && i + 1 < n && s.at(i + 1) == u'/') {
                    i += 2;
                    if (--depth == 0)
                        break;
                } else {
                    if (s.at(i) == u'\n' || s.at(i) == u'\r')
                        newline = true;
                    ++i;
                }
            }
            if (depth != 0) {
                if (errorAt)
                    *errorAt = s.size();
                error = QStringLiteral("comentario /* sin cerrar");
                return false;
            }
            space = true;
            continue;
        }
        const bool nPrefix = (c == u'N' || c == u'n') && i + 1 < n && s.at(i + 1) == u'\'';
        if (c == u'\'' || nPrefix) {
            const qsizetype start = i;
            i += nPrefix ? 2 : 1;
            QString value;
            if (!readDelimited(s, i, u'\'', value)) {
                if (errorAt)
                    *errorAt = start;
                error = QStringLiteral("literal de texto sin cerrar");
                return false;
            }
            push(TokKind::String, start, i, value);
            continue;
        }
        if (c == u'[' || c == u'"') {
            const QChar close = c == u'[' ? u']' : u'"';
            const qsizetype start = i++;
            QString value;
            if (!readDelimited(s, i, close, value)) {
                if (errorAt)
                    *errorAt = start;
                error = c == u'[' ? QStringLiteral("nombre entre corchetes sin cerrar")
                                  : QStringLiteral("nombre entre comillas sin cerrar");
                return false;
            }
            push(TokKind::Name, start, i, value);
            if (c == u'"') {
                // SQLite would read an unknown "name" as a text; brackets keep it a name.
                QString v = value;
                out.back().text =
                    v.contains(u']') ? QString(s.mid(start, i - start)) : u'[' + v + u']';
            }
            continue;
        }
        if (c.isDigit() || (c == u'.' && i + 1 < n && s.at(i + 1).isDigit())) {
            const qsizetype start = i;
            while (i < n && s.at(i).isDigit())
                ++i;
            if (i < n && s.at(i) == u'.') {
                ++i;
                while (i < n && s.at(i).isDigit())
                    ++i;
            }
            if (i < n && (s.at(i) == u'e' || s.at(i) == u'E')) {
                qsizetype j = i + 1;
                if (j < n && (s.at(j) == u'+' || s.at(j) == u'-'))
                    ++j;
                if (j < n && s.at(j).isDigit()) {
                    i = j;
                    while (i < n && s.at(i).isDigit())
                        ++i;
                }
            }
            if (i < n && isWordChar(s.at(i))) {
                if (errorAt)
                    *errorAt = start;
                error = QStringLiteral("número mal formado '%1'")
                            .arg(s.mid(start, std::min<qsizetype>(i - start + 1, 40)));
                return false;
            }
            push(TokKind::Number, start, i);
            continue;
        }
        if (isWordStart(c)) {
            const qsizetype start = i;
            while (i < n && isWordChar(s.at(i)))
                ++i;
            push(TokKind::Word, start, i);
            out.back().up = out.back().text.toUpper();
            continue;
        }
        switch (c.unicode()) {
        case '(':
            push(TokKind::LParen, i, i + 1);
            ++i;
            continue;
        case ')':
            push(TokKind::RParen, i, i + 1);
            ++i;
            continue;
        case ',':
            push(TokKind::Comma, i, i + 1);
            ++i;
            continue;
        case '.':
            push(TokKind::Dot, i, i + 1);
            ++i;
            continue;
        case ';':
            push(TokKind::Semi, i, i + 1);
            ++i;
            continue;
        default:
            break;
        }
        static const char *const twoChar[] = {"<=", ">=", "<>", "!=", "!<", "!>", "||", "+=",
                                              "-=", "*=", "/=", "%=", "&=", "|=", "^=", "::"};
        bool matched = false;
        if (i + 1 < n) {
            for (const char *op : twoChar) {
                if (s.at(i) == QLatin1Char(op[0]) && s.at(i + 1) == QLatin1Char(op[1])) {
                    push(TokKind::Op, i, i + 2);
                    i += 2;
                    matched = true;
                    break;
                }
            }
        }
        if (matched)
            continue;
        if (QStringLiteral("+-*/%=<>&|^~").contains(c)) {
            push(TokKind::Op, i, i + 1);
            ++i;
            continue;
        }
        if (errorAt)
            *errorAt = i;
        error = QStringLiteral("carácter '%1'").arg(c);
        return false;
    }
    return true;
}

} // namespace ado::tsql
