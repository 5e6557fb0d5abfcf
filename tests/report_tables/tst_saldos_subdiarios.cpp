// The monthly-balance and sub-journal work tables, and a cross-check of the trial balance
// and the ledger on the demo company.

#include "EmpresaReportes.h"
#include "TestRegistry.h"

#include "db/DemoCompany.h"
#include "platform/Dialogs.h"
#include "rules/KXDLL.h"
#include "rules/Lbc_Asiento.h"
#include "suite/VentanaProgreso.h"

#include <QMap>
#include <QPushButton>
#include <QTest>

using rules::KXDLL;

namespace {

QString cuentaAjustable(const QString &codigo, const QString &deprec = QString())
{
    return QStringLiteral("INSERT INTO PLANOR (CODIGO, DESCRIPCION, TITULO, AJUSTE, INDICE, "
                          "BIENES, CODIGO_DEPREC_ACUMULADA) VALUES ('%1', 'Cuenta %1', 0, 1, 1, "
                          "0, %2)")
        .arg(codigo, deprec.isEmpty() ? QStringLiteral("NULL") : u'\'' + deprec + u'\'');
}

Linea movimiento(const QString &cuenta, const QString &fecha, const QString &dh, double importe,
                 int asiento, int apertura = 0)
{
    Linea l;
    l.cuenta = cuenta;
    l.fecha = fecha;
    l.dh = dh;
    l.importe = importe;
    l.asiento = asiento;
    l.apertura = apertura;
    return l;
}

QStringList datosSaldos(const QString &ladoApertura, double apertura)
{
    return {
        EmpresaReglas::config("PERIODO", "2"),
        QStringLiteral("INSERT INTO MV_EJERCICIOS (PERIODO, [Fecha Desde], [fecha hasta]) VALUES "
                       "(1, '01/01/2023', '31/12/2023'), (2, '01/01/2024', '31/12/2024')"),
        QStringLiteral("INSERT INTO MA_INDAJUSTE ([AÑO], MES, INDICE1) VALUES (2023, 12, 1.5), "
                       "(2024, 1, 1), (2024, 12, 3)"),
        cuentaAjustable("210101"),
        cuentaAjustable("210102", "210103"),
        cuentaAjustable("210103"),
        cuentaAjustable("210104"),
        movimiento("210101", "01/01/2024", ladoApertura, apertura, 1, 1).sql(),
        movimiento("210101", "10/01/2024", "D", 200, 2).sql(),
        movimiento("210101", "11/01/2024", "D", 100, 3).sql(),
        movimiento("210101", "12/01/2024", "H", 120, 4).sql(),
        movimiento("210102", "10/12/2023", "D", 7, 5).sql(),
        movimiento("210103", "10/01/2024", "D", 9, 6).sql(),
    };
}

const QString kSaldos = QStringLiteral("SELECT Cuenta, Anio, Mes, Saldo, SaldoAjustado, "
                                       "Diferencia FROM AUX_SALDOSMENSUALES WHERE Usuario = "
                                       "'ana'");

} // namespace

