#pragma once

// Inside the replication: the group settings read at once, the open target connections
// and what is known of each target's tables.

#include "startup/Sentencias.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

namespace data {
class DB_Dll;
}

namespace replication {

// The "GRP_..." settings, each as the settings reader gives it (a missing key reads " ").
struct AjustesGrupo {
    QString deshabilitado; // "GRP_Deshabilitado"
    QString tablas;        // ValorAux of "GRP_Tablas"
    QString checks;        // "GRP_CHECKS"
    QString tipos;         // "GRP_Tipos"
    QString servidor;      // "GRP_Server"
    QString base;          // "GRP_Base"
    QString usuario;       // "GRP_User"
    QString clave;         // the group password setting, decoded
};

// All group settings in one reading of the company's configuration table.
AjustesGrupo LeeAjustesGrupo();

bool TablaHabilitadaGrupo(const QString &Tabla, const AjustesGrupo &ajustes);
// Whether the group takes a change of `Tabla`: as TablaHabilitadaGrupo, the access rows
// under either of their names (PLANOR_USUARIO, PLANOR_USUARIOS).
bool TomaElGrupo(const QString &Tabla, const AjustesGrupo &ajustes);

// A password as kept in a setting or in V_TA_TPV: in clear, or in the suite's encoded form.
QString ClaveLegible(const QString &guardada);

// The kept connection of a target with this login when it still reaches its database
// (checked with a statement); nothing when there is none or it no longer answers.
data::DB_Dll *DestinoVivo(const QString &servidor, const QString &base, const QString &usuario,
                          const QString &clave);

// Whether any copy takes a change of a table now: an active point of sale the table's group
// of tables is not kept from, or the company group by its settings. Each is read once, at
// the first question; a reading that fails counts as taking it.
class AlcanceReplica {
public:
    bool toma(const QString &Tabla);

private:
    std::optional<AjustesGrupo> m_ajustes;
    // The exception flags (articles, prices, accounts, tables) of each active point of sale.
    std::optional<std::vector<std::array<bool, 4>>> m_puntosDeVenta;
    bool m_sinLista = false; // the points of sale could not be read
};

using startup::EsIdentificadorSimple;
using startup::NombreSql;

// A target column: its name, data-type number and whether a replicated insert writes it
// (ID, IMAGEN, TRANSMISION, RECEPCION and OBSERVACIONES are left to the target).
struct ColumnaDestino {
    QString nombre;
    QString nombreSql; // as it enters a statement
    int tipo = 0;
    bool insertable = true;
};

// The columns of a table on an open target, in table order, read once per connection.
// A table missing on the target gives none.
std::vector<ColumnaDestino> ColumnasDestino(data::DB_Dll &destino, const QString &tabla);

// ---- One change repeated for the record of pending changes ----
// Targets are named "PV:" + the point of sale's trimmed code and "GRUPO"; "PV" and "GRUPO"
// also stand for a list of targets that could not be read.

// Targets a replay passes over: `hechos` have the change already; `caidos` failed earlier
// in the same run and count as failed again without being tried. `ajustes`, when given,
// keeps the group settings of the run: read at its first change, used by the rest.
struct OmisionesReplica {
    QSet<QString> hechos;
    QSet<QString> caidos;
    std::optional<AjustesGrupo> *ajustes = nullptr;
};

struct ResultadoReplica {
    QStringList hechos;      // targets that have the change now
    QStringList fallidos;    // targets that do not
    bool abandonada = false; // the user left the call in the error dialog
    bool rehusada = false;   // the change was refused before any target (logged)
    bool tomada = false;     // some target takes the change (tried now or had it before)
};

// The key column each key value of a change (ActualizaGEmpresas's Valor1..6) stands for (empty
// past the last).
std::array<QString, 6> ColumnasDeValores(const QString &Tabla);

struct Change;

// One change repeated in every target, telling which targets have it. `Condicion` is the
// extra condition ActualizaGEmpresas may be given (empty for a recorded change).
ResultadoReplica ReplicaEnDestinos(const Change &cambio, const QString &Condicion,
                                   const OmisionesReplica &Omisiones);

} // namespace replication
