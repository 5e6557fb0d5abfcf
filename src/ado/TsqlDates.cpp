#include "TsqlDates.h"

#include <QStringView>

#include <vector>

namespace ado::tsql {

namespace {

// The parts of a date text before the type's rounding and range.
struct Fields {
    bool shape = false;
    bool valid = true; // parts that name no day or time (month 13, hour 25) clear it
    int y = 1900, mo = 1, d = 1;
    int h = 0, mi = 0, se = 0, ms = 0;
    int fractionDigits = 0;
    // A numeric date with its four-digit year first read in a day-before-month session
    // (ydm): date and datetime2 read it as ISO, year-month-day.
    bool yearFirstDayMonth = false;
};

bool isDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

// Reads a run of digits at pos; the number of digits read goes to `count`.
int readDigits(QStringView s, qsizetype &pos, int &count, int maxDigits = 9)
{
    int value = 0;
    count = 0;
    while (pos < s.size() && count < maxDigits && isDigit(s[pos])) {
        value = value * 10 + (s[pos].unicode() - '0');
        ++pos;
        ++count;
    }
    return value;
}

void skipBlanks(QStringView s, qsizetype &pos)
{
    while (pos < s.size() && s[pos].isSpace())
        ++pos;
}

int fullYear(int y, int digits)
{
    if (digits <= 2)
        return y + (y <= 49 ? 2000 : 1900); // SQL Server's two-digit year cut-off, 2049
    return y;
}

// The fraction after the seconds, if any: '.5' in tenths (.5 is 500 ms), ':5' in
// thousandths; digits past the third are passed over, their count kept for the kind.
void readFraction(QStringView s, qsizetype &pos, Fields &f)
{
    if (pos + 1 >= s.size() || (s[pos] != u'.' && s[pos] != u':') || !isDigit(s[pos + 1]))
        return;
    const bool thousandths = s[pos] == u':';
    ++pos;
    const qsizetype start = pos;
    int n = 0;
    int frac = readDigits(s, pos, n, 3);
    while (pos < s.size() && isDigit(s[pos]))
        ++pos; // datetime2 has more; the kind decides
    f.fractionDigits = int(pos - start);
    if (!thousandths)
        for (int k = n; k < 3; ++k)
            frac *= 10;
    f.ms = frac;
}

// The next field of a clock, a ':' and one or two digits: 1 read, 0 when no ':' follows,
// -1 when the ':' has no digits.
int readClockField(QStringView s, qsizetype &pos, int &value)
{
    if (pos >= s.size() || s[pos] != u':')
        return 0;
    ++pos;
    int n = 0;
    value = readDigits(s, pos, n, 2);
    return n == 0 ? -1 : 1;
}

// hh[:mm[:ss[fraction]]]; false for a part left without its digits.
bool readClock(QStringView s, qsizetype &pos, Fields &f)
{
    int n = 0;
    f.h = readDigits(s, pos, n, 2);
    if (n == 0)
        return false;
    f.mi = f.se = f.ms = 0;
    int read = readClockField(s, pos, f.mi);
    if (read == 1)
        read = readClockField(s, pos, f.se);
    if (read == 1)
        readFraction(s, pos, f);
    return read >= 0;
}

enum class Meridian { None, Am, Pm };

// A closing AM or PM at pos, in either case.
Meridian readMeridian(QStringView s, qsizetype &pos)
{
    if (pos + 1 >= s.size())
        return Meridian::None;
    const QStringView m = s.mid(pos, 2);
    const Meridian read = m.compare(u"AM", Qt::CaseInsensitive) == 0 ? Meridian::Am
        : m.compare(u"PM", Qt::CaseInsensitive) == 0                 ? Meridian::Pm
                                                                     : Meridian::None;
    if (read != Meridian::None)
        pos += 2;
    return read;
}

// 12 AM is midnight, 12 PM noon; an hour past 12 with either names no time.
void applyMeridian(Meridian m, Fields &f)
{
    if (m == Meridian::None)
        return;
    if (f.h > 12)
        f.valid = false;
    else if (f.h == 12)
        f.h = m == Meridian::Pm ? 12 : 0;
    else if (m == Meridian::Pm)
        f.h += 12;
}

// A time of day: hh:mm[:ss[.f|:fff]] [AM|PM], or hh AM|PM.
bool readTime(QStringView s, Fields &f)
{
    qsizetype pos = 0;
    if (!readClock(s, pos, f))
        return false;
    skipBlanks(s, pos);
    const Meridian meridian = readMeridian(s, pos);
    if (pos != s.size())
        return false;
    if (meridian == Meridian::None && s.indexOf(u':') < 0)
        return false; // a lone number is no time
    applyMeridian(meridian, f);
    if (f.h > 23 || f.mi > 59 || f.se > 59)
        f.valid = false;
    return true;
}

// Where the time of day starts in a text: at the hour before the first ':', or at the
// number before a closing AM/PM; -1 when the text has no time.
qsizetype timeStart(QStringView s)
{
    qsizetype colon = s.indexOf(u':');
    qsizetype end = colon;
    if (colon < 0) {
        // Without a colon only a closing AM or PM makes a time.
        if (s.size() < 3 || (s.back() != u'M' && s.back() != u'm'))
            return -1;
        const QStringView tail = s.right(2);
        if (tail.compare(u"AM", Qt::CaseInsensitive) != 0
            && tail.compare(u"PM", Qt::CaseInsensitive) != 0)
            return -1;
        end = s.size() - 2;
        while (end > 0 && s[end - 1].isSpace())
            --end;
    }
    qsizetype start = end;
    while (start > 0 && isDigit(s[start - 1]))
        --start;
    if (start == end)
        return -1;
    return start;
}

const char16_t *const kEnglishMonths[] = {u"january",   u"february", u"march",    u"april",
                                          u"may",       u"june",     u"july",     u"august",
                                          u"september", u"october",  u"november", u"december"};
const char16_t *const kSpanishMonths[] = {u"enero",      u"febrero", u"marzo",     u"abril",
                                          u"mayo",       u"junio",   u"julio",     u"agosto",
                                          u"septiembre", u"octubre", u"noviembre", u"diciembre"};
const char16_t *const kSpanishShort[] = {u"ene", u"feb", u"mar", u"abr", u"may", u"jun",
                                         u"jul", u"ago", u"sep", u"oct", u"nov", u"dic"};

// A month's name, whole or in its three letters, in English or the session's language.
int monthOf(QStringView word, Language language)
{
    for (int m = 0; m < 12; ++m) {
        const QStringView full(kEnglishMonths[m]);
        if (word.compare(full, Qt::CaseInsensitive) == 0
            || word.compare(full.left(3), Qt::CaseInsensitive) == 0)
            return m + 1;
    }
    if (language == Language::Spanish) {
        for (int m = 0; m < 12; ++m)
            if (word.compare(QStringView(kSpanishMonths[m]), Qt::CaseInsensitive) == 0
                || word.compare(QStringView(kSpanishShort[m]), Qt::CaseInsensitive) == 0)
                return m + 1;
    }
    return 0;
}

struct Part {
    bool word = false;
    int value = 0;
    int digits = 0;
    QStringView text;
};

// A date text cut into its numbers and words (three at most, kept without allocating: this
// runs for every literal with digits), and what separates them.
struct DateParts {
    Part part[3];
    size_t count = 0;
    int words = 0;
    QChar numericSep;       // the first '/', '-' or '.'
    bool sameSep = true;    // and every later one the same
    bool otherSeps = false; // blanks or commas stand between parts
};

// The number or word at pos; false when three parts came before it.
bool readPart(QStringView s, qsizetype &pos, DateParts &p)
{
    Part part;
    const qsizetype start = pos;
    if (isDigit(s[pos])) {
        part.value = readDigits(s, pos, part.digits);
        while (pos < s.size() && isDigit(s[pos]))
            ++pos;
        part.digits = int(pos - start);
    } else {
        part.word = true;
        while (pos < s.size() && s[pos].isLetter())
            ++pos;
    }
    part.text = s.mid(start, pos - start);
    if (p.count == 3)
        return false;
    p.part[p.count++] = part;
    p.words += part.word ? 1 : 0;
    return true;
}

// False for a character no date text has, or a fourth part.
bool readDateParts(QStringView s, DateParts &p)
{
    qsizetype pos = 0;
    while (pos < s.size()) {
        const QChar c = s[pos];
        if (isDigit(c) || c.isLetter()) {
            if (!readPart(s, pos, p))
                return false;
            continue;
        }
        if (c == u'/' || c == u'-' || c == u'.') {
            if (p.numericSep.isNull())
                p.numericSep = c;
            else if (p.numericSep != c)
                p.sameSep = false;
        } else if (c.isSpace() || c == u',') {
            p.otherSeps = true;
        } else {
            return false;
        }
        ++pos;
    }
    return true;
}

// A number a date may hold: a day, a month or a short year in one or two digits, or a
// year in four.
bool isDateNumber(const Part &p)
{
    return p.digits <= 4 && p.digits != 3;
}

// Digits alone: yyyymmdd, yymmdd or a year (its first day).
bool readUnseparated(const Part &p, Fields &f)
{
    if (p.digits == 8 || p.digits == 6) {
        const int yd = p.digits - 4;
        const auto number = [&](int from, int n) {
            int v = 0;
            for (int k = from; k < from + n; ++k)
                v = v * 10 + (p.text[k].unicode() - '0');
            return v;
        };
        f.y = fullYear(number(0, yd), yd);
        f.mo = number(yd, 2);
        f.d = number(yd + 2, 2);
        return true;
    }
    if (p.digits == 4) {
        f.y = p.value;
        return true;
    }
    return false;
}

bool dayFirst(DateOrder o)
{
    return o == DateOrder::DMY || o == DateOrder::DYM || o == DateOrder::YDM;
}

// A four-digit year sets where the year stands; the session's order then only says
// whether the day comes before the month.
DateOrder numericOrder(const DateParts &p, DateOrder order)
{
    if (p.part[0].digits == 4)
        return dayFirst(order) ? DateOrder::YDM : DateOrder::YMD;
    if (p.part[2].digits == 4)
        return dayFirst(order) ? DateOrder::DMY : DateOrder::MDY;
    if (p.part[1].digits == 4)
        return dayFirst(order) ? DateOrder::DYM : DateOrder::MYD;
    return order;
}

// One number of a numeric date in the field its place names ('y', 'm' or 'd'); a day or
// month of more than two digits names no date.
void setNumericField(const Part &p, char field, Fields &f)
{
    if (field == 'y')
        f.y = fullYear(p.value, p.digits);
    else if (p.digits > 2)
        f.valid = false;
    else if (field == 'm')
        f.mo = p.value;
    else
        f.d = p.value;
}

// Three numbers with one separator, in the order of the session (or the caller's).
bool readNumericDate(const DateParts &p, DateOrder order, Fields &f)
{
    if (p.count != 3 || !p.sameSep || p.otherSeps || p.numericSep.isNull())
        return false;
    for (const Part &part : p.part)
        if (!isDateNumber(part))
            return false;
    f.yearFirstDayMonth = p.part[0].digits == 4 && dayFirst(order);
    static const char *const fields[] = {"mdy", "dmy", "ymd", "ydm", "myd", "dym"};
    const char *l = fields[int(numericOrder(p, order))];
    for (int k = 0; k < 3; ++k)
        setNumericField(p.part[k], l[k], f);
    return true;
}

// Alphabetic: the month by name, the year (four digits, or the later of two short
// numbers) and an optional day.
bool readAlphabeticDate(const DateParts &p, Language language, Fields &f)
{
    if (p.words != 1 || p.count < 2)
        return false;
    Part numbers[2];
    size_t found = 0;
    for (size_t k = 0; k < p.count; ++k) {
        const Part &part = p.part[k];
        if (part.word) {
            f.mo = monthOf(part.text, language);
            if (f.mo == 0)
                return false;
        } else {
            if (!isDateNumber(part))
                return false;
            numbers[found++] = part;
        }
    }
    if (found == 1) {
        f.y = fullYear(numbers[0].value, numbers[0].digits);
        f.d = 1;
        return true;
    }
    const bool firstIsYear = numbers[0].digits == 4 && numbers[1].digits != 4;
    const Part &year = firstIsYear ? numbers[0] : numbers[1];
    const Part &day = firstIsYear ? numbers[1] : numbers[0];
    if (day.digits > 2)
        return false;
    f.y = fullYear(year.value, year.digits);
    f.d = day.value;
    return true;
}

// The date before any time: numeric (three numbers, one separator), unseparated
// (yyyymmdd, yymmdd, yyyy) or alphabetic (a month's name and one or two numbers).
bool readDate(QStringView s, const SessionOptions &session, DateOrder order, Fields &f)
{
    DateParts p;
    if (!readDateParts(s, p))
        return false;
    f.shape = true;
    if (p.words == 0 && p.count == 1 && p.numericSep.isNull())
        return readUnseparated(p.part[0], f);
    if (p.words == 0)
        return readNumericDate(p, order, f);
    return readAlphabeticDate(p, session.language, f);
}

// The text read into its parts; `shape` false when it is no date or time text.
Fields readFields(const QString &text, const SessionOptions &session,
                  std::optional<DateOrder> order)
{
    Fields f;
    QStringView s = QStringView(text).trimmed();
    if (s.isEmpty() || s.size() > 64)
        return f;
    const qsizetype at = timeStart(s);
    QStringView date = at < 0 ? s : s.left(at);
    bool iso = false;
    if (at >= 0) {
        if (!readTime(s.mid(at), f))
            return f;
        date = date.trimmed();
        if (date.endsWith(u'T') && at > 0 && s[at - 1] == u'T') {
            // yyyy-mm-ddThh:mm:ss, read the same in every session
            date.chop(1);
            if (date.size() != 10 || date[4] != u'-' || date[7] != u'-')
                return f;
            iso = true;
        }
    }
    if (date.isEmpty()) {
        f.shape = true; // a time alone falls on 1900-01-01
        return f;
    }
    if (!readDate(date, session, iso ? DateOrder::YMD : order.value_or(session.dateFormat), f))
        f.shape = false;
    if (iso)
        f.yearFirstDayMonth = false;
    return f;
}

// A day and the milliseconds into it: the values are worked on in this form, a QDateTime
// made only for the caller.
struct Moment {
    QDate date;
    int ms = 0; // 0 … 86 399 999
};

constexpr int kDayMs = 86400000;

// smalldatetime's range, made once: a literal's date readings compare with it.
const QDate kSmallDateTimeFirst(1900, 1, 1);
const QDate kSmallDateTimeLast(2079, 6, 6);

// A moment as `kind` keeps it; nullopt past the kind's range.
std::optional<Moment> kept(Moment m, DateKind kind)
{
    if (!m.date.isValid())
        return std::nullopt;
    const auto carry = [&m] {
        if (m.ms >= kDayMs) {
            m.ms -= kDayMs;
            m.date = m.date.addDays(1);
        }
    };
    switch (kind) {
    case DateKind::DateTime:
    case DateKind::SmallDateTime: {
        // 1/300 s ticks, halves up: .001 → .000, .002 → .003, .005 → .007, .999 → next second.
        const int ms = m.ms % 1000;
        const int ticks = (ms * 3 + 5) / 10;
        m.ms += (ticks * 20 + 3) / 6 - ms;
        carry();
        if (kind == DateKind::SmallDateTime) {
            // The minute nearest to the datetime value: 29.998 s down, 29.999 s up.
            const int intoMinute = m.ms % 60000;
            m.ms += intoMinute >= 30000 ? 60000 - intoMinute : -intoMinute;
            carry();
        }
        break;
    }
    case DateKind::Date:
        m.ms = 0;
        break;
    case DateKind::DateTime2:
        break;
    }
    const int y = m.date.year();
    switch (kind) {
    case DateKind::DateTime:
        if (y < 1753 || y > 9999)
            return std::nullopt;
        break;
    case DateKind::SmallDateTime:
        if (m.date < kSmallDateTimeFirst || m.date > kSmallDateTimeLast)
            return std::nullopt;
        break;
    case DateKind::Date:
    case DateKind::DateTime2:
        if (y < 1 || y > 9999)
            return std::nullopt;
        break;
    }
    return m;
}

// The moment a text's parts name for `kind`, before its rounding; nullopt for parts that
// name none.
std::optional<Moment> momentOf(Fields f, DateKind kind)
{
    if (!f.shape || !f.valid)
        return std::nullopt;
    if (f.yearFirstDayMonth && (kind == DateKind::Date || kind == DateKind::DateTime2))
        std::swap(f.mo, f.d);
    if (f.fractionDigits > 3 && kind != DateKind::DateTime2)
        return std::nullopt;
    const QDate date(f.y, f.mo, f.d);
    if (!date.isValid() || f.h > 23 || f.mi > 59 || f.se > 59 || f.ms > 999)
        return std::nullopt;
    return Moment{date, ((f.h * 60 + f.mi) * 60 + f.se) * 1000 + f.ms};
}

DateText toDateText(const std::optional<Moment> &m)
{
    DateText r;
    r.looksLikeDate = true;
    if (m) {
        r.valid = true;
        r.value = utcDateTime(m->date, QTime::fromMSecsSinceStartOfDay(m->ms));
    }
    return r;
}

// A stored-form text read into a moment; nullopt when it is none.
std::optional<Moment> storedMoment(const QString &s)
{
    const qsizetype n = s.size();
    if ((n != 19 && n != 23) || s.at(10) != u'T')
        return std::nullopt;
    static const char shape[] = "dddd-dd-ddTdd:dd:dd.ddd";
    int v[7] = {};
    int field = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = s.at(i);
        if (shape[i] == 'd') {
            if (!isDigit(c))
                return std::nullopt;
            v[field] = v[field] * 10 + (c.unicode() - '0');
        } else if (c != QLatin1Char(shape[i])) {
            return std::nullopt;
        } else {
            ++field;
        }
    }
    const QDate date(v[0], v[1], v[2]);
    if (!date.isValid() || v[3] > 23 || v[4] > 59 || v[5] > 59)
        return std::nullopt;
    return Moment{date, ((v[3] * 60 + v[4]) * 60 + v[5]) * 1000 + v[6]};
}

} // namespace

