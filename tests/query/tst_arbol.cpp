// The tree browse as the user meets it: codes under the longest code that begins them,
// search by typing, F5 on the description, ticks that reach every node below.
#include "EmpresaConsulta.h"
#include "Navegacion.h"
#include "TestRegistry.h"

#include "ado/Ado.h"
#include "platform/Controls.h"
#include "query/Lib_ClsCons3.h"
#include "query/Lib_FrmCons3Tree.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

using query::gConsulta;
using query::Lib_FrmCons3Tree;
using query::ModeloArbol;

namespace {

void arbol(EmpresaConsulta &e, std::function<void(Lib_FrmCons3Tree &)> act)
{
    navega<Lib_FrmCons3Tree>(e.dialogos, "Lib_FrmCons3Tree", std::move(act));
}

// The tree as text: one line per node, indented by depth, its text.
QString dibujo(const ModeloArbol &m)
{
    QString texto;
    std::function<void(int, int)> rama = [&](int n, int nivel) {
        texto += QString(nivel * 2, u' ') + m.texto(n) + u'\n';
        for (int h : m.nodo(n).hijos)
            rama(h, nivel + 1);
    };
    for (int n = 0; n < m.cuenta(); ++n)
        if (m.nodo(n).padre < 0)
            rama(n, 0);
    return texto;
}

// Rows in the order the statement returns them.
QStringList filas(const QStringList &codigos)
{
    QStringList r{"CREATE TABLE T_ARBOL (Orden int, Codigo varchar(12), Descripcion varchar(40))"};
    for (int i = 0; i < codigos.size(); ++i)
        r << QStringLiteral("INSERT INTO T_ARBOL VALUES (%1, '%2', 'Nodo %3')")
                 .arg(i)
                 .arg(codigos[i], codigos[i].trimmed());
    return r;
}

const QString kArbol = QStringLiteral("SELECT Codigo, Descripcion FROM T_ARBOL ORDER BY Orden");

int nodoDeCodigo(const ModeloArbol &m, const QString &codigo)
{
    return m.BuscaClave(u'A' + codigo);
}

} // namespace

class TstArbol : public QObject {
    Q_OBJECT
private slots:
    // The longest code already shown that begins a code is its parent, without regard to
    // case; a code with a trailing blank begins nothing longer; rows come as they are.
    void prefixRule()
    {
        EmpresaConsulta e(filas({"1", "10", "101", "11", "01 ", "0101", "ab", "ABC", "2"}));
        arbol(e, [](Lib_FrmCons3Tree &w) {
            QCOMPARE(w.windowTitle(), QString("Consulta..."));
            QCOMPARE(dibujo(w.Modelo()),
                     QString("Consulta...\n"
                             "  1 - Nodo 1\n"
                             "    10 - Nodo 10\n"
                             "      101 - Nodo 101\n"
                             "    11 - Nodo 11\n"
                             "  01  - Nodo 01\n"
                             "  0101 - Nodo 0101\n"
                             "  ab - Nodo ab\n"
                             "    ABC - Nodo ABC\n"
                             "  2 - Nodo 2\n"));
            QVERIFY(w.TreeV->isExpanded(w.Modelo().indiceDe(0)));
            QVERIFY(w.Modelo().BuscaClave("A01 ") >= 0); // the key keeps the blank
            // Typing finds the first node whose code or description begins with the text.
            QTest::keyClicks(w.CmbSearch->lineEdit(), "10");
            QCOMPARE(w.CodigoDe(w.NodoSeleccionado()), QString("10"));
            QTest::keyClick(w.CmbSearch->lineEdit(), Qt::Key_1);
            QCOMPARE(w.CodigoDe(w.NodoSeleccionado()), QString("101"));
            w.CmbSearch->lineEdit()->clear();
            QTest::keyClicks(w.CmbSearch->lineEdit(), "nodo ab");
            QCOMPARE(w.CodigoDe(w.NodoSeleccionado()), QString("ab"));
            w.CmbSearch->lineEdit()->clear();
            QTest::keyClicks(w.CmbSearch->lineEdit(), "con"); // the root's "Consulta..."
            QCOMPARE(w.NodoSeleccionado(), 0);
            w.CmdCancelar->click();
        });
        gConsulta().ConsultaSearch(kArbol, nullptr, QString(), nullptr, nullptr, QString(), true);
        QVERIFY(e.dialogos.allUsed());
        QVERIFY(!gConsulta().Valores);
        QVERIFY(gConsulta().ValorDevuelto.isEmpty());
    }

