// The main window on the demo company, driven as a user meets it: what it shows when it
// opens, every attribute of a table of accounts loaded one after the other, the stored
// values that fit no list entry, the command bar following the modes, the attribute
// controls' reactions, and the closing.

#include "EmpresaDemo.h"
#include "TestRegistry.h"
#include "VentanaUtil.h"

#include "accounts/FrmPLANOR.h"
#include "platform/LimiteTecleo.h"
#include "chart/AccountStore.h"
#include "commandbar/UtilVex.h"
#include "platform/Controls.h"
#include "platform/Runtime.h"
#include "suite/ArchivoIni.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QToolBar>
#include <QTreeView>

using accounts::FrmPLANOR;
using platform::vbNo;
using platform::vbOK;
using platform::vbYes;

namespace {

// Accounts added to the demo: a credit-application card account with every column set, one
// whose payment code, currency and index fit no list entry, and one whose columns are all
// Null.
const QStringList kCuentasExtra = {
    QStringLiteral("INSERT INTO PLANOR (CODIGO,DESCRIPCION,TITULO,AJUSTE,INDICE,BLOQUEO,dv,BIENES,"
                   "DADA_DE_BAJA,LIBRO_IVA_COMPRAS,LIBRO_IVA_VENTAS,PideVencimiento,MedioDePago,"
                   "NoPideDatosTarjeta,TipoVista,UsaCCostos,CajayBanco,Moneda,CodigoOpcional,"
                   "CuentaPrincipal,CodTarjeta_ConcAuto,P_CodigoAFIP,P_Observaciones) VALUES "
                   "('11010305','Solicitudes de Crédito',0,1,3,0,0,1,0,1,0,1,'TJ',1,'',1,1,'   2',"
                   "'SC01','11010101','DN-778','00077','Cuenta de prueba')"),
    QStringLiteral(
        "INSERT INTO PLANOR (CODIGO,DESCRIPCION,TITULO,AJUSTE,INDICE,MedioDePago,Moneda,"
        "DADA_DE_BAJA) VALUES ('11010306','Medio desconocido',0,1,7,'ZZ','  99',0)"),
    QStringLiteral(
        "INSERT INTO PLANOR (CODIGO,DESCRIPCION,CODIGOOPCIONAL,CuentaPrincipal,"
        "CodTarjeta_ConcAuto,TITULO,AJUSTE,INDICE,BLOQUEO,dv,BIENES,DADA_DE_BAJA,"
        "LIBRO_IVA_COMPRAS,LIBRO_IVA_VENTAS,PideVencimiento,MedioDePago,NoPideDatosTarjeta,"
        "TipoVista,UsaCCostos,CajayBanco,Moneda,P_CodigoAFIP,P_Observaciones) VALUES "
        "('11010307',NULL,NULL,NULL,NULL,0,NULL,NULL,NULL,NULL,NULL,0,NULL,NULL,NULL,NULL,"
        "NULL,NULL,NULL,NULL,NULL,NULL,NULL)"),
    QStringLiteral("INSERT INTO PLANOR (CODIGO,DESCRIPCION,TITULO,CuentaPrincipal,DADA_DE_BAJA) "
                   "VALUES ('11010308','Relacionada borrada',0,'99999999',0)"),
    EmpresaDemo::config(QStringLiteral("CtaSolicitudCredito"), QStringLiteral("11010305")),
};

QWidget *conFoco(FrmPLANOR &w)
{
    QWidget *f = QApplication::focusWidget();
    return f ? f : static_cast<QWidget *>(&w);
}

// Moves a list to a position with the arrow keys, as a user does.
void eligeConFlechas(QComboBox *lista, int posicion)
{
    lista->setFocus();
    for (int i = 0; i < 40 && lista->currentIndex() != posicion; ++i)
        QTest::keyClick(lista, lista->currentIndex() < posicion ? Qt::Key_Down : Qt::Key_Up);
}

// Picks an entry of a list with the mouse: the list opened, the entry clicked.
void eligeConRaton(QComboBox *lista, int posicion)
{
    lista->showPopup();
    QAbstractItemView *vista = lista->view();
    const QRect r = vista->visualRect(lista->model()->index(posicion, 0));
    QTest::mouseClick(vista->viewport(), Qt::LeftButton, {}, r.center());
    if (vista->isVisible())
        lista->hidePopup();
}

} // namespace

