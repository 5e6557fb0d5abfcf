/*
 * Tests the program's start-up through shell::Main: which first window a command line chooses,
 * that the query engine receives the main connection, what the main window's status bar and
 * currency combo show after login, that a missing cash desk is created, and that an empty command
 * line ends the program once the selection window is cancelled. Most tests build an EmpresaPrueba
 * company, script the boxes they expect with ScriptedDialogs and set the command line with
 * FijaLineaComando before calling shell::Main. They end by closing the window, which throws
 * platform::ProgramEnded instead of exiting.
 */
#include "EmpresaPrueba.h"
#include "TestRegistry.h"

#include "account_detail/Frmta_asigccosto.h"
#include "account_detail/frmMa_ManualCuentas.h"
#include "startup/VentanasDetalle.h"

#include <QLineEdit>

#include "account_detail/frmPLANORADIC.h"
#include "accounts/FrmPLANOR.h"
#include "data/frmAcceso.h"
#include "platform/Runtime.h"
#include "query/Lib_ClsCons3.h"
#include "shell/Mod_Planor.h"
#include "startup/UtilVentanas.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

using namespace startup;
using shell::VentanaInicial;
using shell::VentanaPorLineaComando;

namespace {

// Statements are separated by GO lines. The cash desk ID is stored padded to four characters and
// the currencies are inserted out of order.
const QString kDatos = QStringLiteral(
    "INSERT INTO TA_CONFIGURACION (CLAVE, VALOR) VALUES ('UsaMultilesMonedas', 'Si')\nGO\n"
    "INSERT INTO TA_MONEDAS (CODIGO, DESCRIPCION) VALUES (2, ' dolar ')\nGO\n"
    "INSERT INTO TA_MONEDAS (CODIGO, DESCRIPCION) VALUES (1, 'peso')\nGO\n"
    "INSERT INTO V_TA_CAJAS (IDCajas, DESCRIPCION) VALUES ('   2', 'Caja Central')\nGO\n");

// Presses "Cancelar" on the selection window.
int cancela(QDialog &d)
{
    // The cast relies on the modal dialog being the frmAcceso selection window; 0 is returned as
    // the dialog's result.
    static_cast<data::frmAcceso &>(d).bcCancelar->click();
    return 0;
}

} // namespace

class TstShell : public QObject {
    Q_OBJECT
private:
    // Closing the main window ends the program. These companies have no setting "NOMBRE",
    // the INI section of the tree flag: that error is reported and "Ignorar" goes on.
    static void cierraVentanaPrincipal(testsupport::ScriptedDialogs &script)
    {
        // The pointer is taken before closing because afterwards existe() is false, yet the object
        // is still there to check and delete.
        accounts::FrmPLANOR *w = &accounts::FrmPLANOR::instancia();
        script.expectMsgBox("", platform::vbIgnore);
        QVERIFY_THROWS_EXCEPTION(platform::ProgramEnded, w->close());
        QVERIFY(script.allUsed());
        QVERIFY(!accounts::FrmPLANOR::existe());
        QVERIFY(!w->isVisible());
        // Closing hides the window but does not destroy it, so the test deletes it.
        delete w;
    }

private slots:
    void startWords_data()
    {
        QTest::addColumn<QString>("linea");
        QTest::addColumn<int>("ventana");
        QTest::newRow("none") << "@Server=S;" << int(VentanaInicial::Planor);
        // The line names ta_asigccosto first, yet PlanorAdic wins: the order that matters is the
        // order in which words are checked, not their position in the line, and matching ignores
        // case.
        QTest::newRow("lower case, first in order wins")
            << "ta_asigccosto planoradic @Server=S;" << int(VentanaInicial::PlanorAdic);
        QTest::newRow("manual") << "Ma_ManualCuentas" << int(VentanaInicial::ManualCuentas);
        QTest::newRow("cost centres")
            << "@Server=S; TA_ASIGCCOSTO" << int(VentanaInicial::AsigCCosto);
        // The word is found even inside an @ switch value.
        QTest::newRow("inside a switch value")
            << "@Menu=PLANORADIC;" << int(VentanaInicial::PlanorAdic);
    }

    void startWords()
    {
        QFETCH(QString, linea);
        QFETCH(int, ventana);
        // The enum is cast to int so it compares with the int data column.
        QCOMPARE(int(VentanaPorLineaComando(linea)), ventana);
    }

    // The query engine gets the main connection and the mask file through the start-up.
    void queryEngineGetsTheConnection()
    {
        EmpresaPrueba empresa;
        testsupport::ScriptedDialogs script;
        startup::FijaLineaComando(EmpresaPrueba::lineaComando());
        shell::Main();
        QCOMPARE(query::gConsulta().gConnString, data::gDB().gConnString);
        QVERIFY(query::gConsulta().gUsarMascarasConsultas);
        QCOMPARE(query::gConsulta().gRutaMascaraConsultas,
                 platform::ProgramFolder() + "consultas.qvr");
        cierraVentanaPrincipal(script);
    }

