/*
 * Tests suite::ArchivoIni, which reads and writes settings files with profile-style lookup:
 * sections and keys match in any case, the first of a repeated section or key is the one read, and
 * a missing file, section or key gives the default. Each test builds a fresh testsupport::TestEnv
 * and writes a fixture into its folder with writeFile. It then calls LeeValorIni or GrabaValorIni
 * with a bare file name that is found in that folder, and checks the bytes with readFile. Writes
 * must change only their one line, keep the line ends and encoding, and leave the file untouched
 * when the value is unchanged. They must throw platform::VbError number 75 when the file is a
 * pipe, when another user could have written it, or when the write fails part-way. The single
 * ArchivoIni member is shared by every test function, so whatever it keeps from a parse must
 * follow each change made to the file between calls.
 */
#include "FileSizeLimit.h"
#include "OtroUsuario.h"
#include "TestEnv.h"
#include "TestRegistry.h"

#include "platform/Files.h"
#include "platform/VbError.h"
#include "suite/ArchivoIni.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using suite::ArchivoIni;

namespace {

// A file as the suite leaves them: CR LF line ends, mixed case, a comment, a stray line,
// values with "\" and "|", a section named with "|", and a last line without its end.
const QByteArray kFixture = "; ajustes del puesto\r\n"
                            "[JPEREZStyles]\r\n"
                            "Styles = 3 \r\n"
                            "línea sin igual\r\n"
                            "\r\n"
                            "[Empresa|Sucursal 1]\r\n"
                            "Mostrar Treeview=True\r\n"
                            "Carpeta=C:\\Sistemas\\KX\\|datos\r\n"
                            "\r\n"
                            "[kx]\r\n"
                            "FlatToolbars=0";

// Returns the whole file, or an empty array when it cannot be opened, so a missing file compares
// equal to empty content.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Truncates and overwrites the file. A failing QVERIFY here returns only from this helper, so the
// calling test goes on.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

} // namespace

// A Qt Test class: each private slot is a test, and a slot named X_data supplies rows to X, which
// runs once per row.
class TstArchivoIni : public QObject {
    Q_OBJECT

    ArchivoIni ini;

private slots:
    // Each row is looked up in kFixture. The default "def" marks every case where nothing must be
    // found, such as a key that exists only in another section or a line with no '='.
    void readsWithProfileSemantics_data()
    {
        QTest::addColumn<QString>("seccion");
        QTest::addColumn<QString>("clave");
        QTest::addColumn<QString>("expected");
        QTest::newRow("keys and sections in any case") << "jperezSTYLES"
                                                       << "styles"
                                                       << "3";
        QTest::newRow("section with |") << "EMPRESA|sucursal 1"
                                        << "mostrar treeview"
                                        << "True";
        QTest::newRow("backslash and | kept") << "Empresa|Sucursal 1"
                                              << "Carpeta"
                                              << "C:\\Sistemas\\KX\\|datos";
        // The fixture's last line has no CR LF, so the final line must be parsed without a
        // terminator.
        QTest::newRow("last line without end") << "KX"
                                               << "FlatToolbars"
                                               << "0";
        QTest::newRow("missing key") << "kx"
                                     << "Otra"
                                     << "def";
        QTest::newRow("missing section") << "Nada"
                                         << "Styles"
                                         << "def";
        QTest::newRow("key of another section") << "kx"
                                                << "Styles"
                                                << "def";
        // A line without '=' is no key, even when its whole text is asked for.
        QTest::newRow("stray line is no key") << "JPEREZStyles"
                                              << "línea sin igual"
                                              << "def";
    }
    void readsWithProfileSemantics()
    {
        QFETCH(QString, seccion);
        QFETCH(QString, clave);
        QFETCH(QString, expected);
        testsupport::TestEnv env;
        // Written under its exact-case name. Both lookups below must reach this same file.
        writeFile(env.path("KX000p.INI"), kFixture);
        QCOMPARE(ini.LeeValorIni("KX000p.INI", seccion, clave, "def"), expected);
        // The suite's platform ignores the case of file names too.
        QCOMPARE(ini.LeeValorIni("kx000p.ini", seccion, clave, "def"), expected);
    }

    // With no file at all the given default comes back, and an omitted default gives an empty
    // string.
    void missingFileGivesTheDefault()
    {
        testsupport::TestEnv env;
        QCOMPARE(ini.LeeValorIni("kx000pr.ini", "S", "K", "0"), QString("0"));
        QCOMPARE(ini.LeeValorIni("kx000pr.ini", "S", "K"), QString());
    }

