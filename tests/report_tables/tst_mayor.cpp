// The ledger work table: ledger by date, by due date and with applications, the trial
// balance, foreign currency, the nothing-moved road, the cost-centre ledger, stopping,
// users and failures.

#include "EmpresaReportes.h"
#include "TestRegistry.h"

#include "platform/Dialogs.h"
#include "rules/GeneradoresReportes.h"
#include "rules/KXDLL.h"
#include "suite/VentanaProgreso.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using rules::KXDLL;

namespace {

QStringList plan()
{
    return {
        EmpresaReglas::cuenta("1", "ACTIVO", true),
        EmpresaReglas::cuenta("110101", "CAJA", false),
        EmpresaReglas::cuenta("110102", "BANCO", false),
        EmpresaReglas::cuenta("110103", "VALORES", false),
        QStringLiteral("INSERT INTO TA_TITCOPIADORES (CODIGO, DESCRIPCION, Desde, Hasta) "
                       "VALUES ('C2', 'Todo', '1', '9'), ('C1', 'Caja', '110101', '110102')"),
        QStringLiteral("INSERT INTO TA_COTIZACION (ID, MONEDA1, MONEDA2) VALUES (1, 1, 4), "
                       "(2, 1, 0)"),
    };
}

Linea linea(const QString &cuenta, const QString &fecha, const QString &dh, double importe,
            int asiento)
{
    Linea l;
    l.cuenta = cuenta;
    l.fecha = fecha;
    l.dh = dh;
    l.importe = importe;
    l.asiento = asiento;
    l.numero = QStringLiteral("%1").arg(asiento, 8, 10, QChar(u'0'));
    return l;
}

// The worked example: 100 carried forward, then debit 30 and credit 50 in January; a "d"
// line, a summary line and a line with a due date in a second account.
QStringList ejemplo()
{
    Linea vto = linea("110102", "05/01/2024", "d", 10, 4);
    vto.vencimiento = QStringLiteral("31/03/2024");
    Linea resumen = linea("110102", "06/01/2024", "H", 10, 5);
    resumen.resumen = 1;
    Linea blanco = linea("110101", "10/01/2024", "D", 30, 2);
    blanco.detalle = QStringLiteral("   ");
    Linea comillas = linea("110101", "20/01/2024", "H", 50, 3);
    comillas.detalle = QStringLiteral("it's");
    return plan() << linea("110101", "15/12/2023", "D", 100, 1).sql() << blanco.sql()
                  << comillas.sql() << vto.sql() << resumen.sql();
}

const QString kColumnasMayor = QStringLiteral(
    "SELECT CUENTA, [NUMERO ASIENTO], Detalle, [Importe-Debe], [Importe-Haber], SALDO_PARCIAL, "
    "Saldo_Anterior, Saldo_Periodo, Saldo_Actual, TituloCopiador, ConVto, vencimiento "
    "FROM AUX_MAYORES WHERE Usuario = '%1'");
const QString kColumnasBalance =
    QStringLiteral("SELECT CUENTA, Saldo_Anterior, [Importe-Debe], [Importe-Haber], Saldo_Actual, "
                   "TituloCopiador FROM AUX_MAYORES WHERE Usuario = '%1'");

void mayor(KXDLL &k, bool esMayor, const QString &desde = QStringLiteral("01/01/2024"),
           const QString &hasta = QStringLiteral("31/01/2024"), const QString &moneda = QString(),
           bool porVto = false, bool porAplicacion = false, const QString &lIn = QString())
{
    QStringList centros;
    k.GeneraAuxiliarMayor(QStringLiteral("2"), desde, hasta, esMayor, false, centros, std::nullopt,
                          std::nullopt, std::nullopt, std::nullopt, moneda, porVto, porAplicacion,
                          lIn);
}

// Reaches the class's private look-ups, as the generators do.
struct Consultas final : rules::GeneradoresReportes {
    using GeneradoresReportes::Obtiene_Copiador;
    using GeneradoresReportes::ObtieneCotizacion;
    using GeneradoresReportes::ObtieneSaldos;
    void Mayor(const rules::ContextoReporte &, const QString &, const QString &, const QString &,
               bool, bool, QStringList &, const rules::OpcionesMayor &) override
    {
    }
    void SaldosMensuales(const rules::ContextoReporte &, const QString &, const QString &,
                         bool) override
    {
    }
    void Subdiarios(const rules::ContextoReporte &, QString &, const QString &, const QString &,
                    const std::optional<QVariant> &) override
    {
    }
};

} // namespace

