#include "Log.h"

namespace startup {

Q_LOGGING_CATEGORY(lcStartup, "planor.startup", QtInfoMsg)

} // namespace startup