class TstSaldosSubdiarios : public QObject {
    Q_OBJECT
private slots:
    void saldosMensuales()
    {
        QStringList datos = datosSaldos("D", 1000);
        // 210104's only line opens another period, before the range.
        Linea otraApertura = movimiento("210104", "01/01/2023", "D", 50, 7, 1);
        otraApertura.periodo = QStringLiteral("1");
        datos << otraApertura.sql();
        EmpresaReportes e(datos);
        startup::gPeriodoActivo = QStringLiteral("2");
        KXDLL k;
        k.GeneraAuxiliarSaldosMensuales("11/2023", "02/2024", false);
        // The account named as an accumulated depreciation and the one without an opening
        // line in the active period nor lines in the range get nothing; the months run
        // across the year's end.
        QCOMPARE(
            comoTextos(e.filas(kSaldos)),
            QStringList(
                {"210101|2024|NULL|1000.0000|0.0000|1000.0000",
                 "210101|2023|11|0.0000|0.0000|0.0000", "210101|2023|12|0.0000|0.0000|0.0000",
                 "210101|2024|1|300.0000|120.0000|180.0000", "210101|2024|2|0.0000|0.0000|0.0000",
                 "210102|2023|NULL|0.0000|0.0000|0.0000", "210102|2023|11|0.0000|0.0000|0.0000",
                 "210102|2023|12|7.0000|0.0000|7.0000", "210102|2024|1|0.0000|0.0000|0.0000",
                 "210102|2024|2|0.0000|0.0000|0.0000"}));
        // A range that ends before it starts: the opening row alone.
        k.GeneraAuxiliarSaldosMensuales("03/2024", "02/2024", false);
        QCOMPARE(comoTextos(e.filas(kSaldos)),
                 QStringList({"210101|2024|NULL|1000.0000|0.0000|1000.0000"}));
        // A period text of another form is refused and deletes nothing.
        e.dialogos.expectMsgBox(QStringLiteral("no tiene la forma mm/aaaa"), platform::vbAbort);
        k.GeneraAuxiliarSaldosMensuales("3/2024", "04/2024", false);
        QVERIFY(e.dialogos.allUsed());
        QCOMPARE(e.filas(kSaldos).size(), size_t(1));
        startup::gPeriodoActivo.clear();
    }

    // More accounts than the run has stretches, with accumulated depreciations among them
    // (the first code of the chart one of them): each other account gets its rows once,
    // whichever stretch holds it.
    void saldosMensualesDeMuchasCuentas()
    {
        QStringList datos{
            EmpresaReglas::config("PERIODO", "2"),
            QStringLiteral("INSERT INTO MV_EJERCICIOS (PERIODO, [Fecha Desde], [fecha hasta]) "
                           "VALUES (2, '01/01/2024', '31/12/2024')"),
        };
        const QStringList depreciaciones{"410100", "410103", "410123"};
        QStringList esperadas;
        for (int i = 0; i < 24; ++i) {
            const QString codigo = QStringLiteral("4101%1").arg(i, 2, 10, QLatin1Char('0'));
            // Each account names the next as its depreciation where that one is in the list.
            const QString siguiente = QStringLiteral("4101%1").arg(i + 1, 2, 10, QLatin1Char('0'));
            datos << cuentaAjustable(codigo,
                                     depreciaciones.contains(siguiente) ? siguiente : QString())
                  << movimiento(codigo, "10/01/2024", "D", i + 1, i + 1).sql();
            if (!depreciaciones.contains(codigo))
                esperadas << codigo + u'|' + QString::number(i + 1) + QStringLiteral(".0000");
        }
        datos << cuentaAjustable("410199", "410100");
        EmpresaReportes e(datos);
        startup::gPeriodoActivo = QStringLiteral("2");
        KXDLL k;
        k.GeneraAuxiliarSaldosMensuales("01/2024", "01/2024", false);
        QCOMPARE(comoTextos(e.filas(QStringLiteral(
                     "SELECT Cuenta, Saldo FROM AUX_SALDOSMENSUALES WHERE Usuario = 'ana' AND "
                     "Mes = 1 ORDER BY Cuenta"))),
                 esperadas);
        QCOMPARE(e.filas(QStringLiteral("SELECT Cuenta FROM AUX_SALDOSMENSUALES WHERE Usuario = "
                                        "'ana' AND Mes IS NULL"))
                     .size(),
                 size_t(esperadas.size()));
        startup::gPeriodoActivo.clear();
    }

