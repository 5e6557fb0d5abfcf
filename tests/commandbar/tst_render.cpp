// The bar drawn headless in every colour style, saved beside the test program so the look
// can be checked by eye: icons, captions, badges, an attention dot, a check mark and a
// disabled item.

#include "commandbar/UtilVex.h"

#include "TestEnv.h"
#include "TestRegistry.h"

#include <QCoreApplication>
#include <QImage>
#include <QTest>

using commandbar::UtilVex;

class TstRender : public QObject {
    Q_OBJECT

private:
    static void PreparaBarra(UtilVex &bar)
    {
        bar.ReadProperties(UtilVex::DatosDisenoHost());
        bar.SetItemVisible(QStringLiteral("PLANILLA"), true);
        bar.SetItemEnabled(QStringLiteral("BORRAR"), false);
        bar.SetItemBadge(QStringLiteral("CONSULTAR"), 3);
        bar.SetItemBadge(QStringLiteral("REPORTE"), 120);
        bar.SetItemAttention(QStringLiteral("GRABAR"), true);
        bar.SetItemVisible(QStringLiteral("IMPRESORA"), true);
        bar.SetItemChecked(QStringLiteral("IMPRESORA"), true);
        bar.SetActive(QStringLiteral("NUEVO"));
    }

    static QString Guarda(UtilVex &bar, const QString &nombre)
    {
        const QString ruta = QCoreApplication::applicationDirPath()
            + QStringLiteral("/commandbar_") + nombre + QStringLiteral(".png");
        const QImage img = bar.grab().toImage();
        if (!img.save(ruta))
            return QString();
        return ruta;
    }

private slots:
    void rendersEveryStyle_data()
    {
        QTest::addColumn<int>("estilo");
        QTest::newRow("style1") << 1;
        QTest::newRow("style2") << 2;
        QTest::newRow("style3") << 3;
        QTest::newRow("style4") << 4;
        QTest::newRow("style5") << 5;
        QTest::newRow("sidebar") << 0;
    }

    void rendersEveryStyle()
    {
        QFETCH(int, estilo);
        testsupport::TestEnv env;
        UtilVex bar;
        PreparaBarra(bar);
        if (estilo == 0) {
            bar.EstiloVSCode(true);
            bar.AutoOrientacion(false);
            bar.resize(68, 760);
        } else {
            bar.ApplyColorStyle(static_cast<qint16>(estilo));
            bar.resize(700, 72);
        }
        const QString nombre =
            estilo == 0 ? QStringLiteral("sidebar") : QStringLiteral("style%1").arg(estilo);
        const QString ruta = Guarda(bar, nombre);
        QVERIFY2(!ruta.isEmpty(), "the picture could not be written");

        // The picture holds the tiles' colour and something brighter (icons, captions).
        const QImage img(ruta);
        QVERIFY(!img.isNull());
        const QRect tile = bar.ItemRectPixels(0).intersected(img.rect());
        QVERIFY(!tile.isEmpty());
        int claros = 0;
        for (int y = tile.top(); y <= tile.bottom(); ++y)
            for (int x = tile.left(); x <= tile.right(); ++x)
                claros += qGray(img.pixel(x, y)) > 220 ? 1 : 0;
        QVERIFY2(claros > 20, "the first item shows no icon");
    }
};

PLANOR_TEST_CLASS(TstRender)
#include "tst_render.moc"
