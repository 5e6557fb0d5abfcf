#include "TsqlDates.h"

namespace ado::tsql {

namespace {

// Reads 1..maxDigits digits at pos; -1 when there is none.
int readNumber(const QString &s, qsizetype &pos, int minDigits, int maxDigits)
{
    int value = 0;
    int n = 0;
    while (pos < s.size() && n < maxDigits && s.at(pos).unicode() >= '0'
           && s.at(pos).unicode() <= '9') {
        value = value * 10 + (s.at(pos).unicode() - '0');
        ++pos;
        ++n;
    }
    return n >= minDigits ? value : -1;
}

// Optional time part: hh:mm[:ss[.fff]]. Returns false when shaped wrongly.
bool readTime(const QString &s, qsizetype &pos, int &h, int &mi, int &se, int &ms)
{
    h = readNumber(s, pos, 1, 2);
    if (h < 0 || pos >= s.size() || s.at(pos) != u':')
        return false;
    ++pos;
    mi = readNumber(s, pos, 2, 2);
    if (mi < 0)
        return false;
    se = 0;
    ms = 0;
    if (pos < s.size() && s.at(pos) == u':') {
        ++pos;
        se = readNumber(s, pos, 2, 2);
        if (se < 0)
            return false;
        if (pos < s.size() && s.at(pos) == u'.') {
            ++pos;
            qsizetype start = pos;
            int frac = readNumber(s, pos, 1, 3);
            if (frac < 0)
                return false;
            for (qsizetype k = pos - start; k < 3; ++k)
                frac *= 10;
            ms = frac;
        }
    }
    return true;
}

DateText finish(int y, int mo, int d, int h, int mi, int se, int ms)
{
    DateText r;
    r.looksLikeDate = true;
    QDate date(y, mo, d);
    QTime time(h, mi, se, ms);
    if (date.isValid() && time.isValid() && y >= 1753 && y <= 9999) {
        r.valid = true;
        r.value = QDateTime(date, time, Qt::UTC);
    }
    return r;
}

DateText parseDayFirst(const QString &s)
{
    qsizetype pos = 0;
    int d = readNumber(s, pos, 1, 2);
    if (d < 0 || pos >= s.size())
        return {};
    QChar sep = s.at(pos);
    if (sep != u'/' && sep != u'-' && sep != u'.')
        return {};
    ++pos;
    int mo = readNumber(s, pos, 1, 2);
    if (mo < 0 || pos >= s.size() || s.at(pos) != sep)
        return {};
    ++pos;
    qsizetype yStart = pos;
    int y = readNumber(s, pos, 2, 4);
    qsizetype yDigits = pos - yStart;
    if (y < 0 || yDigits == 3)
        return {};
    if (yDigits == 2)
        y += y <= 49 ? 2000 : 1900; // SQL Server's two-digit year cut-off
    int h = 0, mi = 0, se = 0, ms = 0;
    if (pos < s.size()) {
        if (s.at(pos) != u' ')
            return {};
        while (pos < s.size() && s.at(pos) == u' ')
            ++pos;
        if (!readTime(s, pos, h, mi, se, ms) || pos != s.size())
            return {};
    }
    return finish(y, mo, d, h, mi, se, ms);
}

DateText parseIso(const QString &s)
{
    qsizetype pos = 0;
    int y = readNumber(s, pos, 4, 4);
    if (y < 0)
        return {};
    int mo, d;
    if (pos < s.size() && s.at(pos) == u'-') {
        ++pos;
        mo = readNumber(s, pos, 1, 2);
        if (mo < 0 || pos >= s.size() || s.at(pos) != u'-')
            return {};
        ++pos;
        d = readNumber(s, pos, 1, 2);
        if (d < 0)
            return {};
    } else {
        mo = readNumber(s, pos, 2, 2);
        d = readNumber(s, pos, 2, 2);
        if (mo < 0 || d < 0)
            return {};
    }
    int h = 0, mi = 0, se = 0, ms = 0;
    if (pos < s.size()) {
        if (s.at(pos) != u' ' && s.at(pos) != u'T')
            return {};
        ++pos;
        if (!readTime(s, pos, h, mi, se, ms) || pos != s.size())
            return {};
    }
    return finish(y, mo, d, h, mi, se, ms);
}

} // namespace

DateText parseDateText(const QString &text)
{
    const QString s = text.trimmed();
    if (s.size() < 6 || s.size() > 32)
        return {};
    DateText r = parseIso(s);
    if (r.looksLikeDate)
        return r;
    return parseDayFirst(s);
}

bool isDayFirstDateText(const QString &text)
{
    return parseDayFirst(text.trimmed()).looksLikeDate;
}

QString storedForm(const QDateTime &value)
{
    return value.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

std::optional<QString> toStoredForm(const QString &text)
{
    DateText d = parseDateText(text);
    if (!d.valid)
        return std::nullopt;
    return storedForm(d.value);
}

QString blankDateStored()
{
    return QStringLiteral("1900-01-01T00:00:00");
}

bool isStoredForm(const QString &s)
{
    if (s.size() != 19 || s.at(10) != u'T')
        return false;
    static const char shape[] = "dddd-dd-ddTdd:dd:dd";
    for (int i = 0; i < 19; ++i) {
        const QChar c = s.at(i);
        if (shape[i] == 'd' ? !c.isDigit() : c != QLatin1Char(shape[i]))
            return false;
    }
    return true;
}

} // namespace ado::tsql
