#pragma once

#include <QLoggingCategory>

// Failures of the look-up control that are handled without a box still leave a line here.
Q_DECLARE_LOGGING_CATEGORY(lcLookup)
