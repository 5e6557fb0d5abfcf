// The translator's types, conversions (CAST, CONVERT) and function calls.

#include "Ado.h"
#include "SqliteFunctions.h"
#include "SqliteTranslatorInternal.h"

namespace ado::sqlt {

namespace {

// Types named in two words: double precision, char varying, national char(acter), …
bool takesSecondWord(const QString &base)
{
    return base == u"double" || base == u"national" || base == u"char" || base == u"character";
}

// A length or precision: a whole number of at most ten digits.
bool isSizeNumber(const Token &a)
{
    return a.kind == TokKind::Number && !a.text.contains(u'.') && !a.text.contains(u'e')
        && !a.text.contains(u'E') && a.text.size() <= 10;
}

// The (n), (max) or (p, s) of a type, its parentheses at i and m: the length and scale, and
// the text as SQLite takes it.
void readTypeSizes(const Stmt &s, int i, int m, SqlType &ty)
{
    QStringList parts;
    for (int k = i + 1; k < m; ++k) {
        const Token &a = s.t[size_t(k)];
        if (isSizeNumber(a))
            parts << a.text;
        else if (isWord(a, "max"))
            parts << QStringLiteral("max");
        else if (a.kind != TokKind::Comma)
            fail(QStringLiteral("tipo de dato %1").arg(ty.text));
    }
    if (parts.isEmpty() || parts.size() > 2)
        fail(QStringLiteral("tipo de dato %1").arg(ty.text));
    ty.length = parts.front() == u"max" ? -2 : parts.front().toLongLong();
    if (parts.size() == 2)
        ty.scale = parts.back().toLongLong();
    if (ty.length == -2) {
        // SQLite wants a number there; ADO reports (max) with these sizes.
        const bool wide = ty.base.startsWith(u'n');
        parts.front() = wide ? QStringLiteral("1073741823") : QStringLiteral("2147483647");
    }
    ty.text += u'(' + parts.join(QStringLiteral(", ")) + u')';
}

} // namespace

SqlType parseType(const Stmt &s, int b, int e)
{
    SqlType ty;
    if (b >= e || (s.t[size_t(b)].kind != TokKind::Word && s.t[size_t(b)].kind != TokKind::Name))
        fail(QStringLiteral("tipo de dato"));
    ty.base = nameValue(s.t[size_t(b)]).toLower();
    ty.text = nameValue(s.t[size_t(b)]);
    if (ty.base == u"dec") // SQL Server's synonym
        ty.base = ty.text = QStringLiteral("decimal");
    int i = b + 1;
    if (i < e && s.t[size_t(i)].kind == TokKind::Word && takesSecondWord(ty.base)) {
        ty.base += u' ' + s.t[size_t(i)].text.toLower();
        ty.text += u' ' + s.t[size_t(i)].text;
        ++i;
    }
    if (i < e && s.t[size_t(i)].kind == TokKind::LParen) {
        const int m = s.match[size_t(i)];
        if (m >= e)
            fail(QStringLiteral("tipo de dato"));
        readTypeSizes(s, i, m, ty);
        i = m + 1;
    }
    if (i != e)
        fail(QStringLiteral("tipo de dato %1").arg(ty.text));
    return ty;
}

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
bool literalDate(const Stmt &s, int b, int e, QString &stored, tsql::DateKind kind,
                 const QString &style)
{
    if (e - b != 1 || s.t[size_t(b)].kind != TokKind::String)
        return false;
    if (s.t[size_t(b)].value.trimmed().isEmpty()) {
        stored = tsql::blankDateStored();
        return true;
    }
    const tsql::DateText d = readDate(s, s.t[size_t(b)].value, kind, style);
    if (!d.valid)
        return false; // ss_todate raises SQL Server's error when the statement runs
    stored = tsql::storedForm(d.value);
    return true;
}

namespace {

// A date type's ADO type and SQL Server's precision.
ColumnType dateColumnType(tsql::DateKind kind)
{
    switch (kind) {
    case tsql::DateKind::Date:
        return ColumnType(adDBDate, 10);
    case tsql::DateKind::SmallDateTime:
        return ColumnType(adDBTimeStamp, 16);
    case tsql::DateKind::DateTime2:
        return ColumnType(adDBTimeStamp, 27);
    default:
        return ColumnType(adDBTimeStamp, 23);
    }
}

// CONVERT to a date type: a literal read now, a datetime column as it is stored, anything
// else read by ss_todate when the statement runs.
Item dateConversion(Stmt &s, tsql::DateKind kind, int xb, int xe, const QString &style,
                    const LevelOpts &opts)
{
    Item it;
    it.type = Ty::Date;
    it.declared = dateColumnType(kind);
    QString stored;
    if (literalDate(s, xb, xe, stored, kind, style)) {
        it.text = quoteText(stored);
        return it;
    }
    Ty ty = Ty::Unknown;
    const bool lone = xe - xb == 1 && s.t[size_t(xb)].kind == TokKind::String;
    const QString x = lone ? quoteText(s.t[size_t(xb)].value) : exprText(s, xb, xe, opts, &ty);
    const bool storedDate = ty == Ty::Date && style.isEmpty();
    // A datetime column already holds the stored form: nothing to convert per row.
    if (storedDate && kind == tsql::DateKind::DateTime)
        it.text = x;
    else if (storedDate && kind == tsql::DateKind::Date)
        it.text = QStringLiteral("(substr(%1, 1, 10) || 'T00:00:00')").arg(x);
    else
        it.text = QStringLiteral("ss_todate(%1, %2, %3)")
                      .arg(x, style.isEmpty() ? QStringLiteral("NULL") : style,
                           QString::number(int(kind)));
    return it;
}

// time(n): the time of day as SQL Server writes it with n decimals (7 unless given).
Item timeConversion(const SqlType &type, const QString &x)
{
    if (type.length > 7)
        refuse(1002, QStringLiteral("Line 1: Specified scale %1 is invalid.").arg(type.length));
    Item it;
    it.text = QStringLiteral("ss_totime(%1, %2)").arg(x).arg(type.length < 0 ? 7 : type.length);
    it.type = Ty::Text;
    return it;
}

// The integer types by their size; int and integer are the 4 bytes of adInteger.
struct IntegerType {
    QStringView base;
    int bytes;
    int code;
};

const IntegerType kIntegerTypes[] = {
    {u"tinyint", 1, adUnsignedTinyInt},
    {u"smallint", 2, adSmallInt},
    {u"bigint", 8, adBigInt},
};

IntegerType integerType(const QString &base)
{
    for (const IntegerType &t : kIntegerTypes)
        if (base == t.base)
            return t;
    return {u"int", 4, adInteger};
}

void integerConversion(Item &it, const SqlType &type, const QString &x, const NumT &xNum)
{
    const IntegerType to = integerType(type.base);
    // money rounds to the whole number, a decimal is cut.
    if (xNum.code == tsql::kNumMoney)
        it.text = QStringLiteral("ss_toint(%1, %2, 1)").arg(x).arg(to.bytes);
    else
        it.text = to.bytes == 4 ? QStringLiteral("ss_toint(%1)").arg(x)
                                : QStringLiteral("ss_toint(%1, %2)").arg(x).arg(to.bytes);
    it.type = Ty::Number;
    it.declared = ColumnType(to.code);
}

void numberConversion(Item &it, const QString &x)
{
    if (it.num.code == tsql::kNumMoney)
        it.text = QStringLiteral("ss_todec(%1, %2, 4)")
                      .arg(x, it.num.prec == 10 ? QStringLiteral("-2") : QStringLiteral("-1"));
    else if (it.num.code >= 0)
        it.text = QStringLiteral("ss_todec(%1, %2, %3)")
                      .arg(x, QString::number(it.num.prec), QString::number(it.num.code));
    else
        it.text = QStringLiteral("ss_tonum(%1)").arg(x);
    it.type = Ty::Number;
}

// A value converted to text: the source's number type or date decides how it is written.
struct TextSource {
    QString x;
    NumT num;
    ColumnType declared;
};

void textConversion(Item &it, const SqlType &type, const TextSource &from, const QString &style,
                    bool allowCollate)
{
    const qint64 n = type.length == -1 ? 30 : (type.length == -2 ? -1 : type.length);
    // A date alone is written yyyy-mm-dd when no style is given (style 23's form).
    const QString styleArg = !style.isEmpty() ? style
        : from.declared.code == adDBDate      ? QStringLiteral("23")
                                              : QStringLiteral("NULL");
    const int code = from.num.code;
    if (code != kNoNum && code != tsql::kNumUnknown && code != tsql::kNumFloat)
        it.text = QStringLiteral("ss_numtext(%1, %2, %3, %4)")
                      .arg(from.x, QString::number(code), styleArg, QString::number(n));
    else
        it.text =
            QStringLiteral("ss_totext(%1, %2, %3)").arg(from.x, QString::number(n), styleArg);
    it.num = {};
    it.type = Ty::Text;
    if (n > 0 && n <= 8000) {
        const bool wide = type.base.startsWith(u'n');
        const bool fixed = type.base == u"char" || type.base == u"nchar";
        if (fixed) // char(n) is n characters, padded
            it.text = QStringLiteral("ss_charpad(%1, %2)").arg(it.text).arg(n);
        it.declared = ColumnType(
            fixed ? (wide ? adWChar : adChar) : (wide ? adVarWChar : adVarChar), 0, 0, n);
    } else if (type.length == -2) {
        // varchar(max), nvarchar(max): what a text function gives of it is not cut.
        const bool wide = type.base.startsWith(u'n');
        it.declared = wide ? ColumnType(adLongVarWChar, 0, 0, 1073741823)
                           : ColumnType(adLongVarChar, 0, 0, 2147483647);
    }
    if (allowCollate)
        it.text += QStringLiteral(" COLLATE SSCI");
}

} // namespace

TextSize textSizeOf(const Item &it)
{
    if (it.size.length >= 0 || it.size.max)
        return it.size;
    const ColumnType &d = it.declared;
    const bool wide = d.code == adWChar || d.code == adVarWChar || d.code == adLongVarWChar;
    if (d.code == adLongVarChar || d.code == adLongVarWChar || d.length > 8000)
        return {-1, wide, true};
    if ((wide || d.code == adChar || d.code == adVarChar) && d.length > 0)
        return {d.length, wide, false};
    // The longest a number or a date is written, far within any cut.
    if (isNumeric(it) || it.type == Ty::Date)
        return {64, false, false};
    if (it.kind == IK::Operand && !it.ident && it.text == u"NULL")
        return {0, false, false};
    return {};
}

QString cutJoined(const QString &joined, const std::vector<TextSize> &parts, TextSize &out)
{
    out = {0, false, false};
    for (const TextSize &p : parts) {
        out.wide = out.wide || p.wide;
        out.max = out.max || p.max;
        out.length = out.length < 0 || p.length < 0 ? -1 : out.length + p.length;
    }
    if (out.max || out.length < 0) {
        out.length = -1;
        return joined;
    }
    const qint64 cap = out.wide ? 4000 : 8000;
    if (out.length <= cap)
        return joined;
    out.length = cap;
    return QStringLiteral("ss_left(%1, %2)").arg(joined).arg(cap);
}

// CONVERT(type, x[, style]) and CAST(x AS type).
Item conversion(Stmt &s, const SqlType &type, int xb, int xe, const QString &style,
                const LevelOpts &outer, TextSize *sourceSize)
{
    const TypeFamily fam = familyOf(type.base);
    LevelOpts opts;
    opts.allowCollate = outer.allowCollate;
    if (fam == TypeFamily::Date || fam == TypeFamily::DateOnly)
        return dateConversion(s, tsql::dateKindOf(type.base), xb, xe, style, opts);
    TextSource from;
    from.x = exprText(s, xb, xe, opts, nullptr, &from.num, &from.declared, sourceSize);
    if (type.base == u"time")
        return timeConversion(type, from.x);
    Item it;
    it.num = numOfTypeName(type.base, type.length, type.scale);
    switch (fam) {
    case TypeFamily::Integer:
        integerConversion(it, type, from.x, from.num);
        break;
    case TypeFamily::Number:
        numberConversion(it, from.x);
        break;
    case TypeFamily::Bit:
        it.text = QStringLiteral("ss_tobit(%1)").arg(from.x);
        it.type = Ty::Number;
        it.declared = ColumnType(adBoolean);
        break;
    case TypeFamily::Text:
        textConversion(it, type, from, style, outer.allowCollate);
        break;
    default:
        fail(QStringLiteral("conversión a %1").arg(type.text));
    }
    return it;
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

// The SQL Server type named in 8117 when SUM or AVG is given a value of it (a text, a date, a
// bit); empty for a value they take.
QString invalidForSum(const Stmt &s, const Item &arg)
{
    if (arg.kind != IK::Operand)
        return QString();
    if (arg.ident) {
        switch (columnTypeCode(s, arg.qual, arg.column)) {
        case adBoolean:
            return QStringLiteral("bit");
        case adChar:
            return QStringLiteral("char");
        case adWChar:
            return QStringLiteral("nchar");
        case adVarChar:
            return QStringLiteral("varchar");
        case adLongVarChar:
            return QStringLiteral("text");
        case adVarWChar:
            return QStringLiteral("nvarchar");
        case adLongVarWChar:
            return QStringLiteral("ntext");
        case adDate:
        case adDBTimeStamp:
            return QStringLiteral("datetime");
        case adDBDate:
            return QStringLiteral("date");
        default:
            return QString();
        }
    }
    if (arg.type == Ty::Text)
        return QStringLiteral("varchar");
    if (arg.type == Ty::Date)
        return QStringLiteral("datetime");
    return QString();
}

namespace {

// A date literal with more than three decimals (datetime2 keeps seven): the text cut to the
// millisecond and, in `extra`, what it holds beyond it in 100 ns; false for any other.
bool splitFineFraction(const QString &text, QString &cut, int &extra)
{
    if (!text.contains(u'.'))
        return false;
    static const QRegularExpression fineTime(QStringLiteral("\\d:\\d\\d\\.(\\d{4,7})(?!\\d)"));
    const QRegularExpressionMatch m = fineTime.match(text);
    if (!m.hasMatch())
        return false;
    const QString digits = m.captured(1);
    cut = text.left(m.capturedStart(1) + 3) + text.mid(m.capturedEnd(1));
    extra = (digits.mid(3) + QStringLiteral("000")).left(4).toInt();
    return true;
}

Ty resultType(const SqlFunction *f)
{
    switch (f ? f->result : SqlResult::Unknown) {
    case SqlResult::Text:
    case SqlResult::TextOfFirst:
        return Ty::Text;
    case SqlResult::Number:
        return Ty::Number;
    case SqlResult::Date:
        return Ty::Date;
    case SqlResult::Unknown:
    case SqlResult::AsFirst: // from the arguments: see resultFromArgs
    case SqlResult::AsFirstOrSecond:
    case SqlResult::AsFirstUndeclared:
        break;
    }
    return Ty::Unknown;
}

// SQL Server's type of a function's result, from its first argument's where it follows it.
NumT resultNum(const SqlFunction *f, const NumT &first)
{
    switch (f ? f->resultNum : SqlResultNum::None) {
    case SqlResultNum::Int:
        return {tsql::kNumInt, 10};
    case SqlResultNum::BigInt:
        return {tsql::kNumBigInt, 19};
    case SqlResultNum::First:
        return first;
    case SqlResultNum::Whole:
        return first.code >= 0 ? NumT{0, first.prec} : first;
    case SqlResultNum::Sum:
        return first.code >= 0 ? NumT{first.code, 38} : first;
    case SqlResultNum::Avg:
        return first.code >= 0 ? NumT{std::max(first.code, 6), 38} : first;
    case SqlResultNum::None:
        break;
    }
    return {};
}

} // namespace

// The calls written in forms of their own, each a hook of its row in the function table;
// the row has checked the count of arguments.

bool refusedCall(Stmt &, const Call &c, Item &)
{
    // A function of SQL Server's with no form here: refused by its name rather than left to
    // fail when the statement runs.
    fail(QStringLiteral("función %1").arg(c.name));
}

bool tryConversionCall(Stmt &s, const Call &c, Item &out)
{
    // The conversion's own function in its form that gives NULL where it fails.
    out = functionCall(s, c.up.mid(4), c.lp, c.rp, c.outer);
    for (const QString &head : {QStringLiteral("ss_to"), QStringLiteral("ss_numtext("),
                                QStringLiteral("(substr(ss_todate(")}) {
        if (out.text.startsWith(head)) {
            out.text.insert(head.indexOf(QStringLiteral("ss_")) + 3, QStringLiteral("try_"));
            break;
        }
    }
    return true;
}

bool scopeIdentityCall(Stmt &, const Call &, Item &out)
{
    out.text = QStringLiteral("@__scope_identity");
    out.type = Ty::Number;
    out.num = {0, 38};
    return true;
}

bool trimFromCall(Stmt &s, const Call &c, Item &out)
{
    // TRIM(chars FROM s) takes the characters off both ends.
    const int from = findWordAtDepth0(s, c.lp + 1, c.rp, "FROM");
    if (from < 0)
        return false;
    if (from == c.lp + 1 || from + 1 >= c.rp)
        fail(QStringLiteral("TRIM … FROM"));
    out.text = QStringLiteral("trim(%1, %2)")
                   .arg(exprText(s, from + 1, c.rp, c.opts), exprText(s, c.lp + 1, from, c.opts));
    out.type = Ty::Text;
    if (c.opts.allowCollate)
        out.text += QStringLiteral(" COLLATE SSCI");
    return true;
}

bool concatCall(Stmt &s, const Call &c, Item &out)
{
    // Each value as text, NULL as empty.
    static const SqlType asText{QStringLiteral("nvarchar"), -2, 0,
                                QStringLiteral("nvarchar(1073741823)")};
    LevelOpts inner = c.opts;
    inner.allowCollate = false;
    QStringList parts;
    std::vector<TextSize> sizes;
    for (const auto &[ab, ae] : c.args) {
        TextSize size;
        const Item value = conversion(s, asText, ab, ae, QString(), inner, &size);
        parts << QStringLiteral("ifnull(%1, '')").arg(value.text);
        sizes.push_back(size);
    }
    // Cut as "+" is when no argument is of a max type.
    out.text = cutJoined(u'(' + parts.join(QStringLiteral(" || ")) + u')', sizes, out.size);
    out.type = Ty::Text;
    if (c.opts.allowCollate)
        out.text += QStringLiteral(" COLLATE SSCI");
    return true;
}

bool powerCall(Stmt &s, const Call &c, Item &out)
{
    // The result has the type of the first value.
    NumT x;
    const QString base = exprText(s, c.args[0].first, c.args[0].second, c.opts, nullptr, &x);
    const QString exponent = exprText(s, c.args[1].first, c.args[1].second, c.opts);
    out.type = Ty::Number;
    if (x.code >= 0)
        out.num = {x.code, 38};
    else if (x.code == tsql::kNumInt || x.code == tsql::kNumBigInt || x.code == tsql::kNumMoney)
        out.num = x;
    else
        out.num = {x.code == kNoNum ? int(tsql::kNumUnknown) : x.code, 53};
    out.text = QStringLiteral("ss_power(%1, %2, %3)").arg(base, exponent, codeText(out.num));
    if (out.num.code == tsql::kNumUnknown)
        out.num = {};
    return true;
}

bool objectIdCall(Stmt &s, const Call &c, Item &out)
{
    // OBJECT_ID('name'): a number while the table or view exists; tempdb..#t looks
    // among the connection's temporary tables.
    const auto [ab, ae] = c.args[0];
    if (ae - ab != 1 || s.t[size_t(ab)].kind != TokKind::String)
        fail(QStringLiteral("OBJECT_ID de una expresión"));
    QString object = s.t[size_t(ab)].value.trimmed();
    const bool temporary = object.startsWith(QStringLiteral("tempdb."), Qt::CaseInsensitive)
        || object.startsWith(u'#');
    object = object.section(u'.', -1);
    if (object.startsWith(u'[') && object.endsWith(u']'))
        object = object.mid(1, object.size() - 2);
    out.text = QStringLiteral("ss_object_id(%1, %2)")
                   .arg(quoteText(object), temporary ? QStringLiteral("1") : QStringLiteral("0"));
    out.type = Ty::Number;
    out.num = {tsql::kNumInt, 10};
    return true;
}

bool convertCall(Stmt &s, const Call &c, Item &out)
{
    const SqlType type = parseType(s, c.args[0].first, c.args[0].second);
    QString style;
    if (c.args.size() == 3) {
        const auto [sb, se] = c.args[2];
        if (se - sb != 1 || s.t[size_t(sb)].kind != TokKind::Number)
            fail(QStringLiteral("estilo de CONVERT"));
        style = s.t[size_t(sb)].text;
    }
    out = conversion(s, type, c.args[1].first, c.args[1].second, style, c.outer);
    return true;
}

bool castCall(Stmt &s, const Call &c, Item &out)
{
    int as = -1;
    for (int i = c.lp + 1; i < c.rp; ++i) {
        if (s.t[size_t(i)].kind == TokKind::LParen)
            i = s.match[size_t(i)];
        else if (isWord(s.t[size_t(i)], "AS"))
            as = i;
    }
    if (as < 0)
        fail(QStringLiteral("CAST sin AS"));
    const SqlType type = parseType(s, as + 1, c.rp);
    out = conversion(s, type, c.lp + 1, as, QString(), c.outer);
    return true;
}

namespace {

Token madeToken(TokKind kind, const char *text)
{
    Token t;
    t.kind = kind;
    t.text = QString::fromLatin1(text);
    if (kind == TokKind::Word)
        t.up = t.text.toUpper();
    t.space = true;
    return t;
}

void appendArg(std::vector<Token> &out, const Stmt &s, const std::pair<int, int> &arg)
{
    out.insert(out.end(), s.t.begin() + arg.first, s.t.begin() + arg.second);
}

// A call read as the tokens of another form of SQL Server's, among the statement's tables,
// aliases and variables.
Item rewrittenCall(Stmt &s, std::vector<Token> tokens, const LevelOpts &outer)
{
    Stmt sub;
    sub.schema = s.schema;
    sub.scope = s.scope;
    sub.t = std::move(tokens);
    sub.tables = s.tables;
    sub.aliases = s.aliases;
    sub.derived = s.derived;
    sub.depth = s.depth;
    computeMatches(sub);
    LevelOpts opts;
    opts.allowCollate = outer.allowCollate;
    std::vector<Item> items = level(sub, 0, int(sub.t.size()), opts);
    if (items.size() == 1)
        return items.front();
    Item it;
    it.text = render(items);
    return it;
}

} // namespace

bool iifCall(Stmt &s, const Call &c, Item &out)
{
    // IIF(c, a, b) is CASE WHEN c THEN a ELSE b END, its type CASE's.
    std::vector<Token> t{madeToken(TokKind::Word, "CASE"), madeToken(TokKind::Word, "WHEN")};
    appendArg(t, s, c.args[0]);
    t.push_back(madeToken(TokKind::Word, "THEN"));
    appendArg(t, s, c.args[1]);
    t.push_back(madeToken(TokKind::Word, "ELSE"));
    appendArg(t, s, c.args[2]);
    t.push_back(madeToken(TokKind::Word, "END"));
    out = rewrittenCall(s, std::move(t), c.outer);
    return true;
}

bool chooseCall(Stmt &s, const Call &c, Item &out)
{
    // CHOOSE(i, a, b, …) is CASE CAST(i AS int) WHEN 1 THEN a WHEN 2 THEN b … END: an index
    // out of range or NULL gives NULL.
    std::vector<Token> t{madeToken(TokKind::Word, "CASE"), madeToken(TokKind::Word, "CAST"),
                         madeToken(TokKind::LParen, "(")};
    appendArg(t, s, c.args[0]);
    t.push_back(madeToken(TokKind::Word, "AS"));
    t.push_back(madeToken(TokKind::Word, "int"));
    t.push_back(madeToken(TokKind::RParen, ")"));
    for (size_t k = 1; k < c.args.size(); ++k) {
        t.push_back(madeToken(TokKind::Word, "WHEN"));
        t.push_back(madeToken(TokKind::Number, QByteArray::number(qulonglong(k)).constData()));
        t.push_back(madeToken(TokKind::Word, "THEN"));
        appendArg(t, s, c.args[k]);
    }
    t.push_back(madeToken(TokKind::Word, "END"));
    out = rewrittenCall(s, std::move(t), c.outer);
    return true;
}

bool errorInfoCall(Stmt &, const Call &c, Item &out)
{
    // The error a CATCH block handles, bound by the engine; NULL outside one.
    if (c.up == u"ERROR_NUMBER") {
        out.text = QStringLiteral("@__error_number");
        out.type = Ty::Number;
        out.num = {tsql::kNumInt, 10};
    } else {
        out.text = QStringLiteral("@__error_message");
        out.type = Ty::Text;
        if (c.opts.allowCollate)
            out.text += QStringLiteral(" COLLATE SSCI");
    }
    return true;
}

// SQL Server's name of the type of a value known to be a number or a date; empty for a text
// or a value of no known type.
static QString nonTextTypeName(const Item &it)
{
    switch (it.declared.code) {
    case 2:
        return QStringLiteral("smallint");
    case adBoolean:
        return QStringLiteral("bit");
    case 16:
    case 17:
        return QStringLiteral("tinyint");
    default:
        break;
    }
    if (it.type == Ty::Date && it.declared.code != 0) // a column's or a CAST's, not a name's
        return it.declared.code == adDBDate ? QStringLiteral("date")
            : it.declared.precision == 16   ? QStringLiteral("smalldatetime")
                                            : QStringLiteral("datetime");
    switch (it.num.code) {
    case kNoNum:
    case tsql::kNumUnknown:
        return QString();
    case tsql::kNumInt:
        return QStringLiteral("int");
    case tsql::kNumBigInt:
        return QStringLiteral("bigint");
    case tsql::kNumFloat:
        return QStringLiteral("float");
    case tsql::kNumMoney:
        return QStringLiteral("money");
    default:
        return QStringLiteral("numeric");
    }
}

// The checks and conversions of a call's arguments once read, each a hook of its row in the
// function table (true: the hook has written the whole call).

bool substringNullCall(Stmt &s, const Call &c, Item &)
{
    // A NULL with no type of its own is no text to cut; as start or length it gives NULL.
    if (c.args[0].second - c.args[0].first == 1 && isWord(s.t[size_t(c.args[0].first)], "NULL"))
        refuse(8116,
               QStringLiteral("Argument data type NULL is invalid for argument 1 "
                              "of substring function."));
    return false;
}

bool substringArgs(Stmt &, const Call &, CallArgs &a, Item &)
{
    // SUBSTRING cuts texts and binaries only: a number or a date is refused whatever its value.
    const QString bad = nonTextTypeName(a.items[0]);
    if (!bad.isEmpty())
        refuse(8116,
               QStringLiteral("Argument data type %1 is invalid for argument 1 of "
                              "substring function.")
                   .arg(bad));
    return false;
}

bool dataLengthArgs(Stmt &s, const Call &c, CallArgs &a, Item &)
{
    // DATALENGTH counts nvarchar and nchar in bytes: two a character.
    const Token &lone = s.t[size_t(c.args[0].first)];
    const bool wideLiteral = c.args[0].second - c.args[0].first == 1
        && lone.kind == TokKind::String && lone.text.startsWith(u'N', Qt::CaseInsensitive);
    const int code = a.firstDeclared.code;
    if (wideLiteral || code == adWChar || code == adVarWChar || code == adLongVarWChar)
        a.rendered << QStringLiteral("2");
    return false;
}

bool cappedTextArgs(Stmt &, const Call &, CallArgs &a, Item &out)
{
    // REPLICATE, REPLACE and STUFF give at most 8,000 bytes of a varchar (a byte a character
    // in the server's code page), 4,000 characters of an nvarchar; a max type's text, only
    // the engine's limit of any value. A text whose type the translation cannot tell (a
    // parameter, a subquery, CASE) may be of a max type: it is not cut, as a join of it is not.
    const TextSize first = textSizeOf(a.items[0]);
    const bool uncut = first.max || first.length < 0;
    const qint64 cap = uncut ? 0 : first.wide ? 4000 : 8000;
    a.rendered << QString::number(cap);
    // The result's type, for a function of it: varchar(8000), nvarchar(4000) or the first
    // argument's own.
    out.declared = uncut ? a.firstDeclared
        : first.wide     ? ColumnType(adVarWChar, 0, 0, 4000)
                         : ColumnType(adVarChar, 0, 0, 8000);
    out.size = uncut ? first : TextSize{cap, first.wide, false};
    return false;
}

bool spaceArgs(Stmt &, const Call &, CallArgs &, Item &out)
{
    // SPACE gives a varchar of 8,000 blanks at most: a text joined to it is cut there.
    out.size = {8000, false, false};
    return false;
}

bool dateAddArgs(Stmt &s, const Call &c, CallArgs &a, Item &it)
{
    const ColumnType &d = a.items[2].declared;
    if (a.part == tsql::DatePart::Microsecond || a.part == tsql::DatePart::Nanosecond) {
        // The stored form keeps the millisecond; SQL Server adds no finer part but to
        // datetime2 (and time), which are refused here.
        if (d.code && typeOfCode(d.code) == Ty::Date && d.precision == 27)
            fail(QStringLiteral("DATEADD de %1 a un datetime2")
                     .arg(s.t[size_t(c.args[0].first)].text));
        refuse(9810,
               QStringLiteral("The datepart %1 is not supported by date function dateadd "
                              "for data type %2.")
                   .arg(a.part == tsql::DatePart::Microsecond ? QStringLiteral("microsecond")
                                                              : QStringLiteral("nanosecond"),
                        d.code == adDBDate      ? QStringLiteral("date")
                            : d.precision == 16 ? QStringLiteral("smalldatetime")
                                                : QStringLiteral("datetime")));
    }
    // DATEADD answers in its date's type: a smalldatetime stays one, rounded to the minute.
    if (d.code == adDBTimeStamp && d.precision == 16) {
        a.rendered << QString::number(int(tsql::DateKind::SmallDateTime));
        it.declared = d;
    }
    return false;
}

bool aggregateArgs(Stmt &s, const Call &c, CallArgs &a, Item &it)
{
    // SUM and AVG: exact aggregates of SQL Server's result type (see aggregateName); of a
    // text, a date or a bit SQL Server refuses them whatever the rows (8117).
    if (const QString bad = invalidForSum(s, a.items[0]); !bad.isEmpty()) {
        it.text = QStringLiteral("ss_raise(count(*), %1)")
                      .arg(quoteText(QStringLiteral("Operand data type %1 is invalid for "
                                                    "%2 operator.")
                                         .arg(bad, c.up.toLower())));
        return true;
    }
    a.outName = aggregateName(c.up, a.firstNum);
    return false;
}

bool roundArgs(Stmt &, const Call &, CallArgs &a, Item &it)
{
    // An amount rounded to as many decimals as its type has, or more, is itself: money
    // to 4, decimal(p, 2) to 2 (a length of NULL would give NULL, so only a number).
    static const QRegularExpression whole(QStringLiteral("^[0-9]{1,3}$"));
    QStringList &rendered = a.rendered;
    const NumT &first = a.firstNum;
    const auto number = [&](qsizetype k) {
        return k >= rendered.size() || whole.match(rendered[k]).hasMatch();
    };
    const int scale = first.code == tsql::kNumMoney ? 4 : first.code;
    if (isExactNum(first) && a.items[0].kind == IK::Operand && number(1) && number(2)
        && rendered[1].toInt() >= scale) {
        it.text = u'(' + rendered[0] + u')';
        it.type = Ty::Number;
        it.num = first;
        return true;
    }
    // The type of the value rounded, which the result keeps (and overflows).
    if (isExactNum(first) || first.code == tsql::kNumInt) {
        while (rendered.size() < 3)
            rendered << QStringLiteral("0");
        rendered << QString::number(first.prec) << codeText(first);
    }
    return false;
}

namespace {

// Whether each argument is one value, whose text then stands for it once converted.
bool singleValues(const CallArgs &a)
{
    bool single = a.items.size() >= 2;
    for (const Item &x : a.items)
        single = single && x.kind == IK::Operand;
    return single;
}

void takeTexts(CallArgs &a)
{
    for (size_t k = 0; k < a.items.size(); ++k)
        a.rendered[qsizetype(k)] = a.items[k].text;
}

} // namespace

bool isNullArgs(Stmt &s, const Call &c, CallArgs &a, Item &)
{
    // ISNULL's result has its first argument's type and length: the second is converted to
    // it (a text cut to the length, char padded, a number to the column's type).
    const ColumnType &t = a.firstDeclared;
    if (t.code
        && !(c.args[1].second - c.args[1].first == 1
             && isWord(s.t[size_t(c.args[1].first)], "NULL"))) {
        const bool text =
            t.code == adChar || t.code == adWChar || t.code == adVarChar || t.code == adVarWChar;
        QString &second = a.rendered[1];
        if (text && t.length > 0 && t.length <= 8000) {
            second = QStringLiteral("ss_totext(%1, %2, NULL)").arg(second).arg(t.length);
            if (t.code == adChar || t.code == adWChar)
                second = QStringLiteral("ss_charpad(%1, %2)").arg(second).arg(t.length);
        } else if (!text) {
            Item value;
            value.text = second;
            value.type = a.secondType;
            value.num = a.secondNum;
            second = convertedTo(s, t, value);
        }
    }
    // Of a value that is no column's, it takes its type too.
    if (t.code || !singleValues(a))
        return false;
    if (isExactNum(a.firstNum))
        makeExact(a.items[1], a.firstNum.code == tsql::kNumMoney);
    else if (a.firstNum.code == tsql::kNumFloat && isExactNum(a.items[1].num))
        a.items[1].text = QStringLiteral("ss_tonum(") + a.items[1].text + u')';
    takeTexts(a);
    return false;
}

bool coalesceArgs(Stmt &, const Call &, CallArgs &a, Item &)
{
    // COALESCE's result has the highest of its arguments' types.
    if (!singleValues(a))
        return false;
    std::vector<Item *> values;
    for (Item &x : a.items)
        values.push_back(&x);
    a.firstNum = unifyBranches(values);
    a.firstType = a.items[0].type;
    takeTexts(a);
    return false;
}

bool nullIfArgs(Stmt &, const Call &, CallArgs &a, Item &)
{
    // NULLIF compares its two arguments.
    if (!singleValues(a))
        return false;
    coerceExactPair(a.items[0], a.items[1]);
    takeTexts(a);
    return false;
}

namespace {

// A date part, DATEADD's, DATEDIFF's, DATEPART's or DATENAME's first argument.
tsql::DatePart readDatePart(const Stmt &s, const Call &c, QStringList &rendered)
{
    const auto [ab, ae] = c.args[0];
    if (ae - ab != 1
        || (s.t[size_t(ab)].kind != TokKind::Word && s.t[size_t(ab)].kind != TokKind::String))
        fail(QStringLiteral("parte de fecha de %1").arg(c.name));
    const Token &p = s.t[size_t(ab)];
    const tsql::DatePart part = tsql::datePartOf(p.kind == TokKind::String ? p.value : p.text);
    if (p.kind == TokKind::Word && part == tsql::DatePart::Unknown)
        refuse(155,
               QStringLiteral("'%1' is not a recognized datepart option.").arg(p.text.left(40)));
    rendered << quoteText(p.kind == TokKind::String ? p.value : p.text.toLower());
    return part;
}

// A date literal with more than three decimals read as datetime2 to the millisecond, `fine`
// what it holds beyond; false for any other argument.
bool fineDateLiteral(Stmt &s, const std::pair<int, int> &arg, CallArgs &a, size_t k, int &fine)
{
    const auto [ab, ae] = arg;
    QString cut;
    if (ae - ab != 1 || s.t[size_t(ab)].kind != TokKind::String
        || !splitFineFraction(s.t[size_t(ab)].value, cut, fine))
        return false;
    const tsql::DateText d = readDate(s, cut, tsql::DateKind::DateTime2);
    if (!d.valid) {
        fine = 0;
        return false;
    }
    a.rendered << quoteText(tsql::storedForm(d.value));
    a.items[k].text = a.rendered.back();
    a.items[k].type = Ty::Date;
    return true;
}

void readValue(Stmt &s, const std::pair<int, int> &arg, const LevelOpts &opts, CallArgs &a,
               size_t k)
{
    const std::vector<Item> argLevel = level(s, arg.first, arg.second, opts);
    a.rendered << render(argLevel);
    Item &item = a.items[k];
    if (argLevel.size() == 1) {
        item = argLevel.front();
    } else {
        item.text = a.rendered.back();
        item.kind = IK::Keyword; // no single value
    }
    if (k == 0) {
        a.firstType = item.type;
        a.firstNum = item.num;
        a.firstDeclared = item.declared;
    } else if (k == 1) {
        a.secondType = item.type;
        a.secondNum = item.num;
    }
}

// Each argument rendered and, where it is one value, read, as the row says.
void readArgs(Stmt &s, const Call &c, SqlArgs how, CallArgs &a)
{
    const bool partCall = how == SqlArgs::PartThenDates || how == SqlArgs::PartNumberDate;
    int fine[3] = {}; // a literal's fraction beyond the millisecond, in 100 ns
    a.items.resize(c.args.size());
    for (size_t k = 0; k < c.args.size(); ++k) {
        if (k == 0 && partCall) {
            a.part = readDatePart(s, c, a.rendered);
            continue;
        }
        LevelOpts argOpts = c.opts;
        // DATEADD(d, n, '31/12/2024') reads a date; DATEPART, DATENAME and DATEDIFF read a
        // text as datetime2: any year from 1, seven decimals, 'yyyy-mm-dd' whatever
        // DATEFORMAT says. EOMONTH's is a date: any year from 1.
        if (k > 0 && how == SqlArgs::PartThenDates) {
            argOpts.forceDate = true;
            argOpts.dateKind = tsql::DateKind::DateTime2;
            if (fineDateLiteral(s, c.args[k], a, k, fine[k]))
                continue;
        } else if (k == 2 && how == SqlArgs::PartNumberDate) {
            argOpts.forceDate = true;
        } else if (k == 0 && how == SqlArgs::DateFirst) {
            argOpts.forceDate = true;
            argOpts.dateKind = tsql::DateKind::Date;
        }
        readValue(s, c.args[k], argOpts, a, k);
    }
    if (fine[1] || fine[2])
        for (size_t k = 1; k < c.args.size(); ++k)
            a.rendered << QString::number(fine[k]);
}

// The result's kind and declared type where the row takes them from the arguments.
void resultFromArgs(const SqlFunction *f, const CallArgs &a, Item &it)
{
    const SqlResult r = f ? f->result : SqlResult::Unknown;
    if (r == SqlResult::TextOfFirst) {
        it.size = a.items.empty() ? TextSize() : textSizeOf(a.items[0]);
        return;
    }
    if (r != SqlResult::AsFirst && r != SqlResult::AsFirstOrSecond
        && r != SqlResult::AsFirstUndeclared)
        return;
    it.type = a.firstType != Ty::Unknown  ? a.firstType
        : r == SqlResult::AsFirstOrSecond ? a.secondType
                                          : Ty::Unknown;
    if (r != SqlResult::AsFirstUndeclared)
        it.declared = a.firstDeclared;
}

} // namespace

// A function call: name tokens end before `lp`, arguments within lp..rp.
Item functionCall(Stmt &s, const QString &name, int lp, int rp, const LevelOpts &outer)
{
    DepthGuard guard(s);
    const QString up = name.toUpper();
    const auto args = splitArgs(s, lp + 1, rp);
    LevelOpts opts;
    opts.allowCollate = outer.allowCollate;
    const SqlFunction *known = sqlFunction(up);
    // Only the functions SQL Server has run here: any other name would reach one of SQLite's
    // own (randomblob, fts3_tokenizer, ...), which a mask or a file could then call.
    if (!known && !name.contains(u'.'))
        refuse(195, QStringLiteral("'%1' is not a recognized built-in function name.").arg(name));
    if (known && known->maxArgs != kCountsUnchecked
        && (args.size() < size_t(known->minArgs) || args.size() > size_t(known->maxArgs))) {
        // SQL Server's wording, the name in lower case.
        if (known->minArgs == known->maxArgs)
            refuse(174,
                   QStringLiteral("The %1 function requires %2 argument(s).")
                       .arg(name.toLower())
                       .arg(known->minArgs));
        refuse(189,
               QStringLiteral("The %1 function requires %2 to %3 arguments.")
                   .arg(name.toLower())
                   .arg(known->minArgs)
                   .arg(known->maxArgs));
    }
    const Call call{name, up, lp, rp, args, outer, opts};
    if (known && known->translate) {
        Item it;
        if (known->translate(s, call, it))
            return it;
    }
    if (name.contains(u'.'))
        fail(QStringLiteral("función %1").arg(name));
    CallArgs a;
    a.outName = known && known->engineName ? QString::fromLatin1(known->engineName) : name;
    readArgs(s, call, known ? known->args : SqlArgs::Values, a);
    Item it;
    if (known && known->shapeArgs && known->shapeArgs(s, call, a, it))
        return it;
    it.text = a.outName + u'(' + a.rendered.join(QStringLiteral(", ")) + u')';
    it.type = resultType(known);
    it.num = resultNum(known, a.firstNum);
    if (it.num.code != kNoNum)
        it.type = Ty::Number;
    resultFromArgs(known, a, it);
    if (it.type == Ty::Text && opts.allowCollate)
        it.text += QStringLiteral(" COLLATE SSCI");
    return it;
}

} // namespace ado::sqlt
