#pragma once

#include <QString>
#include <QStringList>

namespace ado {

// SQL Server text turned into SQLite statements. Works on tokens: quoted literals and
// bracketed names are never altered, except day-first date literals, which become the
// stored date form. A construct that cannot be translated gives an error naming it.
struct Translation {
    QStringList statements;   // one entry per statement of the text, in order
    QString error;            // empty when the whole text was translated
    bool ok() const { return error.isEmpty(); }
};

Translation translateForSqlite(const QString &tsql);

} // namespace ado