class TstFrmPlanor : public QObject {
    Q_OBJECT

private slots:
    void opensTheWholeWindowOnTheDemoCompany()
    {
        EmpresaDemo empresa(kCuentasExtra);
        FrmPLANOR &w = empresa.abre();
        QCOMPARE(w.windowTitle(), QString("Actualización Plan General de Cuentas"));
        QVERIFY(!(w.windowFlags() & Qt::WindowMaximizeButtonHint));

        // Tree attached and built, button 6 pressed, the cash-flow button hidden.
        QVERIFY(w.lMostrarTreeview());
        QCOMPARE(w.ModeloArbol->rowCount(), 1);
        const QModelIndex raiz = w.ModeloArbol->index(0, 0);
        QCOMPARE(raiz.data().toString(), QString("Plan General de Cuentas"));
        QVERIFY(w.TreeV->isExpanded(raiz));
        QCOMPARE(w.ModeloArbol->index(0, 0, raiz).data().toString(), QString("1 - ACTIVO"));
        QCOMPARE(w.ModeloArbol->rowCount(raiz), 5);
        const QString err = ventana::difiere(
            w,
            "Boton6.checked=1 Boton7.visible=0 Boton4.visible=1 Boton4.enabled=0 "
            "LblDV.visible=1 LblTitulo5.visible=1 Label1.visible=0 ChkBdu.visible=0 "
            "CmbMoneda.visible=1 CmbMoneda=0 CmbMP=0 CmbMP.text=Ninguno CmbIndices=0 "
            "CmbIndices.text=IPC_INDEC Combo1=0 chkCCostos.enabled=1 "
            "txtfields0.enabled=1 txtfields1.enabled=0 txtfields2.enabled=0 "
            "OptTipoCuenta0=1 OptTipoCuenta0.enabled=0 SSTab1.tab1=0 "
            "CHKAjustable.text=No ChkVto.text=No ChkBloqueo.text=No ChkCyB.text=No "
            "txtfields4.visible=0 chkTarjeta.visible=0");
        QVERIFY2(err.isEmpty(), qPrintable(err));
        QCOMPARE(w.CCostoDefault, QString("   1"));
        // The account table's columns are known, custom fields among them.
        QVERIFY(w.editor().row().hasColumn("P_CodigoAFIP"));
        QCOMPARE(w.CmbMP->count(), 12);
        QCOMPARE(w.CmbMP->itemText(11), QString("Solicitud de crédito"));
        QCOMPARE(w.CmbIndices->count(), 4);
        // The parent-title list, once opened: an empty entry, then the titles indented by
        // code length.
        const QStringList titulos = ventana::entradasLista(w);
        QVERIFY(titulos.size() > 50);
        QCOMPARE(titulos[0], QString());
        QVERIFY(titulos[2].startsWith("     ACTIVO CORRIENTE   "));
        QCOMPARE(titulos[2].right(50).trimmed(), QString("11"));
        QCOMPARE(w.Panel("BASEDEDATOS")->text(), QString("Db: DEMO"));
        QCOMPARE(platform::LimiteTecleo(w.txt(0)), 150);
        QCOMPARE(platform::LimiteTecleo(w.txt(1)), 20);
        QCOMPARE(platform::LimiteTecleo(w.TxtCodigo), 15);
        QVERIFY(empresa.dialogos.shown().empty());

        // The window at its natural size, kept beside the test program to look at.
        const QString png = QCoreApplication::applicationDirPath() + "/FrmPLANOR.png";
        QVERIFY(w.grab().save(png));
        ventana::escribeCodigo(w, "11010305");
        QVERIFY(w.grab().save(QCoreApplication::applicationDirPath() + "/FrmPLANOR_cuenta.png"));
    }

