/*
 * Checks replication::ObtieneCamposClave against a table of names and their expected key columns.
 * Each data row gives a table name and its keys joined by commas, with an empty string meaning no
 * key. The test keeps the non-empty names that come back and requires that they sit at the front,
 * with no name after an empty slot. It then compares their join as text, so order and letter case
 * both count.
 */
#include "TestRegistry.h"

#include "replication/ModGruposEmp.h"

#include <QTest>

class TstCamposClave : public QObject {
    Q_OBJECT
private slots:
    void claves_data()
    {
        QTest::addColumn<QString>("tabla");
        QTest::addColumn<QString>("esperadas");
        // Each row is named after the table text itself, so a failing row shows which name failed;
        // the two Latin-1 strings fill the "tabla" and "esperadas" columns in that order.
        const auto fila = [](const char *tabla, const char *claves) {
            QTest::newRow(tabla) << QString::fromLatin1(tabla) << QString::fromLatin1(claves);
        };
        // The account master, with the marker in any case; decorated names match nothing.
        fila("@ADMIN_PLANOR", "codigo");
        fila("@admin_planor", "codigo");
        fila("PLANOR", "codigo");
        fila("[PLANOR]", "");
        fila("dbo.PLANOR", "");
        fila(" PLANOR", "");
        fila("PLANOR_USUARIO", "CODIGO");
        // A name one letter longer than PLANOR_USUARIO has keys of its own, so names are not
        // matched by prefix.
        fila("PLANOR_USUARIOS", "GrupoUser,Cuenta");
        fila("PLANORADIC", "CODIGO");
        fila("PLANORSUC", "CODIGO,SUCURSAL");
        fila("PLANORCCOSTO", "CODIGO,CCOSTO");
        // The business-unit lines by their real key, in the caller's order.
        fila("PLANORCCOSTO_UNEG", "CODIGO,UNEGOCIO,CCOSTO");
        // Keys built from the name keep the caller's letter case.
        fila("V_TA_Bancos", "IDBanco");
        fila("v_ta_bancos", "IDbanco");
        fila("V_TA_BANCOS", "IDBANCO");
        fila("V_TA_Cajas", "IDCajas");
        fila("V_TA_TipoArticulo", "IDTIPO");
        fila("V_TA_CPRA_VTA", "IDCOND_CPRA_VTA");
        fila("TA_CPRA_VTA", "CODIGO");
        fila("P_TA_TITULOs", "IDTITULO");
        fila("P_TA_Areas", "IDAreas");
        fila("P_TA_Funciones", "IDFunciones");
        fila("P_MA_Empresas", "IDEmpresa");
        fila("TA_Rubros", "IDRubro");
        fila("V_MA_ARTICULOS", "IDARTICULO");
        fila("MA_ARTICULOS", "IDARTICULO,DESCRIPCION");
        // Prefix families and their exceptions.
        fila("TA_MONEDAS", "CODIGO");
        fila("ta_configuracion", "Clave");
        fila("TA_TAREAS", "USUARIO,SISTEMA,TAREA");
        fila("TA_USUARIOS", "NOMBRE,GRUPO");
        fila("MA_CLIENTES", "Codigo,Codigo_sucursal");
        fila("MA_PROVEEDORES_X", "Codigo,Razon_Social");
        fila("MA_CONTACTOS", "IDCONTACTO");
        fila("ma_contratos", "id");
        fila("MA_CASH-GRUPO", "CODIGO_CASH");
        fila("MA_OTRA", "Codigo");
        // A bracketed name gets keys only where it has an entry of its own: [MA_CAJAS] does, while
        // [MA_OTRA] gets none even though MA_OTRA gets Codigo.
        fila("[MA_CAJAS]", "Codigo,nombre");
        fila("[MA_OTRA]", "");
        fila("MV_PROYECTOS", "ID,ASUNTO");
        fila("MV_OTRA", "");
        fila("MV_ASIENTOS",
             "CUENTA,SECUENCIA,TC,SUCURSAL,NUMERO,LETRA,[NUMERO ASIENTO],MES_OPERATIVO");
        fila("MV_APLICACION",
             "CUENTA,TC,SUCURSAL,NUMERO,LETRA,TCO_ORIGEN,"
             "IDCOMPROBANTE_ORIGEN,IDCOMPROBANTE_PRINT");
        // Tables the points of sale take with no key: only a condition names their rows.
        fila("VT_CLIENTES", "");
        fila("V_TA_STATUS", "");
        // An empty name gives no keys at all.
        fila("", "");
    }
    void claves()
    {
        QFETCH(QString, tabla);
        QFETCH(QString, esperadas);
        const auto c = replication::ObtieneCamposClave(tabla);
        QStringList obtenidas;
        // Once an empty slot appears, any later non-empty name fails the QVERIFY; {"CODIGO", "",
        // "X"} would fail at "X".
        bool vacioVisto = false;
        for (const QString &n : c) {
            // The names fill the first positions only.
            if (n.isEmpty())
                vacioVisto = true;
            else
                QVERIFY(!vacioVisto);
            if (!n.isEmpty())
                obtenidas << n;
        }
        // For {"CODIGO", "CCOSTO", ""} the join is "CODIGO,CCOSTO"; the comparison is
        // case-sensitive, so "IDbanco" and "IDBanco" differ.
        QCOMPARE(obtenidas.join(u','), esperadas);
    }
};

PLANOR_GUILESS_TEST_CLASS(TstCamposClave)
#include "tst_camposclave.moc"
