#include "SqliteTranslator.h"

#include "TsqlDates.h"
#include "TsqlDecimal.h"
#include "TsqlLexer.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <map>
#include <vector>

// SQL Server statements to SQLite, on tokens. Each statement goes through three steps:
// a token pass that drops what SQLite does without (table hints, the dbo schema), a
// dispatch on the statement's first word, and the expression pass, which builds a flat
// list of items for each parenthesis level (function calls and groups already rendered)
// and then rewrites date literals, COLLATE and "+" on that list.

namespace ado {

namespace {

using tsql::Token;
using tsql::TokKind;

constexpr int kMaxNesting = 150;

struct Untranslatable {
    QString what;
};

[[noreturn]] void fail(const QString &what)
{
    throw Untranslatable{what};
}

QString upper(const Token &t)
{
    return t.kind == TokKind::Word ? t.text.toUpper() : QString();
}

bool isWord(const Token &t, const char *w)
{
    return t.kind == TokKind::Word && t.text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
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
        "OPTION",  "FOR",       "IF",      "WHILE"};
    return k;
}

bool isKeyword(const Token &t)
{
    return t.kind == TokKind::Word && keywords().contains(upper(t));
}

// Words that may start a statement; the text is split before them (see splitStatements).
bool isStatementStart(const QString &w)
{
    static const QSet<QString> k = {"SELECT", "INSERT",   "UPDATE",    "DELETE",  "CREATE",
                                    "ALTER",  "DROP",     "EXEC",      "EXECUTE", "BEGIN",
                                    "COMMIT", "ROLLBACK", "SAVE",      "IF",      "WHILE",
                                    "SET",    "TRUNCATE", "DECLARE",   "PRINT",   "GRANT",
                                    "REVOKE", "USE",      "RAISERROR", "RETURN",  "GO"};
    return k.contains(w);
}

QString quoteText(const QString &value)
{
    QString v = value;
    v.replace(u'\'', QStringLiteral("''"));
    return u'\'' + v + u'\'';
}

enum class Ty { Unknown, Text, Number, Date };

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

// SQL Server's type of a numeric expression: `code` as tsql::NumCode (a scale of 0 or more
// is decimal(prec, code)), kNoNum when the expression is no known number.
constexpr int kNoNum = -100;

struct NumT {
    int code = kNoNum;
    int prec = 0;
};

enum class IK { Operand, Op, Cmp, Keyword, Comma };

struct Item {
    IK kind = IK::Operand;
    QString text;
    Ty type = Ty::Unknown;
    QString word;         // keyword or operator, upper case
    bool literal = false; // a text literal; `value` holds its content
    QString value;
    bool ident = false; // a column reference: `qual`.`column`
    QString qual, column;
    NumT num; // SQL Server's type when a number
};

struct LevelOpts {
    bool forceDate = false; // inside CONVERT(datetime, …)
    const QStringList *insertColumns = nullptr;
    bool allowCollate = true;
};

struct Stmt {
    std::vector<Token> t;
    std::vector<int> match; // index of the matching parenthesis
    const ColumnTypeLookup *schema = nullptr;
    QStringList tables;              // tables the statement names
    QHash<QString, QString> aliases; // upper-case alias -> table
    int depth = 0;
    QList<ColumnType> resultTypes; // of the statement's own SELECT list
};

struct DepthGuard {
    explicit DepthGuard(Stmt &s) : s(s)
    {
        if (++s.depth > kMaxNesting)
            fail(QStringLiteral("anidamiento demasiado profundo"));
    }
    ~DepthGuard() { --s.depth; }
    Stmt &s;
};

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

// ---- numeric types ---------------------------------------------------------------------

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
    case 6:
        return {tsql::kNumMoney, 19};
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
        return {tsql::kNumMoney, 19};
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
    const auto known = [](const NumT &n) { return n.code != kNoNum && n.code != tsql::kNumUnknown; };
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

// ---- token pass ---------------------------------------------------------------------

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
            // (NOLOCK) or WITH (NOLOCK, …) after a table name
            int close = i + 1;
            while (close < n && in[size_t(close)].kind != TokKind::RParen
                   && in[size_t(close)].kind != TokKind::LParen)
                ++close;
            if (close < n && in[size_t(close)].kind == TokKind::RParen
                && onlyHints(in, i + 1, close)) {
                const bool afterWith = !out.empty() && isWord(out.back(), "WITH");
                const bool afterName = !out.empty()
                    && (out.back().kind == TokKind::Name
                        || (out.back().kind == TokKind::Word && !isKeyword(out.back())));
                if (afterWith || afterName) {
                    if (afterWith)
                        out.pop_back();
                    i = close;
                    continue;
                }
            }
        }
        if ((t.kind == TokKind::Word || t.kind == TokKind::Name)
            && nameValue(t).compare(u"dbo", Qt::CaseInsensitive) == 0 && i + 1 < n
            && in[size_t(i) + 1].kind == TokKind::Dot) {
            // db.dbo.T: drop "db." too
            if (out.size() >= 2 && out.back().kind == TokKind::Dot
                && (out[out.size() - 2].kind == TokKind::Name
                    || out[out.size() - 2].kind == TokKind::Word)) {
                out.pop_back();
                out.pop_back();
            }
            ++i; // skip the dot
            continue;
        }
        if (t.kind == TokKind::Dot && i + 1 < n && in[size_t(i) + 1].kind == TokKind::Dot
            && !out.empty()
            && (out.back().kind == TokKind::Name || out.back().kind == TokKind::Word)) {
            out.pop_back(); // db..T
            ++i;
            continue;
        }
        out.push_back(t);
    }
    return out;
}

// ---- statement splitting -------------------------------------------------------------

// Splits at ";", at GO lines and at a statement word that cannot continue the statement
// before it: INSERT … SELECT, CREATE VIEW … AS SELECT, UNION SELECT and the SET of an
// UPDATE stay together, and subqueries are inside parentheses.
std::vector<std::vector<Token>> splitStatements(const std::vector<Token> &t)
{
    std::vector<std::vector<Token>> out;
    std::vector<Token> cur;
    int depth = 0;
    QString kind, second;
    bool sawSet = false, sawValues = false, swallow = false;
    auto close = [&] {
        if (!cur.empty())
            out.push_back(std::move(cur));
        cur.clear();
        kind.clear();
        second.clear();
        sawSet = sawValues = swallow = false;
    };
    for (size_t i = 0; i < t.size(); ++i) {
        const Token &tok = t[i];
        if (tok.kind == TokKind::LParen)
            ++depth;
        else if (tok.kind == TokKind::RParen)
            depth = std::max(0, depth - 1);
        if (depth == 0 && tok.kind == TokKind::Semi && !swallow) {
            close();
            continue;
        }
        if (depth == 0 && tok.kind == TokKind::Word && !swallow) {
            const QString w = upper(tok);
            if (w == u"GO" && (cur.empty() || tok.newline)
                && (i + 1 == t.size() || t[i + 1].newline)) {
                close();
                continue;
            }
            if (!cur.empty() && isStatementStart(w)) {
                bool split = true;
                const QString prev = upper(cur.back());
                if (w == u"SELECT"
                    && ((kind == u"INSERT" && !sawValues) || prev == u"UNION" || prev == u"ALL"
                        || prev == u"EXCEPT" || prev == u"INTERSECT" || prev == u"AS"))
                    split = false;
                if (w == u"SET" && kind == u"UPDATE" && !sawSet) {
                    split = false;
                    sawSet = true;
                }
                // WITH names … AS (…) is followed by the statement that uses them.
                if (kind == u"WITH"
                    && (w == u"INSERT" || w == u"SELECT" || w == u"UPDATE" || w == u"DELETE")) {
                    split = false;
                    kind = w;
                }
                if (split)
                    close();
            }
            if (cur.empty()) {
                kind = w;
                if (w == u"IF" || w == u"WHILE" || w == u"DECLARE")
                    swallow = true; // refused whole; see translateStatement
            } else if (cur.size() == 1) {
                second = w;
                if ((kind == u"CREATE" || kind == u"ALTER")
                    && (w == u"PROCEDURE" || w == u"PROC" || w == u"FUNCTION" || w == u"TRIGGER"))
                    swallow = true;
                if (kind == u"BEGIN" && w != u"TRAN" && w != u"TRANSACTION" && w != u"DISTRIBUTED")
                    swallow = true;
            }
            if (w == u"VALUES")
                sawValues = true;
        }
        cur.push_back(tok);
    }
    close();
    return out;
}

// ---- expressions ----------------------------------------------------------------------

QString render(const std::vector<Item> &items, size_t from = 0, size_t to = size_t(-1))
{
    QString out;
    to = std::min(to, items.size());
    for (size_t i = from; i < to; ++i) {
        if (items[i].kind == IK::Comma) {
            out += u',';
            continue;
        }
        if (!out.isEmpty())
            out += u' ';
        out += items[i].text;
    }
    return out;
}

std::vector<Item> level(Stmt &s, int b, int e, const LevelOpts &opts);
QString selectText(Stmt &s, int b, int e, const QStringList *insertColumns = nullptr,
                   NumT *single = nullptr);

QString exprText(Stmt &s, int b, int e, const LevelOpts &opts, Ty *type = nullptr,
                 NumT *num = nullptr)
{
    std::vector<Item> items = level(s, b, e, opts);
    if (type)
        *type = items.size() == 1 ? items.front().type : Ty::Unknown;
    if (num)
        *num = items.size() == 1 ? items.front().num : NumT{};
    return render(items);
}

std::vector<std::pair<int, int>> splitArgs(const Stmt &s, int b, int e)
{
    std::vector<std::pair<int, int>> args;
    if (b >= e)
        return args;
    int start = b;
    for (int i = b; i < e; ++i) {
        if (s.t[size_t(i)].kind == TokKind::LParen) {
            i = s.match[size_t(i)];
            continue;
        }
        if (s.t[size_t(i)].kind == TokKind::Comma) {
            args.emplace_back(start, i);
            start = i + 1;
        }
    }
    args.emplace_back(start, e);
    for (const auto &[x, y] : args)
        if (x >= y)
            fail(QStringLiteral("argumento vacío"));
    return args;
}

struct SqlType {
    QString base;       // lower case
    qint64 length = -1; // -1 none given, -2 max
    qint64 scale = 0;   // the second number, numeric(p, s)
    QString text;       // as declared, brackets removed
};

SqlType parseType(const Stmt &s, int b, int e)
{
    SqlType ty;
    if (b >= e || (s.t[size_t(b)].kind != TokKind::Word && s.t[size_t(b)].kind != TokKind::Name))
        fail(QStringLiteral("tipo de dato"));
    ty.base = nameValue(s.t[size_t(b)]).toLower();
    ty.text = nameValue(s.t[size_t(b)]);
    int i = b + 1;
    if (i < e && s.t[size_t(i)].kind == TokKind::Word
        && (ty.base == u"double" || ty.base == u"national" || ty.base == u"char"
            || ty.base == u"character")) {
        // double precision, char varying, …
        ty.base += u' ' + s.t[size_t(i)].text.toLower();
        ty.text += u' ' + s.t[size_t(i)].text;
        ++i;
    }
    if (i < e && s.t[size_t(i)].kind == TokKind::LParen) {
        const int m = s.match[size_t(i)];
        if (m >= e)
            fail(QStringLiteral("tipo de dato"));
        QStringList parts;
        for (int k = i + 1; k < m; ++k) {
            const Token &a = s.t[size_t(k)];
            if (a.kind == TokKind::Number && !a.text.contains(u'.') && !a.text.contains(u'e')
                && !a.text.contains(u'E') && a.text.size() <= 10) {
                parts << a.text;
            } else if (isWord(a, "max")) {
                parts << QStringLiteral("max");
            } else if (a.kind != TokKind::Comma) {
                fail(QStringLiteral("tipo de dato %1").arg(ty.text));
            }
        }
        if (parts.isEmpty() || parts.size() > 2)
            fail(QStringLiteral("tipo de dato %1").arg(ty.text));
        if (parts.front() == u"max")
            ty.length = -2;
        else
            ty.length = parts.front().toLongLong();
        if (parts.size() == 2)
            ty.scale = parts.back().toLongLong();
        if (ty.length == -2) {
            // SQLite wants a number there; ADO reports (max) with these sizes.
            const bool wide = ty.base.startsWith(u'n');
            parts.front() = wide ? QStringLiteral("1073741823") : QStringLiteral("2147483647");
        }
        ty.text += u'(' + parts.join(QStringLiteral(", ")) + u')';
        i = m + 1;
    }
    if (i != e)
        fail(QStringLiteral("tipo de dato %1").arg(ty.text));
    return ty;
}

