#include "Log.h"

Q_LOGGING_CATEGORY(lcQuery, "planor.query")
