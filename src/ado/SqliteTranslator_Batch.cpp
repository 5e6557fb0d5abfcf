// The translator's batches. SQL Server reads a text as statements one after another, with or
// without ";", batches apart at GO lines, and runs the control of flow between them (BEGIN …
// END, IF … ELSE, WHILE with BREAK and CONTINUE, RETURN) with the variables it declares
// (DECLARE, SET @v, SELECT @v = …). A text of plain statements becomes
// Translation::statements, as it always did; anything else becomes a Batch whose steps the
// engine runs one by one, reading the variables as bound parameters.
//
// The whole text is translated before anything of it runs: a text with a statement that
// cannot be translated is refused whole, with SQL Server's syntax error, as SQL Server
// refuses a batch it cannot compile. (A savepoint rolled back on a failure would also undo
// statements that SQL Server keeps when a later one fails at run time, and would nest in
// the callers' own transactions.)

#include "SqliteTranslatorInternal.h"

#include "ado/AdoInternal.h"

#include <algorithm>

namespace ado::sqlt {

namespace {

// SQL Server's reserved words: near one of them a syntax error is 156, else 102.
bool isReservedWord(const QString &w)
{
    static const QSet<QString> k = [] {
        const QStringList all =
            QStringLiteral(
                "ADD ALL ALTER AND ANY AS ASC AUTHORIZATION BACKUP BEGIN BETWEEN BREAK BROWSE "
                "BULK BY CASCADE CASE CHECK CHECKPOINT CLOSE CLUSTERED COALESCE COLLATE COLUMN "
                "COMMIT COMPUTE CONSTRAINT CONTAINS CONTAINSTABLE CONTINUE CONVERT CREATE CROSS "
                "CURRENT CURRENT_DATE CURRENT_TIME CURRENT_TIMESTAMP CURRENT_USER CURSOR "
                "DATABASE DBCC DEALLOCATE DECLARE DEFAULT DELETE DENY DESC DISK DISTINCT "
                "DISTRIBUTED DOUBLE DROP DUMP ELSE END ERRLVL ESCAPE EXCEPT EXEC EXECUTE EXISTS "
                "EXIT EXTERNAL FETCH FILE FILLFACTOR FOR FOREIGN FREETEXT FREETEXTTABLE FROM "
                "FULL FUNCTION GOTO GRANT GROUP HAVING HOLDLOCK IDENTITY IDENTITY_INSERT "
                "IDENTITYCOL IF IN INDEX INNER INSERT INTERSECT INTO IS JOIN KEY KILL LEFT LIKE "
                "LINENO LOAD MERGE NATIONAL NOCHECK NONCLUSTERED NOT NULL NULLIF OF OFF OFFSETS "
                "ON OPEN OPENDATASOURCE OPENQUERY OPENROWSET OPENXML OPTION OR ORDER OUTER OVER "
                "PERCENT PIVOT PLAN PRECISION PRIMARY PRINT PROC PROCEDURE PUBLIC RAISERROR "
                "READ READTEXT RECONFIGURE REFERENCES REPLICATION RESTORE RESTRICT RETURN "
                "REVERT REVOKE RIGHT ROLLBACK ROWCOUNT ROWGUIDCOL RULE SAVE SCHEMA "
                "SECURITYAUDIT SELECT SESSION_USER SET SETUSER SHUTDOWN SOME STATISTICS "
                "SYSTEM_USER TABLE TABLESAMPLE TEXTSIZE THEN TO TOP TRAN TRANSACTION TRIGGER "
                "TRUNCATE TRY_CONVERT TSEQUAL UNION UNIQUE UNPIVOT UPDATE UPDATETEXT USE USER "
                "VALUES VARYING VIEW WAITFOR WHEN WHERE WHILE WITH WRITETEXT ")
                .split(u' ', Qt::SkipEmptyParts);
        return QSet<QString>(all.begin(), all.end());
    }();
    return k.contains(w);
}

bool isGoLine(const std::vector<Token> &t, int i)
{
    return isWord(t[size_t(i)], "GO") && (i == 0 || t[size_t(i)].newline)
        && (i + 1 == int(t.size()) || t[size_t(i) + 1].newline);
}

// =, or a compound assignment (+=, -=, …) of SET @v.
bool isAssignOp(const Token &t)
{
    if (t.kind != TokKind::Op)
        return false;
    return t.text == u"="
        || (t.text.size() == 2 && t.text.at(1) == u'='
            && QStringLiteral("+-*/%&|^").contains(t.text.at(0)));
}

bool isVariableTok(const Token &t)
{
    return t.kind == TokKind::Word && t.text.startsWith(u'@') && !t.text.startsWith(u"@@");
}

Token makeToken(TokKind kind, const QString &text)
{
    Token t;
    t.kind = kind;
    t.text = text;
    if (kind == TokKind::Word)
        t.up = text.toUpper();
    t.space = true;
    return t;
}

std::vector<Token> lexed(const QString &text)
{
    std::vector<Token> out;
    QString error;
    tsql::lex(text, out, error);
    return out;
}

// What the words read so far of a statement tell of the statement words that continue it.
struct StatementSoFar {
    const QString &kind; // its first word
    QString current;     // the statement its WITH leads to, else its first word
    bool sawSet = false;
    bool sawValues = false;
};

// The statement word at i continues the statement instead of starting one: INSERT …
// SELECT, UNION SELECT, CREATE VIEW … AS SELECT, the SET of an UPDATE, WITH names …
// followed by their statement, DROP … IF EXISTS, ALTER TABLE … DROP COLUMN.
bool continuesStatement(const std::vector<Token> &t, int i, StatementSoFar &so)
{
    const QString &w = t[size_t(i)].up;
    if (so.current == u"WITH"
        && (w == u"INSERT" || w == u"SELECT" || w == u"UPDATE" || w == u"DELETE")) {
        so.current = w;
        return true;
    }
    if (w == u"SET" && so.current == u"UPDATE" && !so.sawSet) {
        so.sawSet = true;
        return true;
    }
    if (w == u"SELECT") {
        const QString &prev = upper(t[size_t(i) - 1]);
        return (so.current == u"INSERT" && !so.sawValues) || prev == u"UNION" || prev == u"ALL"
            || prev == u"EXCEPT" || prev == u"INTERSECT" || prev == u"AS";
    }
    if (w == u"IF")
        return so.kind == u"DROP" && i + 1 < int(t.size()) && isWord(t[size_t(i) + 1], "EXISTS");
    // THROW is no reserved word: SQL Server reads it as a statement only after a ";" (or as
    // the statement of an IF, ELSE or block), never in the middle of one.
    if (w == u"THROW")
        return true;
    return w == u"DROP" && so.kind == u"ALTER";
}

// CASE and its END, counted in `cases`: true for either.
bool countsCase(const Token &tok, int &cases)
{
    if (isWord(tok, "CASE")) {
        ++cases;
        return true;
    }
    if (cases > 0 && isWord(tok, "END")) {
        --cases;
        return true;
    }
    return false;
}

// Where the statement that starts at `from` ends: at ";", at a GO line, at ELSE or END
// outside a CASE (they close an IF or a block), or before a statement word that cannot
// continue it (continuesStatement); subqueries are inside parentheses.
int statementEnd(const std::vector<Token> &t, int from)
{
    const int n = int(t.size());
    int depth = 0, cases = 0;
    StatementSoFar so{upper(t[size_t(from)]), upper(t[size_t(from)])};
    for (int i = from; i < n; ++i) {
        const Token &tok = t[size_t(i)];
        if (tok.kind == TokKind::LParen || tok.kind == TokKind::RParen) {
            depth = tok.kind == TokKind::LParen ? depth + 1 : std::max(0, depth - 1);
            continue;
        }
        if (depth > 0)
            continue;
        if (tok.kind == TokKind::Semi)
            return i;
        if (tok.kind != TokKind::Word)
            continue;
        if (i > from && isGoLine(t, i))
            return i;
        if (countsCase(tok, cases))
            continue;
        if (i > from && cases == 0
            && (isWord(tok, "ELSE") || isWord(tok, "END")
                || (isStatementStart(tok.up) && !continuesStatement(t, i, so))))
            return i;
        if (isWord(tok, "VALUES"))
            so.sawValues = true;
    }
    return n;
}

// Where the condition of an IF or a WHILE that starts at `from` ends: at the first word
// that starts a statement outside parentheses and CASE.
int conditionEnd(const std::vector<Token> &t, int from)
{
    const int n = int(t.size());
    int depth = 0, cases = 0;
    for (int i = from; i < n; ++i) {
        const Token &tok = t[size_t(i)];
        if (tok.kind == TokKind::LParen)
            ++depth;
        else if (tok.kind == TokKind::RParen)
            depth = std::max(0, depth - 1);
        if (depth > 0 || tok.kind != TokKind::Word)
            continue;
        const QString &w = upper(tok);
        if (w == u"CASE")
            ++cases;
        else if (w == u"END" && cases > 0)
            --cases;
        else if (cases == 0 && isStatementStart(w))
            return i;
    }
    return n;
}

// A SQL Server type's text as a declared variable has it: char types without a length
// hold one character.
QString declaredTypeText(SqlType &type)
{
    if (type.length == -1 && familyOf(type.base) == TypeFamily::Text && type.base != u"text"
        && type.base != u"ntext" && type.base != u"sysname") {
        type.length = 1;
        type.text += QStringLiteral("(1)");
    }
    return type.text;
}

class BatchParser {
public:
    BatchParser(std::vector<Token> tokens, const TranslationContext &context)
        : t(std::move(tokens)), n(int(t.size()))
    {
        common.schema = &context.columnType;
        common.tableColumns = &context.tableColumns;
        common.identityColumn = &context.identityColumn;
        common.countedIdentity = &context.countedIdentity;
        common.uniqueKeys = &context.uniqueKeys;
        common.session = context.session;
        common.vars = &scope;
        common.engineObjects = &engineObjects;
    }

