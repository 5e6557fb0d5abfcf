#pragma once

// The translator's inner parts, shared by its sources (SqliteTranslator.cpp: tokens, numeric
// types and the dispatch; _Expressions: the expression pass and SELECT; _Functions: types,
// conversions and function calls; _Statements: INSERT, UPDATE, DELETE, EXEC and views;
// _DDL: CREATE, ALTER and DROP; _Batch: batches with variables and control of flow;
// _Amounts: exact amounts). Not for use outside src/ado.

#include "SqliteTranslator.h"

#include "TsqlDates.h"
#include "TsqlDecimal.h"
#include "TsqlLexer.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <exception>
#include <map>
#include <string>
#include <vector>

namespace ado::sqlt {

using tsql::Token;
using tsql::TokKind;

constexpr int kMaxNesting = 150;

// A refusal. `number` 0: a text the translation cannot take, `text` saying what, refused
// with SQL Server's syntax error near `near` (the token where the statement was left when
// empty); else the server's own error, `text` its message. what() gives `text`, so a log
// of one keeps it.
struct Untranslatable : std::exception {
    explicit Untranslatable(QString text, long number = 0, QString near = QString())
        : text(std::move(text)), number(number), near(std::move(near)),
          m_what(this->text.toStdString())
    {
    }
    const char *what() const noexcept override { return m_what.c_str(); }

    QString text;
    long number = 0;
    QString near;

private:
    std::string m_what;
};

[[noreturn]] void fail(const QString &what);
[[noreturn]] void failNear(const Token &near, const QString &what);
// The server's own refusal of a statement as written: its number and message.
[[noreturn]] void refuse(long number, const QString &message);

struct VariableScope;

// The columns of a derived table or common table expression whose type its query gives
// (integers, amounts and dates only): upper-case name -> type.
using DerivedColumns = QHash<QString, ColumnType>;

// What the statements of one text share: the schema, the session's options as the
// statements so far leave them, and the batch's variables declared so far.
struct Scope {
    const ColumnTypeLookup *schema = nullptr;
    const TableColumnsLookup *tableColumns = nullptr;
    const IdentityLookup *identityColumn = nullptr;
    const IdentityLookup *countedIdentity = nullptr;
    const UniqueKeysLookup *uniqueKeys = nullptr;
    tsql::SessionOptions session;
    const VariableScope *vars = nullptr;
    // The common table expressions of a WITH, for the statement that follows them.
    const QHash<QString, DerivedColumns> *ctes = nullptr;
    // Where a statement the translation writes over the engine's own objects records them
    // (EngineNames::added).
    QHash<QString, QStringList> *engineObjects = nullptr;
};

enum class Ty { Unknown, Text, Number, Date };

// SQL Server's type of a numeric expression: `code` as tsql::NumCode (a scale of 0 or more
// is decimal(prec, code)), kNoNum when the expression is no known number.
constexpr int kNoNum = -100;

struct NumT {
    int code = kNoNum;
    int prec = 0;
};

enum class IK { Operand, Op, Cmp, Keyword, Comma };

// What SQL Server's type of a text says of its length: the most characters it holds (-1:
// not known), whether it is an nvarchar, whether it is of a max type (which nothing cuts).
struct TextSize {
    qint64 length = -1;
    bool wide = false;
    bool max = false;
};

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
    // Its declared type where more is known than `num` says: a column's, a CAST's, or that
    // of ISNULL's, MIN's or MAX's first argument (char(n), smallint, bit …).
    ColumnType declared;
    QString number; // a number literal as written (signed), when the item is one
    // A text's size where no declared type gives it: a literal's, a join's, a function's
    // of its first argument (see textSizeOf).
    TextSize size;
};

struct LevelOpts {
    bool forceDate = false; // a lone literal is a date (DATEADD's, DATEDIFF's arguments)
    tsql::DateKind dateKind = tsql::DateKind::DateTime;
    bool tableList = false; // the level starts inside a FROM clause (DELETE … FROM)
    const QStringList *insertColumns = nullptr;
    bool allowCollate = true;
    bool assignments = false; // UPDATE's SET: "c = v" up to WHERE assigns, compares nothing
};

