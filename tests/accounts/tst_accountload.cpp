// The decoding of an account row for the panel without the window: texts, list positions,
// flags, the stored values no list entry shows, the settings that tell two payment types
// apart, the related account's name; a recordset without a row.

#include "EmpresaDemo.h"
#include "TestRegistry.h"

#include "accounts/AccountLoad.h"
#include "accounts/RegistroCuenta.h"
#include "chart/AccountStore.h"
#include "startup/LBM_Common.h"

#include <QTest>

using namespace accounts;

namespace {

// Each test adds account rows to a demo company through cuenta and reads them back through lee.
// lee takes the row from the account store and decodes it with ReadAccount against the box names
// in kCajas. The box texts come back indexed in kCajas order: 0 is the description, 1 the
// formatted code and 3 the main account. A stored value that has no list entry reads as position
// -1, with its raw value kept aside.
const QStringList kCajas = {"DESCRIPCION", "Codigo", "CodigoOpcional", "CuentaPrincipal",
                            "CodTarjeta_ConcAuto"};

// The values text must give the eighteen columns after CODIGO in the order listed, with strings
// already quoted.
QString cuenta(const QString &codigo, const QString &valores)
{
    return "INSERT INTO PLANOR (CODIGO, DESCRIPCION, CODIGOOPCIONAL, CuentaPrincipal, TITULO, "
           "AJUSTE, INDICE, BLOQUEO, dv, BIENES, DADA_DE_BAJA, LIBRO_IVA_COMPRAS, "
           "LIBRO_IVA_VENTAS, PideVencimiento, MedioDePago, NoPideDatosTarjeta, UsaCCostos, "
           "CajayBanco, Moneda) VALUES ('"
        + codigo + "', " + valores + ")";
}

LoadedAccount lee(const QString &codigo)
{
    // The level structure as the window reads it when it opens.
    startup::refreshLevelStructure();
    // The found row is passed on as it is, so a code with no row reaches ReadAccount and raises an
    // error there instead of producing an empty account.
    return ReadAccount(chart::AccountStore::find(codigo), kCajas, 4, 2);
}

} // namespace

class TstAccountLoad : public QObject {
    Q_OBJECT

private slots:
    void storedValuesNoEntryShowsAreKept()
    {
        // Index 9, payment code ZZ and currency '  77' match no list entry, so each reads as
        // position -1 with its value kept. NoPideDatosTarjeta is stored as 1, yet noCardData is
        // expected to read false.
        EmpresaDemo e({cuenta("11010198",
                              "'Fondo fijo', 'FF', '11010101', 0, 1, 9, 1, 5, 1, 0, "
                              "0, 1, NULL, 'ZZ', 1, 1, 1, '  77'")});
        const LoadedAccount a = lee("11010198");
        QCOMPARE(a.boxTexts.value(0), QStringLiteral("Fondo fijo"));
        QCOMPARE(a.boxTexts.value(1), startup::FormateaCuenta(QStringLiteral("11010198")));
        QCOMPARE(a.boxTexts.value(3), QStringLiteral("11010101"));
        QCOMPARE(a.code, QStringLiteral("11010198"));
        QVERIFY(!a.title);
        QCOMPARE(a.checkDigit, QStringLiteral("5"));
        QVERIFY(a.usesCostCentres && a.blocked && a.cashAndBank && a.fixedAsset);
        QVERIFY(!a.asksDueDate);
        // LIBRO_IVA_COMPRAS 0 with LIBRO_IVA_VENTAS 1 reads as book 2.
        QCOMPARE(a.vatBook, 2);
        QVERIFY(a.adjustable);
        QCOMPARE(a.indexPosition, -1);
        QCOMPARE(a.keptIndex.value_or(QVariant()).toInt(), 9);
        QCOMPARE(a.paymentPosition, -1);
        QCOMPARE(a.keptPayment.value_or(QVariant()).toString(), QStringLiteral("ZZ"));
        QVERIFY(!a.noCardData);
        QCOMPARE(a.currencyPosition, -1);
        // Trimmed because the currency is stored with two leading spaces.
        QCOMPARE(a.keptCurrency.value_or(QVariant()).toString().trimmed(), QStringLiteral("77"));
        QCOMPARE(a.relatedDescription,
                 e.valor("SELECT DESCRIPCION FROM PLANOR WHERE CODIGO = '11010101'").toString());
    }

    // The same stored payment code reads as two list entries, told apart by a setting.
    void paymentTypesToldApartBySettings_data()
    {
        QTest::addColumn<QString>("medio");
        QTest::addColumn<QString>("ajuste");
        QTest::addColumn<int>("posicion");
        QTest::addColumn<bool>("sinDatosTarjeta");
        QTest::newRow("other withholding") << "RO"
                                           << "" << int(tpRetencionVarias) << false;
        QTest::newRow("social security withholding")
            << "RO" << EmpresaDemo::config("CTA_RET_OTRA_11010197", "SU") << int(tpRetencionSuss)
            << false;
        QTest::newRow("cards") << "TJ"
                               << "" << int(tpTarjetas) << true;
        QTest::newRow("credit application")
            << "TJ" << EmpresaDemo::config("CtaSolicitudCredito", "11010197")
            << int(tpSolicitudCredito) << true;
    }
    void paymentTypesToldApartBySettings()
    {
        QFETCH(QString, medio);
        QFETCH(QString, ajuste);
        QFETCH(int, posicion);
        QFETCH(bool, sinDatosTarjeta);
        QStringList datos{cuenta("11010197",
                                 "'Retenciones', '', '', 0, 0, 0, 0, 0, 0, 0, 0, "
                                 "0, 0, '"
                                     + medio + "', 1, 0, 0, NULL")};
        // An empty setting adds no row, so the stored code reads as its plain entry: other
        // withholding for RO, cards for TJ.
        if (!ajuste.isEmpty())
            datos << ajuste;
        EmpresaDemo e(datos);
        const LoadedAccount a = lee("11010197");
        QCOMPARE(a.paymentPosition, posicion);
        QCOMPARE(a.noCardData, sinDatosTarjeta);
        // A stored code that maps to a list entry keeps nothing aside.
        QVERIFY(!a.keptPayment);
        // No currency stored: the list's first entry.
        QCOMPARE(a.currencyPosition, 0);
        QVERIFY(!a.adjustable);
        QCOMPARE(a.indexPosition, 0);
    }

    void noCurrentRowRaises()
    {
        // The plain demo company holds no row for 99999999, so the read meets a recordset with no
        // current row and raises that error number.
        EmpresaDemo e;
        try {
            lee("99999999");
            QFAIL("a recordset without a row was read");
        } catch (const platform::VbError &err) {
            QCOMPARE(err.Number, long(ado::adErrNoCurrentRecord));
        }
    }
};

PLANOR_GUILESS_TEST_CLASS(TstAccountLoad)
#include "tst_accountload.moc"
