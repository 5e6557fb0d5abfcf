// Items, look-up by tag, function keys, mouse clicks and the two events of the bar.

#include "CommandBarTestUtil.h"

#include "TestEnv.h"
#include "TestRegistry.h"

#include "platform/VbError.h"

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>

using cbtest::Recorder;
using commandbar::UtilVex;

namespace {

// The keys a widget is given to handle itself.
class KeysReceived : public QObject {
public:
    // Installs itself as the widget's event filter, so every key press sent to the widget is
    // recorded before the widget handles it.
    explicit KeysReceived(QWidget &w) { w.installEventFilter(this); }
    QList<int> keys;

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::KeyPress)
            keys << static_cast<QKeyEvent *>(e)->key();
        // The base filter returns false, so the key still reaches the widget; the filter only
        // watches.
        return QObject::eventFilter(o, e);
    }
};

} // namespace

class TstItems : public QObject {
    Q_OBJECT

private slots:
    // Keys come as the numbers KeyAnalisis takes: 27 for Escape, 112 to 121 for F1 to F10, 65 for
    // a letter. Escape asks for CANCELAR, then CERRAR when CANCELAR is hidden or disabled, and
    // nothing when both are unavailable. F5 still fires with the bar disabled. F6 gives nothing
    // because PLANILLA starts hidden, and F1, F7 to F9 and letters are bound to nothing.
    void keyAnalisis_data()
    {
        QTest::addColumn<QStringList>("hidden");
        QTest::addColumn<QStringList>("disabled");
        QTest::addColumn<bool>("barEnabled");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("expected");
        const QStringList none;
        QTest::newRow("esc") << none << none << true << 27 << "CANCELAR";
        QTest::newRow("esc cancelar hidden")
            << QStringList{"CANCELAR"} << none << true << 27 << "CERRAR";
        QTest::newRow("esc cancelar disabled")
            << none << QStringList{"CANCELAR"} << true << 27 << "CERRAR";
        QTest::newRow("esc both unavailable")
            << QStringList{"CANCELAR"} << QStringList{"CERRAR"} << true << 27 << "";
        QTest::newRow("F2") << none << none << true << 113 << "GRABAR";
        QTest::newRow("F2 grabar disabled") << none << QStringList{"GRABAR"} << true << 113 << "";
        QTest::newRow("F3") << none << none << true << 114 << "NUEVO";
        QTest::newRow("F4") << none << none << true << 115 << "REPORTE";
        QTest::newRow("F5") << none << none << true << 116 << "CONSULTAR";
        QTest::newRow("F5 bar disabled") << none << none << false << 116 << "CONSULTAR";
        QTest::newRow("F6 planilla hidden") << none << none << true << 117 << "";
        QTest::newRow("F10") << none << none << true << 121 << "BORRAR";
        QTest::newRow("F10 borrar hidden") << QStringList{"BORRAR"} << none << true << 121 << "";
        QTest::newRow("F1") << none << none << true << 112 << "";
        QTest::newRow("F7") << none << none << true << 118 << "";
        QTest::newRow("F8") << none << none << true << 119 << "";
        QTest::newRow("F9") << none << none << true << 120 << "";
        QTest::newRow("letter") << none << none << true << 65 << "";
    }

    void keyAnalisis()
    {
        QFETCH(QStringList, hidden);
        QFETCH(QStringList, disabled);
        QFETCH(bool, barEnabled);
        QFETCH(int, key);
        QFETCH(QString, expected);
        testsupport::TestEnv env;
        UtilVex bar;
        bar.LoadDefaultItems();
        for (const QString &t : hidden)
            bar.SetItemVisible(t, false);
        for (const QString &t : disabled)
            bar.SetItemEnabled(t, false);
        bar.Enabled(barEnabled);
        Recorder rec(bar);
        // KeyAnalisis takes the code by reference; the next check proves it is left as it was.
        qint16 code = static_cast<qint16>(key);
        bar.KeyAnalisis(code);
        QCOMPARE(code, static_cast<qint16>(key));
        // A key raises click with the item's tag, where a mouse click gives its caption.
        const QStringList want =
            expected.isEmpty() ? QStringList() : QStringList{"click:" + expected};
        QCOMPARE(rec.events, want);
        QCOMPARE(bar.ActiveIndex(), -1); // a key never moves the active mark
    }

