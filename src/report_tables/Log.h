#pragma once

#include <QLoggingCategory>

namespace report_tables {
Q_DECLARE_LOGGING_CATEGORY(lcReportes)
}
