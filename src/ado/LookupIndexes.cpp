#include "LookupIndexes.h"

#include <sqlite3.h>

namespace ado {

namespace {

struct LookupIndex {
    const char *table;
    const char *name;
    const char *columns;
    const char *where;    // the rows it holds, or nullptr for all
    const char *replaces; // an earlier index of ours it stands in for, dropped once it is made
};

// One row an index.
const LookupIndex kLookupIndexes[] = {
    // The titles by code: the parent title of an account (the last title before its code),
    // the parent-title list and the next title of a level read titles alone instead of every
    // account between them. It holds every column those statements read, so they never
    // visit the table: the parent-title list, read at every reset of the main window's
    // panel and twice at its load, otherwise reads one table page per title (4,000 at
    // 200,000 accounts, most of the program's start-up).
    {"PLANOR", "IX_PLANOR_TITULOS_EN_USO", "DADA_DE_BAJA, CODIGO, DESCRIPCION, TIPOVISTA, TITULO",
     "TITULO = 1", "IX_PLANOR_TITULOS"},
};

// Whether the database has the index, and whether it has the table with those columns.
bool hasIndex(sqlite3 *db, const char *name)
{
    sqlite3_stmt *st = nullptr;
    bool found = false;
    if (sqlite3_prepare_v2(db,
                           "SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?1 "
                           "COLLATE NOCASE",
                           -1, &st, nullptr)
        == SQLITE_OK) {
        sqlite3_bind_text(st, 1, name, -1, SQLITE_STATIC);
        found = sqlite3_step(st) == SQLITE_ROW;
    }
    sqlite3_finalize(st);
    return found;
}

bool hasColumns(sqlite3 *db, const LookupIndex &i)
{
    const QByteArray sql = QStringLiteral("SELECT %1 FROM \"%2\" WHERE %3 LIMIT 0")
                               .arg(QLatin1String(i.columns), QLatin1String(i.table),
                                    QLatin1String(i.where ? i.where : "1 = 1"))
                               .toUtf8();
    sqlite3_stmt *st = nullptr;
    const bool ok = sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) == SQLITE_OK;
    sqlite3_finalize(st);
    return ok;
}

} // namespace

QString ensureLookupIndexes(sqlite3 *db)
{
    for (const LookupIndex &i : kLookupIndexes) {
        if (hasIndex(db, i.name) || !hasColumns(db, i))
            continue;
        QString sql =
            QStringLiteral("CREATE INDEX IF NOT EXISTS \"%1\" ON \"%2\" (%3)")
                .arg(QLatin1String(i.name), QLatin1String(i.table), QLatin1String(i.columns));
        if (i.where)
            sql += QStringLiteral(" WHERE ") + QLatin1String(i.where);
        if (i.replaces)
            sql = QStringLiteral("BEGIN; %1; DROP INDEX IF EXISTS \"%2\"; COMMIT")
                      .arg(sql, QLatin1String(i.replaces));
        char *err = nullptr;
        if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
            const QString error = QString::fromUtf8(err ? err : sqlite3_errmsg(db));
            sqlite3_free(err);
            if (!sqlite3_get_autocommit(db))
                sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            return error;
        }
    }
    return {};
}

} // namespace ado