    // The same keys pressed in a window that holds the bar's actions: the command comes as
    // from KeyAnalisis, and a key that raises nothing goes on to the focused box.
    void keyActions_data() { keyAnalisis_data(); }

    void keyActions()
    {
        QFETCH(QStringList, hidden);
        QFETCH(QStringList, disabled);
        QFETCH(bool, barEnabled);
        QFETCH(int, key);
        QFETCH(QString, expected);
        testsupport::TestEnv env;
        QWidget host;
        // The bar is a child of the host, and the host holds the bar's key actions. They are added
        // before the items load, so the actions must follow whatever items load later.
        auto *bar = new UtilVex(&host);
        auto *box = new QLineEdit(&host);
        box->move(0, bar->height());
        host.addActions(bar->KeyActions());
        bar->LoadDefaultItems();
        // Made unavailable after the load and before the window shows: the actions follow
        // the items' states as they change.
        for (const QString &t : hidden)
            bar->SetItemVisible(t, false);
        for (const QString &t : disabled)
            bar->SetItemEnabled(t, false);
        bar->Enabled(barEnabled);
        host.show();
        QVERIFY(QTest::qWaitForWindowActive(&host));
        box->setFocus();
        Recorder rec(*bar);
        KeysReceived got(*box);
        // Turns the row's key number into the Qt key: 27 is Escape, 112 and up count from F1, and
        // anything else is used as it is.
        const Qt::Key qtKey = key == 27 ? Qt::Key_Escape
            : key >= 112                ? Qt::Key(Qt::Key_F1 + (key - 112))
                                        : Qt::Key(key);
        // The key is sent to the focused box; an enabled action of the host that answers the key
        // takes it first.
        QTest::keyClick(box, qtKey);
        const QStringList want =
            expected.isEmpty() ? QStringList() : QStringList{"click:" + expected};
        QCOMPARE(rec.events, want);
        // A key that raised a command never reaches the box, and a key that raised nothing arrives
        // there once.
        QCOMPARE(got.keys, expected.isEmpty() ? QList<int>{qtKey} : QList<int>{});
    }

    void addItemRedefinesAnExistingItem()
    {
        testsupport::TestEnv env;
        UtilVex bar;
        bar.LoadDefaultItems();
        bar.SetItemBadge("NUEVO", 4);
        bar.SetItemEnabled("NUEVO", false);
        bar.SetItemVisible("NUEVO", false);

        // The tag is matched with blanks and case ignored and is then stored trimmed, in the case
        // given. The number of items stays 19.
        QVERIFY(bar.AddItem("  nuevo ", "Nuevo"));
        QCOMPARE(bar.ItemCount(), 19);
        const auto &it = bar.Item(0);
        QCOMPARE(it.mTag, QString("nuevo"));
        QCOMPARE(it.mCaption, QString("Nuevo"));
        // With no tooltip given, the caption is used as the tooltip.
        QCOMPARE(it.mToolTip, QString("Nuevo"));
        QVERIFY(it.mVisible);
        QVERIFY(!it.mEnabled); // kept: only a new item starts enabled
        // The badge count survives the redefinition, as the enabled state does.
        QCOMPARE(it.mBadge, 4);
        // Look-up ignores case and blanks either way.
        QVERIFY(!bar.ItemEnabled(" NUEVO"));
        QVERIFY(bar.ItemVisible("grabar  "));

        // A tag of blanks alone is refused and adds nothing.
        QVERIFY(!bar.AddItem("   ", "Nada"));
        QCOMPARE(bar.ItemCount(), 19);
    }

