// Names and words only the embedded engine has. SQLite would run them although SQL Server
// has no such object or syntax: its catalogue (which shows the file's path), tables whose
// change damages the file, its own clauses and operators. Only the incoming text is read:
// the translation's own output uses some of them.
//
// The engine's objects, its statements and the functions SQL Server lacks are not refused
// here by where they stand: every name of the engine's the text holds is collected, and
// the engine refuses those its statements reach as it prepares them (see the authorizer in
// SqliteConnection.cpp), whatever the syntax around them. Its clauses and operators, which
// no such check sees, are refused here as SQL Server refuses them, before any of it runs.

#include "SqliteTranslatorInternal.h"
#include "TrigramIndex.h"

namespace ado::sqlt {

namespace {

// Reads the tokens once: the engine's names they hold, and each word of the engine's own
// where SQL Server has no such word in that place.
class EngineOnlyReader {
public:
    explicit EngineOnlyReader(const std::vector<Token> &t) : t(t), n(int(t.size())) {}

    EngineNames run()
    {
        for (int k = 0; k < n; ++k) {
            const Token &x = t[size_t(k)];
            if (x.kind == TokKind::Word || x.kind == TokKind::Name)
                name(k);
            if (x.kind == TokKind::Word)
                word(k);
        }
        return std::move(names);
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

    // FROM t INDEXED BY ix, FROM t NOT INDEXED: SQL Server reads INDEXED as an alias only.
    bool indexHint(int k) const
    {
        const Token *next = at(k + 1);
        const Token *before = at(k - 1);
        return (next && isWord(*next, "BY")) || (before && isWord(*before, "NOT"));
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

    void word(int k)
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
            {"INDEXED", &EngineOnlyReader::indexHint},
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
            return;
        for (const EngineWord &w : kWords)
            if (isWord(x, w.word) && (this->*w.misplaced)(k)) {
                long number = 102;
                const QString message = syntaxError(x.text, &number);
                refuse(number, message);
            }
        if (isWord(x, "COLLATE"))
            collation(k + 1);
    }

    // The engine's names wherever they stand, but as an alias (AS name): whether a statement
    // reaches one is the engine's to tell (see the authorizer).
    void name(int k)
    {
        const Token &x = t[size_t(k)];
        const Token *before = at(k - 1);
        if (before && isWord(*before, "AS"))
            return;
        if (x.kind == TokKind::Word && x.text.startsWith(u'@'))
            return;
        const QString value = nameValue(x);
        const QString up = value.toUpper();
        if (isEngineObject(value)) {
            // The catalogue by any of its names is read as sqlite_master, or
            // sqlite_temp_master in the temporary schema.
            static const QStringList catalogue{"SQLITE_MASTER", "SQLITE_SCHEMA",
                                               "SQLITE_TEMP_MASTER", "SQLITE_TEMP_SCHEMA"};
            const QStringList keys = catalogue.contains(up)
                ? QStringList{QStringLiteral("SQLITE_MASTER"),
                              QStringLiteral("SQLITE_TEMP_MASTER")}
                : QStringList{up};
            for (const QString &key : keys)
                if (!names.objects.contains(key))
                    names.objects.insert(key, writtenChain(k));
            return;
        }
        if (x.kind != TokKind::Word)
            return;
        if (up == u"PRAGMA" || up == u"ATTACH" || up == u"DETACH") {
            names.statements.insert(up);
            return;
        }
        // The engine's function named as a word SQL Server reads as its own syntax, called
        // as a function (like('1%', x)): any other name called is a function of SQL
        // Server's, or the translation refuses it (195). Only called, so that the operator
        // (x LIKE ('1%'), x NOT LIKE …) keeps its statements kept between runs.
        const Token *next = at(k + 1);
        const int operandBefore = before && isWord(*before, "NOT") ? k - 2 : k - 1;
        if (up == u"LIKE" && next && next->kind == TokKind::LParen && !endsOperand(operandBefore))
            names.functions.insert(up, value);
    }

    // The name at k with the database and schema written before it (db..name).
    QString writtenChain(int k) const
    {
        QStringList parts{nameValue(t[size_t(k)])};
        int j = k;
        while (j >= 1 && t[size_t(j) - 1].kind == TokKind::Dot) {
            const Token *part = at(j - 2);
            if (part
                && (part->kind == TokKind::Name
                    || (part->kind == TokKind::Word && !isKeyword(*part)))) {
                parts.prepend(nameValue(*part));
                j -= 2;
            } else {
                parts.prepend(QString());
                --j;
            }
        }
        return parts.join(u'.');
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

    EngineNames names;
};

} // namespace

EngineNames engineNames(const std::vector<Token> &tokens)
{
    return EngineOnlyReader(tokens).run();
}

} // namespace ado::sqlt
