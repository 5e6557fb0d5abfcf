// SQL Server's text functions: LEN, SUBSTRING, CHARINDEX, REPLACE, STUFF, ASCII ...

#include "SqliteFunctionsInternal.h"

#include <algorithm>
#include <cmath>
#include <cctype>
#include <cstring>
#include <limits>
#include <string_view>

namespace ado::sqlfn {

namespace {

QString rightTrimmedBlanks(const QString &s)
{
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1) == u' ')
        --n;
    return s.left(n);
}

} // namespace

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

namespace {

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
    // A text of no more bytes than asked for is whole (the usual case of a join the
    // translation cuts at 8,000): kept as it is, with no conversion.
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT && sqlite3_value_bytes(argv[0]) <= n)
        return sqlite3_result_value(ctx, argv[0]);
    const QString s = textOf(argv[0]);
    const qsizetype k = qsizetype(std::min<sqlite3_int64>(n, s.size()));
    resultText(ctx, left ? s.left(k) : s.right(k));
}

} // namespace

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

namespace {

// `s` n times, cut at `cap` characters (0: none); past the engine's limit, its error.
void replicate(sqlite3_context *ctx, const QString &s, sqlite3_int64 n, sqlite3_int64 cap)
{
    if (n < 0)
        return sqlite3_result_null(ctx);
    if (s.isEmpty() || n == 0)
        return resultText(ctx, QString());
    if (cap > 0 && n > cap / s.size()) {
        const sqlite3_int64 whole = (cap + s.size() - 1) / s.size();
        return resultText(ctx, s.repeated(qsizetype(whole)).left(qsizetype(cap)));
    }
    if (n > lengthLimit(ctx) / s.size())
        return sqlite3_result_error_toobig(ctx);
    resultText(ctx, s.repeated(qsizetype(n)));
}

// The cap the translation passes last (see cappedTextArgs); 8,000 when it passes none.
sqlite3_int64 capArg(int argc, sqlite3_value **argv, int at)
{
    return argc > at ? int64Of(argv[at]) : 8000;
}

} // namespace

void fnReplicate(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (isNull(argv[0]) || isNull(argv[1]))
        return sqlite3_result_null(ctx);
    replicate(ctx, textOf(argv[0]), int64Of(argv[1]), capArg(argc, argv, 2));
}

void fnSpace(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    // SPACE gives varchar: 8000 blanks at most, however many are asked for.
    replicate(ctx, QStringLiteral(" "), int64Of(argv[0]), 8000);
}

// x with `dec` decimals as SQL Server writes a float: its first 17 significant digits, zeros
// after them (STR(1234.1234567890123456, 30, 16) ends …0123000, not in the binary digits).
static QString fixedFloat(double x, int dec)
{
    QString s = QString::number(x, 'f', dec);
    int significant = 0;
    bool started = false;
    for (QChar c : s) {
        started = started || (c >= u'1' && c <= u'9');
        significant += started && c.isDigit() ? 1 : 0;
    }
    if (significant <= 17)
        return s;
    const QString e = QString::number(std::fabs(x), 'e', 24); // d.ddd…e±XX
    const QString digits = e.left(1) + e.mid(2, 16);
    const int exp = e.mid(e.indexOf(u'e') + 1).toInt();
    QString whole, fraction;
    if (exp >= 0) {
        whole = digits.left(exp + 1).leftJustified(exp + 1, u'0');
        fraction = digits.mid(exp + 1);
    } else {
        whole = QStringLiteral("0");
        fraction = QString(-exp - 1, u'0') + digits;
    }
    fraction = fraction.leftJustified(dec, u'0').left(dec);
    return (x < 0 ? QStringLiteral("-") : QString()) + whole
        + (dec > 0 ? u'.' + fraction : QString());
}

