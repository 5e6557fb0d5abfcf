#include "ValorTecleado.h"

#include "ado/Ado.h"
#include "platform/Amounts.h"

#include <QByteArray>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace suite {

namespace {

struct Rango {
    platform::Int128 minimo;
    platform::Int128 maximo;
};

// The whole-number columns and what each holds.
std::optional<Rango> rangoEntero(int tipo)
{
    switch (tipo) {
    case ado::adTinyInt:
    case ado::adUnsignedTinyInt:
        return Rango{0, 255};
    case ado::adSmallInt:
        return Rango{-32768, 32767};
    case ado::adUnsignedSmallInt:
        return Rango{0, 65535};
    case ado::adInteger:
        return Rango{INT32_MIN, INT32_MAX};
    case ado::adUnsignedInt:
        return Rango{0, UINT32_MAX};
    case ado::adBigInt:
        return Rango{INT64_MIN, INT64_MAX};
    case ado::adUnsignedBigInt:
        return Rango{0, platform::Int128(UINT64_MAX)};
    default:
        return std::nullopt;
    }
}

// The power of ten of the number's first significant digit (0 for 0).
int exponenteInicial(const platform::DecimalText &t)
{
    return t.significant == 0 ? 0 : t.significant - 1 + t.exponent - t.decimals;
}

bool cabeEntero(const platform::DecimalText &t, const Rango &r)
{
    if (t.significant == 0)
        return true;
    // A whole number of more than 38 digits fits no column.
    if (exponenteInicial(t) >= platform::Decimal::kMaxDigits)
        return false;
    const platform::Int128 v = t.digits * platform::powerOfTen(t.lastDigitExponent());
    return (t.negative ? -v : v) >= r.minimo && (t.negative ? -v : v) <= r.maximo;
}

// A float of `maximo` at most: the value read as the nearest double, as the column keeps it.
bool cabeFlotante(const platform::DecimalText &t, double maximo)
{
    if (t.significant == 0)
        return true;
    const QByteArray texto = platform::Decimal{t.digits, 0}.toString().toLatin1() + 'e'
        + QByteArray::number(t.lastDigitExponent());
    const double v = std::strtod(texto.constData(), nullptr);
    return std::isfinite(v) && v <= maximo;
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

QString RechazoNumero(const QString &texto, int tipoAdo, const QString &campo, int precision,
                      int escala)
{
    if (texto.trimmed().isEmpty() || !EsTipoNumerico(tipoAdo))
        return QString();
    const QString noEsNumero =
        QStringLiteral("El valor del campo ") + campo + QStringLiteral(" no es un número.");
    const QString fueraDeRango = QStringLiteral("El valor del campo ") + campo
        + QStringLiteral(" está fuera del rango que admite.");
    const std::optional<platform::DecimalText> leido = platform::DecimalText::read(texto);
    if (!leido)
        return noEsNumero;
    const bool conExponente = texto.contains(u'e', Qt::CaseInsensitive);
    if (const std::optional<Rango> r = rangoEntero(tipoAdo)) {
        // A whole-number column takes digits alone, as the database converts a text.
        if (conExponente || texto.contains(u'.'))
            return noEsNumero;
        return cabeEntero(*leido, *r) ? QString() : fueraDeRango;
    }
    if (tipoAdo == ado::adSingle || tipoAdo == ado::adDouble)
        return cabeFlotante(*leido, tipoAdo == ado::adSingle ? double(FLT_MAX) : DBL_MAX)
            ? QString()
            : fueraDeRango;
    // Money and decimals are written as digits and a point only.
    if (conExponente)
        return noEsNumero;
    if (tipoAdo == ado::adCurrency) {
        // smallmoney is money of 10 digits: ±214748.3647.
        const std::optional<platform::Currency> c = platform::Currency::fromText(texto);
        const bool cabe =
            c && (precision != 10 || (c->units >= INT32_MIN && c->units <= INT32_MAX));
        return cabe ? QString() : fueraDeRango;
    }
    const int digitos = precision > 0 ? precision : platform::Decimal::kMaxDigits;
    const int enteros = leido->significant == 0 ? 0 : exponenteInicial(*leido) + 1;
    return enteros <= digitos - escala ? QString() : fueraDeRango;
}

} // namespace suite
