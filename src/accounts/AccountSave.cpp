// The save of an account apart from the window. Everything the save writes in the company
// database goes in one transaction: the configuration keys of its payment type, the
// credit-application voucher type, the account row, its default cost-centre row, the
// access rows of a new account, the audit row and the record of what the other databases
// must get. Every value is bound. Replication follows only a committed save, so a failed
// save leaves nothing of itself anywhere.

#include "AccountSave.h"

#include "AccountColumns.h"
#include "Log.h"
#include "ModSolicitudCredito.h"
#include "RegistroCuenta.h"

#include "data/DB_Dll.h"
#include "platform/Dialogs.h"
#include "platform/VbError.h"
#include "rules/KXDLL.h"
#include "startup/KXStuffContable.h"
#include "startup/LBM_Common.h"
#include "suite/UtilGeneral.h"

#include <utility>

namespace accounts {

namespace {

// The values of a one-column query, in order.
QStringList readColumn(const QString &sql, const QVariantList &values)
{
    data::DB_Dll &db = data::gDB();
    ado::Recordset rs;
    db.AbrirRecordset(sql, values, rs, &db.gCnn(), ado::adOpenForwardOnly, ado::adLockReadOnly,
                      true);
    QStringList out;
    while (rs.State() == ado::adStateOpen && !rs.EOF_()) {
        out << NuloComoVacio(rs.Fields(0).Value());
        rs.MoveNext();
    }
    db.CierraRecordset(rs);
    return out;
}

std::function<void()> &beforeSaveBatchHook()
{
    static std::function<void()> hook;
    return hook;
}

} // namespace

void setBeforeSaveBatchHook(std::function<void()> hook)
{
    beforeSaveBatchHook() = std::move(hook);
}

QString ParentPrefixAfterSave(const QString &Cuenta)
{
    const auto n = Cuenta.size();
    qint16 p = 0;
    if (n == startup::gLargoCuenta)
        p = startup::gLargoSubRubro;
    else if (n == startup::gLargoSubCuenta)
        p = startup::gLargoCuenta;
    else if (n == startup::gLargoSubRubro)
        p = startup::gLargoRubro;
    else if (n == startup::gLargoRubro)
        p = startup::gLargoSubCapitulo;
    return Cuenta.left(p);
}

QStringList GruposDeAcceso(const QString &Cuenta)
{
    // Every shorter prefix of the code, each bound.
    QString condicion;
    QVariantList prefijos;
    for (int i = 1; i < Cuenta.size(); ++i) {
        if (i > 1)
            condicion += QStringLiteral(" or ");
        condicion += QStringLiteral(" cuenta = ? ");
        prefijos << Cuenta.left(i);
    }
    if (prefijos.isEmpty()) {
        condicion = QStringLiteral(" CUENTA = ? ");
        prefijos << QString();
    }
    QStringList grupos = readColumn(QStringLiteral("SELECT GRUPOUSER FROM PLANOR_USUARIOS WHERE ")
                                        + condicion + QStringLiteral(" GROUP BY GRUPOUSER"),
                                    prefijos);
    if (grupos.isEmpty() && Cuenta.size() == startup::gDigitosCapitulo) {
        for (const QString &g :
             readColumn(QStringLiteral("SELECT GRUPO FROM TA_USUARIOS GROUP BY GRUPO"), {}))
            if (!g.isEmpty())
                grupos << g;
    }
    return grupos;
}

AccountSave::AccountSave(rules::KXDLL &rules, const chart::AccountRow &columns,
                         QString defaultCostCentre, ViewTypeOf viewTypeOf)
    : m_rules(rules), m_columns(columns), m_defaultCostCentre(std::move(defaultCostCentre)),
      m_viewTypeOf(std::move(viewTypeOf))
{
}

std::optional<SaveRefusal> AccountSave::collect(const QString &code, const AccountPanel &panel)
{
    m_collected = false;
    m_write = {};
    m_write.isNew = panel.isNew;
    m_write.code = code;
    m_isChange = panel.isChange;
    m_codeBox = panel.codeBox;
    m_loaded = panel.loaded;
    m_write.loaded = &m_loaded;
    m_before.clear();
    m_after.clear();
    m_groups.clear();
    m_viewType.clear();

    // The boxes are valued first: a value their column cannot take names its box.
    valueColumns(panel, true);
    if (auto refusal = typeRefusal(panel))
        return refusal;
    // The view type decides the VAT-book flags, so it is known before they are valued.
    if (panel.paymentPosition == tpDebitosBancarios)
        m_viewType = QStringLiteral("BC");
    if (m_viewType.isEmpty() && m_viewTypeOf)
        m_viewType = m_viewTypeOf(code.trimmed());
    valueColumns(panel, false);
    collectSettings(panel);
    collectCustomFields(panel);
    if (!m_write.isNew && !m_isChange) {
        // Neither a new nor a known account: there is no row to write.
        qCWarning(lcAccounts) << "save called with no account mode";
        return SaveRefusal{};
    }
    if (!panel.title)
        collectCostCentre(panel);
    if (m_write.isNew)
        collectAccess();
    m_collected = true;
    return std::nullopt;
}

void AccountSave::valueColumns(const AccountPanel &panel, bool boxes)
{
    const SaveInput in{panel, m_viewType};
    for (const AccountColumn &c : AccountColumns()) {
        if ((c.box >= 0) != boxes)
            continue;
        const QString name = QString::fromLatin1(c.name);
        m_box = -1;
        for (int i = 0; i < panel.boxes.size(); ++i)
            if (panel.boxes.at(i).first.compare(name, Qt::CaseInsensitive) == 0)
                m_box = i;
        const std::optional<QVariant> value = c.fromPanel(in);
        if (!value)
            continue;
        const chart::StoredColumn *column = m_columns.column(name);
        // A column valued by its type must be one the table has.
        if (!column && c.rule == ColumnRule::ByColumn)
            platform::VbError::raise(ado::adErrItemNotFound, QStringLiteral("ADODB"));
        m_write.columns.push_back({name, BoundValue(c.rule, *value, column)});
    }
    m_box = -1;
}

std::optional<SaveRefusal> AccountSave::typeRefusal(const AccountPanel &panel)
{
    if (panel.title) {
        if (m_rules.TieneMovimientosEnMVAsientos(m_write.code))
            return SaveRefusal{QStringLiteral("La cuenta no puede cambiarse a Título porque "
                                              "tiene movimientos registrados!!!"),
                               platform::vbCritical, QString()};
        return std::nullopt;
    }
    QString code = m_write.code;
    if (m_rules.ExisteNivelinferior(code))
        return SaveRefusal{QStringLiteral("No puede cambiar el tipo de cuenta porque existe un "
                                          "nivel inferior"),
                           platform::vbCritical, QString()};
    return std::nullopt;
}

void AccountSave::collectSettings(const AccountPanel &panel)
{
    // The settings that tell two payment types apart, and the credit application's voucher
    // type.
    const int payment = panel.paymentPosition;
    const QString key =
        suite::utilGeneral().QuitaCaracteres(m_codeBox, QStringLiteral("-")).trimmed();
    const QString group = QStringLiteral("DATOS");
    const auto add = [this](std::vector<startup::BoundStatement> statements) {
        for (startup::BoundStatement &s : statements)
            m_before.push_back(std::move(s));
    };
    if (payment == tpRetencionSuss) {
        add(startup::SentenciasGrabaCfg(QStringLiteral("CTA_RET_OTRA_") + key,
                                        QStringLiteral("SU"), QString(), false, group));
    } else if (payment == tpSolicitudCredito) {
        add(startup::SentenciasGrabaCfg(QStringLiteral("CtaSolicitudCredito"), key, QString(),
                                        false, group));
        m_before.push_back({SentenciaComprobanteSC(), {}});
    }
}

void AccountSave::collectCustomFields(const AccountPanel &panel)
{
    // A name goes into the statement only as a "P_" column the table has; a blank value
    // keeps the stored one.
    for (const auto &[name, value] : panel.customFields) {
        const chart::StoredColumn *column = m_columns.column(name);
        if (!name.startsWith(QLatin1String("P_"), Qt::CaseInsensitive) || !column) {
            qCWarning(lcAccounts) << "custom field that is no column left out:" << name;
            continue;
        }
        m_write.columns.push_back({column->name, BoundValue(ColumnRule::Custom, value, column)});
    }
}

void AccountSave::collectCostCentre(const AccountPanel &panel)
{
    // The default cost-centre row of a postable account, or its removal.
    const QString &code = m_write.code;
    const bool hasCostRows =
        !readColumn(QStringLiteral("SELECT CODIGO FROM PLANORCCOSTO WHERE CODIGO = ?"), {code})
             .isEmpty();
    if (!hasCostRows && panel.usesCostCentres)
        m_after.push_back({QStringLiteral("INSERT INTO PLANORCCOSTO (CODIGO,CCOSTO,PORCENTAJE) "
                                          "VALUES (?,?,0)"),
                           {code, m_defaultCostCentre}});
    else if (!panel.usesCostCentres && (!hasCostRows || panel.costCentresEnabled))
        m_after.push_back({QStringLiteral("DELETE PLANORCCOSTO WHERE CODIGO = ?"), {code}});
}

void AccountSave::collectAccess()
{
    // The groups of the code's shorter prefixes. A row left by an earlier account of the
    // same code is kept, not added twice.
    const QString &code = m_write.code;
    m_groups = GruposDeAcceso(code);
    for (const QString &g : std::as_const(m_groups))
        m_after.push_back({QStringLiteral("INSERT INTO PLANOR_USUARIOS (GRUPOUSER,CUENTA) SELECT "
                                          "?,? WHERE NOT EXISTS (SELECT GRUPOUSER FROM "
                                          "PLANOR_USUARIOS WHERE GRUPOUSER = ? AND CUENTA = ?)"),
                           {g, code, g, code}});
}

AccountSave::Written AccountSave::write()
{
    if (!m_collected)
        return Written::Failed;
    const QString &code = m_write.code;
    // The record of what the other databases must get goes in the save's transaction.
    m_changes = {};
    m_changes.add(QStringLiteral("@ADMIN_PLANOR"), replication::ReplicaGraba, {code});
    for (const QString &g : std::as_const(m_groups))
        m_changes.add(QStringLiteral("PLANOR_USUARIO"), replication::ReplicaGraba, {code, g});
    // Its table, when a company lacks it, is made before the transaction begins.
    replication::AseguraTablaPendientes();
    // The guard first, then the settings, the row and the rows of other tables.
    std::vector<startup::BoundStatement> row = chart::AccountStore::saveStatements(m_write);
    std::vector<startup::BoundStatement> batch;
    const bool guarded = !m_write.isNew && row.size() > 1;
    if (guarded)
        batch.push_back(row.front());
    batch.insert(batch.end(), m_before.begin(), m_before.end());
    batch.insert(batch.end(), row.begin() + (guarded ? 1 : 0), row.end());
    batch.insert(batch.end(), m_after.begin(), m_after.end());
    startup::AccionComprobante action;
    action.IdComplemento = QStringLiteral("0");
    action.EsNuevo = m_write.isNew;
    action.Modificado = m_isChange;
    action.SystemUser = code + u' ' + m_codeBox;
    if (beforeSaveBatchHook())
        beforeSaveBatchHook()();
    // A race the window tells in its own words: the row changed under a change, the code
    // given by another workstation under a new account.
    const long told = m_isChange ? startup::kFilaCambiada
        : m_write.isNew          ? ado::nativeDuplicateKey
                                 : 0;
    const startup::BatchOutcome outcome = startup::RunAuditedBoundBatch(
        batch, action, {false, told, [this] { m_changes.record(); }});
    if (outcome.committed())
        return Written::Committed;
    if (m_isChange && outcome.status == startup::BatchOutcome::Status::RowChanged)
        return Written::ChangedMeanwhile;
    if (m_write.isNew && outcome.number == ado::nativeDuplicateKey) {
        // The same code saved in the same instant elsewhere, after the code check found it
        // free. A duplicate of another row of the batch is told as the batch tells it.
        if (chart::AccountStore::exists(code))
            return Written::GivenElsewhere;
        platform::MsgBox(outcome.message, platform::vbCritical,
                         QStringLiteral("Aviso al Operador!"));
    }
    return Written::Failed;
}

void AccountSave::replicate()
{
    m_changes.replicate();
}

} // namespace accounts
