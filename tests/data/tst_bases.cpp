#include "FileSizeLimit.h"
#include "OtroUsuario.h"
#include "TestEnv.h"
#include "TestRegistry.h"

#include "ado/ConnectionString.h"
#include "data/BasesRegistradas.h"
#include "data/ConexionServidor.h"
#include "platform/Files.h"
#include "platform/VbError.h"
#include "suite/UtilGeneral.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace data;

namespace {

QByteArray leeArchivo(const QString &ruta)
{
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void escribeArchivo(const QString &ruta, const QByteArray &texto)
{
    QFile f(ruta);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(texto);
}

void agrega(const QString &db, const QString &servidor, const QString &usuario = "sa",
            const QString &clave = "s3creta")
{
    bool oracle = false;
    AgregaBaseRegistrada(NombreBaseRegistrada(db, servidor), db, usuario, clave, servidor,
                         QString(), oracle);
}

} // namespace

class TstBases : public QObject {
    Q_OBJECT
private slots:
    // A record that cannot be written whole (a full disk) is taken back: the file ends as it
    // did, without part of a line that would read as a broken connection.
    void failedRecordLeavesTheFileAsItWas()
    {
        testsupport::TestEnv env;
        const QByteArray previo("A / B,A,u,p,B\r\n");
        escribeArchivo(RutaBases(), previo);
        suite::utilGeneral().CodificaClave("x"); // the installation key exists first
        platform::VbError error(0, QString());
        try {
            testsupport::FileSizeLimit discoLleno(previo.size() + 10);
            agrega("EMPRESA", "SRV1");
        } catch (const platform::VbError &e) {
            error = e;
        }
        QCOMPARE(leeArchivo(RutaBases()), previo);
        QCOMPARE(error.Number, 75L);
        QVERIFY2(error.Description.contains("No se pudo grabar"), qPrintable(error.Description));
        QCOMPARE(NombresBasesRegistradas(), QStringList{"A / B"});
    }

    // What the writer puts in front of its line depends on how the file ends.
    void writerClosesTheLastLine_data()
    {
        QTest::addColumn<bool>("existe");
        QTest::addColumn<QByteArray>("previo");
        QTest::addColumn<QByteArray>("antesDelRegistro");
        QTest::addColumn<QStringList>("nombres");
        QTest::newRow("missing file")
            << false << QByteArray() << QByteArray() << QStringList{"EMPRESA / SRV1"};
        QTest::newRow("empty file")
            << true << QByteArray() << QByteArray() << QStringList{"EMPRESA / SRV1"};
        QTest::newRow("ends with CR LF")
            << true << QByteArray("A / B,A,u,p,B\r\n") << QByteArray("A / B,A,u,p,B\r\n")
            << QStringList{"A / B", "EMPRESA / SRV1"};
        QTest::newRow("ends without a line end")
            << true << QByteArray("A / B,A,u,p,B") << QByteArray("A / B,A,u,p,B\r")
            << QStringList{"A / B", "EMPRESA / SRV1"};
        QTest::newRow("ends in blanks")
            << true << QByteArray("A / B,A,u,p,B\r\n   ") << QByteArray("A / B,A,u,p,B\r\n   ")
            << QStringList{"A / B", "EMPRESA / SRV1"};
    }

    void writerClosesTheLastLine()
    {
        QFETCH(bool, existe);
        QFETCH(QByteArray, previo);
        QFETCH(QByteArray, antesDelRegistro);
        QFETCH(QStringList, nombres);
        testsupport::TestEnv env;
        if (existe)
            escribeArchivo(RutaBases(), previo);
        QVERIFY(NombresBasesRegistradas().size() == nombres.size() - 1);

        agrega(" empresa ", " srv1 ");

        const QByteArray texto = leeArchivo(RutaBases());
        const QByteArray linea = "EMPRESA / SRV1,empresa,sa,";
        QVERIFY2(texto.startsWith(antesDelRegistro + linea), texto.constData());
        QVERIFY(texto.endsWith(",srv1\r\n"));
        // The password is kept in its stored form only.
        QVERIFY(!texto.contains("s3creta"));
        QCOMPARE(NombresBasesRegistradas(), nombres);
        const auto entrada = BuscaBaseRegistrada("EMPRESA / SRV1");
        QVERIFY(entrada);
        QCOMPARE(entrada->password, QString("s3creta"));
        QCOMPARE(entrada->dbName, QString("empresa"));
        QCOMPARE(entrada->servidor, QString("srv1"));
    }

