#pragma once

// The program's own error handlers: the data-access object's member and the shared
// module's routine. Both show the error with Abort, Retry and Ignore, append a line to the
// error log and return the button pressed (4 retry, 5 go on, anything else leave).

#include "platform/VbError.h"

#include <QString>
#include <optional>

namespace data {

// The data-access object's handler: logs to `logErr` (its gLogErr), or when it is empty to
// "QVERR.LOG" in `carpetaPrograma` (empty: the program folder).
int TratamientoErroresDll(const platform::VbError &codErr, std::optional<int> botones,
                          const QString &rutina, const QString &logErr,
                          const QString &carpetaPrograma = QString());
QString RutaLogDll(const QString &logErr, const QString &carpetaPrograma = QString());

// The shared module's handler: logs to "QVERR.LOG" in the temporary folder.
int TratamientoErrores(const platform::VbError &codErr, std::optional<int> botones = std::nullopt,
                       const QString &rutina = QString());
// The module's log: TMP's folder when TEMP is set (TEMP's own value is not used), else the
// system's temporary folder.
QString RutaLogModulo();

} // namespace data
