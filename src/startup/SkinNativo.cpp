/*
 * Holds two fixed colour tables and a proxy style that paints main windows, dialogs, push buttons,
 * combo boxes and the status bar with them, passing everything else to the base Qt style. polish
 * marks windows for a style-drawn background and gives lists, combo boxes and status bars the
 * skin's palette roles, first saving the widget's own palette in a dynamic property; unpolish uses
 * those properties to undo exactly what polish set. The draw overrides route to the dibuja
 * helpers, which build vertical gradients with degradado and rounded boxes with caja. The style
 * keeps a reference to its ColoresSkin, so the table must outlive it, as the static ones from
 * ColoresDeSkin do.
 */
#include "SkinNativo.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLinearGradient>
#include <QMainWindow>
#include <QPainter>
#include <QPushButton>
#include <QStatusBar>
#include <QStyleOption>
#include <QTreeView>

namespace startup {

namespace {

// Builds the stops in the order given, each colour parsed by QColor from its name, e.g. {0.45,
// "#e4edf8"}.
QGradientStops paradas(std::initializer_list<std::pair<qreal, const char *>> lista)
{
    QGradientStops stops;
    for (const auto &[posicion, color] : lista)
        stops.append({posicion, QColor(QLatin1String(color))});
    return stops;
}

// Office 2007: pale blue surfaces, blue-edged buttons that turn amber under the pointer.
ColoresSkin office2007()
{
    // Values follow ColoresSkin's field order; stops 0.45 and 0.46 lie so close that the gradient
    // splits sharply into two tones just above the middle.
    return {"Office2007",
            QColor(0xdf, 0xe9, 0xf5),
            QColor(0x15, 0x42, 0x8b),
            QColor(0xab, 0xc1, 0xde),
            paradas({{0, "#fdfdfe"}, {0.45, "#e4edf8"}, {0.46, "#d6e4f5"}, {1, "#e8f1fb"}}),
            QColor(0xdb, 0xce, 0x99),
            paradas({{0, "#fffbe6"}, {0.45, "#ffe8a7"}, {0.46, "#ffd86b"}, {1, "#ffe7a2"}}),
            QColor(0xc2, 0xa2, 0x5a),
            paradas({{0, "#f8b36b"}, {1, "#fdd97e"}}),
            QColor(0x65, 0x93, 0xcf),
            QColor(0x8d, 0x8d, 0x8d),
            QColor(0xc5, 0xd2, 0xdf),
            QColor(0xee, 0xf2, 0xf7),
            QColor(0xab, 0xc1, 0xde),
            QColor(0xdb, 0xce, 0x99),
            QColor(0xff, 0xd8, 0x6b),
            QColor(Qt::black),
            QColor(Qt::black),
            QColor(0x15, 0x42, 0x8b),
            paradas({{0, "#e2edfa"}, {1, "#c4d9f2"}}),
            QColor(0x8d, 0xb2, 0xe3)};
}

// Vista: light grey surfaces, glassy buttons that light up blue under the pointer.
ColoresSkin vista()
{
    // The invalid textoSeleccionLista keeps the style's selected text in lists, and the invalid
    // textoBarra makes paletaDeSkin leave status bars alone.
    return {"Vista",
            QColor(0xf0, 0xf0, 0xf0),
            QColor(0x1e, 0x1e, 0x1e),
            QColor(0x70, 0x70, 0x70),
            paradas({{0, "#f2f2f2"}, {0.5, "#ebebeb"}, {0.51, "#dddddd"}, {1, "#cfcfcf"}}),
            QColor(0x3c, 0x7f, 0xb1),
            paradas({{0, "#eaf6fd"}, {0.5, "#d9f0fc"}, {0.51, "#bee6fd"}, {1, "#a7d9f5"}}),
            QColor(0x2c, 0x62, 0x8b),
            paradas({{0, "#c4e5f6"}, {1, "#c4e5f6"}}),
            QColor(0x3c, 0x7f, 0xb1),
            QColor(0x83, 0x83, 0x83),
            QColor(0xad, 0xb2, 0xb5),
            QColor(0xf4, 0xf4, 0xf4),
            QColor(0xa0, 0xa0, 0xa0),
            QColor(0x3c, 0x7f, 0xb1),
            QColor(0x33, 0x99, 0xff),
            QColor(),
            QColor(Qt::white),
            QColor(),
            paradas({{0, "#f5f5f5"}, {1, "#dcdcdc"}}),
            QColor(0xb9, 0xb9, 0xb9)};
}

// What the widget had before the skin changed its palette, to give it back.
const char kPaletaPropia[] = "planorPaletaPropia";
// The skin, not the widget, asked for its background to be drawn by the style.
const char kFondoDeSkin[] = "planorFondoDeSkin";

// These are the widgets whose PE_Widget background drawPrimitive fills with the skin's fondo.
bool esVentanaConFondo(const QWidget *w)
{
    return qobject_cast<const QMainWindow *>(w) || qobject_cast<const QDialog *>(w);
}

// The lists whose selection takes the skin's colour.
bool esLista(const QWidget *w)
{
    return qobject_cast<const QTreeView *>(w) || w->inherits("QListWidget")
        || w->inherits("QTableWidget");
}

// Whether the widget sits inside one of type T, across the windows it opens (a combo box's
// list is a window of its own).
template <class T>
bool dentroDe(const QWidget *w)
{
    // parentWidget keeps climbing past a popup window to the widget that owns it, so a combo box's
    // list still finds its combo box.
    for (const QWidget *padre = w->parentWidget(); padre; padre = padre->parentWidget())
        if (qobject_cast<const T *>(padre))
            return true;
    return false;
}

bool esCombo(const QWidget *w)
{
    // Either the combo box itself or an item view inside one, which is its popup list.
    return qobject_cast<const QComboBox *>(w)
        || (qobject_cast<const QAbstractItemView *>(w) && dentroDe<QComboBox>(w));
}

// An invalid colour leaves the role untouched, which is how the skin's invalid text colours keep
// the style's own.
void fijaColor(QPalette &p, QPalette::ColorRole rol, const QColor &color)
{
    if (color.isValid())
        p.setColor(rol, color);
}

// The colours the skin gives a widget of its own; false when it leaves the widget's.
bool paletaDeSkin(const QWidget *w, const ColoresSkin &c, QPalette &p)
{
    // Checked before esCombo, so a tree view used as a combo box's list gets the list colours.
    if (esLista(w)) {
        fijaColor(p, QPalette::Highlight, c.seleccion);
        fijaColor(p, QPalette::HighlightedText, c.textoSeleccionLista);
        return true;
    }
    if (esCombo(w)) {
        fijaColor(p, QPalette::Highlight, c.seleccion);
        fijaColor(p, QPalette::HighlightedText, c.textoSeleccionCombo);
        // The list it opens: dark text on white.
        if (!qobject_cast<const QComboBox *>(w)) {
            // setColor without a group sets the role in every colour group, disabled and inactive
            // included.
            for (const auto rol : {QPalette::Window, QPalette::Base})
                p.setColor(rol, Qt::white);
            for (const auto rol : {QPalette::WindowText, QPalette::Text})
                p.setColor(rol, Qt::black);
        }
        return true;
    }
    // With no valid textoBarra the status bar is not the skin's, so polish neither saves nor
    // changes its palette.
    if (qobject_cast<const QStatusBar *>(w) && c.textoBarra.isValid()) {
        fijaColor(p, QPalette::WindowText, c.textoBarra);
        return true;
    }
    return false;
}

QLinearGradient degradado(const QGradientStops &stops, const QRect &r)
{
    // Runs from the rect's top edge to its bottom, so stop 0 is the top row.
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setStops(stops);
    return g;
}

// A rounded box with a one-pixel border, as the skins' buttons and combo boxes are drawn.
void caja(QPainter *p, const QRect &r, const QColor &borde, const QBrush &fondo, qreal radio)
{
    p->save();
    p->setRenderHint(QPainter::Antialiasing, true);
    p->setPen(QPen(borde, 1));
    p->setBrush(fondo);
    // The half-pixel inset centres the one-pixel pen on the edge pixels, keeping the border inside
    // r.
    p->drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), radio, radio);
    p->restore();
}

} // namespace

