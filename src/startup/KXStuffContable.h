#pragma once

// The shared start-up module: the start-up sequence and its command-line switches, the
// company settings, the access log, the statistics database, the configuration reader and
// writer over TA_CONFIGURACION, the point-of-sale connection and small conversions.

#include "data/ConexionServidor.h"
#include "data/SharedState.h"
#include "startup/Sentencias.h"

#include <QDateTime>
#include <QHash>
#include <functional>
#include <optional>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace startup {

// Module values of the start-up, shared by every window. The logged user and the
// confidentiality switch are read by the data-access layer, so they live there.
using data::gConfidencialidad;      // setting SS_CONFIDENCIALIDAD is "SI"
using data::gUsuarioActivo;         // "@UsuarioLogeado", else "@Usuario"
extern QString gSeccionIni;         // computer name "|" Windows user, both upper case
extern bool gFlatToolbars;          // INI "FlatToolbars" of that section is not 0
extern QString gParametroAdicional; // "@ParametroAdicional"
extern QString gMenu;               // "@Menu"
extern QString gCaja;               // "@Caja"
extern QString gDsnReporte;         // report connection text (holds the password)
extern bool gSoloMayusculas;        // setting ESCRIBE_SOLO_MAYUSCULAS is "SI"
extern QString gPeriodoActivo;      // setting PERIODO as stored
extern QString gTablaConfiguracion; // name of the configuration table
// The current account code, without "-": set by the windows that take an account, read by
// the detail windows to know which account to show.
extern QString gCuentaActual;

// The process's command line: the arguments without the program path, joined by blanks.
void FijaLineaComando(const QString &lineaComando);
QString LineaComando();

// The value of one switch ("@Server", ...) in a command line: from the first occurrence of
// its name (any case) to the next ";", every "=" removed, outer blanks trimmed; empty when
// the name or its ";" is missing.
QString LeeParametro(const QString &lineaComando, const QString &nombre);

// The login values of a command line, as the start-up takes them.
struct ParametrosLinea {
    QString parametroAdicional, menu, servidor, dbName, usuario, password, usuarioLogeado, caja;
};
// Reads the eight switches; an empty "@UsuarioLogeado" becomes the "@Usuario" value.
ParametrosLinea LeeParametros(const QString &lineaComando);

// What the start-up hands the query engine once the main connection is open. The engine sits
// above the start-up, so the program installs the step that passes them on.
struct QuerySettings {
    QString connectionString;
    bool useQueryMasks = true;
    QString queryMaskFile; // "consultas.qvr" in the program folder
};
void setQuerySettingsHook(std::function<void(const QuerySettings &)> hook);
// The last step of the start-up, with the company open: the replay of the changes still to
// repeat in the other databases, which sits above the start-up and is installed by the
// program.
void setAfterStartHook(std::function<void()> hook);

// The start-up sequence. Ends the program when the main connection cannot be opened.
void IniciaSistema();
// The company settings into gSoloMayusculas, gPeriodoActivo and gConfidencialidad.
void IniContable();
// Writes one access-log row; with ValidaAcceso and no menu right, refuses and ends.
void RegistraAcceso(const QString &NombreFormulario, bool ValidaAcceso);
// Opens the statistics database and makes sure its "TimeOut" setting exists.
QVariant ConectaEstadisticas();

// The statistics login and password: settings of the installation, from the environment
// (PLANOR_ESTADISTICAS_USUARIO, PLANOR_ESTADISTICAS_CLAVE) or from "kx000pr.ini", section
// "Estadisticas", keys "Usuario" and "Clave".
QString UsuarioEstadisticas();
QString ClaveEstadisticas();

// Configuration keys of the company database (Cfg, GrabaCfg) and of the statistics
// database (CfgQV, GrabaCfgQV). A missing key reads " ", a Null column the empty text.
QString Cfg(const QString &Campo, QString *ValorAux = nullptr);
QString CfgQV(const QString &Campo, QString *ValorAux = nullptr);
void GrabaCfg(const QString &Clave, const QVariant &Valor, const QString &ValorAux,
              bool PoliticaNegocio, const QString &Grupo);
// The statements that write one company key as GrabaCfg does (the row updated when the key
// is stored, added when it is not), for a caller that runs them inside its own transaction.
std::vector<BoundStatement> SentenciasGrabaCfg(const QString &Clave, const QString &Valor,
                                               const QString &ValorAux, bool PoliticaNegocio,
                                               const QString &Grupo);
void GrabaCfgQV(const QString &Clave, const QVariant &Valor, const QString &ValorAux,
                bool PoliticaNegocio, const QString &Grupo, bool RecortaValor);
// Cfg that also finds a key the writers stored in upper case when it is asked in another
// case. Read at every call, as every settings reader is: a change made at another
// workstation counts from the next question on.
QString CfgVigente(const QString &Campo);
// A key's row in the settings table: its value and its auxiliary text, Nulls as empty text.
struct ValorCfg {
    QString valor;
    QString aux;
};
// The rows of several keys of `tabla`, read with one statement on `db`, by the key trimmed
// and upper-cased; a key with no row is missing from the answer, and of two rows of one key
// the first answers, as a read of the key alone. Nothing when the statement could not be run
// (the data layer has reported it); an error while reading the rows is raised.
std::optional<QHash<QString, ValorCfg>> LeeClavesCfg(data::DB_Dll &db, const QString &tabla,
                                                     const QStringList &Claves);
// Whether the settings table `tabla` is missing from the company `db` has open; the user is
// told once per opening, as every settings reader tells it.
bool FaltaTablaConfiguracion(data::DB_Dll &db, const QString &tabla);

// Point-of-sale connection on gDBRemota; records in V_TA_TPV whether it was reached.
bool ConectaBaseRemota(const QString &Servidor, const QString &DBName, const QString &Usuario,
                       const QString &Password, const QString &CodigoTPV);
// The database server's date and time, to the second.
QDateTime FechaServidor();
bool EsVerdadero(const QString &texto);
QString FormatoFecha();     // "dd/mm/yy"
QString FormatoHora();      // "hh:mm"
QString FormatoFechaHora(); // "dd/mm/yy hh:mm"
QString QuitaHastaBarra(const QString &texto);

} // namespace startup
