// What the user types into the main window is not lost or altered on the way to the row:
// every way of closing the window asks before typed work goes, and only then; a custom value
// still open in the grid is saved by F2 and counts as typed work; a text custom field keeps
// every character typed; a number custom field refuses what is no number, or does not fit,
// where it is typed and again at F2; Esc in the code box's list is the bar's.

#include "EmpresaDemo.h"
#include "EmpresaGrupos.h"
#include "TestRegistry.h"
#include "VentanaUtil.h"

#include "accounts/FrmPLANOR.h"
#include "lookup/BusquedaCodigo.h"
#include "platform/Dialogs.h"
#include "platform/Runtime.h"

#include <QApplication>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

#include <memory>

using accounts::FrmPLANOR;
using platform::vbNo;
using platform::vbOK;
using platform::vbYes;

namespace {

const QString kAbandono = QStringLiteral("¿Está seguro de abandonar la carga de datos?");

using ventana::conFoco;

void tecla(FrmPLANOR &w, Qt::Key k)
{
    QTest::keyClick(conFoco(w), k);
}

void escribeNombre(FrmPLANOR &w, const QString &texto)
{
    w.SSTab1->setCurrentIndex(0);
    w.txt(0)->setFocus();
    w.txt(0)->selectAll();
    QTest::keyClicks(w.txt(0), texto);
}

// The value of a custom field as the panel holds it: in the open edit box, else in its cell.
QString enGrilla(FrmPLANOR &w, const QString &campo)
{
    for (int r = 0; r < w.MSFlexGrid1->rowCount(); ++r)
        if (w.MSFlexGrid1->item(r, 0)->text() == campo)
            return w.TxtEdit->isVisibleTo(&w) && w.MSFlexGrid1->currentRow() == r
                ? w.TxtEdit->text()
                : w.MSFlexGrid1->item(r, 1)->text();
    return QStringLiteral("<no row>");
}

// A column added to the account master of the company and of every copy.
EmpresaGrupos *conColumna(const QString &columna)
{
    const QString sql = "ALTER TABLE PLANOR ADD " + columna + " NULL";
    auto *g = new EmpresaGrupos({sql});
    for (const QString &b : EmpresaGrupos::kDestinos)
        g->ejecuta(sql, b);
    return g;
}

QString valor(EmpresaDemo &e, const QString &columna, const QString &cuenta)
{
    const QVariant v =
        e.valor("SELECT " + columna + " FROM PLANOR WHERE CODIGO = '" + cuenta + "'");
    return v.isNull() ? QStringLiteral("<null>") : v.toString();
}

} // namespace

class TstTrabajoTecleado : public QObject {
    Q_OBJECT

private slots:
    // The close box, CERRAR and Esc (where Esc closes: the idle panel) ask before typed work
    // is lost, and only then; No keeps the window and what was typed, Yes ends the program.
    void cierreConTrabajo_data()
    {
        QTest::addColumn<QString>("estado");
        QTest::addColumn<QString>("forma");
        QTest::addColumn<bool>("pregunta");
        const QStringList idle{"close box", "CERRAR", "Esc"};
        for (const QString &f : idle) {
            QTest::addRow("name after NUEVO, %s", qPrintable(f)) << "nombre" << f << true;
            QTest::addRow("nothing typed, %s", qPrintable(f)) << "vacio" << f << false;
        }
        // In the editing mode only the close box closes (CERRAR is off, Esc is CANCELAR).
        QTest::newRow("new account, close box") << "nueva"
                                                << "close box" << true;
        QTest::newRow("changed account, close box") << "cambiada"
                                                    << "close box" << true;
        QTest::newRow("custom value open, close box") << "celda"
                                                      << "close box" << true;
        QTest::newRow("account as loaded, close box") << "cargada"
                                                      << "close box" << false;
    }
    void cierreConTrabajo()
    {
        QFETCH(QString, estado);
        QFETCH(QString, forma);
        QFETCH(bool, pregunta);
        EmpresaDemo e;
        FrmPLANOR &w = e.abre();
        QString nombre;
        if (estado == "nombre") {
            tecla(w, Qt::Key_F3);
            nombre = "Caja Sucursal Rosario";
            escribeNombre(w, nombre);
        } else if (estado == "nueva") {
            ventana::escribeCodigo(w, "11010199");
            QVERIFY(w.lNuevo());
            nombre = "Caja Nueva";
            escribeNombre(w, nombre);
        } else if (estado == "cambiada" || estado == "cargada" || estado == "celda") {
            ventana::escribeCodigo(w, "11010101");
            QVERIFY(w.lModifica());
            nombre = w.txt(0)->text();
            if (estado == "cambiada") {
                nombre = "Caja Cambiada";
                escribeNombre(w, nombre);
            } else if (estado == "celda") {
                ventana::escribeCampo(w, "P_CodigoAFIP", "AFIP-1", false);
            }
        }
        if (pregunta) {
            e.dialogos.expectMsgBox(kAbandono, vbNo);
            QVERIFY2(!ventana::terminaAlCerrar(w, forma), "the program ended over typed work");
            QVERIFY(e.dialogos.allUsed());
            QCOMPARE(e.dialogos.last().title, QString("Atención!!!"));
            QVERIFY(FrmPLANOR::existe() && w.isVisible());
            QCOMPARE(w.txt(0)->text(), nombre);
            if (estado == "celda")
                QCOMPARE(enGrilla(w, "P_CodigoAFIP"), QString("AFIP-1"));
            e.dialogos.expectMsgBox(kAbandono, vbYes);
        }
        QVERIFY(ventana::terminaAlCerrar(w, forma));
        QVERIFY(e.dialogos.allUsed());
    }