    // Each account is typed into the code box of one window, one after the other, so an
    // account also shows nothing left from the one before it.
    void loadingShowsEveryAttributeAsStored()
    {
        EmpresaDemo empresa(kCuentasExtra);
        FrmPLANOR &w = empresa.abre();
        const struct {
            const char *codigo;
            const char *esperado;
        } casos[] = {
            // A title: "Título", no check digit, the postable-only boxes off.
            {"1101",
             "OptTipoCuenta1=1 OptTipoCuenta0=0 LblDV=0 txtfields0=Caja_y_Bancos "
             "txtfields1=1-1-01 TxtCodigo=1-1-01 CHKAjustable=0 CHKAjustable.enabled=0 "
             "CmbIndices.visible=0 chkCCostos=0 chkCCostos.enabled=0 Boton4.enabled=0 "
             "CmbMP=0 CmbMoneda.visible=0 ChkBloqueo.enabled=0"},
            // Every column set: credit application, card box, currency, index, related.
            {"11010305",
             "OptTipoCuenta0=1 LblDV=71 txtfields1=1-1-01-03-05 txtfields2=SC01 "
             "txtfields3=11010101 LblDescRelacionado=Caja_Pesos txtfields4=DN-778 "
             "txtfields4.visible=1 CmbMP=11 chkTarjeta=1 chkTarjeta.visible=1 "
             "lblCodTarjetaConcAuto= CHKAjustable=1 CHKAjustable.text=SI CmbIndices.visible=1 "
             "CmbIndices=2 CmbMoneda.visible=1 CmbMoneda=1 CmbMoneda.enabled=1 ChkCyB=1 "
             "ChkVto=1 ChkVto.text=SI chkCCostos=1 ChkBdu=1 ChkBloqueo=0 optLibros1=1 "
             "Boton4.enabled=1"},
            // Every column Null: nothing of the account before is left, but for the hidden
            // VAT-book options, which a Null book column leaves as they were, and the hidden
            // card box, which a card account alone sets.
            {"11010307",
             "OptTipoCuenta0=1 LblDV=81 txtfields0= txtfields2= txtfields3= txtfields4= "
             "LblDescRelacionado= CmbMP=0 chkTarjeta=1 chkTarjeta.visible=0 CHKAjustable=0 "
             "CmbIndices.visible=0 CmbMoneda.visible=0 CmbMoneda=0 ChkCyB=0 ChkVto=0 "
             "chkCCostos=0 ChkBdu=0 ChkBloqueo=0 optLibros0=0 optLibros1=1 optLibros2=0"},
            // A blocked bank account: interbank payment type.
            {"11010205",
             "LblDV=62 CmbMP=4 ChkBloqueo=1 ChkBloqueo.text=SI "
             "ChkBloqueo.enabled=1 chkTarjeta.visible=1 chkTarjeta=1 "
             "lblCodTarjetaConcAuto=Código_para_conciliación_automática:_(Datanet) "
             "ChkCyB=1 CmbMoneda=0 optLibros0=1"},
            // A cost-centre account.
            {"51010101",
             "LblDV=69 chkCCostos=1 chkCCostos.enabled=1 CmbMP=0 ChkBloqueo=0 "
             "CmbMoneda.visible=0 ChkCyB=0"},
            // Payment types: cash in the second currency, a card account, SUSS by setting,
            // other withholdings without it.
            {"11010102", "CmbMP=1 CmbMoneda.visible=1 CmbMoneda=1 chkTarjeta.visible=0"},
            {"11010303",
             "LblDV=61 CmbMP=3 chkTarjeta=0 chkTarjeta.visible=1 "
             "lblCodTarjetaConcAuto=Código_para_conciliación_automática:_(Tarjetas)"},
            {"11040109", "LblDV=82 CmbMP=10 CmbMP.text=Retención/Percep_SUSS"},
            {"21040109", "LblDV=91 CmbMP=9"},
            // A related account that no longer exists leaves its description empty.
            {"11010308", "txtfields3=99999999 LblDescRelacionado= CHKAjustable=0"},
            // Adjusted by the first index.
            {"11050101", "CHKAjustable=1 CmbIndices.visible=1 CmbIndices=0 CmbMP=0"},
        };
        for (const auto &c : casos) {
            ventana::escribeCodigo(w, QLatin1String(c.codigo));
            QVERIFY2(w.lModifica() && !w.lNuevo() && w.lEnCarga(), c.codigo);
            QCOMPARE(startup::gCuentaActual, QString(c.codigo));
            const QString err = ventana::difiere(w, QString::fromUtf8(c.esperado));
            QVERIFY2(err.isEmpty(), qPrintable(QLatin1String(c.codigo) + ": " + err));
            // The account without a name keeps the focus in its empty name box; it is left
            // with Esc.
            if (w.txt(0)->text().isEmpty()) {
                QVERIFY(w.txt(0)->hasFocus());
                empresa.dialogos.expectMsgBox("¿Está seguro de abandonar", vbYes);
                QTest::keyClick(w.txt(0), Qt::Key_Escape);
            }
        }
        // The account's node is selected in the tree.
        QVERIFY(w.TreeV->currentIndex().isValid());
        QVERIFY(w.TreeV->currentIndex().data().toString().startsWith("11050101 - "));

        // A row that was not found: the load stops quietly, in change mode.
        w.editor().setRow(chart::AccountStore::find("X"));
        w.editor().forgetAccountKind();
        QVERIFY(!w.lModifica());
        w.AsignarDatos();
        QVERIFY(w.lModifica());
        QCOMPARE(w.txt(0)->text(), QString("Mercaderías de Reventa"));
        QVERIFY(empresa.dialogos.allUsed());
        QCOMPARE(empresa.dialogos.shown().size(), size_t(1));
    }

