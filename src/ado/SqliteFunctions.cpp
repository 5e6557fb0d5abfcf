#include "SqliteFunctions.h"

#include "LikeScan.h"
#include "TrigramIndex.h"
#include "TsqlCollation.h"
#include "TsqlDates.h"
#include "TsqlDecimal.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QRegularExpression>
#include <QString>

#include <sqlite3.h>

#include <cctype>
#include <string_view>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

// SQL Server's functions over the stored forms: dates as 'YYYY-MM-DDTHH:MM:SS[.mmm]' text,
// Booleans as 0/1, money and decimals as the exact BLOB of TsqlDecimal.h. Errors carry SQL
// Server's own wording, so the messages the program shows read as they did against the
// server.

namespace ado {

namespace {

using tsql::DateKind;
using tsql::DateText;

QString overflowMessage(const char *type);

// The session options the connection's statements run under (see TsqlSession.h).
const tsql::SessionOptions &sessionOf(sqlite3_context *ctx)
{
    static const tsql::SessionOptions defaults =
        *tsql::languageOptions(tsql::defaultLanguageName());
    const auto *s = static_cast<const tsql::SessionOptions *>(sqlite3_user_data(ctx));
    return s ? *s : defaults;
}

// An exact number (money, numeric, decimal) in its stored form.
bool exactOf(sqlite3_value *v, tsql::Decimal &out)
{
    return sqlite3_value_type(v) == SQLITE_BLOB
        && tsql::decimalFromStored(sqlite3_value_blob(v), sqlite3_value_bytes(v), out);
}

// A value as text; an exact number as its digits ("1234.5").
QString textOf(sqlite3_value *v)
{
    if (tsql::Decimal d; exactOf(v, d))
        return tsql::decimalShortText(d);
    const auto *p = reinterpret_cast<const char *>(sqlite3_value_text(v));
    return p ? QString::fromUtf8(p, sqlite3_value_bytes(v)) : QString();
}

// A number argument as SQLite's own conversions read it, an exact number from its stored
// form; as a whole number it is cut toward zero, as SQL Server converts numeric to int.
double doubleOf(sqlite3_value *v)
{
    if (tsql::Decimal d; exactOf(v, d))
        return tsql::decimalToDouble(d);
    return sqlite3_value_double(v);
}

sqlite3_int64 int64Of(sqlite3_value *v)
{
    if (tsql::Decimal d; exactOf(v, d)) {
        const __int128 whole = tsql::decimalTruncated(d, 0).m;
        return sqlite3_int64(std::clamp<__int128>(whole, std::numeric_limits<qint64>::min(),
                                                  std::numeric_limits<qint64>::max()));
    }
    return sqlite3_value_int64(v);
}

void resultExact(sqlite3_context *ctx, const tsql::Decimal &d)
{
    unsigned char bytes[tsql::kStoredDecimalMax];
    sqlite3_result_blob(ctx, bytes, tsql::storedDecimal(d, bytes), SQLITE_TRANSIENT);
}

bool isNull(sqlite3_value *v)
{
    return sqlite3_value_type(v) == SQLITE_NULL;
}

bool anyNull(int argc, sqlite3_value **argv)
{
    for (int i = 0; i < argc; ++i)
        if (isNull(argv[i]))
            return true;
    return false;
}

void resultText(sqlite3_context *ctx, const QString &s)
{
    const QByteArray b = s.toUtf8();
    sqlite3_result_text(ctx, b.constData(), int(b.size()), SQLITE_TRANSIENT);
}

// Set while a conversion runs as TRY_CAST or TRY_CONVERT: where it would raise its error
// it gives NULL. (Its arguments are worked out before it runs, so their errors stand.)
thread_local bool tryingConversion = false;

void resultError(sqlite3_context *ctx, const QString &message)
{
    if (tryingConversion)
        return sqlite3_result_null(ctx);
    const QByteArray b = message.toUtf8();
    sqlite3_result_error(ctx, b.constData(), int(b.size()));
}

QString rightTrimmedBlanks(const QString &s)
{
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1) == u' ')
        --n;
    return s.left(n);
}

// Longest text a function may build, as SQLite's own limit.
sqlite3_int64 lengthLimit(sqlite3_context *ctx)
{
    return sqlite3_limit(sqlite3_context_db_handle(ctx), SQLITE_LIMIT_LENGTH, -1);
}

// ---- collation --------------------------------------------------------------------------

int ssciCompare(void *, int n1, const void *p1, int n2, const void *p2)
{
    return tsql::compareText(static_cast<const char *>(p1), n1, static_cast<const char *>(p2), n2);
}

// ---- conversions ------------------------------------------------------------------------

bool parseNumber(const QString &text, double &out)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        out = 0;
        return true;
    }
    bool ok = false;
    out = t.toDouble(&ok);
    return ok && std::isfinite(out);
}

QString conversionFailed(const QString &value, const char *type)
{
    return QStringLiteral("Conversion failed when converting the varchar value '%1' to "
                          "data type %2.")
        .arg(value.left(100), QLatin1String(type));
}

// A date text that is well formed but names no real day is out of range (242); any
// other text is no date at all (241).
QString dateConversionFailed(const DateText &d)
{
    return d.looksLikeDate
        ? QStringLiteral("The conversion of a varchar data type to a datetime data type "
                         "resulted in an out-of-range value.")
        : QStringLiteral("Conversion failed when converting date and/or time from "
                         "character string.");
}

const QDateTime &baseDate()
{
    static const QDateTime base = tsql::utcDateTime(QDate(1900, 1, 1), QTime(0, 0));
    return base;
}

