#include "StandInTds.h"
#include "TestHelpers.h"
#include "OtroUsuario.h"
#include "TestEnv.h"
#include "TestRegistry.h"

#include "ado/Ado.h"
#include "ado/AdoInternal.h"
#include "ado/ConnectionString.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QProcess>
#include <QScopeGuard>
#include <QSslCertificate>
#include <QSslKey>
#include <QTest>

#include <csignal>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sql.h>
#include <sqlext.h>

using namespace ado;

using testsupport::raised;
using testsupport::StandInTds;

namespace {

// Opens the connection on a stand-in server of the loopback, to the database EMPRESA.
void openOn(Connection &cn, const StandInTds &server,
            const QString &login = "UId=sa;Pwd=secreta;Connect Timeout=3;Encrypt=no;")
{
    cn.Open(QString("PROVIDER=SQLOLEDB;Server=127.0.0.1,%1;Database=EMPRESA;").arg(server.port())
            + login);
}

} // namespace

class TstAdoOdbc : public QObject {
    Q_OBJECT

private slots:
    // "@S" stands for the name of the connection's FreeTDS section, checked apart below.
    void connectionStringConversion_data()
    {
        QTest::addColumn<QString>("oledb");
        QTest::addColumn<QString>("odbc");
        QTest::addColumn<QString>("section");
        const QString tail = "ClientCharset=UTF-8;TDS_Version=7.4;"
                             "DMStmtAttr={*SQL_ATTR_CURSOR_TYPE=SQL_CURSOR_FORWARD_ONLY;"
                             "*SQL_ATTR_CURSOR_SCROLLABLE=SQL_NONSCROLLABLE;"
                             "*SQL_ATTR_CONCURRENCY=SQL_CONCUR_READ_ONLY};";
        const QString encrypted = "\ttds version = 7.4\n\tencryption = require\n"
                                  "\tca file = system\n\tcheck certificate hostname = yes\n";
        QTest::newRow("as the system builds it")
            << "PROVIDER=SQLOLEDB;Server=SRV\\BOREAVEX;Database =EMPRESA;UId=sa;Pwd=clave;"
               "Connect Timeout=5;"
            << "DRIVER={FreeTDS};Servername=@S;DATABASE={EMPRESA};UID={sa};PWD={clave};" + tail
            << "\thost = SRV\n\tinstance = BOREAVEX\n" + encrypted;
        QTest::newRow("synonyms, blanks and case")
            << "provider = sqloledb ; Data Source = srv ; Initial Catalog = emp ; "
               "User Id = u ; Password = p ;"
            << "DRIVER={FreeTDS};Servername=@S;DATABASE={emp};UID={u};PWD={p};" + tail
            << "\thost = srv\n\tport = 1433\n" + encrypted;
        QTest::newRow("semicolon in the password")
            << "PROVIDER=SQLOLEDB;Server=s;Database =d;UId=u;Pwd=ab;cd;Connect Timeout=5;"
            << "DRIVER={FreeTDS};Servername=@S;DATABASE={d};UID={u};PWD={ab;cd};" + tail
            << "\thost = s\n\tport = 1433\n" + encrypted;
        QTest::newRow("quoted password")
            << "Provider=SQLOLEDB;Server=s;UId=u;Pwd=\"a;b=\"\"c\"\"\";"
            << "DRIVER={FreeTDS};Servername=@S;UID={u};PWD={a;b=\"c\"};" + tail
            << "\thost = s\n\tport = 1433\n" + encrypted;
        QTest::newRow("older server allowed")
            << "Provider=SQLOLEDB;Server=s;UId=u;Pwd=x;Encrypt=no;"
            << "DRIVER={FreeTDS};SERVER={s};Port=1433;UID={u};PWD={x};" + tail
                + "Encryption=request;"
            << QString();
        QTest::newRow("older server allowed, with an instance")
            << "Provider=SQLOLEDB;Server=SRV\\INST;UId=u;Pwd=x;Encrypt=no;"
            << "DRIVER={FreeTDS};SERVER={SRV\\INST};UID={u};PWD={x};" + tail
                + "Encryption=request;"
            << QString();
        QTest::newRow("port after a comma")
            << "Provider=SQLOLEDB;Server=10.0.0.5, 1500;UId=u;Pwd=x;"
            << "DRIVER={FreeTDS};Servername=@S;UID={u};PWD={x};" + tail
            << "\thost = 10.0.0.5\n\tport = 1500\n" + encrypted;
        QTest::newRow("attributes of the text are not passed on")
            << "Provider=SQLOLEDB;Server=s;UId=u;Pwd=x;Driver={Otro};Trusted_Connection=yes;"
            << "DRIVER={FreeTDS};Servername=@S;UID={u};PWD={x};" + tail
            << "\thost = s\n\tport = 1433\n" + encrypted;
    }

