#pragma once

// The folder's logging category, "planor.rules" (see platform/Log.h).

#include "platform/Log.h"

namespace rules {

Q_DECLARE_LOGGING_CATEGORY(lcRules)

} // namespace rules
