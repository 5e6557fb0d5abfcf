// Typed work in the detail windows is not thrown away without a question: every way of
// closing each window (its close box, CERRAR, Esc where Esc closes) and every way of loading
// another account into it asks first, only when something typed would be lost; No keeps the
// window open with the typing as it was, Yes goes on.

#include "EmpresaAdicional.h"
#include "LineaCentros.h"
#include "TestRegistry.h"
#include "VentanaPrincipal.h"
#include "../accounts/VentanaUtil.h"

#include "account_detail/Frmta_asigccosto.h"
#include "account_detail/frmMa_ManualCuentas.h"
#include "account_detail/frmPLANORADIC.h"
#include "commandbar/UtilVex.h"
#include "platform/Dialogs.h"
#include "platform/Runtime.h"
#include "rules/ArbolCuentas.h"
#include "shell/Mod_Planor.h"
#include "startup/KXStuffContable.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

#include <functional>

using account_detail::frmMa_ManualCuentas;
using account_detail::frmPLANORADIC;
using account_detail::Frmta_asigccosto;

namespace {

const QString kAbandono = QStringLiteral("¿Está seguro de abandonar la carga de datos?");

void clickEnBarra(commandbar::UtilVex *barra, const QString &tag)
{
    for (int i = 0; i < barra->ItemCount(); ++i) {
        if (barra->ItemBoxTag(i).compare(tag, Qt::CaseInsensitive) != 0)
            continue;
        const QRect r = barra->ItemRectPixels(i);
        QVERIFY2(!r.isEmpty(), qPrintable(tag));
        QTest::mouseMove(barra, r.center());
        QTest::mouseClick(barra, Qt::LeftButton, {}, r.center());
        return;
    }
    QFAIL(qPrintable(QStringLiteral("no item ") + tag));
}

QWidget *conFoco(QWidget &w)
{
    QWidget *f = QApplication::focusWidget();
    return f ? f : &w;
}

// The window of a row, shown, with or without something typed; what was typed comes back
// to be read again after a No.
struct Ventana {
    QPointer<QWidget> w;
    std::function<QString()> tecleado;
};

Ventana abre(EmpresaAdicional &e, const QString &cual, bool conTrabajo)
{
    if (cual == "adicionales") {
        frmPLANORADIC &w = e.abreParaCuenta(QStringLiteral("11030101005"));
        QLineEdit *contacto = w.txt(w.IndiceDe(QStringLiteral("CONTACTO")));
        if (conTrabajo) {
            contacto->setFocus();
            contacto->selectAll();
            QTest::keyClicks(contacto, "Entrega los martes");
        }
        return {&w, [contacto] { return contacto->text(); }};
    }
    if (cual == "campo en otra solapa") {
        // A custom field typed without Enter, then another tab chosen with the mouse.
        frmPLANORADIC &w = e.abreParaCuenta(QStringLiteral("11030101005"));
        QTableWidget *g = w.MSFlexGrid1;
        if (conTrabajo) {
            w.SSTab1->setCurrentIndex(2);
            g->setFocus();
            g->setCurrentCell(0, 1);
            QTest::keyClicks(g, "Xyz");
            QTabBar *solapas = w.SSTab1->tabBar();
            QTest::mouseClick(solapas, Qt::LeftButton, {}, solapas->tabRect(0).center());
        }
        return {&w, [&w, g] {
                    return w.TxtEdit->isHidden() ? g->item(0, 1)->text() : w.TxtEdit->text();
                }};
    }
    if (cual.startsWith("casilla")) {
        // One of the two check boxes ticked with the mouse, nothing else.
        startup::gCuentaActual = QStringLiteral("51010101");
        Frmta_asigccosto &w = Frmta_asigccosto::instancia();
        w.Menu = false;
        testsupport::showActive(w, "the cost-centre window");
        QCheckBox *casilla = cual.endsWith("variable") ? w.ChkVariable : w.ChkPideConf;
        const bool cargada = casilla->isChecked();
        if (conTrabajo)
            QTest::mouseClick(casilla, Qt::LeftButton, {}, QPoint(4, casilla->height() / 2));
        return {&w, [casilla, cargada] {
                    return casilla->isChecked() == cargada ? QString() : QStringLiteral("tildada");
                }};
    }
    if (cual == "centros de costo") {
        startup::gCuentaActual = QStringLiteral("51010101");
        Frmta_asigccosto &w = Frmta_asigccosto::instancia();
        w.Menu = false;
        testsupport::showActive(w, "the cost-centre window");
        if (conTrabajo)
            tecleaLinea(w, 2, 3, "30");
        // In the open editor, or in its line once the editor was left (a click on the bar).
        return {&w, [&w] {
                    if (w.BrwTxt0->isVisible())
                        return w.BrwTxt0->text();
                    return w.Lineas.size() > 2 ? w.Lineas[2].Porcentaje.trimmed() : QString();
                }};
    }
    // The manual, on the chart's root: what is typed there has no row to go to.
    startup::gCuentaActual.clear();
    frmMa_ManualCuentas &w = frmMa_ManualCuentas::instancia();
    testsupport::showActive(w, "the accounts manual");
    w.TreeV->scrollToTop();
    QTest::mouseClick(w.TreeV->viewport(), Qt::LeftButton, {},
                      w.TreeV->visualRect(w.Modelo->Root()).center());
    if (conTrabajo) {
        w.txtFields[0]->setFocus();
        QTest::keyClicks(w.txtFields[0], "Cobros");
    }
    return {&w, [&w] { return w.txtFields[0]->toPlainText(); }};
}

void cierra(QWidget &w, const QString &forma)
{
    if (forma == "close box") {
        w.close();
    } else if (forma == "CERRAR") {
        if (auto *m = qobject_cast<frmMa_ManualCuentas *>(&w))
            QTest::mouseClick(m->cmdClose, Qt::LeftButton);
        else
            clickEnBarra(w.findChild<commandbar::UtilVex *>(QStringLiteral("UtilVex1")), "CERRAR");
    } else {
        QTest::keyClick(conFoco(w), Qt::Key_Escape);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The main window's tool button of that caption, clicked.
void botonPrincipal(accounts::FrmPLANOR &w, const QString &texto)
{
    for (QAction *a : w.Tbar->actions())
        if (a->toolTip() == texto) {
            QVERIFY2(a->isVisible() && a->isEnabled(), qPrintable(texto));
            QTest::mouseClick(w.Tbar->widgetForAction(a), Qt::LeftButton);
            return;
        }
    QFAIL(qPrintable(QStringLiteral("no button ") + texto));
}

} // namespace

class TstAbandono : public QObject {
    Q_OBJECT

private slots:
    void cleanup()
    {
        // Released without a close: a test that stopped half-way asks nothing more.
        if (Frmta_asigccosto::existe())
            delete &Frmta_asigccosto::instancia();
        if (frmMa_ManualCuentas::existe())
            delete &frmMa_ManualCuentas::instancia();
        startup::gCuentaActual.clear();
    }

    void cierre_data()
    {
        QTest::addColumn<QString>("ventana");
        QTest::addColumn<QString>("forma");
        for (const char *v : {"adicionales", "campo en otra solapa", "centros de costo",
                              "casilla pide confirmacion", "casilla variable", "manual"})
            for (const char *f : {"close box", "CERRAR", "Esc"}) {
                // The manual has no command bar: its button closes it, and Esc does not.
                if (QByteArray(v) == "manual" && QByteArray(f) == "Esc")
                    continue;
                QTest::addRow("%s, %s", v, f) << v << f;
            }
    }
    void cierre()
    {
        QFETCH(QString, ventana);
        QFETCH(QString, forma);
        EmpresaAdicional e;
        {
            // Nothing typed: no question, the window closes.
            Ventana v = abre(e, ventana, false);
            cierra(*v.w, forma);
            QVERIFY(e.dialogos.shown().empty());
            QTRY_VERIFY(v.w.isNull() || !v.w->isVisible());
        }
        cleanup();
        Ventana v = abre(e, ventana, true);
        const QString tecleado = v.tecleado();
        QVERIFY(!tecleado.isEmpty());
        e.dialogos.expectMsgBox(kAbandono, platform::vbNo);
        cierra(*v.w, forma);
        QVERIFY(e.dialogos.allUsed());
        QCOMPARE(e.dialogos.last().title, QString("Atención!!!"));
        QVERIFY(!v.w.isNull() && v.w->isVisible());
        QCOMPARE(v.tecleado(), tecleado);
        e.dialogos.expectMsgBox(kAbandono, platform::vbYes);
        cierra(*v.w, forma);
        QVERIFY(e.dialogos.allUsed());
        QTRY_VERIFY(v.w.isNull() || !v.w->isVisible());
    }

    // Another account (or another split) asked for over typed lines: the question first; No
    // keeps the lines and the account they belong to.
    void otraCuentaEnCentrosDeCosto_data()
    {
        QTest::addColumn<QString>("camino");
        QTest::newRow("the list of accounts") << "lista";
        QTest::newRow("the account box") << "cuenta";
        QTest::newRow("a business unit") << "unidad";
    }
    void otraCuentaEnCentrosDeCosto()
    {
        QFETCH(QString, camino);
        EmpresaAdicional e;
        Ventana v = abre(e, "centros de costo", true);
        auto &w = static_cast<Frmta_asigccosto &>(*v.w);
        QTest::keyClick(w.BrwTxt0, Qt::Key_Return);
        QCOMPARE(w.Lineas[2].Porcentaje.trimmed(), QString("30"));
        const auto pide = [&] {
            if (camino == "lista") {
                QTableWidget *l = w.MSHFlexGrid1;
                int fila = 0;
                while (fila < l->rowCount() && l->item(fila, 0)->text().trimmed() == "51010101")
                    ++fila;
                QVERIFY(fila < l->rowCount());
                l->setFocus();
                l->setCurrentCell(fila, 0);
                QTest::keyClick(l, Qt::Key_Return);
            } else if (camino == "cuenta") {
                w.txtCuenta0->setFocus();
                w.txtCuenta0->selectAll();
                QTest::keyClicks(w.txtCuenta0, "11010101");
                QTest::keyClick(w.txtCuenta0, Qt::Key_Return);
            } else {
                w.ChkVariable->setChecked(true);
                w.CmbUnegocio->setFocus();
                QTest::keyClick(w.CmbUnegocio, Qt::Key_Down);
            }
        };
        e.dialogos.expectMsgBox(kAbandono, platform::vbNo);
        pide();
        QVERIFY(e.dialogos.allUsed());
        QCOMPARE(w.txtCuenta0->text().trimmed(), QString("51010101"));
        QCOMPARE(w.Lineas[2].Porcentaje.trimmed(), QString("30"));
        QCOMPARE(w.CmbUnegocio->currentIndex(), 0);
        e.dialogos.expectMsgBox(kAbandono, platform::vbYes);
        pide();
        QVERIFY(e.dialogos.allUsed());
        QVERIFY(w.Lineas.size() < 3 || w.Lineas[2].Porcentaje.trimmed() != "30");
    }

    // An account the box refuses loads nothing over the typed lines: it is refused, with no
    // question about lines it would not replace, and the lines stay.
    void cuentaRechazadaNoPreguntaPorLasLineas_data()
    {
        QTest::addColumn<QString>("cuenta");
        QTest::addColumn<QString>("rechazo");
        QTest::newRow("does not exist") << "99999999"
                                        << "La cuenta es inexistente";
        QTest::newRow("a title") << "1101"
                                 << "La Cuenta debe ser imputable";
    }
    void cuentaRechazadaNoPreguntaPorLasLineas()
    {
        QFETCH(QString, cuenta);
        QFETCH(QString, rechazo);
        EmpresaAdicional e;
        Ventana v = abre(e, "centros de costo", true);
        auto &w = static_cast<Frmta_asigccosto &>(*v.w);
        QTest::keyClick(w.BrwTxt0, Qt::Key_Return);
        QCOMPARE(w.Lineas[2].Porcentaje.trimmed(), QString("30"));
        e.dialogos.expectMsgBox(rechazo, platform::vbOK);
        w.txtCuenta0->setFocus();
        w.txtCuenta0->selectAll();
        QTest::keyClicks(w.txtCuenta0, cuenta);
        QTest::keyClick(w.txtCuenta0, Qt::Key_Return);
        QVERIFY(e.dialogos.allUsed());
        QCOMPARE(w.Lineas[2].Porcentaje.trimmed(), QString("30"));
    }

    // The main window ends the program only once each detail window it opened has closed by
    // its own closing: typed work there is asked about; No keeps both windows and the work.
    void finDelProgramaConDetalleAbierto_data()
    {
        QTest::addColumn<QString>("ventana");
        QTest::addColumn<QString>("forma");
        for (const char *v : {"adicionales", "centros de costo", "manual"})
            for (const char *f : {"close box", "CERRAR"})
                QTest::addRow("%s, %s", v, f) << v << f;
    }
    void finDelProgramaConDetalleAbierto()
    {
        QFETCH(QString, ventana);
        QFETCH(QString, forma);
        EmpresaAdicional e({EmpresaAdicional::config("USACCOSTO", "SI")});
        shell::installStartupHooks();
        Principal p;
        QPointer<QWidget> detalle;
        std::function<QString()> tecleado;
        if (ventana == "adicionales") {
            ventana::escribeCodigo(*p.w, "11030101005");
            botonPrincipal(*p.w, "Datos Adicionales");
            QVERIFY(frmPLANORADIC::existe());
            frmPLANORADIC &w = frmPLANORADIC::instancia();
            e.ventana = &w;
            QVERIFY(QTest::qWaitForWindowActive(&w));
            QLineEdit *contacto = w.txt(w.IndiceDe(QStringLiteral("CONTACTO")));
            contacto->setFocus();
            contacto->selectAll();
            QTest::keyClicks(contacto, "Entrega los martes");
            detalle = &w;
            tecleado = [contacto] { return contacto->text(); };
        } else if (ventana == "centros de costo") {
            ventana::escribeCodigo(*p.w, "51010101");
            botonPrincipal(*p.w, "Centros de Costos");
            QVERIFY(Frmta_asigccosto::existe());
            Frmta_asigccosto &w = Frmta_asigccosto::instancia();
            QVERIFY(QTest::qWaitForWindowActive(&w));
            tecleaLinea(w, 2, 3, "30");
            detalle = &w;
            tecleado = [&w] { return w.BrwTxt0->isVisible() ? w.BrwTxt0->text() : QString(); };
        } else {
            startup::gCuentaActual.clear();
            botonPrincipal(*p.w, "Manual de Cuentas");
            QVERIFY(frmMa_ManualCuentas::existe());
            Ventana v = abre(e, "manual", true);
            detalle = v.w;
            tecleado = v.tecleado;
        }
        QVERIFY(e.dialogos.allUsed());
        const QString texto = tecleado();
        QVERIFY(!texto.isEmpty());
        // CERRAR is the idle panel's: the account is let go first (CANCELAR asks about it).
        p.w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(p.w));
        if (forma == "CERRAR" && p.w->lEnCarga()) {
            e.dialogos.expectMsgBox(kAbandono, platform::vbYes);
            QTest::keyClick(ventana::conFoco(*p.w), Qt::Key_Escape);
            QVERIFY(e.dialogos.allUsed());
            QVERIFY(!p.w->lEnCarga());
        }

        e.dialogos.expectMsgBox(kAbandono, platform::vbNo);
        QVERIFY2(!ventana::terminaAlCerrar(*p.w, forma), "the program ended over typed work");
        QVERIFY(e.dialogos.allUsed());
        QVERIFY(p.w && p.w->isVisible());
        QVERIFY(!detalle.isNull() && detalle->isVisible());
        QCOMPARE(tecleado(), texto);

        e.dialogos.expectMsgBox(kAbandono, platform::vbYes);
        QVERIFY(ventana::terminaAlCerrar(*p.w, forma));
        QVERIFY(e.dialogos.allUsed());
    }

    // The main window's closing (its close box, or CERRAR ending the program), or its asking
    // the additional data of another account, meets a detail window's typed work: the
    // question is asked over that window, brought to the front, and No leaves it there with
    // its work.
    void preguntaSobreLaVentanaDelTrabajo_data()
    {
        QTest::addColumn<QString>("ventana");
        QTest::addColumn<QString>("forma");
        for (const char *v : {"adicionales", "centros de costo", "manual"})
            for (const char *f : {"close box", "CERRAR"})
                QTest::addRow("%s, %s", v, f) << v << f;
        QTest::newRow("adicionales, another account") << "adicionales"
                                                      << "otra cuenta";
    }
    void preguntaSobreLaVentanaDelTrabajo()
    {
        QFETCH(QString, ventana);
        QFETCH(QString, forma);
        EmpresaAdicional e;
        shell::installStartupHooks();
        Principal p;
        Ventana v = abre(e, ventana, true);
        QPointer<QWidget> detalle = v.w;
        const std::function<QString()> tecleado = v.tecleado;
        const QString texto = tecleado();
        QVERIFY(!texto.isEmpty());
        p.w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(p.w));

        adicional::VentanaDeCadaCaja cajas(e.dialogos);
        e.dialogos.expectMsgBox(kAbandono, platform::vbNo);
        if (forma == "otra cuenta") {
            ventana::escribeCodigo(*p.w, "11010101");
            botonPrincipal(*p.w, "Datos Adicionales");
        } else {
            QVERIFY(!ventana::terminaAlCerrar(*p.w, forma));
        }
        QVERIFY(e.dialogos.allUsed());
        QCOMPARE(cajas.activas.size(), size_t(1));
        QCOMPARE(cajas.activas.back().data(), detalle.data());
        QVERIFY(!detalle.isNull() && detalle->isVisible());
        QTRY_COMPARE(QApplication::activeWindow(), detalle.data());
        QCOMPARE(tecleado(), texto);
    }

    // In the manual, another account asked for over a text that cannot be kept.
    void otraCuentaEnElManual()
    {
        EmpresaAdicional e;
        Ventana v = abre(e, "manual", true);
        auto &w = static_cast<frmMa_ManualCuentas &>(*v.w);
        const QModelIndex nodo = w.Modelo->Find(QStringLiteral("11010101"));
        QVERIFY(nodo.isValid());
        const auto click = [&] {
            w.TreeV->scrollTo(nodo);
            QTest::mouseClick(w.TreeV->viewport(), Qt::LeftButton, {},
                              w.TreeV->visualRect(nodo).center());
        };
        e.dialogos.expectMsgBox(kAbandono, platform::vbNo);
        click();
        QVERIFY(e.dialogos.allUsed());
        QCOMPARE(w.txtFields[0]->toPlainText(), QString("Cobros"));
        QVERIFY(w.CuentaMostrada().isEmpty());
        e.dialogos.expectMsgBox(kAbandono, platform::vbYes);
        click();
        QVERIFY(e.dialogos.allUsed());
        QCOMPARE(w.CuentaMostrada(), QString("11010101"));
    }
};

PLANOR_TEST_CLASS(TstAbandono)
#include "tst_abandono.moc"