    void parse()
    {
        int i = 0;
        while (i < n)
            i = statement(i);
        batch.variables = scope.declared;
    }

    Batch batch;
    QHash<QString, QStringList> engineObjects; // see EngineNames::added
    bool special = false;                      // a step other than plain statements
    std::vector<Token> withPrefix;             // WITH … before the SELECT being translated

private:
    struct Loop {
        int top = 0;
        std::vector<int> breaks;
    };

    // Past the statement ending at `e`, with its ";".
    int past(int e) const { return e < n && t[size_t(e)].kind == TokKind::Semi ? e + 1 : e; }

    std::vector<Token> slice(int b, int e) const
    {
        return std::vector<Token>(t.begin() + b, t.begin() + e);
    }

    Stmt statementOf(std::vector<Token> tokens)
    {
        Stmt s;
        s.schema = common.schema;
        s.scope = &common;
        s.t = std::move(tokens);
        computeMatches(s);
        collectTables(s);
        return s;
    }

    int addStep(BatchStep step)
    {
        batch.steps.push_back(std::move(step));
        return int(batch.steps.size()) - 1;
    }

    int addJump(BatchStep::Kind kind, int target = -1)
    {
        BatchStep j;
        j.kind = kind;
        j.target = target;
        special = true;
        return addStep(std::move(j));
    }

    void translateInto(BatchStep &step, std::vector<Token> tokens)
    {
        Translation tr;
        translateStatement(std::move(tokens), common, tr);
        step.statements = tr.statements;
        step.resultTypes = tr.resultTypes;
    }

    // An expression translated on its own: the refusal names the token where it stopped.
    template <typename F>
    QString expression(Stmt &s, F &&f)
    {
        try {
            return f();
        } catch (Untranslatable &u) {
            if (u.near.isEmpty() && u.number == 0 && !s.t.empty())
                u.near = s.t[size_t(std::clamp(s.at, 0, int(s.t.size()) - 1))].text;
            throw;
        }
    }

    int variableIndex(const Token &v) const
    {
        const int k = scope.index.value(v.text.toUpper(), -1);
        if (k < 0)
            refuse(137, QStringLiteral("Must declare the scalar variable \"%1\".").arg(v.text));
        return k;
    }

    // The tokens CONVERT(<variable's type>, <expression>), the expression as `op` of the
    // variable's value when the assignment is compound (+=, …).
    std::vector<Token> converted(int v, const Token &op, std::vector<Token> expr)
    {
        std::vector<Token> out =
            lexed(QStringLiteral("CONVERT(%1,").arg(scope.declared[size_t(v)].typeText));
        if (op.text != u"=") {
            Token var = makeToken(TokKind::Word, scope.declared[size_t(v)].name);
            out.push_back(var);
            out.push_back(makeToken(TokKind::Op, op.text.left(1)));
            out.push_back(makeToken(TokKind::LParen, QStringLiteral("(")));
            out.insert(out.end(), expr.begin(), expr.end());
            out.push_back(makeToken(TokKind::RParen, QStringLiteral(")")));
        } else {
            out.insert(out.end(), expr.begin(), expr.end());
        }
        out.push_back(makeToken(TokKind::RParen, QStringLiteral(")")));
        return out;
    }

    // SET @v = expression: the value converted to the variable's type, as SQL Server
    // converts a value assigned to a variable.
    void assign(int v, const Token &op, std::vector<Token> expr)
    {
        if (expr.empty())
            failNear(op, QStringLiteral("asignación sin valor"));
        std::vector<Token> tokens = lexed(QStringLiteral("SELECT"));
        const std::vector<Token> value = converted(v, op, std::move(expr));
        tokens.insert(tokens.end(), value.begin(), value.end());
        BatchStep step;
        step.kind = BatchStep::Assign;
        step.variables = {v};
        translateInto(step, std::move(tokens));
        special = true;
        addStep(std::move(step));
    }

    void condition(int b, int e, const Token &word)
    {
        if (e <= b)
            failNear(word, QStringLiteral("%1 sin condición").arg(upper(word)));
        Stmt s = statementOf(slice(b, e));
        const QString cond =
            expression(s, [&] { return exprText(s, 0, int(s.t.size()), LevelOpts{}); });
        BatchStep step;
        step.kind = BatchStep::JumpUnless;
        step.statements << QStringLiteral("SELECT CASE WHEN %1 THEN 1 ELSE 0 END").arg(cond);
        special = true;
        addStep(std::move(step));
    }

