// Fiscal years and periods.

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

const QString kSinEjercicios =
    QStringLiteral("No se han creado Ejercicios!!!\rPara crear un Ejercicio debe hacerlo desde "
                   "la configuración del sistema");

// Fiscal years written as "2023:100 2024:000": the period, then Cerrado, Cancelacion and
// Cierre as 1, 0 or n (Null); each year runs from 1 January to 31 December.
QStringList ejercicios(const QString &descripcion)
{
    QStringList filas;
    for (const QString &e : descripcion.split(u' ', Qt::SkipEmptyParts)) {
        const QString anio = e.section(u':', 0, 0);
        const QString f = e.section(u':', 1, 1);
        const auto flag = [&](int i) {
            return f.at(i) == u'n' ? QStringLiteral("NULL") : QString(f.at(i));
        };
        filas << QStringLiteral("INSERT INTO MV_EJERCICIOS (PERIODO, Descripcion, [Fecha Desde], "
                                "[fecha hasta], Cerrado, Cancelacion, Cierre) VALUES "
                                "(%1, 'EJ %1', '%1-01-01T00:00:00', '%1-12-31T00:00:00', "
                                "%2, %3, %4)")
                     .arg(anio, flag(0), flag(1), flag(2));
    }
    return filas;
}

QString linea(const QString &periodo, int mes, int numero, const QString &fecha,
              bool ajuste = false, const QString &ajusteHasta = QStringLiteral("NULL"))
{
    return QStringLiteral("INSERT INTO MV_ASIENTOS (PERIODO, MES_OPERATIVO, [NUMERO ASIENTO], "
                          "TIPO_REG, CUENTA, SECUENCIA, FECHA, EsAjuste, Ajuste_Hasta) VALUES "
                          "('%1', %2, %3, '', '110101', 1, '%4', %5, %6)")
        .arg(periodo)
        .arg(mes)
        .arg(numero)
        .arg(fecha)
        .arg(int(ajuste))
        .arg(ajusteHasta);
}

QStringList base(const QString &anios = QStringLiteral("2022:110 2023:001 2024:000"))
{
    return QStringList{EmpresaReglas::config("PERIODO", "2024"),
                       EmpresaReglas::config("FECHAOPERDESDE", "01/01/2024"),
                       EmpresaReglas::config("FECHAOPERHASTA", "30/06/2024")}
    + ejercicios(anios);
}

} // namespace

class TstReglasEjercicios : public QObject {
    Q_OBJECT
private slots:
    void init() { startup::gPeriodoActivo = QStringLiteral("2024"); }
    void cleanup() { startup::gPeriodoActivo.clear(); }

    void ultimoDiaMes_data()
    {
        QTest::addColumn<QString>("mes");
        QTest::addColumn<QString>("anio");
        QTest::addColumn<int>("dias"); // 0: refused with an error
        QTest::newRow("February leap") << "02"
                                       << "2024" << 29;
        QTest::newRow("February") << "02"
                                  << "2023" << 28;
        QTest::newRow("April") << "04"
                               << "2024" << 30;
        QTest::newRow("December") << "12"
                                  << "2024" << 31;
        QTest::newRow("one digit") << "2"
                                   << "2024" << 29;
        QTest::newRow("month 13") << "13"
                                  << "2024" << 0;
        QTest::newRow("month 0") << "0"
                                 << "2024" << 0;
        QTest::newRow("not a month") << "x"
                                     << "2024" << 0;
        QTest::newRow("not a year") << "02"
                                    << "abcd" << 0;
    }

    void ultimoDiaMes()
    {
        QFETCH(QString, mes);
        QFETCH(QString, anio);
        QFETCH(int, dias);
        EmpresaReglas empresa(base());
        KXDLL kx;
        Lbc_Asiento lbc;
        if (dias == 0) {
            QVERIFY_THROWS_EXCEPTION(platform::VbError, kx.UltimoDiaMes(mes, anio));
            QVERIFY_THROWS_EXCEPTION(platform::VbError, lbc.UltimoDiaMes(mes, anio));
        } else {
            QCOMPARE(int(kx.UltimoDiaMes(mes, anio)), dias);
            QCOMPARE(int(lbc.UltimoDiaMes(mes, anio)), dias);
        }
    }