const ColoresSkin *ColoresDeSkin(const QString &nombre)
{
    // Built once, on the first call; the pointers returned stay valid until the program exits.
    // Names compare case-sensitively.
    static const ColoresSkin skins[] = {office2007(), vista()};
    for (const ColoresSkin &s : skins)
        if (nombre == QLatin1String(s.nombre))
            return &s;
    return nullptr;
}

// QProxyStyle makes the base style from the name; m_base keeps the name so the skin can later be
// swapped or dropped for the same base.
SkinNativo::SkinNativo(const ColoresSkin &colores, const QString &base)
    : QProxyStyle(base), m_colores(colores), m_base(base)
{
}

void SkinNativo::polish(QWidget *widget)
{
    QProxyStyle::polish(widget);
    // Only a window that did not already ask for a styled background is marked, so unpolish clears
    // the attribute only where this style set it.
    if (esVentanaConFondo(widget) && !widget->testAttribute(Qt::WA_StyledBackground)) {
        widget->setAttribute(Qt::WA_StyledBackground, true);
        widget->setProperty(kFondoDeSkin, true);
    }
    QPalette paleta = widget->palette();
    if (!paletaDeSkin(widget, m_colores, paleta))
        return;
    // Saved only on the first polish, so polishing again cannot overwrite the original with the
    // skin's palette; a widget without a palette of its own gets a default QPalette saved.
    if (!widget->property(kPaletaPropia).isValid())
        widget->setProperty(kPaletaPropia,
                            widget->testAttribute(Qt::WA_SetPalette) ? widget->palette()
                                                                     : QPalette());
    widget->setPalette(paleta);
}

