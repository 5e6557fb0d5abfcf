#include "EmpresaReglas.h"
#include "TestHelpers.h"
#include "TestRegistry.h"

#include "rules/KXDLL.h"
#include "rules/VentanasLaterales.h"
#include "platform/Vb.h"

#include <QTest>

using namespace rules;

class TstVentanasLaterales : public QObject {
    Q_OBJECT
private slots:
    void launchersCallTheRegisteredWindow()
    {
        EmpresaReglas empresa;
        KXDLL kx;
        const VentanasLaterales antes = ventanasLaterales();
        ventanasLaterales() = VentanasLaterales{};
        // Nothing registered: the launcher says so instead of pretending.
        QCOMPARE(testsupport::raised([&] { kx.Depuraciones(); }).Number,
                 long(platform::vbErrInvalidCall));

        QString cuenta;
        KXDLL *instancia = nullptr;
        ventanasLaterales().CashFCta = [&](const QString &c) { cuenta = c; };
        ventanasLaterales().TreeCuentas = [&](KXDLL &k) { instancia = &k; };
        ventanasLaterales().CalculoAux = [](QVariant &importe, QVariant &calculo) {
            calculo = importe.toDouble() * 1.15;
        };
        kx.CashFCta(QStringLiteral("11010201"));
        kx.TreeCuentas();
        QVariant importe = 200, calculo;
        kx.CalculoAux(importe, calculo);
        ventanasLaterales() = antes;

        QCOMPARE(cuenta, QStringLiteral("11010201"));
        QCOMPARE(instancia, &kx);
        QCOMPARE(calculo.toDouble(), 230.0);
        QCOMPARE(importe.toInt(), 200);
    }
};

PLANOR_TEST_CLASS(TstVentanasLaterales)
#include "tst_ventanas.moc"
