// Sub-journal and voucher-type checks.

#include "EmpresaReglas.h"
#include "TestRegistry.h"

#include "platform/Dialogs.h"
#include "platform/VbError.h"
#include "rules/KXDLL.h"
#include "rules/Lbc_Asiento.h"

#include <QTest>

using rules::KXDLL;
using rules::Lbc_Asiento;

namespace {

QString filaCuenta(const QString &tabla, const QString &codigo, int secuencia,
                   const QString &cuenta, const QString &desde = QString(),
                   const QString &hasta = QString(), const QString &dh = QStringLiteral("D"))
{
    return QStringLiteral("INSERT INTO %1 (CODIGO, SECUENCIA, CUENTA, [CUENTA-DESDE], "
                          "[CUENTA-HASTA], [DEBE-HABER]) "
                          "VALUES ('%2', %3, '%4', '%5', '%6', '%7')")
        .arg(tabla, codigo)
        .arg(secuencia)
        .arg(cuenta, desde, hasta, dh);
}

QStringList datos()
{
    const QString ff = QString(QChar(0x00FF));
    return {
        EmpresaReglas::config("PERIODO", "2024"),
        EmpresaReglas::cuenta("1", "ACTIVO", true),
        EmpresaReglas::cuenta("11", "CAJA Y BANCOS", true),
        EmpresaReglas::cuenta("1101", "CAJA", true),
        EmpresaReglas::cuenta("110101", "CAJA CHICA", false),
        EmpresaReglas::cuenta("1102", "BANCOS", true),
        EmpresaReglas::cuenta("110201", "BANCO CERRADO", false, true),
        EmpresaReglas::cuenta("110301", "VALORES", false),
        EmpresaReglas::cuenta("1105", "MONEDA", true),
        // Sub-journal VTAS: a title, a title with a range, a postable account, an account
        // missing from the chart, a withdrawn one, and a title padded with U+00FF.
        filaCuenta("MA_SUBDIARIOS", "VTAS", 1, "1101", QString(), QString(), "D"),
        filaCuenta("MA_SUBDIARIOS", "VTAS", 2, "1102", "110250", "110260", "H"),
        filaCuenta("MA_SUBDIARIOS", "VTAS", 3, "110301", QString(), QString(), "D"),
        filaCuenta("MA_SUBDIARIOS", "VTAS", 4, "1104"),
        filaCuenta("MA_SUBDIARIOS", "VTAS", 5, "110201"),
        filaCuenta("MA_SUBDIARIOS", "VTAS", 6, "1105" + ff),
        filaCuenta("TA_CUENTAS_COMPROBANTES", "FA", 1, "1101"),
        filaCuenta("TA_CUENTAS_COMPROBANTES", "FA", 2, "1102", "110250", "110260", "H"),
        filaCuenta("TA_CUENTAS_COMPROBANTES", "FA", 3, "1105" + ff),
        "INSERT INTO MA_SUBDIARIOSCOMPROBANTES (SUBDIARIO, TC) VALUES ('VTAS', 'FC')",
        "INSERT INTO MA_SUBDIARIOSCOMPROBANTES (SUBDIARIO, TC) VALUES ('VTAS', ' ND')",
        "INSERT INTO MA_SUBDIARIOSCOMPROBANTES (SUBDIARIO, TC) VALUES ('CPRA', 'FCC')",
        // Summary entries of VTAS in 2024: March in force, April cancelled, May with a Null
        // flag; and a 2023 entry over June.
        "INSERT INTO MV_CONTROL_AS_RES (SUBDIARIO, PERIODO, ID, Fecha_Desde, Fecha_Hasta, "
        "Anulado) VALUES ('VTAS', '2024', 1, '2024-03-01T00:00:00', '2024-03-31T00:00:00', 0)",
        "INSERT INTO MV_CONTROL_AS_RES (SUBDIARIO, PERIODO, ID, Fecha_Desde, Fecha_Hasta, "
        "Anulado) VALUES ('VTAS', '2024', 2, '2024-04-01T00:00:00', '2024-04-30T00:00:00', 1)",
        "INSERT INTO MV_CONTROL_AS_RES (SUBDIARIO, PERIODO, ID, Fecha_Desde, Fecha_Hasta, "
        "Anulado) VALUES ('VTAS', '2024', 3, '2024-05-01T00:00:00', '2024-05-31T00:00:00', NULL)",
        "INSERT INTO MV_CONTROL_AS_RES (SUBDIARIO, PERIODO, ID, Fecha_Desde, Fecha_Hasta, "
        "Anulado) VALUES ('VTAS', '2023', 4, '2024-06-01T00:00:00', '2024-06-30T00:00:00', 0)",
        "INSERT INTO MV_ASIENTOS (PERIODO, MES_OPERATIVO, [NUMERO ASIENTO], TIPO_REG, CUENTA, "
        "SECUENCIA, FECHA, IMPORTE, DETALLE, CABCUENTA) VALUES ('2024', 3, 7, 'VTAS', '110101', "
        "1, '2024-03-15T00:00:00', 100.5, 'VENTA', NULL)",
    };
}

} // namespace

