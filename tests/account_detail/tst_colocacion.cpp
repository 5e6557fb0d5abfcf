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
               qMax(area.top(), area.bottom() - w.frameGeometry().height()));
        QApplication::processEvents();
        ventana::escribeCodigo(w, "11030101005");
        QVERIFY(w.lModifica);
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
        const QPoint d = g.center() - w.frameGeometry().center();
        // Centred over it unless the screen's edge pushed it aside.
        QVERIFY(qAbs(d.x()) <= qMax(8, qAbs(g.width() - w.width()))
                || g.right() >= area.right() - 8 || g.left() <= area.left() + 8);
        QVERIFY(e.dialogos.shown().empty());
    }
};

PLANOR_TEST_CLASS(TstColocacion)
#include "tst_colocacion.moc"
