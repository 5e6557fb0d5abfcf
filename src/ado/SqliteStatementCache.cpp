/*
 * Finds a statement's first word and takes prepared statements back into the cache.
 * SqliteStatementCache::giveBack keeps a statement only if it was made under the current version;
 * any other is finalized. PreparedStatements::giveBack resets and unbinds each statement,
 * finalizes it once 256 are waiting, and keeps one per text, letting a checked one replace an
 * unchecked one.
 */
#include "ado/SqliteStatementCache.h"

#include <sqlite3.h>

namespace ado::detail {

Word firstWord(const QString &sql)
{
    Word w;
    qsizetype i = 0;
    const qsizetype n = sql.size();
    // Leading blanks and semicolons are skipped, so ";; select" gives SELECT.
    while (i < n && (sql.at(i).isSpace() || sql.at(i) == u';'))
        ++i;
    for (size_t k = 0; i < n && sql.at(i).isLetter(); ++i, ++k) {
        const char16_t c = sql.at(i).unicode();
        // Up to 11 letters fit, which leaves text[11] as the terminator; a twelfth letter, or a
        // letter outside ASCII, gives an empty Word.
        if (k + 1 >= sizeof w.text || c >= 0x80)
            return Word();
        w.text[k] = char(c >= u'a' && c <= u'z' ? c - (u'a' - u'A') : c);
    }
    return w;
}

PreparedStatements::~PreparedStatements()
{
    for (const Idle &idle : std::as_const(m_idle))
        sqlite3_finalize(idle.st);
}

void PreparedStatements::giveBack(const QByteArray &sql, sqlite3_stmt *st, bool checked)
{
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    if (m_idle.size() >= kSize) {
        sqlite3_finalize(st);
        return;
    }
    // One look-up: a statement of the same text already waiting stays, unless this one
    // serves callers too.
    Idle &waiting = m_idle[sql];
    if (waiting.st && (waiting.checked || !checked)) {
        sqlite3_finalize(st);
        return;
    }
    sqlite3_finalize(waiting.st);
    waiting = Idle{st, checked};
}

StatementSlot::~StatementSlot()
{
    sqlite3_finalize(idle);
}

void SqliteStatementCache::bump()
{
    ++m_version;
    // The old Entries are destroyed before new ones are made, which finalizes the statements
    // waiting in them.
    m_entries.reset();
    m_entries.emplace();
}

void SqliteStatementCache::giveBack(const QByteArray &sql, sqlite3_stmt *st, quint64 madeUnder,
                                    bool checked)
{
    if (madeUnder == m_version)
        m_entries->statements.giveBack(sql, st, checked);
    else
        sqlite3_finalize(st);
}

} // namespace ado::detail
