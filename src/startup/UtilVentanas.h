#pragma once

// Window utilities shared by the program's windows: the account window's status bar and
// its currency list. (The skin, the window personalisation and the upper-case key filter
// join these with the window-utilities work.)

class QComboBox;
class QStatusBar;
class QString;

namespace startup {

// Set by CargaMonedas: the company works with several currencies.
extern bool gMultiMoneda;

// Fills the status bar's panels (labels named "VERSION", "SERVER", "BASEDEDATOS",
// "USUARIO", "CAJA", "MENSAJE"): the message always, the rest on the first call only.
// Every error is passed over.
void ActualizaBarraEstado(QStatusBar *barra, const QString &mensaje);

// Shows the currency list and fills it from TA_MONEDAS when the company works with several
// currencies; hides it otherwise. Errors go to the caller.
void CargaMonedas(QComboBox *combo);

} // namespace startup
