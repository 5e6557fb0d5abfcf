#pragma once

#include "ado/Ado.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <memory>

namespace testsupport {

// The first column of the first row the statement gives, or nothing.
QVariant firstValue(ado::Connection &cn, const QString &sql);
// Every row the statement gives, its columns joined by "|", Null written as "<null>";
// `trim` cuts each value's blanks (char columns come padded).
QStringList allRows(ado::Connection &cn, const QString &sql, bool trim = false);

// A test's own embedded databases: a temporary data folder that the embedded engine uses
// while the fixture lives, and databases built in it from SQL Server script texts.
// Restores the previous folder when it goes out of scope.
class TestDb {
public:
    TestDb();
    ~TestDb();
    TestDb(const TestDb &) = delete;
    TestDb &operator=(const TestDb &) = delete;

    // The data folder, ending in "/".
    QString folder() const;

    // Builds the database from the script texts (each cut at "GO" lines); raises
    // platform::VbError when a script fails.
    void create(const QString &name, const QStringList &scripts);
    // Builds the database from the project's schema of that kind ("company", "statistics",
    // "pos", "group"), then the given extra scripts. Fails the build of the caller's test
    // folder when the schema library is not linked (see hasSchema()).
    void createFromSchema(const QString &name, const QString &kind = QStringLiteral("company"),
                          const QStringList &extraScripts = {});
    // True when the project's schema scripts are linked into the tests.
    static bool hasSchema();

    // The connection string the system would build for the database.
    static QString connectionString(const QString &name);
    // An open connection on the database.
    std::unique_ptr<ado::Connection> open(const QString &name) const;
    // firstValue, allRows and a statement run, each on a connection of its own.
    QVariant value(const QString &name, const QString &sql) const;
    QStringList rows(const QString &name, const QString &sql, bool trim = false) const;
    void execute(const QString &name, const QString &sql) const;

private:
    QTemporaryDir m_dir;
};

} // namespace testsupport
