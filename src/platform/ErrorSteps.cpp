/*
 * Runs a routine's steps in order, passing any VbError a step throws to the handler, whose answer
 * retries that step, skips past it, or stops the routine with false; both RunSteps overloads share
 * one iterator loop.
 */
#include "ErrorSteps.h"

namespace platform {

namespace {

template <class Iterator>
bool runRange(Iterator first, Iterator last, HandlerRef handler)
{
    Iterator step = first;
    while (step != last) {
        try {
            (*step)();
            // Advances only after a step succeeds, so ActionRetry reruns the same step.
            ++step;
        } catch (const VbError &err) {
            const int action = handler(err);
            if (action == ActionRetry)
                continue;
            if (action == ActionNext) {
                ++step;
                continue;
            }
            return false;
        }
    }
    // Also reached at once for an empty list of steps.
    return true;
}

} // namespace

bool RunSteps(const std::vector<Step> &steps, HandlerRef handler)
{
    return runRange(steps.begin(), steps.end(), handler);
}

bool RunSteps(std::initializer_list<StepRef> steps, HandlerRef handler)
{
    return runRange(steps.begin(), steps.end(), handler);
}

} // namespace platform
