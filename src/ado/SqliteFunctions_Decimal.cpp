// SQL Server's arithmetic: exact decimals and money, integers that overflow at their width,
// "+" on texts and dates, ROUND, CEILING, FLOOR, ABS, SIGN, POWER.

#include "SqliteFunctionsInternal.h"

#include <cmath>
#include <limits>

namespace ado::sqlfn {

namespace {

enum class Op { Add, Sub, Mul, Div, Mod };

QString divideByZero()
{
    return QStringLiteral("Divide by zero error encountered.");
}

// A stored date plus or minus a number of days.
void addDays(sqlite3_context *ctx, const QString &date, double days)
{
    const std::optional<QDateTime> d = tsql::readStoredForm(date);
    const DateText r = d && std::fabs(days) < 3000000.0
        ? tsql::keptAs(d->addMSecs(qint64(std::llround(days * 86400000.0))), DateKind::DateTime)
        : DateText();
    if (!r.valid)
        return resultError(ctx, overflowMessage("datetime"));
    resultText(ctx, tsql::storedForm(r.value));
}

// "+" and "-" of unknown types between a stored date and a number: days added to the date
// (a number less a date is no date arithmetic). True when it was that.
bool dateArith(sqlite3_context *ctx, sqlite3_value *a, sqlite3_value *b, Op op)
{
    const int ta = sqlite3_value_type(a), tb = sqlite3_value_type(b);
    if ((op != Op::Add && op != Op::Sub) || (ta == SQLITE_TEXT) == (tb == SQLITE_TEXT))
        return false;
    sqlite3_value *t = ta == SQLITE_TEXT ? a : b;
    const QString text = textOf(t);
    if (!tsql::isStoredForm(text) || (op == Op::Sub && t != a))
        return false;
    const double days = doubleOf(t == a ? b : a);
    addDays(ctx, text, op == Op::Add ? days : -days);
    return true;
}

void floatArith(sqlite3_context *ctx, sqlite3_value *a, sqlite3_value *b, Op op)
{
    double x = 0, y = 0;
    for (auto [v, out] : {std::pair{a, &x}, std::pair{b, &y}}) {
        if (sqlite3_value_type(v) == SQLITE_TEXT) {
            if (!parseNumber(textOf(v), *out))
                return resultError(ctx, conversionFailed(textOf(v), "float"));
        } else {
            *out = doubleOf(v);
        }
    }
    if ((op == Op::Div || op == Op::Mod) && y == 0)
        return resultError(ctx, divideByZero());
    switch (op) {
    case Op::Add:
        return resultFloat(ctx, x + y);
    case Op::Sub:
        return resultFloat(ctx, x - y);
    case Op::Mul:
        return resultFloat(ctx, x * y);
    case Op::Div:
        return resultFloat(ctx, x / y);
    case Op::Mod:
        return resultFloat(ctx, std::fmod(x, y));
    }
}

// Whether the operands are worked out as integers: the result type says so, or, types
// unknown, two integers stay integers and a text with an integer must read as one (int
// outranks varchar).
bool integerOperands(int code, int ta, int tb)
{
    const auto integral = [](int type) { return type == SQLITE_INTEGER || type == SQLITE_TEXT; };
    return code == tsql::kNumInt || code == tsql::kNumBigInt
        || (code == tsql::kNumUnknown && integral(ta) && integral(tb)
            && (ta == SQLITE_INTEGER || tb == SQLITE_INTEGER));
}

void integerArith(sqlite3_context *ctx, sqlite3_value *a, sqlite3_value *b, Op op, int code)
{
    sqlite3_int64 x = 0, y = 0;
    if (!readInteger(ctx, a, x) || !readInteger(ctx, b, y))
        return;
    const __int128 X = x, Y = y;
    switch (op) {
    case Op::Add:
        return resultInteger(ctx, X + Y, code);
    case Op::Sub:
        return resultInteger(ctx, X - Y, code);
    case Op::Mul:
        return resultInteger(ctx, X * Y, code);
    case Op::Div:
        return y == 0 ? resultError(ctx, divideByZero()) : resultInteger(ctx, X / Y, code);
    case Op::Mod:
        return y == 0 ? resultError(ctx, divideByZero()) : resultInteger(ctx, X % Y, code);
    }
}

// The scale of a quotient: the result's, money's 4, or, types unknown, as
// decimal(p1,s1) / decimal(p2,s2) would have it; at most 20.
int quotientScale(const Decimal &x, const Decimal &y, int code)
{
    int scale = code >= 0 ? code : 4;
    if (code == tsql::kNumUnknown) {
        const int p2 = std::max(tsql::integralDigits(y) + y.scale, 1);
        scale = std::max(6, x.scale + p2 + 1);
    }
    return std::min(scale, 20);
}

void decimalArith(sqlite3_context *ctx, sqlite3_value *a, sqlite3_value *b, Op op, int code)
{
    const char *type = typeNameOf(code);
    Decimal x, y, r;
    if (!readDecimal(ctx, a, x, type) || !readDecimal(ctx, b, y, type))
        return;
    if ((op == Op::Div || op == Op::Mod) && y.m == 0)
        return resultError(ctx, divideByZero());
    bool ok = true;
    switch (op) {
    case Op::Add:
        ok = tsql::decimalAdd(x, y, r);
        break;
    case Op::Sub:
        ok = tsql::decimalAdd(x, Decimal{-y.m, y.scale}, r);
        break;
    case Op::Mul:
        ok = tsql::decimalMul(x, y, r);
        break;
    case Op::Div:
        ok = tsql::decimalDiv(x, y, quotientScale(x, y, code), r);
        break;
    case Op::Mod:
        ok = tsql::decimalMod(x, y, r);
        break;
    }
    if (!ok)
        return resultError(ctx, overflowMessage(type));
    if (code >= 0)
        r = tsql::decimalRounded(r, code);
    else if (code == tsql::kNumMoney)
        r = tsql::decimalRounded(r, 4);
    resultDecimal(ctx, r, code);
}

// SQL Server's arithmetic with the result type the translation worked out (`code`, see
// NumCode): integers overflow at their width, decimals are exact and rounded to the
// result's scale, floats are binary; a division by zero fails.
void arith(sqlite3_context *ctx, sqlite3_value *a, sqlite3_value *b, Op op, int code)
{
    const int ta = sqlite3_value_type(a), tb = sqlite3_value_type(b);
    if (ta == SQLITE_NULL || tb == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    if (code == tsql::kNumUnknown && dateArith(ctx, a, b, op))
        return;
    // Float outranks every other number: a float value of a type not known makes it float.
    if (code == tsql::kNumFloat
        || (code == tsql::kNumUnknown && (ta == SQLITE_FLOAT || tb == SQLITE_FLOAT)))
        return floatArith(ctx, a, b, op);
    if (integerOperands(code, ta, tb))
        return integerArith(ctx, a, b, op, code);
    decimalArith(ctx, a, b, op, code);
}

} // namespace

void fnAdd(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    arith(ctx, argv[0], argv[1], Op::Add, codeArg(argv[2]));
}

void fnSub(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    arith(ctx, argv[0], argv[1], Op::Sub, codeArg(argv[2]));
}

void fnMul(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    arith(ctx, argv[0], argv[1], Op::Mul, codeArg(argv[2]));
}

void fnDiv(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    arith(ctx, argv[0], argv[1], Op::Div, codeArg(argv[2]));
}

void fnMod(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    arith(ctx, argv[0], argv[1], Op::Mod, codeArg(argv[2]));
}

// SQL Server's "+": text + text joins, a date + a number adds days, a text + a number
// is a number (the text converted, or a conversion error).
void fnPlus(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    sqlite3_value *a = argv[0], *b = argv[1];
    const int ta = sqlite3_value_type(a), tb = sqlite3_value_type(b);
    if (ta == SQLITE_NULL || tb == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    tsql::Decimal exact;
    if ((ta == SQLITE_BLOB && !exactOf(a, exact)) || (tb == SQLITE_BLOB && !exactOf(b, exact)))
        return resultError(ctx,
                           QStringLiteral("Operand type clash: varbinary is "
                                          "incompatible with +."));
    const bool textA = ta == SQLITE_TEXT, textB = tb == SQLITE_TEXT;
    if (textA && textB) {
        const sqlite3_int64 total = sqlite3_int64(sqlite3_value_bytes(a)) + sqlite3_value_bytes(b);
        if (total > lengthLimit(ctx))
            return sqlite3_result_error_toobig(ctx);
        return resultText(ctx, textOf(a) + textOf(b));
    }
    if (textA || textB) {
        sqlite3_value *t = textA ? a : b;
        sqlite3_value *n = textA ? b : a;
        const QString text = textOf(t);
        if (tsql::isStoredForm(text))
            return addDays(ctx, text, doubleOf(n));
    }
    arith(ctx, a, b, Op::Add, tsql::kNumUnknown);
}

namespace {

void fnRound(sqlite3_context *ctx, int argc, sqlite3_value **argv, bool up)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER)
        return sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
    // An exact number stays exact: the whole number at or above (below) it.
    if (tsql::Decimal d; exactOf(argv[0], d)) {
        tsql::Decimal whole = tsql::decimalTruncated(d, 0), rest;
        if (tsql::decimalAdd(d, tsql::Decimal{-whole.m, 0}, rest) && rest.m != 0)
            whole.m += (up && d.m > 0) ? 1 : (!up && d.m < 0) ? -1 : 0;
        return resultExact(ctx, whole);
    }
    double x = 0;
    if (!parseNumber(textOf(argv[0]), x))
        return resultError(ctx, conversionFailed(textOf(argv[0]), "float"));
    sqlite3_result_double(ctx, up ? std::ceil(x) : std::floor(x));
}

} // namespace

void fnCeiling(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    fnRound(ctx, argc, argv, true);
}

void fnFloor(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    fnRound(ctx, argc, argv, false);
}

// ROUND(x, n[, cut[, precision, code]]): halves away from zero on the decimal, n < 0
// rounds to tens, hundreds...; a third argument other than 0 cuts instead. The result keeps
// x's type (precision and code as the translation knows them): a rounded value beyond the
// type fails as SQL Server fails (ROUND(748.58, -3) overflows decimal(5,2)).
void fnRoundTo(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (isNull(argv[0]) || isNull(argv[1]))
        return sqlite3_result_null(ctx);
    const int n = std::clamp(sqlite3_value_int(argv[1]), -38, 38);
    const bool cut = argc > 2 && !isNull(argv[2]) && sqlite3_value_int(argv[2]) != 0;
    const int precision = argc > 4 && !isNull(argv[3]) ? sqlite3_value_int(argv[3]) : 0;
    const int code = argc > 4 ? codeArg(argv[4]) : tsql::kNumUnknown;
    const int type = sqlite3_value_type(argv[0]);
    const bool integer = type == SQLITE_INTEGER;
    if (integer && n >= 0)
        return sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
    Decimal d;
    if (!readDecimal(ctx, argv[0], d, "float"))
        return;
    // Rounding to n < 0 decimals is rounding d / 10^-n to whole units.
    Decimal shifted{d.m, d.scale + std::max(-n, 0)};
    const int to = std::max(n, 0);
    shifted = cut ? tsql::decimalTruncated(shifted, to) : tsql::decimalRounded(shifted, to);
    for (int k = 0; k < -n && shifted.m != 0; ++k)
        if (__builtin_mul_overflow(shifted.m, 10, &shifted.m))
            return resultError(ctx, overflowMessage(typeNameOf(code)));
    if (integer)
        return resultInteger(ctx, shifted.m, code == tsql::kNumInt ? code : tsql::kNumBigInt);
    if (type != SQLITE_BLOB)
        return sqlite3_result_double(ctx, tsql::decimalToDouble(shifted));
    if (code >= 0 && precision > 0 && tsql::integralDigits(shifted) > precision - code)
        return resultError(ctx, overflowMessage("numeric"));
    resultDecimal(ctx, shifted, code);
}

namespace {

// ABS and SIGN keep their argument's type; a text is read as float, as SQL Server reads it.
void absOrSign(sqlite3_context *ctx, sqlite3_value *v, bool sign)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return sqlite3_result_null(ctx);
    case SQLITE_INTEGER: {
        const sqlite3_int64 i = sqlite3_value_int64(v);
        if (sign)
            return sqlite3_result_int(ctx, (i > 0) - (i < 0));
        if (i == std::numeric_limits<sqlite3_int64>::min())
            return resultError(ctx, overflowMessage("bigint"));
        return sqlite3_result_int64(ctx, i < 0 ? -i : i);
    }
    case SQLITE_BLOB: {
        Decimal d;
        if (!readDecimal(ctx, v, d, "numeric"))
            return;
        return resultExact(ctx,
                           sign ? Decimal{(d.m > 0) - (d.m < 0), 0}
                                : Decimal{d.m < 0 ? -d.m : d.m, d.scale});
    }
    default: {
        double x = sqlite3_value_double(v);
        if (sqlite3_value_type(v) == SQLITE_TEXT && !parseNumber(textOf(v), x))
            return resultError(ctx, conversionFailed(textOf(v), "float"));
        sqlite3_result_double(ctx, sign ? double((x > 0) - (x < 0)) : std::fabs(x));
    }
    }
}

} // namespace

