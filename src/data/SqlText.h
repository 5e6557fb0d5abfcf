#pragma once

// Text work on SQL statements that must leave quoted values alone: the table-name rules
// (security synonyms, the @Admin_ marker) apply to the statement's own words only, so a
// value typed by a user can never change which table is read, nor be altered itself.

#include <QString>
#include <QStringList>
#include <functional>

namespace data {

// A statement with its quoted literals ('...', '' standing for a quote inside) set
// aside. `masked` holds the statement with each literal's contents replaced by one
// placeholder character that no name pattern can match; `restore` puts them back.
// A quote that is never closed makes the rest of the text a literal.
class QuotedLiterals {
public:
    explicit QuotedLiterals(const QString &sql);
    const QString &masked() const { return m_masked; }
    QChar placeholder() const { return m_placeholder; }
    // The text with the placeholders replaced by the literals, in their order.
    QString restore(const QString &masked) const;

private:
    QString m_masked;
    QStringList m_literals;
    QChar m_placeholder;
};

// Applies `rewrite` to the statement outside its quoted literals.
QString rewriteOutsideLiterals(const QString &sql,
                               const std::function<QString(const QString &)> &rewrite);
// The statement's text outside quoted literals (the literals' contents left out), for the
// tests that decide how a statement is treated.
QString textOutsideLiterals(const QString &sql);
// Every "@Admin_" (any case) removed outside quoted literals.
QString removeAdminMarker(const QString &sql);

// The number that a value begins with, written with a point and no thousands separator,
// as look-up filters put numbers into statements.
QString leadingNumberText(const QString &value);
// A text value as a quoted literal, every single quote doubled.
QString quotedLiteral(const QString &value);
// Typed text as a LIKE pattern that matches it literally: each %, _ and [ in a set of its
// own ([%], [_], [[]), which SQL Server's LIKE and the embedded engine's read alike without
// an ESCAPE clause. A "]" outside a set is an ordinary character to both.
QString likeText(const QString &typed);

} // namespace data