// A value read as a date of `kind`: numbers count days from 1900-01-01 as SQL Server
// does, texts are read in the session's date format (or the style's `order`).
bool valueToDate(sqlite3_context *ctx, sqlite3_value *v, QDateTime &out,
                 DateKind kind = DateKind::DateTime,
                 std::optional<tsql::DateOrder> order = std::nullopt)
{
    const int type = sqlite3_value_type(v);
    if (tsql::Decimal exact; type == SQLITE_INTEGER || type == SQLITE_FLOAT || exactOf(v, exact)) {
        const double days = doubleOf(v);
        const DateText d = std::fabs(days) < 3000000.0
            ? tsql::keptAs(baseDate().addMSecs(qint64(std::llround(days * 86400000.0))), kind)
            : DateText();
        if (!d.valid) {
            resultError(ctx,
                        QStringLiteral("Arithmetic overflow error converting "
                                       "expression to data type datetime."));
            return false;
        }
        out = d.value;
        return true;
    }
    const QString text = textOf(v);
    if (text.trimmed().isEmpty()) {
        out = baseDate();
        return true;
    }
    const DateText d = tsql::parseDateText(text, sessionOf(ctx), kind, order);
    if (!d.valid) {
        resultError(ctx, dateConversionFailed(d));
        return false;
    }
    out = d.value;
    return true;
}

using Part = tsql::DatePart;

Part partOf(const QString &name)
{
    return tsql::datePartOf(name);
}

bool partArg(sqlite3_context *ctx, sqlite3_value *v, Part &out)
{
    out = partOf(textOf(v));
    if (out == Part::Unknown) {
        resultError(
            ctx,
            QStringLiteral("'%1' is not a recognized datepart option.").arg(textOf(v).left(40)));
        return false;
    }
    return true;
}

// The first day of d's week, weeks starting on `firstDay` (1 Monday … 7 Sunday).
QDate weekStart(const QDate &d, int firstDay)
{
    return d.addDays(-((d.dayOfWeek() - firstDay + 7) % 7));
}

// ---- text functions ---------------------------------------------------------------------

void fnLen(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    sqlite3_result_int64(ctx, rightTrimmedBlanks(textOf(argv[0])).size());
}

// ss_datalength(value[, bytes per character]): nvarchar and nchar count 2 bytes a
// character, varchar and char 1 (the server's one-byte code page).
void fnDataLength(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_NULL:
        return sqlite3_result_null(ctx);
    case SQLITE_INTEGER:
        return sqlite3_result_int(ctx, 4);
    case SQLITE_FLOAT:
        return sqlite3_result_int(ctx, 8);
    case SQLITE_BLOB:
        return sqlite3_result_int(ctx, sqlite3_value_bytes(argv[0]));
    default:
        sqlite3_result_int64(ctx,
                             textOf(argv[0]).size()
                                 * (argc > 1 ? std::max(1, sqlite3_value_int(argv[1])) : 1));
    }
}

void fnSubstring(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const QString s = textOf(argv[0]);
    // The start and the length are int: a number past its range overflows.
    for (int k = 1; k <= 2; ++k) {
        const double x = doubleOf(argv[k]);
        if (x > std::numeric_limits<int>::max() || x < std::numeric_limits<int>::min())
            return resultError(ctx, overflowMessage("int"));
    }
    const sqlite3_int64 start = int64Of(argv[1]);
    const sqlite3_int64 len = int64Of(argv[2]);
    if (len < 0)
        return resultError(ctx,
                           QStringLiteral("Invalid length parameter passed to the "
                                          "substring function."));
    const sqlite3_int64 from = std::max<sqlite3_int64>(start, 1);
    sqlite3_int64 to = (start > std::numeric_limits<sqlite3_int64>::max() - len)
        ? std::numeric_limits<sqlite3_int64>::max()
        : start + len; // exclusive
    to = std::min<sqlite3_int64>(to, s.size() + 1);
    if (to <= from)
        return resultText(ctx, QString());
    resultText(ctx, s.mid(from - 1, to - from));
}

void fnLeftRight(sqlite3_context *ctx, sqlite3_value **argv, bool left)
{
    if (isNull(argv[0]) || isNull(argv[1]))
        return sqlite3_result_null(ctx);
    const sqlite3_int64 n = int64Of(argv[1]);
    if (n < 0)
        return resultError(ctx,
                           QStringLiteral("Invalid length parameter passed to the %1 "
                                          "function.")
                               .arg(left ? u"left" : u"right"));
    const QString s = textOf(argv[0]);
    const qsizetype k = qsizetype(std::min<sqlite3_int64>(n, s.size()));
    resultText(ctx, left ? s.left(k) : s.right(k));
}

void fnLeft(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    fnLeftRight(ctx, argv, true);
}
void fnRight(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    fnLeftRight(ctx, argv, false);
}

void fnCharIndex(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (isNull(argv[0]) || isNull(argv[1]) || (argc > 2 && isNull(argv[2])))
        return sqlite3_result_null(ctx);
    const QString find = textOf(argv[0]);
    const QString in = textOf(argv[1]);
    sqlite3_int64 start = argc > 2 ? int64Of(argv[2]) : 1;
    if (start < 1)
        start = 1;
    if (find.isEmpty() || start > in.size())
        return sqlite3_result_int(ctx, 0);
    sqlite3_result_int64(ctx, in.indexOf(find, start - 1, Qt::CaseInsensitive) + 1);
}

void replicate(sqlite3_context *ctx, const QString &s, sqlite3_int64 n)
{
    if (n < 0)
        return sqlite3_result_null(ctx);
    if (s.isEmpty() || n == 0)
        return resultText(ctx, QString());
    if (n > lengthLimit(ctx) / s.size())
        return sqlite3_result_error_toobig(ctx);
    resultText(ctx, s.repeated(qsizetype(n)));
}

void fnReplicate(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]) || isNull(argv[1]))
        return sqlite3_result_null(ctx);
    replicate(ctx, textOf(argv[0]), int64Of(argv[1]));
}

void fnSpace(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    replicate(ctx, QStringLiteral(" "), int64Of(argv[0]));
}

// A value read as float: a text must be a number.
bool readFloat(sqlite3_context *ctx, sqlite3_value *v, double &out)
{
    if (sqlite3_value_type(v) != SQLITE_TEXT) {
        out = doubleOf(v);
        return true;
    }
    if (parseNumber(textOf(v), out))
        return true;
    resultError(ctx, conversionFailed(textOf(v), "float"));
    return false;
}