    void addItemGrowsTheArrays()
    {
        testsupport::TestEnv env;
        UtilVex bar;
        bar.LoadDefaultItems();
        // Capacity is the upper index: 18 for the 19 default items. One more item raises it to 37
        // rather than to 19.
        QCOMPARE(bar.Capacity(), 18);
        QVERIFY(bar.AddItem("EXTRA", "Extra", "Otra cosa", true));
        QCOMPARE(bar.ItemCount(), 20);
        QCOMPARE(bar.Capacity(), 37);
        QCOMPARE(bar.LoadedUpper(), 37);
        QCOMPARE(bar.Item(19).mToolTip, QString("Otra cosa"));
        QVERIFY(bar.ItemCheckable("extra"));
        // The slots beyond the last item start hidden and enabled, with no badge.
        for (int i = 20; i <= 37; ++i) {
            QVERIFY(!bar.Item(i).mVisible);
            QVERIFY(bar.Item(i).mEnabled);
            QCOMPARE(bar.Item(i).mBadge, 0);
        }
        // Redefining without the check flag clears the check of an existing item.
        bar.SetItemChecked("EXTRA", true);
        QVERIFY(bar.ItemChecked("EXTRA"));
        bar.AddItem("EXTRA", "Extra");
        QVERIFY(!bar.ItemCheckable("EXTRA"));
        QVERIFY(!bar.ItemChecked("EXTRA"));
    }

    void itemOperationsAndMarks()
    {
        testsupport::TestEnv env;
        UtilVex bar;
        bar.LoadDefaultItems();
        // The badge shows the new count at once.
        bar.SetItemBadge("NUEVO", 7);
        QCOMPARE(bar.Aspecto(0).badgeText, QString("7"));
        // A negative count is kept as 0, and a zero count shows no badge text.
        bar.SetItemBadge("NUEVO", -5);
        QCOMPARE(bar.Item(0).mBadge, 0);
        QCOMPARE(bar.Aspecto(0).badgeText, QString());
        bar.SetItemAttention("NUEVO", true);
        // Without a colour the attention mark takes the bar's own colour; SetItemAviso sets the
        // given one.
        QCOMPARE(bar.Item(0).mAttentionColor, commandbar::RGB(220, 64, 64));
        bar.SetItemAviso("NUEVO", true, 255);
        QCOMPARE(bar.Item(0).mAttentionColor, 255);
        QVERIFY(bar.ItemAviso("nuevo"));
        // On an item with a count the mark is the badge's colour: it shows at once, and goes
        // with the mark.
        bar.SetItemBadge("NUEVO", 4);
        bar.SetItemAttention("NUEVO", true, commandbar::RGB(0, 160, 0));
        QVERIFY(bar.Aspecto(0).badgeKind == commandbar::AspectoItem::Insignia::AvisoConCuenta);
        QCOMPARE(bar.Aspecto(0).badgeBack, commandbar::RGB(0, 160, 0));
        bar.SetItemAttention("NUEVO", false);
        QVERIFY(bar.Aspecto(0).badgeKind == commandbar::AspectoItem::Insignia::Cuenta);
        QCOMPARE(bar.Aspecto(0).badgeBack, commandbar::RGB(0, 120, 215));

        // Unknown tags change nothing and read False.
        bar.SetItemEnabled("NOEXISTE", false);
        bar.SetItemBadge("NOEXISTE", 3);
        QVERIFY(!bar.ItemVisible("NOEXISTE"));
        QVERIFY(!bar.ItemEnabled("NOEXISTE"));
        // Setting an icon fails when the file is not there.
        QVERIFY(!bar.SetItemIcon("NUEVO", "x.png"));

        bar.SetActive("PLANILLA"); // hidden at start
        // A hidden item cannot become active, and hiding or disabling the active item clears the
        // mark.
        QCOMPARE(bar.ActiveIndex(), -1);
        bar.SetActive("GRABAR");
        QCOMPARE(bar.ActiveIndex(), 6);
        bar.SetItemVisible("GRABAR", false);
        QCOMPARE(bar.ActiveIndex(), -1);

        bar.SetActive("CERRAR");
        bar.SetItemEnabled("CERRAR", false);
        QCOMPARE(bar.ActiveIndex(), -1);
    }