    // F2 with a custom value typed and not confirmed: the value is saved with the rest.
    void f2GuardaLaCeldaAbierta()
    {
        EmpresaGrupos g;
        EmpresaDemo &e = g.empresa;
        FrmPLANOR &w = e.abre();
        ventana::escribeCodigo(w, "11010101");
        ventana::escribeCampo(w, "P_CodigoAFIP", "AFIP-999", false);
        tecla(w, Qt::Key_F2);
        QVERIFY(e.dialogos.allUsed());
        QVERIFY(!w.lHayError());
        QCOMPARE(valor(e, "P_CodigoAFIP", "11010101"), QString("AFIP-999"));
        for (const QString &b : EmpresaGrupos::kDestinos)
            QCOMPARE(g.filas("SELECT P_CodigoAFIP FROM PLANOR WHERE CODIGO = '11010101'", b),
                     QStringList{"AFIP-999"});
    }

    // Another account asked for while a custom value is open in the grid: the question
    // first; No keeps the value open, and F2 then saves it; Yes loads the other account.
    void otraCuentaConCeldaAbierta()
    {
        EmpresaGrupos g;
        EmpresaDemo &e = g.empresa;
        FrmPLANOR &w = e.abre();
        ventana::escribeCodigo(w, "11010101");
        ventana::escribeCampo(w, "P_CodigoAFIP", "AFIP-7", false);
        e.dialogos.expectMsgBox(kAbandono, vbNo);
        ventana::escribeCodigo(w, "11010102");
        QVERIFY(e.dialogos.allUsed());
        QVERIFY(w.editor().holds("11010101"));
        QCOMPARE(enGrilla(w, "P_CodigoAFIP"), QString("AFIP-7"));
        tecla(w, Qt::Key_F2);
        QVERIFY(!w.lHayError());
        QCOMPARE(valor(e, "P_CodigoAFIP", "11010101"), QString("AFIP-7"));

        ventana::escribeCodigo(w, "11010101");
        ventana::escribeCampo(w, "P_CodigoAFIP", "AFIP-8", false);
        e.dialogos.expectMsgBox(kAbandono, vbYes);
        ventana::escribeCodigo(w, "11010102");
        QVERIFY(e.dialogos.allUsed());
        QVERIFY(w.editor().holds("11010102"));
        QVERIFY(w.TxtEdit->isHidden());
        QCOMPARE(valor(e, "P_CodigoAFIP", "11010101"), QString("AFIP-7"));
    }

    // A text custom field keeps every character typed; in a number field "," and "." type
    // the decimal separator, once.
    void separadorSoloEnNumeros_data()
    {
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("tecleado");
        QTest::addColumn<QString>("guardado");
        QTest::newRow("text, punctuation") << "P_Observaciones"
                                           << "x,y;z.w"
                                           << "x,y;z.w";
        QTest::newRow("text, accents") << "P_Observaciones"
                                       << "ñ, más"
                                       << "ñ, más";
        QTest::newRow("number, comma") << "P_Importe"
                                       << "12,5"
                                       << "12.5";
        QTest::newRow("number, two points") << "P_Importe"
                                            << "1.2.5"
                                            << "1.25";
    }
    void separadorSoloEnNumeros()
    {
        QFETCH(QString, campo);
        QFETCH(QString, tecleado);
        QFETCH(QString, guardado);
        std::unique_ptr<EmpresaGrupos> g(conColumna("P_Importe decimal(18,2)"));
        EmpresaDemo &e = g->empresa;
        FrmPLANOR &w = e.abre();
        ventana::escribeCodigo(w, "11010101");
        ventana::escribeCampo(w, campo, tecleado);
        tecla(w, Qt::Key_F2);
        QVERIFY(e.dialogos.allUsed());
        QVERIFY(!w.lHayError());
        const QString leido = valor(e, campo, "11010101");
        if (campo == "P_Importe")
            QCOMPARE(leido.toDouble(), guardado.toDouble());
        else
            QCOMPARE(leido, guardado);
    }

