#include "RegistroCuenta.h"

#include "chart/AccountRow.h"

#include "platform/Vb.h"
#include "suite/UtilGeneral.h"

#include <array>
#include <cmath>

namespace accounts {

namespace {

struct FilaTipoPago {
    const char *caption;
    const char *codigo;
};

// Position = index. "RO" and "TJ" stand twice: settings tell those entries apart.
constexpr std::array<FilaTipoPago, kCantidadTiposPago> kTiposPago = {{
    {"Ninguno", ""},
    {"Efectivo", "EF"},
    {"Cheque", "CH"},
    {"Tarjetas de Credito", "TJ"},
    {"Debitos/Creditos Bancario", "DB"},
    {"Documentos varios", "DC"},
    {"Retenciones/Percep IVA", "RI"},
    {"Retención/Percep Ingresos Brutos", "RB"},
    {"Retención/Percep Ganancias", "RG"},
    {"Retención/Percep Varias", "RO"},
    {"Retención/Percep SUSS", "RO"},
    {"Solicitud de crédito", "TJ"},
}};

// A stored text read as a number the way the platform converts it; no value when it is
// not one.
std::optional<double> numeroDe(const QVariant &valor)
{
    if (valor.isNull() || !valor.isValid())
        return std::nullopt;
    if (valor.typeId() == QMetaType::Bool)
        return valor.toBool() ? -1.0 : 0.0;
    if (valor.typeId() == QMetaType::QString) {
        const QString t = valor.toString().trimmed();
        // The suite's test: a code-like text of plain digits skips the platform's pattern.
        if (!suite::utilGeneral().EsNumerico(t))
            return std::nullopt;
        return platform::Val(t);
    }
    bool ok = false;
    const double d = valor.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return d;
}

} // namespace

const QStringList &CaptionsTiposPago()
{
    static const QStringList captions = [] {
        QStringList l;
        for (const auto &f : kTiposPago)
            l << QString::fromUtf8(f.caption);
        return l;
    }();
    return captions;
}

QString CodigoTipoPago(int posicion)
{
    if (posicion < 0 || posicion >= kCantidadTiposPago)
        return QString();
    return QString::fromLatin1(kTiposPago[size_t(posicion)].codigo);
}

bool MuestraDatosTarjeta(int posicion)
{
    return posicion == tpTarjetas || posicion == tpDebitosBancarios
        || posicion == tpSolicitudCredito;
}

QString CaptionConciliacion(int posicion, const QString &actual)
{
    switch (posicion) {
    case tpDebitosBancarios:
        return QStringLiteral("Código para conciliación automática: (Datanet)");
    case tpTarjetas:
        return QStringLiteral("Código para conciliación automática: (Tarjetas)");
    case tpSolicitudCredito:
        return QString();
    default:
        return actual;
    }
}

int PosicionTipoPago(const QVariant &medioDePago, const QString &codigoFila,
                     const QString &ctaSolicitudCredito, const QString &retencionOtra)
{
    if (medioDePago.isNull() || !medioDePago.isValid())
        return tpNinguno;
    const QString codigo = medioDePago.toString();
    if (codigo.trimmed().isEmpty())
        return tpNinguno;
    const auto es = [&](const char *c) {
        return codigo.compare(QLatin1String(c), Qt::CaseInsensitive) == 0;
    };
    if (es("TJ"))
        return codigoFila.compare(ctaSolicitudCredito, Qt::CaseInsensitive) == 0
            ? tpSolicitudCredito
            : tpTarjetas;
    if (es("RO"))
        return retencionOtra.compare(QLatin1String("SU"), Qt::CaseInsensitive) == 0
            ? tpRetencionSuss
            : tpRetencionVarias;
    for (int i = 1; i < kCantidadTiposPago; ++i)
        if (es(kTiposPago[size_t(i)].codigo))
            return i;
    return -1;
}

bool EsVerdadero(const QVariant &valor)
{
    return valor.isValid() && !valor.isNull() && valor.typeId() == QMetaType::Bool
        && valor.toBool();
}

bool ABooleano(const QVariant &valor)
{
    if (valor.typeId() == QMetaType::QString) {
        const QString t = valor.toString().trimmed();
        if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return false;
    }
    const auto n = numeroDe(valor);
    return n && *n != 0;
}

QString NuloComoVacio(const QVariant &valor)
{
    return chart::shownText(valor);
}

int PosicionPorNumero(const QVariant &valor, int cantidad)
{
    const auto n = numeroDe(valor);
    if (!n || *n != std::floor(*n) || *n < 1 || *n > cantidad)
        return -1;
    return int(*n) - 1;
}

int OpcionLibroIva(const QVariant &libroIvaCompras, const QVariant &libroIvaVentas)
{
    if (ABooleano(libroIvaCompras))
        return 1;
    if (ABooleano(libroIvaVentas))
        return 2;
    if (!libroIvaCompras.isNull() && !libroIvaVentas.isNull())
        return 0;
    return -1;
}

} // namespace accounts