    // A file is parsed once per change: what another program writes is read from then on;
    // the first of a repeated section and of a repeated key is the one read.
    void changedFileIsReadAgain()
    {
        testsupport::TestEnv env;
        const QString ruta = env.path("KX000p.INI");
        // [a] and [A] are the same section, and k appears twice in [a]. The first section and its
        // first k are read, so j=5, which is only in the later [A], is not seen.
        writeFile(ruta, "[a]\r\nk=1\r\nk=2\r\n[b]\r\nk=3\r\n[A]\r\nk=4\r\nj=5\r\n");
        QCOMPARE(ini.LeeValorIni("KX000p.INI", "A", "K"), QString("1"));
        QCOMPARE(ini.LeeValorIni("KX000p.INI", "a", "j", "def"), QString("def"));
        QCOMPARE(ini.LeeValorIni("KX000p.INI", "b", "k"), QString("3"));
        // Rewriting the file from outside ArchivoIni must discard what was parsed before.
        writeFile(ruta, "[a]\r\nk=10\r\n");
        QCOMPARE(ini.LeeValorIni("KX000p.INI", "a", "k"), QString("10"));
        // A value written through the class itself is seen by the next read.
        ini.GrabaValorIni("KX000p.INI", "a", "k", "11");
        QCOMPARE(ini.LeeValorIni("KX000p.INI", "a", "k"), QString("11"));
        // Once the file is gone, the default comes back and not the last parsed value.
        QFile::remove(ruta);
        QCOMPARE(ini.LeeValorIni("KX000p.INI", "a", "k", "def"), QString("def"));
    }

    // A value the file already holds leaves the file as it was: not replaced by a copy
    // (another inode), not even touched; another value is written.
    void sameValueLeavesTheFileAlone()
    {
        testsupport::TestEnv env;
        const QString ruta = env.path("KX000p.INI");
        const QByteArray antes("[DEMO S.A.]\r\nMostrar Treeview=True\r\n");
        writeFile(ruta, antes);
        // The inode and the nanosecond part of the modification time show whether the file was
        // replaced (new inode) or rewritten in place (new time).
        struct stat previo {};
        QVERIFY(::stat(QFile::encodeName(ruta).constData(), &previo) == 0);
        ini.GrabaValorIni("KX000p.INI", "DEMO S.A.", "Mostrar Treeview", "True");
        struct stat despues {};
        QVERIFY(::stat(QFile::encodeName(ruta).constData(), &despues) == 0);
        QCOMPARE(despues.st_ino, previo.st_ino);
        QCOMPARE(despues.st_mtim.tv_nsec, previo.st_mtim.tv_nsec);
        QCOMPARE(readFile(ruta), antes);
        // A different value does rewrite the file, and only that line changes.
        ini.GrabaValorIni("KX000p.INI", "DEMO S.A.", "Mostrar Treeview", "False");
        QCOMPARE(readFile(ruta), QByteArray("[DEMO S.A.]\r\nMostrar Treeview=False\r\n"));
    }

    // A named pipe in a settings file's place is not waited on: reading gives the default,
    // writing is refused and the pipe stays.
    void pipeInPlaceOfTheFile()
    {
        testsupport::TestEnv env;
        // Each name is made a FIFO before any access. Opening a FIFO for reading blocks until a
        // writer opens it, so any read that opened it would hang the test.
        for (const char *nombre : {"KX000p.INI", "kx000pr.ini"}) {
            const QString ruta = env.path(nombre);
            QVERIFY(::mkfifo(QFile::encodeName(ruta).constData(), 0600) == 0);
            QCOMPARE(ini.LeeValorIni(nombre, "S", "K", "def"), QString("def"));
            try {
                ini.GrabaValorIni(nombre, "S", "K", "v");
                QFAIL("wrote over a pipe");
            } catch (const platform::VbError &e) {
                // The refusal is reported as VbError number 75.
                QCOMPARE(e.Number, 75L);
            }
            // The FIFO must still exist and must not have been replaced by a regular file.
            QVERIFY(QFileInfo(ruta).exists() && !QFileInfo(ruta).isFile());
        }
    }

