// Names and words only the embedded engine has. SQLite would run them although SQL Server
// has no such object or syntax: its catalogue (which shows the file's path), tables whose
// change damages the file, its own clauses and operators. A text that uses one is refused
// as SQL Server refuses it, before any of it runs. Only the incoming text is read: the
// translation's own output uses some of them.

#include "SqliteTranslatorInternal.h"

namespace ado::sqlt {

namespace {

bool isEngineObject(const QString &name)
{
    return name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive)
        || name.startsWith(QLatin1String("pragma_"), Qt::CaseInsensitive)
        || name.compare(QLatin1String("dbstat"), Qt::CaseInsensitive) == 0
        || name.contains(QLatin1String("$trigramas"), Qt::CaseInsensitive);
}

// Reads the tokens once: the tables they name, and each word of the engine's own where SQL
// Server has no such word in that place.
class EngineOnlyReader {
public:
    explicit EngineOnlyReader(const std::vector<Token> &t) : t(t), n(int(t.size())) {}

    void run()
    {
        std::vector<bool> listAbove; // a FROM list open at each enclosing parenthesis
        bool inList = false;
        for (int k = 0; k < n; ++k) {
            const Token &x = t[size_t(k)];
            if (x.kind == TokKind::LParen) {
                listAbove.push_back(inList);
                inList = false;
            } else if (x.kind == TokKind::RParen) {
                inList = !listAbove.empty() && listAbove.back();
                if (!listAbove.empty())
                    listAbove.pop_back();
            } else if (x.kind == TokKind::Comma) {
                if (inList)
                    tableAt(k + 1);
            } else if (x.kind == TokKind::Semi) {
                inList = false;
            } else if (x.kind == TokKind::Word) {
                inList = word(k, inList);
            }
        }
    }

private:
    const std::vector<Token> &t;
    const int n;

    const Token *at(int k) const { return k >= 0 && k < n ? &t[size_t(k)] : nullptr; }

    // A token that ends an operand or a clause: a name, a literal, a closing parenthesis,
    // END, NULL, ASC, DESC, DEFAULT VALUES.
    bool endsOperand(int k) const
    {
        const Token *x = at(k);
        if (!x)
            return false;
        switch (x->kind) {
        case TokKind::Name:
        case TokKind::Number:
        case TokKind::String:
        case TokKind::RParen:
            return true;
        case TokKind::Word:
            return !isKeyword(*x) || isWord(*x, "END") || isWord(*x, "NULL") || isWord(*x, "ASC")
                || isWord(*x, "DESC") || isWord(*x, "VALUES");
        default:
            return false;
        }
    }

    // A token that starts an operand; "*" only where it is no product ("RETURNING *").
    bool startsOperand(int k) const
    {
        const Token *x = at(k);
        if (!x)
            return false;
        switch (x->kind) {
        case TokKind::Name:
        case TokKind::Number:
        case TokKind::String:
        case TokKind::LParen:
            return true;
        case TokKind::Word:
            return !isKeyword(*x) || isWord(*x, "NULL");
        case TokKind::Op:
            if (x->text == u"*") {
                const Token *after = at(k + 1);
                return !after || after->kind == TokKind::Semi || after->kind == TokKind::Comma
                    || isKeyword(*after);
            }
            return (x->text == u"-" || x->text == u"+") && startsOperand(k + 1);
        default:
            return false;
        }
    }

    // LIMIT, RETURNING, GLOB …: SQL Server reads such a word as a name (an alias, a column);
    // between two operands it is the engine's clause or operator.
    bool betweenOperands(int k) const
    {
        int before = k - 1;
        if (const Token *x = at(before); x && isWord(*x, "NOT"))
            --before;
        return endsOperand(before) && startsOperand(k + 1);
    }

    // x ISNULL, x NOTNULL: ISNULL( is SQL Server's function.
    bool postfix(int k) const
    {
        const Token *next = at(k + 1);
        return endsOperand(k - 1) && !(next && next->kind == TokKind::LParen);
    }

    // ORDER BY … NULLS FIRST | LAST
    bool nullsOrder(int k) const
    {
        const Token *next = at(k + 1);
        return next && (isWord(*next, "FIRST") || isWord(*next, "LAST"));
    }

    // x IS y: SQL Server has IS [NOT] NULL and IS [NOT] DISTINCT FROM only.
    bool isValue(int k) const
    {
        int v = k + 1;
        if (const Token *x = at(v); x && isWord(*x, "NOT"))
            ++v;
        const Token *x = at(v);
        return x && !isWord(*x, "NULL") && !isWord(*x, "DISTINCT");
    }

    // PRAGMA, ATTACH, VACUUM …: statements of the engine's own.
    bool startsStatement(int k) const
    {
        const Token *before = at(k - 1);
        return !before || before->kind == TokKind::Semi;
    }

