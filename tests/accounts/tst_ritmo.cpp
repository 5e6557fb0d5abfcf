// The main window at a bookkeeper's pace: Esc in an open list closes that list only, typed
// work is not thrown away without a question, no key typed while the first look-up opens is
// lost, the idle panel is the same whatever led back to it, a look-up dismissed leaves the
// focus in the code box, and the lists and buttons stay where the hand expects them.

#include "EmpresaDemo.h"
#include "EmpresaGrupos.h"
#include "SqlitePeer.h"
#include "TestHelpers.h"
#include "TestRegistry.h"
#include "VentanaUtil.h"

#include "accounts/FrmPLANOR.h"
#include "commandbar/UtilVex.h"
#include "lookup/BusquedaCodigo.h"
#include "platform/Controls.h"
#include "platform/Runtime.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>

using accounts::FrmPLANOR;
using platform::vbCancel;
using platform::vbNo;
using platform::vbOK;
using platform::vbYes;

namespace {

const QString kAbandono = QStringLiteral("¿Está seguro de abandonar la carga de datos?");

QWidget *conFoco(FrmPLANOR &w)
{
    QWidget *f = QApplication::focusWidget();
    return f ? f : static_cast<QWidget *>(&w);
}

void tecla(FrmPLANOR &w, Qt::Key k)
{
    QTest::keyPress(conFoco(w), k);
    QTest::keyRelease(conFoco(w), k);
}

void teclea(FrmPLANOR &w, const QString &texto)
{
    for (const QChar c : texto)
        QTest::keyClicks(conFoco(w), QString(c));
}

// A key of a text typed where the focus is: Enter for "\r".
void unaTecla(FrmPLANOR &w, QChar c)
{
    if (c == QLatin1Char('\r'))
        tecla(w, Qt::Key_Return);
    else
        QTest::keyClicks(conFoco(w), QString(c));
}

// Opens a drop-down list with the mouse, as a user does.
QAbstractItemView *abreLista(QComboBox *lista)
{
    QTest::mouseClick(lista, Qt::LeftButton, {}, lista->rect().center());
    QAbstractItemView *vista = lista->view();
    if (!QTest::qWaitFor([&] { return vista->isVisible(); }))
        return nullptr;
    return vista;
}

QString carpetaPng()
{
    // Beside the test program, as the other window tests keep theirs.
    return QCoreApplication::applicationDirPath() + QLatin1Char('/');
}

} // namespace

class TstRitmo : public QObject {
    Q_OBJECT

private slots:
    // Esc in an open list closes the list and nothing else: after NUEVO with a name typed,
    // on the idle panel, and with an account loaded (where Esc would be CANCELAR).
    void escClosesTheOpenListOnly_data()
    {
        QTest::addColumn<QString>("camino");
        QTest::addColumn<QString>("lista");
        QTest::newRow("parent list after NUEVO and a name") << "nuevo"
                                                            << "Combo1";
        QTest::newRow("payment list on the idle panel") << "inactivo"
                                                        << "CmbMP";
        QTest::newRow("parent list of a loaded account") << "cargada"
                                                         << "Combo1";
    }
    void escClosesTheOpenListOnly()
    {
        QFETCH(QString, camino);
        QFETCH(QString, lista);
        EmpresaDemo e;
        FrmPLANOR &w = e.abre();
        if (camino == "nuevo") {
            tecla(w, Qt::Key_F3);
            teclea(w, "Caja Sucursal Rosario");
        } else if (camino == "cargada") {
            ventana::escribeCodigo(w, "11010101");
            QVERIFY(w.lModifica());
        }
        const QString nombre = w.txt(0)->text();
        auto *combo = w.findChild<QComboBox *>(lista);
        QVERIFY(combo && combo->isEnabled());
        QAbstractItemView *vista = abreLista(combo);
        QVERIFY(vista);
        try {
            QTest::keyClick(vista, Qt::Key_Escape);
        } catch (const platform::ProgramEnded &) {
            QFAIL("Esc in the open list ended the program");
        }
        QTRY_VERIFY(!vista->isVisible());
        QVERIFY(e.dialogos.shown().empty());
        QVERIFY(FrmPLANOR::existe() && w.isVisible());
        QCOMPARE(w.txt(0)->text(), nombre);
        if (camino == "cargada")
            QVERIFY(w.lModifica() && w.lEnCarga());
    }