void SkinNativo::unpolish(QWidget *widget)
{
    // The mark exists only when polish turned the attribute on.
    if (widget->property(kFondoDeSkin).isValid()) {
        widget->setAttribute(Qt::WA_StyledBackground, false);
        widget->setProperty(kFondoDeSkin, QVariant());
    }
    const QVariant propia = widget->property(kPaletaPropia);
    if (propia.isValid()) {
        // The property is cleared after restoring, so a later polish saves the widget's palette
        // afresh.
        widget->setPalette(propia.value<QPalette>());
        widget->setProperty(kPaletaPropia, QVariant());
    }
    QProxyStyle::unpolish(widget);
}

void SkinNativo::drawPrimitive(PrimitiveElement elemento, const QStyleOption *opcion, QPainter *p,
                               const QWidget *widget) const
{
    // Only QPushButton panels are drawn by the skin; other command panels, such as tool buttons,
    // keep the base look, while every status bar panel is redrawn.
    if (elemento == PE_Widget && widget && esVentanaConFondo(widget))
        p->fillRect(opcion->rect, m_colores.fondo);
    else if (elemento == PE_PanelButtonCommand && qobject_cast<const QPushButton *>(widget))
        dibujaBoton(opcion, p);
    else if (elemento == PE_PanelStatusBar)
        dibujaBarraEstado(opcion, p);
    else
        QProxyStyle::drawPrimitive(elemento, opcion, p, widget);
}

void SkinNativo::drawControl(ControlElement elemento, const QStyleOption *opcion, QPainter *p,
                             const QWidget *widget) const
{
    // Only a push button's label is recoloured; the text itself is still laid out and drawn by the
    // base style.
    if (elemento != CE_PushButtonLabel || !qobject_cast<const QPushButton *>(widget)) {
        QProxyStyle::drawControl(elemento, opcion, p, widget);
        return;
    }
    const auto *boton = qstyleoption_cast<const QStyleOptionButton *>(opcion);
    if (!boton) {
        QProxyStyle::drawControl(elemento, opcion, p, widget);
        return;
    }
    // Changes go on a copy so the caller's option stays intact. The first setColor sets every
    // group, and the second must follow it to override the disabled group.
    QStyleOptionButton copia(*boton);
    copia.palette.setColor(QPalette::ButtonText, m_colores.textoBoton);
    copia.palette.setColor(QPalette::Disabled, QPalette::ButtonText, m_colores.textoInactivo);
    QProxyStyle::drawControl(elemento, &copia, p, widget);
}

