#pragma once

// The folder's logging category, "planor.startup" (see platform/Log.h).

#include "platform/Log.h"

namespace startup {

Q_DECLARE_LOGGING_CATEGORY(lcStartup)

} // namespace startup
