#include "ErrorReport.h"

#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Vb.h"

namespace suite {

QString MensajeError(const platform::VbError &error)
{
    return QStringLiteral("Ha ocurrido el Siguiente Error (") + QString::number(error.Number)
        + QStringLiteral(") ") + platform::Trim(error.Description);
}

QString PalabraRespuesta(int respuesta)
{
    switch (respuesta) {
    case platform::vbRetry:
        return QStringLiteral("Reintentar");
    case platform::vbIgnore:
        return QStringLiteral("Ignorar");
    case platform::vbAbort:
        return QStringLiteral("Abortar");
    case platform::vbCancel:
        return QStringLiteral("Cancelar");
    case platform::vbYes:
        return QStringLiteral("Sí");
    case platform::vbNo:
        return QStringLiteral("No");
    default:
        return QString();
    }
}

QString LineaLogError(const QDateTime &momento, const QString &rutina, const QString &mensaje,
                      const QString &palabra)
{
    return momento.toString(QStringLiteral("MM-dd-yyyy HH:mm:ss")) + QStringLiteral(" Rutina: ")
        + platform::Trim(rutina) + QStringLiteral(" Mensaje ") + platform::Trim(mensaje)
        + QStringLiteral(" Respondió : ") + palabra;
}

bool AgregaLineaLog(const QString &path, const QString &line)
{
    // Never through a link planted in the log's place; a line that fails goes whole.
    return !path.isEmpty()
        && platform::appendToFile(path, (line + QStringLiteral("\r\n")).toUtf8(), false, 0600).ok;
}

int ReportaError(const platform::VbError &error, std::optional<int> botones, const QString &rutina,
                 const ErrorReportOptions &opciones)
{
    if (opciones.abrirLogAntes && !opciones.archivoLog.isEmpty())
        platform::appendToFile(opciones.archivoLog, QByteArray(), false, 0600);
    if (error.Number == 0)
        return 0;
    const QString mensaje = MensajeError(error);
    const QString parteRutina = rutina.isEmpty() ? QString() : QStringLiteral(" - ") + rutina;
    const QString titulo = error.Source + parteRutina + opciones.tituloSufijo;
    const int respuesta =
        platform::MsgBox(mensaje, botones.value_or(kBotonesErrorPorDefecto), titulo);
    // A log that cannot be written costs only the line.
    AgregaLineaLog(opciones.archivoLog,
                   LineaLogError(QDateTime::currentDateTime(), parteRutina, mensaje,
                                 PalabraRespuesta(respuesta)));
    return respuesta;
}

} // namespace suite
