// CONVERT and CAST to each type, ISNUMERIC, and the errors of a value too large for an
// integer type.

#include "SqliteFunctionsInternal.h"

#include <QRegularExpression>

#include <climits>
#include <cmath>
#include <limits>

namespace ado::sqlfn {

// ss_toint(value[, bytes[, fromMoney]]): CONVERT to an integer type of that width (1
// tinyint, 2 smallint, 4 int, 8 bigint; int when absent), and what such a column keeps of a
// value written to it; out of the type's range, the server's error (integerConversionError).
// A decimal is cut toward zero, money (fromMoney 1) rounded to the nearest whole, halves
// away from zero, as SQL Server does.
void fnToInt(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    sqlite3_value *v = argv[0];
    const int bytes = argc > 1 ? sqlite3_value_int(argv[1]) : 4;
    double x = 0;
    QString error;
    tsql::Decimal exact;
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return sqlite3_result_null(ctx);
    case SQLITE_INTEGER: {
        const sqlite3_int64 whole = sqlite3_value_int64(v);
        error = integerConversionError(double(whole), bytes, true, QString());
        if (!error.isEmpty())
            return resultError(ctx, error);
        return sqlite3_result_int64(ctx, whole);
    }
    case SQLITE_FLOAT:
        x = std::trunc(sqlite3_value_double(v));
        error = integerConversionError(x, bytes, false, QString());
        break;
    case SQLITE_BLOB:
        if (exactOf(v, exact)) {
            const bool money = argc > 2 && sqlite3_value_int(argv[2]) != 0;
            const __int128 whole =
                (money ? tsql::decimalRounded(exact, 0) : tsql::decimalTruncated(exact, 0)).m;
            error = whole > std::numeric_limits<qint64>::max()
                    || whole < std::numeric_limits<qint64>::min()
                ? overflowMessage(integerTypeName(bytes))
                : integerConversionError(double(whole), bytes, money, QString()); // money: 220
            if (!error.isEmpty())
                return resultError(ctx, error);
            return sqlite3_result_int64(ctx, sqlite3_int64(whole));
        }
        [[fallthrough]];
    default: {
        const QString t = textOf(v).trimmed();
        if (t.isEmpty())
            return sqlite3_result_int(ctx, 0);
        bool ok = false;
        const qlonglong n = t.toLongLong(&ok);
        // Digits alone that no 64-bit integer holds overflow; anything else is no integer.
        static const QRegularExpression digits(QStringLiteral("^[+-]?[0-9]+$"));
        if (!ok && !digits.match(t).hasMatch())
            return resultError(ctx, conversionFailed(t, integerTypeName(bytes)));
        error = integerConversionError(ok ? double(n) : 1e30, bytes, false, t);
        if (error.isEmpty())
            return sqlite3_result_int64(ctx, n);
    }
    }
    if (!error.isEmpty())
        return resultError(ctx, error);
    sqlite3_result_int64(ctx, sqlite3_int64(x));
}

// ss_tonum(value): CAST/CONVERT to float; a text read as a number.
void fnToNum(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    sqlite3_value *v = argv[0];
    tsql::Decimal exact;
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return sqlite3_result_null(ctx);
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        return sqlite3_result_value(ctx, v);
    case SQLITE_BLOB:
        if (exactOf(v, exact))
            return sqlite3_result_double(ctx, tsql::decimalToDouble(exact));
        [[fallthrough]];
    default: {
        double x = 0;
        // A text that is no number, or one beyond a float's range, as the server says it.
        if (!parseNumber(textOf(v), x))
            return resultError(ctx,
                               QStringLiteral("Error converting data type varchar to float."));
        sqlite3_result_double(ctx, x);
    }
    }
}

void fnToBit(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    sqlite3_value *v = argv[0];
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return sqlite3_result_null(ctx);
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        return sqlite3_result_int(ctx, sqlite3_value_double(v) != 0 ? 1 : 0);
    case SQLITE_BLOB:
        if (tsql::Decimal d; exactOf(v, d))
            return sqlite3_result_int(ctx, d.m != 0 ? 1 : 0);
        [[fallthrough]];
    default: {
        const QString t = textOf(v).trimmed();
        if (t.compare(u"true", Qt::CaseInsensitive) == 0)
            return sqlite3_result_int(ctx, 1);
        if (t.compare(u"false", Qt::CaseInsensitive) == 0)
            return sqlite3_result_int(ctx, 0);
        double x = 0;
        if (!parseNumber(t, x))
            return resultError(ctx, conversionFailed(t, "bit"));
        sqlite3_result_int(ctx, x != 0 ? 1 : 0);
    }
    }
}