    // A repeated code is reported through the error dialog; going on skips it.
    void repeatedCodeIsReported()
    {
        EmpresaConsulta e(filas({"1", "1", "12"}));
        e.dialogos.expectMsgBox("clave", platform::vbIgnore);
        arbol(e, [](Lib_FrmCons3Tree &w) {
            QCOMPARE(dibujo(w.Modelo()), QString("Consulta...\n  1 - Nodo 1\n    12 - Nodo 12\n"));
            w.CmdCancelar->click();
        });
        gConsulta().ConsultaSearch(kArbol, nullptr, QString(), nullptr, nullptr, QString(), true);
        QVERIFY(e.dialogos.allUsed());
    }

    // Rows out of code order: a longer code away from the last branch read still wins, a
    // code that differs only in case hangs under the first of its spellings, and so do the
    // codes it begins. A null code is reported on its own turn; going on skips it.
    void placementOutOfOrderAndNullCode()
    {
        EmpresaConsulta e(filas({"1", "12", "2", "123", "21", "2X", "2x", "2xa", "3"})
                          << "INSERT INTO T_ARBOL VALUES (20, NULL, 'Sin codigo')"
                          << "INSERT INTO T_ARBOL VALUES (21, '31', 'Nodo 31')");
        e.dialogos.expectMsgBox("Null", platform::vbIgnore);
        arbol(e, [](Lib_FrmCons3Tree &w) {
            QCOMPARE(dibujo(w.Modelo()),
                     QString("Consulta...\n"
                             "  1 - Nodo 1\n"
                             "    12 - Nodo 12\n"
                             "      123 - Nodo 123\n"
                             "  2 - Nodo 2\n"
                             "    21 - Nodo 21\n"
                             "    2X - Nodo 2X\n"
                             "      2x - Nodo 2x\n"
                             "      2xa - Nodo 2xa\n"
                             "  3 - Nodo 3\n"
                             "    31 - Nodo 31\n"));
            QCOMPARE(w.Modelo().BuscaClave("A2x"), w.Modelo().BuscaClave("A2X") + 1);
            QCOMPARE(w.Modelo().BuscaClave("A2XA"), -1);
            w.CmdCancelar->click();
        });
        gConsulta().ConsultaSearch(kArbol, nullptr, QString(), nullptr, nullptr, QString(), true);
        QVERIFY(e.dialogos.allUsed());
    }

    // Typing splits a node's text at its first "-": a code with a dash leaves the rest of
    // it to the description part; blanks around either part do not count.
    void typingSplitsAtTheFirstDash()
    {
        EmpresaConsulta e(filas({"1", "1-2", " 3 "}));
        arbol(e, [](Lib_FrmCons3Tree &w) {
            QLineEdit *busca = w.CmbSearch->lineEdit();
            QTest::keyClicks(busca, "2 - n");
            QCOMPARE(w.CodigoDe(w.NodoSeleccionado()), QString("1-2"));
            busca->clear();
            QTest::keyClicks(busca, "nodo 1-"); // "Nodo 1-2" is not a part of its text
            QCOMPARE(w.CodigoDe(w.NodoSeleccionado()), QString("1"));
            busca->clear();
            QTest::keyClicks(busca, "3");
            QCOMPARE(w.CodigoDe(w.NodoSeleccionado()), QString(" 3 "));
            w.CmdCancelar->click();
        });
        gConsulta().ConsultaSearch(kArbol, nullptr, QString(), nullptr, nullptr, QString(), true);
        QVERIFY(e.dialogos.allUsed());
    }