    // A value a number field cannot take is refused where it is typed (the edit stays open
    // on it) and again at F2, naming the field; nothing of the account is written.
    void numeroRehusado_data()
    {
        QTest::addColumn<QString>("columna");
        QTest::addColumn<QString>("tecleado");
        QTest::addColumn<QString>("mensaje");
        const QString noNumero = "El valor ingresado en P_Valor no es un número";
        const QString rango =
            "El valor ingresado en P_Valor está fuera del rango que admite el campo";
        const QString entero = "El valor ingresado en P_Valor debe ser un número entero";
        QTest::newRow("letters after the number") << "decimal(18,2)"
                                                  << "12abc" << noNumero;
        QTest::newRow("a letter for a zero") << "decimal(18,2)"
                                             << "1o000" << noNumero;
        QTest::newRow("39 digits") << "decimal(38,2)" << QString(39, u'9') << rango;
        QTest::newRow("17 whole digits in decimal(18,2)") << "decimal(18,2)"
                                                          << "12345678901234567" << rango;
        QTest::newRow("1e308 as a decimal") << "decimal(18,2)"
                                            << "1e308" << rango;
        QTest::newRow("beyond a float") << "float"
                                        << "1e400" << rango;
        QTest::newRow("beyond an int") << "int"
                                       << "3000000000" << rango;
        QTest::newRow("a fraction for an int") << "int"
                                               << "1.5" << entero;
        QTest::newRow("beyond smallmoney") << "smallmoney"
                                           << "300000" << rango;
        QTest::newRow("beyond money") << "money"
                                      << "1000000000000000" << rango;
    }
    void numeroRehusado()
    {
        QFETCH(QString, columna);
        QFETCH(QString, tecleado);
        QFETCH(QString, mensaje);
        std::unique_ptr<EmpresaGrupos> g(conColumna("P_Valor " + columna));
        EmpresaDemo &e = g->empresa;
        FrmPLANOR &w = e.abre();
        ventana::escribeCodigo(w, "11010101");
        const QString antes = w.txt(0)->text();
        escribeNombre(w, "Caja con valor");
        e.dialogos.expectMsgBox(mensaje, vbOK);
        ventana::escribeCampo(w, "P_Valor", tecleado);
        QVERIFY(e.dialogos.allUsed());
        QCOMPARE(e.dialogos.last().title, QString("Aviso al operador..."));
        QVERIFY(w.TxtEdit->isVisible());
        QCOMPARE(w.TxtEdit->text(), tecleado);
        e.dialogos.expectMsgBox(mensaje, vbOK);
        tecla(w, Qt::Key_F2);
        QVERIFY(e.dialogos.allUsed());
        QVERIFY(w.lHayError() && w.lModifica());
        QCOMPARE(valor(e, "P_Valor", "11010101"), QString("<null>"));
        QCOMPARE(valor(e, "DESCRIPCION", "11010101"), antes);
        // A number it can take is saved.
        w.SSTab1->setCurrentIndex(1);
        w.MSFlexGrid1->setFocus();
        ventana::escribeCampo(w, "P_Valor", "125");
        tecla(w, Qt::Key_F2);
        QVERIFY(!w.lHayError());
        QCOMPARE(valor(e, "P_Valor", "11010101").toDouble(), 125.0);
    }

    // Esc while the code box's list is shown is the bar's: CERRAR in the idle panel, which
    // ends the program when nothing typed would be lost and asks when something would.
    void escEnLaListaDelCodigo_data()
    {
        QTest::addColumn<QString>("nombre");
        QTest::newRow("a name typed") << "Caja Sucursal";
        QTest::newRow("nothing typed") << "";
    }
    void escEnLaListaDelCodigo()
    {
        QFETCH(QString, nombre);
        EmpresaDemo e;
        FrmPLANOR &w = e.abre();
        if (!nombre.isEmpty()) {
            tecla(w, Qt::Key_F3);
            escribeNombre(w, nombre);
        }
        w.TxtCodigo->setFocus();
        QTest::keyClicks(w.TxtCodigo, "1");
        QTest::keyClicks(conFoco(w), "101");
        QVERIFY(w.BusquedaCodigo2->isVisible());
        if (!nombre.isEmpty()) {
            e.dialogos.expectMsgBox(kAbandono, vbNo);
            tecla(w, Qt::Key_Escape);
            QVERIFY(e.dialogos.allUsed());
            QVERIFY(w.isVisible());
            QCOMPARE(w.txt(0)->text(), nombre);
            e.dialogos.expectMsgBox(kAbandono, vbYes);
        }
        QVERIFY(ventana::terminaAlCerrar(w, "Esc"));
        QVERIFY(e.dialogos.allUsed());
    }
};

PLANOR_TEST_CLASS(TstTrabajoTecleado)
#include "tst_trabajo_tecleado.moc"
