// The command bar: construction, its items and their states, the default icons.

#include "UtilVex.h"
#include "UtilVexComun.h"
#include "commandbar/Log.h"

#include "ModUtilVexBar.h"

#include "platform/CommandRunning.h"
#include "platform/KeyCodes.h"
#include "platform/Runtime.h"
#include "platform/Vb.h"
#include "platform/VbError.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QResource>
#include <QToolTip>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace commandbar {

using namespace detail;

namespace {

// The bar's keys: the platform code a host forwards, the key a window's action listens to,
// and the item the key stands for (Esc falls back to CERRAR when CANCELAR is unavailable).
struct TeclaBarra {
    qint16 codigo;
    Qt::Key tecla;
    const char *item;
};

// Rows are matched by position: CreaAccionesTeclas builds one action per row in this order, and
// ActualizaTeclas and KeyAction read mKeyActions[i] as the action of row i, so the two lists must
// stay parallel.
constexpr TeclaBarra kTeclasBarra[] = {
    {platform::vbKeyEscape, Qt::Key_Escape, "CANCELAR"},
    {platform::vbKeyF2, Qt::Key_F2, "GRABAR"},
    {platform::vbKeyF3, Qt::Key_F3, "NUEVO"},
    {platform::vbKeyF4, Qt::Key_F4, "REPORTE"},
    {platform::vbKeyF5, Qt::Key_F5, "CONSULTAR"},
    {platform::vbKeyF6, Qt::Key_F6, "PLANILLA"},
    {platform::vbKeyF10, Qt::Key_F10, "BORRAR"},
};

// The side of the built-in pictures, in pixels.
constexpr int kLadoIcono = 64;

} // namespace

UtilVex::UtilVex(QWidget *parent) : QWidget(parent)
{
    InicializaRecursosBarra();
    // Qt delivers mouse moves with no button held only while tracking is on.
    setMouseTracking(true);
    // The bar takes focus from a click only, never from Tab.
    setFocusPolicy(Qt::ClickFocus);
    // Qt skips erasing the background before paintEvent, so any pixel paintEvent leaves unpainted
    // shows stale content.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The design size of the control, 9585 x 4830 twips.
    resize(TwipsAPixeles(9585), TwipsAPixeles(4830));
    CreaAccionesTeclas();
    Construye();
}

UtilVex::~UtilVex() = default;

void UtilVex::Construye()
{
    // On a fresh bar mCapacity is 0, so this makes slots 0..18, loads their boxes and clears every
    // item; the next call reloads with the same bound, which only hides every element again.
    AseguraCapacidad(18);
    CargaControles(mCapacity);
    AplicaFuenteIni();
    Redibujar();
}

// ---- Update lock -------------------------------------------------------------------

void UtilVex::IniciaActualizacion()
{
    // The lock count stays within 16 bits: at 32767 the overflow is raised before the count
    // changes.
    if (mUpdateLock >= 32767)
        platform::VbError::raise(platform::vbErrOverflow);
    ++mUpdateLock;
}

void UtilVex::FinActualizacion()
{
    // An unbalanced FinActualizacion never drives the count below zero.
    if (mUpdateLock > 0)
        --mUpdateLock;
    // A repaint asked for while the lock was held runs once, on the last unlock; the flag is
    // cleared first.
    if (mUpdateLock == 0 && mRepaintPending) {
        mRepaintPending = false;
        Redibujar();
    }
}

// ---- Item arrays -------------------------------------------------------------------

void UtilVex::AseguraCapacidad(int k)
{
    // Slots are indexed 0..mCapacity inclusive, so every array holds mCapacity + 1 entries.
    if (k < 0)
        return;
    if (mCapacity == 0) {
        // The first growth gives at least 18: k = 5 gives 18, k = 40 gives 40.
        const int upper = k < 19 ? 18 : k;
        if (upper > 32767)
            platform::VbError::raise(platform::vbErrOverflow);
        mItems.resize(upper + 1);
        mCapacity = upper;
        CargaControles(mCapacity);
        for (int i = 0; i <= mCapacity; ++i)
            LimpiaItem(i);
        return;
    }
    if (k <= mCapacity)
        return;
    int n = mCapacity;
    while (n < k) {
        // Each step doubles plus one: from 18, k = 20 gives 37 and k = 40 gives 75.
        n = 2 * n + 1;
        // The bounds are 16-bit: fail before anything changes.
        if (n > 32767)
            platform::VbError::raise(platform::vbErrOverflow);
    }
    const int old = mCapacity;
    mItems.resize(n + 1);
    mCapacity = n;
    CargaControles(n);
    // Only the new slots are reset; items already held keep their data.
    for (int i = old + 1; i <= n; ++i)
        LimpiaItem(i);
}

