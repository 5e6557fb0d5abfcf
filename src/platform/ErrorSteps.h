#pragma once

#include "Log.h"
#include "VbError.h"

#include <functional>
#include <initializer_list>
#include <vector>

namespace platform {

// Actions returned by the error handlers.
enum ErrorAction : int { ActionRetry = 4, ActionNext = 5 };

using Step = std::function<void()>;
using ErrorHandler = std::function<int(const VbError &)>;

// Runs the steps of a routine in order under the suite's error contract: when a step
// raises, the handler decides; 4 runs the failing step again, 5 goes on with the next
// step, anything else leaves the routine. Returns true when the last step was passed.
bool RunSteps(const std::vector<Step> &steps, const ErrorHandler &handler);
bool RunSteps(std::initializer_list<Step> steps, const ErrorHandler &handler);

// One step whose failure is passed over without a message, as the controls' handlers do:
// the failure is logged to `category` as caught at `where`, and the routine goes on.
template <class F>
void SkipOnError(const QLoggingCategory &category, const char *where, F &&step)
{
    try {
        step();
    } catch (const VbError &) {
        logCaught(category, where);
    }
}

} // namespace platform
