/*
 * Maps login language names to their date options, converts date order names to and from
 * `DateOrder`, and reads back the SET statements that `sessionStatement` builds.
 * `applySessionStatement` changes the caller's `SessionOptions` only for a recognised option with
 * a valid value, so a failed parse leaves it unchanged.
 */
#include "TsqlSession.h"

#include <QStringList>

namespace ado::tsql {

namespace {

struct LanguageRow {
    const char *name;
    const char *alias;
    Language months;
    DateOrder dateFormat;
    int dateFirst;
};

// The server's languages the embedded engine knows, with their defaults as the server
// lists them (sp_helplanguage).
const LanguageRow kLanguages[] = {
    {"us_english", "English", Language::English, DateOrder::MDY, 7},
    {"British", "British English", Language::English, DateOrder::DMY, 1},
    {"Español", "Spanish", Language::Spanish, DateOrder::DMY, 1},
};

// Indexed in the order of `DateOrder`'s members, so `DateOrder(i)` and `int(order)` convert both
// ways; the 6 in `dateOrderOf` is this array's length.
const char *const kOrderNames[] = {"mdy", "dmy", "ymd", "ydm", "myd", "dym"};

bool sameName(const QString &a, const char *b)
{
    QString x = a.trimmed();
    QString y = QString::fromUtf8(b);
    // "Espanol" is how the name reaches us through an ASCII-only channel.
    x.replace(u'ñ', u'n').replace(u'Ñ', u'N');
    y.replace(u'ñ', u'n');
    return x.compare(y, Qt::CaseInsensitive) == 0;
}

} // namespace

QString defaultLanguageName()
{
    return QStringLiteral("Español");
}

std::optional<SessionOptions> languageOptions(const QString &name)
{
    // A name matches a row's name or its alias, and the first matching row wins.
    for (const LanguageRow &l : kLanguages)
        if (sameName(name, l.name) || sameName(name, l.alias))
            return SessionOptions{l.months, l.dateFormat, l.dateFirst};
    return std::nullopt;
}

std::optional<DateOrder> dateOrderOf(const QString &name)
{
    const QString n = name.trimmed();
    for (int i = 0; i < 6; ++i)
        if (n.compare(QLatin1String(kOrderNames[i]), Qt::CaseInsensitive) == 0)
            return DateOrder(i);
    return std::nullopt;
}

QString dateOrderName(DateOrder order)
{
    return QLatin1String(kOrderNames[int(order)]);
}

QString languageName(Language language)
{
    return language == Language::Spanish ? QStringLiteral("Español")
                                         : QStringLiteral("us_english");
}

QString sessionStatement(const QString &option, const QString &value)
{
    return QStringLiteral("SET ") + option.toUpper() + u' ' + value;
}

bool applySessionStatement(const QString &sql, SessionOptions &options)
{
    // `simplified()` collapses runs of blanks, so "set  dateformat   YMD" splits into three parts;
    // any parts after the option are joined back as its value.
    const QStringList parts = sql.simplified().split(u' ');
    if (parts.size() < 3 || parts[0].compare(u"SET", Qt::CaseInsensitive) != 0)
        return false;
    const QString option = parts[1].toUpper();
    const QString value = parts.mid(2).join(u' ');
    if (option == u"DATEFORMAT") {
        if (const auto order = dateOrderOf(value)) {
            options.dateFormat = *order;
            return true;
        }
    } else if (option == u"DATEFIRST") {
        bool ok = false;
        const int day = value.toInt(&ok);
        // A day outside 1 to 7, such as 0 or 8, falls through to false and leaves `options`
        // unchanged.
        if (ok && day >= 1 && day <= 7) {
            options.dateFirst = day;
            return true;
        }
    } else if (option == u"LANGUAGE") {
        if (const auto language = languageOptions(value)) {
            // LANGUAGE replaces all three options with that language's defaults, so "SET LANGUAGE
            // British" gives English, DMY and 1, undoing an earlier SET DATEFORMAT.
            options = *language;
            return true;
        }
    }
    return false;
}

} // namespace ado::tsql
