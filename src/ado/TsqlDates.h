#pragma once

// Dates as the translated statements keep them: text 'YYYY-MM-DDTHH:MM:SS', followed by
// '.mmm' when the time has a fraction of a second, so text order is date order and one
// value has one text. Shared by the translator (literals) and the ss_* functions (values).

#include "TsqlSession.h"

#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace ado::tsql {

// A date and time in UTC, the zone-free clock the engine keeps its values on.
inline QDateTime utcDateTime(const QDate &date, const QTime &time)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    return QDateTime(date, time, QTimeZone::UTC);
#else
    return QDateTime(date, time, Qt::UTC);
#endif
}

// The date types, by how they keep a value: datetime in 1/300 s ticks from 1753 on,
// smalldatetime to the minute from 1900 to 2079-06-06, date the day alone, datetime2 the
// millisecond. datetime2 and date read 'yyyy-mm-dd' as ISO whatever SET DATEFORMAT says;
// datetime and smalldatetime read it in the session's order.
enum class DateKind : quint8 { DateTime, SmallDateTime, Date, DateTime2 };

struct DateText {
    bool looksLikeDate = false; // shaped like a date or time text
    bool valid = false;         // and names a value the type holds
    QDateTime value;            // UTC-spec, no zone conversions, as the type keeps it
};

// A text read as SQL Server reads it into a date type: numeric dates ('15/04/2024',
// '4-15-24') in the session's DATEFORMAT (a four-digit year first or last decides where the
// year stands), ISO forms ('2024-04-15T10:30:00', '20240415'), month names in English or
// the session's language ('18 July 2022', 'Aug 25 2017', '5 ene 2024'), a time of day
// ('10:30', '4:05:01.5 PM') on 1900-01-01, or a date with a time after it. `order`, when given,
// replaces the session's (CONVERT's styles). An empty or blank text is not read here (callers make
// it 1900-01-01).
DateText parseDateText(const QString &text, const SessionOptions &session,
                       DateKind kind = DateKind::DateTime,
                       std::optional<DateOrder> order = std::nullopt);
// A value as `kind` keeps it: rounded (1/300 s, the minute, the day) and checked against
// the type's range.
DateText keptAs(const QDateTime &value, DateKind kind);
// Each kind's reading of one text at once, for callers that compare them: whether the kind
// reads it, and the value it reads as a number (equal numbers, equal values).
struct DateReadings {
    bool looksLikeDate = false;
    bool valid[4] = {}; // by DateKind
    qint64 value[4] = {};
};
DateReadings readAllKinds(const QString &text, const SessionOptions &session);
// What readAllKinds gives a text of digits alone other than four of them: a date only as
// yyyymmdd or yymmdd, the same day for every kind that reads it.
DateReadings readDigits(QStringView digits);

QString storedForm(const QDateTime &value);
// The stored form of a text, or nullopt when it is no date of that kind.
std::optional<QString> toStoredForm(const QString &text, const SessionOptions &session,
                                    DateKind kind = DateKind::DateTime);
// What SQL Server makes of an empty or blank text read as a date: 1900-01-01 midnight.
QString blankDateStored();
// A stored-form text exactly.
bool isStoredForm(const QString &text);
// A stored-form text read without a session; nullopt when it is none.
std::optional<QDateTime> readStoredForm(const QString &text);

// A CONVERT style of dates: the text it writes (empty where writing it is not done) and the
// order of a numeric date text it reads (none for a time-only style).
struct DateStyle {
    int style;
    const char *format;
    std::optional<DateOrder> order;
};
// The style's row; null for a style of no row (0, 100, … leave the order to the session).
const DateStyle *dateStyle(int style);
// The order of a numeric date text that a CONVERT style sets; nullopt when the style leaves
// it to the session (0, 100, …).
std::optional<DateOrder> styleOrder(int style);
// DATEADD's, DATEDIFF's and DATEPART's first argument: the part of a date, by any of its
// names (year, yy, yyyy, …); Unknown for a word the server does not know (155).
enum class DatePart {
    Year,
    Quarter,
    Month,
    DayOfYear,
    Day,
    Week,
    Weekday,
    Hour,
    Minute,
    Second,
    Millisecond,
    Microsecond,
    Nanosecond,
    Unknown
};
DatePart datePartOf(const QString &name);

// The kind of a date type's name ("smalldatetime", "date", …); DateTime for any other.
DateKind dateKindOf(const QString &typeName);

} // namespace ado::tsql
