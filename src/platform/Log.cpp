#include "Log.h"

#include "VbError.h"

#include <exception>

namespace platform {

Q_LOGGING_CATEGORY(lcPlatform, "planor.platform")

void logCaught(const QLoggingCategory &category, const char *where)
{
    if (!category.isWarningEnabled())
        return;
    try {
        throw;
    } catch (const VbError &e) {
        qCWarning(category).nospace()
            << where << ": error " << e.Number << " (" << e.Source << ") " << e.Description;
    } catch (const std::exception &e) {
        qCWarning(category).nospace() << where << ": " << typeid(e).name() << ": " << e.what();
    } catch (...) {
        qCWarning(category).nospace() << where << ": an exception of an unknown kind";
    }
}

} // namespace platform
