// Saving and deleting accounts through the main window on the demo company, followed into
// its points of sale and its group: the rows, the audit rows, the cost-centre and access
// rows, the configuration keys; the refusals; a transaction that fails leaves nothing.

#include "EmpresaGrupos.h"
#include "TestRegistry.h"
#include "VentanaUtil.h"

#include "accounts/FrmPLANOR.h"
#include "accounts/RegistroCuenta.h"
#include "startup/VentanasDetalle.h"
#include "commandbar/UtilVex.h"
#include "rules/VentanasLaterales.h"
#include "startup/LBM_Common.h"
#include "suite/ExportadorPlanilla.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>

using accounts::FrmPLANOR;
using platform::vbNo;
using platform::vbOK;
using platform::vbYes;

namespace {

QWidget *conFoco(FrmPLANOR &w)
{
    QWidget *f = QApplication::focusWidget();
    return f ? f : static_cast<QWidget *>(&w);
}

// Types into a panel box, the old text replaced; the focus stays in the box.
void escribeEnCaja(FrmPLANOR &w, int indice, const QString &texto)
{
    QLineEdit *caja = w.txt(indice);
    caja->setFocus();
    caja->selectAll();
    if (texto.isEmpty())
        QTest::keyClick(caja, Qt::Key_Delete);
    else
        QTest::keyClicks(caja, texto);
}

// A click on the command bar's item of a tag, as a user clicks it.
void clickEnBarra(FrmPLANOR &w, const QString &tag)
{
    for (int i = 0; i < w.UtilVex1->ItemCount(); ++i) {
        if (w.UtilVex1->ItemBoxTag(i).compare(tag, Qt::CaseInsensitive) != 0)
            continue;
        const QRect r = w.UtilVex1->ItemRectPixels(i);
        QVERIFY2(!r.isEmpty(), qPrintable(tag));
        QTest::mouseMove(w.UtilVex1, r.center());
        QTest::mouseClick(w.UtilVex1, Qt::LeftButton, {}, r.center());
        return;
    }
    QFAIL(qPrintable("no item " + tag));
}

void clickEnCaja(QAbstractButton *b)
{
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
}

void eligeConFlechas(QComboBox *lista, int posicion)
{
    lista->setFocus();
    for (int i = 0; i < 40 && lista->currentIndex() != posicion; ++i)
        QTest::keyClick(lista, lista->currentIndex() < posicion ? Qt::Key_Down : Qt::Key_Up);
}

QString q(const QString &s)
{
    return "'" + QString(s).replace("'", "''") + "'";
}

QString fila(const QString &codigo)
{
    return "SELECT DESCRIPCION,TITULO,AJUSTE,INDICE,BLOQUEO,PideVencimiento,MedioDePago,"
           "TipoVista,UsaCCostos,CajayBanco,DADA_DE_BAJA,LIBRO_IVA_COMPRAS,LIBRO_IVA_VENTAS "
           "FROM PLANOR WHERE CODIGO = "
        + q(codigo);
}

QStringList auditoria(const EmpresaGrupos &g, const QString &codigo)
{
    return g.filas("SELECT TIPO_ACCION, IDCOMPLEMENTO FROM V_MV_CPTEACCIONES WHERE SYSTEMUSER "
                   "LIKE "
                   + q(codigo + " %") + " ORDER BY ID");
}

// The demo's groups of every shorter prefix of a code.
QStringList gruposPrefijos(const EmpresaGrupos &g, const QString &codigo)
{
    QStringList prefijos;
    for (int i = 1; i < codigo.size(); ++i)
        prefijos << q(codigo.left(i));
    return g.filas("SELECT DISTINCT GRUPOUSER FROM PLANOR_USUARIOS WHERE CUENTA IN ("
                   + prefijos.join(',') + ") ORDER BY GRUPOUSER");
}

// Detail windows and the tree window opened through the registries, recorded.
struct VentanasGrabadas {
    QStringList abiertas;
    VentanasGrabadas()
    {
        startup::VentanasDetalle &d = startup::ventanasDetalle();
        d.DatosAdicionales = [this] { abiertas << "ADIC " + startup::gCuentaActual; };
        d.ManualCuentas = [this] { abiertas << "MANUAL " + startup::gCuentaActual; };
        d.CentrosCosto = [this](bool menu) {
            abiertas << QString("CCOSTO %1 %2").arg(startup::gCuentaActual).arg(menu);
        };
        rules::ventanasLaterales().TreeCuentas = [this](rules::KXDLL &) { abiertas << "ARBOL"; };
        rules::ventanasLaterales().CashFCta = [this](const QString &c) { abiertas << "CASH " + c; };
    }
    ~VentanasGrabadas()
    {
        startup::ventanasDetalle() = {};
        rules::ventanasLaterales().TreeCuentas = nullptr;
        rules::ventanasLaterales().CashFCta = nullptr;
    }
};

bool hayNodo(FrmPLANOR &w, const QString &codigo)
{
    for (QTreeWidgetItemIterator it(w.TreeV); *it; ++it)
        if ((*it)->text(0).startsWith(codigo + " - "))
            return true;
    return false;
}

} // namespace

