// The command bar's drawing: layout of the items, painting, mouse and icon files.

#include "UtilVex.h"
#include "UtilVexComun.h"
#include "commandbar/Log.h"

#include "ModUtilVexBar.h"

#include "platform/Runtime.h"
#include "platform/Vb.h"
#include "platform/VbError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace commandbar {

using namespace detail;

// ---- Layout -------------------------------------------------------------------------

int UtilVex::CuentaItemsVisibles() const
{
    // Only the first mCount records are counted.
    int n = 0;
    for (int i = 0; i < mCount; ++i)
        n += mItems[i].mVisible ? 1 : 0;
    return n;
}

bool UtilVex::TieneIconoItem(int i) const
{
    // An index out of range gives false. Otherwise the item has an icon when it has a file icon or
    // its tag has a base icon index.
    return i >= 0 && i < mCount
        && (mItems[i].mHasIconFile || IndiceIconoBase(mItems[i].mTag) >= 0);
}

QString UtilVex::ResuelveFamilia(const QString &nombre)
{
    // Where the suite's Windows face is missing, a narrow face keeps the captions about
    // as wide as they were designed.
    static const QStringList alternativas = {QStringLiteral("Segoe UI"),
                                             QStringLiteral("DejaVu Sans Condensed"),
                                             QStringLiteral("Liberation Sans Narrow")};
    // Each question asks the system's font configuration: the name asked first is not
    // asked again.
    if (QFontDatabase::hasFamily(nombre))
        return nombre;
    // The list order is the order of preference. For example, if the asked face, Segoe UI and
    // DejaVu Sans Condensed are all missing but Liberation Sans Narrow is installed, that face is
    // returned. If none is installed, the asked name comes back for Qt to substitute.
    for (const QString &alt : alternativas)
        if (alt.compare(nombre, Qt::CaseInsensitive) != 0 && QFontDatabase::hasFamily(alt))
            return alt;
    return nombre;
}

QFont UtilVex::FuenteCaption(const AspectoItem &a) const
{
    QFont f(mFamiliaCaption);
    // The size is set in pixels from the aspect's point size, and weight and slant are forced off,
    // so captions keep one style whatever the font was built from.
    f.setPixelSize(PuntosAPixeles(a.captionFontSize));
    f.setBold(false);
    f.setItalic(false);
    return f;
}

float UtilVex::AltoTextoAg() const
{
    // A base size of zero or less falls back to the design size of 8.25 points.
    const float tamano = mBaseFontSize > 0 ? mBaseFontSize : kTamanoFuenteDiseno;
    // The height is cached and measured again only when the base size differs from the size it was
    // last measured for. The result is the font's pixel height converted to twips.
    if (tamano != mAltoTextoDe) {
        AspectoItem a;
        a.captionFontSize = tamano;
        mAltoTexto = static_cast<float>(QFontMetricsF(FuenteCaption(a)).height() * kTwipsPorPixel);
        mAltoTextoDe = tamano;
    }
    return mAltoTexto;
}

void UtilVex::Redibujar()
{
    // Every change of the item set or of an item's state ends here or in RepintaItem.
    ActualizaTeclas();
    // While the update lock is held, only the pending flag is set and neither the layout nor the
    // painting is done.
    if (mUpdateLock > 0) {
        mRepaintPending = true;
        return;
    }
    AjustesDisposicion a;
    // The layout works in twips, so the widget's pixel size is converted before it is handed over.
    a.scaleWidth = PixelesATwips(width());
    a.scaleHeight = PixelesATwips(height());
    a.itemHeight = mItemHeight;
    a.itemGap = mItemGap;
    a.topOffset = mTopOffset;
    a.groupGap = mGroupGap;
    a.groupBreakAfterTag = mGroupBreakTag;
    a.autoOrientacion = mAutoOrientacion;
    a.horizontal = mHorizontal;
    a.showCaptions = mShowCaptions;
    a.altoTextoAg = AltoTextoAg();

    // The vector has mLoadedUpper + 1 entries, but only entries below mCount are filled. Any
    // entries beyond mCount stay default-constructed.
    QVector<EntradaDisposicion> entradas(mLoadedUpper + 1);
    for (int i = 0; i <= mLoadedUpper && i < mCount; ++i) {
        entradas[i].visible = mItems[i].mVisible;
        entradas[i].tag = mItems[i].mTag;
        entradas[i].badge = mItems[i].mBadge;
        entradas[i].attention = mItems[i].mAttention;
    }
    mDisposicion = CalculaDisposicion(a, entradas);
    // This loop indexes mElementos and mDisposicion.items up to mLoadedUpper, so both must hold at
    // least mLoadedUpper + 1 entries.
    for (int i = 0; i <= mLoadedUpper; ++i) {
        Elemento &e = mElementos[i];
        e.partes = mDisposicion.items[i];
        // Every part of a hidden item is switched off, so paintEvent and ItemEnPunto skip it.
        if (!e.partes.shown) {
            e.tileVisible = e.iconBoxVisible = e.captionVisible = e.badgeVisible = false;
            continue;
        }
        // PintaItem must come first, because UbicaPartesItem fits the caption with the font taken
        // from the aspect PintaItem computes.
        PintaItem(i);
        UbicaPartesItem(i);
    }
    update();
}

