// Writing the program's small files whole.

#include "TestRegistry.h"

#include "platform/Files.h"
#include "platform/Runtime.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using platform::writeWholeFile;

namespace {

QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

uint modeOf(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? uint(st.st_mode & 07777) : 0;
}

} // namespace

class TstFiles : public QObject {
    Q_OBJECT

private slots:
    // The program's own files are the user's alone: a new folder of the program is 0700,
    // a file it writes 0600, and a file it rewrites keeps the mode it had.
    void ownFilesForTheUserAlone()
    {
        QTemporaryDir dir;
        const mode_t before = ::umask(022);
        platform::RestrictOwnFiles();
        const QString folder = dir.path() + "/nueva/planor";
        platform::setProgramFolder(folder);
        const QString programa = platform::ProgramFolder();
        platform::setProgramFolder(QString());
        const auto mode = [](const QString &p) {
            struct stat st {};
            ::stat(QFile::encodeName(p).constData(), &st);
            return int(st.st_mode & 0777);
        };
        QCOMPARE(mode(folder), 0700);
        QVERIFY(platform::writeWholeFile(programa + "BASES.TXT", "x").ok);
        QCOMPARE(mode(programa + "BASES.TXT"), 0600);
        QVERIFY(platform::appendToFile(programa + "QVERR.LOG", "x").ok);
        QCOMPARE(mode(programa + "QVERR.LOG"), 0600);
        ::chmod(QFile::encodeName(programa + "BASES.TXT").constData(), 0640);
        QVERIFY(platform::writeWholeFile(programa + "BASES.TXT", "y").ok);
        QCOMPARE(mode(programa + "BASES.TXT"), 0640);
        ::umask(before);
    }

    // A replaced file keeps its permissions; a link keeps naming the file it named; a file
    // that may not be replaced is left alone and said to exist.
    void wholeFileWrites()
    {
        QTemporaryDir dir;
        const QString ini = dir.filePath("KX000p.INI");
        QVERIFY(writeWholeFile(ini, "a=1\r\n").ok);
        QVERIFY(::chmod(QFile::encodeName(ini).constData(), 0640) == 0);
        QVERIFY(writeWholeFile(ini, "a=2\r\n").ok);
        QCOMPARE(contents(ini), QByteArray("a=2\r\n"));
        QCOMPARE(modeOf(ini), 0640u);

        const QString enlace = dir.filePath("enlace.ini");
        QVERIFY(QFile::link(ini, enlace));
        QVERIFY(writeWholeFile(enlace, "a=3\r\n").ok);
        QVERIFY(QFileInfo(enlace).isSymLink());
        QCOMPARE(contents(ini), QByteArray("a=3\r\n"));

        const platform::FileWrite nueva = writeWholeFile(ini, "otra", false, 0600);
        QVERIFY(!nueva.ok && nueva.existed);
        QCOMPARE(contents(ini), QByteArray("a=3\r\n"));
        const QString clave = dir.filePath("clave.key");
        QVERIFY(writeWholeFile(clave, "k", false, 0600).ok);
        QCOMPARE(modeOf(clave), 0600u);

        QVERIFY(::mkfifo(QFile::encodeName(dir.filePath("tubo")).constData(), 0600) == 0);
        QVERIFY(!writeWholeFile(dir.filePath("tubo"), "x").ok);
        QStringList quedan = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
        quedan.sort();
        QCOMPARE(quedan, (QStringList{"KX000p.INI", "clave.key", "enlace.ini", "tubo"}));
    }
};

PLANOR_GUILESS_TEST_CLASS(TstFiles)
#include "tst_files.moc"
