// Decoding an account row for the panel.

#include "AccountLoad.h"

#include "RegistroCuenta.h"

#include "chart/AccountStore.h"
#include "startup/KXStuffContable.h"
#include "startup/LBM_Common.h"
#include "suite/UtilGeneral.h"

namespace accounts {

namespace {

// Compares the value's text with `text`, ignoring case; payment() uses it to tell whether the
// stored payment code needs a configuration setting read.
bool sameText(const QVariant &v, const char *text)
{
    return NuloComoVacio(v).compare(QLatin1String(text), Qt::CaseInsensitive) == 0;
}

// A flag read only when it holds something: an empty value leaves it off.
bool setFlag(const QVariant &v)
{
    // Blank or all-space text returns false before ABooleano is consulted, so an empty column
    // always reads as off.
    return !NuloComoVacio(v).trimmed().isEmpty() && ABooleano(v);
}

QString relatedDescription(const QVariant &related)
{
    // A blank related code returns an empty description without querying the store, as does a code
    // the store cannot find.
    const QString code = NuloComoVacio(related).trimmed();
    if (code.isEmpty())
        return QString();
    const chart::AccountRow row = chart::AccountStore::find(code);
    return row.found() ? NuloComoVacio(row.value(QStringLiteral("Descripcion"))) : QString();
}

} // namespace

void AccountRowReader::boxes(LoadedAccount &a) const
{
    // Cleared first, then one text appended per column in m_boxColumns order, so boxTexts[i]
    // always belongs to boxColumns[i]; ReadAccount relies on this pairing to find the code box.
    a.boxTexts.clear();
    for (const QString &column : m_boxColumns) {
        const QVariant v = m_row.value(column);
        const QLatin1String codigo("CODIGO");
        // Names of another length are not compared: they are never the code's column.
        if (column.size() == codigo.size() && column.compare(codigo, Qt::CaseInsensitive) == 0)
            a.boxTexts << startup::FormateaCuentaCon(NuloComoVacio(v).trimmed(),
                                                     startup::EstructuraActual());
        else
            a.boxTexts << NuloComoVacio(v);
    }
}

void AccountRowReader::type(LoadedAccount &a) const
{
    // A title keeps checkDigit at its empty default; only a postable account reads "dv".
    a.title = EsVerdadero(m_row.value(QStringLiteral("TITULO")));
    if (!a.title)
        a.checkDigit = NuloComoVacio(m_row.value(QStringLiteral("dv")));
}

// Reads a.title, so type() must run before this step or every account counts as postable.
void AccountRowReader::costCentres(LoadedAccount &a) const
{
    if (!a.title)
        a.usesCostCentres = setFlag(m_row.value(QStringLiteral("usaccostoS")));
}

void AccountRowReader::adjustment(LoadedAccount &a) const
{
    a.adjustable = EsVerdadero(m_row.value(QStringLiteral("AJUSTE")));
    if (a.adjustable) {
        const QVariant index = m_row.value(QStringLiteral("INDICE"));
        // The position is looked up among m_indexEntries entries; a negative result means no entry
        // shows the stored index.
        a.indexPosition = PosicionPorNumero(index, m_indexEntries);
        // The raw stored index is then kept in keptIndex, which stays empty whenever a list
        // position was found.
        if (a.indexPosition < 0)
            a.keptIndex = index;
    }
}

void AccountRowReader::payment(LoadedAccount &a, const QString &codeBoxText) const
{
    const QVariant payment = m_row.value(QStringLiteral("MedioDePago"));
    const QString rowCode = NuloComoVacio(m_row.value(QStringLiteral("codigo")));
    // The code box's text, with "-" removed and trimmed, becomes the suffix of the "CTA_RET_OTRA_"
    // setting name read for "RO" codes.
    const QString boxCode =
        suite::utilGeneral().QuitaCaracteres(codeBoxText, QStringLiteral("-")).trimmed();
    // Only the card and the other-withholding codes depend on a setting.
    a.paymentPosition = PosicionTipoPago(
        payment, rowCode,
        sameText(payment, "TJ") ? startup::CfgVigente(QStringLiteral("CtaSolicitudCredito"))
                                : QString(),
        sameText(payment, "RO") ? startup::CfgVigente(QStringLiteral("CTA_RET_OTRA_") + boxCode)
                                : QString());
    // The card box belongs to card accounts only.
    if (a.paymentPosition == tpTarjetas || a.paymentPosition == tpSolicitudCredito)
        a.noCardData = setFlag(m_row.value(QStringLiteral("nopidedatostarjeta")));
    // As with the index, an unknown payment code yields a negative position and the raw value is
    // kept.
    if (a.paymentPosition < 0)
        a.keptPayment = payment;
}

void AccountRowReader::blocked(LoadedAccount &a) const
{
    a.blocked = EsVerdadero(m_row.value(QStringLiteral("BLOQUEO")));
}

void AccountRowReader::cashAndBank(LoadedAccount &a) const
{
    a.cashAndBank = ABooleano(m_row.value(QStringLiteral("CajayBanco")));
}

void AccountRowReader::vatBook(LoadedAccount &a) const
{
    a.vatBook = OpcionLibroIva(m_row.value(QStringLiteral("libro_iva_compras")),
                               m_row.value(QStringLiteral("libro_iva_ventas")));
}

void AccountRowReader::fixedAsset(LoadedAccount &a) const
{
    a.fixedAsset = ABooleano(m_row.value(QStringLiteral("BIENES")));
}

void AccountRowReader::currency(LoadedAccount &a) const
{
    const QVariant currency = m_row.value(QStringLiteral("Moneda"));
    // A blank currency picks the first entry when the list has any (for example 3 entries give
    // position 0) and -1 when it is empty; nothing is kept in either case.
    if (NuloComoVacio(currency).trimmed().isEmpty()) {
        a.currencyPosition = m_currencyEntries > 0 ? 0 : -1;
        return;
    }
    a.currencyPosition = PosicionPorNumero(currency, m_currencyEntries);
    if (a.currencyPosition < 0)
        a.keptCurrency = currency;
}

void AccountRowReader::related(LoadedAccount &a) const
{
    a.relatedDescription = relatedDescription(m_row.value(QStringLiteral("CuentaPrincipal")));
}

void AccountRowReader::code(LoadedAccount &a) const
{
    a.code = NuloComoVacio(m_row.value(QStringLiteral("Codigo")));
}

void AccountRowReader::dueDate(LoadedAccount &a) const
{
    a.asksDueDate = setFlag(m_row.value(QStringLiteral("PideVencimiento")));
}

LoadedAccount ReadAccount(const chart::AccountRow &row, const QStringList &boxColumns,
                          int indexEntries, int currencyEntries)
{
    // The reader holds references to `row` and `boxColumns`, so it lives only for this call.
    const AccountRowReader reader(row, boxColumns, indexEntries, currencyEntries);
    LoadedAccount a;
    reader.boxes(a);
    reader.code(a);
    reader.type(a);
    // Runs after type() because it depends on a.title.
    reader.costCentres(a);
    reader.adjustment(a);
    QString codeBoxText;
    // The first box column whose trimmed name matches "Codigo" without regard to case supplies the
    // code box's text, as boxes() formatted it; without such a column the text stays empty.
    for (qsizetype i = 0; i < boxColumns.size(); ++i)
        if (boxColumns.at(i).trimmed().compare(QLatin1String("Codigo"), Qt::CaseInsensitive)
            == 0) {
            codeBoxText = a.boxTexts.value(i);
            break;
        }
    // Runs after boxes(), whose output supplies codeBoxText.
    reader.payment(a, codeBoxText);
    reader.blocked(a);
    reader.cashAndBank(a);
    reader.vatBook(a);
    reader.fixedAsset(a);
    reader.currency(a);
    reader.related(a);
    reader.dueDate(a);
    return a;
}

} // namespace accounts
