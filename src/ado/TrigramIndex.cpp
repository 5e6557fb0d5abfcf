#include "TrigramIndex.h"

#include "Log.h"

#include <sqlite3.h>

#include <QHash>

#include <algorithm>
#include <cctype>
#include <optional>
#include <vector>

namespace ado {

namespace {

// The tables searched by substring as the user types; one row each.
struct IndexedTable {
    const char *table;
    const char *orderColumn; // the column lists are shown in
    const char *orderIndex;
    std::vector<const char *> columns; // the searched columns
    // The order index holds these as well, so that walking it for the list's own filter
    // reads no row of the table.
    std::vector<const char *> alsoInOrderIndex;
};

const std::vector<IndexedTable> &indexedTables()
{
    static const std::vector<IndexedTable> t = {
        {"PLANOR",
         "DESCRIPCION",
         "IX_PLANOR_DESCRIPCION",
         {"DESCRIPCION", "CODIGO"},
         {"CODIGO", "DADA_DE_BAJA"}},
    };
    return t;
}

const IndexedTable *indexedTable(const QString &name)
{
    for (const IndexedTable &t : indexedTables())
        if (name.compare(QLatin1String(t.table), Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

const char *const kSuffix = "$trigramas";

QString trigramTable(const IndexedTable &t)
{
    return QLatin1String(t.table) + QLatin1String(kSuffix);
}

QString quoted(const QString &name)
{
    return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// Above this many candidate rows, walking the list order to its row limit reads fewer rows
// than fetching every candidate.
constexpr int kMostCandidates = 12000;
// Texts looked up for one pattern at most; any of them narrows the search soundly.
constexpr int kMostTerms = 12;

// LIKE compares characters case-folded one UTF-16 unit at a time; the index is folded alike.
QString fold(const QString &s)
{
    QString out = s;
    for (QChar &c : out)
        c = c.toCaseFolded();
    return out;
}

QString textOf(sqlite3_value *v)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(v)),
                             sqlite3_value_bytes(v));
}

// ---- the tokenizer -----------------------------------------------------------------------

// A stored text gives every run of one, two and three characters it holds, case-folded; a
// query text is one such run already and stands as it is.
int tokenizeGrams(Fts5Tokenizer *, void *ctx, int flags, const char *text, int size,
                  int (*token)(void *, int, const char *, int, int, int))
{
    const QByteArray folded = fold(QString::fromUtf8(text, size)).toUtf8();
    const int n = int(folded.size());
    if (flags & FTS5_TOKENIZE_QUERY)
        return n > 0 ? token(ctx, 0, folded.constData(), n, 0, size) : SQLITE_OK;
    // Where each character starts, and the end.
    std::vector<int> at;
    at.reserve(size_t(n) + 1);
    for (int i = 0; i < n; ++i)
        if ((uchar(folded[i]) & 0xC0) != 0x80)
            at.push_back(i);
    at.push_back(n);
    const int chars = int(at.size()) - 1;
    for (int i = 0; i < chars; ++i) {
        for (int len = 1; len <= 3 && i + len <= chars; ++len) {
            const int rc =
                token(ctx, len == 1 ? 0 : FTS5_TOKEN_COLOCATED, folded.constData() + at[i],
                      at[i + len] - at[i], std::min(at[i], size), std::min(at[i + len], size));
            if (rc != SQLITE_OK)
                return rc;
        }
    }
    return SQLITE_OK;
}

int createTokenizer(void *, const char **, int, Fts5Tokenizer **out)
{
    static int self = 0; // the tokenizer keeps no state
    *out = reinterpret_cast<Fts5Tokenizer *>(&self);
    return SQLITE_OK;
}

void deleteTokenizer(Fts5Tokenizer *) {}

bool registerTokenizer(sqlite3 *db)
{
    fts5_api *api = nullptr;
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT fts5(?1)", -1, &st, nullptr) == SQLITE_OK) {
        sqlite3_bind_pointer(st, 1, static_cast<void *>(&api), "fts5_api_ptr", nullptr);
        sqlite3_step(st);
    }
    sqlite3_finalize(st);
    if (!api)
        return false;
    static fts5_tokenizer tokenizer{createTokenizer, deleteTokenizer, tokenizeGrams};
    return api->xCreateTokenizer(api, "ss_gramas", nullptr, &tokenizer, nullptr) == SQLITE_OK;
}

// ---- choosing the rows -------------------------------------------------------------------

// How many rows of the index `fts` match `query`, counting no further than `most` + 1.
std::optional<int> countCandidates(sqlite3 *db, const QString &fts, const QString &query, int most,
                                   QString &error)
{
    const QByteArray sql = QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM %1 WHERE %1 "
                                          "MATCH ?1 LIMIT ?2)")
                               .arg(quoted(fts))
                               .toUtf8();
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK) {
        error = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(st);
        return std::nullopt;
    }
    const QByteArray q = query.toUtf8();
    sqlite3_bind_text(st, 1, q.constData(), int(q.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(st, 2, most + 1);
    std::optional<int> n;
    if (sqlite3_step(st) == SQLITE_ROW)
        n = sqlite3_column_int(st, 0);
    else
        error = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(st);
    return n;
}

// The last answers of ss_trigramas on a connection. A statement calls it once for the index
// and once for the walk with the same arguments: the count is made once. Which way a
// search goes never changes its rows, so an answer kept past a change costs speed at most;
// the connection's own writes drop them.
struct Answers {
    sqlite3_int64 changes = -1;
    QHash<QByteArray, QByteArray> byArguments; // a null value for NULL
};

// ss_trigramas(fts, column, pattern, escape, column, pattern, escape, …): the FTS5 query
// naming the rows that may match any of the LIKEs, or NULL when one of them has no plain
// character or the rows are too many to be worth fetching one by one.
void fnTrigramas(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (argc < 4 || (argc - 1) % 3 != 0)
        return sqlite3_result_error(ctx, "ss_trigramas: wrong number of arguments", -1);
    const QString fts = textOf(argv[0]);
    if (!isTrigramObject(fts))
        return sqlite3_result_error(ctx, "ss_trigramas: not a trigram table", -1);
    auto &answers = *static_cast<Answers *>(sqlite3_user_data(ctx));
    sqlite3 *db = sqlite3_context_db_handle(ctx);
    if (answers.changes != sqlite3_total_changes64(db) || answers.byArguments.size() > 64) {
        answers.byArguments.clear();
        answers.changes = sqlite3_total_changes64(db);
    }
    QByteArray key;
    for (int i = 0; i < argc; ++i) {
        key += char(sqlite3_value_type(argv[i]));
        key += QByteArray(reinterpret_cast<const char *>(sqlite3_value_text(argv[i])),
                          sqlite3_value_bytes(argv[i]));
        key += '\0';
    }
    const auto known = answers.byArguments.constFind(key);
    if (known != answers.byArguments.constEnd()) {
        if (known->isNull())
            return sqlite3_result_null(ctx);
        return sqlite3_result_text(ctx, known->constData(), int(known->size()), SQLITE_TRANSIENT);
    }
    answers.byArguments.insert(key, QByteArray()); // NULL unless a query is found below
    QStringList alternatives;
    for (int i = 1; i + 2 < argc; i += 3) {
        if (sqlite3_value_type(argv[i + 1]) == SQLITE_NULL)
            continue; // a NULL pattern matches no row
        const QString escape =
            sqlite3_value_type(argv[i + 2]) == SQLITE_NULL ? QString() : textOf(argv[i + 2]);
        QStringList terms;
        for (const QString &gram : patternGrams(textOf(argv[i + 1]), escape).mid(0, kMostTerms))
            terms << quoted(gram);
        if (terms.isEmpty())
            return sqlite3_result_null(ctx);
        alternatives << quoted(textOf(argv[i])) + QStringLiteral(" : (")
                + terms.join(QStringLiteral(" AND ")) + u')';
    }
    if (alternatives.isEmpty())
        return sqlite3_result_null(ctx);
    const QString query = alternatives.join(QStringLiteral(" OR "));
    QString error;
    const std::optional<int> n = countCandidates(db, fts, query, kMostCandidates, error);
    if (!n) {
        answers.byArguments.remove(key);
        const QByteArray e = error.toUtf8();
        return sqlite3_result_error(ctx, e.constData(), int(e.size()));
    }
    if (*n > kMostCandidates)
        return sqlite3_result_null(ctx);
    const QByteArray b = query.toUtf8();
    answers.byArguments.insert(key, b);
    sqlite3_result_text(ctx, b.constData(), int(b.size()), SQLITE_TRANSIENT);
}

// ---- statements on the file ------------------------------------------------------------

bool exec(sqlite3 *db, const QString &sql, QString &error)
{
    char *err = nullptr;
    const QByteArray b = sql.toUtf8();
    if (sqlite3_exec(db, b.constData(), nullptr, nullptr, &err) == SQLITE_OK)
        return true;
    error = QString::fromUtf8(err ? err : sqlite3_errmsg(db));
    sqlite3_free(err);
    return false;
}

// Names of sqlite_master rows among `names` (compared without case).
int countObjects(sqlite3 *db, const QStringList &names)
{
    QStringList marks;
    for (int i = 0; i < names.size(); ++i)
        marks << QStringLiteral("?%1").arg(i + 1);
    const QByteArray sql = QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name "
                                          "COLLATE NOCASE IN (%1)")
                               .arg(marks.join(u','))
                               .toUtf8();
    sqlite3_stmt *st = nullptr;
    int n = 0;
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr) == SQLITE_OK) {
        for (int i = 0; i < names.size(); ++i) {
            const QByteArray b = names[i].toUtf8();
            sqlite3_bind_text(st, i + 1, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        }
        if (sqlite3_step(st) == SQLITE_ROW)
            n = sqlite3_column_int(st, 0);
    }
    sqlite3_finalize(st);
    return n;
}