namespace {

// CONVERT's styles 0 and 100 (mon dd yyyy hh:miAM) and 9 and 109 (mon dd yyyy
// hh:mi:ss:mmmAM): the month's short name in the session's language, day and hour padded
// with a blank.
QString monthNameStyle(const QDateTime &d, bool seconds, tsql::Language language)
{
    static const char *const names[2][12] = {
        {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"},
        {"Ene", "Feb", "Mar", "Abr", "May", "Jun", "Jul", "Ago", "Sep", "Oct", "Nov", "Dic"}};
    const QDate date = d.date();
    const QTime time = d.time();
    const int hour = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
    QString text = QStringLiteral("%1 %2 %3 %4:%5")
                       .arg(QLatin1String(
                           names[language == tsql::Language::Spanish ? 1 : 0][date.month() - 1]))
                       .arg(date.day(), 2, 10, QLatin1Char(' '))
                       .arg(date.year(), 4, 10, QLatin1Char('0'))
                       .arg(hour, 2, 10, QLatin1Char(' '))
                       .arg(time.minute(), 2, 10, QLatin1Char('0'));
    if (seconds)
        text += QStringLiteral(":%1:%2")
                    .arg(time.second(), 2, 10, QLatin1Char('0'))
                    .arg(time.msec(), 3, 10, QLatin1Char('0'));
    return text + (time.hour() < 12 ? QLatin1String("AM") : QLatin1String("PM"));
}

QString dateStyleFormat(sqlite3_int64 style, bool &known)
{
    const tsql::DateStyle *row =
        style >= INT_MIN && style <= INT_MAX ? tsql::dateStyle(int(style)) : nullptr;
    known = row && *row->format;
    return known ? QString::fromLatin1(row->format) : QString();
}

} // namespace

// ss_totext(value, length, style): CONVERT to a character type. A date value with a date
// style gives that style's text; anything else its own text, cut to the length.
void fnToText(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    sqlite3_value *v = argv[0];
    if (isNull(v))
        return sqlite3_result_null(ctx);
    const sqlite3_int64 length = argc > 1 && !isNull(argv[1]) ? sqlite3_value_int64(argv[1]) : -1;
    QString text = textOf(v);
    const sqlite3_int64 style = argc > 2 && !isNull(argv[2]) ? sqlite3_value_int64(argv[2]) : -1;
    if ((style == 0 || style == 100 || style == 9 || style == 109)
        && sqlite3_value_type(v) == SQLITE_TEXT) {
        if (const auto d = tsql::readStoredForm(text))
            text = monthNameStyle(*d, style % 100 == 9, sessionOf(ctx).language);
    } else if (argc > 2 && !isNull(argv[2]) && sqlite3_value_int64(argv[2]) != 0
               && sqlite3_value_type(v) == SQLITE_TEXT) {
        bool known = false;
        const QString format = dateStyleFormat(sqlite3_value_int64(argv[2]), known);
        if (!known)
            return resultError(ctx,
                               QStringLiteral("%1 is not a valid style number when "
                                              "converting from datetime to a character "
                                              "string.")
                                   .arg(sqlite3_value_int64(argv[2])));
        if (const auto d = tsql::readStoredForm(text))
            text = d->toString(format);
    }
    if (length >= 0 && text.size() > length)
        text.truncate(qsizetype(length));
    resultText(ctx, text);
}

// ss_totime(value, scale): CONVERT to time(scale), as SQL Server writes it: hh:mm:ss and
// `scale` decimals, rounded. A text is read with its seven decimals; a date keeps its time.
void fnToTime(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    sqlite3_value *v = argv[0];
    if (isNull(v))
        return sqlite3_result_null(ctx);
    if (sqlite3_value_type(v) != SQLITE_TEXT)
        return resultError(ctx,
                           QStringLiteral("Explicit conversion from data type %1 to time is "
                                          "not allowed.")
                               .arg(sqlite3_value_type(v) == SQLITE_INTEGER
                                        ? QStringLiteral("int")
                                        : QStringLiteral("numeric")));
    const int scale = std::clamp(sqlite3_value_int(argv[1]), 0, 7);
    const QString text = textOf(v);
    static const QRegularExpression timeOfDay(QStringLiteral(
        "(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2})(?:\\.(\\d{1,7}))?)?\\s*([AaPp][Mm])?\\s*$"));
    const QRegularExpressionMatch m = timeOfDay.match(text);
    // The text must read as a time, or as a date with its time (of seven decimals at most).
    const QString cut = m.hasMatch() && m.capturedLength(4) > 3
        ? text.left(m.capturedStart(4) + 3) + text.mid(m.capturedEnd(4))
        : text;
    const DateText d = tsql::parseDateText(cut, sessionOf(ctx), DateKind::DateTime2);
    if (!d.valid)
        return resultError(ctx, dateConversionFailed(d));
    // In 100 ns from midnight.
    qint64 ticks = qint64(d.value.time().msecsSinceStartOfDay() / 1000) * 10000000;
    if (m.hasMatch() && m.capturedLength(4))
        ticks += (m.captured(4) + QStringLiteral("000000")).left(7).toLongLong();
    else
        ticks += qint64(d.value.time().msec()) * 10000;
    qint64 unit = 1;
    for (int k = scale; k < 7; ++k)
        unit *= 10;
    ticks = (ticks + unit / 2) / unit * unit % (qint64(86400) * 10000000);
    const qint64 seconds = ticks / 10000000;
    QString out = QStringLiteral("%1:%2:%3")
                      .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
                      .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                      .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    if (scale > 0)
        out +=
            u'.' + QStringLiteral("%1").arg(ticks % 10000000, 7, 10, QLatin1Char('0')).left(scale);
    resultText(ctx, out);
}

// ss_todate(value[, style[, kind]]): CONVERT to a date type (kind as tsql::DateKind,
// datetime when absent); the stored form or an error. A style sets the order of a
// numeric date text (101 month first, 103 day first, 120 year first …).
void fnToDate(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    sqlite3_value *v = argv[0];
    if (isNull(v))
        return sqlite3_result_null(ctx);
    const sqlite3_int64 style = argc > 1 && !isNull(argv[1]) ? sqlite3_value_int64(argv[1]) : 0;
    const int kind = argc > 2 && !isNull(argv[2]) ? sqlite3_value_int(argv[2]) : 0;
    const DateKind k = kind >= 0 && kind <= 3 ? DateKind(kind) : DateKind::DateTime;
    int fields[6];
    if (k == DateKind::DateTime && wholeSecondDateTime(v, fields))
        return sqlite3_result_text(ctx, reinterpret_cast<const char *>(sqlite3_value_text(v)), 19,
                                   SQLITE_TRANSIENT);
    QDateTime d;
    if (sqlite3_value_type(v) == SQLITE_TEXT && tsql::isStoredForm(textOf(v))) {
        // A date value (a column, GETDATE()) kept as another kind.
        const DateText kept = tsql::keptAs(*tsql::readStoredForm(textOf(v)), k);
        if (!kept.valid)
            return resultError(ctx, dateConversionFailed(kept));
        d = kept.value;
    } else if (!valueToDate(ctx, v, d, k, tsql::styleOrder(int(style)))) {
        return;
    }
    resultText(ctx, tsql::storedForm(d));
}

// ss_todec(value, precision, scale): CAST/CONVERT to numeric(p,s), and what a money or
// numeric column keeps of a value written to it; a precision of -1 is money, -2 smallmoney.
void fnToDec(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    const int precision = sqlite3_value_int(argv[1]);
    const bool money = precision < 0;
    const int scale = money ? 4 : sqlite3_value_int(argv[2]);
    Decimal d;
    if (!readDecimal(ctx, argv[0], d, money ? "money" : "numeric"))
        return;
    d = tsql::decimalRounded(d, scale);
    if (precision == -2 && !tsql::fitsMoney(d, true))
        return resultError(ctx, overflowMessage("smallmoney"));
    if (money)
        return resultDecimal(ctx, d, tsql::kNumMoney);
    if (tsql::integralDigits(d) > precision - scale)
        return resultError(ctx,
                           QStringLiteral("Arithmetic overflow error converting %1 to "
                                          "data type numeric.")
                               .arg(sqlite3_value_type(argv[0]) == SQLITE_INTEGER
                                        ? QStringLiteral("int")
                                        : QStringLiteral("numeric")));
    resultExact(ctx, d);
}

// ss_dec(value): a number in the exact form, as it is (no rounding): how a value of
// another type meets money or a decimal in a comparison or a CASE.
void fnToExact(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    Decimal d;
    if (readDecimal(ctx, argv[0], d, "numeric"))
        resultExact(ctx, d);
}

// The text CONVERT gives a number: money in style 0 with 2 decimals, 1 with 2 decimals
// and thousands commas, 2 with 4 decimals; numeric(p,s) with s decimals; integers as
// they are. A text longer than the target fails as SQL Server fails (an int gives "*").
void fnNumText(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    sqlite3_value *v = argv[0];
    if (isNull(v))
        return sqlite3_result_null(ctx);
    const int code = codeArg(argv[1]);
    const sqlite3_int64 style = isNull(argv[2]) ? 0 : sqlite3_value_int64(argv[2]);
    const sqlite3_int64 length = isNull(argv[3]) ? -1 : sqlite3_value_int64(argv[3]);
    QString text;
    if (code == tsql::kNumMoney || code >= 0) {
        Decimal d;
        if (!readDecimal(ctx, v, d, typeNameOf(code)))
            return;
        if (code >= 0)
            text = tsql::decimalText(d, code);
        else
            text = tsql::decimalText(d, style == 2 || style == 126 ? 4 : 2, style == 1);
    } else if (code == tsql::kNumInt || code == tsql::kNumBigInt) {
        sqlite3_int64 i = 0;
        if (!readInteger(ctx, v, i))
            return;
        text = QString::number(i);
    } else {
        text = textOf(v);
    }
    if (length >= 0 && text.size() > length) {
        if (code == tsql::kNumInt || code == tsql::kNumBigInt)
            return resultText(ctx, QStringLiteral("*"));
        if (code == tsql::kNumMoney)
            return resultError(ctx,
                               QStringLiteral("There is insufficient result space to "
                                              "convert a money value to varchar."));
        return resultError(ctx,
                           QStringLiteral("Arithmetic overflow error converting "
                                          "numeric to data type varchar."));
    }
    resultText(ctx, text);
}

namespace {

// A money text: a currency symbol and a sign in either order, each at most once, then
// digits with thousands commas and a decimal point, any of them absent ('$', '-', '.' and
// ',' alone are money).
bool moneyText(QStringView t)
{
    static const QString currency = QStringLiteral("$£¥€¢¤₡₤₦₩₪₫₭₮₱₲₳₴₵");
    qsizetype i = 0;
    const qsizetype n = t.size();
    bool symbol = false, sign = false;
    while (i < n) {
        if (!symbol && currency.contains(t[i]))
            symbol = true;
        else if (!sign && (t[i] == u'+' || t[i] == u'-'))
            sign = true;
        else if (!t[i].isSpace() || i == 0)
            break;
        ++i;
    }
    while (i < n && (t[i].isDigit() || t[i] == u','))
        ++i;
    if (i < n && t[i] == u'.') {
        ++i;
        while (i < n && t[i].isDigit())
            ++i;
    }
    return i == n;
}

} // namespace

// ISNUMERIC: 1 when the value converts to one numeric type at least (int, numeric, money,
// float), as the server says; blanks around it are allowed, an empty text is none.
void fnIsNumeric(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const int type = sqlite3_value_type(argv[0]);
    if (tsql::Decimal d; type == SQLITE_INTEGER || type == SQLITE_FLOAT || exactOf(argv[0], d))
        return sqlite3_result_int(ctx, 1);
    if (type != SQLITE_TEXT)
        return sqlite3_result_int(ctx, 0);
    const QString text = textOf(argv[0]);
    const QStringView t = QStringView(text).trimmed();
    sqlite3_result_int(ctx, !t.isEmpty() && (floatText(t, true) || moneyText(t)) ? 1 : 0);
}

} // namespace ado::sqlfn