    int statement(int i)
    {
        const Token &tok = t[size_t(i)];
        if (tok.kind == TokKind::Semi)
            return i + 1;
        if (isGoLine(t, i))
            return newBatch(i);
        if (isWord(tok, "SELECT"))
            return select(i);
        if (isWord(tok, "WITH"))
            return withSelect(i);
        // Only a few words start anything but a plain statement.
        static constexpr ControlRow kControl[] = {
            {"BEGIN", &BatchParser::block},          {"IF", &BatchParser::ifStatement},
            {"WHILE", &BatchParser::whileStatement}, {"BREAK", &BatchParser::loopJump},
            {"CONTINUE", &BatchParser::loopJump},    {"RETURN", &BatchParser::returnStatement},
            {"DECLARE", &BatchParser::declare},      {"SET", &BatchParser::setStatement},
            {"PRINT", &BatchParser::print},          {"ELSE", &BatchParser::misplaced},
            {"END", &BatchParser::misplaced},        {"THROW", &BatchParser::throwStatement},
        };
        for (const ControlRow &row : kControl)
            if (tok.kind == TokKind::Word && tok.up == QLatin1String(row.word))
                return (this->*row.parse)(i);
        return plain(i);
    }

    // A GO: a new batch, whose variables are its own.
    int newBatch(int i)
    {
        scope.index.clear();
        BatchStep step;
        step.kind = BatchStep::NewBatch;
        addStep(std::move(step));
        return i + 1;
    }

    // BEGIN … END, or BEGIN TRAN (a plain statement), or BEGIN TRY.
    int block(int i)
    {
        const Token *next = i + 1 < n ? &t[size_t(i) + 1] : nullptr;
        if (next
            && (isWord(*next, "TRAN") || isWord(*next, "TRANSACTION")
                || isWord(*next, "DISTRIBUTED")))
            return plain(i);
        if (next && isWord(*next, "TRY"))
            return tryStatement(i);
        if (next && isWord(*next, "CATCH"))
            failNear(*next, QStringLiteral("BEGIN CATCH sin BEGIN TRY"));
        int k = i + 1;
        if (k < n && isWord(t[size_t(k)], "END"))
            failNear(t[size_t(k)], QStringLiteral("bloque BEGIN … END vacío"));
        while (k < n && !isWord(t[size_t(k)], "END"))
            k = statement(k);
        if (k >= n)
            failNear(t.back(), QStringLiteral("BEGIN sin END"));
        return past(k + 1);
    }

    // BREAK or CONTINUE: a jump past the loop, or to its test.
    int loopJump(int i)
    {
        const bool breaks = t[size_t(i)].up == u"BREAK";
        if (loops.empty())
            refuse(breaks ? 135 : 136,
                   QStringLiteral("Cannot use a %1 statement outside the scope of a WHILE "
                                  "statement.")
                       .arg(t[size_t(i)].up));
        if (breaks)
            loops.back().breaks.push_back(addJump(BatchStep::Jump));
        else
            addJump(BatchStep::Jump, loops.back().top);
        return past(i + 1);
    }

    int returnStatement(int i)
    {
        const int e = statementEnd(t, i);
        if (e > i + 1)
            refuse(178,
                   QStringLiteral("A RETURN statement with a return value cannot be "
                                  "used in this context."));
        addJump(BatchStep::Return);
        return past(e);
    }

    // SET @v = …, or a SET of the session (a plain statement).
    int setStatement(int i)
    {
        if (i + 1 < n && t[size_t(i) + 1].kind == TokKind::Word
            && t[size_t(i) + 1].text.startsWith(u'@'))
            return setVariable(i);
        return plain(i);
    }

    int print(int i)
    {
        return past(statementEnd(t, i)); // messages have nowhere to go
    }

    // THROW number, message, state: the batch ends with that error, or its CATCH block takes
    // it; THROW alone, in a CATCH block, raises again the error the block handles.
    int throwStatement(int i)
    {
        const int e = statementEnd(t, i);
        BatchStep step;
        step.kind = BatchStep::Throw;
        if (e > i + 1) {
            std::vector<Token> tokens = lexed(QStringLiteral("SELECT"));
            const std::vector<Token> args = slice(i + 1, e);
            tokens.insert(tokens.end(), args.begin(), args.end());
            Stmt s = statementOf(tokens);
            if (splitArgs(s, 1, int(s.t.size())).size() != 3)
                failNear(t[size_t(i)], QStringLiteral("THROW sin número, mensaje y estado"));
            translateInto(step, std::move(tokens));
        } else if (catches == 0) {
            refuse(10704,
                   QStringLiteral("To rethrow an error, a THROW statement must be used inside a "
                                  "CATCH block."));
        }
        special = true;
        addStep(std::move(step));
        return past(e);
    }

    // ELSE or END where no IF or block is open.
    int misplaced(int i) { failNear(t[size_t(i)], t[size_t(i)].up); }

    // The words that start a statement of control of flow or of variables, and what parses
    // each.
    struct ControlRow {
        const char *word;
        int (BatchParser::*parse)(int i);
    };

    int plain(int i) { return plain(i, statementEnd(t, i)); }

    int plain(int i, int e)
    {
        BatchStep step;
        // The statement's tokens are not read again: they move to its translation.
        translateInto(step,
                      std::vector<Token>(std::make_move_iterator(t.begin() + i),
                                         std::make_move_iterator(t.begin() + e)));
        if (!step.statements.isEmpty())
            addStep(std::move(step));
        return past(e);
    }

    int ifStatement(int i)
    {
        const int c = conditionEnd(t, i + 1);
        if (c >= n)
            failNear(t.back(), QStringLiteral("IF sin instrucción"));
        condition(i + 1, c, t[size_t(i)]);
        const int test = int(batch.steps.size()) - 1;
        int k = statement(c);
        if (k < n && isWord(t[size_t(k)], "ELSE")) {
            if (k + 1 >= n)
                failNear(t[size_t(k)], QStringLiteral("ELSE sin instrucción"));
            const int over = addJump(BatchStep::Jump);
            batch.steps[size_t(test)].target = int(batch.steps.size());
            k = statement(k + 1);
            batch.steps[size_t(over)].target = int(batch.steps.size());
        } else {
            batch.steps[size_t(test)].target = int(batch.steps.size());
        }
        return k;
    }

    // END TRY or END CATCH at k.
    bool blockEnd(int k, const char *word) const
    {
        return k + 1 < n && isWord(t[size_t(k)], "END") && isWord(t[size_t(k) + 1], word);
    }

