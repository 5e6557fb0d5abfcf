#pragma once

// The connections registered on this computer: "BASES.TXT" in the program folder, one
// connection a line, five comma-separated fields (name, database, login, stored password,
// server). The selection window adds lines with AgregaBaseRegistrada and reads them to fill
// its list and its boxes.

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace data {

// One line of the file. `password` holds the stored form as written.
struct BaseRegistrada {
    QString nombre;
    QString dbName;
    QString usuario;
    QString password;
    QString servidor;
};

// The file's full path: the program folder followed by "BASES.TXT".
QString RutaBases();

// True when the file can be opened for reading: false for a missing file, a folder, a file
// that cannot be read and an empty path.
bool ExisteArchivo(const QString &ruta);

// The name (key) of an entry: the database, " / ", the server cut before its first ":";
// both upper-cased and trimmed.
QString NombreBaseRegistrada(const QString &dbName, const QString &servidor);

// Appends one connection. The password is stored in the utility object's stored form; a
// non-empty instance adds "/" + instance + ":" to the server, and the Oracle flag puts "#"
// in front of it. A last line without its line end is closed first with a CR.
// Raises platform::VbError when a value would break the file's fields (a comma, a line
// break, a leading double quote), when the file cannot be written, or when another user
// owns it or may write it.
void AgregaBaseRegistrada(const QString &Nombre, const QString &DBName, const QString &Usuario,
                          const QString &Password, const QString &Servidor,
                          const QString &Instancia, bool &EsOracle);

// The records of a file's text, read as the platform's comma-separated field input does:
// fields five at a time, ended by a comma or a line end, blanks before a field skipped, a
// field opened by a double quote read up to the next one. A last record cut short by the
// end of the text keeps what it has when anything of it is not blank.
std::vector<BaseRegistrada> LeeRegistros(const QByteArray &texto);

// The records of the file; none when it is missing, cannot be read, or another user owns
// it or may write it (or its folder).
std::vector<BaseRegistrada> LeeBasesRegistradas();

// The names of the records whose trimmed name is not empty, in file order.
QStringList NombresBasesRegistradas();

// The first record whose trimmed name equals the trimmed `nombre` exactly (case counts),
// with its password turned back into clear text.
std::optional<BaseRegistrada> BuscaBaseRegistrada(const QString &nombre);

} // namespace data
