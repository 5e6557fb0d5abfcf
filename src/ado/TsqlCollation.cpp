#include "TsqlCollation.h"

#include <QString>

#include <algorithm>

namespace ado::tsql {

namespace {

// A character's place: `primary` orders letters (case and accents folded away), `accent`
// breaks ties between texts equal in their letters.
struct Weight {
    quint32 primary = 0;
    quint32 accent = 0;
};

constexpr quint32 kDigits = 0x200;
constexpr quint32 kLetters = 0x400;
constexpr quint32 kOther = 0x10000;
constexpr char32_t kTableEnd = 0x250; // Latin-1 and the Latin extensions

Weight computeWeight(char32_t cp)
{
    Weight w;
    if (cp < 0x80) {
        char32_t c = cp;
        if (c >= 'A' && c <= 'Z')
            c += 'a' - 'A';
        if (c >= '0' && c <= '9')
            w.primary = kDigits + (c - '0');
        else if (c >= 'a' && c <= 'z')
            w.primary = kLetters + (c - 'a') * 4;
        else
            w.primary = 0x10 + c; // blanks, punctuation, symbols
        return w;
    }
    if (cp == 0xF1 || cp == 0xD1) { // ñ Ñ: a letter between n and o
        w.primary = kLetters + ('n' - 'a') * 4 + 2;
        return w;
    }
    if (cp > 0xFFFF)
        return {kOther + quint32(cp), 0};
    const QChar ch{char16_t(cp)};
    const QString dec = ch.decomposition();
    if (!dec.isEmpty() && ch.decompositionTag() == QChar::Canonical) {
        Weight base = computeWeight(dec.at(0).unicode());
        for (qsizetype k = 1; k < dec.size(); ++k)
            base.accent = base.accent * 0x80 + (dec.at(k).unicode() & 0x7F) + 1;
        return base;
    }
    const QChar folded = ch.toCaseFolded();
    if (folded != ch)
        return computeWeight(folded.unicode());
    if (!ch.isLetterOrNumber() && cp < 0x100)
        return {0x100 + quint32(cp), 0}; // Latin-1 punctuation and symbols
    return {kOther + quint32(cp), 0};
}

const Weight *table()
{
    static const auto *t = [] {
        auto *w = new Weight[kTableEnd];
        for (char32_t c = 0; c < kTableEnd; ++c)
            w[c] = computeWeight(c);
        return w;
    }();
    return t;
}

inline Weight weightOf(char32_t cp)
{
    return cp < kTableEnd ? table()[cp] : computeWeight(cp);
}

// One UTF-8 character at p[i]; a broken sequence reads as its first byte on its own.
inline char32_t decode(const unsigned char *p, int n, int &i)
{
    const unsigned char c = p[i];
    if (c < 0x80) {
        ++i;
        return c;
    }
    int len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    if (len == 1 || i + len > n) {
        ++i;
        return kOther + c;
    }
    char32_t cp = c & (0x3F >> (len - 1));
    for (int k = 1; k < len; ++k) {
        if ((p[i + k] & 0xC0) != 0x80) {
            ++i;
            return kOther + c;
        }
        cp = (cp << 6) | (p[i + k] & 0x3F);
    }
    i += len;
    return cp;
}

} // namespace

int compareText(const char *a, int lenA, const char *b, int lenB)
{
    const auto *x = reinterpret_cast<const unsigned char *>(a);
    const auto *y = reinterpret_cast<const unsigned char *>(b);
    while (lenA > 0 && x[lenA - 1] == ' ')
        --lenA;
    while (lenB > 0 && y[lenB - 1] == ' ')
        --lenB;
    // Equal bytes weigh the same: start at the first difference (codes in an index or a
    // sort share long beginnings), backed up to the start of the character it falls in.
    const int shorter = std::min(lenA, lenB);
    int start = 0;
    while (start < shorter && x[start] == y[start])
        ++start;
    const auto continues = [](const unsigned char *p, int len, int k) {
        return k < len && (p[k] & 0xC0) == 0x80;
    };
    while (start > 0 && (continues(x, lenA, start) || continues(y, lenB, start)))
        --start;
    const Weight *ascii = table();
    int i = start, j = start, accents = 0;
    while (i < lenA && j < lenB) {
        const unsigned char ca = x[i], cb = y[j];
        if (ca < 0x80 && cb < 0x80) {
            ++i;
            ++j;
            if (ca == cb)
                continue;
            const quint32 pa = ascii[ca].primary, pb = ascii[cb].primary;
            if (pa != pb)
                return pa < pb ? -1 : 1;
            continue;
        }
        const Weight wa = weightOf(decode(x, lenA, i));
        const Weight wb = weightOf(decode(y, lenB, j));
        if (wa.primary != wb.primary)
            return wa.primary < wb.primary ? -1 : 1;
        if (accents == 0 && wa.accent != wb.accent)
            accents = wa.accent < wb.accent ? -1 : 1;
    }
    if (i < lenA)
        return 1;
    if (j < lenB)
        return -1;
    return accents;
}

int compareChar(QChar a, QChar b)
{
    const Weight wa = weightOf(a.unicode()), wb = weightOf(b.unicode());
    if (wa.primary != wb.primary)
        return wa.primary < wb.primary ? -1 : 1;
    return wa.accent == wb.accent ? 0 : (wa.accent < wb.accent ? -1 : 1);
}

} // namespace ado::tsql