QStringList triggerNames(const IndexedTable &t)
{
    const QString f = trigramTable(t);
    return {f + QStringLiteral("_ai"), f + QStringLiteral("_ad"), f + QStringLiteral("_au")};
}

// The objects that must all be there for the index to be in step with the table.
QStringList indexObjects(const IndexedTable &t)
{
    return QStringList{trigramTable(t), QLatin1String(t.orderIndex)} + triggerNames(t);
}

QStringList buildStatements(const IndexedTable &t)
{
    const QString table = quoted(QLatin1String(t.table));
    const QString fts = quoted(trigramTable(t));
    QStringList cols, newRow;
    for (const char *c : t.columns) {
        const QString col = quoted(QLatin1String(c));
        cols << col;
        newRow << QStringLiteral("new.%1").arg(col);
    }
    const QStringList triggers = triggerNames(t);
    const QString insertNew =
        QStringLiteral("INSERT OR REPLACE INTO %1 (rowid, %2) VALUES "
                       "(new.rowid, %3);")
            .arg(fts, cols.join(QStringLiteral(", ")), newRow.join(QStringLiteral(", ")));
    const QString deleteOld = QStringLiteral("DELETE FROM %1 WHERE rowid = old.rowid;").arg(fts);
    QStringList out;
    out << QStringLiteral("DROP TABLE IF EXISTS %1").arg(fts);
    for (const QString &tr : triggers)
        out << QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(quoted(tr));
    // Only which rows and columns hold a text is kept (detail=column): a search asks no
    // more of the index.
    out << QStringLiteral("CREATE VIRTUAL TABLE %1 USING fts5(%2, tokenize = 'ss_gramas', "
                          "detail = column)")
               .arg(fts, cols.join(QStringLiteral(", ")));
    out << QStringLiteral("INSERT INTO %1 (rowid, %2) SELECT rowid, %2 FROM %3")
               .arg(fts, cols.join(QStringLiteral(", ")), table);
    out << QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON %2 BEGIN %3 END")
               .arg(quoted(triggers[0]), table, insertNew);
    out << QStringLiteral("CREATE TRIGGER %1 AFTER DELETE ON %2 BEGIN %3 END")
               .arg(quoted(triggers[1]), table, deleteOld);
    out << QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE OF %2 ON %3 BEGIN %4 %5 END")
               .arg(quoted(triggers[2]), cols.join(QStringLiteral(", ")), table, deleteOld,
                    insertNew);
    QStringList ordered{quoted(QLatin1String(t.orderColumn))};
    for (const char *c : t.alsoInOrderIndex)
        ordered << quoted(QLatin1String(c));
    out << QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)")
               .arg(quoted(QLatin1String(t.orderIndex)), table,
                    ordered.join(QStringLiteral(", ")));
    return out;
}

