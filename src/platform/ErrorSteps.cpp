#include "ErrorSteps.h"

namespace platform {

namespace {

template <class Iterator>
bool runRange(Iterator first, Iterator last, const ErrorHandler &handler)
{
    Iterator step = first;
    while (step != last) {
        try {
            (*step)();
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
    return true;
}

} // namespace

bool RunSteps(const std::vector<Step> &steps, const ErrorHandler &handler)
{
    return runRange(steps.begin(), steps.end(), handler);
}

// The steps are run where they stand: copying them would allocate each again, and this
// runs on every statement of the data layer.
bool RunSteps(std::initializer_list<Step> steps, const ErrorHandler &handler)
{
    return runRange(steps.begin(), steps.end(), handler);
}

} // namespace platform
