#include "Log.h"

Q_LOGGING_CATEGORY(lcLookup, "planor.lookup", QtInfoMsg)
