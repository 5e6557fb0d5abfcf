// The additional-data window driven as a user meets it: accounts typed into the window
// started alone, the view of each range, a row with custom fields saved, changed and deleted
// and checked in the company, its points of sale and its group, a save that fails, the
// window opened for the main window's account, and the closing that ends the program.

#include "EmpresaAdicional.h"
#include "VentanaPrincipal.h"
#include "../accounts/VentanaUtil.h"
#include "../query/Navegacion.h"
#include "TestRegistry.h"

#include "account_detail/DatosAdicionales.h"
#include "account_detail/frmPLANORADIC.h"
#include "commandbar/UtilVex.h"
#include "lookup/BusquedaCodigo.h"
#include "query/Lib_FrmCons3.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Runtime.h"
#include "shell/Mod_Planor.h"
#include "startup/VentanasDetalle.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QMouseEvent>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QPushButton>
#include <QTest>
#include <QUuid>
#include <QToolBar>
#include <QWindow>

using account_detail::frmPLANORADIC;

namespace {

// A comparison inside a loop over the databases, naming the database that differs.
#define QCOMPARE_WITH_BASE(actual, expected)                                                      \
    do {                                                                                          \
        const auto a_ = (actual);                                                                 \
        const auto e_ = (expected);                                                               \
        QVERIFY2(a_ == e_, qPrintable(base + QStringLiteral(": ") + QVariant(a_).toString()));    \
    } while (false)

const char *const kAvisoRango =
    "La cuenta Ingresada no pertenece a ningún rango de datos adicionales!!!";

QLineEdit *caja(frmPLANORADIC &w, const char *campo)
{
    return w.txt(w.IndiceDe(QLatin1String(campo)));
}

// The custom-field grid as "name=value" pairs.
QStringList grilla(frmPLANORADIC &w)
{
    QStringList out;
    for (int f = 0; f < w.MSFlexGrid1->rowCount(); ++f)
        out << w.MSFlexGrid1->item(f, 0)->text() + u'=' + w.MSFlexGrid1->item(f, 1)->text();
    return out;
}

// Selects a grid row and types a value into its cell, ending with Enter.
void escribeCelda(frmPLANORADIC &w, int fila, const QString &texto)
{
    w.SSTab1->setCurrentIndex(2);
    w.MSFlexGrid1->setFocus();
    w.MSFlexGrid1->setCurrentCell(fila, 1);
    QTest::keyClicks(w.MSFlexGrid1, texto.left(1));
    QTest::keyClicks(w.TxtEdit, texto.mid(1));
    QTest::keyClick(w.TxtEdit, Qt::Key_Return);
}

// Runs SQLite's own text on the company's file, past the engine's translation (a trigger
// that makes a table refuse a row).
void ejecutaSqlite(EmpresaAdicional &e, const QString &sql)
{
    const QString nombre = QUuid::createUuid().toString();
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nombre);
        d.setDatabaseName(e.db.folder() + QStringLiteral("DEMO.sqlite"));
        QVERIFY2(d.open(), qPrintable(d.lastError().text()));
        QSqlQuery q(d);
        QVERIFY2(q.exec(sql), qPrintable(q.lastError().text()));
    }
    QSqlDatabase::removeDatabase(nombre);
}

// Keys as the keyboard hands them: to the active window, whichever it is. With no window
// active they reach nothing.
void tecleaEnVentanaActiva(std::initializer_list<Qt::Key> teclas)
{
    for (Qt::Key k : teclas) {
        QWindow *activa = QGuiApplication::focusWindow();
        QVERIFY2(activa, "no window takes the keys");
        QTest::keyClick(activa, k);
    }
}

void tecleaEnVentanaActiva(const QString &texto)
{
    for (QChar c : texto) {
        QWindow *activa = QGuiApplication::focusWindow();
        QVERIFY2(activa, "no window takes the keys");
        if (c == u'\r')
            QTest::keyClick(activa, Qt::Key_Return);
        else
            QTest::keyClick(activa, c.toLatin1());
    }
}

// The PLANORADIC row of an account in a database, or empty.
QStringList fila(EmpresaAdicional &e, const QString &codigo, const QString &base)
{
    return e.filas(QStringLiteral("SELECT CODIGO, CALLE, PROVINCIA, IDCATEGORIA, "
                                  "IDCOND_Cpra_Vta, LIMITE_CREDITO, P_Rubro, P_PaginaWeb "
                                  "FROM PLANORADIC WHERE CODIGO = '%1'")
                       .arg(codigo),
                   base);
}

// The main window's "Datos Adicionales" for the account typed into its code box.
void datosAdicionales(accounts::FrmPLANOR &w, const QString &codigo)
{
    ventana::escribeCodigo(w, codigo);
    QVERIFY(w.lModifica());
    QTest::mouseClick(w.Tbar->widgetForAction(w.Boton[2]), Qt::LeftButton);
}

} // namespace

class TstFrmPlanorAdic : public QObject {
    Q_OBJECT

private slots:
    // Started alone, each account typed shows the view of its range, or the notice that
    // keeps the data boxes closed.
    void vistaPorRango_data()
    {
        QTest::addColumn<QString>("cuenta");
        QTest::addColumn<QStringList>("datos");
        QTest::addColumn<QString>("aviso");
        // Condition, limit and category shown; the frame of tab 1 enabled.
        QTest::addColumn<QString>("vista");

        const QString rango = QStringLiteral(
            "INSERT INTO TA_RANGOS_DATOS_ADIC (DESCRIPCION, [CUENTA-DESDE], [CUENTA-HASTA], "
            "Vista) VALUES ('%1', '%2', '%3', '%4')");
        QTest::newRow("cliente") << "11030101001" << QStringList() << ""
                                 << "1111";
        QTest::newRow("proveedor") << "21010101001" << QStringList() << ""
                                   << "1001";
        QTest::newRow("no existe")
            << "99999999999" << QStringList() << "La cuenta ingresada no existe!!!"
            << "";
        QTest::newRow("comillas") << "1' OR '1'='1" << QStringList()
                                  << "La cuenta ingresada no existe!!!"
                                  << "";
        QTest::newRow("titulo") << "11030101" << QStringList() << kAvisoRango << "";
        QTest::newRow("sin tipo de vista") << "11010101" << QStringList() << kAvisoRango << "";
        QTest::newRow("sin datos adicionales")
            << "11030101001" << QStringList{EmpresaAdicional::config("USADATOSADIC", "NO")}
            << kAvisoRango << "";
        QTest::newRow("vista sin campos")
            << "41010101001"
            << QStringList{EmpresaAdicional::cuenta("41010101001", "Otro", "OT"),
                           rango.arg("Otros", "41010101001", "41010101999", "VACIA")}
            << ""
            << "1110";
        QTest::newRow("solo categoria, sin importar mayusculas")
            << "41020101001"
            << QStringList{EmpresaAdicional::cuenta("41020101001", "Socio", "SO"),
                           rango.arg("Socios", " 41020101001", "41020101999 ", "socios"),
                           "INSERT INTO TA_VISTAS (NOMBRE, Campo, TipoVista) "
                           "VALUES ('SOCIOS', 'CATEGORÍA', 'SO')"}
            << ""
            << "0011";
        QTest::newRow("fuera de todo rango")
            << "41030101001"
            << QStringList{EmpresaAdicional::cuenta("41030101001", "Suelto", "CL")} << ""
            << "1111";
    }
    void vistaPorRango()
    {
        QFETCH(QString, cuenta);
        QFETCH(QStringList, datos);
        QFETCH(QString, aviso);
        QFETCH(QString, vista);
        EmpresaAdicional e(datos);
        frmPLANORADIC &w = e.abreSola();
        QVERIFY(w.txt(0)->isEnabled() && !w.txt(1)->isEnabled());
        QVERIFY(!w.SSTab1->isTabEnabled(1) && !w.SSTab1->isTabEnabled(2));
        if (!aviso.isEmpty())
            e.dialogos.expectMsgBox(aviso, platform::vbOK);
        adicional::escribe(w.txt(0), cuenta);
        QVERIFY(e.dialogos.allUsed());
        if (!aviso.isEmpty()) {
            QCOMPARE(e.dialogos.last().title, QStringLiteral("Aviso al operador..."));
            QVERIFY(!w.txt(1)->isEnabled() && w.txt(0)->isEnabled());
            QVERIFY(!w.SSTab1->isTabEnabled(1));
            if (cuenta == QLatin1String("99999999999"))
                QCOMPARE(w.LblTitulo->text(), QStringLiteral("..."));
            return;
        }
        QVERIFY(w.txt(1)->isEnabled() && !w.txt(0)->isEnabled());
        QVERIFY(w.SSTab1->isTabEnabled(1) && w.SSTab1->isTabEnabled(2));
        QCOMPARE(startup::gCuentaActual, cuenta);
        const auto si = [](bool b) { return b ? QLatin1Char('1') : QLatin1Char('0'); };
        const QString real = QString() + si(!caja(w, "IDCOND_Cpra_Vta")->isHidden())
            + si(!caja(w, "LIMITE_CREDITO")->isHidden()) + si(!caja(w, "IDCATEGORIA")->isHidden())
            + si(w.FrmMasDatos->isEnabled());
        QCOMPARE(real, vista);
        QCOMPARE(w.Label1[1]->isHidden(), caja(w, "IDCATEGORIA")->isHidden());
        QCOMPARE(w.Label1[3]->isHidden(), caja(w, "LIMITE_CREDITO")->isHidden());
    }

