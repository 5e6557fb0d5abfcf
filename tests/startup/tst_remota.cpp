#include "EmpresaPrueba.h"
#include "TestHelpers.h"
#include "TestRegistry.h"

#include "data/ConexionServidor.h"

#include <QDialog>
#include <QTest>

using namespace startup;

class TstRemota : public QObject {
    Q_OBJECT
private slots:
    // The point of sale is recorded as reached or not, under its right-aligned code.
    void pointOfSaleConnection()
    {
        EmpresaPrueba empresa(
            {"INSERT INTO V_TA_TPV (CODIGO, CONECTADO) VALUES ('  P1', 0)\nGO\n"});
        empresa.db.createFromSchema("PV1", "pos");
        empresa.abre();
        testsupport::ScriptedDialogs script;

        QVERIFY(ConectaBaseRemota(" x/EMBEBIDO ", " PV1 ", "u", "p", "P1"));
        QVERIFY(data::gDBRemota().gOpenFlag);
        QCOMPARE(data::gDBRemota().gServidor, QString("EMBEBIDO"));
        QCOMPARE(empresa.valor("SELECT CONECTADO FROM V_TA_TPV").toInt(), 1);

        // The moment goes in a form every server reads alike, whatever the session's date
        // order: on a login whose order is month first (us_english) the day-first text was
        // stored swapped or refused, and CONECTADO then never reset.
        data::gDB().gCnn().Execute(QStringLiteral("SET DATEFORMAT mdy"));
        QVERIFY(!ConectaBaseRemota("EMBEBIDO", "NO_EXISTE", "u", "p", "P1"));
        QCOMPARE(empresa.valor("SELECT CONECTADO FROM V_TA_TPV").toInt(), 0);
        const QDateTime visto =
            empresa.valor("SELECT ULTIMA_DETECCION FROM V_TA_TPV").toDateTime();
        QVERIFY(qAbs(visto.secsTo(QDateTime::currentDateTime())) < 120);
        QCOMPARE(empresa.valor("SELECT PEND_TABLAS FROM V_TA_TPV").toInt(), 0);

        // Without a code nothing is recorded.
        QVERIFY(ConectaBaseRemota("EMBEBIDO", "PV1", "u", "p", QString()));
        QCOMPARE(empresa.valor("SELECT CONECTADO FROM V_TA_TPV").toInt(), 0);
        QVERIFY(script.shown().empty());
    }

    // A server date that cannot be read reaches the caller's error block, never passes for
    // today at midnight: the point of sale is then not recorded with a made-up moment.
    void fechaServidorQueNoSeLeeLlegaAlLlamador()
    {
        EmpresaPrueba empresa;
        empresa.abre();
        testsupport::ScriptedDialogs script;
        data::DB_Dll &db = data::gDB();
        db.askOnLostLink = false;
        // A link that cannot be reopened, given up without a question.
        db.gCnn().simulateLostLink(100);
        const platform::VbError e = testsupport::raised([] { FechaServidor(); });
        QCOMPARE(e.Number, long(ado::adErrObjectClosed));
        QVERIFY(script.shown().empty());
    }

    // The Access opening: a cancelled file choice opens nothing; a provider that is not
    // installed is reported with its number, never with the password.
    void accessFile()
    {
        EmpresaPrueba empresa;
        testsupport::ScriptedDialogs script;
        data::DB_Dll db;
        db.gProveedor = db.pJETOLEDB40();
        db.gUserPassWord = "Cl4ve-Secreta";
        script.expectModal("DialogoArchivo", [](QDialog &) { return int(QDialog::Rejected); });
        data::OpenLocalADODB(db);
        QCOMPARE(db.gCnn().State(), int(ado::adStateClosed));
        QVERIFY(db.gConnString.isEmpty());

        db.gDBName = empresa.env.path("contable.mdb");
        script.expectMsgBox("3706  ", platform::vbOK);
        data::OpenLocalADODB(db);
        QVERIFY(script.allUsed());
        QCOMPARE(script.last().buttons, int(platform::vbCritical));
        QVERIFY(!script.last().prompt.contains("Cl4ve-Secreta"));
        QCOMPARE(db.gCnn().State(), int(ado::adStateClosed));
    }
};

PLANOR_TEST_CLASS(TstRemota)
#include "tst_remota.moc"
