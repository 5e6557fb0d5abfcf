// The bar's properties and how it keeps them in its host window's design data.

#include "CommandBarTestUtil.h"

#include "commandbar/ModUtilVexBar.h"

#include "TestEnv.h"
#include "TestRegistry.h"

#include "platform/VbError.h"

#include <QTest>

using commandbar::PropertyBag;
using commandbar::RGB;
using commandbar::UtilVex;

namespace {

// Names the bar notifies to its container, in order.
struct Notices {
    explicit Notices(UtilVex &bar)
    {
        QObject::connect(&bar, &UtilVex::PropertyChanged,
                         [this](const QString &n) { names << n; });
    }
    QStringList names;
};

} // namespace

class TstProperties : public QObject {
    Q_OBJECT

private slots:
    void perItemProperties()
    {
        testsupport::TestEnv env;
        UtilVex bar;
        Notices n(bar);
        QCOMPARE(bar.ItemCount(), 0);
        QCOMPARE(bar.GrabarEnabled(), QVariant(true)); // loads the built-in items first
        QCOMPARE(bar.ItemCount(), 19);

        QCOMPARE(bar.CajaEnabled(), QVariant(false));
        bar.CajaEnabled(true);
        QCOMPARE(n.names, QStringList{"CajaEnabled"});
        QCOMPARE(bar.CajaEnabled(), QVariant(false));

        bar.ConsultaEnabled(false);
        QCOMPARE(bar.consultarEnabled(), QVariant(false));
        bar.PlanillaVisible(QVariant(QStringLiteral("True")));
        QVERIFY(bar.ItemVisible("PLANILLA"));

        // A value that is no Boolean changes nothing and notifies nothing.
        n.names.clear();
        QVERIFY_THROWS_EXCEPTION(platform::VbError, bar.NuevoEnabled(QVariant("quizas")));
        QVERIFY(n.names.isEmpty());
        QVERIFY(bar.ItemEnabled("NUEVO"));

        bar.ClearItems();
        bar.NuevoEnabled(false);
        QCOMPARE(bar.ItemCount(), 19);
        QVERIFY(!bar.ItemEnabled("NUEVO"));
    }

    void reportItemsAnswerOnlyTheirStems()
    {
        testsupport::TestEnv env;
        UtilVex bar;
        bar.LoadDefaultItemsReportes();
        QCOMPARE(bar.NuevoEnabled(), QVariant(false));
        bar.GrabarVisible(true);
        QCOMPARE(bar.ItemCount(), 5);
        bar.CerrarEnabled(false);
        QCOMPARE(bar.CerrarEnabled(), QVariant(false));
    }

    void boundsAndAliases()
    {
        testsupport::TestEnv env;
        UtilVex bar;
        Notices n(bar);
        bar.ItemHeight(300);
        QCOMPARE(bar.ItemHeight(), 480.0f);
        bar.ItemGap(-500);
        QCOMPARE(bar.ItemGap(), -300.0f);
        bar.GroupGap(-1);
        QCOMPARE(bar.GroupGap(), 0.0f);
        bar.IconPx(0);
        QCOMPARE(int(bar.IconPx()), 42);
        QCOMPARE(bar.IconSize(), 630.0f);
        bar.IconSize(480);
        QCOMPARE(int(bar.IconPx()), 32);
        n.names.clear();
        bar.IconSize(0);
        QVERIFY(n.names.isEmpty());
        QCOMPARE(bar.IconSize(), 480.0f);

        bar.TamanoIcono(24);
        bar.TopBotones(50);
        bar.SeparacionBotones(-500);
        QCOMPARE(n.names,
                 QStringList({"IconPx", "TamanoIcono", "TopOffset", "TopBotones", "ButtonGap",
                              "SeparacionBotones"}));
        QCOMPARE(bar.TopOffset(), 50.0f);
        QCOMPARE(bar.ButtonGap(), -300.0f);

        bar.GroupBreakTag("  grabar ");
        QCOMPARE(bar.GroupBreakAfterTag(), QString("GRABAR"));
        bar.AutoOrientacion(true);
        bar.Horizontal(true);
        QVERIFY(!bar.AutoOrientacion());
        bar.AutoOrientacion(true);
        QVERIFY(bar.Horizontal());
        bar.Estilo(7);
        QCOMPARE(int(bar.Estilo()), 2);
        bar.ImageFolder("   ");
        QCOMPARE(bar.ImageFolder(), QString());
        bar.ImageFolder(" /opt/iconos ");
        QCOMPARE(bar.ImageFolder(), QString("/opt/iconos/"));
    }

