#pragma once

// The program's own error handlers: the data-access object's member and the shared
// module's routine. Both show the error with Abort, Retry and Ignore, append a line to the
// error log and return the button pressed (4 retry, 5 go on, anything else leave).

#include "platform/VbError.h"

#include <QString>
#include <optional>

namespace data {

// The data-access object's handler: logs to `logErr` (its gLogErr), or when it is empty to
// "QVERR.LOG" in `carpetaPrograma` (empty: the program folder); no log (an empty path) when
// that folder is not the user's alone, as the module's.
int TratamientoErroresDll(const platform::VbError &codErr, std::optional<int> botones,
                          const QString &rutina, const QString &logErr,
                          const QString &carpetaPrograma = QString());
QString RutaLogDll(const QString &logErr, const QString &carpetaPrograma = QString());

// The shared module's handler: logs to "QVERR.LOG" in the program folder.
int TratamientoErrores(const platform::VbError &codErr, std::optional<int> botones = std::nullopt,
                       const QString &rutina = QString());
// The module's log: "QVERR.LOG" in platform::OwnLogFolder(); empty (no log) when the
// program folder is not the user's alone.
QString RutaLogModulo();

} // namespace data
