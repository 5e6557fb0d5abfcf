#include "Log.h"

namespace account_detail {

Q_LOGGING_CATEGORY(lcAccountDetail, "planor.account_detail", QtInfoMsg)

} // namespace account_detail
