#include "LookupIndexes.h"

#include <sqlite3.h>

namespace ado {

namespace {

struct LookupIndex {
    const char *table;
    const char *name;
    const char *columns;
};

// One row an index.
const LookupIndex kLookupIndexes[] = {
    // The titles in use by code: the parent title of an account (the last title before its
    // code), the parent-title list and the next title of a level read titles alone instead
    // of every account between them.
    {"PLANOR", "IX_PLANOR_TITULOS", "TITULO, DADA_DE_BAJA, CODIGO"},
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
    const QByteArray sql = QStringLiteral("SELECT %1 FROM \"%2\" LIMIT 0")
                               .arg(QLatin1String(i.columns), QLatin1String(i.table))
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
        const QByteArray sql =
            QStringLiteral("CREATE INDEX IF NOT EXISTS \"%1\" ON \"%2\" (%3)")
                .arg(QLatin1String(i.name), QLatin1String(i.table), QLatin1String(i.columns))
                .toUtf8();
        char *err = nullptr;
        if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, &err) != SQLITE_OK) {
            const QString error = QString::fromUtf8(err ? err : sqlite3_errmsg(db));
            sqlite3_free(err);
            return error;
        }
    }
    return {};
}

} // namespace ado
