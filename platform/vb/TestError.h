#pragma once
// Test support: what VB error a statement raises, and an expectation that says so when it fails.
//
//   EXPECT_VB_ERROR(5, vb::Mid("abc", 0));            // passes: Mid raises error 5
//   EXPECT_VB_ERROR(0, vb::Mid("abc", 1)) << what;    // 0: raises no VB error at all
//
// A failure names the statement and what it did instead: the number and description of the error
// it raised, "no error", or the text of another exception.
#include "platform/vb/Error.h"

#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <string>

namespace vb::testing {

// The number of the vb::Error that action raises; 0 when it raises none.
inline long ErrorNumberOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const vb::Error& error) {
        return error.Number();
    }
    return 0;
}

inline ::testing::AssertionResult RaisesVbError(const char* statement, long expected,
                                                const std::function<void()>& action) {
    std::string outcome;
    try {
        action();
        if (expected == 0)
            return ::testing::AssertionSuccess();
        outcome = "raised no error";
    } catch (const vb::Error& error) {
        if (error.Number() == expected)
            return ::testing::AssertionSuccess();
        outcome = "raised error " + std::to_string(error.Number()) + " (" + error.Description() + ")";
    } catch (const std::exception& error) {
        outcome = std::string("threw ") + error.what();
    }
    return ::testing::AssertionFailure() << statement << "\n  expected error " << expected << ", " << outcome;
}

} // namespace vb::testing

// The statement may hold commas; the number comes first for that reason.
#define EXPECT_VB_ERROR(number, ...)                                                                         \
    EXPECT_TRUE(::vb::testing::RaisesVbError(#__VA_ARGS__, (number), [&] { __VA_ARGS__; }))
#define ASSERT_VB_ERROR(number, ...)                                                                         \
    ASSERT_TRUE(::vb::testing::RaisesVbError(#__VA_ARGS__, (number), [&] { __VA_ARGS__; }))
