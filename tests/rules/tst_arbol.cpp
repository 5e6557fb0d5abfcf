#include "EmpresaReglas.h"
#include "TestRegistry.h"

#include "platform/Dialogs.h"
#include "platform/Runtime.h"
#include "rules/ArbolCuentas.h"
#include "rules/KXDLL.h"

#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <map>
#include <random>

using rules::AccountTreeModel;
using rules::KXDLL;

namespace {

// The tree as text: one line per node, indented by depth, "key|text". Every branch is read
// as a view reads it when the node is opened.
QString dibujo(AccountTreeModel &m)
{
    QString texto;
    std::function<void(const QModelIndex &, int)> rama = [&](const QModelIndex &i, int nivel) {
        texto += QString(nivel * 2, u' ') + AccountTreeModel::Key(i) + u'|' + i.data().toString()
            + u'\n';
        if (m.canFetchMore(i))
            m.fetchMore(i);
        for (int f = 0; f < m.rowCount(i); ++f)
            rama(m.index(f, 0, i), nivel + 1);
    };
    for (int f = 0; f < m.rowCount(); ++f)
        rama(m.index(f, 0), 0);
    return texto;
}

// The shape "code(child child(...))" of the nodes made so far, under the root.
QString forma(const AccountTreeModel &m, const QModelIndex &i)
{
    QStringList hijos;
    for (int f = 0; f < m.rowCount(i); ++f)
        hijos << forma(m, m.index(f, 0, i));
    const QString propio = AccountTreeModel::Key(i).mid(1);
    return hijos.isEmpty() ? propio : propio + "(" + hijos.join(' ') + ")";
}

// Every branch read, as opening each node would.
void leeTodo(AccountTreeModel &m, const QModelIndex &i = {})
{
    if (m.canFetchMore(i))
        m.fetchMore(i);
    for (int f = 0; f < m.rowCount(i); ++f)
        leeTodo(m, m.index(f, 0, i));
}

// The same shape computed apart from the program: in code order each account hangs under the
// nearest account before it with a shorter code.
QString formaEsperada(QStringList codigos)
{
    std::sort(codigos.begin(), codigos.end());
    std::map<QString, QStringList> hijos;
    for (int i = 0; i < codigos.size(); ++i) {
        QString padre;
        for (int j = i - 1; j >= 0; --j)
            if (codigos[j].size() < codigos[i].size()) {
                padre = codigos[j];
                break;
            }
        hijos[padre] << codigos[i];
    }
    std::function<QString(const QString &)> rama = [&](const QString &c) {
        QStringList partes;
        for (const QString &h : hijos[c])
            partes << rama(h);
        return partes.isEmpty() ? c : c + "(" + partes.join(' ') + ")";
    };
    return rama(QString());
}

// A chart built to try the branch reading: missing titles (accounts that hang under the
// nearest shorter code), codes of odd lengths, retired titles, a node with 700 children,
// and nodes with more accounts under them than one read takes.
QStringList chartDePrueba(QStringList &activas)
{
    std::mt19937 azar(33);
    QStringList sql;
    const auto agrega = [&](const QString &codigo, bool baja = false) {
        sql << EmpresaReglas::cuenta(codigo, "Cuenta " + codigo, true, baja);
        if (!baja)
            activas << codigo;
    };
    for (const char *c : {"1", "2", "4", "5", "6"})
        agrega(c);
    // Under 1: titles 11 and 13 with deep branches; 12 missing; 14 retired.
    for (int b : {1, 3}) {
        const QString t = "1" + QString::number(b);
        agrega(t);
        for (int r = 1; r <= 30; ++r) {
            const QString rubro = t + QString::number(r).rightJustified(2, '0');
            if (azar() % 5 == 0)
                continue; // a rubro left out: its accounts hang under the rubro before it
            agrega(rubro);
            for (int s = 1; s <= 1 + int(azar() % 4); ++s)
                agrega(rubro + QString::number(s).rightJustified(2, '0'));
        }
    }
    for (int r = 1; r <= 20; ++r)
        agrega("12" + QString::number(r).rightJustified(2, '0'));
    agrega("14", true);
    for (int r = 1; r <= 5; ++r)
        agrega("14" + QString::number(r).rightJustified(2, '0'));
    // 3 missing: its accounts hang under 2. Codes of three characters among them.
    agrega("2100");
    agrega("31");
    agrega("311");
    agrega("3110");
    agrega("32");
    // 700 children of 5, none of length two.
    for (int i = 0; i < 700; ++i)
        agrega("5" + QString::number(i).rightJustified(3, '0'));
    agrega("6" + QString(10, '1'));
    agrega("61");
    return sql;
}

} // namespace

