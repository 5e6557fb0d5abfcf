// The main window's "Adjuntar Jerarquías " button as a user meets it: released, the account
// tree stays in view and the button stays where it was; pressed again there, the tree is
// built afresh.

#include "EmpresaAdicional.h"
#include "VentanaPrincipal.h"
#include "../query/Navegacion.h"
#include "TestRegistry.h"

#include <QAction>
#include <QApplication>
#include <QTest>
#include <QToolBar>
#include <QTreeView>

class TstJerarquias : public QObject {
    Q_OBJECT

private slots:
    void adjuntarDejaElArbolALaVista()
    {
        EmpresaAdicional e;
        Principal p;
        accounts::FrmPLANOR &w = *p.w;
        QWidget *boton = w.Tbar->widgetForAction(w.Boton[6]);
        QVERIFY(w.Boton[6]->isChecked() && w.TreeV->isVisible());
        const QPoint donde = boton->mapTo(&w, boton->rect().center());
        QTest::mouseClick(boton, Qt::LeftButton);
        QVERIFY(!w.Boton[6]->isChecked());
        QVERIFY(w.TreeV->isVisible());
        // The button stays under the pointer: the second click lands on it again.
        QApplication::processEvents();
        QCOMPARE(w.childAt(donde), boton);
        guardaImagen(w, "principal_sin_arbol");
        QTest::mouseClick(w.childAt(donde), Qt::LeftButton);
        QVERIFY(w.Boton[6]->isChecked() && w.TreeV->isVisible());
        QCOMPARE(w.TreeV->model()->rowCount(), 1);
        QVERIFY(w.TreeV->model()->rowCount(w.TreeV->model()->index(0, 0)) > 0);
        QVERIFY(e.dialogos.shown().empty());
    }
};

PLANOR_TEST_CLASS(TstJerarquias)
#include "tst_jerarquias.moc"
