// The translator's expression pass: items of a parenthesis level, literals, arithmetic and SELECT
// lists.

#include "SqliteTranslatorInternal.h"

#include <charconv>

namespace ado::sqlt {

QString render(const std::vector<Item> &items, size_t from, size_t to)
{
    QString out;
    to = std::min(to, items.size());
    for (size_t i = from; i < to; ++i) {
        if (items[i].kind == IK::Comma) {
            out += u',';
            continue;
        }
        if (!out.isEmpty())
            out += u' ';
        out += items[i].text;
    }
    return out;
}

QString exprText(Stmt &s, int b, int e, const LevelOpts &opts, Ty *type, NumT *num,
                 ColumnType *declared, TextSize *size)
{
    std::vector<Item> items = level(s, b, e, opts);
    if (size)
        *size = items.size() == 1 ? textSizeOf(items.front()) : TextSize();
    if (type)
        *type = items.size() == 1 ? items.front().type : Ty::Unknown;
    if (num)
        *num = items.size() == 1 ? items.front().num : NumT{};
    if (declared)
        *declared = items.size() == 1 ? items.front().declared : ColumnType();
    return render(items);
}

std::vector<std::pair<int, int>> splitArgs(const Stmt &s, int b, int e)
{
    std::vector<std::pair<int, int>> args;
    if (b >= e)
        return args;
    int start = b;
    for (int i = b; i < e; ++i) {
        if (s.t[size_t(i)].kind == TokKind::LParen) {
            i = s.match[size_t(i)];
            continue;
        }
        if (s.t[size_t(i)].kind == TokKind::Comma) {
            args.emplace_back(start, i);
            start = i + 1;
        }
    }
    args.emplace_back(start, e);
    for (const auto &[x, y] : args)
        if (x >= y)
            fail(QStringLiteral("argumento vacío"));
    return args;
}

bool needsCollate(const QString &value)
{
    if (tsql::isStoredForm(value))
        return false;
    if (value.endsWith(u' '))
        return true;
    for (QChar c : value)
        if (c.isLetter())
            return true;
    return false;
}

const Item *columnAt(const std::vector<Item> &items, long k)
{
    if (k < 0 || k >= long(items.size()) || !items[size_t(k)].ident)
        return nullptr;
    return &items[size_t(k)];
}

bool isKw(const std::vector<Item> &items, long k, const char *w)
{
    return k >= 0 && k < long(items.size()) && items[size_t(k)].kind == IK::Keyword
        && items[size_t(k)].word == QLatin1String(w);
}

// The column a literal at k is compared with, assigned to or inserted into, if any.
const Item *partnerColumn(const std::vector<Item> &items, long k)
{
    const auto isCmp = [&](long j) {
        return j >= 0 && j < long(items.size()) && items[size_t(j)].kind == IK::Cmp;
    };
    if (isCmp(k - 1))
        if (const Item *c = columnAt(items, k - 2))
            return c;
    if (isCmp(k + 1))
        if (const Item *c = columnAt(items, k + 2))
            return c;
    long between = -1;
    if (isKw(items, k - 1, "BETWEEN"))
        between = k - 1;
    else if (isKw(items, k - 1, "AND") && isKw(items, k - 3, "BETWEEN"))
        between = k - 3;
    if (between >= 0) {
        long col = between - 1;
        if (isKw(items, col, "NOT"))
            --col;
        return columnAt(items, col);
    }
    return nullptr;
}

// The column of an INSERT's list that a value standing alone at k goes into, if any.
QString insertTarget(const std::vector<Item> &items, size_t k, const LevelOpts &opts)
{
    if (!opts.insertColumns)
        return QString();
    const bool alone = (k == 0 || items[k - 1].kind == IK::Comma)
        && (k + 1 == items.size() || items[k + 1].kind == IK::Comma);
    if (!alone)
        return QString();
    qsizetype position = 0;
    for (size_t j = 0; j < k; ++j)
        if (items[j].kind == IK::Comma)
            ++position;
    return position < opts.insertColumns->size() ? opts.insertColumns->at(position) : QString();
}

// 'TRUE' and 'FALSE' compared with, assigned to or inserted into a bit column are 1 and 0,
// as SQL Server converts them.
void fixBitLiterals(Stmt &s, std::vector<Item> &items, const LevelOpts &opts)
{
    constexpr int adBooleanCode = 11;
    for (size_t k = 0; k < items.size(); ++k) {
        Item &it = items[k];
        if (!it.literal)
            continue;
        const QString v = it.value.trimmed();
        const bool yes = v.compare(u"TRUE", Qt::CaseInsensitive) == 0;
        if (!yes && v.compare(u"FALSE", Qt::CaseInsensitive) != 0)
            continue;
        int code = 0;
        if (const Item *col = partnerColumn(items, long(k)))
            code = columnTypeCode(s, col->qual, col->column);
        else if (const QString target = insertTarget(items, k, opts); !target.isEmpty())
            code = columnTypeCode(s, QString(), target);
        if (code != adBooleanCode)
            continue;
        it.literal = false;
        it.text = yes ? QStringLiteral("1") : QStringLiteral("0");
        it.type = Ty::Number;
    }
}

// A text literal compared with, assigned to or inserted into a date column, or standing
// alone where a date is read, becomes the stored form of the column's type; a text that is
// no date becomes ss_todate('…'), which raises SQL Server's error (241, 242) when it runs.
void fixDateLiterals(Stmt &s, std::vector<Item> &items, const LevelOpts &opts)
{
    for (size_t k = 0; k < items.size(); ++k) {
        Item &it = items[k];
        if (!it.literal)
            continue;
        bool asDate = opts.forceDate && items.size() == 1;
        tsql::DateKind kind = opts.dateKind;
        if (!asDate) {
            if (const Item *col = partnerColumn(items, long(k))) {
                asDate = isDateColumn(s, col->qual, col->column);
                kind = dateKindOf(columnType(s, col->qual, col->column));
            }
        }
        if (!asDate) {
            const QString target = insertTarget(items, k, opts);
            if (!target.isEmpty()) {
                asDate = isDateColumn(s, QString(), target);
                kind = dateKindOf(columnType(s, QString(), target));
            }
        }
        if (!asDate)
            continue;
        const bool blank = it.value.trimmed().isEmpty();
        const tsql::DateText d = blank ? tsql::DateText() : readDate(s, it.value, kind);
        if (!d.valid && !blank) {
            it.text = QStringLiteral("ss_todate(%1, NULL, %2)")
                          .arg(quoteText(it.value), QString::number(int(kind)));
            it.literal = false;
            it.type = Ty::Date;
            continue;
        }
        it.value = blank ? tsql::blankDateStored() : tsql::storedForm(d.value);
        it.type = Ty::Date;
    }
    for (Item &it : items) {
        if (!it.literal)
            continue;
        it.text = quoteText(it.value);
        if (opts.allowCollate && it.type != Ty::Date && needsCollate(it.value))
            it.text += QStringLiteral(" COLLATE SSCI");
    }
}

bool isBoundary(const Item &it)
{
    return it.kind == IK::Keyword || it.kind == IK::Comma || it.kind == IK::Cmp;
}

// CASE's type when every THEN and ELSE branch is one value, by SQL Server's precedence of
// the branches' types; the branches are brought to the form of that type (an amount's
// exact form). A simple CASE x WHEN v compares x with each v as "=" does.
NumT caseNum(const Stmt &s, std::vector<Item> &sub)
{
    if (!sub.empty() && !isKw(sub, 0, "WHEN") && isKw(sub, 1, "WHEN"))
        for (size_t k = 2; k + 1 < sub.size(); ++k)
            if (isKw(sub, long(k) - 1, "WHEN") && isKw(sub, long(k) + 1, "THEN"))
                coerceExactPair(sub[0], sub[k], knowsSchema(s));
    std::vector<Item *> branches;
    for (size_t k = 1; k < sub.size(); ++k) {
        if (!isKw(sub, long(k) - 1, "THEN") && !isKw(sub, long(k) - 1, "ELSE"))
            continue;
        const bool alone = k + 1 == sub.size() || sub[k + 1].kind == IK::Keyword;
        if (!alone)
            return {};
        branches.push_back(&sub[k]);
    }
    return unifyBranches(branches);
}

// x IN (a, b, …): each value compared with x as "=" does. `items` end with IN (or NOT IN)
// after x; `list` is the parenthesis' content.
void coerceInList(const Stmt &s, std::vector<Item> &items, std::vector<Item> &list)
{
    long in = long(items.size()) - 1;
    if (!isKw(items, in, "IN"))
        return;
    long x = isKw(items, in - 1, "NOT") ? in - 2 : in - 1;
    if (x < 0 || items[size_t(x)].kind != IK::Operand
        || (x > 0 && !isBoundary(items[size_t(x) - 1])))
        return;
    for (size_t k = 0; k < list.size(); ++k) {
        const bool alone = (k == 0 || list[k - 1].kind == IK::Comma)
            && (k + 1 == list.size() || list[k + 1].kind == IK::Comma);
        if (alone && list[k].kind == IK::Operand)
            coerceExactPair(items[size_t(x)], list[k], knowsSchema(s));
    }
}

bool isNumeric(const Item &it)
{
    return it.num.code != kNoNum || it.type == Ty::Number;
}

NumT numOf(const Item &it)
{
    if (it.num.code != kNoNum)
        return it.num;
    return it.type == Ty::Number ? NumT{tsql::kNumUnknown, 0} : NumT{};
}

QString codeText(const NumT &n)
{
    return QString::number(n.code == kNoNum ? int(tsql::kNumUnknown) : n.code);
}

// a op b as SQL Server computes it (see the header): texts join with "||", numbers go
// through the ss_ functions with the result's type, anything undecided through ss_plus.
Item combine(const Item &a, const QString &op, const Item &b)
{
    Item r;
    r.type = Ty::Number;
    if (op == u"+") {
        if (a.type == Ty::Text && b.type == Ty::Text) {
            r.text = cutJoined(a.text + QStringLiteral(" || ") + b.text,
                               {textSizeOf(a), textSizeOf(b)}, r.size);
            r.type = Ty::Text;
            return r;
        }
        if (!isNumeric(a) || !isNumeric(b)) {
            r.text = QStringLiteral("ss_plus(%1, %2)").arg(a.text, b.text);
            r.type = (a.type == Ty::Date || b.type == Ty::Date) ? Ty::Date : Ty::Unknown;
            return r;
        }
    }
    static const QHash<QString, QString> names = {
        {"+", "ss_add"}, {"-", "ss_sub"}, {"*", "ss_mul"}, {"/", "ss_div"}, {"%", "ss_mod"}};
    r.num = arithmeticType(numOf(a), numOf(b), op.at(0));
    if (op == u"-" && a.type == Ty::Date) { // a date less a number of days
        r.type = Ty::Date;
        r.num = {};
    }
    r.text =
        QStringLiteral("%1(%2, %3, %4)").arg(names.value(op), a.text, b.text, codeText(r.num));
    return r;
}

bool isOp(const Item &it, const char *ops)
{
    return it.kind == IK::Op && it.word.size() == 1 && QLatin1String(ops).contains(it.word.at(0));
}

// One run of operands and arithmetic operators between lower-precedence items, folded by
// precedence (* / % before + -, signs first). Returns where the folding stopped: a run
// that is no expression stays as it is, one followed by an alias keeps the alias.
size_t foldRun(const std::vector<Item> &items, size_t b, size_t e, Item &out)
{
    size_t k = b;
    auto factor = [&](Item &f) {
        QString sign;
        while (k < e && isOp(items[k], "+-"))
            sign += items[k++].word + u' ';
        if (k >= e || items[k].kind != IK::Operand)
            return false;
        f = items[k++];
        if (!sign.isEmpty()) {
            const bool minus = sign.count(u'-') % 2 == 1;
            if (!f.number.isEmpty()) {
                const QString unsigned_ = f.number.startsWith(u'-') ? f.number.mid(1) : f.number;
                setNumberLiteral(
                    f, minus != f.number.startsWith(u'-') ? u'-' + unsigned_ : unsigned_);
                return true;
            }
            if (minus)
                f.text = negated(f);
            f.literal = false;
            f.ident = false;
        }
        return true;
    };
    // operand (op operand)*, left to right
    auto chain = [&](auto &&operand, const char *ops, Item &acc) {
        if (!operand(acc))
            return false;
        while (k + 1 < e && isOp(items[k], ops)) {
            const QString op = items[k++].word;
            Item rhs;
            if (!operand(rhs))
                return false;
            acc = combine(acc, op, rhs);
        }
        return true;
    };
    auto term = [&](Item &t) { return chain(factor, "*/%", t); };
    Item acc;
    if (!chain(term, "+-", acc) || (k < e && items[k].kind == IK::Op))
        return b;
    out = acc;
    return k;
}

std::vector<Item> foldArithmetic(std::vector<Item> items)
{
    bool any = false;
    for (const Item &it : items)
        if (isOp(it, "+-*/%"))
            any = true;
    if (!any)
        return items;
    std::vector<Item> out;
    size_t i = 0;
    while (i < items.size()) {
        if (isBoundary(items[i])) {
            out.push_back(items[i++]);
            continue;
        }
        size_t j = i;
        bool arithmetic = false, bitwise = false;
        for (; j < items.size() && !isBoundary(items[j]); ++j) {
            if (items[j].kind == IK::Op && isOp(items[j], "+-*/%"))
                arithmetic = true;
            else if (items[j].kind == IK::Op && !isOp(items[j], "+-*/%"))
                bitwise = true;
        }
        Item folded;
        const size_t stop = arithmetic && !bitwise ? foldRun(items, i, j, folded) : i;
        if (stop > i + 1) {
            out.push_back(folded);
            i = stop;
        }
        for (; i < j; ++i)
            out.push_back(items[i]);
    }
    return out;
}

// A value written to a money or numeric column is rounded to the column's scale (and
// checked against its precision) as SQL Server stores it.
QString roundedWrite(const Stmt &s, const QString &qual, const QString &column, const Item &value)
{
    const ColumnType type = columnType(s, qual, column);
    const NumT target = numOfColumn(type);
    if (value.text == u"NULL")
        return value.text;
    if (!isExactNum(target))
        return convertedTo(s, type, value);
    const int scale = target.code == tsql::kNumMoney ? 4 : target.code;
    // A number literal that fits is written in the stored form at once; one that does not
    // fails when the statement runs, as on the server.
    tsql::Decimal d;
    if (!value.number.isEmpty() && tsql::decimalFromText(value.number, d)) {
        d = tsql::decimalRounded(d, scale);
        const bool fits = target.code == tsql::kNumMoney
            ? tsql::fitsMoney(d, target.prec == 10)
            : tsql::integralDigits(d) <= target.prec - scale;
        if (fits)
            return exactLiteral(d);
    }
    // An amount of a type the column holds whole passes as it is.
    if (value.number.isEmpty() && isExactNum(value.num)) {
        const auto [p, sc] = asDecimal(value.num);
        const bool same = value.num.code == tsql::kNumMoney
            ? target.code == tsql::kNumMoney && value.num.prec <= target.prec
            : target.code >= 0;
        if (same && sc <= scale && p - sc <= target.prec - scale)
            return value.text;
    }
    if (target.code == tsql::kNumMoney)
        return QStringLiteral("ss_todec(%1, %2, 4)")
            .arg(value.text, target.prec == 10 ? QStringLiteral("-2") : QStringLiteral("-1"));
    return QStringLiteral("ss_todec(%1, %2, %3)")
        .arg(value.text, QString::number(target.prec), QString::number(target.code));
}

namespace {

// A number literal as written, with its sign; nullopt for anything else.
std::optional<qint64> integerLiteral(const Item &value)
{
    if (value.type != Ty::Number || value.ident || value.literal)
        return std::nullopt;
    QString t = value.text;
    t.remove(u' ');
    static const QRegularExpression integer(QStringLiteral("^[+-]?[0-9]{1,18}$"));
    if (!integer.match(t).hasMatch())
        return std::nullopt;
    return t.toLongLong();
}

} // namespace

// What a column keeps of a value written to it (INSERT … VALUES, INSERT … SELECT, UPDATE
// SET), converted as SQL Server converts it to the column's type: a text read as a date
// (or the server's error), integers checked against their type's range (220, 8115, 244,
// 248), bit as 0 or 1, char(n) and nchar(n) padded with blanks, money and numeric rounded
// to their scale (roundedWrite). A value that already is what the column keeps stays as
// written.
QString convertedWrite(const Stmt &s, const QString &qual, const QString &column,
                       const Item &value)
{
    if (value.text == u"NULL")
        return value.text;
    const ColumnType type = columnType(s, qual, column);
    if (type.code == 6 || type.code == 14 || type.code == 131) // money, decimal, numeric
        return roundedWrite(s, qual, column, value);
    return convertedTo(s, type, value);
}

namespace {

// A number literal too large for a float (8 bytes), read in no locale's form.
bool beyondFloat(const QString &number)
{
    QByteArray t = QString(number).remove(u' ').toLatin1();
    if (t.startsWith('+') || t.startsWith('-'))
        t.remove(0, 1);
    double x = 0;
    return std::from_chars(t.constData(), t.constData() + t.size(), x).ec
        == std::errc::result_out_of_range
        && !t.contains("e-") && !t.contains("E-");
}

// An amount becomes another type as SQL Server converts it; a decimal literal written to a
// column of another type is the number it names.
bool exactAmount(const Item &value)
{
    return isExactNum(value.num) && value.number.isEmpty();
}

QString numberText(const Item &value)
{
    return QStringLiteral("ss_numtext(%1, %2, NULL, -1)").arg(value.text, codeText(value.num));
}

QString toFloat(const Stmt &, const ColumnType &, const Item &value)
{
    if (!value.number.isEmpty()) {
        // A literal beyond a float's range is the server's error, never an infinity.
        if (beyondFloat(value.number))
            refuse(168,
                   QStringLiteral("The floating point value '%1' is out of the range "
                                  "of computer representation (8 bytes).")
                       .arg(value.number));
        return value.number;
    }
    // A text (or a value of a type not known) is read as a number, as the server converts
    // it: one that is none, or beyond a float's range, is refused (8114) instead of kept as
    // text in the column.
    return exactAmount(value) || value.type == Ty::Text || value.type == Ty::Unknown
        ? QStringLiteral("ss_tonum(%1)").arg(value.text)
        : value.text;
}

QString toText(const Stmt &, const ColumnType &, const Item &value)
{
    return exactAmount(value) ? numberText(value) : value.text;
}

QString toMoney(const Stmt &, const ColumnType &, const Item &value)
{
    return QStringLiteral("ss_todec(%1, -1, 4)").arg(value.text);
}

QString toDecimal(const Stmt &, const ColumnType &type, const Item &value)
{
    return QStringLiteral("ss_todec(%1, %2, %3)")
        .arg(value.text)
        .arg(type.precision > 0 ? type.precision : 18)
        .arg(type.scale);
}

QString toDate(const Stmt &s, const ColumnType &type, const Item &value)
{
    const tsql::DateKind kind = dateKindOf(type);
    if (value.literal && value.type == Ty::Date)
        return value.text; // read as this column's date already
    if (value.literal) {
        if (value.value.trimmed().isEmpty())
            return quoteText(tsql::blankDateStored());
        const tsql::DateText d = readDate(s, value.value, kind);
        if (d.valid)
            return quoteText(tsql::storedForm(d.value));
    } else if (value.type == Ty::Date && kind == tsql::DateKind::DateTime) {
        return value.text;
    }
    return QStringLiteral("ss_todate(%1, NULL, %2)")
        .arg(value.literal ? quoteText(value.value) : value.text)
        .arg(int(kind));
}

// Whether the integer n fits a signed integer of `bytes` bytes (tinyint: 0 to 255).
bool fitsInteger(qint64 n, int bytes)
{
    if (bytes == 1)
        return n >= 0 && n <= 255;
    if (bytes == 8)
        return true;
    const qint64 high = (qint64(1) << (8 * bytes - 1)) - 1;
    return n >= -high - 1 && n <= high;
}

QString toInteger(const Stmt &, const ColumnType &type, const Item &value)
{
    const int bytes = type.code == 2 ? 2 : type.code == 20 ? 8 : type.code == 3 ? 4 : 1;
    if (const auto n = integerLiteral(value)) {
        if (fitsInteger(*n, bytes))
            return value.text;
    } else if ((value.num.code == tsql::kNumInt && bytes >= 4)
               || (value.num.code == tsql::kNumBigInt && bytes == 8)) {
        return value.text;
    }
    if (value.num.code == tsql::kNumMoney) // money rounds to the whole, decimals are cut
        return QStringLiteral("ss_toint(%1, %2, 1)").arg(value.text).arg(bytes);
    return QStringLiteral("ss_toint(%1, %2)").arg(value.text).arg(bytes);
}

QString toBit(const Stmt &s, const ColumnType &, const Item &value)
{
    const auto n = integerLiteral(value);
    if ((n && (*n == 0 || *n == 1))
        || (value.ident && columnTypeCode(s, value.qual, value.column) == 11))
        return value.text;
    return QStringLiteral("ss_tobit(%1)").arg(value.text);
}

QString toFixedText(const Stmt &, const ColumnType &type, const Item &value)
{
    if (type.length <= 0 || type.length > 8000)
        return value.text;
    return QStringLiteral("ss_charpad(%1, %2)")
        .arg(exactAmount(value) ? numberText(value) : value.text)
        .arg(type.length);
}

// How a value is converted to a column of each type code; a code not here takes the value
// as it is.
struct ConversionRow {
    int code;
    QString (*convert)(const Stmt &s, const ColumnType &type, const Item &value);
};

constexpr ConversionRow kConversions[] = {
    {4, toFloat},       // real
    {5, toFloat},       // float
    {200, toText},      // varchar
    {201, toText},      // text
    {202, toText},      // nvarchar
    {203, toText},      // ntext
    {6, toMoney},       // money
    {14, toDecimal},    // decimal
    {131, toDecimal},   // numeric
    {7, toDate},        // adDate
    {133, toDate},      // adDBDate
    {134, toDate},      // adDBTime
    {135, toDate},      // adDBTimeStamp
    {2, toInteger},     // smallint
    {3, toInteger},     // int
    {16, toInteger},    // tinyint
    {17, toInteger},    // adUnsignedTinyInt
    {20, toInteger},    // bigint
    {11, toBit},        // bit
    {129, toFixedText}, // char(n)
    {130, toFixedText}, // nchar(n)
};

} // namespace

// A value converted to a column type (convertedWrite, ISNULL's second argument).
QString convertedTo(const Stmt &s, const ColumnType &type, const Item &value)
{
    for (const ConversionRow &row : kConversions)
        if (row.code == type.code)
            return row.convert(s, type, value);
    return value.text;
}

// INSERT … VALUES: each value standing alone in its place goes through convertedWrite.
void roundInsertedValues(const Stmt &s, std::vector<Item> &items, const QStringList &columns)
{
    qsizetype position = 0;
    for (size_t k = 0; k < items.size(); ++k) {
        if (items[k].kind == IK::Comma) {
            ++position;
            continue;
        }
        const bool alone = (k == 0 || items[k - 1].kind == IK::Comma)
            && (k + 1 == items.size() || items[k + 1].kind == IK::Comma);
        if (alone && items[k].kind == IK::Operand && position < columns.size())
            items[k].text = convertedWrite(s, QString(), columns.at(position), items[k]);
        else if (alone && columns.isEmpty() && !items[k].number.isEmpty())
            items[k].text = items[k].number; // a column not known: the number as written
    }
}

namespace {

// An operand at k with nothing else of its expression beside it.
bool wholeOperand(const std::vector<Item> &items, long k)
{
    const long n = long(items.size());
    return k >= 0 && k < n && items[size_t(k)].kind == IK::Operand
        && (k == 0 || isBoundary(items[size_t(k) - 1]))
        && (k + 1 == n || isBoundary(items[size_t(k) + 1]));
}

// x BETWEEN a AND b compares x with a and with b.
void coerceBetween(const Stmt &s, std::vector<Item> &items)
{
    const long n = long(items.size());
    for (long k = 1; k + 3 < n; ++k) {
        if (!isKw(items, k, "BETWEEN") || !isKw(items, k + 2, "AND"))
            continue;
        const long x = isKw(items, k - 1, "NOT") ? k - 2 : k - 1;
        if (wholeOperand(items, x) && wholeOperand(items, k + 1) && wholeOperand(items, k + 3)) {
            coerceExactPair(items[size_t(x)], items[size_t(k) + 1], knowsSchema(s));
            coerceExactPair(items[size_t(x)], items[size_t(k) + 3], knowsSchema(s));
        }
    }
}

// Of a text compared with a number, the text, to be read as a number; null when the two
// are not a text and a number, or are columns both: a text column beside a number column
// is left to SQLite's affinity, which reads a column of numbers alike.
Item *textBesideNumber(Item &a, Item &b)
{
    Item *text = a.type == Ty::Text && b.type == Ty::Number
        ? &a
        : (b.type == Ty::Text && a.type == Ty::Number ? &b : nullptr);
    if (!text || (a.ident && b.ident))
        return nullptr;
    return text;
}

// a = b between whole operands: an exact pair brought to one type, or a text beside a
// number literal or expression read as a number for every row, as the server does (a text
// that is none fails with 245).
void coerceComparison(const Stmt &s, Item &a, Item &b)
{
    coerceExactPair(a, b, knowsSchema(s));
    if (isExactNum(a.num) || isExactNum(b.num))
        return;
    Item *text = textBesideNumber(a, b);
    if (!text)
        return;
    const Item &number = text == &a ? b : a;
    // An integer literal makes SQL Server read the text as int: '1.5' = 1 is an error.
    static const QRegularExpression integer(QStringLiteral("^[0-9]+$"));
    const bool asInt = integer.match(number.text).hasMatch();
    text->text =
        (asInt ? QStringLiteral("ss_toint(") : QStringLiteral("ss_tonum(")) + text->text + u')';
    text->type = Ty::Number;
    text->literal = false;
}

} // namespace

// SQL Server compares a text with a number as numbers (the text converted, or a
// conversion error). SQLite would compare a text function or literal and a number as
// unequal types, so LTRIM(RTRIM(PERIODO)) = 1 would never hold, and a text column with a
// number as texts, so CODIGO = 1 would pass over '01' and never fail on 'abc'.
std::vector<Item> coerceComparisons(const Stmt &s, std::vector<Item> items, bool assignments)
{
    coerceBetween(s, items);
    const long n = long(items.size());
    for (long k = 1; k + 1 < n; ++k) {
        if (assignments && isKw(items, k, "WHERE"))
            assignments = false;
        if (items[size_t(k)].kind == IK::Cmp && !assignments && wholeOperand(items, k - 1)
            && wholeOperand(items, k + 1))
            coerceComparison(s, items[size_t(k) - 1], items[size_t(k) + 1]);
    }
    return items;
}

namespace {

// An aggregate call at i (its name before a parenthesis) that no OVER makes a window.
bool isAggregateCall(const Stmt &s, int i, int e)
{
    if (i + 1 >= e || s.t[size_t(i)].kind != TokKind::Word
        || s.t[size_t(i) + 1].kind != TokKind::LParen || !isAggregateName(upper(s.t[size_t(i)])))
        return false;
    const int close = s.match[size_t(i) + 1];
    return !(close + 1 < e && isWord(s.t[size_t(close) + 1], "OVER"));
}

// A UNION, EXCEPT or INTERSECT among tokens b..e.
bool isCompound(const Stmt &s, int b, int e)
{
    return findWordAtDepth0(s, b, e, "UNION") >= 0 || findWordAtDepth0(s, b, e, "EXCEPT") >= 0
        || findWordAtDepth0(s, b, e, "INTERSECT") >= 0;
}

// An aggregate call in the select list b..listEnd, outside parentheses.
bool listAggregates(const Stmt &s, int b, int listEnd)
{
    for (int k = b; k < listEnd; ++k) {
        if (s.t[size_t(k)].kind == TokKind::LParen) {
            k = s.match[size_t(k)];
            continue;
        }
        if (isAggregateCall(s, k, listEnd))
            return true;
    }
    return false;
}

// The names GROUP BY at `group` lists, in capitals (none without GROUP BY).
QSet<QString> groupedNames(const Stmt &s, int group, int e)
{
    QSet<QString> names;
    if (group < 0)
        return names;
    int end = e;
    for (const char *w : {"HAVING", "ORDER", "OPTION"}) {
        const int at = findWordAtDepth0(s, group, e, w);
        if (at >= 0)
            end = std::min(end, at);
    }
    for (int k = group + 1; k < end; ++k)
        if (isNameTok(s.t[size_t(k)]))
            names.insert(nameValue(s.t[size_t(k)]).toUpper());
    return names;
}

// The parenthesis at k of the list b..listEnd holds nothing to check: an aggregate's
// argument, a subquery or a window.
bool uncheckedParenthesis(const Stmt &s, int b, int k, int listEnd)
{
    return (k + 1 < listEnd && isWord(s.t[size_t(k) + 1], "SELECT"))
        || (k > b && isAggregateCall(s, k - 1, listEnd))
        || (k > b && isWord(s.t[size_t(k) - 1], "OVER"));
}

// The name at k of the list b..listEnd is a column read (its last name): no call, no
// qualifier, no alias (with or without AS).
bool readsColumn(const Stmt &s, int b, int k, int listEnd)
{
    if (!isNameTok(s.t[size_t(k)])
        || (k + 1 < listEnd
            && (s.t[size_t(k) + 1].kind == TokKind::LParen
                || s.t[size_t(k) + 1].kind == TokKind::Dot)))
        return false;
    if (k == b)
        return true;
    const Token &prev = s.t[size_t(k) - 1];
    const bool afterOperand = prev.kind == TokKind::RParen || prev.kind == TokKind::Number
        || prev.kind == TokKind::String || isNameTok(prev);
    return !isWord(prev, "AS") && !afterOperand;
}

// The column at k of the list starting at b, neither grouped nor of a derived table: 8120
// when it is a column of the statement's tables.
void refuseUngrouped(const Stmt &s, int b, int k, const QSet<QString> &grouped)
{
    const QString qual = k >= b + 2 && s.t[size_t(k) - 1].kind == TokKind::Dot
        ? nameValue(s.t[size_t(k) - 2])
        : QString();
    const QString column = nameValue(s.t[size_t(k)]);
    // Only a table's columns are checked (a derived table's stay as they always were).
    if (grouped.contains(column.toUpper()) || columnTypeCode(s, qual, column) == 0
        || (!qual.isEmpty() && s.derived.contains(qual.toUpper())))
        return;
    QString owner = qual;
    for (qsizetype n = 0; owner.isEmpty() && n < s.tables.size(); ++n)
        if ((*s.schema)(s.tables.at(n), column).code)
            owner = s.tables.at(n);
    refuse(8120,
           QStringLiteral("Column '%1.%2' is invalid in the select list because it "
                          "is not contained in either an aggregate function or the "
                          "GROUP BY clause.")
               .arg(owner, column));
}

} // namespace

// A grouped SELECT (GROUP BY, or an aggregate in its list) names in its list no column that
// is neither grouped nor inside an aggregate (8120), which SQLite would answer from some row
// of the group. Only columns of the statement's tables count, by name.
void checkGrouping(const Stmt &s, int b, int e)
{
    if (isCompound(s, b, e))
        return;
    const int from = findWordAtDepth0(s, b, e, "FROM");
    const int listEnd = from < 0 ? e : from;
    const int group = findWordAtDepth0(s, b, e, "GROUP");
    if (group < 0 && !listAggregates(s, b, listEnd))
        return;
    const QSet<QString> grouped = groupedNames(s, group, e);
    for (int k = b; k < listEnd; ++k) {
        if (s.t[size_t(k)].kind == TokKind::LParen) {
            if (uncheckedParenthesis(s, b, k, listEnd))
                k = s.match[size_t(k)];
            continue;
        }
        if (readsColumn(s, b, k, listEnd))
            refuseUngrouped(s, b, k, grouped);
    }
}

// True when the SELECT of tokens b..e gives one row at most: TOP 1, no FROM, or one
// aggregate without GROUP BY.
bool atMostOneRow(const Stmt &s, int b, int e)
{
    int i = b + 1;
    if (i < e && (isWord(s.t[size_t(i)], "DISTINCT") || isWord(s.t[size_t(i)], "ALL")))
        ++i;
    if (i + 1 < e && isWord(s.t[size_t(i)], "TOP")) {
        const Token &n = s.t[size_t(i) + 1];
        if (n.kind == TokKind::Number && n.text == u"1")
            return true;
        if (n.kind == TokKind::LParen && i + 3 < e && s.t[size_t(i) + 2].text == u"1"
            && s.t[size_t(i) + 3].kind == TokKind::RParen)
            return true;
    }
    if (findWordAtDepth0(s, b, e, "UNION") >= 0 || findWordAtDepth0(s, b, e, "GROUP") >= 0)
        return false;
    const int from = findWordAtDepth0(s, b, e, "FROM");
    if (from < 0)
        return true;
    if (i + 1 < e && isAggregateName(upper(s.t[size_t(i)]))
        && s.t[size_t(i) + 1].kind == TokKind::LParen) {
        const int close = s.match[size_t(i) + 1];
        int after = close + 1;
        if (after < from && isWord(s.t[size_t(after)], "AS"))
            ++after;
        if (after < from && isNameTok(s.t[size_t(after)]))
            ++after;
        return after == from;
    }
    return false;
}

// Where a parenthesised SELECT stands for one value (compared, computed with, a column of a
// list), not for a set (IN, EXISTS, ANY, ALL, a table of FROM or JOIN).
bool scalarPlace(const std::vector<Item> &items, const LevelOpts &opts)
{
    if (items.empty())
        return !opts.tableList;
    const Item &last = items.back();
    if (last.kind == IK::Cmp || last.kind == IK::Op)
        return true;
    if (last.kind == IK::Keyword) {
        static const QSet<QString> sets = {"IN",   "EXISTS", "ANY",       "SOME", "ALL",
                                           "FROM", "JOIN",   "UNION",     "AS",   "APPLY",
                                           "INTO", "EXCEPT", "INTERSECT", "WITH"};
        return !sets.contains(last.word);
    }
    if (last.kind == IK::Comma) {
        for (auto it = items.rbegin(); it != items.rend(); ++it)
            if (it->kind == IK::Keyword)
                return it->word != u"FROM" && it->word != u"JOIN" && it->word != u"ON";
        return !opts.tableList;
    }
    return false;
}

namespace {

// What a parenthesis, a CASE or a window holds is read as a level of its own: nothing in it
// assigns, goes into an INSERT's columns or lists FROM's tables.
LevelOpts innerOpts(const LevelOpts &opts)
{
    LevelOpts inner = opts;
    inner.assignments = false;
    inner.insertColumns = nullptr;
    inner.tableList = false;
    return inner;
}

// An operator of an expression: its kind, and how SQLite writes it (empty: as written).
struct OperatorRow {
    QStringView written;
    IK kind;
    QStringView sqlite;
};

constexpr OperatorRow kOperators[] = {
    {u"=", IK::Cmp, {}},     {u"<>", IK::Cmp, {}},    {u"!=", IK::Cmp, {}},
    {u"<", IK::Cmp, {}},     {u">", IK::Cmp, {}},     {u"<=", IK::Cmp, {}},
    {u">=", IK::Cmp, {}},    {u"!<", IK::Cmp, u">="}, // not less than
    {u"!>", IK::Cmp, u"<="},                          // not greater than
    {u"+", IK::Op, {}},      {u"-", IK::Op, {}},      {u"*", IK::Op, {}},
    {u"/", IK::Op, {}},      {u"%", IK::Op, {}},      {u"&", IK::Op, {}},
    {u"|", IK::Op, {}},      {u"~", IK::Op, {}},
};

Item operatorItem(const Token &t)
{
    for (const OperatorRow &row : kOperators) {
        if (row.written != t.text)
            continue;
        Item it;
        it.kind = row.kind;
        it.text = row.sqlite.isEmpty()
            ? t.text
            : QString::fromRawData(row.sqlite.data(), row.sqlite.size());
        it.word = it.text;
        return it;
    }
    fail(QStringLiteral("operador %1").arg(t.text));
}

// The END of the CASE at i, past the CASEs nested in it.
int caseEnd(const Stmt &s, int i, int e)
{
    int depth = 0;
    for (int k = i; k < e; ++k) {
        const Token &x = s.t[size_t(k)];
        if (x.kind == TokKind::LParen) {
            k = s.match[size_t(k)];
            continue;
        }
        if (isWord(x, "CASE"))
            ++depth;
        else if (isWord(x, "END") && --depth == 0)
            return k;
    }
    fail(QStringLiteral("CASE sin END"));
}

// Reads the items of one parenthesis level token by token (see level): each token, or the
// tokens of one operand (a name, a call, a parenthesis, a CASE), makes one item.
class LevelReader {
public:
    LevelReader(Stmt &s, int e, const LevelOpts &opts) : s(s), e(e), opts(opts) {}