void UtilVex::PintaItem(int i)
{
    if (i < 0 || i >= mCount)
        return;
    const ItemRecord &it = mItems[i];
    EstadoItem s;
    s.estilo = mEstilo;
    s.normalBackColor = mNormalBackColor;
    s.active = i == mActiveIndex;
    s.hovered = i == mHoverIndex;
    // An item counts as enabled only when both the item and the whole control are enabled.
    s.enabled = it.mEnabled && mControlEnabled;
    s.checkable = EsItemCheckable(i);
    s.badge = it.mBadge;
    s.attention = it.mAttention;
    s.attentionColor = it.mAttentionColor;
    s.tieneIcono = TieneIconoItem(i);
    s.baseFontSize = mBaseFontSize > 0 ? mBaseFontSize : kTamanoFuenteDiseno;
    Elemento &e = mElementos[i];
    e.aspecto = CalculaAspecto(s);
    e.tileVisible = it.mVisible;
    // The icon box is used only for a file icon. Without one, DibujaItem falls back to the
    // built-in picture in picIcon.
    e.iconBoxVisible = it.mVisible && it.mHasIconFile;
}

void UtilVex::UbicaPartesItem(int i)
{
    if (i < 0 || i >= mCount || !mItems[i].mVisible)
        return;
    const ItemRecord &it = mItems[i];
    Elemento &e = mElementos[i];
    EntradaDisposicion en;
    en.visible = true;
    en.tag = it.mTag;
    en.badge = it.mBadge;
    en.attention = it.mAttention;
    UbicaPartes(e.partes, en, AltoTextoAg());
    const QFont fuente = FuenteCaption(e.aspecto);
    // The caption is fitted to its part's width less 20 twips.
    const qreal ancho = e.partes.caption.width() - 20;
    // Fitting is done again only when the caption, the available width or the font has changed
    // since the last fit. The cache key is the caption as given, not the fitted text.
    if (it.mCaption != e.ajustadoDe || ancho != e.anchoAjustado || fuente != e.fuenteAjustada) {
        const QFontMetricsF fm(fuente);
        QString texto =
            AjustaTexto(it.mCaption, static_cast<float>(ancho), [&fm](const QString &t) {
                return static_cast<float>(fm.horizontalAdvance(t) * kTwipsPorPixel);
            });
        // Spaces become non-breaking only after fitting, so the width is measured with ordinary
        // spaces.
        e.captionText = texto.replace(QLatin1Char(' '), QChar(0xA0));
        e.ajustadoDe = it.mCaption;
        e.anchoAjustado = ancho;
        e.fuenteAjustada = fuente;
    }
    e.captionVisible = mShowCaptions;
    // A badge shows only for a count above zero.
    e.badgeVisible = it.mBadge > 0;
}

AspectoItem UtilVex::Aspecto(int i) const
{
    return (i >= 0 && i < mElementos.size()) ? mElementos[i].aspecto : AspectoItem();
}

QString UtilVex::CaptionText(int i) const
{
    return (i >= 0 && i < mElementos.size()) ? mElementos[i].captionText : QString();
}

QRect UtilVex::ItemRectPixels(int i) const
{
    // Hidden tiles give an empty rectangle. toAlignedRect rounds outwards to whole pixels.
    if (i < 0 || i >= mElementos.size() || !mElementos[i].tileVisible)
        return QRect();
    return TwipsARect(mElementos[i].partes.tile).toAlignedRect();
}

