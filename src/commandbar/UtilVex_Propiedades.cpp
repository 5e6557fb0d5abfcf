// The command bar's properties: layout and appearance, colour styles, persistence.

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

// ---- Layout and appearance properties ------------------------------------------------

void UtilVex::ShowCaptions(bool zValue)
{
    mShowCaptions = zValue;
    Redibujar();
    Notifica(QStringLiteral("ShowCaptions"));
}

void UtilVex::MostrarTitulo(bool zValue)
{
    mShowCaptions = zValue;
    Redibujar();
    Notifica(QStringLiteral("MostrarTitulo"));
}

void UtilVex::ConTitulo(const QVariant &zValue)
{
    mShowCaptions = CBool(zValue);
    Redibujar();
    Notifica(QStringLiteral("ConTitulo"));
}

void UtilVex::Horizontal(bool zValue)
{
    // Choosing an orientation explicitly clears mAutoOrientacion, so AutoOrientacion(true) has to
    // be called again to bring automatic orientation back.
    mHorizontal = zValue;
    mAutoOrientacion = false;
    Redibujar();
    Notifica(QStringLiteral("Horizontal"));
}

void UtilVex::ModoHorizontal(bool zValue)
{
    mHorizontal = zValue;
    mAutoOrientacion = false;
    Redibujar();
    Notifica(QStringLiteral("ModoHorizontal"));
}

void UtilVex::AutoOrientacion(bool zValue)
{
    mAutoOrientacion = zValue;
    Redibujar();
    Notifica(QStringLiteral("AutoOrientacion"));
}

void UtilVex::Enabled(const QVariant &zValue)
{
    mControlEnabled = CBool(zValue);
    // Disabling also resets the hover index to -1, the value InitProperties uses when no item is
    // hovered.
    if (!mControlEnabled)
        mHoverIndex = -1;
    Redibujar();
    Notifica(QStringLiteral("Enabled"));
}

void UtilVex::ItemHeight(float zValue)
{
    // Heights below 480 are raised to 480. For example, 300 becomes 480 and 600 stays 600.
    mItemHeight = zValue < 480 ? 480 : zValue;
    Redibujar();
    Notifica(QStringLiteral("ItemHeight"));
}

void UtilVex::ItemGap(float zValue)
{
    // Negative gaps are accepted down to -300. For example, -500 is stored as -300 and -120 is
    // kept as -120.
    mItemGap = zValue < -300 ? -300 : zValue;
    Redibujar();
    Notifica(QStringLiteral("ItemGap"));
}

void UtilVex::ButtonGap(float zValue)
{
    // ButtonGap writes the same field as ItemGap with the same clamp, so the two names are aliases
    // that differ only in the notification sent.
    mItemGap = zValue < -300 ? -300 : zValue;
    Redibujar();
    Notifica(QStringLiteral("ButtonGap"));
}

void UtilVex::SeparacionBotones(float zValue)
{
    // Delegating to ButtonGap means two notifications go out, "ButtonGap" first and then
    // "SeparacionBotones".
    ButtonGap(zValue);
    Notifica(QStringLiteral("SeparacionBotones"));
}

void UtilVex::TopOffset(float zValue)
{
    mTopOffset = zValue;
    Redibujar();
    Notifica(QStringLiteral("TopOffset"));
}

void UtilVex::TopBotones(float zValue)
{
    // As with SeparacionBotones, this sends "TopOffset" and then "TopBotones".
    TopOffset(zValue);
    Notifica(QStringLiteral("TopBotones"));
}

void UtilVex::GroupGap(float zValue)
{
    // Negative group gaps are stored as 0.
    mGroupGap = zValue < 0 ? 0 : zValue;
    Redibujar();
    Notifica(QStringLiteral("GroupGap"));
}

void UtilVex::GroupBreakAfterTag(const QString &zValue)
{
    // The tag is stored trimmed and upper-cased, so " caja " and "CAJA" select the same break tag,
    // and a blank string clears it.
    mGroupBreakTag = zValue.trimmed().toUpper();
    Redibujar();
    Notifica(QStringLiteral("GroupBreakAfterTag"));
}

