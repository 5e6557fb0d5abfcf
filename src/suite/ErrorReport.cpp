#include "ErrorReport.h"

#include "platform/Dialogs.h"
#include "platform/Vb.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace suite {

namespace {

// Opens for appending only, never following a link at the last component, so a log path
// planted as a link cannot make the program write into another file.
int openLogForAppend(const QString &path)
{
    if (path.isEmpty())
        return -1;
    const QByteArray native = QFile::encodeName(path);
    int fd;
    do {
        fd = ::open(native.constData(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC,
                    0600);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

bool writeAll(int fd, const QByteArray &bytes)
{
    const char *p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

} // namespace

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
    const int fd = openLogForAppend(path);
    if (fd < 0)
        return false;
    const bool ok = writeAll(fd, (line + QStringLiteral("\r\n")).toUtf8());
    ::close(fd);
    return ok;
}

int ReportaError(const platform::VbError &error, std::optional<int> botones, const QString &rutina,
                 const ErrorReportOptions &opciones)
{
    if (opciones.abrirLogAntes) {
        const int fd = openLogForAppend(opciones.archivoLog);
        if (fd >= 0)
            ::close(fd);
    }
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