    // The item the token at i starts, i left on its last token; false when the tokens add
    // to the item before them instead (a window's OVER (…)).
    bool read(int &i, Item &it)
    {
        const Token &t = s.t[size_t(i)];
        switch (t.kind) {
        case TokKind::Semi:
            fail(QStringLiteral("';' dentro de una instrucción"));
        case TokKind::RParen:
            fail(QStringLiteral("paréntesis"));
        case TokKind::Dot:
            fail(QStringLiteral("'.' suelto"));
        case TokKind::Comma:
            it.kind = IK::Comma;
            it.text = QStringLiteral(",");
            return true;
        case TokKind::Number:
            setNumberLiteral(it, t.text);
            return true;
        case TokKind::String: {
            it.literal = true;
            it.value = t.value;
            it.type = Ty::Text;
            // A literal past the longest text of no max type is of a max type.
            const bool wide = t.text.startsWith(u'N', Qt::CaseInsensitive);
            it.size = {t.value.size(), wide, t.value.size() > (wide ? 4000 : 8000)};
            return true;
        }
        case TokKind::Op:
            it = operatorItem(t);
            return true;
        case TokKind::LParen:
            it = parenthesis(i);
            return true;
        case TokKind::Word:
        case TokKind::Name:
            return word(i, it);
        }
        return true;
    }

