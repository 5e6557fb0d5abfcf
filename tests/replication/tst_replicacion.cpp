#include "DiscoLleno.h"
#include "GruposPrueba.h"
#include "TestRegistry.h"

#include "data/SqlText.h"
#include "replication/Pendientes.h"
#include "replication/Reporter.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

namespace {

// A change as a window names it, repeated in the targets at once: nothing records it.
void replica(const QString &tabla, long operacion, const QVariantList &claves)
{
    replication::ChangeSet cambios;
    cambios.add(tabla, operacion, claves);
    cambios.replicate();
}

const QStringList kDestinos = GruposPrueba::kDestinos;

QString q(const QString &texto)
{
    return data::quotedLiteral(texto);
}

QString altaCuenta(const QString &codigo, const QString &descripcion)
{
    return QStringLiteral("INSERT INTO PLANOR (CODIGO, DESCRIPCION, TITULO, DADA_DE_BAJA, "
                          "Moneda, INDICE) VALUES (%1, %2, 0, 0, '   1', 2)")
        .arg(q(codigo), q(descripcion));
}

QString cuentaSql(const QString &codigo)
{
    return QStringLiteral("SELECT * FROM PLANOR WHERE CODIGO = ") + q(codigo);
}

QString grupoTablas(const QString &lista)
{
    return QStringLiteral("UPDATE TA_CONFIGURACION SET ValorAux = %1 WHERE CLAVE = 'GRP_Tablas'")
        .arg(q(lista));
}

QString ajusteGrupo(const QString &clave, const QString &valor)
{
    return QStringLiteral("UPDATE TA_CONFIGURACION SET VALOR = %1 WHERE CLAVE = %2")
        .arg(q(valor), q(clave));
}

} // namespace

class TstReplicacion : public QObject {
    Q_OBJECT

private slots:
    // An account's insert, update (an apostrophe, a change of letter case alone) and delete
    // reach both points of sale and the group, column for column.
    void cuentaAltaModificacionBaja()
    {
        GruposPrueba g;
        testsupport::ScriptedDialogs script;
        const QString codigo = QStringLiteral("11019999");
        g.ejecuta(altaCuenta(codigo, "Caja d'Oro"));
        replica("@ADMIN_PLANOR", replication::ReplicaGraba, {codigo});
        g.igualEnDestinos(cuentaSql(codigo));
        QCOMPARE(g.valor("SELECT DESCRIPCION FROM PLANOR WHERE CODIGO = '11019999'", "DEMO_PV2")
                     .toString(),
                 QString("Caja d'Oro"));

        g.ejecuta("UPDATE PLANOR SET DESCRIPCION = 'CAJA D''ORO', BLOQUEO = 1, "
                  "P_Observaciones = 'x' WHERE CODIGO = '11019999'");
        replica("@admin_planor", replication::ReplicaActualiza, {codigo});
        g.igualEnDestinos(cuentaSql(codigo));
        QCOMPARE(g.valor("SELECT DESCRIPCION FROM PLANOR WHERE CODIGO = '11019999'", "DEMO_GRUPO")
                     .toString(),
                 QString("CAJA D'ORO"));

        g.ejecuta("DELETE FROM PLANOR WHERE CODIGO = '11019999'");
        replica("@ADMIN_PLANOR", replication::ReplicaBorra, {codigo});
        replica("PLANORADIC", replication::ReplicaBorra, {codigo});
        for (const QString &d : kDestinos)
            QVERIFY(g.filas(cuentaSql(codigo), d).isEmpty());
        QVERIFY(script.shown().empty());
        QVERIFY(g.filas("SELECT * FROM AUX_ERR").isEmpty());
    }

    // The cost-centre lines of an account: every line arrives and is updated by its own key;
    // the window's rewrite (delete the account's lines, then each line) leaves the group
    // equal to the company. Points of sale take no cost-centre lines.
    void lineasDeCentrosDeCosto()
    {
        GruposPrueba g;
        testsupport::ScriptedDialogs script;
        const QString sql = QStringLiteral("SELECT CODIGO, CCOSTO, PORCENTAJE FROM PLANORCCOSTO "
                                           "WHERE CODIGO = '51010101' ORDER BY CCOSTO");
        QCOMPARE(g.filas(sql).size(), 2);
        replica("PLANORCCOSTO", replication::ReplicaGraba, {QString("51010101")});
        g.igualEnDestinos(sql, {"DEMO_GRUPO"});

        g.ejecuta("UPDATE PLANORCCOSTO SET PORCENTAJE = 30 WHERE CODIGO = '51010101' AND "
                  "CCOSTO = '   2'");
        g.ejecuta("UPDATE PLANORCCOSTO SET PORCENTAJE = 50 WHERE CODIGO = '51010101' AND "
                  "CCOSTO = '   1'");
        g.ejecuta("INSERT INTO PLANORCCOSTO (CODIGO, CCOSTO, PORCENTAJE) VALUES "
                  "('51010101', '   3', 20)");
        replica("PLANORCCOSTO", replication::ReplicaGraba, {QString("51010101")});
        g.igualEnDestinos(sql, {"DEMO_GRUPO"});
        QCOMPARE(g.filas(sql, "DEMO_GRUPO").size(), 3);

        // The window's rewrite: one line fewer.
        g.ejecuta("DELETE FROM PLANORCCOSTO WHERE CODIGO = '51010101' AND CCOSTO = '   3'");
        replica("PLANORCCOSTO", replication::ReplicaBorra, {QString("51010101")});
        replica("PLANORCCOSTO", replication::ReplicaGraba, {QString("51010101"), QString("   1")});
        replica("PLANORCCOSTO", replication::ReplicaGraba, {QString("51010101"), QString("   2")});
        g.igualEnDestinos(sql, {"DEMO_GRUPO"});
        for (const char *pv : {"DEMO_PV1", "DEMO_PV2"})
            QVERIFY(g.filas(sql, pv).isEmpty());
        QVERIFY(script.shown().empty());
    }

