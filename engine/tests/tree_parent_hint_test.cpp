// Blocks made one after another by splits are named in the level above by
// a search that starts at the entry written last, while nothing above the
// leaves changed since. Loads in key order (the case it serves), with edits
// elsewhere between the splits (which must make it search from the root
// again), leave a tree whose every block has exactly its parent entry.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "record_test_support.h"

namespace {

class ParentHint : public enginetest::RecordTest {
  protected:
    void SetUp() override {
        RecordTest::SetUp();
        ASSERT_EQ(InitCachePart2(), 1);  // the full cache
    }
    static std::string Id(int i) {
        const std::string s = std::to_string(1000000 + i);
        return s;
    }
};

TEST_F(ParentHint, LoadsInKeyOrderLeaveEveryParentEntryRight) {
    struct Case {
        const char* what;
        int records;
        int fields;
        size_t valueBytes;
        int editEvery;  // 0 none: else every n records edits elsewhere
    };
    const Case cases[] = {
        {"flat keys", 6000, 0, 20, 0},
        {"records of ten fields", 2500, 10, 30, 0},
        {"long values", 1500, 3, 300, 0},
        {"with edits elsewhere", 2500, 10, 30, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reopen();
        auto value = [&](int i, int f) {
            return enginetest::Fill(c.valueBytes + size_t(f % 3), uint8_t(i + f));
        };
        for (int i = 0; i < c.records; ++i) {
            const std::string rec = "4" + Id(i) + c.what;
            if (c.fields == 0) {
                ASSERT_EQ(Put({rec}, value(i, 0)), 0);
            } else {
                for (int f = 0; f < c.fields; ++f)
                    ASSERT_EQ(Put({rec, std::string(1, char('a' + f))}, value(i, f)), 0);
            }
            // Long values put into records loaded a little earlier split the
            // leaves before the load point, and so change the index level
            // before the entry written last; deleting them again joins.
            if (c.editEvery && i >= 80 && i % c.editEvery == 0) {
                ASSERT_EQ(Put({"4" + Id(i - 40) + c.what, "zz"}, enginetest::Fill(600, 1)), 0);
                Delete({"4" + Id(i - 80) + c.what, "zz"});
                ASSERT_EQ(Put({"9" + Id(i % 50), "x"}, enginetest::Fill(200, 1)), 0);
            }
        }
        ASSERT_NO_FATAL_FAILURE(ExpectSound());
        EXPECT_EQ(LocalVerify(h_), 0);
        std::vector<uint8_t> v;
        for (int i = 0; i < c.records; i += 97) {
            const std::string rec = "4" + Id(i) + c.what;
            const int f = c.fields ? c.fields - 1 : 0;
            if (c.fields == 0)
                ASSERT_TRUE(Get({rec}, &v)) << i;
            else
                ASSERT_TRUE(Get({rec, std::string(1, char('a' + f))}, &v)) << i;
            EXPECT_EQ(v, value(i, f)) << i;
        }
    }
}

}  // namespace