    // BEGIN TRY … END TRY BEGIN CATCH … END CATCH: an error in TRY goes to the CATCH block,
    // which may be empty (see runBatch).
    int tryStatement(int i)
    {
        const int begin = addJump(BatchStep::TryBegin);
        int k = i + 2;
        if (blockEnd(k, "TRY"))
            failNear(t[size_t(k)], QStringLiteral("bloque TRY vacío"));
        while (k < n && !blockEnd(k, "TRY"))
            k = statement(k);
        if (k >= n)
            failNear(t.back(), QStringLiteral("BEGIN TRY sin END TRY"));
        const int tryEnd = addJump(BatchStep::TryEnd);
        batch.steps[size_t(begin)].end = tryEnd;
        k += 2;
        if (k + 1 >= n || !isWord(t[size_t(k)], "BEGIN") || !isWord(t[size_t(k) + 1], "CATCH"))
            failNear(k < n ? t[size_t(k)] : t.back(), QStringLiteral("END TRY sin BEGIN CATCH"));
        k += 2;
        ++catches;
        while (k < n && !blockEnd(k, "CATCH"))
            k = statement(k);
        --catches;
        if (k >= n)
            failNear(t.back(), QStringLiteral("BEGIN CATCH sin END CATCH"));
        addJump(BatchStep::CatchEnd);
        batch.steps[size_t(tryEnd)].target = int(batch.steps.size());
        return past(k + 2);
    }

    int whileStatement(int i)
    {
        const int c = conditionEnd(t, i + 1);
        if (c >= n)
            failNear(t.back(), QStringLiteral("WHILE sin instrucción"));
        const int top = int(batch.steps.size());
        condition(i + 1, c, t[size_t(i)]);
        loops.push_back(Loop{top, {}});
        const int k = statement(c);
        addJump(BatchStep::Jump, top);
        const int end = int(batch.steps.size());
        batch.steps[size_t(top)].target = end;
        for (int b : loops.back().breaks)
            batch.steps[size_t(b)].target = end;
        loops.pop_back();
        return k;
    }

    // DECLARE @a type [= value], …: a variable holds NULL until assigned; only the value,
    // where given, is a step (a DECLARE in a loop does not clear the variable).
    int declare(int i)
    {
        const int e = statementEnd(t, i);
        Stmt s = statementOf(slice(i, e));
        const int m = int(s.t.size());
        if (m < 3)
            failNear(s.t.back(), QStringLiteral("DECLARE"));
        for (const auto &[x, y] : splitArgs(s, 1, m)) {
            const Token &v = s.t[size_t(x)];
            if (!isVariableTok(v))
                failNear(v, QStringLiteral("DECLARE"));
            int k = x + 1;
            if (k < y && isWord(s.t[size_t(k)], "AS"))
                ++k;
            if (k >= y)
                failNear(v, QStringLiteral("DECLARE sin tipo"));
            if (isWord(s.t[size_t(k)], "TABLE") || isWord(s.t[size_t(k)], "CURSOR"))
                failNear(s.t[size_t(k)],
                         QStringLiteral("DECLARE … %1").arg(upper(s.t[size_t(k)])));
            int eq = k;
            while (eq < y
                   && !(s.t[size_t(eq)].kind == TokKind::Op && s.t[size_t(eq)].text == u"="))
                ++eq;
            SqlType type = parseType(s, k, eq);
            const QString key = v.text.toUpper();
            if (scope.index.contains(key))
                refuse(134,
                       QStringLiteral("The variable name '%1' has already been declared. "
                                      "Variable names must be unique within a query batch "
                                      "or stored procedure.")
                           .arg(v.text));
            BatchVariable var;
            var.name = v.text;
            var.typeText = declaredTypeText(type);
            detail::Column c;
            c.declType = var.typeText;
            detail::describeDeclared(c);
            var.type = ColumnType(c.type, c.precision, c.scale);
            scope.index.insert(key, int(scope.declared.size()));
            scope.declared.push_back(var);
            scope.types.push_back(type);
            special = true;
            if (eq < y)
                assign(int(scope.declared.size()) - 1, s.t[size_t(eq)],
                       std::vector<Token>(s.t.begin() + eq + 1, s.t.begin() + y));
        }
        return past(e);
    }

    int setVariable(int i)
    {
        const int e = statementEnd(t, i);
        const Token &v = t[size_t(i) + 1];
        if (!isVariableTok(v))
            failNear(v, QStringLiteral("SET %1").arg(v.text));
        const int k = variableIndex(v);
        if (i + 2 >= e || !isAssignOp(t[size_t(i) + 2]))
            failNear(i + 2 < n ? t[size_t(i) + 2] : v, QStringLiteral("SET %1").arg(v.text));
        assign(k, t[size_t(i) + 2], slice(i + 3, e));
        return past(e);
    }

    // WITH … SELECT: the SELECT after the common table expressions may assign variables, the
    // expressions staying before it.
    int withSelect(int i)
    {
        const int e = statementEnd(t, i);
        for (int k = i + 1, depth = 0; k < e; ++k) {
            const Token &x = t[size_t(k)];
            if (x.kind == TokKind::LParen || x.kind == TokKind::RParen)
                depth += x.kind == TokKind::LParen ? 1 : -1;
            else if (depth == 0 && isWord(x, "SELECT"))
                return select(k, i);
            else if (depth == 0
                     && (isWord(x, "INSERT") || isWord(x, "UPDATE") || isWord(x, "DELETE")
                         || isWord(x, "MERGE")))
                break;
        }
        return plain(i, e);
    }

    // What a look at a SELECT's tokens i..e tells: it assigns variables at its own level, or
    // makes a table (SELECT … INTO); an assignment beside a subquery's list or a UNION's
    // other SELECT is refused.
    void scanSelect(int i, int e, bool &assigns, bool &makes) const
    {
        for (int k = i + 1, depth = 0; k < e && !makes; ++k) {
            const Token &x = t[size_t(k)];
            if (x.kind == TokKind::LParen || x.kind == TokKind::RParen) {
                depth += x.kind == TokKind::LParen ? 1 : -1;
                continue;
            }
            if (isVariableTok(x) && k + 1 < e && isAssignOp(t[size_t(k) + 1])) {
                assigns = assigns || depth == 0;
                if (depth > 0 && isWord(t[size_t(k) - 1], "SELECT"))
                    refuseAssignmentMix();
            }
            if (assigns && depth == 0
                && (isWord(x, "UNION") || isWord(x, "EXCEPT") || isWord(x, "INTERSECT")))
                refuseAssignmentMix();
            makes = depth == 0 && isWord(x, "INTO");
        }
    }

    // Where the list of the SELECT s starts, past DISTINCT or ALL and TOP n [PERCENT]
    // [WITH TIES].
    static int selectListStart(const Stmt &s)
    {
        const int m = int(s.t.size());
        int head = 1;
        if (head < m
            && (isWord(s.t[size_t(head)], "DISTINCT") || isWord(s.t[size_t(head)], "ALL")))
            ++head;
        if (head >= m || !isWord(s.t[size_t(head)], "TOP"))
            return head;
        ++head;
        if (head < m && s.t[size_t(head)].kind == TokKind::LParen)
            head = s.match[size_t(head)];
        ++head;
        if (head < m && isWord(s.t[size_t(head)], "PERCENT"))
            ++head;
        if (head + 1 < m && isWord(s.t[size_t(head)], "WITH")
            && isWord(s.t[size_t(head) + 1], "TIES"))
            head += 2;
        return head;
    }

