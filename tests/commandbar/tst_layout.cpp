// Layout of the items, the look of an item by style and state, caption fitting and the
// fitting of icon pictures, worked out without painting.

#include "CommandBarTestUtil.h"

#include "TestEnv.h"
#include "TestRegistry.h"

#include <QTest>

using namespace commandbar;

namespace {

QVector<EntradaDisposicion> Entradas(const QStringList &tags)
{
    QVector<EntradaDisposicion> v;
    for (const QString &t : tags) {
        EntradaDisposicion e;
        e.visible = true;
        e.tag = t;
        v << e;
    }
    return v;
}

} // namespace

class TstLayout : public QObject {
    Q_OBJECT

private slots:
    void verticalSpacingFitsTheHeight_data()
    {
        QTest::addColumn<float>("height");
        QTest::addColumn<QList<float>>("tops");
        QTest::newRow("room to spare") << 5000.0f << QList<float>{90, 1030, 1970, 2910};
        QTest::newRow("squeezed") << 3500.0f << QList<float>{90, 1010, 1930, 2850};
    }

    void verticalSpacingFitsTheHeight()
    {
        QFETCH(float, height);
        QFETCH(QList<float>, tops);
        AjustesDisposicion a;
        a.autoOrientacion = false;
        a.horizontal = false;
        a.scaleWidth = 1020;
        a.scaleHeight = height;
        a.itemHeight = 520;
        a.topOffset = 10;
        auto entradas = Entradas({"A", "B", "C", "D"});
        entradas.insert(2, EntradaDisposicion()); // a hidden item takes no room
        const DisposicionBarra d = CalculaDisposicion(a, entradas);
        QVERIFY(!d.horizontal);
        QVERIFY(!d.items[2].shown);
        QList<float> got;
        for (const PartesItem &p : d.items) {
            if (p.shown) {
                got << float(p.tile.y());
                QCOMPARE(p.tile.x(), 120.0);
            }
        }
        QCOMPARE(got, tops);
        // Caption under the tile, active bar beside it down to the caption's bottom.
        const PartesItem &p = d.items[0];
        QCOMPARE(p.caption, QRectF(120, 90 + 520 + 10, 840, 400));
        QCOMPARE(p.bar, QRectF(40, 90, 60, 520 + 10 + 400));
        QCOMPARE(p.iconBox, p.tile);
    }

    void horizontalRowAndGroupGap_data()
    {
        QTest::addColumn<float>("groupGap");
        QTest::addColumn<QString>("breakTag");
        QTest::addColumn<QList<float>>("lefts");
        QTest::newRow("plain") << 0.0f << "GRABAR" << QList<float>{120, 1080, 2040};
        QTest::newRow("gap after grabar") << 300.0f << " grabar " << QList<float>{120, 1080, 2340};
        QTest::newRow("no break tag") << 300.0f << "" << QList<float>{120, 1080, 2040};
    }

    void horizontalRowAndGroupGap()
    {
        QFETCH(float, groupGap);
        QFETCH(QString, breakTag);
        QFETCH(QList<float>, lefts);
        AjustesDisposicion a;
        a.scaleWidth = 8000;
        a.scaleHeight = 975;
        a.groupGap = groupGap;
        a.groupBreakAfterTag = breakTag;
        const DisposicionBarra d = CalculaDisposicion(a, Entradas({"NUEVO", "grabar", "X"}));
        QVERIFY(d.horizontal);
        QVERIFY(!d.rellenaExterior);
        QList<float> got;
        for (const PartesItem &p : d.items) {
            got << float(p.tile.x());
            QCOMPARE(p.tile.y(), -50.0); // top offset 10 less 60
        }
        QCOMPARE(got, lefts);
    }

