#include "Log.h"

#include "VbError.h"

#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <memory>
#include <typeinfo>

namespace platform {

Q_LOGGING_CATEGORY(lcPlatform, "planor.platform", QtInfoMsg)

namespace {

// The exception's class as written in the code ("ado::detail::Failure").
QByteArray typeName(const std::type_info &type)
{
    int status = 0;
    const std::unique_ptr<char, decltype(&std::free)> name(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
    return status == 0 && name ? QByteArray(name.get()) : QByteArray(type.name());
}

} // namespace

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
        qCWarning(category).nospace()
            << where << ": " << typeName(typeid(e)).constData() << ": " << e.what();
    } catch (...) {
        qCWarning(category).nospace() << where << ": an exception of an unknown kind";
    }
}

} // namespace platform
