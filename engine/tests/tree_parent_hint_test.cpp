// Blocks made one after another by splits, and renamed or taken out one
// after another by deletes, are named in the level above by a search that
// starts at the entry written or found last for that level and catalogue
// level, while that entry's index block has not changed since. Loads and
// deletes in key order (the cases it serves), with edits between them in
// the same index blocks and elsewhere (which must make it search from the
// root again), leave a tree whose every block has exactly its parent entry.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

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

TEST_F(ParentHint, DeletesInKeyOrderLeaveEveryParentEntryRight) {
    struct Case {
        const char* what;
        int fields;     // 0: flat keys
        int step;       // every step-th key is deleted, in ascending order
        int editEvery;  // 0 none: else every n deletes edits near by and elsewhere
    };
    const Case cases[] = {
        {"all flat keys", 0, 1, 0},         // each delete takes a leaf's first entry
        {"every second record", 10, 2, 0},  // records across leaf ends
        {"all flat keys, edits", 0, 1, 5},  // the parent entries' blocks change between
        {"every second record, edits", 10, 2, 3},
    };
    constexpr int kRecords = 2400;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reopen();
        std::map<std::string, std::vector<uint8_t>> model;
        const auto rec = [&](int i) { return "4" + Id(i) + c.what; };
        const auto put = [&](const std::string& k, const std::string& f, std::vector<uint8_t> v) {
            ASSERT_EQ(f.empty() ? Put({k}, v) : Put({k, f}, v), 0);
            model[k + "/" + f] = std::move(v);
        };
        for (int i = 0; i < kRecords; ++i) {
            if (c.fields == 0) put(rec(i), "", enginetest::Fill(12 + size_t(i % 5), uint8_t(i)));
            for (int f = 0; f < c.fields; ++f)
                put(rec(i), std::string(1, char('a' + f)), enginetest::Fill(30, uint8_t(i + f)));
            put("9" + Id(i), "", enginetest::Fill(40, uint8_t(i)));
        }
        int deletes = 0;
        for (int i = 0; i < kRecords; i += c.step) {
            EXPECT_TRUE(Delete({rec(i)})) << i;
            const std::string gone = rec(i) + "/";
            for (auto at = model.lower_bound(gone);
                 at != model.end() && at->first.compare(0, gone.size(), gone) == 0;)
                at = model.erase(at);
            if (!c.editEvery || ++deletes % c.editEvery != 0 || i + 60 >= kRecords) continue;
            // A leaf split further on in the level (its parent entries'
            // block gains one), a key put in right after the deleted one,
            // and leaves of another catalogue level split and joined.
            put(rec(i + 50), c.fields ? "zz" : "", enginetest::Fill(700, 1));
            put(rec(i) + "+", "", enginetest::Fill(9, 2));
            put("9" + Id(i) + "z", "", enginetest::Fill(600, 3));
            EXPECT_TRUE(Delete({"9" + Id(i) + "z"}));
            model.erase("9" + Id(i) + "z/");
        }
        ASSERT_NO_FATAL_FAILURE(ExpectSound());
        EXPECT_EQ(LocalVerify(h_), 0);
        std::vector<uint8_t> v;
        for (const auto& [path, value] : model) {
            const size_t slash = path.find('/');
            const std::string k = path.substr(0, slash), f = path.substr(slash + 1);
            ASSERT_TRUE(f.empty() ? Get({k}, &v) : Get({k, f}, &v)) << path;
            EXPECT_EQ(v, value) << path;
        }
    }
}

}  // namespace
