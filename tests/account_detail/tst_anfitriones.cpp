// The windows that carry the code look-up control, as a user meets them: the logged user
// reaches the control (so the direct add opens to a user with the right), the text typed in
// the list goes back into its box when F5 opens the browse, and the list shows each name
// with its code beside it.

#include "EmpresaAdicional.h"
#include "SecuenciaTeclas.h"
#include "VentanaPrincipal.h"
#include "../accounts/VentanaUtil.h"
#include "../query/Navegacion.h"
#include "TestRegistry.h"

#include "platform/Dialogs.h"

#include "accounts/FrmPLANOR.h"
#include "account_detail/frmPLANORADIC.h"
#include "lookup/BusquedaCodigo.h"
#include "query/Lib_FrmCons3.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QTabWidget>
#include <QTest>

using account_detail::frmPLANORADIC;

namespace {

QLineEdit *caja(frmPLANORADIC &w, const char *campo)
{
    return w.txt(w.IndiceDe(QLatin1String(campo)));
}

const QString kDerechoTablas = QStringLiteral(
    "INSERT INTO TA_TAREAS (USUARIO, SISTEMA, TAREA) VALUES ('demo', 'CONTABLE', 'D010301')");

} // namespace

class TstAnfitriones : public QObject {
    Q_OBJECT

private slots:
    // The additional-data window hands the logged user to its look-up: without the task
    // the add image stays hidden, with it a province typed and not found is added on the
    // spot, written to the company and put in the box.
    void altaDirectaConElUsuarioLogueado()
    {
        EmpresaAdicional e({QStringLiteral("DELETE FROM TA_TAREAS WHERE USUARIO = 'demo'")});
        frmPLANORADIC &w = e.abreParaCuenta(QStringLiteral("11030101003"));
        QLineEdit *provincia = caja(w, "PROVINCIA");
        provincia->setFocus();
        provincia->selectAll();
        QTest::keyClicks(provincia, "T");
        QVERIFY(w.BusquedaCodigo1->isVisible());
        QCOMPARE(w.BusquedaCodigo1->Usuario, QStringLiteral("demo"));
        QVERIFY(!w.BusquedaCodigo1->imgMas()->isVisible());
        // Esc hands back an empty code, which the required box refuses: once as the
        // control's key, once as the search box's character.
        e.dialogos.expectMsgBox("Debe ingresar el campo : Provincia", platform::vbOK);
        e.dialogos.expectMsgBox("Debe ingresar el campo : Provincia", platform::vbOK);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!w.BusquedaCodigo1->isVisible());

