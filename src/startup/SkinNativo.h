#pragma once

// The program's built-in skins, drawn by a style over the program's Qt style instead of a
// style sheet: a sheet on the main window makes Qt match its rules against every widget
// of the window before the first paint.

#include <QColor>
#include <QGradient>
#include <QProxyStyle>
#include <QString>

namespace startup {

// A built-in skin's colours: the windows' surface, the command buttons in each state, the
// combo boxes, the selection of the lists and the status bar. A text colour left invalid
// keeps the style's own.
struct ColoresSkin {
    const char *nombre;
    QColor fondo;
    QColor textoBoton;
    QColor borde;
    QGradientStops boton;
    QColor bordeEncima;
    QGradientStops encima;
    QColor bordePulsado;
    QGradientStops pulsado;
    QColor bordeFoco;
    QColor textoInactivo;
    QColor bordeInactivo;
    QColor fondoInactivo;
    QColor bordeCombo;
    QColor bordeComboEncima;
    QColor seleccion;
    QColor textoSeleccionLista;
    QColor textoSeleccionCombo;
    QColor textoBarra;
    QGradientStops barra;
    QColor bordeBarra;
};

// The colours of the built-in skin of that exact name ("Office2007", "Vista"), or nullptr.
const ColoresSkin *ColoresDeSkin(const QString &nombre);

// A built-in skin's look over the Qt style named `base`. It is the application's style, so
// every window, and every popup and dialog a window opens later, is drawn with it.
class SkinNativo final : public QProxyStyle {
    Q_OBJECT
public:
    SkinNativo(const ColoresSkin &colores, const QString &base);

    const ColoresSkin &Colores() const { return m_colores; }
    QString NombreBase() const { return m_base; }

    using QProxyStyle::polish;
    using QProxyStyle::unpolish;
    void polish(QWidget *widget) override;
    void unpolish(QWidget *widget) override;
    void drawPrimitive(PrimitiveElement elemento, const QStyleOption *opcion, QPainter *p,
                       const QWidget *widget = nullptr) const override;
    void drawControl(ControlElement elemento, const QStyleOption *opcion, QPainter *p,
                     const QWidget *widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *opcion, QPainter *p,
                            const QWidget *widget = nullptr) const override;
    QSize sizeFromContents(ContentsType tipo, const QStyleOption *opcion, const QSize &contenido,
                           const QWidget *widget) const override;
    QRect subElementRect(SubElement elemento, const QStyleOption *opcion,
                         const QWidget *widget) const override;

private:
    void dibujaBoton(const QStyleOption *opcion, QPainter *p) const;
    void dibujaCombo(const QStyleOptionComplex *opcion, QPainter *p, const QWidget *w) const;
    void dibujaBarraEstado(const QStyleOption *opcion, QPainter *p) const;

    const ColoresSkin &m_colores;
    QString m_base;
};

} // namespace startup
