#include "EmpresaReglas.h"
#include "TestRegistry.h"

#include "platform/Dialogs.h"
#include "rules/ArbolCuentas.h"
#include "rules/KXDLL.h"

#include <QTest>
#include <QTreeWidget>

using rules::KXDLL;
using rules::NodosArbol;

namespace {

// The tree as text: one line per node, indented by depth, "key|text".
QString dibujo(QTreeWidget &arbol)
{
    QString texto;
    std::function<void(QTreeWidgetItem *, int)> rama = [&](QTreeWidgetItem *it, int nivel) {
        texto += QString(nivel * 2, u' ') + NodosArbol::Clave(it) + u'|' + it->text(0) + u'\n';
        for (int i = 0; i < it->childCount(); ++i)
            rama(it->child(i), nivel + 1);
    };
    for (int i = 0; i < arbol.topLevelItemCount(); ++i)
        rama(arbol.topLevelItem(i), 0);
    return texto;
}

} // namespace

class TstArbol : public QObject {
    Q_OBJECT
private slots:
    void buildsByKeyLength()
    {
        EmpresaReglas empresa({EmpresaReglas::cuenta("1", "ACTIVO", true),
                               EmpresaReglas::cuenta("11", "CAJA Y BANCOS", true),
                               EmpresaReglas::cuenta("1101", "CAJA", true),
                               EmpresaReglas::cuenta("12", "CREDITOS", true),
                               EmpresaReglas::cuenta("2", "PASIVO", true),
                               EmpresaReglas::cuenta("3", "BAJA", true, true),
                               "INSERT INTO PLANOR (CODIGO, TITULO) VALUES ('4', 1)"});
        KXDLL kx;
        QTreeWidget arbol;
        kx.ArmarTreeVAutomatico(arbol);
        QCOMPARE(dibujo(arbol),
                 QStringLiteral("A|Plan General de Cuentas\n"
                                "  A1|1 - ACTIVO\n"
                                "    A11|11 - CAJA Y BANCOS\n"
                                "      A1101|1101 - CAJA\n"
                                "    A12|12 - CREDITOS\n"
                                "  A2|2 - PASIVO\n"
                                "  A4|4 - \n"));
        QVERIFY(arbol.topLevelItem(0)->isExpanded());
        QVERIFY(arbol.rootIsDecorated());
        // Nodes are reached by key, and the map follows removals.
        NodosArbol &nodos = NodosArbol::de(arbol);
        QCOMPARE(nodos.Item("A1101")->text(0), QStringLiteral("1101 - CAJA"));
        QCOMPARE(nodos.Count(), 7);
        nodos.Add("A11", rules::tvwChild, "A1102", "1102 - BANCOS");
        QCOMPARE(nodos.Item("A1102")->parent(), nodos.Item("A11"));
        QVERIFY_THROWS_EXCEPTION(platform::VbError, nodos.Add("A", rules::tvwChild, "A12", "x"));
        delete nodos.Item("A11");
        QVERIFY(!nodos.Item("A1101"));
        QVERIFY(!nodos.Item("A1102"));
        QVERIFY(nodos.Item("A12"));
        arbol.clear();
        QCOMPARE(nodos.Count(), 0);
    }

    void missingLevelHangsUnderTheNearestShorterCode()
    {
        EmpresaReglas empresa({EmpresaReglas::cuenta("1", "ACTIVO", true),
                               EmpresaReglas::cuenta("1101", "CAJA", true),
                               EmpresaReglas::cuenta("110101", "CAJA CHICA", false),
                               EmpresaReglas::cuenta("2", "PASIVO", true)});
        KXDLL kx;
        QTreeWidget arbol;
        kx.ArmarTreeVAutomatico(arbol);
        QCOMPARE(dibujo(arbol),
                 QStringLiteral("A|Plan General de Cuentas\n"
                                "  A1|1 - ACTIVO\n"
                                "    A1101|1101 - CAJA\n"
                                "      A110101|110101 - CAJA CHICA\n"
                                "  A2|2 - PASIVO\n"));
    }

    void emptyChartLeavesTheTreeAlone()
    {
        EmpresaReglas empresa({EmpresaReglas::cuenta("1", "BAJA", true, true)});
        KXDLL kx;
        QTreeWidget arbol;
        arbol.addTopLevelItem(new QTreeWidgetItem(QStringList{"previo"}));
        rules::gCancelaArbol = true;
        kx.ArmarTreeVAutomatico(arbol);
        QCOMPARE(arbol.topLevelItemCount(), 1);
        QCOMPARE(arbol.topLevelItem(0)->text(0), QStringLiteral("previo"));
        QVERIFY(rules::gCancelaArbol); // not touched on this path
        rules::gCancelaArbol = false;
    }

    void stopFlagSetBeforeTheBuild()
    {
        EmpresaReglas empresa({EmpresaReglas::cuenta("1", "ACTIVO", true),
                               EmpresaReglas::cuenta("11", "CAJA", true)});
        KXDLL kx;
        QTreeWidget arbol;
        rules::gCancelaArbol = true;
        kx.ArmarTreeVAutomatico(arbol);
        QCOMPARE(dibujo(arbol), QStringLiteral("A|Plan General de Cuentas\n"));
        QVERIFY(!rules::gCancelaArbol);
        // The next build runs to the end.
        kx.ArmarTreeVAutomatico(arbol);
        QCOMPARE(NodosArbol::de(arbol).Count(), 3);
    }

    void fromTheChosenLevel_data()
    {
        QTest::addColumn<QString>("rubroImputable");
        QTest::addColumn<QString>("primero");
        QTest::newRow("si, lower case: sub-chapter") << "si"
                                                     << "A11";
        QTest::newRow("other value: rubro") << "NO"
                                            << "A1101";
    }
    void fromTheChosenLevel()
    {
        QFETCH(QString, rubroImputable);
        QFETCH(QString, primero);
        EmpresaReglas empresa({EmpresaReglas::cuenta("1", "ACTIVO", true),
                               EmpresaReglas::cuenta("11", "CAJA Y BANCOS", true),
                               EmpresaReglas::cuenta("1101", "CAJA", true),
                               EmpresaReglas::config("Rubro_Imputable", rubroImputable)});
        KXDLL kx;
        QTreeWidget arbol;
        kx.ArmarTreeVAutomatico(arbol, QVariant(false));
        QCOMPARE(NodosArbol::Clave(arbol.topLevelItem(0)->child(0)), primero);
    }

    void failedQueryGoesToTheHandler()
    {
        EmpresaReglas empresa;
        empresa.ejecuta("DROP TABLE PLANOR");
        KXDLL kx;
        QTreeWidget arbol;
        empresa.dialogos.expectMsgBox(QString(), platform::vbAbort);
        kx.ArmarTreeVAutomatico(arbol);
        QVERIFY(empresa.dialogos.allUsed());
        QCOMPARE(arbol.topLevelItemCount(), 0);
    }
};

PLANOR_TEST_CLASS(TstArbol)
#include "tst_arbol.moc"
