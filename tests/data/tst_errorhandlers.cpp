/*
 * Checks the data layer's two error handlers. For a nonzero error, each shows a message box built
 * from a VbError, returns the answer given, and appends one timestamped line to a QVERR.LOG file.
 * That line holds the routine, the message and the word for the answer. ScriptedDialogs supplies
 * the answers in order and records each box shown, and TestEnv provides the folder the handlers
 * use by default. RutaLogDll and RutaLogModulo pick the log path; an empty path means no line is
 * written while the box is still shown. The later tests cover where the file may not go: folders
 * others can write in, symbolic links and missing folders.
 */
#include "ScriptedDialogs.h"
#include "TestEnv.h"
#include "TestRegistry.h"

#include "data/ErrorHandlers.h"
#include "platform/Dialogs.h"
#include "suite/UtilSistema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using platform::VbError;

namespace {

// Returns an empty string both for a missing file and for an empty one. Tests that must tell these
// apart also check QFile::exists.
QString readLog(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Sets environment variables for one test and puts them back afterwards.
class EnvGuard {
public:
    // Only the first set of a name saves its earlier value, so setting it twice still restores
    // what was there before the guard. A null QByteArray unsets the variable instead of setting it
    // empty.
    void set(const char *name, const QByteArray &value)
    {
        if (!m_saved.contains(name))
            m_saved.insert(name,
                           qEnvironmentVariableIsSet(name)
                               ? std::optional<QByteArray>(qgetenv(name))
                               : std::nullopt);
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    // Restores every variable when the test function ends, unsetting those that were unset at
    // first.
    ~EnvGuard()
    {
        for (auto it = m_saved.begin(); it != m_saved.end(); ++it) {
            if (it.value())
                qputenv(it.key().constData(), *it.value());
            else
                qunsetenv(it.key().constData());
        }
    }

private:
    // Earlier value per name; nullopt means the variable was not set.
    QMap<QByteArray, std::optional<QByteArray>> m_saved;
};

// Pattern for the log line's timestamp: two digits, two digits, four digits, then hours, minutes
// and seconds.
const QString kTime = QStringLiteral("\\d\\d-\\d\\d-\\d{4} \\d\\d:\\d\\d:\\d\\d");

} // namespace

class TstErrorHandlers : public QObject {
    Q_OBJECT
private slots:
    void dllHandlerDialogAndLogForEachAnswer_data()
    {
        // -1 calls the handler without a buttons value, and the box then shows 18, as checked
        // below.
        QTest::addColumn<int>("botones"); // -1: left out
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("word");
        // Each row pairs the answer number with the word the log writes for it. Answer 1 writes no
        // word.
        QTest::newRow("retry") << -1 << 4 << "Reintentar";
        QTest::newRow("ignore") << -1 << 5 << "Omitir";
        QTest::newRow("abort") << -1 << 3 << "Anular";
        QTest::newRow("cancel") << 5 << 2 << "Cancelar";
        QTest::newRow("yes") << 4 << 6 << "Sí";
        QTest::newRow("no") << 4 << 7 << "No";
        QTest::newRow("ok has no word") << 0 << 1 << "";
    }
    void dllHandlerDialogAndLogForEachAnswer()
    {
        QFETCH(int, botones);
        QFETCH(int, answer);
        QFETCH(QString, word);
        testsupport::TestEnv env;
        testsupport::ScriptedDialogs script;
        script.expectMsgBox("", answer);
        // The blanks around the description are trimmed in both the box prompt and the log line.
        const VbError err(3704, "  Operation is not allowed when the object is closed.  ",
                          "ADODB.Recordset");
        const auto given = botones < 0 ? std::nullopt : std::optional<int>(botones);
        const int got =
            data::TratamientoErroresDll(err, given, "CierraRecordset", QString(), env.folder());
        QCOMPARE(got, answer);
        QCOMPARE(script.last().title,
                 QString("ADODB.Recordset - CierraRecordset Aviso al operador!!! - 5 "));
        QCOMPARE(script.last().prompt,
                 QString("Ha ocurrido el Siguiente Error (3704) Operation is not allowed when "
                         "the object is closed."));
        QCOMPARE(script.last().buttons, botones < 0 ? 18 : botones);
        // The log must be exactly one line ending in CRLF, with the routine after "Rutina: -" and
        // the answer's word after "Respondió :".
        const QString expected = "^" + kTime
            + " Rutina: - CierraRecordset Mensaje Ha ocurrido el Siguiente Error \\(3704\\) "
              "Operation is not allowed when the object is closed\\. Respondió : "
            + word + "\r\n$";
        const QString log = readLog(env.path("QVERR.LOG"));
        QVERIFY2(QRegularExpression(expected).match(log).hasMatch(), qPrintable(log));
    }

    void dllHandlerLogFileAndAppending()
    {
        testsupport::TestEnv env;
        testsupport::ScriptedDialogs script;
        const QString own = env.path("propio.log");
        const QString x = env.path("x");
        QVERIFY(QDir().mkdir(x, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        // An explicit log path is returned as given. Otherwise the result is QVERR.LOG in the
        // folder, with or without a trailing slash. With neither, it is the default folder.
        QCOMPARE(data::RutaLogDll(own, x), own);
        QCOMPARE(data::RutaLogDll(QString(), x), x + "/QVERR.LOG");
        QCOMPARE(data::RutaLogDll(QString(), x + "/"), x + "/QVERR.LOG");
        QCOMPARE(data::RutaLogDll(QString()), env.path("QVERR.LOG"));
        // Answers 4 and 5 in turn. The second call appends to the file the first one made rather
        // than replacing it.
        script.expectMsgBox("", 4).expectMsgBox("", 5);
        data::TratamientoErroresDll(VbError(1, "uno"), std::nullopt, "A", own, env.folder());
        data::TratamientoErroresDll(VbError(2, "dos"), std::nullopt, "B", own, env.folder());
        const QStringList lines = readLog(own).split("\r\n");
        // Each line ends in CRLF, so splitting gives the two lines and an empty third.
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines[0].endsWith("Rutina: - A Mensaje Ha ocurrido el Siguiente Error (1) uno "
                                  "Respondió : Reintentar"));
        QVERIFY(lines[1].contains("(2) dos Respondió : Omitir"));
        // With its own log path the handler creates no default QVERR.LOG.
        QVERIFY(!QFile::exists(env.path("QVERR.LOG")));
        // The log is created readable and writable by its owner alone.
        QCOMPARE(
            QFileInfo(own).permissions()
                & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
            QFile::Permissions());
    }

    // The data-access object's log follows the module's rule: in a program folder others
    // may write in, its box is still shown and answered, and no line is written there.
    void dllLogOnlyInTheUsersOwnFolder()
    {
        testsupport::TestEnv env;
        // 0x7777 sets every Qt permission bit, so group and others may write in the folder.
        QVERIFY(QFile::setPermissions(env.folder(), QFile::Permissions(0x7777)));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("is not this user's alone"));
        // Each refusal emits the warning once, so each call needs its own ignoreMessage.
        QCOMPARE(data::RutaLogDll(QString()), QString());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("is not this user's alone"));
        QCOMPARE(data::RutaLogDll(QString(), env.folder()), QString());
        testsupport::ScriptedDialogs script;
        script.expectMsgBox("Ha ocurrido el Siguiente Error (3704)", 4);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("is not this user's alone"));
        QCOMPARE(data::TratamientoErroresDll(VbError(3704, "x"), std::nullopt, "R", QString(),
                                             env.folder()),
                 4);
        QVERIFY(!QFile::exists(env.path("QVERR.LOG")));
        // Back to owner-only permissions, after which the default path is returned again.
        QVERIFY(QFile::setPermissions(env.folder(),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                          | QFile::ReadUser | QFile::WriteUser | QFile::ExeUser));
        QCOMPARE(data::RutaLogDll(QString()), env.path("QVERR.LOG"));
    }