    void builtInSetsShareTheItemBoxCaptions()
    {
        testsupport::TestEnv env;
        UtilVex bar;
        // The reports set fills five items, and every slot after them up to Capacity stays hidden
        // and without a tag.
        bar.LoadDefaultItemsReportes();
        QCOMPARE(bar.ItemCount(), 5);
        for (int i = 5; i <= bar.Capacity(); ++i)
            QVERIFY(!bar.Item(i).mVisible && bar.Item(i).mTag.isEmpty());
        QCOMPARE(bar.ItemBoxIcon(1), 16); // the printer's picture on slot 1

        // Loaded after the reports set, the default set's first six items carry these captions,
        // while tag and tooltip are the default set's own.
        bar.LoadDefaultItems();
        const QStringList captions = {"Pantalla",  "Impresora", "Consultar",
                                      "Compartir", "Cerrar",    "Cancelar"};
        for (int i = 0; i < captions.size(); ++i)
            QCOMPARE(bar.Item(i).mCaption, captions[i]);
        QCOMPARE(bar.Item(0).mTag, QString("NUEVO"));
        QCOMPARE(bar.Item(0).mToolTip, QString("Crear nuevo"));
    }

    void mouseClickRaisesCheckClickBeforeClick()
    {
        testsupport::TestEnv env;
        UtilVex bar;
        bar.LoadDefaultItemsReportes();
        // With the printer made a check item, each click toggles its check and raises CheckClick
        // with the new state before click.
        bar.ImpresoraCheckable(true);
        bar.resize(600, 70);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        Recorder rec(bar);

        const QPoint impresora = bar.ItemRectPixels(1).center();
        QTest::mouseClick(&bar, Qt::LeftButton, {}, impresora);
        QCOMPARE(rec.events, QStringList({"check:Impresora:1", "click:Impresora"}));
        // A click also makes the item the active one.
        QCOMPARE(bar.ActiveIndex(), 1);
        QVERIFY(bar.ImpresoraChecked());

        rec.events.clear();
        QTest::mouseClick(&bar, Qt::LeftButton, {}, impresora);
        QCOMPARE(rec.events, QStringList({"check:Impresora:0", "click:Impresora"}));

        // A plain item raises click alone, with its caption; the host's copy is its own.
        rec.events.clear();
        QObject::connect(&bar, &UtilVex::click, [](QString &t) { t = "cambiado"; });
        QTest::mouseClick(&bar, Qt::LeftButton, {}, bar.ItemRectPixels(4).center());
        QCOMPARE(rec.events, QStringList({"click:Cerrar"}));
        QCOMPARE(bar.Item(4).mCaption, QString("Cerrar"));
    }

    void clicksThatRaiseNothing()
    {
        testsupport::TestEnv env;
        UtilVex bar;
        bar.LoadDefaultItems();
        bar.resize(900, 70);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        Recorder rec(bar);

        // A click on a disabled item, a click between two items and a click with the bar disabled
        // each raise nothing. The disabled bar also takes no hover.
        bar.SetItemEnabled("BORRAR", false);
        QTest::mouseClick(&bar, Qt::LeftButton, {}, bar.ItemRectPixels(1).center());
        QVERIFY(rec.events.isEmpty());

        // Between items.
        const QRect a = bar.ItemRectPixels(0), b = bar.ItemRectPixels(1);
        // Half way between item 0's right edge and item 1's left edge, near the top of the bar, is
        // a gap in no item.
        QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint((a.right() + b.left()) / 2, 5));
        QVERIFY(rec.events.isEmpty());