    // A stop confirmed as an account starts keeps, committed, the rows of the accounts
    // before it (a full run's rows before the stop are gone); No goes on to the end.
    void saldosDetenidos_data()
    {
        QTest::addColumn<int>("respuesta");
        QTest::addColumn<int>("tope");
        QTest::newRow("Sí at 410106") << int(platform::vbYes) << 1;
        QTest::newRow("Sí, stretches at their pace") << int(platform::vbYes) << 0;
        QTest::newRow("No") << int(platform::vbNo) << 1;
    }
    void saldosDetenidos()
    {
        QFETCH(int, respuesta);
        QFETCH(int, tope);
        QStringList datos{
            EmpresaReglas::config("PERIODO", "2"),
            QStringLiteral("INSERT INTO MV_EJERCICIOS (PERIODO, [Fecha Desde], [fecha hasta]) "
                           "VALUES (2, '01/01/2024', '31/12/2024')"),
        };
        QStringList cuentas;
        for (int i = 1; i <= 12; ++i) {
            const QString codigo = QStringLiteral("4101%1").arg(i, 2, 10, QLatin1Char('0'));
            datos << cuentaAjustable(codigo) << movimiento(codigo, "10/01/2024", "D", i, i).sql();
            cuentas << codigo;
        }
        EmpresaReportes e(datos);
        startup::gPeriodoActivo = QStringLiteral("2");
        KXDLL k;
        const QString monthly = QStringLiteral("SELECT Cuenta FROM AUX_SALDOSMENSUALES WHERE "
                                               "Usuario = 'ana' AND Mes = 1 ORDER BY Cuenta");
        k.GeneraAuxiliarSaldosMensuales("01/2024", "01/2024", false);
        QCOMPARE(comoTextos(e.filas(monthly)), cuentas);

        report_tables::FijaCuentasPorTramo(tope);
        int pasos = 0;
        QString alPreguntar;
        report_tables::FijaAvance([&](const QString &detalle) {
            ++pasos;
            if (alPreguntar.isEmpty()
                && (tope == 0 ? pasos == 3 : detalle == QLatin1String("410106"))) {
                alPreguntar = detalle;
                QTest::mouseClick(suite::ventanaProgreso().Ventana()->botonCancelar(),
                                  Qt::LeftButton);
            }
        });
        e.dialogos.expectMsgBox(QStringLiteral("¿Realmente desea Cancelar el Proceso?"),
                                respuesta);
        k.GeneraAuxiliarSaldosMensuales("01/2024", "01/2024", false);
        QVERIFY(e.dialogos.allUsed());
        QStringList esperadas = cuentas;
        if (respuesta == platform::vbYes) {
            esperadas.clear();
            for (const QString &c : cuentas)
                if (c < alPreguntar)
                    esperadas << c;
            QVERIFY2(!esperadas.isEmpty() && esperadas.size() < cuentas.size(),
                     qPrintable(alPreguntar));
            if (tope == 1)
                QCOMPARE(esperadas, cuentas.mid(0, 5));
        }
        QCOMPARE(comoTextos(e.filas(monthly)), esperadas);
        // Each account kept has its opening row too, and nothing else is left.
        QCOMPARE(e.valor("SELECT COUNT(*) FROM AUX_SALDOSMENSUALES WHERE Usuario = 'ana'").toInt(),
                 2 * int(esperadas.size()));
        QVERIFY(!suite::ventanaProgreso().Ventana());
        startup::gPeriodoActivo.clear();
    }