    // Settings another user could have written are not obeyed: a KX000p.INI open to all,
    // another user's, or in a folder others may write (also after it was read once) reads
    // as missing, the user is told once which file and what to do, and no value is
    // written into it. Made the user's alone again, it is read.
    // KX000p.INI a link to a link in a folder anyone may write in, that names a private
    // file of the user's: the settings are not read from it, and closing the main window
    // (which writes "Mostrar Treeview") does not replace it.
    void settingsTwoLinksDeepAreNeitherReadNorWritten()
    {
        testsupport::TestEnv env;
        QTemporaryDir otros;
        const QString shared = otros.filePath("shared");
        const QString victim = otros.filePath("victim");
        QVERIFY(QDir().mkpath(shared) && QDir().mkpath(victim));
        const QByteArray privado("[DEMO S.A.]\r\nMostrar Treeview=False\r\nnotas privadas\r\n");
        // The private file is in a folder only the user may change. Only the folder of the middle
        // link is opened to all.
        writeFile(victim + "/important.txt", privado);
        QVERIFY(QFile::link(victim + "/important.txt", shared + "/x.ini"));
        // The chain is KX000p.INI -> shared/x.ini -> important.txt: two hops, with the middle one
        // in the shared folder.
        QVERIFY(QFile::link(shared + "/x.ini", env.path("KX000p.INI")));
        // Mode 0777: anyone may add, remove or replace shared/x.ini.
        QVERIFY(::chmod(QFile::encodeName(shared).constData(), 0777) == 0);
        QStringList avisos;
        // Collects each notice shown to the user. It is checked after the write, so the refused
        // read and the refused write together must give one notice.
        platform::setRefusedFileNotice([&](const QString &m) { avisos << m; });
        // The refused read logs a warning that starts with "file not read:" and names the file.
        // ignoreMessage makes it expected rather than a test failure.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^file not read: .*KX000p.INI"));
        // The caller's default "True" comes back, not the "False" held in the private file.
        QCOMPARE(ini.LeeValorIni("KX000p.INI", "DEMO S.A.", "Mostrar Treeview", "True"),
                 QString("True"));
        try {
            ini.GrabaValorIni("KX000p.INI", "DEMO S.A.", "Mostrar Treeview", "True");
            QFAIL("the settings were written through a link another user could have changed");
        } catch (const platform::VbError &e) {
            QCOMPARE(e.Number, 75L);
            // The message names the shared folder and the command that would close it to others.
            QVERIFY2(e.Description.contains("chmod go-w " + shared), qPrintable(e.Description));
        }
        // Reset so that the callback, which captures the local list, is never called after this
        // test returns.
        platform::setRefusedFileNotice(nullptr);
        QCOMPARE(readFile(victim + "/important.txt"), privado);
        // No temporary or replacement file was left next to the private one.
        QCOMPARE(QDir(victim).entryList(QDir::Files | QDir::Hidden), QStringList{"important.txt"});
        // One notice in all, although both a read and a write were refused.
        QCOMPARE(avisos.size(), 1);
    }

