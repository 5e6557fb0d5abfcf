#include "ado/SqliteStatistics.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <sqlite3.h>

#include <memory>
#include <optional>

namespace ado {

namespace {

// Rows each index's analysis reads at most (SQLite's advice: 100 to 1000); beyond them
// ANALYZE estimates, which is what the planner needs of a table's size.
constexpr int kAnalysisLimit = 400;
// A table recorded this small that a connection added rows to is looked at again as it
// closes: once it holds this many times its recorded rows it is analysed again (the growth
// SQLite's PRAGMA optimize waits for). Larger tables are left to that pragma, which sees only
// the tables a session used.
constexpr qint64 kSmallTable = 40;
constexpr qint64 kGrowth = 25;

struct StmtDeleter {
    void operator()(sqlite3_stmt *s) const { sqlite3_finalize(s); }
};
using Stmt = std::unique_ptr<sqlite3_stmt, StmtDeleter>;

QString quoted(QString name)
{
    return '"' + name.replace('"', QStringLiteral("\"\"")) + '"';
}

class Runner {
public:
    explicit Runner(sqlite3 *db) : m_db(db) {}

    bool exec(const QString &sql)
    {
        if (!m_error.isEmpty())
            return false;
        char *err = nullptr;
        const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &err);
        if (rc != SQLITE_OK)
            fail(rc, err ? QString::fromUtf8(err) : QString::fromUtf8(sqlite3_errstr(rc)));
        sqlite3_free(err);
        return rc == SQLITE_OK;
    }

    // Each row's columns as text (`values` bound in order, a null string as NULL), or
    // nothing after a failure.
    QList<QStringList> rows(const QString &sql, const QStringList &values = {})
    {
        QList<QStringList> out;
        if (!m_error.isEmpty())
            return out;
        sqlite3_stmt *raw = nullptr;
        int rc = sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &raw, nullptr);
        const Stmt st(raw);
        for (int i = 0; rc == SQLITE_OK && i < values.size(); ++i) {
            const QByteArray v = values.at(i).toUtf8();
            rc = values.at(i).isNull()
                ? sqlite3_bind_null(raw, i + 1)
                : sqlite3_bind_text(raw, i + 1, v.constData(), int(v.size()), SQLITE_TRANSIENT);
        }
        while (rc == SQLITE_OK || rc == SQLITE_ROW) {
            if ((rc = sqlite3_step(raw)) != SQLITE_ROW)
                break;
            QStringList row;
            for (int i = 0; i < sqlite3_column_count(raw); ++i)
                row << QString::fromUtf8(
                    reinterpret_cast<const char *>(sqlite3_column_text(raw, i)));
            out << row;
        }
        if (rc != SQLITE_DONE)
            fail(rc, QString::fromUtf8(sqlite3_errmsg(m_db)));
        return out;
    }

    qint64 number(const QString &sql)
    {
        const QList<QStringList> r = rows(sql);
        return r.isEmpty() || r.first().isEmpty() ? 0 : r.first().first().toLongLong();
    }

