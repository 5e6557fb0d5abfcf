#include "../replication/GruposPrueba.h"
#include "TestHelpers.h"
#include "TestRegistry.h"

#include "account_detail/frmMa_ManualCuentas.h"
#include "ado/Ado.h"
#include "platform/Dialogs.h"
#include "rules/ArbolCuentas.h"

#include <functional>
#include "startup/KXStuffContable.h"

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QStyle>
#include <QtMath>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <memory>

using account_detail::frmMa_ManualCuentas;

namespace {

// A click on an account's node, the branches above it opened first as a user opens them.
void clickNodo(frmMa_ManualCuentas &w, const QString &codigo)
{
    const QModelIndex nodo = w.Modelo->Find(codigo);
    QVERIFY(nodo.isValid());
    w.TreeV->scrollTo(nodo);
    QTest::mouseClick(w.TreeV->viewport(), Qt::LeftButton, {}, w.TreeV->visualRect(nodo).center());
}

void escribe(QPlainTextEdit *caja, const QString &texto)
{
    caja->setFocus();
    caja->selectAll();
    QTest::keyClicks(caja, texto);
}

} // namespace

class TstManualCuentas : public QObject {
    Q_OBJECT
private slots:
    void textsWrittenAndReadBack()
    {
        GruposPrueba g;
        testsupport::ScriptedDialogs script;
        startup::gCuentaActual.clear();
        frmMa_ManualCuentas &w = frmMa_ManualCuentas::instancia();
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // Started alone: no current account, the whole chart, chapters included.
        QCOMPARE(w.LblCuenta->text(), QStringLiteral("..."));
        QVERIFY(!w.txtFields[0]->isEnabled());
        QVERIFY(w.Modelo->IndexOf(QStringLiteral("A1")).isValid());

        clickNodo(w, "11010101");
        QCOMPARE(w.LblCuenta->text(), QStringLiteral("Cuenta: 11010101 Caja Pesos"));
        escribe(w.txtFields[0], "Cobros en efectivo");
        escribe(w.txtFields[1], "Depositos en bancos");
        // Leaving for another account stores the texts of the first.
        clickNodo(w, "11010102");
        QCOMPARE(g.filas("SELECT Manual, Manual_Haber FROM PLANOR WHERE CODIGO = '11010101'"),
                 QStringList{"Cobros en efectivo|Depositos en bancos"});
        QVERIFY(w.txtFields[0]->toPlainText().isEmpty());
        clickNodo(w, "11010101");
        QCOMPARE(w.txtFields[1]->toPlainText(), QStringLiteral("Depositos en bancos"));

        // The root shows no account; typing there stores nothing.
        w.TreeV->scrollToTop();
        QTest::mouseClick(w.TreeV->viewport(), Qt::LeftButton, {},
                          w.TreeV->visualRect(w.Modelo->Root()).center());
        QVERIFY(w.LblCuenta->text().isEmpty());
        QVERIFY(w.txtFields[0]->isEnabled());
        escribe(w.txtFields[0], "nada");
        w.TreeV->setFocus();
        QCOMPARE(g.filas("SELECT COUNT(*) FROM PLANOR WHERE Manual = 'nada'"), QStringList{"0"});
        QVERIFY(
            w.grab().save(QCoreApplication::applicationDirPath() + "/frmMa_ManualCuentas.png"));
        // What was typed there cannot be kept: closing asks first.
        script.expectMsgBox("¿Está seguro de abandonar la carga de datos?", platform::vbYes);
        w.close();
        QVERIFY(script.allUsed());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!frmMa_ManualCuentas::existe());