    void connectionStringConversion()
    {
        QFETCH(QString, oledb);
        QFETCH(QString, odbc);
        QFETCH(QString, section);
        const ConnectionParts p = parseConnectionString(oledb);
        QCOMPARE(providerKind(p), ProviderKind::SqlServer);
        QVERIFY(freeTdsRefusal(p).isEmpty());
        const FreeTdsSection s = freeTdsSection(p);
        QCOMPARE(sqlServerOdbcString(p), QString(odbc).replace("@S", s.name));
        if (!section.isEmpty())
            QCOMPARE(s.text, '[' + s.name + "]\n" + section);
    }

    // The server's address is written into FreeTDS's configuration as lines of its own:
    // anything but a host name, an address, a port and an instance name is refused, and
    // the section's name depends on the address alone.
    void freeTdsSectionOfTheAddress_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<bool>("refused");
        QTest::newRow("host") << "srv-01.empresa.local" << false;
        QTest::newRow("address and port") << "10.0.0.5,1500" << false;
        QTest::newRow("instance") << "SRV\\BOREAVEX" << false;
        QTest::newRow("a line of its own") << "srv\n\tca file = /tmp/x" << true;
        QTest::newRow("a section of its own") << "srv]\n[global" << true;
        QTest::newRow("a comment") << "srv;x" << true;
        QTest::newRow("blank inside") << "my server" << true;
        QTest::newRow("empty") << "" << true;
    }

    void freeTdsSectionOfTheAddress()
    {
        QFETCH(QString, server);
        QFETCH(bool, refused);
        ConnectionParts p;
        p.server = server;
        QCOMPARE(!freeTdsRefusal(p).isEmpty(), refused);
        ConnectionParts other = p;
        other.user = "otro";
        other.password = "otra";
        other.database = "OTRA";
        QCOMPARE(freeTdsSection(other).name, freeTdsSection(p).name);
    }

    void providerChoice()
    {
        QCOMPARE(providerKind(parseConnectionString("PROVIDER=SQLOLEDB;Server= embebido ;")),
                 ProviderKind::Embedded);
        QCOMPARE(providerKind(parseConnectionString("Server=EMBEBIDO;Database=X")),
                 ProviderKind::Embedded);
        QCOMPARE(providerKind(parseConnectionString("Provider=OraOLEDB.Oracle.1;Data Source=X")),
                 ProviderKind::Oracle);
        QCOMPARE(providerKind(parseConnectionString("PROVIDER=Microsoft.Jet.OLEDB.3.51;")),
                 ProviderKind::Jet);
        const ConnectionParts p = parseConnectionString("PROVIDER=SQLOLEDB;Server=s;"
                                                        "Connect Timeout=7;");
        QCOMPARE(p.connectTimeout, 7L);
    }

    // A value FreeTDS would read as further attributes (it does not undo "}}" and ends a
    // braced value at the first "};") is refused by name before anything is sent.
    void freeTdsRefusesBracesAndNul_data()
    {
        QTest::addColumn<QString>("oledb");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("brace in the password")
            << "Provider=SQLOLEDB;Server=s;UId=u;Pwd=\"x};DATABASE=master;UID=sa;PWD=y\";"
            << "La contraseña contiene";
        QTest::newRow("brace in the database")
            << "Provider=SQLOLEDB;Server=s;Database=d};DumpFile=dump.log;X={;UId=u;Pwd=p;"
            << "La base de datos contiene";
        QTest::newRow("brace in the user") << "Provider=SQLOLEDB;Server=s;UId={u;Pwd=p;"
                                           << "El usuario contiene";
        QTest::newRow("brace in the server") << "Provider=SQLOLEDB;Server=s}x;UId=u;Pwd=p;"
                                             << "El servidor contiene";
        QTest::newRow("plain") << "Provider=SQLOLEDB;Server=s;UId=u;Pwd=a;b=c;"
                               << "";
    }

    void freeTdsRefusesBracesAndNul()
    {
        QFETCH(QString, oledb);
        QFETCH(QString, refusal);
        const QString said = freeTdsRefusal(parseConnectionString(oledb));
        QVERIFY2(refusal.isEmpty() ? said.isEmpty() : said.startsWith(refusal), qPrintable(said));
        ConnectionParts nul = parseConnectionString(oledb);
        nul.password += QChar(0);
        QVERIFY(freeTdsRefusal(nul).startsWith(refusal.isEmpty() ? "La contraseña" : refusal));
    }

    // Through the real driver against a stand-in on the loopback: by default FreeTDS asks
    // for encryption as required, so a server that offers none never gets the login; an
    // injected password is refused before any connection.
    void loginReachesOnlyAnEncryptingServer_data()
    {
        QTest::addColumn<QString>("extra");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("encryption"); // the PRELOGIN's option, -1: no connection
        QTest::addColumn<bool>("login");     // a LOGIN7 packet reached the stand-in
        QTest::newRow("required by default") << ""
                                             << "secreta" << 1 << false;
        QTest::newRow("older server allowed") << "Encrypt=no;"
                                              << "secreta" << 0 << true;
        QTest::newRow("injected password") << ""
                                           << "x};DATABASE=master;UID=sa;" << -1 << false;
    }

    void loginReachesOnlyAnEncryptingServer()
    {
        QFETCH(QString, extra);
        QFETCH(QString, password);
        QFETCH(int, encryption);
        QFETCH(bool, login);
        StandInTds server(encryption < 0 ? 1500 : 8000);
        if (!extra.isEmpty()) // the allowance is said each time it is used
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression("allows an older server "
                                                    "without encryption"));
        Connection cn;
        const platform::VbError e = raised([&] {
            openOn(cn, server,
                   QString("UId=sa;Pwd=\"%1\";Connect Timeout=3;%2").arg(password, extra));
        });
        QCOMPARE(e.Number, adErrProviderFailed);
        const StandInTds::Record r = server.finish();
        QCOMPARE(r.connections, encryption >= 0 ? 1 : 0);
        if (encryption < 0) {
            QVERIFY2(e.Description.contains("La contraseña contiene"), qPrintable(e.Description));
            return;
        }
        QCOMPARE(r.preloginEncryption, encryption);
        QCOMPARE(r.loginSeen, login);
    }

    // A network that drops the version-7 PRELOGIN gets no second attempt in an older
    // protocol: no login leaves but in TDS 7.4, whether or not the server must encrypt.
    void noLoginInAnOlderProtocol_data()
    {
        QTest::addColumn<QString>("extra");
        QTest::newRow("encryption required") << "";
        QTest::newRow("older server allowed") << "Encrypt=no;";
    }

    void noLoginInAnOlderProtocol()
    {
        QFETCH(QString, extra);
        StandInTds server(StandInTds::Mode::DropPrelogin, 5000);
        if (!extra.isEmpty())
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression("allows an older server "
                                                    "without encryption"));
        Connection cn;
        raised([&] { openOn(cn, server, "UId=victima;Pwd=secreta;Connect Timeout=3;" + extra); });
        const StandInTds::Record r = server.finish();
        QCOMPARE(r.connections, 1);
        QVERIFY(!r.tds5LoginSeen);
        QVERIFY(!r.loginSeen);
    }

    // A server that offers encryption but whose TLS cannot be set up (a self-signed
    // certificate this machine does not trust, or a handshake dropped) is refused before the
    // login, and the description says why and what to do, in Spanish.
    void failedEncryptionIsExplained_data()
    {
        QTest::addColumn<bool>("certificate");
        QTest::newRow("untrusted certificate") << true;
        QTest::newRow("handshake dropped") << false;
    }

    void failedEncryptionIsExplained()
    {
        QFETCH(bool, certificate);
        QSslConfiguration tls;
        QTemporaryDir dir;
        if (certificate) {
            if (!QSslSocket::supportsSsl())
                QSKIP("Qt has no TLS backend here");
            // A certificate of its own for the stand-in, made now and trusted by no one.
            QProcess openssl;
            openssl.start("openssl",
                          {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj",
                           "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout",
                           dir.filePath("key.pem"), "-out", dir.filePath("cert.pem")});
            if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0)
                QSKIP("openssl cannot make a certificate here");
            QFile cert(dir.filePath("cert.pem"));
            QFile key(dir.filePath("key.pem"));
            QVERIFY(cert.open(QIODevice::ReadOnly) && key.open(QIODevice::ReadOnly));
            tls = QSslConfiguration::defaultConfiguration();
            tls.setLocalCertificate(QSslCertificate(&cert));
            tls.setPrivateKey(QSslKey(&key, QSsl::Rsa));
            tls.setPeerVerifyMode(QSslSocket::VerifyNone);
        }
        StandInTds server(StandInTds::Mode::OfferTls, 8000, tls);
        Connection cn;
        const platform::VbError e =
            raised([&] { openOn(cn, server, "UId=sa;Pwd=secreta;Connect Timeout=3;"); });
        const StandInTds::Record r = server.finish();
        QCOMPARE(r.preloginEncryption, 1);
        QCOMPARE(r.certificateSent, certificate);
        QVERIFY(!r.loginSeen);
        QCOMPARE(e.Number, adErrProviderFailed);
        QVERIFY(cn.errors().Count() >= 1);
        const QString said = cn.errors().Item(0).Description;
        QVERIFY2(said.startsWith("No se pudo establecer la conexión cifrada con el servidor "
                                 "127.0.0.1"),
                 qPrintable(said));
        QVERIFY2(said.contains("autoridad certificante") && said.contains("[SinCifrado]"),
                 qPrintable(said));
    }

    // A refused encrypted link is told from what the driver reports, its number or its words
    // (Qt's driver gives one or the other by its version); an unreachable server or a login
    // the server refused is left as the driver said it.
    void refusedEncryptionIsRecognised_data()
    {
        QTest::addColumn<long>("native");
        QTest::addColumn<QString>("said");
        QTest::addColumn<bool>("explained");
        QTest::newRow("number only")
            << 20002L << "[FreeTDS][SQL Server]Adaptive Server connection failed" << true;
        QTest::newRow("words with the states")
            << 0L
            << "[FreeTDS][SQL Server]Unable to connect to data source [FreeTDS][SQL Server]"
               "Unexpected EOF from the server [FreeTDS][SQL Server]Adaptive Server connection "
               "failed, S1000;01000;01000"
            << true;
        QTest::newRow("login refused")
            << 0L
            << "[FreeTDS][SQL Server]Login failed for user 'sa'. [FreeTDS][SQL Server]Adaptive "
               "Server connection failed"
            << false;
        QTest::newRow("login refused, the number given")
            << 20002L << "[FreeTDS][SQL Server]Login failed for user 'sa'." << false;
        QTest::newRow("database refused at the login")
            << 0L
            << "Cannot open database \"X\" requested by the login. The login failed. "
               "Adaptive Server connection failed"
            << false;
        QTest::newRow("unreachable")
            << 20009L
            << "[FreeTDS][SQL Server]Unable to connect: Adaptive Server is unavailable or does "
               "not exist"
            << false;
    }

    void refusedEncryptionIsRecognised()
    {
        QFETCH(long, native);
        QFETCH(QString, said);
        QFETCH(bool, explained);
        const QString told = encryptedOpenFailure(" srv ", native, said);
        QVERIFY(told.endsWith(said));
        QCOMPARE(told.startsWith("No se pudo establecer la conexión cifrada con el servidor srv:"),
                 explained);
    }

    // Every statement of the connection goes without a server cursor, Qt's own as it
    // connects included, and the session's settings are sent as plain statements.
    void noServerCursorOnTheConnection()
    {
        StandInTds server(StandInTds::Mode::Serve, 8000);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("allows an older server"));
        {
            Connection cn;
            openOn(cn, server);
            QCOMPARE(cn.State(), int(adStateOpen));
            cn.Execute("UPDATE CUENTAS SET SALDO = 0");
            cn.Close();
        }
        const StandInTds::Record r = server.finish();
        QVERIFY2(r.batches.count("SET QUOTED_IDENTIFIER ON") >= 1,
                 qPrintable(r.batches.join(" / ")));
        QVERIFY(r.batches.contains("UPDATE CUENTAS SET SALDO = 0"));
        for (const QString &call : r.calls)
            QVERIFY2(!call.startsWith("sp_cursor", Qt::CaseInsensitive)
                         && !QRegularExpression("^#[1-9]$").match(call).hasMatch(),
                     qPrintable(r.calls.join(" / ")));
    }

    // A server that goes away in the middle of a statement (a plain text or one with bound
    // values) is a lost link whatever words the driver finds for it, and the connection no
    // longer reads as open: the caller reopens it instead of taking the failure for a refusal.
    void linkDroppedMidStatementIsALostLink_data()
    {
        QTest::addColumn<bool>("bound");
        QTest::newRow("text") << false;
        QTest::newRow("bound values") << true;
    }

    void linkDroppedMidStatementIsALostLink()
    {
        QFETCH(bool, bound);
        StandInTds server(StandInTds::Mode::DropAt, 8000, {}, "PLANOR");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("allows an older server"));
        Connection cn;
        openOn(cn, server);
        const platform::VbError e = raised([&] {
            if (bound)
                cn.Execute("UPDATE PLANOR SET DESCRIPCION = ? WHERE CODIGO = ?",
                           QVariantList{QString("Caja"), QString("9106")});
            else
                cn.Execute("UPDATE PLANOR SET DESCRIPCION = 'Caja' WHERE CODIGO = '9106'");
        });
        QVERIFY2(e.kind() == platform::VbError::Kind::LinkLost, qPrintable(e.Description));
        QCOMPARE(e.Number, adErrProviderFailed);
        QCOMPARE(cn.State(), int(adStateClosed));
        QCOMPARE(cn.transactionCount(), 0);
        server.finish();
    }

    // A statement the server refuses on a live link is a refusal, whatever its state: FreeTDS
    // gives error 911 (a USE of a database that is not there) the state 08004. The connection
    // stays open and the next statement runs on it.
    void refusedStatementKeepsTheConnection_data()
    {
        QTest::addColumn<bool>("asDefaultDatabase");
        QTest::newRow("USE as a text") << false;
        QTest::newRow("default database") << true;
    }

    void refusedStatementKeepsTheConnection()
    {
        QFETCH(bool, asDefaultDatabase);
        StandInTds server(StandInTds::Mode::RefuseAt, 8000, {}, "PROBE_NO_SUCH_DATABASE");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("allows an older server"));
        Connection cn;
        openOn(cn, server);
        const platform::VbError e = raised([&] {
            if (asDefaultDatabase)
                cn.setDefaultDatabase("PROBE_NO_SUCH_DATABASE");
            else
                cn.Execute("USE PROBE_NO_SUCH_DATABASE");
        });
        QVERIFY2(e.kind() == platform::VbError::Kind::Other, qPrintable(e.Description));
        QVERIFY2(!e.Provider.empty() && e.Provider.front().NativeError == 911,
                 qPrintable(e.Description));
        QCOMPARE(cn.State(), int(adStateOpen));
        QCOMPARE(
            cn.Execute("SELECT * FROM PLANOR WHERE CODIGO = '9106'").value("CODIGO").toString(),
            QString("9106"));
        cn.Close();
        server.finish();
    }

    // A server that takes the statement and never answers: the call comes back within the
    // command time-out, once (the driver's wait for its unanswered cancel included), and
    // fails as a lost link (the driver gives the link up when even its cancel is not
    // answered).
    void unansweredStatementTimesOutAsALostLink()
    {
        StandInTds server(StandInTds::Mode::SilentAt, 60000, {}, "PLANOR");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("allows an older server"));
        Connection cn;
        openOn(cn, server);
        cn.setCommandTimeout(4);
        QElapsedTimer t;
        t.start();
        const platform::VbError e =
            raised([&] { cn.Execute("SELECT * FROM PLANOR WHERE CODIGO = '9106'"); });
        QVERIFY2(t.elapsed() < 4800, qPrintable(QString::number(t.elapsed())));
        QVERIFY2(e.kind() == platform::VbError::Kind::LinkLost, qPrintable(e.Description));
        QCOMPARE(cn.State(), int(adStateClosed));
        server.finish();
    }

    // A catalogue list the link drops (at once or after a row), never answers or answers past
    // the time-out is a lost link, never an empty or partial list: the table's columns would read
    // as missing, its key as lacking for a row's update.
    void catalogueOnALostLinkIsALostLink_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("list");
        const std::pair<const char *, StandInTds::Mode> modes[] = {
            {"link dropped", StandInTds::Mode::DropAt},
            {"no answer", StandInTds::Mode::SilentAt},
            {"link dropped after a row", StandInTds::Mode::BreakAt},
            {"time-out", StandInTds::Mode::CancelAt}};
        for (const QString list : {"sp_columns", "sp_pkeys"})
            for (const auto &[name, mode] : modes)
                QTest::addRow("%s, %s", qPrintable(list), name) << int(mode) << list;
    }

    void catalogueOnALostLinkIsALostLink()
    {
        QFETCH(int, mode);
        QFETCH(QString, list);
        StandInTds server(StandInTds::Mode(mode), 60000, {}, list);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("allows an older server"));
        Connection cn;
        openOn(cn, server);
        cn.setCommandTimeout(1);
        Recordset rs;
        if (list == "sp_pkeys") {
            rs.Open("SELECT CODIGO, DESCRIPCION FROM PLANOR", cn, adOpenDynamic, adLockOptimistic);
            QCOMPARE(rs.value("CODIGO").toString(), QString("9106"));
        }
        const platform::VbError e = raised([&] {
            if (list == "sp_columns") {
                cn.OpenSchema(adSchemaColumns, {"", "", "PLANOR"});
            } else {
                rs.Fields("DESCRIPCION").setValue("Caja y bancos");
                rs.Update();
            }
        });
        QVERIFY2(e.kind() == platform::VbError::Kind::LinkLost, qPrintable(e.Description));
        QCOMPARE(e.Number, adErrProviderFailed);
        QCOMPARE(cn.State(), int(adStateClosed));
        server.finish();
    }

    // FreeTDS's configuration is a file of the user's own in the user's runtime folder: a
    // program ended by a signal leaves nothing behind in the temporary folder.
    void freeTdsConfigurationInTheRuntimeFolder()
    {
        QTemporaryDir runtime;
        QTemporaryDir temporary;
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
            qputenv("TMPDIR", QFile::encodeName(temporary.path()));
            try {
                Connection cn;
                cn.Open("PROVIDER=SQLOLEDB;Server=127.0.0.1,1;UId=u;Pwd=p;Connect Timeout=1;");
            } catch (const platform::VbError &) {
                // nothing listens there: only the configuration matters
            }
            ::raise(SIGTERM);
            ::_exit(3);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
        QCOMPARE(QDir(temporary.path())
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
        const QString folder = runtime.path() + "/planor";
        const QString file = folder + "/freetds.conf";
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(folder).constData(), &st), 0);
        QCOMPARE(st.st_mode & 07777, 0700u);
        QCOMPARE(::stat(QFile::encodeName(file).constData(), &st), 0);
        QCOMPARE(st.st_mode & 07777, 0600u);
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        ConnectionParts p;
        p.server = "127.0.0.1,1";
        QVERIFY2(text.contains(freeTdsSection(p).text), qPrintable(text));
    }

    // The file is the user's, shared by the user's programs: a section another one wrote is
    // kept when this one adds its own, and anything that is no section of the program's goes.
    void freeTdsConfigurationKeepsOtherSections()
    {
        QTemporaryDir runtime;
        const QByteArray before = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        const auto restore = qScopeGuard([&] {
            if (before.isNull())
                qunsetenv("XDG_RUNTIME_DIR");
            else
                qputenv("XDG_RUNTIME_DIR", before);
        });
        ConnectionParts other;
        other.server = "otro-servidor";
        ConnectionParts mine;
        mine.server = "este-servidor,1500";
        QVERIFY(QDir().mkpath(runtime.path() + "/planor"));
        QFile f(runtime.path() + "/planor/freetds.conf");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write((freeTdsSection(other).text + "[global]\n\tdump file = /tmp/x\n").toUtf8());
        f.close();
        QCOMPARE(useFreeTdsSection(freeTdsSection(mine)), QString());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        QVERIFY(text.contains(freeTdsSection(other).text));
        QVERIFY(text.contains(freeTdsSection(mine).text));
        QVERIFY(!text.contains("global") && !text.contains("dump file"));
        QCOMPARE(qgetenv("FREETDSCONF"), QFile::encodeName(f.fileName()));
    }

    // Without XDG_RUNTIME_DIR the runtime folder is <temp>/runtime-<user>; one another user
    // made there first is not used, and the error says whose it is and what to do, as a
    // fault of this machine (no provider entry, so the box gives no login tips).
    void runtimeFolderOfAnotherUserIsToldAsSuch()
    {
        QTemporaryDir temporary;
        const struct passwd *me = ::getpwuid(::geteuid());
        QVERIFY(me);
        const QString planted =
            temporary.path() + "/runtime-" + QString::fromLocal8Bit(me->pw_name);
        QVERIFY(QDir().mkpath(planted));
        if (!testsupport::giveToAnotherUser(planted))
            QSKIP(testsupport::kNeedsRootToGiveAway);
        const QByteArray xdg = qgetenv("XDG_RUNTIME_DIR");
        const QByteArray tmp = qgetenv("TMPDIR");
        qunsetenv("XDG_RUNTIME_DIR");
        qputenv("TMPDIR", QFile::encodeName(temporary.path()));
        const auto restore = qScopeGuard([&] {
            for (const auto &[name, value] : {std::pair{"XDG_RUNTIME_DIR", xdg}, {"TMPDIR", tmp}})
                if (value.isNull())
                    qunsetenv(name);
                else
                    qputenv(name, value);
        });
        Connection cn;
        const platform::VbError e = raised([&] {
            cn.Open("PROVIDER=SQLOLEDB;Server=127.0.0.1,1;UId=u;Pwd=p;Connect Timeout=1;");
        });
        QCOMPARE(e.Number, adErrProviderFailed);
        QVERIFY(e.Provider.empty());
        QVERIFY2(e.Description.contains("La carpeta de ejecución " + planted
                                        + " la creó el usuario nobody"),
                 qPrintable(e.Description));
        QVERIFY2(e.Description.contains("Bórrela") && e.Description.contains("XDG_RUNTIME_DIR"),
                 qPrintable(e.Description));
        // Nothing of the program's was put in it.
        QVERIFY(!QFileInfo::exists(planted + "/planor"));
    }

    // The SQL Server path reaches FreeTDS, which finds no server here.
    void unreachableServerFailsAsConnectionError()
    {
        Connection cn;
        const platform::VbError e = raised([&] {
            cn.Open("PROVIDER=SQLOLEDB;Server=127.0.0.1;Database =EMPRESA;UId=sa;Pwd=x;y;"
                    "Connect Timeout=2;");
        });
        QCOMPARE(e.Number, adErrProviderFailed);
        QVERIFY(cn.errors().Count() >= 1);
        QCOMPARE(cn.State(), int(adStateClosed));
    }

    // A column's type comes from the name and size the driver declares, not from the code
    // one driver version gives: a varchar may come coded as a long text.
    void columnTypeFromDeclaredNameAndSize_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("precision");
        QTest::addColumn<int>("scale");
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("adoType");
        QTest::newRow("varchar") << "varchar" << SQL_VARCHAR << 30 << 0 << 0 << "varchar(30)"
                                 << int(adVarChar);
        QTest::newRow("varchar coded as long text")
            << "varchar" << SQL_LONGVARCHAR << 30 << 0 << 0 << "varchar(30)" << int(adVarChar);
        QTest::newRow("no name, long code, a varchar's size")
            << "" << SQL_LONGVARCHAR << 30 << 0 << 0 << "varchar(30)" << int(adVarChar);
        QTest::newRow("no name, long code, no size")
            << "" << SQL_LONGVARCHAR << 2147483647 << 0 << 0 << "text" << int(adLongVarChar);
        QTest::newRow("declared text stays text")
            << "text" << SQL_LONGVARCHAR << 30 << 0 << 0 << "text" << int(adLongVarChar);
        QTest::newRow("name with its size")
            << "VARCHAR(15)" << SQL_VARCHAR << 0 << 0 << 0 << "varchar(15)" << int(adVarChar);
        QTest::newRow("nvarchar without a size")
            << "nvarchar" << SQL_WVARCHAR << 0 << 0 << 0 << "nvarchar(max)" << int(adLongVarWChar);
        QTest::newRow("no name, wide long code, sized")
            << "" << SQL_WLONGVARCHAR << 100 << 0 << 0 << "nvarchar(100)" << int(adVarWChar);
        QTest::newRow("numeric") << "numeric" << SQL_NUMERIC << 18 << 18 << 2 << "numeric(18,2)"
                                 << int(adNumeric);
        QTest::newRow("money by its name")
            << "money" << SQL_DECIMAL << 19 << 19 << 4 << "money" << int(adCurrency);
        QTest::newRow("no name, integer")
            << "" << SQL_INTEGER << 10 << 10 << 0 << "int" << int(adInteger);
    }

    void columnTypeFromDeclaredNameAndSize()
    {
        QFETCH(QString, name);
        QFETCH(int, code);
        QFETCH(int, length);
        QFETCH(int, precision);
        QFETCH(int, scale);
        QFETCH(QString, type);
        QFETCH(int, adoType);
        detail::Column c;
        c.declType = detail::odbcTypeText(name, code, length, precision, scale);
        QCOMPARE(c.declType, type);
        detail::describeDeclared(c);
        QCOMPARE(int(c.type), adoType);
    }

    // The ODBC engine on Debian's SQLite ODBC driver.
    void odbcPathThroughSqliteDriver()
    {
        QTemporaryDir dir;
        const QString folder = dir.path() + "/año contable";
        QVERIFY(QDir().mkpath(folder));
        const QString file = folder + "/prueba.db";
        Connection cn;
        // A name the driver cannot take whole never reaches it.
        QCOMPARE(raised([&] {
                     cn.Open(QString("Provider=%1;Data Source=\"%2\";")
                                 .arg(sqliteOdbcProvider, dir.path() + "/x;Driver={y}.db"));
                 }).Number,
                 adErrProviderFailed);
        cn.Open(QString("Provider=%1;Data Source=\"%2\";").arg(sqliteOdbcProvider, file));
        QCOMPARE(cn.State(), int(adStateOpen));
        cn.Execute("CREATE TABLE CUENTAS (Codigo varchar(15) NOT NULL PRIMARY KEY, "
                   "Descripcion varchar(30) NULL CONSTRAINT sswidth_Descripcion "
                   "CHECK (length(Descripcion) <= 30), Saldo money NULL, Titulo bit NULL)");
        QVERIFY(QFile::exists(file));
        long affected = 0;
        cn.Execute("INSERT INTO CUENTAS VALUES ('1', 'Activo', 10.5, 1)", &affected);
        QCOMPARE(affected, 1L);

        Recordset rs = cn.Execute("SELECT * FROM CUENTAS");
        QCOMPARE(rs.RecordCount(), 1L);
        QCOMPARE(rs.Fields("descripcion").Type(), int(adVarChar));
        QCOMPARE(rs.Fields("Descripcion").DefinedSize(), 30L);
        QCOMPARE(rs.value("Saldo").toDouble(), 10.5);

        QCOMPARE(raised([&] { cn.Execute("INSERT INTO CUENTAS VALUES ('1', 'x', 0, 0)"); }).Number,
                 adErrIntegrity);
        QCOMPARE(cn.errors().Item(0).NativeError, nativeDuplicateKey);
        QCOMPARE(raised([&] {
                     cn.Execute("INSERT INTO CUENTAS VALUES ('2', '" + QString(31, 'x')
                                + "', 0, 0)");
                 }).Number,
                 adErrDataOverflow);
        QCOMPARE(cn.errors().Item(0).NativeError, nativeTruncation);
        QCOMPARE(raised([&] { cn.Execute("SELECT * FROM NOEXISTE"); }).Number, adErrTableMissing);

        // Transaction texts spanning calls, counted by the connection.
        cn.Execute("BEGIN TRANSACTION");
        QCOMPARE(cn.transactionCount(), 1);
        cn.Execute("INSERT INTO CUENTAS VALUES ('2', 'Pasivo', 0, 1)");
        QVERIFY(raised([&] {
                    cn.Execute("INSERT INTO CUENTAS VALUES ('1', 'x', 0, 0)");
                }).InTransaction);
        cn.Execute("ROLLBACK TRANSACTION");
        QCOMPARE(cn.transactionCount(), 0);
        QCOMPARE(cn.Execute("SELECT COUNT(*) AS n FROM CUENTAS").value("n").toInt(), 1);
        cn.Execute("BEGIN TRANSACTION");
        cn.Execute("INSERT INTO CUENTAS VALUES ('2', 'Pasivo', 0, 1)");
        cn.Execute("COMMIT TRANSACTION");
        QCOMPARE(cn.Execute("SELECT COUNT(*) AS n FROM CUENTAS").value("n").toInt(), 2);

        // An updatable recordset finds its row by the primary key.
        Recordset up;
        up.Open("SELECT * FROM CUENTAS WHERE Codigo = '2'", cn, adOpenDynamic, adLockOptimistic);
        up.Fields("Descripcion").setValue("Pasivo corriente");
        up.Update();
        up.AddNew();
        up.Fields("Codigo").setValue("3");
        up.Fields("Descripcion").setValue(QString());
        up.Update();
        Recordset check = cn.Execute("SELECT Descripcion FROM CUENTAS ORDER BY Codigo");
        check.MoveNext();
        QCOMPARE(check.value("Descripcion").toString(), QString("Pasivo corriente"));
        check.MoveNext();
        QVERIFY(!check.Fields("Descripcion").isNull());
        up.Delete();
        QCOMPARE(cn.Execute("SELECT COUNT(*) AS n FROM CUENTAS").value("n").toInt(), 2);
        // A delete finds its row as read: changed by another since, it is not deleted.
        cn.Execute("INSERT INTO CUENTAS VALUES ('4', 'Capital', 5, 0)");
        Recordset viejo;
        viejo.Open("SELECT * FROM CUENTAS WHERE Codigo = '4'", cn, adOpenDynamic,
                   adLockOptimistic);
        cn.Execute("UPDATE CUENTAS SET Saldo = 6 WHERE Codigo = '4'");
        QCOMPARE(raised([&] { viejo.Delete(); }).Number, long(adErrRowNotFound));
        viejo.Close();
        viejo.Open("SELECT * FROM CUENTAS WHERE Codigo = '4'", cn, adOpenDynamic,
                   adLockOptimistic);
        viejo.Delete();
        QCOMPARE(cn.Execute("SELECT COUNT(*) AS n FROM CUENTAS").value("n").toInt(), 2);

        // Schema reading through the catalog functions.
        Recordset t = cn.OpenSchema(adSchemaTables, {"", "", "cuentas"});
        QCOMPARE(t.RecordCount(), 1L);
        Recordset c = cn.OpenSchema(adSchemaColumns, {"", "", "CUENTAS", "Descripcion"});
        QCOMPARE(c.RecordCount(), 1L);

        cn.simulateLostLink();
        QCOMPARE(raised([&] { cn.Execute("SELECT 1"); }).Number, adErrProviderFailed);
        QCOMPARE(cn.errors().Item(0).NativeError, nativeLinkLost);
        QCOMPARE(cn.State(), int(adStateClosed));
    }
};

PLANOR_GUILESS_TEST_CLASS(TstAdoOdbc)

#include "tst_ado_odbc.moc"