    // KX000p.INI a link to a link another user planted in a shared sticky folder (1777),
    // one hop or three, that names a private file of the user's: the settings are neither
    // read from it nor written into it, and the user is told which link and what to do.
    // The tests run as root, the shared folder's owner: the planted link is given to
    // "nobody", neither the user nor the folder's owner.
    void settingsThroughALinkPlantedInASharedFolder_data()
    {
        QTest::addColumn<int>("hops");
        QTest::newRow("one hop") << 1;
        QTest::newRow("three hops") << 3;
    }
    void settingsThroughALinkPlantedInASharedFolder()
    {
        QFETCH(int, hops);
        testsupport::TestEnv env;
        QTemporaryDir otros;
        const QString shared = otros.filePath("shared");
        const QString victim = otros.filePath("victim");
        QVERIFY(QDir().mkpath(shared) && QDir().mkpath(victim));
        // The private folder (0700) and file (0600) are the user's alone, so only the link chain
        // through the shared folder is out of place.
        QVERIFY(::chmod(QFile::encodeName(victim).constData(), 0700) == 0);
        const QByteArray privado("[DEMO S.A.]\r\nMostrar Treeview=False\r\nnotas privadas\r\n");
        writeFile(victim + "/important.txt", privado);
        QVERIFY(::chmod(QFile::encodeName(victim + "/important.txt").constData(), 0600) == 0);
        // Builds shared/x1 -> x2 -> … -> x<hops>, with the last link naming the private file. With
        // one hop, x1 names it directly.
        for (int i = 1; i <= hops; ++i) {
            const QString enlace = shared + "/x" + QString::number(i);
            QVERIFY(QFile::link(i == hops ? victim + "/important.txt"
                                          : shared + "/x" + QString::number(i + 1),
                                enlace));
            // Only the last link, the one that names the private file, is given to another user.
            // Without root this cannot be done, and the row is skipped.
            if (i == hops && !testsupport::giveLinkToAnotherUser(enlace))
                QSKIP(testsupport::kNeedsRootToGiveAway);
        }
        // KX000p.INI names the first link of the chain.
        QVERIFY(QFile::link(shared + "/x1", env.path("KX000p.INI")));
        // 01777 is writable by all with the sticky bit set, so only a link's owner or the folder's
        // owner may remove or rename it.
        QVERIFY(::chmod(QFile::encodeName(shared).constData(), 01777) == 0);
        // The link that the messages must name: the one owned by the other user.
        const QString plantado = shared + "/x" + QString::number(hops);
        QStringList avisos;
        platform::setRefusedFileNotice([&](const QString &m) { avisos << m; });
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^file not read: .*KX000p.INI"));
        QCOMPARE(ini.LeeValorIni("KX000p.INI", "DEMO S.A.", "Mostrar Treeview", "True"),
                 QString("True"));
        try {
            ini.GrabaValorIni("KX000p.INI", "DEMO S.A.", "Mostrar Treeview", "True");
            QFAIL("the settings were written through a link another user planted");
        } catch (const platform::VbError &e) {
            QCOMPARE(e.Number, 75L);
            QVERIFY2(e.Description.contains("el enlace " + plantado + " pertenece a otro usuario"),
                     qPrintable(e.Description));
        }
        platform::setRefusedFileNotice(nullptr);
        QCOMPARE(avisos.size(), 1);
        // The notice names that same planted link.
        QVERIFY2(avisos[0].contains("el enlace " + plantado), qPrintable(avisos[0]));
        QCOMPARE(readFile(victim + "/important.txt"), privado);
        QCOMPARE(QDir(victim).entryList(QDir::Files | QDir::Hidden), QStringList{"important.txt"});
    }

    // Each row gives the file's and the folder's mode set after a first good read, whether the
    // file is then given to another user, and the text the notice must hold. %file and %folder are
    // replaced by the real paths in the test.
    void settingsOthersCouldWriteAreNotObeyed_data()
    {
        QTest::addColumn<int>("fileMode");
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<bool>("foreign");
        QTest::addColumn<QString>("told");
        QTest::newRow("file open to all") << 0666 << 0700 << false << "chmod go-w %file";
        // A sticky folder still counts as one others may write in.
        QTest::newRow("shared folder") << 0600 << 01777 << false << "chmod go-w %folder";
        QTest::newRow("folder open to all") << 0644 << 0777 << false << "chmod go-w %folder";
        // Owned by someone else, even a file closed to writing by others is not read.
        QTest::newRow("another user's file") << 0644 << 0700 << true << "pertenece a otro usuario";
        QTest::newRow("another user's file, open, in a shared folder")
            << 0666 << 01777 << true << "pertenece a otro usuario";
    }
    void settingsOthersCouldWriteAreNotObeyed()
    {
        QFETCH(int, fileMode);
        QFETCH(int, folderMode);
        QFETCH(bool, foreign);
        QFETCH(QString, told);
        testsupport::TestEnv env;
        const QString ruta = env.path("KX000p.INI");
        const QByteArray contenido = "[SinCifrado]\r\nSRV-VIEJO=Si\r\n";
        writeFile(ruta, contenido);
        // First a private file (0600) is read normally, so it has been parsed before its rights
        // change.
        QVERIFY(::chmod(QFile::encodeName(ruta).constData(), 0600) == 0);
        QCOMPARE(ini.LeeValorIni("KX000p.INI", "SinCifrado", "srv-viejo", "No"), QString("Si"));
        // The folder path without its last character, the trailing separator, as the notice writes
        // it.
        const QString carpeta = env.folder().chopped(1);
        QVERIFY(::chmod(QFile::encodeName(ruta).constData(), mode_t(fileMode)) == 0);
        QVERIFY(::chmod(QFile::encodeName(carpeta).constData(), mode_t(folderMode)) == 0);
        if (foreign && !testsupport::giveToAnotherUser(ruta))
            QSKIP(testsupport::kNeedsRootToGiveAway);
        QStringList avisos;
        platform::setRefusedFileNotice([&](const QString &m) { avisos << m; });
        // Only the first refused read warns, and the pattern accepts any path after the prefix.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^file not read: "));
        // Two reads: the value from the earlier good read must not be returned once the rights
        // have changed, and the user is told only once.
        for (int vez = 0; vez < 2; ++vez)
            QCOMPARE(ini.LeeValorIni("KX000p.INI", "SinCifrado", "srv-viejo", "No"),
                     QString("No"));
        QCOMPARE(avisos.size(), 1);
        // In the "shared folder" row this gives "chmod go-w " followed by the folder path.
        const QString esperado = QString(told).replace("%file", ruta).replace("%folder", carpeta);
        QVERIFY2(avisos[0].startsWith("El archivo " + ruta) && avisos[0].contains(esperado),
                 qPrintable(avisos[0]));
        try {
            ini.GrabaValorIni("KX000p.INI", "SinCifrado", "otro", "Si");
            QFAIL("wrote into a file another user could have written");
        } catch (const platform::VbError &e) {
            QCOMPARE(e.Number, 75L);
            // The write's error text is exactly the notice already shown to the user.
            QCOMPARE(e.Description, avisos[0]);
        }
        // The refused write did not change the file's bytes.
        QCOMPARE(readFile(ruta), contenido);
        platform::setRefusedFileNotice(nullptr);
        // Once the file is this user's alone again, in a private folder, its value is read.
        QVERIFY(::chown(QFile::encodeName(ruta).constData(), ::geteuid(), ::getegid()) == 0);
        QVERIFY(::chmod(QFile::encodeName(ruta).constData(), 0600) == 0);
        QVERIFY(::chmod(QFile::encodeName(carpeta).constData(), 0700) == 0);
        QCOMPARE(ini.LeeValorIni("KX000p.INI", "SinCifrado", "srv-viejo", "No"), QString("Si"));
    }