    QString error() const { return m_error; }
    bool busy() const { return m_busy; }

private:
    void fail(int rc, const QString &why)
    {
        m_busy = (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED;
        m_error = why;
    }

    sqlite3 *m_db;
    QString m_error;
    bool m_busy = false;
};

// Which of the tables hold at least so many rows each: the row at that place is read, or
// none. One statement a few score tables, not one a table: a file never analysed has every
// table of the company asked, and preparing a statement each cost more than reading them.
QSet<QString> holdingAtLeast(Runner &run, const QList<std::pair<QString, qint64>> &asked)
{
    constexpr qsizetype kArms = 100; // well under SQLite's 500 arms of a compound
    QSet<QString> out;
    for (qsizetype from = 0; from < asked.size(); from += kArms) {
        QStringList arms;
        for (qsizetype i = from; i < std::min(asked.size(), from + kArms); ++i)
            arms << QStringLiteral("SELECT %1, (SELECT 1 FROM %2 LIMIT 1 OFFSET %3)")
                        .arg(i)
                        .arg(quoted(asked.at(i).first))
                        .arg(std::max<qint64>(asked.at(i).second, 1) - 1);
        for (const QStringList &r : run.rows(arms.join(QStringLiteral(" UNION ALL "))))
            if (!r.at(1).isEmpty())
                out.insert(asked.at(r.at(0).toInt()).first);
    }
    return out;
}

// FTS5's own tables beside each of its virtual tables ("<name>_<suffix>"), as the module
// names them to SQLite.
bool isFts5Suffix(const QString &suffix)
{
    for (const char *own : {"config", "content", "data", "docsize", "idx"})
        if (suffix.compare(QLatin1String(own), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The module a virtual table's text names: the word before its arguments, as SQLite writes
// it ("CREATE VIRTUAL TABLE <name> USING <module>(<arguments>)").
QString moduleOf(const QString &sql)
{
    const QStringList head =
        sql.section(QLatin1Char('('), 0, 0).simplified().split(QLatin1Char(' '));
    return head.size() > 1
            && head.at(head.size() - 2).compare(QLatin1String("USING"), Qt::CaseInsensitive) == 0
        ? head.last().toLower()
        : QString();
}

// The main schema's ordinary tables, as PRAGMA table_list types them "table", read from
// sqlite_master: that pragma first prepares every view and connects every virtual table
// to count their columns, most of this check's cost at an open. A table is a virtual
// table's own when the name before its last "_" is that table's and the module claims the
// rest, as SQLite decides; nothing when a module other than FTS5 (the only one this
// engine creates) might claim one, and the pragma answers then.
std::optional<QStringList> ordinaryTables(Runner &run)
{
    // Only a virtual table's text is read: an ordinary one's holds all its columns.
    const QList<QStringList> all = run.rows(QStringLiteral(
        "SELECT name, CASE WHEN sql LIKE 'CREATE VIRTUAL TABLE %' THEN sql END FROM "
        "sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"));
    QHash<QString, QString> virtualModules;
    for (const QStringList &t : all)
        if (!t.at(1).isEmpty())
            virtualModules.insert(t.at(0).toLower(), moduleOf(t.at(1)));
    QStringList out;
    for (const QStringList &t : all) {
        const QString &name = t.at(0);
        if (virtualModules.contains(name.toLower()))
            continue;
        const qsizetype cut = name.lastIndexOf(QLatin1Char('_'));
        const auto owner =
            cut < 0 ? virtualModules.cend() : virtualModules.constFind(name.left(cut).toLower());
        if (owner != virtualModules.cend()) {
            if (*owner != QLatin1String("fts5"))
                return std::nullopt;
            if (isFts5Suffix(name.mid(cut + 1)))
                continue;
        }
        out << name;
    }
    return out;
}

QStringList tablesOfMain(Runner &run)
{
    if (std::optional<QStringList> tables = ordinaryTables(run))
        return *tables;
    QStringList out;
    for (const QStringList &r : run.rows(QStringLiteral(
             "SELECT name FROM pragma_table_list WHERE schema = 'main' AND type = 'table' "
             "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'")))
        out << r.first();
    return out;
}

// The statistics rows ANALYZE would write for `table` holding one row: one per whole
// index (its size, then one row for each leading run of its key columns), or one for the
// table alone when it has no index.
QList<QStringList> oneRowStatistics(Runner &run, const QString &table)
{
    QList<QStringList> out;
    const QList<QStringList> indexes = run.rows(
        QStringLiteral("SELECT l.name, (SELECT count(*) FROM pragma_index_xinfo(l.name) x "
                       "WHERE x.key = 1) FROM pragma_index_list(?) l WHERE l.partial = 0"),
        {table});
    for (const QStringList &index : indexes) {
        QStringList sizes(index.at(1).toInt() + 1, QStringLiteral("1"));
        out << QStringList{table, index.at(0), sizes.join(' ')};
    }
    if (out.isEmpty())
        out << QStringList{table, QString(), QStringLiteral("1")};
    return out;
}

QString finish(Runner &run, bool *busy)
{
    if (busy)
        *busy = run.busy();
    return run.error();
}

// The rows sqlite_stat1 records of each table (by its name in lower case).
QHash<QString, qint64> recordedSizes(Runner &run)
{
    QHash<QString, qint64> recorded;
    if (run.number(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' "
                                  "AND name = 'sqlite_stat1'"))
        > 0) {
        for (const QStringList &r : run.rows(QStringLiteral(
                 "SELECT tbl, max(CAST(stat AS INTEGER)) FROM sqlite_stat1 GROUP BY tbl")))
            recorded.insert(r.at(0).toLower(), r.at(1).toLongLong());
    }
    return recorded;
}

// The tables to analyse, and the empty ones to record as one row.
struct ToKeep {
    QStringList analyze;
    QStringList record;
};

// What keepTableStatistics finds missing, read within one transaction: a statement each
// would take and drop the file's read locks once a table.
ToKeep lookAtTables(sqlite3 *db, Runner &run)
{
    const bool oneRead = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
    const QStringList tables = tablesOfMain(run);
    const QHash<QString, qint64> recorded = recordedSizes(run);
    QList<std::pair<QString, qint64>> asked;
    for (const QString &table : tables)
        if (!recorded.contains(table.toLower()))
            asked.append({table, 1});
    const QSet<QString> holding = holdingAtLeast(run, asked);
    ToKeep out;
    for (const auto &[table, rows] : asked)
        (holding.contains(table) ? out.analyze : out.record) << table;
    // Only read: nothing to keep or lose.
    if (oneRead)
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    return out;
}

// From SQLite 3.46 on PRAGMA optimize also analyses the tables a session used that had no
// statistics, the full-text index's own among them. Those are read by their keys alone, so
// their statistics serve no plan: only the ordinary tables keep any, as with earlier SQLite.
void dropOtherTablesStatistics(Runner &run)
{
    if (run.number(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' "
                                  "AND name = 'sqlite_stat1'"))
        == 0)
        return;
    QSet<QString> ordinary;
    for (const QString &table : tablesOfMain(run))
        ordinary.insert(table.toLower());
    for (const QStringList &r : run.rows(QStringLiteral("SELECT DISTINCT tbl FROM sqlite_stat1")))
        if (!ordinary.contains(r.first().toLower()))
            run.rows(QStringLiteral("DELETE FROM sqlite_stat1 WHERE tbl = ?"), {r.first()});
}

// Analyses the tables of `keep` (within the row limit) and records its empty ones as one
// row, in one transaction: nothing is written when it fails.
void writeStatistics(sqlite3 *db, Runner &run, const ToKeep &keep)
{
    if ((keep.analyze.isEmpty() && keep.record.isEmpty())
        || !run.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return;
    run.exec(QStringLiteral("PRAGMA analysis_limit = %1").arg(kAnalysisLimit));
    for (const QString &table : keep.analyze)
        run.exec(QStringLiteral("ANALYZE main.%1").arg(quoted(table)));
    run.exec(QStringLiteral("PRAGMA analysis_limit = 0"));
    // Creates sqlite_stat1 when no table was analysed yet, and makes the planner read the
    // rows written below.
    run.exec(QStringLiteral("ANALYZE sqlite_master"));
    for (const QString &table : keep.record) {
        for (const QStringList &r : oneRowStatistics(run, table))
            run.rows(QStringLiteral("INSERT INTO sqlite_stat1 (tbl, idx, stat) VALUES (?, ?, ?)"),
                     r);
    }
    if (!keep.record.isEmpty())
        run.exec(QStringLiteral("ANALYZE sqlite_master"));
    if (run.exec(QStringLiteral("COMMIT")))
        return;
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "PRAGMA analysis_limit = 0", nullptr, nullptr, nullptr);
}

} // namespace

QString keepTableStatistics(sqlite3 *db, bool *busy)
{
    Runner run(db);
    const ToKeep keep = lookAtTables(db, run);
    if (run.error().isEmpty())
        writeStatistics(db, run, keep);
    return finish(run, busy);
}

QString refreshStatisticsBeforeClose(sqlite3 *db, bool *busy, const QStringList &written)
{
    Runner run(db);
    // The small tables this connection added rows to, analysed again once they hold many
    // times the rows recorded: the rows were counted where they were written rather than
    // by reading every table at each open, which cost each start of the program a read of
    // every table of the company (about 5 ms and 0.5 MB).
    QList<std::pair<QString, qint64>> asked;
    if (!written.isEmpty()) {
        const QHash<QString, qint64> recorded = recordedSizes(run);
        for (const QString &table : written) {
            const auto known = recorded.constFind(table.toLower());
            if (known != recorded.cend() && *known <= kSmallTable)
                asked.append({table, std::max<qint64>(*known, 1) * kGrowth});
        }
    }
    writeStatistics(db, run, ToKeep{holdingAtLeast(run, asked).values(), {}});
    run.exec(QStringLiteral("PRAGMA analysis_limit = %1").arg(kAnalysisLimit));
    run.exec(QStringLiteral("PRAGMA optimize"));
    // Only those versions' optimize writes such statistics; the check reads the catalogue.
    if (sqlite3_libversion_number() >= 3046000)
        dropOtherTablesStatistics(run);
    const QString error = finish(run, busy);
    sqlite3_exec(db, "PRAGMA analysis_limit = 0", nullptr, nullptr, nullptr);
    return error;
}

} // namespace ado