    void fechaOperativa()
    {
        EmpresaReglas empresa(base());
        KXDLL kx;
        QVERIFY(kx.ValidaFechaOperativa(QStringLiteral("01/01/2024")));
        QVERIFY(kx.ValidaFechaOperativa(QStringLiteral("30/06/2024")));
        QVERIFY(!kx.ValidaFechaOperativa(QStringLiteral("31/12/2023")));
        QVERIFY(!kx.ValidaFechaOperativa(QStringLiteral("01/07/2024")));
        QVERIFY_THROWS_EXCEPTION(platform::VbError,
                                 kx.ValidaFechaOperativa(QStringLiteral("31/02/2024")));
        empresa.ejecuta("DELETE FROM TA_CONFIGURACION WHERE CLAVE = 'FECHAOPERHASTA'");
        QVERIFY_THROWS_EXCEPTION(platform::VbError,
                                 kx.ValidaFechaOperativa(QStringLiteral("01/01/2024")));
    }

    void ultimoAjuste()
    {
        EmpresaReglas empresa(base()
                              << linea("2024", 3, 1, "2024-03-15T00:00:00")
                              << linea("2024", 12, 55, "2024-12-31T00:00:00", true, "'2024'"));
        testsupport::ScriptedDialogs guion;
        KXDLL kx;
        Lbc_Asiento lbc;
        for (const bool asiento : {false, true}) {
            QString fecha = QStringLiteral("x"), periodo = QStringLiteral("x");
            QVariant nro;
            if (asiento)
                lbc.UltimoAjuste(fecha, periodo, nro);
            else
                kx.UltimoAjuste(fecha, periodo, nro);
            QCOMPARE(fecha, QStringLiteral("31/12/2024"));
            QCOMPARE(periodo, QStringLiteral("2024"));
            QCOMPARE(nro.toInt(), 55);
        }
        // Without an adjustment entry in the period: empty texts and the Integer 0.
        startup::gPeriodoActivo = QStringLiteral("2023");
        QString fecha = QStringLiteral("x"), periodo = QStringLiteral("x");
        QVariant nro;
        kx.UltimoAjuste(fecha, periodo, nro);
        QCOMPARE(fecha, QString());
        QCOMPARE(periodo, QString());
        QCOMPARE(nro.typeId(), int(QMetaType::Short));
        QCOMPARE(nro.toInt(), 0);
        QVERIFY(guion.shown().empty());

        // Lbc_Asiento cannot read a Null period up to which the adjustment runs.
        empresa.ejecuta("UPDATE MV_ASIENTOS SET Ajuste_Hasta = NULL");
        QVERIFY_THROWS_EXCEPTION(platform::VbError, lbc.UltimoAjuste(fecha, periodo, nro));
    }