    std::vector<Item> items;

private:
    // Where the parenthesis at lp closes, which must be within the level.
    int closing(int lp) const
    {
        const int m = s.match[size_t(lp)];
        if (m > e)
            fail(QStringLiteral("paréntesis"));
        return m;
    }

    Item parenthesis(int &i)
    {
        const int m = closing(i);
        // x IN (): SQL Server wants a value in the list, where SQLite takes none.
        if (m == i + 1 && !items.empty() && isKw(items, long(items.size()) - 1, "IN"))
            refuse(102, QStringLiteral("Incorrect syntax near ')'."));
        Item it;
        if (const auto ahead = s.pretranslated.constFind(i); ahead != s.pretranslated.constEnd())
            it = *ahead;
        else if (m > i + 1 && isWord(s.t[size_t(i) + 1], "SELECT"))
            it = subquery(i + 1, m);
        else
            it = nested(i + 1, m);
        i = m;
        return it;
    }

    Item subquery(int b, int m)
    {
        Item it;
        it.text = u'(' + selectText(s, b, m, nullptr, &it.num) + u')';
        // A subquery standing for one value that gives more rows fails (512), where SQLite
        // would take the first.
        if (scalarPlace(items, opts) && !atMostOneRow(s, b, m))
            it.text = QStringLiteral("(WITH ssq(v) AS %1 SELECT ss_one(v) FROM (SELECT v "
                                     "FROM ssq LIMIT 2))")
                          .arg(it.text);
        if (it.num.code != kNoNum)
            it.type = Ty::Number;
        return it;
    }

