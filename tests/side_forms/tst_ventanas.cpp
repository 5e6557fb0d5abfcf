/*
 * Drives the side windows of the accounting program through Qt Test: the chart-of-accounts tree,
 * the percentage calculator, the splash and About boxes, the VAT book and sub-journal assignment
 * lists, and the cash-flow group placement. Most tests build an Empresa from the INSERT script in
 * datos(), open a window through rules::KXDLL, work it with QTest clicks and keys, and answer its
 * message boxes and modal dialogs through testsupport::ScriptedDialogs. The results are then read
 * back with Empresa::filas. Screenshots are saved next to the executable. The cleanup slot deletes
 * every top-level window after each test, so the single-instance windows checked with existe()
 * start fresh.
 */
#include "EmpresaPrueba.h"
#include "TestHelpers.h"
#include "TestRegistry.h"

#include "platform/Dialogs.h"
#include "platform/Runtime.h"
#include "rules/ArbolCuentas.h"
#include "rules/KXDLL.h"
#include "side_forms/FrmAux.h"
#include "side_forms/FrmKX_About.h"
#include "side_forms/FrmPdcCashF.h"
#include "side_forms/FrmTreeCuentas.h"
#include "side_forms/Frm_LibrosIva.h"
#include "side_forms/Frm_Splash.h"
#include "side_forms/Frm_SubdiariosTC.h"
#include "side_forms/RegistraVentanas.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QDialog>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWindow>

using namespace side_forms;

namespace {

// Builds one INSERT followed by a GO line that ends the batch. The values are pasted in as
// written, so callers quote strings themselves. For example, ins("T", "A", "'x'") gives "INSERT
// INTO T (A) VALUES ('x')\nGO\n".
QString ins(const QString &tabla, const QString &columnas, const QString &valores)
{
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)\nGO\n").arg(tabla, columnas, valores);
}

// Builds one PLANOR row. compras and ventas are raw SQL text, so "NULL" can be passed, and the two
// bools become 0 or 1. Each QString::arg fills the lowest remaining placeholder, so the chained
// calls fill %1–%2 with code and description, then %3 with titulo, %4 with baja, and %5–%6 with
// the book flags.
QString cuenta(const char *codigo, const char *descripcion, bool titulo, const char *compras = "0",
               const char *ventas = "0", bool baja = false)
{
    return ins("PLANOR",
               "CODIGO, DESCRIPCION, TITULO, DADA_DE_BAJA, LIBRO_IVA_COMPRAS, LIBRO_IVA_VENTAS",
               QStringLiteral("'%1', '%2', %3, %4, %5, %6")
                   .arg(QLatin1String(codigo), QString::fromUtf8(descripcion))
                   .arg(int(titulo))
                   .arg(int(baja))
                   .arg(QLatin1String(compras), QLatin1String(ventas)));
}

// A small chart (titles 1, 11, 2; postable accounts under them), voucher types, a
// sub-journal, and a cash flow with groups, placed accounts and a principal account.
QStringList datos()
{
    QString s;
    // The purchases book starts as {"1", "1101"} and the sales book as {"1102", "2101"}. 1103 has
    // a NULL purchases flag, and 2102 is withdrawn. The VAT tests below count on exactly these
    // flags.
    s += cuenta("1", "Activo", true, "1", "0");
    s += cuenta("11", "Caja y Bancos", true);
    s += cuenta("1101", "Caja", false, "1", "0");
    s += cuenta("1102", "Banco Nación", false, "0", "1");
    s += cuenta("1103", "Banco Galicia", false, "NULL", "0");
    s += cuenta("1104", "Valores", false, "0", "0");
    s += cuenta("2", "Pasivo", true);
    s += cuenta("2101", "Proveedores", false, "0", "1");
    s += cuenta("2102", "Retirada", false, "0", "0", true);
    // Voucher codes are four characters wide with leading blanks. " R-T" carries a dash that
    // subJournalVoucherTypes expects to be dropped when stored.
    for (const char *tc : {"  FA", "  FB", "  NC", " R-T"})
        s += ins("TA_COMPROBANTES", "CODIGO, SISTEMA, DESCRIPCION",
                 QStringLiteral("'%1', 'VENTAS', 'Comprobante %1'").arg(QLatin1String(tc)));
    // Two codes start with QChar(0xFF). The sub-journal list shows the "RS" one and leaves out the
    // "*" one.
    s += ins("TA_COMPROBANTES", "CODIGO, SISTEMA, DESCRIPCION",
             QStringLiteral("'%1RS', 'VENTAS', 'Resumen'").arg(QChar(0xFF)));
    s += ins("TA_COMPROBANTES", "CODIGO, SISTEMA, DESCRIPCION",
             QStringLiteral("'%1*', 'VENTAS', 'Oculto'").arg(QChar(0xFF)));
    // The sub-journal code has two leading blanks. Its links use the lower-case "fb", which must
    // still tick FB, and "ZZ", which is not a voucher type.
    s +=
        ins("MA_SUBDIARIOS", "CODIGO, SECUENCIA, DESCRIPCION", "'  VT', 1, 'Subdiario de Ventas'");
    s += ins("MA_SUBDIARIOSCOMPROBANTES", "SUBDIARIO, TC", "'  VT', 'fb'");
    s += ins("MA_SUBDIARIOSCOMPROBANTES", "SUBDIARIO, TC", "'  VT', 'ZZ'");
    // These table names are bracketed because they contain a dash. Under CF1, 1101 and 1104 are
    // placed in Operativo and 2101 in Financiero, and 1102 is the principal account that
    // cashFlowGroup must refuse.
    s += ins("[MA_CASH-FLOW]", "CODIGO, DESCRIPCION", "'CF1', 'Flujo principal'");
    s += ins("[MA_CASH-GRUPO]", "CODIGO_CASH, NOMBRE", "'CF1', 'Operativo'");
    s += ins("[MA_CASH-GRUPO]", "CODIGO_CASH, NOMBRE", "'CF1', 'Financiero'");
    s += ins("[MA_CASH-GRUPO]", "CODIGO_CASH, NOMBRE", "'CF1', 'Inversion'");
    s += ins("[MA_CASH-DETALLE]", "CODIGO_CASH, CUENTA, NOMBRE_GRUPO, NOMBRE_SUBGRUPO",
             "'CF1', '1101', 'Operativo', 'Cobranzas'");
    s += ins("[MA_CASH-DETALLE]", "CODIGO_CASH, CUENTA, NOMBRE_GRUPO, NOMBRE_SUBGRUPO",
             "'CF1', '1104', 'Operativo', 'Pagos'");
    s += ins("[MA_CASH-DETALLE]", "CODIGO_CASH, CUENTA, NOMBRE_GRUPO, NOMBRE_SUBGRUPO",
             "'CF1', '2101', 'Financiero', 'Prestamos'");
    s += ins("MA_CASH_CTAS_PRINCIPALES", "CODIGO_CASH, CUENTA", "'CF1', '1102'");
    // The whole script goes back as one string in a one-element list.
    return {s};
}