enum class TypeFamily { Integer, Text, Date, DateOnly, Number, Bit, Other };

TypeFamily familyOf(const QString &base)
{
    static const QSet<QString> ints = {"int", "integer", "bigint", "smallint", "tinyint"};
    static const QSet<QString> texts = {"char",          "varchar",
                                        "nchar",         "nvarchar",
                                        "text",          "ntext",
                                        "char varying",  "character varying",
                                        "national char", "national character",
                                        "sysname"};
    static const QSet<QString> dates = {"datetime", "smalldatetime", "datetime2"};
    static const QSet<QString> nums = {"money", "smallmoney", "decimal",         "numeric",
                                       "float", "real",       "double precision"};
    if (ints.contains(base))
        return TypeFamily::Integer;
    if (texts.contains(base))
        return TypeFamily::Text;
    if (dates.contains(base))
        return TypeFamily::Date;
    if (base == u"date")
        return TypeFamily::DateOnly;
    if (nums.contains(base))
        return TypeFamily::Number;
    if (base == u"bit")
        return TypeFamily::Bit;
    return TypeFamily::Other;
}

// A lone date literal converted now, so that the statement keeps comparing plain text.
bool literalDate(const Stmt &s, int b, int e, QString &stored)
{
    if (e - b != 1 || s.t[size_t(b)].kind != TokKind::String)
        return false;
    if (s.t[size_t(b)].value.trimmed().isEmpty()) {
        stored = tsql::blankDateStored();
        return true;
    }
    const tsql::DateText d = tsql::parseDateText(s.t[size_t(b)].value);
    if (!d.valid)
        return false; // ss_todate raises SQL Server's error when the statement runs
    stored = tsql::storedForm(d.value);
    return true;
}

// CONVERT(type, x[, style]) and CAST(x AS type).
Item conversion(Stmt &s, const SqlType &type, int xb, int xe, const QString &style,
                const LevelOpts &outer)
{
    Item it;
    const TypeFamily fam = familyOf(type.base);
    LevelOpts opts;
    opts.allowCollate = outer.allowCollate;
    if (fam == TypeFamily::Date || fam == TypeFamily::DateOnly) {
        QString stored;
        QString inner;
        if ((style.isEmpty() || style == u"103" || style == u"3")
            && literalDate(s, xb, xe, stored)) {
            inner = quoteText(stored);
        } else {
            opts.forceDate = true;
            Ty ty = Ty::Unknown;
            const QString x = exprText(s, xb, xe, opts, &ty);
            // A date column already holds the stored form: nothing to convert per row.
            inner = ty == Ty::Date && style.isEmpty()
                ? x
                : QStringLiteral("ss_todate(") + x
                    + (style.isEmpty() ? QString() : QStringLiteral(", ") + style) + u')';
        }
        it.text = fam == TypeFamily::DateOnly
            ? QStringLiteral("(substr(%1, 1, 10) || 'T00:00:00')").arg(inner)
            : inner;
        it.type = Ty::Date;
        return it;
    }
    NumT xNum;
    const QString x = exprText(s, xb, xe, opts, nullptr, &xNum);
    it.num = numOfTypeName(type.base, type.length, type.scale);
    switch (fam) {
    case TypeFamily::Integer:
        it.text = QStringLiteral("ss_toint(%1)").arg(x);
        it.type = Ty::Number;
        break;
    case TypeFamily::Number:
        if (it.num.code == tsql::kNumMoney)
            it.text = QStringLiteral("ss_todec(%1, -1, 4)").arg(x);
        else if (it.num.code >= 0)
            it.text = QStringLiteral("ss_todec(%1, %2, %3)").arg(x).arg(it.num.prec).arg(it.num.code);
        else
            it.text = QStringLiteral("ss_tonum(%1)").arg(x);
        it.type = Ty::Number;
        break;
    case TypeFamily::Bit:
        it.text = QStringLiteral("ss_tobit(%1)").arg(x);
        it.type = Ty::Number;
        break;
    case TypeFamily::Text: {
        const qint64 n = type.length == -1 ? 30 : (type.length == -2 ? -1 : type.length);
        const QString styleArg = style.isEmpty() ? QStringLiteral("NULL") : style;
        if (xNum.code != kNoNum && xNum.code != tsql::kNumUnknown
            && xNum.code != tsql::kNumFloat)
            it.text = QStringLiteral("ss_numtext(%1, %2, %3, %4)")
                          .arg(x, QString::number(xNum.code), styleArg, QString::number(n));
        else
            it.text = QStringLiteral("ss_totext(%1, %2, %3)").arg(x, QString::number(n), styleArg);
        it.num = {};
        it.type = Ty::Text;
        if (outer.allowCollate)
            it.text += QStringLiteral(" COLLATE SSCI");
        break;
    }
    default:
        fail(QStringLiteral("conversión a %1").arg(type.text));
    }
    return it;
}

Ty functionType(const QString &name)
{
    static const QSet<QString> texts = {
        "SS_LEFT",  "SS_RIGHT",     "SS_SUBSTRING", "LTRIM",  "RTRIM",      "TRIM", "SS_UPPER",
        "SS_LOWER", "SS_REPLICATE", "SS_SPACE",     "SS_STR", "SS_REPLACE", "CHAR", "NCHAR"};
    static const QSet<QString> nums = {
        "SS_LEN", "SS_DATALENGTH", "SS_CHARINDEX", "COUNT",        "SUM",     "AVG",
        "ABS",    "ROUND",         "SS_CEILING",   "SS_FLOOR",     "SS_YEAR", "SS_MONTH",
        "SS_DAY", "SS_DATEPART",   "SS_DATEDIFF",  "SS_ISNUMERIC", "ASCII",   "UNICODE"};
    static const QSet<QString> dates = {"SS_GETDATE", "SS_DATEADD"};
    if (texts.contains(name))
        return Ty::Text;
    if (nums.contains(name))
        return Ty::Number;
    if (dates.contains(name))
        return Ty::Date;
    return Ty::Unknown;
}

// The exact aggregate for SUM or AVG of a value of type `arg`: SUM of int is int, of
// decimal(p,s) decimal(38,s); AVG of int is int, of decimal(p,s) decimal(38, max(s,6)).
// The result type is in the name, since DISTINCT aggregates take one argument only.
QString aggregateName(const QString &fn, const NumT &arg)
{
    const QString base = fn == u"SUM" ? QStringLiteral("ss_sum") : QStringLiteral("ss_avg");
    switch (arg.code) {
    case kNoNum:
    case tsql::kNumUnknown:
        return base;
    case tsql::kNumInt:
        return base + QStringLiteral("_int");
    case tsql::kNumBigInt:
        return base + QStringLiteral("_bigint");
    case tsql::kNumFloat:
        return base + QStringLiteral("_float");
    case tsql::kNumMoney:
        return base + QStringLiteral("_money");
    default:
        return base + QStringLiteral("_d%1").arg(fn == u"AVG" ? std::max(arg.code, 6) : arg.code);
    }
}

// SQL Server's type of a function's result, from its first argument's where it follows it.
NumT functionNum(const QString &up, const NumT &first)
{
    static const QSet<QString> ints = {"LEN",      "DATALENGTH", "CHARINDEX", "COUNT",
                                       "YEAR",     "MONTH",      "DAY",       "DATEPART",
                                       "DATEDIFF", "ISNUMERIC",  "ASCII",     "UNICODE"};
    if (ints.contains(up))
        return {tsql::kNumInt, 10};
    if (up == u"SUM" && first.code >= 0)
        return {first.code, 38};
    if (up == u"AVG" && first.code >= 0)
        return {std::max(first.code, 6), 38};
    if (up == u"SUM" || up == u"AVG" || up == u"MIN" || up == u"MAX" || up == u"ABS"
        || up == u"ROUND" || up == u"ISNULL" || up == u"COALESCE")
        return first;
    if ((up == u"CEILING" || up == u"FLOOR") && first.code >= 0)
        return {0, first.prec};
    if (up == u"CEILING" || up == u"FLOOR")
        return first;
    return {};
}

// A function call: name tokens end before `lp`, arguments within lp..rp.
Item functionCall(Stmt &s, const QString &name, int lp, int rp, const LevelOpts &outer)
{
    DepthGuard guard(s);
    const QString up = name.toUpper();
    const auto args = splitArgs(s, lp + 1, rp);
    LevelOpts opts;
    opts.allowCollate = outer.allowCollate;
    auto argc = [&](size_t lo, size_t hi) {
        if (args.size() < lo || args.size() > hi)
            fail(QStringLiteral("%1 con %2 argumentos").arg(name).arg(args.size()));
    };
    if (up == u"CONVERT") {
        argc(2, 3);
        const SqlType type = parseType(s, args[0].first, args[0].second);
        QString style;
        if (args.size() == 3) {
            const auto [sb, se] = args[2];
            if (se - sb != 1 || s.t[size_t(sb)].kind != TokKind::Number)
                fail(QStringLiteral("estilo de CONVERT"));
            style = s.t[size_t(sb)].text;
        }
        return conversion(s, type, args[1].first, args[1].second, style, outer);
    }
    if (up == u"CAST") {
        argc(1, 1);
        int as = -1;
        for (int i = lp + 1; i < rp; ++i) {
            if (s.t[size_t(i)].kind == TokKind::LParen)
                i = s.match[size_t(i)];
            else if (isWord(s.t[size_t(i)], "AS"))
                as = i;
        }
        if (as < 0)
            fail(QStringLiteral("CAST sin AS"));
        const SqlType type = parseType(s, as + 1, rp);
        return conversion(s, type, lp + 1, as, QString(), outer);
    }
    static const QHash<QString, QString> renamed = {{"ISNULL", "ifnull"},
                                                    {"LEN", "ss_len"},
                                                    {"DATALENGTH", "ss_datalength"},
                                                    {"SUBSTRING", "ss_substring"},
                                                    {"LEFT", "ss_left"},
                                                    {"RIGHT", "ss_right"},
                                                    {"CHARINDEX", "ss_charindex"},
                                                    {"REPLICATE", "ss_replicate"},
                                                    {"SPACE", "ss_space"},
                                                    {"STR", "ss_str"},
                                                    {"UPPER", "ss_upper"},
                                                    {"LOWER", "ss_lower"},
                                                    {"REPLACE", "ss_replace"},
                                                    {"ISNUMERIC", "ss_isnumeric"},
                                                    {"CEILING", "ss_ceiling"},
                                                    {"FLOOR", "ss_floor"},
                                                    {"YEAR", "ss_year"},
                                                    {"MONTH", "ss_month"},
                                                    {"DAY", "ss_day"},
                                                    {"GETDATE", "ss_getdate"},
                                                    {"DATEADD", "ss_dateadd"},
                                                    {"DATEDIFF", "ss_datediff"},
                                                    {"DATEPART", "ss_datepart"}};
    static const QHash<QString, std::pair<int, int>> arity = {
        {"ISNULL", {2, 2}},  {"LEN", {1, 1}},       {"DATALENGTH", {1, 1}}, {"SUBSTRING", {3, 3}},
        {"LEFT", {2, 2}},    {"RIGHT", {2, 2}},     {"CHARINDEX", {2, 3}},  {"REPLICATE", {2, 2}},
        {"SPACE", {1, 1}},   {"STR", {1, 3}},       {"UPPER", {1, 1}},      {"LOWER", {1, 1}},
        {"REPLACE", {3, 3}}, {"ISNUMERIC", {1, 1}}, {"CEILING", {1, 1}},    {"FLOOR", {1, 1}},
        {"YEAR", {1, 1}},    {"MONTH", {1, 1}},     {"DAY", {1, 1}},        {"GETDATE", {0, 0}},
        {"DATEADD", {3, 3}}, {"DATEDIFF", {3, 3}},  {"DATEPART", {2, 2}}};
    static const QSet<QString> unsupported = {
        "PATINDEX",       "STUFF",         "DATENAME",    "NEWID",      "OBJECT_ID", "COL_LENGTH",
        "SCOPE_IDENTITY", "IDENT_CURRENT", "SUSER_SNAME", "USER_NAME",  "DB_NAME",   "HOST_NAME",
        "ROW_NUMBER",     "RANK",          "FORMAT",      "CONCAT",     "IIF",       "TRY_CONVERT",
        "CHOOSE",         "EOMONTH",       "SYSDATETIME", "GETUTCDATE", "LOG",       "SQUARE",
        "POWER"};
    if (unsupported.contains(up))
        fail(QStringLiteral("función %1").arg(name));
    if (name.contains(u'.'))
        fail(QStringLiteral("función %1").arg(name));
    QString outName = renamed.value(up, name);
    if (arity.contains(up)) {
        const auto [lo, hi] = arity.value(up);
        argc(size_t(lo), size_t(hi));
    }
    QStringList rendered;
    Ty firstType = Ty::Unknown, secondType = Ty::Unknown;
    NumT firstNum;
    for (size_t k = 0; k < args.size(); ++k) {
        const auto [ab, ae] = args[k];
        if (k == 0 && (up == u"DATEADD" || up == u"DATEDIFF" || up == u"DATEPART")) {
            if (ae - ab != 1
                || (s.t[size_t(ab)].kind != TokKind::Word
                    && s.t[size_t(ab)].kind != TokKind::String))
                fail(QStringLiteral("parte de fecha de %1").arg(name));
            const Token &p = s.t[size_t(ab)];
            rendered << quoteText(p.kind == TokKind::String ? p.value : p.text.toLower());
            continue;
        }
        LevelOpts argOpts = opts;
        if (k > 0 && (up == u"DATEADD" || up == u"DATEDIFF" || up == u"DATEPART")
            && !(up == u"DATEADD" && k == 1))
            argOpts.forceDate = true; // DATEADD(d, n, '31/12/2024') reads a date
        Ty ty = Ty::Unknown;
        NumT num;
        rendered << exprText(s, ab, ae, argOpts, &ty, &num);
        if (k == 0) {
            firstType = ty;
            firstNum = num;
        }
        if (k == 1)
            secondType = ty;
    }
    Item it;
    // SUM and AVG: exact aggregates of SQL Server's result type (see aggregateName).
    if ((up == u"SUM" || up == u"AVG") && args.size() == 1)
        outName = aggregateName(up, firstNum);
    if (up == u"ROUND")
        outName = QStringLiteral("ss_round");
    it.text = outName + u'(' + rendered.join(QStringLiteral(", ")) + u')';
    const QString outUp = outName.toUpper();
    it.type = functionType(outUp);
    it.num = functionNum(up, firstNum);
    if (it.num.code != kNoNum)
        it.type = Ty::Number;
    if (outUp == u"IFNULL" || outUp == u"COALESCE" || outUp == u"NULLIF" || outUp == u"MAX"
        || outUp == u"MIN")
        it.type =
            firstType != Ty::Unknown ? firstType : (outUp == u"IFNULL" ? secondType : Ty::Unknown);
    if (it.type == Ty::Text && opts.allowCollate)
        it.text += QStringLiteral(" COLLATE SSCI");
    return it;
}

