/*
 * Tests the replication target helpers: which tables the group takes under the TA_CONFIGURACION
 * settings, how stored passwords are read, how a target table's columns are listed, and how target
 * connections are opened and kept. Every test builds its own GruposPrueba. The constructor runs
 * the SQL handed to it before the main connection opens, and the two helpers here build that SQL
 * from a setting. Targets are reached by the server name "EMBEBIDO" with the demo databases as the
 * database names.
 */
#include "GruposPrueba.h"
#include "TestRegistry.h"

#include "replication/Destinos.h"
#include "suite/UtilGeneral.h"

#include <QRegularExpression>
#include <QTest>

namespace {

// Marks a setting that must be absent. ajuste gives an empty statement for it, and GruposPrueba's
// constructor skips empty statements, so no row is inserted.
const QString kFalta = QStringLiteral("<falta>");

// aux goes to ValorAux; GRP_Tablas is written with VALOR empty and its list in ValorAux.
QString ajuste(const QString &clave, const QString &valor, const QString &aux = QString())
{
    if (valor == kFalta)
        return QString();
    return QStringLiteral("INSERT INTO TA_CONFIGURACION (CLAVE, VALOR, ValorAux) VALUES "
                          "('%1', '%2', '%3')")
        .arg(clave, valor, aux);
}

// Changes a row the demo company already has; as an UPDATE, it changes nothing if the key is
// missing.
QString ajusteGrupo(const QString &clave, const QString &valor)
{
    return QStringLiteral("UPDATE TA_CONFIGURACION SET VALOR = '%1' WHERE CLAVE = '%2'")
        .arg(valor, clave);
}

} // namespace