// ---- Painting -----------------------------------------------------------------------

void UtilVex::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Painting never fails the window: a part that cannot be drawn is left out.
    try {
        p.fillRect(rect(), ColorQt(mNormalBackColor));
        // The outer fill is drawn over the background when the layout asks for it.
        if (mDisposicion.rellenaExterior)
            p.fillRect(TwipsARect(mDisposicion.exterior), ColorQt(ColorFondoExterior()));
        // Items are drawn in index order, so where tiles overlap a later item covers an earlier
        // one.
        for (int i = 0; i <= mLoadedUpper && i < mElementos.size(); ++i) {
            if (i < mCount && mElementos[i].tileVisible)
                DibujaItem(p, i);
        }
    } catch (...) {
        platform::logCaught(lcCommandbar(), "paintEvent");
    }
}

void UtilVex::DibujaItem(QPainter &p, int i) const
{
    const Elemento &e = mElementos[i];
    const ItemRecord &it = mItems[i];
    const AspectoItem &a = e.aspecto;
    const bool usable = it.mEnabled && mControlEnabled;
    // Every state change below is undone by the matching restore, so fonts, pens and clips do not
    // carry over to the next item.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);

    // Tile, with its default icon when no file icon covers it.
    const QRectF tile = TwipsARect(e.partes.tile);
    p.fillRect(tile, ColorQt(a.background));
    // Marks and the built-in picture go in the part of the tile the bar shows: the
    // layout lets a tile start above the bar's top edge.
    const QRectF visible = tile.intersected(QRectF(rect()));
    if (e.iconBoxVisible) {
        const QRectF caja = TwipsARect(e.partes.iconBox);
        p.save();
        p.setClipRect(caja);
        p.fillRect(caja, ColorQt(a.background));
        DibujaIcono(p, i, caja);
        p.restore();
    } else if (e.picIcon >= 0 && e.picIcon < kIconosIncorporados) {
        // The over shade applies only to a usable item that is hovered or active.
        const bool resaltado = usable && (i == mHoverIndex || i == mActiveIndex);
        const QImage img = SombreaIcono(IconoIncorporado(e.picIcon), usable, resaltado);
        p.save();
        p.setClipRect(tile);
        // When the tile lies wholly outside the widget, the intersection is empty and the whole
        // tile is used instead.
        DibujaImagen(p, img, visible.isEmpty() ? tile : visible, true);
        p.restore();
    }
    // Marks go in the icon box for a file icon and in the tile otherwise, clipped to the widget.
    // The attention dot is drawn after the check, so it lies on top.
    QRectF destino = e.iconBoxVisible ? TwipsARect(e.partes.iconBox) : tile;
    destino = destino.intersected(QRectF(rect()));
    DibujaCheck(p, i, destino, a.background);
    DibujaAviso(p, i, destino, a.background);

    if (e.captionVisible) {
        const QRectF cap = TwipsARect(e.partes.caption);
        p.fillRect(cap, ColorQt(a.background));
        p.setFont(FuenteCaption(a));
        p.setPen(ColorQt(a.captionColor));
        Qt::Alignment al = Qt::AlignTop;
        if (a.captionCentrado || mBaseAlignment == 2)
            al |= Qt::AlignHCenter;
        else if (mBaseAlignment == 1)
            al |= Qt::AlignRight;
        else
            al |= Qt::AlignLeft;
        p.save();
        p.setClipRect(cap);
        // The text is drawn one pixel lower than the top of its part.
        p.drawText(cap.adjusted(0, 1, 0, 0), int(al) | Qt::TextSingleLine, e.captionText);
        p.restore();
    }

    if (e.badgeVisible) {
        QRectF r = TwipsARect(e.partes.badge);
        QFont f(a.badgeFont);
        f.setPixelSize(PuntosAPixeles(a.badgeFontSize));
        f.setBold(a.badgeBold);
        p.setFont(f);
        // A count wider than the badge widens it to the left, keeping its right edge.
        const qreal ancho = QFontMetricsF(f).horizontalAdvance(a.badgeText) + 6;
        if (ancho > r.width())
            r.setLeft(r.right() - ancho);
        if (a.badgeOpaque) {
            p.setPen(Qt::NoPen);
            p.setBrush(ColorQt(a.badgeBack));
            // A radius of half the shorter side rounds the ends fully, which gives a pill shape.
            const qreal radio = std::min(r.height(), r.width()) / 2.0;
            p.drawRoundedRect(r, radio, radio);
        }
        p.setPen(ColorQt(a.badgeFore));
        p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, a.badgeText);
    }
    p.restore();
}

