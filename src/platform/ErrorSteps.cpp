#include "ErrorSteps.h"

namespace platform {

bool RunSteps(const std::vector<Step> &steps, const ErrorHandler &handler)
{
    size_t i = 0;
    while (i < steps.size()) {
        try {
            steps[i]();
            ++i;
        } catch (const VbError &err) {
            const int action = handler(err);
            if (action == ActionRetry)
                continue;
            if (action == ActionNext) {
                ++i;
                continue;
            }
            return false;
        }
    }
    return true;
}

bool RunSteps(std::initializer_list<Step> steps, const ErrorHandler &handler)
{
    return RunSteps(std::vector<Step>(steps), handler);
}

} // namespace platform
