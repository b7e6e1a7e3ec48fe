#include "platform/win/Parallel.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace win {

std::size_t HelperThreads(std::size_t count, std::size_t threads) {
    // Guarded: one fewer than no items or no threads would wrap around to the largest size_t.
    return std::max<std::size_t>(std::min(count, threads), 1) - 1;
}

std::size_t RunShared(std::size_t count, std::size_t threads, const std::function<void(std::size_t)>& work) {
    std::atomic<std::size_t> next{0};
    auto share = [&] {
        for (std::size_t i; (i = next++) < count;)
            work(i);
    };
    // Declared after what they use: they are joined when they go, before it goes, also when work
    // throws on this thread.
    std::vector<std::jthread> helpers;
    try {
        const auto wanted = HelperThreads(count, threads);
        helpers.reserve(wanted);
        for (std::size_t t = 0; t < wanted; ++t)
            helpers.emplace_back(share);
    } catch (const std::system_error&) {
        // The system refused a thread (std::thread reports that as resource_unavailable_try_again).
    } catch (const std::bad_alloc&) {
        // No memory for the list of helpers or for a thread's state, which std::thread allocates
        // with new before it asks the system for the thread.
    }
    share();
    return helpers.size();
}

} // namespace win
