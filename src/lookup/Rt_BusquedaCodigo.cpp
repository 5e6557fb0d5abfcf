#include "Rt_BusquedaCodigo.h"

#include "BusquedaCodigo.h"
#include "Log.h"

#include "data/ConexionServidor.h"
#include "data/DB_Dll.h"
#include "platform/VbError.h"
#include "suite/UtilForm.h"

#include <QKeyEvent>
#include <QWidget>

namespace lookup {

namespace {

const char *const kTag = suite::UtilForm::PropTag;

bool igual(const QString &a, const char *b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

bool teclaDeBusqueda(int k)
{
    return k == 116 || k == 32 || (k >= 48 && k <= 57) || (k >= 65 && k <= 90)
        || (k >= 96 && k <= 122) || k == 46 || k == 8;
}

void muestra(BusquedaCodigo &control, QWidget &caja, const QString &tag, const QString &modo)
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
    PasoOmitible("Trigger caret",
                 [&] { control.SelStartInicial(caja.property("cursorPosition").toInt()); });
    control.move(lugar);
    int ancho = control.Twips(3900);
    if (caja.width() > ancho)
        ancho = caja.width();
    else if (igual(tag, "FECHA"))
        ancho = control.Twips(2295);
    control.CodigoAnt = texto;
    control.CodigoNoConfirmado = texto;
    control.resize(ancho, caja.height() * 10);
    control.setVisible(true);
    control.raise();
    control.setFocus();
    PasoOmitible("Trigger table", [&] {
        if (control.Tabla().isEmpty())
            control.Tabla(tag.contains(QLatin1String("FIS_"), Qt::CaseInsensitive) ? tag.mid(4)
                                                                                   : tag);
    });
    control.Buscar = texto;
    PasoOmitible("Trigger search", [&] { control.Busqueda(); });
    if (tag.toUpper() != QLatin1String("FECHA"))
        caja.setProperty("text", control.CodigoAnt);
}

} // namespace

void ActivaBusquedaCodigo(BusquedaCodigo &control, QWidget &caja, int keyCode, const QString &modo)
{
    const QString tag = caja.property(kTag).toString();
    const QString recortado = tag.trimmed();
    if (igual(recortado, "TA_CODIGOSPOSTALES") || igual(recortado, "ZONA"))
        return;
    for (const char *n :
         {"V_MA_PRECIOSCAB", "CLASEPR", "VT_MAPINFO_CALLES", "MAPINFO_LOCALIDADES",
          "MAPINFO_LOCALIDADESCP", "AP_COMPROBANTES", "NROPRCOSTO", "REC", "OT_E", "PLANORSUC"})
        if (igual(tag, n))
            return;
    QString tabla = igual(tag, "Vt_TA_Cpte") ? QStringLiteral("V_TA_Cpte") : tag;
    caja.setProperty(kTag, tabla);
    if (teclaDeBusqueda(keyCode)) {
        bool disponible = false;
        PasoOmitible("Trigger catalogue", [&] { disponible = control.BusquedaDisponible(tabla); });
        if (disponible) {
            if (keyCode == 116 || !control.isVisible()) {
                muestra(control, caja, caja.property(kTag).toString(), modo);
            } else {
                control.Buscar = caja.property("text").toString();
                PasoOmitible("Trigger search", [&] { control.Busqueda(); });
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

int CodigoTecla(const QKeyEvent &evento)
{
    const int k = evento.key();
    const bool teclado = evento.modifiers() & Qt::KeypadModifier;
    if (teclado && k >= Qt::Key_0 && k <= Qt::Key_9)
        return 96 + (k - Qt::Key_0);
    if (k >= Qt::Key_F1 && k <= Qt::Key_F16)
        return 112 + (k - Qt::Key_F1);
    if (k >= Qt::Key_A && k <= Qt::Key_Z)
        return k; // the same codes, 65 to 90
    if (k >= Qt::Key_0 && k <= Qt::Key_9)
        return k; // 48 to 57
    switch (k) {
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Tab:
        return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Shift:
        return 16;
    case Qt::Key_Control:
        return 17;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Space:
        return 32;
    case Qt::Key_PageUp:
        return 33;
    case Qt::Key_PageDown:
        return 34;
    case Qt::Key_End:
        return 35;
    case Qt::Key_Home:
        return 36;
    case Qt::Key_Left:
        return 37;
    case Qt::Key_Up:
        return 38;
    case Qt::Key_Right:
        return 39;
    case Qt::Key_Down:
        return 40;
    case Qt::Key_Insert:
        return 45;
    case Qt::Key_Delete:
        return 46;
    case Qt::Key_Asterisk:
        return teclado ? 106 : 0;
    case Qt::Key_Plus:
        return teclado ? 107 : 187;
    case Qt::Key_Minus:
        return teclado ? 109 : 189;
    case Qt::Key_Period:
        return teclado ? 110 : 190;
    case Qt::Key_Slash:
        return teclado ? 111 : 191;
    case Qt::Key_Ntilde:
        return 192; // the key of the Spanish keyboard
    default:
        break;
    }
    return 0;
}

} // namespace lookup
