// The translator's DDL: CREATE TABLE with its columns and defaults, ALTER, indexes and DROP.

#include "SqliteTranslatorInternal.h"

#include <algorithm>

namespace ado::sqlt {

QString sanitizedName(const QString &name)
{
    QString out;
    for (QChar c : name)
        out += (c.isLetterOrNumber() || c == u'_') ? c : u'_';
    return out;
}

QString bracketed(const QString &name)
{
    if (!name.contains(u']'))
        return u'[' + name + u']';
    // SQLite ends a bracketed name at its first "]": a name holding one is written in its
    // back quotes, which double theirs.
    QString v = name;
    v.replace(u'`', QStringLiteral("``"));
    return u'`' + v + u'`';
}

namespace {

bool isSign(const Token &t)
{
    return t.kind == TokKind::Op && (t.text == u"-" || t.text == u"+");
}

// Where a default's value lies: DEFAULT ((0)) is read as 0, DEFAULT -1 as -1.
struct DefaultSpan {
    int b = 0;        // the value's first token, inside its parentheses
    int innerEnd = 0; // past its last one
    int stop = 0;     // past the default, parentheses and all
};

DefaultSpan defaultSpan(const Stmt &s, int i, int e)
{
    DefaultSpan d{i, i, i};
    if (i < e && s.t[size_t(i)].kind == TokKind::LParen) {
        d.stop = s.match[size_t(i)] + 1;
        // unwrap ((0))
        while (d.b < e && s.t[size_t(d.b)].kind == TokKind::LParen
               && s.match[size_t(d.b)] == d.stop - 1 - (d.b - i))
            ++d.b;
    } else {
        d.stop = i < e && isSign(s.t[size_t(i)]) ? i + 2 : i + 1;
    }
    if (d.stop > e || d.b >= e)
        fail(QStringLiteral("DEFAULT"));
    d.innerEnd = (d.b > i) ? s.match[size_t(d.b) - 1] : d.stop;
    return d;
}

// A date column's text default, in the stored form of the date it writes.
QString storedDateDefault(Stmt &s, const QString &text, const SqlType &type)
{
    if (text.trimmed().isEmpty())
        return tsql::blankDateStored();
    const tsql::DateText dt = readDate(s, text, tsql::dateKindOf(type.base));
    if (!dt.valid)
        refuse(dt.looksLikeDate ? 242 : 241,
               dt.looksLikeDate ? QStringLiteral("The conversion of a varchar data type "
                                                 "to a datetime data type resulted in "
                                                 "an out-of-range value.")
                                : QStringLiteral("Conversion failed when converting "
                                                 "date and/or time from character "
                                                 "string."));
    return tsql::storedForm(dt.value);
}

bool isNowDefault(const Stmt &s, int b, int len)
{
    const Token &first = s.t[size_t(b)];
    return (len == 3 && isWord(first, "GETDATE") && s.t[size_t(b) + 1].kind == TokKind::LParen)
        || (len == 1 && isWord(first, "CURRENT_TIMESTAMP"));
}

} // namespace

DefaultValue readDefault(Stmt &s, int i, int e, const SqlType &type, bool inAlter)
{
    const DefaultSpan span = defaultSpan(s, i, e);
    DefaultValue d;
    d.end = span.stop;
    const int b = span.b, len = span.innerEnd - b;
    const Token &first = s.t[size_t(b)];
    if (len == 1 && first.kind == TokKind::String) {
        const TypeFamily fam = familyOf(type.base);
        const bool date = fam == TypeFamily::Date || fam == TypeFamily::DateOnly;
        d.text = quoteText(date ? storedDateDefault(s, first.value, type) : first.value);
        return d;
    }
    if (len == 1 && (first.kind == TokKind::Number || isWord(first, "NULL"))) {
        d.text = first.text;
        return d;
    }
    if (len == 2 && isSign(first) && s.t[size_t(b) + 1].kind == TokKind::Number) {
        d.text = first.text + s.t[size_t(b) + 1].text;
        return d;
    }
    d.constant = false;
    if (isNowDefault(s, b, len)) {
        if (inAlter)
            fail(QStringLiteral("DEFAULT (getdate()) en ALTER TABLE … ADD"));
        d.text = QStringLiteral("(strftime('%Y-%m-%dT%H:%M:%S', 'now', 'localtime'))");
        return d;
    }
    if (inAlter)
        fail(QStringLiteral("DEFAULT con expresión en ALTER TABLE … ADD"));
    LevelOpts opts;
    opts.allowCollate = false;
    d.text = u'(' + exprText(s, b, span.innerEnd, opts) + u')';
    return d;
}

// A money or decimal column's default in the column's stored form: a constant at once, an
// expression converted when a row takes it.
QString exactDefault(const DefaultValue &d, const NumT &column)
{
    if (!isExactNum(column) || d.text == u"NULL")
        return d.text;
    const int scale = column.code == tsql::kNumMoney ? 4 : column.code;
    QString value = d.text;
    if (value.startsWith(u'\'') && value.endsWith(u'\''))
        value = value.mid(1, value.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
    tsql::Decimal v;
    if (d.constant && tsql::decimalFromText(value, v))
        return exactLiteral(tsql::decimalRounded(v, scale));
    return column.code == tsql::kNumMoney
        ? QStringLiteral("(ss_todec(%1, -1, 4))").arg(d.text)
        : QStringLiteral("(ss_todec(%1, %2, %3))").arg(d.text).arg(column.prec).arg(scale);
}

// A char(n) or nchar(n) column keeps its default padded to n blanks, as SQL Server does and as
// this engine keeps a written value: a constant as a padded literal (ALTER TABLE … ADD needs a
// constant), an expression padded when a row takes it. A longer constant is left to the
// column's width check.
QString paddedDefault(const DefaultValue &d, const SqlType &type)
{
    const bool fixedWidth = type.base == u"char" || type.base == u"nchar";
    if (!fixedWidth || type.length <= 0 || type.length > 8000 || d.text == u"NULL")
        return d.text;
    const auto width = qsizetype(type.length);
    if (!d.constant)
        return QStringLiteral("(ss_charpad(%1, %2))").arg(d.text).arg(width);
    QString value = d.text;
    if (value.startsWith(u'\'') && value.endsWith(u'\''))
        value = value.mid(1, value.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
    else if (value.startsWith(u'+'))
        value.remove(0, 1);
    return value.size() < width ? quoteText(value.leftJustified(width)) : quoteText(value);
}

bool isColumnConstraintStart(const Token &t)
{
    static const QSet<QString> k = {"IDENTITY",   "NULL",      "NOT",         "CONSTRAINT",
                                    "DEFAULT",    "PRIMARY",   "UNIQUE",      "CHECK",
                                    "REFERENCES", "COLLATE",   "FOREIGN",     "ROWGUIDCOL",
                                    "SPARSE",     "CLUSTERED", "NONCLUSTERED"};
    return t.kind == TokKind::Word && k.contains(upper(t));
}

namespace {

// Where a column's type ends: at its first constraint, or at the end of its definition.
int typeEndOf(const Stmt &s, int i, int e)
{
    while (i < e && !isColumnConstraintStart(s.t[size_t(i)])) {
        if (s.t[size_t(i)].kind == TokKind::LParen)
            i = s.match[size_t(i)];
        ++i;
    }
    return i;
}

// A column's definition as its clauses are read, after its type.
struct ColumnReader {
    ColumnReader(Stmt &s, int e, bool inAlter, const SqlType &type, ColumnDef &c)
        : s(s), e(e), inAlter(inAlter), type(type), c(c)
    {
    }
    Stmt &s;
    const int e;
    const bool inAlter;
    const SqlType &type;
    ColumnDef &c;
    QStringList constraints; // as SQLite takes them, in their order
    QString pendingName;     // CONSTRAINT x, for the clause that follows
    bool notNull = false, nullable = false, explicitCollate = false;
    QString collate;

    const Token &at(int i) const { return s.t[size_t(i)]; }
};

// A clause read at i: the index past it, or -1 when the words there are not the clause's
// form. `named` is "CONSTRAINT x " when a name came before it.
using ClauseReader = int (*)(ColumnReader &r, int i, const QString &named);

qint64 identityNumber(const Stmt &s, std::pair<int, int> p)
{
    QString text;
    for (int k = p.first; k < p.second; ++k)
        text += s.t[size_t(k)].text;
    bool ok = false;
    const qint64 v = text.toLongLong(&ok);
    if (!ok)
        fail(QStringLiteral("IDENTITY(%1)").arg(text.left(40)));
    return v;
}

int identityClause(ColumnReader &r, int i, const QString &)
{
    r.c.identity = true;
    ++i;
    if (i >= r.e || r.at(i).kind != TokKind::LParen)
        return i;
    const auto parts = splitArgs(r.s, i + 1, r.s.match[size_t(i)]);
    if (parts.size() != 2)
        fail(QStringLiteral("IDENTITY sin semilla e incremento"));
    r.c.seed = identityNumber(r.s, parts[0]);
    r.c.step = identityNumber(r.s, parts[1]);
    return r.s.match[size_t(i)] + 1;
}

int notClause(ColumnReader &r, int i, const QString &)
{
    if (i + 1 < r.e && isWord(r.at(i + 1), "NULL")) {
        r.notNull = true;
        return i + 2;
    }
    if (i + 2 < r.e && isWord(r.at(i + 1), "FOR"))
        return i + 3; // NOT FOR REPLICATION
    return -1;
}

int nullClause(ColumnReader &r, int i, const QString &)
{
    r.nullable = true;
    return i + 1;
}

// Words of the server's storage that mean nothing here.
int ignoredWord(ColumnReader &, int i, const QString &)
{
    return i + 1;
}

int constraintName(ColumnReader &r, int i, const QString &)
{
    if (i + 1 >= r.e || !isNameTok(r.at(i + 1)))
        fail(QStringLiteral("CONSTRAINT sin nombre"));
    r.pendingName = r.at(i + 1).text;
    return i + 2;
}

int defaultClause(ColumnReader &r, int i, const QString &named)
{
    DefaultValue d = readDefault(r.s, i + 1, r.e, r.type, r.inAlter);
    d.text = paddedDefault(d, r.type);
    r.constraints << named + QStringLiteral("DEFAULT ")
            + exactDefault(d, numOfTypeName(r.type.base, r.type.length, r.type.scale));
    return d.end;
}

// The index past the words among `words` from i on.
int skipWords(const ColumnReader &r, int i, std::initializer_list<const char *> words)
{
    while (i < r.e && std::any_of(words.begin(), words.end(), [&](const char *w) {
               return isWord(r.at(i), w);
           }))
        ++i;
    return i;
}

int primaryKeyClause(ColumnReader &r, int i, const QString &named)
{
    if (i + 1 >= r.e || !isWord(r.at(i + 1), "KEY"))
        return -1;
    r.c.primaryKey = true;
    r.constraints << named + QStringLiteral("PRIMARY KEY");
    return skipWords(r, i + 2, {"CLUSTERED", "NONCLUSTERED", "ASC", "DESC"});
}

int uniqueClause(ColumnReader &r, int i, const QString &named)
{
    r.constraints << named + QStringLiteral("UNIQUE");
    return skipWords(r, i + 1, {"CLUSTERED", "NONCLUSTERED"});
}

int checkClause(ColumnReader &r, int i, const QString &named)
{
    if (i + 1 >= r.e || r.at(i + 1).kind != TokKind::LParen)
        return -1;
    const int m = r.s.match[size_t(i) + 1];
    r.constraints << named + QStringLiteral("CHECK (") + exprText(r.s, i + 2, m, LevelOpts{})
            + u')';
    return m + 1;
}

// ON DELETE/UPDATE CASCADE | NO ACTION | SET NULL | SET DEFAULT, from k on.
QString referenceActions(const ColumnReader &r, int &k)
{
    QString text;
    while (k + 1 < r.e && isWord(r.at(k), "ON")) {
        text += QStringLiteral(" ON ") + r.at(k + 1).text.toUpper();
        k += 2;
        if (k < r.e && isWord(r.at(k), "CASCADE")) {
            text += QStringLiteral(" CASCADE");
            ++k;
        } else if (k + 1 < r.e && (isWord(r.at(k), "NO") || isWord(r.at(k), "SET"))) {
            text += u' ' + r.at(k).text.toUpper() + u' ' + r.at(k + 1).text.toUpper();
            k += 2;
        } else {
            fail(QStringLiteral("REFERENCES … ON"));
        }
    }
    return text;
}

int referencesClause(ColumnReader &r, int i, const QString &named)
{
    int k = i + 1;
    const ChainInfo ref = readChain(r.s, k, r.e);
    if (ref.end < 0)
        fail(QStringLiteral("REFERENCES"));
    QString text = QStringLiteral("REFERENCES ") + ref.text;
    k = ref.end;
    if (k < r.e && r.at(k).kind == TokKind::LParen) {
        const int m = r.s.match[size_t(k)];
        QStringList cols;
        for (const auto &[x, y] : splitArgs(r.s, k + 1, m))
            for (int z = x; z < y; ++z)
                cols << r.at(z).text;
        text += QStringLiteral(" (") + cols.join(QStringLiteral(", ")) + u')';
        k = m + 1;
    }
    text += referenceActions(r, k);
    r.constraints << named + text;
    return k;
}

int collateClause(ColumnReader &r, int i, const QString &)
{
    if (i + 1 >= r.e)
        return -1;
    const QString name = nameValue(r.at(i + 1)).toUpper();
    r.collate = name.contains(u"_CS") || name.contains(u"BIN") ? QStringLiteral("BINARY")
                                                               : QStringLiteral("SSCI");
    r.explicitCollate = true;
    return i + 2;
}

struct ColumnClause {
    const char *word;
    ClauseReader read;
};

// The clauses of a column after its type that are no constraints of their own: a
// CONSTRAINT name before one is left for the constraint that follows.
// clang-format off
const ColumnClause kColumnWords[] = {
    {"IDENTITY", identityClause},
    {"NOT", notClause},
    {"NULL", nullClause},
    {"CLUSTERED", ignoredWord},
    {"NONCLUSTERED", ignoredWord},
    {"ROWGUIDCOL", ignoredWord},
    {"CONSTRAINT", constraintName},
};

// The column's constraints: a CONSTRAINT name before one is its name.
const ColumnClause kColumnConstraints[] = {
    {"DEFAULT", defaultClause},
    {"PRIMARY", primaryKeyClause},
    {"UNIQUE", uniqueClause},
    {"CHECK", checkClause},
    {"REFERENCES", referencesClause},
    {"COLLATE", collateClause},
};
// clang-format on

template <size_t N>
const ColumnClause *clauseNamed(const ColumnClause (&clauses)[N], const QString &up)
{
    for (const ColumnClause &c : clauses)
        if (up == QLatin1String(c.word))
            return &c;
    return nullptr;
}

// The clause at i: the index past it.
int readClause(ColumnReader &r, int i)
{
    const QString &up = upper(r.at(i));
    if (const ColumnClause *word = clauseNamed(kColumnWords, up))
        return word->read(r, i, QString());
    const QString named =
        r.pendingName.isEmpty() ? QString() : QStringLiteral("CONSTRAINT ") + r.pendingName + u' ';
    r.pendingName.clear();
    const ColumnClause *constraint = clauseNamed(kColumnConstraints, up);
    return constraint ? constraint->read(r, i, named) : -1;
}

void readClauses(ColumnReader &r, int i)
{
    while (i < r.e) {
        const int next = readClause(r, i);
        if (next < 0)
            fail(QStringLiteral("columna %1: %2").arg(r.c.name, r.at(i).text.left(40)));
        i = next;
    }
}

// An identity is a whole number, never NULL, and a primary key only with the table.
void checkIdentity(const ColumnReader &r, bool intType)
{
    if (r.inAlter && r.c.primaryKey)
        fail(QStringLiteral("IDENTITY PRIMARY KEY en ALTER TABLE … ADD"));
    const bool wholeDecimal =
        (r.type.base == u"decimal" || r.type.base == u"numeric") && r.type.scale <= 0;
    if (!intType && !wholeDecimal)
        refuse(2749,
               QStringLiteral("Identity column '%1' must be of data type int, bigint, "
                              "smallint, tinyint, or decimal or numeric with a scale "
                              "of 0, and constrained to be nonnullable.")
                   .arg(r.c.name));
    if (r.nullable)
        refuse(8147,
               QStringLiteral("Could not create IDENTITY attribute on nullable column "
                              "'%1', table '%2'.")
                   .arg(r.c.name, readChain(r.s, 2, int(r.s.t.size())).name));
}

// The identity as SQLite's own counted row id: the constraints but the key and a default.
QString rowIdKeyText(const ColumnReader &r, const QString &colText)
{
    QStringList rest;
    for (const QString &k : r.constraints)
        if (!k.endsWith(QStringLiteral("PRIMARY KEY")) && !k.contains(QStringLiteral("DEFAULT ")))
            rest << k;
    return colText + QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT")
        + (rest.isEmpty() ? QString() : u' ' + rest.join(u' '));
}

QString columnText(const ColumnReader &r, const QString &colText, TypeFamily fam)
{
    // sql_variant holds a value of any type: the column stores each value as given.
    QString text = r.type.base == u"sql_variant" ? colText : colText + u' ' + r.type.text;
    if (r.notNull)
        text += QStringLiteral(" NOT NULL");
    if (!r.constraints.isEmpty())
        text += u' ' + r.constraints.join(u' ');
    if (fam != TypeFamily::Text)
        return r.explicitCollate ? text + QStringLiteral(" COLLATE ") + r.collate : text;
    text += QStringLiteral(" COLLATE ") + (r.explicitCollate ? r.collate : QStringLiteral("SSCI"));
    if (r.type.length > 0 && r.type.base != u"text" && r.type.base != u"ntext")
        text += QStringLiteral(" CONSTRAINT %1 CHECK (length(%2) <= %3)")
                    .arg(bracketed(QStringLiteral("sswidth_") + r.c.name), colText,
                         QString::number(r.type.length));
    return text;
}

} // namespace

ColumnDef columnDefinition(Stmt &s, int b, int e, bool inAlter, bool tablePkIsThis)
{
    ColumnDef c;
    if (b >= e || !isNameTok(s.t[size_t(b)]))
        fail(QStringLiteral("definición de columna"));
    const QString colText = s.t[size_t(b)].text;
    c.name = nameValue(s.t[size_t(b)]);
    if (b + 1 < e && isWord(s.t[size_t(b) + 1], "AS"))
        fail(QStringLiteral("columna calculada %1").arg(c.name));
    const int typeEnd = typeEndOf(s, b + 1, e);
    const SqlType type = parseType(s, b + 1, typeEnd);
    const TypeFamily fam = familyOf(type.base);
    ColumnReader r(s, e, inAlter, type, c);
    readClauses(r, typeEnd);
    if (c.identity) {
        const bool intType = fam == TypeFamily::Integer;
        checkIdentity(r, intType);
        // Another seed or step than (1, 1) is the row's place, counted by the trigger.
        if (!inAlter && (c.primaryKey || tablePkIsThis) && intType && c.seed == 1 && c.step == 1) {
            c.identityPk = true;
            c.text = rowIdKeyText(r, colText);
            return c;
        }
        r.notNull = false; // the trigger fills it after the insert
    }
    c.text = columnText(r, colText, fam);
    return c;
}

QString identityTrigger(const QString &table, const QString &tableText, const ColumnDef &c)
{
    const QString col = bracketed(c.name);
    // The n-th row takes seed + (n - 1) * step; the engine reads both back from this text.
    const QString value = c.seed == 1 && c.step == 1
        ? QStringLiteral("NEW.rowid")
        : QStringLiteral("%1 + (NEW.rowid - 1) * (%2)").arg(c.seed).arg(c.step);
    return QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON %2 FOR EACH ROW WHEN NEW.%3 IS "
                          "NULL BEGIN UPDATE %2 SET %3 = %4 WHERE rowid = NEW.rowid; END")
        .arg(bracketed(QStringLiteral("ssidentity_") + sanitizedName(table) + u'_'
                       + sanitizedName(c.name)),
             tableText, col, value);
}

namespace {

// After the list: ON [PRIMARY], TEXTIMAGE_ON [PRIMARY], WITH (…) are storage options.
void checkStorageOptions(const Stmt &s, int k, int e)
{
    for (; k < e; ++k) {
        const Token &x = s.t[size_t(k)];
        if (x.kind == TokKind::LParen) {
            k = s.match[size_t(k)];
            continue;
        }
        if (isWord(x, "ON") || isWord(x, "TEXTIMAGE_ON") || isWord(x, "WITH")
            || x.kind == TokKind::Name || isWord(x, "PRIMARY"))
            continue;
        fail(QStringLiteral("opción de tabla %1").arg(x.text.left(40)));
    }
}

using Elements = std::vector<std::pair<int, int>>;

// The table's PRIMARY KEY element, and its column when it names one alone (for IDENTITY on
// it).
struct TablePrimaryKey {
    QString column;
    int element = -1;
};

TablePrimaryKey tablePrimaryKey(const Stmt &s, const Elements &elements)
{
    TablePrimaryKey pk;
    for (size_t k = 0; k < elements.size(); ++k) {
        const auto [x0, y] = elements[k];
        const int x = isWord(s.t[size_t(x0)], "CONSTRAINT") ? x0 + 2 : x0;
        if (x + 2 >= y || !isWord(s.t[size_t(x)], "PRIMARY") || !isWord(s.t[size_t(x) + 1], "KEY"))
            continue;
        int p = x + 2;
        while (p < y && s.t[size_t(p)].kind != TokKind::LParen)
            ++p;
        if (p < y) {
            const auto cols = splitArgs(s, p + 1, s.match[size_t(p)]);
            if (cols.size() == 1)
                pk.column = nameValue(s.t[size_t(cols[0].first)]);
        }
        pk.element = int(k);
    }
    return pk;
}

// "CONSTRAINT x " when the element at x is named, x then past the name.
QString elementName(const Stmt &s, int &x, int y)
{
    if (!isWord(s.t[size_t(x)], "CONSTRAINT"))
        return QString();
    if (x + 1 >= y)
        fail(QStringLiteral("CONSTRAINT"));
    const QString named = QStringLiteral("CONSTRAINT ") + s.t[size_t(x) + 1].text + u' ';
    x += 2;
    return named;
}

bool isTableConstraint(const Token &t)
{
    return isWord(t, "PRIMARY") || isWord(t, "UNIQUE") || isWord(t, "FOREIGN")
        || isWord(t, "CHECK");
}

// ON [PRIMARY] or WITH (…) in a table constraint: where its storage options start.
bool isStorageOption(const Stmt &s, int z, int y)
{
    const Token &tk = s.t[size_t(z)];
    const bool onStorage = isWord(tk, "ON") && z + 1 < y && !isWord(s.t[size_t(z) + 1], "DELETE")
        && !isWord(s.t[size_t(z) + 1], "UPDATE");
    return isWord(tk, "WITH") || onStorage;
}

// Whether the token at z is written without a blank before it.
bool isTight(const Stmt &s, int x, int z, const QString &text)
{
    const TokKind kind = s.t[size_t(z)].kind;
    if (kind == TokKind::RParen || kind == TokKind::Dot || text.isEmpty() || text.endsWith(u' '))
        return true;
    if (z <= x)
        return false;
    const TokKind before = s.t[size_t(z) - 1].kind;
    return before == TokKind::LParen || before == TokKind::Dot;
}

// A table constraint (x..y) as SQLite takes it: its words as written, but for CLUSTERED,
// the storage options and a CHECK's condition, which is translated.
QString tableConstraintText(Stmt &s, QString text, int x, int y)
{
    for (int z = x; z < y; ++z) {
        const Token &tk = s.t[size_t(z)];
        if (isWord(tk, "CLUSTERED") || isWord(tk, "NONCLUSTERED"))
            continue;
        if (isStorageOption(s, z, y))
            break;
        if (isWord(tk, "CHECK") && z + 1 < y && s.t[size_t(z) + 1].kind == TokKind::LParen) {
            const int m = s.match[size_t(z) + 1];
            text += QStringLiteral("CHECK (") + exprText(s, z + 2, m, LevelOpts{}) + u')';
            z = m;
            continue;
        }
        if (tk.kind == TokKind::String || (tk.kind == TokKind::Word && tk.text.startsWith(u'@')))
            fail(QStringLiteral("restricción de tabla"));
        if (tk.kind == TokKind::Comma) {
            text += QStringLiteral(", ");
            continue;
        }
        text += (isTight(s, x, z, text) ? QString() : QStringLiteral(" ")) + tk.text;
    }
    return text.trimmed();
}

// The table's PRIMARY KEY (…) taken by the identity column as its row id: the constraint
// may already be in defs (declared before the column).
void dropTablePrimaryKey(QStringList &defs)
{
    for (qsizetype d = 0; d < defs.size(); ++d)
        if (defs[d].contains(QStringLiteral("PRIMARY KEY ("))
            || defs[d].contains(QStringLiteral("PRIMARY KEY(")))
            defs.removeAt(d--);
}

QStringList createTableStatements(const ChainInfo &table, const QStringList &defs,
                                  QStringList after)
{
    // A #table lives with the connection that made it.
    const bool temporary = table.name.startsWith(u'#');
    QStringList out;
    out << (temporary ? QStringLiteral("CREATE TEMP TABLE ") : QStringLiteral("CREATE TABLE "))
            + table.text + QStringLiteral(" (") + defs.join(QStringLiteral(", ")) + u')';
    for (QString &a : after)
        if (temporary && a.startsWith(QStringLiteral("CREATE TRIGGER ")))
            a.insert(7, QStringLiteral("TEMP "));
    out << after;
    return out;
}

} // namespace

QStringList createTable(Stmt &s)
{
    const int e = int(s.t.size());
    const ChainInfo table = readChain(s, 2, e);
    if (table.end < 0 || table.end >= e || s.t[size_t(table.end)].kind != TokKind::LParen)
        fail(QStringLiteral("forma de CREATE TABLE"));
    const int lp = table.end, rp = s.match[size_t(lp)];
    checkStorageOptions(s, rp + 1, e);
    // SQL Server takes a comma after the last element.
    const Elements elements = splitArgs(
        s, lp + 1, rp > lp + 1 && s.t[size_t(rp) - 1].kind == TokKind::Comma ? rp - 1 : rp);
    const TablePrimaryKey pk = tablePrimaryKey(s, elements);
    QStringList defs, after;
    bool pkAbsorbed = false;
    for (size_t k = 0; k < elements.size(); ++k) {
        int x = elements[k].first;
        const int y = elements[k].second;
        const QString named = elementName(s, x, y);
        if (x < y && isTableConstraint(s.t[size_t(x)])) {
            if (int(k) != pk.element || !pkAbsorbed)
                defs << tableConstraintText(s, named, x, y);
            continue;
        }
        if (!named.isEmpty())
            fail(QStringLiteral("CONSTRAINT %1").arg(named.trimmed()));
        const bool pkIsThis = !pk.column.isEmpty()
            && nameValue(s.t[size_t(x)]).compare(pk.column, Qt::CaseInsensitive) == 0;
        const ColumnDef c = columnDefinition(s, x, y, false, pkIsThis);
        defs << c.text;
        if (c.identityPk && pkIsThis && !c.primaryKey) {
            pkAbsorbed = true;
            dropTablePrimaryKey(defs);
        }
        if (c.identity && !c.identityPk)
            after << identityTrigger(table.name, table.text, c);
    }
    return createTableStatements(table, defs, after);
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
        for (const auto &[x, y] : splitArgs(s, i, e)) {
            const ColumnDef c = columnDefinition(s, x, y, true, false);
            out << head + QStringLiteral(" ADD COLUMN ") + c.text;
            if (c.identity) {
                // The rows there get their numbers now, the later ones from the trigger, as
                // a column declared with the table.
                out << QStringLiteral("UPDATE %1 SET %2 = rowid")
                           .arg(table.text, bracketed(c.name));
                out << identityTrigger(table.name, table.text, c);
            }
        }
        return out;
    }
    if (isWord(s.t[size_t(i)], "DROP") && i + 1 < e && isWord(s.t[size_t(i) + 1], "COLUMN")) {
        QStringList out;
        const QStringList columns = tableColumnsOf(s, table.name);
        for (const auto &[x, y] : splitArgs(s, i + 2, e)) {
            if (y - x != 1 || !isNameTok(s.t[size_t(x)]))
                fail(QStringLiteral("ALTER TABLE … DROP COLUMN"));
            const QString column = nameValue(s.t[size_t(x)]);
            if (!columns.isEmpty() && !columns.contains(column, Qt::CaseInsensitive))
                refuse(4924,
                       QStringLiteral("ALTER TABLE DROP COLUMN failed because column '%1' "
                                      "does not exist in table '%2'.")
                           .arg(column, table.name));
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

} // namespace ado::sqlt

namespace ado {

using namespace sqlt;

namespace {

// DEFAULT n, DEFAULT -n, DEFAULT (n), DEFAULT ((-n)) at `def`: the number with its sign and
// the index past the default; end -1 for any other default.
struct NumberDefault {
    QString number;
    int end = -1;
};

NumberDefault numberDefault(const std::vector<Token> &t, int def, int e)
{
    int v = def + 1, close = 0;
    while (v < e && t[size_t(v)].kind == TokKind::LParen) {
        ++v;
        ++close;
    }
    NumberDefault d;
    if (v < e && isSign(t[size_t(v)]))
        d.number = t[size_t(v++)].text;
    if (v >= e || t[size_t(v)].kind != TokKind::Number)
        return {};
    d.number += t[size_t(v)].text;
    for (int k = v + 1; k <= v + close; ++k)
        if (k >= e || t[size_t(k)].kind != TokKind::RParen)
            return {};
    d.end = v + 1 + close;
    return d;
}

// The money or decimal column (b..e of the list) whose number default is written in the
// exact stored form: its first default rewritten so in s.t; false when it has none.
bool rewriteExactDefault(Stmt &s, int b, int e)
{
    std::vector<Token> &t = s.t;
    if (!isNameTok(t[size_t(b)]) || b + 1 >= e)
        return false;
    const int typeEnd = typeEndOf(s, b + 1, e);
    SqlType type;
    try {
        type = parseType(s, b + 1, typeEnd);
    } catch (const Untranslatable &) {
        return false;
    }
    const NumT num = numOfTypeName(type.base, type.length, type.scale);
    if (!isExactNum(num))
        return false;
    int def = typeEnd;
    while (def + 1 < e && !isWord(t[size_t(def)], "DEFAULT"))
        ++def;
    if (def + 1 >= e)
        return false;
    const NumberDefault d = numberDefault(t, def, e);
    tsql::Decimal value;
    if (d.end < 0 || !tsql::decimalFromText(d.number, value))
        return false;
    const int scale = num.code == tsql::kNumMoney ? 4 : num.code;
    t[size_t(def) + 1].kind = TokKind::Word;
    t[size_t(def) + 1].text = exactLiteral(tsql::decimalRounded(value, scale));
    t.erase(t.begin() + def + 2, t.begin() + d.end);
    return true;
}

QString joinedTokens(const std::vector<Token> &t)
{
    QString out;
    for (const Token &k : t) {
        if (!out.isEmpty() && (k.space || k.newline))
            out += u' ';
        out += k.text;
    }
    return out;
}

// The column list of a CREATE TABLE text; empty when the text has none.
std::vector<std::pair<int, int>> columnList(Stmt &s)
{
    const int n = int(s.t.size());
    int lp = 0;
    while (lp < n && s.t[size_t(lp)].kind != TokKind::LParen)
        ++lp;
    if (lp >= n)
        return {};
    try {
        return splitArgs(s, lp + 1, s.match[size_t(lp)]);
    } catch (const Untranslatable &) {
        return {};
    }
}

} // namespace

QString exactDefaultsRewritten(const QString &createTableSql)
{
    Stmt s;
    QString error;
    if (!tsql::lex(createTableSql, s.t, error))
        return QString();
    try {
        computeMatches(s);
    } catch (const Untranslatable &) {
        return QString();
    }
    const auto elements = columnList(s);
    // The positions after a rewritten element move: the text is read again for the next.
    const bool changed = std::any_of(elements.begin(), elements.end(), [&](const auto &el) {
        return rewriteExactDefault(s, el.first, el.second);
    });
    if (!changed)
        return QString();
    const QString out = joinedTokens(s.t);
    // Another default of the table may be left: rewritten in turn.
    const QString more = exactDefaultsRewritten(out);
    return more.isEmpty() ? out : more;
}

} // namespace ado
