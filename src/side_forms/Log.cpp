#include "Log.h"

Q_LOGGING_CATEGORY(lcSideForms, "planor.side_forms", QtInfoMsg)
