#pragma once

// The suite's question before typed work is thrown away, and the rule of every window that
// holds typed work: each way of closing it (its close box, CERRAR, Esc where Esc closes) and
// each way of loading another account into it asks first, and only when something typed
// would be lost; No keeps the window open with its typing as it was. Closing a window by its
// close box used to ask nothing (the main window's even ended the program with a new account
// typed in it), so typed work was lost without a word: every window now asks here.

class QCloseEvent;
class QWidget;

namespace suite {

// "¿Está seguro de abandonar la carga de datos?" (Yes and No, No preselected, warning
// icon, "Atención!!!"): true for Yes.
bool ConfirmaAbandono();

// True when the window may drop what it holds: nothing typed would be lost, or the user
// gives it up.
bool DejaTrabajo(bool hayTrabajo);

// The same, asked over the window whose work it is: another window (the main one, whose
// command or closing asks) would show the question over itself with the work out of sight,
// and after No the window kept would stay behind it. The window comes to the front first.
bool DejaTrabajo(bool hayTrabajo, QWidget &ventana);
// A close about to drop typed work asks first, over the window; on No the close is refused
// (the event ignored) and false comes back, so the window keeps running as it was.
bool CierreAceptado(QCloseEvent *evento, bool hayTrabajo, QWidget &ventana);

// Shows the window (restored when minimised), raises it and makes it the active window,
// which a message box takes as its parent; the activation is waited for a moment, as the
// desktop gives it in its own time.
void TraeAlFrente(QWidget &ventana);

} // namespace suite
