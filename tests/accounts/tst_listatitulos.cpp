// The parent-title list's entries over the titles as read: which rows become entries, the
// text an entry is asked for, and the entry of a code, found trimmed and case-blind over the
// titles as stored.

#include "TestRegistry.h"

#include "accounts/ListaTitulos.h"

#include <QTest>

using accounts::ModeloTitulos;

namespace {

chart::ListedAccounts titulos(const std::vector<chart::ListedAccount> &filas)
{
    chart::ListedAccounts out;
    for (const chart::ListedAccount &f : filas)
        out.append(f);
    return out;
}

QString entrada(const ModeloTitulos &m, int fila)
{
    return m.data(m.index(fila), Qt::DisplayRole).toString();
}

// Codes as they may be stored: with blanks around them, in either case, with accents.
const chart::ListedAccounts &guardados()
{
    static const chart::ListedAccounts filas = titulos({
        {"1", "Activo", true},
        {" 11a ", "Caja", true},
        {"12é", "Crédito", true},
        {"13éa", "Deudores € Ελλάδα", true},
        {QString::fromUtf16(u"\u00a014\u00a0"), "Con blancos de texto", true},
        {"\t15\r", "Con controles", true},
    });
    return filas;
}

} // namespace

class TstListaTitulos : public QObject {
    Q_OBJECT

private slots:
    // Only titles with a code become entries, after the empty one; each entry is the
    // description indented by its code's level, 300 blanks and the code as stored.
    void entriesAreTheTitlesWithACode()
    {
        ModeloTitulos m;
        m.fija(titulos({
            {"1", "Activo", true},
            {"11", "Caja", false},
            {"   ", "Sin código", true},
            {QString::fromUtf16(u"\u00a0"), "Sin código tampoco", true},
            {"12", "Crédito € Ελλάδα", true},
            {"", QString(), true},
            {"1201", QString(), true},
        }));
        QCOMPARE(m.rowCount(), 4);
        QCOMPARE(entrada(m, 0), QString());
        QCOMPARE(entrada(m, 1), "Activo" + QString(300, ' ') + "1");
        QCOMPARE(entrada(m, 2),
                 QString(5, ' ') + QStringLiteral("Crédito € Ελλάδα") + QString(300, ' ') + "12");
        QCOMPARE(entrada(m, 3), QString(15, ' ') + QString(300, ' ') + "1201");
        QCOMPARE(m.filaDeCodigo("12"), 2);
        QCOMPARE(m.filaDeCodigo("11"), -1);

        // A list of titles alone is taken whole.
        m.fija(guardados());
        QCOMPARE(m.rowCount(), int(guardados().size()) + 1);
        QCOMPARE(entrada(m, 2), QString(10, ' ') + "Caja" + QString(300, ' ') + " 11a ");
    }

    void codeFoundTrimmedAndCaseBlind_data()
    {
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<int>("fila");
        QTest::newRow("igual") << "1" << 1;
        QTest::newRow("guardado con blancos") << "11a" << 2;
        QTest::newRow("buscado con blancos y en mayusculas") << "  11A\t" << 2;
        QTest::newRow("acento al final") << QStringLiteral("12É") << 3;
        QTest::newRow("acento en medio") << QStringLiteral("13ÉA") << 4;
        QTest::newRow("blancos de texto") << "14" << 5;
        QTest::newRow("controles") << "15" << 6;
        QTest::newRow("sin acento") << "12e" << -1;
        QTest::newRow("parte de un codigo") << "11" << -1;
        QTest::newRow("mas largo") << "11a1" << -1;
        QTest::newRow("vacio") << "" << -1;
    }
    void codeFoundTrimmedAndCaseBlind()
    {
        QFETCH(QString, codigo);
        QFETCH(int, fila);
        ModeloTitulos m;
        m.fija(guardados());
        QCOMPARE(m.filaDeCodigo(codigo), fila);
    }
};

PLANOR_GUILESS_TEST_CLASS(TstListaTitulos)
#include "tst_listatitulos.moc"
