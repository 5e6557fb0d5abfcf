#pragma once

// The folder's logging category, "planor.data" (see platform/Log.h).

#include "platform/Log.h"

namespace data {

Q_DECLARE_LOGGING_CATEGORY(lcData)

} // namespace data