class TstDestinos : public QObject {
    Q_OBJECT
private slots:
    void tablaHabilitadaGrupo_data()
    {
        QTest::addColumn<QString>("deshabilitado");
        QTest::addColumn<QString>("tablas");
        QTest::addColumn<QString>("checks");
        QTest::addColumn<QString>("parametro");
        QTest::addColumn<QString>("tabla");
        QTest::addColumn<bool>("tomada");
        // The list closed by "|" on both sides, the form every name in it is read from.
        const QString lista = QStringLiteral("|PLANOR|TA_MONEDAS|");
        // Only "0", exactly, turns the group on.
        QTest::newRow("sin-ajuste") << kFalta << lista << kFalta << ""
                                    << "TA_MONEDAS" << false;
        QTest::newRow("blanco") << "" << lista << kFalta << ""
                                << "TA_MONEDAS" << false;
        QTest::newRow("uno") << "1" << lista << kFalta << ""
                             << "TA_MONEDAS" << false;
        // A leading blank is not trimmed, so " 0" is not "0" and leaves the group off.
        QTest::newRow("cero-con-blanco") << " 0" << lista << kFalta << ""
                                         << "TA_MONEDAS" << false;
        QTest::newRow("cero") << "0" << lista << kFalta << ""
                              << "TA_MONEDAS" << true;
        // The "@admin_" marker in lower case still names TA_MONEDAS in the list.
        QTest::newRow("marcador") << "0" << lista << kFalta << ""
                                  << "@admin_ta_monedas" << true;
        // A name must be closed by "|"; the first "|" may be left out.
        QTest::newRow("sin-barra-final") << "0"
                                         << "TA_MONEDAS|TA_PAISES" << kFalta << ""
                                         << "TA_PAISES" << false;
        QTest::newRow("sin-barra-inicial") << "0"
                                           << "TA_MONEDAS|TA_PAISES" << kFalta << ""
                                           << "TA_MONEDAS" << true;
        QTest::newRow("con-barras") << "0"
                                    << "TA_MONEDAS|TA_PAISES|" << kFalta << ""
                                    << "TA_PAISES" << true;
        // With an empty list V_MV_CPTE is not taken, while MA_CONTACTOS_CUENTAS is taken anyway.
        QTest::newRow("lista-vacia-cpte") << "0"
                                          << "" << kFalta << ""
                                          << "V_MV_CPTE" << false;
        QTest::newRow("lista-vacia-contactos") << "0"
                                               << "" << kFalta << ""
                                               << "MA_CONTACTOS_CUENTAS" << true;
        // V_MV_CPTEACCIONES is taken even with a list that does not name it.
        QTest::newRow("cpte-acciones") << "0"
                                       << "|X|" << kFalta << ""
                                       << "V_MV_CPTEACCIONES" << true;
        QTest::newRow("no-listada") << "0" << lista << kFalta << ""
                                    << "TA_PAISES" << false;
        // The chart-of-accounts switches: first for "@ParametroAdicional" 1, third otherwise.
        QTest::newRow("checks-1x0-p1") << "0" << lista << "110"
                                       << "1"
                                       << "PLANOR" << true;
        QTest::newRow("checks-1x0-p0") << "0" << lista << "110"
                                       << ""
                                       << "PLANOR" << false;
        QTest::newRow("checks-0x1-p1") << "0" << lista << "011"
                                       << "1"
                                       << "PLANOR" << false;
        QTest::newRow("checks-0x1-p0") << "0" << lista << "011"
                                       << "2"
                                       << "PLANOR" << true;
        QTest::newRow("checks-0x0-p1") << "0" << lista << "000"
                                       << "1"
                                       << "PLANOR" << false;
        QTest::newRow("checks-0x0-p0") << "0" << lista << "000"
                                       << ""
                                       << "PLANOR" << false;
        // An empty or missing GRP_CHECKS leaves PLANOR taken whatever the parameter.
        QTest::newRow("checks-vacio") << "0" << lista << ""
                                      << ""
                                      << "PLANOR" << true;
        QTest::newRow("checks-falta") << "0" << lista << kFalta << "1"
                                      << "PLANOR" << true;
        // The switches touch only PLANOR: "000" still lets TA_MONEDAS through.
        QTest::newRow("checks-otra-tabla") << "0" << lista << "000"
                                           << ""
                                           << "TA_MONEDAS" << true;
    }
    void tablaHabilitadaGrupo()
    {
        QFETCH(QString, deshabilitado);
        QFETCH(QString, tablas);
        QFETCH(QString, checks);
        QFETCH(QString, parametro);
        QFETCH(QString, tabla);
        QFETCH(bool, tomada);
        // The DELETE comes first, so each row starts with no GRP setting. The three inserts then
        // put back only those not marked kFalta.
        GruposPrueba g({QStringLiteral("DELETE FROM TA_CONFIGURACION WHERE CLAVE LIKE 'GRP%'"),
                        ajuste("GRP_Deshabilitado", deshabilitado),
                        ajuste("GRP_Tablas", "", tablas), ajuste("GRP_CHECKS", checks)});
        // Set after the company opens and before the check, since the PLANOR switch read depends
        // on it.
        startup::gParametroAdicional = parametro;
        QCOMPARE(replication::TablaHabilitadaGrupo(tabla), tomada);
    }

