#pragma once

// The search box's most characters, as the platform's text boxes keep it: a limit on what
// the user types or pastes only. A text the program writes into the box (the host box's
// text, a date with its time) is shown whole; the user may shorten it, not lengthen it.

class QLineEdit;

namespace lookup {

// Sets (or changes) the typing limit of a box.
void LimitaTecleo(QLineEdit *caja, int largo);
// The box's typing limit; its maximum length when it has none.
int LimiteTecleo(const QLineEdit *caja);

} // namespace lookup
