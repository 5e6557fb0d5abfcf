#include "Log.h"

namespace data {

Q_LOGGING_CATEGORY(lcData, "planor.data", QtInfoMsg)

} // namespace data
