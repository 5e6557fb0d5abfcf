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
#include "replication/Pendientes.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTcpServer>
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

// The server's encryption left aside for a stand-in that offers none, as its entry in the
// settings does for a real server.
void sinCifrado(const QString &servidor)
{
    QFile ini(platform::ProgramFolder() + "/KX000p.INI");
    QVERIFY(ini.open(QIODevice::Append));
    ini.write(QString("\r\n[SinCifrado]\r\n%1=Si\r\n").arg(servidor).toUtf8());
}

// A change of account 11010101 committed and recorded, as a save leaves it for its copies.
replication::ChangeSet cambioGrabado(GruposPrueba &g)
{
    g.ejecuta("UPDATE PLANOR SET DESCRIPCION = 'Sin respuesta' WHERE CODIGO = '11010101'");
    replication::ChangeSet cambios;
    cambios.add("@ADMIN_PLANOR", replication::ReplicaGraba, {QString("11010101")});
    cambios.writeWith([] {});
    return cambios;
}

// The save's copies run with the point of sale "Punto de Venta Centro" and the group not
// answering: both told in one box, the window held at most a short wait for each (12 s for
// the two), the answering point of sale given the change and the others left it pending.
void copiasSinRespuesta(GruposPrueba &g, replication::ChangeSet &cambios, const QString &grupo)
{
    testsupport::ScriptedDialogs script;
    script.expectMsgBox("No se pudo conectar al Punto de ventas Punto de Venta Centro",
                        platform::vbOK);
    QElapsedTimer t;
    t.start();
    cambios.replicate();
    QVERIFY2(t.elapsed() < 12000, qPrintable(QString::number(t.elapsed())));
    QVERIFY(script.allUsed());
    QCOMPARE(script.shown().size(), size_t(1));
    QVERIFY2(script.last().prompt.contains("No se pudo conectar a la base de datos del grupo de "
                                           "empresas DEMO_GRUPO Server: "
                                           + grupo),
             qPrintable(script.last().prompt));
    QCOMPARE(script.last().title, QString("Aviso al operador"));
    QCOMPARE(
        g.valor("SELECT DESCRIPCION FROM PLANOR WHERE CODIGO = '11010101'", "DEMO_PV2").toString(),
        QString("Sin respuesta"));
    QCOMPARE(g.valor("SELECT COUNT(*) FROM AUX_REPLICA_PENDIENTE").toInt(), 1);
    QCOMPARE(g.valor("SELECT CASE WHEN CONECTADO = 1 THEN 1 ELSE 0 END FROM V_TA_TPV WHERE "
                     "CODIGO = '   1'")
                 .toInt(),
             0);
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
        QVERIFY(!replication::DestinoVivo(servidor, "EMPRESA", "sa", "secreta").db);
        QVERIFY2(t.elapsed() < (data::DB_Dll::kTiempoReconexion + 2) * 1000,
                 qPrintable(QString::number(t.elapsed())));
        QVERIFY(script.shown().empty());
        replication::CierraDestinos();
        server.finish();
    }

    // A point of sale and the group whose servers take the link and never answer it, at a
    // save that opens them afresh.
    void copiasQueNoRespondenAlAbrir()
    {
        QTcpServer puntoDeVenta, grupo;
        QVERIFY(puntoDeVenta.listen(QHostAddress::LocalHost, 0));
        QVERIFY(grupo.listen(QHostAddress::LocalHost, 0));
        const QString pv = QString("127.0.0.1,%1").arg(puntoDeVenta.serverPort());
        const QString gr = QString("127.0.0.1,%1").arg(grupo.serverPort());
        GruposPrueba g(
            {"UPDATE V_TA_TPV SET Server = 'X/" + pv + "' WHERE CODIGO = '   1'",
             "UPDATE TA_CONFIGURACION SET VALOR = '" + gr + "' WHERE CLAVE = 'GRP_Server'"});
        replication::ChangeSet cambios = cambioGrabado(g);
        copiasSinRespuesta(g, cambios, gr);
    }

    // The same with the point of sale's link kept open from an earlier save, which now
    // holds the check without answering: that one wait is all it costs, with no new login.
    void copiaGuardadaQueNoResponde()
    {
        testsupport::StandInTds server(testsupport::StandInTds::Mode::SilentAt, 30000, {},
                                       "SELECT 1");
        QTcpServer grupo;
        QVERIFY(grupo.listen(QHostAddress::LocalHost, 0));
        const QString pv = QString("127.0.0.1,%1").arg(server.port());
        const QString gr = QString("127.0.0.1,%1").arg(grupo.serverPort());
        GruposPrueba g(
            {"UPDATE V_TA_TPV SET Server = 'X/" + pv
                 + "', DBName = 'EMPRESA', Usuario = 'sa', PassWord = 'secreta' "
                   "WHERE CODIGO = '   1'",
             "UPDATE TA_CONFIGURACION SET VALOR = '" + gr + "' WHERE CLAVE = 'GRP_Server'"});
        sinCifrado(pv);
        replication::ChangeSet cambios = cambioGrabado(g);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("allows an older server"));
        QVERIFY(replication::ConectaBaseDestino(pv, "EMPRESA", "sa", "secreta", false).gOpenFlag);
        // No new login is tried for it (its failure would be logged so).
        QTest::failOnWarning(
            QRegularExpression("target of \"Punto de ventas Punto de Venta Centro\" not opened"));
        copiasSinRespuesta(g, cambios, gr);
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
