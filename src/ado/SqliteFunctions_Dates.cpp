// SQL Server's date functions: GETDATE, DATEADD, DATEDIFF, DATEPART, EOMONTH, ISDATE ...

#include "SqliteFunctionsInternal.h"

#include <cmath>
#include <limits>

namespace ado::sqlfn {

namespace {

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

} // namespace

void fnGetDate(sqlite3_context *ctx, int, sqlite3_value **)
{
    const QDateTime now = QDateTime::currentDateTime();
    resultText(
        ctx,
        tsql::storedForm(
            tsql::keptAs(tsql::utcDateTime(now.date(), now.time()), DateKind::DateTime).value));
}

namespace {

// DATEPART's week and weekday count from the session's DATEFIRST; `extra` is what a text of
// seven decimals holds beyond the millisecond, in 100 ns.
int datePart(Part part, const QDateTime &d, int firstDay, int extra = 0)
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
    case Part::Microsecond:
        return d.time().msec() * 1000 + extra / 10;
    case Part::Nanosecond:
        return d.time().msec() * 1000000 + extra * 100;
    case Part::Unknown:
        break;
    }
    return 0;
}

// The part of a stored date of whole seconds that reads straight off its text (year, month,
// day, hour, minute, second); -1 for the others.
int partOfWholeSeconds(Part part, const int (&f)[6])
{
    switch (part) {
    case Part::Year:
        return f[0];
    case Part::Month:
        return f[1];
    case Part::Day:
        return f[2];
    case Part::Hour:
        return f[3];
    case Part::Minute:
        return f[4];
    case Part::Second:
        return f[5];
    case Part::Millisecond:
    case Part::Microsecond:
    case Part::Nanosecond:
        return 0;
    default:
        return -1;
    }
}

void fnDatePartOf(sqlite3_context *ctx, sqlite3_value *v, Part part,
                  DateKind kind = DateKind::DateTime, int extra = 0)
{
    if (isNull(v))
        return sqlite3_result_null(ctx);
    // A report groups every journal line by YEAR and MONTH of its date: read them off the text.
    if (int f[6]; wholeSecondDateTime(v, f))
        if (const int n = partOfWholeSeconds(part, f); n >= 0)
            return sqlite3_result_int(ctx, n);
    QDateTime d;
    if (!valueToDate(ctx, v, d, kind))
        return;
    sqlite3_result_int(ctx, datePart(part, d, sessionOf(ctx).dateFirst, extra));
}

} // namespace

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

// ss_datepart(part, date[, extra]): DATEPART reads a text as datetime2 (any year from 1);
// `extra` is a literal's fraction beyond the millisecond, in 100 ns, which the stored form
// does not keep.
void fnDatePart(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    Part part;
    if (!partArg(ctx, argv[0], part))
        return;
    fnDatePartOf(ctx, argv[1], part, DateKind::DateTime2,
                 argc > 2 ? sqlite3_value_int(argv[2]) : 0);
}

namespace {

// The names of the languages' months and days (sys.syslanguages), Monday first.
const char16_t *const kMonthNames[2][12] = {
    {u"January", u"February", u"March", u"April", u"May", u"June", u"July", u"August",
     u"September", u"October", u"November", u"December"},
    {u"Enero", u"Febrero", u"Marzo", u"Abril", u"Mayo", u"Junio", u"Julio", u"Agosto",
     u"Septiembre", u"Octubre", u"Noviembre", u"Diciembre"}};
const char16_t *const kDayNames[2][7] = {
    {u"Monday", u"Tuesday", u"Wednesday", u"Thursday", u"Friday", u"Saturday", u"Sunday"},
    {u"Lunes", u"Martes", u"Miércoles", u"Jueves", u"Viernes", u"Sábado", u"Domingo"}};

int languageRow(sqlite3_context *ctx)
{
    return sessionOf(ctx).language == tsql::Language::Spanish ? 1 : 0;
}

// A date of parts, or SQL Server's 289 for parts that make none of the type `type`.
void resultFromParts(sqlite3_context *ctx, const QDate &date, const QTime &time, DateKind kind,
                     const char *type)
{
    const DateText kept = date.isValid() && time.isValid()
        ? tsql::keptAs(tsql::utcDateTime(date, time), kind)
        : DateText();
    if (!kept.valid)
        return resultError(ctx,
                           QStringLiteral("Cannot construct data type %1, some of the arguments "
                                          "have values which are not valid.")
                               .arg(QLatin1String(type)));
    resultText(ctx, tsql::storedForm(kept.value));
}

int intPart(sqlite3_value *v)
{
    return int(std::clamp<sqlite3_int64>(int64Of(v), -100000, 100000));
}

} // namespace

