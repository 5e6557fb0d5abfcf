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
// value, naming its field, or the one that refuses a server that is no host name, address or
// instance name; empty when every value can go.
QString freeTdsRefusal(const ConnectionParts &p);

// The section of a FreeTDS configuration file a connection that requires encryption is
// opened through: FreeTDS checks a server's certificate only when such a section names the
// authorities to check it against, which its ODBC string has no attribute for. The name is
// made from the server's address alone.
struct FreeTdsSection {
    QString name;
    QString text; // "[name]" and its lines: host, port or instance, protocol, encryption, ca file
};
FreeTdsSection freeTdsSection(const ConnectionParts &p);

// Puts the section in the FreeTDS configuration file of this user and has FreeTDS read it
// (FREETDSCONF): one file per user in the user's runtime folder (XDG_RUNTIME_DIR), a folder
// of mode 0700 and a file of mode 0600 that hold the sections of every server the user's
// programs opened. Nothing of it is left per process, however the program ends. Empty when
// the section is in place, else why not, in Spanish.
QString useFreeTdsSection(const FreeTdsSection &section);

// The description of a failed open of a connection that requires encryption. When the
// driver reached the server but the encrypted link could not be set up (FreeTDS's "connection
// failed", by its number or its words, with no message of the server's login: a certificate
// this machine does not trust, one that does not name the address used, a server that offers
// no encryption or drops the handshake), it says so in Spanish and what to do, before the
// driver's words; otherwise the driver's words as they are.
QString encryptedOpenFailure(const QString &server, long native, const QString &description);

// Every statement of a SQL Server connection goes forward-only and read-only: the ODBC
// driver manager holds the cursor's type, scrolling and concurrency whatever a statement
// asks, so nothing opens a server cursor (sp_cursoropen), not even the "SET QUOTED_IDENTIFIER
// ON" Qt's driver sends as it connects on a scrollable cursor, which SQL Server-compatible
// servers refuse. Qt 6.4's driver asks for it by the cursor's type, Qt 6.8's by scrolling.
inline constexpr const char *kForwardOnlyStatements =
    "DMStmtAttr={*SQL_ATTR_CURSOR_TYPE=SQL_CURSOR_FORWARD_ONLY;"
    "*SQL_ATTR_CURSOR_SCROLLABLE=SQL_NONSCROLLABLE;*SQL_ATTR_CONCURRENCY=SQL_CONCUR_READ_ONLY};";

// The protocol every SQL Server login goes in: FreeTDS would otherwise try TDS 5.0 when the
// first attempt fails, sending the login without TLS.
inline constexpr const char *kFreeTdsVersion = "7.4";

// The FreeTDS string for SQL Server. A connection that requires encryption names its
// freeTdsSection (Servername=); one that allows an older server gives SERVER and Port and
// only asks for encryption. The port comes from "host,port", else 1433 unless the server
// names an instance. Then DATABASE (when given), UID, PWD, ClientCharset=UTF-8, the
// protocol version (kFreeTdsVersion) and kForwardOnlyStatements. Values are braced;
// freeTdsRefusal must have passed them.
QString sqlServerOdbcString(const ConnectionParts &p);

} // namespace ado
