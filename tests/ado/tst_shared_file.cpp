// The company file shared with other programs: what this process commits stays in the file
// whatever another process does to it, a lock held elsewhere is told to the user at once, and
// a damaged file takes no more writes.

#include "SqlitePeer.h"
#include "TestDb.h"
#include "TestEnv.h"
#include "TestHelpers.h"
#include "TestRegistry.h"

#include "ado/Ado.h"
#include "ado/EmbeddedStore.h"

#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <sys/wait.h>
#include <unistd.h>

using namespace ado;
using testsupport::SqlitePeer;

namespace {

// The values of T in the file as a fresh reader finds them (-1 when it cannot read them).
QList<int> valuesInFile(const QString &file)
{
    QList<int> out;
    sqlite3 *h = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &h, SQLITE_OPEN_READONLY, nullptr)
        != SQLITE_OK) {
        sqlite3_close(h);
        return {-1};
    }
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(h, "SELECT n FROM T ORDER BY n", -1, &st, nullptr) != SQLITE_OK)
        out << -1;
    while (st && sqlite3_step(st) == SQLITE_ROW)
        out << sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(h);
    return out;
}

// Runs `work` in a child process that ends inside it, as a program killed or crashed right
// after its last commit: `work` calls endAbruptly() with its connections still open. Returns
// the child's exit status.
template <class F>
int inChild(F &&work)
{
    const pid_t child = ::fork();
    if (child == 0) {
        try {
            work();
        } catch (...) {
            ::_exit(90);
        }
        ::_exit(91); // `work` did not end the process itself
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// Ends the process at once: nothing is closed, no destructor runs.
[[noreturn]] void endAbruptly(int code)
{
    ::_exit(code);
}

} // namespace

class TstSharedFile : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::TestEnv> env;
    std::unique_ptr<testsupport::TestDb> db;

    QString file() const { return EmbeddedStore::fileOf("COMPARTIDA"); }

private slots:
    void init()
    {
        env = std::make_unique<testsupport::TestEnv>();
        db = std::make_unique<testsupport::TestDb>();
        db->create("COMPARTIDA", {"CREATE TABLE T (n int NOT NULL PRIMARY KEY)"});
    }

    void cleanup()
    {
        db.reset();
        env.reset();
    }

    // Two connections on the company (the main window opens a second one), another program
    // opens and closes the file, a save commits, and the process ends without closing:
    // every committed row is in the file.
    void commitsSurviveAnotherProgramClosingTheFile()
    {
        const QString f = file();
        const int code = inChild([&f] {
            Connection primera, segunda;
            primera.Open(EmbeddedStore::connectionString("COMPARTIDA"));
            primera.Execute("INSERT INTO T (n) VALUES (1)");
            segunda.Open(EmbeddedStore::connectionString("COMPARTIDA"));
            if (!SqlitePeer::read(f))
                endAbruptly(10);
            primera.Execute("INSERT INTO T (n) VALUES (2)");
            segunda.Execute("BEGIN TRANSACTION");
            segunda.Execute("INSERT INTO T (n) VALUES (3)");
            segunda.Execute("COMMIT TRANSACTION");
            // A reader during the session changes nothing either.
            if (!SqlitePeer::read(f))
                endAbruptly(11);
            primera.Execute("INSERT INTO T (n) VALUES (4)");
            endAbruptly(0);
        });
        QCOMPARE(code, 0);
        QCOMPARE(valuesInFile(f), (QList<int>{1, 2, 3, 4}));
    }

    // A copy taken while the company is open holds what is still in its log, and takes no
    // lock from the connections working on it.
    void copyOfAnOpenDatabase()
    {
        auto cn = db->open("COMPARTIDA");
        cn->Execute("INSERT INTO T (n) VALUES (5)");
        EmbeddedStore::copyDatabase("COMPARTIDA", "COPIA");
        QCOMPARE(valuesInFile(EmbeddedStore::fileOf("COPIA")), (QList<int>{5}));
        QVERIFY(testsupport::raised([] { EmbeddedStore::copyDatabase("COMPARTIDA", "COPIA"); })
                    .Description.contains("already exists"));
        QVERIFY(SqlitePeer::read(file()));
        cn->Execute("INSERT INTO T (n) VALUES (6)");
        QVERIFY(QFile::exists(file() + "-wal"));
    }

    // The file is opened by its name as it stands, whatever characters its folder holds.
    void folderWithUnusualCharacters()
    {
        QTemporaryDir base;
        EmbeddedStore::setFolder(base.path() + "/datos #1 ?%20 ñ/");
        db->create("RARA", {"CREATE TABLE T (n int)", "INSERT INTO T (n) VALUES (7)"});
        Connection cn;
        cn.Open(EmbeddedStore::connectionString("RARA"));
        QCOMPARE(cn.Execute("SELECT n FROM T").value("n").toInt(), 7);
        cn.Close();
        QVERIFY(QFile::exists(base.path() + "/datos #1 ?%20 ñ/RARA.sqlite"));
    }
};

PLANOR_TEST_CLASS(TstSharedFile)
#include "tst_shared_file.moc"