struct Stmt {
    std::vector<Token> t;
    std::vector<int> match; // index of the matching parenthesis
    const ColumnTypeLookup *schema = nullptr;
    Scope *scope = nullptr;
    int at = -1;                     // the token being translated, for the refusal's message
    QStringList tables;              // tables the statement names
    QHash<QString, QString> aliases; // upper-case alias -> table
    int depth = 0;
    QList<ColumnType> resultTypes; // of the statement's own SELECT list
    // Derived tables and common table expressions by upper-case name; a name given to two
    // of them keeps an empty entry, so none of its columns has a type.
    QHash<QString, DerivedColumns> derived;
    // The derived tables of FROM and JOIN translated ahead, by the index of their '('.
    QHash<int, Item> pretranslated;
    // UPDATE alias … FROM table alias: the alias a column of `ownColumns` named alone takes
    // outside subqueries (empty: none).
    QString qualifyOwn;
    QStringList ownColumns;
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

struct SqlType {
    QString base;       // lower case
    qint64 length = -1; // -1 none given, -2 max
    qint64 scale = 0;   // the second number, numeric(p, s)
    QString text;       // as declared, brackets removed
};

// The variables a batch has declared so far: upper-case name -> index into `declared`.
struct VariableScope {
    QHash<QString, int> index;
    std::vector<BatchVariable> declared;
    std::vector<SqlType> types; // per variable, as parsed
};

enum class TypeFamily { Integer, Text, Date, DateOnly, Number, Bit, Other };

struct ChainInfo {
    int end = -1; // index after the chain
    QString text; // as written (dbo dropped)
    QString name; // last part without brackets
};

// DEFAULT's value: a literal, a signed number, NULL, GETDATE(), or another expression.
struct DefaultValue {
    QString text;
    int end = -1;
    bool constant = true;
};

struct ColumnDef {
    QString name; // without brackets
    QString text; // the translated definition
    bool identity = false;
    bool identityPk = false;
    bool primaryKey = false;
    qint64 seed = 1, step = 1; // IDENTITY(seed, increment)
};

const QString &upper(const Token &t);
// One of T-SQL's aggregate functions (`name` in capitals); every place that treats an
// aggregate call apart reads the one table of them.
bool isAggregateName(const QString &name);
bool isWord(const Token &t, const char *w);
const QSet<QString> &keywords();
bool isKeyword(const Token &t);
bool isStatementStart(const QString &w);
QString quoteText(const QString &value);
Ty typeOfCode(int code);
bool nameSuggestsDate(const QString &column);
void computeMatches(Stmt &s);
ColumnType columnType(const Stmt &s, const QString &qual, const QString &column);
int columnTypeCode(const Stmt &s, const QString &qual, const QString &column);
NumT numOfColumn(const ColumnType &c);
NumT numOfLiteral(const QString &text);
NumT numOfTypeName(const QString &base, qint64 precision, qint64 scale);
std::pair<int, int> asDecimal(const NumT &n);
NumT arithmeticType(const NumT &a, const NumT &b, QChar op);
ColumnType columnTypeOf(const NumT &n);
bool isDateColumn(const Stmt &s, const QString &qual, const QString &column);
tsql::DateKind dateKindOf(const ColumnType &c);
// A date text read as the statement's session reads it.
tsql::DateText readDate(const Stmt &s, const QString &text, tsql::DateKind kind,
                        const QString &style = QString());
bool isHintWord(const QString &w);
bool onlyHints(const std::vector<Token> &t, int from, int to);
bool isNameTok(const Token &t);
QString nameValue(const Token &t);
std::vector<Token> dropHintsAndSchema(const std::vector<Token> &in);
QString render(const std::vector<Item> &items, size_t from = 0, size_t to = size_t(-1));
std::vector<Item> level(Stmt &s, int b, int e, const LevelOpts &opts);
QString selectText(Stmt &s, int b, int e, const QStringList *insertColumns = nullptr,
                   NumT *single = nullptr, DerivedColumns *typed = nullptr);
// A derived table's or common table expression's columns known to the rest of the statement
// under `name`, unless the name is a table's alias there.
void registerDerived(Stmt &s, const QString &name, const DerivedColumns &columns);
QString exprText(Stmt &s, int b, int e, const LevelOpts &opts, Ty *type = nullptr,
                 NumT *num = nullptr, ColumnType *declared = nullptr, TextSize *size = nullptr);
std::vector<std::pair<int, int>> splitArgs(const Stmt &s, int b, int e);
SqlType parseType(const Stmt &s, int b, int e);
TypeFamily familyOf(const QString &base);
bool literalDate(const Stmt &s, int b, int e, QString &stored, tsql::DateKind kind,
                 const QString &style);
Item conversion(Stmt &s, const SqlType &type, int xb, int xe, const QString &style,
                const LevelOpts &outer, TextSize *sourceSize = nullptr);
// A text's size by its declared type or what the translation knows of it; a number's or a
// date's written as text (a few characters); NULL's, none; unknown for another value.
TextSize textSizeOf(const Item &it);
// `joined`, the texts of `parts` joined, cut as SQL Server cuts a text of no max type: at
// 8,000 bytes of a varchar, 4,000 characters of an nvarchar. A part of no known size may
// be of a max type: the join is then not cut, and only the engine's limit holds it. `out`
// is the result's size.
QString cutJoined(const QString &joined, const std::vector<TextSize> &parts, TextSize &out);
QString aggregateName(const QString &fn, const NumT &arg);
QString invalidForSum(const Stmt &s, const Item &arg);
Item functionCall(Stmt &s, const QString &name, int lp, int rp, const LevelOpts &outer);
// A function call as functionCall reads it: the name as written and in capitals, its
// parentheses, its arguments' tokens, the options of the level it stands in and those its
// arguments are read under (`opts`: the level's COLLATE only).
struct Call {
    const QString &name;
    const QString &up;
    int lp;
    int rp;
    const std::vector<std::pair<int, int>> &args;
    const LevelOpts &outer;
    const LevelOpts &opts;
};
// The hooks of the function table's rows for calls written in forms of their own.
bool refusedCall(Stmt &s, const Call &c, Item &out);
bool tryConversionCall(Stmt &s, const Call &c, Item &out);
bool scopeIdentityCall(Stmt &s, const Call &c, Item &out);
bool trimFromCall(Stmt &s, const Call &c, Item &out);
bool concatCall(Stmt &s, const Call &c, Item &out);
bool powerCall(Stmt &s, const Call &c, Item &out);
bool objectIdCall(Stmt &s, const Call &c, Item &out);
bool convertCall(Stmt &s, const Call &c, Item &out);
bool castCall(Stmt &s, const Call &c, Item &out);
bool iifCall(Stmt &s, const Call &c, Item &out);
bool chooseCall(Stmt &s, const Call &c, Item &out);
bool errorInfoCall(Stmt &s, const Call &c, Item &out);
bool substringNullCall(Stmt &s, const Call &c, Item &out);
// A call's arguments as functionCall has read them: each rendered, each that is one value
// (else its text, of kind Keyword), the first's and second's types, DATEADD's … date part,
// and the name the call runs under.
struct CallArgs {
    QStringList rendered;
    std::vector<Item> items;
    Ty firstType = Ty::Unknown, secondType = Ty::Unknown;
    NumT firstNum, secondNum;
    ColumnType firstDeclared;
    tsql::DatePart part = tsql::DatePart::Unknown;
    QString outName;
};
// The hooks of the rows whose arguments are checked or converted once read.
bool substringArgs(Stmt &s, const Call &c, CallArgs &a, Item &out);
bool dataLengthArgs(Stmt &s, const Call &c, CallArgs &a, Item &out);
bool cappedTextArgs(Stmt &s, const Call &c, CallArgs &a, Item &out);
bool spaceArgs(Stmt &s, const Call &c, CallArgs &a, Item &out);
bool dateAddArgs(Stmt &s, const Call &c, CallArgs &a, Item &out);
bool aggregateArgs(Stmt &s, const Call &c, CallArgs &a, Item &out);
bool roundArgs(Stmt &s, const Call &c, CallArgs &a, Item &out);
bool isNullArgs(Stmt &s, const Call &c, CallArgs &a, Item &out);
bool coalesceArgs(Stmt &s, const Call &c, CallArgs &a, Item &out);
bool nullIfArgs(Stmt &s, const Call &c, CallArgs &a, Item &out);
bool needsCollate(const QString &value);
const Item *columnAt(const std::vector<Item> &items, long k);
bool isKw(const std::vector<Item> &items, long k, const char *w);
const Item *partnerColumn(const std::vector<Item> &items, long k);
QString insertTarget(const std::vector<Item> &items, size_t k, const LevelOpts &opts);
void fixBitLiterals(Stmt &s, std::vector<Item> &items, const LevelOpts &opts);
void fixDateLiterals(Stmt &s, std::vector<Item> &items, const LevelOpts &opts);
bool isBoundary(const Item &it);
NumT caseNum(const Stmt &s, std::vector<Item> &sub);
void coerceInList(const Stmt &s, std::vector<Item> &items, std::vector<Item> &list);
bool isNumeric(const Item &it);
NumT numOf(const Item &it);
QString codeText(const NumT &n);
Item combine(const Item &a, const QString &op, const Item &b);
bool isOp(const Item &it, const char *ops);
size_t foldRun(const std::vector<Item> &items, size_t b, size_t e, Item &out);
std::vector<Item> foldArithmetic(std::vector<Item> items);
QString roundedWrite(const Stmt &s, const QString &qual, const QString &column, const Item &value);
QString convertedWrite(const Stmt &s, const QString &qual, const QString &column,
                       const Item &value);
QString convertedTo(const Stmt &s, const ColumnType &type, const Item &value);
void roundInsertedValues(const Stmt &s, std::vector<Item> &items, const QStringList &columns);
std::vector<Item> coerceComparisons(const Stmt &s, std::vector<Item> items, bool assignments);
std::vector<std::pair<size_t, size_t>> selectColumns(const std::vector<Item> &items);
Item *selectValue(std::vector<Item> &items, const std::pair<size_t, size_t> &at);
void checkGrouping(const Stmt &s, int b, int e);
bool atMostOneRow(const Stmt &s, int b, int e);
bool scalarPlace(const std::vector<Item> &items, const LevelOpts &opts);
ChainInfo readChain(const Stmt &s, int i, int e);
void collectTables(Stmt &s);
int findWordAtDepth0(const Stmt &s, int b, int e, const char *w);
QStringList valuesForEveryColumn(const Stmt &s, int i, int e, const QStringList &tableColumns);
QString insertStatement(Stmt &s);
QString updateStatement(Stmt &s);
QString deleteStatement(Stmt &s);
QString execStatement(Stmt &s);
QString sanitizedName(const QString &name);
QString bracketed(const QString &name);
DefaultValue readDefault(Stmt &s, int i, int e, const SqlType &type, bool inAlter);
bool isColumnConstraintStart(const Token &t);
QString exactDefault(const DefaultValue &d, const NumT &column);
ColumnDef columnDefinition(Stmt &s, int b, int e, bool inAlter, bool tablePkIsThis);
QString identityTrigger(const QString &table, const QString &tableText, const ColumnDef &c);
QStringList createTable(Stmt &s);
QStringList alterTable(Stmt &s);
QString createIndex(Stmt &s, int i);
QStringList dropStatement(Stmt &s);
QString viewStatement(Stmt &s, int i);
QString sessionOption(Stmt &s);
void translateStatementInto(Stmt &s, QStringList &out);

// Amounts (SqliteTranslator_Amounts.cpp): money and decimals travel in the exact stored
// form of TsqlDecimal.h, so what meets them in a comparison, a CASE or a write is brought
// to that form first.
bool isExactNum(const NumT &n);
QString exactLiteral(const tsql::Decimal &d);
// A number literal item (sign applied): its text in the form its type travels in.
void setNumberLiteral(Item &it, const QString &number);
// The item brought to the exact form (a number literal at once, NULL as it is, anything
// else through ss_dec); `money` reads a text as money does (blank is 0).
void makeExact(Item &it, bool money = false);
// a and b compared (=, <, BETWEEN … AND, IN, CASE x WHEN): both brought to one form.
// `schemaKnown`: the translation knows the tables' columns, so a value of no known type is
// a subquery's column or an expression of such, which may hold an amount.
void coerceExactPair(Item &a, Item &b, bool schemaKnown = true);
bool knowsSchema(const Stmt &s);
// The type of a CASE, COALESCE or ISNULL whose branches are `branches`, by SQL Server's
// precedence, and the branches brought to its form.
NumT unifyBranches(const std::vector<Item *> &branches);
// -x for an operand of type `num`.
QString negated(const Item &it);
void translateStatement(std::vector<Token> tokens, Scope &scope, Translation &result);
// The embedded engine's names the incoming text holds; refuses, as SQL Server would, a
// clause or an operator only the engine has (see SqliteTranslator_EngineOnly.cpp).
EngineNames engineNames(const std::vector<Token> &tokens);
// GROUP BY ROLLUP rewritten into SQLite's terms (see SqliteTranslator_Batch.cpp).
void rewriteRollup(Stmt &s);
// A variable (@name) or session value (@@ROWCOUNT, …) read in an expression.
Item variableItem(Stmt &s, const Token &t);
// The table's columns and its identity column as the database knows them; empty when it
// does not.
QStringList tableColumnsOf(const Stmt &s, const QString &table);
QString identityOf(const Stmt &s, const QString &table);
QList<QStringList> uniqueKeysOf(const Stmt &s, const QString &table);

} // namespace ado::sqlt