    void autoOrientationFillsBelowTheStrip()
    {
        AjustesDisposicion a;
        a.scaleWidth = 8000;
        a.scaleHeight = 1500;
        a.horizontal = false; // automatic orientation decides
        const DisposicionBarra d = CalculaDisposicion(a, Entradas({"A"}));
        QVERIFY(d.horizontal);
        QVERIFY(d.rellenaExterior);
        QCOMPARE(d.exterior, QRectF(0, 975, 8000, 525));
        QCOMPARE(DesplazaColor(RGB(42, 42, 42), 28), RGB(70, 70, 70));
    }

    void badgePlacement()
    {
        AjustesDisposicion a;
        a.scaleWidth = 8000;
        a.scaleHeight = 975;
        auto e = Entradas({"A", "B", "C"});
        e[0].badge = 3;
        e[1].attention = true;
        e[2].attention = true;
        e[2].badge = 1;
        const DisposicionBarra d = CalculaDisposicion(a, e);
        QCOMPARE(d.items[0].badge, QRectF(120 + 840 - 315, -50 + 75, 240, 225));
        QCOMPARE(d.items[1].badge, QRectF(1080 + 840 - 210, -50 + 60, 180, 180));
        QCOMPARE(d.items[2].badge.size(), QSizeF(240, 225));
    }