void UtilVex::CargaControles(int n)
{
    if (n < 0)
        n = 18;
    // A bound equal to the loaded one still runs, hiding every element again.
    if (n < mLoadedUpper)
        return;
    const int antes = mElementos.size();
    if (mElementos.size() < n + 1)
        mElementos.resize(n + 1);
    for (int i = antes; i <= n; ++i)
        mElementos[i].picIcon = i <= 18 ? i : -1; // the designed boxes carry their icon
    for (int i = 0; i <= n; ++i) {
        Elemento &e = mElementos[i];
        e.tileVisible = e.iconBoxVisible = e.captionVisible = e.badgeVisible = false;
    }
    // The base font size and alignment are filled only while still unset.
    if (mBaseFontSize <= 0)
        mBaseFontSize = kTamanoFuenteDiseno;
    if (mBaseAlignment == 0)
        mBaseAlignment = kAlineacionCentrada;
    mLoadedUpper = n;
}

void UtilVex::LimpiaItem(int i)
{
    // An index outside the array is ignored.
    if (i >= 0 && i < mItems.size())
        mItems[i] = ItemRecord();
}

bool UtilVex::EsBotonBasico(const QString &tag)
{
    static const QStringList basicos = {"NUEVO",    "BORRAR", "REPORTE", "CONSULTAR",
                                        "CANCELAR", "GRABAR", "CERRAR"};
    // Matching ignores case and surrounding spaces: " grabar " counts as basic.
    return basicos.contains(tag.trimmed().toUpper());
}

void UtilVex::AgregaItemBase(const QString &tag, const QString &caption, const QString &tooltip)
{
    // Makes sure slot mCount exists before it is taken.
    AseguraCapacidad(mCount);
    const int i = mCount++;
    // A caption left in the item box by an earlier load wins over the table's; the box then stores
    // the table caption for the next load.
    const QString tagCaja = mElementos[i].picTag.trimmed();
    ItemRecord &it = mItems[i];
    it.ponTag(tag);
    it.mCaption = tagCaja.isEmpty() ? caption : tagCaja;
    it.mToolTip = tooltip;
    // Only the basic commands start visible; the other default items are loaded hidden.
    it.mVisible = EsBotonBasico(tag);
    it.mEnabled = true;
    it.mBadge = 0;
    mElementos[i].picTag = caption;
}

void UtilVex::LoadDefaultItems()
{
    ClearItems();
    for (const FilaItem &f : kItemsBase)
        AgregaItemBase(QString::fromUtf8(f.tag), QString::fromUtf8(f.caption),
                       QString::fromUtf8(f.tooltip));
    mActiveIndex = -1;
    Redibujar();
}

// Does not go through ClearItems: every slot is reset here, table rows 0..4 fill the first five,
// and each of those also sets the box's picture.
void UtilVex::LoadDefaultItemsReportes()
{
    for (int i = 0; i <= mCapacity; ++i) {
        LimpiaItem(i);
        if (i >= 5) {
            mItems[i].mVisible = false;
            continue;
        }
        const FilaReporte &f = kItemsReportes[i];
        ItemRecord &it = mItems[i];
        it.ponTag(QString::fromUtf8(f.tag));
        it.mCaption = QString::fromUtf8(f.caption);
        it.mToolTip = QString::fromUtf8(f.tooltip);
        it.mVisible = true;
        it.mEnabled = true;
        it.mBadge = 0;
        mElementos[i].picIcon = f.icono;
        mElementos[i].picTag = it.mCaption;
    }
    mCount = 5;
    mActiveIndex = -1;
    mHoverIndex = -1;
    Redibujar();
}

