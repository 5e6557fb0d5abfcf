// The account tree, the parent-title list with the next free code, and the custom-field
// grid, on the demo company and on small charts of other level widths, driven with keys and
// mouse clicks on the real window.

#include "EmpresaDemo.h"
#include "EmpresaGrupos.h"
#include "TestRegistry.h"
#include "VentanaUtil.h"

#include "accounts/CodigoLibre.h"
#include "accounts/FrmPLANOR.h"
#include "startup/LBM_Common.h"
#include "suite/UtilForm.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTabBar>
#include <QTest>
#include <QToolBar>
#include <QTreeView>

using accounts::FrmPLANOR;
using accounts::PropuestaCodigo;
using ventana::nodoDe;

namespace {

// The level widths as settings, e.g. "1-1-1-2" (missing levels get no digits).
QStringList anchos(const QString &w)
{
    const char *const claves[6] = {"DIGITOS_CAPITULO", "DIGITOS_SUBCAPITULO", "DIGITOS_RUBRO",
                                   "DIGITOS_SUBRUBRO", "DIGITOS_CUENTA",      "DIGITOS_SUBCUENTA"};
    const QStringList d = w.split('-');
    QStringList sql;
    for (int i = 0; i < 6; ++i)
        sql << QStringLiteral("UPDATE TA_CONFIGURACION SET VALOR = '%1' WHERE CLAVE = '%2'")
                   .arg(d.value(i, "0"), QLatin1String(claves[i]));
    return sql;
}

// Accounts as "code:title:view[:retired]", e.g. "111:T", "11102:I:CL", "11105:I::B".
QStringList cuentas(const QString &lista)
{
    QStringList sql{"DELETE FROM PLANOR"};
    for (const QString &c : lista.split(' ', Qt::SkipEmptyParts)) {
        const QStringList p = c.split(':');
        const QString vista = p.value(2).isEmpty() ? "NULL" : "'" + p.value(2) + "'";
        sql << QStringLiteral("INSERT INTO PLANOR (CODIGO,DESCRIPCION,TITULO,TipoVista,"
                              "DADA_DE_BAJA) VALUES ('%1','Cuenta %1',%2,%3,%4)")
                   .arg(p[0], p.value(1) == "T" ? "1" : "0", vista, p.value(3) == "B" ? "1" : "0");
    }
    return sql;
}

// The tree's shape as "code(child child(...))", from the root's children, every branch
// opened.
QString forma(FrmPLANOR &w)
{
    return ventana::forma(*w.ModeloArbol, w.ModeloArbol->Root());
}

bool editorAbierto(QTreeView *arbol)
{
    for (QWidget *e : arbol->viewport()->findChildren<QWidget *>())
        if (e->isVisible())
            return true;
    return false;
}

// The chart of varied widths used by several tests: levels 1-1-1-2.
const QString kChico = "1:T 11:T 111:T 11101:I 11102:I:CL 11103:I 11104:I:PR 11105:I::B "
                       "112:T:CL 11201:I 12:T 2:T";

} // namespace

class TstArbol : public QObject {
    Q_OBJECT

private slots:
    void treeShapeAndCustomerFilter_data()
    {
        QTest::addColumn<QString>("filtro");
        QTest::addColumn<QString>("esperado");
        // 11201 lands under 111, the nearest shorter key before it, when 112 is left out.
        const QString sin = "1(11(111(11101 11103 11201)) 12) 2";
        const QString con = "1(11(111(11101 11102 11103 11104) 112(11201)) 12) 2";
        QTest::newRow("missing") << "<none>" << sin;
        QTest::newRow("blank") << " " << sin;
        QTest::newRow("NO") << "NO" << sin;
        QTest::newRow("no") << "no" << sin;
        QTest::newRow("SI") << "SI" << con;
        QTest::newRow("other") << "X" << con;
    }
    // Retired accounts never appear; CL and PR accounts (and the accounts placed under a
    // left-out title) only when the setting is not "NO".
    void treeShapeAndCustomerFilter()
    {
        QFETCH(QString, filtro);
        QFETCH(QString, esperado);
        QStringList datos = anchos("1-1-1-2") + cuentas(kChico);
        datos << "DELETE FROM TA_CONFIGURACION WHERE CLAVE = 'PlanCuentas_ClyPr'";
        if (filtro != "<none>")
            datos << EmpresaDemo::config("PlanCuentas_ClyPr", filtro);
        EmpresaDemo empresa(datos);
        FrmPLANOR &w = empresa.abre();
        QCOMPARE(w.ModeloArbol->rowCount(), 1);
        const QModelIndex raiz = w.ModeloArbol->index(0, 0);
        QCOMPARE(raiz.data().toString(), QString("Plan General de Cuentas"));
        QVERIFY(w.TreeV->isExpanded(raiz));
        QCOMPARE(forma(w), "(" + esperado + ")");
        QCOMPARE(nodoDe(w, "111").data().toString(), QString("111 - Cuenta 111"));
        QVERIFY(!w.TreeV->isExpanded(nodoDe(w, "111")));
        // The parent-title list follows the same filter.
        QCOMPARE(ventana::codigosLista(w).join(' '),
                 QString(esperado.contains("112(") ? "1 11 111 112 12 2" : "1 11 111 12 2"));
    }

