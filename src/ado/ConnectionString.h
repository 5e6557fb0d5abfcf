#pragma once

// The OLE DB-style connection strings the system builds, read into their parts, and the
// ODBC strings made from them.

#include <QString>

namespace ado {

struct ConnectionParts {
    QString provider;         // as written ("SQLOLEDB", "OraOLEDB.Oracle.1", ...)
    QString server;           // "Server", "Address" (or "Data Source" for SQL Server)
    QString dataSource;       // "Data Source" as written
    QString database;         // "Database" or "Initial Catalog"
    QString user;             // "UId", "User Id", "User"
    QString password;         // "Pwd", "Password"
    long connectTimeout = -1; // -1 when the string gives none
    QString language;         // "Current Language" or "Language": the login's language
    // "Encrypt=no" (or "false", "optional"): the connection may go without TLS when the
    // server offers none; set per registered connection for a named older server.
    bool allowUnencrypted = false;
};

enum class ProviderKind {
    SqlServer, // SQLOLEDB and its successors, or no provider
    Embedded,  // SQL Server provider with the embedded server name
    Oracle,
    Jet,
    SqliteOdbc, // test provider: the ODBC path on Debian's SQLite ODBC driver
    Unknown,
};

// Reads "name=value;" pairs. Names ignore case and blanks around them; a value may be
// quoted with " or ' (a doubled quote stands for itself); a piece without "=" belongs to
// the value before it, so an unquoted ";" in a password stays in the password.
ConnectionParts parseConnectionString(const QString &s);

ProviderKind providerKind(const ConnectionParts &p);

// The provider name for the ODBC path on the SQLite ODBC driver (tests), with the
// database file as "Data Source"; statements go to the file as written.
inline constexpr const char *sqliteOdbcProvider = "Planor.SQLiteODBC";

// A value as ODBC reads it: in braces with every "}" doubled, so no character of the
// value can end it early or add an attribute.
QString odbcValue(const QString &value);

// FreeTDS does not undo a doubled "}" and ends a braced value at its first "};", so no value
// holding "{", "}" or NUL can reach it whole: the message that refuses the first such
// value, naming its field; empty when every value can go.
QString freeTdsRefusal(const ConnectionParts &p);

// The FreeTDS string for SQL Server: DRIVER, SERVER, Port (from "host,port", else 1433
// unless the server names an instance), DATABASE (when given), UID, PWD,
// ClientCharset=UTF-8, and the encryption: required with the server's certificate checked
// against the system's authorities, or, for a connection that allows it, only asked for.
// Values are braced; freeTdsRefusal must have passed them.
QString sqlServerOdbcString(const ConnectionParts &p);

} // namespace ado
