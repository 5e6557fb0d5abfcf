#pragma once

// Logging categories: one per folder ("planor.<folder>"), declared in the folder's Log.h.
// A failure a routine passes over is written to its folder's category, so it can be found
// (QT_LOGGING_RULES="planor.*.debug=true" shows everything). The suite's error log file
// stays what the error handlers write.

#include <QLoggingCategory>

namespace platform {

Q_DECLARE_LOGGING_CATEGORY(lcPlatform)

// Inside a catch block: writes what is being handled (its kind, number and text) and where
// it was caught to the category, as a warning.
void logCaught(const QLoggingCategory &category, const char *where);

} // namespace platform