class TstMayor : public QObject {
    Q_OBJECT

    // The cost-centre ledger of four lines of centre 1: the prior year's debit, a debit before
    // the report's first day, then a debit and a credit within it; `importes` in that order.
    void mayorPorCentroDeCostoCon(const QStringList &importes, const QStringList &esperadas)
    {
        const auto centro = [](const QString &periodo, int asiento, const QString &fecha,
                               const QString &dh, const QString &importe) {
            return QStringLiteral("INSERT INTO MV_ASIENTOSCCOSTO (PERIODO, MES_OPERATIVO, "
                                  "[NUMERO ASIENTO], CUENTA, SECUENCIA, CCOSTO, TIPO_REG, FECHA, "
                                  "[DEBE-HABER], IMPORTE) VALUES ('%1', 1, %2, '110101', 1, "
                                  "'   1', 'AS', '%3', '%4', %5)")
                .arg(periodo)
                .arg(asiento)
                .arg(fecha, dh)
                .arg(importe);
        };
        Linea gasto = linea("110101", "15/01/2024", "D", 25, 2);
        gasto.detalle = QStringLiteral("Gasto");
        EmpresaReportes e(plan() << gasto.sql()
                                 << QStringLiteral("INSERT INTO MV_EJERCICIOS (PERIODO, "
                                                   "[Fecha Desde], [fecha hasta]) VALUES (1, "
                                                   "'01/01/2023', '31/12/2023'), (2, "
                                                   "'01/01/2024', '31/12/2024')")
                                 << centro("1", 9, "10/06/2023", "D", importes[0])
                                 << centro("2", 1, "05/01/2024", "D", importes[1])
                                 << centro("2", 2, "15/01/2024", "d", importes[2])
                                 << centro("2", 3, "20/01/2024", "H", importes[3]));
        KXDLL k;
        QStringList centros{QString(), QStringLiteral("   "), QStringLiteral("1")};
        k.GeneraAuxiliarMayor("2", "10/01/2024", "31/01/2024", true, true, centros);
        QVERIFY(centros.isEmpty());
        QCOMPARE(comoTextos(e.filas(QStringLiteral(
                     "SELECT CCosto, [NUMERO ASIENTO], Detalle, [Importe-Debe], [Importe-Haber], "
                     "SALDO_PARCIAL, Saldo_Anterior, Saldo_Periodo, Saldo_Actual FROM "
                     "AUX_MAYORES WHERE Usuario = 'ana'"))),
                 esperadas);
    }

private slots:
    void mayorPorFechaYBalance()
    {
        EmpresaReportes e(ejemplo());
        KXDLL k;
        mayor(k, true);
        QCOMPARE(comoTextos(e.filas(kColumnasMayor.arg("ana"))),
                 QStringList({
                     "110101|NULL|NULL|NULL|NULL|NULL|100.0000|NULL|NULL|C1|NULL|NULL",
                     "110101|2|  |30.0000|0.0000|130.0000|NULL|-20.0000|80.0000|C1|N|NULL",
                     "110101|3|its|0.0000|50.0000|80.0000|NULL|-20.0000|80.0000|C1|N|NULL",
                     "110102|NULL|NULL|NULL|NULL|NULL|0.0000|NULL|NULL|C1|NULL|NULL",
                     "110102|4|Mov|10.0000|0.0000|10.0000|NULL|10.0000|10.0000|C1|S|31/03/2024",
                 }));
        mayor(k, false);
        QCOMPARE(comoTextos(e.filas(kColumnasBalance.arg("ana"))),
                 QStringList({"110101|100.0000|30.0000|50.0000|80.0000|NULL",
                              "110102|0.0000|10.0000|0.0000|10.0000|NULL"}));
        QVERIFY(e.dialogos.shown().empty());
    }

