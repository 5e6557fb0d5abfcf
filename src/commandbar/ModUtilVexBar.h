#pragma once

// The command bar's module: who the user is, which database is open, and the bar style
// the suite's settings file "kx000pr.ini" gives them. Nothing is cached: every call reads
// the environment, the command line and the file again.

#include <QString>

#include <functional>

namespace commandbar::ModUtilVexBar {

// Folders end in "/" here; a text already ending in "/" or "\" is left as it is.
QString AsegurarBarraFinal(const QString &texto);
// The user: USERNAME, trimmed, else "DEFAULT".
QString ObtieneUsuarioWindows();
// The computer: COMPUTERNAME, trimmed (empty when it is not set).
QString ObtieneNombreEquipo();
// The database: "@dbname=" on the command line, else DRQ_DBNAME, GDBNAME, DBNAME,
// else "DEFAULT".
QString ObtieneNombreBase();
QString LeeParametroLinea(const QString &clave);
QString RutaIni(const QString &archivo);
QString LeeIni(const QString &archivo, const QString &seccion, const QString &clave,
               const QString &defecto);
int LeeEstiloSeccion(const QString &archivo, const QString &seccion);
QString BuscaSeccionStyles(const QString &archivo);
QString ResuelveSeccionEstilo(const QString &archivo, const QString &usuario, const QString &base);
int ObtieneEstiloBarra(const QString &usuario, const QString &base);
int MapeaEstiloSuite(int n);

// The process command line after the program name. Tests set their own; an empty
// override goes back to the real one.
QString LineaComando();
void setLineaComando(const QString &linea);
// The suite's INI object as the style lookup asks it (file, section, key, default);
// tests may stand in for it.
using LectorSuite =
    std::function<QString(const QString &, const QString &, const QString &, const QString &)>;
void setLectorSuite(LectorSuite lector);

} // namespace commandbar::ModUtilVexBar