    // Esc after NUEVO and a name, before any code: CANCELAR is not offered yet, so Esc is
    // CERRAR, which now asks first; No keeps the typing, Yes ends the program.
    void escAsksBeforeTypedWorkIsLost()
    {
        EmpresaDemo e;
        FrmPLANOR &w = e.abre();
        tecla(w, Qt::Key_F3);
        teclea(w, "Caja Sucursal Rosario");
        e.dialogos.expectMsgBox(kAbandono, vbNo);
        try {
            tecla(w, Qt::Key_Escape);
        } catch (const platform::ProgramEnded &) {
            QFAIL("Esc ended the program over a typed name");
        }
        QVERIFY(e.dialogos.allUsed());
        QCOMPARE(e.dialogos.last().title, QString("Atención!!!"));
        QCOMPARE(e.dialogos.last().prompt, kAbandono);
        QCOMPARE(w.txt(0)->text(), QString("Caja Sucursal Rosario"));
        e.dialogos.expectMsgBox(kAbandono, vbYes);
        QVERIFY_THROWS_EXCEPTION(platform::ProgramEnded, tecla(w, Qt::Key_Escape));
        QVERIFY(e.dialogos.allUsed());
    }

    // A key pressed while the first opening of the code look-up lets window events run
    // (it reads its settings on a new connection), and released once the list is open:
    // the list shows every key typed.
    void keyPressedWhileTheLookupOpensIsKept()
    {
        EmpresaDemo e;
        FrmPLANOR &w = e.abre();
        QVERIFY(w.TxtCodigo->hasFocus());
        bool pulsada = false;
        platform::setDoEventsHook([&] {
            if (pulsada)
                return;
            pulsada = true;
            QTest::keyPress(conFoco(w), '1');
        });
        unaTecla(w, u'1');
        platform::setDoEventsHook({});
        QVERIFY(pulsada);
        QTest::keyRelease(conFoco(w), '1');
        teclea(w, "010101");
        QVERIFY(w.BusquedaCodigo2->isVisible());
        QCOMPARE(w.BusquedaCodigo2->TxtBusqueda()->text(), QString("11010101"));
        tecla(w, Qt::Key_Return);
        QCOMPARE(w.txt(1)->text(), QString("1-1-01-01-01"));
        QVERIFY(w.lModifica());
        QCOMPARE(w.txt(0)->text(), QString("Caja Pesos"));
        QVERIFY(e.dialogos.shown().empty());
    }

    // Right after the window shows, a code and a name typed at 60 ms a key (each held down
    // for 30 ms), twenty times over: no character is lost.
    void typingRightAfterTheStartLosesNothing()
    {
        const QString texto = QStringLiteral("11010199\rCaja Sucursal Rosario");
        for (int vez = 0; vez < 20; ++vez) {
            EmpresaDemo e;
            FrmPLANOR &w = e.abre();
            int i = 0;
            QTimer reloj;
            reloj.setInterval(60);
            const auto pulsa = [&] {
                if (i >= texto.size())
                    return;
                const QChar c = texto.at(i++);
                const Qt::Key k = c == u'\r' ? Qt::Key_Return : Qt::Key(c.toUpper().unicode());
                const QString t = c == u'\r' ? QString() : QString(c);
                QTest::sendKeyEvent(QTest::Press, conFoco(w), k, t, Qt::NoModifier);
                QTimer::singleShot(30, &w, [&w, k, t] {
                    QTest::sendKeyEvent(QTest::Release, conFoco(w), k, t, Qt::NoModifier);
                });
            };
            QObject::connect(&reloj, &QTimer::timeout, pulsa);
            pulsa();
            reloj.start();
            QTRY_VERIFY_WITH_TIMEOUT(i == texto.size(), 20000);
            reloj.stop();
            QTest::qWait(60);
            QVERIFY2(w.txt(0)->text() == "Caja Sucursal Rosario",
                     qPrintable(QString("run %1: name '%2', code '%3'")
                                    .arg(vez)
                                    .arg(w.txt(0)->text(), w.TxtCodigo->text())));
            QCOMPARE(w.txt(1)->text().remove('-'), QString("11010199"));
            QVERIFY(w.lNuevo() && w.lEnCarga());
            QVERIFY(e.dialogos.shown().empty());
        }
    }

