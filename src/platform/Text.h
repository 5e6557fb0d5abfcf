#pragma once

// Names, codes and settings compared as the suite compares them: without regard to case.

#include <QString>

#include <initializer_list>

namespace platform {

inline bool EqualsIgnoringCase(const QString &text, const QString &other)
{
    return text.compare(other, Qt::CaseInsensitive) == 0;
}

inline bool EqualsIgnoringCase(const QString &text, const char *other)
{
    return text.compare(QLatin1String(other), Qt::CaseInsensitive) == 0;
}

// True when `text` is one of `names`.
inline bool IsOneOf(const QString &text, std::initializer_list<const char *> names)
{
    for (const char *name : names)
        if (EqualsIgnoringCase(text, name))
            return true;
    return false;
}

inline bool StartsWithIgnoringCase(const QString &text, const QString &prefix)
{
    return text.startsWith(prefix, Qt::CaseInsensitive);
}

inline bool StartsWithIgnoringCase(const QString &text, const char *prefix)
{
    return text.startsWith(QLatin1String(prefix), Qt::CaseInsensitive);
}

// True when `text` holds `word`, ASCII letters compared without regard to case. For a word
// without K or S (which Unicode also folds from the Kelvin sign and the long s) the answer is
// that of a case-insensitive search, without folding each character of a long text: a
// statement's text is searched for its keywords on every run.
inline bool ContainsAsciiIgnoringCase(QStringView text, QLatin1String word)
{
    const auto lower = [](char16_t c) {
        return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
    };
    const qsizetype n = word.size();
    if (n == 0)
        return true;
    // The first character is sought with one test that lets both cases through (and, for
    // a character that is no letter, one other), then the rest is compared.
    const char16_t primera = char16_t(uchar(word[0].toLatin1())) | 0x20;
    const char16_t *c = text.utf16();
    for (qsizetype i = 0, ultimo = text.size() - n; i <= ultimo; ++i) {
        if ((c[i] | 0x20) != primera)
            continue;
        qsizetype j = 0;
        while (j < n && lower(c[i + j]) == lower(char16_t(uchar(word[j].toLatin1()))))
            ++j;
        if (j == n)
            return true;
    }
    return false;
}

// A yes-or-no setting is on when it reads "SI", blanks around it aside.
inline bool IsYes(const QString &value)
{
    return EqualsIgnoringCase(value.trimmed(), "SI");
}

} // namespace platform