    void lookByStyleAndState_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("checkable");
        QTest::addColumn<int>("background");
        QTest::addColumn<int>("caption");
        QTest::newRow("2 normal") << 2 << false << true << false << RGB(42, 42, 42)
                                  << RGB(255, 255, 255);
        QTest::newRow("2 active") << 2 << true << true << false << RGB(42, 42, 42)
                                  << RGB(250, 250, 250);
        QTest::newRow("2 disabled")
            << 2 << false << false << false << RGB(36, 36, 36) << RGB(138, 138, 138);
        QTest::newRow("5 active") << 5 << true << true << false << RGB(102, 102, 102)
                                  << RGB(250, 250, 250);
        QTest::newRow("5 active disabled")
            << 5 << true << false << false << RGB(116, 116, 116) << RGB(138, 138, 138);
        QTest::newRow("5 active checkable")
            << 5 << true << true << true << RGB(122, 122, 122) << RGB(255, 255, 255);
        QTest::newRow("1 active") << 1 << true << true << false << RGB(96, 138, 204)
                                  << RGB(250, 250, 250);
        QTest::newRow("3 disabled")
            << 3 << false << false << false << RGB(154, 149, 129) << RGB(138, 138, 138);
        QTest::newRow("4 normal") << 4 << false << true << false << RGB(135, 133, 150)
                                  << RGB(255, 255, 255);
    }

    void lookByStyleAndState()
    {
        QFETCH(int, style);
        QFETCH(bool, active);
        QFETCH(bool, enabled);
        QFETCH(bool, checkable);
        QFETCH(int, background);
        QFETCH(int, caption);
        EstadoItem s;
        s.estilo = style;
        s.normalBackColor = ColoresDeEstilo(style).NormalBackColor;
        s.active = active;
        s.enabled = enabled;
        s.checkable = checkable;
        const AspectoItem a = CalculaAspecto(s);
        QCOMPARE(a.background, background);
        QCOMPARE(a.captionColor, caption);
        QCOMPARE(a.badgeFore, enabled ? RGB(255, 255, 255) : RGB(120, 120, 120));
        // The check mark's shadow on a style-2 tile clamps at black.
        QCOMPARE(DesplazaColor(RGB(42, 42, 42), -55), RGB(0, 0, 0));
    }

    void badgeLook()
    {
        QCOMPARE(TextoInsignia(100), QString("99+"));
        QCOMPARE(TextoInsignia(99), QString("99"));
        QCOMPARE(TextoInsignia(0), QString());
        EstadoItem s;
        s.badge = 5;
        s.attention = true;
        s.attentionColor = 255;
        AspectoItem a = CalculaAspecto(s);
        QVERIFY(a.badgeOpaque);
        QCOMPARE(a.badgeBack, 255);
        s.badge = 0;
        a = CalculaAspecto(s);
        QVERIFY(!a.badgeOpaque);
        QCOMPARE(a.badgeFore, 255);
        s.attention = false;
        a = CalculaAspecto(s);
        QCOMPARE(a.badgeBack, RGB(0, 120, 215));
        s.tieneIcono = false;
        s.baseFontSize = 8;
        a = CalculaAspecto(s);
        QCOMPARE(a.captionFontSize, 10.0f);
        QVERIFY(a.captionCentrado);
    }

    void captionFitting_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<float>("room");
        QTest::addColumn<QString>("expected");
        // Every character measures 50 twips here.
        QTest::newRow("fits") << "Grabar" << 760.0f << "Grabar";
        QTest::newRow("cut") << "Unidad de Negocio" << 760.0f << "Unidad de Ne...";
        QTest::newRow("nothing fits") << "Unidad" << 120.0f << "...";
        QTest::newRow("line breaks") << " Dos\r\nlineas " << 760.0f << "Dos  lineas";
        QTest::newRow("empty") << "   " << 760.0f << "";
    }

    void captionFitting()
    {
        QFETCH(QString, text);
        QFETCH(float, room);
        QFETCH(QString, expected);
        const auto mide = [](const QString &t) { return 50.0f * t.size(); };
        QCOMPARE(AjustaTexto(text, room, mide), expected);
    }

    void iconsFitWithoutEnlarging_data()
    {
        QTest::addColumn<QSize>("image");
        QTest::addColumn<QRect>("expected");
        // A tile of 56 x 40 pixels drawing icons of 42 pixels.
        QTest::newRow("small stays small") << QSize(16, 16) << QRect(20, 12, 16, 16);
        QTest::newRow("wide shrinks") << QSize(128, 64) << QRect(7, 9, 42, 21);
        QTest::newRow("higher than the box") << QSize(42, 42) << QRect(7, 0, 42, 42);
        QTest::newRow("tall shrinks") << QSize(30, 300) << QRect(26, 0, 4, 42);
    }

    void iconsFitWithoutEnlarging()
    {
        QFETCH(QSize, image);
        QFETCH(QRect, expected);
        QCOMPARE(RectIcono(QSize(56, 40), QSize(42, 42), image), expected);
    }

    void theBarLaysOutItsItems()
    {
        testsupport::TestEnv env;
        UtilVex bar;
        bar.ReadProperties(UtilVex::DatosDisenoHost());
        bar.resize(700, 65);
        bar.Estilo(2);
        QCOMPARE(bar.ItemHeight(), 600.0f);
        // The visible items in a row, 960 twips apart.
        QCOMPARE(bar.Disposicion().items[0].tile, QRectF(120, -50, 840, 600));
        QCOMPARE(bar.Disposicion().items[1].tile, QRectF(1080, -50, 840, 600));
        QVERIFY(!bar.Disposicion().items[4].shown); // PLANILLA hidden
        QCOMPARE(bar.Disposicion().items[5].tile.x(), 3960.0);

        bar.SetItemEnabled("BORRAR", false);
        QCOMPARE(bar.Aspecto(1).background, RGB(36, 36, 36));
        QCOMPARE(bar.Aspecto(1).captionColor, RGB(138, 138, 138));
        bar.SetItemBadge("NUEVO", 100);
        QCOMPARE(bar.Aspecto(0).badgeText, QString("99+"));
        // Captions keep their words together.
        bar.SetItemVisible("UNIDADNEGOCIO", true);
        QVERIFY(!bar.CaptionText(12).isEmpty());
        QVERIFY(!bar.CaptionText(12).contains(QLatin1Char(' ')));

        // An added item with no picture of its own gets a larger, centred caption.
        bar.AddItem("FILES", "Files");
        const int i = bar.ItemCount() - 1;
        QCOMPARE(bar.ItemBoxIcon(i), -1);
        QVERIFY(bar.Aspecto(i).captionCentrado);
    }
};

PLANOR_TEST_CLASS(TstLayout)
#include "tst_layout.moc"
