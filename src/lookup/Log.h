#pragma once

#include "platform/VbError.h"

#include <QLoggingCategory>

// Failures of the look-up control that are handled without a box still leave a line here.
Q_DECLARE_LOGGING_CATEGORY(lcLookup)

namespace lookup {

// One step of a routine whose failing steps are skipped without a message, as the control's
// handlers do: the failure is only logged.
template <class F>
void PasoOmitible(const char *donde, F &&paso)
{
    try {
        paso();
    } catch (const platform::VbError &e) {
        qCWarning(lcLookup) << donde << "skipped:" << e.Number << e.Description;
    }
}

} // namespace lookup
