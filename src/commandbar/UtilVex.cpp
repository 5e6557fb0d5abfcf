#include "UtilVex.h"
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

// Resources of a static library are registered by hand.
static void InicializaRecursosBarra()
{
    static bool hecho = false;
    if (!hecho) {
        Q_INIT_RESOURCE(commandbar);
        hecho = true;
    }
}

namespace commandbar {

namespace {

QString g_carpetaModulo;

// Design size of the caption labels: 8.25 points, centred (alignment 2).
constexpr float kTamanoFuenteDiseno = 8.25f;
constexpr int kAlineacionCentrada = 2;

struct FilaItem {
    const char *tag;
    const char *caption;
    const char *tooltip;
};

const FilaItem kItemsBase[] = {
    {"NUEVO", "Nuevo", "Crear nuevo"},
    {"BORRAR", "Borrar", "Borrar actual"},
    {"REPORTE", "Reporte", "Abrir reportes / impresiones"},
    {"CONSULTAR", "Consultar", "Consultar"},
    {"PLANILLA", "Planilla", "Abrir planilla"},
    {"CANCELAR", "Cancelar", "Cancelar edicion en curso"},
    {"GRABAR", "Grabar", "Grabar cambios"},
    {"CERRAR", "Cerrar", "Cerrar formulario"},
    {"CLIENTE", "Cliente", "Seleccionar cliente"},
    {"PEDIDO", "Pedido", "Facturar desde pedido"},
    {"REMITO", "Remito", "Facturar desde remito"},
    {"CAJERO", "Caja", "Opciones de caja"},
    {"UNIDADNEGOCIO", "Unidad de Negocio", "Unidad de negocio"},
    {"IMPORTAR", "Importar", "Importar datos"},
    {"PROCESARIA", "Procesar con I.A.", "Procesar con inteligencia artificial"},
    {"PANTALLA", "Pantalla", "Enviar a pantalla"},
    {"IMPRESORA", "Impresora", "Imprimir"},
    {"COMPARTIR", "Compartir", "Compartir"},
    {"AJUSTES", "Ajustes", "Ajustes"},
};

struct FilaReporte {
    const char *tag;
    const char *caption;
    const char *tooltip;
    int icono;
};

const FilaReporte kItemsReportes[] = {
    {"PANTALLA", "Pantalla", "Enviar a pantalla", 15}, {"IMPRESORA", "Impresora", "Imprimir", 16},
    {"CONSULTAR", "Consultar", "Consultar", 3},        {"COMPARTIR", "Compartir", "Compartir", 17},
    {"CERRAR", "Cerrar", "Cerrar formulario", 7},
};

// The stems of the stored item states, in their stored order.
const FilaItem kEstadosItems[] = {
    {"Nuevo", "NUEVO", nullptr},         {"Borrar", "BORRAR", nullptr},
    {"Reporte", "REPORTE", nullptr},     {"Consultar", "CONSULTAR", nullptr},
    {"Planilla", "PLANILLA", nullptr},   {"Cancelar", "CANCELAR", nullptr},
    {"Grabar", "GRABAR", nullptr},       {"Cerrar", "CERRAR", nullptr},
    {"Cliente", "CLIENTE", nullptr},     {"Pedido", "PEDIDO", nullptr},
    {"Remito", "REMITO", nullptr},       {"Cajero", "CAJERO", nullptr},
    {"Caja", "CAJA", nullptr},           {"UnidadNegocio", "UNIDADNEGOCIO", nullptr},
    {"Importar", "IMPORTAR", nullptr},   {"ProcesarIA", "PROCESARIA", nullptr},
    {"Pantalla", "PANTALLA", nullptr},   {"Impresora", "IMPRESORA", nullptr},
    {"Compartir", "COMPARTIR", nullptr}, {"Ajustes", "AJUSTES", nullptr},
    {"Cambiar", "CAMBIAR", nullptr},     {"Change", "CHANGE", nullptr},
    {"Caus", "CAUS", nullptr},
};

const char *const kArchivosIconos[19] = {
    "nuevo",      "borrar",   "reporte",   "consultar", "planilla", "cancelar",      "grabar",
    "cerrar",     "cliente",  "pedido",    "remito",    "caja",     "unidadnegocio", "importar",
    "procesaria", "pantalla", "impresora", "compartir", "ajustes",
};

// The standard conversion of a value to Boolean; anything else is a type mismatch.
bool CBool(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return false;
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool();
    case QMetaType::QString: {
        QString s = v.toString().trimmed();
        if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return false;
        if (platform::IsNumeric(s))
            return platform::Val(s.replace(QLatin1Char(','), QLatin1Char('.'))) != 0;
        throw platform::VbError(platform::vbErrTypeMismatch, QStringLiteral("Type mismatch"));
    }
    default: {
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!ok)
            throw platform::VbError(platform::vbErrTypeMismatch, QStringLiteral("Type mismatch"));
        return d != 0;
    }
    }
}

