#include "BarLayout.h"

#include <QRect>

#include <algorithm>
#include <cmath>

namespace commandbar {

float PixelesATwips(double px)
{
    return static_cast<float>(px * kTwipsPorPixel);
}

qint16 TwipsAPixeles(double twips)
{
    if (kTwipsPorPixel <= 0)
        return 0;
    const double v = std::nearbyint(twips / kTwipsPorPixel); // ties to even
    return static_cast<qint16>(std::clamp(v, -32768.0, 32767.0));
}

QRectF TwipsARect(const QRectF &twips)
{
    return QRectF(twips.x() / kTwipsPorPixel, twips.y() / kTwipsPorPixel,
                  twips.width() / kTwipsPorPixel, twips.height() / kTwipsPorPixel);
}

int PuntosAPixeles(double points)
{
    return std::max(1, static_cast<int>(std::lround(points * 20.0 / kTwipsPorPixel)));
}

QColor ColorQt(qint32 color)
{
    return QColor(color & 255, (color >> 8) & 255, (color >> 16) & 255);
}

int LimitaCanal(int value)
{
    return std::clamp(value, 0, 255);
}

qint32 DesplazaColor(qint32 color, qint16 delta)
{
    const int r = color & 255;
    const int g = (color / 256) & 255;
    const int b = (color / 65536) & 255;
    return RGB(LimitaCanal(r + delta), LimitaCanal(g + delta), LimitaCanal(b + delta));
}

ColoresEstilo ColoresDeEstilo(int estilo)
{
    switch (estilo) {
    case 1:
        return {RGB(96, 138, 204), RGB(20, 78, 170), RGB(170, 205, 245)};
    case 3:
        return {RGB(160, 155, 135), RGB(130, 125, 105), RGB(70, 70, 70)};
    case 4:
        return {RGB(135, 133, 150), RGB(105, 103, 125), RGB(35, 75, 150)};
    case 5:
        return {RGB(122, 122, 122), RGB(88, 88, 88), RGB(212, 212, 212)};
    default:
        return {RGB(42, 42, 42), RGB(59, 59, 59), RGB(204, 204, 204)};
    }
}

ColoresEstilo ColoresBarraLateral()
{
    return {RGB(52, 52, 52), RGB(74, 74, 74), RGB(255, 255, 255)};
}

DisposicionBarra CalculaDisposicion(const AjustesDisposicion &a,
                                    const QVector<EntradaDisposicion> &entradas)
{
    DisposicionBarra d;
    d.items.resize(entradas.size());
    const float w = a.tileWidth > 0 ? a.tileWidth : 540.0f;
    float h = a.itemHeight;
    if (h <= 0)
        h = kAltoTileDiseno > 0 ? kAltoTileDiseno : 480.0f;

    d.horizontal = a.autoOrientacion ? a.scaleWidth >= a.scaleHeight : a.horizontal;
    if (d.horizontal && a.scaleHeight > kFranjaHorizontal) {
        d.rellenaExterior = true;
        d.exterior = QRectF(0, kFranjaHorizontal, a.scaleWidth, a.scaleHeight - kFranjaHorizontal);
    } else if (!d.horizontal && a.scaleWidth > kFranjaVertical) {
        d.rellenaExterior = true;
        d.exterior = QRectF(kFranjaVertical, 0, a.scaleWidth - kFranjaVertical, a.scaleHeight);
    }

    float x = 120;
    const float top = a.topOffset - 60;
    float y = a.topOffset + 80;
    float step = a.itemGap;
    if (!d.horizontal && a.showCaptions) {
        int n = 0;
        for (const auto &e : entradas)
            n += e.visible ? 1 : 0;
        float spacing = 20;
        if (n > 1) {
            const float available =
                (a.scaleHeight - 60 - (a.topOffset + 80) - n * h - n * 400.0f) / (n - 1);
            spacing = std::min(20.0f, available);
            if (spacing < 0)
                spacing = 0;
        }
        step = 400 + spacing + a.itemGap;
    }
    const QString breakTag = a.groupBreakAfterTag.trimmed().toUpper();

    for (int i = 0; i < entradas.size(); ++i) {
        const auto &e = entradas[i];
        PartesItem &p = d.items[i];
        if (!e.visible)
            continue;
        p.shown = true;
        p.tile = d.horizontal ? QRectF(x, top, w, h) : QRectF(120, y, w, h);
        UbicaPartes(p, e, a.altoTextoAg);
        if (d.horizontal)
            x += w + 120 + a.itemGap;
        else
            y += h + step;
        if (a.groupGap > 0 && !breakTag.isEmpty() && e.tag.toUpper() == breakTag) {
            if (d.horizontal)
                x += a.groupGap;
            else
                y += a.groupGap;
        }
    }
    return d;
}

void UbicaPartes(PartesItem &p, const EntradaDisposicion &e, float altoTextoAg)
{
    const float L = p.tile.x(), T = p.tile.y(), W = p.tile.width(), H = p.tile.height();
    const float th = std::max(400.0f, altoTextoAg + 45);
    p.caption = QRectF(L, T + H + 10, W, th);
    p.bar = QRectF(L - 80, T, 60, p.caption.y() + p.caption.height() - T);
    if (!e.attention || e.badge > 0)
        p.badge = QRectF(L + W - 315, T + 75, 240, 225);
    else
        p.badge = QRectF(L + W - 210, T + 60, 180, 180);
    p.iconBox = p.tile;
}

QRectF RectCheck(float anchoDestino)
{
    return QRectF(std::max(0.0f, anchoDestino - 230 - 14), 14, 230, 230);
}

QPointF CentroAviso(float anchoDestino)
{
    return QPointF(std::max(70.0f, anchoDestino - 98), 98);
}

AspectoItem CalculaAspecto(const EstadoItem &s)
{
    AspectoItem a;
    bool active = s.active, hovered = s.hovered;
    if (s.checkable)
        active = hovered = false;
    Q_UNUSED(hovered) // hovering shows only through the icon file
    qint32 back = s.normalBackColor;
    if (s.estilo == 5 && active)
        back = DesplazaColor(s.normalBackColor, -20);
    if (!s.enabled)
        back = DesplazaColor(s.normalBackColor, -6);
    a.background = back;

    a.captionFontSize = s.baseFontSize;
    if (!s.enabled)
        a.captionColor = RGB(138, 138, 138);
    else if (active)
        a.captionColor = RGB(250, 250, 250);
    else
        a.captionColor = RGB(255, 255, 255);
    if (!s.tieneIcono) {
        a.captionFontSize = s.baseFontSize + 2;
        a.captionCentrado = true;
    }

    a.badgeText = TextoInsignia(s.badge);
    if (s.attention && s.badge > 0) {
        a.badgeKind = AspectoItem::Insignia::AvisoConCuenta;
        a.badgeOpaque = true;
        a.badgeBack = s.attentionColor;
    } else if (s.attention) {
        a.badgeKind = AspectoItem::Insignia::AvisoSolo;
        a.badgeOpaque = false;
        a.badgeText = QString(QChar(0x2022)); // the bullet of the ANSI code page
        a.badgeFore = s.attentionColor;
        a.badgeFont = QStringLiteral("Arial");
        a.badgeBold = true;
        a.badgeFontSize = 16;
    }
    if (a.badgeKind != AspectoItem::Insignia::AvisoSolo)
        a.badgeFore = s.enabled ? RGB(255, 255, 255) : RGB(120, 120, 120);
    return a;
}

QString TextoInsignia(qint32 badge)
{
    if (badge > 99)
        return QStringLiteral("99+");
    if (badge >= 1)
        return QString::number(badge);
    return QString();
}

QString AjustaTexto(const QString &texto, float ancho,
                    const std::function<float(const QString &)> &mide)
{
    QString s = texto.trimmed();
    s.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (s.isEmpty())
        return QString();
    if (mide(s) <= ancho)
        return s;
    for (int n = s.size(); n >= 1; --n) {
        const QString t = s.left(n) + QStringLiteral("...");
        if (mide(t) <= ancho)
            return t;
    }
    return QStringLiteral("...");
}

QRect RectIcono(QSize caja, QSize destino, QSize imagen)
{
    if (imagen.width() <= 0 || imagen.height() <= 0 || caja.width() <= 0 || caja.height() <= 0)
        return QRect();
    int tw = destino.width() < 1 ? caja.width() : destino.width();
    int th = destino.height() < 1 ? caja.height() : destino.height();
    int dw = imagen.width(), dh = imagen.height();
    if (dw > tw || dh > th) {
        double s = double(tw) / imagen.width();
        if (imagen.height() * s > th)
            s = double(th) / imagen.height();
        dw = static_cast<int>(std::nearbyint(imagen.width() * s));
        dh = static_cast<int>(std::nearbyint(imagen.height() * s));
    }
    dw = std::max(dw, 1);
    dh = std::max(dh, 1);
    const int x = std::max(0, (caja.width() - dw) / 2);
    const int y = std::max(0, (caja.height() - dh) / 2);
    return QRect(x, y, dw, dh);
}

} // namespace commandbar