    Item nested(int b, int m)
    {
        std::vector<Item> sub = level(s, b, m, innerOpts(opts));
        Item it;
        if (sub.size() == 1) {
            it.type = sub.front().type;
            it.num = sub.front().num;
            if (it.type == Ty::Text)
                it.size = textSizeOf(sub.front());
        }
        coerceInList(s, items, sub);
        it.text = u'(' + render(sub) + u')';
        return it;
    }

    bool word(int &i, Item &it)
    {
        const Token &t = s.t[size_t(i)];
        if (t.kind == TokKind::Word && t.text.startsWith(u'@')) {
            it = variableItem(s, t);
            return true;
        }
        if (t.kind == TokKind::Word && opensWindow(i)) {
            appendWindow(i);
            return false;
        }
        if (t.kind != TokKind::Word || !reservedWord(i, it))
            it = nameOrCall(i);
        return true;
    }

    // OVER (…) after an operand: an aggregate's window.
    bool opensWindow(int i) const
    {
        return upper(s.t[size_t(i)]) == u"OVER" && !items.empty()
            && items.back().kind == IK::Operand && i + 1 < e
            && s.t[size_t(i) + 1].kind == TokKind::LParen;
    }

    // A word the level reads by itself (CASE, CURRENT_TIMESTAMP, NULL, a keyword): true
    // with its item, false for a name or a function's.
    bool reservedWord(int &i, Item &it)
    {
        const QString &up = upper(s.t[size_t(i)]);
        if (up == u"CASE") {
            it = caseItem(i);
            return true;
        }
        if (up == u"CURRENT_TIMESTAMP") {
            it.text = QStringLiteral("ss_getdate()");
            it.type = Ty::Date;
            return true;
        }
        if (up == u"NULL") {
            // x NOT NULL, which the engine reads as IS NOT NULL: SQL Server has the latter
            // only.
            if (items.size() >= 2 && items.back().kind == IK::Keyword
                && items.back().word == u"NOT" && items[items.size() - 2].kind == IK::Operand) {
                long number = 156;
                const QString message = syntaxError(s.t[size_t(i)].text, &number);
                refuse(number, message);
            }
            it.text = QStringLiteral("NULL");
            return true;
        }
        if (up == u"COLLATE" && i + 1 < e) {
            // A collation named in an expression, as a column's is read: SQL Server's
            // binary and case-sensitive ones compare as SQLite's BINARY, any other by the
            // company's rules.
            it = keywordItem(s.t[size_t(i)]);
            const QString name = nameValue(s.t[size_t(++i)]).toUpper();
            it.text = name.contains(u"_CS") || name.contains(u"BIN")
                ? QStringLiteral("COLLATE BINARY")
                : QStringLiteral("COLLATE SSCI");
            return true;
        }
        const bool call = i + 1 < e && s.t[size_t(i) + 1].kind == TokKind::LParen;
        if (!keywords().contains(up) || (call && (up == u"LEFT" || up == u"RIGHT")))
            return false;
        it = keywordItem(s.t[size_t(i)]);
        return true;
    }

