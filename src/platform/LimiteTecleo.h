#pragma once

// What a user may put into a one-line text box.
// - The most characters, as the platform's text boxes keep it: the limit stops typing and
//   pasting only. A text the program writes into the box (a stored code in display form, a
//   date with its time) is shown whole, and the user may shorten it but not lengthen it.
//   The box's own maximum length would cut what the program writes, and a save would then
//   store the cut text.
// - No control characters: a tab or a line break pasted or dropped into the box becomes
//   the blank the box shows for it (a CR LF pair one blank), and any other control
//   character a blank as well. The box would otherwise keep them, and a save store them.
//   The invisible format characters (direction marks and overrides, characters of no width)
//   are left out.

#include <QString>

class QLineEdit;

namespace platform {

// Sets (or changes) the typing limit of a box.
void LimitaTecleo(QLineEdit *caja, int largo);
// The box's typing limit; its maximum length when it has none.
int LimiteTecleo(const QLineEdit *caja);
// The text as a one-line box takes it from the user.
QString TextoDeUnaLinea(const QString &texto);
// Every one-line box of the program takes the user's text as above (one without a
// validator of its own). Called once the application exists; a second call does nothing.
void InstallOneLineBoxes();

} // namespace platform