void fnStr(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    double x = 0;
    if (!readFloat(ctx, argv[0], x))
        return;
    const sqlite3_int64 len = argc > 1 ? int64Of(argv[1]) : 10;
    sqlite3_int64 dec = argc > 2 ? int64Of(argv[2]) : 0;
    if (len <= 0 || len > 8000 || dec < 0)
        return sqlite3_result_null(ctx);
    dec = std::min<sqlite3_int64>(dec, 16);
    QString s = QString::number(x, 'f', int(dec));
    if (s.size() > len) {
        // SQL Server drops decimals before it gives up with asterisks.
        const qsizetype dot = s.indexOf(u'.');
        if (dot >= 0 && dot <= len) {
            const int keep = int(std::max<sqlite3_int64>(len - dot - 1, 0));
            s = QString::number(x, 'f', keep);
        }
        if (s.size() > len)
            s = QString(qsizetype(len), u'*');
    }
    resultText(ctx, s.rightJustified(qsizetype(len), u' '));
}

// ss_charpad(value, n): what a char(n) or nchar(n) column keeps, the text padded with
// blanks to n characters (a longer one is left to the column's width check).
void fnCharPad(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    const sqlite3_int64 n = sqlite3_value_int64(argv[1]);
    // A text of n bytes or more may already hold n characters: it is then kept as it is.
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT && sqlite3_value_bytes(argv[0]) >= n) {
        const QString t = textOf(argv[0]);
        if (t.size() >= n)
            return sqlite3_result_value(ctx, argv[0]);
        return resultText(ctx, t.leftJustified(qsizetype(n), u' '));
    }
    resultText(ctx, textOf(argv[0]).leftJustified(qsizetype(n), u' '));
}

void fnUpper(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    resultText(ctx, textOf(argv[0]).toUpper());
}

void fnLower(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    resultText(ctx, textOf(argv[0]).toLower());
}

void fnReplace(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    // A text that does not hold a searched text without letters comes back as it is,
    // without the conversions (the usual case when quotes are removed from every row).
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT && sqlite3_value_type(argv[1]) == SQLITE_TEXT) {
        const auto *f = reinterpret_cast<const char *>(sqlite3_value_text(argv[1]));
        const int fn = sqlite3_value_bytes(argv[1]);
        bool sinLetras = fn > 0;
        for (int i = 0; i < fn && sinLetras; ++i)
            sinLetras = static_cast<unsigned char>(f[i]) < 0x80 && !std::isalpha(static_cast<unsigned char>(f[i]));
        if (sinLetras) {
            const auto *t = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
            const std::string_view texto(t, size_t(sqlite3_value_bytes(argv[0])));
            if (texto.find(std::string_view(f, size_t(fn))) == std::string_view::npos)
                return sqlite3_result_value(ctx, argv[0]);
        }
    }
    QString s = textOf(argv[0]);
    const QString find = textOf(argv[1]);
    if (find.isEmpty())
        return resultText(ctx, s);
    const QString with = textOf(argv[2]);
    if (with.size() > find.size()
        && s.size() / find.size() * (with.size() - find.size()) + s.size() > lengthLimit(ctx))
        return sqlite3_result_error_toobig(ctx);
    resultText(ctx, s.replace(find, with, Qt::CaseInsensitive));
}

} // namespace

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

void fnCeiling(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    fnRound(ctx, argc, argv, true);
}
void fnFloor(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    fnRound(ctx, argc, argv, false);
}

// ---- dates --------------------------------------------------------------------------

void fnGetDate(sqlite3_context *ctx, int, sqlite3_value **)
{
    const QDateTime now = QDateTime::currentDateTime();
    resultText(
        ctx,
        tsql::storedForm(
            tsql::keptAs(tsql::utcDateTime(now.date(), now.time()), DateKind::DateTime).value));
}

// DATEPART's week and weekday count from the session's DATEFIRST.
int datePart(Part part, const QDateTime &d, int firstDay)
{
    const QDate date = d.date();
    switch (part) {
    case Part::Year:
        return date.year();
    case Part::Quarter:
        return (date.month() - 1) / 3 + 1;
    case Part::Month:
        return date.month();
    case Part::DayOfYear:
        return date.dayOfYear();
    case Part::Day:
        return date.day();
    case Part::Week:
        return int(weekStart(QDate(date.year(), 1, 1), firstDay).daysTo(weekStart(date, firstDay))
                       / 7
                   + 1);
    case Part::Weekday:
        return (date.dayOfWeek() - firstDay + 7) % 7 + 1;
    case Part::Hour:
        return d.time().hour();
    case Part::Minute:
        return d.time().minute();
    case Part::Second:
        return d.time().second();
    case Part::Millisecond:
        return d.time().msec();
    case Part::Unknown:
        break;
    }
    return 0;
}

void fnDatePartOf(sqlite3_context *ctx, sqlite3_value *v, Part part)
{
    if (isNull(v))
        return sqlite3_result_null(ctx);
    QDateTime d;
    if (!valueToDate(ctx, v, d))
        return;
    sqlite3_result_int(ctx, datePart(part, d, sessionOf(ctx).dateFirst));
}

void fnYear(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    fnDatePartOf(ctx, argv[0], Part::Year);
}
void fnMonth(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    fnDatePartOf(ctx, argv[0], Part::Month);
}
void fnDay(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    fnDatePartOf(ctx, argv[0], Part::Day);
}

void fnDatePart(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    Part part;
    if (!partArg(ctx, argv[0], part))
        return;
    fnDatePartOf(ctx, argv[1], part);
}