void UtilVex::DibujaImagen(QPainter &p, const QImage &img, const QRectF &caja, bool ajusta) const
{
    if (img.isNull())
        return;
    // The box is rounded to whole pixels and is at least 1 pixel in each direction.
    const QSize box(std::max(1, int(std::lround(caja.width()))),
                    std::max(1, int(std::lround(caja.height()))));
    int lado = mIconPx;
    // The project's own pictures are drawn to fit the tile as well.
    if (ajusta)
        lado = std::min({lado, box.width(), box.height()});
    const QRect r = RectIcono(box, QSize(lado, lado), img.size());
    if (r.isEmpty())
        return;
    // RectIcono gives a rectangle relative to the box, so it is moved by the box's origin.
    p.drawImage(QRectF(caja.x() + r.x(), caja.y() + r.y(), r.width(), r.height()), img);
}

bool UtilVex::DibujaPng(QPainter &p, const QString &file, const QRectF &caja) const
{
    // false tells DibujaIcono to try the general image loader instead.
    if (!ExisteArchivoBarra(file))
        return false;
    const QImage img(file);
    if (img.isNull() || img.width() <= 0 || img.height() <= 0)
        return false;
    DibujaImagen(p, img, caja, false);
    return true;
}

void UtilVex::DibujaIcono(QPainter &p, int i, const QRectF &caja) const
{
    if (i < 0 || i >= mCount || !mItems[i].mHasIconFile)
        return;
    // The file for the current state comes first, then the normal file.
    QString file = ArchivoIconoEstado(i);
    if (file.isEmpty())
        file = mItems[i].mIconFile;
    if (file.isEmpty())
        return;
    // When a PNG fails or the file is not a PNG, the file is loaded again. If that also fails, the
    // picture cached by CargaIconoItem is used, and that picture is cleared for PNG files.
    if (file.trimmed().toLower().endsWith(QLatin1String(".png")) && DibujaPng(p, file, caja))
        return;
    QImage pic = CargaImagenArchivo(file);
    if (pic.isNull())
        pic = mItems[i].mPicture;
    if (pic.isNull())
        return;
    DibujaImagen(p, pic, caja, false);
}