    // Where the list that starts at `head` ends: at the first clause word outside
    // parentheses; `into` is where INTO stands, if it ends the list.
    static int selectListEnd(const Stmt &s, int head, int &into)
    {
        static const char *const clauses[] = {"FROM",   "WHERE", "GROUP",  "HAVING",
                                              "ORDER",  "UNION", "EXCEPT", "INTERSECT",
                                              "OPTION", "FOR",   "INTO"};
        const int m = int(s.t.size());
        for (int k = head; k < m; ++k) {
            const Token &x = s.t[size_t(k)];
            if (x.kind == TokKind::LParen) {
                k = s.match[size_t(k)];
                continue;
            }
            const auto clause = [&](const char *c) { return isWord(x, c); };
            if (!std::any_of(std::begin(clauses), std::end(clauses), clause))
                continue;
            into = isWord(x, "INTO") ? k : -1;
            return k;
        }
        return m;
    }

    // SELECT …: one that assigns variables (SELECT @v = …), one that makes a table (SELECT …
    // INTO t FROM …), or a plain one; `with` is where its WITH starts, if it has one.
    int select(int i, int with = -1)
    {
        const int e = statementEnd(t, i);
        // Most SELECTs neither assign nor make a table: a look at the tokens tells.
        bool assigns = false, makes = false;
        scanSelect(i, e, assigns, makes);
        if (with >= 0 && !assigns)
            return plain(with, e);
        if (with >= 0)
            withPrefix = slice(with, i);
        if (!assigns && !makes)
            return plain(i, e);
        Stmt s = statementOf(slice(i, e));
        const int m = int(s.t.size());
        const int head = selectListStart(s);
        int into = -1;
        const int listEnd = selectListEnd(s, head, into);
        if (head < m && isVariableTok(s.t[size_t(head)]) && head + 1 < m
            && isAssignOp(s.t[size_t(head) + 1]))
            return past(selectAssign(s, head, listEnd, e));
        if (!withPrefix.empty())
            failNear(t[size_t(i)], QStringLiteral("WITH … SELECT … INTO"));
        if (into >= 0)
            return past(selectInto(s, head, into, e));
        return plain(i, e);
    }

    // SELECT @a = x, @b = y FROM …: the query with each value converted to its variable's
    // type; every row assigns, so the last row's values stay (none: the variables keep
    // theirs).
    [[noreturn]] static void refuseAssignmentMix()
    {
        refuse(141,
               QStringLiteral("A SELECT statement that assigns a value to a variable must "
                              "not be combined with data-retrieval operations."));
    }

    int selectAssign(Stmt &s, int head, int listEnd, int e)
    {
        const bool withed = !withPrefix.empty();
        std::vector<Token> tokens = std::exchange(withPrefix, {});
        tokens.insert(tokens.end(), s.t.begin(), s.t.begin() + head);
        const size_t listStart = tokens.size();
        std::vector<int> targets;
        for (const auto &[x, y] : splitArgs(s, head, listEnd)) {
            if (!isVariableTok(s.t[size_t(x)]) || x + 1 >= y || !isAssignOp(s.t[size_t(x) + 1]))
                refuseAssignmentMix();
            const int v = variableIndex(s.t[size_t(x)]);
            targets.push_back(v);
            if (tokens.size() > listStart)
                tokens.push_back(makeToken(TokKind::Comma, QStringLiteral(",")));
            const std::vector<Token> value = converted(
                v, s.t[size_t(x) + 1], std::vector<Token>(s.t.begin() + x + 2, s.t.begin() + y));
            tokens.insert(tokens.end(), value.begin(), value.end());
        }
        // A value that reads a variable the same statement assigns (SELECT @s = @s + x)
        // sees the value the row before gave it: the rows are taken one at a time.
        const auto eachRow = [&] {
            if (withed)
                failNear(s.t.front(), QStringLiteral("WITH … SELECT @v = @v …"));
            return selectAssignEach(s, head, listEnd, e, targets);
        };
        for (const auto &[x, y] : splitArgs(s, head, listEnd)) {
            if (s.t[size_t(x) + 1].text != u"=") // SELECT @t += x
                return eachRow();
            for (int k = x + 2; k < y; ++k)
                if (isVariableTok(s.t[size_t(k)]))
                    for (int v : targets)
                        if (s.t[size_t(k)].text.compare(scope.declared[size_t(v)].name,
                                                        Qt::CaseInsensitive)
                            == 0)
                            return eachRow();
        }
        tokens.insert(tokens.end(), s.t.begin() + listEnd, s.t.end());
        BatchStep step;
        step.kind = BatchStep::Assign;
        step.variables = targets;
        translateInto(step, std::move(tokens));
        special = true;
        addStep(std::move(step));
        return e;
    }

    // The columns a SELECT @s = @s + x taken row by row reads, each into a hidden variable.
    struct RowColumns {
        std::vector<Token> query; // SELECT …: the columns read
        std::vector<int> variables;
        QHash<QString, int> seen; // a column's text -> its hidden variable
    };

    // What a row-by-row value cannot hold: a subquery, an aggregate.
    static void refuseInRowValue(const Stmt &s, int k, int y)
    {
        const Token &tok = s.t[size_t(k)];
        if (tok.kind == TokKind::LParen && k + 1 < y && isWord(s.t[size_t(k) + 1], "SELECT"))
            failNear(s.t[size_t(k) + 1], QStringLiteral("subconsulta en SELECT @v = @v …"));
        const bool call = k + 1 < y && s.t[size_t(k) + 1].kind == TokKind::LParen;
        if (call && isAggregateName(upper(tok)))
            failNear(tok, QStringLiteral("agregado en SELECT @v = @v …"));
    }

    // The token at k of the value x..y (x the variable, x + 1 its =) reads no column: a call,
    // a type after AS or CONVERT(, a date part of DATEADD(, a variable, a name's later part.
    static bool readsNoColumn(const Stmt &s, int k, int x, int y)
    {
        const Token &tok = s.t[size_t(k)];
        const bool call = k + 1 < y && s.t[size_t(k) + 1].kind == TokKind::LParen;
        const Token *before = k > x + 2 ? &s.t[size_t(k) - 1] : nullptr;
        const Token *call2 = k > x + 3 ? &s.t[size_t(k) - 2] : nullptr;
        const bool word = (before && isWord(*before, "AS"))
            || (before && before->kind == TokKind::LParen && call2
                && (isWord(*call2, "CONVERT") || isWord(*call2, "TRY_CONVERT")
                    || isWord(*call2, "DATEADD") || isWord(*call2, "DATEDIFF")
                    || isWord(*call2, "DATEPART") || isWord(*call2, "DATENAME")));
        return call || word || !isNameTok(tok) || tok.text.startsWith(u'@')
            || (before && before->kind == TokKind::Dot);
    }