void UtilVex::ClearItems()
{
    for (int i = 0; i <= mCapacity; ++i)
        LimpiaItem(i);
    mCount = 0;
    mActiveIndex = -1;
    mHoverIndex = -1;
    Redibujar();
}

// A blank tag is rejected. An existing tag is updated in place, keeping its enabled state and
// badge; a new tag is appended.
bool UtilVex::AddItem(const QString &BTag, const QString &BCaption, const QString &BToolTip,
                      bool bCheckable)
{
    if (BTag.trimmed().isEmpty())
        return false;
    int i = BuscaIndice(BTag);
    const bool nuevo = i < 0;
    if (nuevo) {
        AseguraCapacidad(mCount); // an overflow leaves the bar as it was
        i = mCount++;
    }
    ItemRecord &it = mItems[i];
    it.ponTag(BTag.trimmed());
    // A tag with no default icon leaves the slot's current picture as it was.
    AplicaIconoBase(i, it.mTag);
    it.mCaption = BCaption;
    // A blank tooltip falls back to the caption.
    it.mToolTip = BToolTip.trimmed().isEmpty() ? BCaption : BToolTip;
    it.mVisible = true;
    if (nuevo)
        it.mEnabled = true;
    const QString folder = CarpetaIconos();
    ResuelveIconos(i, folder);
    Redibujar();
    // For IMPRESORA and COMPARTIR this sets the bar-wide flag, so adding either with bCheckable
    // false turns its check off for the whole bar.
    SetItemCheckable(mItems[i].mTag, bCheckable);
    return true;
}

bool UtilVex::SetItemIcon(const QString &, const QString &)
{
    return false;
}

void UtilVex::SetItemBadge(const QString &BTag, qint32 nCount)
{
    const int i = BuscaIndice(BTag);
    if (i < 0)
        return;
    // A negative count is stored as 0.
    mItems[i].mBadge = nCount < 0 ? 0 : nCount;
    // Paint as well as place, so the badge shows the new count (and stays hidden on a
    // hidden item).
    RepintaItem(i);
}

void UtilVex::SetItemAttention(const QString &BTag, bool bAttention, qint32 nColor)
{
    const int i = BuscaIndice(BTag);
    if (i < 0)
        return;
    mItems[i].mAttention = bAttention;
    // -1 keeps the current attention colour.
    if (nColor != -1)
        mItems[i].mAttentionColor = nColor;
    // Paint as well as place: on an item with a count the mark is the badge's colour, which
    // painting sets; placing alone would leave the badge in its old colour until a repaint.
    RepintaItem(i);
}

bool UtilVex::ItemAttention(const QString &BTag) const
{
    const int i = BuscaIndice(BTag);
    return i >= 0 && mItems[i].mAttention;
}

void UtilVex::SetItemAviso(const QString &BTag, bool bAviso, qint32 nColor)
{
    SetItemAttention(BTag, bAviso, nColor);
}

bool UtilVex::ItemAviso(const QString &BTag) const
{
    return ItemAttention(BTag);
}

void UtilVex::SetItemVisible(const QString &BTag, bool bVisible)
{
    const int i = BuscaIndice(BTag);
    // An unchanged value returns at once without a redraw.
    if (i < 0 || mItems[i].mVisible == bVisible)
        return;
    mItems[i].mVisible = bVisible;
    // A hidden item cannot stay active.
    if (!bVisible && mActiveIndex == i)
        mActiveIndex = -1;
    Redibujar();
}

bool UtilVex::ItemVisible(const QString &BTag) const
{
    const int i = BuscaIndice(BTag);
    return i >= 0 && mItems[i].mVisible;
}

void UtilVex::SetItemEnabled(const QString &BTag, bool bEnabled)
{
    const int i = BuscaIndice(BTag);
    if (i < 0 || mItems[i].mEnabled == bEnabled)
        return;
    mItems[i].mEnabled = bEnabled;
    // A disabled item loses both active and hover, and RepintaItem disables the key action that
    // pointed to it.
    if (!bEnabled) {
        if (mActiveIndex == i)
            mActiveIndex = -1;
        if (mHoverIndex == i)
            mHoverIndex = -1;
    }
    RepintaItem(i);
}