    void serverWithPortKeepsItInItsField()
    {
        testsupport::TestEnv env;
        agrega("Contab", "srv2\\inst:1500");
        const auto entrada = BuscaBaseRegistrada("CONTAB / SRV2\\INST");
        QVERIFY(entrada);
        QCOMPARE(entrada->dbName, QString("Contab"));
        QCOMPARE(entrada->servidor, QString("srv2\\inst:1500"));
    }

    void lookupTakesTheFirstOfOneNameAndCaseCounts()
    {
        testsupport::TestEnv env;
        agrega("EMP", "S", "primero", "uno");
        agrega("EMP", "S", "segundo", "dos");
        QCOMPARE(NombresBasesRegistradas(), QStringList({"EMP / S", "EMP / S"}));
        const auto entrada = BuscaBaseRegistrada("  EMP / S ");
        QVERIFY(entrada);
        QCOMPARE(entrada->usuario, QString("primero"));
        QCOMPARE(entrada->password, QString("uno"));
        QVERIFY(!BuscaBaseRegistrada("emp / s"));
    }

    void missingFileReadsAsNoEntries()
    {
        testsupport::TestEnv env;
        QVERIFY(!ExisteArchivo(RutaBases()));
        QVERIFY(NombresBasesRegistradas().isEmpty());
        QVERIFY(!BuscaBaseRegistrada("EMP / S"));
    }

    // A named pipe in place of the file reads as no file and is never written over.
    void pipeInPlaceOfTheFile()
    {
        testsupport::TestEnv env;
        QVERIFY(::mkfifo(QFile::encodeName(RutaBases()).constData(), 0600) == 0);
        QVERIFY(!ExisteArchivo(RutaBases()));
        QVERIFY(NombresBasesRegistradas().isEmpty());
        QVERIFY(!BuscaBaseRegistrada("EMP / S"));
        try {
            agrega("EMP", "S");
            QFAIL("registered into a pipe");
        } catch (const platform::VbError &e) {
            QCOMPARE(e.Number, 75L);
        }
        QVERIFY(QFileInfo(RutaBases()).exists() && !QFileInfo(RutaBases()).isFile());
    }