    // A cost-centre list without elements goes to the error guard, its transaction begun:
    // Abort rolls it back and leaves; Ignore goes on with nothing to write and commits.
    void mayorPorCentroDeCostoSinLista()
    {
        EmpresaReportes e(ejemplo());
        KXDLL k;
        for (const int respuesta : {int(platform::vbAbort), int(platform::vbIgnore)}) {
            QStringList centros;
            e.dialogos.expectMsgBox(QString(), respuesta);
            k.GeneraAuxiliarMayor("2", "10/01/2024", "31/01/2024", true, true, centros);
            QVERIFY(e.dialogos.allUsed());
            QVERIFY(e.dialogos.last().title.contains(QLatin1String("GeneraAuxiliarMayor")));
            QCOMPARE(data::gDB().gCnn().transactionCount(), 0);
            QVERIFY(e.filas(kColumnasMayor.arg("ana")).empty());
        }
        QVERIFY(!suite::ventanaProgreso().Ventana());
    }

    // A movement line without amount goes to the error guard: Abort leaves the run without
    // that account's rows, Ignore writes it as 0. The trial balance only sums the lines.
    void lineaSinImporte()
    {
        EmpresaReportes e(ejemplo());
        e.ejecuta(QStringLiteral("UPDATE MV_ASIENTOS SET IMPORTE = NULL WHERE "
                                 "[NUMERO ASIENTO] = 2"));
        KXDLL k;
        e.dialogos.expectMsgBox(QStringLiteral("Uso no válido de Null"), platform::vbAbort);
        mayor(k, true);
        QVERIFY(e.dialogos.allUsed());
        QVERIFY(e.filas(kColumnasMayor.arg("ana")).empty());
        e.dialogos.expectMsgBox(QStringLiteral("Uso no válido de Null"), platform::vbIgnore);
        mayor(k, true);
        QVERIFY(e.dialogos.allUsed());
        QCOMPARE(comoTextos(e.filas(kColumnasMayor.arg("ana"))).mid(1, 1),
                 QStringList({"110101|2|  |0.0000|0.0000|100.0000|NULL|-50.0000|50.0000|C1|N|"
                              "NULL"}));
        mayor(k, false);
        QCOMPARE(comoTextos(e.filas(kColumnasBalance.arg("ana"))).mid(0, 1),
                 QStringList({"110101|100.0000|0.0000|50.0000|50.0000|NULL"}));
        QCOMPARE(e.dialogos.shown().size(), size_t(2));
    }

