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

#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QValidator>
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

// The modifiers each key was last pressed with, by the platform's key code.
class Pulsaciones final : public QObject {
public:
    using QObject::QObject;
    Qt::KeyboardModifiers toma(int keyCode) { return m_modificadores.take(keyCode); }

protected:
    bool eventFilter(QObject *, QEvent *evento) override
    {
        if (evento->type() == QEvent::KeyPress) {
            const auto &k = *static_cast<QKeyEvent *>(evento);
            if (const int codigo = platform::KeyCodeOf(k))
                m_modificadores.insert(codigo, k.modifiers());
        }
        return false;
    }

private:
    QHash<int, Qt::KeyboardModifiers> m_modificadores;
};

QPointer<Pulsaciones> g_pulsaciones;

// Hides the control when the box it was opened for is hidden (its tab left, its window
// hidden): the list never floats over a page the box is not on.
class VigiaCaja final : public QObject {
public:
    explicit VigiaCaja(BusquedaCodigo &control) : QObject(&control), m_control(control)
    {
        setObjectName(QStringLiteral("VigiaCaja"));
    }
    void vigila(QWidget &caja)
    {
        if (m_caja == &caja)
            return;
        if (m_caja)
            m_caja->removeEventFilter(this);
        m_caja = &caja;
        caja.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override
    {
        if (objeto == m_caja && evento->type() == QEvent::Hide && m_control.isVisible())
            m_control.hide();
        return false;
    }

private:
    BusquedaCodigo &m_control;
    QPointer<QWidget> m_caja;
};

// The control wholly inside its window and on the screen: where it would pass the bottom
// or the right edge it is moved back in (a box low in the window has its list above it).
void encaja(BusquedaCodigo &control)
{
    QWidget *contenedor = control.parentWidget();
    QRect area;
    if (QScreen *pantalla = control.screen()) {
        const QRect disponible = pantalla->availableGeometry();
        area = contenedor
            ? QRect(contenedor->mapFromGlobal(disponible.topLeft()), disponible.size())
            : disponible;
    }
    if (contenedor)
        area = area.isValid() ? area.intersected(contenedor->rect()) : contenedor->rect();
    if (!area.isValid())
        return;
    // A control that fits stays where the trigger put it, 20 twips over its box.
    QRect r = control.geometry();
    if (r.bottom() > area.bottom()) {
        r.moveBottom(area.bottom());
        r.moveTop(qMax(r.top(), area.top()));
    }
    if (r.right() > area.right()) {
        r.moveRight(area.right());
        r.moveLeft(qMax(r.left(), area.left()));
    }
    control.move(r.topLeft());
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
    // The host set CodigoAnt to the box's text before the key that opens the control; F5
    // in the open control keeps what it was opened over.
    if (!control.isVisible())
        control.AbiertaPara(caja, control.CodigoAnt);
    control.CodigoAnt = texto;
    control.CodigoNoConfirmado = texto;
    control.resize(ancho, caja.height() * 10);
    control.setVisible(true);
    // A date box's calendar has set its own size by now.
    platform::SkipOnError(lcLookup(), "Trigger fit", [&] { encaja(control); });
    platform::SkipOnError(lcLookup(), "Trigger watch", [&] {
        // Found by name and cast: Qt 6.8's typed findChild wants a class with Q_OBJECT.
        auto *vigia = dynamic_cast<VigiaCaja *>(
            control.findChild<QObject *>(QStringLiteral("VigiaCaja"), Qt::FindDirectChildrenOnly));
        if (!vigia)
            vigia = new VigiaCaja(control);
        vigia->vigila(caja);
    });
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

void ActivaDesdeCaja(BusquedaCodigo &control, QWidget &caja, int keyCode,
                     Qt::KeyboardModifiers modificadores)
{
    // Ctrl+A (select all) or a tab's Alt letter released in a box is no typing: opened,
    // the list would take the key's letter and then what the user typed next after the
    // box's old text, and hand back a code longer than the box.
    // The release of a key pressed with Ctrl carries none when Ctrl went up first.
    if (g_pulsaciones)
        modificadores |= g_pulsaciones->toma(keyCode);
    if (modificadores & (Qt::ControlModifier | Qt::AltModifier))
        return;
    control.gConnString(data::gDB().gConnString);
    control.Usuario = data::gUsuarioActivo;
    control.Buscar = caja.property("text").toString();
    ActivaBusquedaCodigo(control, caja, keyCode, QStringLiteral("0"));
}

void VigilaPulsaciones()
{
    if (g_pulsaciones || !qApp)
        return;
    g_pulsaciones = new Pulsaciones(qApp);
    qApp->installEventFilter(g_pulsaciones);
}

void TakePickedCode(BusquedaCodigo &control, QLineEdit &caja, const std::function<void()> &enter,
                    const QLoggingCategory &category)
{
    platform::SkipOnError(category, "picked code text",
                          [&] { caja.setText(TextoParaCaja(caja, control.Codigo.trimmed())); });
    platform::SkipOnError(category, "picked code focus", [&] { caja.setFocus(); });
    platform::SkipOnError(category, "picked code enter", enter);
    platform::SkipOnError(category, "picked code hide", [&] { control.hide(); });
}

QString TextoParaCaja(const QLineEdit &caja, QString texto)
{
    texto.truncate(caja.maxLength());
    if (const QValidator *v = caja.validator()) {
        int cursor = int(texto.size());
        while (!texto.isEmpty() && v->validate(texto, cursor) == QValidator::Invalid) {
            texto.chop(1);
            cursor = int(texto.size());
        }
    }
    return texto;
}

} // namespace lookup
