#include "platform/win/Parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "platform/vbide/TestAllocations.h"

namespace win {
namespace {

// Counts how often each item was worked on.
class Tally {
public:
    explicit Tally(std::size_t count) : m_done(count) {}
    std::function<void(std::size_t)> Work() {
        return [this](std::size_t i) { ++m_done[i]; };
    }
    bool EachOnce() const {
        for (const auto& done : m_done)
            if (done != 1)
                return false;
        return true;
    }

private:
    std::vector<std::atomic<int>> m_done;
};

TEST(RunShared, DoesEachItemOnceWithOneHelperFewerThanTheThreadsItMayUse) {
    struct Case {
        std::size_t count;
        std::size_t threads;
        std::size_t helpers;
    };
    const Case cases[] = {
        {0, 32, 0}, // nothing to do: no helper, nothing asked of the system
        {0, 0, 0},  {1, 32, 0}, {1, 0, 0}, {2, 32, 1}, {3, 1, 0}, {5, 4, 3}, {100, 32, 31},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " items, " << c.threads << " threads");
        EXPECT_EQ(HelperThreads(c.count, c.threads), c.helpers);
        Tally tally(c.count);
        EXPECT_EQ(RunShared(c.count, c.threads, tally.Work()), c.helpers);
        EXPECT_TRUE(tally.EachOnce());
    }
}

// A helper that cannot start (here: no memory for the list of helpers, or for the first, second...
// thread's state) leaves its share to the others; nothing escapes and every item is done once.
TEST(RunShared, DoesEveryItemWhenHelpersCannotStart) {
    constexpr std::size_t kItems = 64;
    constexpr std::size_t kThreads = 8;
    std::vector<std::size_t> started;
    for (std::size_t allowed = 0;; ++allowed) {
        Tally tally(kItems);
        const auto work = tally.Work();
        std::size_t helpers = 0;
        bool escaped = false;
        {
            vbide::test::FailingAllocations failing(allowed);
            try {
                helpers = RunShared(kItems, kThreads, work);
            } catch (...) {
                escaped = true;
            }
        }
        ASSERT_FALSE(escaped) << "after " << allowed << " allocations";
        ASSERT_TRUE(tally.EachOnce()) << "after " << allowed << " allocations";
        started.push_back(helpers);
        if (helpers == kThreads - 1)
            break;
    }
    EXPECT_EQ(started.front(), 0u);
    EXPECT_GT(started.size(), 2u);
}

} // namespace
} // namespace win
