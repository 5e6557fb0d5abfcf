/*
 * Tests suite::UtilGeneral's text, number, date and password helpers, its error dialog and log,
 * and suite::UtilSistema. The formatting and number-conversion tests are data-driven and need no
 * files. The password tests build a testsupport::TestEnv and clear PLANOR_CLAVE, so that
 * CodificaClave and DecodificaClave use clave.key in the program folder, whose size, rights, owner
 * and folder are checked before use. ScriptedDialogs answers each expected message box in order,
 * which lets the tests for a lost key file and for TrataError make a choice without a user.
 * Failures come back as platform::VbError: number 75 for a refused key file or a missing cipher
 * library, and number 6 for an amount out of range.
 */
#include "OtroUsuario.h"
#include "ScriptedDialogs.h"
#include "TestEnv.h"
#include "TestHelpers.h"
#include "TestRegistry.h"

#include "platform/Dialogs.h"
#include "platform/Runtime.h"
#include "platform/Vb.h"
#include "suite/BibliotecaDiferida.h"
#include "suite/UtilGeneral.h"
#include "suite/UtilSistema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

using suite::UtilGeneral;

// Holds one UtilGeneral shared by all tests. The tests that need their own log path or temporary
// folder make a separate instance.
class TstUtilGeneral : public QObject {
    Q_OBJECT

    UtilGeneral util;

private slots:
    // Left-pads with blanks up to the width. Text at or over the width is returned whole, and
    // empty text stays empty rather than becoming all blanks.
    void alineaDerecha_data()
    {
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<int>("largo");
        QTest::addColumn<QString>("expected");
        QTest::newRow("voucher type") << "FA" << 4 << "  FA";
        QTest::newRow("one digit") << "7" << 4 << "   7";
        QTest::newRow("exact width") << "ABCD" << 4 << "ABCD";
        QTest::newRow("longer kept whole") << "ABCDE" << 4 << "ABCDE";
        QTest::newRow("empty stays empty") << "" << 4 << "";
        QTest::newRow("inner blanks kept") << "1 " << 4 << "  1 ";
        // Width 25 with two characters gives 23 blanks, then "A1".
        QTest::newRow("article width") << "A1" << 25 << QString(23, ' ') + "A1";
    }
    void alineaDerecha()
    {
        QFETCH(QString, codigo);
        QFETCH(int, largo);
        QFETCH(QString, expected);
        QCOMPARE(util.AlineaDerecha(codigo, largo), expected);
    }

