#pragma once

// The one error report behind every error handler of the program: the message box with
// Abort, Retry and Ignore, the line appended to the error log, the answer returned.
// The handlers differ only in the title's suffix, in the log file and in when it is opened.

#include "platform/VbError.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace suite {

// Buttons when the caller gives none: Abort, Retry and Ignore with the critical icon.
inline constexpr int kBotonesErrorPorDefecto = 18;
// The log's file name inside its folder.
inline constexpr char kNombreLogErrores[] = "QVERR.LOG";

struct ErrorReportOptions {
    QString tituloSufijo;       // appended to source and routine in the title
    QString archivoLog;         // full path of the log file
    bool abrirLogAntes = false; // open (and so create) the log before looking at the error
};

// "Ha ocurrido el Siguiente Error (n) description", description without outer blanks.
QString MensajeError(const platform::VbError &error);
// The word written to the log for an answer: its button's caption as the box showed it
// (platform::ButtonCaption); empty for Aceptar and for an answer without a button.
QString PalabraRespuesta(int respuesta);
// One log line, without its line end.
QString LineaLogError(const QDateTime &momento, const QString &rutina, const QString &mensaje,
                      const QString &palabra);

// Appends `line` plus CR LF to `path` as UTF-8: opened for appending only, created with
// user-only permissions, never through a symbolic link. Returns false when it could not.
bool AgregaLineaLog(const QString &path, const QString &line);

// Shows the error and logs it; returns the answer (0 at once for error number 0).
int ReportaError(const platform::VbError &error, std::optional<int> botones, const QString &rutina,
                 const ErrorReportOptions &opciones);

} // namespace suite
