#pragma once

// The folder's logging category, "planor.replication" (see platform/Log.h).

#include "platform/Log.h"

namespace replication {

Q_DECLARE_LOGGING_CATEGORY(lcReplication)

} // namespace replication
