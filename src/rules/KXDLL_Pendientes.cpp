// PLACEHOLDERS: the members below are declared in the rule classes but not built yet.
// Each raises "invalid procedure call" (5) naming itself, so a caller fails loudly instead
// of acting on a made-up answer. This file is replaced as the members are built.

#include "rules/KXDLL.h"
#include "rules/Lbc_Asiento.h"

#include "platform/Vb.h"
#include "platform/VbError.h"

namespace rules {

namespace {

[[noreturn]] void pendiente(const char *miembro)
{
    throw platform::VbError(platform::vbErrInvalidCall,
                            QStringLiteral("%1: no disponible").arg(QLatin1String(miembro)),
                            QStringLiteral("KXDLL"));
}

} // namespace

// PLACEHOLDER
void KXDLL::GeneraAuxiliarSubdiarios(QString &, const QString &, const QString &,
                                     const std::optional<QVariant> &)
{
    pendiente("GeneraAuxiliarSubdiarios");
}

// PLACEHOLDER
void KXDLL::GeneraAuxiliarMayor(const QString &, const QString &, const QString &, bool, bool,
                                QStringList &, const std::optional<QVariant> &,
                                const std::optional<QVariant> &, const std::optional<QVariant> &,
                                const std::optional<QVariant> &, const QString &, bool, bool,
                                const QString &)
{
    pendiente("GeneraAuxiliarMayor");
}

// PLACEHOLDER
void KXDLL::GeneraAuxiliarSaldosMensuales(const QString &, const QString &, bool)
{
    pendiente("GeneraAuxiliarSaldosMensuales");
}

// PLACEHOLDER
double KXDLL::ObtieneCotizacion(const QVariant &, const QString &)
{
    pendiente("ObtieneCotizacion");
}

// PLACEHOLDER
double KXDLL::ObtieneSaldos(QString, QString, QString, QString, QString,
                            const std::optional<QVariant> &)
{
    pendiente("ObtieneSaldos");
}

// PLACEHOLDER
QString KXDLL::Obtiene_Copiador(const QString &)
{
    pendiente("Obtiene_Copiador");
}

// PLACEHOLDER
void Lbc_Asiento::GeneraAuxiliarSubdiarios(QString &, const QString &, const QString &,
                                           const std::optional<QVariant> &)
{
    pendiente("GeneraAuxiliarSubdiarios");
}

} // namespace rules
