// The action row of V_MV_CPTEACCIONES that a save or a delete cannot write: the company
// lacks the table, or the table refuses the row. The save and the delete are kept all the
// same, with no box, and reach the copies.

#include "EmpresaGrupos.h"
#include "TestRegistry.h"
#include "VentanaUtil.h"

#include "accounts/FrmPLANOR.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

using accounts::FrmPLANOR;

namespace {

// Key presses go to the widget holding the focus, as at the keyboard, or to the window itself when
// no widget has it.
QWidget *conFoco(FrmPLANOR &w)
{
    QWidget *f = QApplication::focusWidget();
    return f ? f : static_cast<QWidget *>(&w);
}

} // namespace

class TstFilaAccion : public QObject {
    Q_OBJECT

private slots:
    void unwrittenActionRowNeverStopsASaveOrADelete_data()
    {
        // True drops V_MV_CPTEACCIONES before the window opens; false keeps the table but makes it
        // refuse every insert.
        QTest::addColumn<bool>("sinTabla");
        QTest::newRow("missing table") << true;
        QTest::newRow("refused row") << false;
    }
    void unwrittenActionRowNeverStopsASaveOrADelete()
    {
        QFETCH(bool, sinTabla);
        const QString alta = "INSERT INTO PLANOR (CODIGO,DESCRIPCION,TITULO,DADA_DE_BAJA) VALUES "
                             "('11010178','Para borrar',0,0)";
        // Account 11010178 is inserted first so the delete later has an existing account to
        // remove.
        EmpresaGrupos g(sinTabla ? QStringList{alta, "DROP TABLE V_MV_CPTEACCIONES"}
                                 : QStringList{alta});
        EmpresaDemo &e = g.empresa;
        FrmPLANOR &w = e.abre();
        if (!sinTabla)
            g.ejecutaSqlite("CREATE TRIGGER rechaza BEFORE INSERT ON V_MV_CPTEACCIONES BEGIN "
                            "SELECT RAISE(ABORT, 'accion rechazada'); END");
        // Counts the rows for a code in one base: 1 after the save, 0 after the delete.
        const auto cuenta = [&](const QString &codigo, const QString &base) {
            return g.valor("SELECT COUNT(*) FROM PLANOR WHERE CODIGO = '" + codigo + "'", base)
                .toInt();
        };

        // A new account: NUEVO, the code, the name, F2.
        ventana::clickEnBarra(w, "NUEVO");
        ventana::escribeCodigo(w, "11010179");
        QVERIFY(w.lNuevo());
        w.txt(0)->setFocus();
        QTest::keyClicks(w.txt(0), "Sin accion");
        QTest::keyClick(conFoco(w), Qt::Key_F2);
        QVERIFY(!w.lHayError());
        // The demo company and each copy in kDestinos must all hold the new account.
        for (const QString &b : QStringList{"DEMO"} + EmpresaGrupos::kDestinos)
            QVERIFY2(cuenta("11010179", b) == 1, qPrintable(b));

        // A delete.
        ventana::escribeCodigo(w, "11010178");
        e.dialogos.expectMsgBox("Confirma la baja de esta cuenta? 11010178", platform::vbYes);
        QTest::keyClick(conFoco(w), Qt::Key_F10);
        QVERIFY(e.dialogos.allUsed());
        QVERIFY(!w.lHayError());
        for (const QString &b : QStringList{"DEMO"} + EmpresaGrupos::kDestinos)
            QVERIFY2(cuenta("11010178", b) == 0, qPrintable(b));

        // The delete confirmation is the only box shown, so neither unwritten action row raised a
        // message.
        QCOMPARE(e.dialogos.shown().size(), size_t(1));
        QCOMPARE(g.valor("SELECT COUNT(*) FROM AUX_ERR").toInt(), 0);
        // With the trigger in place, no action row for 11010179 or 11010178 got into the table.
        if (!sinTabla)
            QCOMPARE(g.valor("SELECT COUNT(*) FROM V_MV_CPTEACCIONES WHERE SYSTEMUSER LIKE "
                             "'110101%'")
                         .toInt(),
                     0);
    }
};

PLANOR_TEST_CLASS(TstFilaAccion)
#include "tst_fila_accion.moc"
