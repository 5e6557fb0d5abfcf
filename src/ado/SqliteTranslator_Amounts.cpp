// The translator's amounts: money and decimals travel between SQLite's operators in the exact
// stored form of TsqlDecimal.h (a BLOB whose bytes sort as the numbers do). SQLite compares
// such a BLOB with another BLOB by its bytes, but puts any BLOB above any number, so what
// meets an amount in a comparison, a CASE, COALESCE or a write is brought to the same form
// first: a number literal at once (X'…'), anything else through ss_dec.

#include "SqliteTranslatorInternal.h"

namespace ado::sqlt {

bool isExactNum(const NumT &n)
{
    return n.code >= 0 || n.code == tsql::kNumMoney;
}

QString exactLiteral(const tsql::Decimal &d)
{
    unsigned char bytes[tsql::kStoredDecimalMax];
    const int n = tsql::storedDecimal(d, bytes);
    return QStringLiteral("X'")
        + QString::fromLatin1(
               QByteArray(reinterpret_cast<const char *>(bytes), n).toHex().toUpper())
        + u'\'';
}

void setNumberLiteral(Item &it, const QString &number)
{
    it.number = number;
    it.type = Ty::Number;
    it.literal = false;
    it.ident = false;
    it.num = numOfLiteral(number.startsWith(u'-') ? number.mid(1) : number);
    if (isExactNum(it.num) && number.size() > 38) {
        QString digits = number;
        digits.remove(u'-').remove(u'+').remove(u'.');
        while (digits.startsWith(u'0'))
            digits.remove(0, 1);
        if (digits.size() > 38
            || (number.contains(u'.') && number.size() - number.indexOf(u'.') - 1 > 38))
            refuse(1007,
                   QStringLiteral("The number '%1' is out of the range for numeric "
                                  "representation (maximum precision 38).")
                       .arg(number.left(100)));
    }
    tsql::Decimal d;
    it.text = isExactNum(it.num) && tsql::decimalFromText(number, d) ? exactLiteral(d) : number;
}

namespace {

bool isNullItem(const Item &it)
{
    return it.text == u"NULL";
}

bool isKnownNumber(const Item &it)
{
    return it.num.code == tsql::kNumInt || it.num.code == tsql::kNumBigInt
        || it.num.code == tsql::kNumFloat;
}

// A value whose type the translation does not know (a column of a subquery, an expression
// of such columns): an amount may stand there as well as any other number.
bool isUntyped(const Item &it)
{
    return it.num.code == tsql::kNumUnknown
        || (it.num.code == kNoNum && it.type == Ty::Unknown && !isNullItem(it));
}

// SQL Server's type of a CASE or COALESCE of branches typed a and b: float over decimal over
// money over bigint over int; decimals keep the larger whole part and the larger scale.
NumT higher(const NumT &a, const NumT &b)
{
    if (a.code == tsql::kNumFloat || b.code == tsql::kNumFloat)
        return {tsql::kNumFloat, 53};
    if (a.code >= 0 || b.code >= 0) {
        const auto [p1, s1] = asDecimal(a);
        const auto [p2, s2] = asDecimal(b);
        const int scale = std::max(s1, s2);
        return {scale, std::min(38, std::max(p1 - s1, p2 - s2) + scale)};
    }
    if (a.code == tsql::kNumMoney || b.code == tsql::kNumMoney)
        return {tsql::kNumMoney, 19};
    if (a.code == tsql::kNumBigInt || b.code == tsql::kNumBigInt)
        return {tsql::kNumBigInt, 19};
    return {tsql::kNumInt, 10};
}

// Texts among branches with a number take the number's type, the higher by precedence
// (COALESCE(' ', 1) is 0): each is converted as CAST would, failing as it would.
void textsAsNumber(const std::vector<Item *> &branches)
{
    NumT top;
    bool texts = false;
    for (const Item *b : branches) {
        const Item &a = *b;
        texts = texts || a.type == Ty::Text;
        if (a.num.code != kNoNum && a.num.code != tsql::kNumUnknown && !isNullItem(a))
            top = top.code == kNoNum ? a.num : higher(top, a.num);
    }
    if (!texts || top.code == kNoNum)
        return;
    for (Item *b : branches) {
        Item &a = *b;
        if (a.type != Ty::Text)
            continue;
        switch (top.code) {
        case tsql::kNumInt:
            a.text = QStringLiteral("ss_toint(%1)").arg(a.text);
            break;
        case tsql::kNumBigInt:
            a.text = QStringLiteral("ss_toint(%1, 8)").arg(a.text);
            break;
        case tsql::kNumFloat:
            a.text = QStringLiteral("ss_tonum(%1)").arg(a.text);
            break;
        case tsql::kNumMoney:
            a.text = QStringLiteral("ss_todec(%1, -1, 4)").arg(a.text);
            break;
        default:
            a.text =
                QStringLiteral("ss_todec(%1, %2, %3)").arg(a.text).arg(top.prec).arg(top.code);
        }
        a.type = Ty::Number;
        a.num = top;
        a.literal = false;
        a.number.clear();
    }
}

} // namespace

void makeExact(Item &it, bool money)
{
    if (isNullItem(it) || it.type == Ty::Date || (isExactNum(it.num) && it.number.isEmpty()))
        return;
    tsql::Decimal d;
    if (!it.number.isEmpty() && tsql::decimalFromText(it.number, d)) {
        it.text = exactLiteral(d);
    } else if (it.literal) {
        it.text = (money ? QStringLiteral("ss_todec(%1, -1, 4)") : QStringLiteral("ss_dec(%1)"))
                      .arg(quoteText(it.value));
        it.literal = false;
    } else if (!it.text.startsWith(u"ss_dec(")) {
        it.text = QStringLiteral("ss_dec(") + it.text + u')';
    }
    it.number.clear();
    it.ident = false;
    it.type = Ty::Number;
}

bool knowsSchema(const Stmt &s)
{
    return s.schema && *s.schema;
}

void coerceExactPair(Item &a, Item &b, bool schemaKnown)
{
    const bool ea = isExactNum(a.num), eb = isExactNum(b.num);
    if (ea && eb)
        return;
    if (ea || eb) {
        Item &exact = ea ? a : b;
        Item &other = ea ? b : a;
        if (isNullItem(other) || other.type == Ty::Date)
            return;
        // A decimal literal against an int or float value: SQLite compares the number
        // with the value exactly, and an index on the value still serves.
        if (!exact.number.isEmpty() && isKnownNumber(other) && other.number.isEmpty()) {
            exact.text = exact.number;
            return;
        }
        // Float outranks the amount: compared as floats, as SQL Server compares them.
        if (other.num.code == tsql::kNumFloat && other.number.isEmpty()) {
            exact.text = QStringLiteral("ss_tonum(") + exact.text + u')';
            return;
        }
        makeExact(other, exact.num.code == tsql::kNumMoney);
        return;
    }
    // A number literal against a value of no known type, which may be an amount.
    Item *literal = !a.number.isEmpty() ? &a : (!b.number.isEmpty() ? &b : nullptr);
    if (!literal || !schemaKnown)
        return;
    Item &other = literal == &a ? b : a;
    if (other.number.isEmpty() && isUntyped(other)) {
        makeExact(other);
        makeExact(*literal);
    }
}

NumT unifyBranches(const std::vector<Item *> &branches)
{
    textsAsNumber(branches);
    NumT out;
    bool any = false, untyped = false;
    for (const Item *b : branches) {
        if (isNullItem(*b))
            continue;
        if (b->num.code == kNoNum && b->type != Ty::Unknown)
            return {}; // a text or a date
        if (isUntyped(*b)) {
            untyped = true;
            continue;
        }
        out = any ? higher(out, b->num) : b->num;
        any = true;
    }
    if (!any)
        return untyped ? NumT{tsql::kNumUnknown, 0} : NumT{};
    if (isExactNum(out)) {
        for (Item *b : branches)
            makeExact(*b, out.code == tsql::kNumMoney);
        return out;
    }
    if (untyped)
        return {tsql::kNumUnknown, 0};
    if (out.code == tsql::kNumFloat)
        for (Item *b : branches)
            if (isExactNum(b->num))
                b->text =
                    b->number.isEmpty() ? QStringLiteral("ss_tonum(") + b->text + u')' : b->number;
    return out;
}

QString negated(const Item &it)
{
    if (isKnownNumber(it))
        return QStringLiteral("- ") + it.text;
    // The exact form, and any value that may be in it, is negated by the engine: SQLite's
    // own minus would read the BLOB as a number.
    return QStringLiteral("ss_sub(0, %1, %2)").arg(it.text, codeText(it.num));
}

} // namespace ado::sqlt
