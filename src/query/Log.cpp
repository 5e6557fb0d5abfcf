#include "Log.h"

namespace query {

Q_LOGGING_CATEGORY(lcQuery, "planor.query", QtInfoMsg)

} // namespace query
