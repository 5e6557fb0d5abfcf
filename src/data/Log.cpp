#include "Log.h"

namespace data {

Q_LOGGING_CATEGORY(lcData, "planor.data")

} // namespace data
