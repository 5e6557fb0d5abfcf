#include "Rt_BusquedaCodigo.h"

#include "BusquedaCodigo.h"
#include "Log.h"

#include "data/ConexionServidor.h"
#include "data/DB_Dll.h"
#include "platform/ErrorSteps.h"
#include "platform/KeyCodes.h"
#include "platform/Runtime.h"
#include "platform/Text.h"
#include "platform/VbError.h"
#include "suite/UtilForm.h"

#include <QLineEdit>
#include <QWidget>

#include <optional>

namespace lookup {

namespace {

const char *const kTag = suite::UtilForm::PropTag;

// F5, the space, digits, letters, the keypad and the function keys up to F11, Delete and
// Backspace open or refresh the look-up.
bool teclaDeBusqueda(int k)
{
    using namespace platform;
    return k == vbKeyF5 || k == vbKeySpace || (k >= vbKey0 && k <= vbKey9)
        || (k >= vbKeyA && k <= vbKeyZ) || (k >= vbKeyNumpad0 && k <= vbKeyF11) || k == vbKeyDelete
        || k == vbKeyBack;
}

void muestra(BusquedaCodigo &control, QWidget &caja, const QString &tag, const QString &modo,
             std::optional<platform::EventsHeld> &retenidos)
{
    QPoint lugar;
    const int separacion = control.Twips(20);
    if (modo == QLatin1String("0")) {
        // The box's place in the control's own container, however deep the box sits.
        QWidget *contenedor = control.parentWidget();
        const QPoint global = caja.mapToGlobal(QPoint(0, 0));
        lugar = contenedor ? contenedor->mapFromGlobal(global) : global;
        lugar.ry() -= separacion;
    } else if (modo == QLatin1String("1")) {
        lugar = caja.pos() - QPoint(0, separacion);
    }
    const QString texto = caja.property("text").toString();
    platform::SkipOnError(lcLookup(), "Trigger caret", [&] {
        control.SelStartInicial(caja.property("cursorPosition").toInt());
    });
    control.move(lugar);
    int ancho = control.Twips(3900);
    if (caja.width() > ancho)
        ancho = caja.width();
    else if (platform::EqualsIgnoringCase(tag, "FECHA"))
        ancho = control.Twips(2295);
    control.CodigoAnt = texto;
    control.CodigoNoConfirmado = texto;
    control.resize(ancho, caja.height() * 10);
    control.setVisible(true);
    control.raise();
    control.setFocus();
    platform::SkipOnError(lcLookup(), "Trigger table", [&] {
        if (control.Tabla().isEmpty())
            control.Tabla(tag.contains(QLatin1String("FIS_"), Qt::CaseInsensitive) ? tag.mid(4)
                                                                                   : tag);
    });
    // The control has the focus now: keys typed from here on reach its search box.
    retenidos.reset();
    control.Buscar = texto;
    platform::SkipOnError(lcLookup(), "Trigger search", [&] { control.Busqueda(); });
    if (tag.toUpper() != QLatin1String("FECHA"))
        caja.setProperty("text", control.CodigoAnt);
}

} // namespace

void ActivaBusquedaCodigo(BusquedaCodigo &control, QWidget &caja, int keyCode, const QString &modo)
{
    const QString tag = caja.property(kTag).toString();
    const QString recortado = tag.trimmed();
    if (platform::IsOneOf(recortado, {"TA_CODIGOSPOSTALES", "ZONA"}))
        return;
    if (platform::IsOneOf(tag,
                          {"V_MA_PRECIOSCAB", "CLASEPR", "VT_MAPINFO_CALLES",
                           "MAPINFO_LOCALIDADES", "MAPINFO_LOCALIDADESCP", "AP_COMPROBANTES",
                           "NROPRCOSTO", "REC", "OT_E", "PLANORSUC"}))
        return;
    QString tabla =
        platform::EqualsIgnoringCase(tag, "Vt_TA_Cpte") ? QStringLiteral("V_TA_Cpte") : tag;
    caja.setProperty(kTag, tabla);
    if (teclaDeBusqueda(keyCode)) {
        // Until the control has the focus no window event runs: the first opening reads the
        // settings on a new connection, and a key typed meanwhile would land in the host box
        // that the opening then writes over.
        std::optional<platform::EventsHeld> retenidos;
        if (!control.isVisible())
            retenidos.emplace();
        bool disponible = false;
        platform::SkipOnError(lcLookup(), "Trigger catalogue",
                              [&] { disponible = control.BusquedaDisponible(tabla); });
        if (disponible) {
            if (keyCode == platform::vbKeyF5 || !control.isVisible()) {
                muestra(control, caja, caja.property(kTag).toString(), modo, retenidos);
            } else {
                control.Buscar = caja.property("text").toString();
                platform::SkipOnError(lcLookup(), "Trigger search", [&] { control.Busqueda(); });
            }
        }
    }
    caja.setProperty(kTag, tag);
}

void ActivaDesdeCaja(BusquedaCodigo &control, QWidget &caja, int keyCode)
{
    control.gConnString(data::gDB().gConnString);
    control.Usuario = data::gUsuarioActivo;
    control.Buscar = caja.property("text").toString();
    ActivaBusquedaCodigo(control, caja, keyCode, QStringLiteral("0"));
}

void TakePickedCode(BusquedaCodigo &control, QLineEdit &caja, const std::function<void()> &enter,
                    const QLoggingCategory &category)
{
    platform::SkipOnError(category, "picked code text",
                          [&] { caja.setText(control.Codigo.trimmed()); });
    platform::SkipOnError(category, "picked code focus", [&] { caja.setFocus(); });
    platform::SkipOnError(category, "picked code enter", enter);
    platform::SkipOnError(category, "picked code hide", [&] { control.hide(); });
}

} // namespace lookup
