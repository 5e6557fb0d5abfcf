// Saving and deleting accounts through the main window on the demo company, followed into
// its points of sale and its group: the rows, the audit rows, the cost-centre and access
// rows, the configuration keys; the refusals; a transaction that fails leaves nothing.

#include "EmpresaGrupos.h"
#include "TestRegistry.h"
#include "VentanaUtil.h"

#include "accounts/AccountSave.h"
#include "accounts/FrmPLANOR.h"
#include "accounts/RegistroCuenta.h"
#include "startup/VentanasDetalle.h"
#include "commandbar/UtilVex.h"
#include "rules/VentanasLaterales.h"
#include "startup/LBM_Common.h"
#include "startup/Sentencias.h"
#include "suite/ExportadorPlanilla.h"

#include <QAction>
#include <functional>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>

#include <utility>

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

// The panel told that another workstation saved the code first ("De la otra", "DLO") and
// shows that account.
void muestraLaDeOtra(FrmPLANOR &w, const testsupport::ScriptedDialogs &dialogos)
{
    QVERIFY(dialogos.allUsed());
    QCOMPARE(dialogos.last().title, QString("Atención"));
    QVERIFY(w.lHayError());
    QVERIFY(w.lModifica() && !w.lNuevo());
    QCOMPARE(w.txt(0)->text(), QString("De la otra"));
    QCOMPARE(w.txt(2)->text(), QString("DLO"));
}

using ventana::clickEnBarra;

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
        rules::ventanasLaterales().CashFCta = [this](const QString &c) {
            abiertas << "CASH " + c;
        };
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
    return ventana::nodoDe(w, codigo).isValid();
}

// NUEVO, the code, the name, what `marca` sets, F2: a new account as a user saves it.
void grabaNueva(FrmPLANOR &w, const QString &codigo, const QString &nombre,
                const std::function<void()> &marca = {})
{
    clickEnBarra(w, "NUEVO");
    ventana::escribeCodigo(w, codigo);
    QVERIFY2(w.lNuevo(), qPrintable(codigo));
    escribeEnCaja(w, 0, nombre);
    if (marca)
        marca();
    QTest::keyClick(conFoco(w), Qt::Key_F2);
}

