// Reading the program's small files (only the user's own, never a huge one) and writing
// them whole.

#include "OtroUsuario.h"
#include "TestRegistry.h"

#include "platform/Files.h"
#include "platform/Runtime.h"

#include <QDir>
#include <QElapsedTimer>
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

// Collects what the program would tell the user, for the length of a test.
struct ToldRefusals {
    QStringList messages;
    ToldRefusals()
    {
        platform::setRefusedFileNotice([this](const QString &m) { messages << m; });
    }
    ~ToldRefusals() { platform::setRefusedFileNotice(nullptr); }
};

} // namespace

class TstFiles : public QObject {
    Q_OBJECT

private slots:
    // A file whose content the program obeys is read only when it is the user's own, in a
    // folder of the user's own, and nobody else may write either; otherwise the user is
    // told, once, which file and what to do.
    void onlyTheUsersOwnFilesAreObeyed_data()
    {
        QTest::addColumn<int>("fileMode");
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<QString>("foreign"); // "file", "folder" or nothing
        QTest::addColumn<QString>("told");    // what the message says; empty: the file is read
        QTest::newRow("own") << 0600 << 0700 << ""
                             << "";
        QTest::newRow("others may read") << 0644 << 0755 << ""
                                         << "";
        QTest::newRow("file open to all") << 0666 << 0700 << ""
                                          << "chmod go-w %file";
        QTest::newRow("group may write") << 0620 << 0700 << ""
                                         << "chmod go-w %file";
        QTest::newRow("folder open to all") << 0600 << 0777 << ""
                                            << "chmod go-w %folder";
        QTest::newRow("shared sticky folder") << 0600 << 01777 << ""
                                              << "chmod go-w %folder";
        QTest::newRow("another user's file") << 0600 << 0700 << "file"
                                             << "pertenece a otro usuario";
        QTest::newRow("another user's folder") << 0600 << 0755 << "folder"
                                               << "carpeta %folder pertenece a otro usuario";
    }
    void onlyTheUsersOwnFilesAreObeyed()
    {
        QFETCH(int, fileMode);
        QFETCH(int, folderMode);
        QFETCH(QString, foreign);
        QFETCH(QString, told);
        QTemporaryDir dir;
        const QString folder = dir.filePath("planor");
        const QString file = folder + "/KX000p.INI";
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(writeWholeFile(file, "[SinCifrado]\r\nSRV=Si\r\n").ok);
        QVERIFY(::chmod(QFile::encodeName(file).constData(), mode_t(fileMode)) == 0);
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), mode_t(folderMode)) == 0);
        if (!foreign.isEmpty()
            && !testsupport::giveToAnotherUser(foreign == "file" ? file : folder))
            QSKIP(testsupport::kNeedsRootToGiveAway);
        ToldRefusals notices;
        for (int time = 0; time < 2; ++time) {
            const platform::FileContent read = platform::readOwnFile(file);
            if (told.isEmpty()) {
                QVERIFY(read.ok());
                QCOMPARE(read.data, QByteArray("[SinCifrado]\r\nSRV=Si\r\n"));
                continue;
            }
            QCOMPARE(read.status, platform::FileStatus::NotOwn);
            QVERIFY(read.data.isEmpty());
            QVERIFY2(read.refusal.startsWith("El archivo " + file + " no se leyó"),
                     qPrintable(read.refusal));
            const QString expected =
                QString(told).replace("%file", file).replace("%folder", folder);
            QVERIFY2(read.refusal.contains(expected), qPrintable(read.refusal));
            // The plain reader is not bound by the rule.
            QVERIFY(platform::readRegularFile(file).ok());
        }
        // Told once, whatever the number of reads.
        QCOMPARE(notices.messages.size(), told.isEmpty() ? 0 : 1);
    }

    // Through a link the folder of the file it names counts too: a link in the user's own
    // folder to a file where anyone may write is not obeyed.
    void linkIntoAnOpenFolderIsNotObeyed()
    {
        QTemporaryDir dir;
        const QString open = dir.filePath("abierta");
        QVERIFY(QDir().mkpath(open));
        QVERIFY(writeWholeFile(open + "/BASES.TXT", "a,b,c,d,e\r\n", true, 0600).ok);
        QVERIFY(::chmod(QFile::encodeName(open).constData(), 01777) == 0);
        const QString link = dir.filePath("BASES.TXT");
        QVERIFY(QFile::link(open + "/BASES.TXT", link));
        ToldRefusals notices;
        const platform::FileContent read = platform::readOwnFile(link);
        QCOMPARE(read.status, platform::FileStatus::NotOwn);
        QVERIFY2(read.refusal.contains("chmod go-w " + open), qPrintable(read.refusal));
        QVERIFY(platform::readOwnFile(open + "/BASES.TXT").refusal.contains(open));
    }

    // Every folder from the root down to the file counts, and down to the file a link names:
    // each root's or the user's, none open to other writers unless sticky. Otherwise another
    // user could rename the program folder and put a link to a folder of their choice there.
    void everyFolderAboveCounts_data()
    {
        QTest::addColumn<int>("parentMode");
        QTest::addColumn<bool>("foreignParent");
        QTest::addColumn<bool>("throughLink"); // the program folder a link in the parent
        QTest::addColumn<QString>("told");     // what the message says; empty: the file is read
        QTest::newRow("parent open to all") << 0777 << false << false << "chmod go-w %parent";
        QTest::newRow("group may write in the parent")
            << 0775 << false << false << "chmod go-w %parent";
        QTest::newRow("sticky shared parent") << 01777 << false << false << "";
        QTest::newRow("parent of another user")
            << 0755 << true << false << "carpeta %parent pertenece a otro usuario";
        QTest::newRow("own parent") << 0755 << false << false << "";
        QTest::newRow("link planted in an open parent")
            << 0777 << false << true << "chmod go-w %parent";
        QTest::newRow("link in an own parent") << 0755 << false << true << "";
    }
    void everyFolderAboveCounts()
    {
        QFETCH(int, parentMode);
        QFETCH(bool, foreignParent);
        QFETCH(bool, throughLink);
        QFETCH(QString, told);
        QTemporaryDir dir;
        const QString parent = dir.filePath("compartida");
        const QString mine = dir.filePath("propia/planor");
        const QString folder = parent + "/planor";
        QVERIFY(QDir().mkpath(parent));
        QVERIFY(QDir().mkpath(throughLink ? mine : folder));
        if (throughLink)
            QVERIFY(QFile::link(mine, folder));
        const QString file = folder + "/KX000p.INI";
        QVERIFY(writeWholeFile(file, "[SinCifrado]\r\nSRV=Si\r\n", true, 0600).ok);
        QVERIFY(::chmod(QFile::encodeName(parent).constData(), mode_t(parentMode)) == 0);
        if (foreignParent && !testsupport::giveToAnotherUser(parent))
            QSKIP(testsupport::kNeedsRootToGiveAway);
        ToldRefusals notices;
        const platform::FileContent read = platform::readOwnFile(file);
        const QString refusal = platform::folderRefusal(folder);
        if (told.isEmpty()) {
            QVERIFY2(read.ok(), qPrintable(read.refusal));
            QVERIFY2(refusal.isEmpty(), qPrintable(refusal));
            return;
        }
        QCOMPARE(read.status, platform::FileStatus::NotOwn);
        QVERIFY2(read.refusal.startsWith("El archivo " + file + " no se leyó"),
                 qPrintable(read.refusal));
        QVERIFY2(read.refusal.contains(QString(told).replace("%parent", parent)),
                 qPrintable(read.refusal));
        // The program folder's own check names the same folder.
        QVERIFY2(refusal.contains(parent + " ") || refusal.contains(parent + "."),
                 qPrintable(refusal));
    }

    // Through a link the folders above the file it names count too.
    void linkIntoAFolderUnderAnOpenOneIsNotObeyed()
    {
        QTemporaryDir dir;
        const QString open = dir.filePath("abierta");
        const QString target = open + "/propia";
        QVERIFY(QDir().mkpath(target));
        QVERIFY(::chmod(QFile::encodeName(target).constData(), 0700) == 0);
        QVERIFY(writeWholeFile(target + "/BASES.TXT", "a,b,c,d,e\r\n", true, 0600).ok);
        QVERIFY(::chmod(QFile::encodeName(open).constData(), 0777) == 0);
        const QString link = dir.filePath("BASES.TXT");
        QVERIFY(QFile::link(target + "/BASES.TXT", link));
        ToldRefusals notices;
        const platform::FileContent read = platform::readOwnFile(link);
        QCOMPARE(read.status, platform::FileStatus::NotOwn);
        QVERIFY2(read.refusal.contains("chmod go-w " + open), qPrintable(read.refusal));
    }

    // A path is followed one link at a time, as the system follows it, and every folder it
    // passes through counts: a link in the program folder to a link in a folder anyone may
    // write in is neither obeyed nor written through, whether it names the file or a folder
    // on the way, and the file at the end is left as it was.
    void linkTwoStepsDeep_data()
    {
        QTest::addColumn<QString>("steps");  // "file": the file's name is the link; "folder"
        QTest::addColumn<int>("sharedMode"); // the folder the second link lies in
        QTest::addColumn<bool>("relative");  // the second link's target written relative
        QTest::addColumn<bool>("refused");
        QTest::newRow("file, open folder") << "file" << 0777 << false << true;
        QTest::newRow("file, open folder, relative") << "file" << 0777 << true << true;
        QTest::newRow("file, group may write") << "file" << 0770 << false << true;
        QTest::newRow("file, sticky folder") << "file" << 01777 << false << false;
        QTest::newRow("file, own folder") << "file" << 0700 << true << false;
        QTest::newRow("folder, open folder") << "folder" << 0777 << false << true;
        QTest::newRow("folder, own folder") << "folder" << 0755 << true << false;
    }
    void linkTwoStepsDeep()
    {
        QFETCH(QString, steps);
        QFETCH(int, sharedMode);
        QFETCH(bool, relative);
        QFETCH(bool, refused);
        QTemporaryDir dir;
        const QString shared = dir.filePath("shared");
        const QString victim = dir.filePath("victim");
        const QString programa = dir.filePath("planor");
        QVERIFY(QDir().mkpath(shared) && QDir().mkpath(victim));
        const QString important = victim + "/important.txt";
        QVERIFY(writeWholeFile(important, "private\n", true, 0600).ok);
        QString ini;
        if (steps == "file") {
            QVERIFY(QDir().mkpath(programa));
            QVERIFY(
                QFile::link(relative ? "../victim/important.txt" : important, shared + "/x.ini"));
            ini = programa + "/KX000p.INI";
            QVERIFY(QFile::link(shared + "/x.ini", ini));
        } else {
            // The program folder a link to a link in the shared folder, that names the
            // victim's folder.
            QVERIFY(QFile::link(relative ? "../victim" : victim, shared + "/p"));
            QVERIFY(QFile::link(shared + "/p", programa));
            ini = programa + "/important.txt";
        }
        QVERIFY(::chmod(QFile::encodeName(shared).constData(), mode_t(sharedMode)) == 0);
        ToldRefusals notices;

        const platform::FileContent read = platform::readOwnFile(ini);
        const platform::FileWrite written = writeWholeFile(ini, "[DEMO S.A.]\r\n");
        const platform::FileWrite appended = platform::appendToFile(ini, "x\r\n");
        if (!refused) {
            QVERIFY2(read.ok(), qPrintable(read.refusal));
            QCOMPARE(read.data, QByteArray("private\n"));
            QVERIFY2(written.ok && appended.ok, qPrintable(written.error + appended.error));
            // The file at the end is the one written; the links stay links.
            QCOMPARE(contents(important), QByteArray("[DEMO S.A.]\r\nx\r\n"));
            QVERIFY(QFileInfo(shared + (steps == "file" ? "/x.ini" : "/p")).isSymLink());
            QVERIFY(steps == "folder" || QFileInfo(ini).isSymLink());
            if (steps == "folder")
                QVERIFY2(platform::folderRefusal(programa).isEmpty(),
                         qPrintable(platform::folderRefusal(programa)));
            return;
        }
        QCOMPARE(read.status, platform::FileStatus::NotOwn);
        QVERIFY2(read.refusal.startsWith("El archivo " + ini + " no se leyó")
                     && read.refusal.contains("chmod go-w " + shared),
                 qPrintable(read.refusal));
        QCOMPARE(notices.messages, QStringList{read.refusal});
        for (const platform::FileWrite &w : {written, appended}) {
            QVERIFY(!w.ok);
            QVERIFY2(w.error.startsWith("No se pudo grabar el archivo ")
                         && w.error.contains("chmod go-w " + shared),
                     qPrintable(w.error));
        }
        QCOMPARE(contents(important), QByteArray("private\n"));
        QCOMPARE(QDir(victim).entryList(QDir::Files | QDir::Hidden), QStringList{"important.txt"});
        const auto stamp = platform::regularFileStamp(ini);
        QVERIFY(stamp && !platform::ownershipRefusal(ini, *stamp).isEmpty());
        if (steps == "folder")
            QVERIFY2(platform::folderRefusal(programa).contains(shared),
                     qPrintable(platform::folderRefusal(programa)));
    }

    // In a sticky folder others may write in (as /tmp), anyone may plant a link under a free
    // name: a link there is followed only when it is the user's or the folder owner's, as
    // the kernel's own rule for such links says, whether it is the first link on the way or
    // one of several, and whether it names the file or a folder on the way. The tests run
    // as root, who owns the shared folder: the planted link is given to "nobody", neither
    // the user nor the folder's owner.
    void linkPlantedInASharedFolder_data()
    {
        QTest::addColumn<QString>("steps");  // "file": the file's name is the link; "folder"
        QTest::addColumn<int>("sharedMode"); // the folder the links lie in
        QTest::addColumn<int>("hops");       // links in the shared folder, one after another
        QTest::addColumn<int>("planted");    // which of them is another user's (1-based; 0 none)
        QTest::addColumn<bool>("refused");
        QTest::newRow("file, sticky open to all") << "file" << 01777 << 1 << 1 << true;
        QTest::newRow("file, sticky, group may write") << "file" << 01770 << 1 << 1 << true;
        QTest::newRow("file, sticky, nobody else writes") << "file" << 01755 << 1 << 1 << false;
        QTest::newRow("file, three hops, the last planted") << "file" << 01777 << 3 << 3 << true;
        QTest::newRow("file, three hops, the first planted") << "file" << 01777 << 3 << 1 << true;
        QTest::newRow("file, three hops, all the user's") << "file" << 01777 << 3 << 0 << false;
        QTest::newRow("folder, sticky open to all") << "folder" << 01777 << 1 << 1 << true;
        QTest::newRow("folder, two hops, the last planted") << "folder" << 01777 << 2 << 2 << true;
    }
    void linkPlantedInASharedFolder()
    {
        QFETCH(QString, steps);
        QFETCH(int, sharedMode);
        QFETCH(int, hops);
        QFETCH(int, planted);
        QFETCH(bool, refused);
        QTemporaryDir dir;
        const QString shared = dir.filePath("shared");
        const QString victim = dir.filePath("victim");
        const QString programa = dir.filePath("planor");
        QVERIFY(QDir().mkpath(shared) && QDir().mkpath(victim));
        QVERIFY(::chmod(QFile::encodeName(victim).constData(), 0700) == 0);
        const QString important = victim + "/important.txt";
        QVERIFY(writeWholeFile(important, "private\n", true, 0600).ok);
        // shared/x1 -> shared/x2 -> ... -> the victim's file, or its folder.
        const QString end = steps == "file" ? important : victim;
        for (int i = 1; i <= hops; ++i) {
            const QString link = shared + "/x" + QString::number(i);
            QVERIFY(QFile::link(i == hops ? end : shared + "/x" + QString::number(i + 1), link));
            if (i == planted && !testsupport::giveLinkToAnotherUser(link))
                QSKIP(testsupport::kNeedsRootToGiveAway);
        }
        QString ini;
        if (steps == "file") {
            QVERIFY(QDir().mkpath(programa));
            ini = programa + "/KX000p.INI";
            QVERIFY(QFile::link(shared + "/x1", ini));
        } else {
            QVERIFY(QFile::link(shared + "/x1", programa));
            ini = programa + "/important.txt";
        }
        QVERIFY(::chmod(QFile::encodeName(shared).constData(), mode_t(sharedMode)) == 0);
        ToldRefusals notices;

        const platform::FileContent read = platform::readOwnFile(ini);
        const platform::FileWrite written = writeWholeFile(ini, "[DEMO S.A.]\r\n");
        const platform::FileWrite appended = platform::appendToFile(ini, "x\r\n");
        if (!refused) {
            QVERIFY2(read.ok(), qPrintable(read.refusal));
            QVERIFY2(written.ok && appended.ok, qPrintable(written.error + appended.error));
            QCOMPARE(contents(important), QByteArray("[DEMO S.A.]\r\nx\r\n"));
            return;
        }
        const QString link = shared + "/x" + QString::number(planted);
        QCOMPARE(read.status, platform::FileStatus::NotOwn);
        QVERIFY2(read.refusal.startsWith("El archivo " + ini + " no se leyó: el enlace " + link
                                         + " pertenece a otro usuario")
                     && read.refusal.contains("Borre ese enlace"),
                 qPrintable(read.refusal));
        QCOMPARE(notices.messages, QStringList{read.refusal});
        for (const platform::FileWrite &w : {written, appended}) {
            QVERIFY(!w.ok);
            QVERIFY2(w.error.startsWith("No se pudo grabar el archivo ")
                         && w.error.contains("el enlace " + link + " pertenece a otro usuario"),
                     qPrintable(w.error));
        }
        QCOMPARE(contents(important), QByteArray("private\n"));
        QCOMPARE(QDir(victim).entryList(QDir::Files | QDir::Hidden), QStringList{"important.txt"});
        if (steps == "folder")
            QVERIFY2(platform::folderRefusal(programa).startsWith("El enlace " + link),
                     qPrintable(platform::folderRefusal(programa)));
    }

    // A program the program starts keeps the rule of the files it obeys, root's programs
    // allowed: the user's or root's, open to no other writer, reached through folders of
    // root or the user that nobody else may write in (unless sticky, where a link must be
    // the user's or the folder owner's). Otherwise it is refused with the file or folder
    // named; a program that is not there is missing wherever it would have been.
    void programsToStart_data()
    {
        QTest::addColumn<QString>("arreglo");
        QTest::addColumn<QString>("told"); // empty: started; "-": missing
        QTest::newRow("the user's") << "own"
                                    << "";
        QTest::newRow("root's, in root's folders") << "system"
                                                   << "";
        QTest::newRow("in a sticky folder") << "sticky"
                                            << "";
        QTest::newRow("another user's") << "foreign"
                                        << "pertenece a otro usuario";
        QTest::newRow("others may write it") << "open file"
                                             << "chmod go-w %file";
        QTest::newRow("in a folder others may write") << "open folder"
                                                      << "chmod go-w %dir";
        QTest::newRow("through a planted link") << "planted"
                                                << "el enlace %dir/KX010";
        QTest::newRow("missing") << "missing"
                                 << "-";
        QTest::newRow("missing, in an open folder") << "missing open"
                                                    << "-";
    }
    void programsToStart()
    {
        QFETCH(QString, arreglo);
        QFETCH(QString, told);
        QTemporaryDir dir;
        const QString carpeta = dir.filePath("bin");
        QVERIFY(QDir().mkpath(carpeta));
        QString programa = carpeta + "/KX010";
        QString archivo = programa;
        if (arreglo == "system") {
            programa = archivo = "/bin/sh";
        } else if (arreglo == "planted") {
            const QString propio = dir.filePath("propio");
            QVERIFY(QDir().mkpath(propio));
            archivo = propio + "/KX010";
            QVERIFY(writeWholeFile(archivo, "#!/bin/sh\n", true, 0700).ok);
            QVERIFY(QFile::link(archivo, carpeta + "/KX010"));
            programa = dir.filePath("KX010");
            QVERIFY(QFile::link(carpeta + "/KX010", programa));
            if (!testsupport::giveLinkToAnotherUser(carpeta + "/KX010"))
                QSKIP(testsupport::kNeedsRootToGiveAway);
        } else if (!arreglo.startsWith("missing")) {
            QVERIFY(writeWholeFile(programa, "#!/bin/sh\n", true, 0700).ok);
        }
        const bool sticky = arreglo == "sticky" || arreglo == "planted";
        const bool open = arreglo == "open folder" || arreglo == "missing open";
        QVERIFY(::chmod(QFile::encodeName(carpeta).constData(),
                        sticky     ? 01777
                            : open ? 0777
                                   : 0700)
                == 0);
        if (arreglo == "open file")
            QVERIFY(::chmod(QFile::encodeName(programa).constData(), 0757) == 0);
        if (arreglo == "foreign" && !testsupport::giveToAnotherUser(programa))
            QSKIP(testsupport::kNeedsRootToGiveAway);

        const platform::ProgramFile p = platform::programToStart(programa);
        if (told.isEmpty()) {
            QVERIFY2(p.status == platform::ProgramStatus::Ok, qPrintable(p.refusal));
            QCOMPARE(p.file, QFileInfo(archivo).canonicalFilePath());
        } else if (told == "-") {
            QCOMPARE(p.status, platform::ProgramStatus::Missing);
            QVERIFY(p.refusal.isEmpty());
        } else {
            QCOMPARE(p.status, platform::ProgramStatus::Refused);
            const QString esperado =
                QString(told).replace("%file", programa).replace("%dir", carpeta);
            QVERIFY2(p.refusal.startsWith("El programa " + programa + " no se ejecutó: ")
                         && p.refusal.contains(esperado),
                     qPrintable(p.refusal));
            QVERIFY(p.file.isEmpty());
        }
    }

    // A file larger than any the program reads is refused at once, before a byte is read:
    // no memory is taken for it and the user is told which file it is.
    void oversizedFilesAreRefusedAtOnce_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("read");
        QTest::newRow("at the cap") << platform::kLargestFile << true;
        QTest::newRow("one byte over") << platform::kLargestFile + 1 << false;
        QTest::newRow("3 GB") << (qint64(3) << 30) << false;
    }
    void oversizedFilesAreRefusedAtOnce()
    {
        QFETCH(qint64, size);
        QFETCH(bool, read);
        QTemporaryDir dir;
        const QString file = dir.filePath("KX000p.INI");
        QVERIFY(writeWholeFile(file, "", true, 0600).ok);
        QVERIFY(::truncate(QFile::encodeName(file).constData(), off_t(size)) == 0);
        ToldRefusals notices;
        QElapsedTimer clock;
        clock.start();
        for (const auto reader : {&platform::readRegularFile, &platform::readOwnFile}) {
            const platform::FileContent content = reader(file, true);
            if (read) {
                QVERIFY(content.ok());
                QCOMPARE(qint64(content.data.size()), size);
                continue;
            }
            QCOMPARE(content.status, platform::FileStatus::TooLarge);
            QVERIFY(content.data.isEmpty());
            QVERIFY2(content.refusal.contains(file) && content.refusal.contains("16 MB")
                         && content.refusal.contains(QString::number(size)),
                     qPrintable(content.refusal));
        }
        if (!read)
            QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(notices.messages.size(), read ? 0 : 1);
        // A head read of a large file takes what it asks for.
        QCOMPARE(platform::readRegularFileHead(file, 10).data, QByteArray(10, '\0'));
    }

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
