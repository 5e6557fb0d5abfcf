// A long session on the real windows, replayed key by key: accounts saved one after another
// in the main window, the manual opened and closed with Cerrar, an account's additional
// data opened from the main window, a text of several lines with a tab pasted into
// "Contacto", a click on "Observaciones", a long text typed there and the row saved; the
// paste and the click also meet the boxes' own checks out of their usual order. Run under
// the sanitizers, a stray memory access on this path is reported where it happens.

#include "EmpresaAdicional.h"
#include "TestRegistry.h"
#include "VentanaPrincipal.h"
#include "../accounts/VentanaUtil.h"

#include "account_detail/frmMa_ManualCuentas.h"
#include "account_detail/frmPLANORADIC.h"
#include "platform/Dialogs.h"
#include "shell/Mod_Planor.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

using account_detail::frmMa_ManualCuentas;
using account_detail::frmPLANORADIC;

namespace {

const QString kCuenta = QStringLiteral("11030101005");
// Two lines, a tab inside the first, the last line ended as well.
const QString kPegado = QStringLiteral("Sr. Gómez\tCompras\r\nint. 214\n");
const QString kObservaciones = QStringLiteral(
    "Pago a 30/60 días; CBU 0110-1234; ¡ojo! \"no\" aceptar cheques de 3ros — ver nota #12");

QLineEdit *caja(frmPLANORADIC &w, const char *campo)
{
    return w.txt(w.IndiceDe(QLatin1String(campo)));
}

void botonPrincipal(accounts::FrmPLANOR &w, const QString &texto)
{
    for (QAction *a : w.Tbar->actions())
        if (a->toolTip() == texto) {
            QVERIFY2(a->isVisible() && a->isEnabled(), qPrintable(texto));
            QTest::mouseClick(w.Tbar->widgetForAction(a), Qt::LeftButton);
            return;
        }
    QFAIL(qPrintable(QStringLiteral("no button ") + texto));
}

// A client account loaded, its name changed and saved with F2; the offer of its additional
// data answered No.
void grabaNombre(EmpresaAdicional &e, accounts::FrmPLANOR &w, const QString &codigo,
                 const QString &nombre)
{
    ventana::escribeCodigo(w, codigo);
    QVERIFY2(w.lModifica(), qPrintable(codigo));
    QLineEdit *descripcion = w.txt(0);
    descripcion->setFocus();
    descripcion->selectAll();
    QTest::keyClicks(descripcion, nombre);
    e.dialogos.expectMsgBox("¿Desea Actualizar los datos adicionales?", platform::vbNo);
    QTest::keyClick(ventana::conFoco(w), Qt::Key_F2);
    QVERIFY2(e.dialogos.allUsed(), qPrintable(codigo));
    QVERIFY2(!w.lHayError(), qPrintable(codigo));
}

// Typed key by key as a keyboard sends it: a character past ASCII comes with the key of
// its own code, as a Spanish layout gives "í" or "¡".
void teclea(QWidget *donde, const QString &texto)
{
    for (QChar c : texto) {
        if (c.unicode() < 0x80)
            QTest::keyClick(donde, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, donde, Qt::Key(c.toUpper().unicode()), QString(c),
                                Qt::NoModifier);
    }
}

void pega(QLineEdit *donde)
{
    QTest::keyClick(donde, Qt::Key_V, Qt::ControlModifier);
}

void clickEn(QLineEdit *donde)
{
    QTest::mouseClick(donde, Qt::LeftButton, {}, QPoint(8, donde->height() / 2));
}

} // namespace

class TstRutaAdicionales : public QObject {
    Q_OBJECT

private slots:
    void cleanup()
    {
        if (frmMa_ManualCuentas::existe())
            delete &frmMa_ManualCuentas::instancia();
        startup::gCuentaActual.clear();
    }

