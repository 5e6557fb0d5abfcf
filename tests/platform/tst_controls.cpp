#include "TestRegistry.h"

#include "platform/Controls.h"
#include "platform/KeyCodes.h"
#include "platform/VistaPreviaTeclas.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>

using namespace platform;

class TstControls : public QObject {
    Q_OBJECT
private slots:
    // The windows' key handlers tell the keypad from the main keyboard and read letters by
    // their capital, as the platform's codes do.
    // A press travelling up from a control to its parents counts once, even when a loop ran
    // while it was handled (its command's box); once the program is back in its loop, a
    // press whose event lies where the last one lay is a new key, though the last one's
    // release went to another window.
    void keyPreviewCountsAPressOnce()
    {
        QWidget padre;
        auto *hijo = new QWidget(&padre);
        VistaPreviaTeclas teclas;
        QKeyEvent tecla(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
        QVERIFY(teclas.esNueva(hijo, &tecla));
        {
            const VistaPreviaTeclas::Atencion enCurso(teclas);
            QCoreApplication::processEvents();
        }
        QVERIFY(!teclas.esNueva(&padre, &tecla));
        QCoreApplication::processEvents();
        QVERIFY(teclas.esNueva(&padre, &tecla));
    }

    void keyCodeOfQtKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("keypad");
        QTest::addColumn<int>("code");
        QTest::newRow("F5") << int(Qt::Key_F5) << false << int(vbKeyF5);
        QTest::newRow("F10") << int(Qt::Key_F10) << false << int(vbKeyF10);
        QTest::newRow("Enter of the keypad") << int(Qt::Key_Enter) << true << int(vbKeyReturn);
        QTest::newRow("Esc") << int(Qt::Key_Escape) << false << int(vbKeyEscape);
        QTest::newRow("digit 3") << int(Qt::Key_3) << false << int(vbKey0) + 3;
        QTest::newRow("keypad 3") << int(Qt::Key_3) << true << int(vbKeyNumpad0) + 3;
        QTest::newRow("letter q") << int(Qt::Key_Q) << false << int(vbKeyA) + 16;
        QTest::newRow("point") << int(Qt::Key_Period) << false << int(vbKeyPeriod);
        QTest::newRow("keypad point") << int(Qt::Key_Period) << true << int(vbKeyDecimal);
        QTest::newRow("Ñ") << int(Qt::Key_Ntilde) << false << int(vbKeyEnye);
        QTest::newRow("no code") << int(Qt::Key_Pause) << false << 0;
        QTest::newRow("Down") << int(Qt::Key_Down) << false << int(vbKeyDown);
        // Qt's code of "(" is the platform's Down: it is no key of its own here.
        QTest::newRow("opening parenthesis") << int(Qt::Key_ParenLeft) << false << 0;
    }
    void keyCodeOfQtKeys()
    {
        QFETCH(int, key);
        QFETCH(bool, keypad);
        QFETCH(int, code);
        const QKeyEvent e(QEvent::KeyPress, key, keypad ? Qt::KeypadModifier : Qt::NoModifier);
        QCOMPARE(KeyCodeOf(e), code);
    }

    // The design's 15 twips a pixel at 96 dpi, grown with a font larger than the design's
    // 13 pixels so that boxes keep their proportion to the text; never shrunk below it.
    void twipsFollowTheScreenAndTheFont()
    {
        QWidget w;
        QFont f = w.font();
        f.setPixelSize(8);
        w.setFont(f);
        const double dpi = w.logicalDpiX();
        QCOMPARE(TwipsToPixels(1500, w), qRound(1500 * dpi / 1440));

        f.setPixelSize(40);
        w.setFont(f);
        const double grown = QFontMetricsF(w.font()).height() / 13;
        QVERIFY(grown > 2);
        QCOMPARE(TwipsToPixels(1500, w), qRound(1500 * dpi / 1440 * grown));
        // A width kept in twips (the query window's widths file) reads back as the same pixels.
        for (int px : {1, 37, 250})
            QCOMPARE(TwipsToPixels(qRound(px * TwipsPerPixel(w)), w), px);
    }
};

PLANOR_TEST_CLASS(TstControls)
#include "tst_controls.moc"