        e.ejecuta(kDerechoTablas);
        provincia->setFocus();
        QTest::keyClicks(provincia, "T");
        QVERIFY(w.BusquedaCodigo1->imgMas()->isVisible());
        QWidget *lista = QApplication::focusWidget();
        QVERIFY(w.BusquedaCodigo1->isAncestorOf(lista));
        QTest::keyClicks(lista, "ierra del Fuego Sur");
        QCOMPARE(w.BusquedaCodigo1->CantidadFilas(), 0);
        e.dialogos.expectMsgBox("ESTADOS\r\nDesea dar de alta un registro nuevo?",
                                platform::vbYes);
        QTest::keyClick(lista, Qt::Key_Return);
        QVERIFY(e.dialogos.allUsed());
        QCOMPARE(e.valor("SELECT CODIGO FROM TA_ESTADOS WHERE DESCRIPCION = "
                         "'Tierra del Fuego Sur'")
                     .toString(),
                 QStringLiteral("   8"));
        QCOMPARE(provincia->text(), QStringLiteral("8"));
        QCOMPARE(w.lblDetalle[0]->text(), QStringLiteral("Tierra del Fuego Sur"));
        QVERIFY(!w.BusquedaCodigo1->isVisible());
    }

    // The main window hands the logged user to both of its look-ups.
    void principalPasaElUsuario()
    {
        EmpresaAdicional e;
        Principal p;
        p.w->TxtCodigo->setFocus();
        QTest::keyClicks(p.w->TxtCodigo, "c");
        QVERIFY(p.w->BusquedaCodigo2->isVisible());
        QCOMPARE(p.w->BusquedaCodigo2->Usuario, QStringLiteral("demo"));
        ventana::escribeCodigo(*p.w, "11010101");
        QLineEdit *relacionada = p.w->txt(3);
        relacionada->setFocus();
        QTest::keyClicks(relacionada, "1");
        QVERIFY(p.w->BusquedaCodigo1->isVisible());
        QCOMPARE(p.w->BusquedaCodigo1->Usuario, QStringLiteral("demo"));
    }

    // Esc in the main window's code-box list is the bar's, as every key there: with an
    // account loaded it is CANCELAR, which asks before the account is dropped; No keeps it.
    void escEnLaListaDelCodigo()
    {
        EmpresaAdicional e;
        Principal p;
        ventana::escribeCodigo(*p.w, "11010101");
        QVERIFY(p.w->lModifica());
        p.w->TxtCodigo->setFocus();
        QTest::keyClicks(p.w->TxtCodigo, "c");
        QVERIFY(p.w->BusquedaCodigo2->isVisible());
        e.dialogos.expectMsgBox("¿Está seguro de abandonar la carga de datos?", platform::vbNo);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(e.dialogos.allUsed());
        QVERIFY(p.w->isVisible());
        QVERIFY(p.w->lModifica() && p.w->editor().holds("11010101"));
    }

    // Esc in the list of a panel box closes that list only: no command of the bar runs and
    // the loaded account stays.
    void escEnLaListaDelPanel()
    {
        EmpresaAdicional e;
        Principal p;
        ventana::escribeCodigo(*p.w, "11010101");
        const QString nombre = p.w->txt(0)->text();
        QLineEdit *relacionada = p.w->txt(3);
        relacionada->setFocus();
        QTest::keyClicks(relacionada, "1");
        QVERIFY(p.w->BusquedaCodigo1->isVisible());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!p.w->BusquedaCodigo1->isVisible());
        QVERIFY(p.w->isVisible());
        QCOMPARE(p.w->txt(0)->text(), nombre);
        QVERIFY(!nombre.isEmpty());
        QVERIFY(e.dialogos.shown().empty());
    }

    // The window sees every key first and the focused control still gets it: F4 in a box of
    // the window opened for the main window's account runs REPORTE (the missing viewer is
    // told), then reaches the box.
    void barKeyReachesTheFocusedBoxToo()
    {
        EmpresaAdicional e;
        frmPLANORADIC &w = e.abreParaCuenta(QStringLiteral("11030101003"));
        QLineEdit *pais = caja(w, "PAIS");
        pais->setFocus();
        SecuenciaTeclas teclas(*w.UtilVex1, *pais);
        e.dialogos.expectMsgBox("KX000R", platform::vbOK);
        QTest::keyClick(pais, Qt::Key_F4);
        QVERIFY(e.dialogos.allUsed());
        QCOMPARE(teclas.pasos, (QStringList{"REPORTE", "F4"}));
        QVERIFY(w.isVisible());
    }

    // F5 while a look-up list is open: the browse opens with the typed text back in the
    // box, in both windows.
    void f5DevuelveLoEscritoALaCaja()
    {
        EmpresaAdicional e;
        {
            Principal p;
            ventana::escribeCodigo(*p.w, "11010101");
            QLineEdit *relacionada = p.w->txt(3);
            relacionada->setFocus();
            QTest::keyClicks(relacionada, "1");
            QWidget *lista = QApplication::focusWidget();
            QVERIFY(p.w->BusquedaCodigo1->isAncestorOf(lista));
            QTest::keyClicks(lista, "101");
            QString enLaCaja;
            navega<query::Lib_FrmCons3>(e.dialogos, "Lib_FrmCons3", [&](query::Lib_FrmCons3 &c) {
                enLaCaja = relacionada->text();
                QTest::keyClick(&c, Qt::Key_Escape);
            });
            QTest::keyClick(lista, Qt::Key_F5);
            QVERIFY(e.dialogos.allUsed());
            QCOMPARE(enLaCaja, QStringLiteral("1101"));
        }
        frmPLANORADIC &w = e.abreParaCuenta(QStringLiteral("11030101003"));
        QLineEdit *pais = caja(w, "PAIS");
        pais->setFocus();
        pais->selectAll();
        QTest::keyClicks(pais, "a");
        QWidget *lista = QApplication::focusWidget();
        QTest::keyClicks(lista, "rg");
        QString enLaCaja;
        navega<query::Lib_FrmCons3>(e.dialogos, "Lib_FrmCons3", [&](query::Lib_FrmCons3 &c) {
            enLaCaja = pais->text();
            QTest::keyClick(&c, Qt::Key_Escape);
        });
        // Nothing chosen empties the required box, which says so.
        e.dialogos.expectMsgBox("Debe ingresar el campo : Pais", platform::vbOK);
        QTest::keyClick(lista, Qt::Key_F5);
        QVERIFY(e.dialogos.allUsed());
        QCOMPARE(enLaCaja, QStringLiteral("arg"));
    }

    // A key released with Ctrl or Alt held opens no list: Ctrl+A selects the code box's
    // text and what is typed next replaces it; a code the list hands back is held to the
    // box's fifteen characters.
    void ctrlNoAbreLaListaYElLimiteSeSostiene()
    {
        EmpresaAdicional e;
        Principal p;
        QLineEdit *codigo = p.w->TxtCodigo;
        codigo->setFocus();
        codigo->setText(QStringLiteral("1101020"));
        QTest::keyClick(codigo, Qt::Key_A, Qt::ControlModifier);
        QVERIFY(!p.w->BusquedaCodigo2->isVisible());
        QCOMPARE(codigo->selectedText(), QStringLiteral("1101020"));
        QTest::keyClicks(codigo, "1");
        QVERIFY(p.w->BusquedaCodigo2->isVisible());
        QCOMPARE(p.w->BusquedaCodigo2->TxtBusqueda()->text(), QStringLiteral("1"));
        QWidget *lista = QApplication::focusWidget();
        QVERIFY(p.w->BusquedaCodigo2->isAncestorOf(lista));
        QTest::keyClicks(lista, "1010207000199999");
        QCOMPARE(p.w->BusquedaCodigo2->TxtBusqueda()->text().size(), 17);
        // Fifteen digits are no level's length: the box's own check refuses the code.
        e.dialogos.expectMsgBox("verifique la cantidad de Digitos", platform::vbOK);
        QTest::keyClick(lista, Qt::Key_Return);
        QVERIFY(e.dialogos.allUsed());
        QVERIFY(!p.w->BusquedaCodigo2->isVisible());
        QCOMPARE(codigo->text(), QStringLiteral("110102070001999"));
    }

    // In the additional-data window a tab's Alt letter changes the tab and opens no list;
    // a list open over a box closes when its tab is left.
    void laListaSeCierraAlDejarSuPestana()
    {
        EmpresaAdicional e;
        frmPLANORADIC &w = e.abreParaCuenta(QStringLiteral("11030101003"));
        QLineEdit *provincia = caja(w, "PROVINCIA");
        provincia->setFocus();
        QTest::keyClick(provincia, Qt::Key_M, Qt::AltModifier);
        QCOMPARE(w.SSTab1->currentIndex(), 1);
        QVERIFY(!w.BusquedaCodigo1->isVisible());
        // Alt let go before the letter: the letter's release reaches the box of the new tab
        // alone, and is no typing there.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::AltModifier);
        provincia->setFocus();
        QTest::keyPress(provincia, Qt::Key_Alt, Qt::AltModifier);
        QTest::keyPress(provincia, Qt::Key_M, Qt::AltModifier);
        QCOMPARE(w.SSTab1->currentIndex(), 1);
        QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Alt);
        QTest::keyRelease(QApplication::focusWidget(), Qt::Key_M);
        QVERIFY(!w.BusquedaCodigo1->isVisible());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::AltModifier);
        QCOMPARE(w.SSTab1->currentIndex(), 0);
        provincia->setFocus();
        provincia->selectAll();
        QTest::keyClicks(provincia, "b");
        QVERIFY(w.BusquedaCodigo1->isVisible());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::AltModifier);
        QCOMPARE(w.SSTab1->currentIndex(), 2);
        QVERIFY(!w.BusquedaCodigo1->isVisible());
        guardaImagen(w, "lista_cerrada_al_dejar_la_pestana");
        QVERIFY(e.dialogos.shown().empty());
    }

    // A box low in a short window: its list is moved up so that it fits in the window, on
    // the screen.
    void laListaCabeEnLaVentana()
    {
        EmpresaAdicional e;
        Principal p;
        ventana::escribeCodigo(*p.w, "11010101");
        QLineEdit *relacionada = p.w->txt(3);
        QWidget *padre = p.w->BusquedaCodigo1->parentWidget();
        // The window as short as it goes: the related account's box near its bottom.
        p.w->resize(p.w->width(), 0);
        QApplication::processEvents();
        const QPoint caja = relacionada->mapTo(padre, QPoint(0, 0));
        QVERIFY2(caja.y() + relacionada->height() * 10 > padre->height(),
                 "the list would fit below the box anyway");
        relacionada->setFocus();
        QTest::keyClicks(relacionada, "1");
        lookup::BusquedaCodigo *lista = p.w->BusquedaCodigo1;
        QVERIFY(lista->isVisible());
        QVERIFY2(padre->rect().contains(lista->geometry()),
                 qPrintable(QStringLiteral("list at %1,%2 %3x%4 in %5x%6")
                                .arg(lista->x())
                                .arg(lista->y())
                                .arg(lista->width())
                                .arg(lista->height())
                                .arg(padre->width())
                                .arg(padre->height())));
        QVERIFY(lista->screen()->availableGeometry().contains(
            QRect(lista->mapToGlobal(QPoint(0, 0)), lista->size())));
        guardaImagen(*p.w, "lista_dentro_de_la_ventana");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    }

    // The type-ahead list in each of its windows, for a look (PLANOR_PNG_DIR; run under
    // QT_SCALE_FACTOR=2 for twice the size).
    void imagenesDeLaLista()
    {
        EmpresaAdicional e;
        {
            Principal p;
            p.w->TxtCodigo->setFocus();
            QTest::keyClicks(p.w->TxtCodigo, "c");
            QTest::keyClicks(QApplication::focusWidget(), "aja");
            QCOMPARE(p.w->BusquedaCodigo2->CantidadFilas(), 5);
            guardaImagen(*p.w, "lista_anticipada_principal");
        }
        frmPLANORADIC &w = e.abreParaCuenta(QStringLiteral("11030101003"));
        QLineEdit *provincia = caja(w, "PROVINCIA");
        provincia->setFocus();
        provincia->selectAll();
        QTest::keyClicks(provincia, "b");
        QVERIFY(w.BusquedaCodigo1->CantidadFilas() > 0);
        guardaImagen(w, "lista_anticipada_adicionales");
    }
};

PLANOR_TEST_CLASS(TstAnfitriones)
#include "tst_anfitriones.moc"
