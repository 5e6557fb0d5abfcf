#include "ScriptedDialogs.h"
#include "TestEnv.h"
#include "TestRegistry.h"

#include "platform/CommandRunning.h"
#include "platform/Dialogs.h"
#include "platform/ErrorSteps.h"
#include "platform/Log.h"
#include "platform/VbError.h"
#include "platform/Runtime.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QRegularExpression>
#include <QScreen>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace platform;

class TstPlatform : public QObject {
    Q_OBJECT
private slots:
    void scriptedAnswersInOrder()
    {
        testsupport::ScriptedDialogs script;
        script.expectMsgBox("¿Grabar?", vbYes).expectInput("Código", QString("11"));
        QCOMPARE(MsgBox("¿Grabar? la cuenta", vbYesNo + vbQuestion, "Confirmación!!!"),
                 int(vbYes));
        QCOMPARE(InputBox("Código de cuenta").value(), QString("11"));
        QVERIFY(script.allUsed());
        QCOMPARE(script.shown().front().title, QString("Confirmación!!!"));
    }

    void unexpectedBoxFailsTheTest()
    {
        testsupport::ScriptedDialogs script;
        QStringList failures;
        script.setFailureReporter([&](const QString &m) { failures << m; });
        script.expectMsgBox("otra cosa", vbOK);
        QCOMPARE(MsgBox("no script for me", vbYesNo), int(vbCancel));
        QCOMPARE(failures.size(), 1);
        QVERIFY(failures.front().contains("no script for me"));
        QCOMPARE(script.pending(), 1);
    }

