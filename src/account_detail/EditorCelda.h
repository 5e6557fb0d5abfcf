#pragma once

// The in-place editor the detail windows lay over a cell of their grids.

class QLineEdit;
class QTableWidget;

namespace account_detail {

// Writes the text of an open in-place editor into its cell (`fila`, `columna`; the grid's
// current cell when they are not given) and closes it, its text kept for the check that
// follows. Every way of leaving the editor comes here. False when it was not open.
bool EscribeEditorAbierto(QTableWidget &grilla, QLineEdit &editor, int fila = -1,
                          int columna = -1);

// True when a focus change that takes the focus from an editor is the user leaving it for
// another control (Tab, Shift+Tab, a click), not a message box or another window taking it
// for a moment.
bool DejaElEditor(int motivoFoco);

} // namespace account_detail