void fnStr(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    // A Null value or length gives Null; Null decimals are no decimals, as SQL Server reads
    // them.
    if (isNull(argv[0]) || (argc > 1 && isNull(argv[1])))
        return sqlite3_result_null(ctx);
    double x = 0;
    if (!readFloat(ctx, argv[0], x))
        return;
    const sqlite3_int64 len = argc > 1 ? int64Of(argv[1]) : 10;
    sqlite3_int64 dec = argc > 2 && !isNull(argv[2]) ? int64Of(argv[2]) : 0;
    if (len <= 0 || len > 8000 || dec < 0)
        return sqlite3_result_null(ctx);
    // SQL Server drops the decimals that do not fit, counted on the integer part before
    // rounding: a value that the rounding then makes too long is asterisks
    // (STR(9999.998, 7, 2)), never written with fewer decimals still.
    const qsizetype entera =
        QString::number(std::trunc(std::fabs(x)), 'f', 0).size() + (x < 0 ? 1 : 0);
    dec = std::clamp<sqlite3_int64>(len - entera - 1, 0, std::min<sqlite3_int64>(dec, 16));
    QString s = fixedFloat(x, int(dec));
    if (s.size() > len)
        s = QString(qsizetype(len), u'*');
    resultText(ctx, s.rightJustified(qsizetype(len), u' '));
}

// ss_charpad(value, n): what a char(n) or nchar(n) column keeps, the text padded with
// blanks to n characters (a longer one is left to the column's width check).
void fnCharPad(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    const sqlite3_int64 n = sqlite3_value_int64(argv[1]);
    // A text of plain ASCII has as many characters as bytes: it is kept or padded as it
    // stands, with no conversion (the usual case: codes and letters of the journal lines).
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT) {
        const auto *p = sqlite3_value_text(argv[0]);
        const int bytes = sqlite3_value_bytes(argv[0]);
        constexpr int kPadded = 256;
        if (p && std::all_of(p, p + bytes, [](unsigned char c) { return c < 0x80; })) {
            if (bytes >= n) // as it stands (a new text: cheaper for SQLite than a copied value)
                return sqlite3_result_text(ctx, reinterpret_cast<const char *>(p), bytes,
                                           SQLITE_TRANSIENT);
            if (n <= kPadded) {
                char padded[kPadded];
                std::memcpy(padded, p, size_t(bytes));
                std::memset(padded + bytes, ' ', size_t(n - bytes));
                return sqlite3_result_text(ctx, padded, int(n), SQLITE_TRANSIENT);
            }
        }
    }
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
    if (anyNull(3, argv))
        return sqlite3_result_null(ctx);
    // A text that does not hold a searched text without letters comes back as it is,
    // without the conversions (the usual case when quotes are removed from every row).
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT && sqlite3_value_type(argv[1]) == SQLITE_TEXT) {
        const auto *f = reinterpret_cast<const char *>(sqlite3_value_text(argv[1]));
        const int fn = sqlite3_value_bytes(argv[1]);
        bool sinLetras = fn > 0;
        for (int i = 0; i < fn && sinLetras; ++i)
            sinLetras = static_cast<unsigned char>(f[i]) < 0x80
                && !std::isalpha(static_cast<unsigned char>(f[i]));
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
    const sqlite3_int64 cap = capArg(argc, argv, 3);
    if (with.size() > find.size() && cap <= 0
        && s.size() / find.size() * (with.size() - find.size()) + s.size() > lengthLimit(ctx))
        return sqlite3_result_error_toobig(ctx);
    if (cap <= 0)
        return resultText(ctx, s.replace(find, with, Qt::CaseInsensitive));
    // Replaced from the left only as far as the cap reaches: what lies past it is cut.
    QString out;
    qsizetype from = 0;
    while (out.size() < cap) {
        const qsizetype at = s.indexOf(find, from, Qt::CaseInsensitive);
        if (at < 0) {
            out += QStringView(s).mid(from);
            break;
        }
        out += QStringView(s).mid(from, at - from);
        out += with;
        from = at + find.size();
    }
    if (out.size() > cap)
        out.truncate(qsizetype(cap));
    resultText(ctx, out);
}

// STUFF(s, start, length, insert[, cap]): NULL for a start outside s or a negative length;
// a length past the end deletes to the end; the result cut at the cap (see capArg).
void fnStuff(sqlite3_context *ctx, int argc, sqlite3_value **argv)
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
    QString out = s.left(qsizetype(start) - 1) + insert + s.mid(qsizetype(start) - 1 + cut);
    if (const sqlite3_int64 cap = capArg(argc, argv, 4); cap > 0 && out.size() > cap)
        out.truncate(qsizetype(cap));
    resultText(ctx, out);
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

} // namespace ado::sqlfn
