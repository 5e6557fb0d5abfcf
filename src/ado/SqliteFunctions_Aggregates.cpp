// SUM and AVG with SQL Server's exact result types, the one value of a subquery, and the
// error a statement raises whatever its rows.

#include "SqliteFunctionsInternal.h"

namespace ado::sqlfn {

// ss_raise(x, message): fails with the message where the statement reaches it; stands for
// what SQL Server refuses whatever the rows (SUM of a text column: 8117).
void fnRaise(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    resultError(ctx, textOf(argv[1]));
}

namespace {

// SUM and AVG, exact: integers add as integers, anything else as decimals. The result's
// type (see NumCode) is the function's own data: ss_sum_money, ss_avg_d2, ...
struct Accumulator {
    Decimal sum;
    double floatSum = 0;
    sqlite3_int64 count = 0;
    int code = tsql::kNumUnknown;
    bool anyDecimal = false;
    bool overflow = false;
};

// The accumulator in SQLite's aggregate memory, aligned for its 128-bit sum (SQLite only
// aligns to 8 bytes); null before the first row when `create` is false.
Accumulator *accumulatorOf(sqlite3_context *ctx, bool create)
{
    constexpr int align = alignof(Accumulator);
    void *raw = sqlite3_aggregate_context(ctx, create ? int(sizeof(Accumulator)) + align : 0);
    if (!raw)
        return nullptr;
    const auto at = (reinterpret_cast<quintptr>(raw) + align - 1) & ~quintptr(align - 1);
    return reinterpret_cast<Accumulator *>(at);
}

} // namespace

void accumulate(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    sqlite3_value *v = argv[0];
    const int type = sqlite3_value_type(v);
    if (type == SQLITE_NULL)
        return;
    Accumulator *acc = accumulatorOf(ctx, true);
    if (!acc)
        return sqlite3_result_error_nomem(ctx);
    if (acc->count++ == 0)
        *acc =
            Accumulator{{}, 0, 1, *static_cast<const int *>(sqlite3_user_data(ctx)), false, false};
    // A float among values of a type not known makes the sum float, as SQL Server types it.
    if (acc->code == tsql::kNumUnknown && type == SQLITE_FLOAT) {
        acc->code = tsql::kNumFloat;
        acc->floatSum = tsql::decimalToDouble(acc->sum);
    }
    if (acc->code == tsql::kNumFloat) {
        acc->floatSum += doubleOf(v);
        return;
    }
    Decimal d;
    if (type == SQLITE_INTEGER) {
        d = {sqlite3_value_int64(v), 0};
    } else if (type == SQLITE_BLOB
               && tsql::decimalFromStored(sqlite3_value_blob(v), sqlite3_value_bytes(v), d)) {
        acc->anyDecimal = true;
    } else {
        if (!readDecimal(ctx, v, d, "numeric"))
            return;
        acc->anyDecimal = true;
    }
    // SUM(CASE WHEN … THEN amount ELSE 0 END) adds a zero on most rows: it changes neither
    // the sum nor, at a scale no larger than the sum's, its scale.
    if (d.m == 0 && d.scale <= acc->sum.scale)
        return;
    if (!tsql::decimalAdd(acc->sum, d, acc->sum))
        acc->overflow = true;
}

// A row leaving a window frame (SUM(x) OVER (… ROWS …)).
void unaccumulate(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    sqlite3_value *v = argv[0];
    const int type = sqlite3_value_type(v);
    Accumulator *acc = accumulatorOf(ctx, true);
    if (type == SQLITE_NULL || !acc || acc->count == 0)
        return;
    --acc->count;
    if (acc->code == tsql::kNumFloat) {
        acc->floatSum -= doubleOf(v);
        return;
    }
    Decimal d;
    if (type == SQLITE_INTEGER)
        d = {sqlite3_value_int64(v), 0};
    else if (!readDecimal(ctx, v, d, "numeric"))
        return;
    if (!tsql::decimalAdd(acc->sum, Decimal{-d.m, d.scale}, acc->sum))
        acc->overflow = true;
}

namespace {

void finish(sqlite3_context *ctx, bool average)
{
    const Accumulator *acc = accumulatorOf(ctx, false);
    if (!acc || acc->count == 0)
        return sqlite3_result_null(ctx);
    const int code = acc->code;
    if (code == tsql::kNumFloat)
        return resultFloat(ctx, average ? acc->floatSum / double(acc->count) : acc->floatSum);
    if (acc->overflow)
        return resultError(ctx, overflowMessage(typeNameOf(code)));
    const bool integers = code == tsql::kNumInt || code == tsql::kNumBigInt
        || (code == tsql::kNumUnknown && !acc->anyDecimal);
    if (integers) {
        // AVG of integers is an integer, cut toward zero.
        const Decimal whole = tsql::decimalTruncated(acc->sum, 0);
        // AVG sums in its argument's type too: a sum past int (bigint) overflows (8115).
        const __int128 top = code == tsql::kNumInt ? std::numeric_limits<qint32>::max()
                                                   : std::numeric_limits<qint64>::max();
        if (average && (code == tsql::kNumInt || code == tsql::kNumBigInt)
            && (whole.m > top || whole.m < -top - 1))
            return resultError(ctx, overflowMessage(typeNameOf(code)));
        return resultInteger(ctx, average ? whole.m / acc->count : whole.m, code);
    }
    Decimal r = acc->sum;
    const int scale = code >= 0 ? code : code == tsql::kNumMoney ? 4 : r.scale;
    if (average
        && !tsql::decimalDiv(r, Decimal{acc->count, 0},
                             code == tsql::kNumUnknown ? std::max(scale, 6) : scale, r))
        return resultError(ctx, overflowMessage(typeNameOf(code)));
    resultDecimal(ctx, tsql::decimalRounded(r, scale), code);
}

} // namespace

void finishSum(sqlite3_context *ctx)
{
    finish(ctx, false);
}

void finishAvg(sqlite3_context *ctx)
{
    finish(ctx, true);
}

namespace {

// ss_one(v): the one value of a subquery that stands for a value; more than one row fails
// as on the server (512), none gives NULL.
struct OneValue {
    sqlite3_value *value;
    int rows;
};

} // namespace

void oneStep(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    auto *one = static_cast<OneValue *>(sqlite3_aggregate_context(ctx, sizeof(OneValue)));
    if (!one)
        return sqlite3_result_error_nomem(ctx);
    if (one->rows++ == 0)
        one->value = sqlite3_value_dup(argv[0]);
}

void oneFinal(sqlite3_context *ctx)
{
    auto *one = static_cast<OneValue *>(sqlite3_aggregate_context(ctx, 0));
    if (!one || one->rows == 0)
        return sqlite3_result_null(ctx);
    if (one->rows > 1)
        resultError(ctx,
                    QStringLiteral("Subquery returned more than 1 value. This is not "
                                   "permitted when the subquery follows =, !=, <, <= , >, "
                                   ">= or when the subquery is used as an expression."));
    else if (one->value)
        sqlite3_result_value(ctx, one->value);
    sqlite3_value_free(one->value);
}

} // namespace ado::sqlfn