    // Whatever led back to the idle panel (a keyboard save, a save or CANCELAR of a cash
    // account), every control is as at the first open: enabled, colour and caption. After
    // a save the code boxes show the saved code's parent.
    void idlePanelIsOneState()
    {
        EmpresaGrupos g({"UPDATE TA_CONFIGURACION SET VALOR = 'NO' WHERE CLAVE = 'USADATOSADIC'"});
        EmpresaDemo &e = g.empresa;
        FrmPLANOR &w = e.abre();
        QVERIFY(w.grab().save(carpetaPng() + "idle_first_open.png"));
        const auto inicial = ventana::estado(w);
        const auto compara = [&](const char *camino, bool trasGrabar) {
            auto a = ventana::sinHistoria(inicial), b = ventana::sinHistoria(ventana::estado(w));
            if (trasGrabar)
                for (const char *c : {"txtfields1", "TxtCodigo"})
                    a.remove(QLatin1String(c)), b.remove(QLatin1String(c));
            const QString d = ventana::diferencias(a, b);
            QVERIFY2(d.isEmpty(), qPrintable(QLatin1String(camino) + ":\n" + d));
        };
        // A new account by the keyboard alone: code, Enter, name, Enter three times, F2.
        teclea(w, "11010106");
        tecla(w, Qt::Key_Return);
        teclea(w, "Caja Sucursal");
        for (int i = 0; i < 3; ++i)
            tecla(w, Qt::Key_Return);
        QCOMPARE(conFoco(w), w.txt(3));
        tecla(w, Qt::Key_F2);
        QVERIFY(!w.lHayError());
        QCOMPARE(e.valor("SELECT DESCRIPCION FROM PLANOR WHERE CODIGO = '11010106'").toString(),
                 QString("Caja Sucursal"));
        QVERIFY(w.grab().save(carpetaPng() + "idle_after_F2.png"));
        compara("keyboard save", true);
        // A click on Cod.Opcional does nothing; typing goes into the code box.
        QTest::mouseClick(w.txt(2), Qt::LeftButton);
        QVERIFY(w.TxtCodigo->hasFocus());

        // A cash-and-bank account, saved and cancelled.
        ventana::escribeCodigo(w, "11010101");
        QVERIFY(w.ChkCyB->isChecked());
        tecla(w, Qt::Key_F2);
        QVERIFY(!w.lHayError());
        compara("cash account saved", true);
        ventana::escribeCodigo(w, "11010101");
        QTest::mouseClick(w.ChkVto, Qt::LeftButton, {}, QPoint(6, w.ChkVto->height() / 2));
        e.dialogos.expectMsgBox(kAbandono, vbYes);
        ventana::clickEnBarra(w, "CANCELAR");
        QVERIFY(e.dialogos.allUsed());
        QVERIFY(w.grab().save(carpetaPng() + "idle_after_CANCELAR.png"));
        compara("cash account cancelled", false);
    }