bool LeeBool(const PropertyBag &bag, const QString &clave, bool defecto)
{
    try {
        return CBool(bag.ReadProperty(clave, defecto));
    } catch (const platform::VbError &) {
        platform::logCaught(lcCommandbar(), "LeeBool");
        return defecto;
    }
}

float LeeSingle(const PropertyBag &bag, const QString &clave, float defecto)
{
    bool ok = false;
    const float f = bag.ReadProperty(clave, defecto).toFloat(&ok);
    return ok ? f : defecto;
}

int LeeEntero(const PropertyBag &bag, const QString &clave, int defecto)
{
    bool ok = false;
    const double d = bag.ReadProperty(clave, defecto).toDouble(&ok);
    if (!ok || d < -32768 || d > 32767)
        return defecto;
    return static_cast<int>(std::nearbyint(d));
}

QString LeeTexto(const PropertyBag &bag, const QString &clave, const QString &defecto)
{
    return bag.ReadProperty(clave, defecto).toString();
}

QVariant Entero(qint16 v)
{
    return QVariant::fromValue<qint16>(v);
}

QVariant Largo(qint32 v)
{
    return QVariant::fromValue<qint32>(v);
}

QVariant Simple(float v)
{
    return QVariant::fromValue<float>(v);
}

// A built-in picture in the state's shade: faded and grey when the item is not usable,
// full strength under the mouse or while active.
QImage SombreaIcono(const QImage &img, bool usable, bool resaltado)
{
    if (img.isNull())
        return img;
    QImage out = img.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb c = line[x];
            int a = qAlpha(c);
            int r = qRed(c), g = qGreen(c), b = qBlue(c);
            if (!usable) {
                const int gris = (r * 11 + g * 16 + b * 5) / 32;
                r = g = b = gris;
                a = a * 40 / 100;
            } else if (!resaltado) {
                a = a * 88 / 100;
            }
            line[x] = qRgba(r, g, b, a);
        }
    }
    return out;
}

} // namespace

UtilVex::UtilVex(QWidget *parent) : QWidget(parent)
{
    InicializaRecursosBarra();
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The design size of the control, 9585 x 4830 twips.
    resize(TwipsAPixeles(9585), TwipsAPixeles(4830));
    Construye();
}

UtilVex::~UtilVex() = default;

void UtilVex::Construye()
{
    AseguraCapacidad(18);
    CargaControles(mCapacity);
    CapturaIconosBase();
    AplicaFuenteIni();
    Redibujar();
}

// ---- Update lock -------------------------------------------------------------------

void UtilVex::IniciaActualizacion()
{
    if (mUpdateLock >= 32767)
        throw platform::VbError(platform::vbErrOverflow, QStringLiteral("Overflow"));
    ++mUpdateLock;
}

void UtilVex::FinActualizacion()
{
    if (mUpdateLock > 0)
        --mUpdateLock;
    if (mUpdateLock == 0 && mRepaintPending) {
        mRepaintPending = false;
        Redibujar();
    }
}

// ---- Item arrays -------------------------------------------------------------------

void UtilVex::AseguraCapacidad(int k)
{
    if (k < 0)
        return;
    if (mCapacity == 0) {
        const int upper = k < 19 ? 18 : k;
        if (upper > 32767)
            throw platform::VbError(platform::vbErrOverflow, QStringLiteral("Overflow"));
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
        n = 2 * n + 1;
        // The bounds are 16-bit: fail before anything changes.
        if (n > 32767)
            throw platform::VbError(platform::vbErrOverflow, QStringLiteral("Overflow"));
    }
    const int old = mCapacity;
    mItems.resize(n + 1);
    mCapacity = n;
    CargaControles(n);
    for (int i = old + 1; i <= n; ++i)
        LimpiaItem(i);
}

void UtilVex::CargaControles(int n)
{
    if (n < 0)
        n = 18;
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
    if (mBaseFontSize <= 0)
        mBaseFontSize = kTamanoFuenteDiseno;
    if (mBaseAlignment == 0)
        mBaseAlignment = kAlineacionCentrada;
    mLoadedUpper = n;
}

void UtilVex::LimpiaItem(int i)
{
    if (i >= 0 && i < mItems.size())
        mItems[i] = ItemRecord();
}

