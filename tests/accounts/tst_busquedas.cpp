// The main window's searches as a user meets them: the name filter of the account browse
// takes what was typed as text, and a shortcut typed fast in the code box opens no list.

#include "EmpresaDemo.h"
#include "TestRegistry.h"

#include "accounts/FrmPLANOR.h"
#include "lookup/BusquedaCodigo.h"
#include "query/Lib_FrmCons3.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using accounts::FrmPLANOR;

class TstBusquedas : public QObject {
    Q_OBJECT
private slots:
    // LIKE's own signs typed in the name are text: the browse lists the accounts whose name
    // begins with exactly what was typed, not those a wildcard would also let through.
    void nombreConComodines_data()
    {
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<QStringList>("codigos");
        QTest::newRow("percent") << "Fondo 100%" << QStringList{"11010201"};
        QTest::newRow("underscore") << "Vale_" << QStringList{"11010203"};
        QTest::newRow("bracket") << "Recibo [A]" << QStringList{"11010205"};
        QTest::newRow("closing bracket") << "Recibo ]" << QStringList{"110103"};
        QTest::newRow("percent first") << "%order by" << QStringList{"11010204"};
    }
    void nombreConComodines()
    {
        QFETCH(QString, nombre);
        QFETCH(QStringList, codigos);
        EmpresaDemo e(
            {"UPDATE PLANOR SET DESCRIPCION = 'Fondo 100% fijo' WHERE CODIGO = '11010201'",
             "UPDATE PLANOR SET DESCRIPCION = 'Fondo 1000 fijo' WHERE CODIGO = '11010202'",
             "UPDATE PLANOR SET DESCRIPCION = 'Vale_chico' WHERE CODIGO = '11010203'",
             "UPDATE PLANOR SET DESCRIPCION = '%order by x' WHERE CODIGO = '11010204'",
             "UPDATE PLANOR SET DESCRIPCION = 'Recibo [A] uno' WHERE CODIGO = '11010205'",
             "UPDATE PLANOR SET DESCRIPCION = 'Recibo A uno' WHERE CODIGO = '11010103'",
             "UPDATE PLANOR SET DESCRIPCION = 'Recibo ] dos' WHERE CODIGO = '110103'",
             "UPDATE PLANOR SET DESCRIPCION = 'Vale x order by' WHERE CODIGO = '110102'"});
        FrmPLANOR &w = e.abre();
        w.txt(0)->setFocus();
        QTest::keyClicks(w.txt(0), nombre);
        QStringList listados;
        e.dialogos.expectModal("Lib_FrmCons3", [&](QDialog &d) {
            auto &b = static_cast<query::Lib_FrmCons3 &>(d);
            const int columna = b.IndiceColumna("CODIGO") - 1;
            for (int f = 0; f < b.Modelo().filas(); ++f)
                listados << b.Modelo().celda(f, columna).trimmed();
            QTest::mouseClick(b.CmdCancelar, Qt::LeftButton);
            return b.result();
        });
        w.TxtCodigo->setFocus();
        QTest::keyClick(w.TxtCodigo, Qt::Key_F5);
        QVERIFY(e.dialogos.allUsed());
        QCOMPARE(listados, codigos);
    }

    // Ctrl+A typed fast: Ctrl goes up before the A, whose release then carries no Ctrl. The
    // key was pressed with Ctrl, so it is no typing: no list opens and the code stays whole
    // and selected, for what is typed next to replace it.
    void atajoSoltadoDespuesDeCtrl()
    {
        EmpresaDemo e;
        FrmPLANOR &w = e.abre();
        QLineEdit *codigo = w.TxtCodigo;
        codigo->setFocus();
        codigo->setText(QStringLiteral("1101020"));
        QTest::keyPress(codigo, Qt::Key_Control);
        QTest::keyPress(codigo, Qt::Key_A, Qt::ControlModifier);
        QTest::keyRelease(codigo, Qt::Key_Control);
        QTest::keyRelease(codigo, Qt::Key_A);
        QVERIFY(!w.BusquedaCodigo2->isVisible());
        QCOMPARE(codigo->text(), QStringLiteral("1101020"));
        QCOMPARE(codigo->selectedText(), QStringLiteral("1101020"));
        QTest::keyClicks(codigo, "1");
        QVERIFY(w.BusquedaCodigo2->isVisible());
        QCOMPARE(w.BusquedaCodigo2->TxtBusqueda()->text(), QStringLiteral("1"));
        QVERIFY(e.dialogos.shown().empty());
    }
};

PLANOR_TEST_CLASS(TstBusquedas)
#include "tst_busquedas.moc"
