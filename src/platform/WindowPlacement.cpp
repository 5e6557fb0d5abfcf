#include "WindowPlacement.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QWidget>

namespace platform {

namespace {

const char *const kColocada = "planor_windowPlaced";

// The screen's room for a window's frame: the title bar and borders are not known before
// the window is first shown, so the usual ones are allowed for.
QRect lugarDisponible(const QScreen &pantalla, const QWidget &ventana)
{
    QRect area = pantalla.availableGeometry();
    const QMargins marco = ventana.isVisible()
        ? QMargins(ventana.geometry().left() - ventana.frameGeometry().left(),
                   ventana.geometry().top() - ventana.frameGeometry().top(),
                   ventana.frameGeometry().right() - ventana.geometry().right(),
                   ventana.frameGeometry().bottom() - ventana.geometry().bottom())
        : QMargins(4, 30, 4, 4);
    return area.marginsRemoved(marco);
}

class Colocador : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override
    {
        if (evento->type() != QEvent::Show || !objeto->isWidgetType())
            return false;
        auto *w = static_cast<QWidget *>(objeto);
        if (!w->isWindow() || w->property(kColocada).toBool())
            return false;
        const Qt::WindowType tipo = w->windowType();
        if (tipo != Qt::Window && tipo != Qt::Dialog)
            return false;
        w->setProperty(kColocada, true);
        const QWidget *sobre = w->parentWidget() ? w->parentWidget()->window() : nullptr;
        if (!sobre && QApplication::activeWindow() != w)
            sobre = QApplication::activeWindow();
        PlaceWindow(w, sobre);
        return false;
    }
};

QPointer<Colocador> g_colocador;

} // namespace

void PlaceWindow(QWidget *ventana, const QWidget *sobre)
{
    if (!ventana)
        return;
    const QScreen *pantalla = sobre && sobre->screen() ? sobre->screen() : ventana->screen();
    if (!pantalla)
        pantalla = QGuiApplication::primaryScreen();
    if (!pantalla)
        return;
    if (!ventana->testAttribute(Qt::WA_Resized))
        ventana->adjustSize();
    QRect g = ventana->geometry();
    if (sobre && sobre != ventana && !ventana->testAttribute(Qt::WA_Moved))
        g.moveCenter(sobre->geometry().center());
    const QRect area = lugarDisponible(*pantalla, *ventana);
    // A window larger than the screen keeps its size (its layout needs it) and shows its
    // top left corner, where its title and first controls are.
    if (g.right() > area.right())
        g.moveRight(area.right());
    if (g.bottom() > area.bottom())
        g.moveBottom(area.bottom());
    if (g.left() < area.left())
        g.moveLeft(area.left());
    if (g.top() < area.top())
        g.moveTop(area.top());
    if (g.topLeft() != ventana->geometry().topLeft())
        ventana->move(g.topLeft() - (ventana->geometry().topLeft() - ventana->pos()));
}

void InstallWindowPlacement()
{
    if (g_colocador || !qApp)
        return;
    g_colocador = new Colocador(qApp);
    qApp->installEventFilter(g_colocador);
}

} // namespace platform