        // Opened on a current account: its texts at once.
        startup::gCuentaActual = QStringLiteral("11010101");
        frmMa_ManualCuentas &v = frmMa_ManualCuentas::instancia();
        v.show();
        QCOMPARE(v.txtFields[0]->toPlainText(), QStringLiteral("Cobros en efectivo"));
        QVERIFY(v.txtFields[0]->isEnabled());
        v.close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        startup::gCuentaActual.clear();
        QCOMPARE(script.shown().size(), size_t(1));
    }

    // An arrow key that moves the highlight loads that account as a click does: the text
    // typed next is the highlighted account's.
    void arrowKeysLoadTheAccountHighlighted()
    {
        GruposPrueba g;
        testsupport::ScriptedDialogs script;
        startup::gCuentaActual.clear();
        frmMa_ManualCuentas &w = frmMa_ManualCuentas::instancia();
        const auto cierra = qScopeGuard([&] {
            w.close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        });
        testsupport::showActive(w, "the manual");
        clickNodo(w, "11010101");
        QTest::keyClick(w.TreeV, Qt::Key_Down);
        QCOMPARE(w.TreeV->currentIndex(), w.Modelo->Find("11010102"));
        QVERIFY2(w.LblCuenta->text().startsWith("Cuenta: 11010102 "),
                 qPrintable(w.LblCuenta->text()));
        escribe(w.txtFields[0], "Cheques de terceros");
        clickNodo(w, "11010101");
        QCOMPARE(g.filas("SELECT CODIGO FROM PLANOR WHERE Manual = 'Cheques de terceros'"),
                 QStringList{"11010102"});
        QVERIFY(script.shown().empty());
    }

    // The text typed goes to the account whose texts the boxes show, whichever way the box
    // is left: Tab and Shift+Tab move to the next control (the key is no character of the
    // text), a click on another account, the tree refreshed and then another account, the
    // window closed.
    void textoVaALaCuentaMostrada_data()
    {
        QTest::addColumn<QString>("salida");
        for (const char *s : {"Tab", "Shift+Tab", "otra cuenta", "Actualizar", "cierre"})
            QTest::newRow(s) << s;
    }
    void textoVaALaCuentaMostrada()
    {
        QFETCH(QString, salida);
        GruposPrueba g;
        testsupport::ScriptedDialogs script;
        startup::gCuentaActual.clear();
        QPointer<frmMa_ManualCuentas> w = &frmMa_ManualCuentas::instancia();
        const auto cierra = qScopeGuard([&] {
            if (w)
                w->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        });
        testsupport::showActive(*w, "the manual");
        clickNodo(*w, "11010101");
        escribe(w->txtFields[0], "Cobros");
        if (salida == "Tab") {
            QTest::keyClick(w->txtFields[0], Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), w->txtFields[1]);
        } else if (salida == "Shift+Tab") {
            QTest::keyClick(w->txtFields[0], Qt::Key_Backtab, Qt::ShiftModifier);
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->TreeV));
        } else if (salida == "otra cuenta") {
            clickNodo(*w, "11010102");
        } else if (salida == "Actualizar") {
            QTest::mouseClick(w->CmdActualizar, Qt::LeftButton);
            clickNodo(*w, "11010102");
        } else {
            w->close();
        }
        QCOMPARE(g.filas("SELECT CODIGO, Manual FROM PLANOR WHERE Manual LIKE 'Cobros%'"),
                 QStringList{"11010101|Cobros"});
        if (salida.contains("Tab"))
            QCOMPARE(w->txtFields[0]->toPlainText(), QStringLiteral("Cobros"));
        QVERIFY(script.shown().empty());
    }

    // Two manual windows on one account, as two workstations meet it: a text changed in
    // one keeps the other text changed in the other; a text changed in both is refused the
    // second time with the save error, and that window shows the row as it is now.
    void dosVentanasMismaCuenta()
    {
        GruposPrueba g;
        testsupport::ScriptedDialogs script;
        const auto activa = [](QWidget &w) {
            w.show();
            w.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&w));
        };
        const QString fila = "SELECT Manual, Manual_Haber FROM PLANOR WHERE CODIGO = '11010101'";
        startup::gCuentaActual = QStringLiteral("11010101");
        frmMa_ManualCuentas &a = frmMa_ManualCuentas::instancia();
        // Closed however the test ends, so the next one opens its own.
        const auto cierra = qScopeGuard([&a] {
            a.close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        });
        activa(a);
        std::unique_ptr<frmMa_ManualCuentas> b(new frmMa_ManualCuentas);
        activa(*b);
        startup::gCuentaActual.clear();

        activa(a);
        escribe(a.txtFields[0], "Debe A");
        a.TreeV->setFocus();
        activa(*b);
        escribe(b->txtFields[1], "Haber B");
        b->TreeV->setFocus();
        QCOMPARE(g.filas(fila), QStringList{"Debe A|Haber B"});

        escribe(b->txtFields[0], "Debe B");
        script.expectMsgBox(platform::DescripcionError(ado::adErrRowNotFound), platform::vbAbort);
        b->TreeV->setFocus();
        QVERIFY(script.allUsed());
        QCOMPARE(g.filas(fila), QStringList{"Debe A|Haber B"});
        QCOMPARE(b->txtFields[0]->toPlainText(), QStringLiteral("Debe A"));
        QCOMPARE(b->txtFields[1]->toPlainText(), QStringLiteral("Haber B"));
        // On the row as it is now, the change is written.
        escribe(b->txtFields[0], "Debe B");
        b->TreeV->setFocus();
        QCOMPARE(g.filas(fila), QStringList{"Debe B|Haber B"});
        QVERIFY(script.allUsed());
    }

    // Started alone where no window manager maximises it, the window opens at its own size:
    // the texts of the nodes shown at the start (the root and the chapters) are shown whole,
    // each measured in the tree's font with the style's margins.
    void abiertaSolaSusTextosCaben()
    {
        GruposPrueba g;
        testsupport::ScriptedDialogs script;
        startup::gCuentaActual.clear();
        frmMa_ManualCuentas &w = frmMa_ManualCuentas::instancia();
        w.setWindowState(Qt::WindowNoState); // as shown without a window manager
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QFontMetricsF fm(w.TreeV->font());
        const int margen =
            w.TreeV->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, w.TreeV) + 1;
        const QModelIndex raiz = w.Modelo->Root();
        QModelIndexList nodos{raiz};
        for (int f = 0; f < w.Modelo->rowCount(raiz); ++f)
            nodos << w.Modelo->index(f, 0, raiz);
        QVERIFY(nodos.size() > 4);
        for (const QModelIndex &nodo : nodos) {
            const QString texto = nodo.data().toString();
            const int necesario = qCeil(fm.horizontalAdvance(texto)) + 2 * margen;
            const QRect lugar = w.TreeV->visualRect(nodo);
            const int visible =
                std::min(lugar.right(), w.TreeV->viewport()->rect().right()) - lugar.left() + 1;
            QVERIFY2(visible >= necesario,
                     qPrintable(QStringLiteral("%1: %2 < %3 (%4x%5)")
                                    .arg(texto)
                                    .arg(visible)
                                    .arg(necesario)
                                    .arg(w.width())
                                    .arg(w.height())));
        }
        // The window stays on the screen.
        QVERIFY(w.width() <= w.screen()->availableGeometry().width());
        QDir().mkpath(QDir::tempPath() + "/planor-png");
        QVERIFY(w.grab().save(QDir::tempPath() + "/planor-png/frmMa_ManualCuentas_sola.png"));
        w.close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // "Contraer/Expander" starts pressed over the freshly built tree (only its root open):
    // the first click releases it and collapses every node, the second presses it and
    // expands every node; its state after the click decides, whatever the user opened.
    void expandeYContraeAlPrimerClic()
    {
        GruposPrueba g;
        testsupport::ScriptedDialogs script;
        startup::gCuentaActual.clear();
        frmMa_ManualCuentas &w = frmMa_ManualCuentas::instancia();
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        int nodos = 0, ramas = 0;
        auto abiertas = [&] {
            int n = 0;
            nodos = ramas = 0;
            for (const QModelIndex &i : testsupport::nodosDelArbol(*w.Modelo)) {
                ++nodos;
                const bool rama = w.Modelo->hasChildren(i);
                ramas += rama;
                n += rama && w.TreeV->isExpanded(i);
            }
            return n;
        };
        QCOMPARE(abiertas(), 1);
        QVERIFY(ramas > 5);
        QVERIFY(w.ChkRama->isChecked());
        QTest::mouseClick(w.ChkRama, Qt::LeftButton);
        QVERIFY(!w.ChkRama->isChecked());
        QCOMPARE(abiertas(), 0);
        QTest::mouseClick(w.ChkRama, Qt::LeftButton);
        QVERIFY(w.ChkRama->isChecked());
        // Every branch is read now: the count of branches is taken again.
        int n = abiertas();
        QCOMPARE(n, ramas);
        QVERIFY(ramas > 20);
        QTest::mouseClick(w.ChkRama, Qt::LeftButton);
        QCOMPARE(abiertas(), 0);
        // A branch opened by hand: the released button still collapses nothing more, and
        // pressed again it expands every node.
        w.TreeV->expand(w.Modelo->Root());
        QVERIFY(!w.ChkRama->isChecked());
        QTest::mouseClick(w.ChkRama, Qt::LeftButton);
        QCOMPARE(abiertas(), ramas);
        w.close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(script.shown().empty());
    }
};

PLANOR_TEST_CLASS(TstManualCuentas)
#include "tst_manual.moc"