    // An account with a row shows it: boxes, description labels and custom fields.
    void cargaCuentaConFila()
    {
        EmpresaAdicional e;
        frmPLANORADIC &w = e.abreSola();
        adicional::escribe(w.txt(0), QStringLiteral("11030101001"));
        QVERIFY(w.Modificando() && !w.Nuevo());
        QCOMPARE(w.LblTitulo->text(), QStringLiteral("Distribuidora del Sur S.A."));
        QCOMPARE(caja(w, "CALLE")->text(), QStringLiteral("San Martín"));
        QCOMPARE(w.lblDetalle[0]->text(), QStringLiteral("Santa Fe"));
        QCOMPARE(w.lblDetalle[2]->text(), QStringLiteral("CUIT"));
        QCOMPARE(w.lblDetalle[5]->text(), QStringLiteral("Cliente Preferencial"));
        QCOMPARE(w.lblDetalle[8]->text(), QStringLiteral("Ana Morales"));
        QCOMPARE(w.lblDetalle[9]->text(), QStringLiteral("..."));
        QCOMPARE(grilla(w), (QStringList{"P_Rubro=Comercio", "P_PaginaWeb="}));
        QCOMPARE(w.MSFlexGrid1->horizontalHeaderItem(0)->text(), QStringLiteral("Campo"));
        QCOMPARE(w.MSFlexGrid1->horizontalHeaderItem(1)->text(), QStringLiteral("Valor"));

        // Esc with an account loaded clears the window for the next account.
        QTest::keyClick(w.txt(1), Qt::Key_Escape);
        QVERIFY(!w.Modificando() && w.txt(0)->isEnabled() && w.txt(0)->text().isEmpty());
        QCOMPARE(grilla(w), (QStringList{"P_Rubro=", "P_PaginaWeb="}));
        QCOMPARE(w.lblDetalle[0]->text(), QStringLiteral("..."));
    }

    // F3 is NUEVO where the bar offers it: the window started alone, no account in it.
    void f3EsNuevo()
    {
        EmpresaAdicional e;
        frmPLANORADIC &w = e.abreSola();
        QVERIFY(!w.Nuevo());
        w.txt(0)->setFocus();
        QTest::keyClick(w.txt(0), Qt::Key_F3);
        QVERIFY(w.Nuevo() && !w.Modificando() && !w.Borrando());
        QVERIFY(e.dialogos.shown().empty());
    }

    // Started by its word with no window manager to activate it, the window takes the keys
    // as the keyboard hands them to the active window: its account box has the focus, F5
    // there opens the browse, and a value typed over a loaded one is saved as typed.
    void startedByItsWordTakesTheKeyboard()
    {
        EmpresaAdicional e;
        startup::FijaLineaComando(startup::LineaComando() + QStringLiteral(" PLANORADIC"));
        shell::Main();
        frmPLANORADIC &w = frmPLANORADIC::instancia();
        e.ventana = &w;
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(QApplication::focusWidget(), w.txt(0));
        QCOMPARE(w.txt(0)->palette().color(QPalette::Base), platform::kFocusColour);
        navega<query::Lib_FrmCons3>(e.dialogos, "Lib_FrmCons3", [](query::Lib_FrmCons3 &c) {
            const int codigo = c.IndiceColumna(QStringLiteral("CODIGO")) - 1;
            c.SeleccionaFila(int(c.Busqueda(codigo, QStringLiteral("11030101001"))) - 1);
            tecleaEnVentanaActiva({Qt::Key_Return});
        });
        tecleaEnVentanaActiva({Qt::Key_F5});
        QVERIFY(e.dialogos.allUsed());
        QVERIFY(w.Modificando());
        QLineEdit *calle = caja(w, "CALLE");
        QCOMPARE(calle->text(), QStringLiteral("San Martín"));
        for (int i = 0; i < 30 && QApplication::focusWidget() != calle; ++i)
            tecleaEnVentanaActiva({Qt::Key_Tab});
        tecleaEnVentanaActiva(QStringLiteral("Belgrano"));
        tecleaEnVentanaActiva({Qt::Key_F2});
        QVERIFY(e.dialogos.allUsed());
        QCOMPARE(
            e.valor("SELECT LTRIM(CALLE) FROM PLANORADIC WHERE CODIGO = '11030101001'").toString(),
            QStringLiteral("Belgrano"));
    }

    // F5's release can come while its browse still loads, before the press has travelled up
    // from the account box to its parents: the press still counts once. It opened the browse
    // a second time once the "no existe" of the empty box was answered.
    void f5ReleasedWhileItsBrowseLoadsOpensItOnce()
    {
        EmpresaAdicional e;
        frmPLANORADIC &w = e.abreSola();
        w.txt(0)->setFocus();
        navega<query::Lib_FrmCons3>(e.dialogos, "Lib_FrmCons3", [&w](query::Lib_FrmCons3 &c) {
            QTest::keyRelease(w.txt(0), Qt::Key_F5);
            QTest::keyClick(&c, Qt::Key_Escape);
        });
        e.dialogos.expectMsgBox("La cuenta ingresada no existe!!!", platform::vbOK);
        QTest::keyPress(w.txt(0), Qt::Key_F5);
        QVERIFY(e.dialogos.allUsed());
        QCOMPARE(e.dialogos.shown().size(), size_t(2));
        QCOMPARE(QApplication::focusWidget(), w.txt(0));
    }