void UtilVex::GroupBreakTag(const QString &zValue)
{
    mGroupBreakTag = zValue.trimmed().toUpper();
    Redibujar();
    Notifica(QStringLiteral("GroupBreakTag"));
}

void UtilVex::IconSize(float zValue)
{
    // Zero or negative sizes are ignored entirely: nothing is stored, repainted or notified.
    if (zValue <= 0)
        return;
    mIconSize = zValue;
    const qint16 px = TwipsAPixeles(zValue);
    // If the twips value converts to 0 pixels or less, the pixel size falls back to 42 while
    // mIconSize keeps the requested value.
    mIconPx = px <= 0 ? 42 : px;
    Redibujar();
    Notifica(QStringLiteral("IconSize"));
}

void UtilVex::IconPx(qint16 zValue)
{
    // Here the pixel size is the master value. A non-positive value becomes 42, and the twips size
    // is recomputed from it so both fields describe the same size.
    mIconPx = zValue <= 0 ? 42 : zValue;
    mIconSize = PixelesATwips(mIconPx);
    Redibujar();
    Notifica(QStringLiteral("IconPx"));
}

void UtilVex::TamanoIcono(qint16 zValue)
{
    // Going through IconPx sends "IconPx" and then "TamanoIcono".
    IconPx(zValue);
    Notifica(QStringLiteral("TamanoIcono"));
}

void UtilVex::ImageFolder(const QString &zValue)
{
    // The folder is normalised before it is stored, and the icons are reloaded from it at once.
    mImageFolder = NormalizaCarpeta(zValue);
    RefreshIcons();
    Notifica(QStringLiteral("ImageFolder"));
}

void UtilVex::DebugMode(bool zValue)
{
    // Only the flag changes and is announced; no repaint is requested.
    mDebugMode = zValue;
    Notifica(QStringLiteral("DebugMode"));
}

void UtilVex::ContextUserName(const QString &zValue)
{
    mContextUserName = zValue.trimmed();
    // Changing the user or database name re-resolves the colour style for the new pair.
    // ApplyColorStyle then overwrites any colours set through the three colour setters.
    ApplyColorStyle(EstiloDeContexto());
    Notifica(QStringLiteral("ContextUserName"));
}

void UtilVex::ContextDbName(const QString &zValue)
{
    mContextDbName = zValue.trimmed();
    ApplyColorStyle(EstiloDeContexto());
    Notifica(QStringLiteral("ContextDbName"));
}

void UtilVex::EstiloVSCode(bool zValue)
{
    mEstiloVSCode = zValue;
    // Turning the flag on applies the sidebar preset, which overwrites orientation, captions,
    // sizes and colours. Turning it off only clears the flag and leaves the current values in
    // place.
    if (zValue)
        AplicarEstiloVSCode(mShowCaptions, mIconPx);
    Redibujar();
    Notifica(QStringLiteral("EstiloVSCode"));
}

void UtilVex::Estilo(qint16 zValue)
{
    // Out-of-range numbers become style 2 before they are applied; for example, 7 is applied as 2.
    ApplyColorStyle(NormalizaEstilo(zValue));
    Notifica(QStringLiteral("Estilo"));
}

void UtilVex::Theme(qint16)
{
    // The style applied comes from the context user and database names, not from the argument.
    ApplyColorStyle(EstiloDeContexto());
    Notifica(QStringLiteral("Theme"));
}

void UtilVex::NormalBackColor(qint32 zValue)
{
    // These colour setters write the field directly. A later ApplyColorStyle replaces all three
    // colours with its style's table values.
    mNormalBackColor = zValue;
    Redibujar();
    Notifica(QStringLiteral("NormalBackColor"));
}

void UtilVex::ActiveBackColor(qint32 zValue)
{
    mActiveBackColor = zValue;
    Redibujar();
    Notifica(QStringLiteral("ActiveBackColor"));
}

