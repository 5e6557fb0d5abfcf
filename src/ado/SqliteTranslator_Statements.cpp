// The translator's statements: tables named, INSERT, UPDATE, DELETE, EXEC and views.

#include "SqliteTranslatorInternal.h"

#include <algorithm>

namespace ado::sqlt {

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

namespace {

// What a word says of the table names that follow it.
enum class TableWord {
    Sources, // FROM, JOIN: a table, and more after each comma
    Target,  // UPDATE, INTO, TABLE, DELETE: a table
    Ends,    // a clause or a parenthesis: no more tables after commas
    Other,
};

TableWord tableWordOf(const Token &t)
{
    const QString &up = upper(t);
    if (up == u"FROM" || up == u"JOIN")
        return TableWord::Sources;
    if (up == u"UPDATE" || up == u"INTO" || up == u"TABLE" || up == u"DELETE")
        return TableWord::Target;
    if (up == u"WHERE" || up == u"GROUP" || up == u"ORDER" || up == u"HAVING" || up == u"ON"
        || up == u"SET" || up == u"SELECT" || t.kind == TokKind::RParen
        || t.kind == TokKind::LParen)
        return TableWord::Ends;
    return TableWord::Other;
}

// The table named at i, with its alias when it has one.
void collectTableAt(Stmt &s, int i, int n)
{
    const ChainInfo c = readChain(s, i, n);
    if (c.end < 0)
        return;
    s.tables << c.name;
    int k = c.end;
    if (k < n && isWord(s.t[size_t(k)], "AS"))
        ++k;
    if (k < n && isNameTok(s.t[size_t(k)]))
        s.aliases.insert(nameValue(s.t[size_t(k)]).toUpper(), c.name);
}

} // namespace

void collectTables(Stmt &s)
{
    const int n = int(s.t.size());
    bool inFrom = false;
    for (int i = 0; i + 1 < n; ++i) {
        const Token &t = s.t[size_t(i)];
        const TableWord word = tableWordOf(t);
        if (word == TableWord::Ends) {
            inFrom = false;
            continue;
        }
        if (word != TableWord::Other)
            inFrom = word == TableWord::Sources;
        else if (t.kind != TokKind::Comma || !inFrom)
            continue;
        collectTableAt(s, i + 1, n);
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

// The table's columns when the INSERT at i gives one value for each (the first row of
// VALUES, or the SELECT's list); empty otherwise.
QStringList valuesForEveryColumn(const Stmt &s, int i, int e, const QStringList &tableColumns)
{
    if (tableColumns.isEmpty() || i >= e)
        return {};
    qsizetype values = 0;
    if (isWord(s.t[size_t(i)], "VALUES") && i + 1 < e
        && s.t[size_t(i) + 1].kind == TokKind::LParen) {
        values = qsizetype(splitArgs(s, i + 2, s.match[size_t(i) + 1]).size());
    } else if (isWord(s.t[size_t(i)], "SELECT")) {
        return tableColumns; // selectText keeps to a list of as many values
    }
    return values == tableColumns.size() ? tableColumns : QStringList();
}

namespace {

// The columns an INSERT writes: their names and their texts as the statement writes them.
struct InsertColumns {
    QStringList names, texts;
};

// INSERT's column list (c, …) at i; the index past it.
int listedColumns(const Stmt &s, int i, InsertColumns &columns)
{
    const int m = s.match[size_t(i)];
    for (const auto &[cb, ce] : splitArgs(s, i + 1, m)) {
        if (ce - cb != 1 || !isNameTok(s.t[size_t(cb)]))
            fail(QStringLiteral("lista de columnas del INSERT"));
        columns.names << nameValue(s.t[size_t(cb)]);
        columns.texts << s.t[size_t(cb)].text;
    }
    return m + 1;
}

// Each row of the VALUES at i gives one value per column.
void checkRowWidths(const Stmt &s, int i, int e, qsizetype columns)
{
    for (int k = i + 1; k < e; ++k) {
        if (s.t[size_t(k)].kind != TokKind::LParen)
            continue;
        const int m = s.match[size_t(k)];
        if (qsizetype(splitArgs(s, k + 1, m).size()) != columns)
            refuse(213,
                   QStringLiteral("Column name or number of supplied values does "
                                  "not match table definition."));
        k = m;
    }
}

// Without a list the values at i go to the table's columns in order, the identity left
// out, as SQL Server fills them.
InsertColumns tableOrderColumns(const Stmt &s, const QString &table, int i, int e)
{
    InsertColumns columns;
    const QString identity = identityOf(s, table);
    for (const QString &c : tableColumnsOf(s, table)) {
        if (c.compare(identity, Qt::CaseInsensitive) == 0)
            continue;
        columns.names << c;
        columns.texts << bracketed(c);
    }
    if (i < e && isWord(s.t[size_t(i)], "VALUES") && !columns.names.isEmpty())
        checkRowWidths(s, i, e, columns.names.size());
    return columns;
}

// The rows (…), (…) of VALUES from i on, each value written to its column.
QString valuesRows(Stmt &s, int i, int e, const QStringList &columns)
{
    QStringList rows;
    LevelOpts opts;
    opts.insertColumns = &columns;
    while (i < e) {
        if (s.t[size_t(i)].kind != TokKind::LParen)
            fail(QStringLiteral("VALUES"));
        const int m = s.match[size_t(i)];
        rows << u'(' + render(level(s, i + 1, m, opts)) + u')';
        i = m + 1;
        if (i >= e)
            break;
        if (s.t[size_t(i)].kind != TokKind::Comma)
            fail(QStringLiteral("texto tras VALUES"));
        ++i;
        if (i >= e)
            fail(QStringLiteral("VALUES"));
    }
    if (rows.isEmpty())
        fail(QStringLiteral("VALUES"));
    return rows.join(QStringLiteral(", "));
}

// Where the INSERT's rows come from, at i: VALUES, a SELECT or DEFAULT VALUES.
QString insertSource(Stmt &s, int i, int e, const QStringList &columns)
{
    if (i < e && isWord(s.t[size_t(i)], "VALUES"))
        return QStringLiteral(" VALUES ") + valuesRows(s, i + 1, e, columns);
    if (i < e && isWord(s.t[size_t(i)], "SELECT"))
        return u' ' + selectText(s, i, e, columns.isEmpty() ? nullptr : &columns);
    if (i + 1 < e && isWord(s.t[size_t(i)], "DEFAULT") && isWord(s.t[size_t(i) + 1], "VALUES")
        && i + 2 == e)
        return QStringLiteral(" DEFAULT VALUES");
    fail(QStringLiteral("forma de INSERT"));
}

} // namespace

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
    InsertColumns columns;
    if (i < e && s.t[size_t(i)].kind == TokKind::LParen)
        i = listedColumns(s, i, columns);
    else if (i < e && !isWord(s.t[size_t(i)], "DEFAULT"))
        columns = tableOrderColumns(s, target.name, i, e);
    QString out = QStringLiteral("INSERT INTO ") + target.text;
    if (!columns.names.isEmpty())
        out += QStringLiteral(" (") + columns.texts.join(QStringLiteral(", ")) + u')';
    else if (s.scope->tableColumns && *s.scope->tableColumns)
        // Without a list the values go to the table's columns in order: converted to their
        // types all the same, when there is one value for each.
        columns.names = valuesForEveryColumn(s, i, e, (*s.scope->tableColumns)(target.name));
    return out + insertSource(s, i, e, columns.names);
}

// Where the sources of a FROM (b..e) name `target`, by table name or alias.
struct SourceTable {
    int begin = -1, end = -1; // the table's name
    QString text;             // as written
    bool aliased = false;
};

// How the statement refers to a source table that has an alias.
QString aliasOf(const Stmt &s, const SourceTable &t)
{
    int a = t.end;
    if (isWord(s.t[size_t(a)], "AS"))
        ++a;
    return s.t[size_t(a)].text;
}

SourceTable targetInSources(const Stmt &s, int b, int e, const QString &target)
{
    bool atTable = true;
    for (int k = b; k < e; ++k) {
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
        const ChainInfo c = readChain(s, k, e);
        int a = c.end;
        if (a < e && isWord(s.t[size_t(a)], "AS"))
            ++a;
        const bool hasAlias = a < e && isNameTok(s.t[size_t(a)]) && !isWord(s.t[size_t(a)], "ON");
        const QString alias = hasAlias ? nameValue(s.t[size_t(a)]) : QString();
        if (c.name.compare(target, Qt::CaseInsensitive) == 0
            || alias.compare(target, Qt::CaseInsensitive) == 0)
            return {k, c.end, c.text, hasAlias};
        atTable = false;
        k = hasAlias ? a : c.end - 1;
    }
    return {};
}

namespace {

// SET c = value, …: values written to money and numeric columns keep their scale; a column
// named with its table (SET t.c = …) is named alone, as SQLite takes it.
void writeAssignments(const Stmt &s, std::vector<Item> &items)
{
    for (size_t k = 0; k + 2 < items.size(); ++k) {
        Item &col = items[k];
        if (!col.ident || items[k + 1].kind != IK::Cmp || items[k + 1].text != u"="
            || (k > 0 && items[k - 1].kind != IK::Comma && !isKw(items, long(k) - 1, "SET")))
            continue;
        const size_t v = k + 2;
        const bool alone = v + 1 == items.size() || items[v + 1].kind == IK::Comma;
        if (alone && items[v].kind == IK::Operand)
            items[v].text = convertedWrite(s, col.qual, col.column, items[v]);
        if (!col.qual.isEmpty())
            col.text = bracketed(col.column);
    }
}

// Where UPDATE … FROM's sources (from the FROM at `from`) name the target; none without
// FROM.
SourceTable targetAmongSources(Stmt &s, const ChainInfo &target, int from, int sourcesEnd)
{
    if (from < 0)
        return {};
    const SourceTable table = targetInSources(s, from + 1, sourcesEnd, target.name);
    if (table.begin >= 0) {
        // The target's row is there twice (updated and joined): a column named alone is the
        // source's, as SQL Server reads it among the sources.
        s.qualifyOwn = table.aliased ? aliasOf(s, table) : table.text;
        s.ownColumns = tableColumnsOf(s, nameValue(s.t[size_t(table.end) - 1]));
    }
    return table;
}

// UPDATE … FROM's condition (WHERE at `where`); empty without one.
QString updateCondition(Stmt &s, int where, int e)
{
    if (where < 0)
        return QString();
    const QString condition = render(level(s, where + 1, e, LevelOpts{}));
    if (condition.isEmpty())
        fail(QStringLiteral("WHERE vacío"));
    return condition;
}

LevelOpts sourceListOpts()
{
    LevelOpts opts;
    opts.tableList = true;
    return opts;
}

// UPDATE t SET … FROM <sources> where the sources name the target: the updated row is that
// source's row, joined by its row id (which SQLite shows of a joined table only through a
// subquery).
QString updateOwnRow(Stmt &s, const SourceTable &table, const QString &set, int from,
                     int sourcesEnd, const QString &condition)
{
    QStringList sources;
    if (table.begin > from + 1)
        sources << render(level(s, from + 1, table.begin, sourceListOpts()));
    // The table's alias, when it has one, follows in the rest of the sources.
    sources << QStringLiteral("(SELECT rowid AS __planor_rowid, * FROM %1)").arg(table.text);
    if (!table.aliased)
        sources.last() += QStringLiteral(" AS ") + table.text;
    if (table.end < sourcesEnd)
        sources << render(level(s, table.end, sourcesEnd, LevelOpts{}));
    return QStringLiteral("UPDATE ") + table.text + QStringLiteral(" AS __planor_upd ") + set
        + QStringLiteral(" FROM ") + sources.join(u' ') + QStringLiteral(" WHERE ")
        + (condition.isEmpty() ? QString() : u'(' + condition + QStringLiteral(") AND "))
        + QStringLiteral("__planor_upd.rowid = %1.__planor_rowid")
              .arg(table.aliased ? aliasOf(s, table) : table.text);
}

} // namespace

QString updateStatement(Stmt &s)
{
    const int e = int(s.t.size());
    if (e > 1 && isWord(s.t[1], "TOP"))
        fail(QStringLiteral("UPDATE TOP"));
    const ChainInfo target = readChain(s, 1, e);
    if (target.end < 0 || target.end >= e || !isWord(s.t[size_t(target.end)], "SET"))
        fail(QStringLiteral("forma de UPDATE"));
    const int from = findWordAtDepth0(s, target.end, e, "FROM");
    const int where = findWordAtDepth0(s, from < 0 ? target.end : from, e, "WHERE");
    const int sourcesEnd = where < 0 ? e : where;
    if (from >= 0 && sourcesEnd <= from + 1)
        fail(QStringLiteral("UPDATE … FROM sin tablas"));
    const SourceTable table = targetAmongSources(s, target, from, sourcesEnd);
    LevelOpts opts;
    opts.assignments = true;
    std::vector<Item> items = level(s, target.end, from >= 0 ? from : sourcesEnd, opts);
    writeAssignments(s, items);
    const QString set = render(items);
    const QString out = QStringLiteral("UPDATE ") + target.text + u' ' + set;
    if (from < 0)
        return where < 0 ? out : out + u' ' + render(level(s, where, e, LevelOpts{}));
    // Else SQLite's UPDATE … FROM joins as SQL Server does.
    const QString condition = updateCondition(s, where, e);
    if (table.begin < 0)
        return out + QStringLiteral(" FROM ")
            + render(level(s, from + 1, sourcesEnd, sourceListOpts()))
            + (condition.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condition);
    return updateOwnRow(s, table, set, from, sourcesEnd, condition);
}

namespace {

bool isOp(const Token &x, char16_t op)
{
    return x.kind == TokKind::Op && x.text.size() == 1 && x.text[0] == op;
}

bool sameName(const Token &x, const QString &name)
{
    return isNameTok(x) && nameValue(x).compare(name, Qt::CaseInsensitive) == 0;
}

// The columns an outer condition T.c = A.c AND … pairs between the target `table` and the
// derived table `alias`, each column with itself; empty when the condition says more.
QStringList pairedColumns(const Stmt &s, int b, int e, const QString &table, const QString &alias)
{
    QStringList columns;
    for (int c = b; c < e; c += 8) {
        if (c + 7 > e || (c + 7 < e && !isWord(s.t[size_t(c) + 7], "AND")))
            return {};
        const Token *x = &s.t[size_t(c)];
        if (x[1].kind != TokKind::Dot || !isOp(x[3], u'=') || x[5].kind != TokKind::Dot
            || !isNameTok(x[2]) || !sameName(x[6], nameValue(x[2])))
            return {};
        if (!(sameName(x[0], table) && sameName(x[4], alias))
            && !(sameName(x[0], alias) && sameName(x[4], table)))
            return {};
        columns << nameValue(x[2]);
    }
    return columns;
}

// First token at depth 0 in b..e that is one of `words`; e when none.
int firstWordAtDepth0(const Stmt &s, int b, int e, std::initializer_list<const char *> words)
{
    for (int k = b; k < e; ++k) {
        if (s.t[size_t(k)].kind == TokKind::LParen) {
            k = s.match[size_t(k)];
            continue;
        }
        for (const char *w : words)
            if (isWord(s.t[size_t(k)], w))
                return k;
    }
    return e;
}

// The alias of the derived table (b..close) that the sources of DELETE T FROM end with;
// empty when the sources are more, or the alias is T's own name.
QString derivedAlias(const Stmt &s, const ChainInfo &target, int close, int sourcesEnd)
{
    int k = close + 1;
    if (k < sourcesEnd && isWord(s.t[size_t(k)], "AS"))
        ++k;
    if (k + 1 != sourcesEnd || !isNameTok(s.t[size_t(k)]))
        return QString();
    const QString alias = nameValue(s.t[size_t(k)]);
    return alias.compare(target.name, Qt::CaseInsensitive) == 0 ? QString() : alias;
}

bool coversUniqueKey(const Stmt &s, const QString &table, const QStringList &columns)
{
    const QList<QStringList> keys = uniqueKeysOf(s, table);
    return std::any_of(keys.begin(), keys.end(), [&](const QStringList &key) {
        return std::all_of(key.begin(), key.end(), [&](const QString &c) {
            return columns.contains(c, Qt::CaseInsensitive);
        });
    });
}

// The derived table's SELECT [TOP n | TOP (x)] [PERCENT] then * or T.* then FROM: where its
// list and its FROM are, and T when it names one; from -1 when it is not of that form.
struct DerivedSelect {
    int list = -1;
    int from = -1;
    QString qualifier;
};

// Past SELECT's TOP n | TOP (x) [PERCENT] at j; -1 when TOP is followed by neither.
int pastTop(const Stmt &s, int j)
{
    if (!isWord(s.t[size_t(j)], "TOP"))
        return j;
    ++j;
    if (s.t[size_t(j)].kind == TokKind::LParen)
        j = s.match[size_t(j)] + 1;
    else if (s.t[size_t(j)].kind == TokKind::Number)
        ++j;
    else
        return -1;
    return isWord(s.t[size_t(j)], "PERCENT") ? j + 1 : j;
}

DerivedSelect derivedSelect(const Stmt &s, int b, int close)
{
    if (!isWord(s.t[size_t(b) + 1], "SELECT"))
        return {};
    int j = pastTop(s, b + 2);
    if (j < 0)
        return {};
    DerivedSelect d;
    d.list = j;
    if (isOp(s.t[size_t(j)], u'*')) {
        ++j;
    } else if (j + 2 < close && isNameTok(s.t[size_t(j)])
               && s.t[size_t(j) + 1].kind == TokKind::Dot && isOp(s.t[size_t(j) + 2], u'*')) {
        d.qualifier = nameValue(s.t[size_t(j)]);
        j += 3;
    } else {
        return {};
    }
    if (!isWord(s.t[size_t(j)], "FROM"))
        return {};
    d.from = j;
    return d;
}

// Grouping or a union makes rows that are no table's; WITH TIES and ORDER BY a column's
// place read the select list this form replaces.
bool rowsAreTables(const Stmt &s, int from, int close)
{
    if (firstWordAtDepth0(s, from, close, {"GROUP", "HAVING", "UNION", "EXCEPT", "INTERSECT"})
        < close)
        return false;
    const int order = firstWordAtDepth0(s, from, close, {"ORDER"});
    for (int o = order + 1; o < close; ++o)
        if (s.t[size_t(o)].kind == TokKind::Number
            && (isWord(s.t[size_t(o) - 1], "BY") || s.t[size_t(o) - 1].kind == TokKind::Comma))
            return false;
    return true;
}

// How many times A's sources (b..e) name T itself, outside a column's name; -1 when they
// hold a nested query, which could name T again.
int timesNamed(const Stmt &s, int b, int e, const QString &table)
{
    int named = 0;
    for (int t = b; t < e; ++t) {
        if (s.t[size_t(t)].kind == TokKind::LParen)
            return -1;
        if (sameName(s.t[size_t(t)], table) && s.t[size_t(t) + 1].kind != TokKind::Dot)
            ++named;
    }
    return named;
}

// How A's query names T, its only table of that name; empty when the query is not A's own
// rows of T (SELECT * of T alone, or T.*).
QString ownReference(const Stmt &s, const ChainInfo &target, const DerivedSelect &d, int close)
{
    const int sourcesOfA = firstWordAtDepth0(s, d.from + 1, close, {"WHERE", "ORDER"});
    const SourceTable table = targetInSources(s, d.from + 1, sourcesOfA, target.name);
    if (table.begin < 0
        || readChain(s, table.begin, sourcesOfA).name.compare(target.name, Qt::CaseInsensitive)
            != 0)
        return QString();
    if (timesNamed(s, d.from + 1, sourcesOfA, target.name) != 1)
        return QString();
    const int as = isWord(s.t[size_t(table.end)], "AS") ? 1 : 0;
    const QString ref = table.aliased ? nameValue(s.t[size_t(table.end) + as]) : target.name;
    if (!d.qualifier.isEmpty())
        return d.qualifier.compare(ref, Qt::CaseInsensitive) == 0 ? ref : QString();
    // SELECT *: T must be A's only source.
    const int after = table.aliased ? table.end + as + 1 : table.end;
    return table.begin == d.from + 1 && after == sourcesOfA ? ref : QString();
}

// A's query with its list replaced by T's row id: SELECT [TOP …] ref.rowid FROM …
QString rowIdQuery(const Stmt &s, int b, const DerivedSelect &d, int close, const QString &ref)
{
    Stmt rows;
    rows.schema = s.schema;
    rows.scope = s.scope;
    rows.depth = s.depth;
    rows.t.assign(s.t.begin() + b + 1, s.t.begin() + d.list);
    Token name;
    name.kind = TokKind::Name;
    name.value = ref;
    name.text = bracketed(ref);
    Token dot;
    dot.kind = TokKind::Dot;
    dot.text = QStringLiteral(".");
    Token rowid;
    rowid.text = QStringLiteral("rowid");
    rowid.up = QStringLiteral("ROWID");
    rows.t.insert(rows.t.end(), {name, dot, rowid});
    rows.t.insert(rows.t.end(), s.t.begin() + d.from, s.t.begin() + close);
    computeMatches(rows);
    collectTables(rows);
    return selectText(rows, 0, int(rows.t.size()));
}

} // namespace

// DELETE T FROM (SELECT [TOP n [PERCENT]] * | T.* FROM … T …) AS A WHERE T.k = A.k AND …
// with the k covering a unique key of T: each row of A is a row of T and matches that row
// alone, so the rows to delete are A's own, taken by row id from A's query itself rather
// than from the derived table probed row by row through the key. Empty when the statement
// is not of that form.
QString deleteOwnRows(Stmt &s, const ChainInfo &target, int b, int sourcesEnd, int where)
{
    const int e = int(s.t.size());
    if (where < 0 || s.t[size_t(b)].kind != TokKind::LParen)
        return {};
    const int close = s.match[size_t(b)];
    const QString alias = derivedAlias(s, target, close, sourcesEnd);
    if (alias.isEmpty())
        return {};
    const QStringList columns = pairedColumns(s, where + 1, e, target.name, alias);
    if (columns.isEmpty() || !coversUniqueKey(s, target.name, columns))
        return {};
    const DerivedSelect d = derivedSelect(s, b, close);
    if (d.from < 0 || !rowsAreTables(s, d.from, close))
        return {};
    const QString ref = ownReference(s, target, d, close);
    if (ref.isEmpty())
        return {};
    return QStringLiteral("DELETE FROM ") + target.text + QStringLiteral(" WHERE rowid IN (")
        + rowIdQuery(s, b, d, close, ref) + u')';
}

namespace {

// DELETE TOP (x) | TOP n at i: the limit as SQLite takes it, i then past it; empty without
// TOP.
QString deleteTop(Stmt &s, int &i, int e)
{
    if (i >= e || !isWord(s.t[size_t(i)], "TOP"))
        return QString();
    ++i;
    QString top;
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
    return top;
}

// DELETE T FROM <sources> WHERE <condition> (FROM at i): the rows of T that the join keeps.
QString deleteJoined(Stmt &s, const ChainInfo &target, int i, int e)
{
    const int where = findWordAtDepth0(s, i + 1, e, "WHERE");
    const int sourcesEnd = where < 0 ? e : where;
    if (sourcesEnd <= i + 1)
        fail(QStringLiteral("DELETE … FROM sin tablas"));
    // Is the target among the sources, by name or by alias?
    const SourceTable source = targetInSources(s, i + 1, sourcesEnd, target.name);
    if (source.begin < 0)
        if (const QString own = deleteOwnRows(s, target, i + 1, sourcesEnd, where); !own.isEmpty())
            return own;
    QString realTable = source.text;
    QString ref = source.aliased ? aliasOf(s, source) : source.text;
    QString sources = render(level(s, i + 1, sourcesEnd, sourceListOpts()));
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

} // namespace

QString deleteStatement(Stmt &s)
{
    const int e = int(s.t.size());
    int i = 1;
    const QString top = deleteTop(s, i, e);
    if (i < e && isWord(s.t[size_t(i)], "FROM"))
        ++i;
    const ChainInfo target = readChain(s, i, e);
    if (target.end < 0)
        fail(QStringLiteral("DELETE sin tabla"));
    i = target.end;
    if (i < e && isWord(s.t[size_t(i)], "FROM")) {
        if (!top.isEmpty())
            fail(QStringLiteral("DELETE TOP … FROM"));
        return deleteJoined(s, target, i, e);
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

} // namespace ado::sqlt