// ---- reading a translated SELECT ---------------------------------------------------------

struct Token {
    enum Kind { Word, Name, String, Parameter, Number, Symbol };
    Kind kind;
    int from, to;
    QByteArray upper; // words: the word upper-cased; symbols: the symbol
};

bool isBlankByte(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool opensComment(const QByteArray &s, int i)
{
    return i + 1 < s.size()
        && ((s[i] == '-' && s[i + 1] == '-') || (s[i] == '/' && s[i + 1] == '*'));
}

bool isWordByte(char c)
{
    return std::isalnum(uchar(c)) || c == '_' || c == '$' || uchar(c) >= 0x80;
}

// '…' a text, "…", […] and `…` a name; past the closing mark (a doubled mark, but for ']',
// stands for one), -1 when the text ends first.
int readQuoted(const QByteArray &s, int i, std::vector<Token> &out)
{
    const char c = s[i];
    const char close = c == '[' ? ']' : c;
    const int n = int(s.size());
    for (int k = i + 1; k < n; ++k) {
        if (s[k] != close)
            continue;
        if (close != ']' && k + 1 < n && s[k + 1] == close) {
            ++k;
            continue;
        }
        out.push_back({c == '\'' ? Token::String : Token::Name, i, k + 1, {}});
        return k + 1;
    }
    return -1;
}

// ?1, :name, @name, $name; -1 for a bare "?", which numbers itself by its place.
int readParameter(const QByteArray &s, int i, std::vector<Token> &out)
{
    int k = i + 1;
    while (k < s.size() && (std::isalnum(uchar(s[k])) || s[k] == '_'))
        ++k;
    if (k == i + 1)
        return -1;
    out.push_back({Token::Parameter, i, k, {}});
    return k;
}

int readNumber(const QByteArray &s, int i, std::vector<Token> &out)
{
    int k = i;
    while (k < s.size() && (std::isalnum(uchar(s[k])) || s[k] == '.'))
        ++k;
    out.push_back({Token::Number, i, k, {}});
    return k;
}

int readWord(const QByteArray &s, int i, std::vector<Token> &out)
{
    int k = i;
    while (k < s.size() && isWordByte(s[k]))
        ++k;
    out.push_back({Token::Word, i, k, s.mid(i, k - i).toUpper()});
    return k;
}

// The token at i (no blank, no comment) pushed on `out`: past it, -1 for one left alone.
int readToken(const QByteArray &s, int i, std::vector<Token> &out)
{
    const char c = s[i];
    if (c == '\'' || c == '"' || c == '[' || c == '`')
        return readQuoted(s, i, out);
    if (c == '?' || c == ':' || c == '@' || c == '$')
        return readParameter(s, i, out);
    if (std::isdigit(uchar(c)))
        return readNumber(s, i, out);
    if (std::isalpha(uchar(c)) || c == '_' || uchar(c) >= 0x80)
        return readWord(s, i, out);
    out.push_back({Token::Symbol, i, i + 1, QByteArray(1, c)});
    return i + 1;
}

// A translated statement in SQLite's tokens; nullopt for one with a comment (left alone)
// or a token that cannot be read.
std::optional<std::vector<Token>> tokenize(const QByteArray &s)
{
    std::vector<Token> out;
    const int n = int(s.size());
    int i = 0;
    while (i < n) {
        if (isBlankByte(s[i])) {
            ++i;
            continue;
        }
        if (opensComment(s, i))
            return std::nullopt;
        i = readToken(s, i, out);
        if (i < 0)
            return std::nullopt;
    }
    return out;
}

struct Reader {
    const QByteArray &sql;
    const std::vector<Token> &t;

    QByteArray text(int a, int b) const // tokens [a, b)
    {
        if (a >= b)
            return {};
        return sql.mid(t[a].from, t[b - 1].to - t[a].from);
    }
    bool is(int i, const char *word) const { return i < int(t.size()) && t[i].upper == word; }
    // A name as SQLite reads it: a word or a quoted name, quotes undone.
    QString name(int i) const
    {
        const Token &k = t[i];
        if (k.kind == Token::Word)
            return QString::fromUtf8(sql.mid(k.from, k.to - k.from));
        if (k.kind != Token::Name)
            return {};
        const QByteArray in = sql.mid(k.from + 1, k.to - k.from - 2);
        QByteArray out = in;
        if (sql[k.from] != '[')
            out.replace(QByteArray(2, sql[k.from]), QByteArray(1, sql[k.from]));
        return QString::fromUtf8(out);
    }
    // Index past the parenthesis closing the one at i; -1 when unbalanced.
    int pastGroup(int i, int end) const
    {
        int depth = 0;
        for (int k = i; k < end; ++k) {
            if (t[k].upper == "(")
                ++depth;
            else if (t[k].upper == ")" && --depth == 0)
                return k + 1;
        }
        return -1;
    }
};

// How a token changes the nesting of what follows: parentheses and CASE … END nest.
int nesting(const QByteArray &u)
{
    return u == "(" || u == "CASE" ? 1 : u == ")" || u == "END" ? -1 : 0;
}

// Splits tokens [a, b) at the top-level word `sep` (AND, OR, ","); parentheses and
// CASE … END nest.
std::vector<std::pair<int, int>> split(const Reader &r, int a, int b, const char *sep)
{
    std::vector<std::pair<int, int>> out;
    int depth = 0, start = a;
    for (int k = a; k < b; ++k) {
        const QByteArray &u = r.t[k].upper;
        const int step = nesting(u);
        depth += step;
        if (step == 0 && depth == 0 && u == sep) {
            out.push_back({start, k});
            start = k + 1;
        }
    }
    out.push_back({start, b});
    return out;
}

struct LikeTerm {
    QString column; // as the index names it
    QByteArray pattern, escape;
};

// `[qualifier .] column` at i, the column one of `t`'s searched ones; returns past it.
int searchedColumn(const Reader &r, int i, int end, const IndexedTable &t,
                   const QStringList &qualifiers, QString &column)
{
    int k = i;
    if (k + 2 < end && r.t[k + 1].upper == ".") {
        if (!qualifiers.contains(r.name(k), Qt::CaseInsensitive))
            return -1;
        k += 2;
    }
    if (k >= end)
        return -1;
    const QString n = r.name(k);
    for (const char *c : t.columns)
        if (n.compare(QLatin1String(c), Qt::CaseInsensitive) == 0) {
            column = QLatin1String(c);
            return k + 1;
        }
    return -1;
}

// `column LIKE pattern [COLLATE x] [ESCAPE e]` exactly over [a, b).
std::optional<LikeTerm> likeTerm(const Reader &r, int a, int b, const IndexedTable &t,
                                 const QStringList &qualifiers)
{
    LikeTerm term;
    int k = searchedColumn(r, a, b, t, qualifiers, term.column);
    if (k < 0 || !r.is(k, "LIKE") || k + 1 >= b)
        return std::nullopt;
    const Token &p = r.t[k + 1];
    if (p.kind != Token::String && p.kind != Token::Parameter)
        return std::nullopt;
    term.pattern = r.text(k + 1, k + 2);
    k += 2;
    if (k + 1 < b && r.is(k, "COLLATE") && r.t[k + 1].kind == Token::Word)
        k += 2;
    if (k + 1 < b && r.is(k, "ESCAPE")) {
        const Token &e = r.t[k + 1];
        if (e.kind != Token::String && e.kind != Token::Parameter)
            return std::nullopt;
        term.escape = r.text(k + 1, k + 2);
        k += 2;
    }
    if (k != b)
        return std::nullopt;
    return term;
}

// A conjunct that is one LIKE or a parenthesised OR of them.
std::optional<std::vector<LikeTerm>>
likeGroup(const Reader &r, int a, int b, const IndexedTable &t, const QStringList &qualifiers)
{
    if (b - a >= 2 && r.t[a].upper == "(" && r.pastGroup(a, b) == b) {
        ++a;
        --b;
    }
    std::vector<LikeTerm> terms;
    for (const auto &[x, y] : split(r, a, b, "OR")) {
        auto term = likeTerm(r, x, y, t, qualifiers);
        if (!term)
            return std::nullopt;
        terms.push_back(*term);
    }
    return terms;
}

// Where the top-level clauses of a SELECT start (-1 for a clause it lacks) and where it
// ends, a closing ';' left out.
struct Clauses {
    int from = -1, where = -1, order = -1, limit = -1, end = 0;

    int whereEnd() const { return order >= 0 ? order : limit >= 0 ? limit : end; }
    int orderEnd() const { return limit >= 0 ? limit : end; }
    // FROM with a table, then WHERE, then ORDER BY, then LIMIT.
    bool inOrder() const
    {
        return from >= 0 && where >= from + 2 && (order < 0 || order >= where)
            && (limit < 0 || (limit >= where && limit >= order));
    }
};

// A word that makes a SELECT more than one table's filtered rows in order.
bool endsPlainSelect(const QByteArray &u)
{
    static const char *const words[] = {";",      "GROUP",  "HAVING", "UNION",  "INTERSECT",
                                        "EXCEPT", "WINDOW", "JOIN",   "OFFSET", "VALUES"};
    for (const char *w : words)
        if (u == w)
            return true;
    return false;
}

int *clauseSlot(Clauses &c, const QByteArray &u)
{
    return u == "FROM" ? &c.from
        : u == "WHERE" ? &c.where
        : u == "ORDER" ? &c.order
        : u == "LIMIT" ? &c.limit
                       : nullptr;
}

// The clauses of a plain SELECT (each at most once, in their order); nullopt for any other
// statement.
std::optional<Clauses> readClauses(const std::vector<Token> &t)
{
    Clauses c;
    c.end = int(t.size());
    if (t[c.end - 1].upper == ";")
        --c.end;
    int depth = 0;
    for (int k = 1; k < c.end; ++k) {
        const QByteArray &u = t[k].upper;
        const int step = nesting(u);
        depth += step;
        if (step != 0 || depth != 0)
            continue;
        if (endsPlainSelect(u))
            return std::nullopt;
        int *slot = clauseSlot(c, u);
        if (!slot)
            continue;
        if (*slot >= 0)
            return std::nullopt;
        *slot = k;
    }
    if (!c.inOrder())
        return std::nullopt;
    return c;
}

// The table a SELECT reads, one with a trigram index.
struct FromTable {
    QString name;
    const IndexedTable *table = nullptr;
    QStringList qualifiers; // what may stand before a column's name
    QString qualifier;      // as the statement writes it
};

// FROM [main.]table [[AS] alias].
std::optional<FromTable> readFrom(const Reader &r, const Clauses &c)
{
    int k = c.from + 1;
    if (k + 2 < c.where && r.is(k + 1, ".")) {
        if (r.name(k).compare(QLatin1String("main"), Qt::CaseInsensitive) != 0)
            return std::nullopt;
        k += 2;
    }
    FromTable f;
    f.name = r.name(k);
    f.table = indexedTable(f.name);
    if (!f.table)
        return std::nullopt;
    f.qualifiers = QStringList{f.name};
    f.qualifier = QString::fromUtf8(r.text(k, k + 1));
    ++k;
    if (r.is(k, "AS"))
        ++k;
    if (k >= c.where)
        return f;
    if (k + 1 != c.where || (r.t[k].kind != Token::Word && r.t[k].kind != Token::Name))
        return std::nullopt;
    f.qualifiers = QStringList{r.name(k)};
    f.qualifier = QString::fromUtf8(r.text(k, k + 1));
    return f;
}

// The column of an ORDER BY term `[qualifier.]column [ASC|DESC]` or `… COLLATE x …` over
// [a, b): its token, -1 for a term that is no plain column of the table; `plain` false
// for one with COLLATE.
int orderTermColumn(const Reader &r, int a, int b, const FromTable &f, const QStringList &cols,
                    bool &plain)
{
    if (a + 2 < b && r.is(a + 1, ".")) {
        if (!f.qualifiers.contains(r.name(a), Qt::CaseInsensitive))
            return -1;
        a += 2;
    }
    if (a >= b || !cols.contains(r.name(a), Qt::CaseInsensitive))
        return -1;
    plain = a + 1 == b || (a + 2 == b && (r.is(a + 1, "ASC") || r.is(a + 1, "DESC")));
    if (!plain && !(a + 3 <= b && r.is(a + 1, "COLLATE")))
        return -1;
    return a;
}

// ORDER BY plain columns of the table, or none: nullopt for any other order; true when
// its first term is the table's list order, the one its order index walks.
std::optional<bool> readOrderBy(const Reader &r, const Clauses &c, const FromTable &f,
                                const TableColumns &columns)
{
    if (c.order < 0)
        return false;
    if (!r.is(c.order + 1, "BY"))
        return std::nullopt;
    const QStringList cols = columns(f.name);
    const auto terms = split(r, c.order + 2, c.orderEnd(), ",");
    bool walkInOrder = false;
    for (size_t i = 0; i < terms.size(); ++i) {
        bool plain = false;
        const int a = orderTermColumn(r, terms[i].first, terms[i].second, f, cols, plain);
        if (a < 0)
            return std::nullopt;
        if (i == 0 && plain
            && r.name(a).compare(QLatin1String(f.table->orderColumn), Qt::CaseInsensitive) == 0)
            walkInOrder = true;
    }
    return walkInOrder;
}

bool plainLimit(const Reader &r, const Clauses &c)
{
    return c.limit < 0 || (c.limit + 2 == c.end && r.t[c.limit + 1].kind == Token::Number);
}

// In a WHERE that is a plain conjunction (no top-level OR or BETWEEN), the terms of its
// first conjunct that is a LIKE on the searched columns or a parenthesised OR of such.
std::optional<std::vector<LikeTerm>> searchTerms(const Reader &r, const Clauses &c,
                                                 const FromTable &f)
{
    int depth = 0;
    for (int i = c.where + 1; i < c.whereEnd(); ++i) {
        const QByteArray &u = r.t[i].upper;
        depth += nesting(u);
        if (depth == 0 && (u == "OR" || u == "BETWEEN"))
            return std::nullopt;
    }
    for (const auto &[a, b] : split(r, c.where + 1, c.whereEnd(), "AND"))
        if (auto terms = likeGroup(r, a, b, *f.table, f.qualifiers))
            return terms;
    return std::nullopt;
}

// The call that answers the rows the index names for the terms, or NULL when they are
// too many.
QString candidatesCall(const IndexedTable &table, const std::vector<LikeTerm> &terms)
{
    QStringList args{u'\'' + trigramTable(table) + u'\''};
    for (const LikeTerm &term : terms)
        args << u'\'' + term.column + u'\'' << QString::fromUtf8(term.pattern)
             << (term.escape.isEmpty() ? QStringLiteral("NULL") : QString::fromUtf8(term.escape));
    return QStringLiteral("ss_trigramas(%1)").arg(args.join(QStringLiteral(", ")));
}

// The statement with the rows the index names put before its own condition.
QByteArray rewritten(const Reader &r, const Clauses &c, const FromTable &f,
                     const std::vector<LikeTerm> &terms, bool walkInOrder)
{
    const QString fts = quoted(trigramTable(*f.table));
    const QString condition = QString::fromUtf8(r.text(c.where + 1, c.whereEnd()));
    // r.text of an empty range is empty: a clause the statement lacks writes nothing.
    const QString orderBy =
        QString::fromUtf8(r.text(c.order >= 0 ? c.order : 0, c.order >= 0 ? c.orderEnd() : 0));
    const QString limitText =
        QString::fromUtf8(r.text(c.limit >= 0 ? c.limit : 0, c.limit >= 0 ? c.end : 0));
    const QString fromText = QString::fromUtf8(r.text(c.from + 1, c.where));
    const QString indexed = walkInOrder && c.limit >= 0
        ? QStringLiteral(" INDEXED BY ") + quoted(QLatin1String(f.table->orderIndex))
        : QString();
    // The rows the index names when they are few; otherwise the first rows of the plain
    // search in list order. Either way the full condition picks the answer among them.
    const QString rows =
        QStringLiteral("%1.rowid IN (SELECT rowid FROM %2 WHERE %2 MATCH ifnull(%3, '\"' || "
                       "char(1, 2, 3) || '\"') UNION ALL SELECT rowid FROM (SELECT %1.rowid "
                       "FROM %4%5 WHERE %3 IS NULL AND (%6) %7 %8))")
            .arg(f.qualifier, fts, candidatesCall(*f.table, terms), fromText, indexed, condition,
                 orderBy, limitText);
    QString out = QString::fromUtf8(r.text(0, c.where + 1)) + u' ' + rows
        + QStringLiteral(" AND (") + condition + u')';
    if (c.order >= 0)
        out += u' ' + orderBy;
    if (c.limit >= 0)
        out += u' ' + limitText;
    return out.toUtf8();
}

} // namespace