    // A tab or a line break pasted into "Observaciones" becomes the blank it shows.
    void pastedLineBreaksBecomeBlanks()
    {
        EmpresaAdicional e;
        frmPLANORADIC &w = e.abreSola();
        adicional::escribe(w.txt(0), QStringLiteral("11030101001"));
        QLineEdit *observaciones = caja(w, "OBSERVACIONES");
        observaciones->setFocus();
        observaciones->selectAll();
        QGuiApplication::clipboard()->setText(QStringLiteral("Paga\ta 30\r\ndías\n"));
        QTest::keyClick(observaciones, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(observaciones->text(), QStringLiteral("Paga a 30 días "));
        QTest::keyClick(observaciones, Qt::Key_F2);
        QVERIFY(e.dialogos.allUsed());
        const QString sql = QStringLiteral(
            "SELECT LTRIM(RTRIM(OBSERVACIONES)) FROM PLANORADIC WHERE CODIGO = '11030101001'");
        QCOMPARE(e.filas(sql), QStringList{"Paga a 30 días"});
    }

    // A new row with custom fields typed key by key, saved, changed and deleted; each step
    // checked in the company, its points of sale and its group.
    void grabaCambiaYBorraFila()
    {
        const QString codigo = QStringLiteral("11030101900");
        EmpresaAdicional e({EmpresaAdicional::cuenta(codigo, "Cliente Nuevo", "CL"),
                            "UPDATE TA_CONFIGURACION SET VALOR = '3' "
                            "WHERE CLAVE = 'ClaseDePrecioDefault'"});
        frmPLANORADIC &w = e.abreSola();

        // The account typed before leaves nothing behind in the next one's grid.
        adicional::escribe(w.txt(0), QStringLiteral("11030101001"));
        QTest::keyClick(w.txt(1), Qt::Key_Escape);
        adicional::escribe(w.txt(0), codigo);
        QVERIFY(w.Nuevo() && !w.Modificando());
        QCOMPARE(grilla(w), (QStringList{"P_Rubro=", "P_PaginaWeb="}));
        QVERIFY(caja(w, "CALLE")->text().isEmpty());

        adicional::escribe(caja(w, "CONTACTO"), QStringLiteral("Juan O'Brien"));
        adicional::escribe(caja(w, "CALLE"), QStringLiteral("Av. Pellegrini"));
        adicional::escribe(caja(w, "NUMERO"), QStringLiteral("137"));
        adicional::escribe(caja(w, "CPOSTAL"), QStringLiteral("2000"));
        adicional::escribe(caja(w, "LOCALIDAD"), QStringLiteral("Rosario"));
        adicional::escribe(caja(w, "PROVINCIA"), QStringLiteral("3"));
        QCOMPARE(w.lblDetalle[0]->text(), QStringLiteral("Santa Fe"));
        adicional::escribe(caja(w, "PAIS"), QStringLiteral("1"));
        adicional::escribe(caja(w, "DOCUMENTO_TIPO"), QStringLiteral("80"));
        adicional::escribe(caja(w, "NUMERO_DOCUMENTO"), QStringLiteral("30-71234567-1"));
        adicional::escribe(caja(w, "IVA"), QStringLiteral("1"));
        w.SSTab1->setCurrentIndex(1);
        adicional::escribe(caja(w, "IDCOND_Cpra_Vta"), QStringLiteral("2"));
        adicional::escribe(caja(w, "LIMITE_CREDITO"), QStringLiteral("5000"));
        adicional::escribe(caja(w, "IDCATEGORIA"), QStringLiteral("B"));
        QCOMPARE(w.lblDetalle[5]->text(), QStringLiteral("Cliente General"));
        escribeCelda(w, 0, QStringLiteral("Mayorista"));
        escribeCelda(w, 1, QStringLiteral("www.obrien.com.ar"));
        QCOMPARE(grilla(w), (QStringList{"P_Rubro=Mayorista", "P_PaginaWeb=www.obrien.com.ar"}));

        QTest::keyClick(w.MSFlexGrid1, Qt::Key_F2);
        QVERIFY(e.dialogos.allUsed());
        // Every text column right-aligned to its size, as the suite's programs read it.
        const QStringList esperada{codigo + "|" + QString("Av. Pellegrini").rightJustified(30)
                                   + "|   3|   B|   2|5000|Mayorista|www.obrien.com.ar"};
        QCOMPARE(fila(e, codigo, "DEMO"), esperada);
        for (const QString &base : EmpresaAdicional::kDestinos)
            QCOMPARE(fila(e, codigo, base), esperada);
        QCOMPARE(e.filas("SELECT CONTACTO, NUMERO, CPOSTAL, NUMERO_DOCUMENTO, CLASE, "
                         "fechahora_modificacion FROM PLANORADIC WHERE CODIGO = '"
                         + codigo + "'"),
                 QStringList{QString("Juan O'Brien").rightJustified(30)
                             + "|   137|      2000|30-71234567-1|3|<null>"});
        QVERIFY(
            !e.valor("SELECT fechahora_grabacion FROM PLANORADIC WHERE CODIGO = '" + codigo + "'")
                 .isNull());
        // Started alone, the saved window waits for the next account.
        QVERIFY(w.txt(0)->isEnabled() && w.txt(0)->text().isEmpty() && !w.Nuevo());

        // Loaded again, changed in a custom field and saved: only the change time is set.
        adicional::escribe(w.txt(0), codigo);
        QVERIFY(w.Modificando());
        QCOMPARE(caja(w, "CONTACTO")->text(), QStringLiteral("Juan O'Brien"));
        QCOMPARE(grilla(w), (QStringList{"P_Rubro=Mayorista", "P_PaginaWeb=www.obrien.com.ar"}));
        escribeCelda(w, 0, QStringLiteral("Minorista"));
        QTest::keyClick(w.MSFlexGrid1, Qt::Key_F2);
        QCOMPARE(fila(e, codigo, "DEMO_GRUPO").value(0).section(u'|', 6, 6),
                 QStringLiteral("Minorista"));
        QVERIFY(!e.valor("SELECT fechahora_modificacion FROM PLANORADIC WHERE CODIGO = '" + codigo
                         + "'")
                     .isNull());

        // BORRAR answered No changes nothing; Yes deletes the row everywhere.
        adicional::escribe(w.txt(0), codigo);
        e.dialogos.expectMsgBox("Confirma la baja de este registro?", platform::vbNo);
        QTest::keyClick(w.txt(1), Qt::Key_F10);
        QCOMPARE(fila(e, codigo, "DEMO").size(), 1);
        QVERIFY(w.Modificando());
        e.dialogos.expectMsgBox("Confirma la baja de este registro?", platform::vbYes);
        QTest::keyClick(w.txt(1), Qt::Key_F10);
        QCOMPARE(e.dialogos.last().title, QStringLiteral("Atención!"));
        QVERIFY(fila(e, codigo, "DEMO").isEmpty());
        for (const QString &base : EmpresaAdicional::kDestinos)
            QVERIFY2(fila(e, codigo, base).isEmpty(), qPrintable(base));
        QVERIFY(!w.Modificando() && w.txt(0)->isEnabled() && w.txt(0)->text().isEmpty());

        // On an empty window BORRAR deletes nothing, not even the record's stray row.
        const QVariant antes = e.valor("SELECT COUNT(*) FROM PLANORADIC");
        e.dialogos.expectMsgBox("Confirma la baja de este registro?", platform::vbYes);
        QTest::keyClick(w.txt(0), Qt::Key_F10);
        QCOMPARE(e.valor("SELECT COUNT(*) FROM PLANORADIC"), antes);
    }

    // A point of sale out of reach at a save keeps the change recorded; the next save, once
    // it answers, brings it there too.
    void destinoInalcanzableRecibeElCambioDespues()
    {
        EmpresaAdicional e;
        frmPLANORADIC &w = e.abreSola();
        const QString pv1 = e.db.folder() + "DEMO_PV1.sqlite";
        QVERIFY(QFile::rename(pv1, pv1 + ".fuera"));
        adicional::escribe(w.txt(0), QStringLiteral("11030101002"));
        caja(w, "CALLE")->setText(QStringLiteral("Calle Nueva"));
        e.dialogos.expectMsgBox("No se pudo conectar al Punto de ventas", platform::vbOK);
        QTest::keyClick(w.txt(1), Qt::Key_F2);
        QVERIFY(e.dialogos.allUsed());
        QVERIFY(QFile::rename(pv1 + ".fuera", pv1));
        const QString calle =
            QStringLiteral("SELECT CALLE FROM PLANORADIC WHERE CODIGO = '11030101002'");
        QVERIFY(e.valor(calle, "DEMO_PV1").toString().trimmed() != QStringLiteral("Calle Nueva"));

        adicional::escribe(w.txt(0), QStringLiteral("11030101003"));
        caja(w, "CALLE")->setText(QStringLiteral("Otra Calle"));
        QTest::keyClick(w.txt(1), Qt::Key_F2);
        QVERIFY(e.dialogos.allUsed());
        for (const QString &base : EmpresaAdicional::kDestinos)
            QCOMPARE_WITH_BASE(e.valor(calle, base).toString(),
                               QStringLiteral("Calle Nueva").rightJustified(30));
        QCOMPARE(e.valor("SELECT COUNT(*) FROM AUX_REPLICA_PENDIENTE").toInt(), 0);
    }

    // Custom fields whose names hold accents or blanks are shown, saved and repeated in
    // every copy like the others.
    void camposConAcentosYBlancos()
    {
        const QStringList columnas{"ALTER TABLE PLANORADIC ADD [P_Año] varchar(10) NULL",
                                   "ALTER TABLE PLANORADIC ADD [P_Nota Interna] varchar(20) "
                                   "NULL"};
        EmpresaAdicional e(columnas);
        for (const QString &b : EmpresaAdicional::kDestinos)
            for (const QString &c : columnas)
                e.ejecuta(c, b);
        frmPLANORADIC &w = e.abreSola();
        adicional::escribe(w.txt(0), QStringLiteral("11030101002"));
        QCOMPARE(grilla(w).mid(2), (QStringList{"P_Año=", "P_Nota Interna="}));
        escribeCelda(w, 2, QStringLiteral("2024"));
        escribeCelda(w, 3, QStringLiteral("Revisar"));
        QTest::keyClick(w.MSFlexGrid1, Qt::Key_F2);
        QVERIFY(e.dialogos.allUsed());
        const QString sql = QStringLiteral("SELECT [P_Año], [P_Nota Interna] FROM PLANORADIC "
                                           "WHERE CODIGO = '11030101002'");
        for (const QString &base : QStringList{"DEMO"} + EmpresaAdicional::kDestinos)
            QCOMPARE_WITH_BASE(e.filas(sql, base), QStringList{"2024|Revisar"});
    }

    // GRABAR refuses a missing required field or a short document number and writes
    // nothing.
    void validacionDetieneGrabar_data()
    {
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("aviso");
        QTest::newRow("calle") << "CALLE"
                               << ""
                               << "Debe ingresar el campo : Calle";
        QTest::newRow("documento corto") << "NUMERO_DOCUMENTO"
                                         << "30-7123456-1"
                                         << "La C.U.I.T. debe tener 13 caracteres";
        QTest::newRow("provincia inexistente") << "PROVINCIA"
                                               << "99"
                                               << "CODIGO INCORRECTO";
    }
    void validacionDetieneGrabar()
    {
        QFETCH(QString, campo);
        QFETCH(QString, texto);
        QFETCH(QString, aviso);
        EmpresaAdicional e;
        frmPLANORADIC &w = e.abreSola();
        adicional::escribe(w.txt(0), QStringLiteral("11030101002"));
        const QStringList antes = fila(e, "11030101002", "DEMO");
        QLineEdit *c = caja(w, qPrintable(campo));
        c->setText(texto);
        e.dialogos.expectMsgBox(aviso, platform::vbOK);
        QTest::keyClick(w.txt(1), Qt::Key_F2);
        QVERIFY(e.dialogos.allUsed());
        QVERIFY(c->hasFocus());
        QVERIFY(w.Modificando() && w.txt(1)->isEnabled());
        QCOMPARE(fila(e, "11030101002", "DEMO"), antes);
        QVERIFY(e.valor("SELECT fechahora_modificacion FROM PLANORADIC "
                        "WHERE CODIGO = '11030101002'")
                    .isNull());
    }

    // GRABAR stops at the first box at fault, in the order of the boxes: its notice alone,
    // the focus on it, nothing written; the next save finds the next fault.
    void grabarSeDetieneEnLaPrimeraFalta()
    {
        EmpresaAdicional e;
        frmPLANORADIC &w = e.abreSola();
        adicional::escribe(w.txt(0), QStringLiteral("11030101002"));
        const QStringList antes = fila(e, "11030101002", "DEMO");
        caja(w, "CALLE")->clear();
        caja(w, "CPOSTAL")->clear();
        caja(w, "PROVINCIA")->setText(QStringLiteral("99"));
        w.txt(1)->setFocus();
        const struct {
            const char *aviso;
            const char *campo;
            const char *correccion;
        } faltas[] = {{"Debe ingresar el campo : Calle", "CALLE", "Italia"},
                      {"Debe ingresar el campo : Código Postal", "CPOSTAL", "2000"},
                      {"CODIGO INCORRECTO", "PROVINCIA", "3"}};
        for (const auto &f : faltas) {
            e.dialogos.expectMsgBox(f.aviso, platform::vbOK);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
            QVERIFY(e.dialogos.allUsed());
            QCOMPARE(e.dialogos.last().prompt, QString::fromUtf8(f.aviso));
            QCOMPARE(e.dialogos.last().title, QStringLiteral("Aviso al operador..."));
            QVERIFY(caja(w, f.campo)->hasFocus());
            QCOMPARE(fila(e, "11030101002", "DEMO"), antes);
            caja(w, f.campo)->setText(QString::fromUtf8(f.correccion));
        }
        QTest::keyClick(caja(w, "CALLE"), Qt::Key_F2);
        QVERIFY(e.dialogos.allUsed());
        QCOMPARE(e.valor("SELECT CALLE FROM PLANORADIC WHERE CODIGO = '11030101002'").toString(),
                 QStringLiteral("Italia").rightJustified(30));
    }

    // A customer's or supplier's class comes from its setting at every save; a company
    // without the setting stores the reader's single blank, which the number column holds
    // as 0 (as the server converts it), never Null.
    void claseSinConfiguracion()
    {
        EmpresaAdicional e({"DELETE FROM TA_CONFIGURACION WHERE CLAVE = 'ClaseDePrecioDefault'",
                            "UPDATE PLANORADIC SET CLASE = 2 WHERE CODIGO = '11030101002'"});
        frmPLANORADIC &w = e.abreSola();
        adicional::escribe(w.txt(0), QStringLiteral("11030101002"));
        adicional::escribe(caja(w, "CONTACTO"), QStringLiteral("Otro"));
        QTest::keyClick(caja(w, "CALLE"), Qt::Key_F2);
        QVERIFY(e.dialogos.allUsed());
        QCOMPARE(e.filas("SELECT CLASE, CLASE IS NULL FROM PLANORADIC "
                         "WHERE CODIGO = '11030101002'"),
                 QStringList{"0|0"});
    }

    // A save the database refuses (a custom value its table refuses)
    // writes nothing here and repeats nothing elsewhere, whatever the error dialog is
    // answered; the window keeps the typed data.
    void grabacionFallidaNoCambiaNada_data()
    {
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<int>("respuesta");
        QTest::newRow("fila existente, seguir") << "11030101003" << int(platform::vbIgnore);
        QTest::newRow("fila existente, abandonar") << "11030101003" << int(platform::vbAbort);
        QTest::newRow("fila nueva, seguir") << "11030101901" << int(platform::vbIgnore);
    }
    void grabacionFallidaNoCambiaNada()
    {
        QFETCH(QString, codigo);
        QFETCH(int, respuesta);
        EmpresaAdicional e({EmpresaAdicional::cuenta("11030101901", "Otro Cliente", "CL")});
        for (const char *cuando : {"INSERT", "UPDATE"})
            ejecutaSqlite(e,
                          QStringLiteral("CREATE TRIGGER rechaza_%1 BEFORE %1 ON PLANORADIC "
                                         "WHEN NEW.P_Rubro = 'Rechazado' BEGIN "
                                         "SELECT RAISE(ABORT, 'rubro rechazado'); END")
                              .arg(QLatin1String(cuando)));
        QStringList antes;
        for (const QString &b : QStringList{"DEMO"} + EmpresaAdicional::kDestinos)
            antes << e.filas("SELECT * FROM PLANORADIC ORDER BY CODIGO", b).join(u'\n');
        frmPLANORADIC &w = e.abreSola();
        adicional::escribe(w.txt(0), codigo);
        if (w.Nuevo())
            adicional::llenaObligatorios(w, QStringLiteral("Mitre"));
        caja(w, "OBSERVACIONES")->setText("Cambiado");
        escribeCelda(w, 0, QStringLiteral("Rechazado"));
        e.dialogos.expectMsgBox(QString(), respuesta);
        QTest::keyClick(w.MSFlexGrid1, Qt::Key_F2);
        QVERIFY(e.dialogos.allUsed());
        QVERIFY(w.HayError());
        QStringList despues;
        for (const QString &b : QStringList{"DEMO"} + EmpresaAdicional::kDestinos)
            despues << e.filas("SELECT * FROM PLANORADIC ORDER BY CODIGO", b).join(u'\n');
        QCOMPARE(despues, antes);
        QCOMPARE(caja(w, "OBSERVACIONES")->text(), QStringLiteral("Cambiado"));
        QCOMPARE(w.txt(0)->text(), codigo);
        QVERIFY(w.txt(1)->isEnabled());

        // Corrected, the same window saves.
        escribeCelda(w, 0, QStringLiteral("Corto"));
        QTest::keyClick(w.MSFlexGrid1, Qt::Key_F2);
        QVERIFY(e.dialogos.allUsed());
        QCOMPARE(fila(e, codigo, "DEMO_PV2").value(0).section(u'|', 6, 6),
                 QStringLiteral("Corto"));
    }

    // Opened by the main window for its current account: the code is fixed, a save closes
    // the window, and the view is the account's range's from the start.
    void abiertaParaCuenta()
    {
        EmpresaAdicional e({EmpresaAdicional::cuenta("11030101047", "Cliente Nuevo", "CL")});
        frmPLANORADIC &w = e.abreParaCuenta(QStringLiteral("21010101002"));
        QVERIFY(!w.FormaIndependiente);
        QCOMPARE(w.txt(0)->text(), QStringLiteral("21010101002"));
        QVERIFY(!w.txt(0)->isEnabled() && w.txt(1)->isEnabled());
        QCOMPARE(w.LblTitulo->text(), QStringLiteral("Mastellone Hnos. S.A."));
        QVERIFY(caja(w, "IDCATEGORIA")->isHidden() && !caja(w, "IDCOND_Cpra_Vta")->isHidden());
        QVERIFY(!w.UtilVex1->ItemEnabled("NUEVO") && w.UtilVex1->ItemEnabled("REPORTE"));
        QVERIFY(!w.UtilVex1->ItemVisible("PLANILLA"));
        QVERIFY(w.UtilVex1->ItemEnabled("CANCELAR") && w.UtilVex1->ItemEnabled("GRABAR"));

        adicional::escribe(caja(w, "CONTACTO"), QStringLiteral("Entrega los martes"));
        QTest::keyClick(caja(w, "CALLE"), Qt::Key_F2);
        QVERIFY(e.dialogos.allUsed());
        QTRY_VERIFY(!frmPLANORADIC::existe());
        for (const QString &base : QStringList{"DEMO"} + EmpresaAdicional::kDestinos)
            QCOMPARE_WITH_BASE(
                e.valor("SELECT CONTACTO FROM PLANORADIC WHERE CODIGO = '21010101002'", base)
                    .toString(),
                QStringLiteral("Entrega los martes").rightJustified(30));
        // A supplier's class comes from the purchases default.
        QCOMPARE(e.valor("SELECT CLASE FROM PLANORADIC WHERE CODIGO = '21010101002'").toInt(), 1);

        // An account without a row opens empty, with the bare custom fields; Esc closes it
        // without ending the program.
        QPointer<frmPLANORADIC> w2 = &e.abreParaCuenta(QStringLiteral("11030101002"));
        QCOMPARE(caja(*w2, "CALLE")->text(), QStringLiteral("Belgrano"));
        // Asked for another account, the window open for the first gives way.
        frmPLANORADIC &w3 = e.abreParaCuenta(QStringLiteral("11030101047"));
        QTRY_VERIFY(w2.isNull());
        QVERIFY(w3.Nuevo() && caja(w3, "CALLE")->text().isEmpty());
        QCOMPARE(grilla(w3), (QStringList{"P_Rubro=", "P_PaginaWeb="}));
        QTest::keyClick(w3.txt(1), Qt::Key_Escape);
        QTRY_VERIFY(!frmPLANORADIC::existe());
    }

    // A company whose "PERIODO" holds no number: the rule instance cannot be made, and the
    // failure is the loading's own, answered at its guard; Anular leaves the loading there.
    void cargaSinPeriodo()
    {
        EmpresaAdicional e({"UPDATE TA_CONFIGURACION SET VALOR = '' WHERE CLAVE = 'PERIODO'"});
        e.dialogos.expectMsgBox(QStringLiteral("PERIODO"), platform::vbAbort);
        frmPLANORADIC &w = e.abreParaCuenta(QStringLiteral("21010101002"));
        QVERIFY(e.dialogos.allUsed());
        QVERIFY(e.dialogos.last().title.contains(QLatin1String("Form_Load")));
        // The account was not loaded.
        QVERIFY(w.txt(0)->text().isEmpty());
    }

    // A character outside the basic plane typed as a cell's first key starts the edit
    // whole, and reaches the row as typed.
    void grillaTomaLaTeclaEntera()
    {
        EmpresaAdicional e;
        frmPLANORADIC &w = e.abreSola();
        adicional::escribe(w.txt(0), QStringLiteral("11030101001"));
        w.SSTab1->setCurrentIndex(2);
        QTableWidget *g = w.MSFlexGrid1;
        g->setFocus();
        g->setCurrentCell(0, 1);
        const QString cara = QString::fromUtf8("\U0001F600");
        QTest::sendKeyEvent(QTest::Click, g, Qt::Key_unknown, cara, Qt::NoModifier);
        QVERIFY(w.TxtEdit->isVisible());
        QCOMPARE(w.TxtEdit->text(), cara);
        QCOMPARE(w.TxtEdit->cursorPosition(), 2);
        QTest::keyClicks(w.TxtEdit, " feliz");
        QTest::keyClick(w.TxtEdit, Qt::Key_Return);
        QTest::keyClick(g, Qt::Key_F2);
        QVERIFY(e.dialogos.allUsed());
        QCOMPARE(e.valor("SELECT P_Rubro FROM PLANORADIC WHERE CODIGO = '11030101001'").toString(),
                 cara + " feliz");
    }

    // The custom-field grid edited in place with the keys: typing, Enter, Esc, Up, Down and
    // a double-click; the locale's decimal separator in a number column only; a value its
    // column cannot take refused, the other values saved.
    void grillaConTeclas()
    {
        EmpresaAdicional e({"ALTER TABLE PLANORADIC ADD P_Cupo numeric(12,2) NULL"});
        const QLocale anterior;
        QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Argentina));
        frmPLANORADIC &w = e.abreSola();
        adicional::escribe(w.txt(0), QStringLiteral("11030101001"));
        QCOMPARE(grilla(w), (QStringList{"P_Rubro=Comercio", "P_PaginaWeb=", "P_Cupo="}));
        w.SSTab1->setCurrentIndex(2);
        QTableWidget *g = w.MSFlexGrid1;
        g->setFocus();
        g->setCurrentCell(0, 1);

