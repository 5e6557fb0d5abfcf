#include "Vb.h"

#include "VbError.h"

#include <QRegularExpression>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <string>

namespace platform {

namespace {

bool isValBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

[[noreturn]] void overflow()
{
    VbError::raise(vbErrOverflow);
}

// Ties are judged with a tolerance of a few units in the last place of the scaled value,
// so that a decimal tie (0.125, 1.00005) is a tie even when its binary form is not exact.
double roundScaled(double scaled)
{
    const double lower = std::floor(scaled);
    const double diff = scaled - lower;
    const double tolerance = std::fabs(scaled) * 8 * DBL_EPSILON + 1e-12;
    if (std::fabs(diff - 0.5) <= tolerance)
        return std::fmod(lower, 2.0) == 0 ? lower : lower + 1;
    return std::round(scaled);
}

int expandYear(int year, int digits)
{
    if (digits <= 2)
        return year < 30 ? 2000 + year : 1900 + year;
    return year;
}

// The leading number of a text as Val reads it, in C's form ("-12.5e3"); empty when the
// text begins with no number.
std::string valNumber(const QString &text)
{
    std::string number;
    int i = 0;
    const int n = text.size();
    auto skip = [&] {
        while (i < n && isValBlank(text.at(i)))
            ++i;
    };
    skip();
    if (i < n && (text.at(i) == u'-' || text.at(i) == u'+')) {
        number += char(text.at(i).unicode());
        ++i;
    }
    bool digits = false;
    bool point = false;
    for (; i < n; ++i) {
        const QChar c = text.at(i);
        if (isValBlank(c))
            continue;
        if (c >= u'0' && c <= u'9') {
            number += char(c.unicode());
            digits = true;
        } else if (c == u'.' && !point) {
            number += '.';
            point = true;
        } else {
            break;
        }
    }
    if (!digits)
        return {};
    // An exponent counts only when digits follow it.
    if (i < n && QStringLiteral("eEdD").contains(text.at(i))) {
        std::string exponent = "e";
        int j = i + 1;
        while (j < n && isValBlank(text.at(j)))
            ++j;
        if (j < n && (text.at(j) == u'-' || text.at(j) == u'+'))
            exponent += char(text.at(j++).unicode());
        bool expDigits = false;
        for (; j < n; ++j) {
            const QChar c = text.at(j);
            if (isValBlank(c))
                continue;
            if (c < u'0' || c > u'9')
                break;
            exponent += char(c.unicode());
            expDigits = true;
        }
        if (expDigits)
            number += exponent;
    }
    return number;
}

} // namespace

double Val(const QString &text)
{
    const std::string number = valNumber(text);
    return number.empty() ? 0 : std::strtod(number.c_str(), nullptr);
}

Currency ValCurrency(const QString &text)
{
    const std::string number = valNumber(text);
    if (number.empty())
        return {};
    const QString digits = QString::fromLatin1(number);
    if (const auto c = Currency::fromText(digits, true); c && !digits.contains(u'e'))
        return *c;
    // An exponent, more than 38 digits or beyond the range: read as the binary number VB
    // reads, which CCur refuses when it is too large.
    const auto c =
        Currency::fromText(QString::number(CCur(std::strtod(number.c_str(), nullptr)), 'f', 4));
    if (!c)
        overflow();
    return *c;
}

double RoundHalfEven(double value)
{
    if (!std::isfinite(value))
        return value;
    return roundScaled(value);
}

double RoundHalfEven(double value, int decimals)
{
    if (!std::isfinite(value))
        return value;
    const double scale = std::pow(10.0, decimals);
    const double scaled = value * scale;
    if (std::fabs(scaled) >= 1e17)
        return value;
    return roundScaled(scaled) / scale;
}

qint16 CInt(double value)
{
    const double r = RoundHalfEven(value);
    if (!(r >= -32768.0 && r <= 32767.0))
        overflow();
    return qint16(r);
}

qint32 CLng(double value)
{
    const double r = RoundHalfEven(value);
    if (!(r >= -2147483648.0 && r <= 2147483647.0))
        overflow();
    return qint32(r);
}

qint16 CheckedInteger(qint64 value)
{
    if (value < -32768 || value > 32767)
        overflow();
    return qint16(value);
}

double CCur(double value)
{
    const double r = RoundHalfEven(value, 4);
    if (!(std::fabs(r) <= 922337203685477.5807))
        overflow();
    return r;
}

bool IsNumeric(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^ *[+-]? *(\\d+([.,]\\d*)?|[.,]\\d+) *$"));
    return re.match(text).hasMatch();
}

std::optional<QDateTime> DateTimeFromText(const QString &text)
{
    static const QRegularExpression re(
        QStringLiteral("^\\s*(\\d{1,4})([/.-])(\\d{1,2})\\2(\\d{1,4})"
                       "(?:(?:\\s+|T)(\\d{1,2}):(\\d{2})(?::(\\d{2})(?:\\.\\d+)?)?)?\\s*$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    int day, month, year;
    if (m.capturedLength(1) == 4) {
        year = m.captured(1).toInt();
        month = m.captured(3).toInt();
        day = m.captured(4).toInt();
        if (m.capturedLength(4) > 2)
            return std::nullopt;
    } else {
        if (m.capturedLength(1) > 2 || m.capturedLength(4) == 3)
            return std::nullopt;
        day = m.captured(1).toInt();
        month = m.captured(3).toInt();
        year = expandYear(m.captured(4).toInt(), int(m.capturedLength(4)));
    }
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;
    QTime time(0, 0, 0);
    if (m.capturedLength(5) > 0) {
        time = QTime(m.captured(5).toInt(), m.captured(6).toInt(),
                     m.capturedLength(7) > 0 ? m.captured(7).toInt() : 0);
        if (!time.isValid())
            return std::nullopt;
    }
    return QDateTime(date, time);
}

QDateTime LocalCutTo(qint64 msecsSinceEpoch, int seconds)
{
    // The instant is cut rather than the local reading: one conversion to local time, where
    // a reading and its rebuild each ask the system for its zone (a file read). Zones stand
    // whole minutes from UTC, so the reading comes out cut too. One that does not (an old
    // local mean time) has the reading of the uncut instant cut instead: cutting the cut
    // instant's reading again would land a whole step early.
    const qint64 paso = qint64(qMax(1, seconds)) * 1000;
    // The one-argument form reads local time on every Qt; the one taking a TimeSpec is
    // deprecated from Qt 6.8 on, and the QTimeZone one names local time only from 6.5.
    QDateTime t = QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch - msecsSinceEpoch % paso);
    if (t.time().msecsSinceStartOfDay() % paso == 0)
        return t;
    t = QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch);
    const int hora = t.time().msecsSinceStartOfDay();
    t.setTime(QTime::fromMSecsSinceStartOfDay(int(hora - hora % paso)));
    return t;
}

QDateTime NowCutTo(int seconds)
{
    return LocalCutTo(QDateTime::currentMSecsSinceEpoch(), seconds);
}

std::optional<QDate> DateFromText(const QString &text)
{
    const auto dt = DateTimeFromText(text);
    if (!dt)
        return std::nullopt;
    return dt->date();
}

QString NumberText(double value)
{
    if (value == 0)
        return QStringLiteral("0");
    QString s = QString::number(value, 'g', 15);
    if (s.contains(u'e')) {
        const int exponent = int(std::floor(std::log10(std::fabs(value))));
        s = QString::number(value, 'f', std::max(0, 14 - exponent));
        if (s.contains(u'.')) {
            while (s.endsWith(u'0'))
                s.chop(1);
            if (s.endsWith(u'.'))
                s.chop(1);
        }
    }
    return s;
}

QString NumberText(double value, int decimals)
{
    return QString::number(RoundHalfEven(value, decimals), 'f', decimals);
}

int InStr(const QString &text, const QString &find, int start, Qt::CaseSensitivity cs)
{
    if (start < 1)
        start = 1;
    if (start > text.size() + 1)
        return 0;
    if (find.isEmpty())
        return start;
    const qsizetype pos = text.indexOf(find, start - 1, cs);
    return pos < 0 ? 0 : int(pos) + 1;
}

QString Replace(const QString &text, const QString &find, const QString &with,
                Qt::CaseSensitivity cs)
{
    if (find.isEmpty())
        return text;
    QString result = text;
    return result.replace(find, with, cs);
}

QString LTrim(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == u' ')
        ++i;
    return text.mid(i);
}

QString RTrim(const QString &text)
{
    qsizetype n = text.size();
    while (n > 0 && text.at(n - 1) == u' ')
        --n;
    return text.left(n);
}

QString Trim(const QString &text)
{
    // One pass from each end; a text with no blank at either end (most codes) comes back
    // shared, without a copy.
    qsizetype from = 0, to = text.size();
    while (to > 0 && text.at(to - 1) == u' ')
        --to;
    while (from < to && text.at(from) == u' ')
        ++from;
    return from == 0 && to == text.size() ? text : text.mid(from, to - from);
}

} // namespace platform
