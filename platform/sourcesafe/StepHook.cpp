/*
 * Keeps one process-wide hook in a function-local static, which tests set and ReachedStep calls
 * when present.
 */
#include "platform/sourcesafe/StepHook.h"

namespace sourcesafe {
namespace {

StepHook& Hook() {
    static StepHook hook;
    return hook;
}

} // namespace

void SetStepHookForTests(StepHook hook) {
    Hook() = std::move(hook);
}

void ReachedStep(std::string_view step) {
    if (Hook())
        Hook()(step);
}

} // namespace sourcesafe
