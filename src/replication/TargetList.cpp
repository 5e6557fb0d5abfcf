// The replication's targets: the group settings, the active points of sale, and which tables
// each takes.

#include "TargetList.h"

#include "Log.h"
#include "ModGruposEmp.h"
#include "RowSync.h"

#include "ado/Ado.h"
#include "data/DB_Dll.h"
#include "platform/Vb.h"
#include "startup/KXStuffContable.h"
#include "suite/UtilGeneral.h"

#include <QHash>

#include <algorithm>

namespace replication {

namespace {

// The keys LeeAjustesGrupo asks for in a single read of the configuration table; the password key
// comes from ClaveGrupoSetting().
const QStringList &clavesGrupo()
{
    static const QStringList claves = {
        QStringLiteral("GRP_Deshabilitado"), QStringLiteral("GRP_Tablas"),
        QStringLiteral("GRP_CHECKS"),        QStringLiteral("GRP_Tipos"),
        QStringLiteral("GRP_Server"),        QStringLiteral("GRP_Base"),
        QStringLiteral("GRP_User"),          ClaveGrupoSetting()};
    return claves;
}

bool esIgual(const QString &a, const char *b)
{
    // Table names are compared without regard to case, so "planor_servicios" also matches
    // "PLANOR_SERVICIOS".
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// A flag of V_TA_TPV: Null is false, any value that is not zero true.
bool isFlagSet(const QVariant &v)
{
    // Null is handled first, so it never reaches ValueText.
    if (v.isNull())
        return false;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    // Any other type goes by its trimmed text: blank text is false, otherwise startup::EsVerdadero
    // decides.
    const QString t = platform::Trim(ValueText(v));
    return !t.isEmpty() && startup::EsVerdadero(t);
}

} // namespace

QString ClaveLegible(const QString &guardada)
{
    // Only a text that starts with the suite's key prefix after trimming is decoded; any other
    // text comes back as stored, untrimmed.
    if (!guardada.trimmed().startsWith(QLatin1String(suite::UtilGeneral::kPrefijoClave)))
        return guardada;
    try {
        return suite::utilGeneral().DecodificaClave(guardada);
    } catch (const platform::VbError &e) {
        qCWarning(lcReplication) << "a stored password could not be decoded:" << e.Description;
        return QString();
    }
}

AjustesGrupo LeeAjustesGrupo()
{
    // As the settings reader: a missing key reads " ", a Null value the empty text.
    QString tabla = startup::gTablaConfiguracion;
    // A blank configuration table name falls back to TA_CONFIGURACION.
    if (platform::Trim(tabla).isEmpty())
        tabla = QStringLiteral("TA_CONFIGURACION");
    const std::optional<QHash<QString, startup::ValorCfg>> leidos =
        startup::LeeClavesCfg(data::gDB(), tabla, clavesGrupo());
    // A failed read is only logged: every field then takes the default from the empty hash.
    if (!leidos)
        qCWarning(lcReplication) << "the group settings could not be read";
    const QHash<QString, startup::ValorCfg> filas =
        leidos.value_or(QHash<QString, startup::ValorCfg>());
    const auto fila = [&](const QString &clave) {
        // The lookup uses the upper-cased key; a key absent from the hash gives valor " " and an
        // empty aux.
        return filas.value(clave.toUpper(), {QStringLiteral(" "), QString()});
    };
    const auto valor = [&](const QString &clave) { return fila(clave).valor; };
    AjustesGrupo a;
    a.deshabilitado = valor(QStringLiteral("GRP_Deshabilitado"));
    // The table list is the row's aux text, not its value.
    a.tablas = fila(QStringLiteral("GRP_Tablas")).aux;
    a.checks = valor(QStringLiteral("GRP_CHECKS"));
    a.tipos = valor(QStringLiteral("GRP_Tipos"));
    a.servidor = valor(QStringLiteral("GRP_Server"));
    a.base = valor(QStringLiteral("GRP_Base"));
    a.usuario = valor(QStringLiteral("GRP_User"));
    a.clave = ClaveLegible(valor(ClaveGrupoSetting()));
    return a;
}

bool TablaHabilitadaGrupo(const QString &Tabla, const AjustesGrupo &ajustes)
{
    // Only the exact text "0" enables the group; a missing GRP_Deshabilitado reads " " and so
    // disables it, like "1", before any table is looked at.
    if (ajustes.deshabilitado != QLatin1String("0"))
        return false;
    // Every "@ADMIN_" is removed, so "@ADMIN_PLANOR" is matched as "PLANOR".
    const QString tabla = platform::Replace(Tabla, QStringLiteral("@ADMIN_"), QString());
    bool habilitada = false;
    QString lista = platform::Trim(ajustes.tablas);
    if (!lista.isEmpty()) {
        // A leading '|' lets the first name match "|name|" too: "ART|PLANOR|" becomes
        // "|ART|PLANOR|", which holds "|PLANOR|".
        if (!lista.startsWith(QLatin1Char('|')))
            lista.prepend(QLatin1Char('|'));
        // Any table whose name contains V_MV_STATUS or V_MV_CPTE is enabled whenever the list is
        // not blank.
        habilitada =
            lista.contains(QLatin1Char('|') + tabla + QLatin1Char('|'), Qt::CaseInsensitive)
            || tabla.contains(QLatin1String("V_MV_STATUS"), Qt::CaseInsensitive)
            || tabla.contains(QLatin1String("V_MV_CPTE"), Qt::CaseInsensitive);
    }
    // These two tables are enabled even with a blank list, as long as the group is enabled.
    if (esIgual(tabla, "MA_CONTACTOS_CUENTAS") || esIgual(tabla, "planor_servicios"))
        habilitada = true;
    // GRP_CHECKS can turn PLANOR and PLANORADIC off again. With gParametroAdicional "1" its first
    // character decides, otherwise its third. For example, "101" under any other parameter keeps
    // them on. A text shorter than three characters never disables them in that branch.
    if (esIgual(tabla, "PLANOR") || esIgual(tabla, "PLANORADIC")) {
        const QString checks = platform::Trim(ajustes.checks);
        if (!checks.isEmpty()) {
            const QChar primero = checks.at(0);
            const QChar tercero = checks.size() >= 3 ? checks.at(2) : QChar();
            if (startup::gParametroAdicional == QLatin1String("1")) {
                if (primero == QLatin1Char('0'))
                    habilitada = false;
            } else if (tercero == QLatin1Char('0')) {
                habilitada = false;
            }
        }
    }
    return habilitada;
}

bool TomaElGrupo(const QString &Tabla, const AjustesGrupo &ajustes)
{
    const QString tabla = platform::Replace(Tabla, QStringLiteral("@ADMIN_"), QString());
    // The check runs on the name with "@ADMIN_" already removed, so the two access-row names below
    // compare without it.
    if (TablaHabilitadaGrupo(tabla, ajustes))
        return true;
    // The access rows: the windows name them in the singular, the table is plural; a list
    // may name either.
    if (esIgual(tabla, "PLANOR_USUARIO"))
        return TablaHabilitadaGrupo(QStringLiteral("PLANOR_USUARIOS"), ajustes);
    if (esIgual(tabla, "PLANOR_USUARIOS"))
        return TablaHabilitadaGrupo(QStringLiteral("PLANOR_USUARIO"), ajustes);
    return false;
}

bool TablaHabilitadaGrupo(const QString &Tabla)
{
    // Each call reads the settings again; TargetList::takes reads them once and keeps them.
    return TablaHabilitadaGrupo(Tabla, LeeAjustesGrupo());
}

// ---- Points of sale ----

QString PointOfSale::targetName() const
{
    // For example, the code " 12 " gives "PV:12".
    return QStringLiteral("PV:") + platform::Trim(codeText);
}

PointOfSaleTables PointOfSaleTablesOf(const QString &table)
{
    using G = PointOfSaleTables;
    // The map is built once on first use; its keys are upper-cased, and so is the name looked up
    // below.
    static const QHash<QString, G> groups = [] {
        QHash<QString, G> g;
        const auto add = [&g](std::initializer_list<const char *> names, G group) {
            for (const char *n : names)
                g.insert(QString::fromLatin1(n).toUpper(), group);
        };
        add({"V_MA_ARTICULOS", "V_MA_INSUMOS", "S_TA_EQUIV", "V_MA_ARTCATREL"}, G::Articles);
        add({"V_MA_PRECIOS", "V_MA_PRECIOSCAB", "V_MA_Precios_Borrador"}, G::Prices);
        add({"PLANOR", "VT_CLIENTES", "VT_PROVEEDORES", "PLANORADIC", "MA_CLAVEPIN"}, G::Accounts);
        add({"TA_CCOSTO",       "TA_CONDIVA",     "TA_CUENTASIVA",      "TA_ESTADOS",
             "TA_MONEDAS",      "TA_PAISES",      "TA_TAREAS",          "TA_TIPODOCUMENTO",
             "TA_TIPOVEHICULO", "TA_USUARIOS",    "V_TA_BANCOS",        "V_TA_CAJAS",
             "V_TA_CATEGORIA",  "V_TA_COLORES",   "V_TA_CPRA_VTA",      "V_TA_CPRA_VTADIAS",
             "V_TA_DEPOSITO",   "V_TA_FAMILIAS",  "V_TA_INPUT_COMPRAS", "V_TA_INPUT_VENTAS",
             "V_TA_MOTIVOCPRA", "V_TA_MOTIVOVTA", "V_TA_MOTIVOSTOCK",   "V_TA_PERCEPCION",
             "V_TA_ORIGEN",     "V_TA_RUBROS",    "V_TA_STATUS",        "V_TA_TAREAS",
             "V_TA_TECNICOS",   "V_TA_UNIDAD",    "V_TA_UNIDADNEGOCIO", "V_TA_VENDEDORES"},
            G::Tables);
        add({"TA_CONFIGURACION"}, G::Settings);
        return g;
    }();
    // A table in none of the groups gives None.
    return groups.value(platform::Replace(table, QStringLiteral("@ADMIN_"), QString()).toUpper(),
                        G::None);
}

bool Takes(const PointOfSale &point, PointOfSaleTables tables)
{
    switch (tables) {
    case PointOfSaleTables::Articles:
    case PointOfSaleTables::Prices:
    case PointOfSaleTables::Accounts:
    case PointOfSaleTables::Tables:
        // except is indexed by the enum's value, so Articles to Tables must stay 0 to 3, in the
        // order of the OL_Excepto columns.
        return !point.except[size_t(tables)];
    case PointOfSaleTables::Settings:
        // Every point of sale takes the settings table.
        return true;
    case PointOfSaleTables::None:
        break;
    }
    return false;
}

QString TargetList::pointsOfSaleQuery()
{
    // setPointsOfSale reads these columns by position, so their order must not change.
    return QStringLiteral("SELECT Codigo, Descripcion, Server, DBName, Usuario, PassWord, "
                          "OL_ExceptoArticulos, OL_ExceptoPrecios, OL_ExceptoCuentas, "
                          "OL_ExceptoTablas, CONECTADO FROM V_TA_TPV  with(nolock)  WHERE "
                          "INTERNET = 0 AND BAJA = 0 ORDER BY CODIGO ");
}

void TargetList::setPointsOfSale(ado::Recordset &rs)
{
    std::vector<PointOfSale> points;
    // A recordset that is not open gives an empty list rather than an error.
    for (; rs.State() == ado::adStateOpen && !rs.EOF_(); rs.MoveNext()) {
        PointOfSale p;
        p.code = rs.Fields(0).Value();
        p.codeText = ValueText(p.code);
        p.description = ValueText(rs.Fields(1).Value());
        p.server = ValueText(rs.Fields(2).Value());
        p.database = ValueText(rs.Fields(3).Value());
        p.login = ValueText(rs.Fields(4).Value());
        p.password = ValueText(rs.Fields(5).Value());
        // Columns 6 to 9 (OL_ExceptoArticulos to OL_ExceptoTablas) fill except[0] to except[3].
        for (size_t i = 0; i < p.except.size(); ++i)
            p.except[i] = isFlagSet(rs.Fields(6 + int(i)).Value());
        p.connected = isFlagSet(rs.Fields(10).Value());
        points.push_back(std::move(p));
    }
    // The list is built apart and replaces the previous one in a single assignment.
    m_points = std::move(points);
}

bool TargetList::takes(const QString &table)
{
    try {
        // The settings are read once per TargetList, unless setGroupSettings has already given
        // them.
        if (!m_settings)
            m_settings = LeeAjustesGrupo();
        if (TomaElGrupo(table, *m_settings))
            return true;
    } catch (const platform::VbError &) {
        platform::logCaught(lcReplication(), "TargetList: group settings");
        // A failure while reading the settings counts as the group taking the change, so the
        // change is still recorded.
        return true;
    }
    // A table outside the point-of-sale groups returns false without V_TA_TPV ever being read.
    const PointOfSaleTables tables = PointOfSaleTablesOf(table);
    if (tables == PointOfSaleTables::None)
        return false;
    // The points of sale are read at most once: after a success m_points is set, and after a
    // failure m_pointsUnread stops any retry.
    if (!m_points && !m_pointsUnread) {
        data::DB_Dll &db = data::gDB();
        try {
            ado::Recordset rs = db.gCnn().Execute(db.SS_TSinonimos(pointsOfSaleQuery()));
            setPointsOfSale(rs);
        } catch (const platform::VbError &) {
            platform::logCaught(lcReplication(), "TargetList: points of sale");
            m_pointsUnread = true;
        }
    }
    // As with the settings, unread points of sale count as taking the change.
    if (m_pointsUnread)
        return true;
    // An empty list of points of sale gives false.
    return std::any_of(m_points->begin(), m_points->end(),
                       [&](const PointOfSale &p) { return Takes(p, tables); });
}

} // namespace replication
