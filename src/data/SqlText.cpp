#include "SqlText.h"

#include "platform/Text.h"
#include "platform/Vb.h"

namespace data {

namespace {

// A private-use character the statement does not hold, so placeholders cannot be
// confused with the statement's own text.
QChar freePlaceholder(const QString &sql)
{
    for (char16_t c = 0xE000; c < 0xF8FF; ++c)
        if (!sql.contains(QChar(c)))
            return QChar(c);
    return QChar(0xF8FF);
}

} // namespace

QuotedLiterals::QuotedLiterals(const QString &sql) : m_placeholder(freePlaceholder(sql))
{
    m_masked.reserve(sql.size());
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql.at(i);
        if (c != u'\'') {
            m_masked.append(c);
            ++i;
            continue;
        }
        // A literal: runs to the next quote that is not doubled.
        qsizetype j = i + 1;
        QString literal;
        bool closed = false;
        while (j < n) {
            if (sql.at(j) == u'\'') {
                if (j + 1 < n && sql.at(j + 1) == u'\'') {
                    literal.append(u"''");
                    j += 2;
                    continue;
                }
                closed = true;
                break;
            }
            literal.append(sql.at(j));
            ++j;
        }
        m_literals.append(literal);
        m_masked.append(u'\'');
        m_masked.append(m_placeholder);
        if (closed)
            m_masked.append(u'\'');
        i = closed ? j + 1 : n;
    }
}

QString QuotedLiterals::restore(const QString &masked) const
{
    QString out;
    out.reserve(masked.size() + 16);
    int next = 0;
    for (const QChar c : masked) {
        if (c == m_placeholder && next < m_literals.size())
            out.append(m_literals.at(next++));
        else
            out.append(c);
    }
    return out;
}

QString rewriteOutsideLiterals(const QString &sql,
                               const std::function<QString(const QString &)> &rewrite)
{
    if (!sql.contains(u'\''))
        return rewrite(sql);
    const QuotedLiterals literals(sql);
    return literals.restore(rewrite(literals.masked()));
}

QString textOutsideLiterals(const QString &sql)
{
    if (!sql.contains(u'\''))
        return sql;
    // Each literal becomes a blank between its quotes, so words on both sides stay apart.
    const QuotedLiterals literals(sql);
    QString out = literals.masked();
    out.replace(literals.placeholder(), u' ');
    return out;
}

QString removeAdminMarker(const QString &sql)
{
    // Most statements carry no marker: they are handed back as they are, without a scan.
    // The text last found without one is kept: a look-up runs its one text over and over.
    // A text on the same characters, of the same length, is that text: the copy kept here
    // holds them, so any change to them would have been made on a copy of its own.
    thread_local QString sinMarcador;
    if (sql.constData() == sinMarcador.constData() && sql.size() == sinMarcador.size())
        return sql;
    if (!sql.contains(u'@')
        || !platform::ContainsAsciiIgnoringCase(sql, QLatin1String("@Admin_"))) {
        sinMarcador = sql;
        return sql;
    }
    return rewriteOutsideLiterals(sql, [](const QString &text) {
        return platform::Replace(text, QStringLiteral("@Admin_"), QString());
    });
}

QString leadingNumberText(const QString &value)
{
    return platform::NumberText(platform::Val(value));
}

QString likeText(const QString &typed)
{
    QString out;
    out.reserve(typed.size());
    for (const QChar c : typed) {
        if (c == u'%' || c == u'_' || c == u'[')
            out += u'[' + QString(c) + u']';
        else
            out += c;
    }
    return out;
}

QString quotedLiteral(const QString &value)
{
    // Made in one allocation: look-ups quote a value for every statement they run.
    QString out;
    out.reserve(value.size() + 2);
    out += u'\'';
    // Copied a run at a time, each quote doubled.
    const QStringView v(value);
    qsizetype from = 0;
    for (qsizetype at = v.indexOf(u'\''); at >= 0; at = v.indexOf(u'\'', from)) {
        out += v.mid(from, at + 1 - from);
        out += u'\'';
        from = at + 1;
    }
    out += v.mid(from);
    out += u'\'';
    return out;
}

} // namespace data