// A company database built from datos(). It is opened first, and then the windows are registered
// so that KXDLL calls can open them.
class Empresa : public EmpresaPrueba {
public:
    Empresa() : EmpresaPrueba(datos())
    {
        abre();
        RegistraVentanas();
    }
    // Runs sql on a new connection to EMPRESA and returns one string per row, with every field
    // trimmed and the fields joined by '|', for example "CF1|1103|Operativo|Cobranzas". If the
    // recordset is not open, the list comes back empty. Because of the trimming, stored leading
    // blanks cannot be seen unless the query wraps them itself.
    QStringList filas(const QString &sql) const
    {
        auto cn = db.open(QStringLiteral("EMPRESA"));
        ado::Recordset rs = cn->Execute(sql);
        QStringList out;
        for (; rs.State() == ado::adStateOpen && !rs.EOF_(); rs.MoveNext()) {
            QStringList campos;
            for (int i = 0; i < rs.fieldCount(); ++i)
                campos << rs.Fields(i).Value().toString().trimmed();
            out << campos.join(QLatin1Char('|'));
        }
        return out;
    }
};

// The path of a screenshot file in the application's directory.
QString png(const QString &nombre)
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + nombre + ".png";
}

} // namespace

class TstVentanasLaterales : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this after every test function. deleteLater alone would only queue the
    // deletions, so the DeferredDelete events are sent at once. Resetting gCancelaArbol keeps a
    // stop request from reaching the next test's tree.
    void cleanup()
    {
        rules::gCancelaArbol = false;
        for (QWidget *w : QApplication::topLevelWidgets())
            w->deleteLater();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void treeWindowExpandsCollapsesAndStops()
    {
        Empresa empresa;
        rules::KXDLL kx;
        // Opens the single tree window, loaded with the chart as it stands now.
        kx.TreeCuentas();
        FrmTreeCuentas &w = FrmTreeCuentas::instancia();
        QVERIFY(w.isVisible());
        QTreeView *t = w.TreeV;
        rules::AccountTreeModel &m = *w.Modelo;
        // Row 0 is the root under its fixed title.
        QCOMPARE(m.index(0, 0).data().toString(), QStringLiteral("Plan General de Cuentas"));
        // The launcher reads the whole chart: the root and eight accounts.
        QCOMPARE(int(testsupport::nodosDelArbol(m).size()), 9);
        // An account added afterwards is not in the window's tree, expanded or not.
        empresa.ejecuta("INSERT INTO PLANOR (CODIGO, DESCRIPCION, TITULO, DADA_DE_BAJA) VALUES "
                        "('1105', 'Nueva', 0, 0)");

        // Counts the expanded nodes over every node of the model, the root included.
        auto expandidos = [&] {
            int n = 0;
            for (const QModelIndex &i : testsupport::nodosDelArbol(m))
                n += t->isExpanded(i);
            return n;
        };
        // The button starts pressed over a tree with its root alone open: the first click
        // collapses every node, the root included, the second expands every node.
        QCOMPARE(expandidos(), 1);
        QVERIFY(w.ChkRama->isChecked());
        QTest::mouseClick(w.ChkRama, Qt::LeftButton);
        QCOMPARE(expandidos(), 0);
        QVERIFY(!w.ChkRama->isChecked());
        QTest::mouseClick(w.ChkRama, Qt::LeftButton);
        QCOMPARE(expandidos(), 9);
        QVERIFY(w.ChkRama->isChecked());
        // Model keys are "A" followed by the account code. 1105 is still missing after a full
        // expansion, because expanding does not read the chart again.
        QVERIFY(!m.IndexOf(QStringLiteral("A1105")).isValid());
        QTest::mouseClick(w.ChkRama, Qt::LeftButton);
        QCOMPARE(expandidos(), 0);

        // "Actualizar" pressed while the pass lets events run: it stops after that node.
        w.IntervaloRespuestaMs = 0;
        int servidos = 0;
        // The hook counts each event pass and clicks Actualizar on the third. The test then
        // expects four expanded nodes.
        platform::setDoEventsHook([&] {
            if (++servidos == 3)
                QTest::mouseClick(w.CmdActualizar, Qt::LeftButton);
        });
        QTest::mouseClick(w.ChkRama, Qt::LeftButton);
        platform::setDoEventsHook([] {});
        QCOMPARE(expandidos(), 4);
        // The stop request is used up by the pass it stopped, so the flag is clear again.
        QVERIFY(!rules::gCancelaArbol);
        // Pressed while the last node's events run, it ends with that pass.
        QTest::mouseClick(w.ChkRama, Qt::LeftButton);
        QCOMPARE(expandidos(), 0);
        servidos = 0;
        // The click comes on the ninth pass, the last node, so all nine nodes are still expanded.
        platform::setDoEventsHook([&] {
            if (++servidos == 9)
                QTest::mouseClick(w.CmdActualizar, Qt::LeftButton);
        });
        QTest::mouseClick(w.ChkRama, Qt::LeftButton);
        platform::setDoEventsHook([] {});
        QCOMPARE(servidos, 9);
        QCOMPARE(expandidos(), 9);
        QVERIFY(!rules::gCancelaArbol);

        // With no pass running the button has nothing to stop: no request is left standing
        // for the next tree built.
        QTest::mouseClick(w.CmdActualizar, Qt::LeftButton);
        QVERIFY(!rules::gCancelaArbol);
        // Reopening reads the chart again. The 10 nodes are the root plus nine accounts: the eight
        // first shown and 1105, with 2102 still left out.
        kx.TreeCuentas();
        // Built again, the tree has the new account; withdrawn accounts are left out.
        QCOMPARE(int(testsupport::nodosDelArbol(m, true).size()), 10);
        QVERIFY(w.grab().save(png("FrmTreeCuentas")));
        // Closing deletes the window, so existe() turns false once the deferred delete has run.
        QTest::mouseClick(w.cmdClose, Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!FrmTreeCuentas::existe());
    }

    // Repainting and serving events after every node when asked to (the default waits
    // 50 ms between them so that a large chart is not laid out once per node).
    void treeExpandServesEventsBetweenNodes()
    {
        // This window is built directly, outside any company, and filled by hand.
        testsupport::TestEnv env;
        FrmTreeCuentas w;
        w.IntervaloRespuestaMs = 0;
        // A root plus 59 children makes 60 nodes, so the expand pass serves events 60 times.
        const QModelIndex raiz =
            w.Modelo->SetRoot("A", QStringLiteral("Plan General de Cuentas"), nullptr);
        for (int i = 1; i < 60; ++i)
            w.Modelo->Add("A", "A" + QString::number(i), QString::number(i));
        w.ChkRama->setChecked(true);
        int servidos = 0;
        platform::setDoEventsHook([&] { ++servidos; });
        w.ChkRama_Click();
        platform::setDoEventsHook([] {});
        QCOMPARE(servidos, 60);
        QVERIFY(w.TreeV->isExpanded(raiz));
        // The collapse pass serves none.
        w.ChkRama->setChecked(false);
        platform::setDoEventsHook([&] { ++servidos; });
        // The count stays at 60, which shows that collapsing served no events.
        w.ChkRama_Click();
        platform::setDoEventsHook([] {});
        QCOMPARE(servidos, 60);
        QVERIFY(!w.TreeV->isExpanded(raiz));
    }

    void calculator_data()
    {
        QTest::addColumn<double>("importe");
        QTest::addColumn<QStringList>("acciones"); // typed texts; "aceptar" / "cancelar" last
        QTest::addColumn<double>("calculo");
        // The amount is raised by the percentage typed: 1000 with 2.5 gives 1025, and 100 with -10
        // gives 90.
        QTest::newRow("2.5 percent") << 1000.0 << QStringList{"2.5", "aceptar"} << 1025.0;
        QTest::newRow("a discount") << 100.0 << QStringList{"-10", "aceptar"} << 90.0;
        // 12.5 × 1.01 = 12.625 rounds half to even, down to 12.62. 37.5 × 1.01 = 37.875 rounds up
        // to 37.88.
        QTest::newRow("half cent to even, down") << 12.5 << QStringList{"1", "aceptar"} << 12.62;
        QTest::newRow("half cent to even, up") << 37.5 << QStringList{"1", "aceptar"} << 37.88;
        QTest::newRow("fifteen") << 200.0 << QStringList{"15", "aceptar"} << 230.0;
        // Reading stops at the comma, so "12,5" counts as 12 and 100 becomes 112. An empty box
        // leaves the amount as it was.
        QTest::newRow("comma stops the number")
            << 100.0 << QStringList{"12,5", "aceptar"} << 112.0;
        QTest::newRow("empty box") << 80.0 << QStringList{"", "aceptar"} << 80.0;
        // Each Enter works from the original amount: 10 and then 20 gives 100 × 1.20 = 120, not
        // 132.
        QTest::newRow("last Enter counts, never compounded")
            << 100.0 << QStringList{"10", "20", "aceptar"} << 120.0;
        // Cancelling returns the untouched amount, so 200 comes back.
        QTest::newRow("cancelled") << 200.0 << QStringList{"15", "cancelar"} << 200.0;
    }
    void calculator()
    {
        QFETCH(double, importe);
        QFETCH(QStringList, acciones);
        QFETCH(double, calculo);
        Empresa empresa;
        // The scripted dialog service runs this lambda in place of the FrmAux modal loop and uses
        // its return value as the dialog's result.
        testsupport::ScriptedDialogs script;
        script.expectModal("FrmAux", [&](QDialog &d) {
            auto &w = static_cast<FrmAux &>(d);
            for (const QString &a : acciones) {
                if (a == "aceptar") {
                    QTest::mouseClick(w.CmdAceptar, Qt::LeftButton);
                } else if (a == "cancelar") {
                    // Enter first computes a value, so the cancel case shows that a computed
                    // result is thrown away.
                    QTest::keyClick(w.txtfields0, Qt::Key_Return);
                    QTest::mouseClick(w.cmdCancelar, Qt::LeftButton);
                } else {
                    // Each typed entry replaces the whole box: select all, erase, type, then Enter
                    // to compute.
                    w.txtfields0->setFocus();
                    w.txtfields0->selectAll();
                    QTest::keyClick(w.txtfields0, Qt::Key_Backspace);
                    QTest::keyClicks(w.txtfields0, a);
                    QTest::keyClick(w.txtfields0, Qt::Key_Return);
                }
            }
            return w.result();
        });
        // calc starts at 12345, so every case proves the result is written over. imp must come
        // back unchanged.
        QVariant imp = importe, calc = 12345;
        rules::KXDLL().CalculoAux(imp, calc);
        QVERIFY(script.allUsed());
        QCOMPARE(imp.toDouble(), importe);
        QCOMPARE(calc.toDouble(), calculo);
    }

    // Aceptar leaves a Tab for the window that called: its focus moves past the field.
    void calculatorAcceptMovesTheCallersFocusOn()
    {
        Empresa empresa;
        QWidget llamador;
        auto *importe = new QLineEdit(&llamador);
        auto *siguiente = new QLineEdit(&llamador);
        auto *l = new QVBoxLayout(&llamador);
        l->addWidget(importe);
        l->addWidget(siguiente);
        llamador.show();
        // The caller must really be the active window, so that the Tab the calculator leaves
        // behind lands on its focused field.
        llamador.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&llamador));
        importe->setFocus();
        testsupport::ScriptedDialogs script;
        script.expectModal("FrmAux", [&](QDialog &d) {
            auto &w = static_cast<FrmAux &>(d);
            QTest::keyClicks(w.txtfields0, "10");
            QTest::mouseClick(w.CmdAceptar, Qt::LeftButton);
            return w.result();
        });
        QVariant imp = 50.0, calc;
        rules::KXDLL().CalculoAux(imp, calc);
        QVERIFY(script.allUsed());
        QCOMPARE(calc.toDouble(), 55.0);
        // Straight after CalculoAux the focus has not moved yet. The Tab is delivered from the
        // event queue, so only processEvents moves it to siguiente.
        QVERIFY(importe->hasFocus());
        QCoreApplication::processEvents();
        QVERIFY(siguiente->hasFocus());
    }

    // Keys on the shown calculator: Esc does nothing (in the box or on a button), so only
    // the close box leaves with the last result; the Enter that computes moves the focus on
    // to Aceptar, and a second Enter presses it.
    void calculatorKeys_data()
    {
        QTest::addColumn<QStringList>("teclas");
        QTest::addColumn<bool>("abierta");
        QTest::addColumn<double>("calculo");
        QTest::newRow("Esc does nothing, the close box keeps the result")
            << QStringList{"10", "Esc", "Enter", "Esc"} << true << 110.0;
        QTest::newRow("a second Enter presses Aceptar")
            << QStringList{"10", "Enter", "Enter"} << false << 110.0;
    }
    void calculatorKeys()
    {
        QFETCH(QStringList, teclas);
        QFETCH(bool, abierta);
        QFETCH(double, calculo);
        Empresa empresa;
        testsupport::ScriptedDialogs script;
        bool seguia = false;
        script.expectModal("FrmAux", [&](QDialog &d) {
            // The dialog is shown and activated so that key presses reach a real focus widget. A
            // return of -1 signals that it never became active.
            d.show();
            d.activateWindow();
            if (!QTest::qWaitForWindowActive(&d))
                return -1;
            for (const QString &t : teclas) {
                // With no focus widget left, the dialog has closed and the remaining keys are
                // skipped.
                QWidget *foco = QApplication::focusWidget();
                if (!foco) // the window has closed
                    break;
                if (t == "Enter")
                    QTest::keyClick(foco, Qt::Key_Return);
                else if (t == "Esc")
                    QTest::keyClick(foco, Qt::Key_Escape);
                else
                    QTest::keyClicks(foco, t);
            }
            // Records whether the keys left the window open. If so, it is closed as if by its
            // close box, which keeps the last result: 100 + 10 % = 110.
            seguia = d.isVisible();
            if (seguia)
                d.close();
            return d.result();
        });
        QVariant imp = 100.0, calc;
        rules::KXDLL().CalculoAux(imp, calc);
        QVERIFY(script.allUsed());
        QCOMPARE(seguia, abierta);
        QCOMPARE(calc.toDouble(), calculo);
    }

    void splashAndAbout()
    {
        Empresa empresa;
        // With the version cleared, the splash must show the program's own version number.
        rules::gProductVersion.clear();
        rules::KXDLL kx;
        kx.CargaSplash();
        Frm_Splash &s = Frm_Splash::instancia();
        // No version given: the program's own, never a bare "Versión ".
        QVERIFY2(
            QRegularExpression("^Versión \\d+(\\.\\d+)+$").match(s.lblVersion->text()).hasMatch(),
            qPrintable(s.lblVersion->text()));
        // Kept so that the About box shown later under a cleared version can be compared with it.
        const QString propia = s.lblVersion->text();
        kx.setProductVersion(QStringLiteral("3.2.1"));
        QVERIFY(s.grab().save(png("Frm_Splash")));
        // Esc closes and deletes the splash.
        QTest::keyClick(&s, Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!Frm_Splash::existe());
        // Repainting when no splash is open loads one and leaves it hidden.
        kx.RefrescaSplash();
        QVERIFY(Frm_Splash::existe() && !Frm_Splash::instancia().isVisible());
        QCOMPARE(Frm_Splash::instancia().lblVersion->text(), QStringLiteral("Versión 3.2.1"));
        kx.DesCargaSplash();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!Frm_Splash::existe());

        kx.CargaAbout();
        FrmKX_About &a = FrmKX_About::instancia();
        QVERIFY(a.windowTitle().startsWith(QStringLiteral("Acerca de ")));
        QCOMPARE(a.lblVersion->text(), QStringLiteral("Versión 3.2.1"));
        QVERIFY(a.grab().save(png("FrmKX_About")));
        // The real box over the window: its text dark on the box's own light grey; the
        // window's white text on dark blue does not reach it.
        {
            // With no dialog service, the real QMessageBox appears, so its look can be checked.
            platform::setDialogService(nullptr);
            testsupport::showActive(a, "FrmKX_About");
            QImage texto;
            // A zero timer runs inside the modal loop that the click below starts. Clicking the
            // box's first button ends that loop, so mouseClick returns.
            QTimer::singleShot(0, [&] {
                auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                QVERIFY(box);
                // Over the window as its transient, not its child.
                QVERIFY(!box->parentWidget());
                QCOMPARE(box->windowHandle()->transientParent(), a.windowHandle());
                QVERIFY(box->grab().save(png("FrmKX_About_Informacion")));
                for (QLabel *l : box->findChildren<QLabel *>())
                    if (l->text().startsWith("La información del sistema"))
                        texto = l->grab().toImage();
                box->buttons().front()->click();
            });
            QTest::mouseClick(a.cmdSysInfo, Qt::LeftButton);
            QVERIFY(!texto.isNull());
            // Counts the pixels darker than grey 100 in the label's image. More than 40 shows that
            // dark text was drawn on a light background.
            int oscuros = 0;
            for (int y = 0; y < texto.height(); ++y)
                for (int x = 0; x < texto.width(); ++x)
                    oscuros += qGray(texto.pixel(x, y)) < 100 ? 1 : 0;
            QVERIFY2(oscuros > 40, qPrintable(QString::number(oscuros)));
        }
        // No system-information program here: the user is told, and no window opens.
        {
            // Through the scripted service, the same button only gives the unavailable-information
            // message.
            testsupport::ScriptedDialogs script;
            script.expectMsgBox(
                QStringLiteral("La información del sistema no está disponible en este momento"),
                platform::vbOK);
            QTest::mouseClick(a.cmdSysInfo, Qt::LeftButton);
            QVERIFY(script.allUsed());
            QVERIFY(a.findChildren<QDialog *>().isEmpty());
        }
        QString valor = QStringLiteral("x");
        // GetKeyValue fails here and empties the value it was given, which started as "x".
        QVERIFY(!a.GetKeyValue(0, QStringLiteral("SOFTWARE"), QStringLiteral("PATH"), valor));
        QVERIFY(valor.isEmpty());
        QTest::keyClick(&a, Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!FrmKX_About::existe());
        // Clearing the version again makes the reopened About box show the program's own version,
        // the same one the splash showed.
        rules::gProductVersion.clear();
        kx.CargaAbout();
        QCOMPARE(FrmKX_About::instancia().lblVersion->text(), propia);
        QVERIFY(FrmKX_About::instancia().grab().save(png("FrmKX_About_VersionPropia")));
        QTest::keyClick(&FrmKX_About::instancia(), Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void vatBooks_data()
    {
        QTest::addColumn<bool>("compras");
        QTest::addColumn<QStringList>("tildar");   // codes ticked, after "Deseleccionar Todo"
        QTest::addColumn<QString>("mensaje");      // empty: accepted and closed
        QTest::addColumn<QStringList>("guardado"); // codes in the book afterwards
        // Clearing every tick and accepting empties the book, including the title "1" that held
        // the purchases flag.
        QTest::newRow("nothing ticked clears the book, titles too")
            << true << QStringList{} << "" << QStringList{};
        QTest::newRow("purchases")
            << true << QStringList{"1103", "1104"} << "" << QStringList{"1103", "1104"};
        // 1102 belongs to the sales book, so the purchases book keeps its rows {"1", "1101"} and
        // the message names the other book.
        QTest::newRow("account of the other book")
            << true << QStringList{"1102"} << "La Cuenta 1102 fue asignada al Libro I.V.A. Ventas"
            << QStringList{"1", "1101"};
        // For sales, 1101 belongs to purchases. The two accounts ticked before it are not saved,
        // and sales keeps {"1102", "2101"}.
        QTest::newRow("conflict on the third rolls back the first two")
            << false << QStringList{"1101", "1103", "1104"}
            << "La Cuenta 1101 fue asignada al Libro I.V.A. Compras"
            << QStringList{"1102", "2101"};
        QTest::newRow("conflict after two accepted accounts")
            << false << QStringList{"1103", "1104", "2101", "1101"}
            << "La Cuenta 1101 fue asignada al Libro I.V.A. Compras"
            << QStringList{"1102", "2101"};
    }
    void vatBooks()
    {
        QFETCH(bool, compras);
        QFETCH(QStringList, tildar);
        QFETCH(QString, mensaje);
        QFETCH(QStringList, guardado);
        Empresa empresa;
        // true opens the purchases book and false opens the sales book. The title follows the
        // choice.
        rules::KXDLL().LibrosIva(compras);
        Frm_LibrosIva &w = Frm_LibrosIva::instancia();
        QCOMPARE(w.windowTitle(),
                 compras ? QStringLiteral("Asignación de Cuentas al Libro de I.V.A. "
                                          "Compras")
                         : QStringLiteral("Asignación de Cuentas al Libro de I.V.A. "
                                          "Ventas"));
        // Postable accounts only, in code order; NULL shows unticked.
        QCOMPARE(w.Lista.Cantidad(), 6);
        QCOMPARE(w.Lista.Texto(1), QStringLiteral("1102--Banco Nación"));
        QVERIFY(!w.Lista.Marcada(2));
        if (compras)
            QVERIFY(w.Lista.Marcada(0));
        QTest::mouseClick(w.CmdDeSeleccionar, Qt::LeftButton);
        // Rows are matched on their first four characters, the code. Each tick is a real click on
        // the box at the row's left edge.
        for (int i = 0; i < w.Lista.Cantidad(); ++i)
            if (tildar.contains(w.Lista.Texto(i).left(4))) {
                const QRect r = w.lst->visualRect(w.Lista.index(i));
                // The tick box sits at the row's left edge.
                QTest::mouseClick(w.lst->viewport(), Qt::LeftButton, {},
                                  r.topLeft() + QPoint(r.height() / 2 + 2, r.height() / 2));
            }
        for (int i = 0; i < w.Lista.Cantidad(); ++i)
            QCOMPARE(w.Lista.Marcada(i), tildar.contains(w.Lista.Texto(i).left(4)));
        testsupport::ScriptedDialogs script;
        // A message is expected only in the failing cases. An empty message means the save must
        // succeed.
        if (!mensaje.isEmpty())
            script.expectMsgBox(mensaje, platform::vbOK);
        // Enter in the list presses Aceptar.
        w.lst->setFocus();
        QTest::keyClick(w.lst, Qt::Key_Return);
        QVERIFY(script.allUsed());
        const QString columna = compras ? "LIBRO_IVA_COMPRAS" : "LIBRO_IVA_VENTAS";
        QCOMPARE(
            empresa.filas("SELECT CODIGO FROM PLANOR WHERE " + columna + " = 1 ORDER BY CODIGO"),
            guardado);
        // A successful save closes and deletes the window. A refused one leaves it open with its
        // ticks.
        if (mensaje.isEmpty()) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(!Frm_LibrosIva::existe());
        } else {
            QVERIFY(w.isVisible());
            QVERIFY(w.grab().save(png("Frm_LibrosIva")));
        }
    }

    // An account stored with leading blanks is marked as stored; an account gone since the
    // window loaded fails the whole book, told, with the window left open; a second launch
    // while the window is open does not change the book it writes.
    void vatBookMarksTheStoredCodeInTheBookItLoaded()
    {
        Empresa empresa;
        // The new code is stored with two leading blanks. It is listed first and shown trimmed.
        empresa.ejecuta("INSERT INTO PLANOR (CODIGO, DESCRIPCION, TITULO, DADA_DE_BAJA, "
                        "LIBRO_IVA_COMPRAS, LIBRO_IVA_VENTAS) VALUES ('  1105', 'Percepciones', "
                        "0, 0, 0, 0)");
        const QString compras = QStringLiteral(
            "SELECT CODIGO FROM PLANOR WHERE LIBRO_IVA_COMPRAS = 1 ORDER BY CODIGO");
        const QString ventas =
            QStringLiteral("SELECT CODIGO FROM PLANOR WHERE LIBRO_IVA_VENTAS = 1 ORDER BY CODIGO");
        const QStringList ventasAntes = empresa.filas(ventas);
        rules::KXDLL().LibrosIva(true);
        Frm_LibrosIva &w = Frm_LibrosIva::instancia();
        QCOMPARE(w.Lista.Cantidad(), 7);
        QCOMPARE(w.Lista.Texto(0), QStringLiteral("1105--Percepciones"));
        // A second launch with false clears Escompras, but the title, and the book written below,
        // stay purchases.
        rules::KXDLL().LibrosIva(false);
        QVERIFY(!w.Escompras);
        QCOMPARE(w.windowTitle(),
                 QStringLiteral("Asignación de Cuentas al Libro de I.V.A. Compras"));
        // Clicks the tick box of a row, using the same geometry as in vatBooks.
        const auto tilda = [&](int fila) {
            const QRect r = w.lst->visualRect(w.Lista.index(fila));
            QTest::mouseClick(w.lst->viewport(), Qt::LeftButton, {},
                              r.topLeft() + QPoint(r.height() / 2 + 2, r.height() / 2));
        };
        QTest::mouseClick(w.CmdDeSeleccionar, Qt::LeftButton);
        tilda(0); // 1105
        tilda(4); // 1104
        QVERIFY(w.Lista.Texto(4).startsWith(QLatin1String("1104--")));
        QVERIFY(w.Lista.Marcada(0) && w.Lista.Marcada(4));

        // 1104 is deleted elsewhere: nothing is saved and the user is told.
        empresa.ejecuta("DELETE FROM PLANOR WHERE CODIGO = '1104'");
        const QStringList comprasAntes = empresa.filas(compras);
        testsupport::ScriptedDialogs script;
        script.expectMsgBox("La Cuenta 1104 no se encontró", platform::vbOK);
        QTest::mouseClick(w.CmdAceptar, Qt::LeftButton);
        QVERIFY(script.allUsed());
        QCOMPARE(empresa.filas(compras), comprasAntes);
        QVERIFY(w.isVisible());

        // Without it, the book the window loaded (purchases) takes the stored "  1105".
        tilda(4);
        QTest::mouseClick(w.CmdAceptar, Qt::LeftButton);
        QVERIFY(script.allUsed());
        // filas trims, so the stored "  1105" reads as "1105". The sales book is left as it was
        // before the window opened.
        QCOMPARE(empresa.filas(compras), QStringList{"1105"});
        QCOMPARE(empresa.filas(ventas), ventasAntes);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!Frm_LibrosIva::existe());
    }

    void subJournalVoucherTypes()
    {
        Empresa empresa;
        // The code is passed with a trailing blank and still finds the sub-journal stored as "
        // VT".
        rules::KXDLL().SubdiariosTC(QStringLiteral("  VT "));
        Frm_SubdiariosTC &w = Frm_SubdiariosTC::instancia();
        QCOMPARE(w.lblDescSubdiario->text(), QStringLiteral("Subdiario de Ventas"));
        QCOMPARE(w.windowTitle(),
                 QStringLiteral("Asignación de Comprobantes a Subdiarios Subdiario de Ventas"));
        // Only the code "ÿ*" itself is left out: "*" is no wildcard in the filter; "fb" ticks
        // FB regardless of case; ZZ, no longer a voucher type, is not shown.
        QCOMPARE(w.Lista.Cantidad(), 5);
        QCOMPARE(w.Lista.Texto(0), QStringLiteral("  FA--Comprobante   FA"));
        QCOMPARE(w.Lista.Texto(4), QStringLiteral(" %1RS--Resumen").arg(QChar(0xFF)));
        QVERIFY(!w.Lista.Marcada(0));
        QVERIFY(w.Lista.Marcada(1));
        QVERIFY(w.grab().save(png("Frm_SubdiariosTC")));
        // Rows 0 (FA) and 3 (R-T) are ticked on top of FB, which was loaded ticked.
        w.Lista.Marca(0, true);
        w.Lista.Marca(3, true);
        QTest::mouseClick(w.CmdAceptar, Qt::LeftButton);
        // The sub-journal's rows are replaced; "R-T" is stored without its dash.
        QCOMPARE(empresa.filas("SELECT SUBDIARIO, TC FROM MA_SUBDIARIOSCOMPROBANTES ORDER BY TC"),
                 (QStringList{"VT|FA", "VT|FB", "VT|RT"}));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!Frm_SubdiariosTC::existe());

        // Nothing ticked removes every type of the sub-journal.
        rules::KXDLL().SubdiariosTC(QStringLiteral("VT"));
        QTest::mouseClick(Frm_SubdiariosTC::instancia().CmdDeSeleccionar, Qt::LeftButton);
        QTest::mouseClick(Frm_SubdiariosTC::instancia().CmdAceptar, Qt::LeftButton);
        QCOMPARE(empresa.filas("SELECT COUNT(*) FROM MA_SUBDIARIOSCOMPROBANTES"),
                 QStringList{"0"});
    }

    void cashFlowGroup_data()
    {
        QTest::addColumn<QString>("cuenta");
        QTest::addColumn<QString>("grupo");    // chosen from the list; empty: first offered
        QTest::addColumn<QString>("subgrupo"); // chosen from the list
        QTest::addColumn<QString>("mensaje");
        QTest::addColumn<int>("respuesta");
        QTest::addColumn<QString>("fila"); // the account's row afterwards
        // Defaults alone: the CF1 code, the first group Operativo, and the chosen sub-group. 1103
        // has no row yet, so it is written without a question.
        QTest::newRow("new account placed") << "1103"
                                            << ""
                                            << "Cobranzas"
                                            << "" << 0 << "CF1|1103|Operativo|Cobranzas";
        // 2101 sits in Financiero. Yes moves it to Operativo/Pagos, and No leaves its row
        // unchanged.
        QTest::newRow("other group, Yes moves it")
            << "2101"
            << ""
            << "Pagos"
            << "se encuentra asociada al grupo Financiero" << int(platform::vbYes)
            << "CF1|2101|Operativo|Pagos";
        QTest::newRow("other group, No keeps it")
            << "2101"
            << ""
            << "Pagos"
            << "se encuentra asociada al grupo Financiero" << int(platform::vbNo)
            << "CF1|2101|Financiero|Prestamos";
        // 1101 is already in Operativo under Cobranzas. Yes moves it to Pagos.
        QTest::newRow("other sub-group") << "1101"
                                         << ""
                                         << "Pagos"
                                         << "asociada a más de un Sub-Grupo"
                                         << int(platform::vbYes) << "CF1|1101|Operativo|Pagos";
        // 1102 is a principal account. The message only takes OK and no row is written, so the
        // joined result is empty.
        QTest::newRow("principal account")
            << "1102"
            << ""
            << "Cobranzas"
            << "cuentas principales del flujo de fondos" << int(platform::vbOK) << "";
        // Inversion has no placed rows, so no sub-group is offered and the save stops for missing
        // data.
        QTest::newRow("no sub-group offered")
            << "1103"
            << "Inversion"
            << ""
            << "Faltan completar datos!!!" << int(platform::vbOK) << "";
    }
    void cashFlowGroup()
    {
        QFETCH(QString, cuenta);
        QFETCH(QString, grupo);
        QFETCH(QString, subgrupo);
        QFETCH(QString, mensaje);
        QFETCH(int, respuesta);
        QFETCH(QString, fila);
        Empresa empresa;
        rules::KXDLL().CashFCta(cuenta);
        FrmPdcCashF &w = FrmPdcCashF::instancia();
        QCOMPARE(w.CmbCash->currentText(), QStringLiteral("CF1"));
        QCOMPARE(w.CmbGrupo->currentText(), QStringLiteral("Operativo"));
        // Typing in the lists does nothing.
        QTest::keyClicks(w.CmbGrupo->lineEdit(), "xy");
        QCOMPARE(w.CmbGrupo->currentText(), QStringLiteral("Operativo"));
        if (!grupo.isEmpty()) {
            // setCurrentIndex does not emit activated, so the signal is sent by hand to make the
            // window load the group's sub-groups.
            w.CmbGrupo->setCurrentIndex(w.CmbGrupo->findText(grupo));
            emit w.CmbGrupo->activated(w.CmbGrupo->currentIndex());
        }
        if (!subgrupo.isEmpty()) {
            w.CmbSubgrupo->setCurrentIndex(w.CmbSubgrupo->findText(subgrupo));
            QCOMPARE(w.CmbSubgrupo->currentText(), subgrupo);
        }
        if (cuenta == "1103" && grupo.isEmpty())
            QVERIFY(w.grab().save(png("FrmPdcCashF")));
        testsupport::ScriptedDialogs script;
        if (!mensaje.isEmpty())
            script.expectMsgBox(mensaje, respuesta);
        QTest::mouseClick(w.CmdAceptar, Qt::LeftButton);
        QVERIFY(script.allUsed());
        // All of the account's rows are joined with ';'. An empty string means no row exists.
        QCOMPARE(empresa
                     .filas("SELECT CODIGO_CASH, CUENTA, NOMBRE_GRUPO, NOMBRE_SUBGRUPO FROM "
                            "[MA_CASH-DETALLE] WHERE CUENTA = '"
                            + cuenta + "'")
                     .join(';'),
                 fila);
    }

    // A row stored with blanks around its code and account is found trimmed, and rewritten
    // whole: the code and the account as trimmed too.
    void cashFlowRewriteTrimsCodeAndAccount()
    {
        Empresa empresa;
        // Blanks are padded around the stored code and account, to show that the search trims
        // them.
        empresa.db.open(QStringLiteral("EMPRESA"))
            ->Execute("UPDATE [MA_CASH-DETALLE] SET CODIGO_CASH = ' CF1 ', CUENTA = '  2101 ' "
                      "WHERE CUENTA = '2101'");
        // The account is passed with a leading blank as well.
        rules::KXDLL().CashFCta(" 2101");
        FrmPdcCashF &w = FrmPdcCashF::instancia();
        w.CmbSubgrupo->setCurrentIndex(w.CmbSubgrupo->findText("Pagos"));
        testsupport::ScriptedDialogs script;
        script.expectMsgBox("asociada al grupo Financiero", platform::vbYes);
        QTest::mouseClick(w.CmdAceptar, Qt::LeftButton);
        QVERIFY(script.allUsed());
        // The angle brackets make stored blanks visible. The row is written back with "CF1" and
        // "2101" trimmed.
        QCOMPARE(empresa.filas("SELECT '<' + CODIGO_CASH + '>', '<' + CUENTA + '>', "
                               "NOMBRE_GRUPO, NOMBRE_SUBGRUPO FROM [MA_CASH-DETALLE] WHERE "
                               "RTRIM(LTRIM(CUENTA)) = '2101'"),
                 QStringList{"<CF1>|<2101>|Operativo|Pagos"});
    }

    // The row compared is the row rewritten. While the user answers the group question,
    // another workstation removes that row; the account's other row under the code is not
    // rewritten in its place: nothing is written and the user is told.
    void cashFlowRewritesTheRowItCompared()
    {
        Empresa empresa;
        auto otra = empresa.db.open(QStringLiteral("EMPRESA"));
        // This second row for 1104 under Cobranzas gives the account two rows under CF1.
        otra->Execute("INSERT INTO [MA_CASH-DETALLE] (CODIGO_CASH, CUENTA, NOMBRE_GRUPO, "
                      "NOMBRE_SUBGRUPO) VALUES ('CF1', '1104', 'Operativo', 'Cobranzas')");
        rules::KXDLL().CashFCta("1104");
        FrmPdcCashF &w = FrmPdcCashF::instancia();
        // Choosing Financiero offers Prestamos first, so the group question is about moving 1104
        // out of Operativo.
        w.CmbGrupo->setCurrentIndex(w.CmbGrupo->findText("Financiero"));
        emit w.CmbGrupo->activated(w.CmbGrupo->currentIndex());
        QCOMPARE(w.CmbSubgrupo->currentText(), QStringLiteral("Prestamos"));

        testsupport::ScriptedDialogs script;
        // Yes to the move, then the notice that another user changed the row.
        script.expectMsgBox("asociada al grupo Operativo", platform::vbYes);
        script.expectMsgBox("modificada por otro usuario", platform::vbOK);
        // The other workstation acts while the question is on screen.
        struct Mientras : platform::DialogService {
            testsupport::ScriptedDialogs *script = nullptr;
            std::function<void()> antes;
            int msgBox(const QString &p, int b, const QString &t) override
            {
                if (antes)
                    std::exchange(antes, nullptr)();
                return script->msgBox(p, b, t);
            }
            std::optional<QString> inputBox(const QString &p, const QString &t,
                                            const QString &d) override
            {
                return script->inputBox(p, t, d);
            }
            int execModal(QDialog &d, const QString &n) override
            {
                return script->execModal(d, n);
            }
        } mientras;
        mientras.script = &script;
        // Removes the Pagos row of 1104 while the question is on screen.
        mientras.antes = [&] {
            otra->Execute("DELETE FROM [MA_CASH-DETALLE] WHERE CUENTA = '1104' AND "
                          "NOMBRE_SUBGRUPO = 'Pagos'");
        };
        platform::setDialogService(&mientras);
        QTest::mouseClick(w.CmdAceptar, Qt::LeftButton);
        // Puts the plain script back as the dialog service.
        platform::setDialogService(&script);
        QVERIFY(script.allUsed());
        // Only the untouched Cobranzas row is left. Nothing was rewritten in place of the deleted
        // row.
        QCOMPARE(empresa.filas("SELECT CODIGO_CASH, CUENTA, NOMBRE_GRUPO, NOMBRE_SUBGRUPO FROM "
                               "[MA_CASH-DETALLE] WHERE CUENTA = '1104'"),
                 QStringList{"CF1|1104|Operativo|Cobranzas"});
        // The refused save leaves the window open, so it is closed here.
        QVERIFY(FrmPdcCashF::existe() && w.isVisible());
        w.close();
    }
};

PLANOR_TEST_CLASS(TstVentanasLaterales)
#include "tst_ventanas.moc"