void UtilVex::ActiveBarColor(qint32 zValue)
{
    mActiveBarColor = zValue;
    Redibujar();
    Notifica(QStringLiteral("ActiveBarColor"));
}

void UtilVex::ActualizarBotones()
{
    Construye();
}

// ---- Styles -------------------------------------------------------------------------

qint16 UtilVex::NormalizaEstilo(qint16 n)
{
    // Valid styles are 1 through 5, and anything else, including 0 and negatives, becomes 2.
    return (n >= 1 && n <= 5) ? n : 2;
}

qint16 UtilVex::MapeaEstilo(qint16 n)
{
    return static_cast<qint16>(ModUtilVexBar::MapeaEstiloSuite(n));
}

qint16 UtilVex::EstiloDeContexto() const
{
    // The range rule matches NormalizaEstilo: a context lookup outside 1-5 yields 2.
    const int n = ModUtilVexBar::ObtieneEstiloBarra(mContextUserName, mContextDbName);
    return static_cast<qint16>((n >= 1 && n <= 5) ? n : 2);
}

qint16 UtilVex::EstiloDeArchivoIni(const QString &archivo) const
{
    // Here 0 means the file supplies no style. Every failure path returns 0, unlike
    // EstiloDeContexto, whose fallback is 2.
    if (!ExisteArchivoBarra(archivo))
        return 0;
    const QString sec = QStringLiteral("UtilVexBar");
    // The "Theme" key takes precedence, and "Estilo" is read only when Theme is missing or blank.
    QString v = ModUtilVexBar::LeeIni(archivo, sec, QStringLiteral("Theme"), {}).trimmed();
    if (v.isEmpty())
        v = ModUtilVexBar::LeeIni(archivo, sec, QStringLiteral("Estilo"), {}).trimmed();
    qint16 n = 0;
    try {
        // A conversion failure raised as VbError is logged, and the function returns 0.
        n = platform::CInt(platform::Val(v));
    } catch (const platform::VbError &) {
        platform::logCaught(lcCommandbar(), "EstiloDeArchivoIni");
        return 0;
    }
    // A parsed number outside 1-5, such as 9, also yields 0.
    return (n >= 1 && n <= 5) ? n : 0;
}

qint16 UtilVex::EstiloDeUsuarioIni(const QString &archivo) const
{
    if (!ExisteArchivoBarra(archivo))
        return 0;
    // Section names are built from the upper-cased Windows user and database name. For example,
    // user "operador" with database "empresa" gives section "OPERADOR_EMPRESAStyles", read with
    // key "Styles".
    const QString U = ModUtilVexBar::ObtieneUsuarioWindows().toUpper();
    const QString D = ModUtilVexBar::ObtieneNombreBase().toUpper();
    const QString k = QStringLiteral("Styles");
    QString v = ModUtilVexBar::LeeIni(archivo, U + "_" + D + k, k, {}).trimmed();
    // Lookups run in order: the user section, then the section built from the database name twice,
    // then the Skin key of UtilVexBar. The first non-blank value wins.
    if (v.isEmpty())
        v = ModUtilVexBar::LeeIni(archivo, D + "_" + D + k, k, {}).trimmed();
    if (v.isEmpty())
        v = ModUtilVexBar::LeeIni(archivo, QStringLiteral("UtilVexBar"), QStringLiteral("Skin"),
                                  {})
                .trimmed();
    // When all three lookups are blank, 0 is returned without going through MapeaEstilo.
    if (v.isEmpty())
        return 0;
    qint16 n = 0;
    try {
        n = platform::CInt(platform::Val(v));
    } catch (const platform::VbError &) {
        platform::logCaught(lcCommandbar(), "skin number");
        n = 0;
    }
    // The parsed number, or 0 after a conversion error, goes through MapeaEstilo. No 1-5 range
    // check is applied here.
    return MapeaEstilo(n);
}