    // Placement by key length: an account whose title is missing goes under the nearest
    // shorter key before it.
    void treeWithMissingTitles()
    {
        EmpresaDemo empresa(anchos("1-1-2") + cuentas("1:T 11:T 1101:I 1201:I 2:T 21:T 3:T"));
        FrmPLANOR &w = empresa.abre();
        QCOMPARE(forma(w), QString("(1(11(1101 1201)) 2(21) 3)"));
    }

    // Clicking a node loads its account; the root empties the boxes; typing in the tree goes
    // to the name box; node texts cannot be edited; detaching and rebuilding keep the
    // parent-title list; a saved account appears under its parent while attached.
    void treeClicksKeysAndSavedAccounts()
    {
        EmpresaDemo empresa(anchos("1-1-1-2") + cuentas(kChico)
                            + QStringList{"UPDATE TA_CONFIGURACION SET VALOR = 'NO' "
                                          "WHERE CLAVE = 'PlanCuentas_ClyPr'"});
        FrmPLANOR &w = empresa.abre();
        const qsizetype titulos = ventana::entradasLista(w).size();
        QCOMPARE(titulos, 6);
        for (const char *c : {"11103", "12"})
            w.TreeV->scrollTo(nodoDe(w, c));
        QVERIFY(w.grab().save(QCoreApplication::applicationDirPath() + "/FrmPLANOR_arbol.png"));

        ventana::clickEnNodo(w.TreeV, nodoDe(w, "11103"));
        QString err = ventana::difiere(w, "txtfields0=Cuenta_11103 txtfields1=1-1-1-03");
        QVERIFY2(err.isEmpty(), qPrintable(err));
        QVERIFY(w.lModifica() && w.lEnCarga());
        QCOMPARE(startup::gCuentaActual, QString("11103"));

        // Keys: a letter moves to the name box and is typed nowhere.
        w.TreeV->setFocus();
        QTest::keyClick(w.TreeV, Qt::Key_X);
        QVERIFY(w.txt(0)->hasFocus());
        QCOMPARE(w.txt(0)->text(), QString("Cuenta 11103"));
        QCOMPARE(w.txt(0)->cursorPosition(), 12);
        // A double click opens no editor on the node's text.
        const QRect r111 = w.TreeV->visualRect(nodoDe(w, "111"));
        QTest::mouseDClick(w.TreeV->viewport(), Qt::LeftButton, {},
                           QPoint(r111.left() + 10, r111.center().y()));
        QVERIFY(!editorAbierto(w.TreeV));

        // The root: the name and code boxes emptied.
        ventana::clickEnNodo(w.TreeV, w.ModeloArbol->Root());
        QCOMPARE(w.txt(0)->text(), QString());
        QCOMPARE(w.txt(1)->text(), QString());

        // The save's call while attached: last child of its parent, expanded, even with
        // greater codes beside it.
        w.ActualizaTreeV("11100", "Nueva");
        const QModelIndex nuevo = nodoDe(w, "11100");
        QVERIFY(nuevo.isValid());
        QCOMPARE(nuevo.data().toString(), QString("11100 - Nueva"));
        QCOMPARE(nuevo.parent(), nodoDe(w, "111"));
        QCOMPARE(nuevo.row(), w.ModeloArbol->rowCount(nuevo.parent()) - 1);
        QVERIFY(w.TreeV->isExpanded(nuevo));
        // An account already there keeps its text; one whose title is not shown is not added.
        w.ActualizaTreeV("11101", "Otro nombre");
        QCOMPARE(nodoDe(w, "11101").data().toString(), QString("11101 - Cuenta 11101"));
        w.ActualizaTreeV("11202", "Bajo un titulo oculto");
        QVERIFY(!nodoDe(w, "11202").isValid());
        // A first-level account goes under the root.
        w.ActualizaTreeV("3", "Tercero");
        QCOMPARE(nodoDe(w, "3").parent(), w.ModeloArbol->Root());

        // Detach: the tree is rebuilt (the added nodes go), the list left with its empty
        // entry until the next reset of the panel reads it again; a rebuild likewise.
        QTest::mouseClick(w.Tbar->widgetForAction(w.Boton[6]), Qt::LeftButton);
        QVERIFY(!w.lMostrarTreeview());
        QVERIFY(!nodoDe(w, "11100").isValid());
        QCOMPARE(ventana::entradasLista(w), QStringList{QString()});
        w.LimpiaPantalla();
        QCOMPARE(ventana::entradasLista(w).size(), titulos);
        QTest::mouseClick(w.Tbar->widgetForAction(w.Boton[1]), Qt::LeftButton);
        QCOMPARE(ventana::entradasLista(w), QStringList{QString()});
        QVERIFY(nodoDe(w, "11103").isValid());
        QVERIFY(empresa.dialogos.shown().empty());
    }

