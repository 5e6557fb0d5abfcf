// Where the detail windows open: over the main window they were opened from, inside the
// screen's available area, wherever the main window stands.

#include "EmpresaAdicional.h"
#include "VentanaPrincipal.h"
#include "../accounts/VentanaUtil.h"
#include "TestRegistry.h"

#include "account_detail/frmPLANORADIC.h"
#include "accounts/FrmPLANOR.h"
#include "shell/Mod_Planor.h"

#include <QAction>
#include <QScreen>
#include <QTest>
#include <QToolBar>

using account_detail::frmPLANORADIC;

class TstColocacion : public QObject {
    Q_OBJECT

private slots:
    // The main window low at the right of the screen: the additional-data window opened
    // from its tool bar opens over it and wholly on the screen.
    void detailWindowOpensOverItsParent()
    {
        EmpresaAdicional e;
        shell::installStartupHooks();
        Principal p;
        accounts::FrmPLANOR &w = *p.w;
        const QRect area = w.screen()->availableGeometry();
        w.move(qMax(area.left(), area.right() - w.frameGeometry().width()),
               qMax(area.top(), area.bottom() - w.frameGeometry().height() - 60));
        QApplication::processEvents();
        ventana::escribeCodigo(w, "11030101005");
        QVERIFY(w.lModifica());
        QTest::mouseClick(w.Tbar->widgetForAction(w.Boton[2]), Qt::LeftButton);
        QVERIFY(frmPLANORADIC::existe());
        e.ventana = &frmPLANORADIC::instancia();
        frmPLANORADIC &adic = *e.ventana;
        QTRY_VERIFY(adic.isVisible());
        const QRect g = adic.frameGeometry();
        QVERIFY2(area.contains(g.topLeft())
                     && (g.width() > area.width() || area.contains(g.topRight()))
                     && (g.height() > area.height() || area.contains(g.bottomLeft())),
                 qPrintable(QString("window at %1,%2 %3x%4 on a screen of %5x%6")
                                .arg(g.x())
                                .arg(g.y())
                                .arg(g.width())
                                .arg(g.height())
                                .arg(area.width())
                                .arg(area.height())));
        QVERIFY2(g.intersects(w.frameGeometry()), "the window does not open over its parent");
        // Centred over it, then pushed inside the screen (a title bar's height allowed).
        QRect esperado(QPoint(), g.size());
        esperado.moveCenter(w.frameGeometry().center());
        if (esperado.right() > area.right())
            esperado.moveRight(area.right());
        if (esperado.bottom() > area.bottom())
            esperado.moveBottom(area.bottom());
        esperado.moveLeft(qMax(esperado.left(), area.left()));
        esperado.moveTop(qMax(esperado.top(), area.top()));
        const QPoint d = g.topLeft() - esperado.topLeft();
        QVERIFY2(qAbs(d.x()) <= 35 && qAbs(d.y()) <= 35,
                 qPrintable(QString("at %1,%2, expected near %3,%4")
                                .arg(g.x())
                                .arg(g.y())
                                .arg(esperado.x())
                                .arg(esperado.y())));
        QVERIFY(e.dialogos.shown().empty());
    }
};

PLANOR_TEST_CLASS(TstColocacion)
#include "tst_colocacion.moc"