    void porVencimientoYConAplicaciones()
    {
        Linea a = linea("110103", "10/01/2024", "D", 5, 1);
        a.vencimiento = QStringLiteral("28/02/2024");
        Linea b = linea("110103", "12/01/2024", "D", 7, 2);
        b.vencimiento = QStringLiteral("15/01/2024");
        Linea c = linea("110103", "14/01/2024", "H", 2, 3);
        EmpresaReportes e(
            plan() << a.sql() << b.sql() << c.sql()
                   << QStringLiteral("INSERT INTO MV_APLICACION (CUENTA, TC, SUCURSAL, NUMERO, "
                                     "LETRA, TCO_ORIGEN, SUCURSAL_ORIGEN, NUMERO_ORIGEN, "
                                     "LETRA_ORIGEN, IMPORTE) VALUES ('110103', 'FC', '0001', "
                                     "'00000001', 'A', 'RC', '0002', '00000100', 'B', 3), "
                                     "('110103', 'FC', '0001', '00000001', 'A', 'RC', '0002', "
                                     "'00000101', 'B', 2)"));
        KXDLL k;
        // Due dates first (a line without one takes its own date), the lines' own amounts.
        mayor(k, true, "01/01/2024", "31/01/2024", QString(), true, true);
        QCOMPARE(comoTextos(e.filas(QStringLiteral(
                     "SELECT [NUMERO ASIENTO], SALDO_PARCIAL, ConVto, vencimiento, AP_TCO FROM "
                     "AUX_MAYORES WHERE Usuario = 'ana' AND Fecha IS NOT NULL"))),
                 QStringList({"3|-2.0000|N|14/01/2024|NULL", "2|5.0000|S|15/01/2024|NULL",
                              "1|10.0000|S|28/02/2024|NULL"}));
        // One row per application, with the applied amount and the origin voucher.
        mayor(k, true, "01/01/2024", "31/01/2024", QString(), false, true);
        QCOMPARE(comoTextos(e.filas(QStringLiteral(
                     "SELECT [NUMERO ASIENTO], [Importe-Debe], [Importe-Haber], SALDO_PARCIAL, "
                     "ConVto, vencimiento, AP_TCO, AP_NUMERO, AP_LETRA FROM AUX_MAYORES WHERE "
                     "Usuario = 'ana' AND Fecha IS NOT NULL"))),
                 QStringList({"1|3.0000|0.0000|3.0000|S|28/02/2024|RC  |00000100|B",
                              "1|2.0000|0.0000|5.0000|S|28/02/2024|RC  |00000101|B",
                              "2|7.0000|0.0000|12.0000|S|15/01/2024|FC  |00000002|A",
                              "3|0.0000|2.0000|10.0000|N|NULL|FC  |00000003|A"}));
    }

    void monedaExtranjera()
    {
        QStringList datos = plan();
        for (auto [fecha, dh, importe, n] :
             {std::tuple{"15/12/2023", "D", 400.0, 1}, std::tuple{"10/01/2024", "D", 120.0, 2},
              std::tuple{"20/01/2024", "H", 200.0, 3}}) {
            Linea l = linea("110101", fecha, dh, importe, n);
            l.cotizacion = 1;
            datos << l.sql();
        }
        EmpresaReportes e(datos);
        KXDLL k;
        const QString importes = QStringLiteral(
            "SELECT [Importe-Debe], [Importe-Haber], SALDO_PARCIAL, Saldo_Anterior, "
            "Saldo_Periodo, Saldo_Actual FROM AUX_MAYORES WHERE Usuario = 'ana'");
        // Currency 2 at 4 per unit: the worked example again.
        mayor(k, true, "01/01/2024", "31/01/2024", QStringLiteral("2"));
        QCOMPARE(comoTextos(e.filas(importes)),
                 QStringList({"NULL|NULL|NULL|100.0000|NULL|NULL",
                              "30.0000|0.0000|130.0000|NULL|-20.0000|80.0000",
                              "0.0000|50.0000|80.0000|NULL|-20.0000|80.0000"}));
        // No currency asked: the local amounts, nothing divided.
        mayor(k, false);
        QCOMPARE(comoTextos(e.filas(kColumnasBalance.arg("ana"))),
                 QStringList({"110101|400.0000|120.0000|200.0000|320.0000|NULL"}));

        // A line that names no quotation (0, none, or one the table lacks) is divided by 1,
        // in the balances and in its own row alike.
        e.ejecuta(QStringLiteral("UPDATE MV_ASIENTOS SET ID_Cotiz = CASE [NUMERO ASIENTO] "
                                 "WHEN 1 THEN 0 WHEN 2 THEN 99 ELSE NULL END"));
        mayor(k, true, "01/01/2024", "31/01/2024", QStringLiteral("2"));
        QCOMPARE(comoTextos(e.filas(importes)),
                 QStringList({"NULL|NULL|NULL|400.0000|NULL|NULL",
                              "120.0000|0.0000|520.0000|NULL|-80.0000|320.0000",
                              "0.0000|200.0000|320.0000|NULL|-80.0000|320.0000"}));
        QVERIFY(e.dialogos.shown().empty());

        // A quotation without a rate stops the run before a row is written; the previous
        // report was deleted first.
        e.ejecuta(
            QStringLiteral("UPDATE MV_ASIENTOS SET ID_Cotiz = 2 WHERE [NUMERO ASIENTO] = 3"));
        e.dialogos.expectMsgBox(QStringLiteral("no tiene tasa para la moneda 2"),
                                platform::vbAbort);
        mayor(k, true, "01/01/2024", "31/01/2024", QStringLiteral("2"));
        e.dialogos.expectMsgBox(QStringLiteral("La moneda \"2;x\" no es válida"),
                                platform::vbAbort);
        mayor(k, true, "01/01/2024", "31/01/2024", QStringLiteral("2;x"));
        QVERIFY(e.dialogos.allUsed());
        QVERIFY(e.filas(kColumnasBalance.arg("ana")).empty());
    }