    Item caseItem(int &i)
    {
        const int end = caseEnd(s, i, e);
        std::vector<Item> sub = level(s, i + 1, end, innerOpts(opts));
        Item it;
        it.num = caseNum(s, sub);
        if (it.num.code != kNoNum)
            it.type = Ty::Number;
        it.text = QStringLiteral("CASE ") + render(sub) + QStringLiteral(" END");
        i = end;
        return it;
    }

    // An aggregate's window, SUM(x) OVER (PARTITION BY … ORDER BY … ROWS …): the window
    // stays part of the call's operand, its expressions translated.
    void appendWindow(int &i)
    {
        const int m = closing(i + 1);
        refuseEngineFrame(i + 2, m);
        const std::vector<Item> sub = level(s, i + 2, m, innerOpts(opts));
        items.back().text += QStringLiteral(" OVER (") + render(sub) + u')';
        items.back().ident = false;
        i = m;
    }

    // A window's frame by GROUPS, or with EXCLUDE: SQLite's, which SQL Server's ROWS and
    // RANGE frames lack.
    void refuseEngineFrame(int b, int m) const
    {
        for (int k = b; k + 1 < m; ++k) {
            const Token &x = s.t[size_t(k)];
            if (x.kind == TokKind::LParen) {
                k = s.match[size_t(k)];
                continue;
            }
            const Token &next = s.t[size_t(k) + 1];
            const bool groups = isWord(x, "GROUPS")
                && (isWord(next, "BETWEEN") || isWord(next, "UNBOUNDED") || isWord(next, "CURRENT")
                    || next.kind == TokKind::Number);
            const bool exclude = isWord(x, "EXCLUDE")
                && (isWord(next, "CURRENT") || isWord(next, "TIES") || isWord(next, "GROUP")
                    || isWord(next, "NO"));
            if (groups || exclude) {
                long number = 102;
                const QString message = syntaxError(x.text, &number);
                refuse(number, message);
            }
        }
    }