bool needsCollate(const QString &value)
{
    if (tsql::isStoredForm(value))
        return false;
    if (value.endsWith(u' '))
        return true;
    for (QChar c : value)
        if (c.isLetter())
            return true;
    return false;
}

const Item *columnAt(const std::vector<Item> &items, long k)
{
    if (k < 0 || k >= long(items.size()) || !items[size_t(k)].ident)
        return nullptr;
    return &items[size_t(k)];
}

bool isKw(const std::vector<Item> &items, long k, const char *w)
{
    return k >= 0 && k < long(items.size()) && items[size_t(k)].kind == IK::Keyword
        && items[size_t(k)].word == QLatin1String(w);
}

// The column a literal at k is compared with, assigned to or inserted into, if any.
const Item *partnerColumn(const std::vector<Item> &items, long k)
{
    const auto isCmp = [&](long j) {
        return j >= 0 && j < long(items.size()) && items[size_t(j)].kind == IK::Cmp;
    };
    if (isCmp(k - 1))
        if (const Item *c = columnAt(items, k - 2))
            return c;
    if (isCmp(k + 1))
        if (const Item *c = columnAt(items, k + 2))
            return c;
    long between = -1;
    if (isKw(items, k - 1, "BETWEEN"))
        between = k - 1;
    else if (isKw(items, k - 1, "AND") && isKw(items, k - 3, "BETWEEN"))
        between = k - 3;
    if (between >= 0) {
        long col = between - 1;
        if (isKw(items, col, "NOT"))
            --col;
        return columnAt(items, col);
    }
    return nullptr;
}

// The column of an INSERT's list that a value standing alone at k goes into, if any.
QString insertTarget(const std::vector<Item> &items, size_t k, const LevelOpts &opts)
{
    if (!opts.insertColumns)
        return QString();
    const bool alone = (k == 0 || items[k - 1].kind == IK::Comma)
        && (k + 1 == items.size() || items[k + 1].kind == IK::Comma);
    if (!alone)
        return QString();
    qsizetype position = 0;
    for (size_t j = 0; j < k; ++j)
        if (items[j].kind == IK::Comma)
            ++position;
    return position < opts.insertColumns->size() ? opts.insertColumns->at(position) : QString();
}

// 'TRUE' and 'FALSE' compared with, assigned to or inserted into a bit column are 1 and 0,
// as SQL Server converts them.
void fixBitLiterals(Stmt &s, std::vector<Item> &items, const LevelOpts &opts)
{
    constexpr int adBooleanCode = 11;
    for (size_t k = 0; k < items.size(); ++k) {
        Item &it = items[k];
        if (!it.literal)
            continue;
        const QString v = it.value.trimmed();
        const bool yes = v.compare(u"TRUE", Qt::CaseInsensitive) == 0;
        if (!yes && v.compare(u"FALSE", Qt::CaseInsensitive) != 0)
            continue;
        int code = 0;
        if (const Item *col = partnerColumn(items, long(k)))
            code = columnTypeCode(s, col->qual, col->column);
        else if (const QString target = insertTarget(items, k, opts); !target.isEmpty())
            code = columnTypeCode(s, QString(), target);
        if (code != adBooleanCode)
            continue;
        it.literal = false;
        it.text = yes ? QStringLiteral("1") : QStringLiteral("0");
        it.type = Ty::Number;
    }
}

void fixDateLiterals(Stmt &s, std::vector<Item> &items, const LevelOpts &opts)
{
    for (size_t k = 0; k < items.size(); ++k) {
        Item &it = items[k];
        if (!it.literal)
            continue;
        const tsql::DateText d = tsql::parseDateText(it.value);
        const bool blank = it.value.trimmed().isEmpty();
        if (!d.looksLikeDate && !blank)
            continue;
        bool asDate = opts.forceDate;
        if (!asDate) {
            if (const Item *col = partnerColumn(items, long(k)))
                asDate = isDateColumn(s, col->qual, col->column);
        }
        if (!asDate) {
            const QString target = insertTarget(items, k, opts);
            if (!target.isEmpty())
                asDate = isDateColumn(s, QString(), target);
        }
        if (!asDate)
            continue;
        if (!d.valid && !blank) {
            // Raised when the statement runs, with SQL Server's number (242).
            it.text = QStringLiteral("ss_todate(%1)").arg(quoteText(it.value));
            it.literal = false;
            it.type = Ty::Date;
            continue;
        }
        it.value = blank ? tsql::blankDateStored() : tsql::storedForm(d.value);
        it.type = Ty::Date;
    }
    for (Item &it : items) {
        if (!it.literal)
            continue;
        it.text = quoteText(it.value);
        if (opts.allowCollate && it.type != Ty::Date && needsCollate(it.value))
            it.text += QStringLiteral(" COLLATE SSCI");
    }
}

bool isBoundary(const Item &it)
{
    return it.kind == IK::Keyword || it.kind == IK::Comma || it.kind == IK::Cmp;
}

// CASE's type when every THEN and ELSE branch is one value of the same numeric type.
NumT caseNum(const std::vector<Item> &sub)
{
    NumT out;
    bool first = true;
    for (size_t k = 1; k < sub.size(); ++k) {
        if (!isKw(sub, long(k) - 1, "THEN") && !isKw(sub, long(k) - 1, "ELSE"))
            continue;
        const bool alone = k + 1 == sub.size() || sub[k + 1].kind == IK::Keyword;
        const NumT n = sub[k].num;
        if (!alone || (!first && (n.code != out.code || n.prec != out.prec)))
            return {};
        out = n;
        first = false;
    }
    return out;
}

bool isNumeric(const Item &it)
{
    return it.num.code != kNoNum || it.type == Ty::Number;
}

NumT numOf(const Item &it)
{
    if (it.num.code != kNoNum)
        return it.num;
    return it.type == Ty::Number ? NumT{tsql::kNumUnknown, 0} : NumT{};
}

QString codeText(const NumT &n)
{
    return QString::number(n.code == kNoNum ? int(tsql::kNumUnknown) : n.code);
}

// a op b as SQL Server computes it (see the header): texts join with "||", numbers go
// through the ss_ functions with the result's type, anything undecided through ss_plus.
Item combine(const Item &a, const QString &op, const Item &b)
{
    Item r;
    r.type = Ty::Number;
    if (op == u"+") {
        if (a.type == Ty::Text && b.type == Ty::Text) {
            r.text = a.text + QStringLiteral(" || ") + b.text;
            r.type = Ty::Text;
            return r;
        }
        if (!isNumeric(a) || !isNumeric(b)) {
            r.text = QStringLiteral("ss_plus(%1, %2)").arg(a.text, b.text);
            r.type = (a.type == Ty::Date || b.type == Ty::Date) ? Ty::Date : Ty::Unknown;
            return r;
        }
    }
    static const QHash<QString, QString> names = {{"+", "ss_add"},
                                                  {"-", "ss_sub"},
                                                  {"*", "ss_mul"},
                                                  {"/", "ss_div"},
                                                  {"%", "ss_mod"}};
    r.num = arithmeticType(numOf(a), numOf(b), op.at(0));
    if (op == u"-" && a.type == Ty::Date) { // a date less a number of days
        r.type = Ty::Date;
        r.num = {};
    }
    r.text = QStringLiteral("%1(%2, %3, %4)")
                 .arg(names.value(op), a.text, b.text, codeText(r.num));
    return r;
}

bool isOp(const Item &it, const char *ops)
{
    return it.kind == IK::Op && it.word.size() == 1 && QLatin1String(ops).contains(it.word.at(0));
}

// One run of operands and arithmetic operators between lower-precedence items, folded by
// precedence (* / % before + -, signs first). Returns where the folding stopped: a run
// that is no expression stays as it is, one followed by an alias keeps the alias.
size_t foldRun(const std::vector<Item> &items, size_t b, size_t e, Item &out)
{
    size_t k = b;
    auto factor = [&](Item &f) {
        QString sign;
        while (k < e && isOp(items[k], "+-"))
            sign += items[k++].word + u' ';
        if (k >= e || items[k].kind != IK::Operand)
            return false;
        f = items[k++];
        if (!sign.isEmpty()) {
            f.text = sign + f.text;
            f.literal = false;
            f.ident = false;
        }
        return true;
    };
    // operand (op operand)*, left to right
    auto chain = [&](auto &&operand, const char *ops, Item &acc) {
        if (!operand(acc))
            return false;
        while (k + 1 < e && isOp(items[k], ops)) {
            const QString op = items[k++].word;
            Item rhs;
            if (!operand(rhs))
                return false;
            acc = combine(acc, op, rhs);
        }
        return true;
    };
    auto term = [&](Item &t) { return chain(factor, "*/%", t); };
    Item acc;
    if (!chain(term, "+-", acc) || (k < e && items[k].kind == IK::Op))
        return b;
    out = acc;
    return k;
}

