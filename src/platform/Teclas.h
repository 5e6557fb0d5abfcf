#pragma once

// Key codes as the suite's windows know them (the platform's virtual-key numbers: Enter 13,
// Esc 27, "A" 65, F1 112...), from Qt's key events.

#include <Qt>

namespace platform {

// The key code of a Qt key; keypad keys have their own codes when `teclado` holds
// Qt::KeypadModifier. 0 for a key the platform gives no code.
int CodigoTecla(int qtKey, Qt::KeyboardModifiers teclado = Qt::NoModifier);

// The shift state of a key event as the platform passes it: 1 Shift, 2 Ctrl, 4 Alt.
int EstadoShift(Qt::KeyboardModifiers teclado);

} // namespace platform