class TstReglasSubdiarios : public QObject {
    Q_OBJECT

    static void periodoActivo(const QString &p) { startup::gPeriodoActivo = p; }

private slots:
    void init() { periodoActivo(QStringLiteral("2024")); }
    void cleanup() { periodoActivo(QString()); }

    void cuentaRango_data()
    {
        QTest::addColumn<bool>("deComprobante");
        QTest::addColumn<QString>("cuenta");
        QTest::addColumn<bool>("pertenece");
        QTest::addColumn<QString>("dh");
        QTest::newRow("under a title, side untouched") << false << "110101" << true << "x";
        QTest::newRow("range lower end") << false << "110250" << true << "H";
        QTest::newRow("range upper end") << false << "110260" << true << "H";
        QTest::newRow("above the range") << false << "110270" << false << "x";
        QTest::newRow("postable itself") << false << "110301" << true << "D";
        QTest::newRow("postable's neighbour") << false << "110302" << false << "x";
        QTest::newRow("missing account as a title") << false << "110455" << true << "x";
        QTest::newRow("withdrawn account as a title") << false << "11020188" << true << "x";
        QTest::newRow("code-255 padding removed") << false << "110501" << true << "x";
        QTest::newRow("other first levels") << false << "210101" << false << "x";
        QTest::newRow("type: under a title") << true << "110101" << true << "x";
        QTest::newRow("type: range end") << true << "110260" << true << "H";
        QTest::newRow("type: padding kept") << true << "110501" << false << "x";
    }

    void cuentaRango()
    {
        QFETCH(bool, deComprobante);
        QFETCH(QString, cuenta);
        QFETCH(bool, pertenece);
        QFETCH(QString, dh);
        EmpresaReglas empresa(datos());
        testsupport::ScriptedDialogs guion;
        KXDLL kx;
        QString lado = QStringLiteral("x");
        const bool r = deComprobante
            ? kx.ValidaCuentaRangoTC(QStringLiteral(" FA "), cuenta, lado)
            : kx.ValidaCuentaRangoSubdiario(QStringLiteral("VTAS "), cuenta, lado);
        QCOMPARE(r, pertenece);
        QCOMPARE(lado, dh);
        QVERIFY(guion.shown().empty());
    }

    void fechaSubdiario_data()
    {
        QTest::addColumn<QString>("subdiario");
        QTest::addColumn<QString>("fecha");
        QTest::addColumn<bool>("libre");
        QTest::newRow("first day in force") << "VTAS"
                                            << "01/03/2024" << false;
        QTest::newRow("last day in force") << " VTAS "
                                           << "31/03/2024" << false;
        QTest::newRow("day before") << "VTAS"
                                    << "29/02/2024" << true;
        QTest::newRow("cancelled entry") << "VTAS"
                                         << "15/04/2024" << true;
        QTest::newRow("Null flag passed over") << "VTAS"
                                               << "31/05/2024" << true;
        QTest::newRow("another period's entry") << "VTAS"
                                                << "15/06/2024" << true;
        QTest::newRow("sub-journal without entries") << "CPRA"
                                                     << "15/03/2024" << true;
    }

