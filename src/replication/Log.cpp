#include "Log.h"

namespace replication {

Q_LOGGING_CATEGORY(lcReplication, "planor.replication", QtInfoMsg)

} // namespace replication