void UtilVex::ApplyColorStyle(qint16 nStyle)
{
    // The clamp mirrors NormalizaEstilo, so callers may pass unchecked numbers.
    if (nStyle < 1 || nStyle > 5)
        nStyle = 2;
    mEstilo = nStyle;
    // All three colours are replaced from the style table, which discards any custom colours.
    const ColoresEstilo c = ColoresDeEstilo(nStyle);
    mNormalBackColor = c.NormalBackColor;
    mActiveBackColor = c.ActiveBackColor;
    mActiveBarColor = c.ActiveBarColor;
    Redibujar();
}

void UtilVex::AplicarEstiloVSCode(bool MostrarTitulos, qint16)
{
    // The preset is fixed: vertical layout, 42 px icons, zero gap and sidebar colours. Item height
    // is 520 with captions and 600 without. mEstilo is left unchanged, so WriteProperties still
    // saves the previous style number.
    mEstiloVSCode = true;
    mHorizontal = false;
    mShowCaptions = MostrarTitulos;
    mIconPx = 42;
    mIconSize = PixelesATwips(42);
    mItemHeight = MostrarTitulos ? 520 : 600;
    mItemGap = 0;
    const ColoresEstilo c = ColoresBarraLateral();
    mNormalBackColor = c.NormalBackColor;
    mActiveBackColor = c.ActiveBackColor;
    mActiveBarColor = c.ActiveBarColor;
    Redibujar();
}

void UtilVex::AplicaFuenteIni()
{
    try {
        // The font comes from kx000pr.ini, section "<USER>_<DB>Font", key Font, with "Segoe UI" as
        // the default.
        const QString seccion = ModUtilVexBar::ObtieneUsuarioWindows().toUpper() + "_"
            + ModUtilVexBar::ObtieneNombreBase().toUpper() + "Font";
        QString nombre = ModUtilVexBar::LeeIni(QStringLiteral("kx000pr.ini"), seccion,
                                               QStringLiteral("Font"), QStringLiteral("Segoe UI"))
                             .trimmed();
        // An entry that exists but is blank also falls back to "Segoe UI".
        if (nombre.isEmpty())
            nombre = QStringLiteral("Segoe UI");
        mCaptionFontName = nombre;
    } catch (const platform::VbError &) {
        platform::logCaught(lcCommandbar(), "AplicaFuenteIni");
    }
    mFamiliaCaption = ResuelveFamilia(mCaptionFontName);
    // mAltoTextoDe is set to -1 because any value held was derived from the previous font.
    mAltoTextoDe = -1;
}

qint32 UtilVex::ColorFondoExterior() const
{
    // The outer background is the normal back colour shifted by 28 through DesplazaColor.
    return DesplazaColor(mNormalBackColor, 28);
}

// ---- Persistence --------------------------------------------------------------------

void UtilVex::InitProperties()
{
    // Capacity for 18 items is reserved before the defaults are set, and the items themselves are
    // loaded last by LoadDefaultItems.
    AseguraCapacidad(18);
    mItemHeight = 520;
    mTopOffset = 10;
    mItemGap = 0;
    mGroupGap = 0;
    mGroupBreakTag.clear();
    mIconPx = 42;
    mIconSize = PixelesATwips(42);
    mShowCaptions = true;
    mHorizontal = false;
    mAutoOrientacion = true;
    mActiveIndex = -1;
    mHoverIndex = -1;
    // Colours come from the context style. The context names are not cleared here, so whatever
    // names are current at this point decide the style.
    ApplyColorStyle(EstiloDeContexto());
    mImageFolder.clear();
    mDebugMode = false;
    mEstiloVSCode = false;
    mControlEnabled = true;
    // By default the printer item is checkable and the share item is not, and both start
    // unchecked.
    mImpresoraCheckable = true;
    mImpresoraChecked = false;
    mCompartirCheckable = false;
    mCompartirChecked = false;
    LoadDefaultItems();
}