    // With the focus in a panel box, a click on a branch's arrow opens or closes the branch
    // and gives the tree the focus, the account loaded kept; a click on a node's text still
    // loads it.
    void branchArrowClickedFromAPanelBox()
    {
        EmpresaDemo empresa(
            anchos("1-1-1-2") + cuentas(kChico)
            + QStringList{"DELETE FROM TA_CONFIGURACION WHERE CLAVE = 'PlanCuentas_ClyPr'",
                          EmpresaDemo::config("PlanCuentas_ClyPr", "SI")});
        FrmPLANOR &w = empresa.abre();
        ventana::escribeCodigo(w, "11103");
        QCOMPARE(w.txt(0)->text(), QString("Cuenta 11103"));
        const auto clickEnFlecha = [&w](const char *codigo) {
            const QModelIndex nodo = nodoDe(w, codigo);
            w.TreeV->scrollTo(nodo);
            const QRect r = w.TreeV->visualRect(nodo);
            QTest::mouseClick(w.TreeV->viewport(), Qt::LeftButton, {},
                              QPoint(r.left() - w.TreeV->indentation() / 2, r.center().y()));
        };
        // A closed branch opens; the loaded account's closes.
        for (const auto &[codigo, abierta] : {std::pair{"112", false}, std::pair{"111", true}}) {
            QCOMPARE(w.TreeV->isExpanded(nodoDe(w, codigo)), abierta);
            w.txt(0)->setFocus();
            QVERIFY(w.txt(0)->hasFocus());
            clickEnFlecha(codigo);
            QVERIFY2(w.TreeV->isExpanded(nodoDe(w, codigo)) != abierta, codigo);
            QVERIFY(w.TreeV->hasFocus());
            QCOMPARE(w.txt(0)->text(), QString("Cuenta 11103"));
            QCOMPARE(w.editor().heldCode(), QString("11103"));
        }
        QVERIFY(nodoDe(w, "11201").isValid());
        w.txt(0)->setFocus();
        ventana::clickEnNodo(w.TreeV, nodoDe(w, "11201"));
        QCOMPARE(w.txt(0)->text(), QString("Cuenta 11201"));
        QVERIFY(empresa.dialogos.shown().empty());
    }

    // The arrow keys that move the highlight load the account highlighted, as a click does,
    // after the question about typed work (kept: the highlight goes back); a deleted
    // account's node leaves no highlight on a neighbour while the panel is empty.
    void treeKeysLoadTheAccountHighlighted()
    {
        EmpresaGrupos grupos(anchos("1-1-1-2") + cuentas(kChico));
        EmpresaDemo &empresa = grupos.empresa;
        FrmPLANOR &w = empresa.abre();
        ventana::clickEnNodo(w.TreeV, nodoDe(w, "11102"));
        QCOMPARE(w.txt(0)->text(), QString("Cuenta 11102"));
        QTest::keyClick(w.TreeV, Qt::Key_Down);
        QCOMPARE(w.TreeV->currentIndex(), nodoDe(w, "11103"));
        QString err = ventana::difiere(w, "txtfields0=Cuenta_11103 txtfields1=1-1-1-03");
        QVERIFY2(err.isEmpty(), qPrintable(err));
        QCOMPARE(startup::gCuentaActual, QString("11103"));

        // Typed work kept: the account and the highlight stay.
        w.txt(0)->setFocus();
        w.txt(0)->selectAll();
        QTest::keyClicks(w.txt(0), "Otro nombre");
        w.TreeV->setFocus();
        empresa.dialogos.expectMsgBox("abandonar", platform::vbNo);
        QTest::keyClick(w.TreeV, Qt::Key_Up);
        QVERIFY(empresa.dialogos.allUsed());
        QCOMPARE(w.txt(0)->text(), QString("Otro nombre"));
        QCOMPARE(w.TreeV->currentIndex(), nodoDe(w, "11103"));
        // Given up: the account above is loaded.
        empresa.dialogos.expectMsgBox("abandonar", platform::vbYes);
        QTest::keyClick(w.TreeV, Qt::Key_Up);
        QVERIFY(empresa.dialogos.allUsed());
        QCOMPARE(w.txt(0)->text(), QString("Cuenta 11102"));

        // Deleted: no node is highlighted while the panel waits for an account.
        empresa.dialogos.expectMsgBox("", platform::vbYes);
        QTest::keyClick(w.TreeV, Qt::Key_F10);
        QVERIFY(empresa.dialogos.allUsed());
        QVERIFY(!nodoDe(w, "11102").isValid());
        QVERIFY(w.txt(0)->text().isEmpty());
        QVERIFY(!w.TreeV->currentIndex().isValid());
        QVERIFY(w.TreeV->selectionModel()->selectedIndexes().isEmpty());
    }

    // Leaving the code box on an account makes its node current and brings it into sight,
    // wherever the tree was scrolled to, for a code met before too.
    void leftCodeShowsItsNode()
    {
        QString lista = "1:T 11:T";
        for (int i = 1; i <= 80; ++i)
            lista += QStringLiteral(" 11%1:I").arg(i, 2, 10, QLatin1Char('0'));
        EmpresaDemo empresa(anchos("1-1-2") + cuentas(lista));
        FrmPLANOR &w = empresa.abre();
        const auto enVista = [&w](const char *codigo) {
            const QModelIndex nodo = nodoDe(w, codigo);
            // The column is wider than the tree shows: only the rows' place tells.
            const QRect r = w.TreeV->visualRect(nodo);
            return w.TreeV->currentIndex() == nodo && r.top() >= 0
                && r.bottom() < w.TreeV->viewport()->height();
        };
        for (const char *codigo : {"1175", "1102", "1175"}) {
            w.TreeV->verticalScrollBar()->setValue(0);
            QVERIFY(!enVista("1175"));
            ventana::escribeCodigo(w, codigo);
            QCOMPARE(w.txt(0)->text(), "Cuenta " + QString(codigo));
            QVERIFY2(enVista(codigo), codigo);
        }
        QVERIFY(empresa.dialogos.shown().empty());
    }