    void ejercicioRango()
    {
        EmpresaReglas empresa(base());
        testsupport::ScriptedDialogs guion;
        KXDLL kx;
        Lbc_Asiento lbc;
        QString desde, hasta;
        kx.EjercicioRango(desde, hasta);
        QCOMPARE(desde + u'|' + hasta, QStringLiteral("01/01/2024|31/12/2024"));
        lbc.EjercicioRango(desde, hasta);
        QCOMPARE(desde + u'|' + hasta, QStringLiteral("01/01/2024|31/12/2024"));
        kx.EjercicioRango(desde, hasta, QVariant(2023));
        QCOMPARE(desde + u'|' + hasta, QStringLiteral("01/01/2023|31/12/2023"));
        lbc.EjercicioRango(desde, hasta, QVariant(QStringLiteral("2022")));
        QCOMPARE(desde + u'|' + hasta, QStringLiteral("01/01/2022|31/12/2022"));
        QVERIFY(guion.shown().empty());

        // A year that does not exist, even with others in the table.
        guion.expectMsgBox(kSinEjercicios, platform::vbOK);
        kx.EjercicioRango(desde, hasta, QVariant(2030));
        QCOMPARE(desde + u'|' + hasta, QStringLiteral("|"));
        guion.expectMsgBox(kSinEjercicios, platform::vbOK);
        lbc.EjercicioRango(desde, hasta, QVariant(2030));
        QCOMPARE(desde + u'|' + hasta, QStringLiteral("|"));
        QVERIFY(guion.allUsed());
        QCOMPARE(guion.last().prompt, kSinEjercicios);

        // A period that is not a whole number never reaches the statement.
        guion.expectMsgBox(QStringLiteral("entero"), platform::vbAbort);
        kx.EjercicioRango(desde, hasta, QVariant(QStringLiteral("2024 OR 1=1")));
        QVERIFY_THROWS_EXCEPTION(platform::VbError,
                                 lbc.EjercicioRango(desde, hasta, QVariant(QStringLiteral("1;"))));
        QVERIFY(guion.allUsed());
    }

    void estadoPeriodo_data()
    {
        QTest::addColumn<QString>("anios");
        QTest::addColumn<QString>("periodo");
        QTest::addColumn<bool>("abierto");
        QTest::addColumn<QString>("mensaje");
        QTest::newRow("no fiscal years") << ""
                                         << "" << false << kSinEjercicios;
        QTest::newRow("period without a row") << "2023:100"
                                              << "2030" << true << "-";
        QTest::newRow("earliest year, open") << "2024:000 2025:000"
                                             << "" << true << "-";
        QTest::newRow("previous closed") << "2023:100 2024:000"
                                         << "" << true << "-";
        QTest::newRow("previous Null") << "2023:n00 2024:000"
                                       << "" << true << "-";
        QTest::newRow("previous open")
            << "2023:000 2024:000"
            << "" << false << "El Periodo anterior (2023) no tiene realizado el cierre";
        QTest::newRow("previous closed only by Cierre")
            << "2023:001 2024:000"
            << "" << false << "El Periodo anterior (2023) no tiene realizado el cierre";
        QTest::newRow("closed and cancelled")
            << "2024:110"
            << "" << false
            << "El Periodo tiene realizado el Cierre y la Cancelacion de saldos de cuentas de "
               "resultados";
        QTest::newRow("closed") << "2023:100 2024:100"
                                << "" << false
                                << "El Periodo tiene realizado el Cierre de libros contables ";
        QTest::newRow("cancelled")
            << "2024:010"
            << "" << false
            << "El Periodo tiene realizada la Cancelacion de saldos de cuentas de resultados";
        QTest::newRow("period given")
            << "2024:000 2025:000"
            << "2025" << false << "El Periodo anterior (2024) no tiene realizado el cierre";
    }

    void estadoPeriodo()
    {
        QFETCH(QString, anios);
        QFETCH(QString, periodo);
        QFETCH(bool, abierto);
        QFETCH(QString, mensaje);
        EmpresaReglas empresa(base(anios));
        testsupport::ScriptedDialogs guion;
        Lbc_Asiento lbc;
        QString texto = QStringLiteral("-");
        QVariant cierre = QStringLiteral("?"), cancelacion = QStringLiteral("?"), noCreado;
        QCOMPARE(lbc.ValidaEstadoPeriodoActual(texto, &cierre, &cancelacion, &noCreado, periodo),
                 abierto);
        QCOMPARE(texto, mensaje);
        QCOMPARE(noCreado.toBool(), anios.isEmpty());
        if (mensaje.startsWith(QLatin1String("El Periodo tiene"))) {
            QCOMPARE(cierre.toBool(), mensaje.contains(QLatin1String("Cierre")));
            QCOMPARE(cancelacion.toBool(), mensaje.contains(QLatin1String("Cancelacion")));
        }
        if (periodo == QLatin1String("2030"))
            QCOMPARE(cierre.toString(), QStringLiteral("?")); // untouched without a row
        QVERIFY(guion.shown().empty());
    }

