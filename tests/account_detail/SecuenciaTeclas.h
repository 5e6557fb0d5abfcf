#pragma once

// What a window does with the keys pressed in one control, in order: the commands its bar
// raises and the presses the control itself gets after the window's key preview.

#include "commandbar/UtilVex.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <QStringList>

class SecuenciaTeclas : public QObject {
public:
    SecuenciaTeclas(commandbar::UtilVex &barra, QWidget &control)
    {
        connect(&barra, &commandbar::UtilVex::click, this,
                [this](const QString &palabra) { pasos << palabra.toUpper(); });
        control.installEventFilter(this);
    }

    QStringList pasos;

protected:
    bool eventFilter(QObject *, QEvent *evento) override
    {
        if (evento->type() == QEvent::KeyPress)
            pasos << QKeySequence(static_cast<QKeyEvent *>(evento)->key()).toString();
        return false;
    }
};
