// The optimized build's form of the assert, whatever this build uses.
#undef QX_ASSERTS
#include <gtest/gtest.h>

#include "plat/assert.h"

namespace {

TEST(AssertCompiledOut, TheConditionIsNeverEvaluated) {
    int evaluated = 0;
    QX_ASSERT(++evaluated == 5);
    EXPECT_EQ(evaluated, 0);
}

}  // namespace
