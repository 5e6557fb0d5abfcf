// Decoding an account row for the panel.

#include "AccountLoad.h"

#include "RegistroCuenta.h"

#include "data/DB_Dll.h"
#include "data/SqlText.h"
#include "startup/KXStuffContable.h"
#include "startup/LBM_Common.h"
#include "suite/UtilGeneral.h"

namespace accounts {

namespace {

bool sameText(const QVariant &v, const char *text)
{
    return NuloComoVacio(v).compare(QLatin1String(text), Qt::CaseInsensitive) == 0;
}

// A flag read only when it holds something: an empty value leaves it off.
bool setFlag(const QVariant &v)
{
    return !NuloComoVacio(v).trimmed().isEmpty() && ABooleano(v);
}

void readBoxes(ado::Recordset &row, const QStringList &boxColumns, LoadedAccount &a)
{
    for (const QString &column : boxColumns) {
        const QVariant v = row.value(column);
        if (column.compare(QLatin1String("CODIGO"), Qt::CaseInsensitive) == 0)
            a.boxTexts << startup::FormateaCuentaCon(NuloComoVacio(v).trimmed(),
                                                     startup::EstructuraActual());
        else
            a.boxTexts << NuloComoVacio(v);
    }
}

void readPayment(ado::Recordset &row, const QString &codeBoxText, LoadedAccount &a)
{
    const QVariant payment = row.value(QStringLiteral("MedioDePago"));
    const QString rowCode = NuloComoVacio(row.value(QStringLiteral("codigo")));
    const QString boxCode =
        suite::utilGeneral().QuitaCaracteres(codeBoxText, QStringLiteral("-")).trimmed();
    // Only the card and the other-withholding codes depend on a setting.
    a.paymentPosition = PosicionTipoPago(
        payment, rowCode,
        sameText(payment, "TJ") ? startup::CfgCacheado(QStringLiteral("CtaSolicitudCredito"))
                                : QString(),
        sameText(payment, "RO") ? startup::CfgCacheado(QStringLiteral("CTA_RET_OTRA_") + boxCode)
                                : QString());
    // The card box belongs to card accounts only.
    if (a.paymentPosition == tpTarjetas || a.paymentPosition == tpSolicitudCredito)
        a.noCardData = setFlag(row.value(QStringLiteral("nopidedatostarjeta")));
    if (a.paymentPosition < 0)
        a.keptPayment = payment;
}

void readCurrency(ado::Recordset &row, int currencyEntries, LoadedAccount &a)
{
    const QVariant currency = row.value(QStringLiteral("Moneda"));
    if (NuloComoVacio(currency).trimmed().isEmpty()) {
        a.currencyPosition = currencyEntries > 0 ? 0 : -1;
        return;
    }
    a.currencyPosition = PosicionPorNumero(currency, currencyEntries);
    if (a.currencyPosition < 0)
        a.keptCurrency = currency;
}

QString relatedDescription(const QVariant &related)
{
    const QString code = NuloComoVacio(related).trimmed();
    if (code.isEmpty())
        return QString();
    ado::Recordset rs;
    if (!FindAccountRow(code, rs))
        return QString();
    const QString description = NuloComoVacio(rs.value(QStringLiteral("Descripcion")));
    data::gDB().CierraRecordset(rs);
    return description;
}

} // namespace

bool FindAccountRow(const QString &code, ado::Recordset &rs)
{
    data::DB_Dll &db = data::gDB();
    const QString value = data::quotedLiteral(code.trimmed());
    db.AbrirRecordset(QStringLiteral("SELECT TOP 1 * FROM PLANOR WHERE CODIGO = ") + value, rs);
    if (rs.State() == ado::adStateOpen && !rs.EOF_())
        return true;
    db.AbrirRecordset(QStringLiteral("SELECT TOP 1 * FROM PLANOR WHERE CODIGO < '!' AND "
                                     "LTRIM(RTRIM(CODIGO)) = ")
                          + value,
                      rs);
    return rs.State() == ado::adStateOpen && !rs.EOF_();
}

LoadedAccount ReadAccount(ado::Recordset &row, const QStringList &boxColumns, int indexEntries,
                          int currencyEntries)
{
    LoadedAccount a;
    readBoxes(row, boxColumns, a);
    a.code = NuloComoVacio(row.value(QStringLiteral("Codigo")));
    a.title = EsVerdadero(row.value(QStringLiteral("TITULO")));
    if (!a.title) {
        a.checkDigit = NuloComoVacio(row.value(QStringLiteral("dv")));
        a.usesCostCentres = setFlag(row.value(QStringLiteral("usaccostoS")));
    }
    a.adjustable = EsVerdadero(row.value(QStringLiteral("AJUSTE")));
    if (a.adjustable) {
        const QVariant index = row.value(QStringLiteral("INDICE"));
        a.indexPosition = PosicionPorNumero(index, indexEntries);
        if (a.indexPosition < 0)
            a.keptIndex = index;
    }
    QString codeBoxText;
    for (qsizetype i = 0; i < boxColumns.size(); ++i)
        if (boxColumns.at(i).trimmed().compare(QLatin1String("Codigo"), Qt::CaseInsensitive)
            == 0) {
            codeBoxText = a.boxTexts.value(i);
            break;
        }
    readPayment(row, codeBoxText, a);
    a.blocked = EsVerdadero(row.value(QStringLiteral("BLOQUEO")));
    a.cashAndBank = ABooleano(row.value(QStringLiteral("CajayBanco")));
    a.vatBook = OpcionLibroIva(row.value(QStringLiteral("libro_iva_compras")),
                               row.value(QStringLiteral("libro_iva_ventas")));
    a.fixedAsset = ABooleano(row.value(QStringLiteral("BIENES")));
    readCurrency(row, currencyEntries, a);
    a.relatedDescription = relatedDescription(row.value(QStringLiteral("CuentaPrincipal")));
    a.asksDueDate = setFlag(row.value(QStringLiteral("PideVencimiento")));
    return a;
}

} // namespace accounts
