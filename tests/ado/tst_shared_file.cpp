// The company file shared with other programs: what this process commits stays in the file
// whatever another process does to it, a lock held elsewhere is told to the user at once, and
// a damaged file takes no more writes.

#include "SqlitePeer.h"
#include "DbFixture.h"
#include "TestHelpers.h"
#include "TestRegistry.h"

#include "ado/Ado.h"
#include "ado/EmbeddedStore.h"
#include "ado/SqliteFunctions.h"
#include "db/DemoCompany.h"

#include <QElapsedTimer>
#include <QFileInfo>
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

// Flips `bytes` bytes of the file from `offset`, as a failing disk or a bad copy does.
void flip(const QString &file, qint64 offset, qint64 bytes)
{
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.seek(offset));
    QByteArray region = f.read(bytes);
    for (char &c : region)
        c = char(~c);
    QVERIFY(f.seek(offset));
    QCOMPARE(f.write(region), bytes);
}

QByteArray contentsOf(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The layer's questions about locks, answered by the test: each answer is what `decide`
// returns, given how many times it was asked.
struct BusyAnswers {
    explicit BusyAnswers(std::function<bool(int)> decide)
    {
        EmbeddedStore::setBusyPrompt([this, decide](const QString &database) {
            databases << database;
            if (firstAfter < 0)
                firstAfter = clock.elapsed();
            return decide(databases.size());
        });
        clock.start();
    }
    ~BusyAnswers() { EmbeddedStore::setBusyPrompt({}); }
    QStringList databases;
    qint64 firstAfter = -1;
    QElapsedTimer clock;
};

struct DamagedNotices {
    DamagedNotices()
    {
        EmbeddedStore::setDamagedNotice([this](const QString &database, const QString &file) {
            told << database + '|' + file;
        });
    }
    ~DamagedNotices() { EmbeddedStore::setDamagedNotice({}); }
    QStringList told;
};

} // namespace

// The values of T in a copy of the database file alone, without its log, as a user's
// backup of the file would hold them.
QList<int> valuesInCopyOf(const QString &file)
{
    QTemporaryDir dir;
    const QString copy = dir.filePath("copia.sqlite");
    if (!QFile::copy(file, copy))
        return {-2};
    return valuesInFile(copy);
}

class TstSharedFile : public QObject, testsupport::DbFixture {
    Q_OBJECT

    QString file() const { return EmbeddedStore::fileOf("COMPARTIDA"); }

private slots:
    void init()
    {
        setUpFolder();
        db->create("COMPARTIDA", {"CREATE TABLE T (n int NOT NULL PRIMARY KEY)"});
    }

    void cleanup() { tearDown(); }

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

    // Once a connection closes, a copy of the file alone holds its saves, also while
    // another connection of the program stays open on it (a look-up control's own); once
    // the program closes every connection at its end, no log is left beside the file.
    void fileAloneHoldsEverySaveOnceClosed()
    {
        auto otra = db->open("COMPARTIDA");
        auto principal = db->open("COMPARTIDA");
        principal->Execute("INSERT INTO T (n) VALUES (7)");
        principal->Close();
        QCOMPARE(valuesInCopyOf(file()), (QList<int>{7}));
        otra->Execute("INSERT INTO T (n) VALUES (8)");
        auto fuera = db->open("COMPARTIDA");
        fuera->Execute("BEGIN TRANSACTION");
        fuera->Execute("INSERT INTO T (n) VALUES (9)");
        // The end of the program: the transaction left open ends with its connection.
        CloseAllConnections();
        QCOMPARE(otra->State(), int(adStateClosed));
        QCOMPARE(fuera->State(), int(adStateClosed));
        QCOMPARE(valuesInCopyOf(file()), (QList<int>{7, 8}));
        QVERIFY(!QFile::exists(file() + "-wal"));
        QVERIFY(!QFile::exists(file() + "-shm"));
    }

    // A copy taken while the company is open holds what is still in its log, and takes no
    // lock from the connections working on it.
    void copyOfAnOpenDatabase()
    {
        auto cn = db->open("COMPARTIDA");
        cn->Execute("INSERT INTO T (n) VALUES (5)");
        EmbeddedStore::copyDatabase("COMPARTIDA", "COPIA");
        QCOMPARE(valuesInFile(EmbeddedStore::fileOf("COPIA")), (QList<int>{5}));
        QVERIFY(testsupport::raised([] {
                    EmbeddedStore::copyDatabase("COMPARTIDA", "COPIA");
                }).Description.contains("already exists"));
        QVERIFY(SqlitePeer::read(file()));
        cn->Execute("INSERT INTO T (n) VALUES (6)");
        QVERIFY(QFile::exists(file() + "-wal"));
    }

