#pragma once

// The trigger that ties a host window's code box to its look-up control: called from the
// key-up of every code box that has a look-up, it asks the control's catalogue about the
// table the box's tag (dynamic property "Tag") names, and places the control over the box
// and opens it, or refreshes it when it is already open. The box is reached through its
// "text" and "cursorPosition" properties, so any text box serves.

#include <QString>
#include <Qt>

#include <functional>

class QLineEdit;
class QLoggingCategory;
class QWidget;

namespace lookup {

class BusquedaCodigo;

// `keyCode` is the platform's key code of the key released (platform::KeyCodeOf); `modo` is
// the placement: "0" over the box wherever it sits in the window, "1" at the box's place in
// its own container.
void ActivaBusquedaCodigo(BusquedaCodigo &control, QWidget &caja, int keyCode,
                          const QString &modo = QStringLiteral("0"));

// A host's key-up in a code box, as every host does it: the control gets the program's
// connection string, the logged user (whose rights decide the direct add) and the box's
// text to search for, then the trigger runs with placement "0". A key pressed or released
// with Ctrl or Alt held (a shortcut of the box or a tab's letter) is no typing and opens
// nothing.
void ActivaDesdeCaja(BusquedaCodigo &control, QWidget &caja, int keyCode,
                     Qt::KeyboardModifiers modificadores = {});

// Keeps, for every key, the modifiers it was last pressed with: a key is judged by its
// press, since Ctrl+A typed fast releases Ctrl before the A. Installed once on the
// application by the first look-up control; a host's key-up then reads it through
// ActivaDesdeCaja.
void VigilaPulsaciones();

// A host's handling of a code picked in the control's list, as every host does it: the code
// goes into the box, the box takes the focus, `enter` presses Enter in it and the list
// hides. A failing step is logged to `category` and the next still runs.
void TakePickedCode(BusquedaCodigo &control, QLineEdit &caja, const std::function<void()> &enter,
                    const QLoggingCategory &category);

// A text the list hands back to a box, held to what the box takes from the user: its
// maximum length and its typing limit.
QString TextoParaCaja(const QLineEdit &caja, QString texto);

} // namespace lookup