class TstGrabar : public QObject {
    Q_OBJECT

private slots:
    // A new account, its change and its deletion, as a user does them, followed into every
    // database.
    void newChangeAndDeleteReachEveryDatabase()
    {
        EmpresaGrupos g;
        EmpresaDemo &e = g.empresa;
        FrmPLANOR &w = e.abre();
        const QString codigo = "11010199";
        const QStringList grupos = gruposPrefijos(g, codigo);
        QVERIFY(!grupos.isEmpty());

        clickEnBarra(w, "NUEVO");
        QVERIFY(w.lNuevo);
        ventana::escribeCodigo(w, codigo);
        QVERIFY(w.lNuevo && w.lEnCarga);
        escribeEnCaja(w, 0, "Caja O'Higgins");
        clickEnCaja(w.CHKAjustable);
        eligeConFlechas(w.CmbIndices, 1);
        clickEnCaja(w.ChkVto);
        clickEnCaja(w.ChkCyB);
        clickEnCaja(w.chkCCostos);
        QVERIFY(w.chkCCostos->isChecked());
        QTest::keyClick(conFoco(w), Qt::Key_F2);
        QVERIFY2(!w.lHayError, "save refused");
        QVERIFY(e.dialogos.allUsed());

        QCOMPARE(g.filas(fila(codigo)),
                 QStringList{"Caja O'Higgins|false|true|2|false|true|<null>||true|true|false|false|false"});
        QCOMPARE(auditoria(g, codigo), QStringList{"A|0"});
        QCOMPARE(g.filas("SELECT CCOSTO, PORCENTAJE FROM PLANORCCOSTO WHERE CODIGO = " + q(codigo)),
                 QStringList{"1|0"});
        QCOMPARE(g.filas("SELECT GRUPOUSER FROM PLANOR_USUARIOS WHERE CUENTA = " + q(codigo)
                         + " ORDER BY GRUPOUSER"),
                 grupos);
        for (const QString &b : EmpresaGrupos::kDestinos)
            QCOMPARE(g.valor("SELECT DESCRIPCION FROM PLANOR WHERE CODIGO = " + q(codigo), b)
                         .toString(),
                     QString("Caja O'Higgins"));
        // The panel: cleared and idle.
        QVERIFY(!w.lNuevo && !w.lModifica);
        QVERIFY(w.UtilVex1->ItemEnabled("NUEVO"));

        // The change: a new name, cost centres no more.
        ventana::escribeCodigo(w, codigo);
        QVERIFY(w.lModifica);
        clickEnCaja(w.chkCCostos);
        QVERIFY(!w.chkCCostos->isChecked());
        escribeEnCaja(w, 0, "Caja Chica");
        QTest::keyClick(conFoco(w), Qt::Key_F2);
        QVERIFY(!w.lHayError);
        QCOMPARE(auditoria(g, codigo), (QStringList{"A|0", "M|0"}));
        QCOMPARE(g.valor("SELECT DESCRIPCION FROM PLANOR WHERE CODIGO = " + q(codigo)).toString(),
                 QString("Caja Chica"));
        QCOMPARE(g.valor("SELECT COUNT(*) FROM PLANORCCOSTO WHERE CODIGO = " + q(codigo)).toInt(),
                 0);
        for (const QString &b : EmpresaGrupos::kDestinos)
            QCOMPARE(g.valor("SELECT DESCRIPCION FROM PLANOR WHERE CODIGO = " + q(codigo), b)
                         .toString(),
                     QString("Caja Chica"));

        // The deletion takes the account's cash-flow rows with it, not those of the
        // current account of the detail windows.
        g.ejecuta("INSERT INTO [MA_CASH-DETALLE] (CODIGO_CASH,CUENTA) VALUES ('C1','" + codigo
                  + "')");
        g.ejecuta("INSERT INTO [MA_CASH-DETALLE] (CODIGO_CASH,CUENTA) VALUES ('C1','11010101')");
        ventana::escribeCodigo(w, codigo);
        startup::gCuentaActual = "11010101";
        e.dialogos.expectMsgBox("Confirma la baja de esta cuenta? " + codigo, vbYes);
        e.dialogos.expectMsgBox("La cuenta está asociada a un Cash-Flow", vbYes);
        QTest::keyClick(conFoco(w), Qt::Key_F10);
        QVERIFY(e.dialogos.allUsed());
        QVERIFY(!w.lHayError);
        QCOMPARE(auditoria(g, codigo), (QStringList{"A|0", "M|0", "B|0"}));
        QCOMPARE(g.valor("SELECT COUNT(*) FROM PLANOR WHERE CODIGO = " + q(codigo)).toInt(), 0);
        QCOMPARE(g.filas("SELECT CUENTA FROM [MA_CASH-DETALLE] WHERE CUENTA IN ('" + codigo
                         + "','11010101')"),
                 QStringList{"11010101"});
        for (const QString &b : EmpresaGrupos::kDestinos)
            QCOMPARE(
                g.valor("SELECT COUNT(*) FROM PLANOR WHERE CODIGO = " + q(codigo), b).toInt(), 0);
        // Access rows stay; a new account of the same code is saved all the same.
        QCOMPARE(g.filas("SELECT GRUPOUSER FROM PLANOR_USUARIOS WHERE CUENTA = " + q(codigo)
                         + " ORDER BY GRUPOUSER"),
                 grupos);
        QVERIFY(!w.lBorra && !w.lModifica);
        clickEnBarra(w, "NUEVO");
        ventana::escribeCodigo(w, codigo);
        escribeEnCaja(w, 0, "Otra vez");
        QTest::keyClick(conFoco(w), Qt::Key_F2);
        QVERIFY(!w.lHayError);
        QCOMPARE(g.valor("SELECT DESCRIPCION FROM PLANOR WHERE CODIGO = " + q(codigo)).toString(),
                 QString("Otra vez"));
        QVERIFY(e.dialogos.allUsed());
    }

