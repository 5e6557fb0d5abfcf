// The main window's panel as a user meets it on the demo company: the keys and the focus
// when the window is shown, the command bar's keys reaching the focused control as well,
// the parent-title list read at every reset, the lists and yes/no boxes after a clearing,
// which leaving of a box validates it, and what a save and a proposed code leave behind.

#include "EmpresaDemo.h"
#include "EmpresaGrupos.h"
#include "TestRegistry.h"
#include "VentanaUtil.h"

#include "accounts/FrmPLANOR.h"
#include "platform/Dialogs.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QToolBar>
#include <QWindow>

using accounts::FrmPLANOR;
using platform::vbIgnore;
using platform::vbOK;
using platform::vbYes;
using ventana::conFoco;

namespace {

QString foco()
{
    const QWidget *f = QApplication::focusWidget();
    return f ? f->objectName() : QString();
}

// CANCELAR on an accepted code: the question, answered Yes.
void cancela(EmpresaDemo &e, FrmPLANOR &w)
{
    if (w.lEnCarga())
        e.dialogos.expectMsgBox(QStringLiteral("abandonar"), vbYes);
    ventana::clickEnBarra(w, QStringLiteral("CANCELAR"));
}

void clickEn(QWidget *control)
{
    QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(6, control->height() / 2));
}

QString fila(EmpresaDemo &e, const QString &sql)
{
    return e.filas(sql).join(QLatin1Char('|'));
}

} // namespace

class TstPanel : public QObject {
    Q_OBJECT

private slots:
    // Shown with no window manager to activate it, the window takes the keys typed at once:
    // a code and Enter load the account, no click first.
    void codeTypedAsTheWindowIsShownLoads()
    {
        EmpresaDemo empresa;
        FrmPLANOR &w = FrmPLANOR::instancia();
        empresa.ventana = &w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(foco(), QString("TxtCodigo"));
        QWindow *ventana = w.windowHandle();
        for (const char c : QByteArray("11010101"))
            QTest::keyClick(ventana, c);
        QTest::keyClick(ventana, Qt::Key_Return);
        QVERIFY(w.lModifica());
        QCOMPARE(w.txt(0)->text(), QString("Caja Pesos"));
        QVERIFY(empresa.dialogos.shown().empty());
    }

