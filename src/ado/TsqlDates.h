#pragma once

// Dates as the translated statements keep them: text 'YYYY-MM-DDTHH:MM:SS'.
// Shared by the translator (literals) and the ss_* functions (values).

#include <QDateTime>
#include <QString>

#include <optional>

namespace ado::tsql {

struct DateText {
    bool looksLikeDate = false; // shaped like a date literal
    bool valid = false;         // and names a real date and time
    QDateTime value;            // UTC-spec, no zone conversions
};

// Recognises 'dd/mm/yyyy[ hh:mm[:ss[.fff]]]' (also '-' or '.' between the parts and a
// two-digit year), 'yyyy-mm-dd[ |T]hh:mm[:ss[.fff]]' and 'yyyymmdd[ hh:mm[:ss]]'.
DateText parseDateText(const QString &text);
// True for the day-first form only.
bool isDayFirstDateText(const QString &text);
QString storedForm(const QDateTime &value);
// The stored form of a text, or nullopt when it is no date.
std::optional<QString> toStoredForm(const QString &text);
// What SQL Server makes of an empty or blank text read as a date: 1900-01-01 midnight.
QString blankDateStored();
// A stored-form text exactly.
bool isStoredForm(const QString &text);

} // namespace ado::tsql
