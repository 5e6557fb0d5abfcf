#include "Log.h"

namespace ado {

Q_LOGGING_CATEGORY(lcAdo, "planor.ado", QtInfoMsg)

} // namespace ado
