#pragma once

// Replication of master-row changes: after a window has committed a save or a deletion of a
// master row in the company database, ActualizaGEmpresas repeats it in every active point
// of sale (V_TA_TPV) and in the company-group database (settings "GRP_...").
//
// Typical calls (key values in SQL form: text quoted with data::quotedLiteral):
//   ActualizaGEmpresas("@ADMIN_PLANOR", ReplicaGraba, quotedLiteral(codigo));
//   ActualizaGEmpresas("PLANOR_USUARIO", ReplicaGraba, quotedLiteral(codigo),
//                      quotedLiteral(grupo));                 // one access row
//   ActualizaGEmpresas("PLANORCCOSTO_UNEG", ReplicaBorra, quotedLiteral(codigo),
//                      quotedLiteral(unidad));               // every line of the unit
//   ActualizaGEmpresas("PLANORADIC", ReplicaBorra, quotedLiteral(codigo));

#include <QString>
#include <QStringList>

#include <array>

namespace data {
class DB_Dll;
}

namespace replication {

// The operations of ActualizaGEmpresas.
enum OperacionReplica : long {
    ReplicaGraba = 1,     // insert the row where it is missing, else update it
    ReplicaActualiza = 2, // the same as ReplicaGraba
    ReplicaBorra = 3,     // delete the row
};

// Repeats a committed change of `Tabla` (the "@ADMIN_" marker, any case, is ignored) in
// every target. `Valor1`..`Valor6` are the values of the table's key columns in order (see
// ObtieneCamposClave), already in SQL form; an empty one skips that column. `Condicion` is
// an extra SQL condition written by the program itself, never by a user. Every row the
// key and condition select in the company database reaches each target by its own full
// key. A call with no key value and no condition, or with a value for a key column the
// table lacks, is refused (it would reach rows it was not meant for). Nothing is raised:
// an unreachable target and a statement a target refuses are told to the user (and the
// refused statement written to AUX_ERR), and the other targets are still updated.
void ActualizaGEmpresas(const QString &Tabla, long Operacion, const QString &Valor1 = {},
                        const QString &Valor2 = {}, const QString &Valor3 = {},
                        const QString &Valor4 = {}, const QString &Valor5 = {},
                        const QString &Valor6 = {}, const QString &Condicion = {},
                        const QString &Reservado = {}, bool Indicador = false);

// The key columns of a table, up to eight, in order; empty names after the last one. The
// "@ADMIN_" marker is removed first; names compare without regard to case, as written (a
// name in brackets, with an owner or with blanks around it matches no rule).
std::array<QString, 8> ObtieneCamposClave(const QString &Tabla);

// Whether the table is repeated in the company-group database, by the settings
// "GRP_Deshabilitado", "GRP_Tablas" and (for PLANOR and PLANORADIC) "GRP_CHECKS".
bool TablaHabilitadaGrupo(const QString &Tabla);

// The setting that holds the group login's password (stored in clear or in the suite's
// encoded password form).
inline QString ClaveGrupoSetting()
{
    return QStringLiteral("GRP_Password");
}

// The open connection of a target: an empty Servidor, Base or Usuario is taken from the
// group settings; the server name ends at its first ":". Connections stay open for the
// next replication, and a kept one is used again only while it still answers a statement;
// gOpenFlag of the result tells whether it could be opened (the caller tells the user). A
// target's lost link is reopened silently or fails its statement: it never asks to close
// the program.
data::DB_Dll &ConectaBaseDestino(QString Servidor, QString Base, QString Usuario,
                                 const QString &Clave);

// The columns of `Tabla` on the connection of `Base`, in table order, joined by ",",
// without those named like an Excluir (any case); each name in brackets with ConCorchetes.
// `Tipos` receives their data-type numbers joined by ",". A missing table gives "".
QString VerificaCampos(const QString &Tabla, data::DB_Dll &Base, const QString &Excluir1,
                       const QString &Excluir2, const QString &Excluir3, const QString &Excluir4,
                       bool ConCorchetes, QString &Tipos, const QString &Excluir5 = {});

// Closes every target connection kept open (when the company changes, and in tests).
void CierraDestinos();

} // namespace replication
