// The translator's statements: tables named, INSERT, UPDATE, DELETE, EXEC and views.

#include "SqliteTranslatorInterno.h"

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

void collectTables(Stmt &s)
{
    const int n = int(s.t.size());
    bool inFrom = false;
    for (int i = 0; i < n; ++i) {
        const Token &t = s.t[size_t(i)];
        const QString &up = upper(t);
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
    } else if (i < e && !isWord(s.t[size_t(i)], "DEFAULT")) {
        // Without a list the values go to the table's columns in order, the identity
        // left out, as SQL Server fills them.
        const QString identity = identityOf(s, target.name);
        for (const QString &c : tableColumnsOf(s, target.name)) {
            if (c.compare(identity, Qt::CaseInsensitive) == 0)
                continue;
            columns << c;
            columnTexts << bracketed(c);
        }
        if (i < e && isWord(s.t[size_t(i)], "VALUES") && !columns.isEmpty()) {
            // Each row must give one value per column.
            for (int k = i + 1; k < e; ++k) {
                if (s.t[size_t(k)].kind != TokKind::LParen)
                    continue;
                const int m = s.match[size_t(k)];
                if (qsizetype(splitArgs(s, k + 1, m).size()) != columns.size())
                    refuse(213,
                           QStringLiteral("Column name or number of supplied values does "
                                          "not match table definition."));
                k = m;
            }
        }
    }
    QString out = QStringLiteral("INSERT INTO ") + target.text;
    if (!columns.isEmpty())
        out += QStringLiteral(" (") + columnTexts.join(QStringLiteral(", ")) + u')';
    else if (s.scope->tableColumns && *s.scope->tableColumns)
        // Without a list the values go to the table's columns in order: converted to their
        // types all the same, when there is one value for each.
        columns = valuesForEveryColumn(s, i, e, (*s.scope->tableColumns)(target.name));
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
    const SourceTable table =
        from < 0 ? SourceTable() : targetInSources(s, from + 1, sourcesEnd, target.name);
    if (table.begin >= 0) {
        // The target's row is there twice (updated and joined): a column named alone is the
        // source's, as SQL Server reads it among the sources.
        s.qualifyOwn = table.aliased ? aliasOf(s, table) : table.text;
        s.ownColumns = tableColumnsOf(s, nameValue(s.t[size_t(table.end) - 1]));
    }
    LevelOpts opts;
    opts.assignments = true;
    std::vector<Item> items =
        level(s, target.end, from >= 0 ? from : (where >= 0 ? where : e), opts);
    // SET c = value, …: values written to money and numeric columns keep their scale; a
    // column named with its table (SET t.c = …) is named alone, as SQLite takes it.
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
    QString out = QStringLiteral("UPDATE ") + target.text + u' ' + render(items);
    if (from < 0)
        return where < 0 ? out : out + u' ' + render(level(s, where, e, LevelOpts{}));
    // UPDATE t SET … FROM <sources>: where the sources name the target, the updated row is
    // that source's row, joined by its row id (which SQLite shows of a joined table only
    // through a subquery); else SQLite's UPDATE … FROM joins as SQL Server does.
    LevelOpts sourceOpts;
    sourceOpts.tableList = true;
    const QString condition = where < 0 ? QString() : render(level(s, where + 1, e, LevelOpts{}));
    if (where >= 0 && condition.isEmpty())
        fail(QStringLiteral("WHERE vacío"));
    if (table.begin < 0)
        return out + QStringLiteral(" FROM ") + render(level(s, from + 1, sourcesEnd, sourceOpts))
            + (condition.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condition);
    QStringList sources;
    if (table.begin > from + 1)
        sources << render(level(s, from + 1, table.begin, sourceOpts));
    // The table's alias, when it has one, follows in the rest of the sources.
    sources << QStringLiteral("(SELECT rowid AS __planor_rowid, * FROM %1)").arg(table.text);
    if (!table.aliased)
        sources.last() += QStringLiteral(" AS ") + table.text;
    if (table.end < sourcesEnd)
        sources << render(level(s, table.end, sourcesEnd, LevelOpts{}));
    out = QStringLiteral("UPDATE ") + table.text + QStringLiteral(" AS __planor_upd ")
        + render(items);
    return out + QStringLiteral(" FROM ") + sources.join(u' ') + QStringLiteral(" WHERE ")
        + (condition.isEmpty() ? QString() : u'(' + condition + QStringLiteral(") AND "))
        + QStringLiteral("__planor_upd.rowid = %1.__planor_rowid")
              .arg(table.aliased ? aliasOf(s, table) : table.text);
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
    int k = close + 1;
    if (k < sourcesEnd && isWord(s.t[size_t(k)], "AS"))
        ++k;
    if (k + 1 != sourcesEnd || !isNameTok(s.t[size_t(k)]))
        return {};
    const QString alias = nameValue(s.t[size_t(k)]);
    if (alias.compare(target.name, Qt::CaseInsensitive) == 0)
        return {};
    const QStringList columns = pairedColumns(s, where + 1, e, target.name, alias);
    if (columns.isEmpty())
        return {};
    const QList<QStringList> keys = uniqueKeysOf(s, target.name);
    const bool unique = std::any_of(keys.begin(), keys.end(), [&](const QStringList &key) {
        return std::all_of(key.begin(), key.end(), [&](const QString &c) {
            return columns.contains(c, Qt::CaseInsensitive);
        });
    });
    if (!unique)
        return {};

    // The derived table: SELECT [TOP n | TOP (x)] [PERCENT] then * or T.* then FROM.
    int j = b + 1;
    if (!isWord(s.t[size_t(j)], "SELECT"))
        return {};
    ++j;
    if (isWord(s.t[size_t(j)], "TOP")) {
        ++j;
        if (s.t[size_t(j)].kind == TokKind::LParen)
            j = s.match[size_t(j)] + 1;
        else if (s.t[size_t(j)].kind == TokKind::Number)
            ++j;
        else
            return {};
        if (isWord(s.t[size_t(j)], "PERCENT"))
            ++j;
    }
    const int list = j;
    QString qualifier;
    if (isOp(s.t[size_t(j)], u'*')) {
        ++j;
    } else if (j + 2 < close && isNameTok(s.t[size_t(j)])
               && s.t[size_t(j) + 1].kind == TokKind::Dot && isOp(s.t[size_t(j) + 2], u'*')) {
        qualifier = nameValue(s.t[size_t(j)]);
        j += 3;
    } else {
        return {};
    }
    if (!isWord(s.t[size_t(j)], "FROM"))
        return {};
    const int from = j;
    // Grouping or a union makes rows that are no table's; WITH TIES and ORDER BY a column's
    // place read the select list this form replaces.
    if (firstWordAtDepth0(s, from, close, {"GROUP", "HAVING", "UNION", "EXCEPT", "INTERSECT"})
        < close)
        return {};
    const int order = firstWordAtDepth0(s, from, close, {"ORDER"});
    for (int o = order + 1; o < close; ++o)
        if (s.t[size_t(o)].kind == TokKind::Number
            && (isWord(s.t[size_t(o) - 1], "BY") || s.t[size_t(o) - 1].kind == TokKind::Comma))
            return {};
    const int sourcesOfA = firstWordAtDepth0(s, from + 1, close, {"WHERE", "ORDER"});
    const SourceTable table = targetInSources(s, from + 1, sourcesOfA, target.name);
    if (table.begin < 0
        || readChain(s, table.begin, sourcesOfA).name.compare(target.name, Qt::CaseInsensitive)
            != 0)
        return {};
    int named = 0;
    for (int t = from + 1; t < sourcesOfA; ++t) {
        if (s.t[size_t(t)].kind == TokKind::LParen)
            return {}; // a nested query among A's sources could name T again
        if (sameName(s.t[size_t(t)], target.name) && s.t[size_t(t) + 1].kind != TokKind::Dot)
            ++named;
    }
    if (named != 1)
        return {};
    const QString ref = table.aliased
        ? nameValue(s.t[size_t(table.end) + (isWord(s.t[size_t(table.end)], "AS"))])
        : target.name;
    if (qualifier.isEmpty()) {
        // SELECT *: T must be A's only source.
        const int after =
            table.aliased ? table.end + (isWord(s.t[size_t(table.end)], "AS") ? 2 : 1) : table.end;
        if (table.begin != from + 1 || after != sourcesOfA)
            return {};
    } else if (qualifier.compare(ref, Qt::CaseInsensitive) != 0) {
        return {};
    }

    Stmt rows;
    rows.schema = s.schema;
    rows.scope = s.scope;
    rows.depth = s.depth;
    rows.t.assign(s.t.begin() + b + 1, s.t.begin() + list);
    Token name;
    name.kind = TokKind::Name;
    name.value = ref;
    name.text = u'[' + ref + u']';
    Token dot;
    dot.kind = TokKind::Dot;
    dot.text = QStringLiteral(".");
    Token rowid;
    rowid.text = QStringLiteral("rowid");
    rowid.up = QStringLiteral("ROWID");
    rows.t.insert(rows.t.end(), {name, dot, rowid});
    rows.t.insert(rows.t.end(), s.t.begin() + from, s.t.begin() + close);
    computeMatches(rows);
    collectTables(rows);
    return QStringLiteral("DELETE FROM ") + target.text + QStringLiteral(" WHERE rowid IN (")
        + selectText(rows, 0, int(rows.t.size())) + u')';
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
        // Is the target among the sources, by name or by alias?
        const SourceTable source = targetInSources(s, i + 1, sourcesEnd, target.name);
        if (source.begin < 0 && top.isEmpty())
            if (const QString own = deleteOwnRows(s, target, i + 1, sourcesEnd, where);
                !own.isEmpty())
                return own;
        QString realTable = source.text;
        QString ref = source.aliased ? aliasOf(s, source) : source.text;
        LevelOpts sourceOpts;
        sourceOpts.tableList = true;
        QString sources = render(level(s, i + 1, sourcesEnd, sourceOpts));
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