void fnDateAdd(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    Part part;
    if (!partArg(ctx, argv[0], part))
        return;
    if (isNull(argv[1]) || isNull(argv[2]))
        return sqlite3_result_null(ctx);
    QDateTime d;
    if (!valueToDate(ctx, argv[2], d))
        return;
    const double raw = doubleOf(argv[1]);
    if (!(std::fabs(raw) < 4.0e9))
        return resultError(ctx,
                           QStringLiteral("Arithmetic overflow error converting "
                                          "expression to data type int."));
    const qint64 n = qint64(raw); // SQL Server truncates the number
    QDateTime r;
    switch (part) {
    case Part::Year:
        r = d.addYears(int(std::clamp<qint64>(n, -20000, 20000)));
        break;
    case Part::Quarter:
        r = d.addMonths(int(std::clamp<qint64>(n * 3, -300000, 300000)));
        break;
    case Part::Month:
        r = d.addMonths(int(std::clamp<qint64>(n, -300000, 300000)));
        break;
    case Part::DayOfYear:
    case Part::Day:
    case Part::Weekday:
        r = d.addDays(std::clamp<qint64>(n, -5000000, 5000000));
        break;
    case Part::Week:
        r = d.addDays(std::clamp<qint64>(n, -800000, 800000) * 7);
        break;
    case Part::Hour:
        r = d.addSecs(n * 3600);
        break;
    case Part::Minute:
        r = d.addSecs(n * 60);
        break;
    case Part::Second:
        r = d.addSecs(n);
        break;
    case Part::Millisecond:
        r = d.addMSecs(n);
        break;
    case Part::Unknown:
        break;
    }
    const DateText kept = tsql::keptAs(r, DateKind::DateTime);
    if (!kept.valid)
        return resultError(ctx,
                           QStringLiteral("Adding a value to a 'datetime' column "
                                          "caused an overflow."));
    resultText(ctx, tsql::storedForm(kept.value));
}

void fnDateDiff(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    Part part;
    if (!partArg(ctx, argv[0], part))
        return;
    if (isNull(argv[1]) || isNull(argv[2]))
        return sqlite3_result_null(ctx);
    QDateTime a, b;
    if (!valueToDate(ctx, argv[1], a) || !valueToDate(ctx, argv[2], b))
        return;
    const QDate da = a.date(), db = b.date();
    const qint64 msA = a.toMSecsSinceEpoch(), msB = b.toMSecsSinceEpoch();
    auto floorDiv = [](qint64 x, qint64 y) { return x >= 0 ? x / y : -((-x + y - 1) / y); };
    qint64 r = 0;
    switch (part) {
    case Part::Year:
        r = db.year() - da.year();
        break;
    case Part::Quarter:
        r = (db.year() * 4 + (db.month() - 1) / 3) - (da.year() * 4 + (da.month() - 1) / 3);
        break;
    case Part::Month:
        r = (db.year() * 12 + db.month()) - (da.year() * 12 + da.month());
        break;
    case Part::DayOfYear:
    case Part::Day:
    case Part::Weekday:
        r = da.daysTo(db);
        break;
    case Part::Week: // DATEFIRST leaves DATEDIFF alone: weeks start on Sunday
        r = weekStart(da, 7).daysTo(weekStart(db, 7)) / 7;
        break;
    case Part::Hour:
        r = floorDiv(msB, 3600000) - floorDiv(msA, 3600000);
        break;
    case Part::Minute:
        r = floorDiv(msB, 60000) - floorDiv(msA, 60000);
        break;
    case Part::Second:
        r = floorDiv(msB, 1000) - floorDiv(msA, 1000);
        break;
    case Part::Millisecond:
        r = msB - msA;
        break;
    case Part::Unknown:
        break;
    }
    if (r > std::numeric_limits<int>::max() || r < std::numeric_limits<int>::min())
        return resultError(ctx,
                           QStringLiteral("The datediff function resulted in an "
                                          "overflow."));
    sqlite3_result_int64(ctx, r);
}

// ---- CONVERT and CAST -----------------------------------------------------------------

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
                : integerConversionError(double(whole), bytes, false, QString());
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
        if (!parseNumber(textOf(v), x))
            return resultError(ctx, conversionFailed(textOf(v), "numeric"));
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

QString dateStyleFormat(sqlite3_int64 style, bool &known)
{
    const tsql::DateStyle *row =
        style >= INT_MIN && style <= INT_MAX ? tsql::dateStyle(int(style)) : nullptr;
    known = row && *row->format;
    return known ? QString::fromLatin1(row->format) : QString();
}

// ss_totext(value, length, style): CONVERT to a character type. A date value with a date
// style gives that style's text; anything else its own text, cut to the length.
void fnToText(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    sqlite3_value *v = argv[0];
    if (isNull(v))
        return sqlite3_result_null(ctx);
    const sqlite3_int64 length = argc > 1 && !isNull(argv[1]) ? sqlite3_value_int64(argv[1]) : -1;
    QString text = textOf(v);
    if (argc > 2 && !isNull(argv[2]) && sqlite3_value_int64(argv[2]) != 0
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

// ---- amounts ------------------------------------------------------------------------

using tsql::Decimal;

enum class Op { Add, Sub, Mul, Div, Mod };

QString overflowMessage(const char *type)
{
    return QStringLiteral("Arithmetic overflow error converting expression to data type %1.")
        .arg(QLatin1String(type));
}

const char *typeNameOf(int code)
{
    switch (code) {
    case tsql::kNumInt:
        return "int";
    case tsql::kNumBigInt:
        return "bigint";
    case tsql::kNumFloat:
        return "float";
    case tsql::kNumMoney:
        return "money";
    default:
        return "numeric";
    }
}

// A value read as a decimal; a text converts as SQL Server converts it to `type`, or the
// call fails with SQL Server's message.
bool readDecimal(sqlite3_context *ctx, sqlite3_value *v, Decimal &out, const char *type)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        out = {sqlite3_value_int64(v), 0};
        return true;
    case SQLITE_FLOAT:
        if (tsql::decimalFromDouble(sqlite3_value_double(v), out))
            return true;
        resultError(ctx, QStringLiteral("Arithmetic overflow error converting float to data "
                                        "type numeric."));
        return false;
    case SQLITE_BLOB:
        if (exactOf(v, out))
            return true;
        break;
    case SQLITE_TEXT: {
        const QString t = textOf(v);
        if (t.trimmed().isEmpty() && qstrcmp(type, "money") == 0) {
            out = {0, 0};
            return true;
        }
        if (tsql::decimalFromText(t, out))
            return true;
        if (qstrcmp(type, "money") == 0)
            resultError(ctx, QStringLiteral("Cannot convert a char value to money. The char "
                                            "value has incorrect syntax."));
        else if (qstrcmp(type, "numeric") == 0)
            resultError(ctx, QStringLiteral("Error converting data type varchar to numeric."));
        else
            resultError(ctx, conversionFailed(t, type));
        return false;
    }
    default:
        break;
    }
    resultError(ctx, QStringLiteral("Operand type clash: varbinary is incompatible with %1.")
                         .arg(QLatin1String(type)));
    return false;
}

