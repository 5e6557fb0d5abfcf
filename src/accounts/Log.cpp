#include "Log.h"

namespace accounts {

Q_LOGGING_CATEGORY(lcAccounts, "planor.accounts", QtInfoMsg)

} // namespace accounts