bool UtilVex::EsBotonBasico(const QString &tag)
{
    static const QStringList basicos = {"NUEVO",    "BORRAR", "REPORTE", "CONSULTAR",
                                        "CANCELAR", "GRABAR", "CERRAR"};
    return basicos.contains(tag.trimmed().toUpper());
}

void UtilVex::AgregaItemBase(const QString &tag, const QString &caption, const QString &tooltip)
{
    AseguraCapacidad(mCount);
    const int i = mCount++;
    const QString tagCaja = mElementos[i].picTag.trimmed();
    ItemRecord &it = mItems[i];
    it.mTag = tag;
    it.mCaption = tagCaja.isEmpty() ? caption : tagCaja;
    it.mToolTip = tooltip;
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

void UtilVex::LoadDefaultItemsReportes()
{
    CapturaIconosBase();
    for (int i = 0; i <= mCapacity; ++i) {
        LimpiaItem(i);
        if (i >= 5) {
            mItems[i].mVisible = false;
            continue;
        }
        const FilaReporte &f = kItemsReportes[i];
        ItemRecord &it = mItems[i];
        it.mTag = QString::fromUtf8(f.tag);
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
    it.mTag = BTag.trimmed();
    AplicaIconoBase(i, it.mTag);
    it.mCaption = BCaption;
    it.mToolTip = BToolTip.trimmed().isEmpty() ? BCaption : BToolTip;
    it.mVisible = true;
    if (nuevo)
        it.mEnabled = true;
    const QString folder = CarpetaIconos();
    ResuelveIconos(i, folder);
    Redibujar();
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
    if (nColor != -1)
        mItems[i].mAttentionColor = nColor;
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
    if (i < 0 || mItems[i].mVisible == bVisible)
        return;
    mItems[i].mVisible = bVisible;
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
    if (i < 0 || !mItems[i].mVisible || !mItems[i].mEnabled)
        return;
    mActiveIndex = i;
    Redibujar();
}

void UtilVex::KeyAnalisis(qint16 &KeyCode)
{
    QString word;
    switch (KeyCode) {
    case 27:
        word = QStringLiteral("CANCELAR");
        break;
    case 113:
        word = QStringLiteral("GRABAR");
        break;
    case 114:
        word = QStringLiteral("NUEVO");
        break;
    case 115:
        word = QStringLiteral("REPORTE");
        break;
    case 116:
        word = QStringLiteral("CONSULTAR");
        break;
    case 117:
        word = QStringLiteral("PLANILLA");
        break;
    case 121:
        word = QStringLiteral("BORRAR");
        break;
    default:
        break;
    }
    if (word == QLatin1String("CANCELAR") && !ItemDisponible(word))
        word = ItemDisponible(QStringLiteral("CERRAR")) ? QStringLiteral("CERRAR") : QString();
    else if (!word.isEmpty() && !ItemDisponible(word))
        word.clear();
    if (!word.isEmpty()) {
        QString texto = word.toUpper();
        emit click(texto);
    }
}

void UtilVex::KeyAnalisis(int KeyCode)
{
    if (KeyCode < -32768 || KeyCode > 32767)
        return;
    qint16 k = static_cast<qint16>(KeyCode);
    KeyAnalisis(k);
}

void UtilVex::LoadVSCodeSample()
{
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
    const QString t = texto.trimmed().toUpper();
    if (t.isEmpty())
        return -1;
    for (int i = 0; i < mCount; ++i) {
        if (mItems[i].mTag.toUpper() == t)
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
    const QString t = mItems[i].mTag.toUpper();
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
    const QString t = mItems[i].mTag.toUpper();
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
    const QString t = mItems[i].mTag.toUpper();
    if (t == QLatin1String("IMPRESORA"))
        mImpresoraChecked = valor;
    else if (t == QLatin1String("COMPARTIR"))
        mCompartirChecked = valor;
    else
        mItems[i].mChecked = valor;
}

void UtilVex::RepintaItem(int i)
{
    if (i < 0 || i >= mCount || !mItems[i].mVisible)
        return;
    PintaItem(i);
    UbicaPartesItem(i);
    update();
}

void UtilVex::CambiaHover(int i)
{
    if (!mControlEnabled || i < -1)
        i = -1;
    if (i >= mCount)
        i = -1;
    if (i == mHoverIndex)
        return;
    const int old = mHoverIndex;
    mHoverIndex = i;
    RepintaItem(old);
    RepintaItem(i);
}

void UtilVex::ClickItem(int i)
{
    if (!mControlEnabled || i < 0 || i >= mCount || !mItems[i].mVisible || !mItems[i].mEnabled)
        return;
    if (EsItemCheckable(i)) {
        const bool nuevo = !EsItemMarcado(i);
        MarcaItem(i, nuevo);
        emit CheckClick(mItems[i].mCaption, nuevo);
    }
    QString texto = mItems[i].mCaption;
    const int old = mActiveIndex;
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
    for (int k = 0; k < tabla.size(); ++k) {
        if (tabla[k].contains(t))
            return static_cast<qint16>(k);
    }
    return -1;
}

QImage UtilVex::IconoIncorporado(int k)
{
    if (k < 0 || k > 18)
        return QImage();
    InicializaRecursosBarra();
    return QImage(
        QStringLiteral(":/commandbar/icons/%1.png").arg(QString::fromLatin1(kArchivosIconos[k])));
}

void UtilVex::CapturaIconosBase()
{
    if (mBaseIconsCaptured)
        return;
    mBaseIcons.resize(19);
    for (int k = 0; k <= 18; ++k)
        mBaseIcons[k] = IconoIncorporado(k);
    mBaseIconsCaptured = true;
}

void UtilVex::AplicaIconoBase(int i, const QString &tag)
{
    if (i < 0 || i > mCapacity)
        return;
    CapturaIconosBase();
    const int k = IndiceIconoBase(tag);
    if (k == -1)
        return;
    mElementos[i].picIcon = k;
}

void UtilVex::UsaIconoBase(int i)
{
    if (i < 0 || i > mCapacity)
        return;
    CapturaIconosBase();
    // A tag without a default icon shows none: the slot's own built-in picture belongs
    // to another command.
    mItems[i].mPicture = QImage();
    mElementos[i].picIcon = IndiceIconoBase(mItems[i].mTag);
}

int UtilVex::ItemBoxIcon(int i) const
{
    return (i >= 0 && i < mElementos.size()) ? mElementos[i].picIcon : -1;
}

QString UtilVex::ItemBoxTag(int i) const
{
    return (i >= 0 && i < mElementos.size()) ? mElementos[i].picTag : QString();
}

// ---- Per-item properties ------------------------------------------------------------

void UtilVex::AseguraItemsBase()
{
    if (mCount <= 0)
        LoadDefaultItems();
}

QVariant UtilVex::LeeItemEnabled(const QString &tag)
{
    AseguraItemsBase();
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
    mImpresoraCheckable = zValue;
    if (!zValue)
        mImpresoraChecked = false;
    Redibujar();
    Notifica(QStringLiteral("ImpresoraCheckable"));
}

void UtilVex::ImpresoraChecked(bool zValue)
{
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
    if (!mControlEnabled)
        mHoverIndex = -1;
    Redibujar();
    Notifica(QStringLiteral("Enabled"));
}

void UtilVex::ItemHeight(float zValue)
{
    mItemHeight = zValue < 480 ? 480 : zValue;
    Redibujar();
    Notifica(QStringLiteral("ItemHeight"));
}

void UtilVex::ItemGap(float zValue)
{
    mItemGap = zValue < -300 ? -300 : zValue;
    Redibujar();
    Notifica(QStringLiteral("ItemGap"));
}

void UtilVex::ButtonGap(float zValue)
{
    mItemGap = zValue < -300 ? -300 : zValue;
    Redibujar();
    Notifica(QStringLiteral("ButtonGap"));
}

void UtilVex::SeparacionBotones(float zValue)
{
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
    TopOffset(zValue);
    Notifica(QStringLiteral("TopBotones"));
}

void UtilVex::GroupGap(float zValue)
{
    mGroupGap = zValue < 0 ? 0 : zValue;
    Redibujar();
    Notifica(QStringLiteral("GroupGap"));
}

void UtilVex::GroupBreakAfterTag(const QString &zValue)
{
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
    if (zValue <= 0)
        return;
    mIconSize = zValue;
    const qint16 px = TwipsAPixeles(zValue);
    mIconPx = px <= 0 ? 42 : px;
    Redibujar();
    Notifica(QStringLiteral("IconSize"));
}

void UtilVex::IconPx(qint16 zValue)
{
    mIconPx = zValue <= 0 ? 42 : zValue;
    mIconSize = PixelesATwips(mIconPx);
    Redibujar();
    Notifica(QStringLiteral("IconPx"));
}

void UtilVex::TamanoIcono(qint16 zValue)
{
    IconPx(zValue);
    Notifica(QStringLiteral("TamanoIcono"));
}

void UtilVex::ImageFolder(const QString &zValue)
{
    mImageFolder = NormalizaCarpeta(zValue);
    RefreshIcons();
    Notifica(QStringLiteral("ImageFolder"));
}

void UtilVex::DebugMode(bool zValue)
{
    mDebugMode = zValue;
    Notifica(QStringLiteral("DebugMode"));
}

void UtilVex::ContextUserName(const QString &zValue)
{
    mContextUserName = zValue.trimmed();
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
    if (zValue)
        AplicarEstiloVSCode(mShowCaptions, mIconPx);
    Redibujar();
    Notifica(QStringLiteral("EstiloVSCode"));
}

void UtilVex::Estilo(qint16 zValue)
{
    ApplyColorStyle(NormalizaEstilo(zValue));
    Notifica(QStringLiteral("Estilo"));
}

void UtilVex::Theme(qint16)
{
    ApplyColorStyle(EstiloDeContexto());
    Notifica(QStringLiteral("Theme"));
}

void UtilVex::NormalBackColor(qint32 zValue)
{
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
    return (n >= 1 && n <= 5) ? n : 2;
}

qint16 UtilVex::MapeaEstilo(qint16 n)
{
    return static_cast<qint16>(ModUtilVexBar::MapeaEstiloSuite(n));
}

qint16 UtilVex::EstiloDeContexto() const
{
    const int n = ModUtilVexBar::ObtieneEstiloBarra(mContextUserName, mContextDbName);
    return static_cast<qint16>((n >= 1 && n <= 5) ? n : 2);
}

qint16 UtilVex::EstiloDeArchivoIni(const QString &archivo) const
{
    if (!ExisteArchivoBarra(archivo))
        return 0;
    const QString sec = QStringLiteral("UtilVexBar");
    QString v = ModUtilVexBar::LeeIni(archivo, sec, QStringLiteral("Theme"), {}).trimmed();
    if (v.isEmpty())
        v = ModUtilVexBar::LeeIni(archivo, sec, QStringLiteral("Estilo"), {}).trimmed();
    qint16 n = 0;
    try {
        n = platform::CInt(platform::Val(v));
    } catch (const platform::VbError &) {
        platform::logCaught(lcCommandbar(), "EstiloDeArchivoIni");
        return 0;
    }
    return (n >= 1 && n <= 5) ? n : 0;
}

qint16 UtilVex::EstiloDeUsuarioIni(const QString &archivo) const
{
    if (!ExisteArchivoBarra(archivo))
        return 0;
    const QString U = ModUtilVexBar::ObtieneUsuarioWindows().toUpper();
    const QString D = ModUtilVexBar::ObtieneNombreBase().toUpper();
    const QString k = QStringLiteral("Styles");
    QString v = ModUtilVexBar::LeeIni(archivo, U + "_" + D + k, k, {}).trimmed();
    if (v.isEmpty())
        v = ModUtilVexBar::LeeIni(archivo, D + "_" + D + k, k, {}).trimmed();
    if (v.isEmpty())
        v = ModUtilVexBar::LeeIni(archivo, QStringLiteral("UtilVexBar"), QStringLiteral("Skin"),
                                  {})
                .trimmed();
    if (v.isEmpty())
        return 0;
    qint16 n = 0;
    try {
        n = platform::CInt(platform::Val(v));
    } catch (const platform::VbError &) {
        platform::logCaught(lcCommandbar(), "skin number");
        n = 0;
    }
    return MapeaEstilo(n);
}

void UtilVex::ApplyColorStyle(qint16 nStyle)
{
    if (nStyle < 1 || nStyle > 5)
        nStyle = 2;
    mEstilo = nStyle;
    const ColoresEstilo c = ColoresDeEstilo(nStyle);
    mNormalBackColor = c.NormalBackColor;
    mActiveBackColor = c.ActiveBackColor;
    mActiveBarColor = c.ActiveBarColor;
    Redibujar();
}

void UtilVex::AplicarEstiloVSCode(bool MostrarTitulos, qint16)
{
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
        const QString seccion = ModUtilVexBar::ObtieneUsuarioWindows().toUpper() + "_"
            + ModUtilVexBar::ObtieneNombreBase().toUpper() + "Font";
        QString nombre = ModUtilVexBar::LeeIni(QStringLiteral("kx000pr.ini"), seccion,
                                               QStringLiteral("Font"), QStringLiteral("Segoe UI"))
                             .trimmed();
        if (nombre.isEmpty())
            nombre = QStringLiteral("Segoe UI");
        mCaptionFontName = nombre;
    } catch (const platform::VbError &) {
        platform::logCaught(lcCommandbar(), "AplicaFuenteIni");
    }
}

qint32 UtilVex::ColorFondoExterior() const
{
    return DesplazaColor(mNormalBackColor, 28);
}

// ---- Layout -------------------------------------------------------------------------

int UtilVex::CuentaItemsVisibles() const
{
    int n = 0;
    for (int i = 0; i < mCount; ++i)
        n += mItems[i].mVisible ? 1 : 0;
    return n;
}

bool UtilVex::TieneIconoItem(int i) const
{
    return i >= 0 && i < mCount
        && (mItems[i].mHasIconFile || IndiceIconoBase(mItems[i].mTag) >= 0);
}

QFont UtilVex::FuenteCaption(const AspectoItem &a) const
{
    // Where the suite's Windows face is missing, a narrow face keeps the captions about
    // as wide as they were designed.
    static const QStringList alternativas = {QStringLiteral("Segoe UI"),
                                             QStringLiteral("DejaVu Sans Condensed"),
                                             QStringLiteral("Liberation Sans Narrow")};
    QString familia = mCaptionFontName;
    if (!QFontDatabase::hasFamily(familia)) {
        for (const QString &alt : alternativas) {
            if (QFontDatabase::hasFamily(alt)) {
                familia = alt;
                break;
            }
        }
    }
    QFont f(familia);
    f.setPixelSize(PuntosAPixeles(a.captionFontSize));
    f.setBold(false);
    f.setItalic(false);
    return f;
}

float UtilVex::AltoTextoAg() const
{
    AspectoItem a;
    a.captionFontSize = mBaseFontSize > 0 ? mBaseFontSize : kTamanoFuenteDiseno;
    return static_cast<float>(QFontMetricsF(FuenteCaption(a)).height() * kTwipsPorPixel);
}

void UtilVex::Redibujar()
{
    if (mUpdateLock > 0) {
        mRepaintPending = true;
        return;
    }
    AjustesDisposicion a;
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

    QVector<EntradaDisposicion> entradas(mLoadedUpper + 1);
    for (int i = 0; i <= mLoadedUpper && i < mCount; ++i) {
        entradas[i].visible = mItems[i].mVisible;
        entradas[i].tag = mItems[i].mTag;
        entradas[i].badge = mItems[i].mBadge;
        entradas[i].attention = mItems[i].mAttention;
    }
    mDisposicion = CalculaDisposicion(a, entradas);
    for (int i = 0; i <= mLoadedUpper; ++i) {
        Elemento &e = mElementos[i];
        e.partes = mDisposicion.items[i];
        if (!e.partes.shown) {
            e.tileVisible = e.iconBoxVisible = e.captionVisible = e.badgeVisible = false;
            continue;
        }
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
    const QFontMetricsF fm(FuenteCaption(e.aspecto));
    QString texto = AjustaTexto(
        it.mCaption, static_cast<float>(e.partes.caption.width() - 20), [&fm](const QString &t) {
            return static_cast<float>(fm.horizontalAdvance(t) * kTwipsPorPixel);
        });
    e.captionText = texto.replace(QLatin1Char(' '), QChar(0xA0));
    e.captionVisible = mShowCaptions;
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
        if (mDisposicion.rellenaExterior)
            p.fillRect(TwipsARect(mDisposicion.exterior), ColorQt(ColorFondoExterior()));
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
    } else if (e.picIcon >= 0 && e.picIcon < mBaseIcons.size()) {
        const bool resaltado = usable && (i == mHoverIndex || i == mActiveIndex);
        const QImage img = SombreaIcono(mBaseIcons[e.picIcon], usable, resaltado);
        p.save();
        p.setClipRect(tile);
        DibujaImagen(p, img, visible.isEmpty() ? tile : visible, true);
        p.restore();
    }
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
    const QSize box(std::max(1, int(std::lround(caja.width()))),
                    std::max(1, int(std::lround(caja.height()))));
    int lado = mIconPx;
    // The project's own pictures are drawn to fit the tile as well.
    if (ajusta)
        lado = std::min({lado, box.width(), box.height()});
    const QRect r = RectIcono(box, QSize(lado, lado), img.size());
    if (r.isEmpty())
        return;
    p.drawImage(QRectF(caja.x() + r.x(), caja.y() + r.y(), r.width(), r.height()), img);
}

bool UtilVex::DibujaPng(QPainter &p, const QString &file, const QRectF &caja) const
{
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
    QString file = ArchivoIconoEstado(i);
    if (file.isEmpty())
        file = mItems[i].mIconFile;
    if (file.isEmpty())
        return;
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
    p.fillRect(QRectF(punto(x - 4, 10), punto(x + 234, 248)), ColorQt(backColor));
    p.setPen(QPen(ColorQt(RGB(238, 238, 238)), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(punto(x, 14), punto(x + 230, 244)));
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
    if (i < 0 || i >= mCount || !mItems[i].mAttention || mItems[i].mBadge >= 1)
        return;
    const QPointF c = CentroAviso(PixelesATwips(destino.width()));
    const qreal r = kRadioAviso / kTwipsPorPixel;
    const QPointF centro(destino.x() + c.x() / kTwipsPorPixel,
                         destino.y() + c.y() / kTwipsPorPixel);
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(ColorQt(DesplazaColor(backColor, -45)));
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
        if (TwipsARect(e.partes.tile).contains(pos)
            || (e.captionVisible && TwipsARect(e.partes.caption).contains(pos))
            || (e.badgeVisible && TwipsARect(e.partes.badge).contains(pos)))
            return i;
    }
    return -1;
}

void UtilVex::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        mPressedIndex = ItemEnPunto(event->position().toPoint());
    QWidget::mousePressEvent(event);
}

void UtilVex::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        const int i = ItemEnPunto(event->position().toPoint());
        const int pulsado = mPressedIndex;
        mPressedIndex = -1;
        // A click is a press and a release on the same item.
        if (i >= 0 && i == pulsado)
            ClickItem(i);
    }
}

