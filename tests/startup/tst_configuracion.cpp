#include "EmpresaPrueba.h"
#include "TestRegistry.h"

#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>

using namespace startup;

class TstConfiguracion : public QObject {
    Q_OBJECT
private slots:
    void reading()
    {
        EmpresaPrueba empresa({"INSERT INTO TA_CONFIGURACION (CLAVE, VALOR, ValorAux) "
                               "VALUES ('USADATOSADIC', 'SI', 'aux')\nGO\n"
                               "INSERT INTO TA_CONFIGURACION (CLAVE, VALOR) "
                               "VALUES ('NULO', NULL)\nGO\n"
                               "INSERT INTO TA_CONFIGURACION (CLAVE, VALOR) "
                               "VALUES ('O''BRIEN', 'x')\nGO\n"});
        empresa.abre();
        QString aux = "antes";
        QCOMPARE(Cfg("NO_EXISTE", &aux), QString(" "));
        QCOMPARE(aux, QString());
        QCOMPARE(Cfg("  usadatosadic ", &aux), QString("SI")); // trimmed, any case
        QCOMPARE(aux, QString("aux"));
        QCOMPARE(Cfg("NULO"), QString());
        QCOMPARE(Cfg("O'BRIEN"), QString("x"));
        QCOMPARE(gTablaConfiguracion, QString("TA_CONFIGURACION"));
    }

    void writingInsertsThenUpdates()
    {
        EmpresaPrueba empresa;
        empresa.abre();
        testsupport::ScriptedDialogs script; // no box may show
        GrabaCfg("ctasolicitudcredito", " 1101 ", "primera", true, "DATOS");
        QCOMPARE(Cfg("CTASOLICITUDCREDITO"), QString("1101"));
        // Found again in the form it was stored in, blanks around the key or not.
        GrabaCfg(" CtaSolicitudCredito ", 2202, QString(), false, "OTRO");
        QString aux;
        QCOMPARE(Cfg("CtaSolicitudCredito", &aux), QString("2202"));
        QCOMPARE(aux, QString("primera")); // an empty ValorAux leaves it alone
        QCOMPARE(empresa
                     .valor("SELECT COUNT(*) FROM TA_CONFIGURACION "
                            "WHERE CLAVE = 'CTASOLICITUDCREDITO'")
                     .toInt(),
                 1);
        QCOMPARE(empresa
                     .valor("SELECT CLAVE FROM TA_CONFIGURACION "
                            "WHERE CLAVE = 'ctasolicitudcredito'")
                     .toString(),
                 QString("CTASOLICITUDCREDITO"));
        QCOMPARE(empresa
                     .valor("SELECT Grupo FROM TA_CONFIGURACION "
                            "WHERE CLAVE = 'CTASOLICITUDCREDITO'")
                     .toString(),
                 QString("OTRO"));
        QCOMPARE(empresa
                     .valor("SELECT PoliticaNegocio FROM TA_CONFIGURACION "
                            "WHERE CLAVE = 'CTASOLICITUDCREDITO'")
                     .toInt(),
                 0);
        QVERIFY(script.shown().empty());
    }

