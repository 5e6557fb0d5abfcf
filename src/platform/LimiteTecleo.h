#pragma once

// The most characters a user may type into a text box, as the platform's text boxes keep
// it: the limit stops typing and pasting only. A text the program writes into the box (a
// stored code in display form, a date with its time) is shown whole, and the user may
// shorten it but not lengthen it. The box's own maximum length would cut what the program
// writes, and a save would then store the cut text.

class QLineEdit;

namespace platform {

// Sets (or changes) the typing limit of a box.
void LimitaTecleo(QLineEdit *caja, int largo);
// The box's typing limit; its maximum length when it has none.
int LimiteTecleo(const QLineEdit *caja);

} // namespace platform