    void saldosAjustados()
    {
        EmpresaReportes e(datosSaldos("H", 100));
        e.ejecuta(
            QStringLiteral("UPDATE MV_ASIENTOS SET IMPORTE = 30 WHERE [NUMERO ASIENTO] = 4"));
        startup::gPeriodoActivo = QStringLiteral("2");
        KXDLL k;
        // Origin index 1.5 against closing 3 for the opening; month index 1 against 3.
        k.GeneraAuxiliarSaldosMensuales("01/2024", "01/2024", true);
        QCOMPARE(comoTextos(e.filas(kSaldos)).mid(0, 2),
                 QStringList({"210101|2024|NULL|-100.0000|-50.0000|50.0000",
                              "210101|2024|1|270.0000|90.0000|-180.0000"}));
        QVERIFY(!e.filas(kSaldos).empty());
        // An opening line without amount cannot be restated: the guard is asked before any
        // row is written; Abort leaves the table empty, Ignore writes it as 0.
        e.ejecuta(QStringLiteral("UPDATE MV_ASIENTOS SET IMPORTE = NULL WHERE "
                                 "[NUMERO ASIENTO] = 1"));
        e.dialogos.expectMsgBox(QStringLiteral("Uso no válido de Null"), platform::vbAbort);
        k.GeneraAuxiliarSaldosMensuales("01/2024", "01/2024", true);
        QVERIFY(e.dialogos.allUsed());
        QVERIFY(e.filas(kSaldos).empty());
        e.dialogos.expectMsgBox(QStringLiteral("Uso no válido de Null"), platform::vbIgnore);
        k.GeneraAuxiliarSaldosMensuales("01/2024", "01/2024", true);
        QVERIFY(e.dialogos.allUsed());
        QCOMPARE(comoTextos(e.filas(kSaldos)).mid(0, 2),
                 QStringList({"210101|2024|NULL|0.0000|0.0000|0.0000",
                              "210101|2024|1|270.0000|90.0000|-180.0000"}));
        // The plain report counts it 0 and keeps the difference empty, with no question.
        k.GeneraAuxiliarSaldosMensuales("01/2024", "01/2024", false);
        QCOMPARE(comoTextos(e.filas(kSaldos)).mid(0, 1),
                 QStringList({"210101|2024|NULL|0.0000|0.0000|NULL"}));
        QVERIFY(e.dialogos.allUsed());
        e.ejecuta(QStringLiteral("UPDATE MV_ASIENTOS SET IMPORTE = 100 WHERE "
                                 "[NUMERO ASIENTO] = 1"));
        // Without the closing month's index the run stops with the message; the previous
        // report was deleted first and nothing of this one is kept: the table ends empty.
        e.ejecuta(QStringLiteral("DELETE FROM MA_INDAJUSTE WHERE MES = 12 AND [AÑO] = 2024"));
        e.dialogos.expectMsgBox(QStringLiteral("No Existe el Indice para el Período 12/2024  - "
                                               "mes de Cierre del Ejercicio: 31/12/2024"),
                                platform::vbOK);
        k.GeneraAuxiliarSaldosMensuales("01/2024", "01/2024", true);
        QVERIFY(e.dialogos.allUsed());
        QCOMPARE(e.dialogos.last().title, QStringLiteral("Aviso al operador"));
        QVERIFY(e.filas(kSaldos).empty());
        QVERIFY(!suite::ventanaProgreso().Ventana());
        startup::gPeriodoActivo.clear();
    }

    // Codes compare without their surrounding blanks, in the chart and in the journal: an
    // account stored with blanks before it gets its lines, and so do lines so written.
    void saldosDeCodigosConBlancos()
    {
        QStringList datos = datosSaldos("D", 0).mid(0, 3);
        datos << cuentaAjustable("  210101") << cuentaAjustable("210102")
              << movimiento("210101", "10/01/2024", "D", 200, 1).sql()
              << movimiento("  210102", "01/01/2024", "D", 1000, 2, 1).sql()
              << movimiento("  210102", "15/01/2024", "H", 50, 3).sql();
        EmpresaReportes e(datos);
        startup::gPeriodoActivo = QStringLiteral("2");
        KXDLL k;
        k.GeneraAuxiliarSaldosMensuales("01/2024", "02/2024", false);
        QCOMPARE(comoTextos(e.filas(kSaldos)),
                 QStringList({"210101|2024|NULL|0.0000|0.0000|0.0000",
                              "210101|2024|1|200.0000|0.0000|200.0000",
                              "210101|2024|2|0.0000|0.0000|0.0000",
                              "210102|2024|NULL|1000.0000|0.0000|1000.0000",
                              "210102|2024|1|0.0000|50.0000|-50.0000",
                              "210102|2024|2|0.0000|0.0000|0.0000"}));
        // The check of the indexes sees the same accounts: February has none.
        e.dialogos.expectMsgBox(QStringLiteral("No Existe el Indice para el Periodo: 2/2024"),
                                platform::vbOK);
        k.GeneraAuxiliarSaldosMensuales("01/2024", "02/2024", true);
        QVERIFY(e.dialogos.allUsed());
        QVERIFY(e.filas(kSaldos).empty());
        startup::gPeriodoActivo.clear();
    }

