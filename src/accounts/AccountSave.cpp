// The save of an account apart from the window. Everything the save writes in the company
// database goes in one transaction: the configuration keys of its payment type, the
// credit-application voucher type, the account row, its default cost-centre row, the
// access rows of a new account, the audit row and the record of what the other databases
// must get. Replication follows only a committed save, so a failed save leaves nothing of
// itself anywhere.

#include "AccountSave.h"

#include "Log.h"
#include "ModSolicitudCredito.h"
#include "RegistroCuenta.h"

#include "data/DB_Dll.h"
#include "data/SqlText.h"
#include "platform/Dialogs.h"
#include "rules/KXDLL.h"
#include "startup/KXStuffContable.h"
#include "startup/LBM_Common.h"
#include "startup/Sentencias.h"
#include "suite/UtilGeneral.h"

#include <QLocale>
#include <QRegularExpression>

#include <cstdlib>
#include <utility>

namespace accounts {

namespace {

const QString kQuote = QStringLiteral("'");
const QString kNumber = QStringLiteral("@");
// What the user typed is stored as typed: a name or code reading "Null" is that text.
constexpr bool kTypedText = false;

bool sameText(const QString &a, const char *b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

QString withoutDashes(const QString &text)
{
    return suite::utilGeneral().QuitaCaracteres(text, QStringLiteral("-")).trimmed();
}

QString oneOrZero(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

void addPair(const QString &column, const QString &value, const QString &delimiter = kQuote)
{
    startup::AgregaCampo(column, value, delimiter, false);
}

// A value read from a column as it stands in a comparison, by the column's type; nothing
// for the columns that cannot be compared with "=" (long texts, binaries).
std::optional<QString> comparableLiteral(const QVariant &v, int type)
{
    if (v.isNull())
        return QString();
    switch (type) {
    case ado::adLongVarChar:
    case ado::adLongVarWChar:
    case ado::adLongVarBinary:
    case ado::adVarBinary:
    case ado::adBinary:
        return std::nullopt;
    default:
        break;
    }
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::SChar:
        return v.toString();
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::QDateTime:
        if (v.toDateTime().time().msec() == 0)
            return suite::utilGeneral().FechaSQL(v.toDateTime());
        return u'\'' + v.toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + u'\'';
    case QMetaType::QDate:
        return suite::utilGeneral().FechaSQL(v.toDate());
    default:
        break;
    }
    const data::DB_Dll &db = data::gDB();
    if (db.ADONumeric(type) || db.ADOCurrency(type)) {
        static const QRegularExpression number(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
        const QString t = v.toString().trimmed();
        return number.match(t).hasMatch() ? std::optional<QString>(t) : std::nullopt;
    }
    return data::quotedLiteral(v.toString());
}

// The code the loaded row is stored under: a code stored with leading blanks is found by
// its trimmed form, and its row is written where it stands.
QString storedCode(const LoadedRow &loaded, const QString &code)
{
    if (loaded.code.compare(code, Qt::CaseInsensitive) != 0)
        return code;
    const auto it = loaded.columns.constFind(QStringLiteral("CODIGO"));
    return it == loaded.columns.constEnd() ? code : NuloComoVacio(std::get<1>(*it));
}

// The condition that the loaded row still stands as it was loaded, for the columns of the
// pending pair list; empty when there is nothing to compare.
QString unchangedRowCondition(const LoadedRow &loaded, const QString &code)
{
    if (loaded.code.compare(code, Qt::CaseInsensitive) != 0) {
        qCWarning(lcAccounts) << "the change of" << code << "has no loaded row to compare";
        return QString();
    }
    QString condition =
        QStringLiteral("CODIGO = ") + data::quotedLiteral(storedCode(loaded, code));
    for (const startup::CampoValor &c : startup::gCamposValores) {
        QString name = c.Campo;
        if (name.startsWith(u'[') && name.endsWith(u']'))
            name = name.mid(1, name.size() - 2).replace(QStringLiteral("]]"), QStringLiteral("]"));
        const auto it = loaded.columns.constFind(name.toUpper());
        if (name.isEmpty() || it == loaded.columns.constEnd())
            continue;
        const auto &[column, value, type] = *it;
        const std::optional<QString> literal = comparableLiteral(value, type);
        if (!literal)
            continue;
        condition += QStringLiteral(" AND ") + startup::NombreSql(column)
            + (literal->isEmpty() ? QStringLiteral(" IS NULL") : QStringLiteral(" = ") + *literal);
    }
    return condition;
}

// The values of a one-column query, in order.
QStringList readColumn(const QString &sql)
{
    data::DB_Dll &db = data::gDB();
    ado::Recordset rs;
    db.AbrirRecordset(sql, rs, &db.gCnn(), ado::adOpenForwardOnly, ado::adLockReadOnly, -1, true);
    QStringList values;
    while (rs.State() == ado::adStateOpen && !rs.EOF_()) {
        values << NuloComoVacio(rs.Fields(0).Value());
        rs.MoveNext();
    }
    db.CierraRecordset(rs);
    return values;
}

bool hasRows(const QString &sql)
{
    data::DB_Dll &db = data::gDB();
    ado::Recordset rs;
    db.AbrirRecordset(sql, rs, &db.gCnn(), ado::adOpenForwardOnly, ado::adLockReadOnly, -1, true);
    const bool any = rs.State() == ado::adStateOpen && !rs.EOF_();
    db.CierraRecordset(rs);
    return any;
}

} // namespace

LoadedRow ReadLoadedRow(ado::Recordset &rs)
{
    LoadedRow row;
    if (rs.State() != ado::adStateOpen || rs.EOF_())
        return row;
    row.code = NuloComoVacio(rs.value(QStringLiteral("CODIGO"))).trimmed();
    // Every load brings the same columns: each name is upper-cased once.
    static QHash<QString, QString> claves;
    row.columns.reserve(rs.fieldCount());
    for (int i = 0; i < rs.fieldCount(); ++i) {
        ado::Field &f = rs.Fields(i);
        const QString nombre = f.Name();
        auto clave = claves.constFind(nombre);
        if (clave == claves.constEnd())
            clave = claves.insert(nombre, nombre.toUpper());
        row.columns.insert(*clave, {nombre, f.Value(), f.Type()});
    }
    return row;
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
    QString condicion;
    for (int i = 1; i < Cuenta.size(); ++i) {
        if (i > 1)
            condicion += QStringLiteral(" or ");
        condicion += QStringLiteral(" cuenta = ") + data::quotedLiteral(Cuenta.left(i)) + u' ';
    }
    if (condicion.trimmed().isEmpty())
        condicion = QStringLiteral(" CUENTA = '' ");
    QStringList grupos = readColumn(QStringLiteral("SELECT GRUPOUSER FROM PLANOR_USUARIOS WHERE ")
                                    + condicion + QStringLiteral(" GROUP BY GRUPOUSER"));
    if (grupos.isEmpty() && Cuenta.size() == startup::gDigitosCapitulo) {
        for (const QString &g :
             readColumn(QStringLiteral("SELECT GRUPO FROM TA_USUARIOS GROUP BY GRUPO")))
            if (!g.isEmpty())
                grupos << g;
    }
    return grupos;
}

AccountSave::AccountSave(rules::KXDLL &rules, ado::Recordset &accountRow,
                         QString defaultCostCentre, ViewTypeOf viewTypeOf)
    : m_rules(rules), m_accountRow(accountRow), m_defaultCostCentre(std::move(defaultCostCentre)),
      m_viewTypeOf(std::move(viewTypeOf))
{
}

std::optional<SaveRefusal> AccountSave::collect(const QString &code, const AccountPanel &panel)
{
    m_collected = false;
    m_code = code;
    m_isNew = panel.isNew;
    m_isChange = panel.isChange;
    m_codeBox = panel.codeBox;
    m_before.clear();
    m_after.clear();
    m_groups.clear();
    m_statements = QStringList{QString()};
    m_viewType.clear();
    m_wroteSettings = false;

    collectBoxes(panel);
    addPair(QStringLiteral("TITULO"), oneOrZero(panel.title));
    if (auto refusal = collectType(panel))
        return refusal;
    collectFlagsAndPayment(panel);
    collectCustomFields(panel);
    if (!buildStatement(panel.loaded))
        return SaveRefusal{};
    if (!panel.title)
        collectCostCentre(panel);
    if (m_isNew)
        collectAccess();
    m_collected = true;
    return std::nullopt;
}

void AccountSave::collectBoxes(const AccountPanel &panel)
{
    // A fresh pair list from box 0 on.
    for (int i = 0; i < panel.boxes.size(); ++i) {
        m_box = i;
        QString column = panel.boxes.at(i).first;
        const QString &text = panel.boxes.at(i).second;
        if (sameText(column, "CODIGO") || sameText(column, "CODIGOOPCIONAL"))
            startup::AgregaCampo(column, withoutDashes(text), kQuote, i == 0, kTypedText);
        else if (sameText(column, "CodTarjeta_ConcAuto") || sameText(column, "CuentaPrincipal"))
            startup::AgregaCampo(column, text.trimmed(), kQuote, i == 0, kTypedText);
        else
            startup::AgregaCampoRs(m_accountRow, column, text, i == 0, kTypedText);
    }
    m_box = -1;
}

std::optional<SaveRefusal> AccountSave::collectType(const AccountPanel &panel)
{
    if (panel.title) {
        addPair(QStringLiteral("AJUSTE"), QStringLiteral("0"));
        addPair(QStringLiteral("INDICE"), QStringLiteral("0"));
        if (m_rules.TieneMovimientosEnMVAsientos(m_code))
            return SaveRefusal{QStringLiteral("La cuenta no puede cambiarse a Título porque "
                                              "tiene movimientos registrados!!!"),
                               platform::vbCritical, QString()};
        return std::nullopt;
    }
    QString code = m_code;
    if (m_rules.ExisteNivelinferior(code))
        return SaveRefusal{QStringLiteral("No puede cambiar el tipo de cuenta porque existe un "
                                          "nivel inferior"),
                           platform::vbCritical, QString()};
    const bool adjusts = panel.adjustable != QLatin1String("0");
    addPair(QStringLiteral("AJUSTE"), panel.adjustable);
    // A stored index that no list entry shows is kept as it is, like the payment type and
    // the currency, until the user picks one.
    if (!(adjusts && panel.indexPosition < 0 && panel.keepsIndex))
        addPair(QStringLiteral("INDICE"),
                adjusts ? QString::number(std::abs(panel.indexPosition) + 1)
                        : QStringLiteral("0"));
    return std::nullopt;
}

void AccountSave::collectFlagsAndPayment(const AccountPanel &panel)
{
    // The view type decides the VAT-book flags, so it is known before they are added.
    const int payment = panel.paymentPosition;
    if (payment == tpDebitosBancarios)
        m_viewType = QStringLiteral("BC");
    if (m_viewType.isEmpty() && m_viewTypeOf)
        m_viewType = m_viewTypeOf(m_code.trimmed());

    addPair(QStringLiteral("BLOQUEO"), panel.blocked);
    addPair(QStringLiteral("dv"), QStringLiteral("0"));
    addPair(QStringLiteral("Bienes"), panel.fixedAsset);
    addPair(QStringLiteral("Dada_De_Baja"), QStringLiteral("0"));
    addPair(QStringLiteral("LIBRO_IVA_COMPRAS"), oneOrZero(sameText(m_viewType, "PR")));
    addPair(QStringLiteral("LIBRO_IVA_VENTAS"), oneOrZero(sameText(m_viewType, "CL")));
    addPair(QStringLiteral("PideVencimiento"), panel.asksDueDate);

    // The payment type; nothing selected leaves the stored one as it is.
    if (payment >= 0 && payment < kCantidadTiposPago) {
        const QString stored = CodigoTipoPago(payment);
        addPair(QStringLiteral("MedioDePago"), stored.isEmpty() ? QStringLiteral("NULL") : stored);
        if (payment == tpTarjetas)
            addPair(QStringLiteral("NoPideDatosTarjeta"), panel.noCardData, kNumber);
        const QString key = withoutDashes(m_codeBox);
        const QString group = QStringLiteral("DATOS");
        if (payment == tpRetencionSuss) {
            m_before << startup::SentenciasGrabaCfg(QStringLiteral("CTA_RET_OTRA_") + key,
                                                    QStringLiteral("SU"), QString(), false, group);
            m_wroteSettings = true;
        } else if (payment == tpSolicitudCredito) {
            m_before << startup::SentenciasGrabaCfg(QStringLiteral("CtaSolicitudCredito"), key,
                                                    QString(), false, group);
            m_before << SentenciaComprobanteSC();
            m_wroteSettings = true;
        }
    }

    addPair(QStringLiteral("TipoVista"), panel.title ? QStringLiteral("NULL") : m_viewType);
    addPair(QStringLiteral("UsaCCostos"), oneOrZero(panel.usesCostCentres), kNumber);
    addPair(QStringLiteral("CajayBanco"), panel.cashAndBank);
    // A stored currency that no list entry shows is kept as it is.
    if (panel.currencyPosition >= 0 || !panel.keepsCurrency)
        addPair(
            QStringLiteral("Moneda"),
            suite::utilGeneral().AlineaDerecha(QString::number(panel.currencyPosition + 1), 4));
}

void AccountSave::collectCustomFields(const AccountPanel &panel)
{
    // A name goes into the statement only as a "P_" column the table has, quoted when it
    // holds accents or blanks; a blank value keeps the stored one.
    for (const auto &[name, value] : panel.customFields) {
        if (!name.startsWith(QLatin1String("P_"), Qt::CaseInsensitive)
            || !m_accountRow.hasField(name)) {
            qCWarning(lcAccounts) << "custom field that is no column left out:" << name;
            continue;
        }
        startup::AgregaCampo(startup::NombreSql(m_accountRow.Fields(name).Name()), value, kQuote,
                             false, kTypedText);
    }
}

bool AccountSave::buildStatement(const LoadedRow &loaded)
{
    if (m_isNew) {
        QString noCondition;
        startup::ArmaSentencia(startup::gCamposValores, m_statements,
                               QStringLiteral("@Admin_PLANOR"), false, noCondition);
        return true;
    }
    if (m_isChange) {
        // The row must still be as it was loaded: another workstation's change is not
        // written over.
        const QString unchanged = unchangedRowCondition(loaded, m_code);
        if (!unchanged.isEmpty())
            m_before.prepend(
                startup::SentenciaFilaSinCambios(QStringLiteral("@Admin_PLANOR"), unchanged));
        QString condition =
            QStringLiteral(" CODIGO = ") + data::quotedLiteral(storedCode(loaded, m_code));
        startup::ArmaSentencia(startup::gCamposValores, m_statements,
                               QStringLiteral("@Admin_PLANOR"), true, condition);
        return true;
    }
    // Neither a new nor a known account: there is no row to write.
    qCWarning(lcAccounts) << "save called with no account mode";
    return false;
}

void AccountSave::collectCostCentre(const AccountPanel &panel)
{
    // The default cost-centre row of a postable account, or its removal.
    const QString key = data::quotedLiteral(m_code);
    const bool hasCostRows =
        hasRows(QStringLiteral("SELECT CODIGO FROM PLANORCCOSTO WHERE CODIGO = ") + key);
    if (!hasCostRows && panel.usesCostCentres)
        m_after << QStringLiteral("INSERT INTO PLANORCCOSTO (CODIGO,CCOSTO,PORCENTAJE) VALUES (")
                + key + u',' + data::quotedLiteral(m_defaultCostCentre) + QStringLiteral(",0)");
    else if (!panel.usesCostCentres && (!hasCostRows || panel.costCentresEnabled))
        m_after << QStringLiteral("DELETE PLANORCCOSTO WHERE CODIGO = ") + key;
}

void AccountSave::collectAccess()
{
    // The groups of the code's shorter prefixes. A row left by an earlier account of the
    // same code is kept, not added twice.
    const QString key = data::quotedLiteral(m_code);
    m_groups = GruposDeAcceso(m_code);
    for (const QString &g : std::as_const(m_groups)) {
        const QString group = data::quotedLiteral(g);
        m_after << QStringLiteral("INSERT INTO PLANOR_USUARIOS (GRUPOUSER,CUENTA) SELECT ") + group
                + u',' + key
                + QStringLiteral(" WHERE NOT EXISTS (SELECT GRUPOUSER FROM PLANOR_USUARIOS "
                                 "WHERE GRUPOUSER = ")
                + group + QStringLiteral(" AND CUENTA = ") + key + u')';
    }
}

AccountSave::Written AccountSave::write()
{
    if (!m_collected)
        return Written::Failed;
    // The record of what the other databases must get goes in the save's transaction.
    m_changes = {};
    m_changes.add(QStringLiteral("@ADMIN_PLANOR"), replication::ReplicaGraba, {m_code});
    for (const QString &g : std::as_const(m_groups))
        m_changes.add(QStringLiteral("PLANOR_USUARIO"), replication::ReplicaGraba, {m_code, g});
    // Its table, when a company lacks it, is made before the transaction begins.
    replication::AseguraTablaPendientes();
    QStringList batch = m_before + m_statements + m_after;
    startup::AccionComprobante action;
    action.IdComplemento = QStringLiteral("0");
    action.EsNuevo = m_isNew;
    action.Modificado = m_isChange;
    action.SystemUser = m_code + u' ' + m_codeBox;
    const startup::BatchOutcome outcome = startup::RunAuditedBatch(
        batch, action,
        {false, m_isChange ? startup::kFilaCambiada : 0, [this] { m_changes.record(); }});
    if (outcome.committed()) {
        if (m_wroteSettings)
            startup::InvalidaCacheCfg();
        return Written::Committed;
    }
    return m_isChange && outcome.status == startup::BatchOutcome::Status::RowChanged
        ? Written::ChangedMeanwhile
        : Written::Failed;
}

void AccountSave::replicate()
{
    m_changes.replicate();
}

} // namespace accounts
