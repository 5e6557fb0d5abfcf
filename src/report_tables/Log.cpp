#include "report_tables/Log.h"

namespace report_tables {
Q_LOGGING_CATEGORY(lcReportes, "planor.report_tables", QtInfoMsg)
}