    void statisticsDatabase()
    {
        EmpresaPrueba empresa;
        empresa.ejecuta("INSERT INTO TA_CONFIGURACION (CLAVE, VALOR) VALUES ('TimeOut', 'abc')",
                        "QV_ESTADISTICAS");
        empresa.abre();
        QVERIFY(data::gDBEstadisticas().gOpenFlag);
        // Text that is no number is overwritten with "0"; THEME reads "1" when blank.
        QCOMPARE(CfgQV("TIMEOUT"), QString("0"));
        QCOMPARE(CfgQV("theme"), QString("1"));
        QString grupo;
        CfgQV("TimeOut", &grupo);
        GrabaCfgQV("TimeOut", " 30 ", QString(), false, "BaseDeDatos", false);
        QCOMPARE(CfgQV("TimeOut"), QString(" 30 "));
        auto est = empresa.db.open("QV_ESTADISTICAS");
        ado::Recordset rs = est->Execute("SELECT COUNT(*), MAX(Grupo) FROM TA_CONFIGURACION");
        QCOMPARE(rs.Fields(0).Value().toInt(), 1);
        QCOMPARE(rs.Fields(1).Value().toString(), QString("BaseDeDatos"));
        rs.Close();

        // Both readers take the table named by gTablaConfiguracion.
        for (const char *base : {"EMPRESA", "QV_ESTADISTICAS"})
            empresa.ejecuta("CREATE TABLE OTRA_CONFIG (CLAVE varchar(50), VALOR varchar(255), "
                            "valoraux varchar(255))\n"
                            "INSERT INTO OTRA_CONFIG (CLAVE, VALOR) VALUES ('TimeOut', "
                                + QString("'%1'").arg(base) + ")",
                            base);
        gTablaConfiguracion = "OTRA_CONFIG";
        QCOMPARE(Cfg("TimeOut"), QString("EMPRESA"));
        QCOMPARE(CfgQV("TimeOut"), QString("QV_ESTADISTICAS"));
    }

    // A reading of the statistics database given up after an error is the empty text, the
    // key THEME's too: "1" stands only for a THEME the table leaves blank.
    void statisticsReadGivenUpIsEmpty()
    {
        EmpresaPrueba empresa;
        empresa.abre();
        const auto restore = qScopeGuard([] { gTablaConfiguracion = "TA_CONFIGURACION"; });
        gTablaConfiguracion = "FALTA_CONFIG";
        testsupport::ScriptedDialogs script;
        script.expectMsgBox("FALTA_CONFIG", platform::vbAbort);
        QCOMPARE(CfgQV("THEME"), QString());
        QVERIFY(script.allUsed());
    }

    // The statistics database's "TimeOut" is read and left alone when it is not 0; it is not
    // the time the statistics statements may take. The start says where its login came from.
    void statisticsTimeOutAndLogin()
    {
        EmpresaPrueba empresa;
        empresa.ejecuta("INSERT INTO TA_CONFIGURACION (CLAVE, VALOR) VALUES ('TimeOut', '45')",
                        "QV_ESTADISTICAS");
        QTest::ignoreMessage(QtInfoMsg,
                             QRegularExpression("statistics database QV_ESTADISTICAS .* login "
                                                "from nothing: an empty login"));
        empresa.abre();
        QVERIFY(data::gDBEstadisticas().gOpenFlag);
        QCOMPARE(data::gDBEstadisticas().gCnn().CommandTimeout(),
                 ado::Connection().CommandTimeout());
        QCOMPARE(CfgQV("TimeOut"), QString("45"));
    }

    // The company switches read by the start are on only for "SI" in any case, as stored.
    void companySwitchesOnlyForSi_data()
    {
        QTest::addColumn<QString>("valor");
        QTest::addColumn<bool>("encendido");
        QTest::newRow("SI") << "SI" << true;
        QTest::newRow("si") << "si" << true;
        QTest::newRow("Si") << "Si" << true;
        QTest::newRow("blanks around") << " si " << false;
        QTest::newRow("S") << "S" << false;
        QTest::newRow("missing") << QString() << false;
    }
    void companySwitchesOnlyForSi()
    {
        QFETCH(QString, valor);
        QFETCH(bool, encendido);
        QStringList datos;
        if (!valor.isNull())
            for (const char *clave : {"ESCRIBE_SOLO_MAYUSCULAS", "SS_CONFIDENCIALIDAD"})
                datos << QString("INSERT INTO TA_CONFIGURACION (CLAVE, VALOR) VALUES ('%1', '%2')")
                             .arg(clave, valor);
        EmpresaPrueba empresa(datos.isEmpty() ? QStringList() : QStringList{datos.join("\nGO\n")});
        empresa.abre();
        QCOMPARE(gSoloMayusculas, encendido);
        QCOMPARE(gConfidencialidad, encendido);
    }
};

PLANOR_GUILESS_TEST_CLASS(TstConfiguracion)
#include "tst_configuracion.moc"