    // F5 over a statement whose condition holds OR narrows every row it gives, also after a
    // new search; LIKE's own signs typed are text ("%", "_", "[" find themselves only).
    void narrowingJoinsAWholeCondition_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QStringList>("codigos");
        QTest::newRow("words") << "caja" << QStringList{};
        QTest::newRow("percent") << "100%" << QStringList{"11010201"};
        QTest::newRow("underscore") << "e_ch" << QStringList{"11010203"};
        QTest::newRow("bracket") << "[a]" << QStringList{"11010205"};
        QTest::newRow("closing bracket") << "] d" << QStringList{"110103"};
    }
    void narrowingJoinsAWholeCondition()
    {
        QFETCH(QString, texto);
        QFETCH(QStringList, codigos);
        const QString condicion = "TITULO = 1 OR CODIGO LIKE '5%' OR CODIGO LIKE '1101%'";
        EmpresaConsulta e(
            {"UPDATE PLANOR SET DESCRIPCION = 'Fondo 100% fijo' WHERE CODIGO = '11010201'",
             "UPDATE PLANOR SET DESCRIPCION = 'Fondo 1000 fijo' WHERE CODIGO = '11010202'",
             "UPDATE PLANOR SET DESCRIPCION = 'Vale_chico' WHERE CODIGO = '11010203'",
             "UPDATE PLANOR SET DESCRIPCION = 'Valexchico' WHERE CODIGO = '11010204'",
             "UPDATE PLANOR SET DESCRIPCION = 'Recibo [A] uno' WHERE CODIGO = '11010205'",
             "UPDATE PLANOR SET DESCRIPCION = 'Recibo A ] dos' WHERE CODIGO = '110103'"});
        if (codigos.isEmpty()) {
            const QString sql = "SELECT CODIGO FROM PLANOR WHERE (" + condicion
                + ") AND DESCRIPCION LIKE '%caja%' ORDER BY CODIGO";
            for (ado::Recordset rs = data::gDB().gCnn().Execute(sql); !rs.EOF_(); rs.MoveNext())
                codigos << rs.Fields(0).Value().toString().trimmed();
            QVERIFY(!codigos.isEmpty());
        }
        arbol(e, [&](Lib_FrmCons3Tree &w) {
            for (int vez = 0; vez < 2; ++vez) {
                if (vez == 0) {
                    QTest::keyClicks(w.CmbSearch->lineEdit(), texto);
                    QTest::keyClick(w.CmbSearch->lineEdit(), Qt::Key_F5);
                } else {
                    QTest::mouseClick(w.CmdNueva, Qt::LeftButton);
                }
                QStringList vistos;
                for (int n = 0; n < w.Modelo().cuenta(); ++n)
                    if (!w.Modelo().nodo(n).esRaiz)
                        vistos << w.Modelo().nodo(n).codigo.trimmed();
                QVERIFY2(vistos == codigos, qPrintable(w.sql));
            }
            w.CmdCancelar->click();
        });
        gConsulta().ConsultaSearch("SELECT CODIGO, DESCRIPCION FROM PLANOR WHERE " + condicion
                                       + " ORDER BY CODIGO",
                                   nullptr, QString(), nullptr, nullptr, QString(), true);
        QVERIFY(e.dialogos.allUsed());
    }

    // An "order by" typed in one search does not decide where the next condition goes:
    // the statement typed after it stays a literal and never runs.
    void refineKeepsTypedTextInLiterals()
    {
        EmpresaConsulta e({"UPDATE TA_CCOSTO SET DESCRIPCION = 'order by 1=1' WHERE CODIGO = "
                           "(SELECT MIN(CODIGO) FROM TA_CCOSTO)"});
        const int centros = e.valor("SELECT COUNT(*) FROM TA_CCOSTO").toInt();
        QVERIFY(centros > 1);
        arbol(e, [&](Lib_FrmCons3Tree &w) {
            QTest::keyClicks(w.CmbSearch->lineEdit(), "order by");
            QTest::keyClick(w.CmbSearch->lineEdit(), Qt::Key_F5);
            QCOMPARE(w.Modelo().cuenta(), 2); // the root and the one centre
            QTest::keyClicks(w.CmbSearch->lineEdit(), "1=1; DELETE FROM TA_CCOSTO --");
            QTest::keyClick(w.CmbSearch->lineEdit(), Qt::Key_F5);
            QCOMPARE(w.Modelo().cuenta(), 1);
            QVERIFY2(w.sql.contains("LIKE '%order by%'  AND Descripcion LIKE "
                                    "'%1=1; DELETE FROM TA[_]CCOSTO --%' ORDER BY Codigo"),
                     qPrintable(w.sql));
            w.CmdCancelar->click();
        });
        gConsulta().ConsultaSearch("SELECT Codigo, DESCRIPCION FROM Ta_Ccosto ORDER BY Codigo",
                                   nullptr, QString(), nullptr, nullptr, QString(), true);
        QVERIFY(e.dialogos.allUsed());
        QCOMPARE(e.valor("SELECT COUNT(*) FROM TA_CCOSTO").toInt(), centros);
    }

    // "Nueva Busqueda" rebuilds from the statement's kept parts: a text typed after it is
    // a literal again, however the narrowed statement reads ("order by" typed first), and a
    // plain word opens without a box. No text changes a row.
    void newSearchKeepsTypedTextInLiterals_data()
    {
        QTest::addColumn<QString>("primero");
        QTest::addColumn<QString>("segundo");
        QTest::addColumn<int>("nodos");
        QTest::newRow("plain word") << "order by"
                                    << "comer" << 2;
        QTest::newRow("delete") << "order by"
                                << "1; DELETE FROM TA_CCOSTO --" << 1;
        QTest::newRow("comments") << "order by"
                                  << "1/**/AND/**/1=0;DELETE/**/FROM/**/TA_CCOSTO--" << 1;
        QTest::newRow("quote") << "where' order by"
                               << "' OR 1=1 --" << 1;
        QTest::newRow("brackets") << "order by"
                                  << "]; DELETE FROM TA_CCOSTO --" << 1;
    }

    void newSearchKeepsTypedTextInLiterals()
    {
        QFETCH(QString, primero);
        QFETCH(QString, segundo);
        QFETCH(int, nodos);
        EmpresaConsulta e({"UPDATE TA_CCOSTO SET DESCRIPCION = 'x where'' order by [order by] "
                           "comercial' WHERE CODIGO = (SELECT MIN(CODIGO) FROM TA_CCOSTO)"});
        const int centros = e.valor("SELECT COUNT(*) FROM TA_CCOSTO").toInt();
        QVERIFY(centros > 1);
        arbol(e, [&](Lib_FrmCons3Tree &w) {
            QTest::keyClicks(w.CmbSearch->lineEdit(), primero);
            QTest::keyClick(w.CmbSearch->lineEdit(), Qt::Key_F5);
            QCOMPARE(w.Modelo().cuenta(), 2); // the root and the one centre
            const QString narrowed = w.sql;
            w.CmdNueva->click();
            QCOMPARE(w.sql, narrowed); // the narrowing stays
            QCOMPARE(w.Modelo().cuenta(), 2);
            QTest::keyClicks(w.CmbSearch->lineEdit(), segundo);
            QTest::keyClick(w.CmbSearch->lineEdit(), Qt::Key_F5);
            QCOMPARE(w.Modelo().cuenta(), nodos);
            QVERIFY2(w.sql.endsWith(" ORDER BY Codigo"), qPrintable(w.sql));
            w.CmdCancelar->click();
        });
        gConsulta().ConsultaSearch("SELECT Codigo, DESCRIPCION FROM Ta_Ccosto ORDER BY Codigo",
                                   nullptr, QString(), nullptr, nullptr, QString(), true);
        QVERIFY(e.dialogos.allUsed());
        QCOMPARE(e.valor("SELECT COUNT(*) FROM TA_CCOSTO").toInt(), centros);
    }

    // F5 narrows on the description before the ORDER BY, a quote included; the cost-centre
    // window's browse returns the chosen centre's code.
    void narrowAndChooseACostCentre()
    {
        EmpresaConsulta e;
        QString png;
        arbol(e, [&](Lib_FrmCons3Tree &w) {
            const int todos = w.Modelo().cuenta();
            QVERIFY(todos > 3);
            QTest::keyClicks(w.CmbSearch->lineEdit(), "d'x");
            QTest::keyClick(w.CmbSearch->lineEdit(), Qt::Key_F5);
            QCOMPARE(w.sql,
                     QString("SELECT Codigo, DESCRIPCION FROM Ta_Ccosto  WHERE Descripcion "
                             "LIKE '%d''x%' ORDER BY Codigo"));
            QCOMPARE(w.Modelo().cuenta(), 1); // only the root
            QVERIFY(w.CmbSearch->currentText().isEmpty());
            QTest::keyClicks(w.CmbSearch->lineEdit(), "x");
            QTest::keyClick(w.CmbSearch->lineEdit(), Qt::Key_F5);
            QVERIFY(w.sql.contains("'%d''x%'  AND Descripcion LIKE '%x%' ORDER BY Codigo"));
            w.sql = "SELECT Codigo, DESCRIPCION FROM Ta_Ccosto ORDER BY Codigo";
            w.CmdNueva->click();
            QCOMPARE(w.Modelo().cuenta(), todos);
            QTest::keyClicks(w.CmbSearch->lineEdit(), "comer");
            const int n = w.NodoSeleccionado();
            QVERIFY(w.Modelo().texto(n).endsWith("Comercialización"));
            png = guardaImagen(w, "arbol_ccosto");
            QTest::keyClick(w.TreeV, Qt::Key_Return);
        });
        query::Lib_ClsCons3 &c = gConsulta();
        c.CampoDevuelto = "CODIGO";
        c.ConsultaSearch("SELECT Codigo, DESCRIPCION FROM Ta_Ccosto ORDER BY Codigo", nullptr,
                         QString(), nullptr, nullptr, QString(), true);
        QVERIFY(e.dialogos.allUsed());
        QCOMPARE(c.ValorDevuelto, QString("   2"));
        QVERIFY(c.CampoDevuelto.isEmpty());
    }

    // Sizing the window moves and stretches none of its controls: they keep the design's
    // places and sizes.
    void resizingMovesNothing()
    {
        EmpresaConsulta e;
        arbol(e, [&](Lib_FrmCons3Tree &w) {
            const QList<QWidget *> controles{w.CmbSearch, w.TreeV, w.CmdAceptar, w.CmdCancelar,
                                             w.CmdNueva};
            QList<QRect> antes;
            for (QWidget *c : controles)
                antes << c->geometry();
            const double tpp = platform::TwipsPerPixel(w);
            QCOMPARE(w.TreeV->geometry(),
                     QRect(0, qRound(330 / tpp), qRound(5895 / tpp), qRound(3705 / tpp)));
            w.resize(w.width() + 300, w.height() + 200);
            QTRY_COMPARE(w.size().width() > 0, true);
            QApplication::processEvents();
            for (int i = 0; i < controles.size(); ++i)
                QCOMPARE(controles[i]->geometry(), antes[i]);
            w.CmdCancelar->click();
        });
        gConsulta().ConsultaSearch("SELECT Codigo, DESCRIPCION FROM Ta_Ccosto ORDER BY Codigo",
                                   nullptr, QString(), nullptr, nullptr, QString(), true);
        QVERIFY(e.dialogos.allUsed());
    }

    // Confirming with nothing chosen goes to the handler: Abort leaves the window open,
    // Ignore goes on and returns what the empty code finds, nothing.
    void confirmWithNothingChosen()
    {
        EmpresaConsulta e;
        arbol(e, [&](Lib_FrmCons3Tree &w) {
            w.TreeV->selectionModel()->clear();
            QCOMPARE(w.NodoSeleccionado(), -1);
            e.dialogos.expectMsgBox("(91)", platform::vbAbort);
            QTest::mouseClick(w.CmdAceptar, Qt::LeftButton);
            QVERIFY(e.dialogos.last().title.contains("HScroll1_Change"));
            QVERIFY(w.isVisible());
            e.dialogos.expectMsgBox("(91)", platform::vbIgnore);
            QTest::mouseClick(w.CmdAceptar, Qt::LeftButton);
            QVERIFY(!w.isVisible());
        });
        query::Lib_ClsCons3 &c = gConsulta();
        c.CampoDevuelto = "CODIGO";
        c.ConsultaSearch("SELECT Codigo, DESCRIPCION FROM Ta_Ccosto ORDER BY Codigo", nullptr,
                         QString(), nullptr, nullptr, QString(), true);
        QVERIFY(e.dialogos.allUsed());
        QVERIFY(c.ValorDevuelto.isEmpty());
    }

    // A tick reaches every node below, however deep; clearing clears them all. Confirming
    // returns the ticked codes in node order.
    void ticksReachEveryDepth()
    {
        EmpresaConsulta e(filas({"1", "12", "123", "1234", "12345", "123456", "1234567",
                                 "12345678", "123456789", "2", "21"}));
        arbol(e, [](Lib_FrmCons3Tree &w) {
            ModeloArbol &m = w.Modelo();
            QVERIFY(m.casillas());
            w.TreeV->expandAll();
            const int uno = nodoDeCodigo(m, "1");
            w.TreeV->setCurrentIndex(m.indiceDe(uno));
            QTest::keyClick(w.TreeV, Qt::Key_Space);
            for (int n = 0; n < m.cuenta(); ++n)
                QCOMPARE(m.nodo(n).marcado, w.CodigoDe(n).startsWith('1'));
            QTest::keyClick(w.TreeV, Qt::Key_Space);
            for (int n = 0; n < m.cuenta(); ++n)
                QVERIFY(!m.nodo(n).marcado);
            // Ticking the eighth level reaches the ninth; the parents are left alone.
            const int ocho = nodoDeCodigo(m, "12345678");
            w.TreeV->setCurrentIndex(m.indiceDe(ocho));
            QTest::keyClick(w.TreeV, Qt::Key_Space);
            QVERIFY(m.nodo(nodoDeCodigo(m, "123456789")).marcado);
            QVERIFY(!m.nodo(nodoDeCodigo(m, "1234567")).marcado);
            w.TreeV->setCurrentIndex(m.indiceDe(nodoDeCodigo(m, "21")));
            QTest::keyClick(w.TreeV, Qt::Key_Space);
            w.CmdAceptar->click();
        });
        query::Lib_ClsCons3 &c = gConsulta();
        c.CampoDevuelto = "CODIGO";
        c.Checks = true;
        c.ConsultaSearch(kArbol, nullptr, QString(), nullptr, nullptr, QString(), true);
        QVERIFY(e.dialogos.allUsed());
        QCOMPARE(*c.Valores, QStringList({"12345678", "123456789", "21"}));
        QVERIFY(!c.Checks);
    }

    // Article families hang by the parent their own query computes, also after F5 and a new
    // search.
    void familiesTree()
    {
        EmpresaConsulta e(
            {"INSERT INTO V_TA_FAMILIAS (IdFamilia, DESCRIPCION) VALUES ('  11', 'Bulones')",
             "INSERT INTO V_TA_FAMILIAS (IdFamilia, DESCRIPCION) VALUES (' 111', 'Bulones 1/4')"});
        arbol(e, [](Lib_FrmCons3Tree &w) {
            QVERIFY(w.sql.contains("AS [relative] FROM dbo.V_TA_FAMILIAS b"));
            const ModeloArbol &m = w.Modelo();
            const int once = m.BuscaClave("A  11");
            QVERIFY(once > 0);
            QCOMPARE(m.nodo(m.BuscaClave("A 111")).padre, once);
            QCOMPARE(m.cuenta(), 6);
            // F5 and a new search rebuild the whole families tree from its own query.
            QTest::keyClicks(w.CmbSearch->lineEdit(), "bul");
            QTest::keyClick(w.CmbSearch->lineEdit(), Qt::Key_F5);
            QCOMPARE(m.cuenta(), 6);
            w.CmdNueva->click();
            QCOMPARE(m.cuenta(), 6);
            w.TreeV->setCurrentIndex(m.indiceDe(once));
            w.CmdAceptar->click();
        });
        query::Lib_ClsCons3 &c = gConsulta();
        c.CampoDevuelto = "IDFAMILIA";
        c.ConsultaSearch("SELECT IdFamilia, Descripcion FROM V_TA_FAMILIAS", nullptr, QString(),
                         nullptr, nullptr, QString(), true);
        QVERIFY(e.dialogos.allUsed());
        QCOMPARE(c.ValorDevuelto, QString("  11"));
    }

    // The chart of accounts of the demo company as a tree, for the eye.
    void accountsTreeImage()
    {
        EmpresaConsulta e;
        QString png;
        arbol(e, [&](Lib_FrmCons3Tree &w) {
            w.TreeV->expandToDepth(2);
            QTest::keyClicks(w.CmbSearch->lineEdit(), "caja");
            png = guardaImagen(w, "arbol_cuentas");
            const QPoint centro = w.TreeV->visualRect(w.TreeV->currentIndex()).center();
            QTest::mouseClick(w.TreeV->viewport(), Qt::LeftButton, {}, centro);
            QTest::mouseDClick(w.TreeV->viewport(), Qt::LeftButton, {}, centro);
        });
        query::Lib_ClsCons3 &c = gConsulta();
        c.CampoDevuelto = "CODIGO";
        c.ConsultaSearch("SELECT CODIGO, DESCRIPCION FROM PLANOR ORDER BY CODIGO", nullptr,
                         QString(), nullptr, nullptr, QString(), true);
        QVERIFY(e.dialogos.allUsed());
        QCOMPARE(c.ValorDevuelto, QString("1101"));
    }
};

PLANOR_TEST_CLASS(TstArbol)
#include "tst_arbol.moc"
