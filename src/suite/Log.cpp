#include "Log.h"

namespace suite {

Q_LOGGING_CATEGORY(lcSuite, "planor.suite", QtInfoMsg)

} // namespace suite
