#pragma once

// The replication's targets and which tables each takes: the active points of sale of the
// company's V_TA_TPV, by the group of tables a table belongs to and their exception flags,
// and the company-group database, by the "GRP_..." settings. A save reads them once: the
// record of its changes asks which copies take each change, and its replication goes
// through the same list.

#include <QString>
#include <QVariant>

#include <array>
#include <optional>
#include <vector>

namespace ado {
class Recordset;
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

// The operation switches of a target: whether it takes inserts, updates and deletes.
struct Switches {
    bool inserts = false;
    bool updates = false;
    bool deletes = false;

    // Points of sale take every operation.
    static Switches all() { return {true, true, true}; }
    // A text of digits ("GRP_Tipos") whose first, second and third characters allow each
    // when "1".
    static Switches of(const QString &types)
    {
        const auto allows = [&](int i) { return types.mid(i, 1) == QLatin1String("1"); };
        return {allows(0), allows(1), allows(2)};
    }
};

bool TablaHabilitadaGrupo(const QString &Tabla, const AjustesGrupo &ajustes);
// Whether the group takes a change of `Tabla`: as TablaHabilitadaGrupo, the access rows
// under either of their names (PLANOR_USUARIO, PLANOR_USUARIOS).
bool TomaElGrupo(const QString &Tabla, const AjustesGrupo &ajustes);

// A password as kept in a setting or in V_TA_TPV: in clear, or in the suite's encoded form.
QString ClaveLegible(const QString &guardada);

// One active point of sale (INTERNET and BAJA both 0), as V_TA_TPV holds it.
struct PointOfSale {
    QVariant code;    // as stored: the row's own updates name it so
    QString codeText; // the same as text
    QString description;
    QString server; // the Server column, untrimmed
    QString database;
    QString login;
    QString password;           // as stored (see ClaveLegible)
    std::array<bool, 4> except; // articles, prices, accounts, tables
    bool connected = false;     // CONECTADO: recorded as reached

    // The target's name in the record of pending changes: "PV:" and the trimmed code.
    QString targetName() const;
    // The point of sale as the operator's messages name it.
    QString shownName() const { return QStringLiteral("Punto de ventas ") + description; }
};

// The groups of tables points of sale take, each kept from a point of sale by its flag.
enum class PointOfSaleTables { Articles, Prices, Accounts, Tables, Settings, None };
PointOfSaleTables PointOfSaleTablesOf(const QString &table);
// Whether a point of sale takes a change of a table of that group.
bool Takes(const PointOfSale &point, PointOfSaleTables tables);

// The targets as one save or one replay reads them: each part read at its first question.
class TargetList {
public:
    // The statement that reads the active points of sale, in code order.
    static QString pointsOfSaleQuery();
    // The points of sale of a recordset opened on pointsOfSaleQuery().
    void setPointsOfSale(ado::Recordset &rs);
    const std::optional<std::vector<PointOfSale>> &pointsOfSale() const { return m_points; }

    void setGroupSettings(const AjustesGrupo &settings) { m_settings = settings; }
    const std::optional<AjustesGrupo> &groupSettings() const { return m_settings; }

    // Whether any copy takes a change of a table now: an active point of sale the table's
    // group of tables is not kept from, or the company group by its settings. A part read
    // here is read on the company connection as it stands (inside the save's transaction);
    // a reading that fails is logged and counts as taking it.
    bool takes(const QString &table);

private:
    std::optional<AjustesGrupo> m_settings;
    std::optional<std::vector<PointOfSale>> m_points;
    bool m_pointsUnread = false; // the points of sale could not be read for takes()
};

} // namespace replication