    // A row led by its credit side takes its date as the text dd/mm/yy: the day alone. A row
    // led by its debit side takes the date as stored.
    void subdiarioFechaDelLadoHaber()
    {
        const auto l = [](int asiento, int sec, const QString &dh) {
            Linea x = movimiento("110101", "05/01/2024 10:30", dh, 1, asiento);
            x.secuencia = sec;
            x.tipoReg = QStringLiteral("VT");
            return x.sql();
        };
        EmpresaReportes e({l(1, 1, "D"), l(1, 2, "H"), l(1, 3, "H"), l(2, 1, "D"), l(2, 2, "H")});
        KXDLL k;
        QString desde;
        k.GeneraAuxiliarSubdiarios(desde, "31/01/2024", "VT");
        QCOMPARE(comoTextos(e.filas(QStringLiteral(
                     "SELECT [numero asiento], fecha, DATEPART(hour, fecha), DATEPART(minute, "
                     "fecha) FROM AUX_SUBDIARIOS WHERE Usuario = 'ana'"))),
                 QStringList({"1|05/01/2024|0|0", "1|05/01/2024|0|0", "2|05/01/2024|10|30"}));
    }

    void subdiarioLadoALado()
    {
        const auto l = [](int asiento, int sec, const QString &cuenta, const QString &dh,
                          double importe, const QString &tipo = QStringLiteral("VT")) {
            Linea x = movimiento(cuenta, "05/01/2024", dh, importe, asiento);
            x.secuencia = sec;
            x.tipoReg = tipo;
            x.detalle = QStringLiteral("Asiento %1 %2").arg(asiento).arg(dh);
            return x.sql();
        };
        EmpresaReportes e({
            EmpresaReglas::config("PERIODO", "2"),
            EmpresaReglas::cuenta("110101", "CAJA", false),
            EmpresaReglas::cuenta("110102", "BANCO", false),
            // 3 debit lines and 1 credit line; 1 and 3; equal counts; another sub-journal.
            l(1, 1, "110103", "D", 1),
            l(1, 2, "110101", "D", 2),
            l(1, 3, "110102", "D", 3),
            l(1, 4, "110101", "H", 6),
            l(2, 1, "110101", "D", 9),
            l(2, 2, "110102", "H", 4),
            l(2, 3, "110101", "H", 5),
            l(2, 4, "110101", "X", 7),
            l(3, 1, "110101", "D", 1),
            l(3, 2, "110102", "H", 1),
            l(4, 1, "110101", "D", 1, "CP"),
            // An account stored with blanks before its code.
            EmpresaReglas::cuenta("  110104", "CAJA CHICA", false),
            l(5, 1, "110104", "D", 8),
            l(5, 2, "110101", "H", 8),
        });
        // Defaults the shorter side's columns keep where it has no line.
        e.ejecuta(QStringLiteral("DROP TABLE AUX_SUBDIARIOS"));
        e.ejecuta(QStringLiteral(
            "CREATE TABLE AUX_SUBDIARIOS (Usuario varchar(30) NULL, Periodo int NULL, "
            "Mes_Operativo smallint NULL, [numero asiento] int NULL, fecha datetime NULL, "
            "TC char(4) NULL, Sucursal char(4) NULL, Numero char(8) NULL, Letra char(1) NULL, "
            "Cabimporte money NULL, cuenta_D varchar(15) NULL DEFAULT '-', descripcion_D "
            "varchar(500) NULL DEFAULT 'sin linea', importe_D money NULL DEFAULT 0, concepto "
            "varchar(100) NULL, cuenta_H varchar(15) NULL DEFAULT '-', descripcion_H "
            "varchar(500) NULL DEFAULT 'sin linea', importe_H money NULL DEFAULT 0)"));
        KXDLL k;
        QString desde;
        k.GeneraAuxiliarSubdiarios(desde, "31/01/2024", "VT");
        QCOMPARE(desde, QStringLiteral("01/01/1990"));
        QCOMPARE(
            comoTextos(e.filas(QStringLiteral(
                "SELECT [numero asiento], fecha, concepto, cuenta_D, descripcion_D, "
                "importe_D, cuenta_H, descripcion_H, importe_H FROM AUX_SUBDIARIOS WHERE "
                "Usuario = 'ana'"))),
            QStringList({"1|05/01/2024|Asiento 1 D|110101|CAJA|2.0000|110101|CAJA|6.0000",
                         "1|05/01/2024|Asiento 1 D|110102|BANCO|3.0000|-|sin linea|0.0000",
                         "1|05/01/2024|Asiento 1 D|110103||1.0000|-|sin linea|0.0000",
                         "2|05/01/2024|Asiento 2 H|110101|CAJA|9.0000|110101|CAJA|5.0000",
                         "2|05/01/2024|Asiento 2 H|-|sin linea|0.0000|110102|BANCO|4.0000",
                         "3|05/01/2024|Asiento 3 D|110101|CAJA|1.0000|110102|BANCO|1.0000",
                         "5|05/01/2024|Asiento 5 D|110104|CAJA CHICA|8.0000|110101|CAJA|8.0000"}));
        // The other class writes for the user logged in at start-up.
        startup::gUsuarioActivo = QStringLiteral("beto");
        rules::Lbc_Asiento asiento;
        QString desde2 = QStringLiteral("01/01/2024");
        asiento.GeneraAuxiliarSubdiarios(desde2, "31/01/2024", "CP");
        QCOMPARE(e.valor("SELECT COUNT(*) FROM AUX_SUBDIARIOS WHERE Usuario = 'beto'").toInt(), 1);
        QCOMPARE(e.valor("SELECT COUNT(*) FROM AUX_SUBDIARIOS WHERE Usuario = 'ana'").toInt(), 7);
        // Stopped at the second entry: the rows of the first entry stay, committed; the
        // previous report's rows are gone.
        startup::gUsuarioActivo = QStringLiteral("ana");
        report_tables::FijaAvance([](const QString &detalle) {
            if (detalle == QLatin1String("0001-0000002"))
                QTest::mouseClick(suite::ventanaProgreso().Ventana()->botonCancelar(),
                                  Qt::LeftButton);
        });
        e.dialogos.expectMsgBox(QStringLiteral("¿Realmente desea abortar el proceso?"),
                                platform::vbYes);
        k.GeneraAuxiliarSubdiarios(desde, "31/01/2024", "VT");
        QVERIFY(e.dialogos.allUsed());
        QCOMPARE(comoTextos(e.filas(QStringLiteral("SELECT [numero asiento], cuenta_D FROM "
                                                   "AUX_SUBDIARIOS WHERE Usuario = 'ana'"))),
                 QStringList({"1|110101", "1|110102", "1|110103"}));
        QCOMPARE(e.valor("SELECT COUNT(*) FROM AUX_SUBDIARIOS WHERE Usuario = 'beto'").toInt(), 1);
        QVERIFY(!suite::ventanaProgreso().Ventana());
    }

