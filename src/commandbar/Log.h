#pragma once

// The folder's logging category, "planor.commandbar" (see platform/Log.h).

#include "platform/Log.h"

namespace commandbar {

Q_DECLARE_LOGGING_CATEGORY(lcCommandbar)

} // namespace commandbar