    // A look-up dismissed without a code leaves the code box of the idle panel ready for the
    // next code, with CONSULTAR still offered (a given-up browse moves on first, as Enter).
    void dismissedLookupKeepsTheCodeBox_data()
    {
        QTest::addColumn<QString>("camino");
        QTest::newRow("F5 then Esc") << "F5";
        // F5's release comes while its browse loads, before the press has travelled up
        // from the box to its parents: the press still counts once.
        QTest::newRow("F5 released while the browse loads") << "F5 suelta";
        QTest::newRow("CONSULTAR then Cancelar") << "consultar";
        QTest::newRow("refused code") << "rechazado";
    }
    void dismissedLookupKeepsTheCodeBox()
    {
        QFETCH(QString, camino);
        EmpresaDemo e;
        FrmPLANOR &w = e.abre();
        QVERIFY(w.TxtCodigo->hasFocus());
        const auto cancela = [](QDialog &) { return 0; };
        if (camino == "F5") {
            e.dialogos.expectModal("Lib_FrmCons3", cancela);
            tecla(w, Qt::Key_F5);
        } else if (camino == "F5 suelta") {
            e.dialogos.expectModal("Lib_FrmCons3", [&w](QDialog &) {
                QTest::keyRelease(w.TxtCodigo, Qt::Key_F5);
                return 0;
            });
            QTest::keyPress(w.TxtCodigo, Qt::Key_F5);
        } else if (camino == "consultar") {
            e.dialogos.expectModal("Lib_FrmCons3", cancela);
            ventana::clickEnBarra(w, "CONSULTAR");
        } else {
            e.dialogos.expectMsgBox("no es correcta", vbOK);
            teclea(w, "1101010");
            QTest::keyClick(conFoco(w), Qt::Key_Return);
        }
        QVERIFY(e.dialogos.allUsed());
        QVERIFY(!w.BusquedaCodigo2->isVisible());
        if (camino != "rechazado") {
            // A browse given up empties the code box and moves on as Enter does.
            QCOMPARE(w.TxtCodigo->text(), QString());
            QVERIFY2(!w.TxtCodigo->hasFocus(), qPrintable(conFoco(w)->objectName()));
            w.TxtCodigo->setFocus();
        }
        QVERIFY2(w.TxtCodigo->hasFocus(), qPrintable(conFoco(w)->objectName()));
        QVERIFY(w.UtilVex1->ItemEnabled("CONSULTAR"));
        QVERIFY(!w.lEnCarga());
        // The box takes the next code at once, typed over what it shows.
        teclea(w, "11010102");
        tecla(w, Qt::Key_Return);
        QCOMPARE(w.txt(0)->text(), QString("Caja Dólares"));
        QVERIFY(e.dialogos.allUsed());
    }

    // A save while another program holds the company file locked: one box, "Base de datos
    // ocupada" with Reintentar and Cancelar; Cancelar leaves the account in the panel with
    // one box in the focus colour, and the next F2 saves it.
    void busySaveShowsOneBox()
    {
        EmpresaDemo e;
        FrmPLANOR &w = e.abre();
        ventana::escribeCodigo(w, "11010103");
        QVERIFY(w.lModifica());
        tecla(w, Qt::Key_End);
        teclea(w, " chica");
        {
            testsupport::SqlitePeer otro("hold", e.db.folder() + "DEMO.sqlite");
            QVERIFY(otro.holding());
            e.dialogos.expectMsgBox("ocupada por otro programa", vbCancel);
            e.dialogos.setFailureReporter([](const QString &) {});
            tecla(w, Qt::Key_F2);
            QVERIFY(otro.release());
        }
        QStringList cajas;
        for (const auto &c : e.dialogos.shown())
            cajas << c.title + ": " + c.prompt.left(60);
        QVERIFY2(cajas.size() == 1, qPrintable(cajas.join("\n")));
        QCOMPARE(e.dialogos.last().title, QString("Base de datos ocupada"));
        QCOMPARE(e.dialogos.last().buttons & 0xF, int(platform::vbRetryCancel));
        QVERIFY(w.lHayError() && w.lModifica());
        QCOMPARE(w.txt(0)->text(), QString("Fondo Fijo chica"));
        int pintadas = 0;
        for (QLineEdit *c : w.findChildren<QLineEdit *>())
            if (c->isVisible()
                && c->palette().color(QPalette::Active, QPalette::Base) == platform::kFocusColour)
                ++pintadas;
        QCOMPARE(pintadas, 1);
        tecla(w, Qt::Key_F2);
        QVERIFY(!w.lHayError());
        QCOMPARE(e.valor("SELECT DESCRIPCION FROM PLANOR WHERE CODIGO = '11010103'").toString(),
                 QString("Fondo Fijo chica"));
    }

