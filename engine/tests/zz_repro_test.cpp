/*
 * Loads a database file and a byte stream from /tmp/x, unpacks the stream at one key and checks
 * the tree before and after.
 */
#include <gtest/gtest.h>
#include <fstream>
#include <iterator>
#include "engine/pack.h"
#include "record_test_support.h"
namespace {
class ZzRepro : public enginetest::EngineTest {};
TEST_F(ZzRepro, Unpack) {
    std::ifstream a("/tmp/x/before.DB", std::ios::binary);
    std::vector<uint8_t> db((std::istreambuf_iterator<char>(a)), std::istreambuf_iterator<char>());
    WriteBytes("U.DB", db);
    std::ifstream b("/tmp/x/seq/034512", std::ios::binary);
    std::vector<uint8_t> in((std::istreambuf_iterator<char>(b)), std::istreambuf_iterator<char>());
    FileSpec spec = enginetest::Spec("C:\\", "U.DB");
    FileRecord file{};
    uint16_t top = NewHandle(), level = NewHandle();
    ASSERT_EQ(LocalOpen(top, &spec, &file, 0), 0);
    EXPECT_EQ(LocalVerify(top), 0);
    const uint8_t key[] = {2, 1, 'F'};
    ASSERT_TRUE(LocalGetPtr(top, key, level));
    uint8_t state[256] = {0};
    LocalUnpack(in.data(), 0, int16_t(in.size()), state, level);
    // The code is printed, not asserted: the test judges the tree left behind, whatever the unpack
    // reports.
    printf("err %d\n", LocalLastError(level));
    LocalFlushFile(top);
    std::string faults;
    // Joining the faults into one string makes a failed comparison print them all, one per line.
    for (const std::string& p : qxdump::CheckTree(qxdump::Image(Bytes("U.DB")))) faults += p + "\n";
    EXPECT_EQ(faults, "");
    EXPECT_EQ(LocalVerify(top), 0);
    LocalFreeId(level);
    LocalFreeId(top);
}
}