    void withoutRutinaAndMultilineDescription()
    {
        testsupport::TestEnv env;
        testsupport::ScriptedDialogs script;
        script.expectMsgBox("", 3);
        data::TratamientoErroresDll(VbError(-2147217900, "línea uno\r\nlínea dos ", "Microsoft"),
                                    std::nullopt, QString(), QString(), env.folder());
        // With no routine, the title has no " - routine" part and the log shows two blanks after
        // "Rutina:".
        QCOMPARE(script.last().title, QString("Microsoft Aviso al operador!!! - 5 "));
        const QString log = readLog(env.path("QVERR.LOG"));
        // The line break inside the description is kept as CRLF within the log line; only the
        // trailing blank is trimmed.
        QVERIFY2(log.contains(" Rutina:  Mensaje Ha ocurrido el Siguiente Error (-2147217900) "
                              "línea uno\r\nlínea dos Respondió : Anular\r\n"),
                 qPrintable(log));
    }

    void numberZeroShowsAndLogsNothing()
    {
        testsupport::TestEnv env;
        EnvGuard guard;
        // TEMP and TMP point at test values for this function alone, and the guard puts them back.
        guard.set("TEMP", "x");
        guard.set("TMP", QFile::encodeName(env.folder()));
        testsupport::ScriptedDialogs script; // any box fails the test
        // Error number 0 returns 0 without a box and without creating the log.
        QCOMPARE(data::TratamientoErroresDll(VbError(0, ""), std::nullopt, "R", QString(),
                                             env.folder()),
                 0);
        QVERIFY(!QFile::exists(env.path("QVERR.LOG")));
        // The module's handler has its log open already: the file is there, empty.
        QCOMPARE(data::TratamientoErrores(VbError(0, "")), 0);
        QVERIFY(QFile::exists(env.path("QVERR.LOG")));
        QCOMPARE(readLog(env.path("QVERR.LOG")), QString());
        QVERIFY(script.shown().empty());
    }

