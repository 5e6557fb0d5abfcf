#pragma once

// The folder's logging category, "planor.chart" (see platform/Log.h).

#include "platform/Log.h"

namespace chart {

Q_DECLARE_LOGGING_CATEGORY(lcChart)

} // namespace chart