bool UtilVex::ItemEnabled(const QString &BTag) const
{
    const int i = BuscaIndice(BTag);
    return i >= 0 && mItems[i].mEnabled;
}

void UtilVex::SetActive(const QString &BTag)
{
    const int i = BuscaIndice(BTag);
    // Hidden or disabled items cannot become active; the call is ignored.
    if (i < 0 || !mItems[i].mVisible || !mItems[i].mEnabled)
        return;
    mActiveIndex = i;
    Redibujar();
}

void UtilVex::KeyAnalisis(qint16 &KeyCode)
{
    QString word = PalabraDeTecla(KeyCode);
    if (word.isEmpty())
        return;
    // A key of a window whose command is still running raises nothing: the host's handler
    // lets events run (a save's copies), and a second F2 would save again inside the first.
    const platform::CommandRunning orden(this);
    if (!orden.started())
        return;
    // The signal takes a non-const reference, so it gets a local copy; a handler's change to it
    // never reaches the bar.
    QString texto = word.toUpper();
    emit click(texto);
}

// The word for KeyCode, or empty when the key is not the bar's or its item is unavailable.
// Example: Esc with CANCELAR hidden and CERRAR visible gives "CERRAR"; F2 with GRABAR disabled
// gives empty.
QString UtilVex::PalabraDeTecla(qint16 KeyCode) const
{
    const auto t = std::find_if(std::begin(kTeclasBarra), std::end(kTeclasBarra),
                                [&](const TeclaBarra &x) { return x.codigo == KeyCode; });
    if (t == std::end(kTeclasBarra))
        return QString();
    const QString word = QString::fromLatin1(t->item);
    if (ItemDisponible(word))
        return word;
    if (KeyCode == platform::vbKeyEscape && ItemDisponible(QStringLiteral("CERRAR")))
        return QStringLiteral("CERRAR");
    return QString();
}

// The actions are owned by the bar, but a QAction shortcut fires only once the action is added to
// a widget, so the host must add KeyActions to its window.
void UtilVex::CreaAccionesTeclas()
{
    for (const TeclaBarra &t : kTeclasBarra) {
        auto *a = new QAction(QString::fromLatin1(t.item), this);
        a->setShortcut(QKeySequence(t.tecla));
        a->setShortcutContext(Qt::WindowShortcut);
        const qint16 codigo = t.codigo;
        // int(codigo) is a temporary, which cannot bind to qint16&, so the int overload is chosen.
        connect(a, &QAction::triggered, this, [this, codigo] { KeyAnalisis(int(codigo)); });
        mKeyActions.append(a);
    }
}

void UtilVex::ActualizaTeclas()
{
    for (int i = 0; i < mKeyActions.size(); ++i)
        mKeyActions[i]->setEnabled(!PalabraDeTecla(kTeclasBarra[i].codigo).isEmpty());
}

QAction *UtilVex::KeyAction(qint16 KeyCode) const
{
    for (int i = 0; i < mKeyActions.size(); ++i)
        if (kTeclasBarra[i].codigo == KeyCode)
            return mKeyActions[i];
    return nullptr;
}

void UtilVex::KeyAnalisis(int KeyCode)
{
    // Codes outside 16 bits are ignored; the rest are narrowed into a local so the reference
    // overload gets an lvalue.
    if (KeyCode < -32768 || KeyCode > 32767)
        return;
    qint16 k = static_cast<qint16>(KeyCode);
    KeyAnalisis(k);
}

bool VistaPreviaTecla(UtilVex &barra, QWidget *control, int KeyCode)
{
    // Keys without a bar action return false without running anything; a key whose item is
    // unavailable still reaches KeyAnalisis, which then raises nothing.
    if (KeyCode < -32768 || KeyCode > 32767 || !barra.KeyAction(qint16(KeyCode)))
        return false;
    // control must be non-null, since it is dereferenced before the command runs; the QPointer
    // turns null if the command deletes it.
    const QPointer<QWidget> receptor(control);
    const bool abierta = control->window()->isVisible();
    barra.KeyAnalisis(KeyCode);
    // True when the control was deleted, or when its window was open before the command and is
    // hidden after it.
    return !receptor || (abierta && !receptor->window()->isVisible());
}

