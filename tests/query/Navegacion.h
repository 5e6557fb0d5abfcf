#pragma once

// Driving the browse windows as a user meets them: the scripted dialog service hands the
// modal window to `act`, which shows it and works its widgets with real key and mouse
// events; the images of the windows go to PLANOR_PNG_DIR (default: a temporary folder).

#include "ScriptedDialogs.h"

#include <QDialog>
#include <QDir>
#include <QTest>
#include <QWidget>

#include <functional>

template <class Ventana>
void navega(testsupport::ScriptedDialogs &dialogos, const QString &nombre,
            std::function<void(Ventana &)> act)
{
    dialogos.expectModal(nombre, [act](QDialog &d) {
        auto &w = static_cast<Ventana &>(d);
        w.show();
        w.activateWindow();
        if (!QTest::qWaitForWindowActive(&w))
            QTest::qFail("window not shown", __FILE__, __LINE__);
        act(w);
        return w.result();
    });
}

inline QString guardaImagen(QWidget &w, const QString &nombre)
{
    const QString carpeta =
        qEnvironmentVariable("PLANOR_PNG_DIR", QDir::tempPath() + QStringLiteral("/planor-png"));
    QDir().mkpath(carpeta);
    // At another scale (QT_SCALE_FACTOR) the image says which: "_200" at twice the size.
    const qreal escala = w.devicePixelRatioF();
    const QString sufijo =
        qFuzzyCompare(escala, 1.0) ? QString() : QStringLiteral("_%1").arg(qRound(escala * 100));
    const QString ruta = carpeta + u'/' + nombre + sufijo + QStringLiteral(".png");
    w.grab().save(ruta);
    return ruta;
}