std::vector<Item> foldArithmetic(std::vector<Item> items)
{
    bool any = false;
    for (const Item &it : items)
        if (isOp(it, "+-*/%"))
            any = true;
    if (!any)
        return items;
    std::vector<Item> out;
    size_t i = 0;
    while (i < items.size()) {
        if (isBoundary(items[i])) {
            out.push_back(items[i++]);
            continue;
        }
        size_t j = i;
        bool arithmetic = false, bitwise = false;
        for (; j < items.size() && !isBoundary(items[j]); ++j) {
            if (items[j].kind == IK::Op && isOp(items[j], "+-*/%"))
                arithmetic = true;
            else if (items[j].kind == IK::Op && !isOp(items[j], "+-*/%"))
                bitwise = true;
        }
        Item folded;
        const size_t stop = arithmetic && !bitwise ? foldRun(items, i, j, folded) : i;
        if (stop > i + 1) {
            out.push_back(folded);
            i = stop;
        }
        for (; i < j; ++i)
            out.push_back(items[i]);
    }
    return out;
}

// A value written to a money or numeric column is rounded to the column's scale (and
// checked against its precision) as SQL Server stores it.
QString roundedWrite(const Stmt &s, const QString &qual, const QString &column, const Item &value)
{
    const NumT target = numOfColumn(columnType(s, qual, column));
    if (target.code != tsql::kNumMoney && target.code < 0)
        return value.text;
    if (value.text == u"NULL")
        return value.text;
    // A number literal that already fits needs nothing.
    if (value.num.code >= 0 && value.type == Ty::Number && !value.ident
        && value.text == value.text.trimmed() && !value.text.contains(u'(')
        && value.num.code <= (target.code == tsql::kNumMoney ? 4 : target.code))
        return value.text;
    if (target.code == tsql::kNumMoney)
        return QStringLiteral("ss_todec(%1, -1, 4)").arg(value.text);
    return QStringLiteral("ss_todec(%1, %2, %3)").arg(value.text).arg(target.prec).arg(target.code);
}

// INSERT … VALUES: each value standing alone in its place goes through roundedWrite.
void roundInsertedValues(const Stmt &s, std::vector<Item> &items, const QStringList &columns)
{
    qsizetype position = 0;
    for (size_t k = 0; k < items.size(); ++k) {
        if (items[k].kind == IK::Comma) {
            ++position;
            continue;
        }
        const bool alone = (k == 0 || items[k - 1].kind == IK::Comma)
            && (k + 1 == items.size() || items[k + 1].kind == IK::Comma);
        if (alone && items[k].kind == IK::Operand && position < columns.size())
            items[k].text = roundedWrite(s, QString(), columns.at(position), items[k]);
    }
}

// SQL Server compares a text with a number as numbers (the text converted, or a
// conversion error). SQLite does so only when one side is a column, through its
// affinity; a text function or literal against a number literal or numeric function
// would compare as unequal types, so LTRIM(RTRIM(PERIODO)) = 1 would never hold.
std::vector<Item> coerceComparisons(std::vector<Item> items)
{
    const long n = long(items.size());
    auto whole = [&](long k) { // an operand with nothing else of its expression beside it
        return k >= 0 && k < n && items[size_t(k)].kind == IK::Operand
            && (k == 0 || isBoundary(items[size_t(k) - 1]))
            && (k + 1 == n || isBoundary(items[size_t(k) + 1]));
    };
    for (long k = 1; k + 1 < n; ++k) {
        if (items[size_t(k)].kind != IK::Cmp || !whole(k - 1) || !whole(k + 1))
            continue;
        Item &a = items[size_t(k) - 1];
        Item &b = items[size_t(k) + 1];
        if (a.ident || b.ident)
            continue;
        Item *text = a.type == Ty::Text && b.type == Ty::Number
            ? &a
            : (b.type == Ty::Text && a.type == Ty::Number ? &b : nullptr);
        if (!text)
            continue;
        const Item &number = text == &a ? b : a;
        // An integer literal makes SQL Server read the text as int: '1.5' = 1 is an error.
        static const QRegularExpression integer(QStringLiteral("^[0-9]+$"));
        const bool asInt = integer.match(number.text).hasMatch();
        text->text = (asInt ? QStringLiteral("ss_toint(") : QStringLiteral("ss_tonum("))
            + text->text + u')';
        text->type = Ty::Number;
        text->literal = false;
    }
    return items;
}

std::vector<Item> level(Stmt &s, int b, int e, const LevelOpts &opts)
{
    DepthGuard guard(s);
    std::vector<Item> items;
    for (int i = b; i < e; ++i) {
        const Token &t = s.t[size_t(i)];
        Item it;
        switch (t.kind) {
        case TokKind::Semi:
            fail(QStringLiteral("';' dentro de una instrucción"));
        case TokKind::RParen:
            fail(QStringLiteral("paréntesis"));
        case TokKind::Dot:
            fail(QStringLiteral("'.' suelto"));
        case TokKind::Comma:
            it.kind = IK::Comma;
            it.text = QStringLiteral(",");
            break;
        case TokKind::Number:
            it.text = t.text;
            it.type = Ty::Number;
            it.num = numOfLiteral(t.text);
            break;
        case TokKind::String:
            it.literal = true;
            it.value = t.value;
            it.type = Ty::Text;
            break;
        case TokKind::Op: {
            const QString op = t.text;
            if (op == u"!<") {
                it.kind = IK::Cmp;
                it.text = QStringLiteral(">=");
            } else if (op == u"!>") {
                it.kind = IK::Cmp;
                it.text = QStringLiteral("<=");
            } else if (op == u"=" || op == u"<>" || op == u"!=" || op == u"<" || op == u">"
                       || op == u"<=" || op == u">=") {
                it.kind = IK::Cmp;
                it.text = op;
            } else if (op.size() == 1 && QStringLiteral("+-*/%&|~").contains(op)) {
                it.kind = IK::Op;
                it.text = op;
            } else {
                fail(QStringLiteral("operador %1").arg(op));
            }
            it.word = it.text;
            break;
        }
        case TokKind::LParen: {
            const int m = s.match[size_t(i)];
            if (m > e)
                fail(QStringLiteral("paréntesis"));
            if (m > i + 1 && isWord(s.t[size_t(i) + 1], "SELECT")) {
                it.text = u'(' + selectText(s, i + 1, m, nullptr, &it.num) + u')';
                if (it.num.code != kNoNum)
                    it.type = Ty::Number;
            } else {
                LevelOpts inner = opts;
                inner.insertColumns = nullptr;
                std::vector<Item> sub = level(s, i + 1, m, inner);
                if (sub.size() == 1) {
                    it.type = sub.front().type;
                    it.num = sub.front().num;
                }
                it.text = u'(' + render(sub) + u')';
            }
            i = m;
            break;
        }
        case TokKind::Word:
        case TokKind::Name: {
            const QString up = upper(t);
            if (t.kind == TokKind::Word && (t.text.startsWith(u'@') || t.text.startsWith(u'#')))
                fail(QStringLiteral("variable o tabla temporal %1").arg(t.text.left(40)));
            const bool call = i + 1 < e && s.t[size_t(i) + 1].kind == TokKind::LParen;
            if (t.kind == TokKind::Word && up == u"CASE") {
                int depth = 0, end = -1;
                for (int k = i; k < e; ++k) {
                    const Token &x = s.t[size_t(k)];
                    if (x.kind == TokKind::LParen) {
                        k = s.match[size_t(k)];
                        continue;
                    }
                    if (isWord(x, "CASE"))
                        ++depth;
                    else if (isWord(x, "END") && --depth == 0) {
                        end = k;
                        break;
                    }
                }
                if (end < 0)
                    fail(QStringLiteral("CASE sin END"));
                LevelOpts inner = opts;
                inner.insertColumns = nullptr;
                std::vector<Item> sub = level(s, i + 1, end, inner);
                it.text = QStringLiteral("CASE ") + render(sub) + QStringLiteral(" END");
                it.num = caseNum(sub);
                if (it.num.code != kNoNum)
                    it.type = Ty::Number;
                i = end;
                break;
            }
            if (t.kind == TokKind::Word && up == u"CURRENT_TIMESTAMP") {
                it.text = QStringLiteral("ss_getdate()");
                it.type = Ty::Date;
                break;
            }
            if (t.kind == TokKind::Word && up == u"NULL") {
                it.text = QStringLiteral("NULL");
                break;
            }
            // An aggregate's window, SUM(x) OVER (PARTITION BY … ORDER BY … ROWS …): the
            // window stays part of the call's operand, its expressions translated.
            if (t.kind == TokKind::Word && up == u"OVER" && !items.empty()
                && items.back().kind == IK::Operand && i + 1 < e
                && s.t[size_t(i) + 1].kind == TokKind::LParen) {
                const int m = s.match[size_t(i) + 1];
                if (m > e)
                    fail(QStringLiteral("paréntesis"));
                LevelOpts inner = opts;
                inner.insertColumns = nullptr;
                const std::vector<Item> sub = level(s, i + 2, m, inner);
                items.back().text += QStringLiteral(" OVER (") + render(sub) + u')';
                items.back().ident = false;
                i = m;
                continue;
            }
            if (t.kind == TokKind::Word && keywords().contains(up)
                && !(call && (up == u"LEFT" || up == u"RIGHT"))) {
                it.kind = IK::Keyword;
                it.text = t.text;
                it.word = up;
                if (up == u"INTO" || up == u"OPTION" || up == u"APPLY" || up == u"OVER"
                    || up == u"FOR")
                    fail(up);
                if (up == u"TOP") // only right after SELECT, where selectText takes it
                    fail(QStringLiteral("TOP en esta posición"));
                break;
            }
            // Identifier chain, or a function call.
            QStringList parts{t.text};
            QStringList values{nameValue(t)};
            int k = i;
            while (k + 2 < e + 1 && k + 1 < e && s.t[size_t(k) + 1].kind == TokKind::Dot) {
                if (k + 2 >= e)
                    fail(QStringLiteral("nombre incompleto %1").arg(parts.join(u'.')));
                const Token &nx = s.t[size_t(k) + 2];
                if (nx.kind == TokKind::Op && nx.text == u"*") {
                    parts << QStringLiteral("*");
                    values << QStringLiteral("*");
                    k += 2;
                    break;
                }
                if (nx.kind != TokKind::Word && nx.kind != TokKind::Name)
                    fail(QStringLiteral("nombre incompleto %1").arg(parts.join(u'.')));
                if (nx.kind == TokKind::Word
                    && (nx.text.startsWith(u'@') || nx.text.startsWith(u'#')))
                    fail(QStringLiteral("variable o tabla temporal %1").arg(nx.text.left(40)));
                parts << nx.text;
                values << nameValue(nx);
                k += 2;
            }
            if (k + 1 < e && s.t[size_t(k) + 1].kind == TokKind::LParen && values.last() != u"*") {
                const int lp = k + 1;
                const int rp = s.match[size_t(lp)];
                if (rp > e)
                    fail(QStringLiteral("paréntesis"));
                it = functionCall(s, parts.join(u'.'), lp, rp, opts);
                i = rp;
                break;
            }
            it.text = parts.join(u'.');
            if (values.last() != u"*") {
                it.ident = true;
                it.column = values.last();
                it.qual = values.size() > 1 ? values.at(values.size() - 2) : QString();
                const ColumnType ct = columnType(s, it.qual, it.column);
                it.type = typeOfCode(ct.code);
                it.num = numOfColumn(ct);
            }
            i = k;
            break;
        }
        }
        items.push_back(std::move(it));
    }
    fixBitLiterals(s, items, opts);
    fixDateLiterals(s, items, opts);
    items = coerceComparisons(foldArithmetic(std::move(items)));
    if (opts.insertColumns)
        roundInsertedValues(s, items, *opts.insertColumns);
    return items;
}

