#include "Abandono.h"

#include "platform/Dialogs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QThread>
#include <QWidget>

namespace suite {

bool ConfirmaAbandono()
{
    return platform::MsgBox(QStringLiteral("¿Está seguro de abandonar la carga de datos?"),
                            platform::vbYesNo | platform::vbDefaultButton2
                                | platform::vbExclamation,
                            QStringLiteral("Atención!!!"))
        == platform::vbYes;
}

bool DejaTrabajo(bool hayTrabajo)
{
    return !hayTrabajo || ConfirmaAbandono();
}

bool DejaTrabajo(bool hayTrabajo, QWidget &ventana)
{
    if (!hayTrabajo)
        return true;
    TraeAlFrente(ventana);
    return ConfirmaAbandono();
}

bool CierreAceptado(QCloseEvent *evento, bool hayTrabajo, QWidget &ventana)
{
    if (DejaTrabajo(hayTrabajo, ventana))
        return true;
    if (evento)
        evento->ignore();
    return false;
}

void TraeAlFrente(QWidget &ventana)
{
    if (ventana.isMinimized())
        ventana.setWindowState(ventana.windowState() & ~Qt::WindowMinimized);
    ventana.show();
    ventana.raise();
    ventana.activateWindow();
    // Only the desktop's answer runs meanwhile: keys typed wait for the question.
    constexpr int kEsperaMs = 300;
    QElapsedTimer espera;
    espera.start();
    while (QApplication::activeWindow() != &ventana && espera.elapsed() < kEsperaMs) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (QApplication::activeWindow() != &ventana)
            QThread::msleep(2);
    }
}

} // namespace suite
