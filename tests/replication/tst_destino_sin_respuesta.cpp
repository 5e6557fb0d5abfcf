// A target server that takes a statement and never answers: the command time-out ends the
// wait, and the target's connection fails it as a lost link, closed and without a question,
// so the replication keeps the change for a later run instead of telling a refusal.

#include "../ado/StandInTds.h"
#include "ScriptedDialogs.h"
#include "TestRegistry.h"

#include "data/DB_Dll.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTest>

class TstDestinoSinRespuesta : public QObject {
    Q_OBJECT

private slots:
    void sentenciaSinRespuestaEsEnlacePerdido()
    {
        testsupport::StandInTds server(testsupport::StandInTds::Mode::SilentAt, 60000, {},
                                       "PLANOR");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("allows an older server"));
        data::DB_Dll destino;
        destino.askOnLostLink = false; // as every replication target
        destino.gConnString = QString("PROVIDER=SQLOLEDB;Server=127.0.0.1,%1;Database =EMPRESA;"
                                      "UId=sa;Pwd=secreta;Connect Timeout=3;Encrypt=no;")
                                  .arg(server.port());
        destino.gCnn().Open(destino.gConnString);
        destino.gOpenFlag = true;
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