// SELECT … with TOP n [PERCENT] moved to LIMIT. Tokens b..e start with SELECT.
// The places of a SELECT list: for each column, the index of its first item and the
// number of its items, up to FROM (or the end).
std::vector<std::pair<size_t, size_t>> selectColumns(const std::vector<Item> &items)
{
    std::vector<std::pair<size_t, size_t>> out;
    size_t start = 0;
    for (size_t k = 0; k <= items.size(); ++k) {
        const bool end = k == items.size()
            || (items[k].kind == IK::Keyword && items[k].word != u"AS");
        if (end || items[k].kind == IK::Comma) {
            out.emplace_back(start, k - start);
            start = k + 1;
        }
        if (end)
            break;
    }
    return out;
}

// A SELECT list's column `at`: its value item when the column is one value with or without
// an alias (x, x AS a, x a), else nullptr.
Item *selectValue(std::vector<Item> &items, const std::pair<size_t, size_t> &at)
{
    const auto [first, count] = at;
    const bool plain = count == 1 || (count == 2 && items[first + 1].ident)
        || (count == 3 && isKw(items, long(first) + 1, "AS"));
    return plain && items[first].kind == IK::Operand ? &items[first] : nullptr;
}

QString selectText(Stmt &s, int b, int e, const QStringList *insertColumns, NumT *single)
{
    DepthGuard guard(s);
    int i = b + 1;
    QString head = QStringLiteral("SELECT");
    bool distinct = false;
    if (i < e && (isWord(s.t[size_t(i)], "DISTINCT") || isWord(s.t[size_t(i)], "ALL"))) {
        distinct = isWord(s.t[size_t(i)], "DISTINCT");
        head += u' ' + s.t[size_t(i)].text.toUpper();
        ++i;
    }
    QString limit;
    double topNumber = -1;
    bool percent = false;
    if (i < e && isWord(s.t[size_t(i)], "TOP")) {
        ++i;
        if (i < e && s.t[size_t(i)].kind == TokKind::Number) {
            limit = s.t[size_t(i)].text;
            topNumber = limit.toDouble();
            ++i;
        } else if (i < e && s.t[size_t(i)].kind == TokKind::LParen) {
            const int m = s.match[size_t(i)];
            if (m >= e)
                fail(QStringLiteral("TOP"));
            Ty ty;
            const QString inner = exprText(s, i + 1, m, LevelOpts{}, &ty);
            limit = u'(' + inner + u')';
            bool ok = false;
            topNumber = inner.toDouble(&ok);
            if (!ok)
                topNumber = -1;
            i = m + 1;
        } else {
            fail(QStringLiteral("TOP sin cantidad"));
        }
        if (i < e && isWord(s.t[size_t(i)], "PERCENT")) {
            percent = true;
            ++i;
        }
        if (i + 1 < e && isWord(s.t[size_t(i)], "WITH") && isWord(s.t[size_t(i) + 1], "TIES"))
            fail(QStringLiteral("TOP … WITH TIES"));
    }
    if (i >= e)
        fail(QStringLiteral("SELECT sin columnas"));
    std::vector<Item> items = level(s, i, e, LevelOpts{});
    const auto places = selectColumns(items);
    if (s.depth == 1 && !insertColumns) {
        // The statement's own result columns: their SQL Server types, where known.
        s.resultTypes.clear();
        for (const auto &at : places) {
            const Item *v = selectValue(items, at);
            s.resultTypes << (v ? columnTypeOf(v->num) : ColumnType());
        }
    }
    if (single && places.size() == 1) // a scalar subquery has its column's type
        if (const Item *v = selectValue(items, places.front()))
            *single = v->num;
    if (insertColumns) {
        for (size_t c = 0; c < places.size() && qsizetype(c) < insertColumns->size(); ++c)
            if (Item *v = selectValue(items, places[c]))
                v->text = roundedWrite(s, QString(), insertColumns->at(qsizetype(c)), *v);
    }
    const QString body = render(items);
    if (limit.isEmpty())
        return head + u' ' + body;
    for (const Item &it : items)
        if (it.kind == IK::Keyword
            && (it.word == u"UNION" || it.word == u"EXCEPT" || it.word == u"INTERSECT"))
            fail(QStringLiteral("TOP con %1").arg(it.word));
    if (!percent)
        return head + u' ' + body + QStringLiteral(" LIMIT ") + limit;
    if (topNumber >= 100)
        return head + u' ' + body; // every row
    long from = -1, order = -1;
    for (size_t k = 0; k < items.size(); ++k) {
        if (from < 0 && isKw(items, long(k), "FROM"))
            from = long(k);
        if (isKw(items, long(k), "ORDER") && isKw(items, long(k) + 1, "BY"))
            order = long(k);
    }
    if (from < 0)
        fail(QStringLiteral("TOP … PERCENT sin FROM"));
    const QString columns = render(items, 0, size_t(from));
    const QString source = render(items, size_t(from), order < 0 ? items.size() : size_t(order));
    // SQL Server rounds a percentage of rows up.
    const QString counted = QStringLiteral("SELECT ")
        + (distinct ? QStringLiteral("DISTINCT ") + columns : QStringLiteral("1")) + u' ' + source;
    return head + u' ' + body
        + QStringLiteral(" LIMIT (SELECT CAST(ss_ceiling(count(*) * %1 / 100.0) AS INTEGER) "
                         "FROM (%2))")
              .arg(limit, counted);
}

// ---- tables named by the statement --------------------------------------------------

struct ChainInfo {
    int end = -1; // index after the chain
    QString text; // as written (dbo dropped)
    QString name; // last part without brackets
};

ChainInfo readChain(const Stmt &s, int i, int e)
{
    ChainInfo c;
    if (i >= e || !isNameTok(s.t[size_t(i)]))
        return c;
    c.text = s.t[size_t(i)].text;
    c.name = nameValue(s.t[size_t(i)]);
    int k = i;
    while (k + 2 < e && s.t[size_t(k) + 1].kind == TokKind::Dot
           && (s.t[size_t(k) + 2].kind == TokKind::Word
               || s.t[size_t(k) + 2].kind == TokKind::Name)) {
        c.text += u'.' + s.t[size_t(k) + 2].text;
        c.name = nameValue(s.t[size_t(k) + 2]);
        k += 2;
    }
    c.end = k + 1;
    if (c.text.startsWith(u'@') || c.text.startsWith(u'#'))
        fail(QStringLiteral("variable o tabla temporal %1").arg(c.text.left(40)));
    return c;
}

void collectTables(Stmt &s)
{
    const int n = int(s.t.size());
    bool inFrom = false;
    for (int i = 0; i < n; ++i) {
        const Token &t = s.t[size_t(i)];
        const QString up = upper(t);
        bool tableNext = false;
        if (up == u"FROM" || up == u"JOIN" || up == u"UPDATE" || up == u"INTO" || up == u"TABLE"
            || up == u"DELETE") {
            tableNext = true;
            inFrom = up == u"FROM" || up == u"JOIN";
        } else if (t.kind == TokKind::Comma && inFrom) {
            tableNext = true;
        } else if (up == u"WHERE" || up == u"GROUP" || up == u"ORDER" || up == u"HAVING"
                   || up == u"ON" || up == u"SET" || up == u"SELECT" || t.kind == TokKind::RParen
                   || t.kind == TokKind::LParen) {
            inFrom = false;
        }
        if (!tableNext || i + 1 >= n)
            continue;
        const ChainInfo c = readChain(s, i + 1, n);
        if (c.end < 0)
            continue;
        s.tables << c.name;
        int k = c.end;
        if (k < n && isWord(s.t[size_t(k)], "AS"))
            ++k;
        if (k < n && isNameTok(s.t[size_t(k)]))
            s.aliases.insert(nameValue(s.t[size_t(k)]).toUpper(), c.name);
    }
}

int findWordAtDepth0(const Stmt &s, int b, int e, const char *w)
{
    for (int i = b; i < e; ++i) {
        if (s.t[size_t(i)].kind == TokKind::LParen) {
            i = s.match[size_t(i)];
            continue;
        }
        if (isWord(s.t[size_t(i)], w))
            return i;
    }
    return -1;
}

// ---- statements -------------------------------------------------------------------

QString insertStatement(Stmt &s)
{
    const int e = int(s.t.size());
    int i = 1;
    if (i < e && isWord(s.t[size_t(i)], "INTO"))
        ++i;
    const ChainInfo target = readChain(s, i, e);
    if (target.end < 0)
        fail(QStringLiteral("INSERT sin tabla"));
    i = target.end;
    QStringList columns, columnTexts;
    if (i < e && s.t[size_t(i)].kind == TokKind::LParen) {
        const int m = s.match[size_t(i)];
        for (const auto &[cb, ce] : splitArgs(s, i + 1, m)) {
            if (ce - cb != 1 || !isNameTok(s.t[size_t(cb)]))
                fail(QStringLiteral("lista de columnas del INSERT"));
            columns << nameValue(s.t[size_t(cb)]);
            columnTexts << s.t[size_t(cb)].text;
        }
        i = m + 1;
    }
    QString out = QStringLiteral("INSERT INTO ") + target.text;
    if (!columns.isEmpty())
        out += QStringLiteral(" (") + columnTexts.join(QStringLiteral(", ")) + u')';
    if (i < e && isWord(s.t[size_t(i)], "VALUES")) {
        ++i;
        QStringList rows;
        LevelOpts opts;
        opts.insertColumns = &columns;
        while (i < e) {
            if (s.t[size_t(i)].kind != TokKind::LParen)
                fail(QStringLiteral("VALUES"));
            const int m = s.match[size_t(i)];
            rows << u'(' + render(level(s, i + 1, m, opts)) + u')';
            i = m + 1;
            if (i < e) {
                if (s.t[size_t(i)].kind != TokKind::Comma)
                    fail(QStringLiteral("texto tras VALUES"));
                ++i;
                if (i >= e)
                    fail(QStringLiteral("VALUES"));
            }
        }
        if (rows.isEmpty())
            fail(QStringLiteral("VALUES"));
        return out + QStringLiteral(" VALUES ") + rows.join(QStringLiteral(", "));
    }
    if (i < e && isWord(s.t[size_t(i)], "SELECT"))
        return out + u' ' + selectText(s, i, e, columns.isEmpty() ? nullptr : &columns);
    if (i + 1 < e && isWord(s.t[size_t(i)], "DEFAULT") && isWord(s.t[size_t(i) + 1], "VALUES")
        && i + 2 == e)
        return out + QStringLiteral(" DEFAULT VALUES");
    fail(QStringLiteral("forma de INSERT"));
}

QString updateStatement(Stmt &s)
{
    const int e = int(s.t.size());
    if (e > 1 && isWord(s.t[1], "TOP"))
        fail(QStringLiteral("UPDATE TOP"));
    const ChainInfo target = readChain(s, 1, e);
    if (target.end < 0 || target.end >= e || !isWord(s.t[size_t(target.end)], "SET"))
        fail(QStringLiteral("forma de UPDATE"));
    if (findWordAtDepth0(s, target.end, e, "FROM") >= 0)
        fail(QStringLiteral("UPDATE … FROM"));
    std::vector<Item> items = level(s, target.end, e, LevelOpts{});
    // SET c = value, …: values written to money and numeric columns keep their scale.
    for (size_t k = 0; k + 2 < items.size() && !isKw(items, long(k), "WHERE"); ++k) {
        const Item &col = items[k];
        if (!col.ident || items[k + 1].kind != IK::Cmp || items[k + 1].text != u"=")
            continue;
        const size_t v = k + 2;
        const bool alone = v + 1 == items.size() || items[v + 1].kind == IK::Comma
            || isKw(items, long(v) + 1, "WHERE");
        if (alone && items[v].kind == IK::Operand)
            items[v].text = roundedWrite(s, col.qual, col.column, items[v]);
    }
    return QStringLiteral("UPDATE ") + target.text + u' ' + render(items);
}

