#pragma once

// Opening a data-access object's connection: the SQL Server or Oracle string built from
// its login values, the retry through the database-selection window after a failure, the
// administrator check, and the Access (Jet) opening. The DB_Dll members call these.

#include "platform/VbError.h"

#include <QString>

namespace data {

class DB_Dll;

// The user logged into the suite, and the password last typed in the selection window.
inline QString gUsuarioActivo;
inline QString gPassWordIngresada;

// The Oracle provider (the SQL Server and Jet names are DB_Dll's read-only properties).
inline QString ProveedorOracle()
{
    return QStringLiteral("OraOLEDB.Oracle.1");
}

// A value as it enters a connection string: as it is, unless it holds ";" or "=", begins
// with a quote or has blanks at its ends; then in double quotes with every inner double
// quote doubled, so no value can end its pair early or add an attribute.
QString ValorCadenaConexion(const QString &valor);

// The connection string of a server: Oracle when the server name holds "#" anywhere
// (the database is then the data source), else SQL Server with its default time-out and
// `extended` appended as given.
// A server that KX000p.INI's section [SinCifrado] names with "Si" (or 1): an older server
// without TLS, reached with encryption only asked for, never required.
bool ServidorSinCifrado(const QString &servidor);
QString CadenaConexionServidor(const QString &servidor, const QString &dbName,
                               const QString &usuario, const QString &clave,
                               const QString &extended);

// The Jet string of an Access file; `clausulaClave` is the database-password clause.
QString CadenaConexionLocal(const QString &proveedor, const QString &dbName,
                            const QString &cadenaID, const QString &usuario,
                            const QString &cadenaPWD, const QString &clave,
                            const QString &extended, const QString &clausulaClave = {});

// The connection-error text shown with the retry question: built from the provider's
// first error, the executable name and the main object's server and login (never its
// password).
QString MensajeErrorConexion(const platform::ProviderError &error, const QString &nombreProceso,
                             const QString &servidor, const QString &usuario);
// A text that may be shown or logged, with the password (when it is long enough to be
// told apart from ordinary words) masked.
QString SinClave(const QString &texto, const QString &clave);
inline QString TituloErrorConexion()
{
    return QStringLiteral(" Error de Conexion a Base de Datos");
}

// Opens `db` on its server from its login values (or from `ConnString` when not blank);
// the outcome is db.gOpenFlag.
void OpenServerADODB(DB_Dll &db, bool PideParametrosSQL = false, int lCursor = 3,
                     const QString &ConnString = {}, bool ValidaAdmin = true,
                     bool MuestraError = true);
// Opens `db` on an Access file (db.gDBName, picked in a file dialog when blank).
void OpenLocalADODB(DB_Dll &db, const QString &ConnString = {},
                    const QString &CadenaID = QStringLiteral("User Id"),
                    const QString &CadenaPWD = QStringLiteral("Password"));

} // namespace data
