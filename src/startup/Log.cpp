#include "Log.h"

namespace startup {

Q_LOGGING_CATEGORY(lcStartup, "planor.startup")

} // namespace startup