    // Passwords of the targets may be kept in the suite's encoded form; a text in clear is
    // taken as it is, one that does not decode gives no password.
    void clavesGuardadas()
    {
        GruposPrueba g;
        // The round trip through GRP_Password must give back the exact text, ";" and "=" included.
        const QString guardada = suite::utilGeneral().CodificaClave("s3creta;x=1");
        QVERIFY(guardada.startsWith(suite::UtilGeneral::kPrefijoClave));
        g.ejecuta(ajusteGrupo("GRP_Password", guardada));
        QCOMPARE(replication::LeeAjustesGrupo().clave, QString("s3creta;x=1"));
        QCOMPARE(replication::ClaveLegible("en claro"), QString("en claro"));
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("^a stored password could not be decoded: "));
        // The prefix followed by text that does not decode logs the expected warning and gives an
        // empty password.
        QCOMPARE(replication::ClaveLegible(QString(suite::UtilGeneral::kPrefijoClave) + "xx"),
                 QString());
    }

    // The columns of a target table: table order, exclusions in any case, brackets on
    // demand; a table missing on the target gives nothing.
    void verificaCampos()
    {
        GruposPrueba g;
        data::DB_Dll &pv =
            replication::ConectaBaseDestino("EMBEBIDO", "DEMO_PV1", "demo", QString());
        QVERIFY(pv.gOpenFlag);
        QString tipos;
        // With brackets asked for, each name is wrapped; tipos receives one entry per column, four
        // here.
        QCOMPARE(replication::VerificaCampos("PLANORCCOSTO_UNEG", pv, "", "", "", "", true, tipos),
                 QString("[CODIGO],[UNEGOCIO],[CCOSTO],[PORCENTAJE]"));
        QCOMPARE(tipos.split(',').size(), 4);
        // The lower-case table name still matches, "codigo" excludes CODIGO in any case, and the
        // last argument keeps PIDECONFIRMACION out of the list.
        QCOMPARE(replication::VerificaCampos("planorccosto", pv, "codigo", "", "", "", false,
                                             tipos, "PIDECONFIRMACION"),
                 QString("CCOSTO,PORCENTAJE,FECHAHORA_MODIFICACION,VariablePorUD"));
        QCOMPARE(tipos.split(',').size(), 4);
        // A missing table gives an empty list and also clears tipos, which the previous call had
        // filled.
        QCOMPARE(replication::VerificaCampos("NO_EXISTE", pv, "", "", "", "", false, tipos),
                 QString());
        QVERIFY(tipos.isEmpty());
    }

    // A target is opened once and kept; a port after ":" is left out of the server name;
    // empty login values come from the group settings.
    void conectaBaseDestino()
    {
        GruposPrueba g;
        // "EMBEBIDO:1433" is kept under "EMBEBIDO", with the part after ":" dropped.
        data::DB_Dll &a = replication::ConectaBaseDestino("EMBEBIDO:1433", "DEMO_PV1", "u", "");
        QVERIFY(a.gOpenFlag);
        QCOMPARE(a.gServidor, QString("EMBEBIDO"));
        data::DB_Dll &b = replication::ConectaBaseDestino("EMBEBIDO", "DEMO_PV1", "u", "");
        // The call without a port returns the same object, so targets are kept by the server name
        // after the port is removed.
        QCOMPARE(&a, &b);
        // With everything empty, the database and user come from the group settings: DEMO_GRUPO
        // and demo.
        data::DB_Dll &grupo = replication::ConectaBaseDestino("", "", "", "");
        QVERIFY(grupo.gOpenFlag);
        QCOMPARE(grupo.gDBName, QString("DEMO_GRUPO"));
        QCOMPARE(grupo.gUsuario, QString("demo"));
        // A database that is not there is told by the opening, which offers its retry; No
        // leaves the object closed.
        testsupport::ScriptedDialogs script;
        // Answering No declines the retry the opening offers.
        script.expectMsgBox("Cannot open database \"NO_EXISTE\"", platform::vbNo);
        data::DB_Dll &falta = replication::ConectaBaseDestino("EMBEBIDO", "NO_EXISTE", "u", "");
        QVERIFY(!falta.gOpenFlag);
        QVERIFY(script.allUsed());
        QCOMPARE(script.last().title, QString(" Error de Conexion a Base de Datos"));
        // A target whose file went away is opened again rather than written blind.
        replication::CierraDestinos();
        data::DB_Dll &pv2 = replication::ConectaBaseDestino("EMBEBIDO", "DEMO_PV2", "u", "");
        QVERIFY(pv2.gOpenFlag);
        // The file is removed while its target is still kept open.
        QVERIFY(QFile::remove(g.db.folder() + "DEMO_PV2.sqlite"));
        script.expectMsgBox("Cannot open database \"DEMO_PV2\"", platform::vbNo);
        // The kept object is not handed back as it is: the target is opened again, and since the
        // database is gone the opening fails and asks.
        data::DB_Dll &otra = replication::ConectaBaseDestino("EMBEBIDO", "DEMO_PV2", "u", "");
        QVERIFY(!otra.gOpenFlag);
        QVERIFY(script.allUsed());
    }
};

PLANOR_GUILESS_TEST_CLASS(TstDestinos)
#include "tst_destinos.moc"