// DATENAME(part, date): the month and the weekday by name in the session's language, any
// other part as DATEPART's number in text.
void fnDateName(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    Part part;
    if (!partArg(ctx, argv[0], part))
        return;
    if (isNull(argv[1]))
        return sqlite3_result_null(ctx);
    QDateTime d;
    if (!valueToDate(ctx, argv[1], d, DateKind::DateTime2))
        return;
    if (part == Part::Month)
        return resultText(ctx,
                          QString::fromUtf16(kMonthNames[languageRow(ctx)][d.date().month() - 1]));
    if (part == Part::Weekday)
        return resultText(
            ctx, QString::fromUtf16(kDayNames[languageRow(ctx)][d.date().dayOfWeek() - 1]));
    resultText(ctx,
               QString::number(datePart(part, d, sessionOf(ctx).dateFirst,
                                        argc > 2 ? sqlite3_value_int(argv[2]) : 0)));
}

// DATEFROMPARTS(year, month, day): a date; NULL when any part is.
void fnDateFromParts(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    resultFromParts(ctx, QDate(intPart(argv[0]), intPart(argv[1]), intPart(argv[2])), QTime(0, 0),
                    DateKind::Date, "date");
}

// DATETIMEFROMPARTS(year, month, day, hour, minute, seconds, milliseconds): a datetime.
void fnDateTimeFromParts(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const int ms = intPart(argv[6]);
    resultFromParts(ctx, QDate(intPart(argv[0]), intPart(argv[1]), intPart(argv[2])),
                    ms < 0 || ms > 999
                        ? QTime()
                        : QTime(intPart(argv[3]), intPart(argv[4]), intPart(argv[5]), ms),
                    DateKind::DateTime, "datetime");
}

void fnDateAdd(sqlite3_context *ctx, int argc, sqlite3_value **argv)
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
    // The number is an int: 2147483648 overflows as it converts (8115).
    if (!(raw > -2147483649.0 && raw < 2147483648.0))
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
    case Part::Microsecond:
    case Part::Nanosecond:
        // The stored form keeps the millisecond: no finer part is added.
        return resultError(ctx,
                           QStringLiteral("The datepart %1 is not supported by date function "
                                          "dateadd for data type datetime.")
                               .arg(textOf(argv[0]).toLower()));
    case Part::Unknown:
        break;
    }
    // The result has the date's type (a fourth argument, datetime when absent): a
    // smalldatetime rounds to the minute.
    const DateKind kind = argc > 3 ? DateKind(sqlite3_value_int(argv[3])) : DateKind::DateTime;
    const DateText kept = tsql::keptAs(r, kind);
    if (!kept.valid)
        return resultError(ctx,
                           QStringLiteral("Adding a value to a '%1' column caused an overflow.")
                               .arg(kind == DateKind::SmallDateTime
                                        ? QStringLiteral("smalldatetime")
                                        : QStringLiteral("datetime")));
    resultText(ctx, tsql::storedForm(kept.value));
}

// ss_datediff(part, start, end[, extraStart, extraEnd]): texts read as datetime2; the extras
// are literals' fractions beyond the millisecond, in 100 ns.
void fnDateDiff(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    Part part;
    if (!partArg(ctx, argv[0], part))
        return;
    if (isNull(argv[1]) || isNull(argv[2]))
        return sqlite3_result_null(ctx);
    QDateTime a, b;
    if (!valueToDate(ctx, argv[1], a, DateKind::DateTime2)
        || !valueToDate(ctx, argv[2], b, DateKind::DateTime2))
        return;
    const qint64 extra =
        argc > 4 ? sqlite3_value_int64(argv[4]) - sqlite3_value_int64(argv[3]) : 0;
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
    case Part::Microsecond:
        r = (msB - msA) * 1000 + extra / 10;
        break;
    case Part::Nanosecond:
        // Beyond an int for more than about two seconds: worked out in 128 bits.
        r = qint64(std::clamp<__int128>(__int128(msB - msA) * 1000000 + extra * 100,
                                        std::numeric_limits<qint64>::min(),
                                        std::numeric_limits<qint64>::max()));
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

// EOMONTH(date[, months]): the month's last day, as a date.
void fnEoMonth(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    // Its value is a date: any year from 1.
    QDateTime d;
    if (!valueToDate(ctx, argv[0], d, DateKind::Date))
        return;
    QDate day = d.date();
    if (argc > 1)
        day = day.addMonths(int(int64Of(argv[1])));
    if (!day.isValid() || day.year() > 9999 || day.year() < 1)
        return resultError(ctx, overflowMessage("date"));
    day = QDate(day.year(), day.month(), day.daysInMonth());
    resultText(ctx, tsql::storedForm(tsql::utcDateTime(day, QTime(0, 0))));
}

// ISDATE(x): 1 when x is a text SQL Server reads as a date, else 0.
void fnIsDate(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) != SQLITE_TEXT)
        return sqlite3_result_int(ctx, 0);
    sqlite3_result_int(ctx, tsql::parseDateText(textOf(argv[0]), sessionOf(ctx)).valid ? 1 : 0);
}

} // namespace ado::sqlfn
