#pragma once

// Replication of master-row changes: after a window has committed a save or a deletion of a
// master row in the company database, the change is repeated in every active point of sale
// (V_TA_TPV) and in the company-group database (settings "GRP_..."). A window names the
// change in a replication::ChangeSet (Pendientes.h), which records it with the save and
// replicates it after the commit; ReplicationRun.h tells how a run goes.

#include <QString>
#include <QStringList>

#include <array>

namespace data {
class DB_Dll;
}

namespace replication {

// The operations of a change.
enum OperacionReplica : long {
    ReplicaGraba = 1,     // insert the row where it is missing, else update it
    ReplicaActualiza = 2, // the same as ReplicaGraba
    ReplicaBorra = 3,     // delete the row
};

// The routine the replication's error box and error log name (the system's own name of it).
inline QString ReplicationRoutineLabel()
{
    return QStringLiteral("ActualizaGEmpresas");
}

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
// gOpenFlag of the result tells whether it could be opened. A failed open is told by the
// opening itself, with its retry, unless `MuestraError` is false (the caller tells the
// user then). A target's lost link is reopened silently or fails its statement: it never
// asks to close the program.
data::DB_Dll &ConectaBaseDestino(QString Servidor, QString Base, QString Usuario,
                                 const QString &Clave, bool MuestraError = true);

// The columns of `Tabla` on the connection of `Base`, in table order, joined by ",",
// without those named like an Excluir (any case); each name in brackets with ConCorchetes.
// `Tipos` receives their data-type numbers joined by ",". A missing table gives "".
QString VerificaCampos(const QString &Tabla, data::DB_Dll &Base, const QString &Excluir1,
                       const QString &Excluir2, const QString &Excluir3, const QString &Excluir4,
                       bool ConCorchetes, QString &Tipos, const QString &Excluir5 = {});

// Closes every target connection kept open (when the company changes, and in tests).
void CierraDestinos();

} // namespace replication