        // A typed letter replaces the text; Esc drops the edit and leaves the window as it was.
        QTest::keyClicks(g, "X");
        QVERIFY(w.TxtEdit->isVisible());
        QCOMPARE(w.TxtEdit->text(), QStringLiteral("X"));
        QCOMPARE(w.TxtEdit->cursorPosition(), 1);
        QTest::keyClick(w.TxtEdit, Qt::Key_Escape);
        QVERIFY(!w.TxtEdit->isVisible() && g->hasFocus());
        QCOMPARE(g->item(0, 1)->text(), QStringLiteral("Comercio"));
        QVERIFY(w.Modificando());

        // Enter keeps the text with the caret at its end; Up on the first row commits and
        // stays.
        QTest::keyClick(g, Qt::Key_Return);
        QCOMPARE(w.TxtEdit->text(), QStringLiteral("Comercio"));
        QCOMPARE(w.TxtEdit->cursorPosition(), 8);
        QTest::keyClicks(w.TxtEdit, "s.a");
        QTest::keyClick(w.TxtEdit, Qt::Key_Up);
        QCOMPARE(g->currentRow(), 0);
        QCOMPARE(g->item(0, 1)->text(), QStringLiteral("Comercios.a"));

        // A double-click edits the cell's text; Down commits and moves on.
        const QPoint celda = g->visualItemRect(g->item(1, 1)).center();
        QTest::mousePress(g->viewport(), Qt::LeftButton, {}, celda);
        QTest::mouseRelease(g->viewport(), Qt::LeftButton, {}, celda);
        QMouseEvent doble(QEvent::MouseButtonDblClick, celda, g->viewport()->mapToGlobal(celda),
                          Qt::LeftButton, Qt::LeftButton, {});
        QApplication::sendEvent(g->viewport(), &doble);
        QVERIFY(w.TxtEdit->isVisible());
        QTest::keyClicks(w.TxtEdit, "www.comercio.com");
        QTest::keyClick(w.TxtEdit, Qt::Key_Down);
        QCOMPARE(g->currentRow(), 2);
        QCOMPARE(g->item(1, 1)->text(), QStringLiteral("www.comercio.com"));