    void fechaSubdiario()
    {
        QFETCH(QString, subdiario);
        QFETCH(QString, fecha);
        QFETCH(bool, libre);
        EmpresaReglas empresa(datos());
        testsupport::ScriptedDialogs guion;
        KXDLL kx;
        Lbc_Asiento lbc;
        QCOMPARE(kx.ValidaFechaSubdiario(fecha, subdiario), libre);
        QCOMPARE(lbc.ValidaFechaSubdiario(fecha, subdiario), libre);
        QVERIFY(guion.shown().empty());
    }

    void fechaSubdiarioErrores()
    {
        EmpresaReglas empresa(datos());
        testsupport::ScriptedDialogs guion;
        KXDLL kx;
        Lbc_Asiento lbc;
        // A text that is no date: KXDLL reports it through its handler, Lbc_Asiento to the
        // caller.
        guion.expectMsgBox(QStringLiteral("no es una fecha"), platform::vbAbort);
        QVERIFY(!kx.ValidaFechaSubdiario(QStringLiteral("32/13/2024"), QStringLiteral("VTAS")));
        QVERIFY_THROWS_EXCEPTION(
            platform::VbError,
            lbc.ValidaFechaSubdiario(QStringLiteral("x"), QStringLiteral("VTAS")));
        // An active period that is not a number never reaches the statement.
        periodoActivo(QStringLiteral("2024 OR 1=1"));
        guion.expectMsgBox(QStringLiteral("entero"), platform::vbAbort);
        QVERIFY(!kx.ValidaFechaSubdiario(QStringLiteral("15/03/2024"), QStringLiteral("VTAS")));
        QVERIFY(guion.allUsed());
    }

    void tiposDeSubdiario_data()
    {
        QTest::addColumn<QString>("subdiario");
        QTest::addColumn<QString>("tc");
        QTest::addColumn<bool>("pertenece");
        QTest::newRow("any case") << "VTAS"
                                  << "fc" << true;
        QTest::newRow("stored with a leading blank") << " VTAS "
                                                     << "ND " << true;
        QTest::newRow("not its type") << "VTAS"
                                      << "FCC" << false;
        QTest::newRow("no such sub-journal") << "XXXX"
                                             << "FC" << false;
    }

    void tiposDeSubdiario()
    {
        QFETCH(QString, subdiario);
        QFETCH(QString, tc);
        QFETCH(bool, pertenece);
        EmpresaReglas empresa(datos());
        testsupport::ScriptedDialogs guion;
        KXDLL kx;
        Lbc_Asiento lbc;
        QCOMPARE(kx.ValidaSubdiarioTC(subdiario, tc), pertenece);
        QCOMPARE(lbc.ValidaSubdiarioTC(subdiario, tc), pertenece);
        QVERIFY(guion.shown().empty());
    }

    void tcRegistraciones()
    {
        EmpresaReglas empresa(datos());
        testsupport::ScriptedDialogs guion;
        KXDLL kx;
        Lbc_Asiento lbc;
        QVERIFY(kx.ValidaTCRegistraciones(QStringLiteral(" FC ")));
        QVERIFY(lbc.ValidaTCRegistraciones(QStringLiteral("FC")));
        QVERIFY(kx.ValidaTCRegistraciones(QStringLiteral("FCC"))); // whatever the sub-journal
        // KXDLL trims the stored code; Lbc_Asiento compares it as stored.
        QVERIFY(kx.ValidaTCRegistraciones(QStringLiteral("ND")));
        QVERIFY(!lbc.ValidaTCRegistraciones(QStringLiteral("ND")));
        QVERIFY(!kx.ValidaTCRegistraciones(QStringLiteral("NC")));
        QVERIFY(!lbc.ValidaTCRegistraciones(QStringLiteral("X' OR '1'='1")));
        QVERIFY(guion.shown().empty());
    }

    void asientoResumenAnulado_data()
    {
        QTest::addColumn<QString>("numero");
        QTest::addColumn<bool>("anulado");
        QTest::newRow("in force") << "03-0000001" << false;
        QTest::newRow("cancelled") << "04-0000002" << true;
        QTest::newRow("cancelled, short form") << "4-2" << true;
        QTest::newRow("month does not match") << "05-0000002" << false;
        QTest::newRow("Null flag") << "05-0000003" << false;
        QTest::newRow("no such entry") << "03-0000009" << false;
    }