    // Each row starts from kFixture and alters only the line the write should touch, so any other
    // change shows as a difference.
    void writeChangesOnlyItsLine_data()
    {
        QTest::addColumn<QString>("seccion");
        QTest::addColumn<QString>("clave");
        QTest::addColumn<QString>("valor");
        QTest::addColumn<QByteArray>("expected");
        QByteArray changed = kFixture;
        changed.replace("Mostrar Treeview=True", "Mostrar Treeview=False");
        // Matched in another case, the key keeps its spelling in the file. Only the text after '='
        // changes.
        QTest::newRow("existing key, other case") << "empresa|SUCURSAL 1"
                                                  << "MOSTRAR TREEVIEW"
                                                  << "False" << changed;
        changed = kFixture;
        // The spaces around '=' and the key's casing stay. The old value's trailing blank goes
        // with the value it was part of.
        changed.replace("Styles = 3 ", "Styles = D:\\x|y");
        QTest::newRow("keeps the key's spelling and spacing") << "JPEREZSTYLES"
                                                              << "styles"
                                                              << "D:\\x|y" << changed;
        changed = kFixture;
        // A new key goes right after the section's last non-empty line, before the blank line that
        // separates it from the next section.
        changed.replace("línea sin igual\r\n", "línea sin igual\r\nNueva=1\r\n");
        QTest::newRow("new key after the section's last line") << "jperezstyles"
                                                               << "Nueva"
                                                               << "1" << changed;
        // The last line had no end, so the write first ends it with CR LF and then adds the key.
        QTest::newRow("new key in the last section") << "KX"
                                                     << "Nueva"
                                                     << "1" << kFixture + "\r\nNueva=1\r\n";
        // A missing section is added at the end, after the last line is ended.
        QTest::newRow("new section at the end")
            << "Otra|Sección"
            << "Clave"
            << "v" << kFixture + "\r\n[Otra|Sección]\r\nClave=v\r\n";
    }
    void writeChangesOnlyItsLine()
    {
        QFETCH(QString, seccion);
        QFETCH(QString, clave);
        QFETCH(QString, valor);
        QFETCH(QByteArray, expected);
        testsupport::TestEnv env;
        writeFile(env.path("KX000p.INI"), kFixture);
        ini.GrabaValorIni("KX000p.INI", seccion, clave, valor);
        QCOMPARE(readFile(env.path("KX000p.INI")), expected);
        // Reading right after the write must give the new value.
        QCOMPARE(ini.LeeValorIni("KX000p.INI", seccion, clave), valor);
    }