    // The hidden variable of the column c at k (with its table's name or alias if
    // written), made and added to the columns read the first time the column is read.
    int rowVariable(const Stmt &s, int head, int k, const ChainInfo &c, RowColumns &row)
    {
        const QString key = c.text.toUpper();
        int v = row.seen.value(key, -1);
        if (v >= 0)
            return v;
        QString qual;
        if (c.end - k >= 3)
            qual = nameValue(s.t[size_t(c.end) - 3]);
        BatchVariable hidden;
        hidden.name = QStringLiteral("@__col%1").arg(scope.declared.size());
        hidden.type = columnType(s, qual, c.name);
        v = int(scope.declared.size());
        scope.declared.push_back(hidden);
        scope.types.push_back(SqlType());
        row.seen.insert(key, v);
        row.variables.push_back(v);
        if (row.query.size() > size_t(head))
            row.query.push_back(makeToken(TokKind::Comma, QStringLiteral(",")));
        row.query.insert(row.query.end(), s.t.begin() + k, s.t.begin() + c.end);
        return v;
    }

    // The value of @v = value at x..y with each column it reads its hidden variable.
    std::vector<Token> rowValue(Stmt &s, int head, int x, int y, RowColumns &row)
    {
        std::vector<Token> value;
        for (int k = x + 2; k < y; ++k) {
            refuseInRowValue(s, k, y);
            if (readsNoColumn(s, k, x, y)) {
                value.push_back(s.t[size_t(k)]);
                continue;
            }
            const ChainInfo c = readChain(s, k, y);
            const int v = rowVariable(s, head, k, c, row);
            value.push_back(makeToken(TokKind::Word, scope.declared[size_t(v)].name));
            k = c.end - 1;
        }
        return value;
    }

    // SELECT @s = @s + x FROM … row by row: the query reads the columns the values name,
    // each row is put in hidden variables, and the values are worked out from them.
    int selectAssignEach(Stmt &s, int head, int listEnd, int e, const std::vector<int> &targets)
    {
        RowColumns row;
        row.query.assign(s.t.begin(), s.t.begin() + head);
        std::vector<Token> each = lexed(QStringLiteral("SELECT"));
        bool firstValue = true;
        for (const auto &[x, y] : splitArgs(s, head, listEnd)) {
            std::vector<Token> value = rowValue(s, head, x, y, row);
            if (!firstValue)
                each.push_back(makeToken(TokKind::Comma, QStringLiteral(",")));
            firstValue = false;
            const std::vector<Token> converted_ =
                converted(variableIndex(s.t[size_t(x)]), s.t[size_t(x) + 1], std::move(value));
            each.insert(each.end(), converted_.begin(), converted_.end());
        }
        if (row.query.size() == size_t(head))
            row.query.push_back(makeToken(TokKind::Number, QStringLiteral("1")));
        row.query.insert(row.query.end(), s.t.begin() + listEnd, s.t.end());
        // The hidden variables are read by the values' statement only.
        for (const auto &[key, v] : row.seen.asKeyValueRange())
            scope.index.insert(scope.declared[size_t(v)].name.toUpper(), v);
        BatchStep step;
        step.kind = BatchStep::AssignEach;
        step.variables = targets;
        step.rowVariables = row.variables;
        Translation rows, values;
        translateStatement(std::move(row.query), common, rows);
        translateStatement(std::move(each), common, values);
        for (int v : row.variables)
            scope.index.remove(scope.declared[size_t(v)].name.toUpper());
        step.statements << rows.statements.value(0) << values.statements.value(0);
        special = true;
        addStep(std::move(step));
        return e;
    }

    // SELECT … INTO t FROM …: the engine makes the table from the query's columns, then
    // fills it. Every column needs a name, as SQL Server asks.
    int selectInto(Stmt &s, int head, int into, int e)
    {
        const int m = int(s.t.size());
        const ChainInfo target = readChain(s, into + 1, m);
        if (target.end < 0)
            failNear(s.t[size_t(std::min(into + 1, m - 1))], QStringLiteral("SELECT … INTO"));
        for (const auto &[x, y] : splitArgs(s, head, into)) {
            const Token &last = s.t[size_t(y) - 1];
            const bool star = last.kind == TokKind::Op && last.text == u"*";
            const bool nameLast = isNameTok(last);
            const Token *before = y - x >= 2 ? &s.t[size_t(y) - 2] : nullptr;
            const bool named = star || (nameLast && (!before || before->kind != TokKind::Op))
                || (y - x >= 3 && isNameTok(s.t[size_t(x)])
                    && s.t[size_t(x) + 1].kind == TokKind::Op && s.t[size_t(x) + 1].text == u"=");
            if (!named)
                refuse(1038,
                       QStringLiteral("An object or column name is missing or empty. For "
                                      "SELECT INTO statements, verify each column has a "
                                      "name. For other statements, look for empty alias "
                                      "names. Aliases defined as \"\" or [] are not "
                                      "allowed. Change the alias to a valid name."));
        }
        std::vector<Token> tokens(s.t.begin(), s.t.begin() + into);
        tokens.insert(tokens.end(), s.t.begin() + target.end, s.t.end());
        BatchStep step;
        step.kind = BatchStep::SelectInto;
        step.table = target.text;
        step.temporary = target.name.startsWith(u'#');
        translateInto(step, std::move(tokens));
        special = true;
        addStep(std::move(step));
        return e;
    }

    std::vector<Token> t;
    const int n;
    Scope common;
    VariableScope scope;
    std::vector<Loop> loops;
    int catches = 0; // CATCH blocks the statement being read is in
};

// Where the tokens at p read the grouped expression g: its length, else 0. A column
// matches the same column with or without its table's name.
int sameExpression(const std::vector<Token> &t, int p, int end, const std::vector<Token> &g)
{
    const auto same = [](const Token &a, const Token &b) {
        return a.kind == b.kind
            && (a.kind == TokKind::Name || a.kind == TokKind::Word
                    ? nameValue(a).compare(nameValue(b), Qt::CaseInsensitive) == 0
                    : a.text == b.text);
    };
    if (p > 0 && t[size_t(p) - 1].kind == TokKind::Dot)
        return 0;
    // A column: name or qualifier.name on either side.
    const auto chain = [](const std::vector<Token> &x, int at, int stop) {
        int k = at;
        if (k >= stop || !isNameTok(x[size_t(k)]))
            return 0;
        while (k + 2 < stop && x[size_t(k) + 1].kind == TokKind::Dot
               && isNameTok(x[size_t(k) + 2]))
            k += 2;
        return k + 1 - at;
    };
    const int gChain = chain(g, 0, int(g.size()));
    if (gChain == int(g.size())) {
        const int here = chain(t, p, end);
        if (here == 0 || (p + here < end && t[size_t(p + here)].kind == TokKind::LParen))
            return 0;
        if (!same(t[size_t(p + here) - 1], g.back()))
            return 0;
        if (here > 1 && gChain > 1 && !same(t[size_t(p + here) - 3], g[g.size() - 3]))
            return 0;
        return here;
    }
    if (p + int(g.size()) > end)
        return 0;
    for (size_t k = 0; k < g.size(); ++k)
        if (!same(t[size_t(p) + k], g[k]))
            return 0;
    return int(g.size());
}

void appendTokens(std::vector<Token> &out, const std::vector<Token> &tokens)
{
    out.insert(out.end(), tokens.begin(), tokens.end());
}

// GROUP BY … ROLLUP rewritten for SQLite (see rewriteRollup).
class RollupRewrite {
public:
    explicit RollupRewrite(Stmt &s) : s(s), n(int(s.t.size())) {}

