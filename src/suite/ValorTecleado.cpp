/*
 * Reads a typed number for the column that will store it, and checks a typed text against a text
 * column's size. TextoNumerico normalises the text and DecimalText::read parses it. An integer
 * column is then checked for decimals before valorEnColumna converts the number to the column's
 * value type. enEscala does the digit count and rounding for integer, money and numeric columns.
 * An empty variant from valorEnColumna means the value is out of range. RechazoNumero and
 * RechazoLargo return only the message, which is empty when the text is accepted.
 */
#include "ValorTecleado.h"

#include "ado/Ado.h"
#include "platform/Amounts.h"

#include <cfloat>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

namespace suite {

namespace {

using platform::Decimal;
using platform::DecimalText;

// The whole numbers a whole-number column keeps; nothing for another type.
std::optional<std::pair<qint64, qint64>> rangoEntero(int tipo)
{
    using Rango = std::pair<qint64, qint64>;
    constexpr qint64 kMaximo = std::numeric_limits<qint64>::max();
    switch (tipo) {
    // The signed tiny integer gets the same 0 to 255 range as the unsigned one.
    case ado::adTinyInt:
    case ado::adUnsignedTinyInt: // SQL Server's tinyint
        return Rango{0, 255};
    case ado::adSmallInt:
        return Rango{-32768, 32767};
    case ado::adUnsignedSmallInt:
        return Rango{0, 65535};
    case ado::adInteger:
        return Rango{std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()};
    case ado::adUnsignedInt:
        return Rango{0, std::numeric_limits<quint32>::max()};
    case ado::adBigInt:
        return Rango{std::numeric_limits<qint64>::min(), kMaximo};
    // The unsigned big integer stops at the signed 64-bit maximum, because the value is handed
    // back as qlonglong.
    case ado::adUnsignedBigInt: // as far as a signed one reaches
        return Rango{0, kMaximo};
    default:
        return std::nullopt;
    }
}

// The typed number rounded to `escala` decimals (halves away from zero, as the database
// stores it) when it keeps at most `precision` digits; nothing when it does not fit.
std::optional<Decimal> enEscala(const DecimalText &t, int precision, int escala)
{
    if (t.digits == 0)
        return Decimal{0, escala};
    const int guardados = std::min(t.significant, Decimal::kMaxDigits);
    const int ultimo = t.lastDigitExponent();
    // ultimo + guardados is the count of whole digits. For digits 12345 with last exponent -2
    // (123.45) it is 3, which fits precision 5 with scale 2, since 3 <= 5 - 2.
    if (ultimo + guardados > precision - escala)
        return std::nullopt;
    // quitados is how many typed decimals lie beyond the scale. At zero or below, zeros are
    // appended; above the longest mantissa, m is left at 0.
    const int quitados = -escala - ultimo;
    __int128 m = 0;
    if (quitados <= 0)
        m = t.digits * platform::powerOfTen(-quitados);
    else if (quitados <= Decimal::kMaxDigits)
        m = platform::roundedQuotient(t.digits, platform::powerOfTen(quitados),
                                      platform::Rounding::HalfAwayFromZero);
    // Rounding can carry into a new digit. 99.95 at precision 3 and scale 1 passes the whole-digit
    // test, but it rounds to 1000, which reaches 10^3 and is refused.
    if (m >= platform::powerOfTen(precision))
        return std::nullopt;
    return Decimal{t.negative ? -m : m, escala};
}

// True when the typed number has no decimals that are not 0.
bool esEntero(const DecimalText &t)
{
    // Decimals are counted from the last digit's exponent. Digits 1200 with exponent -2 divide
    // evenly by 10^2, so they count as whole. More decimals than the longest mantissa give false.
    const int quitados = -t.lastDigitExponent();
    return t.digits == 0 || quitados <= 0
        || (quitados <= Decimal::kMaxDigits && t.digits % platform::powerOfTen(quitados) == 0);
}

// The value of a typed number in its column; an empty variant when the column cannot keep
// it.
QVariant valorEnColumna(const DecimalText &t, const QString &texto, const TipoColumna &c)
{
    if (const auto rango = rangoEntero(c.tipo)) {
        // Whole-number columns are read at scale 0 within 19 digits, the most a 64-bit value
        // reaches, and then checked against the type's bounds.
        const std::optional<Decimal> d = enEscala(t, 19, 0);
        if (!d || d->m < rango->first || d->m > rango->second)
            return QVariant();
        return QVariant(qlonglong(d->m));
    }
    if (c.tipo == ado::adDouble || c.tipo == ado::adSingle) {
        bool leido = false;
        const double x = texto.toDouble(&leido);
        const double maximo = c.tipo == ado::adSingle ? double(FLT_MAX) : DBL_MAX;
        return leido && std::isfinite(x) && std::abs(x) <= maximo ? QVariant(x) : QVariant();
    }
    if (c.tipo == ado::adCurrency) {
        // money to the ten-thousandth, smallmoney within 32 bits of them
        const bool chica = c.precision == 10;
        // Money keeps four decimals, so 12.34567 becomes 123457 ten-thousandths. Smallmoney bounds
        // that count to 32 bits.
        const std::optional<Decimal> d = enEscala(t, 19, 4);
        const qint64 tope =
            chica ? std::numeric_limits<qint32>::max() : std::numeric_limits<qint64>::max();
        if (!d || d->m > tope || d->m < -tope - 1)
            return QVariant();
        return QVariant::fromValue(platform::Currency{qint64(d->m)});
    }
    // A column with no known precision is taken as 18 digits, and the scale is capped at the
    // precision.
    const int precision = c.precision > 0 ? c.precision : 18;
    const std::optional<Decimal> d = enEscala(t, precision, std::min(c.escala, precision));
    return d ? QVariant::fromValue(*d) : QVariant();
}

} // namespace

bool EsTipoNumerico(int tipoAdo)
{
    switch (tipoAdo) {
    case ado::adSingle:
    case ado::adDouble:
    case ado::adCurrency:
    case ado::adDecimal:
    case ado::adNumeric:
        return true;
    default:
        return rangoEntero(tipoAdo).has_value();
    }
}

QString TextoNumerico(const QString &texto)
{
    QString numero = texto.trimmed();
    // Only a single comma with no dot counts as a decimal comma. "1,5" becomes "1.5", while
    // "1,000.5" and "1,2,3" are left for the parser to accept or refuse.
    if (numero.count(u',') == 1 && !numero.contains(u'.'))
        numero.replace(u',', u'.');
    return numero;
}

NumeroTecleado LeeNumero(const QString &texto, const QString &rotulo, const TipoColumna &columna)
{
    const QString numero = TextoNumerico(texto);
    if (numero.isEmpty())
        return {};
    const std::optional<DecimalText> t = DecimalText::read(numero);
    if (!t)
        return {QVariant(),
                QStringLiteral("El valor ingresado en %1 no es un número").arg(rotulo)};
    // A whole-number column with decimals is refused here, so the message says why instead of
    // giving the general out-of-range one.
    if (rangoEntero(columna.tipo) && !esEntero(*t))
        return {QVariant(),
                QStringLiteral("El valor ingresado en %1 debe ser un número entero").arg(rotulo)};
    const QVariant valor = valorEnColumna(*t, numero, columna);
    if (!valor.isValid())
        return {QVariant(),
                QStringLiteral("El valor ingresado en %1 está fuera del rango que admite el campo")
                    .arg(rotulo)};
    return {valor, QString()};
}

QString RechazoNumero(const QString &texto, int tipoAdo, const QString &campo, int precision,
                      int escala)
{
    // Without this check, a text column would be read as an 18-digit numeric by LeeNumero.
    if (!EsTipoNumerico(tipoAdo))
        return QString();
    return LeeNumero(texto, campo, {tipoAdo, precision, escala}).rechazo;
}

QString RechazoLargo(const QString &texto, int tipoAdo, const QString &campo, long tamano)
{
    const bool deTexto = tipoAdo == ado::adChar || tipoAdo == ado::adVarChar
        || tipoAdo == ado::adWChar || tipoAdo == ado::adVarWChar;
    // A size of zero or less sets no limit. The length is counted in QString's UTF-16 code units.
    if (!deTexto || tamano <= 0 || texto.size() <= tamano)
        return QString();
    return QStringLiteral("El valor del campo ") + campo
        + QStringLiteral(" no puede superar los %1 caracteres.").arg(tamano);
}

} // namespace suite
