#pragma once

// What the user is asked and told about the embedded database files: another program
// holding a database locked, and a damaged database file.

#include <QString>

namespace data {

// "Base de datos ocupada", with Reintentar and Cancelar: true when the user wants to wait
// again for the database another program holds.
bool PreguntaBaseOcupada(const QString &base);
// How many times the user has answered Cancelar there: a routine that sees the count change
// while it ran knows the user stopped it, and has been told why.
int CancelacionesBaseOcupada();

// The file of the database is damaged: which file, that nothing more is written to it in
// this session, and that it must be restored from its copy.
void AvisaBaseDanada(const QString &base, const QString &archivo);
QString TextoBaseDanada(const QString &base, const QString &archivo);
inline QString TituloBaseDanada()
{
    return QStringLiteral("Base de datos dañada");
}

// Makes the database layer ask and tell the user through the two above.
void InstalaAvisosBase();

} // namespace data