    // A box the load leaves with the text it already showed is still set afresh: the user's
    // edit in it is gone (nothing to undo, the box unmodified), as with any other text.
    void loadedBoxStartsAfreshEvenWithTheSameText()
    {
        EmpresaDemo empresa;
        FrmPLANOR &w = empresa.abre();
        ventana::escribeCodigo(w, "11010101");
        QLineEdit *opcional = w.txt(2);
        QVERIFY(opcional->text().isEmpty());
        opcional->setFocus();
        QTest::keyClicks(opcional, "X");
        QTest::keyClick(opcional, Qt::Key_Backspace);
        QVERIFY(opcional->isUndoAvailable() && opcional->isModified());
        empresa.dialogos.expectMsgBox("¿Está seguro de abandonar", vbYes);
        ventana::escribeCodigo(w, "11010102");
        QVERIFY(empresa.dialogos.allUsed());
        QVERIFY(opcional->text().isEmpty());
        QVERIFY(!opcional->isUndoAvailable() && !opcional->isModified());
    }

    // The code boxes lay out their text without the shaper: a code of any digits and
    // separators is drawn exactly as a shaped box of the same font and size draws it.
    void codeBoxesDrawCodesAsShapedText()
    {
        EmpresaDemo empresa;
        FrmPLANOR &w = empresa.abre();
        // Hidden, the window is not active: no box draws the focus frame.
        w.hide();
        for (QLineEdit *caja : {w.TxtCodigo, w.txt(1)}) {
            QLineEdit conShaper(caja->parentWidget());
            QFont f = caja->font();
            f.setStyleStrategy(QFont::PreferDefault);
            conShaper.setFont(f);
            conShaper.setPalette(caja->palette());
            conShaper.setGeometry(caja->geometry());
            conShaper.setEnabled(caja->isEnabled());
            for (const char *codigo :
                 {"1-1-01-02-05", "0123456789", "9-8-76-54-32", "47-74-11-17", "10-01-70-07-44"}) {
                caja->setText(QLatin1String(codigo));
                conShaper.setText(QLatin1String(codigo));
                caja->setCursorPosition(0);
                conShaper.setCursorPosition(0);
                QCOMPARE(caja->grab().toImage(), conShaper.grab().toImage());
            }
        }
    }