    // A program folder shared with other users (1777), holding another user's files open to
    // all: the server they name is not let go without encryption, their connections are
    // not offered, and no connection (its password included) is added to their file. The
    // user is told of each file once.
    void plantedFilesInASharedFolderAreNotObeyed()
    {
        testsupport::TestEnv env;
        qputenv("PLANOR_CLAVE", "clave de la prueba");
        const auto sinClave = qScopeGuard([] { qunsetenv("PLANOR_CLAVE"); });
        const QByteArray bases("EMP / SRV-VIEJO,EMP,sa,p,SRV-VIEJO\r\n");
        escribeArchivo(RutaBases(), bases);
        escribeArchivo(env.path("KX000p.INI"), "[SinCifrado]\r\nSRV-VIEJO=Si\r\n");
        for (const QString &ruta : {RutaBases(), env.path("KX000p.INI")}) {
            QVERIFY(::chmod(QFile::encodeName(ruta).constData(), 0666) == 0);
            testsupport::giveToAnotherUser(ruta); // where this user may: open to all counts too
        }
        QVERIFY(::chmod(QFile::encodeName(env.folder()).constData(), 01777) == 0);
        QStringList avisos;
        platform::setRefusedFileNotice([&](const QString &m) { avisos << m; });
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^file not read: .*KX000p.INI"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^file not read: .*BASES.TXT"));
        QVERIFY(!ServidorSinCifrado("SRV-VIEJO"));
        QVERIFY(!ado::parseConnectionString(
                     CadenaConexionServidor("SRV-VIEJO", "EMP", "u", "p", QString()))
                     .allowUnencrypted);
        QVERIFY(NombresBasesRegistradas().isEmpty());
        QVERIFY(!BuscaBaseRegistrada("EMP / SRV-VIEJO"));
        try {
            agrega("OTRA", "SRV2");
            QFAIL("a connection was added to a file another user could have written");
        } catch (const platform::VbError &e) {
            QCOMPARE(e.Number, 75L);
            QVERIFY2(e.Description.contains(RutaBases()), qPrintable(e.Description));
        }
        QCOMPARE(leeArchivo(RutaBases()), bases);
        platform::setRefusedFileNotice(nullptr);
        QCOMPARE(avisos.size(), 2);
        QVERIFY(avisos[0].contains("KX000p.INI") && avisos[1].contains("BASES.TXT"));
        QVERIFY(::chmod(QFile::encodeName(env.folder()).constData(), 0700) == 0);
    }

    // BASES.TXT a link to a link in a folder anyone may write in, that names another file
    // of the user's: its first line is not offered as a connection, and "Registrar" adds
    // no connection (nor its password) to it.
    void fileTwoLinksDeepIsNeitherReadNorWritten()
    {
        testsupport::TestEnv env;
        qputenv("PLANOR_CLAVE", "clave de la prueba");
        const auto sinClave = qScopeGuard([] { qunsetenv("PLANOR_CLAVE"); });
        QTemporaryDir otros;
        const QString shared = otros.filePath("shared");
        const QString victim = otros.filePath("victim");
        QVERIFY(QDir().mkpath(shared) && QDir().mkpath(victim));
        const QByteArray privado("Mis notas,privadas,de,la,cuenta\r\n");
        escribeArchivo(victim + "/important.txt", privado);
        QVERIFY(QFile::link(victim + "/important.txt", shared + "/x.txt"));
        QVERIFY(QFile::link(shared + "/x.txt", RutaBases()));
        QVERIFY(::chmod(QFile::encodeName(shared).constData(), 0777) == 0);
        QStringList avisos;
        platform::setRefusedFileNotice([&](const QString &m) { avisos << m; });
        const auto sinAviso = qScopeGuard([] { platform::setRefusedFileNotice(nullptr); });
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^file not read: .*BASES.TXT"));
        QVERIFY(NombresBasesRegistradas().isEmpty());
        try {
            agrega("OTRA", "SRV2");
            QFAIL("a connection was added through a link another user could have changed");
        } catch (const platform::VbError &e) {
            QCOMPARE(e.Number, 75L);
            QVERIFY2(e.Description.contains(RutaBases()) && e.Description.contains(shared),
                     qPrintable(e.Description));
        }
        QCOMPARE(leeArchivo(victim + "/important.txt"), privado);
        QCOMPARE(avisos.size(), 1);
        QVERIFY2(avisos[0].contains("chmod go-w " + shared), qPrintable(avisos[0]));
    }

    // The platform's field input: the records of hand-edited or foreign files.
    void readerFollowsTheFieldInput_data()
    {
        QTest::addColumn<QByteArray>("texto");
        QTest::addColumn<QStringList>("primero");
        QTest::addColumn<int>("cuantos");
        QTest::newRow("blanks before fields") << QByteArray("  A / B,  A, u ,p,  B\r\n")
                                              << QStringList{"A / B", "A", "u ", "p", "B"} << 1;
        QTest::newRow("quoted field keeps its comma")
            << QByteArray("\"A, / B\",A,u,p,B\r\n") << QStringList{"A, / B", "A", "u", "p", "B"}
            << 1;
        QTest::newRow("short line borrows from the next")
            << QByteArray("A,B,C\r\nD,E,F,G,H,I,J\r\n") << QStringList{"A", "B", "C", "D", "E"}
            << 2;
        QTest::newRow("lone CR ends a line")
            << QByteArray("A,B,C,D,E\rF,G,H,I,J") << QStringList{"A", "B", "C", "D", "E"} << 2;
        QTest::newRow("trailing blanks are no record")
            << QByteArray("A,B,C,D,E\r\n   ") << QStringList{"A", "B", "C", "D", "E"} << 1;
    }

    void readerFollowsTheFieldInput()
    {
        QFETCH(QByteArray, texto);
        QFETCH(QStringList, primero);
        QFETCH(int, cuantos);
        const auto registros = LeeRegistros(texto);
        QCOMPARE(int(registros.size()), cuantos);
        const BaseRegistrada &r = registros.front();
        QCOMPARE((QStringList{r.nombre, r.dbName, r.usuario, r.password, r.servidor}), primero);
    }

    // A comma or a line break would shift every later field of the file: such a value is
    // refused and the file is left as it was.
    void valueThatWouldBreakTheFileIsRefused()
    {
        testsupport::TestEnv env;
        agrega("EMP", "S");
        const QByteArray antes = leeArchivo(RutaBases());
        for (const QString &servidor : {QString("a,b"), QString("a\r\nb"), QString("\"a")}) {
            bool oracle = false;
            QVERIFY_THROWS_EXCEPTION(
                platform::VbError,
                AgregaBaseRegistrada("X / Y", "X", "u", "p", servidor, QString(), oracle));
        }
        QCOMPARE(leeArchivo(RutaBases()), antes);
    }

    void instanceAndOracleMarkTheServer()
    {
        testsupport::TestEnv env;
        bool oracle = true;
        AgregaBaseRegistrada("ORA / SRV", "ORA", "u", "p", "srv", "inst", oracle);
        const auto entrada = BuscaBaseRegistrada("ORA / SRV");
        QVERIFY(entrada);
        QCOMPARE(entrada->servidor, QString("#srv/inst:"));
    }
};

PLANOR_GUILESS_TEST_CLASS(TstBases)
#include "tst_bases.moc"
