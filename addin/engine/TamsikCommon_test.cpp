#include "addin/engine/TamsikCommon.h"

#include <gtest/gtest.h>

TEST(TamsikCommon, Placeholder) { EXPECT_EQ(TamsikCommon::GetField("Button=cmd", "=", 2), "cmd"); }