    void nadaMovidoEnElPeriodo()
    {
        EmpresaReportes e(ejemplo());
        KXDLL k;
        mayor(k, true, "01/02/2024", "29/02/2024");
        QCOMPARE(
            comoTextos(e.filas(kColumnasMayor.arg("ana"))),
            QStringList({"110101|NULL|NULL|NULL|NULL|NULL|80.0000|NULL|80.0000|C1|NULL|NULL",
                         "110102|NULL|NULL|NULL|NULL|NULL|10.0000|NULL|10.0000|C1|NULL|NULL"}));
        mayor(k, false, "01/02/2024", "29/02/2024");
        QVERIFY(e.filas(kColumnasBalance.arg("ana")).empty());
        // Blank dates choose no line: an empty report, no error.
        mayor(k, true, QString(), QString());
        QVERIFY(e.filas(kColumnasMayor.arg("ana")).empty());
        QVERIFY(e.dialogos.shown().empty());
    }

    // The road where nothing moved writes its rows at once: no progress window opens, so
    // there is no Cancel to press, and the busy pointer is never turned on (nor off: a
    // pointer the program had set before stays).
    void nadaMovidoSinProgresoNiEspera()
    {
        EmpresaReportes e(ejemplo());
        KXDLL k;
        struct Ventanas : QObject {
            int mostradas = 0;
            bool eventFilter(QObject *o, QEvent *ev) override
            {
                if (ev->type() == QEvent::Show && qobject_cast<suite::ProgresoWidget *>(o))
                    ++mostradas;
                return false;
            }
        } ventanas;
        qApp->installEventFilter(&ventanas);
        // A user who would press Cancel, and confirm, the moment the run offers it.
        int avances = 0;
        report_tables::FijaAvance([&](const QString &) {
            ++avances;
            if (suite::ProgresoWidget *v = suite::ventanaProgreso().Ventana())
                QTest::mouseClick(v->botonCancelar(), Qt::LeftButton);
        });
        QGuiApplication::setOverrideCursor(Qt::CrossCursor);
        mayor(k, true, "01/02/2024", "29/02/2024");
        const bool punteroIntacto = QGuiApplication::overrideCursor()
            && QGuiApplication::overrideCursor()->shape() == Qt::CrossCursor;
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
        report_tables::FijaAvance({});
        qApp->removeEventFilter(&ventanas);
        QCOMPARE(ventanas.mostradas, 0);
        QCOMPARE(avances, 0);
        QVERIFY(punteroIntacto);
        QVERIFY(e.dialogos.shown().empty());
        QCOMPARE(e.filas(kColumnasMayor.arg("ana")).size(), size_t(2));
    }