    void completaLargo_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<int>("largo");
        QTest::addColumn<QString>("expected");
        QTest::newRow("padded") << "ab" << 4 << "ab  ";
        QTest::newRow("cut") << "abcdef" << 4 << "abcd";
        QTest::newRow("exact") << "abcd" << 4 << "abcd";
        // Unlike AlineaDerecha, empty text is padded to the full width.
        QTest::newRow("empty") << "" << 3 << "   ";
        QTest::newRow("zero width") << "abc" << 0 << "";
    }
    void completaLargo()
    {
        QFETCH(QString, texto);
        QFETCH(int, largo);
        QFETCH(QString, expected);
        QCOMPARE(util.CompletaLargo(texto, largo), expected);
        // AjustaLargo must give the same result as CompletaLargo in every row.
        QCOMPARE(util.AjustaLargo(texto, largo), expected);
        // A 251-character text at width 250 is cut to exactly 250 characters.
        QCOMPARE(util.CompletaLargo(QString(250, 'x') + "y", 250).size(), 250);
    }

    void quitaCaracteres_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QStringList>("quitar");
        QTest::addColumn<QString>("expected");
        QTest::newRow("account separators") << "1-01-001" << QStringList{"-"} << "101001";
        QTest::newRow("three characters") << "a,b'c|d" << QStringList{",", "'", "|"} << "abcd";
        // Character 0 and character 255 are removed like any other character.
        QTest::newRow("chr 0 and 255")
            << QString("ab") + QChar(0) + "c" + QChar(255)
            << QStringList{QString(QChar(0)), QString(QChar(255))} << "abc";
        QTest::newRow("nothing to remove") << "abc" << QStringList{"-"} << "abc";
        // Removal is case-sensitive: only the lower-case a goes.
        QTest::newRow("case counts") << "aAa" << QStringList{"a"} << "A";
    }
    void quitaCaracteres()
    {
        QFETCH(QString, texto);
        QFETCH(QStringList, quitar);
        QFETCH(QString, expected);
        // QuitaCaracteres always takes three characters. Rows with fewer are filled with empty
        // strings, which must remove nothing.
        while (quitar.size() < 3)
            quitar << QString();
        QCOMPARE(util.QuitaCaracteres(texto, quitar[0], quitar[1], quitar[2]), expected);
    }

    // The rows fix the results, not the method. Empty and null give 0. Either ',' or '.' may be
    // the decimal mark, with the other as the thousands separator. Blanks and a sign are allowed,
    // the leading number is taken from text that goes on with letters, and results keep at most
    // four decimals, rounded half to even.
    void convierteImporte_data()
    {
        QTest::addColumn<QVariant>("texto");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty (SUM of no rows)") << QVariant(QString()) << "0";
        QTest::newRow("null") << QVariant() << "0";
        QTest::newRow("port") << QVariant("1433") << "1433";
        QTest::newRow("point decimal") << QVariant("1234.56") << "1234.56";
        QTest::newRow("regional comma") << QVariant("1234,56") << "1234.56";
        QTest::newRow("regional thousands") << QVariant("1.234.567,5") << "1234567.5";
        QTest::newRow("invariant thousands") << QVariant("1,234,567.5") << "1234567.5";
        QTest::newRow("thousands only") << QVariant("1.234.567") << "1234567";
        QTest::newRow("negative with blanks") << QVariant(" -12,5 ") << "-12.5";
        // "09abc" gives 9: the digits before the letters, without the leading zero.
        QTest::newRow("leading number") << QVariant("09abc") << "9";
        QTest::newRow("not a number") << QVariant("abc") << "0";
        // 0.00125 lies exactly halfway between 0.0012 and 0.0013, and half to even picks 0.0012.
        QTest::newRow("four decimals, tie to even") << QVariant("0.00125") << "0.0012";
        QTest::newRow("number field") << QVariant(2.675) << "2.675";
        QTest::newRow("integer field") << QVariant(42) << "42";
        QTest::newRow("exponent") << QVariant("1.5e3") << "1500";
        // Amounts of a large company: all of money's 19 digits, as typed in a window.
        QTest::newRow("17 digits typed")
            << QVariant("9.876.543.210.987,6543") << "9876543210987.6543";
        // The largest 64-bit integer, 9223372036854775807, divided by 10000: the largest money
        // value, which must not overflow.
        QTest::newRow("money's largest typed")
            << QVariant("922337203685477.5807") << "922337203685477.5807";
        QTest::newRow("money's smallest typed")
            << QVariant("-922337203685477,5808") << "-922337203685477.5808";
        // The fifth decimal 5 is an exact tie between …6542 and …6543, and half to even keeps the
        // even 6542.
        QTest::newRow("fifth decimal, tie to even")
            << QVariant("9876543210987.65425") << "9876543210987.6542";
        // A Currency whose raw value is the largest 64-bit integer reads as that value divided by
        // 10000.
        QTest::newRow("money field")
            << QVariant::fromValue(platform::Currency{9223372036854775807LL})
            << "922337203685477.5807";
        // Five decimals are rounded to four: …4567|5 is a tie, and the even neighbour is …4568.
        QTest::newRow("decimal field")
            << QVariant::fromValue(*platform::Decimal::fromText("1234567890123.45675"))
            << "1234567890123.4568";
        QTest::newRow("bigint field") << QVariant(qlonglong(123456789012345)) << "123456789012345";
    }
    void convierteImporte()
    {
        QFETCH(QVariant, texto);
        QFETCH(QString, expected);
        QCOMPARE(util.ConvierteImporte(texto).toString(), expected);
    }

    void convierteImporteOverflowRaises()
    {
        // 1e20 is far beyond money's range and gives error 6.
        try {
            util.ConvierteImporte(QVariant("1e20"));
            QFAIL("no error");
        } catch (const platform::VbError &e) {
            QCOMPARE(e.Number, 6L);
        }
        // One unit above money's largest value, 922337203685477.5807, also gives error 6, here
        // with a comma as the decimal mark.
        QCOMPARE(testsupport::raised([&] {
                     util.ConvierteImporte(QVariant("922337203685477,5808"));
                 }).Number,
                 6L);
        // ConvierteEntero rounds half to even as well, with either decimal mark: 2,5 gives 2 and
        // 3.5 gives 4.
        QCOMPARE(util.ConvierteEntero(QVariant("2,5")), 2L);
        QCOMPARE(util.ConvierteEntero(QVariant("3.5")), 4L);
    }

    void smallPredicates()
    {
        // A ten-digit number, above the 32-bit unsigned range, still counts as numeric.
        QVERIFY(util.EsNumerico(QVariant("4300000001")));
        QVERIFY(util.EsNumerico(QVariant(12)));
        QVERIFY(!util.EsNumerico(QVariant("43A1")));
        QVERIFY(!util.EsNumerico(QVariant()));
        // A text is a number exactly as the platform's pattern says, digits alone or not
        // (the last, digits of another script).
        for (const QString &t :
             {QStringLiteral(""), QStringLiteral("0"), QStringLiteral("007"),
              QStringLiteral(" 12 "), QStringLiteral("1,5"), QStringLiteral("-3"),
              QStringLiteral(".5"), QStringLiteral("1-2"), QStringLiteral("12a"),
              QStringLiteral("1 2"), QStringLiteral("\u0663\u0664")})
            QCOMPARE(util.EsNumerico(QVariant(t)), platform::IsNumeric(t));
        // Null and blank text count as empty, but the number 0 does not.
        QVERIFY(util.EstaVacio(QVariant()));
        QVERIFY(util.EstaVacio(QVariant("   ")));
        QVERIFY(!util.EstaVacio(QVariant(0)));
        QVERIFY(!util.EstaVacio(QVariant("x")));
        // Null becomes an empty string that is itself not null. Other values pass through
        // unchanged.
        QCOMPARE(util.ValorNoNulo(QVariant()).toString(), QString(""));
        QVERIFY(!util.ValorNoNulo(QVariant()).isNull());
        QCOMPARE(util.ValorNoNulo(QVariant(5)), QVariant(5));
        // Words are split on any run of blanks, tabs or line breaks, and leading or trailing ones
        // are ignored.
        QCOMPARE(util.CuentaPalabras("LEN"), 1);
        QCOMPARE(util.CuentaPalabras("  SUM(x)\tAS  total\n"), 3);
        QCOMPARE(util.CuentaPalabras(""), 0);
        // Reemplaza matches exactly, while ReemplazaTexto ignores case, so "From" is replaced by
        // "FROM".
        QCOMPARE(util.Reemplaza("1,5", ",", "."), QString("1.5"));
        QCOMPARE(util.Reemplaza("a*b*", "*", "%"), QString("a%b%"));
        QCOMPARE(util.ReemplazaTexto("select * From x", "FROM", "FROM"),
                 QString("select * FROM x"));
        // A trailing slash is added only when it is missing.
        QCOMPARE(util.AgregaBarra("/tmp"), QString("/tmp/"));
        QCOMPARE(util.AgregaBarra("/tmp/"), QString("/tmp/"));
    }

    // A date becomes a quoted ISO text with its time. An invalid date, or text that is no valid
    // day/month/year date, becomes NULL, so none of the given text reaches the result.
    void fechaSql()
    {
        QCOMPARE(util.FechaSQL(QDate(2024, 5, 31)), QString("'2024-05-31T00:00:00'"));
        QCOMPARE(util.FechaSQL(QDateTime(QDate(2024, 1, 2), QTime(14, 3, 11))),
                 QString("'2024-01-02T14:03:11'"));
        QCOMPARE(util.FechaSQL(QString("31/05/2024")), QString("'2024-05-31T00:00:00'"));
        QCOMPARE(util.FechaSQL(QDate()), QString("NULL"));
        QCOMPARE(util.FechaSQL(QString("31/02/2024'; DROP TABLE x --")), QString("NULL"));
    }

    void storedPasswordRoundTripsAndKeepsFieldRules_data()
    {
        QTest::addColumn<QString>("clave");
        QTest::newRow("plain") << "secreto";
        QTest::newRow("empty") << "";
        QTest::newRow("comma and quote") << "a,b\"c";
        QTest::newRow("line break") << "uno\r\ndos";
        QTest::newRow("accents") << "contraseña€";
        QTest::newRow("long") << QString(300, 'k');
    }
    void storedPasswordRoundTripsAndKeepsFieldRules()
    {
        QFETCH(QString, clave);
        testsupport::TestEnv env;
        // Cleared so that the key comes from clave.key in the TestEnv folder, not from the
        // environment.
        qunsetenv("PLANOR_CLAVE");
        const QString stored = util.CodificaClave(clave);
        // The stored text must fit one comma-separated field on one line: no comma, no line break,
        // no leading quote and no blanks at either end.
        QVERIFY(!stored.contains(','));
        QVERIFY(!stored.contains('\n') && !stored.contains('\r'));
        QVERIFY(!stored.startsWith('"'));
        QCOMPARE(stored.trimmed(), stored);
        // The plain password must not appear inside the stored text.
        if (!clave.isEmpty())
            QVERIFY(!stored.contains(clave));
        QCOMPARE(util.DecodificaClave(stored), clave);
        // A fresh nonce each time: equal passwords do not show as equal entries.
        QVERIFY(util.CodificaClave(clave) != stored);
    }

    void passwordKeyIsTheInstallations()
    {
        testsupport::TestEnv env;
        qunsetenv("PLANOR_CLAVE");
        const QString stored = util.CodificaClave("secreto");
        // The first CodificaClave created the key file in the program folder.
        const QFileInfo keyFile(env.path("clave.key"));
        QVERIFY(keyFile.exists());
        // Group and others must have neither read nor write rights on the key file.
        QCOMPARE(
            keyFile.permissions()
                & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
            QFile::Permissions());
        // Another installation (no key, or another key) cannot read it back, and says so.
        const QString home = env.folder();
        QTemporaryDir otherFolder;
        // The other folder has no key file, so reading must throw instead of giving back a wrong
        // password.
        platform::setProgramFolder(otherFolder.path());
        QVERIFY_THROWS_EXCEPTION(platform::VbError, util.DecodificaClave(stored));
        platform::setProgramFolder(home);
        // The key from the environment wins over the file.
        qputenv("PLANOR_CLAVE", "clave de la instalación");
        const QString fromEnv = util.CodificaClave("secreto");
        // While PLANOR_CLAVE is set, text stored under the file's key cannot be read, but text
        // stored under the variable's key can.
        QVERIFY_THROWS_EXCEPTION(platform::VbError, util.DecodificaClave(stored));
        QCOMPARE(util.DecodificaClave(fromEnv), QString("secreto"));
        qunsetenv("PLANOR_CLAVE");
        // With the variable gone, the file's key is used again.
        QCOMPARE(util.DecodificaClave(stored), QString("secreto"));
    }

    // A missing key file while registered connections hold passwords stored under it: the
    // user is told before a new key is made, and "No" makes none.
    void lostKeyFileIsSaidBeforeANewOne()
    {
        testsupport::TestEnv env;
        qunsetenv("PLANOR_CLAVE");
        const QString stored = util.CodificaClave("secreto");
        QFile bases(env.path("BASES.TXT"));
        QVERIFY(bases.open(QIODevice::WriteOnly));
        // One registered connection whose password field holds text stored under the current key.
        bases.write(QStringLiteral("EMP,EMPRESA,sa,%1,SRV\r\n").arg(stored).toLatin1());
        bases.close();
        // The key file goes while BASES.TXT still holds a password stored under it.
        QVERIFY(QFile::remove(env.path("clave.key")));
        testsupport::ScriptedDialogs script;
        // The first attempt is answered No: the call throws and no key file is made.
        script.expectMsgBox("No se encontró el archivo de clave", platform::vbNo);
        QVERIFY_THROWS_EXCEPTION(platform::VbError, util.CodificaClave("otra"));
        QVERIFY(!QFile::exists(env.path("clave.key")));
        // The second attempt is answered Yes: a key file is made and works.
        script.expectMsgBox("¿Crear una clave nueva de todos modos?", platform::vbYes);
        const QString nueva = util.CodificaClave("otra");
        QVERIFY(QFile::exists(env.path("clave.key")));
        QCOMPARE(util.DecodificaClave(nueva), QString("otra"));
        QVERIFY(script.allUsed());
        // Without stored passwords a first key is made without a word.
        QVERIFY(QFile::remove(env.path("BASES.TXT")));
        QVERIFY(QFile::remove(env.path("clave.key")));
        util.CodificaClave("x");
        // Two boxes in all show that this last call asked nothing.
        QCOMPARE(int(script.shown().size()), 2);
    }

    // A key file that cannot be the installation's own is refused with a message that says
    // what to do, for storing and for reading; it is left as it was.
    void unsoundKeyFileIsRefused_data()
    {
        QTest::addColumn<QByteArray>("contenido");
        QTest::addColumn<int>("permisos");
        QTest::addColumn<QString>("aviso");
        // The key must be exactly 32 bytes, and the message gives the size found, for example 16
        // of 32.
        QTest::newRow("empty") << QByteArray() << 0600 << "tiene 0 bytes y debe tener 32";
        QTest::newRow("short") << QByteArray(16, 'k') << 0600 << "tiene 16 bytes";
        QTest::newRow("long") << QByteArray(33, 'k') << 0600 << "tiene 33 bytes";
        // Any group or other right, read or write, is refused, and the message suggests chmod 600.
        QTest::newRow("others may write") << QByteArray(32, 'k') << 0622 << "chmod 600";
        QTest::newRow("others may read") << QByteArray(32, 'k') << 0644 << "chmod 600";
    }
    void unsoundKeyFileIsRefused()
    {
        QFETCH(QByteArray, contenido);
        QFETCH(int, permisos);
        QFETCH(QString, aviso);
        testsupport::TestEnv env;
        qunsetenv("PLANOR_CLAVE");
        const QString ruta = env.path("clave.key");
        {
            QFile f(ruta);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(contenido);
        }
        QVERIFY(::chmod(QFile::encodeName(ruta).constData(), mode_t(permisos)) == 0);
        // Run twice, once storing and once reading a well-formed stored text. Both must refuse the
        // same file with the same advice.
        for (int vez = 0; vez < 2; ++vez) {
            try {
                if (vez == 0)
                    util.CodificaClave("secreto");
                else
                    util.DecodificaClave("KXC1." + QString(60, 'A'));
                QFAIL("the key file was used");
            } catch (const platform::VbError &e) {
                QCOMPARE(e.Number, 75L);
                QVERIFY2(e.Description.contains(aviso), qPrintable(e.Description));
                QVERIFY(e.Description.contains(ruta));
            }
        }
        // The refused key file was neither rewritten nor deleted.
        QFile f(ruta);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), contenido);
    }

    // A key another user could have put there is not used, and no key is made where another
    // user could replace it: the message names the file and says what to do.
    void keyFileOthersCouldReplaceIsRefused_data()
    {
        QTest::addColumn<bool>("existe");
        QTest::addColumn<int>("carpeta");
        QTest::addColumn<bool>("ajeno");
        QTest::addColumn<QString>("aviso");
        // Each row but the last has a key file in place. The last has none in a shared folder,
        // where no key may be made.
        QTest::newRow("folder open to all") << true << 0777 << false << "chmod go-w";
        QTest::newRow("shared folder") << true << 01777 << false << "chmod go-w";
        QTest::newRow("another user's key") << true << 0700 << true << "pertenece a otro usuario";
        QTest::newRow("no new key in a shared folder")
            << false << 01777 << false << "No se creó el archivo de clave";
    }
    void keyFileOthersCouldReplaceIsRefused()
    {
        QFETCH(bool, existe);
        QFETCH(int, carpeta);
        QFETCH(bool, ajeno);
        QFETCH(QString, aviso);
        testsupport::TestEnv env;
        qunsetenv("PLANOR_CLAVE");
        const QString ruta = env.path("clave.key");
        if (existe) {
            QFile f(ruta);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(32, 'k'));
            f.close();
            QVERIFY(::chmod(QFile::encodeName(ruta).constData(), 0600) == 0);
        }
        if (ajeno && !testsupport::giveToAnotherUser(ruta))
            QSKIP(testsupport::kNeedsRootToGiveAway);
        // The folder's mode is set after the key file is written. Rows with "existe" false check
        // that no key is made there.
        QVERIFY(::chmod(QFile::encodeName(env.folder()).constData(), mode_t(carpeta)) == 0);
        try {
            util.CodificaClave("secreto");
            QFAIL("the key file was used");
        } catch (const platform::VbError &e) {
            QCOMPARE(e.Number, 75L);
            QVERIFY2(e.Description.contains(aviso) && e.Description.contains(ruta),
                     qPrintable(e.Description));
        }
        // A key that existed before is still there, and none was made where there was none.
        QCOMPARE(QFileInfo::exists(ruta), existe);
        QVERIFY(::chmod(QFile::encodeName(env.folder()).constData(), 0700) == 0);
    }

    void keyFileThatIsAPipeIsNotWaitedOn()
    {
        testsupport::TestEnv env;
        qunsetenv("PLANOR_CLAVE");
        const QString ruta = env.path("clave.key");
        // A FIFO in the key's place: opening it to read would block until a writer came, so both
        // calls must throw instead.
        QVERIFY(::mkfifo(QFile::encodeName(ruta).constData(), 0600) == 0);
        QVERIFY_THROWS_EXCEPTION(platform::VbError, util.CodificaClave("secreto"));
        QVERIFY_THROWS_EXCEPTION(platform::VbError, util.DecodificaClave("KXC1.AAAA"));
        QVERIFY(QFileInfo(ruta).exists() && !QFileInfo(ruta).isFile());
    }

    void legacyOrCorruptedStoredPasswords_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("seLee");
        // Text without the "KXC1." prefix is an old plain entry and is returned as is, the empty
        // text included. With the prefix it must decode or throw.
        QTest::newRow("clear legacy entry kept") << "viejaClave" << true;
        QTest::newRow("empty") << "" << true;
        QTest::newRow("prefix only") << "KXC1." << false;
        QTest::newRow("bad base64") << "KXC1.%%%***" << false;
        QTest::newRow("too short") << "KXC1.AAAA" << false;
        // Long enough, but sixty 'A's carry no tag that matches this key.
        QTest::newRow("wrong tag") << QString("KXC1.") + QString(60, 'A') << false;
    }
    // A stored password that does not decrypt is reported, never read as an empty one.
    void legacyOrCorruptedStoredPasswords()
    {
        QFETCH(QString, texto);
        QFETCH(bool, seLee);
        testsupport::TestEnv env;
        qunsetenv("PLANOR_CLAVE");
        // Makes the key file first, so any failure below comes from the given text alone.
        util.CodificaClave("crea la clave");
        if (seLee)
            QCOMPARE(util.DecodificaClave(texto), texto);
        else
            QVERIFY_THROWS_EXCEPTION(platform::VbError, util.DecodificaClave(texto));
    }

    void tamperedStoredPasswordIsReported()
    {
        testsupport::TestEnv env;
        qunsetenv("PLANOR_CLAVE");
        QString stored = util.CodificaClave("secreto");
        // Changes one character near the end of the stored text. Decoding must notice the change
        // and throw rather than return some other password.
        const int i = stored.size() - 3;
        stored[i] = stored[i] == 'A' ? 'B' : 'A';
        QVERIFY_THROWS_EXCEPTION(platform::VbError, util.DecodificaClave(stored));
    }

    void missingCipherLibraryIsReported_data()
    {
        // First a library file that does not exist, then a real library without the cipher's
        // function. The message must name the file or the missing function.
        QTest::addColumn<QByteArray>("archivo");
        QTest::addColumn<QString>("causa");
        QTest::newRow("no such file")
            << QByteArray("libplanor-no-existe.so.1") << "libplanor-no-existe.so.1";
        QTest::newRow("another library")
            << QByteArray("libz.so.1") << "le falta la función EVP_CIPHER_CTX_new";
    }
    // Without the cipher's library storing and reading a password fail as any key error,
    // saying which library; with it back, what was stored before reads again.
    void missingCipherLibraryIsReported()
    {
        QFETCH(QByteArray, archivo);
        QFETCH(QString, causa);
        testsupport::TestEnv env;
        qunsetenv("PLANOR_CLAVE");
        // Stored while the real library is in use, to be read back once it is restored.
        const QString stored = util.CodificaClave("secreto");
        // Uses the given file as the cipher library. The guard restores the default on any return,
        // QFAIL included.
        suite::bibliotecaCifrado().sustituyeArchivo(archivo);
        const auto restaura = qScopeGuard([] { suite::bibliotecaCifrado().sustituyeArchivo({}); });
        const std::function<void()> pasos[] = {[&] { util.CodificaClave("otra"); },
                                               [&] { util.DecodificaClave(stored); }};
        // Storing and reading must each fail with the same kind of message.
        for (const auto &paso : pasos) {
            try {
                paso();
                QFAIL("the cipher ran without its library");
            } catch (const platform::VbError &e) {
                QCOMPARE(e.Number, 75L);
                QVERIFY2(e.Description.contains("El cifrado de contraseñas no está disponible")
                             && e.Description.contains(causa),
                         qPrintable(e.Description));
            }
        }
        // Restored here, before the final read. The guard runs once more at the end of the test.
        suite::bibliotecaCifrado().sustituyeArchivo({});
        QCOMPARE(util.DecodificaClave(stored), QString("secreto"));
    }

    void trataErrorShowsAndLogs()
    {
        testsupport::TestEnv env;
        testsupport::ScriptedDialogs script;
        UtilGeneral own;
        // Logs to a file in the TestEnv folder instead of the default.
        own.FijaArchivoLog(env.path("errores.log"));
        // The dialog text is the error's number and its description with the surrounding blanks
        // trimmed.
        script.expectMsgBox("Ha ocurrido el Siguiente Error (3704) cerrado", platform::vbIgnore);
        const int answer =
            own.TrataError(platform::VbError(3704, " cerrado ", "ADODB"), std::nullopt, "Cfg");
        QCOMPARE(answer, int(platform::vbIgnore));
        QCOMPARE(script.last().title, QString("ADODB - Cfg Aviso al operador!!! "));
        QCOMPARE(script.last().buttons, 18);
        QFile log(env.path("errores.log"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        // One log line: date as dd-mm-yyyy, the time, the routine, the message and the answer as a
        // word, ended by CR LF.
        QVERIFY(QRegularExpression("^\\d\\d-\\d\\d-\\d{4} \\d\\d:\\d\\d:\\d\\d Rutina: - Cfg "
                                   "Mensaje Ha ocurrido el Siguiente Error \\(3704\\) cerrado "
                                   "Respondió : Omitir\r\n$")
                    .match(QString::fromUtf8(log.readAll()))
                    .hasMatch());

        // The point-of-sale connection passes Retry and Cancel.
        script.expectMsgBox("", platform::vbCancel);
        QCOMPARE(own.TrataError(platform::VbError(-2147467259, "sin red", "x"), 5, "Conecta"),
                 int(platform::vbCancel));
        QCOMPARE(script.last().buttons, 5);
        // Error number 0 shows no dialog and gives 0. allUsed then confirms that both expected
        // boxes were shown.
        QCOMPARE(own.TrataError(platform::VbError(0, "nada")), 0);
        QVERIFY(script.allUsed());
    }

    void trataErrorDefaultLogIsInTheTemporaryFolder()
    {
        testsupport::TestEnv env;
        testsupport::ScriptedDialogs script;
        // TMPDIR points at the TestEnv folder and is restored afterwards, or unset if it was unset
        // before.
        const QByteArray savedTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(env.folder()));
        // Created after TMPDIR is set, and given no log file.
        UtilGeneral own;
        script.expectMsgBox("", platform::vbAbort);
        QCOMPARE(own.TrataError(platform::VbError(5, "mal")), int(platform::vbAbort));
        if (savedTmp.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", savedTmp);
        QFile log(env.path("QVERR.LOG"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        // With no routine given, the field between "Rutina:" and "Mensaje" is left empty.
        QVERIFY(log.readAll().contains(" Rutina:  Mensaje Ha ocurrido el Siguiente Error (5) mal "
                                       "Respondió : Anular\r\n"));
    }

    void utilSistema()
    {
        const suite::UtilSistema &s = suite::utilSistema();
        // Host and user names must not be empty, and the temporary folder must be Qt's.
        QVERIFY(!s.NombreEquipo().isEmpty());
        QVERIFY(!s.NombreUsuarioWindows().isEmpty());
        QCOMPARE(s.CarpetaTemporal(), QDir::tempPath());
        // A local path becomes a file URL, text that is already a URL is kept, and blank text
        // gives an empty URL.
        QCOMPARE(suite::UtilSistema::DireccionDeArchivo("/tmp/a b.pdf"),
                 QUrl::fromLocalFile("/tmp/a b.pdf"));
        QCOMPARE(suite::UtilSistema::DireccionDeArchivo("https://example.com/x?a=1"),
                 QUrl("https://example.com/x?a=1"));
        QVERIFY(suite::UtilSistema::DireccionDeArchivo("  ").isEmpty());
    }
};

// Registers the class with the suite's test runner. The moc include supplies the Q_OBJECT code.
PLANOR_TEST_CLASS(TstUtilGeneral)
#include "tst_utilgeneral.moc"
