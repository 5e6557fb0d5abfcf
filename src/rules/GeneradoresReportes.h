#pragma once

// The report work-table generators are members of the rule classes, but their bodies live
// in the report-tables library, which builds on the rules. The rule members hand their
// call to the generators installed here (the program installs them at start).

#include "platform/Amounts.h"
#include "platform/ErrorSteps.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace rules {

class KXDLL;

// What a rule class hands to a generator besides the member's own arguments.
struct ContextoReporte {
    // The user whose rows are replaced; written into Usuario as held.
    QString usuario;
    // The class's error handler under the member's label.
    platform::ErrorHandler manejador;
    // The instance of KXDLL that called (its look-ups), or null from Lbc_Asiento.
    KXDLL *reglas = nullptr;
};

// The arguments of GeneraAuxiliarMayor after the first six.
struct OpcionesMayor {
    std::optional<QVariant> CuentaDesde;
    std::optional<QVariant> CuentaHasta;
    std::optional<QVariant> TodosLosCopiadores;
    std::optional<QVariant> EsArchivoLegal;
    QString Moneda;
    bool CtaPorVto = false;
    bool CtaPorAplicacion = false;
    QString lIn;
};

class GeneradoresReportes {
public:
    virtual ~GeneradoresReportes() = default;

    virtual void Mayor(const ContextoReporte &ctx, const QString &Ejercicio,
                       const QString &Fecha_Desde, const QString &Fecha_Hasta, bool EsMayor,
                       bool AgrupaCcostos, QStringList &gCcostos, const OpcionesMayor &op) = 0;
    virtual void SaldosMensuales(const ContextoReporte &ctx, const QString &PeriodoDesde,
                                 const QString &PeriodoHasta, bool Ajustado) = 0;
    virtual void Subdiarios(const ContextoReporte &ctx, QString &Fecha_Desde,
                            const QString &Fecha_Hasta, const QString &TipoSub,
                            const std::optional<QVariant> &EsArchivoLegal) = 0;

protected:
    // KXDLL's private look-ups, open to the generators only.
    static platform::Currency ObtieneSaldos(KXDLL &k, const QString &CCosto,
                                            const QString &Periodo, const QString &FechaDesde,
                                            const QString &FechaHasta, const QString &Cuenta,
                                            const std::optional<QVariant> &Tipo = std::nullopt);
    static double ObtieneCotizacion(KXDLL &k, const QVariant &Id, const QString &Moneda);
    static QString Obtiene_Copiador(KXDLL &k, const QString &Cuenta);
};

// Installs the generators (null removes them); the caller keeps ownership.
void InstalaGeneradoresReportes(GeneradoresReportes *generadores);
GeneradoresReportes *generadoresReportes();

// The code under which an account covered by no copy-book title is printed: four
// characters 255.
QString SinCopiador();

} // namespace rules