    void consultas()
    {
        EmpresaReportes e(plan());
        KXDLL k;
        // The first title by code whose range holds the account; ends included.
        QCOMPARE(Consultas::Obtiene_Copiador(k, "110101"), QStringLiteral("C1"));
        QCOMPARE(Consultas::Obtiene_Copiador(k, "110103"), QStringLiteral("C2"));
        QCOMPARE(Consultas::Obtiene_Copiador(k, "9"), QStringLiteral("C2"));
        QCOMPARE(Consultas::Obtiene_Copiador(k, "91"), rules::SinCopiador());
        QCOMPARE(rules::SinCopiador(), QString(4, QChar(0xFF)));
        QCOMPARE(Consultas::ObtieneCotizacion(k, QVariant(), "2"), 1.0);
        QCOMPARE(Consultas::ObtieneCotizacion(k, 0, "2"), 1.0);
        QCOMPARE(Consultas::ObtieneCotizacion(k, 1, "2"), 4.0);
        QCOMPARE(Consultas::ObtieneCotizacion(k, 99, "2"), 1.0);
        // A currency without its column reaches the handler; going on returns 0.
        e.dialogos.expectMsgBox(QString(), platform::vbIgnore);
        QCOMPARE(Consultas::ObtieneCotizacion(k, 1, "7"), 0.0);
        QVERIFY(e.dialogos.allUsed());
        QCOMPARE(e.dialogos.last().title.contains(QStringLiteral("ObtieneCotizacion")), true);
        // Any kind but the two gives 0; the kind is read without regard to case.
        QCOMPARE(Consultas::ObtieneSaldos(k, "1", "2", "01/01/2024", "31/01/2024", "110101",
                                          QVariant(QStringLiteral("OTRO")))
                     .units,
                 qint64(0));
        QCOMPARE(Consultas::ObtieneSaldos(k, "1", "2", "01/01/2024", "31/01/2024", "110101",
                                          QVariant(QStringLiteral("periodo")))
                     .units,
                 qint64(0));
    }

    // A covering title whose code is Null gives the empty text, as the look-up does; an
    // account no title covers gives the four 255s. In every row kind that carries it.
    void tituloCopiadorSinCodigo()
    {
        EmpresaReportes e(ejemplo());
        e.ejecuta(QStringLiteral("DROP TABLE TA_TITCOPIADORES"));
        e.ejecuta(QStringLiteral("CREATE TABLE TA_TITCOPIADORES (CODIGO varchar(4) NULL, "
                                 "DESCRIPCION varchar(50) NULL, Desde varchar(15) NULL, "
                                 "Hasta varchar(15) NULL)"));
        e.ejecuta(QStringLiteral("INSERT INTO TA_TITCOPIADORES (CODIGO, Desde, Hasta) VALUES "
                                 "(NULL, '110101', '110101'), ('C9', '110101', '110102')"));
        KXDLL k;
        QCOMPARE(Consultas::Obtiene_Copiador(k, "110101"), QString());
        QCOMPARE(Consultas::Obtiene_Copiador(k, "110102"), QStringLiteral("C9"));
        const QString titulos = QStringLiteral(
            "SELECT DISTINCT CUENTA, TituloCopiador FROM AUX_MAYORES WHERE Usuario = 'ana' "
            "ORDER BY CUENTA");
        const QStringList esperados{QStringLiteral("110101|"), QStringLiteral("110102|C9")};
        mayor(k, true);
        QCOMPARE(comoTextos(e.filas(titulos)), esperados);
        mayor(k, true, "01/02/2024", "29/02/2024");
        QCOMPARE(comoTextos(e.filas(titulos)), esperados);
    }

    // Each stretch written shows its last movement line: the account, and the line's date
    // and entry number.
    void progresoPorLinea()
    {
        EmpresaReportes e(ejemplo());
        KXDLL k;
        report_tables::FijaCuentasPorTramo(1);
        QStringList vistos;
        report_tables::FijaAvance([&](const QString &detalle) {
            if (detalle != QLatin1String("110102") && detalle != QLatin1String("110103"))
                return;
            suite::ProgresoWidget *v = suite::ventanaProgreso().Ventana();
            vistos << v->etiquetaDetalle()->text();
            // Looked at by eye: the line under the account.
            v->grab().save(QCoreApplication::applicationDirPath() + "/VentanaProgreso.png");
        });
        mayor(k, true);
        QCOMPARE(vistos,
                 QStringList({QStringLiteral("110101\n20/01/2024       -          3"),
                              QStringLiteral("110102\n05/01/2024       -          4")}));
    }

