// The translator's DDL: CREATE TABLE with its columns and defaults, ALTER, indexes and DROP.

#include "SqliteTranslatorInterno.h"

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
    QString v = name;
    v.replace(u']', QStringLiteral("]]"));
    return u'[' + v + u']';
}

DefaultValue readDefault(Stmt &s, int i, int e, const SqlType &type, bool inAlter)
{
    const TypeFamily fam = familyOf(type.base);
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
            const tsql::DateText dt = readDate(s, v, tsql::dateKindOf(type.base));
            if (!dt.valid)
                refuse(dt.looksLikeDate ? 242 : 241,
                       dt.looksLikeDate ? QStringLiteral("The conversion of a varchar data type "
                                                         "to a datetime data type resulted in "
                                                         "an out-of-range value.")
                                        : QStringLiteral("Conversion failed when converting "
                                                         "date and/or time from character "
                                                         "string."));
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
    bool notNull = false, explicitCollate = false, nullable = false;
    QString collate;
    while (i < e) {
        const Token &t = s.t[size_t(i)];
        const QString &up = upper(t);
        if (up == u"IDENTITY") {
            c.identity = true;
            ++i;
            if (i < e && s.t[size_t(i)].kind == TokKind::LParen) {
                const auto parts = splitArgs(s, i + 1, s.match[size_t(i)]);
                const auto whole = [&](std::pair<int, int> p) {
                    QString text;
                    for (int k = p.first; k < p.second; ++k)
                        text += s.t[size_t(k)].text;
                    bool ok = false;
                    const qint64 v = text.toLongLong(&ok);
                    if (!ok)
                        fail(QStringLiteral("IDENTITY(%1)").arg(text.left(40)));
                    return v;
                };
                if (parts.size() != 2)
                    fail(QStringLiteral("IDENTITY sin semilla e incremento"));
                c.seed = whole(parts[0]);
                c.step = whole(parts[1]);
                i = s.match[size_t(i)] + 1;
            }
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
            nullable = nullable || up == u"NULL";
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
            DefaultValue d = readDefault(s, i + 1, e, type, inAlter);
            d.text = paddedDefault(d, type);
            constraints << named + QStringLiteral("DEFAULT ")
                    + exactDefault(d, numOfTypeName(type.base, type.length, type.scale));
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
        if (inAlter && c.primaryKey)
            fail(QStringLiteral("IDENTITY PRIMARY KEY en ALTER TABLE … ADD"));
        // An identity is a whole number, never NULL.
        if (!intType && !((type.base == u"decimal" || type.base == u"numeric") && type.scale <= 0))
            refuse(2749,
                   QStringLiteral("Identity column '%1' must be of data type int, bigint, "
                                  "smallint, tinyint, or decimal or numeric with a scale "
                                  "of 0, and constrained to be nonnullable.")
                       .arg(c.name));
        if (nullable)
            refuse(8147,
                   QStringLiteral("Could not create IDENTITY attribute on nullable column "
                                  "'%1', table '%2'.")
                       .arg(c.name, readChain(s, 2, int(s.t.size())).name));
        // Another seed or step than (1, 1) is the row's place, counted by the trigger.
        if (!inAlter && (c.primaryKey || tablePkIsThis) && intType && c.seed == 1 && c.step == 1) {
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
    // sql_variant holds a value of any type: the column stores each value as given.
    c.text = type.base == u"sql_variant" ? colText : colText + u' ' + type.text;
    if (notNull)
        c.text += QStringLiteral(" NOT NULL");
    if (!constraints.isEmpty())
        c.text += u' ' + constraints.join(u' ');
    if (fam == TypeFamily::Text) {
        c.text +=
            QStringLiteral(" COLLATE ") + (explicitCollate ? collate : QStringLiteral("SSCI"));
        if (type.length > 0 && type.base != u"text" && type.base != u"ntext")
            c.text += QStringLiteral(" CONSTRAINT %1 CHECK (length(%2) <= %3)")
                          .arg(bracketed(QStringLiteral("sswidth_") + c.name), colText,
                               QString::number(type.length));
    } else if (explicitCollate) {
        c.text += QStringLiteral(" COLLATE ") + collate;
    }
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
    // SQL Server takes a comma after the last element.
    const auto elements = splitArgs(
        s, lp + 1, rp > lp + 1 && s.t[size_t(rp) - 1].kind == TokKind::Comma ? rp - 1 : rp);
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
    // A #table lives with the connection that made it.
    const bool temporary = table.name.startsWith(u'#');
    out << (temporary ? QStringLiteral("CREATE TEMP TABLE ") : QStringLiteral("CREATE TABLE "))
            + table.text + QStringLiteral(" (") + defs.join(QStringLiteral(", ")) + u')';
    for (QString &a : after)
        if (temporary && a.startsWith(QStringLiteral("CREATE TRIGGER ")))
            a.insert(7, QStringLiteral("TEMP "));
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

QString exactDefaultsRewritten(const QString &createTableSql)
{
    std::vector<Token> t;
    QString error;
    if (!tsql::lex(createTableSql, t, error))
        return QString();
    Stmt s;
    s.t = t;
    try {
        computeMatches(s);
    } catch (const Untranslatable &) {
        return QString();
    }
    const int n = int(t.size());
    int lp = 0;
    while (lp < n && t[size_t(lp)].kind != TokKind::LParen)
        ++lp;
    if (lp >= n)
        return QString();
    const int rp = s.match[size_t(lp)];
    bool changed = false;
    std::vector<std::pair<int, int>> elements;
    try {
        elements = splitArgs(s, lp + 1, rp);
    } catch (const Untranslatable &) {
        return QString();
    }
    for (const auto &[b, e] : elements) {
        if (!isNameTok(t[size_t(b)]) || b + 1 >= e)
            continue;
        int typeEnd = b + 1;
        while (typeEnd < e && !isColumnConstraintStart(t[size_t(typeEnd)])) {
            if (t[size_t(typeEnd)].kind == TokKind::LParen)
                typeEnd = s.match[size_t(typeEnd)];
            ++typeEnd;
        }
        SqlType type;
        try {
            type = parseType(s, b + 1, typeEnd);
        } catch (const Untranslatable &) {
            continue;
        }
        const NumT num = numOfTypeName(type.base, type.length, type.scale);
        if (!isExactNum(num))
            continue;
        for (int i = typeEnd; i + 1 < e; ++i) {
            if (!isWord(t[size_t(i)], "DEFAULT"))
                continue;
            // DEFAULT n, DEFAULT -n, DEFAULT (n), DEFAULT ((-n))
            int v = i + 1, close = 0;
            while (v < e && t[size_t(v)].kind == TokKind::LParen) {
                ++v;
                ++close;
            }
            QString number;
            if (v < e && t[size_t(v)].kind == TokKind::Op
                && (t[size_t(v)].text == u"-" || t[size_t(v)].text == u"+"))
                number = t[size_t(v++)].text;
            if (v >= e || t[size_t(v)].kind != TokKind::Number)
                break;
            number += t[size_t(v)].text;
            int end = v + 1;
            for (int k = 0; k < close; ++k, ++end)
                if (end >= e || t[size_t(end)].kind != TokKind::RParen)
                    end = -1000;
            tsql::Decimal d;
            if (end < 0 || !tsql::decimalFromText(number, d))
                break;
            const int scale = num.code == tsql::kNumMoney ? 4 : num.code;
            t[size_t(i) + 1].kind = TokKind::Word;
            t[size_t(i) + 1].text = exactLiteral(tsql::decimalRounded(d, scale));
            t.erase(t.begin() + i + 2, t.begin() + end);
            changed = true;
            break; // the positions after this element moved: start again
        }
        if (changed)
            break;
    }
    if (!changed)
        return QString();
    QString out;
    for (const Token &k : t) {
        if (!out.isEmpty() && (k.space || k.newline))
            out += u' ';
        out += k.text;
    }
    // Another default of the table may be left: rewritten in turn.
    const QString more = exactDefaultsRewritten(out);
    return more.isEmpty() ? out : more;
}

} // namespace ado
