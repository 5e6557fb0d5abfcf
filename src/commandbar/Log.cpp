#include "Log.h"

namespace commandbar {

Q_LOGGING_CATEGORY(lcCommandbar, "planor.commandbar", QtInfoMsg)

} // namespace commandbar