void SkinNativo::drawComplexControl(ComplexControl control, const QStyleOptionComplex *opcion,
                                    QPainter *p, const QWidget *widget) const
{
    // Replaces the base drawing of the whole combo box frame, and draws only the box and the
    // arrow.
    if (control == CC_ComboBox && qobject_cast<const QComboBox *>(widget))
        dibujaCombo(opcion, p, widget);
    else
        QProxyStyle::drawComplexControl(control, opcion, p, widget);
}

QRect SkinNativo::subElementRect(SubElement elemento, const QStyleOption *opcion,
                                 const QWidget *widget) const
{
    const QRect r = QProxyStyle::subElementRect(elemento, opcion, widget);
    // The status bar's panels keep their text six pixels from each side.
    if (elemento == SE_ShapedFrameContents && qobject_cast<const QLabel *>(widget)
        && dentroDe<QStatusBar>(widget))
        return r.adjusted(6, 0, -6, 0);
    return r;
}

// Buttons and combo boxes as tall as their text and the skin's border and padding.
QSize SkinNativo::sizeFromContents(ContentsType tipo, const QStyleOption *opcion,
                                   const QSize &contenido, const QWidget *widget) const
{
    // The base size is not consulted: text of 60x16 gives 78x18, eight pixels of padding plus one
    // of border each side across, one of border above and below.
    if (tipo == CT_PushButton && qobject_cast<const QPushButton *>(widget))
        return contenido + QSize(2 * (8 + 1), 2 * 1);
    QSize lado = QProxyStyle::sizeFromContents(tipo, opcion, contenido, widget);
    // Keeps the base width; height is content plus one pixel of border and one of padding each
    // side, so 16 becomes 20.
    if (tipo == CT_ComboBox && qobject_cast<const QComboBox *>(widget))
        lado.setHeight(contenido.height() + 2 * (1 + 1));
    return lado;
}

// The states a button's look follows, the later ones over the earlier: under the pointer,
// pressed, with the focus (its border only), disabled.
void SkinNativo::dibujaBoton(const QStyleOption *opcion, QPainter *p) const
{
    const ColoresSkin &c = m_colores;
    const QStyle::State estado = opcion->state;
    QColor borde = c.borde;
    // The gradient spans the option's rect, so every button shows its whole gradient whatever its
    // height.
    QBrush fondo = degradado(c.boton, opcion->rect);
    if (estado & State_MouseOver) {
        borde = c.bordeEncima;
        fondo = degradado(c.encima, opcion->rect);
    }
    if (estado & State_Sunken) {
        borde = c.bordePulsado;
        fondo = degradado(c.pulsado, opcion->rect);
    }
    if (estado & State_HasFocus)
        borde = c.bordeFoco;
    // Disabled overrides all earlier states, focus border included, and uses a flat brush instead
    // of a gradient.
    if (!(estado & State_Enabled)) {
        borde = c.bordeInactivo;
        fondo = c.fondoInactivo;
    }
    caja(p, opcion->rect, borde, fondo, 3);
}

// A white box with the skin's border (another under the pointer) and the style's arrow.
void SkinNativo::dibujaCombo(const QStyleOptionComplex *opcion, QPainter *p,
                             const QWidget *w) const
{
    // A disabled combo box keeps the normal border even under the pointer.
    const bool encima = (opcion->state & State_MouseOver) && (opcion->state & State_Enabled);
    caja(p, opcion->rect, encima ? m_colores.bordeComboEncima : m_colores.bordeCombo,
         QBrush(Qt::white), 2);
    QStyleOption flecha(*opcion);
    // The arrow's rect comes from the base style, and it is drawn through proxy() so any style
    // wrapped around this one still applies.
    flecha.rect = subControlRect(CC_ComboBox, opcion, SC_ComboBoxArrow, w);
    proxy()->drawPrimitive(PE_IndicatorArrowDown, &flecha, p, w);
}

void SkinNativo::dibujaBarraEstado(const QStyleOption *opcion, QPainter *p) const
{
    const QRect &r = opcion->rect;
    // The bar is filled top to bottom with the skin's gradient, then a one-pixel line in
    // bordeBarra marks its top edge.
    p->fillRect(r, degradado(m_colores.barra, r));
    p->setPen(m_colores.bordeBarra);
    p->drawLine(r.topLeft(), r.topRight());
}

} // namespace startup