        bar.Enabled(false);
        QTest::mouseMove(&bar, bar.ItemRectPixels(0).center());
        QTest::mouseClick(&bar, Qt::LeftButton, {}, bar.ItemRectPixels(0).center());
        QVERIFY(rec.events.isEmpty());
        QCOMPARE(bar.HoverIndex(), -1);
    }

    void hoverFollowsTheMouse()
    {
        testsupport::TestEnv env;
        UtilVex bar;
        bar.LoadDefaultItems();
        bar.resize(900, 70);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        // The pointer starts elsewhere, because a move to where it already is sends nothing.
        QTest::mouseMove(&bar, QPoint(2, 2));
        QTest::mouseMove(&bar, bar.ItemRectPixels(6).center());
        QCOMPARE(bar.HoverIndex(), 6);
        bar.SetItemEnabled("GRABAR", false);
        // Disabling the hovered item clears the hover at once.
        QCOMPARE(bar.HoverIndex(), -1);
        QTest::mouseMove(&bar, QPoint(3, 3));
        QTest::mouseMove(&bar, bar.ItemRectPixels(6).center());
        QCOMPARE(bar.HoverIndex(), -1); // a disabled item takes no hover
    }

    // A double click is one click (press, release, press, double click, release, as the
    // window system gives it); a check item toggles once.
    void doubleClickIsOneClick()
    {
        testsupport::TestEnv env;
        UtilVex bar;
        bar.LoadDefaultItemsReportes();
        bar.ImpresoraCheckable(true);
        bar.resize(600, 70);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        Recorder rec(bar);
        // Item 1 is the check item and item 4 a plain one. The whole sequence gives one check
        // toggle and one click for the first, and one click for the second.
        for (int i : {1, 4}) {
            const QPoint p = bar.ItemRectPixels(i).center();
            QTest::mousePress(&bar, Qt::LeftButton, {}, p);
            QTest::mouseRelease(&bar, Qt::LeftButton, {}, p);
            QTest::mousePress(&bar, Qt::LeftButton, {}, p);
            QTest::mouseDClick(&bar, Qt::LeftButton, {}, p);
            QTest::mouseRelease(&bar, Qt::LeftButton, {}, p);
        }
        QCOMPARE(rec.events,
                 QStringList({"check:Impresora:1", "click:Impresora", "click:Cerrar"}));
        QVERIFY(bar.ImpresoraChecked());
    }

    // While the host runs the command of a click or a key, the bar raises nothing more: a
    // click, a key or a key action reaching it meanwhile (the host letting events run) is
    // no second command. Afterwards it raises again.
    void nothingRaisedWhileTheHostsCommandRuns()
    {
        testsupport::TestEnv env;
        UtilVex bar;
        bar.LoadDefaultItems();
        bar.resize(900, 70);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        const QPoint grabar = bar.ItemRectPixels(6).center();
        const QPoint nuevo = bar.ItemRectPixels(0).center();
        QStringList recibidos;
        // The handler runs the host's command: while it runs, it sends two mouse clicks, an F2
        // through KeyAnalisis and the F3 key action to the bar.
        QObject::connect(&bar, &UtilVex::click, [&](QString &t) {
            recibidos << t;
            // This returns at once should the bar raise again from inside the handler.
            if (recibidos.size() > 1)
                return;
            QTest::mouseClick(&bar, Qt::LeftButton, {}, grabar);
            QTest::mouseClick(&bar, Qt::LeftButton, {}, nuevo);
            qint16 f2 = 113;
            bar.KeyAnalisis(f2);
            bar.KeyAction(114)->trigger();
        });
        QTest::mouseClick(&bar, Qt::LeftButton, {}, grabar);
        // Only the first click came through, yet it still moved the active mark.
        QCOMPARE(recibidos, QStringList{"Grabar"});
        QCOMPARE(bar.ActiveIndex(), 6);
        qint16 f2 = 113;
        // Once the handler has returned, a key and a click raise again.
        bar.KeyAnalisis(f2);
        QCOMPARE(recibidos, QStringList({"Grabar", "GRABAR"}));
        QTest::mouseClick(&bar, Qt::LeftButton, {}, nuevo);
        QCOMPARE(recibidos, QStringList({"Grabar", "GRABAR", "Nuevo"}));
    }

    void hostFailureInClickIsContained()
    {
        testsupport::TestEnv env;
        UtilVex bar;
        bar.LoadDefaultItems();
        bar.resize(900, 70);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        // The host's handler throws the platform's error out of the click.
        QObject::connect(&bar, &UtilVex::click,
                         [](QString &) { throw platform::VbError(5, "fallo del host"); });
        // The test passes only if the bar logs the error as a warning with its number and text.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("^click handler: error 5 .*fallo del host"));
        QTest::mouseClick(&bar, Qt::LeftButton, {}, bar.ItemRectPixels(0).center());
        // The error is caught inside the bar, which still marks the clicked item active.
        QCOMPARE(bar.ActiveIndex(), 0);
    }
};

PLANOR_TEST_CLASS(TstItems)
#include "tst_items.moc"