    void themeLooksTheStyleUpAgain()
    {
        testsupport::TestEnv env;
        commandbar::ModUtilVexBar::setLectorSuite([](const QString &, const QString &,
                                                     const QString &,
                                                     const QString &) { return QString(); });
        UtilVex bar;
        bar.Estilo(3);
        bar.Theme(3); // the settings say nothing: style 5
        QCOMPARE(int(bar.Estilo()), 5);
        QCOMPARE(bar.NormalBackColor(), RGB(122, 122, 122));
        commandbar::ModUtilVexBar::setLectorSuite({});
    }

    void printerAndShareChecks()
    {
        testsupport::TestEnv env;
        UtilVex bar;
        bar.InitProperties();
        Notices n(bar);
        bar.ImpresoraCheckable(false);
        n.names.clear();
        bar.ImpresoraChecked(true);
        QVERIFY(!bar.ImpresoraChecked());
        QVERIFY(n.names.isEmpty());

        bar.ImpresoraCheckable(true);
        bar.ImpresoraChecked(true);
        QVERIFY(bar.ItemChecked("impresora"));
        bar.SetItemCheckable(" impresora ", false); // reaches the bar-level flag
        QVERIFY(!bar.ImpresoraCheckable());
        QVERIFY(!bar.ImpresoraChecked());

        bar.SetItemChecked("NUEVO", true); // not checkable: nothing
        QVERIFY(!bar.ItemChecked("NUEVO"));
        bar.SetItemCheckable("NUEVO", true);
        bar.SetItemChecked("NUEVO", true);
        QVERIFY(bar.ItemChecked("NUEVO"));
    }

    void readProperties_data()
    {
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<float>("itemHeight");
        QTest::addColumn<float>("itemGap");
        QTest::addColumn<float>("topOffset");
        QTest::addColumn<bool>("captions");
        QTest::addColumn<int>("iconPx");
        QTest::newRow("host data")
            << UtilVex::DatosDisenoHost().toVariantMap() << 600.0f << 0.0f << 10.0f << true << 32;
        QTest::newRow("nothing stored") << QVariantMap() << 600.0f << 0.0f << 10.0f << true << 32;
        QTest::newRow("gap 30 alone")
            << QVariantMap{{"itemgap", 30}} << 600.0f << 0.0f << 10.0f << true << 32;
        QTest::newRow("gap 30 as written") << QVariantMap{{"ItemGap", 30}, {"ButtonGap", 30}}
                                           << 600.0f << 30.0f << 10.0f << true << 32;
        QTest::newRow("button gap 32767 is absent")
            << QVariantMap{{"ItemGap", 45}, {"ButtonGap", 32767}} << 600.0f << 45.0f << 10.0f
            << true << 32;
        QTest::newRow("separacion when no button gap") << QVariantMap{{"SeparacionBotones", -900}}
                                                       << 600.0f << -300.0f << 10.0f << true << 32;
        QTest::newRow("top from TopBotones")
            << QVariantMap{{"TopBotones", 70}} << 600.0f << 0.0f << 70.0f << true << 32;
        QTest::newRow("ConTitulo wins")
            << QVariantMap{{"ShowCaptions", true}, {"ConTitulo", false}} << 600.0f << 0.0f << 10.0f
            << false << 32;
        QTest::newRow("icon size source")
            << QVariantMap{{"IconSize", 600}} << 600.0f << 0.0f << 10.0f << true << 40;
        QTest::newRow("TamanoIcono last") << QVariantMap{{"IconPx", 24}, {"TamanoIcono", 0}}
                                          << 600.0f << 0.0f << 10.0f << true << 42;
        QTest::newRow("low height kept")
            << QVariantMap{{"ItemHeight", 300}} << 300.0f << 0.0f << 10.0f << true << 32;
    }

