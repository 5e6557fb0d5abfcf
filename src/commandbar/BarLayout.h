#pragma once

// The command bar's geometry and colours as plain functions, so that the layout and the
// look of an item can be worked out (and tested) without painting anything. Lengths are
// twips, as the bar's settings are stored; pixels appear only at the conversion below.

#include <QColor>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QVector>

#include <functional>

namespace commandbar {

// The one place where twips meet pixels: the suite's screens are 96 dpi, 15 twips a pixel.
inline constexpr double kTwipsPorPixel = 15.0;

float PixelesATwips(double px);
qint16 TwipsAPixeles(double twips);
// A rectangle in twips as the pixel rectangle it covers on the bar.
QRectF TwipsARect(const QRectF &twips);
// A font size in points as a pixel size (a point is 20 twips).
int PuntosAPixeles(double points);

// Colours are Windows colour values: red in the low byte, then green, then blue.
constexpr qint32 RGB(int r, int g, int b)
{
    return r + 256 * g + 65536 * b;
}
QColor ColorQt(qint32 color);
int LimitaCanal(int value);
qint32 DesplazaColor(qint32 color, qint16 delta);

struct ColoresEstilo {
    qint32 NormalBackColor;
    qint32 ActiveBackColor;
    qint32 ActiveBarColor;
};
// The colours of a style 1..5 (anything else gives those of style 2).
ColoresEstilo ColoresDeEstilo(int estilo);
// The side-bar look.
ColoresEstilo ColoresBarraLateral();

// Design values of the item parts (twips).
inline constexpr float kAnchoTileDiseno = 840.0f;
inline constexpr float kAltoTileDiseno = 720.0f;
inline constexpr float kFranjaHorizontal = 975.0f;
inline constexpr float kFranjaVertical = 1020.0f;

// What the layout needs to know of one item slot.
struct EntradaDisposicion {
    bool visible = false;
    QString tag;
    qint32 badge = 0;
    bool attention = false;
};

struct AjustesDisposicion {
    float scaleWidth = 0; // the bar's size, twips
    float scaleHeight = 0;
    float tileWidth = kAnchoTileDiseno;
    float itemHeight = 520;
    float itemGap = 0;
    float topOffset = 10;
    float groupGap = 0;
    QString groupBreakAfterTag;
    bool autoOrientacion = true;
    bool horizontal = false;
    bool showCaptions = true;
    float altoTextoAg = 195; // text height of "Ag" in the caption font, twips
};

// Where the parts of one item go (twips, in the bar's own scale).
struct PartesItem {
    bool shown = false;
    QRectF tile;
    QRectF bar; // the active bar; placed but never shown
    QRectF caption;
    QRectF badge;
    QRectF iconBox; // always the tile's rectangle
};

struct DisposicionBarra {
    bool horizontal = false;
    bool rellenaExterior = false;
    QRectF exterior;           // beyond the item strip, painted a lighter shade
    QVector<PartesItem> items; // one per entry
};

// Lays out every entry: rows or columns, spacing squeezed to the bar's height, the group
// gap after the break tag.
DisposicionBarra CalculaDisposicion(const AjustesDisposicion &ajustes,
                                    const QVector<EntradaDisposicion> &entradas);
// Places caption, active bar, badge and icon box around a tile already placed.
void UbicaPartes(PartesItem &partes, const EntradaDisposicion &entrada, float altoTextoAg);

// Check box and attention dot inside a target of the given width (twips, target's scale).
QRectF RectCheck(float anchoDestino);
QPointF CentroAviso(float anchoDestino);
inline constexpr float kRadioAviso = 70.0f;

// How an item is painted for its state.
struct EstadoItem {
    int estilo = 2;
    qint32 normalBackColor = RGB(42, 42, 42);
    bool active = false;
    bool hovered = false;
    bool enabled = true; // the item's and the bar's
    bool checkable = false;
    qint32 badge = 0;
    bool attention = false;
    qint32 attentionColor = RGB(220, 64, 64);
    bool tieneIcono = true;
    float baseFontSize = 8.25f;
};

struct AspectoItem {
    qint32 background = 0;
    qint32 captionColor = 0;
    float captionFontSize = 8.25f;
    bool captionCentrado = false; // forced centring of an item without an icon
    QString badgeText;
    enum class Insignia { Cuenta, AvisoConCuenta, AvisoSolo } badgeKind = Insignia::Cuenta;
    bool badgeOpaque = true;
    qint32 badgeBack = RGB(0, 120, 215);
    qint32 badgeFore = RGB(255, 255, 255);
    QString badgeFont = QStringLiteral("MS Sans Serif");
    float badgeFontSize = 8.25f;
    bool badgeBold = false;
};

AspectoItem CalculaAspecto(const EstadoItem &estado);

// "99+" over 99, the count for 1..99, nothing otherwise.
QString TextoInsignia(qint32 badge);

// A caption fitted into `ancho` twips with "..." cut; `mide` gives a text's width in twips.
QString AjustaTexto(const QString &texto, float ancho,
                    const std::function<float(const QString &)> &mide);

// Where an image of `imagen` pixels goes in a box of `caja` pixels when drawn to fit
// `destino` pixels: shrunk to fit keeping its shape, never enlarged, centred, and starting
// at the box's edge when it is larger than the box.
QRect RectIcono(QSize caja, QSize destino, QSize imagen);

} // namespace commandbar