void UtilVex::LoadVSCodeSample()
{
    // Each AddItem below redraws the bar once.
    ClearItems();
    AddItem(QStringLiteral("FILES"), QStringLiteral("Files"), QStringLiteral("Explorador"));
    AddItem(QStringLiteral("SEARCH"), QStringLiteral("Search"), QStringLiteral("Busqueda"));
    AddItem(QStringLiteral("GIT"), QStringLiteral("Source"), QStringLiteral("Control de codigo"));
    AddItem(QStringLiteral("RUN"), QStringLiteral("Run"), QStringLiteral("Run y debug"));
    AddItem(QStringLiteral("EXT"), QStringLiteral("Ext"), QStringLiteral("Extensiones"));
    AddItem(QStringLiteral("AI"), QStringLiteral("AI"), QStringLiteral("Asistente"));
}

// ---- Look-up and state helpers ------------------------------------------------------

int UtilVex::BuscaIndice(const QString &texto) const
{
    // Lookups trim and upper-case, then compare with mTagMayus over the first mCount slots only;
    // the first match wins.
    const QString t = texto.trimmed().toUpper();
    if (t.isEmpty())
        return -1;
    for (int i = 0; i < mCount; ++i) {
        if (mItems[i].mTagMayus == t)
            return i;
    }
    return -1;
}

bool UtilVex::ItemDisponible(const QString &tag) const
{
    const int i = BuscaIndice(tag);
    return i >= 0 && mItems[i].mVisible && mItems[i].mEnabled;
}

bool UtilVex::EsItemCheckable(int i) const
{
    if (i < 0 || i >= mCount)
        return false;
    // IMPRESORA and COMPARTIR read the bar-wide flags; their per-item fields are never consulted.
    const QString &t = mItems[i].mTagMayus;
    if (t == QLatin1String("IMPRESORA"))
        return mImpresoraCheckable;
    if (t == QLatin1String("COMPARTIR"))
        return mCompartirCheckable;
    return mItems[i].mCheckable;
}

bool UtilVex::EsItemMarcado(int i) const
{
    if (i < 0 || i >= mCount)
        return false;
    const QString &t = mItems[i].mTagMayus;
    if (t == QLatin1String("IMPRESORA"))
        return mImpresoraChecked;
    if (t == QLatin1String("COMPARTIR"))
        return mCompartirChecked;
    return mItems[i].mChecked;
}

void UtilVex::MarcaItem(int i, bool valor)
{
    if (i < 0 || i >= mCount)
        return;
    const QString &t = mItems[i].mTagMayus;
    if (t == QLatin1String("IMPRESORA"))
        mImpresoraChecked = valor;
    else if (t == QLatin1String("COMPARTIR"))
        mCompartirChecked = valor;
    else
        mItems[i].mChecked = valor;
}

void UtilVex::RepintaItem(int i)
{
    // Key actions are refreshed even for an index of -1 or a hidden item, so hover changes and
    // hidden items keep the shortcuts current.
    ActualizaTeclas();
    if (i < 0 || i >= mCount || !mItems[i].mVisible)
        return;
    PintaItem(i);
    UbicaPartesItem(i);
    update();
}

void UtilVex::CambiaHover(int i)
{
    // A disabled control, an index below -1 or one past the count all mean "no hover".
    if (!mControlEnabled || i < -1)
        i = -1;
    if (i >= mCount)
        i = -1;
    if (i == mHoverIndex)
        return;
    const int old = mHoverIndex;
    mHoverIndex = i;
    // RepintaItem ignores -1, so moving from or to no item repaints only the real one.
    RepintaItem(old);
    RepintaItem(i);
}