        // A number takes the locale's separator once; Enter on the last row stays there.
        QTest::keyClicks(g, "1");
        QTest::keyClicks(w.TxtEdit, "234.5,6");
        QCOMPARE(w.TxtEdit->text(), QStringLiteral("1234,56"));
        QTest::keyClick(w.TxtEdit, Qt::Key_Return);
        QCOMPARE(g->currentRow(), 2);
        QCOMPARE(g->item(2, 1)->text(), QStringLiteral("1234,56"));
        QTest::keyClick(w.TxtEdit, Qt::Key_Down);
        QCOMPARE(g->currentRow(), 2);

        QTest::keyClick(g, Qt::Key_F2);
        QVERIFY(e.dialogos.allUsed());
        QCOMPARE(e.filas("SELECT P_Rubro, P_PaginaWeb, P_Cupo FROM PLANORADIC "
                         "WHERE CODIGO = '11030101001'"),
                 QStringList{"Comercios.a|www.comercio.com|1234.56"});

        // Text in the number column is refused where it is typed; Esc drops it, and the
        // rest is saved.
        adicional::escribe(w.txt(0), QStringLiteral("11030101001"));
        QCOMPARE(grilla(w),
                 (QStringList{"P_Rubro=Comercios.a", "P_PaginaWeb=www.comercio.com",
                              "P_Cupo=1234.56"}));
        escribeCelda(w, 0, QStringLiteral("Industria"));
        e.dialogos.expectMsgBox("El valor ingresado en P_Cupo no es un número", platform::vbOK);
        escribeCelda(w, 2, QStringLiteral("mucho"));
        QVERIFY(e.dialogos.allUsed());
        QTest::keyClick(w.TxtEdit, Qt::Key_Escape);
        QTest::keyClick(g, Qt::Key_F2);
        QVERIFY(e.dialogos.allUsed());
        QCOMPARE(e.filas("SELECT P_Rubro, P_Cupo FROM PLANORADIC WHERE CODIGO = '11030101001'"),
                 QStringList{"Industria|1234.56"});
        QLocale::setDefault(anterior);
    }

    // A number its column cannot keep, in a box or in a custom field, or a custom text longer
    // than its column, is refused where it is typed (Enter) and again at GRABAR, once each,
    // naming the field; nothing is stored. An empty
    // number field is stored as Null.
    void numerosQueLaColumnaNoGuarda_data()
    {
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("aviso");    // empty: accepted
        QTest::addColumn<QString>("guardado"); // accepted: the stored value ("NULL")
        const QString limite = QStringLiteral("El valor ingresado en Límite de Crédito ");
        const QString fuera = QStringLiteral("está fuera del rango que admite el campo");
        const QString noNumero = QStringLiteral("no es un número");
        QTest::newRow("limite con letras") << "LIMITE_CREDITO"
                                           << "12abc" << limite + noNumero << "";
        QTest::newRow("limite con una o") << "LIMITE_CREDITO"
                                          << "1o000" << limite + noNumero << "";
        QTest::newRow("limite de 39 digitos")
            << "LIMITE_CREDITO" << QString(39, u'9') << limite + fuera << "";
        QTest::newRow("limite 1e308") << "LIMITE_CREDITO"
                                      << "1e308" << limite + fuera << "";
        QTest::newRow("limite con coma") << "LIMITE_CREDITO"
                                         << "1500,5"
                                         << ""
                                         << "1500.5";
        QTest::newRow("limite con exponente") << "LIMITE_CREDITO"
                                              << "2.5e3"
                                              << ""
                                              << "2500";
        QTest::newRow("cupo con letras") << "P_Cupo"
                                         << "mucho"
                                         << "El valor ingresado en P_Cupo " + noNumero << "";
        QTest::newRow("cupo de 11 enteros") << "P_Cupo"
                                            << "12345678901"
                                            << "El valor ingresado en P_Cupo " + fuera << "";
        QTest::newRow("cupo con coma") << "P_Cupo"
                                       << "1234,56"
                                       << ""
                                       << "1234.56";
        QTest::newRow("cupo vacio") << "P_Cupo"
                                    << ""
                                    << ""
                                    << "NULL";
        QTest::newRow("cantidad con decimales")
            << "P_Cantidad"
            << "2.5"
            << "El valor ingresado en P_Cantidad debe ser un número entero"
            << "";
        QTest::newRow("cantidad fuera de rango")
            << "P_Cantidad"
            << "3000000000"
            << "El valor ingresado en P_Cantidad " + fuera << "";
        QTest::newRow("cantidad") << "P_Cantidad"
                                  << "25"
                                  << ""
                                  << "25";
        // A text longer than its column, told as the main window's grid tells it.
        QTest::newRow("rubro de 31 caracteres")
            << "P_Rubro" << QString(31, u'R')
            << "El valor del campo P_Rubro no puede superar los 30 caracteres."
            << "";
        QTest::newRow("rubro de 30 caracteres")
            << "P_Rubro" << QString(30, u'R') << "" << QString(30, u'R');
    }
    void numerosQueLaColumnaNoGuarda()
    {
        QFETCH(QString, campo);
        QFETCH(QString, texto);
        QFETCH(QString, aviso);
        QFETCH(QString, guardado);
        EmpresaAdicional e({"ALTER TABLE PLANORADIC ADD P_Cupo numeric(12,2) NULL",
                            "ALTER TABLE PLANORADIC ADD P_Cantidad int NULL"});
        const QString cuenta = QStringLiteral("11030101001");
        const QString lectura =
            QStringLiteral("SELECT %1 FROM PLANORADIC WHERE CODIGO = '%2'").arg(campo, cuenta);
        const QStringList antes = fila(e, cuenta, "DEMO") + e.filas(lectura);
        frmPLANORADIC &w = e.abreSola();
        adicional::escribe(w.txt(0), cuenta);
        const bool enGrilla = campo.startsWith(QLatin1String("P_"));
        if (!aviso.isEmpty())
            e.dialogos.expectMsgBox(aviso, platform::vbOK);
        if (enGrilla && !texto.isEmpty()) {
            escribeCelda(w, QStringList(grilla(w)).indexOf(campo + u'='), texto);
        } else if (!enGrilla) {
            w.SSTab1->setCurrentIndex(1);
            adicional::escribe(caja(w, qPrintable(campo)), texto);
        }
        QVERIFY(e.dialogos.allUsed());
        if (!aviso.isEmpty()) {
            QCOMPARE(e.dialogos.last().title, QStringLiteral("Aviso al operador..."));
            // Refused at Enter: the value stays where it was typed.
            QVERIFY(enGrilla ? w.TxtEdit->isVisible() && w.TxtEdit->hasFocus()
                             : caja(w, qPrintable(campo))->hasFocus());
            // Leaving the box with Tab refuses it too; the focus comes back.
            if (!enGrilla) {
                e.dialogos.expectMsgBox(aviso, platform::vbOK);
                QTest::keyClick(caja(w, qPrintable(campo)), Qt::Key_Tab);
                QVERIFY(e.dialogos.allUsed());
                QVERIFY(caja(w, qPrintable(campo))->hasFocus());
            }
            // GRABAR from another tab refuses it again and brings it forward.
            if (!enGrilla) {
                w.SSTab1->setCurrentIndex(0);
                w.txt(1)->setFocus();
            }
            e.dialogos.expectMsgBox(aviso, platform::vbOK);
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
        QVERIFY(e.dialogos.allUsed());
        if (!aviso.isEmpty()) {
            QCOMPARE(w.SSTab1->currentIndex(), enGrilla ? 2 : 1);
            QVERIFY(w.Modificando());
            QCOMPARE(fila(e, cuenta, "DEMO") + e.filas(lectura), antes);
            return;
        }
        QVERIFY(!w.Modificando());
        const QVariant valor = e.valor(lectura);
        QCOMPARE(valor.isNull() ? QStringLiteral("NULL") : valor.toString(), guardado);
    }

    // A custom field typed and not confirmed with Enter is saved with the rest by GRABAR.
    void campoSinConfirmarSeGraba()
    {
        EmpresaAdicional e({"ALTER TABLE PLANORADIC ADD P_CodigoAFIP varchar(10) NULL"});
        frmPLANORADIC &w = e.abreSola();
        adicional::escribe(w.txt(0), QStringLiteral("11030101001"));
        w.SSTab1->setCurrentIndex(2);
        QTableWidget *g = w.MSFlexGrid1;
        g->setFocus();
        g->setCurrentCell(QStringList(grilla(w)).indexOf("P_CodigoAFIP="), 1);
        QTest::keyClicks(g, "A");
        QTest::keyClicks(w.TxtEdit, "FIP-999");
        QVERIFY(w.TxtEdit->isVisible());
        QTest::keyClick(w.TxtEdit, Qt::Key_F2);
        QVERIFY(e.dialogos.allUsed());
        QVERIFY(!w.Modificando());
        QCOMPARE(
            e.valor("SELECT P_CodigoAFIP FROM PLANORADIC WHERE CODIGO = '11030101001'").toString(),
            QStringLiteral("AFIP-999"));
    }

    // F5 while the look-up list is open puts the typed text back and opens the look-up
    // window; the code chosen there is validated in its box.
    void f5AbreLaConsulta()
    {
        EmpresaAdicional e;
        frmPLANORADIC &w = e.abreSola();
        adicional::escribe(w.txt(0), QStringLiteral("11030101001"));
        QLineEdit *provincia = caja(w, "PROVINCIA");
        provincia->setFocus();
        provincia->selectAll();
        QTest::keyClicks(provincia, "c");
        QVERIFY(w.BusquedaCodigo1->isVisible());
        QWidget *lista = QApplication::focusWidget();
        QVERIFY(w.BusquedaCodigo1->isAncestorOf(lista));
        // Other keys stay with the list: F2 does not save.
        QTest::keyClick(lista, Qt::Key_F2);
        QVERIFY(w.BusquedaCodigo1->isVisible() && w.Modificando());
        navega<query::Lib_FrmCons3>(e.dialogos, "Lib_FrmCons3", [](query::Lib_FrmCons3 &c) {
            QTest::keyClicks(c.CmbSearch[0]->lineEdit(), "mendo");
            QTest::keyClick(c.ListView1, Qt::Key_Return);
        });
        QTest::keyClick(lista, Qt::Key_F5);
        QVERIFY(e.dialogos.allUsed());
        QVERIFY(!w.BusquedaCodigo1->isVisible());
        QCOMPARE(provincia->text(), QStringLiteral("4"));
        QCOMPARE(w.lblDetalle[0]->text(), QStringLiteral("Mendoza"));
    }

    // Opened for an account, BORRAR deletes a loaded row everywhere and leaves the window
    // open and cleared; an account without a row deletes nothing.
    void borraAbiertaParaCuenta()
    {
        EmpresaAdicional e({EmpresaAdicional::cuenta("11030101047", "Cliente Nuevo", "CL")});
        frmPLANORADIC &w = e.abreParaCuenta(QStringLiteral("11030101004"));
        e.dialogos.expectMsgBox("Confirma la baja de este registro?", platform::vbYes);
        QTest::keyClick(w.txt(1), Qt::Key_F10);
        for (const QString &base : QStringList{"DEMO"} + EmpresaAdicional::kDestinos)
            QCOMPARE_WITH_BASE(fila(e, "11030101004", base).size(), 0);
        QVERIFY(frmPLANORADIC::existe() && w.isVisible());
        QVERIFY(!w.txt(1)->isEnabled() && w.txt(0)->text().isEmpty());

        const QVariant antes = e.valor("SELECT COUNT(*) FROM PLANORADIC");
        frmPLANORADIC &otra = e.abreParaCuenta(QStringLiteral("11030101047"));
        e.dialogos.expectMsgBox("Confirma la baja de este registro?", platform::vbYes);
        QTest::keyClick(otra.txt(1), Qt::Key_F10);
        QVERIFY(e.dialogos.allUsed());
        QCOMPARE(e.valor("SELECT COUNT(*) FROM PLANORADIC"), antes);
    }

    // The condition over the ranges: every range in name order, bounds quoted as values.
    void condicionDeRangos()
    {
        using account_detail::CondicionRangos;
        QCOMPARE(CondicionRangos({}), QString());
        QCOMPARE(
            CondicionRangos({{" 1 ", "1'9", "X"}, {"", "", ""}}),
            QStringLiteral(" (LTRIM(RTRIM(CODIGO))>= '1' AND LTRIM(RTRIM(CODIGO))<= '1''9' ) "
                           " OR  (LTRIM(RTRIM(CODIGO))>= '' AND LTRIM(RTRIM(CODIGO))<= '' ) "));
        EmpresaAdicional e;
        frmPLANORADIC &w = e.abreSola();
        const QString condicion = w.Rangos_Adicionales();
        QVERIFY(condicion.indexOf("11030101001") < condicion.indexOf("21010101001"));
        QCOMPARE(e.valor("SELECT COUNT(*) FROM PLANOR WHERE " + condicion).toInt(), 46 + 35);
    }

    // A box's text as its column takes it.
    void valorDeCaja_data()
    {
        QTest::addColumn<QString>("columna");
        QTest::addColumn<int>("tipo");
        QTest::addColumn<bool>("oculta");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QVariant>("valor");
        QTest::newRow("codigo") << "CODIGO" << 200 << false << " 1103 " << QVariant("1103");
        QTest::newRow("codigo vacio") << "CODIGO" << 200 << false << "  " << QVariant();
        QTest::newRow("categoria") << "IDCATEGORIA" << 129 << false << "A" << QVariant("   A");
        QTest::newRow("categoria oculta") << "idcategoria" << 129 << true << "A" << QVariant();
        QTest::newRow("categoria vacia") << "IDCATEGORIA" << 129 << false << " " << QVariant();
        QTest::newRow("codigo de tabla") << "PROVINCIA" << 129 << false << "3" << QVariant("   3");
        QTest::newRow("texto libre") << "CALLE" << 200 << false << " San Martín "
                                     << QVariant(QString("San Martín").rightJustified(30));
        QTest::newRow("memo") << "NOTAS" << 201 << false << " Larga " << QVariant("Larga");
        QTest::newRow("importe") << "LIMITE_CREDITO" << 6 << true << "1500.5" << QVariant(1500.5);
        QTest::newRow("importe vacio") << "LIMITE_CREDITO" << 6 << false << "" << QVariant(0.0);
    }
    void valorDeCaja()
    {
        QFETCH(QString, columna);
        QFETCH(int, tipo);
        QFETCH(bool, oculta);
        QFETCH(QString, texto);
        QFETCH(QVariant, valor);
        const long tamano = tipo == 129 ? 4 : tipo == 201 ? 2147483647 : 30;
        const QVariant real = account_detail::ValorDeCaja({columna, tipo, tamano, oculta}, texto);
        QCOMPARE(real.isNull(), valor.isNull());
        if (!valor.isNull())
            QCOMPARE(real.toString(), valor.toString());
    }

    // The window as the user sees it, each tab with a client loaded, written next to the
    // test program for a look.
    void imagen()
    {
        EmpresaAdicional e;
        frmPLANORADIC &w = e.abreSola();
        adicional::escribe(w.txt(0), QStringLiteral("11030101001"));
        // The longest province shows whole beside its code.
        adicional::escribe(caja(w, "PROVINCIA"), QStringLiteral("1"));
        QLabel *provincia = w.lblDetalle[0];
        QCOMPARE(provincia->text(), QStringLiteral("Ciudad Autónoma de Buenos Aires"));
        QTRY_VERIFY2(provincia->contentsRect().width()
                         >= provincia->fontMetrics().horizontalAdvance(provincia->text()),
                     qPrintable(QString::number(provincia->contentsRect().width())));
        for (int tab = 0; tab < 3; ++tab) {
            w.SSTab1->setCurrentIndex(tab);
            const QString ruta = QCoreApplication::applicationDirPath()
                + QStringLiteral("/frmPLANORADIC_%1.png").arg(tab);
            QVERIFY(w.grab().save(ruta));
        }
        // Legible at twice the size: built with a font twice as large, the layout follows it.
        const QFont normal = QApplication::font();
        QFont grande = normal;
        grande.setPointSizeF(normal.pointSizeF() * 2);
        QApplication::setFont(grande);
        {
            frmPLANORADIC doble;
            doble.resize(doble.sizeHint());
            QVERIFY(doble.grab().save(QCoreApplication::applicationDirPath()
                                      + QStringLiteral("/frmPLANORADIC_doble.png")));
            QVERIFY(doble.txt(12)->width()
                    >= doble.txt(12)->fontMetrics().horizontalAdvance("30-71234567-1"));
            QVERIFY(doble.txt(14)->geometry().bottom() < doble.SSTab1->currentWidget()->height());
        }
        QApplication::setFont(normal);
    }

    // The main window's door, as the program registers it at start.
    void puertaDeLaVentanaPrincipal()
    {
        EmpresaAdicional e;
        shell::installStartupHooks();
        QVERIFY(startup::ventanasDetalle().DatosAdicionales);
        startup::gCuentaActual = QStringLiteral("11030101005");
        startup::ventanasDetalle().DatosAdicionales();
        QVERIFY(frmPLANORADIC::existe());
        e.ventana = &frmPLANORADIC::instancia();
        QVERIFY(!e.ventana->FormaIndependiente && e.ventana->isVisible());
        // Keys reach the window the desktop has made active.
        QVERIFY(QTest::qWaitForWindowActive(e.ventana));
        QCOMPARE(e.ventana->txt(0)->text(), QStringLiteral("11030101005"));
        QCOMPARE(caja(*e.ventana, "LOCALIDAD")->text(), QStringLiteral("Mar del Plata"));

        // REPORTE without the suite's report viewer tells the user.
        e.dialogos.expectMsgBox("Error de integridad en los Archivos del sistema (KX000R)",
                                platform::vbOK);
        QTest::keyClick(e.ventana->txt(1), Qt::Key_F4);
        QVERIFY(e.dialogos.allUsed());

        // A current account holding quotes reaches the statements as a value: the window
        // opens for it with no title and no row.
        startup::gCuentaActual = QStringLiteral("1' OR '1'='1");
        startup::ventanasDetalle().DatosAdicionales();
        QVERIFY(e.dialogos.allUsed());
        QTRY_VERIFY(frmPLANORADIC::existe());
        e.ventana = &frmPLANORADIC::instancia();
        QCOMPARE(e.ventana->txt(0)->text(), QStringLiteral("1' OR '1'='1"));
        QVERIFY(e.ventana->Nuevo() && e.ventana->LblTitulo->text().isEmpty());
    }

    // The main window's "Datos Adicionales" opens the window for any saved account; the
    // window started alone refuses the account typed there that lies in no range.
    void puertaParaTodaCuentaGrabada_data()
    {
        QTest::addColumn<QString>("cuenta");
        QTest::addColumn<QStringList>("datos");
        QTest::addColumn<QString>("avisoSola");
        QTest::newRow("cliente") << "11030101001" << QStringList() << "";
        QTest::newRow("sin tipo de vista") << "11010101" << QStringList() << kAvisoRango;
        QTest::newRow("titulo") << "11030101" << QStringList() << kAvisoRango;
        QTest::newRow("sin datos adicionales")
            << "11030101001" << QStringList{EmpresaAdicional::config("USADATOSADIC", "NO")}
            << kAvisoRango;
    }
    void puertaParaTodaCuentaGrabada()
    {
        QFETCH(QString, cuenta);
        QFETCH(QStringList, datos);
        QFETCH(QString, avisoSola);
        EmpresaAdicional e(datos);
        shell::installStartupHooks();
        {
            Principal p;
            datosAdicionales(*p.w, cuenta);
            QVERIFY(e.dialogos.allUsed());
            QVERIFY(frmPLANORADIC::existe());
            frmPLANORADIC &w = frmPLANORADIC::instancia();
            e.ventana = &w;
            QVERIFY(QTest::qWaitForWindowActive(&w));
            QCOMPARE(w.txt(0)->text(), cuenta);
            QVERIFY(!w.txt(0)->isEnabled() && w.txt(1)->isEnabled());
            QTest::keyClick(w.txt(1), Qt::Key_Escape);
            QTRY_VERIFY(!frmPLANORADIC::existe());
        }
        // The window started alone, the account typed.
        frmPLANORADIC &w = e.abreSola();
        if (!avisoSola.isEmpty())
            e.dialogos.expectMsgBox(avisoSola, platform::vbOK);
        adicional::escribe(w.txt(0), cuenta);
        QVERIFY(e.dialogos.allUsed());
        QCOMPARE(w.txt(1)->isEnabled(), avisoSola.isEmpty());
    }

    // Asked for another account while the data typed for the first is unsaved, the window
    // asks before it drops them: No keeps the window and the typing, Yes builds it afresh
    // for the new account. Untouched, it gives way without a question.
    void otraCuentaPreguntaAntesDePerderLoEscrito()
    {
        EmpresaAdicional e;
        shell::installStartupHooks();
        Principal p;
        datosAdicionales(*p.w, QStringLiteral("11030101005"));
        QVERIFY(frmPLANORADIC::existe());
        QPointer<frmPLANORADIC> w = &frmPLANORADIC::instancia();
        e.ventana = w;
        QVERIFY(QTest::qWaitForWindowActive(w));
        adicional::escribe(caja(*w, "CONTACTO"), QStringLiteral("Entrega los martes"));

        p.w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(p.w));
        e.dialogos.expectMsgBox("¿Está seguro de abandonar la carga de datos?", platform::vbNo);
        datosAdicionales(*p.w, QStringLiteral("11030101002"));
        QVERIFY(e.dialogos.allUsed());
        QCOMPARE(e.dialogos.last().title, QStringLiteral("Atención!!!"));
        QVERIFY(!w.isNull() && w->isVisible());
        QCOMPARE(w->txt(0)->text(), QStringLiteral("11030101005"));
        QCOMPARE(caja(*w, "CONTACTO")->text(), QStringLiteral("Entrega los martes"));

        p.w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(p.w));
        e.dialogos.expectMsgBox("¿Está seguro de abandonar la carga de datos?", platform::vbYes);
        datosAdicionales(*p.w, QStringLiteral("11030101002"));
        QVERIFY(e.dialogos.allUsed());
        QTRY_VERIFY(w.isNull());
        QVERIFY(frmPLANORADIC::existe());
        e.ventana = &frmPLANORADIC::instancia();
        QCOMPARE(e.ventana->txt(0)->text(), QStringLiteral("11030101002"));
        QCOMPARE(caja(*e.ventana, "CALLE")->text(), QStringLiteral("Belgrano"));
        // Nothing typed there: the next account takes its place without a question.
        QPointer<frmPLANORADIC> segunda = e.ventana;
        p.w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(p.w));
        datosAdicionales(*p.w, QStringLiteral("11030101005"));
        QVERIFY(e.dialogos.allUsed());
        QTRY_VERIFY(segunda.isNull());
        e.ventana = &frmPLANORADIC::instancia();
        QCOMPARE(e.ventana->txt(0)->text(), QStringLiteral("11030101005"));
        QVERIFY(e.dialogos.shown().size() == 2);
    }

    // Another account asked for by the main window over the typed work: the question is
    // asked over this window, brought to the front, and No leaves it there holding its own
    // account, its header included; its save then writes that account and no other.
    void otraCuentaDejaLaVentanaConLaSuya()
    {
        EmpresaAdicional e;
        shell::installStartupHooks();
        Principal p;
        const auto contacto = [&](const QString &cuenta) {
            QStringList out;
            for (const QString &base : QStringList{"DEMO"} + EmpresaAdicional::kDestinos)
                out << e.filas("SELECT LTRIM(RTRIM(CONTACTO)) FROM PLANORADIC WHERE CODIGO = '"
                                   + cuenta + "'",
                               base);
            return out;
        };
        const QStringList otraAntes = contacto(QStringLiteral("11030101002"));
        datosAdicionales(*p.w, QStringLiteral("11030101005"));
        QVERIFY(frmPLANORADIC::existe());
        QPointer<frmPLANORADIC> w = &frmPLANORADIC::instancia();
        e.ventana = w;
        QVERIFY(QTest::qWaitForWindowActive(w));
        const QString titulo = w->LblTitulo->text();
        QCOMPARE(titulo, QStringLiteral("Gómez Hnos. S.H."));
        // The street emptied, not left: GRABAR stops there, after the account's check.
        QLineEdit *calle = caja(*w, "CALLE");
        calle->setFocus();
        calle->selectAll();
        QTest::keyClick(calle, Qt::Key_Delete);
        adicional::escribe(caja(*w, "CONTACTO"), QStringLiteral("Entrega los martes"));

        p.w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(p.w));
        adicional::VentanaDeCadaCaja cajas(e.dialogos);
        e.dialogos.expectMsgBox("¿Está seguro de abandonar la carga de datos?", platform::vbNo);
        datosAdicionales(*p.w, QStringLiteral("11030101002"));
        QVERIFY(e.dialogos.allUsed());
        QCOMPARE(cajas.activas.size(), size_t(1));
        QCOMPARE(cajas.activas.back().data(), static_cast<QWidget *>(w.data()));
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget *>(w.data()));

        e.dialogos.expectMsgBox("Debe ingresar el campo : Calle", platform::vbOK);
        QTest::keyClick(caja(*w, "CONTACTO"), Qt::Key_F2);
        QVERIFY(e.dialogos.allUsed());
        QCOMPARE(w->txt(0)->text(), QStringLiteral("11030101005"));
        QCOMPARE(w->LblTitulo->text(), titulo);
        adicional::escribe(calle, QStringLiteral("Colon"));
        QTest::keyClick(caja(*w, "CONTACTO"), Qt::Key_F2);
        QVERIFY(e.dialogos.allUsed());
        QTRY_VERIFY(w.isNull());
        QCOMPARE(contacto(QStringLiteral("11030101005")), QStringList(4, "Entrega los martes"));
        QCOMPARE(contacto(QStringLiteral("11030101002")), otraAntes);
    }

    // Started alone, an account pasted into the account box and not left: BORRAR takes it
    // first as the box left would (the account loaded, or refused) and deletes nothing, not
    // even asking; pressed again on the account loaded, it deletes that account's row.
    void borrarConOtraCuentaEnLaCaja_data()
    {
        QTest::addColumn<QString>("cuenta");
        QTest::addColumn<QString>("aviso");
        QTest::newRow("an account with a row") << "11030101004"
                                               << "";
        QTest::newRow("no such account") << "99999999"
                                         << "La cuenta ingresada no existe!!!";
        QTest::newRow("a title") << "11030101" << kAvisoRango;
    }
    void borrarConOtraCuentaEnLaCaja()
    {
        QFETCH(QString, cuenta);
        QFETCH(QString, aviso);
        EmpresaAdicional e;
        const auto filas = [&] {
            QStringList out;
            for (const QString &base : QStringList{"DEMO"} + EmpresaAdicional::kDestinos)
                out << e.filas("SELECT COUNT(*) FROM PLANORADIC", base);
            return out;
        };
        const QStringList antes = filas();
        frmPLANORADIC &w = e.abreSola();
        w.txt(0)->setFocus();
        QGuiApplication::clipboard()->setText(cuenta);
        QTest::keyClick(w.txt(0), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(w.txt(0)->text(), cuenta);
        QVERIFY(!w.BusquedaCodigo1->isVisible());
        if (!aviso.isEmpty())
            e.dialogos.expectMsgBox(aviso, platform::vbOK);
        // Released where the keyboard's focus is by then, as a keyboard releases it.
        QTest::keyPress(w.txt(0), Qt::Key_F10);
        QTest::keyRelease(QApplication::focusWidget(), Qt::Key_F10);
        QVERIFY(e.dialogos.allUsed());
        QCOMPARE(e.dialogos.shown().size(), size_t(aviso.isEmpty() ? 0 : 1));
        QCOMPARE(filas(), antes);
        if (!aviso.isEmpty()) {
            QVERIFY(!w.Modificando() && !w.Nuevo());
            return;
        }
        QVERIFY(w.Modificando() && !w.txt(0)->isEnabled());
        QCOMPARE(w.txt(0)->text(), cuenta);
        QCOMPARE(caja(w, "CALLE")->text(), QStringLiteral("Sarmiento"));
        e.dialogos.expectMsgBox("Confirma la baja de este registro?", platform::vbYes);
        QTest::keyClick(caja(w, "CONTACTO"), Qt::Key_F10);
        QVERIFY(e.dialogos.allUsed());
        for (const QString &base : QStringList{"DEMO"} + EmpresaAdicional::kDestinos)
            QVERIFY2(fila(e, cuenta, base).isEmpty(), qPrintable(base));
    }

    // Started alone: Esc on an empty window closes it and ends the program, also when the
    // program's start word opened it.
    void cierreSolaTerminaPrograma()
    {
        EmpresaAdicional e;
        startup::FijaLineaComando(QStringLiteral("@Server=EMBEBIDO;@DbName=DEMO;@Usuario=demo;"
                                                 "@Password=;@UsuarioLogeado=demo;@Caja=1; "
                                                 "planoradic"));
        shell::Main();
        QVERIFY(frmPLANORADIC::existe());
        frmPLANORADIC &w = frmPLANORADIC::instancia();
        e.ventana = &w;
        QVERIFY(w.FormaIndependiente && w.isVisible());
        QCOMPARE(w.windowTitle(), QStringLiteral("Plan General de Cuentas - Datos Adicionales -"));
        QVERIFY(!w.UtilVex1->ItemEnabled("CANCELAR") && w.UtilVex1->ItemEnabled("NUEVO"));
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QVERIFY_THROWS_EXCEPTION(platform::ProgramEnded,
                                 QTest::keyClick(w.txt(0), Qt::Key_Escape));
        QVERIFY(!frmPLANORADIC::existe());
        QVERIFY(!w.isVisible());
    }
};

PLANOR_TEST_CLASS(TstFrmPlanorAdic)
#include "tst_frmplanoradic.moc"