    // The parent list's popup is as tall as its rows and never taller than the room below
    // (or above) the box.
    void parentListPopupFitsBesideTheBox()
    {
        EmpresaDemo e;
        FrmPLANOR &w = e.abre();
        QComboBox *lista = w.Combo1;
        QAbstractItemView *vista = abreLista(lista);
        QVERIFY(vista);
        QWidget *popup = vista->window();
        const QRect pantalla = lista->screen()->availableGeometry();
        const QRect caja(lista->mapToGlobal(QPoint(0, 0)), lista->size());
        const int abajo = pantalla.bottom() - caja.bottom();
        const int arriba = caja.top() - pantalla.top();
        const QRect g = popup->geometry();
        const int escala = qRound(qApp->devicePixelRatio() * 100);
        QVERIFY(popup->grab().save(carpetaPng() + QString("parent_list_%1.png").arg(escala)));
        QVERIFY2(g.height() <= qMax(abajo, arriba),
                 qPrintable(QString("popup %1 px tall, %2 below and %3 above the box")
                                .arg(g.height())
                                .arg(abajo)
                                .arg(arriba)));
        QVERIFY(pantalla.contains(g));
        QVERIFY(g.top() >= caja.bottom() || g.bottom() <= caja.top());
        const int filas = lista->count() * vista->sizeHintForRow(0);
        QVERIFY2(g.height() <= filas + 2 * popup->height() - 2 * vista->viewport()->height()
                         + vista->sizeHintForRow(0),
                 qPrintable(QString("popup %1 px for %2 px of rows").arg(g.height()).arg(filas)));
        QTest::keyClick(vista, Qt::Key_Escape);
    }

    // A label whose control is hidden is hidden with it: the index list of a non-adjustable
    // account, the currency list of a new account without a payment type.
    void labelsHideWithTheirControls()
    {
        EmpresaDemo e;
        FrmPLANOR &w = e.abre();
        const auto par = [&](const char *etiqueta, QWidget *control) {
            auto *l = w.findChild<QLabel *>(QLatin1String(etiqueta));
            QVERIFY(l);
            QVERIFY2(l->isVisibleTo(&w) == control->isVisibleTo(&w), etiqueta);
        };
        par("LblTitulo4", w.CmbIndices);
        par("LblTitulo12", w.CmbMoneda);
        ventana::escribeCodigo(w, "11010199");
        QVERIFY(w.lNuevo());
        teclea(w, "Nueva");
        QVERIFY(!w.CmbMoneda->isVisibleTo(&w));
        par("LblTitulo4", w.CmbIndices);
        par("LblTitulo12", w.CmbMoneda);
        QTest::mouseClick(w.CHKAjustable, Qt::LeftButton, {},
                          QPoint(6, w.CHKAjustable->height() / 2));
        QVERIFY(w.CmbIndices->isVisibleTo(&w));
        par("LblTitulo4", w.CmbIndices);
        e.dialogos.expectMsgBox(kAbandono, vbYes);
        ventana::escribeCodigo(w, "11010101");
        QVERIFY(e.dialogos.allUsed());
        QVERIFY(w.CmbMoneda->isVisibleTo(&w));
        par("LblTitulo12", w.CmbMoneda);
    }
};

PLANOR_TEST_CLASS(TstRitmo)
#include "tst_ritmo.moc"