    // A payment code the list does not know shows "Ninguno" with the currency list hidden;
    // a currency or index that fits no entry shows nothing chosen. Each stays known (a save
    // keeps it) until the user changes that list.
    void valuesOutsideTheListsAreKeptUntilChanged()
    {
        EmpresaDemo empresa(kCuentasExtra);
        FrmPLANOR &w = empresa.abre();
        const auto muestra = [&] {
            ventana::escribeCodigo(w, "11010306");
            const QString err =
                ventana::difiere(w,
                                 "CmbMP=0 CmbMoneda=-1 CmbIndices=-1 CHKAjustable=1 "
                                 "CmbMoneda.visible=0 chkTarjeta.visible=0");
            QVERIFY2(err.isEmpty(), qPrintable(err));
            QCOMPARE(w.CmbMP->currentText(), QString("Ninguno"));
            QCOMPARE(w.Conservados().medioDePago.value_or(QVariant()).toString(), QString("ZZ"));
            QCOMPARE(w.Conservados().moneda.value_or(QVariant()).toString(), QString("  99"));
            QCOMPARE(w.Conservados().indice.value_or(QVariant()).toInt(), 7);
        };
        muestra();

        eligeConFlechas(w.CmbMP, 2);
        QCOMPARE(w.CmbMP->currentIndex(), 2);
        QVERIFY(!w.Conservados().medioDePago);
        QVERIFY(w.Conservados().moneda);

        // Another account forgets what the one before kept, once the change is given up.
        empresa.dialogos.expectMsgBox("¿Está seguro de abandonar", vbYes);
        ventana::escribeCodigo(w, "11010101");
        QVERIFY(!w.Conservados().moneda && !w.Conservados().indice);
    }

    // The custom-field grid's two columns are 2,000 twips wide: a field's name shows whole.
    // The window drawn with that tab open is kept beside the test program to look at.
    void customFieldGridShowsWholeNames()
    {
        EmpresaDemo empresa;
        FrmPLANOR &w = empresa.abre();
        ventana::escribeCodigo(w, "11010101");
        w.SSTab1->setCurrentIndex(1);
        QTest::qWait(1);
        QTableWidget *g = w.MSFlexGrid1;
        for (int c = 0; c < 2; ++c)
            QCOMPARE(g->columnWidth(c), platform::TwipsToPixels(2000, *g));
        bool visto = false;
        for (int f = 0; f < g->rowCount(); ++f) {
            const QString nombre = g->item(f, 0)->text();
            visto = visto || nombre == "P_Observaciones";
            // The text's width and the cell's margins on each side.
            QVERIFY2(g->fontMetrics().horizontalAdvance(nombre) + 8 <= g->columnWidth(0),
                     qPrintable(nombre));
        }
        QVERIFY(visto);
        QVERIFY(w.grab().save(QCoreApplication::applicationDirPath() + "/FrmPLANOR_masdatos.png"));
    }