void UtilVex::ClickItem(int i)
{
    // One check in front of the rest: disabled control, bad index, hidden item or disabled item
    // all ignore the click.
    if (!mControlEnabled || i < 0 || i >= mCount || !mItems[i].mVisible || !mItems[i].mEnabled)
        return;
    // One command at a time, as for the function keys.
    const platform::CommandRunning orden(this);
    if (!orden.started())
        return;
    // The check mark flips before the click, and CheckClick carries the new state; both signals
    // carry the caption, not the tag.
    if (EsItemCheckable(i)) {
        const bool nuevo = !EsItemMarcado(i);
        MarcaItem(i, nuevo);
        emit CheckClick(mItems[i].mCaption, nuevo);
    }
    QString texto = mItems[i].mCaption;
    const int old = mActiveIndex;
    // The active item changes before the click is raised, so a handler sees the bar already
    // updated.
    mActiveIndex = i;
    if (old != i)
        RepintaItem(old);
    RepintaItem(i);
    // A failure in the host's handler does not reach the mouse event.
    try {
        emit click(texto);
    } catch (...) {
        platform::logCaught(lcCommandbar(), "click handler");
    }
}

// ---- Default icons ------------------------------------------------------------------

qint16 UtilVex::IndiceIconoBase(const QString &tag)
{
    const QString t = tag.trimmed().toUpper();
    // The row number is the built-in picture number; the 19 rows match kIconosIncorporados, and
    // aliases share a row. "caja" gives 11, "Unidad de negocio" gives 12, and "CAUS" gives -1.
    static const QList<QStringList> tabla = {
        {"NUEVO"},
        {"BORRAR"},
        {"REPORTE"},
        {"CONSULTAR"},
        {"PLANILLA"},
        {"CANCELAR"},
        {"GRABAR"},
        {"CERRAR"},
        {"CLIENTE"},
        {"PEDIDO"},
        {"REMITO"},
        {"CAJERO", "CAJA"},
        {"UNIDADNEGOCIO", "UNIDAD DE NEGOCIO", "CAMBIAR", "CHANGE"},
        {"IMPORTAR"},
        {"PROCESARIA", "PROCESAR IA", "PROCESAR CON IA", "PROCESAR CON I.A."},
        {"PANTALLA"},
        {"IMPRESORA"},
        {"COMPARTIR"},
        {"AJUSTES"},
    };
    // The first row holding the word wins.
    for (int k = 0; k < tabla.size(); ++k) {
        if (tabla[k].contains(t))
            return static_cast<qint16>(k);
    }
    return -1;
}

QImage UtilVex::IconoIncorporado(int k)
{
    // An index outside 0..18 gives a null image.
    if (k < 0 || k >= kIconosIncorporados)
        return QImage();
    // Each picture is read the first time a bar draws it, and kept for every bar: a bar
    // shows a few of them, and a window opens faster without reading the rest.
    static std::array<std::optional<QImage>, kIconosIncorporados> leidos;
    // The optional tells "not read" apart from "read and null": a failed read caches a null image
    // and is never retried.
    std::optional<QImage> &img = leidos[size_t(k)];
    if (!img) {
        // This static function can run before any bar exists, so it runs the same initialisation
        // the constructor does.
        InicializaRecursosBarra();
        // Kept as their pixels (the PNG files beside them, decoded), stored uncompressed:
        // no picture to decode while the first window is drawn.
        const QByteArray pixeles = QResource(QStringLiteral(":/commandbar/icons/%1.rgba")
                                                 .arg(QString::fromLatin1(kArchivosIconos[k])))
                                       .uncompressedData();
        // Only a buffer of exactly 64 × 64 × 4 = 16384 bytes is accepted. The QImage built over it
        // does not own the bytes; convertToFormat makes the copy that outlives the buffer.
        img = pixeles.size() == kLadoIcono * kLadoIcono * 4
            ? QImage(reinterpret_cast<const uchar *>(pixeles.constData()), kLadoIcono, kLadoIcono,
                     QImage::Format_RGBA8888)
                  .convertToFormat(QImage::Format_ARGB32)
            : QImage();
    }
    return *img;
}

// Unlike UsaIconoBase, an unknown tag leaves the slot's picture alone.
void UtilVex::AplicaIconoBase(int i, const QString &tag)
{
    if (i < 0 || i > mCapacity)
        return;
    const int k = IndiceIconoBase(tag);
    if (k == -1)
        return;
    mElementos[i].picIcon = k;
}

void UtilVex::UsaIconoBase(int i)
{
    if (i < 0 || i > mCapacity)
        return;
    // A tag without a default icon shows none: the slot's own built-in picture belongs
    // to another command.
    mItems[i].mPicture = QImage();
    // Gives -1 when the tag has no default icon, so the slot shows no built-in picture.
    mElementos[i].picIcon = IndiceIconoBase(mItems[i].mTag);
}