void UtilVex::mouseMoveEvent(QMouseEvent *event)
{
    const int i = ItemEnPunto(event->position().toPoint());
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
    mHoverIndex = -1;
    mActiveIndex = -1;
    Redibujar();
    QWidget::focusOutEvent(event);
}

void UtilVex::resizeEvent(QResizeEvent *event)
{
    Redibujar();
    QWidget::resizeEvent(event);
}

bool UtilVex::event(QEvent *event)
{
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
    g_carpetaModulo = folder;
}

QString UtilVex::NormalizaCarpeta(const QString &texto)
{
    return ModUtilVexBar::AsegurarBarraFinal(texto);
}

bool UtilVex::ExisteCarpeta(const QString &path)
{
    const QString p = NormalizaCarpeta(path);
    return !p.isEmpty() && QFileInfo(p).isDir();
}

bool UtilVex::ExisteArchivoBarra(const QString &path)
{
    const QString p = path.trimmed();
    if (p.isEmpty())
        return false;
    const QFileInfo fi(p);
    return fi.isFile() && !fi.isHidden();
}

// The file named, or the one whose name differs only in case: the suite's icon sets come
// from a platform that does not tell them apart.
static QString BuscaArchivo(const QString &folder, const QString &nombre)
{
    if (UtilVex::ExisteArchivoBarra(folder + nombre))
        return folder + nombre;
    const QStringList entradas = QDir(folder).entryList(QDir::Files);
    for (const QString &e : entradas) {
        if (e.compare(nombre, Qt::CaseInsensitive) == 0 && UtilVex::ExisteArchivoBarra(folder + e))
            return folder + e;
    }
    return QString();
}

