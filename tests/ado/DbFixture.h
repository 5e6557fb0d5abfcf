#pragma once

#include "TestDb.h"
#include "TestEnv.h"

#include "ado/Ado.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace testsupport {

// The set-up a database test class inherits beside QObject: its own surroundings, a temporary
// data folder, and a connection on a database built there. Set it up from init() for a fresh
// database per test (from initTestCase() for one per class) and tear it down from the matching
// cleanup; the tests may reopen `cn` or build more databases in `db`.
class DbFixture {
protected:
    // Fresh surroundings and an empty data folder.
    void setUpFolder()
    {
        env = std::make_unique<TestEnv>();
        db = std::make_unique<TestDb>();
    }

    // The same, with the database built from the scripts and `cn` open on it.
    void setUpDb(const QString &name, const QStringList &scripts)
    {
        setUpFolder();
        db->create(name, scripts);
        cn = db->open(name);
    }

    // The connection closes before its folder goes, and the surroundings are restored last.
    void tearDown()
    {
        cn.reset();
        db.reset();
        env.reset();
    }

    std::unique_ptr<TestEnv> env;
    std::unique_ptr<TestDb> db;
    std::unique_ptr<ado::Connection> cn;
};

} // namespace testsupport
