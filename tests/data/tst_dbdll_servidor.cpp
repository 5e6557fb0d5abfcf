// The data layer on a stand-in SQL Server: a statement the server refuses is a refusal, told
// to its caller, and the connection it ran on stays open for the next one.

#include "../ado/StandInTds.h"
#include "ScriptedDialogs.h"
#include "TestRegistry.h"

#include "data/DB_Dll.h"

#include <QRegularExpression>
#include <QTest>

class TstDbDllServidor : public QObject {
    Q_OBJECT

private slots:
    // FreeTDS gives error 911 (a USE of a database that is not there) the state 08004: on a
    // live link that is the server refusing the statement, not a lost link to reopen or ask
    // about.
    void rechazoConservaLaConexion()
    {
        testsupport::StandInTds server(testsupport::StandInTds::Mode::RefuseAt, 8000, {},
                                       "PROBE_NO_SUCH_DATABASE");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("allows an older server"));
        data::DB_Dll db;
        db.gEsAdmin = true; // the stand-in has PLANOR itself, no security synonym
        db.gConnString = QString("PROVIDER=SQLOLEDB;Server=127.0.0.1,%1;Database =EMPRESA;"
                                 "UId=sa;Pwd=secreta;Connect Timeout=3;Encrypt=no;")
                             .arg(server.port());
        db.gCnn().Open(db.gConnString);
        db.gOpenFlag = true;
        testsupport::ScriptedDialogs script;
        const data::DB_Dll::StatementResult r =
            db.execute(QStringLiteral("USE PROBE_NO_SUCH_DATABASE"));
        QVERIFY(!r.ok());
        QVERIFY2(r.failure->kind() == platform::VbError::Kind::Other,
                 qPrintable(r.failure->Description));
        QVERIFY(script.shown().empty());
        QVERIFY(db.gOpenFlag);
        QCOMPARE(db.gCnn().State(), int(ado::adStateOpen));
        ado::Recordset rs;
        db.AbrirRecordset(QStringLiteral("SELECT * FROM PLANOR WHERE CODIGO = '9106'"), rs);
        QCOMPARE(rs.value("DESCRIPCION").toString(), QString("Caja"));
        db.CierraRecordset(rs);
        db.gCnn().Close();
        server.finish();
    }
};

PLANOR_GUILESS_TEST_CLASS(TstDbDllServidor)
#include "tst_dbdll_servidor.moc"