    // Entries indented by five blanks a character of the code, up to 45; the code after the
    // description and 300 blanks.
    void parentListIndentation()
    {
        EmpresaDemo empresa(cuentas("1:T 11:T 1101:T 110101:T 11010101:I 123456789:T "
                                    "1234567890:T 123456789012:T 5:T:CL"));
        FrmPLANOR &w = empresa.abre();
        const QStringList entradas = ventana::entradasLista(w);
        QCOMPARE(entradas.value(0), QString());
        const struct {
            const char *codigo;
            int sangria;
        } casos[] = {{"1", 0},          {"11", 5},          {"1101", 15},         {"110101", 25},
                     {"123456789", 40}, {"1234567890", 45}, {"123456789012", 45}, {"5", 0}};
        QCOMPARE(entradas.size(), 1 + int(std::size(casos)));
        for (const auto &c : casos) {
            const QString codigo = QLatin1String(c.codigo);
            int i = 1;
            while (i < entradas.size() && entradas[i].right(50).trimmed() != codigo)
                ++i;
            QVERIFY2(i < entradas.size(), c.codigo);
            QCOMPARE(entradas[i],
                     QString(c.sangria, ' ') + "Cuenta " + codigo + QString(300, ' ') + codigo);
        }
    }

    // An account saved under a branch the tree has not read yet stands where a tree read
    // whole shows it: its node made at the save, expanded, the last child of its title,
    // after siblings with greater codes.
    void savedAccountUnderABranchNotReadYet()
    {
        EmpresaGrupos grupos(anchos("1-1-1-2") + cuentas(kChico));
        EmpresaDemo &empresa = grupos.empresa;
        FrmPLANOR &w = empresa.abre();
        QVERIFY(!w.ModeloArbol->IndexOf("A111").isValid());
        ventana::escribeCodigo(w, "11100");
        QVERIFY(w.lNuevo());
        w.txt(0)->selectAll();
        QTest::keyClicks(w.txt(0), "Nueva");
        QTest::keyClick(w.txt(0), Qt::Key_F2);
        QVERIFY(!w.lHayError());
        QVERIFY(empresa.dialogos.allUsed());
        const QModelIndex nuevo = w.ModeloArbol->IndexOf("A11100");
        QVERIFY(nuevo.isValid());
        QCOMPARE(nuevo.data().toString(), QString("11100 - Nueva"));
        QCOMPARE(nuevo.parent(), w.ModeloArbol->IndexOf("A111"));
        QCOMPARE(nuevo.row(), w.ModeloArbol->rowCount(nuevo.parent()) - 1);
        QVERIFY(w.ModeloArbol->IndexOf("A11103").isValid());
        QVERIFY(w.TreeV->isExpanded(nuevo));
    }

    // The list follows the titles the window saves and deletes, each entry in code order
    // with its indentation: every reset of the panel (a save, a deletion) reads it again,
    // with a title added behind the window's back.
    void parentListFollowsSavedAndDeletedTitles()
    {
        EmpresaGrupos grupos(anchos("1-1-1-2") + cuentas(kChico)
                             + QStringList{"UPDATE TA_CONFIGURACION SET VALOR = 'NO' "
                                           "WHERE CLAVE = 'PlanCuentas_ClyPr'"});
        EmpresaDemo &empresa = grupos.empresa;
        FrmPLANOR &w = empresa.abre();
        const auto codigos = [&] { return ventana::codigosLista(w).join(' '); };
        const auto entrada = [&](const QString &codigo) {
            for (int i = 1; i < w.Combo1->count(); ++i)
                if (w.Combo1->itemText(i).right(50).trimmed() == codigo)
                    return w.Combo1->itemText(i);
            return QString();
        };
        const auto graba = [&](const QString &codigo, const QString &nombre, bool titulo) {
            ventana::escribeCodigo(w, codigo);
            // Enter after the code left the focus in the name box.
            w.txt(0)->selectAll();
            QTest::keyClicks(w.txt(0), nombre);
            QRadioButton *tipo = w.OptTipoCuenta[titulo ? 1 : 0];
            QTest::mouseClick(tipo, Qt::LeftButton, {}, QPoint(6, tipo->height() / 2));
            QVERIFY(tipo->isChecked());
            QTest::keyClick(tipo, Qt::Key_F2);
            QVERIFY2(!w.lHayError(), qPrintable("save refused: " + codigo));
        };
        QCOMPARE(codigos(), QString("1 11 111 12 2"));
        {
            auto cn = empresa.db.open(QStringLiteral("DEMO"));
            cn->Execute("INSERT INTO PLANOR (CODIGO,DESCRIPCION,TITULO,DADA_DE_BAJA) "
                        "VALUES ('13','Por fuera',1,0)");
        }

        // A new title: in its code order, indented, the list left on its blank entry.
        graba("113", "Titulo nuevo", true);
        QCOMPARE(codigos(), QString("1 11 111 113 12 13 2"));
        QCOMPARE(entrada("113"), QString(10, ' ') + "Titulo nuevo" + QString(300, ' ') + "113");
        QCOMPARE(w.Combo1->currentIndex(), 0);
        // Its new name replaces the entry's text in place.
        graba("113", "Otro nombre", true);
        QCOMPARE(codigos(), QString("1 11 111 113 12 13 2"));
        QCOMPARE(entrada("113"), QString(10, ' ') + "Otro nombre" + QString(300, ' ') + "113");
        // A title turned into a postable account leaves the list and returns to its place
        // when turned back; a saved postable account never enters it.
        graba("113", "Imputable", false);
        QCOMPARE(codigos(), QString("1 11 111 12 13 2"));
        graba("11106", "Otra imputable", false);
        QCOMPARE(codigos(), QString("1 11 111 12 13 2"));
        graba("113", "Titulo otra vez", true);
        QCOMPARE(codigos(), QString("1 11 111 113 12 13 2"));

        // A deleted title leaves the list.
        ventana::escribeCodigo(w, "113");
        QVERIFY(w.lModifica());
        empresa.dialogos.expectMsgBox("Confirma la baja de esta cuenta? 113", platform::vbYes);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10);
        QVERIFY(!w.lHayError());
        QCOMPARE(empresa.valor("SELECT COUNT(*) FROM PLANOR WHERE CODIGO = '113'").toInt(), 0);
        QCOMPARE(codigos(), QString("1 11 111 12 13 2"));