    void periodoDadoQuedaEnLaInstancia()
    {
        EmpresaReglas empresa(base(QStringLiteral("2024:100 2025:000"))
                              << linea("2025", 1, 9, "2025-01-10T00:00:00", true, "'2025'"));
        testsupport::ScriptedDialogs guion;
        Lbc_Asiento lbc;
        QString mensaje;
        QVERIFY(lbc.ValidaEstadoPeriodoActual(mensaje, nullptr, nullptr, nullptr,
                                              QStringLiteral("2025")));
        QCOMPARE(lbc.PeriodoActual(), qint16(2025));
        QString desde, hasta;
        lbc.EjercicioRango(desde, hasta);
        QCOMPARE(desde, QStringLiteral("01/01/2025"));
        QVariant nro;
        lbc.UltimoAjuste(desde, hasta, nro);
        QCOMPARE(nro.toInt(), 9);
        QCOMPARE(lbc.UltimoNumeroAsiento(1), 10);

        // A period that is not a number is refused and the instance keeps its own.
        guion.expectMsgBox(QStringLiteral("entero"), platform::vbAbort);
        QVERIFY(!lbc.ValidaEstadoPeriodoActual(mensaje, nullptr, nullptr, nullptr,
                                               QStringLiteral("2024 OR 1=1")));
        QCOMPARE(lbc.PeriodoActual(), qint16(2025));
        QVERIFY(guion.allUsed());
    }