QString UtilVex::ArchivoIcono(const QString &folder, const QString &TAG)
{
    if (folder.isEmpty() || TAG.isEmpty())
        return QString();
    return BuscaArchivo(folder, TAG + QStringLiteral(".png"));
}

QString UtilVex::ArchivoIconoVariante(const QString &folder, const QString &TAG,
                                      const QString &sufijo)
{
    if (folder.isEmpty() || TAG.isEmpty() || sufijo.isEmpty())
        return QString();
    return BuscaArchivo(folder,
                        TAG + QLatin1Char('_') + sufijo.toLower() + QStringLiteral(".png"));
}

QString UtilVex::CarpetaModulo() const
{
    if (!g_carpetaModulo.isEmpty())
        return ModUtilVexBar::AsegurarBarraFinal(g_carpetaModulo);
    if (!QCoreApplication::instance())
        return QString();
    const QString dir = QCoreApplication::applicationDirPath();
    return dir.isEmpty() ? QString() : ModUtilVexBar::AsegurarBarraFinal(dir);
}

QString UtilVex::CarpetaIconos() const
{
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

void UtilVex::ResuelveIconos(int i, const QString &folder)
{
    ItemRecord &it = mItems[i];
    if (folder.isEmpty()) {
        it.mIconFile.clear();
        it.mIconOverFile.clear();
        it.mIconDisFile.clear();
        it.mHasIconFile = false;
        UsaIconoBase(i);
        return;
    }
    const QString TAG = it.mTag.toUpper();
    it.mIconFile = ArchivoIcono(folder, TAG);
    it.mIconOverFile = ArchivoIconoVariante(folder, TAG, QStringLiteral("over"));
    it.mIconDisFile = ArchivoIconoVariante(folder, TAG, QStringLiteral("dis"));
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
        if (s.isEmpty() || !ExisteArchivoBarra(s)) {
            it.mHasIconFile = false;
            UsaIconoBase(i);
            return;
        }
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
    if (!it.mIconDisFile.isEmpty() && !usable)
        return it.mIconDisFile;
    if (!it.mIconOverFile.isEmpty() && usable && (i == mHoverIndex || i == mActiveIndex))
        return it.mIconOverFile;
    return it.mIconFile;
}

void UtilVex::RefreshIcons()
{
    const QString folder = CarpetaIconos();
    for (int i = 0; i < mCount; ++i)
        ResuelveIconos(i, folder);
    Redibujar();
}

void UtilVex::LoadIconsFromFolder(const QString &zFolder)
{
    mImageFolder = NormalizaCarpeta(zFolder);
    RefreshIcons();
}

// ---- Persistence --------------------------------------------------------------------

void UtilVex::InitProperties()
{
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
    ApplyColorStyle(EstiloDeContexto());
    mImageFolder.clear();
    mDebugMode = false;
    mEstiloVSCode = false;
    mControlEnabled = true;
    mImpresoraCheckable = true;
    mImpresoraChecked = false;
    mCompartirCheckable = false;
    mCompartirChecked = false;
    LoadDefaultItems();
}

void UtilVex::ReadProperties(const PropertyBag &bag)
{
    IniciaActualizacion();
    mControlEnabled = LeeBool(bag, QStringLiteral("Enabled"), true);
    bool captions = LeeBool(bag, QStringLiteral("ShowCaptions"), true);
    captions = LeeBool(bag, QStringLiteral("MostrarTitulo"), captions);
    mShowCaptions = LeeBool(bag, QStringLiteral("ConTitulo"), captions);
    const bool horizontal = LeeBool(bag, QStringLiteral("Horizontal"), false);
    mHorizontal = LeeBool(bag, QStringLiteral("ModoHorizontal"), horizontal);
    mAutoOrientacion = LeeBool(bag, QStringLiteral("AutoOrientacion"), true);
    mItemHeight = LeeSingle(bag, QStringLiteral("ItemHeight"), 600);

    const float g = LeeSingle(bag, QStringLiteral("ItemGap"), 30);
    float b = LeeSingle(bag, QStringLiteral("ButtonGap"), 32767);
    if (b == 32767)
        b = LeeSingle(bag, QStringLiteral("SeparacionBotones"), 32767);
    float gap = b != 32767 ? b : (g == 30 ? 0 : g);
    mItemGap = gap < -300 ? -300 : gap;

    mTopOffset = LeeSingle(bag, QStringLiteral("TopOffset"),
                           LeeSingle(bag, QStringLiteral("TopBotones"), 10));
    mGroupGap = LeeSingle(bag, QStringLiteral("GroupGap"), 0);
    mGroupBreakTag = LeeTexto(bag, QStringLiteral("GroupBreakAfterTag"),
                              LeeTexto(bag, QStringLiteral("GroupBreakTag"), QString()))
                         .trimmed()
                         .toUpper();

    const float s = LeeSingle(bag, QStringLiteral("IconSize"), 480);
    int px = LeeEntero(bag, QStringLiteral("IconPx"), TwipsAPixeles(s));
    px = LeeEntero(bag, QStringLiteral("TamanoIcono"), px);
    mIconPx = static_cast<qint16>(px < 1 ? 42 : px);
    mIconSize = PixelesATwips(mIconPx);

    ApplyColorStyle(EstiloDeContexto());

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
    if (mEstiloVSCode)
        AplicarEstiloVSCode(mShowCaptions, mIconPx);
    LeeEstadosItems(bag);
    Redibujar();
    FinActualizacion();
    RefreshIcons();
}

void UtilVex::LeeEstadosItems(const PropertyBag &bag)
{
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
    for (const FilaItem &f : kEstadosItems) {
        const QString stem = QString::fromUtf8(f.tag);
        const QString tag = QString::fromUtf8(f.caption);
        bag.WriteProperty(stem + QStringLiteral("Enabled"), ItemEnabled(tag));
        bag.WriteProperty(stem + QStringLiteral("Visible"), ItemVisible(tag));
    }
}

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
