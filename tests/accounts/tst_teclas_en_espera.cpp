// Keys typed while a save runs in the main window wait and are handled once it is over, as a
// busy program's input queue does: each goes to the control that has the focus then, after
// the handling of the one before has returned. The next code, its name and F2 typed during a
// save load, rename and save that account.

#include "EmpresaGrupos.h"
#include "TestRegistry.h"
#include "VentanaUtil.h"

#include "accounts/FrmPLANOR.h"
#include "platform/Runtime.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include <vector>

using accounts::FrmPLANOR;
using ventana::conFoco;

namespace {

// A key as the user types it: its code, modifiers and text.
struct Tecla {
    Qt::Key key;
    Qt::KeyboardModifiers mods = Qt::NoModifier;
    QString text;
};

std::vector<Tecla> teclas(const QString &texto)
{
    std::vector<Tecla> t;
    for (const QChar c : texto)
        t.push_back({Qt::Key(c.toUpper().unicode()), Qt::NoModifier, QString(c)});
    return t;
}

// "11010103⏎ ctrl+A Fondo Fijo 2543⏎ F2", the next account's code, its new name and its save.
std::vector<Tecla> siguienteCuenta()
{
    std::vector<Tecla> t = teclas("11010103");
    t.push_back({Qt::Key_Return, Qt::NoModifier, "\r"});
    t.push_back({Qt::Key_A, Qt::ControlModifier, QString(QChar(1))});
    for (const Tecla &k : teclas("Fondo Fijo 2543"))
        t.push_back(k);
    t.push_back({Qt::Key_Return, Qt::NoModifier, "\r"});
    t.push_back({Qt::Key_F2, Qt::NoModifier, {}});
    return t;
}

// Typed now, each to the control that has the focus.
void teclea(FrmPLANOR &w, const std::vector<Tecla> &t)
{
    for (const Tecla &k : t) {
        if (k.key == Qt::Key_Return || k.mods != Qt::NoModifier || k.text.isEmpty())
            QTest::keyClick(conFoco(w), k.key, k.mods);
        else
            QTest::keyClicks(conFoco(w), k.text);
    }
}

QString nombre(const EmpresaGrupos &g, const QString &codigo)
{
    return g.valor("SELECT DESCRIPCION FROM PLANOR WHERE CODIGO = '" + codigo + "'").toString();
}

int cambios(const EmpresaGrupos &g, const QString &codigo)
{
    return g
        .valor("SELECT COUNT(*) FROM V_MV_CPTEACCIONES WHERE TIPO_ACCION = 'M' AND "
               "SYSTEMUSER LIKE '"
               + codigo + " %'")
        .toInt();
}

} // namespace

class TstTeclasEnEspera : public QObject {
    Q_OBJECT

private slots:
    void keysTypedDuringASaveReachTheWindowAfterIt_data()
    {
        QTest::addColumn<bool>("porElBucle");
        QTest::newRow("typed where the save lets events run") << false;
        QTest::newRow("typed as the event loop runs in the save") << true;
    }

    void keysTypedDuringASaveReachTheWindowAfterIt()
    {
        QFETCH(bool, porElBucle);
        EmpresaGrupos g;
        EmpresaDemo &e = g.empresa;
        FrmPLANOR &w = e.abre();
        ventana::escribeCodigo(w, "11010101");
        QVERIFY(w.lModifica());
        QLineEdit *caja = w.txt(0);
        caja->setFocus();
        caja->selectAll();
        QTest::keyClicks(caja, "Caja Central");

        bool tecleado = false;
        const auto tecleaUnaVez = [&] {
            if (tecleado)
                return;
            tecleado = true;
            teclea(w, siguienteCuenta());
        };
        QTimer reloj;
        if (porElBucle) {
            // The save lets the window system's events run, as the program does: the keys
            // come from the event loop, typed as a timer fires.
            platform::setDoEventsHook({});
            reloj.setSingleShot(true);
            QObject::connect(&reloj, &QTimer::timeout, tecleaUnaVez);
            reloj.start(0);
        } else {
            platform::setDoEventsHook(tecleaUnaVez);
        }
        const auto sinGancho = qScopeGuard([] { platform::setDoEventsHook([] {}); });
        QTest::keyClick(conFoco(w), Qt::Key_F2);
        QVERIFY(tecleado);
        QCOMPARE(nombre(g, "11010101"), QString("Caja Central"));
        // Once the program is free the keys come, and the second save goes through.
        QCoreApplication::processEvents();
        QVERIFY2(e.dialogos.shown().empty(),
                 qPrintable(e.dialogos.shown().empty() ? QString() : e.dialogos.last().prompt));
        QCOMPARE(nombre(g, "11010103"), QString("Fondo Fijo 2543"));
        QCOMPARE(cambios(g, "11010103"), 1);
        QCOMPARE(cambios(g, "11010101"), 1);
        QCOMPARE(nombre(g, "11010101"), QString("Caja Central"));
        QVERIFY(!w.lModifica() && !w.lNuevo());
        QCOMPARE(w.TxtCodigo->text(), QString());
    }

    // A key met by the idle panel after the save does what it does there: F2 meets GRABAR
    // disabled and does nothing; Esc, with CANCELAR disabled, is CERRAR.
    void heldKeysMeetTheIdlePanel()
    {
        EmpresaGrupos g;
        EmpresaDemo &e = g.empresa;
        FrmPLANOR &w = e.abre();
        ventana::escribeCodigo(w, "11010101");
        QLineEdit *caja = w.txt(0);
        caja->setFocus();
        caja->selectAll();
        QTest::keyClicks(caja, "Caja Central");
        bool tecleado = false;
        platform::setDoEventsHook([&] {
            if (tecleado)
                return;
            tecleado = true;
            QTest::keyClick(conFoco(w), Qt::Key_F2);
            QTest::keyClick(conFoco(w), Qt::Key_Escape);
        });
        const auto sinGancho = qScopeGuard([] { platform::setDoEventsHook([] {}); });
        QTest::keyClick(conFoco(w), Qt::Key_F2);
        QVERIFY(tecleado);
        QVERIFY(!w.lModifica());
        QVERIFY_THROWS_EXCEPTION(platform::ProgramEnded, QCoreApplication::processEvents());
        QCOMPARE(cambios(g, "11010101"), 1);
        QVERIFY(e.dialogos.shown().empty());
    }
};

PLANOR_TEST_CLASS(TstTeclasEnEspera)
#include "tst_teclas_en_espera.moc"
