#pragma once

#include <QLoggingCategory>

// The query browser's log: failures that its windows pass over instead of reporting.
Q_DECLARE_LOGGING_CATEGORY(lcQuery)