    void readProperties()
    {
        QFETCH(QVariantMap, stored);
        QFETCH(float, itemHeight);
        QFETCH(float, itemGap);
        QFETCH(float, topOffset);
        QFETCH(bool, captions);
        QFETCH(int, iconPx);
        testsupport::TestEnv env;
        UtilVex bar;
        bar.ReadProperties(PropertyBag::fromVariantMap(stored));
        QCOMPARE(bar.ItemHeight(), itemHeight);
        QCOMPARE(bar.ItemGap(), itemGap);
        QCOMPARE(bar.TopOffset(), topOffset);
        QCOMPARE(bar.ShowCaptions(), captions);
        QCOMPARE(int(bar.IconPx()), iconPx);
        QCOMPARE(bar.ItemCount(), 19);
    }

    void readPropertiesTakesStyleAndStatesFromTheirSources()
    {
        testsupport::TestEnv env;
        cbtest::WriteFile(env.path("kx000pr.ini"), "[UtilVexBar_DEFAULT]\nEstilo=2\n");
        commandbar::ModUtilVexBar::setLectorSuite([](const QString &, const QString &,
                                                     const QString &,
                                                     const QString &) { return QString(); });
        cbtest::EnvVar a("DRQ_DBNAME", ""), b("GDBNAME", ""), c("DBNAME", "");
        commandbar::ModUtilVexBar::setLineaComando(" ");
        PropertyBag bag = UtilVex::DatosDisenoHost();
        bag.WriteProperty("Estilo", 1);
        bag.WriteProperty("cajaenabled", true);
        bag.WriteProperty("planillavisible", true);
        bag.WriteProperty("grabarenabled", false);
        UtilVex bar;
        bar.ReadProperties(bag);
        QCOMPARE(int(bar.Estilo()), 3); // suite style 2, whatever was stored
        QCOMPARE(bar.NormalBackColor(), RGB(160, 155, 135));
        QVERIFY(bar.ItemVisible("PLANILLA"));
        QVERIFY(!bar.ItemEnabled("GRABAR"));
        QCOMPARE(bar.CajaEnabled(), QVariant(false)); // no CAJA item

        PropertyBag vs = UtilVex::DatosDisenoHost();
        vs.WriteProperty("EstiloVSCode", true);
        vs.WriteProperty("ItemGap", 100);
        UtilVex side;
        side.ReadProperties(vs);
        QCOMPARE(side.ItemHeight(), 520.0f);
        QCOMPARE(side.ItemGap(), 0.0f);
        QCOMPARE(side.NormalBackColor(), RGB(52, 52, 52));
        commandbar::ModUtilVexBar::setLectorSuite({});
        commandbar::ModUtilVexBar::setLineaComando(QString());
    }

    void writePropertiesOmitsDefaults()
    {
        testsupport::TestEnv env;
        UtilVex bar;
        bar.InitProperties();
        // A bar whose settings all equal their write defaults.
        bar.IconPx(32);
        bar.IconSize(480);
        bar.Estilo(2);
        bar.NormalBackColor(RGB(52, 52, 52));
        bar.ActiveBackColor(RGB(64, 64, 64));
        bar.ActiveBarColor(RGB(255, 255, 255));
        PropertyBag bag;
        bar.WriteProperties(bag);
        QCOMPARE(bag.size(), 46);
        QCOMPARE(bag.keys().first(), QString("NuevoEnabled"));
        QCOMPARE(bag.keys().last(), QString("CausVisible"));
        QCOMPARE(bag.ReadProperty("consultarvisible", false), QVariant(true));

        // What is written reads back.
        bar.ItemGap(30);
        bar.ShowCaptions(false);
        bar.GrabarVisible(false);
        PropertyBag saved;
        bar.WriteProperties(saved);
        QVERIFY(saved.contains("ItemGap") && saved.contains("SeparacionBotones"));
        UtilVex again;
        again.ReadProperties(saved);
        QCOMPARE(again.ItemGap(), 30.0f);
        QVERIFY(!again.ShowCaptions());
        QVERIFY(!again.ItemVisible("GRABAR"));
    }
};

PLANOR_TEST_CLASS(TstProperties)
#include "tst_properties.moc"
