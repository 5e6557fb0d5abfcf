#include "rules/Lbc_Asiento.h"

#include "data/DB_Dll.h"
#include "data/ErrorHandlers.h"
#include "platform/Vb.h"
#include "startup/KXStuffContable.h"

namespace rules {

Lbc_Asiento::Lbc_Asiento()
{
    Class_Initialize();
}

Lbc_Asiento::~Lbc_Asiento() = default;

void Lbc_Asiento::Class_Initialize()
{
    // No guard of its own: a "PERIODO" that is not a whole number reaches the statement of
    // the window that first used the instance, under that window's guard.
    const QString texto = startup::Cfg(QStringLiteral("PERIODO"));
    if (!platform::IsNumeric(texto))
        throw platform::VbError(platform::vbErrTypeMismatch,
                                QStringLiteral("La clave PERIODO de la configuración no tiene "
                                               "un número de período (\"%1\")")
                                    .arg(texto));
    try {
        m_periodo = platform::CInt(platform::Val(QString(texto).replace(u',', u'.')));
    } catch (const platform::VbError &) {
        throw platform::VbError(platform::vbErrOverflow,
                                QStringLiteral("La clave PERIODO de la configuración tiene un "
                                               "número de período fuera de rango (\"%1\")")
                                    .arg(platform::Trim(texto)));
    }
}

ado::Recordset &Lbc_Asiento::RecordsetReglas()
{
    if (!m_rsReglas)
        m_rsReglas = std::make_unique<ado::Recordset>();
    return *m_rsReglas;
}

platform::ErrorHandler Lbc_Asiento::Manejador(const QString &rutina)
{
    return [rutina](const platform::VbError &e) {
        return data::TratamientoErrores(e, std::nullopt, rutina);
    };
}

} // namespace rules
