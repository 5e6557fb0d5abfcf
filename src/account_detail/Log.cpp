#include "Log.h"

namespace account_detail {

Q_LOGGING_CATEGORY(lcAccountDetail, "planor.account_detail")

} // namespace account_detail
