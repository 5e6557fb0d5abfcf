#pragma once

// The most characters a user may type into a text box. The limit stops typing and pasting
// only: a text the program writes into the box (an account's stored code in display form,
// a stored name) is shown whole, and the user may shorten it but not lengthen it. The
// box's own maximum length would cut what the program writes, and a save would then store
// the cut text.

class QLineEdit;

namespace accounts {

// Sets (or changes) the typing limit of a box.
void LimitaTecleo(QLineEdit *caja, int largo);
// The box's typing limit; 0 when it has none.
int LimiteTecleo(const QLineEdit *caja);

} // namespace accounts