    static Item keywordItem(const Token &t)
    {
        Item it;
        it.kind = IK::Keyword;
        it.text = t.text;
        it.word = t.up;
        if (it.word == u"INTO" || it.word == u"OPTION" || it.word == u"APPLY" || it.word == u"OVER"
            || it.word == u"FOR")
            fail(it.word);
        if (it.word == u"TOP") // only right after SELECT, where selectText takes it
            fail(QStringLiteral("TOP en esta posición"));
        return it;
    }

    // An identifier chain (a.b.c, a.*), or a function call.
    Item nameOrCall(int &i)
    {
        QStringList parts{s.t[size_t(i)].text};
        QStringList values{nameValue(s.t[size_t(i)])};
        const int k = readChain(i, parts, values);
        if (k + 1 < e && s.t[size_t(k) + 1].kind == TokKind::LParen && values.last() != u"*") {
            const int rp = closing(k + 1);
            Item it = functionCall(s, parts.join(u'.'), k + 1, rp, opts);
            i = rp;
            return it;
        }
        i = k;
        refuseRowid(s.t[size_t(k)], values);
        return columnItem(parts, values);
    }

    // rowid, _rowid_ and oid name the engine's row id in any table without such a column;
    // SQL Server has none. Only a name the text wrote (the translation reads the row id too)
    // and no alias (after AS or an operand).
    void refuseRowid(const Token &last, const QStringList &values) const
    {
        const QString up = values.last().toUpper();
        if (up != u"ROWID" && up != u"_ROWID_" && up != u"OID")
            return;
        if (last.end <= last.at
            || (!items.empty()
                && (items.back().kind == IK::Operand
                    || (items.back().kind == IK::Keyword && items.back().word == u"AS"))))
            return;
        // A table of the statement may have a column of that name (the engine's own look-up
        // of a column's type answers for the row id too).
        const QString qual = values.size() > 1 ? values.at(values.size() - 2) : QString();
        const QStringList tables =
            qual.isEmpty() ? s.tables : QStringList{s.aliases.value(qual.toUpper(), qual)};
        for (const QString &table : tables)
            if (tableColumnsOf(s, table).contains(values.last(), Qt::CaseInsensitive))
                return;
        refuse(207, QStringLiteral("Invalid column name '%1'.").arg(values.last()));
    }

    // The names after the first of a chain, in parts (as written) and values; where it ends.
    int readChain(int k, QStringList &parts, QStringList &values) const
    {
        while (k + 1 < e && s.t[size_t(k) + 1].kind == TokKind::Dot) {
            if (k + 2 >= e)
                fail(QStringLiteral("nombre incompleto %1").arg(parts.join(u'.')));
            const Token &nx = s.t[size_t(k) + 2];
            if (nx.kind == TokKind::Op && nx.text == u"*") {
                parts << QStringLiteral("*");
                values << QStringLiteral("*");
                return k + 2;
            }
            if (nx.kind != TokKind::Word && nx.kind != TokKind::Name)
                fail(QStringLiteral("nombre incompleto %1").arg(parts.join(u'.')));
            if (nx.kind == TokKind::Word && (nx.text.startsWith(u'@') || nx.text.startsWith(u'#')))
                fail(QStringLiteral("variable o tabla temporal %1").arg(nx.text.left(40)));
            parts << nx.text;
            values << nameValue(nx);
            k += 2;
        }
        return k;
    }

    Item columnItem(const QStringList &parts, const QStringList &values) const
    {
        Item it;
        it.text = parts.join(u'.');
        if (values.last() == u"*")
            return it;
        it.ident = true;
        it.column = values.last();
        it.qual = values.size() > 1 ? values.at(values.size() - 2) : QString();
        if (!s.qualifyOwn.isEmpty() && it.qual.isEmpty()
            && s.ownColumns.contains(it.column, Qt::CaseInsensitive)) {
            it.qual = s.qualifyOwn;
            it.text = s.qualifyOwn + u'.' + it.text;
        }
        const ColumnType ct = columnType(s, it.qual, it.column);
        it.type = typeOfCode(ct.code);
        it.num = numOfColumn(ct);
        it.declared = ct;
        return it;
    }

