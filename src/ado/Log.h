#pragma once

// The folder's logging category, "planor.ado" (see platform/Log.h).

#include "platform/Log.h"

namespace ado {

Q_DECLARE_LOGGING_CATEGORY(lcAdo)

} // namespace ado
