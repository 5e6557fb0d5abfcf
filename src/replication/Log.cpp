#include "Log.h"

Q_LOGGING_CATEGORY(lcReplication, "planor.replication")