    // The business-unit lines are keyed by account, unit and cost centre: deleting one
    // unit's lines leaves the other unit's alone.
    void lineasPorUnidadDeNegocio()
    {
        GruposPrueba g({"DELETE FROM PLANORCCOSTO_UNEG",
                        "INSERT INTO PLANORCCOSTO_UNEG (CODIGO, UNEGOCIO, CCOSTO, PORCENTAJE) "
                        "VALUES ('51010101', '   1', '   1', 60)",
                        "INSERT INTO PLANORCCOSTO_UNEG (CODIGO, UNEGOCIO, CCOSTO, PORCENTAJE) "
                        "VALUES ('51010101', '   1', '   2', 40)",
                        "INSERT INTO PLANORCCOSTO_UNEG (CODIGO, UNEGOCIO, CCOSTO, PORCENTAJE) "
                        "VALUES ('51010101', '   2', '   1', 100)"});
        testsupport::ScriptedDialogs script;
        const QString sql = QStringLiteral("SELECT CODIGO, UNEGOCIO, CCOSTO, PORCENTAJE FROM "
                                           "PLANORCCOSTO_UNEG ORDER BY UNEGOCIO, CCOSTO");
        for (const char *u : {"   1", "   2"})
            replica("PLANORCCOSTO_UNEG", replication::ReplicaGraba,
                    {QString("51010101"), QString(u)});
        g.igualEnDestinos(sql, {"DEMO_GRUPO"});

        g.ejecuta("DELETE FROM PLANORCCOSTO_UNEG WHERE UNEGOCIO = '   1'");
        replica("PLANORCCOSTO_UNEG", replication::ReplicaBorra,
                {QString("51010101"), QString("   1")});
        g.igualEnDestinos(sql, {"DEMO_GRUPO"});
        QCOMPARE(g.filas(sql, "DEMO_GRUPO"), QStringList{"51010101|   2|   1|100"});
        QVERIFY(script.shown().empty());
    }

    // An access row, named as its window names it (account first), reaches the group as
    // that one row of PLANOR_USUARIOS; its delete takes no other group's row.
    void filasDeAcceso()
    {
        GruposPrueba g({grupoTablas("|PLANOR|PLANOR_USUARIOS|"),
                        "INSERT INTO PLANOR_USUARIOS (GRUPOUSER, CUENTA) VALUES "
                        "('CONTABLE', '11010101')",
                        "INSERT INTO PLANOR_USUARIOS (GRUPOUSER, CUENTA) VALUES "
                        "('VENTAS', '11010101')"});
        g.ejecuta("INSERT INTO PLANOR_USUARIOS (GRUPOUSER, CUENTA) VALUES "
                  "('VENTAS', '11010101')",
                  "DEMO_GRUPO");
        testsupport::ScriptedDialogs script;
        const QString sql = QStringLiteral("SELECT GRUPOUSER, CUENTA FROM PLANOR_USUARIOS "
                                           "WHERE CUENTA = '11010101' ORDER BY GRUPOUSER");
        replica("PLANOR_USUARIO", replication::ReplicaGraba,
                {QString("11010101"), QString("CONTABLE")});
        QCOMPARE(g.filas(sql, "DEMO_GRUPO"),
                 (QStringList{"CONTABLE|11010101", "VENTAS|11010101"}));
        replica("PLANOR_USUARIO", replication::ReplicaBorra,
                {QString("11010101"), QString("VENTAS")});
        QCOMPARE(g.filas(sql, "DEMO_GRUPO"), QStringList{"CONTABLE|11010101"});
        QVERIFY(script.shown().empty());
    }

    // A point of sale whose database is missing is told to the user and recorded as not
    // reached; the other point of sale and the group still get the row. Its password
    // cannot redirect the login, and shows nowhere.
    void puntoDeVentaInalcanzable()
    {
        const QString clave = QStringLiteral("x;Database =DEMO_PV2;");
        GruposPrueba g({"UPDATE V_TA_TPV SET PassWord = " + q(clave) + " WHERE CODIGO = '   1'"});
        QVERIFY(QFile::remove(g.db.folder() + "DEMO_PV1.sqlite"));
        testsupport::ScriptedDialogs script;
        script.expectMsgBox("No se pudo conectar al Punto de ventas Punto de Venta Centro",
                            platform::vbOK);
        g.ejecuta(altaCuenta("11019998", "Nueva"));
        replica("@ADMIN_PLANOR", replication::ReplicaGraba, {QString("11019998")});
        QVERIFY(script.allUsed());
        QCOMPARE(script.last().title, QString("Aviso al operador"));
        QCOMPARE(script.last().buttons, int(platform::vbInformation));
        g.igualEnDestinos(cuentaSql("11019998"), {"DEMO_PV2", "DEMO_GRUPO"});
        QCOMPARE(g.filas("SELECT CODIGO, CONECTADO FROM V_TA_TPV WHERE BAJA = 0 ORDER BY CODIGO"),
                 (QStringList{"   1|false", "   2|true"}));
        for (const auto &s : script.shown())
            QVERIFY(!s.prompt.contains(clave));
        // The group and the second point of sale are still reached on the next call.
        script.expectMsgBox("Punto de Venta Centro", platform::vbOK);
        g.ejecuta("UPDATE PLANOR SET DESCRIPCION = 'Otra' WHERE CODIGO = '11019998'");
        replica("@ADMIN_PLANOR", replication::ReplicaGraba, {QString("11019998")});
        g.igualEnDestinos(cuentaSql("11019998"), {"DEMO_PV2", "DEMO_GRUPO"});
    }