    // A file that does not exist is created with CR LF line ends. An existing file that ends its
    // lines with LF alone keeps LF for the line added.
    void newFileAndUnixLineEnds()
    {
        testsupport::TestEnv env;
        ini.GrabaValorIni("kx000pr.ini", "JPEREZStyles", "Styles", "2");
        QCOMPARE(readFile(env.path("kx000pr.ini")), QByteArray("[JPEREZStyles]\r\nStyles=2\r\n"));
        writeFile(env.path("unix.ini"), "[a]\nk=1\n");
        ini.GrabaValorIni("unix.ini", "A", "j", "2");
        QCOMPARE(readFile(env.path("unix.ini")), QByteArray("[a]\nk=1\nj=2\n"));
    }

    void latin1FileStaysLatin1()
    {
        testsupport::TestEnv env;
        const QByteArray latin1 = "[Año]\r\nCañón=sí\r\nOtro=1\r\n";
        // The file holds Latin-1 bytes, not UTF-8, and a lookup with upper-case accented letters
        // must still match.
        writeFile(env.path("viejo.ini"), QString::fromUtf8(latin1).toLatin1());
        QCOMPARE(ini.LeeValorIni("viejo.ini", "AÑO", "cañón"), QString("sí"));
        // The new value is encoded in Latin-1 like the rest of the file.
        ini.GrabaValorIni("viejo.ini", "año", "Otro", "señal");
        QCOMPARE(readFile(env.path("viejo.ini")),
                 QString::fromUtf8("[Año]\r\nCañón=sí\r\nOtro=señal\r\n").toLatin1());
    }

    // A write that fails half-way (a full disk) never replaces the file: it stays as it was,
    // no temporary file is left, and the error says in Spanish which file and why.
    void failedWriteLeavesTheFileAsItWas()
    {
        testsupport::TestEnv env;
        writeFile(env.path("KX000p.INI"), kFixture);
        // The folder listing before the write, to show afterwards that no temporary file remains.
        const QStringList antes = QDir(env.folder()).entryList(QDir::Files | QDir::Hidden);
        try {
            // While this object lives the write cannot complete. It ends with the try block,
            // before the checks below.
            testsupport::FileSizeLimit discoLleno(64);
            ini.GrabaValorIni("KX000p.INI", "empresa|sucursal 1", "Mostrar Treeview", "False");
            QFAIL("the write was reported as done");
        } catch (const platform::VbError &e) {
            QCOMPARE(e.Number, 75L);
            QVERIFY2(e.Description.contains("No se pudo grabar")
                         && e.Description.contains("KX000p.INI"),
                     qPrintable(e.Description));
        }
        // The file keeps the fixture's bytes.
        QCOMPARE(readFile(env.path("KX000p.INI")), kFixture);
        QCOMPARE(QDir(env.folder()).entryList(QDir::Files | QDir::Hidden), antes);
        // The failed write left no new value to be read back.
        QCOMPARE(ini.LeeValorIni("KX000p.INI", "Empresa|Sucursal 1", "Mostrar Treeview"),
                 QString("True"));
    }

    // Each row holds a section, key or value that, written as is, would add or alter other
    // entries: CR LF followed by a section header, an '=' that would split the key, a ']' that
    // would end the header early, or a key of blanks only.
    void writeRefusesWhatWouldChangeOtherEntries_data()
    {
        QTest::addColumn<QString>("seccion");
        QTest::addColumn<QString>("clave");
        QTest::addColumn<QString>("valor");
        QTest::newRow("line break in value") << "kx"
                                             << "K"
                                             << "1\r\n[kx]\r\nFlatToolbars=1";
        QTest::newRow("= in key") << "kx"
                                  << "a=b"
                                  << "1";
        QTest::newRow("] in section") << "a]b"
                                      << "K"
                                      << "1";
        QTest::newRow("empty key") << "kx"
                                   << " "
                                   << "1";
    }
    void writeRefusesWhatWouldChangeOtherEntries()
    {
        QFETCH(QString, seccion);
        QFETCH(QString, clave);
        QFETCH(QString, valor);
        testsupport::TestEnv env;
        writeFile(env.path("KX000p.INI"), kFixture);
        QVERIFY_THROWS_EXCEPTION(platform::VbError,
                                 ini.GrabaValorIni("KX000p.INI", seccion, clave, valor));
        // Refused before anything is written: the file is byte for byte the fixture.
        QCOMPARE(readFile(env.path("KX000p.INI")), kFixture);
    }
};

// Registers the class with the suite's test runner. The moc include supplies the Q_OBJECT code for
// a class declared in a .cpp file.
PLANOR_GUILESS_TEST_CLASS(TstArchivoIni)
#include "tst_archivoini.moc"