DateText keptAs(const QDateTime &value, DateKind kind)
{
    if (!value.isValid())
        return toDateText(std::nullopt);
    return toDateText(kept(Moment{value.date(), value.time().msecsSinceStartOfDay()}, kind));
}

DateText parseDateText(const QString &text, const SessionOptions &session, DateKind kind,
                       std::optional<DateOrder> order)
{
    if (const auto stored = storedMoment(text))
        return toDateText(kept(*stored, kind));
    const Fields f = readFields(text, session, order);
    if (!f.shape)
        return DateText();
    return toDateText(kept(momentOf(f, kind).value_or(Moment()), kind));
}

namespace {

// The readings of a day alone (no time): the same value for every kind; only the kinds'
// ranges differ.
DateReadings readingsOfDay(DateReadings r, int y, int mo, int day)
{
    const QDate d(y, mo, day);
    if (!d.isValid())
        return r;
    const qint64 value = d.toJulianDay() * kDayMs;
    r.valid[int(DateKind::DateTime)] = y >= 1753;
    r.valid[int(DateKind::SmallDateTime)] = d >= kSmallDateTimeFirst && d <= kSmallDateTimeLast;
    r.valid[int(DateKind::Date)] = r.valid[int(DateKind::DateTime2)] = true;
    for (qint64 &v : r.value)
        v = value;
    return r;
}

} // namespace

