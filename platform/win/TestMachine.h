#pragma once
// A temporary machine folder for each test.
//
//   TEST_F(win::MachineTest, Something) { ... }          // fixture: every test its own machine
//   win::TestMachine machine;  machine.Path();           // RAII (TempMachine.h)
#include <gtest/gtest.h>

#include "platform/win/TempMachine.h"

namespace win {

// GoogleTest fixture: each test runs in its own temporary machine.
class MachineTest : public ::testing::Test {
protected:
    TestMachine machine;
};

} // namespace win