    // A large company's amounts reach the sub-journal with every digit.
    void subdiarioConImportesGrandes()
    {
        Linea debe = movimiento("110101", "05/01/2024", "D", 0, 1);
        debe.importeExacto = QStringLiteral("9876543210987.6543");
        debe.tipoReg = QStringLiteral("VT");
        Linea haber = debe;
        haber.cuenta = QStringLiteral("110102");
        haber.dh = QStringLiteral("H");
        haber.secuencia = 2;
        EmpresaReportes e(
            {EmpresaReglas::config("PERIODO", "2"), EmpresaReglas::cuenta("110101", "CAJA", false),
             EmpresaReglas::cuenta("110102", "BANCO", false), debe.sql(), haber.sql()});
        KXDLL k;
        QString desde;
        k.GeneraAuxiliarSubdiarios(desde, "31/01/2024", "VT");
        QCOMPARE(comoTextos(e.filas(QStringLiteral(
                     "SELECT cuenta_D, importe_D, cuenta_H, importe_H FROM AUX_SUBDIARIOS WHERE "
                     "Usuario = 'ana'"))),
                 QStringList({"110101|9876543210987.6543|110102|9876543210987.6543"}));
    }

    // On the demo company the trial balance holds, per account, the sums of its journal
    // lines; debits equal credits; the ledger's last running balance is the current one.
    void empresaDemo()
    {
        EmpresaReportes e(db::demoScripts(QStringLiteral("company")), false);
        KXDLL k;
        QStringList centros;
        k.GeneraAuxiliarMayor("1", "01/01/1900", "31/12/2099", false, false, centros);
        const auto balance = e.filas(QStringLiteral(
            "SELECT CUENTA, [Importe-Debe], [Importe-Haber], Saldo_Actual FROM AUX_MAYORES "
            "WHERE Usuario = 'ana' ORDER BY CUENTA"));
        const auto sumas = e.filas(QStringLiteral(
            "SELECT CUENTA, SUM(CASE WHEN [DEBE-HABER] = 'D' THEN IMPORTE ELSE 0 END), "
            "SUM(CASE WHEN [DEBE-HABER] = 'H' THEN IMPORTE ELSE 0 END), SUM(CASE WHEN "
            "[DEBE-HABER] = 'D' THEN IMPORTE ELSE -IMPORTE END) FROM MV_ASIENTOS WHERE "
            "ESRESUMEN = 0 GROUP BY CUENTA ORDER BY CUENTA"));
        QVERIFY(balance.size() > 5);
        const auto importes = [](const std::vector<QVariantList> &filas) {
            QStringList r;
            for (const QVariantList &f : filas)
                r << f.at(0).toString() + u'|' + monto(f.at(1)) + u'|' + monto(f.at(2)) + u'|'
                        + monto(f.at(3));
            return r;
        };
        QCOMPARE(importes(balance), importes(sumas));
        double debe = 0, haber = 0;
        for (const QVariantList &f : balance) {
            debe += f.at(1).toDouble();
            haber += f.at(2).toDouble();
        }
        QCOMPARE(monto(debe), monto(haber));

        k.GeneraAuxiliarMayor("1", "01/01/1900", "31/12/2099", true, false, centros);
        QCOMPARE(e.valor("SELECT COUNT(*) FROM AUX_MAYORES WHERE Usuario = 'ana' AND "
                         "[NUMERO ASIENTO] IS NOT NULL")
                     .toInt(),
                 e.valor("SELECT COUNT(*) FROM MV_ASIENTOS WHERE ESRESUMEN = 0").toInt());
        QCOMPARE(e.valor("SELECT COUNT(*) FROM AUX_MAYORES WHERE Usuario = 'ana' AND "
                         "[NUMERO ASIENTO] IS NULL")
                     .toInt(),
                 int(balance.size()));
        // The last movement row of each account ends on its current balance.
        QMap<QString, QString> ultimos;
        for (const QVariantList &f : e.filas(QStringLiteral(
                 "SELECT CUENTA, SALDO_PARCIAL FROM AUX_MAYORES WHERE Usuario = 'ana'")))
            ultimos.insert(f.at(0).toString(), f.at(0).toString() + u'|' + monto(f.at(1)));
        QStringList esperado;
        for (const QVariantList &f : sumas)
            esperado << f.at(0).toString() + u'|' + monto(f.at(3));
        const QStringList leido = ultimos.values();
        QCOMPARE(leido, esperado);
        QVERIFY(e.dialogos.shown().empty());
    }
};

PLANOR_TEST_CLASS(TstSaldosSubdiarios)

#include "tst_saldos_subdiarios.moc"