    using Misplaced = bool (EngineOnlyReader::*)(int) const;
    struct EngineWord {
        const char *word;
        Misplaced misplaced;
    };

    bool word(int k, bool inList)
    {
        static constexpr EngineWord kWords[] = {
            {"LIMIT", &EngineOnlyReader::betweenOperands},
            {"RETURNING", &EngineOnlyReader::betweenOperands},
            {"GLOB", &EngineOnlyReader::betweenOperands},
            {"REGEXP", &EngineOnlyReader::betweenOperands},
            {"MATCH", &EngineOnlyReader::betweenOperands},
            {"ISNULL", &EngineOnlyReader::postfix},
            {"NOTNULL", &EngineOnlyReader::postfix},
            {"NULLS", &EngineOnlyReader::nullsOrder},
            {"IS", &EngineOnlyReader::isValue},
            {"PRAGMA", &EngineOnlyReader::startsStatement},
            {"ATTACH", &EngineOnlyReader::startsStatement},
            {"DETACH", &EngineOnlyReader::startsStatement},
            {"VACUUM", &EngineOnlyReader::startsStatement},
            {"ANALYZE", &EngineOnlyReader::startsStatement},
            {"REINDEX", &EngineOnlyReader::startsStatement},
            {"SAVEPOINT", &EngineOnlyReader::startsStatement},
        };
        const Token &x = t[size_t(k)];
        // A name after "." or AS is a name, whatever it spells.
        const Token *before = at(k - 1);
        if (before && (before->kind == TokKind::Dot || isWord(*before, "AS")))
            return inList;
        for (const EngineWord &w : kWords)
            if (isWord(x, w.word) && (this->*w.misplaced)(k)) {
                long number = 102;
                const QString message = syntaxError(x.text, &number);
                refuse(number, message);
            }
        if (isWord(x, "COLLATE"))
            collation(k + 1);
        // The words after which a table is named, and those that end a list of tables.
        static constexpr const char *kSources[] = {"FROM", "JOIN", "APPLY"};
        static constexpr const char *kTargets[] = {"UPDATE", "INTO",       "TABLE",
                                                   "DELETE", "REFERENCES", "INSERT"};
        static constexpr const char *kEnds[] = {"WHERE",  "GROUP", "ORDER",  "HAVING",   "SET",
                                                "SELECT", "UNION", "EXCEPT", "INTERSECT"};
        for (const char *w : kSources)
            if (isWord(x, w)) {
                tableAt(k + 1);
                return true;
            }
        for (const char *w : kTargets)
            if (isWord(x, w)) {
                tableAt(k + 1);
                return false;
            }
        for (const char *w : kEnds)
            if (isWord(x, w))
                return false;
        return inList;
    }

    // SQL Server's collation names all hold "_" (Modern_Spanish_CI_AS, SQL_Latin1_…,
    // DATABASE_DEFAULT); NOCASE, RTRIM, BINARY and the engine's own are none of them.
    void collation(int k) const
    {
        const Token *x = at(k);
        if (x && (x->kind == TokKind::Word || x->kind == TokKind::Name)
            && !nameValue(*x).contains(u'_'))
            refuse(448, QStringLiteral("Invalid collation '%1'.").arg(nameValue(*x)));
    }

    void tableAt(int k) const { refuseEngineTable(t, k); }
};

} // namespace

void refuseEngineOnly(const std::vector<Token> &tokens)
{
    EngineOnlyReader(tokens).run();
}

void refuseEngineTable(const std::vector<Token> &tokens, int from)
{
    const int n = int(tokens.size());
    int i = from;
    // FROM (name) reaches the engine as written.
    while (i < n && tokens[size_t(i)].kind == TokKind::LParen)
        ++i;
    // The whole chain, empty parts too (db..name): its last part is the table the engine
    // reads once the database and schema in front are dropped.
    QStringList parts;
    for (; i < n; ++i) {
        const Token &x = tokens[size_t(i)];
        if (x.kind == TokKind::Dot) {
            if (parts.isEmpty())
                break;
            parts << QString();
            continue;
        }
        if (x.kind != TokKind::Name && (x.kind != TokKind::Word || isKeyword(x)))
            break;
        if (!parts.isEmpty() && !parts.last().isEmpty())
            break; // two names in a row: the second is an alias
        if (parts.isEmpty())
            parts << nameValue(x);
        else
            parts.last() = nameValue(x);
    }
    if (!parts.isEmpty() && isEngineObject(parts.last()))
        refuse(208, QStringLiteral("Invalid object name '%1'.").arg(parts.join(u'.')));
}

} // namespace ado::sqlt