    // A float the company holds beyond a float's range (an infinity an older build let in)
    // is refused before any target is written: no copy keeps it as the text "inf".
    void flotanteFueraDeRangoNoSeReplica()
    {
        const QString columna = QStringLiteral("ALTER TABLE PLANOR ADD P_Factor float NULL");
        GruposPrueba g({columna});
        for (const QString &b : kDestinos)
            g.ejecuta(columna, b);
        g.ejecuta("UPDATE PLANOR SET DESCRIPCION = 'Otra' WHERE CODIGO = '11010101'");
        {
            QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "infinito");
            d.setDatabaseName(g.db.folder() + "DEMO.sqlite");
            QVERIFY(d.open());
            QSqlQuery consulta(d);
            // Past the engine (which refuses it now), as an older build let it in.
            QVERIFY2(consulta.exec("UPDATE PLANOR SET P_Factor = 9e999 "
                                   "WHERE CODIGO = '11010101' COLLATE BINARY"),
                     qPrintable(consulta.lastError().text()));
            QCOMPARE(consulta.numRowsAffected(), 1);
        }
        QSqlDatabase::removeDatabase("infinito");
        testsupport::ScriptedDialogs script;
        script.expectMsgBox("El campo P_Factor tiene un valor fuera del rango de un número",
                            platform::vbOK);
        replica("@ADMIN_PLANOR", replication::ReplicaGraba, {QString("11010101")});
        QVERIFY(script.allUsed());
        for (const QString &b : kDestinos) {
            QCOMPARE(g.filas("SELECT P_Factor FROM PLANOR WHERE CODIGO = '11010101'", b),
                     QStringList{"<null>"});
            QVERIFY(
                g.valor("SELECT DESCRIPCION FROM PLANOR WHERE CODIGO = '11010101'", b).toString()
                != QLatin1String("Otra"));
        }
    }

    // The group connection fails: the points of sale keep the change, the user is told.
    void grupoInalcanzable()
    {
        GruposPrueba g({ajusteGrupo("GRP_Base", "NO_EXISTE")});
        testsupport::ScriptedDialogs script;
        // Told once, in Spanish, naming the group, never in the driver's words; why is
        // logged.
        script.expectMsgBox("No se pudo conectar a la base de datos del grupo de empresas "
                            "NO_EXISTE Server: ",
                            platform::vbOK);
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("^target of \"grupo de empresas NO_EXISTE\" "
                                                "not opened:"));
        g.ejecuta(altaCuenta("11019997", "Nueva"));
        replica("@ADMIN_PLANOR", replication::ReplicaGraba, {QString("11019997")});
        QVERIFY(script.allUsed());
        QCOMPARE(script.shown().size(), size_t(1));
        QCOMPARE(script.last().title, QString("Aviso al operador"));
        g.igualEnDestinos(cuentaSql("11019997"), {"DEMO_PV1", "DEMO_PV2"});
    }

    // A change whose row the company no longer has: a target without the row is told the
    // insert's message (no AUX_ERR row), one that has it is left as it is.
    void filaAusenteEnLaEmpresa()
    {
        GruposPrueba g;
        testsupport::ScriptedDialogs script;
        g.ejecuta(altaCuenta("11019982", "Solo en el PV1"), "DEMO_PV1");
        for (int i = 0; i < 2; ++i)
            script.expectMsgBox("Error en base de datos No existe la fila de PLANOR que se "
                                "debía copiar: WHERE codigo = '11019982'",
                                platform::vbOK);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^target \"DEMO_PV2\" refused"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^target \"DEMO_GRUPO\" refused"));
        replica("@ADMIN_PLANOR", replication::ReplicaGraba, {QString("11019982")});
        QVERIFY(script.allUsed());
        QCOMPARE(script.shown().size(), size_t(2));
        QCOMPARE(script.last().title, QString("Atencion"));
        QCOMPARE(g.filas(cuentaSql("11019982"), "DEMO_PV1").size(), 1);
        QVERIFY(g.filas("SELECT * FROM AUX_ERR").isEmpty());
    }

    // Which points of sale take a table: the exception flags, INTERNET and BAJA, the
    // settings table for all, tables of no point of sale.
    void puntosDeVentaPorTabla()
    {
        GruposPrueba g({"UPDATE V_TA_TPV SET OL_ExceptoCuentas = 1, OL_ExceptoTablas = 1, "
                        "OL_ExceptoArticulos = 1, OL_ExceptoPrecios = 1 WHERE CODIGO = '   2'",
                        "UPDATE V_TA_TPV SET OL_ExceptoCuentas = NULL WHERE CODIGO = '   1'",
                        "INSERT INTO TA_CONFIGURACION (CLAVE, VALOR) VALUES ('NUEVA', 'SI')",
                        "INSERT INTO TA_MONEDAS (CODIGO, DESCRIPCION) VALUES (7, 'Yen')"});
        testsupport::ScriptedDialogs script;
        g.ejecuta(altaCuenta("11019996", "Nueva"));
        replica("@ADMIN_PLANOR", replication::ReplicaGraba, {QString("11019996")});
        g.igualEnDestinos(cuentaSql("11019996"), {"DEMO_PV1", "DEMO_GRUPO"});
        QVERIFY(g.filas(cuentaSql("11019996"), "DEMO_PV2").isEmpty());

        const QString cfg = QStringLiteral("SELECT CLAVE, VALOR FROM TA_CONFIGURACION WHERE "
                                           "CLAVE = 'NUEVA'");
        replica("TA_CONFIGURACION", replication::ReplicaGraba, {QString("NUEVA")});
        g.igualEnDestinos(cfg, {"DEMO_PV1", "DEMO_PV2"});
        QVERIFY(g.filas(cfg, "DEMO_GRUPO").isEmpty());

        const QString mon = QStringLiteral("SELECT * FROM TA_MONEDAS WHERE CODIGO = 7");
        replica("TA_MONEDAS", replication::ReplicaGraba, {7});
        g.igualEnDestinos(mon, {"DEMO_PV1", "DEMO_GRUPO"});
        QVERIFY(g.filas(mon, "DEMO_PV2").isEmpty());

        // A point of sale out of service or on the internet is never contacted (its
        // database does not exist: contacting it would be told).
        g.ejecuta("UPDATE V_TA_TPV SET BAJA = 1 WHERE CODIGO = '   1'");
        g.ejecuta("UPDATE V_TA_TPV SET INTERNET = 0, DBName = 'NO_EXISTE' WHERE CODIGO = '   3'");
        g.ejecuta("UPDATE TA_CONFIGURACION SET VALOR = 'NO' WHERE CLAVE = 'NUEVA'");
        replica("TA_CONFIGURACION", replication::ReplicaGraba, {QString("NUEVA")});
        g.ejecuta("UPDATE V_TA_TPV SET INTERNET = 1, BAJA = 0 WHERE CODIGO = '   3'");
        replica("TA_CONFIGURACION", replication::ReplicaGraba, {QString("NUEVA")});
        QCOMPARE(g.valor("SELECT VALOR FROM TA_CONFIGURACION WHERE CLAVE = 'NUEVA'", "DEMO_PV2")
                     .toString(),
                 QString("NO"));
        QCOMPARE(g.valor("SELECT VALOR FROM TA_CONFIGURACION WHERE CLAVE = 'NUEVA'", "DEMO_PV1")
                     .toString(),
                 QString("SI"));
        QVERIFY(script.shown().empty());
    }

    // The group's operation switches: no update, no delete, nothing at all.
    void interruptoresDelGrupo()
    {
        GruposPrueba g({ajusteGrupo("GRP_Tipos", "101")});
        testsupport::ScriptedDialogs script;
        const QString sql = cuentaSql("11010101");
        g.ejecuta("UPDATE PLANOR SET DESCRIPCION = 'Cambiada' WHERE CODIGO = '11010101'");
        g.ejecuta(altaCuenta("11019995", "Nueva"));
        replica("@ADMIN_PLANOR", replication::ReplicaGraba, {QString("11010101")});
        replica("@ADMIN_PLANOR", replication::ReplicaGraba, {QString("11019995")});
        QVERIFY(g.filas(sql, "DEMO_GRUPO") != g.filas(sql));
        g.igualEnDestinos(sql, {"DEMO_PV1", "DEMO_PV2"});
        g.igualEnDestinos(cuentaSql("11019995"));

        g.ejecuta(ajusteGrupo("GRP_Tipos", "110"));
        g.ejecuta("DELETE FROM PLANOR WHERE CODIGO = '11019995'");
        replica("@ADMIN_PLANOR", replication::ReplicaBorra, {QString("11019995")});
        QCOMPARE(g.filas(cuentaSql("11019995"), "DEMO_GRUPO").size(), 1);
        QVERIFY(g.filas(cuentaSql("11019995"), "DEMO_PV1").isEmpty());

        g.ejecuta("DELETE FROM TA_CONFIGURACION WHERE CLAVE = 'GRP_Tipos'");
        g.ejecuta(altaCuenta("11019994", "Nueva"));
        replica("@ADMIN_PLANOR", replication::ReplicaGraba, {QString("11019994")});
        QVERIFY(g.filas(cuentaSql("11019994"), "DEMO_GRUPO").isEmpty());
        QCOMPARE(g.filas(cuentaSql("11019994"), "DEMO_PV1").size(), 1);
        QVERIFY(script.shown().empty());
    }

    // Values: a text reading "null" arrives as that text (only a real Null is NULL), the
    // excluded columns are never inserted and OBSERVACIONES never updated, dates and amounts
    // arrive as they are.
    void valoresYColumnasExcluidas()
    {
        GruposPrueba g({"INSERT INTO PLANOR_USUARIOS (GRUPOUSER, CUENTA) VALUES ('x', 'y')"});
        testsupport::ScriptedDialogs script;
        g.ejecuta("INSERT INTO PLANORADIC (CODIGO, CONTACTO, CALLE, OBSERVACIONES, "
                  "LIMITE_CREDITO, fechahora_grabacion) VALUES ('11010101', 'null', "
                  "'San Martín 1', 'nota', 1234.5678, '2024-03-05T10:20:30')");
        const QString sql = QStringLiteral("SELECT CODIGO, CONTACTO, CALLE, OBSERVACIONES, "
                                           "LIMITE_CREDITO, fechahora_grabacion FROM "
                                           "PLANORADIC WHERE CODIGO = '11010101'");
        replica("PLANORADIC", replication::ReplicaGraba, {QString("11010101")});
        for (const QString &d : kDestinos)
            QCOMPARE(g.filas(sql, d),
                     QStringList{"11010101|null|San Martín 1|<null>|"
                                 "1234.5678|2024-03-05T10:20:30.000"});

        g.ejecuta("UPDATE PLANORADIC SET CONTACTO = 'NULL', CALLE = NULL, OBSERVACIONES = "
                  "'otra' WHERE CODIGO = '11010101'");
        replica("PLANORADIC", replication::ReplicaGraba, {QString("11010101")});
        for (const QString &d : kDestinos)
            QCOMPARE(
                g.filas("SELECT CONTACTO, CALLE FROM PLANORADIC WHERE CODIGO = '11010101'", d),
                QStringList{"NULL|<null>"});
        g.ejecuta("UPDATE PLANORADIC SET CONTACTO = 'Ana' WHERE CODIGO = '11010101'");
        replica("PLANORADIC", replication::ReplicaGraba, {QString("11010101")});
        for (const QString &d : kDestinos)
            QCOMPARE(
                g.valor("SELECT CONTACTO FROM PLANORADIC WHERE CODIGO = '11010101'", d).toString(),
                QString("Ana"));
        QVERIFY(
            g.valor("SELECT OBSERVACIONES FROM PLANORADIC WHERE CODIGO = '11010101'", "DEMO_GRUPO")
                .isNull());
        QVERIFY(script.shown().empty());
    }

    // Floating-point values arrive with every digit that tells them apart, date and time
    // values with their milliseconds, by insert and by update.
    void precisionDeLosValores()
    {
        const QString crea =
            QStringLiteral("CREATE TABLE V_TA_COLORES (Color varchar(10) NOT NULL PRIMARY KEY, "
                           "Factor float NULL, Momento datetime NULL)");
        GruposPrueba g({crea,
                        "INSERT INTO V_TA_COLORES VALUES ('R', 0.1E0 + 0.2E0, "
                        "'2024-03-05T10:20:30.123')",
                        "INSERT INTO V_TA_COLORES VALUES ('G', 123456789.12345678E0, "
                        "'2024-03-05T23:59:59.997')"});
        for (const QString &d : kDestinos)
            g.ejecuta(crea, d);
        testsupport::ScriptedDialogs script;
        const QString sql = QStringLiteral("SELECT Color, Factor, Momento FROM V_TA_COLORES "
                                           "ORDER BY Color");
        for (const char *c : {"R", "G"})
            replica("V_TA_COLORES", replication::ReplicaGraba, {QString(c)});
        const QStringList origen = g.filas(sql);
        QCOMPARE(origen,
                 (QStringList{"G|123456789.12345678|2024-03-05T23:59:59.997",
                              "R|0.30000000000000004|2024-03-05T10:20:30.123"}));
        g.igualEnDestinos(sql, {"DEMO_PV1", "DEMO_PV2"});
        g.ejecuta("UPDATE V_TA_COLORES SET Factor = 1.0E0 / 3, Momento = "
                  "'2024-03-05T10:20:30.127' WHERE Color = 'R'");
        replica("V_TA_COLORES", replication::ReplicaGraba, {QString("R")});
        g.igualEnDestinos(sql, {"DEMO_PV1", "DEMO_PV2"});
        QCOMPARE(g.filas(sql).last(), QString("R|0.3333333333333333|2024-03-05T10:20:30.127"));
        QVERIFY(script.shown().empty());
    }

    // Columns a point of sale keeps for itself: ID, IMAGEN, TRANSMISION, RECEPCION and
    // OBSERVACIONES are never inserted; ID, IMAGE, OBSERVACIONES and DescripcionAdicional
    // never updated, while IMAGEN, TRANSMISION and RECEPCION are.
    void columnasPropiasDelDestino()
    {
        const QString crea = QStringLiteral(
            "CREATE TABLE V_TA_COLORES (Color varchar(10) NOT NULL PRIMARY KEY, ID int NULL, "
            "IMAGEN varchar(10) NULL, IMAGE varchar(10) NULL, TRANSMISION varchar(10) NULL, "
            "RECEPCION varchar(10) NULL, OBSERVACIONES varchar(10) NULL, "
            "DescripcionAdicional varchar(10) NULL, Nombre varchar(10) NULL)");
        GruposPrueba g({crea,
                        "INSERT INTO V_TA_COLORES VALUES ('R', 1, 'i', 'e', 't', 'r', "
                        "'o', 'd', 'Rojo')"});
        for (const QString &d : kDestinos)
            g.ejecuta(crea, d);
        testsupport::ScriptedDialogs script;
        const QString sql = QStringLiteral("SELECT * FROM V_TA_COLORES");
        replica("V_TA_COLORES", replication::ReplicaGraba, {QString("R")});
        for (const char *pv : {"DEMO_PV1", "DEMO_PV2"})
            QCOMPARE(g.filas(sql, pv),
                     QStringList{"R|<null>|<null>|e|<null>|<null>|<null>|d|Rojo"});
        QVERIFY(g.filas(sql, "DEMO_GRUPO").isEmpty());

        g.ejecuta("UPDATE V_TA_COLORES SET ID = 2, IMAGEN = 'i2', IMAGE = 'e2', "
                  "TRANSMISION = 't2', RECEPCION = 'r2', OBSERVACIONES = 'o2', "
                  "DescripcionAdicional = 'd2', Nombre = 'ROJO'");
        replica("V_TA_COLORES", replication::ReplicaGraba, {QString("R")});
        for (const char *pv : {"DEMO_PV1", "DEMO_PV2"})
            QCOMPARE(g.filas(sql, pv), QStringList{"R|<null>|i2|e|t2|r2|<null>|d|ROJO"});
        QVERIFY(script.shown().empty());
    }

    // Points of sale whose tables differ: each takes the columns it has, in its own order.
    void columnasDistintasPorDestino()
    {
        GruposPrueba g({"CREATE TABLE V_TA_COLORES (Color varchar(10) NOT NULL PRIMARY KEY, "
                        "Nombre varchar(10) NULL, Tono varchar(10) NULL)",
                        "INSERT INTO V_TA_COLORES VALUES ('R', 'Rojo', 'claro')"});
        g.ejecuta("CREATE TABLE V_TA_COLORES (Color varchar(10) NOT NULL PRIMARY KEY, "
                  "Nombre varchar(10) NULL)",
                  "DEMO_PV1");
        g.ejecuta("CREATE TABLE V_TA_COLORES (Tono varchar(10) NULL, Color varchar(10) NOT NULL "
                  "PRIMARY KEY, Nombre varchar(10) NULL)",
                  "DEMO_PV2");
        testsupport::ScriptedDialogs script;
        replica("V_TA_COLORES", replication::ReplicaGraba, {QString("R")});
        const QString sql = QStringLiteral("SELECT * FROM V_TA_COLORES");
        QCOMPARE(g.filas(sql, "DEMO_PV1"), QStringList{"R|Rojo"});
        QCOMPARE(g.filas(sql, "DEMO_PV2"), QStringList{"claro|R|Rojo"});
        QVERIFY(script.shown().empty());
    }

    // A table missing on one target: told once, naming the point of sale and its database;
    // the other targets still get the row.
    void tablaAusenteEnUnDestino()
    {
        GruposPrueba g;
        g.ejecuta("DROP TABLE PLANORADIC", "DEMO_PV2");
        g.ejecuta("INSERT INTO PLANORADIC (CODIGO, CONTACTO) VALUES ('11010101', 'Ana')");
        testsupport::ScriptedDialogs script;
        script.expectMsgBox("La tabla PLANORADIC no existe en la base de datos DEMO_PV2 del "
                            "Punto de ventas Punto de Venta Rosario",
                            platform::vbOK);
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("^table \"PLANORADIC\" missing on \"DEMO_PV2\""));
        replica("PLANORADIC", replication::ReplicaGraba, {QString("11010101")});
        QVERIFY(script.allUsed());
        QCOMPARE(script.last().title, QString("Atención"));
        g.igualEnDestinos("SELECT * FROM PLANORADIC WHERE CODIGO = '11010101'",
                          {"DEMO_PV1", "DEMO_GRUPO"});
    }

    // Operation 7 writes nothing; a change that names no row is refused, and so is a value
    // for a key column the table lacks (never sent half-built).
    void operacionesYCambiosRehusados()
    {
        GruposPrueba g;
        testsupport::ScriptedDialogs script;
        g.ejecuta(altaCuenta("11019993", "Nueva"));
        replica("@ADMIN_PLANOR", 7, {QString("11019993")});
        QVERIFY(g.filas(cuentaSql("11019993"), "DEMO_PV1").isEmpty());
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("^replication refused: no key value for "
                                                "\"PLANOR\"$"));
        replica("@ADMIN_PLANOR", replication::ReplicaGraba, {});
        QVERIFY(g.filas(cuentaSql("11019993"), "DEMO_PV1").isEmpty());
        replication::ChangeSet cambios;
        QVERIFY_THROWS_EXCEPTION(platform::VbError,
                                 cambios.add("@ADMIN_PLANOR", replication::ReplicaGraba,
                                             {QString("11019993"), QString("x")}));
        QVERIFY(cambios.isEmpty());
        QVERIFY(g.filas(cuentaSql("11019993"), "DEMO_PV1").isEmpty());

        replica("@ADMIN_PLANOR", replication::ReplicaGraba, {QString("11019993")});
        g.igualEnDestinos(cuentaSql("11019993"));
        QVERIFY(script.shown().empty());
    }

    // A link lost on a target during a write is reopened silently and the write runs again,
    // as for any statement of the target's connection: no refusal, no message.
    void enlacePerdidoEnDestino()
    {
        GruposPrueba g;
        testsupport::ScriptedDialogs script;
        g.ejecuta(altaCuenta("11019994", "Primera"));
        replica("@ADMIN_PLANOR", replication::ReplicaGraba, {QString("11019994")});
        replication::ConectaBaseDestino("EMBEBIDO", "DEMO_PV1", "demo", QString())
            .gCnn()
            .simulateLostLink();
        g.ejecuta(altaCuenta("11019995", "Segunda"));
        replica("@ADMIN_PLANOR", replication::ReplicaGraba, {QString("11019995")});
        g.igualEnDestinos(cuentaSql("11019995"));
        QVERIFY(g.filas("SELECT * FROM AUX_ERR").isEmpty());
        QVERIFY(script.shown().empty());
    }

    // A point of sale whose server goes away between two saves: its kept connection is
    // found dead before any write, the point of sale is told, recorded as disconnected and
    // passed over, and the program goes on; the others get the row. Back again, the next
    // save reaches it and records it as connected.
    void puntoDeVentaQueSeVa()
    {
        GruposPrueba g;
        testsupport::ScriptedDialogs script;
        const QString estado =
            QStringLiteral("SELECT CASE WHEN CONECTADO = 1 THEN 1 ELSE 0 END, CASE WHEN "
                           "ULTIMA_DETECCION IS NULL THEN 0 ELSE 1 END FROM V_TA_TPV WHERE "
                           "CODIGO = '   1'");
        g.ejecuta(altaCuenta("11019997", "Primera"));
        replica("@ADMIN_PLANOR", replication::ReplicaGraba, {QString("11019997")});
        QCOMPARE(g.filas(estado), QStringList{"1|0"});
        // Kept and still answering, it is recorded as connected at each save.
        g.ejecuta("UPDATE V_TA_TPV SET CONECTADO = 0 WHERE CODIGO = '   1'");
        replica("@ADMIN_PLANOR", replication::ReplicaGraba, {QString("11019997")});
        QCOMPARE(g.filas(estado), QStringList{"1|0"});

        // The server goes away: the kept link is dead, and no connection reaches it.
        ado::Connection &kept =
            replication::ConectaBaseDestino("EMBEBIDO", "DEMO_PV1", "demo", QString()).gCnn();
        kept.simulateLostLink(1000);
        data::gDBRemota().gCnn().simulateLostLink(1000);
        g.ejecuta(altaCuenta("11019998", "Segunda"));
        script.expectMsgBox("No se pudo conectar al Punto de ventas Punto de Venta Centro",
                            platform::vbOK);
        replica("@ADMIN_PLANOR", replication::ReplicaGraba, {QString("11019998")});
        QVERIFY(script.allUsed());
        QCOMPARE(script.last().title, QString("Aviso al operador"));
        QCOMPARE(g.filas(estado), QStringList{"0|1"});
        g.igualEnDestinos(cuentaSql("11019998"), {"DEMO_PV2", "DEMO_GRUPO"});
        QVERIFY(g.filas(cuentaSql("11019998"), "DEMO_PV1").isEmpty());
        QVERIFY(g.filas("SELECT * FROM AUX_ERR").isEmpty());

        // A kept target whose link drops during a write and cannot be reopened fails that
        // statement: no question, the program goes on.
        data::DB_Dll &pv2 = replication::ConectaBaseDestino("EMBEBIDO", "DEMO_PV2", "demo", "");
        pv2.gCnn().simulateLostLink(1000);
        pv2.EjecutaConsultaSQL(QStringLiteral("DELETE FROM PLANOR WHERE CODIGO = '11019998'"));
        QVERIFY(pv2.gCnn().errors().Count() > 0);
        QVERIFY(!pv2.gOpenFlag);
        QCOMPARE(g.filas(cuentaSql("11019998"), "DEMO_PV2").size(), 1);
        pv2.gCnn().simulateLostLink(0);

        // Back in service.
        kept.simulateLostLink(0);
        data::gDBRemota().gCnn().simulateLostLink(0);
        replica("@ADMIN_PLANOR", replication::ReplicaGraba, {QString("11019998")});
        g.igualEnDestinos(cuentaSql("11019998"));
        QCOMPARE(g.valor(estado).toInt(), 1);
        QVERIFY(script.allUsed());
    }

    // A statement a target refuses: told to the user and, for an update or a delete, written
    // to AUX_ERR (without the password); a refused insert leaves no AUX_ERR row. The other
    // targets are still updated.
    void sentenciaRechazada()
    {
        GruposPrueba g({"UPDATE V_TA_TPV SET PassWord = 'Cl4ve-Secreta' WHERE CODIGO = '   1'"});
        g.ejecuta("DROP TABLE PLANOR", "DEMO_PV1");
        g.ejecuta("CREATE TABLE PLANOR (CODIGO varchar(15) NOT NULL PRIMARY KEY, "
                  "DESCRIPCION varchar(5) NULL, TITULO bit NOT NULL DEFAULT 0)",
                  "DEMO_PV1");
        testsupport::ScriptedDialogs script;
        // Each refusal is logged as well as told.
        const QRegularExpression rechazo("^target \"DEMO_PV1\" refused: \"String or binary "
                                         "data would be truncated");
        QTest::ignoreMessage(QtWarningMsg, rechazo);
        script.expectMsgBox("Error en base de datos ", platform::vbOK);
        g.ejecuta(altaCuenta("11019991", "Descripción larga"));
        replica("@ADMIN_PLANOR", replication::ReplicaGraba, {QString("11019991")});
        QVERIFY(script.allUsed());
        QCOMPARE(script.last().title, QString("Atencion"));
        g.igualEnDestinos(cuentaSql("11019991"), {"DEMO_PV2", "DEMO_GRUPO"});
        QVERIFY(g.filas("SELECT sql FROM AUX_ERR").isEmpty());

        g.ejecuta("INSERT INTO PLANOR (CODIGO, DESCRIPCION) VALUES ('11019991', 'Corta')",
                  "DEMO_PV1");
        g.ejecuta("UPDATE PLANOR SET DESCRIPCION = 'Otra larga' WHERE CODIGO = '11019991'");
        script.expectMsgBox("No se pudo actualizar la base de datos DEMO_PV1 Server: EMBEBIDO",
                            platform::vbOK);
        QTest::ignoreMessage(QtWarningMsg, rechazo);
        replica("@ADMIN_PLANOR", replication::ReplicaGraba, {QString("11019991")});
        QVERIFY(script.allUsed());
        QCOMPARE(script.last().title, QString("Atención"));
        QCOMPARE(script.last().buttons, int(platform::vbCritical));
        g.igualEnDestinos(cuentaSql("11019991"), {"DEMO_PV2", "DEMO_GRUPO"});
        // The row holds the statement with its values written in, as it was run.
        const QStringList errores = g.filas("SELECT sql FROM AUX_ERR ORDER BY ID");
        QCOMPARE(errores.size(), 1);
        QCOMPARE(errores.last(),
                 QString("UPDATE PLANOR SET DESCRIPCION='Otra larga' WHERE codigo = '11019991'"));
        for (const QString &fila : g.filas("SELECT * FROM AUX_ERR"))
            QVERIFY(!fila.contains("Cl4ve-Secreta"));
        for (const auto &s : script.shown())
            QVERIFY(!s.prompt.contains("Cl4ve-Secreta"));
    }

    // The company's disk fills once a change has committed: the replication's own write
    // there (the error row of a copy's refusal) fails, and the operator reads that the
    // account is saved and what its copies leave pending, never the engine's "no se grabó
    // nada". The account stays saved; the copies that take it get it.
    void discoLlenoDeLaEmpresaTrasGrabar()
    {
        testsupport::DiscoLleno disco;
        GruposPrueba g;
        g.ejecuta("DROP TABLE PLANOR", "DEMO_PV1");
        g.ejecuta("CREATE TABLE PLANOR (CODIGO varchar(15) NOT NULL PRIMARY KEY, "
                  "DESCRIPCION varchar(5) NULL, TITULO bit NOT NULL DEFAULT 0)",
                  "DEMO_PV1");
        g.ejecuta("INSERT INTO PLANOR (CODIGO, DESCRIPCION) VALUES ('11010101', 'Corta')",
                  "DEMO_PV1");
        replication::ChangeSet cambios;
        cambios.add("@ADMIN_PLANOR", replication::ReplicaGraba, {QString("11010101")});
        cambios.writeWith([] {
            data::gDB().gCnn().Execute(
                "UPDATE PLANOR SET DESCRIPCION = 'Otra larga' WHERE CODIGO = '11010101'");
        });
        testsupport::ScriptedDialogs script;
        script.expectMsgBox("La cuenta 11010101 ya está grabada en la base de datos DEMO; "
                            "falló un paso de su copia",
                            platform::vbIgnore);
        script.expectMsgBox("No se pudo actualizar la base de datos DEMO_PV1", platform::vbOK);
        disco.llena({QStringLiteral("DEMO")});
        cambios.replicate();
        disco.libera();
        QVERIFY(script.allUsed());
        const QString texto = script.shown().front().prompt;
        QVERIFY2(texto.contains("No hay espacio libre en el disco de la base de datos DEMO.\r\n"),
                 qPrintable(texto));
        QVERIFY2(texto.contains("las copias que faltan quedan pendientes y se enviarán en la "
                                "próxima grabación"),
                 qPrintable(texto));
        QVERIFY2(!texto.contains("no se grabó nada"), qPrintable(texto));
        QCOMPARE(g.valor("SELECT DESCRIPCION FROM PLANOR WHERE CODIGO = '11010101'").toString(),
                 QString("Otra larga"));
        g.igualEnDestinos(cuentaSql("11010101"), {"DEMO_PV2", "DEMO_GRUPO"});
    }

    // Every window's committed change is named so when a step of its copies fails: the
    // account's save and delete, its additional data, its cost-centre lines, its access rows.
    void fallaTrasGrabarEnCadaVentana_data()
    {
        QTest::addColumn<QString>("tabla");
        QTest::addColumn<int>("operacion");
        QTest::addColumn<QString>("grabado");
        const int graba = replication::ReplicaGraba;
        const int borra = replication::ReplicaBorra;
        QTest::newRow("cuenta") << "@ADMIN_PLANOR" << graba
                                << "La cuenta 11010101 ya está grabada";
        QTest::newRow("baja") << "@ADMIN_PLANOR" << borra
                              << "La baja de la cuenta 11010101 ya está grabada";
        QTest::newRow("datos adicionales")
            << "PLANORADIC" << graba
            << "Los datos adicionales de la cuenta 11010101 ya están grabados";
        QTest::newRow("centros de costo")
            << "PLANORCCOSTO" << borra
            << "Los centros de costo de la cuenta 11010101 ya están grabados";
        QTest::newRow("accesos") << "PLANOR_USUARIO" << graba
                                 << "Los accesos de la cuenta 11010101 ya están grabados";
    }
    void fallaTrasGrabarEnCadaVentana()
    {
        QFETCH(QString, tabla);
        QFETCH(int, operacion);
        QFETCH(QString, grabado);
        GruposPrueba g;
        replication::ChangeSet cambios;
        QVariantList claves{QString("11010101")};
        if (tabla == QLatin1String("PLANOR_USUARIO"))
            claves << QString("ADMIN");
        cambios.add(tabla, operacion, claves);
        platform::VbError lleno(ado::adErrProviderFailed,
                                "No hay espacio libre en el disco de la base de datos DEMO: no se "
                                "grabó nada. Libere espacio en el disco y vuelva a intentarlo.");
        lleno.Provider.push_back({ado::adErrProviderFailed, ado::nativeDiskFull, "HY000",
                                  lleno.Description, QString()});
        const replication::CommittedChange enCurso(cambios.changes().front());
        const QString texto = replication::AfterCommit(lleno).Description;
        QVERIFY2(texto.startsWith(grabado
                                  + " en la base de datos DEMO; falló un paso de su "
                                    "copia en los puntos de venta y el grupo:\r\nNo hay "
                                    "espacio libre en el disco de la base de datos DEMO."),
                 qPrintable(texto));
        QVERIFY2(!texto.contains("no se grabó nada"), qPrintable(texto));
    }
};

PLANOR_TEST_CLASS(TstReplicacion)
#include "tst_replicacion.moc"