    // How the paste into "Contacto" and the click on "Observaciones" meet the boxes' checks:
    // one after the other; the click handled inside the paste's handling (the box still
    // checking the pasted text); the click posted from there, handled once the paste
    // returns; and Enter's check of the box, the paste and the click all queued together.
    void pegadoYClickEnLaVentanaReal_data()
    {
        QTest::addColumn<QString>("orden");
        QTest::newRow("in order") << "en orden";
        QTest::newRow("click inside the paste") << "click dentro del pegado";
        QTest::newRow("click posted from the paste") << "click en cola del pegado";
        QTest::newRow("check, paste and click queued") << "todo en cola";
    }
    void pegadoYClickEnLaVentanaReal()
    {
        QFETCH(QString, orden);
        EmpresaAdicional e;
        shell::installStartupHooks();
        Principal p;

        // Fourteen saves: seven client accounts, each twice.
        QStringList nombres;
        for (int vuelta = 1; vuelta <= 2; ++vuelta)
            for (int i = 1; i <= 7; ++i) {
                const QString codigo = QStringLiteral("1103010100%1").arg(i);
                const QString nombre = QStringLiteral("Cliente %1 v%2").arg(i).arg(vuelta);
                grabaNombre(e, *p.w, codigo, nombre);
                if (QTest::currentTestFailed())
                    return;
                if (vuelta == 2)
                    nombres << nombre;
            }
        for (const QString &base : QStringList{"DEMO"} + EmpresaAdicional::kDestinos)
            QVERIFY2(e.filas("SELECT LTRIM(RTRIM(DESCRIPCION)) FROM PLANOR WHERE CODIGO BETWEEN "
                             "'11030101001' AND '11030101007' ORDER BY CODIGO",
                             base)
                         == nombres,
                     qPrintable(base));

        // The manual, opened from the main window and closed with Cerrar.
        botonPrincipal(*p.w, QStringLiteral("Manual de Cuentas"));
        QVERIFY(frmMa_ManualCuentas::existe());
        frmMa_ManualCuentas &manual = frmMa_ManualCuentas::instancia();
        QVERIFY(QTest::qWaitForWindowActive(&manual));
        QTest::mouseClick(manual.cmdClose, Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTRY_VERIFY(!frmMa_ManualCuentas::existe());
        QVERIFY(e.dialogos.allUsed());

        // The account loaded and its additional data opened.
        p.w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(p.w));
        ventana::escribeCodigo(*p.w, kCuenta);
        QVERIFY(p.w->lModifica());
        botonPrincipal(*p.w, QStringLiteral("Datos Adicionales"));
        QVERIFY(e.dialogos.allUsed());
        QVERIFY(frmPLANORADIC::existe());
        QPointer<frmPLANORADIC> w = &frmPLANORADIC::instancia();
        e.ventana = w;
        QVERIFY(QTest::qWaitForWindowActive(w));
        QCOMPARE(w->txt(0)->text(), kCuenta);
        QLineEdit *contacto = caja(*w, "CONTACTO");
        QLineEdit *observaciones = caja(*w, "OBSERVACIONES");

        // Into "Contacto" with the mouse, its text cleared; the clipboard holds the lines.
        clickEn(contacto);
        QCOMPARE(QApplication::focusWidget(), contacto);
        QTest::keyClick(contacto, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(contacto, Qt::Key_Delete);
        QVERIFY(contacto->text().isEmpty());
        QGuiApplication::clipboard()->setText(kPegado);

        if (orden == "en orden") {
            pega(contacto);
            clickEn(observaciones);
        } else if (orden == "click dentro del pegado" || orden == "click en cola del pegado") {
            const bool enCola = orden == "click en cola del pegado";
            QMetaObject::Connection c;
            c = connect(contacto, &QLineEdit::textEdited, this, [&, enCola] {
                disconnect(c);
                if (enCola)
                    QTimer::singleShot(0, observaciones,
                                       [observaciones] { clickEn(observaciones); });
                else
                    clickEn(observaciones);
            });
            pega(contacto);
            disconnect(c);
        } else {
            // Enter's check of the box, then the paste, as queued events; the click at the
            // next turn of the loop.
            QCoreApplication::postEvent(
                contacto, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r"));
            QCoreApplication::postEvent(
                contacto, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, "\r"));
            QCoreApplication::postEvent(
                contacto, new QKeyEvent(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, "\x16"));
            QCoreApplication::postEvent(
                contacto,
                new QKeyEvent(QEvent::KeyRelease, Qt::Key_V, Qt::ControlModifier, "\x16"));
            QTimer::singleShot(0, observaciones, [observaciones] { clickEn(observaciones); });
        }
        QTRY_COMPARE(QApplication::focusWidget(), observaciones);
        QVERIFY(e.dialogos.allUsed());
        QCOMPARE(contacto->text(), QStringLiteral("Sr. Gómez Compras int. 214 "));

        // Typed key by key: the box keeps the 50 characters its column holds.
        teclea(observaciones, kObservaciones);
        QCOMPARE(observaciones->text(), kObservaciones.left(50));
        QTest::keyClick(observaciones, Qt::Key_F2);
        QVERIFY(e.dialogos.allUsed());
        QTRY_VERIFY(w.isNull());

        // The copies take the contact; the observations stay the company's own, as the
        // repetition of a changed row leaves them.
        for (const QString &base : QStringList{"DEMO"} + EmpresaAdicional::kDestinos) {
            const QString esperada = QStringLiteral("Sr. Gómez Compras int. 214|")
                + (base == "DEMO" ? kObservaciones.left(50).trimmed() : QStringLiteral("<null>"));
            const QStringList fila =
                e.filas("SELECT LTRIM(RTRIM(CONTACTO)), LTRIM(RTRIM(OBSERVACIONES)) "
                        "FROM PLANORADIC WHERE CODIGO = '"
                            + kCuenta + "'",
                        base);
            QVERIFY2(fila == QStringList{esperada}, qPrintable(base + ": " + fila.join(u',')));
        }
        // The main window is still there and takes the next account.
        QVERIFY(p.w && p.w->isVisible());
    }
};

PLANOR_TEST_CLASS(TstRutaAdicionales)
#include "tst_ruta_adicionales.moc"
