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
    // The button as the box showed it: the log read "Ignorar" and "Abortar" where the
    // buttons read "Omitir" and "Anular", naming a button the user never saw. Aceptar, the
    // only answer of a box that asks nothing, keeps its empty word.
    return respuesta == platform::vbOK ? QString() : platform::ButtonCaption(respuesta);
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