    void eleccionDeCuentas_data()
    {
        QTest::addColumn<QString>("desde");
        QTest::addColumn<QString>("hasta");
        QTest::addColumn<QString>("lista");
        QTest::addColumn<QStringList>("cuentas");
        QTest::newRow("desde") << "110102"
                               << ""
                               << "" << QStringList{"110102"};
        QTest::newRow("hasta") << ""
                               << "110101"
                               << "" << QStringList{"110101"};
        QTest::newRow("lista en lugar del rango")
            << "110102"
            << ""
            << "IN ('110101', '110103')" << QStringList{"110101"};
        QTest::newRow("like") << ""
                              << ""
                              << "LIKE '%02'" << QStringList{"110102"};
    }
    void eleccionDeCuentas()
    {
        QFETCH(QString, desde);
        QFETCH(QString, hasta);
        QFETCH(QString, lista);
        QFETCH(QStringList, cuentas);
        EmpresaReportes e(ejemplo());
        KXDLL k;
        QStringList centros;
        k.GeneraAuxiliarMayor("2", "01/01/2024", "31/01/2024", false, false, centros,
                              desde.isEmpty() ? std::nullopt : std::optional<QVariant>(desde),
                              hasta.isEmpty() ? std::nullopt : std::optional<QVariant>(hasta),
                              std::nullopt, std::nullopt, QString(), false, false, lista);
        QStringList leidas;
        for (const QVariantList &f : e.filas(kColumnasBalance.arg("ana")))
            leidas << f.at(0).toString();
        QCOMPARE(leidas, cuentas);
    }

    void usuariosYFallos()
    {
        EmpresaReportes e(ejemplo());
        KXDLL k;
        mayor(k, false);
        k.gUsuarioLogeado = QStringLiteral("beto ");
        mayor(k, true);
        QCOMPARE(e.filas(kColumnasBalance.arg("ana")).size(), size_t(2));
        QCOMPARE(e.filas(kColumnasMayor.arg("beto ")).size(), size_t(5));
        // A second run replaces the user's rows; the other user's stay.
        mayor(k, false);
        QCOMPARE(e.filas(kColumnasMayor.arg("beto ")).size(), size_t(2));
        QCOMPARE(e.filas(kColumnasBalance.arg("ana")).size(), size_t(2));
        // A condition that is not a plain list is refused after the delete: no rows; the
        // other user's stay.
        e.dialogos.expectMsgBox(QStringLiteral("no es válida"), platform::vbAbort);
        mayor(k, true, "01/01/2024", "31/01/2024", QString(), false, false,
              QStringLiteral("= '1' OR 1=1; DELETE FROM PLANOR"));
        QVERIFY(e.dialogos.allUsed());
        QVERIFY(e.filas(kColumnasMayor.arg("beto ")).empty());
        QCOMPARE(e.filas(kColumnasBalance.arg("ana")).size(), size_t(2));
        QCOMPARE(e.valor(QStringLiteral("SELECT COUNT(*) FROM PLANOR")).toInt(), 4);
        // No user at all: refused, nothing deleted.
        k.gUsuarioLogeado.clear();
        startup::gUsuarioActivo.clear();
        e.dialogos.expectMsgBox(QStringLiteral("No hay un usuario"), platform::vbAbort);
        mayor(k, true);
        QVERIFY(e.dialogos.allUsed());
        QCOMPARE(e.valor(QStringLiteral("SELECT COUNT(*) FROM AUX_MAYORES")).toInt(), 2);
    }

