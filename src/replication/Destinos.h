#pragma once

// Inside the replication: the open target connections and what is known of each target's
// tables.

#include "TargetList.h"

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

enum class EstadoDestino {
    Vivo,
    Cerrado,      // none kept, not open, or its link gone: a reopen may reach it
    SinRespuesta, // it held the check without answering: not worth another login this save
};

struct DestinoRevisado {
    data::DB_Dll *db = nullptr; // set when Vivo
    EstadoDestino estado = EstadoDestino::Cerrado;
};

// The kept connection of a target with this login when it still reaches its database
// (checked with a statement, given a short time to answer), and otherwise why not.
DestinoRevisado DestinoVivo(const QString &servidor, const QString &base, const QString &usuario,
                            const QString &clave);
// The same without a statement: open as far as the connection knows (for a target found
// alive earlier in the same run).
data::DB_Dll *DestinoAbierto(const QString &servidor, const QString &base, const QString &usuario,
                             const QString &clave);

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

// The key column each key value of a change stands for, in order (empty past the last).
std::array<QString, 6> ColumnasDeValores(const QString &Tabla);

} // namespace replication
