#include "AccountColumns.h"

#include "AccountSave.h"
#include "RegistroCuenta.h"

#include "chart/AccountRow.h"
#include "data/DB_Dll.h"
#include "platform/Vb.h"
#include "startup/KXStuffContable.h"
#include "suite/UtilGeneral.h"

#include <cstdlib>

namespace accounts {

namespace {

// The text of the panel's box of a column, as typed; nothing when no box names it.
std::optional<QString> box(const SaveInput &in, const char *column)
{
    for (const auto &[name, text] : in.panel.boxes)
        if (name.compare(QLatin1String(column), Qt::CaseInsensitive) == 0)
            return text;
    return std::nullopt;
}

std::optional<QVariant> codeBox(const SaveInput &in, const char *column)
{
    const std::optional<QString> t = box(in, column);
    if (!t)
        return std::nullopt;
    return suite::utilGeneral().QuitaCaracteres(*t, QStringLiteral("-")).trimmed();
}

std::optional<QVariant> trimmedBox(const SaveInput &in, const char *column)
{
    const std::optional<QString> t = box(in, column);
    if (!t)
        return std::nullopt;
    return t->trimmed();
}

// A check box as the flags store it: 0 off, 1 on, 2 undecided.
QVariant flag(const QString &checkBox)
{
    return checkBox.toInt();
}

QVariant oneOrZero(bool on)
{
    return on ? 1 : 0;
}

bool sameText(const QString &a, const char *b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

std::optional<QVariant> adjustable(const SaveInput &in)
{
    return in.panel.title ? QVariant(0) : flag(in.panel.adjustable);
}

std::optional<QVariant> index(const SaveInput &in)
{
    if (in.panel.title)
        return QVariant(0);
    const bool adjusts = in.panel.adjustable != QLatin1String("0");
    // A stored index that no list entry shows is kept as it is, like the payment type and
    // the currency, until the user picks one.
    if (adjusts && in.panel.indexPosition < 0 && in.panel.keepsIndex)
        return std::nullopt;
    return adjusts ? std::abs(in.panel.indexPosition) + 1 : 0;
}

std::optional<QVariant> payment(const SaveInput &in)
{
    // Nothing selected, or a stored code the list does not know (shown as "Ninguno") that
    // the user left as it was, keeps the stored payment type as it is.
    const int p = in.panel.paymentPosition;
    if (p < 0 || p >= kCantidadTiposPago || (p == tpNinguno && in.panel.keepsPayment))
        return std::nullopt;
    const QString stored = CodigoTipoPago(p);
    return stored.isEmpty() ? QStringLiteral("NULL") : stored;
}

std::optional<QVariant> noCardData(const SaveInput &in)
{
    if (in.panel.paymentPosition != tpTarjetas)
        return std::nullopt;
    return flag(in.panel.noCardData);
}

std::optional<QVariant> currency(const SaveInput &in)
{
    // A stored currency that no list entry shows is kept as it is.
    if (in.panel.currencyPosition < 0 && in.panel.keepsCurrency)
        return std::nullopt;
    return suite::utilGeneral().AlineaDerecha(QString::number(in.panel.currencyPosition + 1), 4);
}

// A text by the column's type and width, as a record's statement builder values it.
QVariant byColumn(const QVariant &value, const chart::StoredColumn &column)
{
    const data::DB_Dll &db = data::gDB();
    suite::UtilGeneral &util = suite::utilGeneral();
    const QString text = value.isNull() ? QString() : value.toString();
    if (db.ADOText(column.type)) {
        if (platform::Trim(text).isEmpty())
            return QVariant();
        // Codes are stored right-aligned and blank-padded to the column width.
        if (column.size < 30)
            return util.AlineaDerecha(text, int(column.size));
        return platform::Trim(text);
    }
    if (db.ADONumeric(column.type) || db.ADOCurrency(column.type)) {
        if (text.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0)
            return QVariant();
        return QVariant::fromValue(util.ConvierteImporte(value.isNull() ? QVariant(0) : value));
    }
    if (db.ADOBoolean(column.type))
        return startup::EsVerdadero(text) ? 1 : 0;
    if (db.adodate(column.type)) {
        const bool date = value.typeId() == QMetaType::QDate
            || value.typeId() == QMetaType::QDateTime
            || platform::DateTimeFromText(text).has_value();
        return date ? value : QVariant();
    }
    return value;
}

} // namespace

const std::vector<AccountColumn> &AccountColumns()
{
    static const std::vector<AccountColumn> columns = {
        {"DESCRIPCION", ColumnRule::ByColumn,
         [](const SaveInput &in) -> std::optional<QVariant> {
             const std::optional<QString> t = box(in, "DESCRIPCION");
             return t ? std::optional<QVariant>(*t) : std::nullopt;
         },
         "txtfields(0)", 0},
        {"Codigo", ColumnRule::Text, [](const SaveInput &in) { return codeBox(in, "Codigo"); },
         "txtfields(1)", 1},
        {"CodigoOpcional", ColumnRule::Text,
         [](const SaveInput &in) { return codeBox(in, "CodigoOpcional"); }, "txtfields(2)", 2},
        {"CuentaPrincipal", ColumnRule::Text,
         [](const SaveInput &in) { return trimmedBox(in, "CuentaPrincipal"); }, "txtfields(3)", 3},
        {"CodTarjeta_ConcAuto", ColumnRule::Text,
         [](const SaveInput &in) { return trimmedBox(in, "CodTarjeta_ConcAuto"); }, "txtfields(4)",
         4},
        {"TITULO", ColumnRule::Number,
         [](const SaveInput &in) -> std::optional<QVariant> { return oneOrZero(in.panel.title); },
         "OptTipoCuenta", -1},
        {"AJUSTE", ColumnRule::Number, adjustable, "CHKAjustable", -1},
        {"INDICE", ColumnRule::Number, index, "CmbIndices", -1},
        {"BLOQUEO", ColumnRule::Number,
         [](const SaveInput &in) -> std::optional<QVariant> { return flag(in.panel.blocked); },
         "ChkBloqueo", -1},
        // The check digit is shown as the code check computes it, never stored.
        {"dv", ColumnRule::Number, [](const SaveInput &) -> std::optional<QVariant> { return 0; },
         "LblDV", -1},
        {"Bienes", ColumnRule::Number,
         [](const SaveInput &in) -> std::optional<QVariant> { return flag(in.panel.fixedAsset); },
         "ChkBdu", -1},
        // A saved account is in use: a retired one whose code was reused comes back.
        {"Dada_De_Baja", ColumnRule::Number,
         [](const SaveInput &) -> std::optional<QVariant> { return 0; }, "", -1},
        {"LIBRO_IVA_COMPRAS", ColumnRule::Number,
         [](const SaveInput &in) -> std::optional<QVariant> {
             return oneOrZero(sameText(in.viewType, "PR"));
         },
         "optLibros", -1},
        {"LIBRO_IVA_VENTAS", ColumnRule::Number,
         [](const SaveInput &in) -> std::optional<QVariant> {
             return oneOrZero(sameText(in.viewType, "CL"));
         },
         "optLibros", -1},
        {"PideVencimiento", ColumnRule::Number,
         [](const SaveInput &in) -> std::optional<QVariant> { return flag(in.panel.asksDueDate); },
         "ChkVto", -1},
        {"MedioDePago", ColumnRule::TextOrNull, payment, "CmbMP", -1},
        {"NoPideDatosTarjeta", ColumnRule::Number, noCardData, "chkTarjeta", -1},
        {"TipoVista", ColumnRule::TextOrNull,
         [](const SaveInput &in) -> std::optional<QVariant> {
             return in.panel.title ? QStringLiteral("NULL") : in.viewType;
         },
         "", -1},
        {"UsaCCostos", ColumnRule::Number,
         [](const SaveInput &in) -> std::optional<QVariant> {
             return oneOrZero(in.panel.usesCostCentres);
         },
         "chkCCostos", -1},
        {"CajayBanco", ColumnRule::Number,
         [](const SaveInput &in) -> std::optional<QVariant> { return flag(in.panel.cashAndBank); },
         "ChkCyB", -1},
        {"Moneda", ColumnRule::Text, currency, "CmbMoneda", -1},
    };
    return columns;
}

QVariant BoundValue(ColumnRule rule, const QVariant &value, const chart::StoredColumn *column)
{
    switch (rule) {
    case ColumnRule::ByColumn:
        return column ? byColumn(value, *column) : value;
    case ColumnRule::TextOrNull:
        return value.toString().compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0
            ? QVariant()
            : value;
    case ColumnRule::Number:
        return value.toLongLong();
    case ColumnRule::Text:
    case ColumnRule::Custom:
        break;
    }
    return value;
}

} // namespace accounts