// The button of the tool bar, clicked.
void clickBoton(FrmPLANOR &w, int i)
{
    QWidget *b = w.Tbar->widgetForAction(w.Boton[size_t(i)]);
    QVERIFY(b);
    QTest::mouseClick(b, Qt::LeftButton);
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
        QVERIFY(w.lNuevo());
        ventana::escribeCodigo(w, codigo);
        QVERIFY(w.lNuevo() && w.lEnCarga());
        escribeEnCaja(w, 0, "Caja O'Higgins");
        clickEnCaja(w.CHKAjustable);
        eligeConFlechas(w.CmbIndices, 1);
        clickEnCaja(w.ChkVto);
        clickEnCaja(w.ChkCyB);
        clickEnCaja(w.chkCCostos);
        QVERIFY(w.chkCCostos->isChecked());
        QTest::keyClick(conFoco(w), Qt::Key_F2);
        QVERIFY2(!w.lHayError(), "save refused");
        QVERIFY(e.dialogos.allUsed());

        QCOMPARE(
            g.filas(fila(codigo)),
            QStringList{
                "Caja O'Higgins|false|true|2|false|true|<null>||true|true|false|false|false"});
        QCOMPARE(auditoria(g, codigo), QStringList{"A|0"});
        QCOMPARE(
            g.filas("SELECT CCOSTO, PORCENTAJE FROM PLANORCCOSTO WHERE CODIGO = " + q(codigo)),
            QStringList{"1|0"});
        QCOMPARE(g.filas("SELECT GRUPOUSER FROM PLANOR_USUARIOS WHERE CUENTA = " + q(codigo)
                         + " ORDER BY GRUPOUSER"),
                 grupos);
        for (const QString &b : EmpresaGrupos::kDestinos)
            QCOMPARE(g.valor("SELECT DESCRIPCION FROM PLANOR WHERE CODIGO = " + q(codigo), b)
                         .toString(),
                     QString("Caja O'Higgins"));
        // The panel: cleared and idle.
        QVERIFY(!w.lNuevo() && !w.lModifica());
        QVERIFY(w.UtilVex1->ItemEnabled("NUEVO"));

        // The change: a new name, cost centres no more.
        ventana::escribeCodigo(w, codigo);
        QVERIFY(w.lModifica());
        clickEnCaja(w.chkCCostos);
        QVERIFY(!w.chkCCostos->isChecked());
        escribeEnCaja(w, 0, "Caja Chica");
        // Return takes the focus on to the code box; the click on GRABAR keeps the edits.
        QTest::keyClick(w.txt(0), Qt::Key_Return);
        clickEnBarra(w, "GRABAR");
        QVERIFY(!w.lHayError());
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
        QVERIFY(!w.lHayError());
        QCOMPARE(auditoria(g, codigo), (QStringList{"A|0", "M|0", "B|0"}));
        QCOMPARE(g.valor("SELECT COUNT(*) FROM PLANOR WHERE CODIGO = " + q(codigo)).toInt(), 0);
        QCOMPARE(g.filas("SELECT CUENTA FROM [MA_CASH-DETALLE] WHERE CUENTA IN ('" + codigo
                         + "','11010101')"),
                 QStringList{"11010101"});
        for (const QString &b : EmpresaGrupos::kDestinos)
            QCOMPARE(g.valor("SELECT COUNT(*) FROM PLANOR WHERE CODIGO = " + q(codigo), b).toInt(),
                     0);
        // Access rows stay; a new account of the same code is saved all the same.
        QCOMPARE(g.filas("SELECT GRUPOUSER FROM PLANOR_USUARIOS WHERE CUENTA = " + q(codigo)
                         + " ORDER BY GRUPOUSER"),
                 grupos);
        QVERIFY(!w.lBorra() && !w.lModifica());
        clickEnBarra(w, "NUEVO");
        ventana::escribeCodigo(w, codigo);
        escribeEnCaja(w, 0, "Otra vez");
        QTest::keyClick(conFoco(w), Qt::Key_F2);
        QVERIFY(!w.lHayError());
        QCOMPARE(g.valor("SELECT DESCRIPCION FROM PLANOR WHERE CODIGO = " + q(codigo)).toString(),
                 QString("Otra vez"));
        QVERIFY(e.dialogos.allUsed());
    }

    // A point of sale out of reach at a save keeps the change recorded: the next save,
    // once it answers, brings it there too; a deletion follows the same road.
    // A tab or a line break pasted into a one-line box becomes the blank the box shows for
    // it, and the invisible marks that turn the text's direction or have no width are left
    // out: the name saved in the company and its copies holds none of them.
    void pastedTabsAndLineBreaksBecomeBlanks()
    {
        EmpresaGrupos g;
        EmpresaDemo &e = g.empresa;
        FrmPLANOR &w = e.abre();
        const QString codigo = "11010199";
        clickEnBarra(w, "NUEVO");
        ventana::escribeCodigo(w, codigo);
        QVERIFY(w.lNuevo());
        QLineEdit *nombre = w.txt(0);
        nombre->setFocus();
        nombre->selectAll();
        QGuiApplication::clipboard()->setText(QString("Caja\tChica\r\nSucursal ") + QChar(0x202E)
                                              + "Ros" + QChar(0x200B) + "ario" + QChar(0xFEFF)
                                              + QString::fromUcs4(U"\U000E0041") + "\n");
        QTest::keyClick(nombre, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(nombre->text(), QString("Caja Chica Sucursal Rosario "));
        QTest::keyClick(conFoco(w), Qt::Key_F2);
        QVERIFY2(!w.lHayError(), "save refused");
        for (const QString &b : QStringList{"DEMO"} + EmpresaGrupos::kDestinos)
            QCOMPARE(
                g.valor("SELECT RTRIM(DESCRIPCION) FROM PLANOR WHERE CODIGO = " + q(codigo), b)
                    .toString(),
                QString("Caja Chica Sucursal Rosario"));
    }

    void unreachableTargetGetsTheChangeAtTheNextSave()
    {
        EmpresaGrupos g;
        EmpresaDemo &e = g.empresa;
        FrmPLANOR &w = e.abre();
        const QString pv1 = e.db.folder() + "DEMO_PV1.sqlite";
        // The databases that have the account (the point of sale out of reach has nothing).
        const auto enDestinos = [&](const QString &codigo) {
            QStringList en;
            for (const QString &b : EmpresaGrupos::kDestinos)
                if (QFile::exists(e.db.folder() + b + ".sqlite")
                    && g.valor("SELECT COUNT(*) FROM PLANOR WHERE CODIGO = " + q(codigo), b)
                           .toInt())
                    en << b;
            return en;
        };
        QVERIFY(QFile::rename(pv1, pv1 + ".fuera"));
        e.dialogos.expectMsgBox("No se pudo conectar al Punto de ventas", vbOK);
        grabaNueva(w, "11010181", "Primera");
        QVERIFY(e.dialogos.allUsed());
        QVERIFY(!w.lHayError());
        QVERIFY(QFile::rename(pv1 + ".fuera", pv1));
        QCOMPARE(enDestinos("11010181"), (QStringList{"DEMO_PV2", "DEMO_GRUPO"}));
        grabaNueva(w, "11010182", "Segunda");
        QVERIFY(e.dialogos.allUsed());
        QCOMPARE(enDestinos("11010181"), EmpresaGrupos::kDestinos);
        QCOMPARE(enDestinos("11010182"), EmpresaGrupos::kDestinos);
        QCOMPARE(g.valor("SELECT COUNT(*) FROM AUX_REPLICA_PENDIENTE").toInt(), 0);

        QVERIFY(QFile::rename(pv1, pv1 + ".fuera"));
        ventana::escribeCodigo(w, "11010181");
        e.dialogos.expectMsgBox("Confirma la baja de esta cuenta? 11010181", vbYes);
        e.dialogos.expectMsgBox("No se pudo conectar al Punto de ventas", vbOK);
        QTest::keyClick(conFoco(w), Qt::Key_F10);
        QVERIFY(e.dialogos.allUsed());
        QVERIFY(QFile::rename(pv1 + ".fuera", pv1));
        QCOMPARE(enDestinos("11010181"), QStringList{"DEMO_PV1"});
        grabaNueva(w, "11010183", "Tercera");
        QCOMPARE(enDestinos("11010181"), QStringList());
        QCOMPARE(g.valor("SELECT COUNT(*) FROM AUX_REPLICA_PENDIENTE").toInt(), 0);
    }

    // A table that refuses its row makes the whole save fail: no account row, no key, no
    // cost-centre or access row, no audit row, nothing in the other databases, no node. (The
    // audit row's own table refusing never stops a save: tst_fila_accion.)
    void failedSaveLeavesNothingBehind_data()
    {
        QTest::addColumn<QString>("tabla");
        QTest::newRow("access rows") << "PLANOR_USUARIOS";
        QTest::newRow("cost centres") << "PLANORCCOSTO";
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
        QVERIFY(w.lHayError());
        for (const QString &sql :
             {"SELECT COUNT(*) FROM PLANOR WHERE CODIGO = " + q(codigo),
              "SELECT COUNT(*) FROM PLANORCCOSTO WHERE CODIGO = " + q(codigo),
              "SELECT COUNT(*) FROM PLANOR_USUARIOS WHERE CUENTA = " + q(codigo),
              "SELECT COUNT(*) FROM TA_CONFIGURACION WHERE CLAVE = 'CTA_RET_OTRA_" + codigo + "'",
              "SELECT COUNT(*) FROM V_MV_CPTEACCIONES WHERE SYSTEMUSER LIKE '" + codigo + " %'"})
            QVERIFY2(g.valor(sql).toInt() == 0, qPrintable(sql));
        for (const QString &b : EmpresaGrupos::kDestinos)
            QCOMPARE(g.valor("SELECT COUNT(*) FROM PLANOR WHERE CODIGO = " + q(codigo), b).toInt(),
                     0);
        QVERIFY(!hayNodo(w, codigo));
        QCOMPARE(g.valor("SELECT COUNT(*) FROM AUX_ERR").toInt(), 1);
        // The panel stays as it was, ready for another try.
        QVERIFY(w.lNuevo());
        QCOMPARE(w.txt(0)->text(), QString("Retenciones SUSS"));
        g.ejecutaSqlite("DROP TRIGGER rechaza");
        QTest::keyClick(conFoco(w), Qt::Key_F2);
        QVERIFY(!w.lHayError());
        QCOMPARE(g.valor("SELECT VALOR FROM TA_CONFIGURACION WHERE CLAVE = 'CTA_RET_OTRA_" + codigo
                         + "'")
                     .toString(),
                 QString("SU"));
        QCOMPARE(auditoria(g, codigo), QStringList{"A|0"});
    }

    // A failed save or delete stays failed for the caller, wherever the focus was when it
    // was asked for and wherever the command moves it afterwards, until the user acts.
    void failedSaveStaysFailed_data()
    {
        QTest::addColumn<int>("caja");
        QTest::addColumn<QString>("orden"); // F2, GRABAR (a click), F10
        QTest::newRow("name, F2") << 0 << "F2";
        QTest::newRow("optional code, F2") << 2 << "F2";
        QTest::newRow("related account, click") << 3 << "GRABAR";
        QTest::newRow("name, click") << 0 << "GRABAR";
        QTest::newRow("delete") << 0 << "F10";
    }
    void failedSaveStaysFailed()
    {
        QFETCH(int, caja);
        QFETCH(QString, orden);
        EmpresaGrupos g({"INSERT INTO PLANOR (CODIGO,DESCRIPCION,TITULO,DADA_DE_BAJA) VALUES "
                         "('11010178','Para borrar',0,0)"});
        EmpresaDemo &e = g.empresa;
        FrmPLANOR &w = e.abre();
        const bool borra = orden == "F10";
        g.ejecutaSqlite(QString("CREATE TRIGGER rechaza BEFORE %1 ON PLANOR BEGIN "
                                "SELECT RAISE(ABORT, 'rechazado'); END")
                            .arg(borra ? "DELETE" : "INSERT"));
        if (borra) {
            ventana::escribeCodigo(w, "11010178");
            e.dialogos.expectMsgBox("Confirma la baja", vbYes);
        } else {
            clickEnBarra(w, "NUEVO");
            ventana::escribeCodigo(w, "11010177");
            escribeEnCaja(w, 0, "No se graba");
        }
        w.txt(caja)->setFocus();
        e.dialogos.expectMsgBox("rechazado", vbOK);
        if (orden == "GRABAR")
            clickEnBarra(w, "GRABAR");
        else
            QTest::keyClick(conFoco(w), borra ? Qt::Key_F10 : Qt::Key_F2);
        QVERIFY(e.dialogos.allUsed());
        QVERIFY(w.lHayError());
        QVERIFY(borra ? w.lBorra() : w.lNuevo());
        QCOMPARE(
            g.valor("SELECT COUNT(*) FROM PLANOR WHERE CODIGO IN ('11010177','11010178')").toInt(),
            1);
        // The user acts: a box typed into and left with Enter is checked anew.
        escribeEnCaja(w, 0, "Otra");
        QTest::keyClick(w.txt(0), Qt::Key_Return);
        QVERIFY(!w.lHayError());
    }

    // The columns a new account gets from the attributes chosen, one account after the
    // other in one window.
    void newAccountColumnsByAttribute()
    {
        EmpresaGrupos g({"UPDATE TA_CONFIGURACION SET VALOR = 'NO' WHERE CLAVE = 'USADATOSADIC'"});
        EmpresaDemo &e = g.empresa;
        FrmPLANOR &w = e.abre();
        const auto conValor = [](const EmpresaDemo &e, const QString &sql) {
            return e.valor(sql).toString().trimmed();
        };
        struct Caso {
            const char *codigo;
            std::function<void(FrmPLANOR &)> marca;
            const char *
                columnas; // "INDICE|MedioDePago|TipoVista|LIBRO_IVA_COMPRAS|LIBRO_IVA_VENTAS|TITULO"
        };
        const Caso casos[] = {
            // Adjustable with no index chosen stores index 2; not adjustable stores 0.
            {"11010190",
             [](FrmPLANOR &w) {
                 clickEnCaja(w.CHKAjustable);
                 w.CmbIndices->setCurrentIndex(-1);
             },
             "2|<null>||false|false|false"},
            {"11010191", nullptr, "0|<null>||false|false|false"},
            // Bank debits are "BC" whatever the ranges say; cards keep their card flag.
            {"11010192", [](FrmPLANOR &w) { eligeConFlechas(w.CmbMP, 4); },
             "0|DB|BC|false|false|false"},
            {"11010193", [](FrmPLANOR &w) { eligeConFlechas(w.CmbMP, 3); },
             "0|TJ||false|false|false"},
            // Customers' and suppliers' ranges mark their VAT book.
            {"11030101950", nullptr, "0|<null>|CL|false|true|false"},
            {"21010101950", nullptr, "0|<null>|PR|true|false|false"},
            // A title: no view type, no index.
            {"1106", [](FrmPLANOR &w) { clickEnCaja(w.OptTipoCuenta[1]); },
             "0|<null>|<null>|false|false|true"},
        };
        for (const Caso &c : casos) {
            const QString codigo = QLatin1String(c.codigo);
            grabaNueva(w, codigo, "Cuenta " + codigo, [&] {
                if (c.marca)
                    c.marca(w);
            });
            QVERIFY2(!w.lHayError(), c.codigo);
            auto cn = e.db.open("DEMO");
            ado::Recordset rs = cn->Execute(
                "SELECT INDICE,MedioDePago,TipoVista,LIBRO_IVA_COMPRAS,LIBRO_IVA_VENTAS,TITULO "
                "FROM PLANOR WHERE CODIGO = "
                + q(codigo));
            QVERIFY2(!rs.EOF_(), c.codigo);
            QStringList cols;
            for (int i = 0; i < rs.fieldCount(); ++i) {
                const QVariant v = rs.Fields(i).Value();
                cols << (v.isNull() ? QStringLiteral("<null>") : v.toString().trimmed());
            }
            QCOMPARE(cols.join('|'), QString(QLatin1String(c.columnas)));
        }
        // The two payment types that keep a setting of their own.
        grabaNueva(w, "21040190", "SUSS", [&] { eligeConFlechas(w.CmbMP, 10); });
        QCOMPARE(conValor(e, "SELECT MedioDePago FROM PLANOR WHERE CODIGO = '21040190'"),
                 QString("RO"));
        QCOMPARE(conValor(e,
                          "SELECT VALOR FROM TA_CONFIGURACION WHERE CLAVE = "
                          "'CTA_RET_OTRA_21040190'"),
                 QString("SU"));
        QCOMPARE(conValor(e, "SELECT COUNT(*) FROM V_TA_CPTE WHERE CODIGO = 'SC'"), QString("0"));
        grabaNueva(w, "11010194", "Solicitudes", [&] { eligeConFlechas(w.CmbMP, 11); });
        grabaNueva(w, "11010195", "Solicitudes 2", [&] { eligeConFlechas(w.CmbMP, 11); });
        QCOMPARE(conValor(e, "SELECT MedioDePago FROM PLANOR WHERE CODIGO = '11010194'"),
                 QString("TJ"));
        QCOMPARE(conValor(e,
                          "SELECT VALOR FROM TA_CONFIGURACION WHERE CLAVE = "
                          "'CTASOLICITUDCREDITO'"),
                 QString("11010195"));
        QCOMPARE(conValor(e, "SELECT COUNT(*) FROM V_TA_CPTE WHERE CODIGO = 'SC'"), QString("1"));
        QCOMPARE(conValor(e, "SELECT Letras FROM V_TA_CPTE WHERE CODIGO = 'SC'"), QString("X"));
        // The first loads again as a plain card account.
        ventana::escribeCodigo(w, "11010194");
        QCOMPARE(w.CmbMP->currentIndex(), int(accounts::tpTarjetas));
        QVERIFY(e.dialogos.allUsed());
    }

    // What a save refuses: each leaves the row as it was and writes nothing.
    void saveRefusals()
    {
        EmpresaGrupos g;
        EmpresaDemo &e = g.empresa;
        FrmPLANOR &w = e.abre();
        const auto filas = [&] {
            return e.valor("SELECT COUNT(*) FROM V_MV_CPTEACCIONES").toInt() * 1000
                + e.valor("SELECT COUNT(*) FROM PLANOR").toInt();
        };
        const int antes = filas();
        // A title whose code has journal lines.
        ventana::escribeCodigo(w, "11050101");
        clickEnCaja(w.OptTipoCuenta[1]);
        e.dialogos.expectMsgBox("La cuenta no puede cambiarse a Título porque tiene movimientos "
                                "registrados!!!",
                                vbOK);
        QTest::keyClick(conFoco(w), Qt::Key_F2);
        QVERIFY(e.dialogos.allUsed());
        QVERIFY(w.lHayError() && w.lModifica());
        QCOMPARE(e.valor("SELECT TITULO FROM PLANOR WHERE CODIGO = '11050101'").toBool(), false);
        // A postable account with deeper accounts. A save that stopped leaves the load under
        // way: CANCELAR asks before dropping it.
        e.dialogos.expectMsgBox("¿Está seguro de abandonar la carga de datos?", vbYes);
        clickEnBarra(w, "CANCELAR");
        ventana::escribeCodigo(w, "110101");
        QVERIFY(w.OptTipoCuenta[1]->isChecked());
        clickEnCaja(w.OptTipoCuenta[0]);
        e.dialogos.expectMsgBox("No puede cambiar el tipo de cuenta porque existe un nivel "
                                "inferior",
                                vbOK);
        QTest::keyClick(conFoco(w), Qt::Key_F2);
        QVERIFY(e.dialogos.allUsed());
        QCOMPARE(e.valor("SELECT TITULO FROM PLANOR WHERE CODIGO = '110101'").toBool(), true);
        // A code longer than 15 characters once its separators are gone, on a new account.
        e.dialogos.expectMsgBox("¿Está seguro de abandonar la carga de datos?", vbYes);
        clickEnBarra(w, "CANCELAR");
        clickEnBarra(w, "NUEVO");
        QVERIFY(w.lNuevo());
        w.txt(1)->setText("11010100123456789");
        e.dialogos.expectMsgBox("La longitud de la cuenta no puede superar los 15 caracteres!!!",
                                vbOK);
        w.ActualizarDatos();
        QVERIFY(e.dialogos.allUsed());
        QCOMPARE(e.dialogos.last().title, QString("Atención"));
        QVERIFY(w.lHayError());
        QCOMPARE(filas(), antes);
    }

    // A change keeps what the panel does not show: an emptied custom field, cost-centre rows
    // while the box stays ticked, the access rows.
    void changeKeepsWhatThePanelLeaves()
    {
        EmpresaGrupos g({"UPDATE PLANOR SET P_Observaciones = 'Nota', P_CodigoAFIP = '12' "
                         "WHERE CODIGO = '51010101'"});
        EmpresaDemo &e = g.empresa;
        FrmPLANOR &w = e.abre();
        ventana::escribeCodigo(w, "51010101");
        QVERIFY(w.chkCCostos->isChecked());
        QTableWidget *grilla = w.MSFlexGrid1;
        for (int r = 0; r < grilla->rowCount(); ++r) {
            const QString campo = grilla->item(r, 0)->text();
            if (campo.compare("P_Observaciones", Qt::CaseInsensitive) == 0)
                grilla->item(r, 1)->setText(QString());
            if (campo.compare("P_CodigoAFIP", Qt::CaseInsensitive) == 0)
                grilla->item(r, 1)->setText("34");
        }
        QTest::keyClick(conFoco(w), Qt::Key_F2);
        QVERIFY(!w.lHayError());
        QCOMPARE(
            e.valor("SELECT P_Observaciones FROM PLANOR WHERE CODIGO = '51010101'").toString(),
            QString("Nota"));
        QCOMPARE(e.valor("SELECT P_CodigoAFIP FROM PLANOR WHERE CODIGO = '51010101'").toString(),
                 QString("34"));
        QCOMPARE(e.valor("SELECT COUNT(*) FROM PLANORCCOSTO WHERE CODIGO = '51010101'").toInt(),
                 2);
        // Cleared, the box removes every line of the account.
        ventana::escribeCodigo(w, "51010101");
        clickEnCaja(w.chkCCostos);
        escribeEnCaja(w, 0, "Sueldos");
        QTest::keyClick(conFoco(w), Qt::Key_F2);
        QCOMPARE(e.valor("SELECT COUNT(*) FROM PLANORCCOSTO WHERE CODIGO = '51010101'").toInt(),
                 0);
    }

    // An adjustable account whose stored index no list entry shows keeps it through a save
    // that does not touch the list; an index the user picks is stored.
    void storedAdjustmentIndexKept_data()
    {
        QTest::addColumn<QString>("indice");
        QTest::addColumn<int>("elegido"); // -1: the list left alone
        QTest::addColumn<QString>("guardado");
        QTest::newRow("zero") << "0" << -1 << "0";
        QTest::newRow("out of range") << "7" << -1 << "7";
        QTest::newRow("null") << "NULL" << -1 << "<null>";
        QTest::newRow("picked") << "7" << 2 << "3";
    }
    void storedAdjustmentIndexKept()
    {
        QFETCH(QString, indice);
        QFETCH(int, elegido);
        QFETCH(QString, guardado);
        EmpresaGrupos g(
            {"UPDATE PLANOR SET AJUSTE = 1, INDICE = " + indice + " WHERE CODIGO = '11010101'"});
        EmpresaDemo &e = g.empresa;
        FrmPLANOR &w = e.abre();
        ventana::escribeCodigo(w, "11010101");
        QVERIFY(w.CHKAjustable->isChecked());
        QCOMPARE(w.CmbIndices->currentIndex(), -1);
        if (elegido >= 0)
            eligeConFlechas(w.CmbIndices, elegido);
        escribeEnCaja(w, 0, "Caja con ajuste");
        QTest::keyClick(conFoco(w), Qt::Key_F2);
        QVERIFY(!w.lHayError());
        QVERIFY(e.dialogos.allUsed());
        QCOMPARE(g.filas("SELECT DESCRIPCION, AJUSTE, INDICE FROM PLANOR WHERE CODIGO = "
                         "'11010101'"),
                 QStringList{"Caja con ajuste|true|" + guardado});
    }

    // Custom fields whose names hold accents or blanks are saved like the others, in the
    // company and in every copy.
    void customFieldsWithAccentsAndBlanksSaved()
    {
        QStringList columnas{"ALTER TABLE PLANOR ADD [P_Año] varchar(10) NULL",
                             "ALTER TABLE PLANOR ADD [P_Nota Interna] varchar(20) NULL"};
        EmpresaGrupos g(columnas);
        for (const QString &b : EmpresaGrupos::kDestinos)
            for (const QString &c : columnas)
                g.ejecuta(c, b);
        EmpresaDemo &e = g.empresa;
        FrmPLANOR &w = e.abre();
        ventana::escribeCodigo(w, "11010101");
        QTableWidget *grilla = w.MSFlexGrid1;
        w.SSTab1->setCurrentIndex(1);
        QTest::qWait(1);
        const auto escribe = [&](const QString &campo, const QString &texto) {
            for (int r = 0; r < grilla->rowCount(); ++r) {
                if (grilla->item(r, 0)->text() != campo)
                    continue;
                grilla->setFocus();
                grilla->setCurrentCell(r, 1);
                QTest::keyClicks(grilla, texto.left(1));
                QTest::keyClicks(w.TxtEdit, texto.mid(1));
                QTest::keyClick(w.TxtEdit, Qt::Key_Return);
                return;
            }
            QFAIL(qPrintable("no row " + campo));
        };
        escribe("P_Año", "2024");
        escribe("P_Nota Interna", "Revisar");
        QTest::keyClick(grilla, Qt::Key_F2);
        QVERIFY(!w.lHayError());
        QVERIFY(e.dialogos.allUsed());
        const QString sql = "SELECT [P_Año], [P_Nota Interna] FROM PLANOR WHERE CODIGO = "
                            "'11010101'";
        QCOMPARE(g.filas(sql), QStringList{"2024|Revisar"});
        for (const QString &b : EmpresaGrupos::kDestinos)
            QCOMPARE(g.filas(sql, b), QStringList{"2024|Revisar"});
        // Loaded again, the grid shows them.
        ventana::escribeCodigo(w, "11010101");
        QStringList vistos;
        for (int r = 0; r < grilla->rowCount(); ++r)
            vistos << grilla->item(r, 0)->text() + "=" + grilla->item(r, 1)->text();
        QVERIFY(vistos.contains("P_Año=2024") && vistos.contains("P_Nota Interna=Revisar"));
    }

    // Two windows edit the same account: the later save finds the row changed since it was
    // loaded, tells the user and shows the row as it is now, instead of writing over it;
    // saved again it goes through. A row deleted meanwhile by another workstation is told
    // too, and a change to a column the save does not write stops nothing.
    void concurrentEditIsNotLost()
    {
        EmpresaGrupos g({"INSERT INTO PLANOR (CODIGO,DESCRIPCION,TITULO,DADA_DE_BAJA) VALUES "
                         "('11010176','Ajena',0,0)"});
        EmpresaDemo &e = g.empresa;
        FrmPLANOR &a = e.abre();
        const auto activa = [](FrmPLANOR &w) {
            w.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&w));
        };
        const auto descripcion = [&](const QString &base = "DEMO") {
            return g.valor("SELECT DESCRIPCION FROM PLANOR WHERE CODIGO = '11010101'", base)
                .toString();
        };
        ventana::escribeCodigo(a, "11010101");
        escribeEnCaja(a, 0, "Desde A");

        std::unique_ptr<FrmPLANOR> b(new FrmPLANOR);
        b->Form_Load();
        b->show();
        activa(*b);
        ventana::escribeCodigo(*b, "11010101");
        escribeEnCaja(*b, 0, "Desde B");
        QTest::keyClick(conFoco(*b), Qt::Key_F2);
        QVERIFY(!b->lHayError());
        QCOMPARE(descripcion(), QString("Desde B"));

        activa(a);
        e.dialogos.expectMsgBox("La cuenta 11010101 fue modificada por otro usuario", vbOK);
        QTest::keyClick(a.txt(0), Qt::Key_F2);
        QVERIFY(e.dialogos.allUsed());
        QCOMPARE(e.dialogos.last().title, QString("Atención"));
        QVERIFY(a.lHayError());
        QVERIFY(a.lModifica());
        QCOMPARE(descripcion(), QString("Desde B"));
        QCOMPARE(a.txt(0)->text(), QString("Desde B"));
        QCOMPARE(g.valor("SELECT COUNT(*) FROM V_MV_CPTEACCIONES WHERE SYSTEMUSER LIKE "
                         "'11010101 %'")
                     .toInt(),
                 1);
        // Seen and saved again, it is written, and so are the copies.
        escribeEnCaja(a, 0, "Desde A");
        QTest::keyClick(a.txt(0), Qt::Key_F2);
        QVERIFY(!a.lHayError());
        for (const QString &base : QStringList{"DEMO"} + EmpresaGrupos::kDestinos)
            QCOMPARE(descripcion(base), QString("Desde A"));

        // A typed change saved after another workstation ran `sql`: refused with `box`.
        const auto refusedAfter = [&](const QString &codigo, const QString &texto,
                                      const QString &sql, const QString &box) {
            ventana::escribeCodigo(a, codigo);
            escribeEnCaja(a, 0, texto);
            g.ejecuta(sql);
            e.dialogos.expectMsgBox(box, vbOK);
            QTest::keyClick(a.txt(0), Qt::Key_F2);
            QVERIFY(e.dialogos.allUsed());
        };

        // Another workstation's change between the load and F2: refused, the row shown as
        // it is now, nothing of the save written (no audit row), and the error row tells why.
        refusedAfter("11010101", "Pisada",
                     "UPDATE PLANOR SET DESCRIPCION = 'Desde C' WHERE CODIGO = '11010101'",
                     "La cuenta 11010101 fue modificada por otro usuario");
        QVERIFY(a.lHayError());
        QCOMPARE(a.txt(0)->text(), QString("Desde C"));
        for (const QString &base : QStringList{"DEMO"} + EmpresaGrupos::kDestinos)
            QCOMPARE(descripcion(base), QString(base == "DEMO" ? "Desde C" : "Desde A"));
        QCOMPARE(g.valor("SELECT COUNT(*) FROM V_MV_CPTEACCIONES WHERE SYSTEMUSER LIKE "
                         "'11010101 %'")
                     .toInt(),
                 2);
        const QStringList errores = g.filas("SELECT Error, Descripcion FROM AUX_ERR ORDER BY ID");
        QVERIFY(!errores.isEmpty());
        QVERIFY2(errores.last().startsWith(QString::number(startup::kFilaCambiada) + "|"
                                           + QString::number(startup::kFilaCambiada)
                                           + " : La fila fue modificada"),
                 qPrintable(errores.last()));
        escribeEnCaja(a, 0, "Desde A");
        QTest::keyClick(a.txt(0), Qt::Key_F2);
        QVERIFY(!a.lHayError());

        // A column the save does not write, changed elsewhere, stops nothing.
        ventana::escribeCodigo(a, "11010101");
        escribeEnCaja(a, 0, "Otra vez A");
        g.ejecuta("UPDATE PLANOR SET Manual = 'Debe: caja' WHERE CODIGO = '11010101'");
        QTest::keyClick(a.txt(0), Qt::Key_F2);
        QVERIFY(!a.lHayError());
        QCOMPARE(g.filas("SELECT DESCRIPCION, Manual FROM PLANOR WHERE CODIGO = '11010101'"),
                 QStringList{"Otra vez A|Debe: caja"});

        // Deleted by another workstation while loaded here.
        refusedAfter("11010176", "Propia", "DELETE FROM PLANOR WHERE CODIGO = '11010176'",
                     "La cuenta 11010176 fue eliminada por otro usuario");
        QVERIFY(a.lHayError() && a.lNuevo());
        QCOMPARE(g.valor("SELECT COUNT(*) FROM PLANOR WHERE CODIGO = '11010176'").toInt(), 0);
        QTest::keyClick(a.txt(0), Qt::Key_F2);
        QVERIFY(!a.lHayError());
        QCOMPARE(g.valor("SELECT DESCRIPCION FROM PLANOR WHERE CODIGO = '11010176'").toString(),
                 QString("Propia"));
        b->hide();
    }

    // Another workstation changes only the case of the name, or adds a trailing blank: a
    // change all the same, which a save of the row as loaded before must not write over.
    void changeOfCaseOrBlanksElsewhereIsNotOverwritten()
    {
        EmpresaGrupos g({"UPDATE PLANOR SET DESCRIPCION = 'Kill 8' WHERE CODIGO = '11010101'"});
        EmpresaDemo &e = g.empresa;
        FrmPLANOR &a = e.abre();
        for (const QString &otra : {QString("KILL 8"), QString("Kill 8 ")}) {
            g.ejecuta("UPDATE PLANOR SET DESCRIPCION = 'Kill 8' WHERE CODIGO = '11010101'");
            ventana::escribeCodigo(a, "11010101");
            escribeEnCaja(a, 0, "Desde A");
            g.ejecuta("UPDATE PLANOR SET DESCRIPCION = '" + otra + "' WHERE CODIGO = '11010101'");
            e.dialogos.expectMsgBox("La cuenta 11010101 fue modificada por otro usuario", vbOK);
            QTest::keyClick(a.txt(0), Qt::Key_F2);
            QVERIFY(e.dialogos.allUsed());
            QVERIFY(a.lHayError());
            QCOMPARE(a.txt(0)->text(), otra);
            QCOMPARE(
                g.valor("SELECT DESCRIPCION FROM PLANOR WHERE CODIGO = '11010101'").toString(),
                otra);
            e.dialogos.expectMsgBox("abandonar la carga", vbYes);
            clickEnBarra(a, "CANCELAR");
            QVERIFY(e.dialogos.allUsed());
        }
    }

    // Two workstations type the same free code: the one that saves second finds the account
    // the other gave meanwhile, is refused and shown that account, and writes nothing over
    // it (no row, no audit row, no copy); saved again from what it now shows, it goes
    // through as a change.
    void newCodeGivenElsewhereFirstIsNotOverwritten()
    {
        EmpresaGrupos g;
        EmpresaDemo &e = g.empresa;
        FrmPLANOR &a = e.abre();
        const auto activa = [](FrmPLANOR &w) {
            w.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&w));
        };
        const QString fila = "SELECT DESCRIPCION, CodigoOpcional FROM PLANOR WHERE CODIGO = "
                             "'11010195'";
        ventana::escribeCodigo(a, "11010195");
        QVERIFY(a.lNuevo());
        escribeEnCaja(a, 0, "Desde A");

        std::unique_ptr<FrmPLANOR> b(new FrmPLANOR);
        b->Form_Load();
        b->show();
        activa(*b);
        ventana::escribeCodigo(*b, "11010195");
        QVERIFY(b->lNuevo());
        escribeEnCaja(*b, 0, "De la otra");
        escribeEnCaja(*b, 2, "DLO");
        QTest::keyClick(conFoco(*b), Qt::Key_F2);
        QVERIFY(!b->lHayError());
        QCOMPARE(g.filas(fila), QStringList{"De la otra|DLO"});

        activa(a);
        e.dialogos.expectMsgBox("La cuenta 11010195 fue dada de alta por otro usuario", vbOK);
        QTest::keyClick(a.txt(0), Qt::Key_F2);
        muestraLaDeOtra(a, e.dialogos);
        for (const QString &base : QStringList{"DEMO"} + EmpresaGrupos::kDestinos)
            QCOMPARE(g.filas(fila, base), QStringList{"De la otra|DLO"});
        QCOMPARE(g.filas("SELECT Tipo_accion FROM V_MV_CPTEACCIONES WHERE SYSTEMUSER LIKE "
                         "'11010195 %'"),
                 QStringList{"A"});

        escribeEnCaja(a, 0, "Desde A");
        QTest::keyClick(a.txt(0), Qt::Key_F2);
        QVERIFY(!a.lHayError());
        QVERIFY(e.dialogos.allUsed());
        for (const QString &base : QStringList{"DEMO"} + EmpresaGrupos::kDestinos)
            QCOMPARE(g.filas(fila, base), QStringList{"Desde A|DLO"});
        b->hide();
    }

    // The same new code saved on another workstation in the same instant, after this
    // panel's code check and before its insert: the insert meets the other's row, the save
    // is told as the check tells it and loads that row; nothing of the refused save is
    // written or repeated anywhere.
    void newCodeGivenElsewhereInTheSameInstant()
    {
        EmpresaGrupos g;
        EmpresaDemo &e = g.empresa;
        FrmPLANOR &a = e.abre();
        const QString fila = "SELECT DESCRIPCION, CodigoOpcional FROM PLANOR WHERE CODIGO = "
                             "'11010195'";
        ventana::escribeCodigo(a, "11010195");
        QVERIFY(a.lNuevo());
        escribeEnCaja(a, 0, "Desde A");
        bool otraGrabo = false;
        accounts::setBeforeSaveBatchHook([&] {
            if (std::exchange(otraGrabo, true))
                return;
            g.ejecuta("INSERT INTO PLANOR (CODIGO,DESCRIPCION,CodigoOpcional,TITULO,"
                      "DADA_DE_BAJA,BLOQUEO) VALUES ('11010195','De la otra','DLO',0,0,0)");
        });
        const auto sinGancho = qScopeGuard([] { accounts::setBeforeSaveBatchHook({}); });
        e.dialogos.expectMsgBox("La cuenta 11010195 fue dada de alta por otro usuario mientras "
                                "la cargaba y no se grabó.\r\nSe muestran sus datos actuales",
                                vbOK);
        QTest::keyClick(a.txt(0), Qt::Key_F2);
        QVERIFY(otraGrabo);
        muestraLaDeOtra(a, e.dialogos);
        QCOMPARE(g.filas(fila), QStringList{"De la otra|DLO"});
        for (const QString &base : EmpresaGrupos::kDestinos)
            QCOMPARE(g.filas(fila, base), QStringList());
        QCOMPARE(g.filas("SELECT Tipo_accion FROM V_MV_CPTEACCIONES WHERE SYSTEMUSER LIKE "
                         "'11010195 %'"),
                 QStringList());
        QCOMPARE(g.filas("SELECT CUENTA FROM PLANOR_USUARIOS WHERE CUENTA = '11010195'"),
                 QStringList());
    }

    // A deleted account takes its cost-centre split with it, general and per unit, in the
    // company and in every copy: an account given the same code later starts with none.
    void deletedAccountTakesItsCostCentreSplit()
    {
        EmpresaGrupos g;
        EmpresaDemo &e = g.empresa;
        const QStringList bases = QStringList{"DEMO"} + EmpresaGrupos::kDestinos;
        // The points of sale take the account, the group its split as well.
        const QStringList conDivision{"DEMO", "DEMO_GRUPO"};
        for (const QString &b : bases)
            g.ejecuta("INSERT INTO PLANOR (CODIGO,DESCRIPCION,TITULO,DADA_DE_BAJA) VALUES "
                      "('11010196','Con division',0,0)",
                      b);
        for (const QString &b : conDivision) {
            g.ejecuta("INSERT INTO PLANORCCOSTO (CODIGO,CCOSTO,PORCENTAJE) VALUES "
                      "('11010196','   1',60)",
                      b);
            g.ejecuta("INSERT INTO PLANORCCOSTO (CODIGO,CCOSTO,PORCENTAJE) VALUES "
                      "('11010196','   2',40)",
                      b);
            g.ejecuta("INSERT INTO PLANORCCOSTO_UNEG (CODIGO,UNEGOCIO,CCOSTO,PORCENTAJE) VALUES "
                      "('11010196','   1','   1',100)",
                      b);
            // Another account's split stays.
            g.ejecuta("INSERT INTO PLANORCCOSTO_UNEG (CODIGO,UNEGOCIO,CCOSTO,PORCENTAJE) VALUES "
                      "('11010101','   1','   1',100)",
                      b);
        }
        const auto filas = [&](const QString &tabla, const QString &codigo, const QString &b) {
            return g.valor("SELECT COUNT(*) FROM " + tabla + " WHERE CODIGO = '" + codigo + "'", b)
                .toInt();
        };
        FrmPLANOR &w = e.abre();
        ventana::escribeCodigo(w, "11010196");
        QVERIFY(w.lModifica());
        e.dialogos.expectMsgBox("Confirma la baja de esta cuenta? 11010196", vbYes);
        QTest::keyClick(conFoco(w), Qt::Key_F10);
        QVERIFY(e.dialogos.allUsed());
        QVERIFY(!w.lHayError());
        for (const QString &b : bases)
            QCOMPARE(filas("PLANOR", "11010196", b), 0);
        for (const QString &b : conDivision) {
            QCOMPARE(filas("PLANORCCOSTO", "11010196", b), 0);
            QCOMPARE(filas("PLANORCCOSTO_UNEG", "11010196", b), 0);
            QCOMPARE(filas("PLANORCCOSTO_UNEG", "11010101", b), 1);
        }
        QCOMPARE(g.valor("SELECT COUNT(*) FROM AUX_REPLICA_PENDIENTE").toInt(), 0);
    }

    // A payment code the list does not know shows "Ninguno" and is kept by a save of the
    // account's other values, here and in the copies; chosen from the list, it is replaced.
    void unknownPaymentCodeKeptBySave()
    {
        EmpresaGrupos g({"INSERT INTO PLANOR (CODIGO,DESCRIPCION,TITULO,MedioDePago,"
                         "DADA_DE_BAJA) VALUES ('11010196','Medio raro',0,'ZZ',0)"});
        EmpresaDemo &e = g.empresa;
        FrmPLANOR &w = e.abre();
        const QString fila = "SELECT DESCRIPCION, MedioDePago FROM PLANOR WHERE CODIGO = "
                             "'11010196'";
        ventana::escribeCodigo(w, "11010196");
        QCOMPARE(w.CmbMP->currentText(), QString("Ninguno"));
        QVERIFY(!w.CmbMoneda->isVisible());
        escribeEnCaja(w, 0, "Otro nombre");
        QTest::keyClick(conFoco(w), Qt::Key_F2);
        QVERIFY(!w.lHayError());
        QVERIFY(e.dialogos.allUsed());
        QCOMPARE(g.filas(fila), QStringList{"Otro nombre|ZZ"});
        QCOMPARE(g.filas(fila, "DEMO_GRUPO"), QStringList{"Otro nombre|ZZ"});

        ventana::escribeCodigo(w, "11010196");
        w.CmbMP->setFocus();
        QTest::keyClick(w.CmbMP, Qt::Key_Down);
        QCOMPARE(w.CmbMP->currentText(), QString("Efectivo"));
        QTest::keyClick(conFoco(w), Qt::Key_F2);
        QVERIFY(!w.lHayError());
        QCOMPARE(g.filas(fila), QStringList{"Otro nombre|EF"});
    }

    // A row holding values of every kind, loaded and saved with nobody else about, is
    // found as it was loaded: no false alarm of a change by someone else.
    void unchangedRowOfEveryKindIsFoundAsLoaded()
    {
        EmpresaGrupos g(
            {"ALTER TABLE PLANOR ADD P_Fecha datetime NULL",
             "ALTER TABLE PLANOR ADD P_Importe money NULL",
             "ALTER TABLE PLANOR ADD P_Factor float NULL",
             "ALTER TABLE PLANOR ADD P_Texto text NULL",
             "UPDATE PLANOR SET DESCRIPCION = 'O''Brien  ', P_Fecha = "
             "'2024-03-05T10:20:30.123', P_Importe = 1234.5678, P_Factor = "
             "0.1E0 + 0.2E0, P_Texto = 'largo', P_CodigoAFIP = ' 7 ', Moneda = '   2', "
             "MedioDePago = 'EF', CuentaPrincipal = NULL WHERE CODIGO = '11010101'",
             "UPDATE PLANOR SET P_Fecha = '2024-03-05T00:00:00' WHERE CODIGO = "
             "'11010102'"});
        EmpresaDemo &e = g.empresa;
        FrmPLANOR &w = e.abre();
        for (const char *codigo : {"11010101", "11010102"}) {
            ventana::escribeCodigo(w, codigo);
            QVERIFY(w.lModifica());
            escribeEnCaja(w, 0, "Guardada");
            QTest::keyClick(conFoco(w), Qt::Key_F2);
            QVERIFY2(!w.lHayError(), codigo);
            QVERIFY(e.dialogos.allUsed());
            QCOMPARE(
                g.valor(QString("SELECT DESCRIPCION FROM PLANOR WHERE CODIGO = '%1'").arg(codigo))
                    .toString(),
                QString("Guardada"));
        }
        // The values the grid showed went back as they were.
        QCOMPARE(g.filas("SELECT P_Fecha, P_Importe, P_Factor, P_Texto, Moneda FROM PLANOR "
                         "WHERE CODIGO = '11010101'"),
                 QStringList{"2024-03-05T10:20:30.123|1234.5678|0.30000000000000004|largo|2"});
    }

    // What the user types is stored as typed: a name, an optional code or a custom value
    // reading "Null" is that text, here and in every copy.
    void textsReadingNullAreKept()
    {
        EmpresaGrupos g;
        EmpresaDemo &e = g.empresa;
        FrmPLANOR &w = e.abre();
        grabaNueva(w, "11010175", "Null", [&] { escribeEnCaja(w, 2, "null"); });
        QVERIFY(!w.lHayError());
        ventana::escribeCodigo(w, "11010175");
        QTableWidget *grilla = w.MSFlexGrid1;
        for (int r = 0; r < grilla->rowCount(); ++r)
            if (grilla->item(r, 0)->text() == "P_Observaciones")
                grilla->item(r, 1)->setText("NULL");
        QTest::keyClick(conFoco(w), Qt::Key_F2);
        QVERIFY(!w.lHayError());
        QVERIFY(e.dialogos.allUsed());
        const QString sql = "SELECT DESCRIPCION, CODIGOOPCIONAL, P_Observaciones FROM PLANOR "
                            "WHERE CODIGO = '11010175'";
        for (const QString &b : QStringList{"DEMO"} + EmpresaGrupos::kDestinos)
            QCOMPARE(g.filas(sql, b), QStringList{"Null|null|NULL"});
    }

    // The access rows of a new account: from its prefixes, every group for a first-level
    // code without any, none for a deeper code without any.
    void accessRowsOfANewAccount()
    {
        EmpresaGrupos g(
            {"DELETE FROM PLANOR_USUARIOS WHERE CUENTA = '5'",
             "INSERT INTO TA_USUARIOS (NOMBRE,GRUPO,Administrador) VALUES ('X','',0)"});
        EmpresaDemo &e = g.empresa;
        FrmPLANOR &w = e.abre();
        const auto grupos = [&](const QString &c) {
            QStringList out;
            auto cn = e.db.open("DEMO");
            for (ado::Recordset rs = cn->Execute("SELECT GRUPOUSER FROM PLANOR_USUARIOS WHERE "
                                                 "CUENTA = "
                                                 + q(c) + " ORDER BY GRUPOUSER");
                 !rs.EOF_(); rs.MoveNext())
                out << rs.Fields(0).Value().toString();
            return out.join(',');
        };
        grabaNueva(w, "7", "Cuentas de orden", [&] { clickEnCaja(w.OptTipoCuenta[1]); });
        QVERIFY(!w.lHayError());
        QCOMPARE(grupos("7"), QString("ADMINISTRACION,CONTABLE,TESORERIA,VENTAS"));
        QCOMPARE(grupos(""), QString());
        grabaNueva(w, "59", "Sin grupos", [&] { clickEnCaja(w.OptTipoCuenta[1]); });
        QVERIFY(!w.lHayError());
        QCOMPARE(grupos("59"), QString());
        grabaNueva(w, "79", "Bajo el siete", [&] { clickEnCaja(w.OptTipoCuenta[1]); });
        QCOMPARE(grupos("79"), QString("ADMINISTRACION,CONTABLE,TESORERIA,VENTAS"));
    }

    // What the code box shows after a save, by the saved code's level.
    void codeBoxPrefixAfterSave_data()
    {
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("prefijo");
        QTest::newRow("subcuenta") << "11010101001"
                                   << "11010101";
        QTest::newRow("cuenta") << "11010101"
                                << "110101";
        QTest::newRow("subrubro") << "110101"
                                  << "1101";
        QTest::newRow("rubro") << "1101"
                               << "11";
        QTest::newRow("subcapitulo") << "11"
                                     << "";
        QTest::newRow("capitulo") << "1"
                                  << "";
    }
    void codeBoxPrefixAfterSave()
    {
        QFETCH(QString, codigo);
        QFETCH(QString, prefijo);
        EmpresaDemo e;
        QCOMPARE(accounts::ParentPrefixAfterSave(codigo), prefijo);
    }

    // With the additional data in use, an account of a view type offers its window.
    void additionalDataOfferedAfterSave()
    {
        EmpresaGrupos g;
        EmpresaDemo &e = g.empresa;
        VentanasGrabadas ventanas;
        FrmPLANOR &w = e.abre();
        e.dialogos.expectMsgBox("¿Desea Actualizar los datos adicionales?", vbYes);
        grabaNueva(w, "11030101950", "Cliente nuevo");
        QVERIFY(e.dialogos.allUsed());
        QCOMPARE(e.dialogos.last().title, QString("Atención!"));
        QCOMPARE(ventanas.abiertas, QStringList{"ADIC 11030101950"});
        QCOMPARE(startup::gCuentaActual, QString("11030101950"));
        e.dialogos.expectMsgBox("¿Desea Actualizar los datos adicionales?", vbNo);
        grabaNueva(w, "11030101951", "Otro cliente");
        QVERIFY(startup::gCuentaActual.isEmpty());
        // No view type, no question.
        grabaNueva(w, "11010196", "Sin vista");
        QVERIFY(e.dialogos.allUsed());
        QVERIFY(startup::gCuentaActual.isEmpty());
        QCOMPARE(ventanas.abiertas.size(), 1);
    }

    // What a deletion refuses, and a deletion whose transaction fails.
    void deleteRefusalsAndFailure()
    {
        EmpresaGrupos g({"INSERT INTO PLANOR (CODIGO,DESCRIPCION,TITULO,DADA_DE_BAJA) VALUES "
                         "('11010198','Para borrar',0,0)",
                         "INSERT INTO [MA_CASH-DETALLE] (CODIGO_CASH,CUENTA) VALUES "
                         "('C1','11010198')"});
        EmpresaDemo &e = g.empresa;
        FrmPLANOR &w = e.abre();
        const int auditoria0 = g.valor("SELECT COUNT(*) FROM V_MV_CPTEACCIONES").toInt();
        // Deeper accounts: refused before any question.
        ventana::escribeCodigo(w, "110101");
        e.dialogos.expectMsgBox("No se puede eliminar esta cuenta porque posee un nivel "
                                "inferior",
                                vbOK);
        QTest::keyClick(conFoco(w), Qt::Key_F10);
        QVERIFY(e.dialogos.allUsed());
        QCOMPARE(g.valor("SELECT COUNT(*) FROM PLANOR WHERE CODIGO = '110101'").toInt(), 1);
        // Journal lines: refused, the user told why.
        e.dialogos.expectMsgBox("abandonar la carga", vbYes);
        clickEnBarra(w, "CANCELAR");
        ventana::escribeCodigo(w, "11050101");
        e.dialogos.expectMsgBox("tiene movimientos registrados", vbOK);
        QTest::keyClick(conFoco(w), Qt::Key_F10);
        QVERIFY(e.dialogos.allUsed());
        QCOMPARE(g.valor("SELECT COUNT(*) FROM PLANOR WHERE CODIGO = '11050101'").toInt(), 1);
        // No to the confirmation, then No to the cash-flow question.
        e.dialogos.expectMsgBox("abandonar la carga", vbYes);
        clickEnBarra(w, "CANCELAR");
        ventana::escribeCodigo(w, "11010198");
        e.dialogos.expectMsgBox("Confirma la baja", vbNo);
        QTest::keyClick(conFoco(w), Qt::Key_F10);
        e.dialogos.expectMsgBox("Confirma la baja", vbYes);
        e.dialogos.expectMsgBox("asociada a un Cash-Flow", vbNo);
        QTest::keyClick(conFoco(w), Qt::Key_F10);
        QVERIFY(e.dialogos.allUsed());
        QCOMPARE(g.valor("SELECT COUNT(*) FROM PLANOR WHERE CODIGO = '11010198'").toInt(), 1);
        QCOMPARE(
            g.valor("SELECT COUNT(*) FROM [MA_CASH-DETALLE] WHERE CUENTA = '11010198'").toInt(),
            1);
        // A table that refuses the deletion: the cash-flow rows stay, no audit row.
        g.ejecutaSqlite("CREATE TRIGGER rechaza BEFORE DELETE ON PLANORADIC BEGIN "
                        "SELECT RAISE(ABORT, 'rechazado'); END");
        g.ejecuta("INSERT INTO PLANORADIC (CODIGO) VALUES ('11010198')");
        e.dialogos.expectMsgBox("Confirma la baja", vbYes);
        e.dialogos.expectMsgBox("asociada a un Cash-Flow", vbYes);
        e.dialogos.expectMsgBox("rechazado", vbOK);
        QTest::keyClick(conFoco(w), Qt::Key_F10);
        QVERIFY(e.dialogos.allUsed());
        QCOMPARE(g.valor("SELECT COUNT(*) FROM PLANOR WHERE CODIGO = '11010198'").toInt(), 1);
        QCOMPARE(
            g.valor("SELECT COUNT(*) FROM [MA_CASH-DETALLE] WHERE CUENTA = '11010198'").toInt(),
            1);
        QCOMPARE(g.valor("SELECT COUNT(*) FROM V_MV_CPTEACCIONES").toInt(), auditoria0);
        QCOMPARE(w.txt(0)->text(), QString("Para borrar"));
    }

    // Every command word and tool-bar button of the window.
    void commandWordsAndToolBarButtons()
    {
        EmpresaGrupos g;
        EmpresaDemo &e = g.empresa;
        VentanasGrabadas ventanas;
        FrmPLANOR &w = e.abre();
        // PLANILLA: hidden, so F6 does nothing; the word shows the active accounts.
        QTest::keyClick(conFoco(w), Qt::Key_F6);
        QVERIFY(!suite::exportadorPlanilla().UltimaVentana());
        QString palabra = "planilla";
        w.UtilVex1_Click(palabra);
        suite::VentanaPlanilla *hoja = suite::exportadorPlanilla().UltimaVentana();
        QVERIFY(hoja);
        QCOMPARE(hoja->windowTitle().contains("Plan General de Cuentas"), true);
        QCOMPARE(qlonglong(hoja->datos().filas.size()),
                 e.valor("SELECT COUNT(*) FROM PLANOR WHERE DADA_DE_BAJA = 0").toLongLong());
        QCOMPARE(hoja->datos().encabezados.first(), QString("CODIGO"));
        delete hoja;
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // REPORTE without the report viewer in the program folder.
        e.dialogos.expectMsgBox("Error de integridad en los Archivos del sistema (KX000R)", vbOK);
        QTest::keyClick(conFoco(w), Qt::Key_F4);
        QVERIFY(e.dialogos.allUsed());
        // A word of no command does nothing.
        palabra = "Imprimir";
        w.UtilVex1_Click(palabra);
        // Button 2 on a new account not saved yet; button 4 opens the cost centres all the same.
        clickEnBarra(w, "NUEVO");
        ventana::escribeCodigo(w, "11010197");
        QTest::keyClicks(w.txt(0), "Sin grabar");
        e.dialogos.expectMsgBox("Para asignar datos adicionales a esta cuenta debe primero "
                                "grabarla",
                                vbOK);
        clickBoton(w, 2);
        QVERIFY(e.dialogos.allUsed());
        clickBoton(w, 4);
        // CONSULTAR on a box without a look-up table only hides the lists.
        w.txt(2)->setFocus();
        QTest::keyClick(w.txt(2), Qt::Key_F5);
        e.dialogos.expectMsgBox("abandonar la carga", vbNo);
        clickEnBarra(w, "CANCELAR");
        QVERIFY(w.lEnCarga());
        e.dialogos.expectMsgBox("abandonar la carga", vbYes);
        QTest::keyClick(conFoco(w), Qt::Key_Escape);
        QVERIFY(!w.lEnCarga() && !w.lNuevo());
        // An existing account: its additional data, the manual, the tree window.
        ventana::escribeCodigo(w, "11010101");
        clickBoton(w, 2);
        clickBoton(w, 3);
        clickBoton(w, 5);
        QCOMPARE(ventanas.abiertas,
                 (QStringList{"CCOSTO 11010197 0", "ADIC 11010101", "MANUAL 11010101", "ARBOL"}));
        // The hidden cash-flow button, were it shown.
        e.dialogos.expectMsgBox("¿Desea actualizar la estructura de Cash-Flow?", vbYes);
        w.Tbar_ButtonClick(w.Boton[7]);
        QCOMPARE(ventanas.abiertas.last(), QString("CASH 11010101"));
        startup::gCuentaActual = "99999999";
        e.dialogos.expectMsgBox("La cuenta 99999999 no existe en el Plan General de Cuentas",
                                vbOK);
        w.Tbar_ButtonClick(w.Boton[7]);
        QVERIFY(startup::gCuentaActual.isEmpty());
        QVERIFY(e.dialogos.allUsed());
    }
};

PLANOR_TEST_CLASS(TstGrabar)
#include "tst_grabar.moc"
