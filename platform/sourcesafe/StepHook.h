#pragma once
// Named steps inside the operations that change both the database and a working copy, where a test
// can stop the process to see what a crash at that moment leaves behind. Without a hook (always,
// outside tests) reaching a step does nothing.
//
// Steps: "checkout: copy written", "checkout: committed", "checkin: copy read-only",
// "undo: copy written", "create: tables written" (a new database, not yet committed nor in place).
#include <functional>
#include <string_view>

namespace sourcesafe {

using StepHook = std::function<void(std::string_view step)>;

// For tests only; an empty hook removes it.
void SetStepHookForTests(StepHook hook);

void ReachedStep(std::string_view step);

} // namespace sourcesafe