void UtilVex::ReadProperties(const PropertyBag &bag)
{
    // All reads happen between IniciaActualizacion and FinActualizacion, and RefreshIcons runs
    // only after the batch has closed.
    IniciaActualizacion();
    mControlEnabled = LeeBool(bag, QStringLiteral("Enabled"), true);
    // The three alias keys are read as a chain, each later key defaulting to the previous result,
    // so the last one present wins. For example, ShowCaptions=false with ConTitulo=true gives
    // true.
    bool captions = LeeBool(bag, QStringLiteral("ShowCaptions"), true);
    captions = LeeBool(bag, QStringLiteral("MostrarTitulo"), captions);
    mShowCaptions = LeeBool(bag, QStringLiteral("ConTitulo"), captions);
    const bool horizontal = LeeBool(bag, QStringLiteral("Horizontal"), false);
    mHorizontal = LeeBool(bag, QStringLiteral("ModoHorizontal"), horizontal);
    mAutoOrientacion = LeeBool(bag, QStringLiteral("AutoOrientacion"), true);
    mItemHeight = LeeSingle(bag, QStringLiteral("ItemHeight"), 600);

    // 32767 marks a key as absent. ButtonGap is tried first, then SeparacionBotones, then ItemGap,
    // where a value of 30, stored or default, counts as 0. So ItemGap=30 alone gives 0, ItemGap=45
    // gives 45, and ButtonGap=12 gives 12 whatever ItemGap holds.
    const float g = LeeSingle(bag, QStringLiteral("ItemGap"), 30);
    float b = LeeSingle(bag, QStringLiteral("ButtonGap"), 32767);
    if (b == 32767)
        b = LeeSingle(bag, QStringLiteral("SeparacionBotones"), 32767);
    float gap = b != 32767 ? b : (g == 30 ? 0 : g);
    mItemGap = gap < -300 ? -300 : gap;

    // TopOffset wins over TopBotones, and when both are absent the offset is 10.
    mTopOffset = LeeSingle(bag, QStringLiteral("TopOffset"),
                           LeeSingle(bag, QStringLiteral("TopBotones"), 10));
    mGroupGap = LeeSingle(bag, QStringLiteral("GroupGap"), 0);
    // GroupBreakAfterTag wins over GroupBreakTag, and the result is trimmed and upper-cased as in
    // the setters.
    mGroupBreakTag = LeeTexto(bag, QStringLiteral("GroupBreakAfterTag"),
                              LeeTexto(bag, QStringLiteral("GroupBreakTag"), QString()))
                         .trimmed()
                         .toUpper();

    // Pixel size precedence is TamanoIcono, then IconPx, then pixels converted from IconSize
    // (default 480). A result below 1 becomes 42, and mIconSize is recomputed from the pixels, so
    // a stored IconSize only matters when both pixel keys are absent.
    const float s = LeeSingle(bag, QStringLiteral("IconSize"), 480);
    int px = LeeEntero(bag, QStringLiteral("IconPx"), TwipsAPixeles(s));
    px = LeeEntero(bag, QStringLiteral("TamanoIcono"), px);
    mIconPx = static_cast<qint16>(px < 1 ? 42 : px);
    mIconSize = PixelesATwips(mIconPx);

    // The style and colour keys that WriteProperties saves are not read back here; colours come
    // from the context style.
    ApplyColorStyle(EstiloDeContexto());

    // The image folder comes from kx000pr.ini, section BoreaGestion, key PathSistema, defaulting
    // to the program folder. A blank entry also falls back to the program folder, and "img_menu/"
    // is appended after a trailing slash is ensured. The stored ImageFolder key is not read.
    const QString programa = platform::ProgramFolder();
    QString f =
        ModUtilVexBar::LeeIni(QStringLiteral("kx000pr.ini"), QStringLiteral("BoreaGestion"),
                              QStringLiteral("PathSistema"), programa);
    if (f.trimmed().isEmpty())
        f = programa;
    mImageFolder = ModUtilVexBar::AsegurarBarraFinal(f) + QStringLiteral("img_menu/");

    mContextUserName = LeeTexto(bag, QStringLiteral("ContextUserName"), QString());
    mContextDbName = LeeTexto(bag, QStringLiteral("ContextDbName"), QString());
    mDebugMode = LeeBool(bag, QStringLiteral("DebugMode"), false);
    mEstiloVSCode = LeeBool(bag, QStringLiteral("EstiloVSCode"), false);
    mImpresoraCheckable = LeeBool(bag, QStringLiteral("ImpresoraCheckable"), true);
    mImpresoraChecked = LeeBool(bag, QStringLiteral("ImpresoraChecked"), false);
    mCompartirCheckable = LeeBool(bag, QStringLiteral("CompartirCheckable"), false);
    mCompartirChecked = LeeBool(bag, QStringLiteral("CompartirChecked"), false);
    // The preset runs after every other read, so it overrides the height, gap, icon size,
    // orientation and colours just read.
    if (mEstiloVSCode)
        AplicarEstiloVSCode(mShowCaptions, mIconPx);
    LeeEstadosItems(bag);
    Redibujar();
    FinActualizacion();
    RefreshIcons();
}