// ---- public ------------------------------------------------------------------------------

bool registerTrigramFunctions(sqlite3 *db)
{
    return registerTokenizer(db)
        && sqlite3_create_function_v2(db, "ss_trigramas", -1,
                                      SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY,
                                      new Answers, fnTrigramas, nullptr, nullptr,
                                      [](void *p) { delete static_cast<Answers *>(p); })
        == SQLITE_OK;
}

bool trigramIndexInStep(sqlite3 *db, const QString &table)
{
    const IndexedTable *t = indexedTable(table);
    if (!t)
        return false;
    const QStringList wanted = indexObjects(*t);
    return countObjects(db, wanted) == wanted.size();
}

const QStringList &trigramTableNames()
{
    static const QStringList names = [] {
        QStringList n;
        for (const IndexedTable &t : indexedTables())
            n << trigramTable(t).toUpper();
        return n;
    }();
    return names;
}

bool isTrigramObject(const QString &name)
{
    return name.contains(QLatin1String(kSuffix), Qt::CaseInsensitive);
}

bool isEngineObject(const QString &name)
{
    return name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive)
        || name.startsWith(QLatin1String("pragma_"), Qt::CaseInsensitive)
        || name.compare(QLatin1String("dbstat"), Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String("json_each"), Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String("json_tree"), Qt::CaseInsensitive) == 0
        || isTrigramObject(name);
}

