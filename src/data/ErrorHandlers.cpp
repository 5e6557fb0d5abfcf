#include "ErrorHandlers.h"

#include "platform/Runtime.h"
#include "platform/Vb.h"
#include "suite/ErrorReport.h"
#include "suite/UtilGeneral.h"
#include "suite/UtilSistema.h"

namespace data {

namespace {

QString withSlash(const QString &folder)
{
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

} // namespace

QString RutaLogDll(const QString &logErr, const QString &carpetaPrograma)
{
    if (!logErr.isEmpty())
        return logErr;
    // As the module's log: never in a folder another user owns or may write in, where the
    // file could be planted, read or replaced.
    const QString folder = platform::OwnLogFolder(
        carpetaPrograma.isEmpty() ? platform::ProgramFolder() : carpetaPrograma);
    return folder.isEmpty() ? QString()
                            : withSlash(folder) + QLatin1String(suite::kNombreLogErrores);
}

int TratamientoErroresDll(const platform::VbError &codErr, std::optional<int> botones,
                          const QString &rutina, const QString &logErr,
                          const QString &carpetaPrograma)
{
    suite::ErrorReportOptions opciones;
    opciones.tituloSufijo = QStringLiteral(" Aviso al operador!!! - 5 ");
    opciones.archivoLog = RutaLogDll(logErr, carpetaPrograma);
    return suite::ReportaError(codErr, botones, rutina, opciones);
}

QString RutaLogModulo()
{
    // Not the shared temporary folder: there another user could have made the file first.
    const QString folder = platform::OwnLogFolder();
    return folder.isEmpty() ? QString() : folder + QLatin1String(suite::kNombreLogErrores);
}

int TratamientoErrores(const platform::VbError &codErr, std::optional<int> botones,
                       const QString &rutina)
{
    suite::ErrorReportOptions opciones;
    opciones.tituloSufijo = QStringLiteral(" Aviso al operador!!! ");
    opciones.archivoLog = RutaLogModulo();
    // This handler opens its log before it looks at the error, so even error 0 leaves the
    // file in place.
    opciones.abrirLogAntes = true;
    return suite::ReportaError(codErr, botones, rutina, opciones);
}

} // namespace data
