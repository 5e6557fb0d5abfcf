/*
 * Shared helpers for the command bar's sources. They hold static tables of item tags, captions,
 * tooltips and icon file stems. Readers take typed values from a PropertyBag and return the
 * caller's default when the stored value does not convert. Wrappers store values as QVariants of a
 * fixed width. A per-pixel pass shades a built-in icon for its state. LeeBool is the only reader
 * that catches the type-mismatch error CBool raises; the other readers never call CBool.
 */
#pragma once

// What the command bar's sources share: the item tables, the value conversions of the
// stored properties and the icon shading. Not for use outside src/commandbar.

#include "PropertyBag.h"
#include "commandbar/Log.h"
#include "platform/Vb.h"
#include "platform/VbError.h"

#include <QImage>
#include <QString>
#include <QVariant>

// Resources of a static library are registered by hand.
inline void InicializaRecursosBarra()
{
    // The flag stays set after the first call, so Q_INIT_RESOURCE runs at most once however many
    // bars call this.
    static bool hecho = false;
    if (!hecho) {
        Q_INIT_RESOURCE(commandbar);
        hecho = true;
    }
}

namespace commandbar::detail {

// The folder set for every bar of the module, if any.
inline QString g_carpetaModulo;

// Design size of the caption labels: 8.25 points, centred (alignment 2).
inline constexpr float kTamanoFuenteDiseno = 8.25f;
// DibujaItem centres a caption when mBaseAlignment equals this value, 1 aligns right and anything
// else aligns left.
inline constexpr int kAlineacionCentrada = 2;

// kEstadosItems reuses this row with a different meaning: the stored stem sits in tag, the
// upper-case tag sits in caption, and tooltip is null.
struct FilaItem {
    const char *tag;
    const char *caption;
    const char *tooltip;
};

// Its 19 rows line up by position with the 19 stems of kArchivosIconos, with CAJERO at position 11
// matching "caja".
inline const FilaItem kItemsBase[] = {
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
    // An index into kArchivosIconos. For example, PANTALLA's 15 is "pantalla", CONSULTAR's 3 is
    // "consultar" and CERRAR's 7 is "cerrar".
    int icono;
};

inline const FilaReporte kItemsReportes[] = {
    {"PANTALLA", "Pantalla", "Enviar a pantalla", 15}, {"IMPRESORA", "Impresora", "Imprimir", 16},
    {"CONSULTAR", "Consultar", "Consultar", 3},        {"COMPARTIR", "Compartir", "Compartir", 17},
    {"CERRAR", "Cerrar", "Cerrar formulario", 7},
};

// The stems of the stored item states, in their stored order.
inline const FilaItem kEstadosItems[] = {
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

// The size is fixed at 19, so an initializer with a 20th stem would not compile.
inline const char *const kArchivosIconos[19] = {
    "nuevo",      "borrar",   "reporte",   "consultar", "planilla", "cancelar",      "grabar",
    "cerrar",     "cliente",  "pedido",    "remito",    "caja",     "unidadnegocio", "importar",
    "procesaria", "pantalla", "impresora", "compartir", "ajustes",
};

// The standard conversion of a value to Boolean; anything else is a type mismatch.
inline bool CBool(const QVariant &v)
{
    // An empty or null variant counts as false rather than as a mismatch.
    if (!v.isValid() || v.isNull())
        return false;
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool();
    // Text is trimmed first. "TRUE" and "false" match in any case. Numeric text is read with a
    // decimal comma accepted, so " 0,5 " becomes "0.5" and gives true. Any other text raises a
    // type mismatch.
    case QMetaType::QString: {
        QString s = v.toString().trimmed();
        if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return false;
        if (platform::IsNumeric(s))
            return platform::Val(s.replace(QLatin1Char(','), QLatin1Char('.'))) != 0;
        platform::VbError::raise(platform::vbErrTypeMismatch);
    }
    // Any other type must convert to a number, and any non-zero number gives true. For example, an
    // int of 2 gives true.
    default: {
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!ok)
            platform::VbError::raise(platform::vbErrTypeMismatch);
        return d != 0;
    }
    }
}

inline bool LeeBool(const PropertyBag &bag, const QString &clave, bool defecto)
{
    try {
        // The default is also passed to ReadProperty as its fallback. A stored value CBool
        // rejects, such as "si", is logged and replaced by the default.
        return CBool(bag.ReadProperty(clave, defecto));
    } catch (const platform::VbError &) {
        platform::logCaught(lcCommandbar(), "LeeBool");
        return defecto;
    }
}

inline float LeeSingle(const PropertyBag &bag, const QString &clave, float defecto)
{
    bool ok = false;
    // A value that cannot become a float gives the default.
    const float f = bag.ReadProperty(clave, defecto).toFloat(&ok);
    return ok ? f : defecto;
}

inline int LeeEntero(const PropertyBag &bag, const QString &clave, int defecto)
{
    bool ok = false;
    const double d = bag.ReadProperty(clave, defecto).toDouble(&ok);
    // Only values within the 16-bit range are accepted. Anything outside it, such as 40000, gives
    // the default, as does an unconvertible value.
    if (!ok || d < -32768 || d > 32767)
        return defecto;
    // nearbyint follows the current rounding mode, which by default rounds halves to even, so 2.5
    // becomes 2 and 3.5 becomes 4.
    return static_cast<int>(std::nearbyint(d));
}

inline QString LeeTexto(const PropertyBag &bag, const QString &clave, const QString &defecto)
{
    return bag.ReadProperty(clave, defecto).toString();
}

inline QVariant Entero(qint16 v)
{
    // Each wrapper fixes the variant's metatype to qint16, qint32 or float, so the stored type
    // does not follow the width of the caller's C++ type.
    return QVariant::fromValue<qint16>(v);
}

inline QVariant Largo(qint32 v)
{
    return QVariant::fromValue<qint32>(v);
}

inline QVariant Simple(float v)
{
    return QVariant::fromValue<float>(v);
}

// A built-in picture in the state's shade: faded and grey when the item is not usable,
// full strength under the mouse or while active.
inline QImage SombreaIcono(const QImage &img, bool usable, bool resaltado)
{
    if (img.isNull())
        return img;
    // Converting to non-premultiplied ARGB32 lets each scan line be read as QRgb values and lets
    // alpha be scaled without touching the colour channels.
    QImage out = img.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb c = line[x];
            int a = qAlpha(c);
            int r = qRed(c), g = qGreen(c), b = qBlue(c);
            if (!usable) {
                // The weights 11, 16 and 5 sum to 32, so pure red (255,0,0) gives grey 87. Alpha
                // drops to 40%, so 255 becomes 102.
                const int gris = (r * 11 + g * 16 + b * 5) / 32;
                r = g = b = gris;
                a = a * 40 / 100;
            } else if (!resaltado) {
                // A usable item that is not highlighted keeps 88% of its alpha, so 255 becomes
                // 224. A highlighted usable item keeps its pixels as they are.
                a = a * 88 / 100;
            }
            line[x] = qRgba(r, g, b, a);
        }
    }
    return out;
}

} // namespace commandbar::detail
