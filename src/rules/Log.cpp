#include "Log.h"

namespace rules {

Q_LOGGING_CATEGORY(lcRules, "planor.rules")

} // namespace rules