    void moduleHandlerDialogAndLog()
    {
        testsupport::TestEnv env;
        EnvGuard guard;
        guard.set("TEMP", "cualquiera");
        guard.set("TMP", QFile::encodeName(env.folder()));
        testsupport::ScriptedDialogs script;
        script.expectMsgBox("Ha ocurrido el Siguiente Error (91)", 5);
        QCOMPARE(data::TratamientoErrores(VbError(91, "Object variable not set", "KXCont"),
                                          std::nullopt, "ActualizaGEmpresas"),
                 5);
        // The module handler's title lacks the trailing " - 5 " that the data-access handler adds,
        // and its buttons also default to 18.
        QCOMPARE(script.last().title,
                 QString("KXCont - ActualizaGEmpresas Aviso al operador!!! "));
        QCOMPARE(script.last().buttons, 18);
        QVERIFY(QRegularExpression("^" + kTime
                                   + " Rutina: - ActualizaGEmpresas Mensaje Ha ocurrido el "
                                     "Siguiente Error \\(91\\) Object variable not set "
                                     "Respondió : Omitir\r\n$")
                    .match(readLog(env.path("QVERR.LOG")))
                    .hasMatch());
    }

    // The module's log is in the program folder, which is the user's alone, never in the
    // shared temporary folder where another user may have made the file first; in a
    // program folder others may write in, no log is written at all.
    void moduleLogInTheUsersOwnFolder()
    {
        testsupport::TestEnv env;
        QTemporaryDir shared;
        // An empty QVERR.LOG is made first in the shared folder, where another user could have
        // placed it.
        QFile planted(shared.path() + "/QVERR.LOG");
        QVERIFY(planted.open(QIODevice::WriteOnly));
        planted.close();
        EnvGuard guard;
        // All three temporary-folder variables point at that shared folder, yet the module's path
        // stays in the program folder.
        guard.set("TEMP", QFile::encodeName(shared.path()));
        guard.set("TMP", QFile::encodeName(shared.path()));
        guard.set("TMPDIR", QFile::encodeName(shared.path()));
        QCOMPARE(data::RutaLogModulo(), env.path("QVERR.LOG"));
        testsupport::ScriptedDialogs script;
        script.expectMsgBox("", 5);
        QCOMPARE(data::TratamientoErrores(VbError(3704, "x"), std::nullopt, "R"), 5);
        // The file in the shared folder stays empty: the line went only to the program folder.
        QCOMPARE(readLog(shared.path() + "/QVERR.LOG"), QString());
        QVERIFY(readLog(env.path("QVERR.LOG")).contains("(3704) x"));
        QCOMPARE(
            QFileInfo(env.path("QVERR.LOG")).permissions()
                & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
            QFile::Permissions());

        // With the folder writable by everyone, the module path comes back empty, and the
        // permissions are then put back to owner-only.
        QVERIFY(QFile::setPermissions(env.folder(), QFile::Permissions(0x7777)));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("is not this user's alone"));
        QCOMPARE(data::RutaLogModulo(), QString());
        QVERIFY(QFile::setPermissions(env.folder(),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                          | QFile::ReadUser | QFile::WriteUser | QFile::ExeUser));
    }

    void symlinkedLogIsNotFollowed()
    {
        testsupport::TestEnv env;
        const QString target = env.path("ajeno.txt");
        QFile t(target);
        QVERIFY(t.open(QIODevice::WriteOnly));
        t.write("intacto");
        t.close();
        // QVERR.LOG becomes a symbolic link to another file whose content must survive.
        QVERIFY(QFile::link(target, env.path("QVERR.LOG")));
        testsupport::ScriptedDialogs script;
        script.expectMsgBox("", 4);
        // The box is still shown and its answer returned; only the line is lost.
        QCOMPARE(data::TratamientoErroresDll(VbError(3704, "x"), std::nullopt, "R", QString(),
                                             env.folder()),
                 4);
        QCOMPARE(readLog(target), QString("intacto"));

        // The same link, now met by the module's handler.
        EnvGuard guard;
        guard.set("TEMP", "x");
        guard.set("TMP", QFile::encodeName(env.folder()));
        script.expectMsgBox("", 5);
        QCOMPARE(data::TratamientoErrores(VbError(3704, "x"), std::nullopt, "R"), 5);
        QCOMPARE(readLog(target), QString("intacto"));
    }

    // A log's folder reached through a link to a link in a folder anyone may write in is
    // not written in, whether it is the program folder or a log a rules class names: that
    // link could lead anywhere. The box is still shown and answered.
    void logThroughALinkTwoStepsDeepIsNotWritten()
    {
        testsupport::TestEnv env;
        QTemporaryDir otros;
        // The chain is logs in the program folder, linking to shared/p, which links to victim.
        // Anyone may write in shared, so they could repoint that second step.
        const QString shared = otros.filePath("shared");
        const QString victim = otros.filePath("victim");
        QVERIFY(QDir().mkpath(shared) && QDir().mkpath(victim));
        QVERIFY(QFile::link(victim, shared + "/p"));
        const QString enlace = env.path("logs");
        QVERIFY(QFile::link(shared + "/p", enlace));
        QVERIFY(QFile::setPermissions(shared, QFile::Permissions(0x7777)));
        testsupport::ScriptedDialogs script;
        script.expectMsgBox("", 4).expectMsgBox("", 5);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("is not this user's alone"));
        // First the link is used as the log folder, then below as the folder of an explicit log
        // path. Both answers still come back.
        QCOMPARE(
            data::TratamientoErroresDll(VbError(3704, "x"), std::nullopt, "R", QString(), enlace),
            4);
        QCOMPARE(data::TratamientoErroresDll(VbError(3704, "x"), std::nullopt, "R",
                                             enlace + "/propio.log", env.folder()),
                 5);
        QVERIFY(script.allUsed());
        // Neither call left a file, hidden or not, in the folder the chain ends at.
        QCOMPARE(QDir(victim).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    void unwritableLogCostsOnlyTheLine()
    {
        testsupport::TestEnv env;
        testsupport::ScriptedDialogs script;
        script.expectMsgBox("", 3);
        // The given path's folder does not exist; the box's answer 3 is still returned.
        QCOMPARE(data::TratamientoErroresDll(VbError(1, "x"), std::nullopt, "R",
                                             env.path("no/such/folder/log.txt"), env.folder()),
                 3);
        QVERIFY(script.allUsed());
    }
};

PLANOR_TEST_CLASS(TstErrorHandlers)
#include "tst_errorhandlers.moc"