QString deleteStatement(Stmt &s)
{
    const int e = int(s.t.size());
    int i = 1;
    QString top;
    if (i < e && isWord(s.t[size_t(i)], "TOP")) {
        ++i;
        if (i < e && s.t[size_t(i)].kind == TokKind::LParen) {
            const int m = s.match[size_t(i)];
            top = u'(' + exprText(s, i + 1, m, LevelOpts{}) + u')';
            i = m + 1;
        } else if (i < e && s.t[size_t(i)].kind == TokKind::Number) {
            top = s.t[size_t(i)].text;
            ++i;
        } else {
            fail(QStringLiteral("DELETE TOP"));
        }
        if (i < e && isWord(s.t[size_t(i)], "PERCENT"))
            fail(QStringLiteral("DELETE TOP … PERCENT"));
    }
    if (i < e && isWord(s.t[size_t(i)], "FROM"))
        ++i;
    const ChainInfo target = readChain(s, i, e);
    if (target.end < 0)
        fail(QStringLiteral("DELETE sin tabla"));
    i = target.end;
    if (i < e && isWord(s.t[size_t(i)], "FROM")) {
        // DELETE T FROM <sources> WHERE <condition>: the rows of T that the join keeps.
        if (!top.isEmpty())
            fail(QStringLiteral("DELETE TOP … FROM"));
        const int where = findWordAtDepth0(s, i + 1, e, "WHERE");
        const int sourcesEnd = where < 0 ? e : where;
        if (sourcesEnd <= i + 1)
            fail(QStringLiteral("DELETE … FROM sin tablas"));
        QString realTable, ref;
        // Is the target among the sources, by name or by alias?
        bool atTable = true;
        for (int k = i + 1; k < sourcesEnd; ++k) {
            const Token &x = s.t[size_t(k)];
            if (x.kind == TokKind::LParen) {
                k = s.match[size_t(k)];
                atTable = false;
                continue;
            }
            if (x.kind == TokKind::Comma || isWord(x, "JOIN")) {
                atTable = true;
                continue;
            }
            if (!atTable || !isNameTok(x))
                continue;
            const ChainInfo c = readChain(s, k, sourcesEnd);
            int a = c.end;
            if (a < sourcesEnd && isWord(s.t[size_t(a)], "AS"))
                ++a;
            const bool hasAlias = a < sourcesEnd && isNameTok(s.t[size_t(a)]);
            const QString alias = hasAlias ? nameValue(s.t[size_t(a)]) : QString();
            if (c.name.compare(target.name, Qt::CaseInsensitive) == 0
                || alias.compare(target.name, Qt::CaseInsensitive) == 0) {
                realTable = c.text;
                ref = hasAlias ? s.t[size_t(a)].text : c.text;
                break;
            }
            atTable = false;
            k = hasAlias ? a : c.end - 1;
        }
        QString sources = render(level(s, i + 1, sourcesEnd, LevelOpts{}));
        if (realTable.isEmpty()) {
            realTable = target.text;
            ref = target.text;
            sources = target.text + QStringLiteral(", ") + sources;
        }
        QString out = QStringLiteral("DELETE FROM ") + realTable
            + QStringLiteral(" WHERE rowid IN (SELECT ") + ref + QStringLiteral(".rowid FROM ")
            + sources;
        if (where >= 0) {
            if (where + 1 >= e)
                fail(QStringLiteral("WHERE vacío"));
            out += QStringLiteral(" WHERE ") + render(level(s, where + 1, e, LevelOpts{}));
        }
        return out + u')';
    }
    QString rest;
    if (i < e) {
        if (!isWord(s.t[size_t(i)], "WHERE") || i + 1 >= e)
            fail(QStringLiteral("forma de DELETE"));
        rest = render(level(s, i, e, LevelOpts{}));
    }
    if (!top.isEmpty())
        return QStringLiteral("DELETE FROM ") + target.text
            + QStringLiteral(" WHERE rowid IN (SELECT rowid FROM ") + target.text
            + (rest.isEmpty() ? QString() : u' ' + rest) + QStringLiteral(" LIMIT ") + top + u')';
    return QStringLiteral("DELETE FROM ") + target.text
        + (rest.isEmpty() ? QString() : u' ' + rest);
}

QString execStatement(Stmt &s)
{
    const int e = int(s.t.size());
    int i = 1;
    if (i < e && s.t[size_t(i)].kind == TokKind::Word && s.t[size_t(i)].text.startsWith(u'@'))
        fail(QStringLiteral("EXEC @variable"));
    const ChainInfo proc = readChain(s, i, e);
    if (proc.end < 0)
        fail(QStringLiteral("EXEC"));
    if (proc.name.compare(u"sp1_getCfg", Qt::CaseInsensitive) != 0)
        fail(QStringLiteral("procedimiento %1").arg(proc.name.left(60)));
    i = proc.end;
    // EXEC sp1_getCfg 'clave'  or  EXEC sp1_getCfg @Campo = 'clave'
    if (i + 2 < e && s.t[size_t(i)].kind == TokKind::Word
        && s.t[size_t(i)].text.compare(u"@Campo", Qt::CaseInsensitive) == 0
        && s.t[size_t(i) + 1].kind == TokKind::Op && s.t[size_t(i) + 1].text == u"=")
        i += 2;
    if (i + 1 != e
        || (s.t[size_t(i)].kind != TokKind::String && s.t[size_t(i)].kind != TokKind::Number))
        fail(QStringLiteral("argumentos de sp1_getCfg"));
    const Token &arg = s.t[size_t(i)];
    // The procedure takes the key as char(50).
    const QString key = (arg.kind == TokKind::String ? arg.value : arg.text).left(50);
    return QStringLiteral("SELECT * FROM TA_CONFIGURACION WHERE CLAVE = %1 COLLATE SSCI LIMIT 1")
        .arg(quoteText(key));
}

QString sanitizedName(const QString &name)
{
    QString out;
    for (QChar c : name)
        out += (c.isLetterOrNumber() || c == u'_') ? c : u'_';
    return out;
}

QString bracketed(const QString &name)
{
    QString v = name;
    v.replace(u']', QStringLiteral("]]"));
    return u'[' + v + u']';
}

// DEFAULT's value: a literal, a signed number, NULL, GETDATE(), or another expression.
struct DefaultValue {
    QString text;
    int end = -1;
    bool constant = true;
};

DefaultValue readDefault(Stmt &s, int i, int e, TypeFamily fam, bool inAlter)
{
    DefaultValue d;
    int b = i, stop = i;
    if (i < e && s.t[size_t(i)].kind == TokKind::LParen) {
        stop = s.match[size_t(i)] + 1;
        // unwrap ((0))
        while (b < e && s.t[size_t(b)].kind == TokKind::LParen
               && s.match[size_t(b)] == stop - 1 - (b - i))
            ++b;
    } else {
        stop = i + 1;
        if (i < e && s.t[size_t(i)].kind == TokKind::Op
            && (s.t[size_t(i)].text == u"-" || s.t[size_t(i)].text == u"+"))
            stop = i + 2;
    }
    if (stop > e || b >= e)
        fail(QStringLiteral("DEFAULT"));
    const int innerEnd = (b > i) ? s.match[size_t(b) - 1] : stop;
    d.end = stop;
    const int len = innerEnd - b;
    const Token &first = s.t[size_t(b)];
    if (len == 1 && first.kind == TokKind::String) {
        QString v = first.value;
        if ((fam == TypeFamily::Date || fam == TypeFamily::DateOnly) && v.trimmed().isEmpty()) {
            v = tsql::blankDateStored();
        } else if (fam == TypeFamily::Date || fam == TypeFamily::DateOnly) {
            const tsql::DateText dt = tsql::parseDateText(v);
            if (dt.looksLikeDate && !dt.valid)
                fail(QStringLiteral("fecha no válida '%1'").arg(v.left(40)));
            if (dt.valid)
                v = tsql::storedForm(dt.value);
        }
        d.text = quoteText(v);
        return d;
    }
    if (len == 1 && (first.kind == TokKind::Number || isWord(first, "NULL"))) {
        d.text = first.text;
        return d;
    }
    if (len == 2 && first.kind == TokKind::Op && (first.text == u"-" || first.text == u"+")
        && s.t[size_t(b) + 1].kind == TokKind::Number) {
        d.text = first.text + s.t[size_t(b) + 1].text;
        return d;
    }
    if ((len == 3 && isWord(first, "GETDATE") && s.t[size_t(b) + 1].kind == TokKind::LParen)
        || (len == 1 && isWord(first, "CURRENT_TIMESTAMP"))) {
        if (inAlter)
            fail(QStringLiteral("DEFAULT (getdate()) en ALTER TABLE … ADD"));
        d.text = QStringLiteral("(strftime('%Y-%m-%dT%H:%M:%S', 'now', 'localtime'))");
        d.constant = false;
        return d;
    }
    if (inAlter)
        fail(QStringLiteral("DEFAULT con expresión en ALTER TABLE … ADD"));
    LevelOpts opts;
    opts.allowCollate = false;
    d.text = u'(' + exprText(s, b, innerEnd, opts) + u')';
    d.constant = false;
    return d;
}

struct ColumnDef {
    QString name; // without brackets
    QString text; // the translated definition
    bool identity = false;
    bool identityPk = false;
    bool primaryKey = false;
};

bool isColumnConstraintStart(const Token &t)
{
    static const QSet<QString> k = {"IDENTITY",   "NULL",      "NOT",         "CONSTRAINT",
                                    "DEFAULT",    "PRIMARY",   "UNIQUE",      "CHECK",
                                    "REFERENCES", "COLLATE",   "FOREIGN",     "ROWGUIDCOL",
                                    "SPARSE",     "CLUSTERED", "NONCLUSTERED"};
    return t.kind == TokKind::Word && k.contains(upper(t));
}