    void fechaHastaUltimoPeriodo()
    {
        {
            EmpresaReglas empresa(base());
            testsupport::ScriptedDialogs guion;
            Lbc_Asiento lbc;
            QCOMPARE(lbc.FechaHastaUltimoPeriodo(), QDateTime(QDate(2024, 12, 31), QTime(0, 0)));
            empresa.ejecuta("UPDATE MV_EJERCICIOS SET [fecha hasta] = NULL WHERE PERIODO = 2024");
            guion.expectMsgBox(QStringLiteral("Null"), platform::vbAbort);
            QCOMPARE(lbc.FechaHastaUltimoPeriodo(), QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
            QVERIFY(guion.allUsed());
        }
        EmpresaReglas vacia(base(QString()));
        testsupport::ScriptedDialogs guion;
        Lbc_Asiento lbc;
        QCOMPARE(lbc.FechaHastaUltimoPeriodo(), QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
        QVERIFY(guion.shown().empty());
    }

    void rangoFechaEjercicio_data()
    {
        QTest::addColumn<QString>("desde");
        QTest::addColumn<QString>("hasta");
        QTest::addColumn<QString>("propio"); // empty: left out
        QTest::addColumn<bool>("libre");
        QTest::newRow("starts on a last day") << "31/12/2024"
                                              << "30/06/2025"
                                              << "" << false;
        QTest::newRow("ends on a year's first day") << "01/06/2021"
                                                    << "01/01/2022"
                                                    << "" << false;
        QTest::newRow("after every year") << "01/01/2025"
                                          << "31/12/2025"
                                          << "" << true;
        QTest::newRow("encloses whole years") << "01/12/2021"
                                              << "31/01/2025"
                                              << "" << true;
        QTest::newRow("inside a year") << "01/02/2024"
                                       << "30/11/2024"
                                       << "" << false;
        QTest::newRow("inside the year edited") << "01/02/2024"
                                                << "30/11/2024"
                                                << "2024" << true;
        QTest::newRow("inside another year") << "01/02/2024"
                                             << "30/11/2024"
                                             << "2023" << false;
    }

    void rangoFechaEjercicio()
    {
        QFETCH(QString, desde);
        QFETCH(QString, hasta);
        QFETCH(QString, propio);
        QFETCH(bool, libre);
        EmpresaReglas empresa(base());
        Lbc_Asiento lbc;
        const std::optional<QVariant> periodo =
            propio.isEmpty() ? std::nullopt : std::optional<QVariant>(propio);
        QCOMPARE(lbc.ValidaRangoFechaEjercicio(desde, hasta, periodo), libre);
    }

    void ejercicioAnteriorCerrado_data()
    {
        QTest::addColumn<QString>("ejercicio"); // "*": left out
        QTest::addColumn<bool>("cerrado");
        QTest::addColumn<QString>("devuelto");
        QTest::newRow("earliest year") << "2022" << true << "2022";
        QTest::newRow("previous closed only by Cierre") << "2024" << true << "2024";
        QTest::newRow("previous open") << "2025" << false << "2025";
        QTest::newRow("-1 is the current period") << "-1" << true << "2024";
        QTest::newRow("left out") << "*" << true << "*";
    }

    void ejercicioAnteriorCerrado()
    {
        QFETCH(QString, ejercicio);
        QFETCH(bool, cerrado);
        QFETCH(QString, devuelto);
        EmpresaReglas empresa(base());
        Lbc_Asiento lbc;
        if (ejercicio == QLatin1String("*")) {
            QCOMPARE(lbc.EjercicioAnteriorCerrado(), cerrado);
            return;
        }
        QCOMPARE(lbc.EjercicioAnteriorCerrado(&ejercicio), cerrado);
        QCOMPARE(ejercicio, devuelto);
    }

    void ejercicioAnteriorSinRespuesta()
    {
        EmpresaReglas empresa(base(QStringLiteral("2024:n00 2025:000")));
        Lbc_Asiento lbc;
        // Neither flag true and one of them Null: no answer.
        QString ejercicio = QStringLiteral("2025");
        QVERIFY_THROWS_EXCEPTION(platform::VbError, lbc.EjercicioAnteriorCerrado(&ejercicio));
        ejercicio = QStringLiteral("2025 OR 1=1");
        QVERIFY_THROWS_EXCEPTION(platform::VbError, lbc.EjercicioAnteriorCerrado(&ejercicio));
    }

    void movimientosFueraDelPeriodo_data()
    {
        QTest::addColumn<QString>("periodo");
        QTest::addColumn<QString>("desde");
        QTest::addColumn<QString>("hasta");
        QTest::addColumn<bool>("fuera");
        QTest::newRow("inside") << "2024"
                                << "01/01/2024"
                                << "31/12/2024" << false;
        QTest::newRow("dated exactly the end") << "2024"
                                               << "01/01/2024"
                                               << "15/03/2024" << true;
        QTest::newRow("dated exactly the start") << "2024"
                                                 << "15/03/2024"
                                                 << "31/12/2024" << true;
        QTest::newRow("other period") << "2023"
                                      << "01/06/2023"
                                      << "30/06/2023" << false;
    }

    void movimientosFueraDelPeriodo()
    {
        QFETCH(QString, periodo);
        QFETCH(QString, desde);
        QFETCH(QString, hasta);
        QFETCH(bool, fuera);
        EmpresaReglas empresa(base() << linea("2024", 3, 1, "2024-03-15T00:00:00"));
        testsupport::ScriptedDialogs guion;
        Lbc_Asiento lbc;
        QCOMPARE(lbc.ExistenMovFueraPeriodo(periodo, desde, hasta), fuera);
        QVERIFY(guion.shown().empty());
    }

    void movimientosPeriodoNoNumerico()
    {
        EmpresaReglas empresa(base() << linea("2024", 3, 1, "2024-03-15T00:00:00"));
        testsupport::ScriptedDialogs guion;
        guion.expectMsgBox(QStringLiteral("entero"), platform::vbAbort);
        Lbc_Asiento lbc;
        QVERIFY(!lbc.ExistenMovFueraPeriodo(QStringLiteral("2024 OR 1=1"),
                                            QStringLiteral("01/01/2024"),
                                            QStringLiteral("15/03/2024")));
        QVERIFY(guion.allUsed());
    }
};

PLANOR_TEST_CLASS(TstReglasEjercicios)
#include "tst_reglas_ejercicios.moc"