bool readInteger(sqlite3_context *ctx, sqlite3_value *v, sqlite3_int64 &out)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        out = sqlite3_value_int64(v);
        return true;
    case SQLITE_FLOAT:
        out = sqlite3_int64(std::trunc(sqlite3_value_double(v)));
        return true;
    case SQLITE_BLOB:
        out = int64Of(v);
        return true;
    default: {
        bool ok = false;
        const QString t = textOf(v);
        out = t.trimmed().isEmpty() ? 0 : t.trimmed().toLongLong(&ok);
        if (ok || t.trimmed().isEmpty())
            return true;
        resultError(ctx, conversionFailed(t, "int"));
        return false;
    }
    }
}

// An exact result in its stored form; money beyond its range fails.
void resultDecimal(sqlite3_context *ctx, const Decimal &d, int code)
{
    if (code == tsql::kNumMoney && !tsql::fitsMoney(d))
        return resultError(ctx, overflowMessage("money"));
    resultExact(ctx, d);
}

void resultInteger(sqlite3_context *ctx, __int128 v, int code)
{
    if (code == tsql::kNumInt
        && (v > std::numeric_limits<int>::max() || v < std::numeric_limits<int>::min()))
        return resultError(ctx, overflowMessage("int"));
    if (v > std::numeric_limits<qint64>::max() || v < std::numeric_limits<qint64>::min())
        return resultError(ctx, overflowMessage("bigint"));
    sqlite3_result_int64(ctx, sqlite3_int64(v));
}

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