void UtilVex::LeeEstadosItems(const PropertyBag &bag)
{
    // Items are created first if none exist. For each kEstadosItems row, f.tag builds the key stem
    // and f.caption names the item, and a missing key keeps the item's current state.
    if (mCount <= 0)
        LoadDefaultItems();
    for (const FilaItem &f : kEstadosItems) {
        const QString stem = QString::fromUtf8(f.tag);
        const QString tag = QString::fromUtf8(f.caption);
        SetItemEnabled(tag, LeeBool(bag, stem + QStringLiteral("Enabled"), ItemEnabled(tag)));
        SetItemVisible(tag, LeeBool(bag, stem + QStringLiteral("Visible"), ItemVisible(tag)));
    }
}

void UtilVex::WriteProperties(PropertyBag &bag) const
{
    // Aliases are written with the same value, so the bag reads back through any of the names
    // ReadProperties accepts.
    bag.WriteProperty(QStringLiteral("Enabled"), mControlEnabled, true);
    bag.WriteProperty(QStringLiteral("ShowCaptions"), mShowCaptions, true);
    bag.WriteProperty(QStringLiteral("MostrarTitulo"), mShowCaptions, true);
    bag.WriteProperty(QStringLiteral("ConTitulo"), mShowCaptions, true);
    bag.WriteProperty(QStringLiteral("Horizontal"), mHorizontal, false);
    bag.WriteProperty(QStringLiteral("ModoHorizontal"), mHorizontal, false);
    bag.WriteProperty(QStringLiteral("AutoOrientacion"), mAutoOrientacion, true);
    bag.WriteProperty(QStringLiteral("ItemHeight"), Simple(mItemHeight), Simple(520));
    bag.WriteProperty(QStringLiteral("ItemGap"), Simple(mItemGap), Simple(0));
    bag.WriteProperty(QStringLiteral("ButtonGap"), Simple(mItemGap), Simple(0));
    bag.WriteProperty(QStringLiteral("SeparacionBotones"), Simple(mItemGap), Simple(0));
    bag.WriteProperty(QStringLiteral("TopOffset"), Simple(mTopOffset), Simple(10));
    bag.WriteProperty(QStringLiteral("TopBotones"), Simple(mTopOffset), Simple(10));
    bag.WriteProperty(QStringLiteral("GroupGap"), Simple(mGroupGap), Simple(0));
    bag.WriteProperty(QStringLiteral("GroupBreakAfterTag"), mGroupBreakTag, QString());
    bag.WriteProperty(QStringLiteral("GroupBreakTag"), mGroupBreakTag, QString());
    bag.WriteProperty(QStringLiteral("IconSize"), Simple(mIconSize), Simple(480));
    bag.WriteProperty(QStringLiteral("IconPx"), Entero(mIconPx), Entero(32));
    bag.WriteProperty(QStringLiteral("TamanoIcono"), Entero(mIconPx), Entero(32));
    bag.WriteProperty(QStringLiteral("Estilo"), Entero(mEstilo), Entero(2));
    bag.WriteProperty(QStringLiteral("Theme"), Entero(mEstilo), Entero(2));
    bag.WriteProperty(QStringLiteral("NormalBackColor"), Largo(mNormalBackColor),
                      Largo(RGB(52, 52, 52)));
    bag.WriteProperty(QStringLiteral("ActiveBackColor"), Largo(mActiveBackColor),
                      Largo(RGB(64, 64, 64)));
    bag.WriteProperty(QStringLiteral("ActiveBarColor"), Largo(mActiveBarColor),
                      Largo(RGB(255, 255, 255)));
    bag.WriteProperty(QStringLiteral("ImageFolder"), mImageFolder, QString());
    bag.WriteProperty(QStringLiteral("ContextUserName"), mContextUserName, QString());
    bag.WriteProperty(QStringLiteral("ContextDbName"), mContextDbName, QString());
    bag.WriteProperty(QStringLiteral("DebugMode"), mDebugMode, false);
    bag.WriteProperty(QStringLiteral("EstiloVSCode"), mEstiloVSCode, false);
    bag.WriteProperty(QStringLiteral("ImpresoraCheckable"), mImpresoraCheckable, true);
    bag.WriteProperty(QStringLiteral("ImpresoraChecked"), mImpresoraChecked, false);
    bag.WriteProperty(QStringLiteral("CompartirCheckable"), mCompartirCheckable, false);
    bag.WriteProperty(QStringLiteral("CompartirChecked"), mCompartirChecked, false);
    // Item states are written without a default value, one Enabled and one Visible key per
    // kEstadosItems row.
    for (const FilaItem &f : kEstadosItems) {
        const QString stem = QString::fromUtf8(f.tag);
        const QString tag = QString::fromUtf8(f.caption);
        bag.WriteProperty(stem + QStringLiteral("Enabled"), ItemEnabled(tag));
        bag.WriteProperty(stem + QStringLiteral("Visible"), ItemVisible(tag));
    }
}

