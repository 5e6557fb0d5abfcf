#pragma once

// The platform's key codes, as the windows' key handlers (KeyDown, KeyUp, KeyPress) receive
// them, and the code of a Qt key event.

class QKeyEvent;

namespace platform {

enum VbKeyCode : int {
    vbKeyBack = 8,
    vbKeyTab = 9,
    vbKeyReturn = 13,
    vbKeyShift = 16,
    vbKeyControl = 17,
    vbKeyEscape = 27,
    vbKeySpace = 32,
    vbKeyPageUp = 33,
    vbKeyPageDown = 34,
    vbKeyEnd = 35,
    vbKeyHome = 36,
    vbKeyLeft = 37,
    vbKeyUp = 38,
    vbKeyRight = 39,
    vbKeyDown = 40,
    vbKeyInsert = 45,
    vbKeyDelete = 46,
    vbKey0 = 48,
    vbKey9 = 57,
    vbKeyA = 65,
    vbKeyZ = 90,
    vbKeyNumpad0 = 96,
    vbKeyMultiply = 106,
    vbKeyAdd = 107,
    vbKeySubtract = 109,
    vbKeyDecimal = 110,
    vbKeyDivide = 111,
    vbKeyF1 = 112,
    vbKeyF2 = 113,
    vbKeyF3 = 114,
    vbKeyF4 = 115,
    vbKeyF5 = 116,
    vbKeyF6 = 117,
    vbKeyF10 = 121,
    vbKeyF11 = 122,
    // The keys of the US layout's punctuation, and the Ñ of the Spanish one.
    vbKeyPlusSign = 187,
    vbKeyMinusSign = 189,
    vbKeyPeriod = 190,
    vbKeySlash = 191,
    vbKeyEnye = 192,
};

// The platform's key code of a Qt key event (F5 116, Delete 46, Backspace 8, letters by
// their capital, keypad digits 96 to 105...); 0 for keys it has none for.
int KeyCodeOf(const QKeyEvent &event);

} // namespace platform
