// Additional data, copy-book ranges, fixed-asset identifiers and the adjustment index.

#include "EmpresaReglas.h"
#include "TestRegistry.h"

#include "platform/Dialogs.h"
#include "rules/KXDLL.h"
#include "rules/Lbc_Asiento.h"

#include <QTest>

using rules::KXDLL;
using rules::Lbc_Asiento;

namespace {

QStringList datos()
{
    return {
        EmpresaReglas::config("PERIODO", "2024"),
        "INSERT INTO PLANORADIC (CODIGO, CONTACTO) VALUES ('110101', 'ANA')",
        // Copy-book titles: T1 1100-1199, T2 1150-1160 inside it, T3 2000-2999.
        "INSERT INTO TA_TITCOPIADORES (CODIGO, Desde, Hasta) VALUES ('T1', '1100', '1199')",
        "INSERT INTO TA_TITCOPIADORES (CODIGO, Desde, Hasta) VALUES ('T2', '1150', '1160')",
        "INSERT INTO TA_TITCOPIADORES (CODIGO, Desde, Hasta) VALUES ('T3', '2000', '2999')",
        // Ranges with additional data; a Null bound reads as the empty text.
        "INSERT INTO TA_RANGOS_DATOS_ADIC (DESCRIPCION, [CUENTA-DESDE], [CUENTA-HASTA]) "
        "VALUES ('CLIENTES', '2100', '2199')",
        "INSERT INTO TA_RANGOS_DATOS_ADIC (DESCRIPCION, [CUENTA-DESDE], [CUENTA-HASTA]) "
        "VALUES ('SIN DESDE', NULL, '1200')",
        "INSERT INTO TA_RANGOS_DATOS_ADIC (DESCRIPCION, [CUENTA-DESDE], [CUENTA-HASTA]) "
        "VALUES ('SIN HASTA', '3000', NULL)",
        // Accounts adjusted by an index, and one that is not.
        "INSERT INTO PLANOR (CODIGO, TITULO, AJUSTE, INDICE) VALUES ('A2', 0, 1, 2)",
        "INSERT INTO PLANOR (CODIGO, TITULO, AJUSTE, INDICE) VALUES ('A4', 0, 1, 4)",
        "INSERT INTO PLANOR (CODIGO, TITULO, AJUSTE, INDICE) VALUES ('SINAJ', 0, 0, 2)",
        "INSERT INTO PLANOR (CODIGO, TITULO, AJUSTE, INDICE) VALUES ('I0', 0, 1, 0)",
        "INSERT INTO PLANOR (CODIGO, TITULO, AJUSTE, INDICE) VALUES ('I5', 0, 1, 5)",
        "INSERT INTO PLANOR (CODIGO, TITULO, AJUSTE, INDICE) VALUES ('INULO', 0, 1, NULL)",
        "INSERT INTO MA_INDAJUSTE ([AÑO], MES, INDICE1, INDICE2, INDICE3, INDICE4) "
        "VALUES (2024, 3, 1.5, 2.25, 3.5, 0)",
        // Fixed asset 5 with events 1 to 3; asset 41 without events.
        "INSERT INTO MA_BIENES (CODIGO) VALUES (5)",
        "INSERT INTO MA_BIENES (CODIGO) VALUES (41)",
        "INSERT INTO MA_BIENES_novedades (CODIGO, ID) VALUES (5, 1)",
        "INSERT INTO MA_BIENES_novedades (CODIGO, ID) VALUES (5, 3)",
        "INSERT INTO MA_BIENES_novedades (CODIGO, ID) VALUES (5, 2)",
    };
}

} // namespace

class TstReglasDatos : public QObject {
    Q_OBJECT
private slots:
    void existenciaDejaElRecordsetCerrado()
    {
        EmpresaReglas empresa(datos());
        testsupport::ScriptedDialogs guion;
        KXDLL kx;
        Lbc_Asiento lbc;
        ado::Recordset rs;
        QVERIFY(kx.ExisteDatosAdicionales(QStringLiteral(" 110101 "), rs));
        QCOMPARE(rs.State(), int(ado::adStateClosed));
        QVERIFY(!kx.ExisteDatosAdicionales(QStringLiteral("110102"), rs));
        QCOMPARE(rs.State(), int(ado::adStateClosed));
        QVERIFY(lbc.ExisteDatosAdicionales(QStringLiteral("110101 "), rs));
        QCOMPARE(rs.State(), int(ado::adStateClosed));
        // A quote in the code is only a character of the value.
        QVERIFY(!lbc.ExisteDatosAdicionales(QStringLiteral("1' OR '1'='1"), rs));
        // The title code is not trimmed.
        QVERIFY(kx.ExisteTituloCopiador(QStringLiteral("T1"), rs));
        QVERIFY(!kx.ExisteTituloCopiador(QStringLiteral(" T1"), rs));
        QCOMPARE(rs.State(), int(ado::adStateClosed));
        QVERIFY(guion.shown().empty());
    }

