#pragma once

#include "Log.h"
#include "VbError.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <type_traits>
#include <vector>

namespace platform {

// Actions returned by the error handlers.
enum ErrorAction : int { ActionRetry = 4, ActionNext = 5 };

using Step = std::function<void()>;
using ErrorHandler = std::function<int(const VbError &)>;

// A callable handed down one call without being copied: it names the caller's object,
// which outlives the call. Steps and handlers are lambdas written at the call; made into
// std::function each would allocate its captures, on every statement of the data layer.
template <class Signature>
class CallableRef;

template <class R, class... Args>
class CallableRef<R(Args...)> {
public:
    template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>,
                             CallableRef> && std::is_invocable_r_v<R, F &, Args...>)
        CallableRef(F &&f)
    noexcept
    {
        using Target = std::remove_reference_t<F>;
        if constexpr (std::is_function_v<Target>) {
            m_target.function = reinterpret_cast<void (*)()>(&f);
            m_call = [](Bound t, Args... args) -> R {
                return reinterpret_cast<Target *>(t.function)(std::forward<Args>(args)...);
            };
        } else {
            m_target.object = const_cast<void *>(static_cast<const void *>(std::addressof(f)));
            m_call = [](Bound t, Args... args) -> R {
                return std::invoke(*static_cast<Target *>(t.object), std::forward<Args>(args)...);
            };
        }
    }
    R operator()(Args... args) const { return m_call(m_target, std::forward<Args>(args)...); }

private:
    union Bound {
        void *object;
        void (*function)();
    };
    Bound m_target;
    R (*m_call)(Bound, Args...);
};

using StepRef = CallableRef<void()>;
using HandlerRef = CallableRef<int(const VbError &)>;

// Runs the steps of a routine in order under the suite's error contract: when a step
// raises, the handler decides; 4 runs the failing step again, 5 goes on with the next
// step, anything else leaves the routine. Returns true when the last step was passed.
bool RunSteps(const std::vector<Step> &steps, HandlerRef handler);
// The steps written at the call, run where they stand.
bool RunSteps(std::initializer_list<StepRef> steps, HandlerRef handler);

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