    Stmt &s;
    const int e;
    const LevelOpts &opts;
};

} // namespace

std::vector<Item> level(Stmt &s, int b, int e, const LevelOpts &opts)
{
    DepthGuard guard(s);
    LevelReader reader(s, e, opts);
    for (int i = b; i < e; ++i) {
        s.at = i;
        Item it;
        if (reader.read(i, it))
            reader.items.push_back(std::move(it));
    }
    std::vector<Item> items = std::move(reader.items);
    fixBitLiterals(s, items, opts);
    fixDateLiterals(s, items, opts);
    items = coerceComparisons(s, foldArithmetic(std::move(items)), opts.assignments);
    if (opts.insertColumns)
        roundInsertedValues(s, items, *opts.insertColumns);
    return items;
}

// SELECT … with TOP n [PERCENT] moved to LIMIT. Tokens b..e start with SELECT.
// The places of a SELECT list: for each column, the index of its first item and the
// number of its items, up to FROM (or the end).
std::vector<std::pair<size_t, size_t>> selectColumns(const std::vector<Item> &items)
{
    std::vector<std::pair<size_t, size_t>> out;
    size_t start = 0;
    for (size_t k = 0; k <= items.size(); ++k) {
        const bool end =
            k == items.size() || (items[k].kind == IK::Keyword && items[k].word != u"AS");
        if (end || items[k].kind == IK::Comma) {
            out.emplace_back(start, k - start);
            start = k + 1;
        }
        if (end)
            break;
    }
    return out;
}

// A SELECT list's column `at`: its value item when the column is one value with or without
// an alias (x, x AS a, x a), else nullptr.
Item *selectValue(std::vector<Item> &items, const std::pair<size_t, size_t> &at)
{
    const auto [first, count] = at;
    const bool plain = count == 1 || (count == 2 && items[first + 1].ident)
        || (count == 3 && isKw(items, long(first) + 1, "AS"));
    return plain && items[first].kind == IK::Operand ? &items[first] : nullptr;
}

// Where a SELECT's items have their FROM and their ORDER BY (-1 when they have none).
void clausesOf(const std::vector<Item> &items, long &from, long &order)
{
    for (size_t k = 0; k < items.size(); ++k) {
        if (from < 0 && isKw(items, long(k), "FROM"))
            from = long(k);
        if (isKw(items, long(k), "ORDER") && isKw(items, long(k) + 1, "BY"))
            order = long(k);
    }
}

namespace {

// A select column's value without its alias, and its alias (empty when it has none).
QString valueAndAlias(const std::vector<Item> &items, const std::pair<size_t, size_t> &at,
                      QString &alias)
{
    const auto [first, count] = at;
    alias.clear();
    if (count == 3 && isKw(items, long(first) + 1, "AS") && items[first + 2].ident) {
        alias = items[first + 2].column;
        return items[first].text;
    }
    if (count == 2 && items[first + 1].ident) {
        alias = items[first + 1].column;
        return items[first].text;
    }
    return render(items, first, first + count);
}

// The text of the ORDER BY item at k, whose term starts at `start`: a term of one item that
// is a select column's place (1, 2, …) or alias stands for that column's value.
QString orderItemText(const std::vector<Item> &items,
                      const std::vector<std::pair<size_t, size_t>> &places, size_t k, size_t start)
{
    const Item &it = items[k];
    const bool alone = (k == start || items[k - 1].kind == IK::Comma)
        && (k + 1 == items.size() || items[k + 1].kind == IK::Comma
            || items[k + 1].kind == IK::Keyword);
    if (!alone)
        return it.text;
    QString alias;
    if (it.kind == IK::Operand && !it.ident && it.num.code == tsql::kNumInt && it.text.toInt() >= 1
        && size_t(it.text.toInt()) <= places.size())
        return valueAndAlias(items, places[size_t(it.text.toInt()) - 1], alias);
    QString text = it.text;
    if (!it.ident || !it.qual.isEmpty())
        return text;
    for (const auto &at : places) {
        const QString value = valueAndAlias(items, at, alias);
        if (alias.compare(it.column, Qt::CaseInsensitive) == 0)
            text = value;
    }
    return text;
}

// The terms of the ORDER BY whose first term starts at `start`, each a select column's value
// where it names one.
QStringList orderTerms(const std::vector<Item> &items,
                       const std::vector<std::pair<size_t, size_t>> &places, size_t start)
{
    QStringList terms;
    QString term;
    for (size_t k = start; k <= items.size(); ++k) {
        if (k < items.size() && items[k].kind != IK::Comma) {
            term += (term.isEmpty() ? QString() : QStringLiteral(" "))
                + orderItemText(items, places, k, start);
            continue;
        }
        terms << term;
        term.clear();
    }
    return terms;
}

} // namespace

// TOP n WITH TIES: as many rows as rank n or better by the ORDER BY, counted by the same
// query ranked; ORDER BY names a select column by its alias or place, the rank by its value.
QString tiesLimit(const std::vector<Item> &items,
                  const std::vector<std::pair<size_t, size_t>> &places, const QString &limit,
                  bool refused)
{
    if (refused)
        fail(QStringLiteral("TOP … WITH TIES con DISTINCT o PERCENT"));
    long from = -1, order = -1;
    clausesOf(items, from, order);
    if (order < 0)
        refuse(1062,
               QStringLiteral("The TOP N WITH TIES clause is not allowed without a "
                              "corresponding ORDER BY clause."));
    const QStringList terms = orderTerms(items, places, size_t(order) + 2);
    const QString source =
        from < 0 ? QString() : u' ' + render(items, size_t(from), size_t(order));
    return QStringLiteral(" LIMIT (SELECT count(*) FROM (SELECT rank() OVER (ORDER BY %1) AS "
                          "__planor_rank%2) WHERE __planor_rank <= %3)")
        .arg(terms.join(QStringLiteral(", ")), source, limit);
}

namespace {

// Where each SELECT of a UNION (EXCEPT, INTERSECT) starts among a SELECT's items.
std::vector<size_t> armStarts(const std::vector<Item> &items)
{
    std::vector<size_t> starts{0};
    for (size_t k = 1; k < items.size(); ++k)
        if (isKw(items, long(k), "SELECT") && k + 1 < items.size()
            && (isKw(items, long(k) - 1, "UNION") || isKw(items, long(k) - 1, "ALL")
                || isKw(items, long(k) - 1, "EXCEPT") || isKw(items, long(k) - 1, "INTERSECT")))
            starts.push_back(isKw(items, long(k) + 1, "DISTINCT") ? k + 2 : k + 1);
    return starts;
}

// The name a SELECT list's column goes by: its alias, or the column it reads.
QString columnName(const std::vector<Item> &items, const std::pair<size_t, size_t> &at)
{
    const auto [first, count] = at;
    if (count == 3 && isKw(items, long(first) + 1, "AS") && items[first + 2].ident)
        return items[first + 2].column;
    if (count == 2 && items[first + 1].ident)
        return items[first + 1].column;
    return count == 1 && items[first].ident ? items[first].column : QString();
}

// A UNION (EXCEPT, INTERSECT) is ordered by its first SELECT's names: a name that only a
// later SELECT gives is no column of it (207), where SQLite would take it.
void refuseLaterArmNames(const std::vector<Item> &items,
                         const std::vector<std::pair<size_t, size_t>> &places)
{
    if (armStarts(items).size() < 2)
        return;
    long from = -1, order = -1;
    clausesOf(items, from, order);
    if (order < 0)
        return;
    QStringList names;
    for (const auto &at : places) {
        if (at.second == 0 || items[at.first].text.contains(u'*'))
            return; // names not known here
        names << columnName(items, at).toUpper();
    }
    const auto bounds = [&](size_t k) {
        return k >= items.size() || items[k].kind == IK::Comma || items[k].kind == IK::Keyword;
    };
    for (size_t k = size_t(order) + 2; k < items.size(); ++k) {
        const Item &it = items[k];
        if (it.ident && it.qual.isEmpty() && bounds(k + 1) && items[k - 1].kind != IK::Op
            && (k == size_t(order) + 2 || items[k - 1].kind == IK::Comma)
            && !names.contains(it.column.toUpper()))
            refuse(207, QStringLiteral("Invalid column name '%1'.").arg(it.column));
    }
}

// The types of a derived table's columns that are numbers, or dates, in every SELECT of it
// (or NULL in some): each column's numbers brought to the type SQL Server gives them (an int
// beside money becomes money). A column of texts or values of no known type stays untyped.
DerivedColumns derivedColumns(std::vector<Item> &items)
{
    DerivedColumns out;
    const std::vector<size_t> starts = armStarts(items);
    std::vector<std::vector<std::pair<size_t, size_t>>> arms;
    for (const size_t start : starts) {
        auto places = selectColumns(std::vector<Item>(items.begin() + long(start), items.end()));
        for (auto &p : places)
            p.first += start;
        if (!arms.empty() && places.size() != arms.front().size())
            return out;
        arms.push_back(std::move(places));
    }
    for (size_t c = 0; !arms.empty() && c < arms.front().size(); ++c) {
        const QString name = columnName(items, arms.front()[c]);
        if (name.isEmpty())
            continue;
        std::vector<Item *> values;
        bool numbers = true, dates = true, any = false;
        for (const auto &places : arms) {
            Item *v = selectValue(items, places[c]);
            if (!v) {
                numbers = dates = false;
                break;
            }
            values.push_back(v);
            if (v->text == u"NULL")
                continue;
            any = true;
            numbers = numbers
                && (v->num.code == tsql::kNumInt || v->num.code == tsql::kNumBigInt
                    || isExactNum(v->num));
            dates = dates && v->type == Ty::Date && !v->literal;
        }
        if (!any)
            continue;
        const Item &only = *values.front();
        const bool alone = values.size() == 1;
        // Dates travel in one stored form: a datetime column takes them as they are.
        if (dates) {
            out.insert(name.toUpper(),
                       alone && typeOfCode(only.declared.code) == Ty::Date ? only.declared
                                                                           : ColumnType(135, 23));
            continue;
        }
        if (!numbers)
            continue;
        const NumT n = alone ? only.num : unifyBranches(values);
        out.insert(name.toUpper(),
                   alone && typeOfCode(only.declared.code) == Ty::Number ? only.declared
                                                                         : columnTypeOf(n));
    }
    return out;
}

// The derived tables of a SELECT's FROM and JOIN, tokens b..e, translated before the rest of
// it, so its list and conditions know their columns' types.
void translateDerivedTables(Stmt &s, int b, int e)
{
    bool inFrom = false; // in FROM's list of tables, where a comma parts tables
    for (int k = b + 1; k < e; ++k) {
        const Token &t = s.t[size_t(k)];
        if (t.kind != TokKind::LParen) {
            const QString &w = upper(t);
            if (w == u"FROM" || w == u"JOIN")
                inFrom = true;
            else if (w == u"WHERE" || w == u"GROUP" || w == u"HAVING" || w == u"ORDER"
                     || w == u"UNION" || w == u"EXCEPT" || w == u"INTERSECT" || w == u"OPTION")
                inFrom = false;
            continue;
        }
        const int m = s.match[size_t(k)];
        const Token &before = s.t[size_t(k) - 1];
        int name = m + 1;
        if (name < e && isWord(s.t[size_t(name)], "AS"))
            ++name;
        const bool table = (isWord(before, "FROM") || isWord(before, "JOIN")
                            || (inFrom && before.kind == TokKind::Comma))
            && m < e && isWord(s.t[size_t(k) + 1], "SELECT") && name < e
            && isNameTok(s.t[size_t(name)]) && !isKeyword(s.t[size_t(name)]);
        if (table) {
            Item it;
            DerivedColumns columns;
            it.text = u'(' + selectText(s, k + 1, m, nullptr, &it.num, &columns) + u')';
            if (it.num.code != kNoNum)
                it.type = Ty::Number;
            s.pretranslated.insert(k, it);
            registerDerived(s, nameValue(s.t[size_t(name)]), columns);
        }
        k = m;
    }
}

} // namespace

namespace {

// Where OFFSET stands in ORDER BY … OFFSET n ROWS [FETCH FIRST|NEXT m ROWS ONLY] ending the
// SELECT of tokens b..e, or -1; only a SELECT ending in ROW, ROWS or ONLY is looked through.
int offsetAt(const Stmt &s, int b, int e)
{
    if (e - b < 4)
        return -1;
    const Token &last = s.t[size_t(e) - 1];
    if (!isWord(last, "ROWS") && !isWord(last, "ROW") && !isWord(last, "ONLY"))
        return -1;
    for (int k = e - 1; k > b; --k) {
        if (s.t[size_t(k)].kind == TokKind::RParen)
            k = s.match[size_t(k)];
        else if (isWord(s.t[size_t(k)], "OFFSET"))
            return k;
    }
    return -1;
}

// The OFFSET … FETCH clause at `off` as SQLite's LIMIT … OFFSET; the counts are checked when
// the statement runs, as SQL Server checks them (10742, 10744).
QString pagingClause(Stmt &s, int off, int e)
{
    const auto rowsWord = [&](int from) {
        for (int k = from; k < e; ++k) {
            if (s.t[size_t(k)].kind == TokKind::LParen)
                k = s.match[size_t(k)];
            else if (isWord(s.t[size_t(k)], "ROWS") || isWord(s.t[size_t(k)], "ROW"))
                return k;
        }
        return -1;
    };
    const int rows = rowsWord(off + 1);
    if (rows <= off + 1)
        failNear(s.t[size_t(off)], QStringLiteral("OFFSET sin ROWS"));
    const QString offset = exprText(s, off + 1, rows, LevelOpts{});
    if (rows + 1 == e)
        return QStringLiteral(" LIMIT -1 OFFSET ss_offset(%1)").arg(offset);
    int k = rows + 1;
    if (k + 1 >= e || !isWord(s.t[size_t(k)], "FETCH")
        || !(isWord(s.t[size_t(k) + 1], "NEXT") || isWord(s.t[size_t(k) + 1], "FIRST")))
        failNear(s.t[size_t(k)], QStringLiteral("OFFSET … FETCH"));
    const int fetchRows = rowsWord(k + 2);
    if (fetchRows <= k + 2 || fetchRows + 2 != e || !isWord(s.t[size_t(e) - 1], "ONLY"))
        failNear(s.t[size_t(std::max(fetchRows, k + 1))], QStringLiteral("OFFSET … FETCH"));
    return QStringLiteral(" LIMIT ss_fetch(%1) OFFSET ss_offset(%2)")
        .arg(exprText(s, k + 2, fetchRows, LevelOpts{}), offset);
}

// A SELECT's head: DISTINCT or ALL, and TOP n [PERCENT] [WITH TIES], which becomes a LIMIT.
struct SelectHead {
    QString text = QStringLiteral("SELECT");
    bool distinct = false;
    QString limit; // TOP's count as SQLite writes it; empty without TOP
    double topNumber = -1;
    bool percent = false;
    bool ties = false;
};

// TOP's count at i: a number or a parenthesised expression; where it ends.
int readTopCount(Stmt &s, int i, int e, SelectHead &head)
{
    if (i < e && s.t[size_t(i)].kind == TokKind::Number) {
        head.limit = s.t[size_t(i)].text;
        head.topNumber = head.limit.toDouble();
        return i + 1;
    }
    if (i >= e || s.t[size_t(i)].kind != TokKind::LParen)
        fail(QStringLiteral("TOP sin cantidad"));
    const int m = s.match[size_t(i)];
    if (m >= e)
        fail(QStringLiteral("TOP"));
    Ty ty;
    const QString inner = exprText(s, i + 1, m, LevelOpts{}, &ty);
    head.limit = u'(' + inner + u')';
    bool ok = false;
    head.topNumber = inner.toDouble(&ok);
    if (!ok)
        head.topNumber = -1;
    return m + 1;
}

// The head of the SELECT of tokens b..e; where its list starts.
int readSelectHead(Stmt &s, int b, int e, SelectHead &head)
{
    int i = b + 1;
    if (i < e && (isWord(s.t[size_t(i)], "DISTINCT") || isWord(s.t[size_t(i)], "ALL"))) {
        head.distinct = isWord(s.t[size_t(i)], "DISTINCT");
        head.text += u' ' + s.t[size_t(i)].text.toUpper();
        ++i;
    }
    if (i >= e || !isWord(s.t[size_t(i)], "TOP"))
        return i;
    i = readTopCount(s, i + 1, e, head);
    if (i < e && isWord(s.t[size_t(i)], "PERCENT")) {
        head.percent = true;
        ++i;
    }
    if (i + 1 < e && isWord(s.t[size_t(i)], "WITH") && isWord(s.t[size_t(i) + 1], "TIES")) {
        head.ties = true;
        i += 2;
    }
    return i;
}

// OFFSET … FETCH ending the SELECT whose list starts at i: its LIMIT … OFFSET, e cut before
// it; empty when there is none.
QString pagingOf(Stmt &s, int i, int &e, const SelectHead &head)
{
    const int off = offsetAt(s, i, e);
    if (off < 0)
        return QString();
    if (!head.limit.isEmpty())
        refuse(10741,
               QStringLiteral("A TOP can not be used in the same query or sub-query "
                              "as a OFFSET."));
    if (findWordAtDepth0(s, i, off, "ORDER") < 0)
        failNear(s.t[size_t(off)], QStringLiteral("OFFSET sin ORDER BY"));
    const QString paging = pagingClause(s, off, e);
    e = off;
    return paging;
}

// The statement's own result columns: their SQL Server types, where known (a derived
// table's column is described as the engine finds it, as it always was).
void recordResultTypes(Stmt &s, std::vector<Item> &items,
                       const std::vector<std::pair<size_t, size_t>> &places)
{
    s.resultTypes.clear();
    for (const auto &at : places) {
        const Item *v = selectValue(items, at);
        const bool derived = v && v->ident && s.derived.contains(v->qual.toUpper());
        s.resultTypes << (!v || derived          ? ColumnType()
                              : v->declared.code ? v->declared
                                                 : columnTypeOf(v->num));
    }
}

// INSERT … SELECT: each SELECT of a UNION writes its own rows, each value converted to its
// column.
void convertInsertedColumns(const Stmt &s, std::vector<Item> &items, const QStringList &columns)
{
    for (const size_t start : armStarts(items)) {
        std::vector<Item> arm(items.begin() + long(start), items.end());
        const auto armPlaces = selectColumns(arm);
        if (qsizetype(armPlaces.size()) != columns.size())
            continue;
        for (size_t c = 0; c < armPlaces.size(); ++c)
            if (Item *v = selectValue(arm, armPlaces[c]))
                items[start + size_t(v - arm.data())].text =
                    convertedWrite(s, QString(), columns.at(qsizetype(c)), *v);
    }
}

// TOP n PERCENT: the rows' count rounded up, as SQL Server rounds a percentage of rows.
QString percentLimit(const std::vector<Item> &items, const SelectHead &head)
{
    long from = -1, order = -1;
    clausesOf(items, from, order);
    if (from < 0)
        fail(QStringLiteral("TOP … PERCENT sin FROM"));
    const QString columns = render(items, 0, size_t(from));
    const QString source = render(items, size_t(from), order < 0 ? items.size() : size_t(order));
    const QString counted = QStringLiteral("SELECT ")
        + (head.distinct ? QStringLiteral("DISTINCT ") + columns : QStringLiteral("1")) + u' '
        + source;
    return QStringLiteral(" LIMIT (SELECT CAST(ss_ceiling(count(*) * %1 / 100.0) AS INTEGER) "
                          "FROM (%2))")
        .arg(head.limit, counted);
}

// TOP as SQLite's LIMIT after the SELECT's items (nothing for 100 PERCENT or more).
QString topLimit(const std::vector<Item> &items,
                 const std::vector<std::pair<size_t, size_t>> &places, const SelectHead &head)
{
    for (const Item &it : items)
        if (it.kind == IK::Keyword
            && (it.word == u"UNION" || it.word == u"EXCEPT" || it.word == u"INTERSECT"))
            fail(QStringLiteral("TOP con %1").arg(it.word));
    if (head.ties)
        return tiesLimit(items, places, head.limit, head.distinct || head.percent);
    if (!head.percent)
        return QStringLiteral(" LIMIT ") + head.limit;
    if (head.topNumber >= 100)
        return QString(); // every row
    return percentLimit(items, head);
}

} // namespace

QString selectText(Stmt &s, int b, int e, const QStringList *insertColumns, NumT *single,
                   DerivedColumns *typed)
{
    DepthGuard guard(s);
    // A subquery's columns are its own tables' (see Stmt::qualifyOwn).
    const QString qualifyOwn = std::exchange(s.qualifyOwn, QString());
    struct Restore {
        Stmt &s;
        const QString &was;
        ~Restore() { s.qualifyOwn = was; }
    } restore{s, qualifyOwn};
    SelectHead head;
    const int i = readSelectHead(s, b, e, head);
    if (i >= e)
        fail(QStringLiteral("SELECT sin columnas"));
    const QString paging = pagingOf(s, i, e, head);
    translateDerivedTables(s, i, e);
    checkGrouping(s, i, e);
    std::vector<Item> items = level(s, i, e, LevelOpts{});
    if (typed)
        *typed = derivedColumns(items);
    const auto places = selectColumns(items);
    refuseLaterArmNames(items, places);
    if (s.depth == 1 && !insertColumns)
        recordResultTypes(s, items, places);
    if (single && places.size() == 1) // a scalar subquery has its column's type
        if (const Item *v = selectValue(items, places.front()))
            *single = v->num;
    if (insertColumns)
        convertInsertedColumns(s, items, *insertColumns);
    const QString body = head.text + u' ' + render(items);
    return body + (head.limit.isEmpty() ? paging : topLimit(items, places, head));
}

} // namespace ado::sqlt