namespace ado {

bool floatText(QStringView t, bool exponentD)
{
    qsizetype i = 0;
    const qsizetype n = t.size();
    if (i < n && (t[i] == u'+' || t[i] == u'-'))
        ++i;
    qsizetype digits = 0;
    while (i < n && t[i].isDigit())
        ++i, ++digits;
    if (i < n && t[i] == u'.') {
        ++i;
        while (i < n && t[i].isDigit())
            ++i, ++digits;
    }
    if (digits == 0)
        return false;
    if (i < n && (t[i] == u'e' || t[i] == u'E' || (exponentD && (t[i] == u'd' || t[i] == u'D')))) {
        ++i;
        if (i < n && (t[i] == u'+' || t[i] == u'-'))
            ++i;
        const qsizetype start = i;
        while (i < n && t[i].isDigit())
            ++i;
        if (i == start)
            return false;
    }
    return i == n;
}

const char *integerTypeName(int bytes)
{
    return bytes == 1 ? "tinyint" : bytes == 2 ? "smallint" : bytes == 8 ? "bigint" : "int";
}

QString integerConversionError(double value, int bytes, bool integral, const QString &text)
{
    const double high = bytes == 1 ? 255.0 : std::ldexp(1.0, 8 * bytes - 1) - 1;
    const double low = bytes == 1 ? 0.0 : -std::ldexp(1.0, 8 * bytes - 1);
    if (value >= low && value <= high)
        return QString();
    const char *type = integerTypeName(bytes);
    if (!text.isNull()) {
        if (bytes <= 2)
            return QStringLiteral("The conversion of the varchar value '%1' overflowed an INT%2 "
                                  "column. Use a larger integer column.")
                .arg(text.left(100))
                .arg(bytes);
        return QStringLiteral("The conversion of the varchar value '%1' overflowed an %2 "
                              "column.")
            .arg(text.left(100), QLatin1String(type));
    }
    if (integral && bytes <= 2)
        return QStringLiteral("Arithmetic overflow error for data type %1, value = %2.")
            .arg(QLatin1String(type))
            .arg(qint64(value));
    return QStringLiteral("Arithmetic overflow error converting expression to data type %1.")
        .arg(QLatin1String(type));
}

} // namespace ado
