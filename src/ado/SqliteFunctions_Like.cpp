// SQL Server's LIKE and PATINDEX.

#include "SqliteFunctionsInternal.h"

#include "LikeScan.h"
#include "TsqlCollation.h"

#include <memory>

namespace ado::sqlfn {

namespace {

// SQL Server's LIKE: % _ [set] [^set] [a-z], case ignored; an escape character may quote
// any of them. Backtracks only to the last '%', so time stays near text x pattern.
bool likeMatch(const QString &pat, const QString &txt, QChar esc, bool hasEsc)
{
    auto fold = [](QChar c) { return c.toCaseFolded(); };
    // Matches one pattern element at pi against c; advances pi past it.
    auto matchOne = [&](qsizetype &pi, QChar c, bool &ok) {
        QChar p = pat.at(pi);
        if (hasEsc && p == esc && pi + 1 < pat.size()) {
            ok = fold(pat.at(pi + 1)) == fold(c);
            pi += 2;
            return;
        }
        if (p == u'_') {
            ok = true;
            ++pi;
            return;
        }
        if (p == u'[') {
            qsizetype end = pat.indexOf(u']', pi + 2);
            if (end < 0) { // an unclosed '[' stands for itself
                ok = c == u'[';
                ++pi;
                return;
            }
            qsizetype k = pi + 1;
            bool negate = false;
            if (pat.at(k) == u'^' && k + 1 < end) {
                negate = true;
                ++k;
            }
            bool in = false;
            const QChar fc = fold(c);
            for (; k < end; ++k) {
                if (k + 2 < end && pat.at(k + 1) == u'-') {
                    // Ranges follow the collation: [a-c] holds "á" and "B".
                    if (tsql::compareChar(pat.at(k), c) <= 0
                        && tsql::compareChar(c, pat.at(k + 2)) <= 0)
                        in = true;
                    k += 2;
                } else if (fold(pat.at(k)) == fc) {
                    in = true;
                }
            }
            ok = in != negate;
            pi = end + 1;
            return;
        }
        ok = fold(p) == fold(c);
        ++pi;
    };
    qsizetype pi = 0, ti = 0, starP = -1, starT = 0;
    while (ti < txt.size()) {
        if (pi < pat.size() && pat.at(pi) == u'%' && !(hasEsc && esc == u'%')) {
            starP = ++pi;
            starT = ti;
            continue;
        }
        if (pi < pat.size()) {
            qsizetype next = pi;
            bool ok = false;
            matchOne(next, txt.at(ti), ok);
            if (ok) {
                pi = next;
                ++ti;
                continue;
            }
        }
        if (starP < 0)
            return false;
        pi = starP;
        ti = ++starT;
    }
    while (pi < pat.size() && pat.at(pi) == u'%')
        ++pi;
    return pi == pat.size();
}

// LIKE read on the stored bytes when LikeScan can, the pattern compiled once a statement.
std::optional<bool> likeOnBytes(sqlite3_context *ctx, sqlite3_value *pattern, sqlite3_value *value)
{
    // Numbers and exact amounts are read as text by textOf's own rules.
    if (sqlite3_value_type(pattern) != SQLITE_TEXT || sqlite3_value_type(value) != SQLITE_TEXT)
        return std::nullopt;
    std::unique_ptr<LikePattern> made;
    auto *compiled = static_cast<const LikePattern *>(sqlite3_get_auxdata(ctx, 0));
    if (!compiled) {
        made = LikePattern::compile(reinterpret_cast<const char *>(sqlite3_value_text(pattern)),
                                    sqlite3_value_bytes(pattern));
        compiled = made.get();
    }
    std::optional<bool> match;
    if (compiled) {
        const char *text = reinterpret_cast<const char *>(sqlite3_value_text(value));
        int n = sqlite3_value_bytes(value);
        match = compiled->matches(text, n);
        while (match && !*match && n > 0 && text[n - 1] == ' ')
            match = compiled->matches(text, --n);
    }
    if (made) // SQLite may drop it at once: it is not used after this
        sqlite3_set_auxdata(ctx, 0, made.release(),
                            [](void *p) { delete static_cast<LikePattern *>(p); });
    return match;
}

} // namespace

void fnLike(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    // SQLite calls like(pattern, text[, escape]).
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    QChar esc;
    bool hasEsc = false;
    if (argc > 2) {
        const QString e = textOf(argv[2]);
        if (e.size() != 1)
            return resultError(ctx,
                               QStringLiteral("The invalid escape character \"%1\" was "
                                              "specified in a LIKE predicate.")
                                   .arg(e.left(10)));
        esc = e.at(0);
        hasEsc = true;
    }
    // The value's trailing blanks do not count (a char(n) column's padding): it matches
    // when it does with some of them or none.
    if (!hasEsc) {
        if (const std::optional<bool> m = likeOnBytes(ctx, argv[0], argv[1]))
            return sqlite3_result_int(ctx, *m ? 1 : 0);
    }
    const QString pattern = textOf(argv[0]);
    const QString text = textOf(argv[1]);
    bool match = likeMatch(pattern, text, esc, hasEsc);
    for (qsizetype n = text.size(); !match && n > 0 && text.at(n - 1) == u' '; --n)
        match = likeMatch(pattern, text.left(n - 1), esc, hasEsc);
    sqlite3_result_int(ctx, match ? 1 : 0);
}

// PATINDEX('%pattern%', s): where the pattern first matches (LIKE's wildcards), 0 if
// nowhere; a pattern that does not start with % matches at the start only.
void fnPatIndex(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (anyNull(2, argv))
        return sqlite3_result_null(ctx);
    const QString pat = textOf(argv[0]);
    const QString txt = textOf(argv[1]);
    if (!pat.startsWith(u'%'))
        return sqlite3_result_int(ctx, likeMatch(pat, txt, QChar(), false) ? 1 : 0);
    const QString rest = pat.mid(1);
    for (qsizetype i = 0; i < txt.size(); ++i)
        if (likeMatch(rest, txt.mid(i), QChar(), false))
            return sqlite3_result_int64(ctx, i + 1);
    sqlite3_result_int(ctx, 0);
}

} // namespace ado::sqlfn