    void mainWindowShowsTheLoginValues()
    {
        EmpresaPrueba empresa({kDatos});
        testsupport::ScriptedDialogs script;
        startup::FijaLineaComando(EmpresaPrueba::lineaComando());
        shell::Main();
        QVERIFY(accounts::FrmPLANOR::existe());
        accounts::FrmPLANOR &w = accounts::FrmPLANOR::instancia();
        QVERIFY(w.isVisible());
        QCOMPARE(w.windowTitle(), QString("Actualización Plan General de Cuentas"));
        QCOMPARE(w.Panel("SERVER")->text(), QString("Srv: EMBEBIDO"));
        QCOMPARE(w.Panel("BASEDEDATOS")->text(), QString("Db: EMPRESA"));
        QCOMPARE(w.Panel("USUARIO")->text(), QString("Uid: demo"));
        // The padded ID '   2' from kDatos is shown trimmed, before the description.
        QCOMPARE(w.Panel("CAJA")->text(), QString("2 Caja Central"));
        QVERIFY(w.Panel("VERSION")->text().startsWith("V."));
        // Every label in the status bar is checked, not only the named panels.
        for (QLabel *p : w.sbStatusBar->findChildren<QLabel *>())
            QVERIFY(!p->text().contains("Cl4ve"));
        QVERIFY(!w.CmbMoneda->isHidden());
        // Both currencies from kDatos are loaded.
        QCOMPARE(w.CmbMoneda->count(), 2);
        // No "MonedaVentas": no currency chosen.
        QCOMPARE(w.CmbMoneda->currentIndex(), -1);
        // A later call only changes the message.
        ActualizaBarraEstado(w.sbStatusBar, "Grabado");
        QCOMPARE(w.Panel("MENSAJE")->text(), QString("Grabado"));
        QCOMPARE(w.Panel("CAJA")->text(), QString("2 Caja Central"));
        // A normal start shows no box at all.
        QVERIFY(script.shown().empty());
        cierraVentanaPrincipal(script);
    }

    void missingCashDeskIsAdded()
    {
        EmpresaPrueba empresa;
        // No @Caja switch is given.
        startup::FijaLineaComando("@Server=EMBEBIDO;@DbName=EMPRESA;@Usuario=demo;");
        shell::Main();
        accounts::FrmPLANOR &w = accounts::FrmPLANOR::instancia();
        // The missing desk becomes "1", is shown with the description "CAJA 1", and is stored
        // padded as "   1".
        QCOMPARE(gCaja, QString("1"));
        QCOMPARE(w.Panel("CAJA")->text(), QString("1 CAJA 1"));
        // Without kDatos there is no multi-currency setting, so the combo stays hidden.
        QVERIFY(w.CmbMoneda->isHidden());
        QCOMPARE(empresa.valor("SELECT IDCajas FROM V_TA_CAJAS").toString(), QString("   1"));
        testsupport::ScriptedDialogs script;
        cierraVentanaPrincipal(script);
    }

    // The main window's doors to the detail windows open them for the current account.
    void detailWindowsOpenForTheCurrentAccount()
    {
        EmpresaPrueba empresa;
        empresa.abre();
        // Main is not called, so the company is opened with abre() and the hooks are installed
        // directly.
        shell::installStartupHooks();
        startup::gCuentaActual = QStringLiteral("1");
        startup::ventanasDetalle().CentrosCosto(false);
        auto &cc = account_detail::Frmta_asigccosto::instancia();
        QVERIFY(cc.isVisible());
        QCOMPARE(cc.txtCuenta0->text(), QStringLiteral("1"));
        cc.close();
        // The account is set again rather than relying on its value after the first window closes.
        startup::gCuentaActual = QStringLiteral("1");
        startup::ventanasDetalle().ManualCuentas();
        QVERIFY(account_detail::frmMa_ManualCuentas::instancia().isVisible());
        account_detail::frmMa_ManualCuentas::instancia().close();
        // Deferred deletes are processed so the closed windows are destroyed before the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void additionalDataWindowStartedAlone()
    {
        EmpresaPrueba empresa;
        startup::FijaLineaComando(EmpresaPrueba::lineaComando() + " planoradic TA_ASIGCCOSTO");
        shell::Main();
        auto &w = account_detail::frmPLANORADIC::instancia();
        // A window started alone has no FrmPLANOR behind it, and closing it ends the program.
        QVERIFY(w.FormaIndependiente);
        QVERIFY(w.isVisible());
        QVERIFY(!accounts::FrmPLANOR::existe());
        QVERIFY_THROWS_EXCEPTION(platform::ProgramEnded, w.close());
    }

    // An empty command line cannot connect: the user is offered the selection window and,
    // on "Cancelar", the program ends without showing a window.
    void emptyCommandLineEndsWithoutWindow()
    {
        EmpresaPrueba empresa;
        testsupport::ScriptedDialogs script;
        // The boxes must come in this order: Yes to retry, then the selection window, which is
        // cancelled.
        script.expectMsgBox("Desea Intentarlo Nuevamente", platform::vbYes)
            .expectModal("frmAcceso", cancela);
        startup::FijaLineaComando(QString());
        QVERIFY_THROWS_EXCEPTION(platform::ProgramEnded, shell::Main());
        QVERIFY(script.allUsed());
        QVERIFY(!accounts::FrmPLANOR::existe());
        // No connection is left open after the failed start.
        QVERIFY(!data::gDB().gOpenFlag);
    }
};

// The macro registers the class with the suite; the .moc include that follows is needed because
// Q_OBJECT is declared in this .cpp file.
PLANOR_TEST_CLASS(TstShell)
#include "tst_shell.moc"
