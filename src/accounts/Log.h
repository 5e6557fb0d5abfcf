#pragma once

// The folder's logging category, "planor.accounts" (see platform/Log.h).

#include "platform/Log.h"

namespace accounts {

Q_DECLARE_LOGGING_CATEGORY(lcAccounts)

} // namespace accounts