int UtilVex::ItemBoxIcon(int i) const
{
    // Indexes outside the loaded boxes give -1.
    return (i >= 0 && i < mElementos.size()) ? mElementos[i].picIcon : -1;
}

QString UtilVex::ItemBoxTag(int i) const
{
    return (i >= 0 && i < mElementos.size()) ? mElementos[i].picTag : QString();
}

// ---- Per-item properties ------------------------------------------------------------

void UtilVex::AseguraItemsBase()
{
    // An empty bar gets its default items the first time any per-item property is read or written.
    if (mCount <= 0)
        LoadDefaultItems();
}

QVariant UtilVex::LeeItemEnabled(const QString &tag)
{
    AseguraItemsBase();
    // An unknown tag reads as false, for example CAUS on the default items.
    return QVariant(ItemEnabled(tag));
}

QVariant UtilVex::LeeItemVisible(const QString &tag)
{
    AseguraItemsBase();
    return QVariant(ItemVisible(tag));
}

void UtilVex::FijaItemEnabled(const QString &tag, const QVariant &valor, const QString &nombre)
{
    AseguraItemsBase();
    SetItemEnabled(tag, CBool(valor));
    // The change is notified even when the value was the same or the tag unknown.
    Notifica(nombre);
}

void UtilVex::FijaItemVisible(const QString &tag, const QVariant &valor, const QString &nombre)
{
    AseguraItemsBase();
    SetItemVisible(tag, CBool(valor));
    Notifica(nombre);
}

// ---- Check members ------------------------------------------------------------------

void UtilVex::SetItemCheckable(const QString &BTag, bool bCheckable)
{
    const int i = BuscaIndice(BTag);
    // Even the bar-wide IMPRESORA and COMPARTIR flags change only when that item is present.
    if (i < 0)
        return;
    const QString t = BTag.trimmed().toUpper();
    if (t == QLatin1String("IMPRESORA")) {
        mImpresoraCheckable = bCheckable;
        if (!bCheckable)
            mImpresoraChecked = false;
    } else if (t == QLatin1String("COMPARTIR")) {
        mCompartirCheckable = bCheckable;
        if (!bCheckable)
            mCompartirChecked = false;
    } else {
        mItems[i].mCheckable = bCheckable;
        if (!bCheckable)
            mItems[i].mChecked = false;
    }
    RepintaItem(i);
}

bool UtilVex::ItemCheckable(const QString &BTag) const
{
    return EsItemCheckable(BuscaIndice(BTag));
}

void UtilVex::SetItemChecked(const QString &BTag, bool bChecked)
{
    const int i = BuscaIndice(BTag);
    // A mark on an item that is not checkable is ignored.
    if (i < 0 || !EsItemCheckable(i))
        return;
    MarcaItem(i, bChecked);
    RepintaItem(i);
}

bool UtilVex::ItemChecked(const QString &BTag) const
{
    return EsItemMarcado(BuscaIndice(BTag));
}

void UtilVex::ImpresoraCheckable(bool zValue)
{
    // The property setter works without the item being present, and it always notifies.
    mImpresoraCheckable = zValue;
    if (!zValue)
        mImpresoraChecked = false;
    Redibujar();
    Notifica(QStringLiteral("ImpresoraCheckable"));
}

void UtilVex::ImpresoraChecked(bool zValue)
{
    // While the item is not checkable the call is ignored and nothing is notified.
    if (!mImpresoraCheckable)
        return;
    mImpresoraChecked = zValue;
    Redibujar();
    Notifica(QStringLiteral("ImpresoraChecked"));
}

void UtilVex::CompartirCheckable(bool zValue)
{
    mCompartirCheckable = zValue;
    if (!zValue)
        mCompartirChecked = false;
    Redibujar();
    Notifica(QStringLiteral("CompartirCheckable"));
}

void UtilVex::CompartirChecked(bool zValue)
{
    if (!mCompartirCheckable)
        return;
    mCompartirChecked = zValue;
    Redibujar();
    Notifica(QStringLiteral("CompartirChecked"));
}

} // namespace commandbar
