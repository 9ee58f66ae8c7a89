#include <gtest/gtest.h>

#include "plat/assert.h"

namespace {

#if defined(QX_ASSERTS)
TEST(AssertDeathTest, AFailedAssertNamesFileLineAndExpressionAndAborts) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    int slots = 2;
    QX_ASSERT(slots == 2);  // holds: nothing happens
    EXPECT_DEATH(QX_ASSERT(slots + 1 == 2),
                 "assert_test\\.cpp:[0-9]+: assertion failed: slots \\+ 1 == 2");
}
#endif

}  // namespace