    // A write while another program holds the write lock: the user is asked within seconds
    // (not at the end of the command timeout), waits again as often as asked, and the write
    // goes in once the lock is gone; cancelling fails the write and writes nothing. The
    // same for a transaction, met at its start, and for an updatable recordset.
    void writeWhileAnotherProgramHoldsTheLock_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("cancel");
        for (const char *kind : {"statement", "transaction", "read, then write", "recordset"}) {
            QTest::newRow(QByteArray(kind) + ", retried") << QString(kind) << false;
            QTest::newRow(QByteArray(kind) + ", cancelled") << QString(kind) << true;
        }
    }
    void writeWhileAnotherProgramHoldsTheLock()
    {
        QFETCH(QString, kind);
        QFETCH(bool, cancel);
        auto cn = db->open("COMPARTIDA");
        cn->setCommandTimeout(30);
        SqlitePeer peer("hold", file());
        QVERIFY(peer.holding());
        BusyAnswers answers([&](int asked) {
            if (cancel)
                return false;
            if (asked == 2)
                peer.release();
            return true;
        });
        const platform::VbError e = testsupport::raised([&] {
            if (kind == "statement") {
                cn->Execute("INSERT INTO T (n) VALUES (8)");
            } else if (kind == "transaction") {
                cn->Execute("BEGIN TRANSACTION\nINSERT INTO T (n) VALUES (8)\n"
                            "INSERT INTO T (n) VALUES (9)\nCOMMIT TRANSACTION");
            } else if (kind == "read, then write") {
                cn->BeginTrans();
                QCOMPARE(cn->Execute("SELECT COUNT(*) AS c FROM T").value("c").toInt(), 0);
                cn->Execute("INSERT INTO T (n) VALUES (8)");
                cn->Execute("INSERT INTO T (n) VALUES (9)");
                cn->CommitTrans();
            } else {
                Recordset rs;
                rs.Open("SELECT n FROM T", *cn, adOpenKeyset, adLockOptimistic);
                rs.AddNew();
                rs.Fields("n").setValue(8);
                rs.Update();
            }
        });
        QVERIFY(answers.firstAfter >= 0 && answers.firstAfter < 10000);
        QCOMPARE(answers.databases.first(), QString("COMPARTIDA"));
        peer.release();
        if (cancel) {
            QCOMPARE(answers.databases.size(), 1);
            QCOMPARE(e.Number, adErrTimeout);
            QVERIFY2(e.Description.contains("ocupada por otro programa"),
                     qPrintable(e.Description));
            QCOMPARE(valuesInFile(file()), QList<int>{});
            // No transaction was left open by the cancelled one.
            QCOMPARE(testsupport::raised([&] { cn->Execute("COMMIT TRANSACTION"); }).Number,
                     adErrProviderFailed);
        } else {
            QCOMPARE(e.Number, 0L);
            QCOMPARE(answers.databases.size(), 2);
            QCOMPARE(valuesInFile(file()),
                     kind.contains("transaction") || kind.contains("write") ? (QList<int>{8, 9})
                                                                            : (QList<int>{8}));
        }
    }

    // A program holding the file locked for everyone when the company is opened: the user
    // is asked within seconds; a cancel leaves the company closed with a message in Spanish,
    // a retry once the lock is gone opens it.
    void openWhileAnotherProgramLocksEveryoneOut()
    {
        for (const bool cancel : {true, false}) {
            SqlitePeer peer("exclusive", file());
            QVERIFY(peer.holding());
            BusyAnswers answers([&](int) {
                if (!cancel)
                    peer.release();
                return !cancel;
            });
            Connection cn;
            const platform::VbError e = testsupport::raised(
                [&] { cn.Open(EmbeddedStore::connectionString("COMPARTIDA")); });
            QVERIFY(answers.firstAfter >= 0 && answers.firstAfter < 10000);
            QCOMPARE(answers.databases.size(), 1);
            if (cancel) {
                QCOMPARE(e.Number, adErrTimeout);
                QVERIFY2(e.Description.contains("ocupada"), qPrintable(e.Description));
                QCOMPARE(cn.State(), int(adStateClosed));
            } else {
                QCOMPARE(e.Number, 0L);
                cn.Execute("INSERT INTO T (n) VALUES (1)");
            }
        }
        QCOMPARE(valuesInFile(file()), QList<int>{1});
    }

    // A demo company with 4 KB of its file flipped: the user is told at the open which file
    // is damaged; no write reaches the file from then on, through any connection; reading
    // goes on.
    void damagedCompanyTakesNoMoreWrites()
    {
        db->createFromSchema("DANADA", "company", db::demoScripts("company"));
        const QString f = EmbeddedStore::fileOf("DANADA");
        const qint64 size = QFileInfo(f).size();
        QVERIFY(size > 64 * 4096);
        flip(f, size / 2 - 1000, 4096);
        const QByteArray damaged = contentsOf(f);
        DamagedNotices notices;
        auto cn = db->open("DANADA");
        QCOMPARE(notices.told, QStringList{"DANADA|" + f});
        for (const char *write :
             {"INSERT INTO TA_MONEDAS (CODIGO, DESCRIPCION) VALUES (9, 'x')",
              "UPDATE PLANOR SET DESCRIPCION = 'y'",
              "BEGIN TRANSACTION\nDELETE FROM TA_MONEDAS\nCOMMIT TRANSACTION"}) {
            const platform::VbError e = testsupport::raised([&] { cn->Execute(write); });
            QCOMPARE(e.Number, adErrProviderFailed);
            QCOMPARE(cn->errors().Item(0).NativeError, 824L);
            QVERIFY2(e.Description.contains("está dañado") && e.Description.contains(f),
                     qPrintable(e.Description));
        }
        QVERIFY(cn->Execute("SELECT COUNT(*) AS n FROM TA_MONEDAS").value("n").toInt() > 0);
        auto otra = db->open("DANADA");
        QVERIFY(testsupport::raised([&] { otra->Execute("DELETE FROM TA_MONEDAS"); }).Number != 0);
        cn.reset();
        otra.reset();
        QCOMPARE(contentsOf(f), damaged);
        QCOMPARE(notices.told.size(), 1);
    }

    // In a file too large to be checked at the open, the damage is found where it is read:
    // from then on no connection writes to the file.
    void damageFoundByAReadStopsTheWrites()
    {
        db->create("GRANDE",
                   {"CREATE TABLE RELLENO (b varbinary(max) NULL)",
                    "CREATE TABLE CUENTAS (c varchar(20) NOT NULL PRIMARY KEY)"});
        {
            sqlite3 *h = nullptr;
            QCOMPARE(
                sqlite3_open(QFile::encodeName(EmbeddedStore::fileOf("GRANDE")).constData(), &h),
                SQLITE_OK);
            QVERIFY(ado::registerSqlServerFunctions(h)); // the key's collation
            QCOMPARE(sqlite3_exec(h,
                                  "INSERT INTO RELLENO VALUES (zeroblob(20000000));"
                                  "WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k "
                                  "WHERE i < 2000) INSERT INTO CUENTAS SELECT 'c' || i FROM k",
                                  nullptr, nullptr, nullptr),
                     SQLITE_OK);
            sqlite3_stmt *st = nullptr;
            sqlite3_prepare_v2(h, "SELECT rootpage FROM sqlite_master WHERE name = 'CUENTAS'", -1,
                               &st, nullptr);
            QCOMPARE(sqlite3_step(st), SQLITE_ROW);
            const qint64 root = sqlite3_column_int64(st, 0);
            sqlite3_finalize(st);
            sqlite3_close(h);
            flip(EmbeddedStore::fileOf("GRANDE"), (root - 1) * 4096 + 8, 64);
        }
        DamagedNotices notices;
        auto cn = db->open("GRANDE");
        auto otra = db->open("GRANDE");
        QVERIFY(notices.told.isEmpty());
        QCOMPARE(cn->Execute("SELECT COUNT(*) AS n FROM RELLENO").value("n").toInt(), 1);
        QVERIFY(testsupport::raised([&] {
                    cn->Execute("SELECT COUNT(*) AS n FROM CUENTAS");
                }).Description.contains("está dañado"));
        QCOMPARE(notices.told.size(), 1);
        const platform::VbError e =
            testsupport::raised([&] { otra->Execute("INSERT INTO RELLENO VALUES (NULL)"); });
        QVERIFY2(e.Description.contains("está dañado"), qPrintable(e.Description));
        QCOMPARE(otra->Execute("SELECT COUNT(*) AS n FROM RELLENO").value("n").toInt(), 1);
        QCOMPARE(notices.told.size(), 1);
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

PLANOR_GUILESS_TEST_CLASS(TstSharedFile)
#include "tst_shared_file.moc"