QString ensureTrigramIndexes(sqlite3 *db)
{
    for (const IndexedTable &t : indexedTables()) {
        const QStringList wanted = indexObjects(t);
        auto complete = [&] { return countObjects(db, wanted) == wanted.size(); };
        auto tablePresent = [&] { return countObjects(db, {QLatin1String(t.table)}) == 1; };
        if (!tablePresent() || complete())
            continue;
        QString error;
        if (!exec(db, QStringLiteral("BEGIN IMMEDIATE"), error))
            return error;
        bool ok = true;
        if (tablePresent() && !complete()) {
            for (const QString &sql : buildStatements(t)) {
                ok = exec(db, sql, error);
                if (!ok)
                    break;
            }
        }
        QString ignored;
        if (!ok) {
            exec(db, QStringLiteral("ROLLBACK"), ignored);
            return error;
        }
        if (!exec(db, QStringLiteral("COMMIT"), error)) {
            exec(db, QStringLiteral("ROLLBACK"), ignored);
            return error;
        }
    }
    return {};
}

QStringList patternGrams(const QString &pattern, const QString &escape)
{
    const bool hasEscape = !escape.isNull();
    if (hasEscape && (escape.size() != 1 || QStringLiteral("%_[]").contains(escape.at(0))))
        return {}; // read as LIKE reads it only by the full matcher
    const QChar esc = hasEscape ? escape.at(0) : QChar();
    QStringList grams;
    QString run;
    auto endRun = [&] {
        const QString f = fold(run);
        if (f.size() < 3 && !f.isEmpty() && !grams.contains(f))
            grams << f;
        for (qsizetype i = 0; i + 3 <= f.size(); ++i)
            if (!grams.contains(f.mid(i, 3)))
                grams << f.mid(i, 3);
        run.clear();
    };
    const qsizetype n = pattern.size();
    for (qsizetype i = 0; i < n;) {
        QChar c = pattern.at(i);
        if (hasEscape && c == esc && i + 1 < n) {
            c = pattern.at(i + 1);
            i += 2;
        } else if (c == u'[') {
            // A set stands for one character of several; an unclosed '[' is passed over.
            const qsizetype end = pattern.indexOf(u']', i + 2);
            endRun();
            i = end < 0 ? i + 1 : end + 1;
            continue;
        } else if (c == u'%' || c == u'_' || c == u']') {
            endRun();
            ++i;
            continue;
        } else {
            ++i;
        }
        if (c.isSurrogate()) {
            endRun();
            continue;
        }
        run += c;
    }
    endRun();
    // Longer texts first: a run of three narrows more than one of a character.
    std::stable_sort(grams.begin(), grams.end(),
                     [](const QString &x, const QString &y) { return x.size() > y.size(); });
    return grams;
}

QByteArray withTrigramIndex(const QByteArray &sql, const TableColumns &columns,
                            const HasTrigramTable &hasIndex)
{
    const auto tokens = tokenize(sql);
    if (!tokens || tokens->empty())
        return {};
    const Reader r{sql, *tokens};
    if (!r.is(0, "SELECT") || r.is(1, "DISTINCT"))
        return {};
    const std::optional<Clauses> clauses = readClauses(*tokens);
    if (!clauses)
        return {};
    const std::optional<FromTable> from = readFrom(r, *clauses);
    if (!from)
        return {};
    const std::optional<bool> walkInOrder = readOrderBy(r, *clauses, *from, columns);
    if (!walkInOrder || !plainLimit(r, *clauses))
        return {};
    const auto terms = searchTerms(r, *clauses, *from);
    if (!terms || !hasIndex(QLatin1String(from->table->table)))
        return {};
    return rewritten(r, *clauses, *from, *terms, *walkInOrder);
}

} // namespace ado