    void commandBarFollowsTheModes()
    {
        EmpresaDemo empresa;
        FrmPLANOR &w = empresa.abre();
        const QString inactivo =
            "bar.NUEVO=1 bar.CERRAR=1 bar.BORRAR=0 bar.GRABAR=0 bar.CANCELAR=0 bar.REPORTE=1 "
            "bar.REPORTE.visible=1 bar.CONSULTAR.visible=1 bar.PLANILLA.visible=0 "
            "txtfields0.enabled=1 txtfields1.enabled=0 txtfields3.enabled=0 "
            "OptTipoCuenta0.enabled=0 OptTipoCuenta1.enabled=0 SSTab1.tab1=0";
        const QString editando =
            "bar.NUEVO=0 bar.CERRAR=0 bar.BORRAR=1 bar.GRABAR=1 bar.CANCELAR=1 bar.REPORTE=1 "
            "bar.PLANILLA.visible=0 txtfields0.enabled=1 txtfields1.enabled=1 "
            "txtfields2.enabled=1 txtfields3.enabled=1 OptTipoCuenta0.enabled=1 "
            "OptTipoCuenta1.enabled=1 SSTab1.tab1=1";
        const auto verifica = [&](const QString &paso, const QString &esperado) {
            const QString err = ventana::difiere(w, esperado);
            QVERIFY2(err.isEmpty(), qPrintable(paso + ": " + err));
        };
        verifica("opened",
                 inactivo
                     + " CHKAjustable.enabled=0 ChkBloqueo.enabled=0 "
                       "Boton4.enabled=0");

        ventana::escribeCodigo(w, "11010101");
        verifica("existing account", editando + " txtfields0=Caja_Pesos ChkBloqueo.enabled=1");

        // Esc while editing asks; No keeps the panel as it is.
        empresa.dialogos.expectMsgBox("¿Está seguro de abandonar la carga de datos?", vbNo);
        QTest::keyClick(conFoco(w), Qt::Key_Escape);
        QCOMPARE(empresa.dialogos.last().title, QString("Atención!!!"));
        verifica("cancel declined", editando + " txtfields0=Caja_Pesos");

        empresa.dialogos.expectMsgBox("¿Está seguro de abandonar la carga de datos?", vbYes);
        QTest::keyClick(conFoco(w), Qt::Key_Escape);
        verifica("cancel confirmed", inactivo + " txtfields0= TxtCodigo= txtfields1=");
        QVERIFY(!w.lEnCarga() && !w.lModifica() && !w.lNuevo());

        // A new code under a title: editing, "Imputable" with its check digit; Enter after the
        // code went on to the name.
        ventana::escribeCodigo(w, "11010399");
        verifica("new account", editando + " OptTipoCuenta0=1 LblDV=15 ChkBloqueo.enabled=1");
        QVERIFY(w.lNuevo() && !w.lModifica());
        QVERIFY(w.txt(0)->hasFocus());
        QTest::keyClicks(w.txt(0), "Nueva");

        // F3 is NUEVO only while idle; in editing its item is disabled.
        QTest::keyClick(conFoco(w), Qt::Key_F3);
        QVERIFY(w.lNuevo() && w.lEnCarga());
        verifica("F3 while editing", editando);

        // A length that is no level: the new account is given up, the code refused, the panel
        // back to idle.
        empresa.dialogos.expectMsgBox("¿Está seguro de abandonar", vbYes);
        empresa.dialogos.expectMsgBox("La cuenta Ingresada no es correcta", vbOK);
        ventana::escribeCodigo(w, "110");
        QCOMPARE(empresa.dialogos.last().title, QString("Aviso al operador..."));
        QVERIFY(w.lHayError());
        verifica("length refused",
                 "bar.NUEVO=1 bar.CERRAR=1 bar.GRABAR=0 bar.CANCELAR=0 "
                 "txtfields1.enabled=0 OptTipoCuenta0.enabled=0 SSTab1.tab1=0");

        // F3 in the idle mode is NUEVO: the panel cleared, the caret in the name box. The
        // key is released where the focus then is, as at the keyboard.
        QTest::keyPress(conFoco(w), Qt::Key_F3);
        QTest::keyRelease(conFoco(w), Qt::Key_F3);
        verifica("new", inactivo + " txtfields0= TxtCodigo=");
        QVERIFY(w.lNuevo());
        QVERIFY(w.txt(0)->hasFocus());
        QVERIFY(empresa.dialogos.allUsed());
    }

