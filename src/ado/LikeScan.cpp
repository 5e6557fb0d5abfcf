/*
 * Compiles a LIKE pattern into case-folded code points with markers for "_" and "%", then matches
 * UTF-8 text against it without regard to case. compile refuses a pattern holding "[" or broken
 * UTF-8 by returning nullptr. matches returns nullopt when the text it reads is broken or beyond
 * the BMP.
 */
#include "LikeScan.h"

#include <QChar>

#include <vector>

namespace ado {

namespace {

// These markers lie above every Unicode code point, so no decoded character can equal them.
constexpr char32_t kAny = 0xFFFFFFFE;  // _
constexpr char32_t kRest = 0xFFFFFFFF; // %
constexpr char32_t kBroken = 0xFFFFFFFD;

// One character at p[i] and its length; kBroken for broken UTF-8 or a character outside
// the Basic Multilingual Plane (the full matcher reads those as two halves).
inline char32_t decode(const unsigned char *p, int n, int i, int &len)
{
    const unsigned char c = p[i];
    if (c < 0x80) {
        len = 1;
        return c;
    }
    // Continuation bytes and 0xC0/0xC1 get length 0, and four-byte forms are refused; both give
    // kBroken.
    len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
    if (len == 0 || len == 4 || i + len > n)
        return kBroken;
    // The mask keeps the lead byte's payload. For "é" (C3 A9): 0x03 << 6 | 0x29 = 0xE9.
    char32_t cp = c & (0x3F >> (len - 1));
    for (int k = 1; k < len; ++k) {
        if ((p[i + k] & 0xC0) != 0x80)
            return kBroken;
        cp = (cp << 6) | (p[i + k] & 0x3F);
    }
    if (cp < (len == 2 ? 0x80u : 0x800u) || (cp >= 0xD800 && cp <= 0xDFFF))
        return kBroken; // overlong forms and surrogates
    return cp;
}

inline char32_t fold(char32_t c)
{
    if (c < 0x80)
        return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
    // The cut to char16_t loses nothing, since decode never returns a code point beyond the BMP.
    return QChar(char16_t(c)).toCaseFolded().unicode();
}

} // namespace

struct LikePattern::Impl {
    std::vector<char32_t> p; // folded characters, kAny and kRest
};

LikePattern::LikePattern(std::unique_ptr<Impl> impl) : m(std::move(impl)) {}
LikePattern::~LikePattern() = default;

std::unique_ptr<LikePattern> LikePattern::compile(const char *pattern, int bytes)
{
    auto impl = std::make_unique<Impl>();
    const auto *s = reinterpret_cast<const unsigned char *>(pattern);
    for (int i = 0; i < bytes;) {
        int len = 0;
        const char32_t c = decode(s, bytes, i, len);
        if (c == kBroken || c == '[')
            return nullptr;
        impl->p.push_back(c == '%' ? kRest : c == '_' ? kAny : fold(c));
        i += len;
    }
    return std::unique_ptr<LikePattern>(new LikePattern(std::move(impl)));
}

std::optional<bool> LikePattern::matches(const char *text, int bytes) const
{
    // Backtracks only to the last '%', as the full matcher does.
    const auto *t = reinterpret_cast<const unsigned char *>(text);
    const std::vector<char32_t> &p = m->p;
    const size_t np = p.size();
    size_t pi = 0, starP = 0;
    bool star = false;
    int ti = 0, starT = 0;
    while (ti < bytes) {
        // Records the pattern position after this "%" and the text position, so a later mismatch
        // retries from there.
        if (pi < np && p[pi] == kRest) {
            star = true;
            starP = ++pi;
            starT = ti;
            continue;
        }
        if (pi < np) {
            int len = 0;
            const char32_t c = decode(t, bytes, ti, len);
            if (c == kBroken)
                return std::nullopt;
            if (p[pi] == kAny || p[pi] == fold(c)) {
                ++pi;
                ti += len;
                continue;
            }
        }
        // On a mismatch, the last "%" takes one more character. For "a%b" against "acb", it
        // swallows "c" and then "b" matches.
        if (!star)
            return false;
        int len = 0;
        if (decode(t, bytes, starT, len) == kBroken)
            return std::nullopt;
        pi = starP;
        starT += len;
        ti = starT;
    }
    // A trailing "%" matches empty text, so "ab%" matches "ab".
    while (pi < np && p[pi] == kRest)
        ++pi;
    return pi == np;
}

} // namespace ado