void UtilVex::DibujaCheck(QPainter &p, int i, const QRectF &destino, qint32 backColor) const
{
    if (i < 0 || i >= mCount || !EsItemCheckable(i))
        return;
    // The mark is laid out in twips relative to the target's top left corner. Its x comes from
    // RectCheck for the target's width, and its top is fixed at 14 twips.
    const float anchoTw = PixelesATwips(destino.width());
    const QRectF caja = RectCheck(anchoTw);
    const float x = caja.x(), y = 14;
    auto punto = [&](float tx, float ty) {
        return QPointF(destino.x() + tx / kTwipsPorPixel, destino.y() + ty / kTwipsPorPixel);
    };
    auto linea = [&](qint32 color, float x1, float y1, float x2, float y2, qreal ancho) {
        p.setPen(QPen(ColorQt(color), ancho, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(punto(x1, y1), punto(x2, y2));
    };
    p.save();
    // The erased area is 4 twips larger on every side than the 230-twip frame drawn next.
    p.fillRect(QRectF(punto(x - 4, 10), punto(x + 234, 248)), ColorQt(backColor));
    p.setPen(QPen(ColorQt(RGB(238, 238, 238)), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(punto(x, 14), punto(x + 230, 244)));
    // A checked mark draws a stroke shifted by -55 and then white strokes one twip either side of
    // it. An unchecked mark draws one faint stroke shifted by +34.
    if (EsItemMarcado(i)) {
        const qint32 sombra = DesplazaColor(backColor, -55);
        linea(sombra, x + 45, y + 127, x + 85, y + 167, 2);
        linea(sombra, x + 85, y + 167, x + 179, y + 61, 2);
        const qint32 blanco = RGB(255, 255, 255);
        linea(blanco, x + 44, y + 126, x + 84, y + 166, 1.5);
        linea(blanco, x + 84, y + 166, x + 178, y + 60, 1.5);
        linea(blanco, x + 46, y + 128, x + 86, y + 168, 1.5);
        linea(blanco, x + 86, y + 168, x + 180, y + 62, 1.5);
    } else {
        const qint32 tenue = DesplazaColor(backColor, 34);
        linea(tenue, x + 44, y + 126, x + 84, y + 166, 1.2);
        linea(tenue, x + 84, y + 166, x + 178, y + 60, 1.2);
    }
    p.restore();
}

void UtilVex::DibujaAviso(QPainter &p, int i, const QRectF &destino, qint32 backColor) const
{
    // A badge count of 1 or more suppresses the attention dot, so a badge takes precedence over
    // it.
    if (i < 0 || i >= mCount || !mItems[i].mAttention || mItems[i].mBadge >= 1)
        return;
    const QPointF c = CentroAviso(PixelesATwips(destino.width()));
    const qreal r = kRadioAviso / kTwipsPorPixel;
    const QPointF centro(destino.x() + c.x() / kTwipsPorPixel,
                         destino.y() + c.y() / kTwipsPorPixel);
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(ColorQt(DesplazaColor(backColor, -45)));
    // The shadow disc sits 10 twips right and down from the coloured disc and is drawn first, so
    // the coloured disc covers most of it.
    p.drawEllipse(centro + QPointF(10 / kTwipsPorPixel, 10 / kTwipsPorPixel), r, r);
    p.setBrush(ColorQt(mItems[i].mAttentionColor));
    p.drawEllipse(centro, r, r);
    p.restore();
}

// ---- Mouse, focus and resize ---------------------------------------------------------

int UtilVex::ItemEnPunto(const QPoint &pos) const
{
    for (int i = 0; i < mCount && i < mElementos.size(); ++i) {
        const Elemento &e = mElementos[i];
        if (!e.tileVisible)
            continue;
        // The first visible item in index order wins. A caption or badge counts only when it is
        // shown, and a hidden tile excludes the whole item.
        if (TwipsARect(e.partes.tile).contains(pos)
            || (e.captionVisible && TwipsARect(e.partes.caption).contains(pos))
            || (e.badgeVisible && TwipsARect(e.partes.badge).contains(pos)))
            return i;
    }
    return -1;
}

void UtilVex::mousePressEvent(QMouseEvent *event)
{
    // Only a left press records an item. A press on no item records -1.
    if (event->button() == Qt::LeftButton)
        mPressedIndex = ItemEnPunto(event->position().toPoint());
    QWidget::mousePressEvent(event);
}

void UtilVex::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        // The recorded press is cleared on every left release. A release over a different item, or
        // over no item, clicks nothing.
        const int i = ItemEnPunto(event->position().toPoint());
        const int pulsado = mPressedIndex;
        mPressedIndex = -1;
        // A click is a press and a release on the same item.
        if (i >= 0 && i == pulsado)
            ClickItem(i);
    }
}

void UtilVex::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A double click is one click, its first: the second press is no new click (the bar
    // handles no double click), so its release clicks nothing.
    mPressedIndex = -1;
    event->accept();
}

void UtilVex::mouseMoveEvent(QMouseEvent *event)
{
    const int i = ItemEnPunto(event->position().toPoint());
    // Hidden or disabled items never take the hover state.
    if (i < 0 || !mItems[i].mVisible || !mItems[i].mEnabled)
        CambiaHover(-1);
    else
        CambiaHover(i);
}

void UtilVex::leaveEvent(QEvent *)
{
    // Leaving the bar is leaving every item.
    CambiaHover(-1);
}

void UtilVex::focusOutEvent(QFocusEvent *event)
{
    // Losing focus clears both hover and active, and the whole bar is laid out again.
    mHoverIndex = -1;
    mActiveIndex = -1;
    Redibujar();
    QWidget::focusOutEvent(event);
}

void UtilVex::resizeEvent(QResizeEvent *event)
{
    // The layout depends on the widget's size, so every resize recomputes it.
    Redibujar();
    QWidget::resizeEvent(event);
}

bool UtilVex::event(QEvent *event)
{
    // Each item has its own tooltip. The tip is hidden over empty space or over an item with no
    // tooltip. Returning true keeps the base class from showing the widget's own tooltip.
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const int i = ItemEnPunto(help->pos());
        if (i >= 0 && !mItems[i].mToolTip.isEmpty())
            QToolTip::showText(help->globalPos(), mItems[i].mToolTip, this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

// ---- Icon files ---------------------------------------------------------------------

void UtilVex::setCarpetaModulo(const QString &folder)
{
    // The folder is one module-wide value shared by every bar.
    g_carpetaModulo = folder;
}

QString UtilVex::NormalizaCarpeta(const QString &texto)
{
    return ModUtilVexBar::AsegurarBarraFinal(texto);
}

bool UtilVex::ExisteCarpeta(const QString &path)
{
    // The path is given a trailing separator before it is checked.
    const QString p = NormalizaCarpeta(path);
    return !p.isEmpty() && QFileInfo(p).isDir();
}

bool UtilVex::ExisteArchivoBarra(const QString &path)
{
    const QString p = path.trimmed();
    if (p.isEmpty())
        return false;
    const QFileInfo fi(p);
    // A hidden file counts as missing.
    return fi.isFile() && !fi.isHidden();
}

// The file named, or the one whose name differs only in case: the suite's icon sets come
// from a platform that does not tell them apart. `archivos` are the folder's file names when
// the caller has read them already, as a pass over every item does once.
static QString BuscaArchivo(const QString &folder, const QString &nombre,
                            const QStringList *archivos)
{
    // The exact name is tried first. For example, if "NUEVO.png" is absent but "nuevo.PNG" exists,
    // the scan returns folder + "nuevo.PNG". The folder is listed only when no list was passed in.
    if (UtilVex::ExisteArchivoBarra(folder + nombre))
        return folder + nombre;
    const QStringList leidos = archivos ? QStringList() : UtilVex::ArchivosDe(folder);
    for (const QString &e : archivos ? *archivos : leidos) {
        if (e.compare(nombre, Qt::CaseInsensitive) == 0 && UtilVex::ExisteArchivoBarra(folder + e))
            return folder + e;
    }
    return QString();
}

QStringList UtilVex::ArchivosDe(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files);
}

QString UtilVex::ArchivoIcono(const QString &folder, const QString &TAG,
                              const QStringList *archivos)
{
    if (folder.isEmpty() || TAG.isEmpty())
        return QString();
    // The folder must already end in a separator, because the name is appended directly.
    return BuscaArchivo(folder, TAG + QStringLiteral(".png"), archivos);
}

QString UtilVex::ArchivoIconoVariante(const QString &folder, const QString &TAG,
                                      const QString &sufijo, const QStringList *archivos)
{
    if (folder.isEmpty() || TAG.isEmpty() || sufijo.isEmpty())
        return QString();
    // The suffix is lowered and joined with an underscore. For example, "GRABAR" with "Over" gives
    // "GRABAR_over.png".
    return BuscaArchivo(folder, TAG + QLatin1Char('_') + sufijo.toLower() + QStringLiteral(".png"),
                        archivos);
}

QString UtilVex::CarpetaModulo() const
{
    // A folder set for the module takes precedence over the application's folder. Without an
    // application instance, the result is empty.
    if (!g_carpetaModulo.isEmpty())
        return ModUtilVexBar::AsegurarBarraFinal(g_carpetaModulo);
    if (!QCoreApplication::instance())
        return QString();
    const QString dir = QCoreApplication::applicationDirPath();
    return dir.isEmpty() ? QString() : ModUtilVexBar::AsegurarBarraFinal(dir);
}

QString UtilVex::CarpetaIconos() const
{
    // The lookup goes in this order: the bar's own folder; the img_menu subfolders of the module
    // folder; the module folder itself; the same subfolders under the program folder; the program
    // folder. If none exists, the program folder plus "img_menu/" is returned anyway.
    const QString f = NormalizaCarpeta(mImageFolder);
    if (ExisteCarpeta(f))
        return f;
    static const char *const subcarpetas[] = {"img_menu", "imagenes/img_menu", "images/img_menu"};
    const QString m = CarpetaModulo();
    for (const char *s : subcarpetas) {
        if (ExisteCarpeta(m + QLatin1String(s)))
            return m + QLatin1String(s) + QLatin1Char('/');
    }
    if (!m.isEmpty() && ExisteCarpeta(m))
        return m;
    const QString a = ModUtilVexBar::AsegurarBarraFinal(platform::ProgramFolder());
    for (const char *s : subcarpetas) {
        if (ExisteCarpeta(a + QLatin1String(s)))
            return a + QLatin1String(s) + QLatin1Char('/');
    }
    if (ExisteCarpeta(a))
        return a;
    return a + QStringLiteral("img_menu/");
}

void UtilVex::ResuelveIconos(int i, const QString &folder, const QStringList *archivos)
{
    ItemRecord &it = mItems[i];
    // With no folder, every file name is cleared and the item falls back to its base icon.
    if (folder.isEmpty()) {
        it.mIconFile.clear();
        it.mIconOverFile.clear();
        it.mIconDisFile.clear();
        it.mHasIconFile = false;
        UsaIconoBase(i);
        return;
    }
    // File names are looked up in upper case, and BuscaArchivo's case-insensitive match finds
    // differently cased files.
    const QString TAG = it.mTag.toUpper();
    const QStringList leidos = archivos ? QStringList() : ArchivosDe(folder);
    const QStringList *nombres = archivos ? archivos : &leidos;
    it.mIconFile = ArchivoIcono(folder, TAG, nombres);
    it.mIconOverFile = ArchivoIconoVariante(folder, TAG, QStringLiteral("over"), nombres);
    it.mIconDisFile = ArchivoIconoVariante(folder, TAG, QStringLiteral("dis"), nombres);
    // Only the normal file decides whether the item has a file icon. An over or dis variant alone
    // does not give one.
    CargaIconoItem(i);
}

QImage UtilVex::CargaImagenArchivo(const QString &path)
{
    QImage img;
    if (!img.load(path.trimmed()))
        return QImage();
    return img;
}

void UtilVex::CargaIconoItem(int i)
{
    if (i < 0 || i >= mCount)
        return;
    ItemRecord &it = mItems[i];
    try {
        const QString s = it.mIconFile.trimmed();
        // A missing or hidden normal file drops the item back to its base icon.
        if (s.isEmpty() || !ExisteArchivoBarra(s)) {
            it.mHasIconFile = false;
            UsaIconoBase(i);
            return;
        }
        // This is true only when the last four characters, lowered, are ".png". Files of other
        // types are loaded now and cached in mPicture, and a failed load falls back to the base
        // icon.
        if (!s.right(4).toLower().endsWith(QLatin1String(".png"))) {
            const QImage p = CargaImagenArchivo(s);
            if (p.isNull()) {
                it.mHasIconFile = false;
                UsaIconoBase(i);
            } else {
                it.mPicture = p;
                it.mHasIconFile = true;
            }
            return;
        }
        // A PNG is read when it is drawn.
        it.mHasIconFile = true;
        it.mPicture = QImage();
    } catch (const platform::VbError &) {
        platform::logCaught(lcCommandbar(), "icon file");
        it.mHasIconFile = false;
        UsaIconoBase(i);
    }
}

QString UtilVex::ArchivoIconoEstado(int i) const
{
    if (i < 0 || i >= mCount)
        return QString();
    const ItemRecord &it = mItems[i];
    const bool usable = it.mEnabled && mControlEnabled;
    // The disabled file wins over the over file. The over file applies only to a usable item that
    // is hovered or active. Otherwise the normal file is used, and it may be empty.
    if (!it.mIconDisFile.isEmpty() && !usable)
        return it.mIconDisFile;
    if (!it.mIconOverFile.isEmpty() && usable && (i == mHoverIndex || i == mActiveIndex))
        return it.mIconOverFile;
    return it.mIconFile;
}

void UtilVex::RefreshIcons()
{
    const QString folder = CarpetaIconos();
    // The folder is listed once and the list is shared by every item's lookup.
    const QStringList archivos = folder.isEmpty() ? QStringList() : ArchivosDe(folder);
    for (int i = 0; i < mCount; ++i)
        ResuelveIconos(i, folder, &archivos);
    Redibujar();
}

void UtilVex::LoadIconsFromFolder(const QString &zFolder)
{
    // A folder that does not exist is still stored, and CarpetaIconos then falls back through its
    // other candidates.
    mImageFolder = NormalizaCarpeta(zFolder);
    RefreshIcons();
}

} // namespace commandbar