    void asientoResumenAnulado()
    {
        QFETCH(QString, numero);
        QFETCH(bool, anulado);
        EmpresaReglas empresa(datos());
        for (const bool asiento : {false, true}) {
            testsupport::ScriptedDialogs guion;
            if (anulado)
                guion.expectMsgBox(QStringLiteral("Este Asiento Resumen ya fue Contrasentado!!!"),
                                   platform::vbOK);
            bool r = false;
            if (asiento) {
                Lbc_Asiento lbc;
                r = lbc.AsientoResumenAnulado(QStringLiteral("VTAS"), numero);
            } else {
                KXDLL kx;
                r = kx.AsientoResumenAnulado(QStringLiteral(" VTAS"), numero);
            }
            QCOMPARE(r, anulado);
            QVERIFY(guion.allUsed());
            QCOMPARE(guion.shown().size(), size_t(anulado ? 1 : 0));
            if (anulado)
                QCOMPARE(guion.last().buttons, int(platform::vbCritical));
        }
    }

    void asientoResumenMalFormado()
    {
        EmpresaReglas empresa(datos());
        testsupport::ScriptedDialogs guion;
        KXDLL kx;
        Lbc_Asiento lbc;
        guion.expectMsgBox(QStringLiteral("mes-número"), platform::vbAbort);
        QVERIFY(!kx.AsientoResumenAnulado(QStringLiteral("VTAS"), QStringLiteral("0000002")));
        guion.expectMsgBox(QStringLiteral("entero"), platform::vbAbort);
        QVERIFY(!lbc.AsientoResumenAnulado(QStringLiteral("VTAS"), QStringLiteral("04-2 OR 1=1")));
        QVERIFY(guion.allUsed());
    }

    void datosMvAsientos_data()
    {
        QTest::addColumn<QString>("nro");
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("valor");
        QTest::newRow("text column") << "7"
                                     << "DETALLE"
                                     << "VENTA";
        QTest::newRow("date column") << "7"
                                     << "FECHA"
                                     << "15/03/2024";
        QTest::newRow("amount") << "7"
                                << "importe"
                                << "100.5";
        QTest::newRow("Null column") << "7"
                                     << "CABCUENTA"
                                     << "";
        QTest::newRow("no such line") << "8"
                                      << "DETALLE"
                                      << "";
    }

    void datosMvAsientos()
    {
        QFETCH(QString, nro);
        QFETCH(QString, campo);
        QFETCH(QString, valor);
        EmpresaReglas empresa(datos());
        testsupport::ScriptedDialogs guion;
        KXDLL kx;
        QCOMPARE(kx.DatosMvAsientos(nro, QStringLiteral(" VTAS "), QStringLiteral("2024"),
                                    QStringLiteral(" 3 "), QStringLiteral("110101"), campo),
                 valor);
        QVERIFY(guion.shown().empty());
    }

    void datosMvAsientosErrores()
    {
        EmpresaReglas empresa(datos());
        testsupport::ScriptedDialogs guion;
        KXDLL kx;
        guion.expectMsgBox(QString(), platform::vbAbort); // a column that does not exist
        QCOMPARE(kx.DatosMvAsientos(7, QStringLiteral("VTAS"), QStringLiteral("2024"),
                                    QStringLiteral("3"), QStringLiteral("110101"),
                                    QStringLiteral("NOEXISTE")),
                 QString());
        guion.expectMsgBox(QStringLiteral("entero"), platform::vbAbort);
        QCOMPARE(kx.DatosMvAsientos(QStringLiteral("7 OR 1=1"), QStringLiteral("VTAS"),
                                    QStringLiteral("2024"), QStringLiteral("3"),
                                    QStringLiteral("110101"), QStringLiteral("DETALLE")),
                 QString());
        QVERIFY(guion.allUsed());
    }
};

PLANOR_TEST_CLASS(TstReglasSubdiarios)
#include "tst_reglas_subdiarios.moc"