    // A fixed dialog border: a close box, no minimise or maximise button to offer.
    void windowOffersOnlyItsCloseBox()
    {
        EmpresaDemo empresa;
        FrmPLANOR &w = empresa.abre();
        const Qt::WindowFlags f = w.windowFlags();
        QCOMPARE(f & Qt::WindowType_Mask, Qt::Dialog);
        QVERIFY(f & Qt::WindowCloseButtonHint);
        QVERIFY(f & Qt::MSWindowsFixedSizeDialogHint);
        QVERIFY(!(f & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    }

    // The bar's keys are the window's commands and the control's keys as well: F4 in the
    // payment-type list runs REPORTE and drops the list.
    void barKeyReachesTheFocusedControlToo()
    {
        EmpresaDemo empresa;
        FrmPLANOR &w = empresa.abre();
        ventana::escribeCodigo(w, QStringLiteral("11010101"));
        QVERIFY(w.lModifica());
        w.CmbMP->setFocus();
        empresa.dialogos.expectMsgBox(QStringLiteral("KX000R"), vbOK);
        QTest::keyClick(w.CmbMP, Qt::Key_F4);
        QVERIFY(empresa.dialogos.allUsed());
        QVERIFY(w.CmbMP->view()->isVisible());
        w.CmbMP->hidePopup();
    }

    // The titles are read at the window's load and at every reset of the panel: one added
    // elsewhere is offered after CANCELAR; a rebuild of the tree leaves the empty entry.
    void titlesReadAtEveryResetAndEmptiedByARebuild()
    {
        EmpresaDemo empresa;
        FrmPLANOR &w = empresa.abre();
        QVERIFY(ventana::codigosLista(w).contains(QString("110101")));
        ventana::escribeCodigo(w, QStringLiteral("11010101"));
        empresa.ejecuta(QStringLiteral("INSERT INTO PLANOR (CODIGO,DESCRIPCION,TITULO,"
                                       "DADA_DE_BAJA) VALUES ('110104','Cajas Chicas',1,0)"));
        QVERIFY(!ventana::codigosLista(w).contains(QString("110104")));
        cancela(empresa, w);
        QVERIFY(ventana::codigosLista(w).contains(QString("110104")));

        clickEn(w.Tbar->widgetForAction(w.Boton[1]));
        QCOMPARE(ventana::entradasLista(w), QStringList{QString()});
        QVERIFY(empresa.dialogos.allUsed());
    }

    // The titles are read from the active accounts: accounts but no title among them leave
    // the empty entry alone; no active account at all leaves the list as it was.
    void parentListWithoutTitles()
    {
        EmpresaDemo empresa;
        FrmPLANOR &w = empresa.abre();
        const QStringList antes = ventana::entradasLista(w);
        QVERIFY(antes.size() > 1);
        empresa.ejecuta(QStringLiteral("UPDATE PLANOR SET DADA_DE_BAJA = 1"));
        ventana::clickEnBarra(w, QStringLiteral("NUEVO"));
        QCOMPARE(ventana::entradasLista(w), antes);
        empresa.ejecuta(QStringLiteral("UPDATE PLANOR SET DADA_DE_BAJA = 0, TITULO = 0"));
        ventana::clickEnBarra(w, QStringLiteral("NUEVO"));
        QCOMPARE(ventana::entradasLista(w), QStringList{QString()});
        QVERIFY(empresa.dialogos.shown().empty());
    }

    // "MonedaVentas" 0 or blank selects no currency at the load; a clearing leaves the list
    // on no currency, hidden with the payment type "Ninguno".
    void currencyListAtTheLoadAndAfterAClearing_data()
    {
        QTest::addColumn<QString>("valor");
        QTest::addColumn<int>("posicion");
        QTest::newRow("zero") << "0" << -1;
        QTest::newRow("blank") << "" << -1;
        QTest::newRow("second") << "2" << 1;
        QTest::newRow("beyond the list") << "9" << -1;
    }
    void currencyListAtTheLoadAndAfterAClearing()
    {
        QFETCH(QString, valor);
        QFETCH(int, posicion);
        EmpresaDemo empresa({QStringLiteral("UPDATE TA_CONFIGURACION SET VALOR = '%1' WHERE "
                                            "CLAVE = 'MonedaVentas'")
                                 .arg(valor)});
        FrmPLANOR &w = empresa.abre();
        QCOMPARE(w.CmbMoneda->currentIndex(), posicion);
        QVERIFY(w.CmbMoneda->isVisibleTo(&w));
        // Only the cash-and-bank box's click enables or disables the list.
        QVERIFY(w.CmbMoneda->isEnabled());
        ventana::escribeCodigo(w, QStringLiteral("11010101"));
        cancela(empresa, w);
        QCOMPARE(ventana::difiere(w, "CmbMoneda=-1 CmbMoneda.visible=0 CmbMP=0"), QString());
        QVERIFY(empresa.dialogos.allUsed());
    }

    // What an account leaves behind after CANCELAR: a yes/no box that was set shows "NO"
    // (one never set keeps its design caption); the card box, set by a card account alone,
    // is as that account left it when the next account has another payment type.
    void whatAnAccountLeavesAfterCancelar_data()
    {
        QTest::addColumn<QString>("columnas");
        QTest::addColumn<QString>("valores");
        QTest::addColumn<QString>("cargada");
        QTest::addColumn<QString>("siguiente");
        QTest::addColumn<QString>("despues");
        QTest::newRow("yes/no boxes set")
            << "BLOQUEO,PideVencimiento"
            << "1,1"
            << "ChkVto.text=SI ChkBloqueo.text=SI"
            << ""
            << "ChkVto=0 ChkVto.text=NO ChkBloqueo=0 ChkBloqueo.text=NO ChkCyB.text=No";
        QTest::newRow("card box") << "MedioDePago,NoPideDatosTarjeta"
                                  << "'TJ',1"
                                  << "CmbMP=3 chkTarjeta=1 chkTarjeta.visible=1"
                                  << "11010101"
                                  << "CmbMP=1 chkTarjeta=1 chkTarjeta.visible=0";
    }
    void whatAnAccountLeavesAfterCancelar()
    {
        QFETCH(QString, columnas);
        QFETCH(QString, valores);
        QFETCH(QString, cargada);
        QFETCH(QString, siguiente);
        QFETCH(QString, despues);
        EmpresaDemo empresa({QStringLiteral("INSERT INTO PLANOR (CODIGO,DESCRIPCION,TITULO,"
                                            "DADA_DE_BAJA,%1) VALUES ('11010104','Caja',0,0,%2)")
                                 .arg(columnas, valores)});
        FrmPLANOR &w = empresa.abre();
        ventana::escribeCodigo(w, QStringLiteral("11010104"));
        QCOMPARE(ventana::difiere(w, cargada), QString());
        cancela(empresa, w);
        if (!siguiente.isEmpty())
            ventana::escribeCodigo(w, siguiente);
        QCOMPARE(ventana::difiere(w, despues), QString());
        QVERIFY(empresa.dialogos.allUsed());
    }

    // A range holding the code with no due-date flag goes to the view routine's error guard;
    // Ignore goes on, and the range's view gives the saved view type.
    void rangeWithoutDueDateFlagGoesToTheGuard()
    {
        EmpresaGrupos grupos({QStringLiteral(
            "INSERT INTO TA_RANGOS_DATOS_ADIC (DESCRIPCION,[CUENTA-DESDE],[CUENTA-HASTA],Vista,"
            "PideVencimiento) VALUES ('Cajas','11010101','11010199','CLIENTES',NULL)")});
        EmpresaDemo &empresa = grupos.empresa;
        FrmPLANOR &w = empresa.abre();
        ventana::escribeCodigo(w, QStringLiteral("11010101"));
        QVERIFY(w.lModifica());
        empresa.dialogos.expectMsgBox(QStringLiteral("(94)"), vbIgnore)
            .expectMsgBox(QStringLiteral("datos adicionales"), platform::vbNo);
        QTest::keyClick(conFoco(w), Qt::Key_F2);
        QVERIFY(empresa.dialogos.allUsed());
        QCOMPARE(fila(empresa, "SELECT TipoVista FROM PLANOR WHERE CODIGO = '11010101'"),
                 QString("CL"));
    }

    // A box is validated on leaving only when the control the focus goes to has its
    // validate-on-leave switch on: a box just validated by Enter has it off.
    void leavingValidatesAsTheReceivingBoxSays()
    {
        EmpresaDemo empresa;
        FrmPLANOR &w = empresa.abre();
        ventana::escribeCodigo(w, QStringLiteral("11010101"));
        QVERIFY(w.lModifica());
        clickEn(w.txt(2));
        QTest::keyClick(w.txt(2), Qt::Key_Return);
        QCOMPARE(foco(), QString("txtfields3"));
        clickEn(w.txt(0));
        w.txt(0)->selectAll();
        QTest::keyClick(w.txt(0), Qt::Key_Delete);
        // Into the box Enter validated: the empty name is not checked on the way.
        clickEn(w.txt(2));
        QCOMPARE(foco(), QString("txtfields2"));
        QVERIFY(empresa.dialogos.shown().empty());
        // Into a box whose switch is on: it is, and the refusal brings the focus back.
        clickEn(w.txt(0));
        empresa.dialogos.expectMsgBox(QStringLiteral("Debe ingresar el nombre"), vbOK);
        clickEn(w.txt(3));
        QVERIFY(empresa.dialogos.allUsed());
        QCOMPARE(foco(), QString("txtfields0"));
    }

    // A save asks nothing more: the panel's code box shows the saved account's parent, the
    // next account to be typed under it.
    void parentPrefixShownAfterASave()
    {
        EmpresaGrupos grupos;
        EmpresaDemo &empresa = grupos.empresa;
        FrmPLANOR &w = empresa.abre();
        ventana::clickEnBarra(w, QStringLiteral("NUEVO"));
        ventana::escribeCodigo(w, QStringLiteral("11010104"));
        QVERIFY(w.lNuevo());
        w.txt(0)->setFocus();
        QTest::keyClicks(w.txt(0), QStringLiteral("Caja Chica"));
        QTest::keyClick(conFoco(w), Qt::Key_F2);
        QCOMPARE(fila(empresa, "SELECT DESCRIPCION FROM PLANOR WHERE CODIGO = '11010104'"),
                 QString("Caja Chica"));
        QCOMPARE(w.txt(1)->text(), QString("110101"));
        QCOMPARE(foco(), QString("TxtCodigo"));
        QVERIFY(empresa.dialogos.shown().empty());
    }

    // Leaving the parent-title list on a title proposes the next free code under it: the
    // code as typed, validated as a new account, the list left as the clearing leaves it.
    void proposedCodeGoesInUndashed()
    {
        EmpresaDemo empresa;
        FrmPLANOR &w = empresa.abre();
        ventana::clickEnBarra(w, QStringLiteral("NUEVO"));
        const int caja = ventana::codigosLista(w).indexOf(QString("110101")) + 1;
        QVERIFY(caja > 0);
        w.Combo1->setFocus();
        while (w.Combo1->currentIndex() < caja)
            QTest::keyClick(w.Combo1, Qt::Key_Down);
        QTest::keyClick(w.Combo1, Qt::Key_Tab);
        QCOMPARE(ventana::difiere(w, "txtfields1=11010104 TxtCodigo=11010104 Combo1=-1"),
                 QString());
        QVERIFY(w.lNuevo());
        QCOMPARE(foco(), QString("txtfields2"));
        QVERIFY(empresa.dialogos.shown().empty());
    }

    // A click on the list after choosing a title with the arrow keys opens the list; nothing
    // is proposed while the list is open.
    void clickOnTheParentListOpensIt()
    {
        EmpresaDemo empresa;
        FrmPLANOR &w = empresa.abre();
        ventana::clickEnBarra(w, QStringLiteral("NUEVO"));
        w.Combo1->setFocus();
        QTest::keyClick(w.Combo1, Qt::Key_Down);
        QTest::keyClick(w.Combo1, Qt::Key_Down);
        QTest::mouseClick(w.Combo1, Qt::LeftButton, {}, w.Combo1->rect().center());
        QTRY_VERIFY(w.Combo1->view()->isVisible());
        QCOMPARE(w.txt(1)->text(), QString());
        QVERIFY(!w.txt(2)->hasFocus());
        w.Combo1->hidePopup();
        QVERIFY(empresa.dialogos.shown().empty());
    }

    // The parent-title list marks its chosen entry while it has the focus, as the focused
    // text boxes are painted, however the focus came.
    void parentListMarkedWhileFocused()
    {
        EmpresaDemo empresa;
        FrmPLANOR &w = empresa.abre();
        ventana::clickEnBarra(w, QStringLiteral("NUEVO"));
        QTest::mouseClick(w.Combo1, Qt::LeftButton, {}, w.Combo1->rect().center());
        QTRY_VERIFY(w.Combo1->view()->isVisible());
        QTest::keyClick(w.Combo1->view(), Qt::Key_Down);
        QTest::keyClick(w.Combo1->view(), Qt::Key_Return);
        QTRY_VERIFY(!w.Combo1->view()->isVisible());
        QVERIFY(w.Combo1->hasFocus());
        QCOMPARE(w.Combo1->currentIndex(), 1);
        const QColor seleccion = w.Combo1->palette().color(QPalette::Active, QPalette::Highlight);
        // A point of the field between the description and the code.
        const auto fondo = [&] {
            const QImage img = w.Combo1->grab().toImage();
            return img.pixelColor(img.width() / 2, img.height() / 2);
        };
        QCOMPARE(fondo(), seleccion);
        w.txt(0)->setFocus();
        QVERIFY(fondo() != seleccion);
        QVERIFY(empresa.dialogos.shown().empty());
    }
};

PLANOR_TEST_CLASS(TstPanel)
#include "tst_panel.moc"
