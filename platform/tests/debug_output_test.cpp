#include <gtest/gtest.h>

#include "plat/control.h"
#include "qxtest/sandbox.h"
#include "win/debug.h"

namespace {

using DebugOutput = qxtest::Sandbox;

TEST_F(DebugOutput, TextReachesTheSinkOnceInOrder) {
    OutputDebugStringA("KeyTrans not finished.\r\n");
    OutputDebugStringA("second");
    OutputDebugStringA(nullptr);
    EXPECT_EQ(plat::TakeDebugOutput(), "KeyTrans not finished.\r\nsecond");
    EXPECT_EQ(plat::TakeDebugOutput(), "");
}

}  // namespace