// Builds a new bag with lower-case keys: item height 600, plus, when asked, style 5 under both
// "estilo" and "theme" together with that style's three colours.
PropertyBag UtilVex::DatosDisenoHost(bool conEstilo)
{
    PropertyBag bag;
    bag.WriteProperty(QStringLiteral("itemheight"), Simple(600));
    if (conEstilo) {
        bag.WriteProperty(QStringLiteral("estilo"), Entero(5));
        bag.WriteProperty(QStringLiteral("theme"), Entero(5));
        const ColoresEstilo c = ColoresDeEstilo(5);
        bag.WriteProperty(QStringLiteral("normalbackcolor"), Largo(c.NormalBackColor));
        bag.WriteProperty(QStringLiteral("activebackcolor"), Largo(c.ActiveBackColor));
        bag.WriteProperty(QStringLiteral("activebarcolor"), Largo(c.ActiveBarColor));
    }
    // Only the seven basic captions are visible, and every item except the four listed is enabled.
    // For example, "GRABAR" gives enabled and visible, while "CAJA" gives neither.
    static const QStringList basicos = {"NUEVO",    "BORRAR", "REPORTE", "CONSULTAR",
                                        "CANCELAR", "GRABAR", "CERRAR"};
    static const QStringList inhabilitados = {"CAJA", "CAMBIAR", "CHANGE", "CAUS"};
    for (const FilaItem &f : kEstadosItems) {
        const QString stem = QString::fromUtf8(f.tag).toLower();
        const QString tag = QString::fromUtf8(f.caption);
        bag.WriteProperty(stem + QStringLiteral("enabled"), !inhabilitados.contains(tag));
        bag.WriteProperty(stem + QStringLiteral("visible"), basicos.contains(tag));
    }
    return bag;
}

} // namespace commandbar