    void validaRango_data()
    {
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<bool>("otro");
        QTest::newRow("lower end included") << "1100"
                                            << "T9" << true;
        QTest::newRow("upper end included") << "1199"
                                            << "T9" << true;
        QTest::newRow("textual: 115 inside") << "115"
                                             << "T9" << true;
        QTest::newRow("textual: 11 below") << "11"
                                           << "T9" << false;
        QTest::newRow("textual: 12 above") << "12"
                                           << "T9" << false;
        QTest::newRow("only its own range") << "1120"
                                            << "T1" << false;
        QTest::newRow("own title any case, blanks") << "1120"
                                                    << " t1 " << false;
        QTest::newRow("own and another range") << "1155"
                                               << "T1" << true;
        QTest::newRow("in no range") << "5000"
                                     << "T9" << false;
    }

    void validaRango()
    {
        QFETCH(QString, codigo);
        QFETCH(QString, titulo);
        QFETCH(bool, otro);
        EmpresaReglas empresa(datos());
        testsupport::ScriptedDialogs guion;
        KXDLL kx;
        QCOMPARE(kx.ValidaRango(codigo, titulo), otro);
        QVERIFY(guion.shown().empty());
    }

    void validaRangoSinTitulosYConLimiteNulo()
    {
        EmpresaReglas empresa;
        testsupport::ScriptedDialogs guion;
        KXDLL kx;
        QVERIFY(!kx.ValidaRango(QStringLiteral("1100"), QStringLiteral("T1")));
        // A Null bound cannot be compared: reported through the handler, the answer False.
        empresa.ejecuta("INSERT INTO TA_TITCOPIADORES (CODIGO, Desde, Hasta) "
                        "VALUES ('T4', NULL, '1199')");
        guion.expectMsgBox(QString(), platform::vbAbort);
        QVERIFY(!kx.ValidaRango(QStringLiteral("1100"), QStringLiteral("T1")));
        QVERIFY(guion.allUsed());
        QCOMPARE(guion.last().prompt.contains(QStringLiteral("Null")), true);
        // Ignore goes on with the next row, whose range holds the code.
        empresa.ejecuta("INSERT INTO TA_TITCOPIADORES (CODIGO, Desde, Hasta) "
                        "VALUES ('T2', '1100', '1199')");
        guion.expectMsgBox(QStringLiteral("Uso no válido de Null"), platform::vbIgnore);
        QVERIFY(kx.ValidaRango(QStringLiteral("1150"), QStringLiteral("T1")));
        QVERIFY(guion.allUsed());
    }

    void validaRangosDatosAdicionales_data()
    {
        QTest::addColumn<QString>("cuenta");
        QTest::addColumn<bool>("dentro");
        QTest::newRow("lower end") << "2100" << true;
        QTest::newRow("upper end") << "2199" << true;
        QTest::newRow("textual inside") << "215" << true;
        QTest::newRow("Null from holds codes up to its to") << "1150" << true;
        QTest::newRow("Null from, above its to") << "1300" << false;
        QTest::newRow("Null to holds nothing") << "3050" << false;
    }

    void validaRangosDatosAdicionales()
    {
        QFETCH(QString, cuenta);
        QFETCH(bool, dentro);
        EmpresaReglas empresa(datos());
        testsupport::ScriptedDialogs guion;
        KXDLL kx;
        QCOMPARE(kx.ValidaRangosDatosAdicionales(cuenta), dentro);
        QVERIFY(guion.shown().empty());
    }

    void rangosVacios()
    {
        EmpresaReglas empresa;
        testsupport::ScriptedDialogs guion;
        KXDLL kx;
        QVERIFY(!kx.ValidaRangosDatosAdicionales(QStringLiteral("2100")));
        QVERIFY(guion.shown().empty());
    }