class TstArbol : public QObject {
    Q_OBJECT
private slots:
    // The root and the first level at once, every other branch when it is opened.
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
        AccountTreeModel arbol;
        QSignalSpy abre(&arbol, &AccountTreeModel::expandRequested);
        kx.ArmarTreeVAutomatico(arbol);
        QCOMPARE(abre.count(), 1);
        QCOMPARE(abre.first().first().toModelIndex(), arbol.Root());
        QCOMPARE(arbol.Count(), 4);
        QVERIFY(arbol.hasChildren(arbol.IndexOf("A1")));
        QVERIFY(!arbol.hasChildren(arbol.IndexOf("A2")));
        QCOMPARE(dibujo(arbol),
                 QStringLiteral("A|Plan General de Cuentas\n"
                                "  A1|1 - ACTIVO\n"
                                "    A11|11 - CAJA Y BANCOS\n"
                                "      A1101|1101 - CAJA\n"
                                "    A12|12 - CREDITOS\n"
                                "  A2|2 - PASIVO\n"
                                "  A4|4 - \n"));
        // Nodes are reached by key; a node added goes last under its parent, once.
        QCOMPARE(arbol.IndexOf("A1101").data().toString(), QStringLiteral("1101 - CAJA"));
        const QModelIndex nuevo = arbol.Add("A11", "A1102", "1102 - BANCOS");
        QCOMPARE(nuevo.parent(), arbol.IndexOf("A11"));
        QCOMPARE(nuevo.row(), 1);
        QVERIFY_THROWS_EXCEPTION(platform::VbError, arbol.Add("A", "A12", "x"));
        try {
            arbol.Add("A99", "A9901", "x");
            QFAIL("a missing parent was accepted");
        } catch (const platform::VbError &e) {
            QCOMPARE(e.Number, rules::kErrElementoNoEncontrado);
        }
        // A removed node takes its branch with it.
        arbol.Remove("A11");
        QVERIFY(!arbol.IndexOf("A1101").isValid());
        QVERIFY(!arbol.IndexOf("A1102").isValid());
        QCOMPARE(arbol.IndexOf("A12").row(), 0);
        arbol.Clear();
        QCOMPARE(arbol.Count(), 0);
    }

    // Branch by branch, the tree the whole chart gives at once: read by opening every node,
    // read at once, and read partly and then at once.
    void branchesGiveTheWholeChartsTree()
    {
        QStringList activas;
        EmpresaReglas empresa(chartDePrueba(activas));
        const QString esperada = formaEsperada(activas);
        KXDLL kx;
        AccountTreeModel arbol;
        kx.ArmarTreeVAutomatico(arbol);
        leeTodo(arbol);
        QCOMPARE(forma(arbol, arbol.Root()), esperada);
        QCOMPARE(arbol.Count(), int(activas.size()) + 1);

        AccountTreeModel entero;
        kx.ArmarTreeVAutomatico(entero);
        entero.LoadAll();
        QCOMPARE(forma(entero, entero.Root()), esperada);

        AccountTreeModel parcial;
        kx.ArmarTreeVAutomatico(parcial);
        parcial.fetchMore(parcial.IndexOf("A1"));
        parcial.fetchMore(parcial.IndexOf("A13"));
        QSignalSpy insertadas(&parcial, &QAbstractItemModel::rowsInserted);
        parcial.LoadAll();
        QVERIFY(!insertadas.isEmpty());
        QCOMPARE(forma(parcial, parcial.Root()), esperada);
        // Nothing is left to read.
        std::function<bool(const QModelIndex &)> pendiente = [&](const QModelIndex &i) {
            if (parcial.canFetchMore(i))
                return true;
            for (int f = 0; f < parcial.rowCount(i); ++f)
                if (pendiente(parcial.index(f, 0, i)))
                    return true;
            return false;
        };
        QVERIFY(!pendiente(QModelIndex()));
    }

    // Any account is found from a tree that shows its first level only, its branches read on
    // the way; one not in the tree is not.
    void findsAnAccountThroughItsBranches()
    {
        QStringList activas;
        EmpresaReglas empresa(chartDePrueba(activas));
        KXDLL kx;
        AccountTreeModel referencia;
        kx.ArmarTreeVAutomatico(referencia);
        referencia.LoadAll();
        std::mt19937 azar(7);
        QStringList muestra{"1201", "3110", "32", "311", "5699", "61111111111", "1403", "2100"};
        for (int i = 0; i < 25; ++i)
            muestra << activas[int(azar() % activas.size())];
        for (const QString &codigo : muestra) {
            AccountTreeModel arbol;
            kx.ArmarTreeVAutomatico(arbol);
            const QModelIndex i = arbol.Find(codigo);
            QVERIFY2(i.isValid(), qPrintable(codigo));
            QCOMPARE(AccountTreeModel::Key(i.parent()),
                     AccountTreeModel::Key(referencia.IndexOf("A" + codigo).parent()));
        }
        AccountTreeModel arbol;
        kx.ArmarTreeVAutomatico(arbol);
        for (const QString &ausente : QStringList{"14", "7", "1199", "50000"})
            QVERIFY2(!arbol.Find(ausente).isValid(), qPrintable(ausente));
    }

    // A closed branch that was never read counts as closed.
    void openBranches()
    {
        EmpresaReglas empresa({EmpresaReglas::cuenta("1", "ACTIVO", true),
                               EmpresaReglas::cuenta("11", "CAJA", true),
                               EmpresaReglas::cuenta("2", "PASIVO", true)});
        KXDLL kx;
        AccountTreeModel arbol;
        QVERIFY(rules::RamasAbiertas(arbol, [](const QModelIndex &) { return false; }));
        kx.ArmarTreeVAutomatico(arbol);
        QSet<QString> abiertas{"A"};
        const auto abierta = [&](const QModelIndex &i) {
            return abiertas.contains(AccountTreeModel::Key(i));
        };
        QVERIFY(!rules::RamasAbiertas(arbol, abierta));
        abiertas << "A1";
        QVERIFY(rules::RamasAbiertas(arbol, abierta));
    }

    void emptyChartLeavesTheTreeAlone()
    {
        EmpresaReglas empresa({EmpresaReglas::cuenta("1", "BAJA", true, true)});
        KXDLL kx;
        AccountTreeModel arbol;
        arbol.SetRoot("X", "previo", nullptr);
        rules::gCancelaArbol = true;
        kx.ArmarTreeVAutomatico(arbol);
        QCOMPARE(dibujo(arbol), QStringLiteral("X|previo\n"));
        QVERIFY(rules::gCancelaArbol); // not touched on this path
        rules::gCancelaArbol = false;
    }

    void stopFlagSetBeforeTheBuild()
    {
        EmpresaReglas empresa({EmpresaReglas::cuenta("1", "ACTIVO", true),
                               EmpresaReglas::cuenta("11", "CAJA", true)});
        KXDLL kx;
        AccountTreeModel arbol;
        rules::gCancelaArbol = true;
        kx.ArmarTreeVAutomatico(arbol);
        QCOMPARE(dibujo(arbol), QStringLiteral("A|Plan General de Cuentas\n"));
        QVERIFY(!rules::gCancelaArbol);
        // The next build runs to the end.
        kx.ArmarTreeVAutomatico(arbol);
        leeTodo(arbol);
        QCOMPARE(arbol.Count(), 3);
    }

    // Reading a branch lets no window event run: a view asks for it inside its own layout.
    void branchReadsServeNoEvents()
    {
        EmpresaReglas empresa({EmpresaReglas::cuenta("1", "ACTIVO", true),
                               EmpresaReglas::cuenta("11", "CAJA", true),
                               EmpresaReglas::cuenta("1101", "CAJA", true)});
        KXDLL kx;
        AccountTreeModel arbol;
        kx.ArmarTreeVAutomatico(arbol);
        int servidos = 0;
        platform::setDoEventsHook([&] { ++servidos; });
        leeTodo(arbol);
        arbol.Find("1101");
        AccountTreeModel otro;
        kx.ArmarTreeVAutomatico(otro);
        const int alConstruir = servidos;
        otro.LoadAll();
        platform::setDoEventsHook({});
        QCOMPARE(servidos - alConstruir, 0);
        QVERIFY(alConstruir > 0); // the build's own read yields, as every read of the layer
        QCOMPARE(arbol.Count(), 4);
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
        AccountTreeModel arbol;
        kx.ArmarTreeVAutomatico(arbol, QVariant(false));
        QCOMPARE(AccountTreeModel::Key(arbol.index(0, 0, arbol.Root())), primero);
    }

    void failedQueryGoesToTheHandler()
    {
        EmpresaReglas empresa;
        empresa.ejecuta("DROP TABLE PLANOR");
        KXDLL kx;
        AccountTreeModel arbol;
        empresa.dialogos.expectMsgBox(QString(), platform::vbAbort);
        kx.ArmarTreeVAutomatico(arbol);
        QVERIFY(empresa.dialogos.allUsed());
        QCOMPARE(arbol.rowCount(), 0);
    }
};

PLANOR_GUILESS_TEST_CLASS(TstArbol)
#include "tst_arbol.moc"
