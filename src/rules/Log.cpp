#include "Log.h"

namespace rules {

Q_LOGGING_CATEGORY(lcRules, "planor.rules", QtInfoMsg)

} // namespace rules
