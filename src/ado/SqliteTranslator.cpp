// SQL Server statements to SQLite, on tokens. Each statement goes through three steps:
// a token pass that drops what SQLite does without (table hints, the dbo schema), a
// dispatch on the statement's first word, and the expression pass, which builds a flat
// list of items for each parenthesis level (function calls and groups already rendered)
// and then rewrites date literals, COLLATE and "+" on that list.

#include "SqliteTranslatorInternal.h"

#include <algorithm>
#include <string_view>

namespace ado::sqlt {

[[noreturn]] void fail(const QString &what)
{
    throw Untranslatable(what);
}

[[noreturn]] void failNear(const Token &near, const QString &what)
{
    throw Untranslatable(what, 0, near.text);
}

[[noreturn]] void refuse(long number, const QString &message)
{
    throw Untranslatable(message, number);
}

// T-SQL's aggregate functions the translator knows, a row each.
constexpr std::u16string_view kAggregates[] = {u"COUNT", u"COUNT_BIG", u"SUM",    u"AVG", u"MIN",
                                               u"MAX",   u"STDEV",     u"STDEVP", u"VAR", u"VARP"};

bool isAggregateName(const QString &name)
{
    const QStringView n(name);
    return std::any_of(std::begin(kAggregates), std::end(kAggregates),
                       [&](std::u16string_view a) { return n == QStringView(a); });
}

const QString &upper(const Token &t)
{
    static const QString none;
    return t.kind == TokKind::Word ? t.up : none;
}

bool isWord(const Token &t, const char *w)
{
    // Most tokens differ in their first letter: that is seen before any count.
    if (t.kind != TokKind::Word || t.text.isEmpty()
        || (t.text.at(0).unicode() | 0x20) != (uchar(w[0]) | 0x20))
        return false;
    const QLatin1String word(w);
    return t.text.size() == word.size() && t.text.compare(word, Qt::CaseInsensitive) == 0;
}

const QSet<QString> &keywords()
{
    static const QSet<QString> k = {
        "SELECT",  "FROM",      "WHERE",   "AND",        "OR",         "NOT",       "LIKE",
        "IN",      "IS",        "BETWEEN", "AS",         "ON",         "JOIN",      "INNER",
        "LEFT",    "RIGHT",     "OUTER",   "FULL",       "CROSS",      "GROUP",     "ORDER",
        "BY",      "HAVING",    "UNION",   "ALL",        "DISTINCT",   "TOP",       "PERCENT",
        "INTO",    "VALUES",    "SET",     "UPDATE",     "DELETE",     "INSERT",    "WHEN",
        "THEN",    "ELSE",      "END",     "CASE",       "ASC",        "DESC",      "EXISTS",
        "ESCAPE",  "COLLATE",   "WITH",    "DEFAULT",    "EXCEPT",     "INTERSECT", "APPLY",
        "OVER",    "PARTITION", "ANY",     "SOME",       "NULL",       "CREATE",    "ALTER",
        "DROP",    "TABLE",     "EXEC",    "EXECUTE",    "BEGIN",      "COMMIT",    "ROLLBACK",
        "PRIMARY", "KEY",       "FOREIGN", "REFERENCES", "CONSTRAINT", "UNIQUE",    "CHECK",
        "OPTION",  "FOR",       "IF",      "WHILE",      "BREAK",      "CONTINUE",  "RETURN",
        "DECLARE", "PRINT"};
    return k;
}

bool isKeyword(const Token &t)
{
    return t.kind == TokKind::Word && keywords().contains(upper(t));
}

// Words that may start a statement; the text is split before them (see splitStatements).
bool isStatementStart(const QString &w)
{
    // clang-format off
    static const QSet<QString> k = {"SELECT", "INSERT",   "UPDATE",    "DELETE",  "CREATE",
                                    "ALTER",  "DROP",     "EXEC",      "EXECUTE", "BEGIN",
                                    "COMMIT", "ROLLBACK", "SAVE",      "IF",      "WHILE",
                                    "SET",    "TRUNCATE", "DECLARE",   "PRINT",   "GRANT",
                                    "REVOKE", "USE",      "RAISERROR", "RETURN",  "GO",
                                    "BREAK",  "CONTINUE", "THROW"};
    // clang-format on
    return k.contains(w);
}

QString quoteText(const QString &value)
{
    QString v = value;
    v.replace(u'\'', QStringLiteral("''"));
    return u'\'' + v + u'\'';
}

Ty typeOfCode(int code)
{
    switch (code) {
    case 8:
    case 129:
    case 130:
    case 200:
    case 201:
    case 202:
    case 203:
        return Ty::Text;
    case 7:
    case 64:
    case 133:
    case 134:
    case 135:
        return Ty::Date;
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 11:
    case 14:
    case 16:
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
    case 131:
        return Ty::Number;
    default:
        return Ty::Unknown;
    }
}

// Without a known type, a column is a date when its name says so.
bool nameSuggestsDate(const QString &column)
{
    const QString c = column.toUpper();
    return c.contains(u"FECHA") || c.contains(u"VENCIMIENTO") || c.contains(u"DETECCION")
        || c.contains(u"DATE");
}

void computeMatches(Stmt &s)
{
    s.match.assign(s.t.size(), -1);
    std::vector<int> open;
    for (int i = 0; i < int(s.t.size()); ++i) {
        if (s.t[size_t(i)].kind == TokKind::LParen) {
            open.push_back(i);
        } else if (s.t[size_t(i)].kind == TokKind::RParen) {
            if (open.empty())
                fail(QStringLiteral("paréntesis de cierre sin abrir"));
            s.match[size_t(open.back())] = i;
            s.match[size_t(i)] = open.back();
            open.pop_back();
        }
    }
    if (!open.empty())
        fail(QStringLiteral("paréntesis sin cerrar"));
}

ColumnType columnType(const Stmt &s, const QString &qual, const QString &column)
{
    if (qual.isEmpty() && column.startsWith(u'@')) {
        // A variable has its declared type.
        const VariableScope *vars = s.scope ? s.scope->vars : nullptr;
        const int v = vars ? vars->index.value(column.toUpper(), -1) : -1;
        return v < 0 ? ColumnType() : vars->declared[size_t(v)].type;
    }
    if (!qual.isEmpty() && !s.derived.isEmpty()) {
        const auto d = s.derived.constFind(qual.toUpper());
        if (d != s.derived.constEnd())
            return d->value(column.toUpper());
    }
    if (!s.schema || !*s.schema || column.isEmpty())
        return {};
    if (!qual.isEmpty()) {
        const QString table = s.aliases.value(qual.toUpper(), qual);
        return (*s.schema)(table, column);
    }
    for (const QString &table : s.tables) {
        const ColumnType c = (*s.schema)(table, column);
        if (c.code)
            return c;
    }
    return {};
}

int columnTypeCode(const Stmt &s, const QString &qual, const QString &column)
{
    return columnType(s, qual, column).code;
}

NumT numOfColumn(const ColumnType &c)
{
    switch (c.code) {
    case 2:  // smallint
    case 3:  // int
    case 11: // bit
    case 16: // tinyint
    case 17:
        return {tsql::kNumInt, 10};
    case 20:
        return {tsql::kNumBigInt, 19};
    case 6: // money, or smallmoney of 10 digits
        return {tsql::kNumMoney, c.precision == 10 ? 10 : 19};
    case 14:
    case 131:
        return {std::clamp(c.scale, 0, 38), std::clamp(c.precision > 0 ? c.precision : 18, 1, 38)};
    case 4:
    case 5:
        return {tsql::kNumFloat, 53};
    default:
        return {};
    }
}

// A number literal: whole numbers of int's range are int, other whole numbers and numbers
// with a point are numeric(digits, decimals), with an exponent float.
NumT numOfLiteral(const QString &text)
{
    if (text.contains(u'e') || text.contains(u'E'))
        return {tsql::kNumFloat, 53};
    const qsizetype dot = text.indexOf(u'.');
    if (dot < 0) {
        bool ok = false;
        const qlonglong v = text.toLongLong(&ok);
        if (ok && v <= std::numeric_limits<int>::max())
            return {tsql::kNumInt, 10};
        return {0, std::clamp(int(text.size()), 1, 38)};
    }
    const int scale = int(text.size() - dot - 1);
    QString digits = text;
    digits.remove(u'.');
    while (digits.size() > 1 && digits.startsWith(u'0'))
        digits.remove(0, 1);
    return {std::min(scale, 38), std::clamp(std::max(int(digits.size()), scale), 1, 38)};
}

NumT numOfTypeName(const QString &base, qint64 precision, qint64 scale)
{
    if (base == u"int" || base == u"integer" || base == u"smallint" || base == u"tinyint"
        || base == u"bit")
        return {tsql::kNumInt, 10};
    if (base == u"bigint")
        return {tsql::kNumBigInt, 19};
    if (base == u"money" || base == u"smallmoney")
        return {tsql::kNumMoney, base == u"money" ? 19 : 10};
    if (base == u"numeric" || base == u"decimal")
        return {int(std::clamp<qint64>(scale, 0, 38)),
                int(std::clamp<qint64>(precision > 0 ? precision : 18, 1, 38))};
    if (base == u"float" || base == u"real" || base == u"double precision")
        return {tsql::kNumFloat, 53};
    return {};
}

// An operand as decimal(p, s) for the precision and scale rules.
std::pair<int, int> asDecimal(const NumT &n)
{
    switch (n.code) {
    case tsql::kNumInt:
        return {10, 0};
    case tsql::kNumBigInt:
        return {19, 0};
    case tsql::kNumMoney:
        return {19, 4};
    default:
        return {n.prec, n.code};
    }
}

// The type of `a op b` by SQL Server's rules: the operand of higher precedence decides
// (float > decimal > money > bigint > int), and decimal results take the precision and
// scale of the documented formulas, cut to 38 digits.
NumT arithmeticType(const NumT &a, const NumT &b, QChar op)
{
    const auto known = [](const NumT &n) {
        return n.code != kNoNum && n.code != tsql::kNumUnknown;
    };
    if (!known(a) || !known(b))
        return {tsql::kNumUnknown, 0};
    if (a.code == tsql::kNumFloat || b.code == tsql::kNumFloat)
        return {tsql::kNumFloat, 53};
    const auto integer = [](const NumT &n) {
        return n.code == tsql::kNumInt || n.code == tsql::kNumBigInt;
    };
    if (integer(a) && integer(b))
        return a.code == tsql::kNumBigInt || b.code == tsql::kNumBigInt
            ? NumT{tsql::kNumBigInt, 19}
            : NumT{tsql::kNumInt, 10};
    if ((a.code == tsql::kNumMoney || integer(a)) && (b.code == tsql::kNumMoney || integer(b)))
        return {tsql::kNumMoney, 19};
    const auto [p1, s1] = asDecimal(a);
    const auto [p2, s2] = asDecimal(b);
    int p = 0, sc = 0;
    if (op == u'+' || op == u'-') {
        sc = std::max(s1, s2);
        const int whole = std::max(p1 - s1, p2 - s2);
        p = sc + whole + 1;
        if (p > 38) {
            sc = std::max(0, std::min(sc, 38 - whole - 1));
            p = 38;
        }
        return {sc, p};
    }
    if (op == u'%') {
        sc = std::max(s1, s2);
        return {sc, std::clamp(std::min(p1 - s1, p2 - s2) + sc, 1, 38)};
    }
    if (op == u'*') {
        p = p1 + p2 + 1;
        sc = s1 + s2;
    } else {
        sc = std::max(6, s1 + p2 + 1);
        p = p1 - s1 + s2 + sc;
    }
    if (p > 38) {
        const int whole = p - sc;
        sc = whole < 32 ? std::min(sc, 38 - whole) : std::min(sc, 6);
        p = 38;
    }
    return {sc, p};
}

// The ADO description of a computed column of numeric type `n`.
ColumnType columnTypeOf(const NumT &n)
{
    switch (n.code) {
    case kNoNum:
    case tsql::kNumUnknown:
        return {};
    case tsql::kNumInt:
        return {3, 10, 0};
    case tsql::kNumBigInt:
        return {20, 19, 0};
    case tsql::kNumFloat:
        return {5, 15, 0};
    case tsql::kNumMoney:
        return {6, 19, 4};
    default:
        return {131, n.prec, n.code};
    }
}

bool isDateColumn(const Stmt &s, const QString &qual, const QString &column)
{
    if (int code = columnTypeCode(s, qual, column))
        return typeOfCode(code) == Ty::Date;
    return nameSuggestsDate(column);
}

tsql::DateKind dateKindOf(const ColumnType &c)
{
    if (c.code == 133)
        return tsql::DateKind::Date;
    if (c.precision == 16)
        return tsql::DateKind::SmallDateTime;
    if (c.precision == 27)
        return tsql::DateKind::DateTime2;
    return tsql::DateKind::DateTime;
}

tsql::DateText readDate(const Stmt &s, const QString &text, tsql::DateKind kind,
                        const QString &style)
{
    return tsql::parseDateText(text, s.scope->session, kind,
                               style.isEmpty() ? std::nullopt : tsql::styleOrder(style.toInt()));
}

bool isHintWord(const QString &w)
{
    static const QSet<QString> k = {
        "NOLOCK", "READUNCOMMITTED", "ROWLOCK",        "UPDLOCK",     "HOLDLOCK",
        "NOWAIT", "READPAST",        "PAGLOCK",        "TABLOCK",     "TABLOCKX",
        "XLOCK",  "READCOMMITTED",   "REPEATABLEREAD", "SERIALIZABLE"};
    return k.contains(w);
}

// True when tokens (from, to) hold only table hints and commas.
bool onlyHints(const std::vector<Token> &t, int from, int to)
{
    if (to <= from)
        return false;
    for (int k = from; k < to; ++k) {
        if (t[size_t(k)].kind == TokKind::Comma)
            continue;
        if (t[size_t(k)].kind != TokKind::Word || !isHintWord(upper(t[size_t(k)])))
            return false;
    }
    return true;
}

bool isNameTok(const Token &t)
{
    return t.kind == TokKind::Name || (t.kind == TokKind::Word && !isKeyword(t));
}

QString nameValue(const Token &t)
{
    return t.kind == TokKind::Name ? t.value : t.text;
}

namespace {

bool isNameOrWord(const Token &t)
{
    return t.kind == TokKind::Name || t.kind == TokKind::Word;
}

// (NOLOCK) or WITH (NOLOCK, …) after a table name, its '(' at i: the index of its ')', the
// WITH dropped from out; -1 when the parenthesis holds no hints or follows no table.
int hintsEnd(const std::vector<Token> &in, int i, std::vector<Token> &out)
{
    const int n = int(in.size());
    int close = i + 1;
    while (close < n && in[size_t(close)].kind != TokKind::RParen
           && in[size_t(close)].kind != TokKind::LParen)
        ++close;
    if (close >= n || in[size_t(close)].kind != TokKind::RParen || !onlyHints(in, i + 1, close))
        return -1;
    const bool afterWith = !out.empty() && isWord(out.back(), "WITH");
    const bool afterName = !out.empty()
        && (out.back().kind == TokKind::Name
            || (out.back().kind == TokKind::Word && !isKeyword(out.back())));
    if (!afterWith && !afterName)
        return -1;
    if (afterWith)
        out.pop_back();
    return close;
}

// dbo. at i, dropped with any database before it (db.dbo.T).
bool droppedSchema(const std::vector<Token> &in, int i, std::vector<Token> &out)
{
    const Token &t = in[size_t(i)];
    if (!isNameOrWord(t) || nameValue(t).compare(u"dbo", Qt::CaseInsensitive) != 0
        || i + 1 >= int(in.size()) || in[size_t(i) + 1].kind != TokKind::Dot)
        return false;
    if (out.size() >= 2 && out.back().kind == TokKind::Dot && isNameOrWord(out[out.size() - 2])) {
        out.pop_back();
        out.pop_back();
    }
    return true;
}

// db..T: the database before the two dots at i dropped.
bool droppedDatabase(const std::vector<Token> &in, int i, std::vector<Token> &out)
{
    if (in[size_t(i)].kind != TokKind::Dot || i + 1 >= int(in.size())
        || in[size_t(i) + 1].kind != TokKind::Dot || out.empty() || !isNameOrWord(out.back()))
        return false;
    out.pop_back();
    return true;
}

} // namespace

// Drops table hints (WITH (NOLOCK), (NOLOCK)) and the dbo schema with any database in
// front of it (db.dbo.T, db..T): the embedded engine keeps one database per file.
std::vector<Token> dropHintsAndSchema(const std::vector<Token> &in)
{
    std::vector<Token> out;
    out.reserve(in.size());
    const int n = int(in.size());
    for (int i = 0; i < n; ++i) {
        const Token &t = in[size_t(i)];
        if (t.kind == TokKind::LParen) {
            if (const int close = hintsEnd(in, i, out); close >= 0) {
                i = close;
                continue;
            }
        }
        if (droppedSchema(in, i, out) || droppedDatabase(in, i, out)) {
            ++i; // the dot after it
            continue;
        }
        out.push_back(t);
        if (t.kind == TokKind::Name && t.value.contains(u']'))
            out.back().text = bracketed(t.value); // [a]]b]: SQLite reads no "]]"
        if (t.kind == TokKind::Word && t.text.startsWith(u'#')) {
            // A temporary table's name (#t): SQLite takes it bracketed.
            out.back().kind = TokKind::Name;
            out.back().value = t.text;
            out.back().text = u'[' + t.text + u']';
        }
    }
    return out;
}

void translateStatement(std::vector<Token> tokens, Scope &scope, Translation &result)
{
    Stmt s;
    s.schema = scope.schema;
    s.scope = &scope;
    s.t = std::move(tokens);
    if (s.t.empty())
        return;
    try {
        translateStatementInto(s, result.statements);
    } catch (Untranslatable &u) {
        // SQL Server names the token where it stopped reading.
        if (u.near.isEmpty() && u.number == 0)
            u.near = s.t[size_t(std::clamp(s.at, 0, int(s.t.size()) - 1))].text;
        throw;
    }
    while (result.resultTypes.size() < result.statements.size())
        result.resultTypes << QList<ColumnType>();
    if (!s.resultTypes.isEmpty() && !result.statements.isEmpty())
        result.resultTypes.last() = s.resultTypes;
}

// SET DATEFORMAT, SET DATEFIRST, SET LANGUAGE: the scope's options change for the later
// statements, and the statement the engine applies is returned (empty for other options).
QString sessionOption(Stmt &s)
{
    const int n = int(s.t.size());
    if (n < 2)
        return QString();
    const QString option = upper(s.t[1]);
    if (option != u"DATEFORMAT" && option != u"DATEFIRST" && option != u"LANGUAGE")
        return QString();
    if (n != 3)
        fail(QStringLiteral("SET %1").arg(option));
    const Token &v = s.t[2];
    const QString value = v.kind == TokKind::String ? v.value : nameValue(v);
    QString normal = value;
    if (option == u"DATEFORMAT") {
        const auto order = tsql::dateOrderOf(value);
        if (!order)
            refuse(2741,
                   QStringLiteral("SET DATEFORMAT date order '%1' is not supported.")
                       .arg(value.left(40)));
        normal = tsql::dateOrderName(*order);
    } else if (option == u"DATEFIRST") {
        bool ok = false;
        const int day = value.toInt(&ok);
        if (!ok || day < 1 || day > 7)
            refuse(2742, QStringLiteral("SET DATEFIRST %1 is out of range.").arg(value.left(40)));
        normal = QString::number(day);
    } else if (!tsql::languageOptions(value)) {
        fail(QStringLiteral("SET LANGUAGE %1").arg(value.left(40)));
    }
    const QString statement = tsql::sessionStatement(option, normal);
    tsql::applySessionStatement(statement, s.scope->session);
    return statement;
}

void registerDerived(Stmt &s, const QString &name, const DerivedColumns &columns)
{
    const QString key = name.toUpper();
    if (s.aliases.contains(key))
        return;
    const auto known = s.derived.find(key);
    if (known != s.derived.end())
        known->clear();
    else
        s.derived.insert(key, columns);
}

namespace {

// A common table expression's column list (a, b) at i: written after its name in `head`
// and named in `listed`; the index past it.
int cteColumns(const Stmt &s, int i, QString &head, QStringList &listed)
{
    const int m = s.match[size_t(i)];
    QStringList cols;
    for (const auto &[x, y] : splitArgs(s, i + 1, m)) {
        if (y - x != 1 || !isNameTok(s.t[size_t(x)]))
            fail(QStringLiteral("columnas de WITH"));
        cols << s.t[size_t(x)].text;
        listed << nameValue(s.t[size_t(x)]);
    }
    head += QStringLiteral(" (") + cols.join(QStringLiteral(", ")) + u')';
    return m + 1;
}

// One common table expression at i, name [(columns)] AS (SELECT …): its query translated
// into `ctes`, its columns typed in `typed` for the later ones and for the statement; the
// index past it.
int commonTableExpression(Stmt &s, int i, QStringList &ctes, QHash<QString, DerivedColumns> &typed)
{
    const int n = int(s.t.size());
    if (i >= n || !isNameTok(s.t[size_t(i)]))
        fail(QStringLiteral("forma de WITH"));
    QString head = s.t[size_t(i)].text;
    const QString name = nameValue(s.t[size_t(i)]);
    ++i;
    QStringList listed;
    if (i < n && s.t[size_t(i)].kind == TokKind::LParen)
        i = cteColumns(s, i, head, listed);
    if (i + 2 >= n || !isWord(s.t[size_t(i)], "AS") || s.t[size_t(i) + 1].kind != TokKind::LParen
        || !isWord(s.t[size_t(i) + 2], "SELECT"))
        fail(QStringLiteral("forma de WITH"));
    const int m = s.match[size_t(i) + 1];
    DerivedColumns columns;
    ctes << head + QStringLiteral(" AS (")
            + selectText(s, i + 2, m, nullptr, nullptr, listed.isEmpty() ? &columns : nullptr)
            + u')';
    registerDerived(s, name, columns);
    typed.insert(name.toUpper(), columns);
    return m + 1;
}

// Common table expressions: each one's query translated, then the statement that follows
// them translated on its own and put after them.
void withStatement(Stmt &s, QStringList &out)
{
    const int n = int(s.t.size());
    QStringList ctes;
    QHash<QString, DerivedColumns> typed;
    int i = commonTableExpression(s, 1, ctes, typed);
    while (i < n && s.t[size_t(i)].kind == TokKind::Comma)
        i = commonTableExpression(s, i + 1, ctes, typed);
    if (i >= n)
        fail(QStringLiteral("WITH sin instrucción"));
    Translation resto;
    struct Lend { // the statement sees the expressions only while it is translated
        Scope &scope;
        const QHash<QString, DerivedColumns> *outer;
        ~Lend() { scope.ctes = outer; }
    } lend{*s.scope, s.scope->ctes};
    s.scope->ctes = &typed;
    translateStatement(std::vector<Token>(s.t.begin() + i, s.t.end()), *s.scope, resto);
    if (resto.statements.size() != 1)
        fail(QStringLiteral("forma de WITH"));
    s.resultTypes = resto.resultTypes.value(0);
    out << QStringLiteral("WITH ") + ctes.join(QStringLiteral(", ")) + u' '
            + resto.statements.front();
}

void selectStatement(Stmt &s, QStringList &out)
{
    rewriteRollup(s);
    out << selectText(s, 0, int(s.t.size()));
}

void insertInto(Stmt &s, QStringList &out)
{
    out << insertStatement(s);
}

void updateTable(Stmt &s, QStringList &out)
{
    out << updateStatement(s);
}

void deleteFrom(Stmt &s, QStringList &out)
{
    out << deleteStatement(s);
}

void truncateTable(Stmt &s, QStringList &out)
{
    if (s.t.size() != 3 || !isWord(s.t[1], "TABLE") || !isNameTok(s.t[2]))
        fail(QStringLiteral("TRUNCATE"));
    out << QStringLiteral("DELETE FROM ") + s.t[2].text;
    // The identity's count starts again: SQLite's sequence where it counts it (a trigger's
    // identity is the row id, which starts again with the table empty).
    const QString name = nameValue(s.t[2]);
    const IdentityLookup *counted = s.scope ? s.scope->countedIdentity : nullptr;
    if (counted && *counted ? !(*counted)(name).isEmpty() : !identityOf(s, name).isEmpty()) {
        const QString reset =
            QStringLiteral("DELETE FROM %1.sqlite_sequence WHERE name = %2 COLLATE NOCASE")
                .arg(name.startsWith(u'#') ? QStringLiteral("temp") : QStringLiteral("main"),
                     quoteText(name));
        out << reset;
        if (s.scope && s.scope->engineObjects)
            (*s.scope->engineObjects)[reset] = QStringList{QStringLiteral("SQLITE_SEQUENCE")};
    }
}

void execProcedure(Stmt &s, QStringList &out)
{
    out << execStatement(s);
}

// BEGIN [DISTRIBUTED] TRAN[SACTION] [name], COMMIT and ROLLBACK [TRAN | WORK] [name].
void transactionStatement(Stmt &s, QStringList &out)
{
    const QString &k = upper(s.t.front());
    const int n = int(s.t.size());
    const bool begin = k == u"BEGIN";
    int i = 1;
    if (begin && i < n && isWord(s.t[size_t(i)], "DISTRIBUTED"))
        ++i;
    const bool tranWord = i < n
        && (isWord(s.t[size_t(i)], "TRAN") || isWord(s.t[size_t(i)], "TRANSACTION")
            || (!begin && isWord(s.t[size_t(i)], "WORK")));
    if (begin && !tranWord)
        fail(QStringLiteral("bloque BEGIN … END"));
    if (tranWord)
        ++i;
    if (i < n && isNameTok(s.t[size_t(i)]))
        ++i; // transaction name
    if (i != n)
        fail(QStringLiteral("%1 %2").arg(k, s.t[size_t(i)].text.left(40)));
    out << k;
}

// Most session options (NOCOUNT, ANSI_*, XACT_ABORT, …) mean nothing here; ROWCOUNT would
// change results; an option set from a variable is not taken.
void setOption(Stmt &s, QStringList &out)
{
    for (const Token &t : s.t)
        if (t.kind == TokKind::Word && t.text.startsWith(u'@'))
            fail(QStringLiteral("SET %1").arg(t.text.left(40)));
    if (s.t.size() > 1 && isWord(s.t[1], "ROWCOUNT"))
        fail(QStringLiteral("SET ROWCOUNT"));
    if (const QString option = sessionOption(s); !option.isEmpty())
        out << option;
}

void createObject(Stmt &s, QStringList &out)
{
    const size_t n = s.t.size();
    if (n > 1 && isWord(s.t[1], "TABLE"))
        out << createTable(s);
    else if (n > 1 && isWord(s.t[1], "VIEW"))
        out << viewStatement(s, 2);
    else if (n > 1
             && (isWord(s.t[1], "INDEX") || isWord(s.t[1], "UNIQUE") || isWord(s.t[1], "CLUSTERED")
                 || isWord(s.t[1], "NONCLUSTERED")))
        out << createIndex(s, 1);
    else
        fail(QStringLiteral("CREATE %1").arg(n > 1 ? s.t[1].text.left(40) : QString()));
}

void alterObject(Stmt &s, QStringList &out)
{
    const size_t n = s.t.size();
    if (n > 1 && isWord(s.t[1], "TABLE"))
        out << alterTable(s);
    else
        fail(QStringLiteral("ALTER %1").arg(n > 1 ? s.t[1].text.left(40) : QString()));
}

void dropObject(Stmt &s, QStringList &out)
{
    out << dropStatement(s);
}

// Each statement by the word it starts with, and what writes its translation into `out`.
struct StatementKind {
    QStringView word;
    void (*write)(Stmt &s, QStringList &out);
};

// clang-format off
const StatementKind kStatementKinds[] = {
    {u"WITH", withStatement},
    {u"SELECT", selectStatement},
    {u"INSERT", insertInto},
    {u"UPDATE", updateTable},
    {u"DELETE", deleteFrom},
    {u"TRUNCATE", truncateTable},
    {u"EXEC", execProcedure},
    {u"EXECUTE", execProcedure},
    {u"BEGIN", transactionStatement},
    {u"COMMIT", transactionStatement},
    {u"ROLLBACK", transactionStatement},
    {u"SET", setOption},
    {u"CREATE", createObject},
    {u"ALTER", alterObject},
    {u"DROP", dropObject},
};
// clang-format on

} // namespace

void translateStatementInto(Stmt &s, QStringList &out)
{
    computeMatches(s);
    collectTables(s);
    if (s.scope && s.scope->ctes) {
        for (auto it = s.scope->ctes->constBegin(); it != s.scope->ctes->constEnd(); ++it)
            registerDerived(s, it.key(), it.value());
        s.scope->ctes = nullptr;
    }
    const Token &first = s.t.front();
    const QString &k = upper(first);
    for (const StatementKind &kind : kStatementKinds) {
        if (k == kind.word) {
            kind.write(s, out);
            return;
        }
    }
    const int n = int(s.t.size());
    if (isNameTok(first) && readChain(s, 0, n).end == n) {
        // A bare table name opens the whole table.
        out << QStringLiteral("SELECT * FROM ") + readChain(s, 0, n).text;
        return;
    }
    fail(k.isEmpty() ? first.text.left(40) : QStringLiteral("instrucción %1").arg(k.left(40)));
}

} // namespace ado::sqlt
