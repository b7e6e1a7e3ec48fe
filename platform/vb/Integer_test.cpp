/*
 * Checks IntAdd, IntSub and ToInteger at the edges of the Integer range. Each case either names
 * the value it must return or, with no expected value, must raise the Overflow error. The operands
 * are chosen so the result lands exactly on 32767 or -32768, or one beyond. For example, 32727 +
 * 40 = 32767 comes back, while 32728 + 40 = 32768 overflows.
 */
#include "platform/vb/Integer.h"
#include "platform/vb/TestError.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "platform/vb/Error.h"

namespace {

TEST(Integer, ResultsOutsideTheIntegerRangeOverflow) {
    struct Case {
        const char* what;
        std::function<long()> compute;
        std::optional<long> expected; // nothing: error 6
    };
    const Case cases[] = {
        {"largest sum", [] { return vb::IntAdd(32727, 40); }, 32767},
        {"one past the largest", [] { return vb::IntAdd(32728, 40); }, std::nullopt},
        {"smallest difference", [] { return vb::IntSub(-32748, 20); }, -32768},
        {"one below the smallest", [] { return vb::IntSub(-32749, 20); }, std::nullopt},
        {"negative operands", [] { return vb::IntAdd(-300, -60); }, -360},
        {"a Long that fits", [] { return vb::ToInteger(-32768); }, -32768},
        {"a Long that does not", [] { return vb::ToInteger(70000); }, std::nullopt},
    };
    for (const Case& c : cases) {
        long result = 0;
        const long error = vb::testing::ErrorNumberOf([&] { result = c.compute(); });
        if (!c.expected)
            EXPECT_EQ(error, vb::err::Overflow) << c.what;
        else
            EXPECT_EQ(result, *c.expected) << c.what;
    }
}

} // namespace
