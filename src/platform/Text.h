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

// A yes-or-no setting is on when it reads "SI", blanks around it aside.
inline bool IsYes(const QString &value)
{
    return EqualsIgnoringCase(value.trimmed(), "SI");
}

} // namespace platform
