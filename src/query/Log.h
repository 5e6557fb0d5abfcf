#pragma once

// The folder's logging category, "planor.query" (see platform/Log.h).

#include "platform/Log.h"

namespace query {

Q_DECLARE_LOGGING_CATEGORY(lcQuery)

} // namespace query