    // The reactions of the attribute controls, in the order a user works them, on a new
    // account.
    void attributeControlsReactToEachOther()
    {
        EmpresaDemo empresa;
        FrmPLANOR &w = empresa.abre();
        ventana::escribeCodigo(w, "11010399");
        QTest::keyClicks(w.txt(0), "Nueva");
        const struct {
            const char *accion;
            const char *esperado;
        } pasos[] = {
            {"",
             "OptTipoCuenta0=1 LblDV=15 CHKAjustable.enabled=1 CHKAjustable.text=No "
             "ChkVto.text=No CmbIndices.visible=0 chkCCostos.enabled=1 Boton4.enabled=1"},
            {"click OptTipoCuenta1",
             "CHKAjustable=0 CHKAjustable.enabled=0 CmbIndices.visible=0 LblDV=0 "
             "Boton4.enabled=0 chkCCostos=0 chkCCostos.enabled=0 ChkBloqueo.enabled=0 "
             "optLibros1.enabled=0"},
            {"click OptTipoCuenta0",
             "LblDV=15 CHKAjustable=0 CHKAjustable.enabled=1 ChkBloqueo.enabled=1 "
             "Boton4.enabled=1 chkCCostos.enabled=1 optLibros1.enabled=1"},
            {"click CHKAjustable", "CHKAjustable=1 CHKAjustable.text=SI CmbIndices.visible=1"},
            {"click OptTipoCuenta1",
             "CHKAjustable=0 CHKAjustable.text=NO CmbIndices=0 "
             "CmbIndices.visible=0"},
            {"click OptTipoCuenta0", "CHKAjustable=0 CmbIndices.visible=0"},
            {"click CHKAjustable", "CHKAjustable=1 CmbIndices.visible=1"},
            {"key CmbIndices U", "CmbIndices=0"},
            {"key CmbIndices Down", "CmbIndices=1"},
            {"key CmbIndices Return", "CmbIndices.focus=0 CmbIndices=1"},
            {"pick CmbMP 3",
             "chkTarjeta.visible=1 lblCodTarjetaConcAuto.visible=1 txtfields4.visible=1 "
             "lblCodTarjetaConcAuto=Código_para_conciliación_automática:_(Tarjetas) "
             "CmbMoneda.visible=1"},
            {"pick CmbMP 4",
             "txtfields4.visible=1 "
             "lblCodTarjetaConcAuto=Código_para_conciliación_automática:_(Datanet)"},
            {"pick CmbMP 11", "txtfields4.visible=1 chkTarjeta.visible=1 lblCodTarjetaConcAuto="},
            {"pick CmbMP 1",
             "chkTarjeta.visible=0 lblCodTarjetaConcAuto.visible=0 "
             "txtfields4.visible=0 lblCodTarjetaConcAuto= CmbMoneda.visible=1"},
            {"pick CmbMP 0", "CmbMoneda.visible=0"},
            {"key CmbMP E", "CmbMP=0 CmbMoneda.visible=0"},
            {"click ChkCyB", "ChkCyB=1 ChkCyB.text=SI CmbMoneda.enabled=1 CmbMP.enabled=1"},
            {"click ChkCyB", "ChkCyB=0 ChkCyB.text=NO CmbMoneda.enabled=0"},
            {"click ChkVto", "ChkVto=1 ChkVto.text=SI"},
            {"click ChkBloqueo", "ChkBloqueo=1 ChkBloqueo.text=SI"},
            {"click ChkBloqueo", "ChkBloqueo=0 ChkBloqueo.text=NO"},
        };
        for (const auto &p : pasos) {
            const QStringList a = QString::fromUtf8(p.accion).split(' ', Qt::SkipEmptyParts);
            if (!a.isEmpty()) {
                QWidget *c = w.findChild<QWidget *>(a.value(1));
                QVERIFY2(c, p.accion);
                if (a[0] == "click") {
                    QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(8, c->height() / 2));
                } else if (a[0] == "pick") {
                    eligeConRaton(qobject_cast<QComboBox *>(c), a[2].toInt());
                } else if (a[0] == "key") {
                    c->setFocus();
                    const QString k = a[2];
                    if (k == "Down")
                        QTest::keyClick(c, Qt::Key_Down);
                    else if (k == "Return")
                        QTest::keyClick(c, Qt::Key_Return);
                    else
                        QTest::keyClicks(c, k);
                }
            }
            const QString err = ventana::difiere(w, QString::fromUtf8(p.esperado));
            QVERIFY2(err.isEmpty(), qPrintable(QString::fromUtf8(p.accion) + ": " + err));
        }
        QVERIFY(empresa.dialogos.shown().empty());
    }

    void costCentreBoxStaysOffWithoutCostCentres()
    {
        EmpresaDemo empresa({"DELETE FROM TA_CCOSTO"});
        FrmPLANOR &w = empresa.abre();
        QVERIFY(!w.chkCCostos->isEnabled());
        QCOMPARE(w.chkCCostos->property("Tag").toString(), QString("VACIO"));
        ventana::escribeCodigo(w, "51010101");
        QVERIFY(!w.chkCCostos->isEnabled());
        QTest::mouseClick(w.OptTipoCuenta[1], Qt::LeftButton, {}, QPoint(8, 8));
        QTest::mouseClick(w.OptTipoCuenta[0], Qt::LeftButton, {}, QPoint(8, 8));
        QVERIFY(!w.chkCCostos->isEnabled());
        QVERIFY(w.CCostoDefault.isEmpty());
    }

    // A column the load cannot read (here the cost-centre flag, gone from the table) costs
    // its own part only: answered "Ignorar", the load goes on and the rest of the account
    // is shown and open for editing.
    void loadGoesOnPastAColumnItCannotRead()
    {
        EmpresaDemo empresa({"ALTER TABLE PLANOR DROP COLUMN UsaCCostos"});
        FrmPLANOR &w = empresa.abre();
        empresa.dialogos.expectMsgBox(QString(), platform::vbIgnore);
        ventana::escribeCodigo(w, "11010205");
        QVERIFY(empresa.dialogos.allUsed());
        QVERIFY(empresa.dialogos.last().title.contains("AsignarDatos"));
        const QString err = ventana::difiere(
            w,
            "txtfields0=Banco_Macro_Cta._Cte. txtfields1=1-1-01-02-05 LblDV=62 CmbMP=4 "
            "ChkBloqueo=1 ChkCyB=1 chkCCostos=0 CmbMoneda=0 bar.GRABAR=1");
        QVERIFY2(err.isEmpty(), qPrintable(err));
        QVERIFY(w.lModifica() && w.lEnCarga());
    }

    // Releasing button 6 detaches the tree; Esc in the idle mode is CERRAR: the flag goes
    // to the INI file and the program ends through its end hook.
    void closingWritesTheTreeFlagAndEndsTheProgram()
    {
        EmpresaDemo empresa;
        FrmPLANOR &w = empresa.abre();
        ventana::escribeCodigo(w, "11010101");
        empresa.dialogos.expectMsgBox("¿Está seguro de abandonar", vbYes);
        QTest::keyClick(conFoco(w), Qt::Key_Escape);
        QTest::mouseClick(w.Tbar->widgetForAction(w.Boton[6]), Qt::LeftButton);
        QVERIFY(!w.Boton[6]->isChecked());
        QVERIFY(!w.lMostrarTreeview());
        // Detached, the tree is built again and stays in view.
        QVERIFY(w.TreeV->isVisible());
        QVERIFY(ventana::nodoDe(w, "11010101").isValid());
        startup::gCuentaActual = "11010101";
        QVERIFY_THROWS_EXCEPTION(platform::ProgramEnded,
                                 QTest::keyClick(conFoco(w), Qt::Key_Escape));
        QCOMPARE(suite::archivoIni().LeeValorIni("KX000p.INI", "DEMO S.A.", "Mostrar Treeview"),
                 QString("False"));
        QVERIFY(startup::gCuentaActual.isEmpty());
        QVERIFY(!FrmPLANOR::existe());
        QVERIFY(!w.isVisible());
        QVERIFY(w.editor().row().columns().empty());

        // The next run opens attached again; its close box writes "True".
        EmpresaDemo otra;
        FrmPLANOR &w2 = otra.abre();
        QVERIFY(w2.lMostrarTreeview() && w2.Boton[6]->isChecked());
        QVERIFY_THROWS_EXCEPTION(platform::ProgramEnded, w2.close());
        QCOMPARE(suite::archivoIni().LeeValorIni("KX000p.INI", "DEMO S.A.", "Mostrar Treeview"),
                 QString("True"));
    }

    // A settings file that cannot be written is told, and the closing goes on whatever the
    // answer: by the close box and by CERRAR (Esc on the idle panel).
    void closingEndsWhenTheSettingsCannotBeWritten_data()
    {
        QTest::addColumn<bool>("porCerrar");
        QTest::addColumn<int>("respuesta");
        QTest::newRow("close box, Anular") << false << int(platform::vbAbort);
        QTest::newRow("CERRAR, Anular") << true << int(platform::vbAbort);
        QTest::newRow("CERRAR, Omitir") << true << int(platform::vbIgnore);
    }
    void closingEndsWhenTheSettingsCannotBeWritten()
    {
        QFETCH(bool, porCerrar);
        QFETCH(int, respuesta);
        EmpresaDemo empresa;
        FrmPLANOR &w = empresa.abre();
        const QString ini = suite::ArchivoIni::RutaArchivo("KX000p.INI");
        QFile::remove(ini);
        QVERIFY(QDir().mkpath(ini));
        empresa.dialogos.expectMsgBox("No se pudo grabar el archivo", respuesta);
        if (porCerrar)
            QVERIFY_THROWS_EXCEPTION(platform::ProgramEnded,
                                     QTest::keyClick(conFoco(w), Qt::Key_Escape));
        else
            QVERIFY_THROWS_EXCEPTION(platform::ProgramEnded, w.close());
        QVERIFY(empresa.dialogos.allUsed());
        QVERIFY(empresa.dialogos.last().title.contains("Unload"));
        QVERIFY(!FrmPLANOR::existe());
        QVERIFY(!w.isVisible());
        QDir(ini).removeRecursively();
    }
};

PLANOR_TEST_CLASS(TstFrmPlanor)
#include "tst_frmplanor.moc"