    // The box the program shows for real (no script): a fixed dialog whose long title is
    // not cut, answered here by clicking its button.
    void realBoxIsAFixedDialogAsWideAsItsTitle()
    {
        setDialogService(nullptr);
        const QString title = QStringLiteral("Aviso al operador - Plan de Cuentas de la empresa "
                                             "DEMOSTRACION S.A. - Ejercicio 2026");
        int width = 0;
        Qt::WindowFlags flags;
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            width = box->width();
            flags = box->windowFlags();
            box->buttons().front()->click();
        });
        QCOMPARE(MsgBox(QStringLiteral("Sin datos."), vbOKOnly + vbExclamation, title), int(vbOK));
        // Room beside the text for the title bar's icon and close button.
        QVERIFY2(width >= QFontMetrics(QApplication::font()).horizontalAdvance(title) + 100,
                 qPrintable(QString::number(width)));
        // The platform's own decorations are asked for, not the window manager's defaults.
        QVERIFY(flags & Qt::CustomizeWindowHint);
        QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        QVERIFY(flags & Qt::WindowCloseButtonHint);
    }

    // "Sí" and "No" answer to their letters, with or without Alt; a box without a title of
    // its own carries the program's title, critical ones too.
    void realBoxAnswersToItsLetters_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("answer");
        QTest::newRow("S") << int(Qt::Key_S) << int(Qt::NoModifier) << int(vbYes);
        QTest::newRow("Alt+S") << int(Qt::Key_S) << int(Qt::AltModifier) << int(vbYes);
        QTest::newRow("N") << int(Qt::Key_N) << int(Qt::NoModifier) << int(vbNo);
        QTest::newRow("Alt+N") << int(Qt::Key_N) << int(Qt::AltModifier) << int(vbNo);
    }
    void realBoxAnswersToItsLetters()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, answer);
        setDialogService(nullptr);
        QString title;
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            title = box->windowTitle();
            box->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(box));
            QTest::keyClick(box, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
            // The button pressed by its letter clicks a moment later; a key that answers
            // nothing leaves the box open, and the other answer ends it.
            if (!QTest::qWaitFor([&] { return !box->isVisible(); }, 2000))
                box->button(answer == vbYes ? QMessageBox::No : QMessageBox::Yes)->click();
        });
        QCOMPARE(MsgBox(QStringLiteral("¿Continúa?"), vbYesNo + vbCritical), answer);
        QCOMPARE(title, QStringLiteral("Actualización Plan General de Cuentas"));
    }

    // A box keeps each line of its text whole, as the platform's box does, and breaks only
    // where the text ends a line (a carriage return alone, or a line feed); a line wider
    // than most of the screen still wraps, in a box that stays on the screen.
    void realBoxKeepsItsLinesWhole_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("whole");
        const QString cr = QStringLiteral("\r");
        QTest::newRow("lines ended by CR")
            << QStringLiteral("Se eliminarán físicamente los registros correspondientes al "
                              "ejercicio seleccionado.")
                + cr + cr
                + QStringLiteral("Antes de realizar este proceso es recomendable realizar una "
                                 "copia de resguardo")
                + cr + QString(17, u' ')
                + QStringLiteral("de la base de datos y Emitir los listados correspondientes.")
                + QString(14, u' ') + cr
            << true;
        QTest::newRow("lines ended by LF")
            << QStringLiteral("No se pudo conectar al Punto de ventas Punto de Venta Centro "
                              "ni a la base de datos del grupo\nSe reintentará al grabar.")
            << true;
        QTest::newRow("one line wider than the screen")
            << QString(40, u' ').replace(u' ', QStringLiteral("palabra ")) << false;
    }
    void realBoxKeepsItsLinesWhole()
    {
        QFETCH(QString, text);
        QFETCH(bool, whole);
        setDialogService(nullptr);
        int labelWidth = 0;
        QFont labelFont;
        QRect boxRect, screenRect;
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
            QVERIFY(label);
            labelWidth = label->contentsRect().width() - 2 * label->margin();
            labelFont = label->font();
            boxRect = box->frameGeometry();
            screenRect = box->screen()->availableGeometry();
            const QString folder = QDir::tempPath() + QStringLiteral("/planor-png");
            QDir().mkpath(folder);
            box->grab().save(folder
                             + QStringLiteral("/msgbox_%1.png")
                                   .arg(QTest::currentDataTag())
                                   .replace(u' ', u'_'));
            box->buttons().front()->click();
        });
        MsgBox(text, vbYesNo + vbInformation, QStringLiteral("Aviso al operador"));
        const QFontMetricsF fm(labelFont);
        qreal longest = 0;
        for (QString line : text.split(QRegularExpression(QStringLiteral("\r|\n")))) {
            while (line.endsWith(u' '))
                line.chop(1); // trailing blanks may pass a wrapped line's edge
            longest = std::max(longest, fm.horizontalAdvance(line));
        }
        if (whole)
            QVERIFY2(labelWidth >= longest,
                     qPrintable(QStringLiteral("%1 < %2").arg(labelWidth).arg(longest)));
        else
            QVERIFY(labelWidth < longest);
        QVERIFY(screenRect.contains(boxRect) || boxRect.width() <= screenRect.width());
    }

    void endProgramHookIsObservable()
    {
        testsupport::TestEnv env;
        QVERIFY_THROWS_EXCEPTION(ProgramEnded, EndProgram());
    }

    // Between statements the window system is polled now and then, but what the program
    // posted runs at every call, and a test hook sees every call.
    void eventsBetweenStatementsKeepPostedOnes()
    {
        setDoEventsHook({});
        QObject receptor;
        int corridas = 0;
        for (int i = 1; i <= 3; ++i) {
            QMetaObject::invokeMethod(
                &receptor, [&] { ++corridas; }, Qt::QueuedConnection);
            DoEventsWhenDue();
            QCOMPARE(corridas, i);
        }
        int llamadas = 0;
        setDoEventsHook([&] { ++llamadas; });
        DoEventsWhenDue();
        DoEventsWhenDue();
        setDoEventsHook({});
        QCOMPARE(llamadas, 2);
    }

    // While a command runs, the events it lets run paint and answer what it opens itself,
    // while the user's clicks on the windows open when it began are dropped (with the
    // release of each press dropped), the keys typed to them wait, and no other command of
    // theirs starts.
    void oneCommandAtATime()
    {
        setDoEventsHook({});
        QWidget ventana;
        auto *boton = new QPushButton("Grabar", &ventana);
        auto *caja = new QLineEdit(&ventana);
        caja->move(0, 40);
        ventana.resize(200, 100);
        ventana.show();
        QVERIFY(QTest::qWaitForWindowExposed(&ventana));
        int clicks = 0;
        QObject::connect(boton, &QPushButton::clicked, [&] { ++clicks; });
        QWidget propia; // opened by the command: a progress window, a box of its own
        auto *cancelar = new QPushButton("Cancelar", &propia);
        int cancelados = 0;
        QObject::connect(cancelar, &QPushButton::clicked, [&] { ++cancelados; });
        {
            const CommandRunning orden(boton);
            QVERIFY(orden.started());
            QVERIFY(!CommandRunning(caja).started());
            propia.show();
            QVERIFY(QTest::qWaitForWindowExposed(&propia));
            QVERIFY(CommandRunning(cancelar).started());
            int pintadas = 0;
            QObject receptor;
            QMetaObject::invokeMethod(
                &receptor, [&] { ++pintadas; }, Qt::QueuedConnection);
            DoEvents();
            QCOMPARE(pintadas, 1);
            QTest::mouseClick(boton, Qt::LeftButton);
            caja->setFocus();
            QTest::keyClicks(caja, "abc");
            QTest::mousePress(boton, Qt::LeftButton);
            QTest::mouseClick(cancelar, Qt::LeftButton);
            // What the program sends itself is no input of the user.
            QKeyEvent x(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x");
            QCoreApplication::sendEvent(caja, &x);
            QCOMPARE(clicks, 0);
            QCOMPARE(caja->text(), QString("x"));
            QCOMPARE(cancelados, 1);
        }
        // The keys typed meanwhile come back once it is over, to the box that has the focus
        // then (the dropped press on the button took it, as a press does).
        caja->setFocus();
        propia.hide();
        QCoreApplication::processEvents();
        QCOMPARE(caja->text(), QString("xabc"));
        // The release of the press made during the command is dropped too: no click.
        QTest::mouseRelease(boton, Qt::LeftButton);
        QCOMPARE(clicks, 0);
        QTest::mouseClick(boton, Qt::LeftButton);
        QCOMPARE(clicks, 1);
        QTest::keyClicks(caja, "d");
        QCOMPARE(caja->text(), QString("xabcd"));
        QVERIFY(CommandRunning(boton).started());
    }

    // Keys typed while a command runs come back once it is over, in order, each to the
    // control that has the focus then and after the handling of the one before has returned:
    // the next code, Enter (which moves on to the name), Ctrl+A, the name and F2 typed during
    // a save give the second save that name. A key that starts a command again holds the rest
    // until that one is over; F2 held past its command's end meets it disabled.
    void keysTypedDuringACommandComeBackInOrder()
    {
        QWidget ventana;
        auto *codigo = new QLineEdit(&ventana);
        auto *nombre = new QLineEdit("Viejo", &ventana);
        nombre->move(0, 40);
        ventana.resize(200, 100);
        // The function key as the command bar takes it: a shortcut of the window.
        auto *grabar = new QAction(&ventana);
        grabar->setShortcut(Qt::Key_F2);
        grabar->setShortcutContext(Qt::WindowShortcut);
        ventana.addAction(grabar);
        QObject::connect(codigo, &QLineEdit::returnPressed, nombre, [nombre] {
            nombre->setFocus();
            nombre->end(false);
        });
        ventana.show();
        ventana.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&ventana));
        codigo->setFocus();

        // What the user types while each save lets events run: text, or a key in brackets.
        QList<QStringList> tecleos = {{"11", "[Return]", "[Ctrl+A]", "Caja", "[F2]", "x"}, {"y"}};
        const auto teclea = [](const QStringList &partes) {
            for (const QString &p : partes) {
                QWidget *f = QApplication::focusWidget();
                if (p == "[Return]")
                    QTest::keyClick(f, Qt::Key_Return);
                else if (p == "[Ctrl+A]")
                    QTest::keyClick(f, Qt::Key_A, Qt::ControlModifier);
                else if (p == "[F2]")
                    QTest::keyClick(f, Qt::Key_F2);
                else
                    QTest::keyClicks(f, p);
            }
        };
        QStringList grabados; // the name as each save met it
        bool deshabilita = false;
        QObject::connect(grabar, &QAction::triggered, [&] {
            const CommandRunning orden(&ventana);
            if (!orden.started())
                return;
            grabados << nombre->text();
            DoEvents();
            if (deshabilita)
                grabar->setEnabled(false);
        });
        setDoEventsHook([&] {
            if (!tecleos.isEmpty())
                teclea(tecleos.takeFirst());
        });
        QTest::keyClick(codigo, Qt::Key_F2);
        // Nothing typed reached a box while the save ran.
        QCOMPARE(codigo->text(), QString());
        QCOMPARE(grabados, QStringList{"Viejo"});
        QCoreApplication::processEvents();
        QCOMPARE(codigo->text(), QString("11"));
        QCOMPARE(grabados, (QStringList{"Viejo", "Caja"}));
        QCOMPARE(nombre->text(), QString("Cajaxy"));
        QVERIFY(nombre->hasFocus());

        // F2 typed during a save that ends with the command disabled: nothing.
        deshabilita = true;
        tecleos = {{"[F2]", "z"}};
        QTest::keyClick(nombre, Qt::Key_F2);
        QCoreApplication::processEvents();
        QCOMPARE(grabados.size(), 3);
        QCOMPARE(nombre->text(), QString("Cajaxyz"));
        setDoEventsHook({});
    }

    // A read that lets events run (a look-up's type-ahead search) is not entered again by the
    // keys typed meanwhile: they wait until its handling has returned, then come one by one.
    void keysTypedDuringAReadWaitForIt()
    {
        QWidget ventana;
        auto *caja = new QLineEdit(&ventana);
        ventana.show();
        ventana.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&ventana));
        caja->setFocus();
        QStringList leidos;
        int dentro = 0;
        int maximo = 0;
        QObject::connect(caja, &QLineEdit::textEdited, [&](const QString &t) {
            maximo = std::max(maximo, ++dentro);
            leidos << t;
            DoEvents();
            --dentro;
        });
        bool tecleado = false;
        setDoEventsHook([&] {
            if (!tecleado) {
                tecleado = true;
                QTest::keyClicks(caja, "orte 2");
            }
        });
        QTest::keyClicks(caja, "C");
        QCOMPARE(caja->text(), QString("C"));
        QCoreApplication::processEvents();
        setDoEventsHook({});
        QCOMPARE(caja->text(), QString("Corte 2"));
        QCOMPARE(maximo, 1);
        QCOMPARE(leidos, (QStringList{"C", "Co", "Cor", "Cort", "Corte", "Corte ", "Corte 2"}));
    }

    // A box is answered only by what is typed while it is shown: the keys typed before it
    // came up ("N" and Esc, which would answer No), during a command or a read, wait for the
    // window, and the box takes the click given to it.
    void keysTypedBeforeABoxNeverAnswerIt_data()
    {
        QTest::addColumn<bool>("enOrden");
        QTest::newRow("during a command") << true;
        QTest::newRow("during a read") << false;
    }
    void keysTypedBeforeABoxNeverAnswerIt()
    {
        QFETCH(bool, enOrden);
        setDialogService(nullptr);
        QWidget ventana;
        auto *caja = new QLineEdit(&ventana);
        ventana.show();
        ventana.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&ventana));
        caja->setFocus();
        bool tecleado = false;
        setDoEventsHook([&] {
            if (!tecleado) {
                tecleado = true;
                QTest::keyClicks(caja, "n");
                QTest::keyClick(caja, Qt::Key_Escape);
            }
        });
        bool abierta = false;
        const auto trabajo = [&] {
            DoEvents();
            QTimer::singleShot(0, [&] {
                auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                QVERIFY(box);
                box->activateWindow();
                QVERIFY(QTest::qWaitForWindowActive(box));
                QTest::qWait(50);
                abierta = box->isVisible();
                box->button(QMessageBox::Yes)->click();
            });
            return MsgBox(QStringLiteral("¿Continúa?"), vbYesNo + vbQuestion);
        };
        int respuesta = 0;
        if (enOrden) {
            const CommandRunning orden(caja);
            respuesta = trabajo();
        } else {
            respuesta = trabajo();
        }
        setDoEventsHook({});
        QVERIFY(abierta);
        QCOMPARE(respuesta, int(vbYes));
        ventana.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&ventana));
        QCoreApplication::processEvents();
        QCOMPARE(caja->text(), QString("n"));
    }

    // The same with a modal window answered from the script, opened after a read or by a key
    // handed back (Enter, with keys behind it still waiting): what was typed before it never
    // reaches it, however often its events run, and what is typed while it is shown does.
    void keysTypedBeforeAScriptedWindowNeverReachIt_data()
    {
        QTest::addColumn<bool>("porTecla");
        QTest::newRow("opened after a read") << false;
        QTest::newRow("opened by a key handed back") << true;
    }
    void keysTypedBeforeAScriptedWindowNeverReachIt()
    {
        QFETCH(bool, porTecla);
        testsupport::ScriptedDialogs script;
        QWidget ventana;
        auto *caja = new QLineEdit(&ventana);
        ventana.show();
        ventana.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&ventana));
        caja->setFocus();
        QDialog pregunta;
        pregunta.setObjectName("frmPregunta");
        auto *respuesta = new QLineEdit(&pregunta);
        QString vista;
        script.expectModal("frmPregunta", [&](QDialog &d) {
            d.show();
            d.activateWindow();
            if (!QTest::qWaitForWindowActive(&d))
                return int(QDialog::Rejected);
            respuesta->setFocus();
            QCoreApplication::processEvents();
            vista = respuesta->text();
            QTest::keyClicks(respuesta, "si");
            d.hide();
            return int(QDialog::Accepted);
        });
        int resultado = -1;
        QObject::connect(caja, &QLineEdit::returnPressed,
                         [&] { resultado = ExecModal(pregunta); });
        bool tecleado = false;
        setDoEventsHook([&] {
            if (tecleado)
                return;
            tecleado = true;
            QTest::keyClicks(caja, "a");
            if (porTecla)
                QTest::keyClick(caja, Qt::Key_Return);
            QTest::keyClicks(caja, "bc");
        });
        DoEvents();
        setDoEventsHook({});
        if (!porTecla)
            resultado = ExecModal(pregunta);
        QCoreApplication::processEvents();
        QCOMPARE(resultado, int(QDialog::Accepted));
        QVERIFY(script.allUsed());
        QCOMPARE(vista, QString());
        QCOMPARE(respuesta->text(), QString("si"));
        ventana.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&ventana));
        QCoreApplication::processEvents();
        QCOMPARE(caja->text(), QString("abc"));
    }

    void programFolderIsTheTestsOwn()
    {
        testsupport::TestEnv env;
        QVERIFY(ProgramFolder().endsWith('/'));
        QVERIFY(QDir(ProgramFolder()).exists());
        QVERIFY(ProgramFolder() != QDir::homePath() + "/.local/share/planor/");
    }

    void stepsFollowTheErrorContract_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("trace");
        QTest::addColumn<bool>("finished");
        QTest::newRow("retry runs the step again") << 4 << "a b! b c" << true;
        QTest::newRow("ignore goes on") << 5 << "a b! c" << true;
        QTest::newRow("abort leaves") << 3 << "a b!" << false;
    }
    void stepsFollowTheErrorContract()
    {
        QFETCH(int, answer);
        QFETCH(QString, trace);
        QFETCH(bool, finished);
        QStringList seen;
        bool failed = false;
        const bool done = RunSteps({[&] { seen << "a"; },
                                    [&] {
                                        if (!failed) {
                                            failed = true;
                                            seen << "b!";
                                            throw VbError(3704, "cerrado");
                                        }
                                        seen << "b";
                                    },
                                    [&] { seen << "c"; }},
                                   [&](const VbError &e) {
                                       Q_ASSERT(e.Number == 3704);
                                       return answer;
                                   });
        QCOMPARE(seen.join(' '), trace);
        QCOMPARE(done, finished);
    }

    // Steps and handlers named rather than written at the call: a std::function, a vector
    // of steps, a plain function as the handler.
    void stepsAndHandlersOfEveryForm()
    {
        static int handled = 0;
        handled = 0;
        struct Goes {
            static int on(const VbError &)
            {
                ++handled;
                return 5;
            }
        };
        QStringList seen;
        const platform::Step named = [&] { seen << "n"; };
        const auto fails = [&] { throw VbError(5, "x"); };
        QVERIFY(RunSteps({named, fails, [&] { seen << "w"; }}, Goes::on));
        QVERIFY(RunSteps(std::vector<platform::Step>{fails, named}, Goes::on));
        QCOMPARE(seen.join(' '), QString("n w n"));
        QCOMPARE(handled, 2);
    }

    // A failure passed over leaves a line in its folder's category: kind, number, text.
    void caughtFailuresAreLogged()
    {
        static QStringList lineas;
        lineas.clear();
        const QtMessageHandler previo =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext &c, const QString &m) {
                lineas << QString::fromLatin1(c.category) + QLatin1Char(' ') + m;
            });
        try {
            throw platform::VbError(3704, QStringLiteral("cerrado"), QStringLiteral("ADODB"));
        } catch (...) {
            platform::logCaught(platform::lcPlatform(), "prueba");
        }
        try {
            throw std::logic_error("roto");
        } catch (...) {
            platform::logCaught(platform::lcPlatform(), "otra");
        }
        qInstallMessageHandler(previo);
        QCOMPARE(lineas.size(), 2);
        QVERIFY(lineas[0].startsWith("planor.platform prueba: error 3704"));
        QVERIFY(lineas[0].contains("cerrado"));
        QVERIFY(lineas[1].contains("otra:") && lineas[1].contains("roto"));
    }

    // Debug lines are written only when the logging rules ask for them; warnings and
    // information always.
    void debugLinesOnlyWhenAsked()
    {
        const QLoggingCategory &c = platform::lcPlatform();
        QVERIFY(!c.isDebugEnabled());
        QVERIFY(c.isInfoEnabled() && c.isWarningEnabled());
        QLoggingCategory::setFilterRules(QStringLiteral("planor.*.debug=true"));
        const bool pedidas = c.isDebugEnabled();
        QLoggingCategory::setFilterRules(QString());
        QVERIFY(pedidas);
        QVERIFY(!c.isDebugEnabled());
    }
};

PLANOR_TEST_CLASS(TstPlatform)
#include "tst_platform.moc"
