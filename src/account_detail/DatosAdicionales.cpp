#include "DatosAdicionales.h"

#include "ado/Ado.h"
#include "data/DB_Dll.h"
#include "data/SqlText.h"
#include "platform/Amounts.h"
#include "platform/Vb.h"
#include "platform/VbError.h"
#include "rules/Reglas_Comun.h"
#include "suite/UtilGeneral.h"

#include <cfloat>
#include <cmath>
#include <limits>

namespace account_detail {

namespace {

constexpr long kErrConversion = 3421;
// The longest text column with a size of its own (varchar(8000)); a larger size is a memo's.
constexpr long kMayorTextoAcotado = 8000;

bool contiene(const QStringList &lista, const QString &caption)
{
    for (const QString &c : lista)
        if (c.compare(caption, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool esCodigoDeCuatro(const QString &columna)
{
    for (const char *c : {"IDCATEGORIA", "IDCOND_Cpra_Vta", "DOCUMENTO_TIPO"})
        if (columna.compare(QLatin1String(c), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

[[noreturn]] void noConvierte(const QString &texto)
{
    throw platform::VbError(
        kErrConversion,
        QStringLiteral("El valor \"%1\" no corresponde al tipo del campo").arg(texto));
}

using platform::Decimal;
using platform::DecimalText;

// The whole numbers a whole-number column keeps; nothing for another type.
std::optional<std::pair<qint64, qint64>> rangoEntero(int tipo)
{
    constexpr qint64 kMaximo = std::numeric_limits<qint64>::max();
    switch (tipo) {
    case ado::adTinyInt:
        return std::pair<qint64, qint64>{-128, 127};
    case ado::adUnsignedTinyInt:
        return std::pair<qint64, qint64>{0, 255};
    case ado::adSmallInt:
        return std::pair<qint64, qint64>{-32768, 32767};
    case ado::adInteger:
        return std::pair<qint64, qint64>{std::numeric_limits<qint32>::min(),
                                         std::numeric_limits<qint32>::max()};
    case 18: // unsigned small
        return std::pair<qint64, qint64>{0, 65535};
    case 19: // unsigned
        return std::pair<qint64, qint64>{0, std::numeric_limits<quint32>::max()};
    case ado::adBigInt:
        return std::pair<qint64, qint64>{std::numeric_limits<qint64>::min(), kMaximo};
    case 21: // unsigned big, as far as a signed one reaches
        return std::pair<qint64, qint64>{0, kMaximo};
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
    if (ultimo + guardados > precision - escala)
        return std::nullopt;
    const int quitados = -escala - ultimo;
    __int128 m = 0;
    if (quitados <= 0)
        m = t.digits * platform::powerOfTen(-quitados);
    else if (quitados <= Decimal::kMaxDigits)
        m = platform::roundedQuotient(t.digits, platform::powerOfTen(quitados),
                                      platform::Rounding::HalfAwayFromZero);
    if (m >= platform::powerOfTen(precision))
        return std::nullopt;
    return Decimal{t.negative ? -m : m, escala};
}

// True when the typed number has no decimals that are not 0.
bool esEntero(const DecimalText &t)
{
    const int quitados = -t.lastDigitExponent();
    return t.digits == 0 || quitados <= 0
        || (quitados <= Decimal::kMaxDigits && t.digits % platform::powerOfTen(quitados) == 0);
}

// The value of a typed number in its column; an empty variant when the column cannot keep
// it.
QVariant valorEnColumna(const DecimalText &t, const QString &texto, const TipoColumna &c)
{
    if (const auto rango = rangoEntero(c.tipo)) {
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
        const std::optional<Decimal> d = enEscala(t, 19, 4);
        const qint64 tope =
            chica ? std::numeric_limits<qint32>::max() : std::numeric_limits<qint64>::max();
        if (!d || d->m > tope || d->m < -tope - 1)
            return QVariant();
        return QVariant::fromValue(platform::Currency{qint64(d->m)});
    }
    const int precision = c.precision > 0 ? c.precision : 18;
    const std::optional<Decimal> d = enEscala(t, precision, std::min(c.escala, precision));
    return d ? QVariant::fromValue(*d) : QVariant();
}

} // namespace

bool EsColumnaNumero(int tipo)
{
    const data::DB_Dll &db = data::gDB();
    return db.ADONumeric(tipo) || db.ADOCurrency(tipo);
}

QString TextoNumerico(const QString &texto)
{
    QString numero = texto.trimmed();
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

std::optional<QString> VistaDeCuenta(const std::vector<RangoDatosAdicionales> &rangos,
                                     const QString &cuenta)
{
    for (const RangoDatosAdicionales &r : rangos)
        if (rules::reglas::enRango(cuenta, r.desde, r.hasta))
            return platform::Trim(r.vista);
    return std::nullopt;
}

CamposVista CamposDeVista(const QStringList &captions)
{
    QStringList lista;
    for (const QString &c : captions)
        if (!platform::Trim(c).isEmpty())
            lista << platform::Trim(c);
    CamposVista v;
    v.ninguno = lista.isEmpty();
    v.condicion = contiene(lista, QStringLiteral("Condición de Compra Venta"));
    v.limite = contiene(lista, QStringLiteral("Limite de Crédito"));
    v.categoria = contiene(lista, QStringLiteral("Categoría"));
    return v;
}

QString CondicionRangos(const std::vector<RangoDatosAdicionales> &rangos)
{
    QStringList partes;
    for (const RangoDatosAdicionales &r : rangos)
        partes << QStringLiteral(" (LTRIM(RTRIM(CODIGO))>= %1 AND LTRIM(RTRIM(CODIGO))<= %2 ) ")
                      .arg(data::quotedLiteral(platform::Trim(r.desde)),
                           data::quotedLiteral(platform::Trim(r.hasta)));
    return partes.join(QStringLiteral(" OR "));
}

QVariant ValorDeCaja(const ColumnaDestino &columna, const QString &texto)
{
    const suite::UtilGeneral &util = suite::utilGeneral();
    const data::DB_Dll &db = data::gDB();
    const QString recortado = platform::Trim(texto);
    if (columna.nombre.compare(QLatin1String("CODIGO"), Qt::CaseInsensitive) == 0)
        return recortado.isEmpty() ? QVariant() : QVariant(recortado);
    if (esCodigoDeCuatro(columna.nombre)) {
        if (recortado.isEmpty() || columna.oculta)
            return QVariant();
        return util.AlineaDerecha(recortado, 4);
    }
    if (db.ADOText(columna.tipo)) {
        // Every text column is stored right-aligned to its size, as the suite's other
        // programs read it ("137" in a varchar(6) is "   137"). A column without a bounded
        // size (a memo) keeps the text: filling it would store gigabytes of blanks.
        if (columna.tamano <= 0 || columna.tamano > kMayorTextoAcotado)
            return recortado;
        return util.AlineaDerecha(recortado, int(columna.tamano));
    }
    if (EsColumnaNumero(columna.tipo)) {
        if (recortado.isEmpty())
            return QVariant::fromValue(util.ConvierteImporte(texto));
        const NumeroTecleado n = LeeNumero(recortado, columna.nombre,
                                           {columna.tipo, columna.precision, columna.escala});
        if (!n.rechazo.isEmpty())
            noConvierte(recortado);
        return n.valor;
    }
    if (db.adodate(columna.tipo)) {
        if (recortado.isEmpty())
            return QVariant();
        if (const auto fecha = platform::DateTimeFromText(recortado))
            return *fecha;
        noConvierte(recortado);
    }
    return recortado;
}

QVariant ValorDeCelda(const TipoColumna &columna, const QString &texto)
{
    const data::DB_Dll &db = data::gDB();
    if (db.ADOText(columna.tipo))
        return texto;
    const QString recortado = platform::Trim(texto);
    // An empty cell of a number or date column is Null: its text, handed to the database,
    // is no number or date, and the save of every row with such a field left empty would
    // fail on it and ask the error dialog.
    if (recortado.isEmpty())
        return QVariant();
    if (EsColumnaNumero(columna.tipo)) {
        const NumeroTecleado n = LeeNumero(recortado, QString(), columna);
        if (!n.rechazo.isEmpty())
            noConvierte(recortado);
        return n.valor;
    }
    if (db.adodate(columna.tipo) && !platform::DateTimeFromText(recortado))
        noConvierte(recortado);
    return recortado;
}

} // namespace account_detail