    // A table that refuses its row makes the whole save fail: no account row, no key, no
    // cost-centre or access row, no audit row, nothing in the other databases, no node.
    void failedSaveLeavesNothingBehind_data()
    {
        QTest::addColumn<QString>("tabla");
        QTest::newRow("access rows") << "PLANOR_USUARIOS";
        QTest::newRow("cost centres") << "PLANORCCOSTO";
        QTest::newRow("audit") << "V_MV_CPTEACCIONES";
    }
    void failedSaveLeavesNothingBehind()
    {
        QFETCH(QString, tabla);
        EmpresaGrupos g;
        EmpresaDemo &e = g.empresa;
        FrmPLANOR &w = e.abre();
        g.ejecutaSqlite("CREATE TRIGGER rechaza BEFORE INSERT ON " + tabla
                        + " BEGIN SELECT RAISE(ABORT, 'rechazado'); END");
        const QString codigo = "11040199";
        clickEnBarra(w, "NUEVO");
        ventana::escribeCodigo(w, codigo);
        escribeEnCaja(w, 0, "Retenciones SUSS");
        eligeConFlechas(w.CmbMP, accounts::tpRetencionSuss);
        clickEnCaja(w.chkCCostos);
        e.dialogos.expectMsgBox("rechazado", vbOK);
        QTest::keyClick(conFoco(w), Qt::Key_F2);
        QVERIFY(e.dialogos.allUsed());
        QCOMPARE(e.dialogos.last().title, QString("Aviso al Operador!"));
        QVERIFY(w.lHayError);
        for (const QString &sql :
             {"SELECT COUNT(*) FROM PLANOR WHERE CODIGO = " + q(codigo),
              "SELECT COUNT(*) FROM PLANORCCOSTO WHERE CODIGO = " + q(codigo),
              "SELECT COUNT(*) FROM PLANOR_USUARIOS WHERE CUENTA = " + q(codigo),
              "SELECT COUNT(*) FROM TA_CONFIGURACION WHERE CLAVE = 'CTA_RET_OTRA_" + codigo + "'",
              "SELECT COUNT(*) FROM V_MV_CPTEACCIONES WHERE SYSTEMUSER LIKE '" + codigo + " %'"})
            QVERIFY2(g.valor(sql).toInt() == 0, qPrintable(sql));
        for (const QString &b : EmpresaGrupos::kDestinos)
            QCOMPARE(
                g.valor("SELECT COUNT(*) FROM PLANOR WHERE CODIGO = " + q(codigo), b).toInt(), 0);
        QVERIFY(!hayNodo(w, codigo));
        QCOMPARE(g.valor("SELECT COUNT(*) FROM AUX_ERR").toInt(), 1);
        // The panel stays as it was, ready for another try.
        QVERIFY(w.lNuevo);
        QCOMPARE(w.txt(0)->text(), QString("Retenciones SUSS"));
        g.ejecutaSqlite("DROP TRIGGER rechaza");
        QTest::keyClick(conFoco(w), Qt::Key_F2);
        QVERIFY(!w.lHayError);
        QCOMPARE(g.valor("SELECT VALOR FROM TA_CONFIGURACION WHERE CLAVE = 'CTA_RET_OTRA_"
                         + codigo + "'")
                     .toString(),
                 QString("SU"));
        QCOMPARE(auditoria(g, codigo), QStringList{"A|0"});
    }
};

PLANOR_TEST_CLASS(TstGrabar)
#include "tst_grabar.moc"