ColumnDef columnDefinition(Stmt &s, int b, int e, bool inAlter, bool tablePkIsThis)
{
    ColumnDef c;
    if (b >= e || !isNameTok(s.t[size_t(b)]))
        fail(QStringLiteral("definición de columna"));
    const Token &nameTok = s.t[size_t(b)];
    c.name = nameValue(nameTok);
    int i = b + 1;
    if (i < e && isWord(s.t[size_t(i)], "AS"))
        fail(QStringLiteral("columna calculada %1").arg(c.name));
    int typeEnd = i;
    while (typeEnd < e && !isColumnConstraintStart(s.t[size_t(typeEnd)])) {
        if (s.t[size_t(typeEnd)].kind == TokKind::LParen)
            typeEnd = s.match[size_t(typeEnd)];
        ++typeEnd;
    }
    const SqlType type = parseType(s, i, typeEnd);
    const TypeFamily fam = familyOf(type.base);
    i = typeEnd;
    QStringList constraints;
    QString pendingName;
    bool notNull = false, explicitCollate = false;
    QString collate;
    while (i < e) {
        const Token &t = s.t[size_t(i)];
        const QString up = upper(t);
        if (up == u"IDENTITY") {
            c.identity = true;
            ++i;
            if (i < e && s.t[size_t(i)].kind == TokKind::LParen)
                i = s.match[size_t(i)] + 1;
            continue;
        }
        if (up == u"NOT" && i + 1 < e && isWord(s.t[size_t(i) + 1], "NULL")) {
            notNull = true;
            i += 2;
            continue;
        }
        if (up == u"NOT" && i + 2 < e && isWord(s.t[size_t(i) + 1], "FOR")) {
            i += 3; // NOT FOR REPLICATION
            continue;
        }
        if (up == u"NULL" || up == u"CLUSTERED" || up == u"NONCLUSTERED" || up == u"ROWGUIDCOL") {
            ++i;
            continue;
        }
        if (up == u"CONSTRAINT") {
            if (i + 1 >= e || !isNameTok(s.t[size_t(i) + 1]))
                fail(QStringLiteral("CONSTRAINT sin nombre"));
            pendingName = s.t[size_t(i) + 1].text;
            i += 2;
            continue;
        }
        const QString named =
            pendingName.isEmpty() ? QString() : QStringLiteral("CONSTRAINT ") + pendingName + u' ';
        pendingName.clear();
        if (up == u"DEFAULT") {
            const DefaultValue d = readDefault(s, i + 1, e, fam, inAlter);
            constraints << named + QStringLiteral("DEFAULT ") + d.text;
            i = d.end;
            continue;
        }
        if (up == u"PRIMARY" && i + 1 < e && isWord(s.t[size_t(i) + 1], "KEY")) {
            c.primaryKey = true;
            i += 2;
            while (i < e
                   && (isWord(s.t[size_t(i)], "CLUSTERED")
                       || isWord(s.t[size_t(i)], "NONCLUSTERED") || isWord(s.t[size_t(i)], "ASC")
                       || isWord(s.t[size_t(i)], "DESC")))
                ++i;
            constraints << named + QStringLiteral("PRIMARY KEY");
            continue;
        }
        if (up == u"UNIQUE") {
            ++i;
            while (
                i < e
                && (isWord(s.t[size_t(i)], "CLUSTERED") || isWord(s.t[size_t(i)], "NONCLUSTERED")))
                ++i;
            constraints << named + QStringLiteral("UNIQUE");
            continue;
        }
        if (up == u"CHECK" && i + 1 < e && s.t[size_t(i) + 1].kind == TokKind::LParen) {
            const int m = s.match[size_t(i) + 1];
            constraints << named + QStringLiteral("CHECK (") + exprText(s, i + 2, m, LevelOpts{})
                    + u')';
            i = m + 1;
            continue;
        }
        if (up == u"REFERENCES") {
            int k = i + 1;
            const ChainInfo ref = readChain(s, k, e);
            if (ref.end < 0)
                fail(QStringLiteral("REFERENCES"));
            QString text = QStringLiteral("REFERENCES ") + ref.text;
            k = ref.end;
            if (k < e && s.t[size_t(k)].kind == TokKind::LParen) {
                const int m = s.match[size_t(k)];
                QStringList cols;
                for (const auto &[x, y] : splitArgs(s, k + 1, m))
                    for (int z = x; z < y; ++z)
                        cols << s.t[size_t(z)].text;
                text += QStringLiteral(" (") + cols.join(QStringLiteral(", ")) + u')';
                k = m + 1;
            }
            while (k + 2 < e + 1 && k + 1 < e && isWord(s.t[size_t(k)], "ON")) {
                // ON DELETE/UPDATE CASCADE | NO ACTION | SET NULL | SET DEFAULT
                QString clause = QStringLiteral(" ON ") + s.t[size_t(k) + 1].text.toUpper();
                k += 2;
                if (k < e && (isWord(s.t[size_t(k)], "CASCADE")))
                    clause += QStringLiteral(" CASCADE"), ++k;
                else if (k + 1 < e
                         && (isWord(s.t[size_t(k)], "NO") || isWord(s.t[size_t(k)], "SET")))
                    clause += u' ' + s.t[size_t(k)].text.toUpper() + u' '
                        + s.t[size_t(k) + 1].text.toUpper(),
                        k += 2;
                else
                    fail(QStringLiteral("REFERENCES … ON"));
                text += clause;
            }
            constraints << named + text;
            i = k;
            continue;
        }
        if (up == u"COLLATE" && i + 1 < e) {
            const QString name = nameValue(s.t[size_t(i) + 1]).toUpper();
            collate = name.contains(u"_CS") || name.contains(u"BIN") ? QStringLiteral("BINARY")
                                                                     : QStringLiteral("SSCI");
            explicitCollate = true;
            i += 2;
            continue;
        }
        fail(QStringLiteral("columna %1: %2").arg(c.name, t.text.left(40)));
    }
    const bool intType = fam == TypeFamily::Integer;
    const QString colText = nameTok.text;
    if (c.identity) {
        if (inAlter)
            fail(QStringLiteral("IDENTITY en ALTER TABLE … ADD"));
        if ((c.primaryKey || tablePkIsThis) && intType) {
            c.identityPk = true;
            QStringList rest;
            for (const QString &k : constraints)
                if (!k.endsWith(QStringLiteral("PRIMARY KEY"))
                    && !k.contains(QStringLiteral("DEFAULT ")))
                    rest << k;
            c.text = colText + QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT")
                + (rest.isEmpty() ? QString() : u' ' + rest.join(u' '));
            return c;
        }
        notNull = false; // the trigger fills it after the insert
    }
    c.text = colText + u' ' + type.text;
    if (notNull)
        c.text += QStringLiteral(" NOT NULL");
    if (!constraints.isEmpty())
        c.text += u' ' + constraints.join(u' ');
    if (fam == TypeFamily::Text) {
        c.text +=
            QStringLiteral(" COLLATE ") + (explicitCollate ? collate : QStringLiteral("SSCI"));
        if (type.length > 0 && type.base != u"text" && type.base != u"ntext")
            c.text += QStringLiteral(" CONSTRAINT %1 CHECK (length(%2) <= %3)")
                          .arg(bracketed(QStringLiteral("sswidth_") + c.name), colText)
                          .arg(type.length);
    } else if (explicitCollate) {
        c.text += QStringLiteral(" COLLATE ") + collate;
    }
    return c;
}

QString identityTrigger(const QString &table, const QString &tableText, const ColumnDef &c)
{
    const QString col = bracketed(c.name);
    return QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON %2 FOR EACH ROW WHEN NEW.%3 IS "
                          "NULL BEGIN UPDATE %2 SET %3 = NEW.rowid WHERE rowid = NEW.rowid; END")
        .arg(bracketed(QStringLiteral("ssidentity_") + sanitizedName(table) + u'_'
                       + sanitizedName(c.name)),
             tableText, col);
}

QStringList createTable(Stmt &s)
{
    const int e = int(s.t.size());
    const ChainInfo table = readChain(s, 2, e);
    if (table.end < 0 || table.end >= e || s.t[size_t(table.end)].kind != TokKind::LParen)
        fail(QStringLiteral("forma de CREATE TABLE"));
    const int lp = table.end, rp = s.match[size_t(lp)];
    // After the list: ON [PRIMARY], TEXTIMAGE_ON [PRIMARY], WITH (…) are storage options.
    for (int k = rp + 1; k < e; ++k) {
        const Token &x = s.t[size_t(k)];
        if (isWord(x, "ON") || isWord(x, "TEXTIMAGE_ON") || isWord(x, "WITH")
            || x.kind == TokKind::Name || x.kind == TokKind::LParen) {
            if (x.kind == TokKind::LParen)
                k = s.match[size_t(k)];
            continue;
        }
        if (isWord(x, "PRIMARY"))
            continue;
        fail(QStringLiteral("opción de tabla %1").arg(x.text.left(40)));
    }
    const auto elements = splitArgs(s, lp + 1, rp);
    // A single-column table primary key, for IDENTITY on it.
    QString pkColumn;
    int pkElement = -1;
    for (size_t k = 0; k < elements.size(); ++k) {
        int x = elements[k].first;
        const int y = elements[k].second;
        if (isWord(s.t[size_t(x)], "CONSTRAINT"))
            x += 2;
        if (x + 2 < y && isWord(s.t[size_t(x)], "PRIMARY") && isWord(s.t[size_t(x) + 1], "KEY")) {
            int p = x + 2;
            while (p < y && !(s.t[size_t(p)].kind == TokKind::LParen))
                ++p;
            if (p < y) {
                const auto cols = splitArgs(s, p + 1, s.match[size_t(p)]);
                if (cols.size() == 1)
                    pkColumn = nameValue(s.t[size_t(cols[0].first)]);
            }
            pkElement = int(k);
        }
    }
    QStringList defs, after;
    bool pkAbsorbed = false;
    for (size_t k = 0; k < elements.size(); ++k) {
        const auto [x0, y] = elements[k];
        int x = x0;
        QString named;
        if (isWord(s.t[size_t(x)], "CONSTRAINT")) {
            if (x + 1 >= y)
                fail(QStringLiteral("CONSTRAINT"));
            named = QStringLiteral("CONSTRAINT ") + s.t[size_t(x) + 1].text + u' ';
            x += 2;
        }
        if (x < y
            && (isWord(s.t[size_t(x)], "PRIMARY") || isWord(s.t[size_t(x)], "UNIQUE")
                || isWord(s.t[size_t(x)], "FOREIGN") || isWord(s.t[size_t(x)], "CHECK"))) {
            if (int(k) == pkElement && pkAbsorbed)
                continue;
            QString text = named;
            for (int z = x; z < y; ++z) {
                const Token &tk = s.t[size_t(z)];
                if (isWord(tk, "CLUSTERED") || isWord(tk, "NONCLUSTERED"))
                    continue;
                const bool onStorage = isWord(tk, "ON") && z + 1 < y
                    && !isWord(s.t[size_t(z) + 1], "DELETE")
                    && !isWord(s.t[size_t(z) + 1], "UPDATE");
                if (isWord(tk, "WITH") || onStorage)
                    break; // storage options
                if (isWord(tk, "CHECK") && z + 1 < y
                    && s.t[size_t(z) + 1].kind == TokKind::LParen) {
                    const int m = s.match[size_t(z) + 1];
                    text += QStringLiteral("CHECK (") + exprText(s, z + 2, m, LevelOpts{}) + u')';
                    z = m;
                    continue;
                }
                if (tk.kind == TokKind::String
                    || (tk.kind == TokKind::Word && tk.text.startsWith(u'@')))
                    fail(QStringLiteral("restricción de tabla"));
                if (tk.kind == TokKind::Comma) {
                    text += QStringLiteral(", ");
                    continue;
                }
                const bool tight = tk.kind == TokKind::RParen || tk.kind == TokKind::Dot
                    || (z > x
                        && (s.t[size_t(z) - 1].kind == TokKind::LParen
                            || s.t[size_t(z) - 1].kind == TokKind::Dot))
                    || text.isEmpty() || text.endsWith(u' ');
                text += (tight ? QString() : QStringLiteral(" ")) + tk.text;
            }
            defs << text.trimmed();
            continue;
        }
        if (!named.isEmpty())
            fail(QStringLiteral("CONSTRAINT %1").arg(named.trimmed()));
        const bool pkIsThis = !pkColumn.isEmpty()
            && nameValue(s.t[size_t(x)]).compare(pkColumn, Qt::CaseInsensitive) == 0;
        const ColumnDef c = columnDefinition(s, x, y, false, pkIsThis);
        defs << c.text;
        if (c.identityPk && pkIsThis && !c.primaryKey) {
            pkAbsorbed = true;
            // The table constraint may already be in defs (declared before the column).
            for (qsizetype d = 0; d < defs.size(); ++d)
                if (defs[d].contains(QStringLiteral("PRIMARY KEY ("))
                    || defs[d].contains(QStringLiteral("PRIMARY KEY(")))
                    defs.removeAt(d--);
        }
        if (c.identity && !c.identityPk)
            after << identityTrigger(table.name, table.text, c);
    }
    QStringList out;
    out << QStringLiteral("CREATE TABLE ") + table.text + QStringLiteral(" (")
            + defs.join(QStringLiteral(", ")) + u')';
    out << after;
    return out;
}

QStringList alterTable(Stmt &s)
{
    const int e = int(s.t.size());
    const ChainInfo table = readChain(s, 2, e);
    if (table.end < 0 || table.end >= e)
        fail(QStringLiteral("forma de ALTER TABLE"));
    int i = table.end;
    const QString head = QStringLiteral("ALTER TABLE ") + table.text;
    if (isWord(s.t[size_t(i)], "ADD")) {
        ++i;
        if (i < e
            && (isWord(s.t[size_t(i)], "CONSTRAINT") || isWord(s.t[size_t(i)], "PRIMARY")
                || isWord(s.t[size_t(i)], "FOREIGN") || isWord(s.t[size_t(i)], "UNIQUE")
                || isWord(s.t[size_t(i)], "CHECK")))
            fail(QStringLiteral("ALTER TABLE … ADD CONSTRAINT"));
        if (i < e && isWord(s.t[size_t(i)], "COLUMN"))
            ++i;
        if (i >= e)
            fail(QStringLiteral("ALTER TABLE … ADD"));
        QStringList out;
        for (const auto &[x, y] : splitArgs(s, i, e))
            out << head + QStringLiteral(" ADD COLUMN ")
                    + columnDefinition(s, x, y, true, false).text;
        return out;
    }
    if (isWord(s.t[size_t(i)], "DROP") && i + 1 < e && isWord(s.t[size_t(i) + 1], "COLUMN")) {
        QStringList out;
        for (const auto &[x, y] : splitArgs(s, i + 2, e)) {
            if (y - x != 1 || !isNameTok(s.t[size_t(x)]))
                fail(QStringLiteral("ALTER TABLE … DROP COLUMN"));
            out << head + QStringLiteral(" DROP COLUMN ") + s.t[size_t(x)].text;
        }
        return out;
    }
    fail(QStringLiteral("ALTER TABLE … %1").arg(s.t[size_t(i)].text.left(40)));
}