    // A stop confirmed as an account starts keeps the rows of the accounts before it and
    // writes none for it or after it; the user's previous report is gone, another user's
    // stays. `tope` 1 asks before every account; 0 leaves the stretches to the run's pace,
    // and the stop then falls at the start of the stretch where Cancel was seen.
    void detenerConSiYConNo_data()
    {
        QTest::addColumn<int>("respuesta");
        QTest::addColumn<int>("tope");
        QTest::newRow("Sí at 110206") << int(platform::vbYes) << 1;
        QTest::newRow("Sí, stretches at their pace") << int(platform::vbYes) << 0;
        QTest::newRow("No") << int(platform::vbNo) << 1;
    }
    void detenerConSiYConNo()
    {
        QFETCH(int, respuesta);
        QFETCH(int, tope);
        QStringList datos{EmpresaReglas::cuenta("1", "ACTIVO", true)};
        QStringList cuentas;
        for (int i = 1; i <= 12; ++i) {
            const QString codigo = QStringLiteral("1102%1").arg(i, 2, 10, QLatin1Char('0'));
            datos << EmpresaReglas::cuenta(codigo, "CUENTA", false)
                  << linea(codigo, "10/01/2024", "D", i, i).sql();
            cuentas << codigo;
        }
        EmpresaReportes e(datos);
        KXDLL k;
        const auto leidas = [&](const char *usuario) {
            QStringList r;
            for (const QVariantList &f : e.filas(kColumnasBalance.arg(usuario)))
                r << f.at(0).toString();
            return r;
        };
        // The previous reports of this user and of another.
        mayor(k, false);
        k.gUsuarioLogeado = QStringLiteral("beto");
        mayor(k, false);
        k.gUsuarioLogeado = QStringLiteral("ana");
        QCOMPARE(leidas("ana"), cuentas);

        // The user presses the window's Cancel as 110206 starts (by stretches: as the third
        // stretch starts).
        report_tables::FijaCuentasPorTramo(tope);
        int pasos = 0;
        QString alPreguntar;
        report_tables::FijaAvance([&](const QString &detalle) {
            ++pasos;
            if (alPreguntar.isEmpty()
                && (tope == 0 ? pasos == 3 : detalle == QLatin1String("110206"))) {
                alPreguntar = detalle;
                QTest::mouseClick(suite::ventanaProgreso().Ventana()->botonCancelar(),
                                  Qt::LeftButton);
            }
        });
        e.dialogos.expectMsgBox(QStringLiteral("¿Realmente desea Abortar el Proceso?"), respuesta);
        mayor(k, false);
        report_tables::FijaCuentasPorTramo(0);
        QVERIFY(e.dialogos.allUsed());
        QStringList esperadas = cuentas;
        if (respuesta == platform::vbYes) {
            esperadas.clear();
            for (const QString &c : cuentas)
                if (c < alPreguntar)
                    esperadas << c;
            QVERIFY2(!esperadas.isEmpty() && esperadas.size() < cuentas.size(),
                     qPrintable(alPreguntar));
        }
        if (tope == 1 && respuesta == platform::vbYes)
            QCOMPARE(esperadas, cuentas.mid(0, 5));
        QCOMPARE(leidas("ana"), esperadas);
        QCOMPARE(leidas("beto"), cuentas);
        QVERIFY(!suite::ventanaProgreso().Ventana());
    }

    void mayorPorCentroDeCosto()
    {
        mayorPorCentroDeCostoCon({"100", "40", "25", "5"},
                                 {"   1|2|Gasto|25.0000|0.0000|165.0000|140.0000|20.0000|160.0000",
                                  "   1|3||0.0000|5.0000|160.0000|140.0000|20.0000|160.0000"});
    }

    // A large company's amounts (17 digits) carried from line to line to the ten-thousandth:
    // the balance comes back to 0.
    void mayorPorCentroDeCostoExacto()
    {
        mayorPorCentroDeCostoCon(
            {"4500000000000.1234", "4499999999999.9999", "0.0001", "9000000000000.1234"},
            {"   1|2|Gasto|0.0001|0.0000|9000000000000.1234|9000000000000.1233|"
             "-9000000000000.1233|0.0000",
             "   1|3||0.0000|9000000000000.1234|0.0000|9000000000000.1233|"
             "-9000000000000.1233|0.0000"});
    }
};

PLANOR_TEST_CLASS(TstMayor)

#include "tst_mayor.moc"