// SQL Server's arithmetic with the result type the translation worked out (`code`, see
// NumCode): integers overflow at their width, decimals are exact and rounded to the
// result's scale, floats are binary; a division by zero fails.
void arith(sqlite3_context *ctx, sqlite3_value *a, sqlite3_value *b, Op op, int code)
{
    const int ta = sqlite3_value_type(a), tb = sqlite3_value_type(b);
    if (ta == SQLITE_NULL || tb == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    if (code == tsql::kNumUnknown && (op == Op::Add || op == Op::Sub)
        && (ta == SQLITE_TEXT) != (tb == SQLITE_TEXT)) {
        sqlite3_value *t = ta == SQLITE_TEXT ? a : b;
        const QString text = textOf(t);
        if (tsql::isStoredForm(text) && (op == Op::Add || t == a)) {
            const double days = doubleOf(t == a ? b : a);
            return addDays(ctx, text, op == Op::Add ? days : -days);
        }
    }
    // Float outranks every other number: a float value of a type not known makes it float.
    if (code == tsql::kNumUnknown && (ta == SQLITE_FLOAT || tb == SQLITE_FLOAT))
        code = tsql::kNumFloat;
    if (code == tsql::kNumFloat) {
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
            return sqlite3_result_double(ctx, x + y);
        case Op::Sub:
            return sqlite3_result_double(ctx, x - y);
        case Op::Mul:
            return sqlite3_result_double(ctx, x * y);
        case Op::Div:
            return sqlite3_result_double(ctx, x / y);
        case Op::Mod:
            return sqlite3_result_double(ctx, std::fmod(x, y));
        }
    }
    // Unknown types: two integers stay integers, and a text with an integer must read as
    // one (int outranks varchar).
    const auto integral = [](int type) { return type == SQLITE_INTEGER || type == SQLITE_TEXT; };
    const bool integers = code == tsql::kNumInt || code == tsql::kNumBigInt
        || (code == tsql::kNumUnknown && integral(ta) && integral(tb)
            && (ta == SQLITE_INTEGER || tb == SQLITE_INTEGER));
    if (integers) {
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
    const char *type = typeNameOf(code);
    Decimal x, y, r;
    if (!readDecimal(ctx, a, x, type) || !readDecimal(ctx, b, y, type))
        return;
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
    case Op::Div: {
        if (y.m == 0)
            return resultError(ctx, divideByZero());
        int scale = code >= 0 ? code : 4;
        if (code == tsql::kNumUnknown) { // as decimal(p1,s1) / decimal(p2,s2) would
            const int p2 = std::max(tsql::integralDigits(y) + y.scale, 1);
            scale = std::max(6, x.scale + p2 + 1);
        }
        ok = tsql::decimalDiv(x, y, std::min(scale, 20), r);
        break;
    }
    case Op::Mod:
        if (y.m == 0)
            return resultError(ctx, divideByZero());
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

int codeArg(sqlite3_value *v)
{
    return sqlite3_value_type(v) == SQLITE_NULL ? tsql::kNumUnknown : sqlite3_value_int(v);
}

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
        return resultError(ctx, QStringLiteral("Arithmetic overflow error converting %1 to "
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
        return resultExact(ctx, sign ? Decimal{(d.m > 0) - (d.m < 0), 0}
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

void fnAbs(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    absOrSign(ctx, argv[0], false);
}
void fnSign(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    absOrSign(ctx, argv[0], true);
}

// ss_raise(x, message): fails with the message where the statement reaches it; stands for
// what SQL Server refuses whatever the rows (SUM of a text column: 8117).
void fnRaise(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    resultError(ctx, textOf(argv[1]));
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
            return resultError(ctx, QStringLiteral("There is insufficient result space to "
                                                   "convert a money value to varchar."));
        return resultError(ctx, QStringLiteral("Arithmetic overflow error converting "
                                               "numeric to data type varchar."));
    }
    resultText(ctx, text);
}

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
        *acc = Accumulator{{}, 0, 1, *static_cast<const int *>(sqlite3_user_data(ctx)), false,
                           false};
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
    } else {
        if (!readDecimal(ctx, v, d, "numeric"))
            return;
        acc->anyDecimal = true;
    }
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

void finish(sqlite3_context *ctx, bool average)
{
    const Accumulator *acc = accumulatorOf(ctx, false);
    if (!acc || acc->count == 0)
        return sqlite3_result_null(ctx);
    const int code = acc->code;
    if (code == tsql::kNumFloat)
        return sqlite3_result_double(ctx, average ? acc->floatSum / double(acc->count)
                                                  : acc->floatSum);
    if (acc->overflow)
        return resultError(ctx, overflowMessage(typeNameOf(code)));
    const bool integers = code == tsql::kNumInt || code == tsql::kNumBigInt
        || (code == tsql::kNumUnknown && !acc->anyDecimal);
    if (integers) {
        // AVG of integers is an integer, cut toward zero.
        const Decimal whole = tsql::decimalTruncated(acc->sum, 0);
        return resultInteger(ctx, average ? whole.m / acc->count : whole.m, code);
    }
    Decimal r = acc->sum;
    const int scale = code >= 0 ? code : code == tsql::kNumMoney ? 4 : r.scale;
    if (average && !tsql::decimalDiv(r, Decimal{acc->count, 0},
                                     code == tsql::kNumUnknown ? std::max(scale, 6) : scale, r))
        return resultError(ctx, overflowMessage(typeNameOf(code)));
    resultDecimal(ctx, tsql::decimalRounded(r, scale), code);
}

void finishSum(sqlite3_context *ctx)
{
    finish(ctx, false);
}
void finishAvg(sqlite3_context *ctx)
{
    finish(ctx, true);
}

// ss_one(v): the one value of a subquery that stands for a value; more than one row fails
// as on the server (512), none gives NULL.
struct OneValue {
    sqlite3_value *value;
    int rows;
};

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

// ---- "+" --------------------------------------------------------------------------------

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

// ---- LIKE -----------------------------------------------------------------------------

// SQL Server's LIKE: % _ [set] [^set] [a-z], case ignored; an escape character may quote
// any of them. Backtracks only to the last '%', so time stays near text x pattern.
bool likeMatch(const QString &pat, const QString &txt, QChar esc, bool hasEsc)
{
    auto fold = [](QChar c) { return c.toCaseFolded(); };
    // Matches one pattern element at pi against c; advances pi past it.
    auto matchOne = [&](qsizetype &pi, QChar c, bool &ok) {
        QChar p = pat.at(pi);
        if (hasEsc && p == esc && pi + 1 < pat.size()) {
            ok = fold(pat.at(pi + 1)) == fold(c);
            pi += 2;
            return;
        }
        if (p == u'_') {
            ok = true;
            ++pi;
            return;
        }
        if (p == u'[') {
            qsizetype end = pat.indexOf(u']', pi + 2);
            if (end < 0) { // an unclosed '[' stands for itself
                ok = c == u'[';
                ++pi;
                return;
            }
            qsizetype k = pi + 1;
            bool negate = false;
            if (pat.at(k) == u'^' && k + 1 < end) {
                negate = true;
                ++k;
            }
            bool in = false;
            const QChar fc = fold(c);
            for (; k < end; ++k) {
                if (k + 2 < end && pat.at(k + 1) == u'-') {
                    // Ranges follow the collation: [a-c] holds "á" and "B".
                    if (tsql::compareChar(pat.at(k), c) <= 0
                        && tsql::compareChar(c, pat.at(k + 2)) <= 0)
                        in = true;
                    k += 2;
                } else if (fold(pat.at(k)) == fc) {
                    in = true;
                }
            }
            ok = in != negate;
            pi = end + 1;
            return;
        }
        ok = fold(p) == fold(c);
        ++pi;
    };
    qsizetype pi = 0, ti = 0, starP = -1, starT = 0;
    while (ti < txt.size()) {
        if (pi < pat.size() && pat.at(pi) == u'%' && !(hasEsc && esc == u'%')) {
            starP = ++pi;
            starT = ti;
            continue;
        }
        if (pi < pat.size()) {
            qsizetype next = pi;
            bool ok = false;
            matchOne(next, txt.at(ti), ok);
            if (ok) {
                pi = next;
                ++ti;
                continue;
            }
        }
        if (starP < 0)
            return false;
        pi = starP;
        ti = ++starT;
    }
    while (pi < pat.size() && pat.at(pi) == u'%')
        ++pi;
    return pi == pat.size();
}

// LIKE read on the stored bytes when LikeScan can, the pattern compiled once a statement.
std::optional<bool> likeOnBytes(sqlite3_context *ctx, sqlite3_value *pattern,
                                sqlite3_value *value)
{
    // Numbers and exact amounts are read as text by textOf's own rules.
    if (sqlite3_value_type(pattern) != SQLITE_TEXT || sqlite3_value_type(value) != SQLITE_TEXT)
        return std::nullopt;
    std::unique_ptr<LikePattern> made;
    auto *compiled = static_cast<const LikePattern *>(sqlite3_get_auxdata(ctx, 0));
    if (!compiled) {
        made = LikePattern::compile(reinterpret_cast<const char *>(sqlite3_value_text(pattern)),
                                    sqlite3_value_bytes(pattern));
        compiled = made.get();
    }
    std::optional<bool> match;
    if (compiled) {
        const char *text = reinterpret_cast<const char *>(sqlite3_value_text(value));
        int n = sqlite3_value_bytes(value);
        match = compiled->matches(text, n);
        while (match && !*match && n > 0 && text[n - 1] == ' ')
            match = compiled->matches(text, --n);
    }
    if (made) // SQLite may drop it at once: it is not used after this
        sqlite3_set_auxdata(ctx, 0, made.release(),
                            [](void *p) { delete static_cast<LikePattern *>(p); });
    return match;
}

void fnLike(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    // SQLite calls like(pattern, text[, escape]).
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    QChar esc;
    bool hasEsc = false;
    if (argc > 2) {
        const QString e = textOf(argv[2]);
        if (e.size() != 1)
            return resultError(ctx,
                               QStringLiteral("The invalid escape character \"%1\" was "
                                              "specified in a LIKE predicate.")
                                   .arg(e.left(10)));
        esc = e.at(0);
        hasEsc = true;
    }
    // The value's trailing blanks do not count (a char(n) column's padding): it matches
    // when it does with some of them or none.
    if (!hasEsc) {
        if (const std::optional<bool> m = likeOnBytes(ctx, argv[0], argv[1]))
            return sqlite3_result_int(ctx, *m ? 1 : 0);
    }
    const QString pattern = textOf(argv[0]);
    const QString text = textOf(argv[1]);
    bool match = likeMatch(pattern, text, esc, hasEsc);
    for (qsizetype n = text.size(); !match && n > 0 && text.at(n - 1) == u' '; --n)
        match = likeMatch(pattern, text.left(n - 1), esc, hasEsc);
    sqlite3_result_int(ctx, match ? 1 : 0);
}

// ---- STUFF, PATINDEX, POWER, EOMONTH, ASCII, ISDATE ------------------------------------

// STUFF(s, start, length, insert): NULL for a start outside s or a negative length; a
// length past the end deletes to the end.
void fnStuff(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (anyNull(3, argv))
        return sqlite3_result_null(ctx);
    const QString s = textOf(argv[0]);
    const sqlite3_int64 start = int64Of(argv[1]);
    const sqlite3_int64 length = int64Of(argv[2]);
    if (start < 1 || start > s.size() || length < 0)
        return sqlite3_result_null(ctx);
    const QString insert = isNull(argv[3]) ? QString() : textOf(argv[3]);
    const qsizetype cut = qsizetype(std::min<sqlite3_int64>(length, s.size()));
    resultText(ctx, s.left(qsizetype(start) - 1) + insert + s.mid(qsizetype(start) - 1 + cut));
}

// PATINDEX('%pattern%', s): where the pattern first matches (LIKE's wildcards), 0 if
// nowhere; a pattern that does not start with % matches at the start only.
void fnPatIndex(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (anyNull(2, argv))
        return sqlite3_result_null(ctx);
    const QString pat = textOf(argv[0]);
    const QString txt = textOf(argv[1]);
    if (!pat.startsWith(u'%'))
        return sqlite3_result_int(ctx, likeMatch(pat, txt, QChar(), false) ? 1 : 0);
    const QString rest = pat.mid(1);
    for (qsizetype i = 0; i < txt.size(); ++i)
        if (likeMatch(rest, txt.mid(i), QChar(), false))
            return sqlite3_result_int64(ctx, i + 1);
    sqlite3_result_int(ctx, 0);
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

// EOMONTH(date[, months]): the month's last day, as a date.
void fnEoMonth(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    QDateTime d;
    if (!valueToDate(ctx, argv[0], d))
        return;
    QDate day = d.date();
    if (argc > 1)
        day = day.addMonths(int(int64Of(argv[1])));
    if (!day.isValid() || day.year() > 9999 || day.year() < 1753)
        return resultError(ctx, overflowMessage("datetime"));
    day = QDate(day.year(), day.month(), day.daysInMonth());
    resultText(ctx, tsql::storedForm(tsql::utcDateTime(day, QTime(0, 0))));
}

// ASCII(s): the first character's code in the server's code page (1252); NULL for an
// empty text, 63 ('?') for a character the code page lacks.
void fnAscii(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    const QString s = textOf(argv[0]);
    if (s.isEmpty())
        return sqlite3_result_null(ctx);
    const char16_t c = s.at(0).unicode();
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return sqlite3_result_int(ctx, c);
    static const char16_t high[32] = {
        0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    for (int k = 0; k < 32; ++k)
        if (high[k] == c)
            return sqlite3_result_int(ctx, 0x80 + k);
    sqlite3_result_int(ctx, '?');
}

// ISDATE(x): 1 when x is a text SQL Server reads as a date, else 0.
void fnIsDate(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) != SQLITE_TEXT)
        return sqlite3_result_int(ctx, 0);
    sqlite3_result_int(ctx, tsql::parseDateText(textOf(argv[0]), sessionOf(ctx)).valid ? 1 : 0);
}

// The TRY_CAST / TRY_CONVERT form of a conversion.
template <void (*Convert)(sqlite3_context *, int, sqlite3_value **)>
void tryForm(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    tryingConversion = true;
    Convert(ctx, argc, argv);
    tryingConversion = false;
}

// clang-format off
const SqlFunction kFunctions[] = {
    // Called by statements under their SQL Server names.
    {"ISNULL", "ifnull", 2, 2, nullptr},
    {"LEN", "ss_len", 1, 1, fnLen},
    {"DATALENGTH", "ss_datalength", 1, 1, fnDataLength},
    {"SUBSTRING", "ss_substring", 3, 3, fnSubstring},
    {"LEFT", "ss_left", 2, 2, fnLeft},
    {"RIGHT", "ss_right", 2, 2, fnRight},
    {"CHARINDEX", "ss_charindex", 2, 3, fnCharIndex},
    {"REPLICATE", "ss_replicate", 2, 2, fnReplicate},
    {"SPACE", "ss_space", 1, 1, fnSpace},
    {"STR", "ss_str", 1, 3, fnStr},
    {"UPPER", "ss_upper", 1, 1, fnUpper},
    {"LOWER", "ss_lower", 1, 1, fnLower},
    {"REPLACE", "ss_replace", 3, 3, fnReplace},
    {"ISNUMERIC", "ss_isnumeric", 1, 1, fnIsNumeric},
    {"CEILING", "ss_ceiling", 1, 1, fnCeiling},
    {"FLOOR", "ss_floor", 1, 1, fnFloor},
    {"YEAR", "ss_year", 1, 1, fnYear},
    {"MONTH", "ss_month", 1, 1, fnMonth},
    {"DAY", "ss_day", 1, 1, fnDay},
    {"GETDATE", "ss_getdate", 0, 0, fnGetDate, false},
    {"DATEADD", "ss_dateadd", 3, 3, fnDateAdd},
    {"DATEDIFF", "ss_datediff", 3, 3, fnDateDiff},
    {"DATEPART", "ss_datepart", 2, 2, fnDatePart},
    {"STUFF", "ss_stuff", 4, 4, fnStuff},
    {"PATINDEX", "ss_patindex", 2, 2, fnPatIndex},
    {"EOMONTH", "ss_eomonth", 1, 2, fnEoMonth},
    {"ASCII", "ss_ascii", 1, 1, fnAscii},
    {"ISDATE", "ss_isdate", 1, 1, fnIsDate},
    {"ROW_NUMBER", nullptr, 0, 0, nullptr},
    {"RANK", nullptr, 0, 0, nullptr},
    {"DENSE_RANK", nullptr, 0, 0, nullptr},
    // The engine's own, written by the translation.
    {nullptr, "ss_datalength", 2, 2, fnDataLength},
    {nullptr, "ss_charpad", 2, 2, fnCharPad},
    {nullptr, "ss_toint", 1, 3, fnToInt},
    {nullptr, "ss_tonum", 1, 1, fnToNum},
    {nullptr, "ss_tobit", 1, 1, fnToBit},
    {nullptr, "ss_totext", 1, 3, fnToText},
    {nullptr, "ss_todate", 1, 3, fnToDate},
    {nullptr, "ss_plus", 2, 2, fnPlus},
    {nullptr, "ss_add", 3, 3, fnAdd},
    {nullptr, "ss_sub", 3, 3, fnSub},
    {nullptr, "ss_mul", 3, 3, fnMul},
    {nullptr, "ss_div", 3, 3, fnDiv},
    {nullptr, "ss_mod", 3, 3, fnMod},
    {nullptr, "ss_todec", 3, 3, fnToDec},
    {nullptr, "ss_dec", 1, 1, fnToExact},
    {nullptr, "ss_abs", 1, 1, fnAbs},
    {nullptr, "ss_sign", 1, 1, fnSign},
    {nullptr, "ss_raise", 2, 2, fnRaise},
    {nullptr, "ss_round", 2, 3, fnRoundTo},
    {nullptr, "ss_round", 5, 5, fnRoundTo},
    {nullptr, "ss_numtext", 4, 4, fnNumText},
    {nullptr, "like", 2, 3, fnLike},
    {nullptr, "ss_power", 3, 3, fnPower},
    {nullptr, "ss_try_toint", 1, 1, tryForm<fnToInt>},
    {nullptr, "ss_try_tonum", 1, 1, tryForm<fnToNum>},
    {nullptr, "ss_try_tobit", 1, 1, tryForm<fnToBit>},
    {nullptr, "ss_try_totext", 1, 3, tryForm<fnToText>},
    {nullptr, "ss_try_todate", 1, 3, tryForm<fnToDate>},
    {nullptr, "ss_try_todec", 3, 3, tryForm<fnToDec>},
    {nullptr, "ss_try_numtext", 4, 4, tryForm<fnNumText>},
};
// clang-format on

} // namespace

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

int compareSsci(const QString &a, const QString &b)
{
    const QByteArray x = a.toUtf8(), y = b.toUtf8();
    return ssciCompare(nullptr, int(x.size()), x.constData(), int(y.size()), y.constData());
}

const SqlFunction *sqlFunction(const QString &upperName)
{
    static const QHash<QString, const SqlFunction *> byName = [] {
        QHash<QString, const SqlFunction *> h;
        for (const SqlFunction &f : kFunctions)
            if (f.sqlName)
                h.insert(QString::fromLatin1(f.sqlName), &f);
        return h;
    }();
    return byName.value(upperName);
}

bool registerSqlServerFunctions(sqlite3 *db, const tsql::SessionOptions *session)
{
    if (!db)
        return false;
    bool ok = sqlite3_create_collation(db, "SSCI", SQLITE_UTF8, nullptr, ssciCompare) == SQLITE_OK;
    ok = registerTrigramFunctions(db) && ok;
    for (const SqlFunction &f : kFunctions) {
        int flags = SQLITE_UTF8 | SQLITE_INNOCUOUS;
        if (f.deterministic)
            flags |= SQLITE_DETERMINISTIC;
        for (int n = f.minArgs; f.impl && n <= f.maxArgs; ++n)
            ok = sqlite3_create_function_v2(db, f.engineName, n, flags,
                                            const_cast<tsql::SessionOptions *>(session), f.impl,
                                            nullptr, nullptr, nullptr)
                    == SQLITE_OK
                && ok;
    }
    ok = sqlite3_create_function_v2(db, "ss_one", 1, SQLITE_UTF8 | SQLITE_INNOCUOUS, nullptr,
                                    nullptr, oneStep, oneFinal, nullptr)
            == SQLITE_OK
        && ok;
    static const auto codes = [] {
        std::vector<std::pair<QByteArray, int>> c = {{"", tsql::kNumUnknown},
                                                     {"_int", tsql::kNumInt},
                                                     {"_bigint", tsql::kNumBigInt},
                                                     {"_float", tsql::kNumFloat},
                                                     {"_money", tsql::kNumMoney}};
        for (int scale = 0; scale <= 38; ++scale)
            c.emplace_back("_d" + QByteArray::number(scale), scale);
        return c;
    }();
    using Final = void (*)(sqlite3_context *);
    for (const auto &[base, final] : {std::pair<QByteArray, Final>{"ss_sum", finishSum},
                                      std::pair<QByteArray, Final>{"ss_avg", finishAvg}}) {
        for (const auto &[suffix, code] : codes) {
            const QByteArray name = base + suffix;
            // Also a window function: the current value is the final one so far.
            ok = sqlite3_create_window_function(
                     db, name.constData(), 1, SQLITE_UTF8 | SQLITE_INNOCUOUS | SQLITE_DETERMINISTIC,
                     const_cast<int *>(&code), accumulate, final, final, unaccumulate, nullptr)
                    == SQLITE_OK
                && ok;
        }
    }
    return ok;
}

} // namespace ado
