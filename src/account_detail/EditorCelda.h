#pragma once

// The in-place editor the detail windows lay over a cell of their grids.

class QLineEdit;
class QTableWidget;

namespace account_detail {

// Writes the text of an open in-place editor into the grid's current cell and closes it,
// its text kept for a check that follows. A save calls it first: a value typed and not yet
// confirmed with Enter is saved, or refused, with the rest. False when it was not open.
bool EscribeEditorAbierto(QTableWidget &grilla, QLineEdit &editor);

} // namespace account_detail