    // Reads GROUP BY's list: false when nothing of it rolls up.
    bool read()
    {
        group = findWordAtDepth0(s, 0, n, "GROUP");
        if (group < 0 || group + 2 > n || !isWord(s.t[size_t(group) + 1], "BY"))
            return false;
        end = groupEnd();
        const bool withRollup = end - 2 > group + 2 && isWord(s.t[size_t(end) - 2], "WITH")
            && isWord(s.t[size_t(end) - 1], "ROLLUP");
        readGroupList(withRollup ? end - 2 : end, withRollup);
        return !rolled.empty();
    }

    // The statement's tokens, its rows grouped once per level.
    std::vector<Token> rewrite()
    {
        findSource();
        std::vector<Token> out;
        rewritten(0, from, out);
        out.insert(out.end(), s.t.begin() + from, s.t.begin() + (where < 0 ? group : where));
        appendLevels(out);
        if (where >= 0)
            out.insert(out.end(), s.t.begin() + where, s.t.begin() + group);
        appendGroupBy(out);
        const int order = findWordAtDepth0(s, end, n, "ORDER");
        if (end < n)
            rewritten(end, n, out);
        if (order < 0)
            appendRollupOrder(out);
        return out;
    }

private:
    // Where GROUP BY's list ends: at the clause after it, or the statement's end.
    int groupEnd() const
    {
        int at = n;
        for (const char *w : {"HAVING", "ORDER", "OPTION", "UNION", "EXCEPT", "INTERSECT"}) {
            const int k = findWordAtDepth0(s, group + 2, n, w);
            if (k >= 0)
                at = std::min(at, k);
        }
        return at;
    }

    // The expressions grouped plainly and those rolled up (ROLLUP (…), or all of them WITH
    // ROLLUP).
    void readGroupList(int listEnd, bool withRollup)
    {
        for (const auto &[x, y] : splitArgs(s, group + 2, listEnd)) {
            const Token &first = s.t[size_t(x)];
            if (isWord(first, "CUBE") || isWord(first, "GROUPING"))
                failNear(first, QStringLiteral("GROUP BY %1").arg(upper(first)));
            if (isWord(first, "ROLLUP") && x + 1 < y && s.t[size_t(x) + 1].kind == TokKind::LParen
                && s.match[size_t(x) + 1] == y - 1) {
                for (const auto &[a, b] : splitArgs(s, x + 2, y - 1))
                    rolled.emplace_back(s.t.begin() + a, s.t.begin() + b);
                continue;
            }
            (withRollup ? rolled : plain).emplace_back(s.t.begin() + x, s.t.begin() + y);
        }
    }

    // The clauses a roll-up is rewritten around: HAVING or ORDER BY after GROUP BY, a FROM,
    // a WHERE if any.
    void findSource()
    {
        if (end < n && !isWord(s.t[size_t(end)], "HAVING") && !isWord(s.t[size_t(end)], "ORDER"))
            failNear(s.t[size_t(end)],
                     QStringLiteral("ROLLUP con %1").arg(upper(s.t[size_t(end)])));
        from = findWordAtDepth0(s, 0, group, "FROM");
        if (from < 0)
            failNear(s.t[size_t(group)], QStringLiteral("ROLLUP sin FROM"));
        where = findWordAtDepth0(s, from, group, "WHERE");
    }

    // The rolled-up expression r as a level keeps it: NULL on the levels that roll it up.
    std::vector<Token> kept(size_t r) const
    {
        std::vector<Token> out =
            lexed(QStringLiteral("(CASE WHEN %1 >= %2 THEN (").arg(kLevel).arg(r + 1));
        out.insert(out.end(), rolled[r].begin(), rolled[r].end());
        appendTokens(out, lexed(QStringLiteral(") END)")));
        return out;
    }

    // A part of the statement with the rolled-up expressions outside aggregates kept per
    // level, and GROUPING(x) as the level's 0 or 1.
    void rewritten(int b, int e, std::vector<Token> &out) const
    {
        for (int k = b; k < e; ++k)
            k = rewrittenAt(k, e, out);
    }

    // The token at k rewritten into out, with what it starts; the last token it took.
    int rewrittenAt(int k, int e, std::vector<Token> &out) const
    {
        const Token &x = s.t[size_t(k)];
        const bool call = k + 1 < e && s.t[size_t(k) + 1].kind == TokKind::LParen;
        if (call && x.kind == TokKind::Word && isAggregateName(upper(x))) {
            const int m = s.match[size_t(k) + 1];
            out.insert(out.end(), s.t.begin() + k, s.t.begin() + m + 1);
            return m;
        }
        if (call && isWord(x, "GROUPING")) {
            const int m = s.match[size_t(k) + 1];
            appendTokens(out, lexed(groupingValue(k + 2, m)));
            return m;
        }
        const bool alias = k > 0 && isWord(s.t[size_t(k) - 1], "AS");
        for (size_t r = 0; r < rolled.size() && !alias; ++r) {
            if (const int matched = sameExpression(s.t, k, e, rolled[r])) {
                appendTokens(out, kept(r));
                return k + matched - 1;
            }
        }
        out.push_back(x);
        return k;
    }

    // GROUPING's argument b..m as the level's 0 or 1 (0 for a plainly grouped expression).
    QString groupingValue(int b, int m) const
    {
        for (size_t r = 0; r < rolled.size(); ++r)
            if (sameExpression(s.t, b, m, rolled[r]) == m - b)
                return QStringLiteral("(CASE WHEN %1 >= %2 THEN 0 ELSE 1 END)")
                    .arg(kLevel)
                    .arg(r + 1);
        for (const auto &p : plain)
            if (sameExpression(s.t, b, m, p) == m - b)
                return QStringLiteral("0");
        refuse(8161,
               QStringLiteral("Argument 1 of the GROUPING function does not match any of the "
                              "expressions in the GROUP BY clause."));
    }

    // The levels 0 … n of the roll-up, joined to every row.
    void appendLevels(std::vector<Token> &out) const
    {
        QStringList levels;
        for (size_t r = 0; r <= rolled.size(); ++r)
            levels << QStringLiteral("SELECT %1 AS __planor_nivel").arg(r);
        appendTokens(out,
                     lexed(QStringLiteral(" CROSS JOIN (%1) AS __planor_rollup")
                               .arg(levels.join(QStringLiteral(" UNION ALL ")))));
    }

    // GROUP BY the level, the plain expressions and the rolled-up ones as each level keeps
    // them.
    void appendGroupBy(std::vector<Token> &out) const
    {
        const auto comma = [&] { out.push_back(makeToken(TokKind::Comma, QStringLiteral(","))); };
        appendTokens(out, lexed(QStringLiteral("GROUP BY ") + kLevel));
        for (const auto &p : plain) {
            comma();
            appendTokens(out, p);
        }
        for (size_t r = 0; r < rolled.size(); ++r) {
            comma();
            appendTokens(out, kept(r));
        }
    }