void fnAbs(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    absOrSign(ctx, argv[0], false);
}

void fnSign(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    absOrSign(ctx, argv[0], true);
}

// ss_power(x, y, code): POWER with the type of x (`code` as NumCode); whole powers of
// integers and decimals are exact.
void fnPower(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (anyNull(2, argv))
        return sqlite3_result_null(ctx);
    int code = int(sqlite3_value_int64(argv[2]));
    const double y = doubleOf(argv[1]);
    const bool wholeExponent = y >= 0 && y <= 64 && y == std::floor(y);
    if (Decimal d; code == tsql::kNumUnknown && exactOf(argv[0], d))
        code = d.scale;
    else if (code == tsql::kNumUnknown)
        code = sqlite3_value_type(argv[0]) == SQLITE_INTEGER ? tsql::kNumBigInt : tsql::kNumFloat;
    double x = 0;
    if (!readFloat(ctx, argv[0], x))
        return;
    if (code == tsql::kNumFloat) {
        const double r = std::pow(x, y);
        if (!std::isfinite(r))
            return resultError(ctx,
                               QStringLiteral("An invalid floating point operation occurred."));
        return sqlite3_result_double(ctx, r);
    }
    if (code == tsql::kNumInt || code == tsql::kNumBigInt) {
        if (!wholeExponent) // SQL Server computes in float and cuts the fraction
            return resultInteger(ctx, __int128(std::trunc(std::pow(x, y))), code);
        sqlite3_int64 base = 0;
        if (!readInteger(ctx, argv[0], base))
            return;
        __int128 r = 1;
        for (int k = 0; k < int(y); ++k) {
            r *= base;
            if (r > std::numeric_limits<qint64>::max() || r < std::numeric_limits<qint64>::min())
                return resultError(ctx, overflowMessage(typeNameOf(code)));
        }
        return resultInteger(ctx, r, code);
    }
    Decimal d, r{1, 0};
    if (!readDecimal(ctx, argv[0], d, typeNameOf(code)))
        return;
    bool exact = wholeExponent;
    for (int k = 0; exact && k < int(y); ++k)
        exact = tsql::decimalMul(r, d, r);
    if (!exact && !tsql::decimalFromDouble(std::pow(x, y), r))
        return resultError(ctx, overflowMessage(typeNameOf(code)));
    resultDecimal(ctx, tsql::decimalRounded(r, code >= 0 ? code : 4), code);
}

} // namespace ado::sqlfn
