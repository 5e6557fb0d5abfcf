#include "EmpresaPrueba.h"
#include "TestRegistry.h"

#include "account_detail/frmMa_ManualCuentas.h"
#include "db/DemoCompany.h"
#include "rules/ArbolCuentas.h"
#include "rules/KXDLL.h"
#include "shell/Mod_Planor.h"
#include "side_forms/FrmTreeCuentas.h"
#include "startup/VentanasDetalle.h"

#include <QApplication>
#include <QTest>
#include <QToolButton>

// The stop button of the account-tree window, pressed with no pass running, leaves nothing
// behind for the tree the accounts manual builds next.
class TstArbolDetenido : public QObject {
    Q_OBJECT
private slots:
    void cleanup()
    {
        rules::gCancelaArbol = false;
        for (QWidget *w : QApplication::topLevelWidgets())
            w->deleteLater();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void stopWithNoPassLeavesTheManualsTreeWhole()
    {
        EmpresaPrueba empresa(db::demoScripts(QStringLiteral("company")));
        empresa.abre();
        shell::installStartupHooks();
        rules::KXDLL kx;
        kx.TreeCuentas();
        auto &arbol = side_forms::FrmTreeCuentas::instancia();
        QVERIFY(arbol.isVisible());
        QTest::mouseClick(arbol.CmdActualizar, Qt::LeftButton);
        arbol.close();

        startup::gCuentaActual = QStringLiteral("1");
        startup::ventanasDetalle().ManualCuentas();
        auto &manual = account_detail::frmMa_ManualCuentas::instancia();
        QVERIFY(manual.isVisible());
        const QModelIndex raiz = manual.Modelo->index(0, 0);
        QCOMPARE(raiz.data().toString(), QStringLiteral("Plan General de Cuentas"));
        QVERIFY(manual.Modelo->rowCount(raiz) > 0);
        QVERIFY(!rules::gCancelaArbol);
        manual.close();
    }
};

PLANOR_TEST_CLASS(TstArbolDetenido)

#include "tst_arbol_detenido.moc"