    void identificadoresDeBienes()
    {
        EmpresaReglas empresa(datos());
        testsupport::ScriptedDialogs guion;
        KXDLL kx;
        Lbc_Asiento lbc;
        QCOMPARE(kx.UltimoIDBienDeUso(), QStringLiteral("42"));
        QCOMPARE(lbc.UltimoIDBienDeUso(), QStringLiteral("42"));
        QCOMPARE(kx.UltimoIDNovedadBienDeUso(QStringLiteral(" 5 ")), QStringLiteral("4"));
        QCOMPARE(lbc.UltimoIDNovedadBienDeUso(QStringLiteral("5")), QStringLiteral("4"));
        QCOMPARE(kx.UltimoIDNovedadBienDeUso(QStringLiteral("41")), QStringLiteral("1"));
        QVERIFY(guion.shown().empty());

        // An asset code that is not a number never reaches the statement.
        guion.expectMsgBox(QStringLiteral("entero"), platform::vbAbort);
        QCOMPARE(kx.UltimoIDNovedadBienDeUso(QStringLiteral("5 OR 1=1")), QString());
        guion.expectMsgBox(QStringLiteral("entero"), platform::vbAbort);
        QCOMPARE(lbc.UltimoIDNovedadBienDeUso(QStringLiteral("5;")), QString());
        QVERIFY(guion.allUsed());

        empresa.ejecuta("DELETE FROM MA_BIENES");
        QCOMPARE(kx.UltimoIDBienDeUso(), QStringLiteral("1"));
        QCOMPARE(lbc.UltimoIDBienDeUso(), QStringLiteral("1"));
    }

    void porcentajeIndice_data()
    {
        QTest::addColumn<QString>("cuenta");
        QTest::addColumn<QString>("anio");
        QTest::addColumn<QString>("mes");
        QTest::addColumn<double>("valor");
        QTest::addColumn<bool>("existe");
        QTest::newRow("index 2 of the month") << " A2 "
                                              << "2024"
                                              << " 3" << 2.25 << true;
        QTest::newRow("index row holds 0") << "A4"
                                           << "2024"
                                           << "3" << 0.0 << true;
        QTest::newRow("account not adjusted") << "SINAJ"
                                              << "2024"
                                              << "3" << 0.0 << false;
        QTest::newRow("index 0") << "I0"
                                 << "2024"
                                 << "3" << 0.0 << false;
        QTest::newRow("index 5") << "I5"
                                 << "2024"
                                 << "3" << 0.0 << false;
        QTest::newRow("index Null") << "INULO"
                                    << "2024"
                                    << "3" << 0.0 << false;
        QTest::newRow("month missing") << "A2"
                                       << "2024"
                                       << "4" << 0.0 << false;
        QTest::newRow("account missing") << "ZZ"
                                         << "2024"
                                         << "3" << 0.0 << false;
    }

    void porcentajeIndice()
    {
        QFETCH(QString, cuenta);
        QFETCH(QString, anio);
        QFETCH(QString, mes);
        QFETCH(double, valor);
        QFETCH(bool, existe);
        EmpresaReglas empresa(datos());
        testsupport::ScriptedDialogs guion;
        KXDLL kx;
        QVariant hay;
        QCOMPARE(kx.PorcentajeIndice(cuenta, anio, mes, &hay), valor);
        QCOMPARE(hay.toBool(), existe);
        QCOMPARE(kx.PorcentajeIndice(cuenta, anio, mes), valor);
        QVERIFY(guion.shown().empty());
    }

    void porcentajeIndiceRechazaAnioNoNumerico()
    {
        EmpresaReglas empresa(datos());
        testsupport::ScriptedDialogs guion;
        guion.expectMsgBox(QStringLiteral("entero"), platform::vbAbort);
        KXDLL kx;
        QVariant hay;
        QCOMPARE(kx.PorcentajeIndice(QStringLiteral("A2"), QStringLiteral("2024 OR 1=1"),
                                     QStringLiteral("3"), &hay),
                 0.0);
        QVERIFY(guion.allUsed());
    }
};

PLANOR_TEST_CLASS(TstReglasDatos)
#include "tst_reglas_datos.moc"
