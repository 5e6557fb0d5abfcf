#include "DatosAdicionales.h"

#include "ado/Ado.h"
#include "data/DB_Dll.h"
#include "data/SqlText.h"
#include "platform/Vb.h"
#include "platform/VbError.h"
#include "rules/Reglas_Comun.h"
#include "suite/UtilGeneral.h"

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

} // namespace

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
    if (suite::EsTipoNumerico(columna.tipo)) {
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
    if (suite::EsTipoNumerico(columna.tipo)) {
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