        // A plain reset reads the list again, on no entry chosen.
        w.Combo1->setCurrentIndex(3);
        w.LimpiaPantalla();
        QCOMPARE(codigos(), QString("1 11 111 12 13 2"));
        QCOMPARE(w.Combo1->currentText(), QString());

        // A title renamed behind the window's back, to a name as long as the old one: the
        // next reset shows the new name though the list kept its length and its codes.
        {
            auto cn = empresa.db.open(QStringLiteral("DEMO"));
            cn->Execute("UPDATE PLANOR SET DESCRIPCION = 'Por medio' WHERE CODIGO = '13'");
        }
        w.LimpiaPantalla();
        QCOMPARE(codigos(), QString("1 11 111 12 13 2"));
        QCOMPARE(entrada("13"), QString(5, ' ') + "Por medio" + QString(300, ' ') + "13");
        QVERIFY(empresa.dialogos.allUsed());
    }

    void nextFreeCode_data()
    {
        QTest::addColumn<QString>("anchos");
        QTest::addColumn<QString>("plan");
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<QString>("esperado"); // a code, "FULL" or "NONE"

        const QString demo = "1-1-2-2-2-3";
        QTest::newRow("first child, 2 digits") << demo << "1:T 11:T 1101:T"
                                               << "1101"
                                               << "110101";
        QTest::newRow("first child, 3 digits") << demo << "1:T 11:T 1101:T 110101:T 11010101:T"
                                               << "11010101"
                                               << "11010101001";
        QTest::newRow("after 01 02 03") << demo << "1:T 11:T 1101:I 1102:I 1103:T 110301:I"
                                        << "11"
                                        << "1104";
        QTest::newRow("retired taken") << demo << "1:T 11:T 1101:I 1102:I::B"
                                       << "11"
                                       << "1103";
        QTest::newRow("one digit after 1..8") << "1-1-1-2"
                                              << "1:T 11:I 12:I 13:I 14:I 15:I "
                                                 "16:I 17:I 18:I"
                                              << "1"
                                              << "19";
        QTest::newRow("full one digit") << "1-1-1-2"
                                        << "1:T 11:I 12:I 13:I 14:I 15:I 16:I "
                                           "17:I 18:I 19:I::B"
                                        << "1"
                                        << "FULL";
        QTest::newRow("last used, lowest gap") << "1-1-1-2"
                                               << "1:T 11:I 12:I 14:I 19:I"
                                               << "1"
                                               << "13";
        // Two digits end at 98: 99 means the title is full.
        const auto taken = [](int desde, int hasta, int salvo = 0) {
            QString r = QStringLiteral("1:T 101:T");
            for (int n = desde; n <= hasta; ++n)
                if (n != salvo)
                    r += QStringLiteral(" 101%1:I").arg(n, 2, 10, QLatin1Char('0'));
            return r;
        };
        QTest::newRow("two digits, 01..98 taken") << "1-2-2" << taken(1, 98) << "101"
                                                  << "FULL";
        QTest::newRow("two digits, 01..97 and 99 taken") << "1-2-2" << taken(1, 99, 98) << "101"
                                                         << "10198";
        QTest::newRow("two digits, 01..97 taken") << "1-2-2" << taken(1, 97) << "101"
                                                  << "10198";
        QTest::newRow("4 digits") << "2-4"
                                  << "10:T 100001:I 100002:I"
                                  << "10"
                                  << "100003";
        QTest::newRow("level without digits skipped") << "1-1-0-2"
                                                      << "1:T 11:T"
                                                      << "11"
                                                      << "1101";
        QTest::newRow("deepest level") << "1-1-1-2"
                                       << "1:T 11:T 111:T 11101:T"
                                       << "11101"
                                       << "NONE";
        QTest::newRow("no level length") << "1-1-2"
                                         << "1:T 110:T"
                                         << "110"
                                         << "NONE";
        QTest::newRow("descendant without its title") << "1-1-2"
                                                      << "1:T 1401:I"
                                                      << "1"
                                                      << "11";
    }
    void nextFreeCode()
    {
        QFETCH(QString, anchos);
        QFETCH(QString, plan);
        QFETCH(QString, titulo);
        QFETCH(QString, esperado);
        EmpresaDemo empresa(::anchos(anchos) + cuentas(plan));
        startup::refreshLevelStructure();
        const PropuestaCodigo p =
            accounts::SiguienteCodigoLibre(titulo, startup::EstructuraActual());
        if (esperado == "FULL")
            QCOMPARE(p.estado, PropuestaCodigo::NivelLleno);
        else if (esperado == "NONE")
            QCOMPARE(p.estado, PropuestaCodigo::SinNivelInferior);
        else
            QCOMPARE(p.codigo, esperado);
    }

    // Leaving the list on a title: the code box gets the first free code under it, without
    // dashes, the code is validated as a new account (which clears the list's choice) and
    // the focus goes to the optional code. A full title offers the next one; the last one full is
    // told.
    void leavingTheParentListProposesTheCode()
    {
        EmpresaDemo empresa(anchos("1-1-2")
                            + cuentas("1:T 11:I 12:I 13:I 14:I 15:I 16:I 17:I 18:I 19:I 2:T "
                                      "21:T 2101:I 3:T 31:I 32:I 33:I 34:I 35:I 36:I 37:I "
                                      "38:I 39:I"));
        FrmPLANOR &w = empresa.abre();
        const auto elige = [&](const QString &codigo) {
            const QStringList entradas = ventana::entradasLista(w);
            int i = int(entradas.size()) - 1;
            while (i > 0 && entradas[i].right(50).trimmed() != codigo)
                --i;
            w.Combo1->setFocus();
            for (int k = 0; k < 20 && w.Combo1->currentIndex() != i; ++k)
                QTest::keyClick(w.Combo1,
                                w.Combo1->currentIndex() < i ? Qt::Key_Down : Qt::Key_Up);
            QCOMPARE(w.Combo1->currentText().right(50).trimmed(), codigo);
        };
        elige("21");
        QTest::keyClick(w.Combo1, Qt::Key_Return);
        QString err =
            ventana::difiere(w,
                             "txtfields1=2102 TxtCodigo=2102 txtfields2.focus=1 Combo1=-1 "
                             "txtfields1.enabled=1 bar.GRABAR=1");
        QVERIFY2(err.isEmpty(), qPrintable(err));
        QVERIFY(w.lNuevo() && !w.lModifica() && !w.lHayError());
        QCOMPARE(startup::gCuentaActual, QString("2102"));

        // A full title: No proposes nothing.
        const QString pregunta = "No hay espacio en la cuenta titulo actual. ¿Buscar en la "
                                 "siguiente?\r\nSiguiente cuenta a buscar : ";
        empresa.dialogos.expectMsgBox(pregunta + "2", platform::vbNo);
        elige("1");
        w.txt(2)->setFocus();
        QVERIFY(empresa.dialogos.allUsed());
        QCOMPARE(empresa.dialogos.last().title, QString("Aviso al Operador"));
        QCOMPARE(empresa.dialogos.last().buttons,
                 int(platform::vbYesNo | platform::vbInformation));
        QCOMPARE(w.txt(1)->text(), QString("2102"));

        // Yes goes on under the next title; the code check of the new account then clears the
        // list's choice.
        empresa.dialogos.expectMsgBox(pregunta + "2", platform::vbYes);
        elige("1");
        w.txt(2)->setFocus();
        QVERIFY(empresa.dialogos.allUsed());
        err = ventana::difiere(w, "txtfields1=22 txtfields2.focus=1 Combo1=-1");
        QVERIFY2(err.isEmpty(), qPrintable(err));
        QVERIFY(w.lNuevo());

        // The last title full: told, nothing proposed.
        empresa.dialogos.expectMsgBox("No hay espacio en la cuenta titulo actual.",
                                      platform::vbOK);
        elige("3");
        w.txt(2)->setFocus();
        QVERIFY(empresa.dialogos.allUsed());
        QCOMPARE(w.txt(1)->text(), QString("22"));

        // An existing account in the panel (the new one, with nothing typed for it, left
        // without a question): leaving the list changes nothing.
        ventana::escribeCodigo(w, "2101");
        QVERIFY(w.lModifica());
        elige("2");
        w.txt(2)->setFocus();
        QCOMPARE(w.txt(1)->text(), QString("2-1-01"));
        QVERIFY(empresa.dialogos.allUsed());
    }

    // A new account under a title chosen in the list, with a custom value typed in the
    // grid, saved: its row holds the value and its node hangs under the title. A change
    // writes the edited value and keeps a value emptied in the grid.
    void savedAccountWithCustomFields()
    {
        EmpresaGrupos grupos;
        EmpresaDemo &empresa = grupos.empresa;
        FrmPLANOR &w = empresa.abre();
        QTableWidget *g = w.MSFlexGrid1;
        const QStringList entradas = ventana::entradasLista(w);
        int i = int(entradas.size()) - 1;
        while (i > 0 && entradas[i].right(50).trimmed() != "110101")
            --i;
        w.Combo1->setFocus();
        for (int k = 0; k < 40 && w.Combo1->currentIndex() != i; ++k)
            QTest::keyClick(w.Combo1, w.Combo1->currentIndex() < i ? Qt::Key_Down : Qt::Key_Up);
        QTest::keyClick(w.Combo1, Qt::Key_Return);
        QVERIFY(w.lNuevo());
        QCOMPARE(w.txt(1)->text(), QString("11010104"));
        QVERIFY(w.txt(2)->hasFocus());
        w.txt(0)->setFocus();
        QTest::keyClicks(w.txt(0), "Caja Chica");
        // The new account's custom fields, empty.
        QCOMPARE(g->rowCount(), 2);
        QCOMPARE(g->item(0, 1)->text(), QString());
        w.SSTab1->setCurrentIndex(1);
        QTRY_VERIFY(g->isVisible());
        g->setFocus();
        g->setCurrentCell(0, 1);
        // The first key opens the editor, the rest go to it.
        QTest::keyClicks(g, "0");
        QTest::keyClicks(w.TxtEdit, "0042");
        QTest::keyClick(w.TxtEdit, Qt::Key_Return);
        QTest::keyClick(g, Qt::Key_F2);
        QVERIFY2(!w.lHayError(), "save refused");
        QCOMPARE(
            empresa.valor("SELECT P_CodigoAFIP FROM PLANOR WHERE CODIGO = '11010104'").toString(),
            QString("00042"));
        const QModelIndex nodo = nodoDe(w, "11010104");
        QVERIFY(nodo.isValid());
        QCOMPARE(nodo.data().toString(), QString("11010104 - Caja Chica"));
        QCOMPARE(nodo.parent(), nodoDe(w, "110101"));

        // A change: one value edited, one emptied (the stored one stays).
        ventana::escribeCodigo(w, "11030101001");
        w.SSTab1->setCurrentIndex(1);
        QTRY_VERIFY(g->isVisible());
        g->setFocus();
        g->setCurrentCell(0, 1);
        QTest::keyClick(g, Qt::Key_Space);
        QTest::keyClick(w.TxtEdit, Qt::Key_End);
        for (int k = 0; k < 5; ++k)
            QTest::keyClick(w.TxtEdit, Qt::Key_Backspace);
        QTest::keyClick(w.TxtEdit, Qt::Key_Return);
        QCOMPARE(g->item(0, 1)->text(), QString());
        g->setCurrentCell(1, 1);
        QTest::keyClicks(g, "N");
        QTest::keyClicks(w.TxtEdit, "ota");
        QTest::keyClick(w.TxtEdit, Qt::Key_Return);
        empresa.dialogos.expectMsgBox("Desea Actualizar los datos adicionales", platform::vbNo);
        QTest::keyClick(g, Qt::Key_F2);
        QVERIFY2(!w.lHayError(), "save refused");
        QCOMPARE(empresa.valor("SELECT P_CodigoAFIP FROM PLANOR WHERE CODIGO = '11030101001'")
                     .toString(),
                 QString("00001"));
        QCOMPARE(empresa.valor("SELECT P_Observaciones FROM PLANOR WHERE CODIGO = '11030101001'")
                     .toString(),
                 QString("Nota"));
        QVERIFY(empresa.dialogos.allUsed());
    }

    // What a user types into a value cell reaches the row as typed: a character outside the
    // basic plane typed as the cell's first key is kept whole, and a value longer than its
    // column is refused naming the field and its length, with nothing written.
    void customValuesAsTyped()
    {
        EmpresaDemo empresa({"UPDATE V_TA_TPV SET BAJA = 1",
                             "DELETE FROM TA_CONFIGURACION WHERE CLAVE LIKE 'GRP%'"});
        FrmPLANOR &w = empresa.abre();
        QTableWidget *g = w.MSFlexGrid1;
        // The first key on the cell opens the editor, the rest go to it; each key carries
        // its text alone (a character outside the basic plane, both its halves).
        const auto escribe = [&](const QString &campo, const QStringList &teclas) {
            w.SSTab1->setCurrentIndex(1);
            QTRY_VERIFY(g->isVisible());
            g->setFocus();
            for (int fila = 0; fila < g->rowCount(); ++fila)
                if (g->item(fila, 0)->text() == campo)
                    g->setCurrentCell(fila, 1);
            QCOMPARE(g->item(g->currentRow(), 0)->text(), campo);
            bool primera = true;
            for (const QString &tecla : teclas) {
                QWidget *destino = primera ? static_cast<QWidget *>(g) : w.TxtEdit;
                primera = false;
                QTest::sendKeyEvent(QTest::Click, destino, Qt::Key_unknown, tecla, Qt::NoModifier);
            }
            QTest::keyClick(w.TxtEdit, Qt::Key_Return);
        };
        const QString texto = QString::fromUtf8("\U0001F600 مرحبا");
        ventana::escribeCodigo(w, "11010101");
        QStringList teclas{texto.left(2)};
        for (const QChar c : texto.mid(2))
            teclas << QString(c);
        escribe("P_Observaciones", teclas);
        QCOMPARE(g->item(g->currentRow(), 1)->text(), texto);
        QTest::keyClick(g, Qt::Key_F2);
        QVERIFY2(!w.lHayError(), "save refused");
        QCOMPARE(empresa.valor("SELECT P_Observaciones FROM PLANOR WHERE CODIGO = '11010101'")
                     .toString(),
                 texto);

        ventana::escribeCodigo(w, "11010101");
        escribe("P_CodigoAFIP", QString("12345678901").split(QString(), Qt::SkipEmptyParts));
        empresa.dialogos.expectMsgBox(
            "El valor del campo P_CodigoAFIP no puede superar los 10 caracteres.", platform::vbOK);
        QTest::keyClick(g, Qt::Key_F2);
        QVERIFY(empresa.dialogos.allUsed());
        QCOMPARE(empresa.dialogos.last().title, QString("Aviso al operador..."));
        QVERIFY(w.lHayError() && w.lModifica());
        QVERIFY(
            empresa.valor("SELECT P_CodigoAFIP FROM PLANOR WHERE CODIGO = '11010101'").isNull());
    }

    // The "P_" columns of the account as (name, value), edited in place; another account or
    // a cleared panel leaves nothing of the values before.
    void customFieldGrid()
    {
        EmpresaDemo empresa(
            {"ALTER TABLE PLANOR ADD p_Rubro varchar(20) NULL",
             "UPDATE PLANOR SET P_Observaciones = '  con blancos  ', p_Rubro = 'R1' "
             "WHERE CODIGO = '11030101001'"});
        FrmPLANOR &w = empresa.abre();
        QTableWidget *g = w.MSFlexGrid1;
        const auto filas = [&] {
            QStringList f;
            for (int i = 0; i < g->rowCount(); ++i)
                f << g->item(i, 0)->text() + "=" + g->item(i, 1)->text();
            return f.join('|');
        };
        ventana::escribeCodigo(w, "11030101001");
        QCOMPARE(g->horizontalHeaderItem(0)->text(), QString("Campo"));
        QCOMPARE(g->horizontalHeaderItem(1)->text(), QString("Valor"));
        QCOMPARE(filas(), QString("P_CodigoAFIP=00001|P_Observaciones=con blancos|p_Rubro=R1"));

        // Typing on a value cell starts a new text; Enter commits and moves down.
        w.SSTab1->setCurrentIndex(1);
        QTRY_VERIFY(g->isVisible());
        g->setFocus();
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {},
                          g->visualItemRect(g->item(0, 0)).center());
        QCOMPARE(g->currentColumn(), 1);
        QTest::keyClicks(g, "7");
        QVERIFY(w.TxtEdit->isVisible() && w.TxtEdit->hasFocus());
        QCOMPARE(w.TxtEdit->geometry(), g->visualItemRect(g->item(0, 1)));
        QTest::keyClicks(w.TxtEdit, "a,5.2");
        QVERIFY(w.grab().save(QCoreApplication::applicationDirPath() + "/FrmPLANOR_grilla.png"));
        // A text field keeps every character typed.
        QCOMPARE(w.TxtEdit->text(), QString("7a,5.2"));
        QTest::keyClick(w.TxtEdit, Qt::Key_Return);
        QVERIFY(!w.TxtEdit->isVisible());
        QCOMPARE(g->currentRow(), 1);
        // A double click opens the old text; Esc leaves the cell as it was, asking nothing.
        const QPoint celda11 = g->visualItemRect(g->item(1, 1)).center();
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, celda11);
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, celda11);
        QCOMPARE(w.TxtEdit->text(), QString("con blancos"));
        QTest::keyClicks(w.TxtEdit, "!!");
        QTest::keyClick(w.TxtEdit, Qt::Key_Escape);
        QVERIFY(!w.TxtEdit->isVisible());
        QCOMPARE(g->item(1, 1)->text(), QString("con blancos"));
        // Enter on the last row commits and stays; Up on the first stays.
        g->setCurrentCell(2, 1);
        QTest::keyClick(g, Qt::Key_Space);
        QTest::keyClick(w.TxtEdit, Qt::Key_Backspace);
        QTest::keyClick(w.TxtEdit, Qt::Key_Backspace);
        QTest::keyClick(w.TxtEdit, Qt::Key_Return);
        QCOMPARE(g->currentRow(), 2);
        g->setCurrentCell(0, 1);
        QTest::keyClick(g, Qt::Key_Return);
        QTest::keyClick(w.TxtEdit, Qt::Key_Up);
        QCOMPARE(g->currentRow(), 0);
        QCOMPARE(filas(), QString("P_CodigoAFIP=7a,5.2|P_Observaciones=con blancos|p_Rubro="));

        // What the save writes: the non-blank values; an edit still open is not in it.
        g->setCurrentCell(1, 1);
        QTest::keyClicks(g, "z");
        const auto campos = w.CamposPersonalizados();
        QCOMPARE(campos.size(), 2);
        QCOMPARE(campos[0].first, QString("P_CodigoAFIP"));
        QCOMPARE(campos[1], qMakePair(QString("P_Observaciones"), QString("con blancos")));
        // Another tab chosen with the mouse leaves the edit: its text goes into its cell.
        QTabBar *solapas = w.SSTab1->tabBar();
        QTest::mouseClick(solapas, Qt::LeftButton, {}, solapas->tabRect(0).center());
        QVERIFY(w.TxtEdit->isHidden());
        QCOMPARE(g->item(1, 1)->text(), QString("z"));

        // Another account, the edited one given up: its own values only, the open edit gone.
        empresa.dialogos.expectMsgBox("¿Está seguro de abandonar", platform::vbYes);
        ventana::escribeCodigo(w, "11010101");
        QVERIFY(w.TxtEdit->isHidden());
        QCOMPARE(filas(), QString("P_CodigoAFIP=|P_Observaciones=|p_Rubro="));
        QVERIFY(w.CamposPersonalizados().isEmpty());

        // A cleared panel (NUEVO) has no rows at all.
        empresa.dialogos.expectMsgBox("¿Está seguro de abandonar", platform::vbYes);
        QTest::keyClick(w.TxtCodigo, Qt::Key_Escape);
        QCOMPARE(g->rowCount(), 0);
        QVERIFY(w.CamposPersonalizados().isEmpty());
        QVERIFY(empresa.dialogos.allUsed());
    }
};

PLANOR_TEST_CLASS(TstArbol)
#include "tst_arbol.moc"