DateReadings readDigits(QStringView digits)
{
    DateReadings r;
    const qsizetype n = digits.size();
    if (n != 6 && n != 8)
        return r;
    const auto number = [&](int from, int count) {
        int v = 0;
        for (int k = from; k < from + count; ++k)
            v = v * 10 + (digits[k].unicode() - '0');
        return v;
    };
    const int yd = int(n) - 4;
    r.looksLikeDate = true;
    return readingsOfDay(r, fullYear(number(0, yd), yd), number(yd, 2), number(yd + 2, 2));
}

DateReadings readAllKinds(const QString &text, const SessionOptions &session)
{
    DateReadings r;
    // Digits alone, the usual literal (an account's code), are a date only as yyyymmdd or
    // yymmdd (yyyy is left to the full reading): known without it.
    const qsizetype n = text.size();
    if (n > 0 && n != 4
        && std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return readDigits(text);
    const std::optional<Moment> stored = storedMoment(text);
    const Fields f = stored ? Fields() : readFields(text, session, std::nullopt);
    r.looksLikeDate = stored || f.shape;
    if (!r.looksLikeDate)
        return r;
    if (!stored && f.valid && !f.yearFirstDayMonth && f.h == 0 && f.mi == 0 && f.se == 0
        && f.ms == 0 && f.fractionDigits == 0) {
        return readingsOfDay(r, f.y, f.mo, f.d);
    }
    for (int k = 0; k < 4; ++k) {
        const auto m =
            kept(stored ? *stored : momentOf(f, DateKind(k)).value_or(Moment()), DateKind(k));
        r.valid[k] = m.has_value();
        if (m)
            r.value[k] = m->date.toJulianDay() * kDayMs + m->ms;
    }
    return r;
}

QString storedForm(const QDateTime &value)
{
    // Written by hand: this runs for every date a statement reads or writes.
    const QDate d = value.date();
    const QTime t = value.time();
    char buf[24];
    const auto two = [&](int at, int v) {
        buf[at] = char('0' + v / 10);
        buf[at + 1] = char('0' + v % 10);
    };
    const int y = d.year();
    buf[0] = char('0' + y / 1000 % 10);
    buf[1] = char('0' + y / 100 % 10);
    two(2, y % 100);
    buf[4] = '-';
    two(5, d.month());
    buf[7] = '-';
    two(8, d.day());
    buf[10] = 'T';
    two(11, t.hour());
    buf[13] = ':';
    two(14, t.minute());
    buf[16] = ':';
    two(17, t.second());
    int n = 19;
    if (const int ms = t.msec()) {
        buf[19] = '.';
        buf[20] = char('0' + ms / 100);
        two(21, ms % 100);
        n = 23;
    }
    return QString::fromLatin1(buf, n);
}

std::optional<QString> toStoredForm(const QString &text, const SessionOptions &session,
                                    DateKind kind)
{
    const DateText d = parseDateText(text, session, kind);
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
    return storedMoment(s).has_value();
}

std::optional<QDateTime> readStoredForm(const QString &s)
{
    const std::optional<Moment> m = storedMoment(s);
    if (!m)
        return std::nullopt;
    return utcDateTime(m->date, QTime::fromMSecsSinceStartOfDay(m->ms));
}

const DateStyle *dateStyle(int style)
{
    constexpr auto mdy = DateOrder::MDY, dmy = DateOrder::DMY, ymd = DateOrder::YMD;
    static const DateStyle styles[] = {
        {2, "yy.MM.dd", ymd},
        {102, "yyyy.MM.dd", ymd},
        {1, "MM/dd/yy", mdy},
        {101, "MM/dd/yyyy", mdy},
        {10, "", mdy},
        {110, "", mdy},
        {3, "dd/MM/yy", dmy},
        {103, "dd/MM/yyyy", dmy},
        {4, "dd.MM.yy", dmy},
        {104, "dd.MM.yyyy", dmy},
        {5, "dd-MM-yy", dmy},
        {105, "dd-MM-yyyy", dmy},
        {8, "HH:mm:ss", std::nullopt},
        {108, "HH:mm:ss", std::nullopt},
        {11, "yy/MM/dd", ymd},
        {111, "yyyy/MM/dd", ymd},
        {12, "yyMMdd", ymd},
        {112, "yyyyMMdd", ymd},
        {20, "yyyy-MM-dd HH:mm:ss", ymd},
        {120, "yyyy-MM-dd HH:mm:ss", ymd},
        {21, "yyyy-MM-dd HH:mm:ss.zzz", ymd},
        {121, "yyyy-MM-dd HH:mm:ss.zzz", ymd},
        {23, "yyyy-MM-dd", ymd},
        {126, "yyyy-MM-ddTHH:mm:ss", ymd},
        {127, "", ymd},
    };
    for (const DateStyle &s : styles)
        if (s.style == style)
            return &s;
    return nullptr;
}

std::optional<DateOrder> styleOrder(int style)
{
    const DateStyle *s = dateStyle(style);
    return s ? s->order : std::nullopt;
}

DatePart datePartOf(const QString &name)
{
    // Each part with its names, the full one first.
    struct Row {
        DatePart part;
        const char16_t *names[3];
    };
    static const Row rows[] = {
        {DatePart::Year, {u"year", u"yy", u"yyyy"}},
        {DatePart::Quarter, {u"quarter", u"qq", u"q"}},
        {DatePart::Month, {u"month", u"mm", u"m"}},
        {DatePart::DayOfYear, {u"dayofyear", u"dy", u"y"}},
        {DatePart::Day, {u"day", u"dd", u"d"}},
        {DatePart::Week, {u"week", u"wk", u"ww"}},
        {DatePart::Weekday, {u"weekday", u"dw", u"w"}},
        {DatePart::Hour, {u"hour", u"hh"}},
        {DatePart::Minute, {u"minute", u"mi", u"n"}},
        {DatePart::Second, {u"second", u"ss", u"s"}},
        {DatePart::Millisecond, {u"millisecond", u"ms"}},
        {DatePart::Microsecond, {u"microsecond", u"mcs"}},
        {DatePart::Nanosecond, {u"nanosecond", u"ns"}},
    };
    const QString p = name.trimmed().toLower();
    for (const Row &r : rows)
        for (const char16_t *n : r.names)
            if (n && p == QStringView(n))
                return r.part;
    return DatePart::Unknown;
}

DateKind dateKindOf(const QString &typeName)
{
    const QString t = typeName.trimmed().toLower();
    if (t.startsWith(u"smalldatetime"))
        return DateKind::SmallDateTime;
    if (t.startsWith(u"datetime2"))
        return DateKind::DateTime2;
    if (t == u"date")
        return DateKind::Date;
    return DateKind::DateTime;
}

} // namespace ado::tsql