    // Without an ORDER BY the rows come as SQL Server gives them: each group's total after
    // its rows, the grand total last.
    void appendRollupOrder(std::vector<Token> &out) const
    {
        appendTokens(out, lexed(QStringLiteral("ORDER BY")));
        bool first = true;
        for (const auto &p : plain) {
            if (!first)
                out.push_back(makeToken(TokKind::Comma, QStringLiteral(",")));
            appendTokens(out, p);
            first = false;
        }
        for (size_t r = 0; r < rolled.size(); ++r) {
            appendTokens(out,
                         lexed(QStringLiteral("%1 (CASE WHEN %2 >= %3 THEN 0 ELSE 1 END),")
                                   .arg(first ? QString() : QStringLiteral(","), kLevel)
                                   .arg(r + 1)));
            appendTokens(out, kept(r));
            first = false;
        }
    }

    static constexpr QLatin1String kLevel{"__planor_rollup.__planor_nivel"};

    Stmt &s;
    const int n;
    int group = -1;
    int end = -1;
    int from = -1;
    int where = -1;
    std::vector<std::vector<Token>> plain, rolled;
};

} // namespace

// GROUP BY … ROLLUP (a, b) (or GROUP BY a, b WITH ROLLUP), which SQLite lacks: the rows are
// grouped once per level of the roll-up, joined to the levels 0 … n, each level keeping the
// first columns of the roll-up and NULL for the rest; GROUPING(x) tells which. Without an
// ORDER BY the rows come as SQL Server gives them: each group's total after its rows, the
// grand total last.
void rewriteRollup(Stmt &s)
{
    RollupRewrite rollup(s);
    if (!rollup.read())
        return;
    s.t = rollup.rewrite();
    s.tables.clear();
    s.aliases.clear();
    computeMatches(s);
    collectTables(s);
}

QStringList tableColumnsOf(const Stmt &s, const QString &table)
{
    if (!s.scope || !s.scope->tableColumns || !*s.scope->tableColumns)
        return {};
    return (*s.scope->tableColumns)(table);
}

QString identityOf(const Stmt &s, const QString &table)
{
    if (!s.scope || !s.scope->identityColumn || !*s.scope->identityColumn)
        return {};
    return (*s.scope->identityColumn)(table);
}

QList<QStringList> uniqueKeysOf(const Stmt &s, const QString &table)
{
    if (!s.scope || !s.scope->uniqueKeys || !*s.scope->uniqueKeys)
        return {};
    return (*s.scope->uniqueKeys)(table);
}

Item variableItem(Stmt &s, const Token &t)
{
    const QString up = t.text.toUpper();
    Item it;
    it.type = Ty::Number;
    // The session's values, bound by the engine when the statement runs.
    if (up == u"@@ROWCOUNT" || up == u"@@TRANCOUNT") {
        it.text =
            up == u"@@ROWCOUNT" ? QStringLiteral("@__rowcount") : QStringLiteral("@__trancount");
        it.num = {tsql::kNumInt, 10};
        return it;
    }
    if (up == u"@@IDENTITY") {
        it.text = QStringLiteral("@__identity");
        it.num = {0, 38};
        return it;
    }
    if (up == u"@@ERROR" || up == u"@@DATEFIRST") {
        // The last statement's error (a failure ends the batch but in TRY, whose CATCH sees
        // it) and the session's first day of the week, bound by the engine.
        it.text = up == u"@@ERROR" ? QStringLiteral("@__error") : QStringLiteral("@__datefirst");
        it.num = {tsql::kNumInt, 10};
        return it;
    }
    if (up.startsWith(u"@@"))
        failNear(t, QStringLiteral("valor de sesión %1").arg(t.text.left(40)));
    const VariableScope *vars = s.scope ? s.scope->vars : nullptr;
    const int v = vars ? vars->index.value(up, -1) : -1;
    if (v < 0)
        refuse(137, QStringLiteral("Must declare the scalar variable \"%1\".").arg(t.text));
    const BatchVariable &var = vars->declared[size_t(v)];
    it.text = QStringLiteral("@__v%1").arg(v);
    it.ident = true;
    it.column = t.text;
    it.type = typeOfCode(var.type.code);
    it.num = numOfColumn(var.type);
    // A text joined to it is cut as its type says.
    if (const SqlType &type = vars->types[size_t(v)]; familyOf(type.base) == TypeFamily::Text) {
        const bool max = type.length == -2 || type.base == u"text" || type.base == u"ntext";
        it.size = {max ? -1 : type.length, type.base.startsWith(u'n'), max};
    }
    return it;
}

} // namespace ado::sqlt

namespace ado {

using namespace sqlt;

QString syntaxError(const QString &token, long *number)
{
    const bool keyword = isReservedWord(token.toUpper());
    if (number)
        *number = keyword ? 156 : 102;
    return keyword ? QStringLiteral("Incorrect syntax near the keyword '%1'.").arg(token)
                   : QStringLiteral("Incorrect syntax near '%1'.").arg(token);
}

Translation translateForSqlite(const QString &tsql)
{
    return translateForSqlite(tsql, ColumnTypeLookup());
}

Translation translateForSqlite(const QString &tsql, const ColumnTypeLookup &columnType)
{
    TranslationContext context;
    context.columnType = columnType;
    context.session = *tsql::languageOptions(tsql::defaultLanguageName());
    return translateForSqlite(tsql, context);
}

Translation translateForSqlite(const QString &tsql, const TranslationContext &context)
{
    Translation result;
    std::vector<Token> tokens;
    QString lexError;
    qsizetype errorAt = -1;
    if (!tsql::lex(tsql, tokens, lexError, &errorAt)) {
        const QString rest = tsql.mid(std::max<qsizetype>(errorAt, 0));
        if (rest.startsWith(u'\'') || rest.startsWith(QStringLiteral("N'"), Qt::CaseInsensitive)) {
            result.errorNumber = 105;
            result.error = QStringLiteral("Unclosed quotation mark after the character string "
                                          "'%1'.")
                               .arg(rest.mid(rest.indexOf(u'\'') + 1));
        } else {
            result.error = syntaxError(rest.left(1), &result.errorNumber);
        }
        result.error += QStringLiteral(" (No se puede traducir a SQLite: ") + lexError + u')';
        return result;
    }
    try {
        result.engineNames = engineNames(tokens);
        BatchParser parser(dropHintsAndSchema(tokens), context);
        parser.parse();
        result.engineNames.added = std::move(parser.engineObjects);
        if (parser.special) {
            result.batch = std::make_shared<const Batch>(std::move(parser.batch));
        } else {
            for (BatchStep &step : parser.batch.steps) {
                if (step.kind != BatchStep::Sql)
                    continue;
                for (qsizetype k = 0; k < step.statements.size(); ++k) {
                    result.statements << step.statements.at(k);
                    result.resultTypes << step.resultTypes.value(k);
                }
            }
        }
    } catch (const Untranslatable &u) {
        result.statements.clear();
        result.resultTypes.clear();
        result.batch.reset();
        if (u.number != 0) {
            result.errorNumber = u.number;
            result.error = u.text;
        } else {
            result.error =
                syntaxError(u.near.isEmpty() ? QStringLiteral(";") : u.near, &result.errorNumber)
                + QStringLiteral(" (No se puede traducir a SQLite: ") + u.text + u')';
        }
    }
    return result;
}

} // namespace ado
