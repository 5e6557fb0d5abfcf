#pragma once

// The options a connection's statements run under: the order of a numeric date text (SET
// DATEFORMAT), the first day of the week (SET DATEFIRST) and the language of month names
// (SET LANGUAGE). Their defaults follow the login's language, as on the server. One copy
// lives in each embedded connection; the translator reads it (date literals) and the ss_*
// functions read it (conversions, DATEPART) while the statements run.

#include <QString>

#include <optional>

namespace ado::tsql {

// Where day, month and year stand in a numeric date text such as '05/04/2024'.
enum class DateOrder : quint8 { MDY, DMY, YMD, YDM, MYD, DYM };

// The languages whose month names a date text may use (English ones are always read).
enum class Language : quint8 { English, Spanish };

struct SessionOptions {
    Language language = Language::Spanish;
    DateOrder dateFormat = DateOrder::DMY;
    int dateFirst = 1; // 1 Monday … 7 Sunday
    bool operator==(const SessionOptions &) const = default;
};

// The embedded server's default login language; the connection string's "Current Language"
// (or "Language") names another.
QString defaultLanguageName();
// A login language's options; nullopt for a language the engine does not know.
std::optional<SessionOptions> languageOptions(const QString &name);
std::optional<DateOrder> dateOrderOf(const QString &name);
QString dateOrderName(DateOrder order);
QString languageName(Language language);

// The statement the translation leaves for a session option (SET DATEFORMAT dmy, SET
// DATEFIRST 1, SET LANGUAGE us_english): the engine applies it when the statement's turn
// comes, so the statements after it in the same text see it.
QString sessionStatement(const QString &option, const QString &value);
// Applies such a statement; false when `sql` is none.
bool applySessionStatement(const QString &sql, SessionOptions &options);

} // namespace ado::tsql
