// The encodings of the account row: payment codes to list positions, flag readings, list
// positions of stored numbers and the VAT-book option.

#include "TestRegistry.h"

#include "accounts/RegistroCuenta.h"

#include <QTest>

using namespace accounts;

class TstRegistro : public QObject {
    Q_OBJECT

private slots:
    // Each row gives a payment code with the account, the credit-application setting and the
    // other-withholding setting, and the list position expected; a blank setting is a single
    // space, not an empty string.
    void paymentCodeToPosition_data()
    {
        QTest::addColumn<QVariant>("codigo");
        QTest::addColumn<QString>("cuenta");
        QTest::addColumn<QString>("solicitud");
        QTest::addColumn<QString>("retOtra");
        QTest::addColumn<int>("posicion");
        const QString sinClave = " "; // what a missing setting reads
        QTest::newRow("null") << QVariant() << "1" << sinClave << sinClave << 0;
        QTest::newRow("blank") << QVariant("  ") << "1" << sinClave << sinClave << 0;
        QTest::newRow("cash lower case") << QVariant("ef") << "1" << sinClave << sinClave << 1;
        QTest::newRow("cheque") << QVariant("CH") << "1" << sinClave << sinClave << 2;
        // The account "1" differs from the credit-application setting "2", so TJ keeps position 3.
        QTest::newRow("cards") << QVariant("TJ") << "1"
                               << "2" << sinClave << 3;
        // The account equals the credit-application setting, so the same TJ code moves from 3 to
        // 11.
        QTest::newRow("credit application") << QVariant("TJ") << "11010305"
                                            << "11010305" << sinClave << 11;
        QTest::newRow("interbank") << QVariant("DB") << "1" << sinClave << sinClave << 4;
        QTest::newRow("documents") << QVariant("DC") << "1" << sinClave << sinClave << 5;
        QTest::newRow("vat") << QVariant("RI") << "1" << sinClave << sinClave << 6;
        QTest::newRow("gross income") << QVariant("RB") << "1" << sinClave << sinClave << 7;
        QTest::newRow("income tax") << QVariant("RG") << "1" << sinClave << sinClave << 8;
        QTest::newRow("other") << QVariant("RO") << "1" << sinClave << sinClave << 9;
        // The fourth argument "su" turns RO from 9 into 10, though it is given in lower case.
        QTest::newRow("suss lower case") << QVariant("RO") << "1" << sinClave << "su" << 10;
        // A code outside the list gives -1, while a null or blank code gives 0.
        QTest::newRow("unknown") << QVariant("ZZ") << "1" << sinClave << sinClave << -1;
    }
    void paymentCodeToPosition()
    {
        QFETCH(QVariant, codigo);
        QFETCH(QString, cuenta);
        QFETCH(QString, solicitud);
        QFETCH(QString, retOtra);
        QFETCH(int, posicion);
        QCOMPARE(PosicionTipoPago(codigo, cuenta, solicitud, retOtra), posicion);
        // Only positive positions map back, so the null, blank and unknown rows stop here. The
        // code comes back in upper case ("ef" gives "EF"), and positions 10 and 11 give back RO
        // and TJ, the codes that led to them.
        if (posicion > 0)
            QCOMPARE(CodigoTipoPago(posicion), codigo.toString().toUpper());
    }

    void readingsOfTheRow()
    {
        // "Is true" takes only a set bit; "converted" takes numbers and truth words.
        QVERIFY(EsVerdadero(QVariant(true)));
        // The integer 1 is not a set bit here, though ABooleano below takes it.
        QVERIFY(!EsVerdadero(QVariant(1)));
        QVERIFY(!EsVerdadero(QVariant()));
        QVERIFY(ABooleano(QVariant(1)) && ABooleano(QVariant("-1")) && ABooleano(QVariant(true)));
        QVERIFY(!ABooleano(QVariant()) && !ABooleano(QVariant("0")) && !ABooleano(QVariant("x")));
        QVERIFY(ABooleano(QVariant("True")));

        // Currency and index: the number minus one, nothing chosen outside the list.
        QCOMPARE(PosicionPorNumero(QVariant("0003"), 4), 2);
        // Leading blanks are dropped: 1 minus 1 gives position 0 of a two-item list.
        QCOMPARE(PosicionPorNumero(QVariant("   1"), 2), 0);
        // Zero, a number past the count, an empty value and a fraction all give -1.
        QCOMPARE(PosicionPorNumero(QVariant(0), 4), -1);
        QCOMPARE(PosicionPorNumero(QVariant("  99"), 2), -1);
        QCOMPARE(PosicionPorNumero(QVariant(), 4), -1);
        QCOMPARE(PosicionPorNumero(QVariant("1.5"), 4), -1);

        QCOMPARE(OpcionLibroIva(QVariant(true), QVariant(true)), 1);
        QCOMPARE(OpcionLibroIva(QVariant(false), QVariant(true)), 2);
        QCOMPARE(OpcionLibroIva(QVariant(false), QVariant(false)), 0);
        // A null first value gives -1, apart from the three combinations above.
        QCOMPARE(OpcionLibroIva(QVariant(), QVariant(false)), -1);

        QCOMPARE(CaptionConciliacion(tpEfectivo, "x"), QString("x"));
        QVERIFY(MuestraDatosTarjeta(tpSolicitudCredito) && !MuestraDatosTarjeta(tpEfectivo));
    }
};

PLANOR_GUILESS_TEST_CLASS(TstRegistro)
#include "tst_registro.moc"