QString createIndex(Stmt &s, int i)
{
    const int e = int(s.t.size());
    QString out = QStringLiteral("CREATE ");
    if (isWord(s.t[size_t(i)], "UNIQUE")) {
        out += QStringLiteral("UNIQUE ");
        ++i;
    }
    while (i < e
           && (isWord(s.t[size_t(i)], "CLUSTERED") || isWord(s.t[size_t(i)], "NONCLUSTERED")))
        ++i;
    if (i >= e || !isWord(s.t[size_t(i)], "INDEX"))
        fail(QStringLiteral("CREATE …"));
    ++i;
    const ChainInfo name = readChain(s, i, e);
    if (name.end < 0 || name.end + 2 >= e || !isWord(s.t[size_t(name.end)], "ON"))
        fail(QStringLiteral("forma de CREATE INDEX"));
    const ChainInfo table = readChain(s, name.end + 1, e);
    if (table.end < 0 || table.end >= e || s.t[size_t(table.end)].kind != TokKind::LParen)
        fail(QStringLiteral("forma de CREATE INDEX"));
    const int m = s.match[size_t(table.end)];
    QStringList cols;
    for (const auto &[x, y] : splitArgs(s, table.end + 1, m)) {
        QString c = s.t[size_t(x)].text;
        if (!isNameTok(s.t[size_t(x)]) || y - x > 2)
            fail(QStringLiteral("columnas del índice"));
        if (y - x == 2) {
            if (!isWord(s.t[size_t(x) + 1], "ASC") && !isWord(s.t[size_t(x) + 1], "DESC"))
                fail(QStringLiteral("columnas del índice"));
            c += u' ' + s.t[size_t(x) + 1].text.toUpper();
        }
        cols << c;
    }
    if (m + 1 < e && !isWord(s.t[size_t(m) + 1], "WITH") && !isWord(s.t[size_t(m) + 1], "ON"))
        fail(QStringLiteral("CREATE INDEX … %1").arg(s.t[size_t(m) + 1].text.left(40)));
    return out + QStringLiteral("INDEX ") + name.text + QStringLiteral(" ON ") + table.text
        + QStringLiteral(" (") + cols.join(QStringLiteral(", ")) + u')';
}

QStringList dropStatement(Stmt &s)
{
    const int e = int(s.t.size());
    if (e < 3)
        fail(QStringLiteral("DROP"));
    const QString what = upper(s.t[1]);
    if (what != u"TABLE" && what != u"VIEW" && what != u"INDEX" && what != u"TRIGGER")
        fail(QStringLiteral("DROP %1").arg(s.t[1].text.left(40)));
    int i = 2;
    QString ifExists;
    if (i + 1 < e && isWord(s.t[size_t(i)], "IF") && isWord(s.t[size_t(i) + 1], "EXISTS")) {
        ifExists = QStringLiteral("IF EXISTS ");
        i += 2;
    }
    QStringList out;
    for (const auto &[x, y] : splitArgs(s, i, e)) {
        const ChainInfo c = readChain(s, x, y);
        if (c.end != y)
            fail(QStringLiteral("DROP %1").arg(what));
        // DROP INDEX table.index names only the index in SQLite.
        const QString name = what == u"INDEX" ? s.t[size_t(y) - 1].text : c.text;
        out << QStringLiteral("DROP ") + what + u' ' + ifExists + name;
    }
    return out;
}

QString viewStatement(Stmt &s, int i)
{
    const int e = int(s.t.size());
    const ChainInfo name = readChain(s, i, e);
    if (name.end < 0)
        fail(QStringLiteral("CREATE VIEW"));
    int k = name.end;
    QString cols;
    if (k < e && s.t[size_t(k)].kind == TokKind::LParen) {
        QStringList names;
        const int m = s.match[size_t(k)];
        for (const auto &[x, y] : splitArgs(s, k + 1, m)) {
            if (y - x != 1 || !isNameTok(s.t[size_t(x)]))
                fail(QStringLiteral("columnas de la vista"));
            names << s.t[size_t(x)].text;
        }
        cols = QStringLiteral(" (") + names.join(QStringLiteral(", ")) + u')';
        k = m + 1;
    }
    if (k + 1 < e && isWord(s.t[size_t(k)], "WITH"))
        k += 2; // WITH SCHEMABINDING
    if (k + 1 >= e || !isWord(s.t[size_t(k)], "AS") || !isWord(s.t[size_t(k) + 1], "SELECT"))
        fail(QStringLiteral("forma de CREATE VIEW"));
    return QStringLiteral("CREATE VIEW ") + name.text + cols + QStringLiteral(" AS ")
        + selectText(s, k + 1, e);
}

void translateStatementInto(Stmt &s, QStringList &out);

void translateStatement(std::vector<Token> tokens, const ColumnTypeLookup *schema,
                        Translation &result)
{
    Stmt s;
    s.schema = schema;
    s.t = dropHintsAndSchema(tokens);
    if (s.t.empty())
        return;
    translateStatementInto(s, result.statements);
    while (result.resultTypes.size() < result.statements.size())
        result.resultTypes << QList<ColumnType>();
    if (!s.resultTypes.isEmpty() && !result.statements.isEmpty())
        result.resultTypes.last() = s.resultTypes;
}

void translateStatementInto(Stmt &s, QStringList &out)
{
    computeMatches(s);
    collectTables(s);
    const Token &first = s.t.front();
    const QString k = upper(first);
    const int n = int(s.t.size());
    if (k == u"WITH") {
        // Common table expressions: each one's query translated, then the statement that
        // follows them translated on its own and put after them.
        QStringList ctes;
        int i = 1;
        for (;;) {
            if (i >= n || !isNameTok(s.t[size_t(i)]))
                fail(QStringLiteral("forma de WITH"));
            QString nombre = s.t[size_t(i)].text;
            ++i;
            if (i < n && s.t[size_t(i)].kind == TokKind::LParen) {
                const int m = s.match[size_t(i)];
                QStringList cols;
                for (const auto &[x, y] : splitArgs(s, i + 1, m)) {
                    if (y - x != 1 || !isNameTok(s.t[size_t(x)]))
                        fail(QStringLiteral("columnas de WITH"));
                    cols << s.t[size_t(x)].text;
                }
                nombre += QStringLiteral(" (") + cols.join(QStringLiteral(", ")) + u')';
                i = m + 1;
            }
            if (i + 2 >= n || !isWord(s.t[size_t(i)], "AS")
                || s.t[size_t(i) + 1].kind != TokKind::LParen
                || !isWord(s.t[size_t(i) + 2], "SELECT"))
                fail(QStringLiteral("forma de WITH"));
            const int m = s.match[size_t(i) + 1];
            ctes << nombre + QStringLiteral(" AS (") + selectText(s, i + 2, m) + u')';
            i = m + 1;
            if (i < n && s.t[size_t(i)].kind == TokKind::Comma) {
                ++i;
                continue;
            }
            break;
        }
        if (i >= n)
            fail(QStringLiteral("WITH sin instrucción"));
        Translation resto;
        translateStatement(std::vector<Token>(s.t.begin() + i, s.t.end()), s.schema, resto);
        if (resto.statements.size() != 1)
            fail(QStringLiteral("forma de WITH"));
        s.resultTypes = resto.resultTypes.value(0);
        out << QStringLiteral("WITH ") + ctes.join(QStringLiteral(", ")) + u' '
                + resto.statements.front();
    } else if (k == u"SELECT") {
        out << selectText(s, 0, n);
    } else if (k == u"INSERT") {
        out << insertStatement(s);
    } else if (k == u"UPDATE") {
        out << updateStatement(s);
    } else if (k == u"DELETE") {
        out << deleteStatement(s);
    } else if (k == u"TRUNCATE") {
        if (n != 3 || !isWord(s.t[1], "TABLE") || !isNameTok(s.t[2]))
            fail(QStringLiteral("TRUNCATE"));
        out << QStringLiteral("DELETE FROM ") + s.t[2].text;
    } else if (k == u"EXEC" || k == u"EXECUTE") {
        out << execStatement(s);
    } else if (k == u"BEGIN" || k == u"COMMIT" || k == u"ROLLBACK") {
        int i = 1;
        if (k == u"BEGIN" && i < n && isWord(s.t[size_t(i)], "DISTRIBUTED"))
            ++i;
        const bool tranWord = i < n
            && (isWord(s.t[size_t(i)], "TRAN") || isWord(s.t[size_t(i)], "TRANSACTION")
                || (k != u"BEGIN" && isWord(s.t[size_t(i)], "WORK")));
        if (k == u"BEGIN" && !tranWord)
            fail(QStringLiteral("bloque BEGIN … END"));
        if (tranWord)
            ++i;
        if (i < n && isNameTok(s.t[size_t(i)]))
            ++i; // transaction name
        if (i != n)
            fail(QStringLiteral("%1 %2").arg(k, s.t[size_t(i)].text.left(40)));
        out << k;
    } else if (k == u"SET") {
        // Session options (NOCOUNT, DATEFORMAT, ANSI_*, XACT_ABORT, …) mean nothing here;
        // ROWCOUNT would change results and a variable needs a batch we do not run.
        for (const Token &t : s.t)
            if (t.kind == TokKind::Word && t.text.startsWith(u'@'))
                fail(QStringLiteral("SET %1").arg(t.text.left(40)));
        if (n > 1 && isWord(s.t[1], "ROWCOUNT"))
            fail(QStringLiteral("SET ROWCOUNT"));
    } else if (k == u"CREATE") {
        if (n > 1 && isWord(s.t[1], "TABLE")) {
            out << createTable(s);
        } else if (n > 1 && isWord(s.t[1], "VIEW")) {
            out << viewStatement(s, 2);
        } else if (n > 1
                   && (isWord(s.t[1], "INDEX") || isWord(s.t[1], "UNIQUE")
                       || isWord(s.t[1], "CLUSTERED") || isWord(s.t[1], "NONCLUSTERED"))) {
            out << createIndex(s, 1);
        } else {
            fail(QStringLiteral("CREATE %1").arg(n > 1 ? s.t[1].text.left(40) : QString()));
        }
    } else if (k == u"ALTER") {
        if (n > 1 && isWord(s.t[1], "TABLE"))
            out << alterTable(s);
        else
            fail(QStringLiteral("ALTER %1").arg(n > 1 ? s.t[1].text.left(40) : QString()));
    } else if (k == u"DROP") {
        out << dropStatement(s);
    } else if (isNameTok(first) && readChain(s, 0, n).end == n) {
        // A bare table name opens the whole table.
        out << QStringLiteral("SELECT * FROM ") + readChain(s, 0, n).text;
    } else {
        fail(k.isEmpty() ? first.text.left(40) : QStringLiteral("instrucción %1").arg(k.left(40)));
    }
}

} // namespace

Translation translateForSqlite(const QString &tsql)
{
    return translateForSqlite(tsql, ColumnTypeLookup());
}

Translation translateForSqlite(const QString &tsql, const ColumnTypeLookup &columnType)
{
    Translation result;
    std::vector<Token> tokens;
    QString lexError;
    if (!tsql::lex(tsql, tokens, lexError)) {
        result.error = QStringLiteral("No se puede traducir a SQLite: ") + lexError;
        return result;
    }
    try {
        for (auto &statement : splitStatements(tokens))
            translateStatement(std::move(statement), &columnType, result);
    } catch (const Untranslatable &u) {
        result.statements.clear();
        result.resultTypes.clear();
        result.error = QStringLiteral("No se puede traducir a SQLite: ") + u.what;
    }
    return result;
}

} // namespace ado
