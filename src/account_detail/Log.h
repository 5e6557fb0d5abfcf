#pragma once

// The folder's logging category, "planor.account_detail" (see platform/Log.h).

#include "platform/Log.h"

namespace account_detail {

Q_DECLARE_LOGGING_CATEGORY(lcAccountDetail)

} // namespace account_detail
