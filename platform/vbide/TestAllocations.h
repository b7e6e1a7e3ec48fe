#pragma once
// Test support: running out of memory on purpose. A test binary that lists TestAllocations.cpp
// among its sources gets a global operator new that can be told to fail.
//
//   {
//       vbide::test::FailingAllocations failing(3); // the first 3 allocations succeed, then all fail
//       module.InsertLines(1, "x");                 // throws std::bad_alloc at the 4th
//   }                                               // allocations succeed again
//
// Only the allocations of the test's own thread count while it is armed; it is disarmed when it
// goes, so each test leaves the process as it found it.
#include <cstddef>

namespace vbide::test {

class FailingAllocations {
public:
    explicit FailingAllocations(std::size_t allowed);
    ~FailingAllocations();
    FailingAllocations(const FailingAllocations&) = delete;
    FailingAllocations& operator=(const FailingAllocations&) = delete;
};

// Calls action with allocations failing after 0, 1, 2... of them, until it runs through, and
// afterFailure after each run that ran out of memory. Answers the number of runs that failed.
template <typename Action, typename AfterFailure>
std::size_t ForEachFailingAllocation(Action action, AfterFailure afterFailure) {
    for (std::size_t allowed = 0;; ++allowed) {
        bool failed = false;
        {
            FailingAllocations failing(allowed);
            failed = !action();
        }
        if (!failed)
            return allowed;
        afterFailure(allowed);
    }
}

} // namespace vbide::test
