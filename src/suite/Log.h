#pragma once

// The folder's logging category, "planor.suite" (see platform/Log.h).

#include "platform/Log.h"

namespace suite {

Q_DECLARE_LOGGING_CATEGORY(lcSuite)

} // namespace suite
