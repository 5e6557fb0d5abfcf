// A target server that drops the link or never answers: the target's connection fails the
// read or the statement as a lost link, closed and without a question, so the replication
// keeps the change for a later run instead of telling a refusal.

#include "../ado/StandInTds.h"
#include "ScriptedDialogs.h"
#include "TestRegistry.h"

#include "GruposPrueba.h"

#include "data/DB_Dll.h"
#include "platform/Runtime.h"
#include "replication/Destinos.h"
#include "replication/ModGruposEmp.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A replication target's connection on the stand-in server, opened as the replication keeps
// its targets: a lost link reopened silently, never asked about.
void abreDestino(data::DB_Dll &destino, const testsupport::StandInTds &server)
{
    destino.askOnLostLink = false;
    destino.gConnString = QString("PROVIDER=SQLOLEDB;Server=127.0.0.1,%1;Database =EMPRESA;"
                                  "UId=sa;Pwd=secreta;Connect Timeout=3;Encrypt=no;")
                              .arg(server.port());
    destino.gCnn().Open(destino.gConnString);
    destino.gOpenFlag = true;
}

} // namespace

class TstDestinoSinRespuesta : public QObject {
    Q_OBJECT

private slots:
    // A kept target whose link drops at the first read of a table's columns: the read is
    // under the data layer's recovery, which cannot reopen it, so the columns come back
    // empty and the target closed, without the error box and its driver's words: the
    // replication then tells the target as not reached and keeps the change.
    void enlaceCaidoAlLeerColumnas()
    {
        testsupport::StandInTds server(testsupport::StandInTds::Mode::DropAt, 8000, {},
                                       "sp_columns");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("allows an older server"));
        data::DB_Dll destino;
        abreDestino(destino, server);
        testsupport::ScriptedDialogs script;
        QVERIFY(replication::ColumnasDestino(destino, "PLANOR").empty());
        QVERIFY(script.shown().empty());
        QVERIFY(!destino.gOpenFlag);
        QCOMPARE(destino.gCnn().State(), int(ado::adStateClosed));
        server.finish();
    }

    // A kept target that no longer answers is asked with the reconnect's short time-out
    // before a save uses it: it is passed over in about that time, not the connection's own.
    void destinoGuardadoQueNoRespondeSePasaPronto()
    {
        GruposPrueba g;
        testsupport::StandInTds server(testsupport::StandInTds::Mode::SilentAt, 60000, {},
                                       "SELECT 1");
        const QString servidor = QString("127.0.0.1,%1").arg(server.port());
        QFile ini(platform::ProgramFolder() + "/KX000p.INI");
        QVERIFY(ini.open(QIODevice::Append));
        ini.write(QString("\r\n[SinCifrado]\r\n%1=Si\r\n").arg(servidor).toUtf8());
        ini.close();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("allows an older server"));
        testsupport::ScriptedDialogs script;
        data::DB_Dll &destino =
            replication::ConectaBaseDestino(servidor, "EMPRESA", "sa", "secreta", false);
        QVERIFY(destino.gOpenFlag);
        destino.gCnn().setCommandTimeout(360);
        QElapsedTimer t;
        t.start();
        QVERIFY(!replication::DestinoVivo(servidor, "EMPRESA", "sa", "secreta"));
        QVERIFY2(t.elapsed() < (data::DB_Dll::kTiempoReconexion + 2) * 1000,
                 qPrintable(QString::number(t.elapsed())));
        QVERIFY(script.shown().empty());
        replication::CierraDestinos();
        server.finish();
    }

    void sentenciaSinRespuestaEsEnlacePerdido()
    {
        testsupport::StandInTds server(testsupport::StandInTds::Mode::SilentAt, 60000, {},
                                       "PLANOR");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("allows an older server"));
        data::DB_Dll destino;
        abreDestino(destino, server);
        destino.gCnn().setCommandTimeout(1);
        testsupport::ScriptedDialogs script;
        QElapsedTimer t;
        t.start();
        const data::DB_Dll::StatementResult r =
            destino.execute("UPDATE PLANOR SET DESCRIPCION = ? WHERE CODIGO = ?",
                            {QString("Caja"), QString("9106")});
        QVERIFY2(t.elapsed() < 30000, qPrintable(QString::number(t.elapsed())));
        QVERIFY(!r.ok());
        QVERIFY2(r.failure->kind() == platform::VbError::Kind::LinkLost,
                 qPrintable(r.failure->Description));
        QVERIFY(!destino.gOpenFlag);
        QCOMPARE(destino.gCnn().State(), int(ado::adStateClosed));
        QVERIFY(script.shown().empty());
        server.finish();
    }
};

PLANOR_GUILESS_TEST_CLASS(TstDestinoSinRespuesta)
#include "tst_destino_sin_respuesta.moc"
