#include "Log.h"

namespace chart {

Q_LOGGING_CATEGORY(lcChart, "planor.chart", QtInfoMsg)

} // namespace chart
