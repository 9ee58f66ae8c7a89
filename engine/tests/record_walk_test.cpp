// LocalNext while another handle edits the same level: whether a step is
// served straight from the hint's block or found again from the hint's key,
// it must give the first key after the one given last, as the level stands
// now, with its current value; sub-levels (some spanning blocks) are passed.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "record_test_support.h"

namespace {

class RecordWalk : public enginetest::RecordTest {
  protected:
    // One LocalNext of h checked against the model: the entry it must give
    // (the first after `last`), or end() when it must give none or gave
    // another (a failure recorded). Its key is left in k, its value in value.
    template <typename Model>
    typename Model::const_iterator Step(uint16_t h, const Model& model, const std::string& last,
                                        uint8_t* k, std::vector<uint8_t>& value, uint16_t* len) {
        const bool ok = LocalNext(h, k, value.data(), len) != 0;
        const auto it = model.upper_bound(last);
        EXPECT_EQ(ok, it != model.end()) << "after " << last;
        if (!ok || it == model.end()) return model.end();
        EXPECT_EQ(KeyText(k), it->first);
        return KeyText(k) == it->first ? it : model.end();
    }
};

TEST_F(RecordWalk, NextFollowsEditsMadeThroughAnotherHandle) {
    std::mt19937 rng(424242);
    auto pick = [&](int n) { return int(rng() % uint32_t(n)); };
    std::map<std::string, std::string> model;  // key -> value; "" for a sub-level
    auto key = [&]() {
        const int n = pick(400);
        return std::string{char('a' + n / 26 % 26), char('a' + n % 26)};
    };
    // A value of 1 to 60 bytes, or a sub-level of up to 40 entries.
    auto put = [&](const std::string& k) {
        if (pick(5) == 0) {
            Delete({k});
            for (int i = 0, n = 1 + pick(40); i < n; ++i)
                ASSERT_EQ(Put({k, std::string(1, char('0' + i))}, enginetest::Fill(20, 'v')), 0);
            model[k] = "";
            return;
        }
        std::string v(size_t(1 + pick(60)), char('A' + pick(26)));
        // Sometimes the old length, which is overwritten in place.
        if (pick(3) == 0 && model.count(k) && !model[k].empty())
            v.assign(model[k].size(), char('A' + pick(26)));
        ASSERT_EQ(Put({k}, {v.begin(), v.end()}), 0);
        model[k] = v;
    };
    for (int i = 0; i < 300; ++i) put(key());

    const uint16_t walker = NewHandle();
    for (int walk = 0; walk < 20; ++walk) {
        LocalCopyPtr(h_, walker);
        // Before the first key (the version record's empty key sorts first).
        LocalGet(walker, KeyPath({std::string(1, '\x01')}).data(), nullptr, nullptr);
        std::string last;
        for (int steps = 0;; ++steps) {
            ASSERT_LT(steps, 2000);
            uint8_t k[70];
            std::vector<uint8_t> value(tree::kMaxValueBytes);
            uint16_t len = 0;
            const auto it = Step(walker, model, last, k, value, &len);
            if (it == model.end()) {
                ASSERT_FALSE(HasFailure());
                break;
            }
            if (it->second.empty()) {
                EXPECT_EQ(len, 0);
                EXPECT_EQ(value[0], 2);  // a sub-level
            } else {
                EXPECT_EQ(std::string(value.begin(), value.begin() + len), it->second);
            }
            last = it->first;
            // Edits through the opening handle: before, at and after the walker.
            switch (pick(6)) {
                case 0:
                    put(key());
                    break;
                case 1:
                    put(last);
                    break;
                case 2: {
                    const std::string gone = key();
                    EXPECT_EQ(Delete({gone}), model.erase(gone) > 0);
                    break;
                }
                default:
                    break;
            }
        }
    }
    LocalFreeId(walker);
}

}  // namespace

// The ordered scan of records: a second handle is bound to each record's
// sub-level with LocalGetPtr and walks it (wholly, partly, or down into a
// nested sub-level), then the scanning handle steps on. Edits between the
// two walks and records that span blocks must not change what the step
// gives: the first record after the one given last, as the file stands now.
TEST_F(RecordWalk, ScanStepsOverRecordsWalkedThroughALevelHandle) {
    std::mt19937 rng(5150);
    auto pick = [&](int n) { return int(rng() % uint32_t(n)); };
    std::map<std::string, int> fields;  // record key -> fields f00.. (f05 a nested sub-level)
    auto putRecord = [&](const std::string& k, int n) {
        Delete({k});
        for (int i = 0; i < n; ++i) {
            const std::string f = "f" + std::to_string(10 + i);
            if (i == 5) {
                ASSERT_EQ(Put({k, f, "x"}, enginetest::Fill(12, 'n')), 0);
                ASSERT_EQ(Put({k, f, "y"}, enginetest::Fill(12, 'n')), 0);
            } else {
                ASSERT_EQ(Put({k, f}, enginetest::Fill(size_t(8 + pick(60)), 'v')), 0);
            }
        }
        fields[k] = n;
    };
    auto recordKey = [&]() { return "r" + std::to_string(1000 + pick(300)); };
    for (int i = 0; i < 250; ++i) putRecord(recordKey(), 1 + pick(i % 7 == 0 ? 40 : 12));

    const uint16_t scan = NewHandle();
    const uint16_t rec = NewHandle();
    for (int round = 0; round < 12; ++round) {
        LocalCopyPtr(h_, scan);
        LocalGet(scan, KeyPath({std::string(1, '\x01')}).data(), nullptr, nullptr);
        std::string last;
        for (int steps = 0;; ++steps) {
            ASSERT_LT(steps, 1000);
            uint8_t k[70];
            std::vector<uint8_t> value(tree::kMaxValueBytes);
            uint16_t len = 0;
            const auto it = Step(scan, fields, last, k, value, &len);
            if (it == fields.end()) {
                ASSERT_FALSE(HasFailure());
                break;
            }
            last = it->first;
            ASSERT_EQ(LocalGetPtr(scan, k, rec), 1);
            // The record through the level handle.
            const int mode = pick(5);
            int seen = 0;
            if (mode == 4 && it->second > 5) {
                // Into the nested sub-level: its close is not the record's.
                ASSERT_TRUE(LocalGet(rec, KeyPath({"f15", "x"}).data(), nullptr, nullptr));
                ASSERT_TRUE(LocalNext(rec, k, value.data(), &len));
                EXPECT_EQ(KeyText(k), "y");
                EXPECT_FALSE(LocalNext(rec, k, value.data(), &len));
            } else {
                const int stop = mode == 3 ? pick(it->second + 1) : it->second + 1;
                for (; seen < stop && LocalNext(rec, k, value.data(), &len); ++seen)
                    EXPECT_EQ(KeyText(k), "f" + std::to_string(10 + seen));
                if (stop > it->second) {
                    EXPECT_EQ(seen, it->second) << last;
                }
            }
            // Edits between the two walks: the record walked, its neighbours.
            switch (pick(8)) {
                case 0:
                    putRecord(last, 1 + pick(30));
                    break;
                case 1:
                    putRecord(recordKey(), 1 + pick(12));
                    break;
                case 2: {
                    const std::string gone = recordKey();
                    EXPECT_EQ(Delete({gone}), fields.erase(gone) > 0);
                    break;
                }
                case 3:
                    // A value of the walked record rewritten.
                    if (fields[last] > 0) {
                        ASSERT_EQ(Put({last, "f10"}, enginetest::Fill(8, 'w')), 0);
                    }
                    break;
                default:
                    break;
            }
        }
    }
    LocalFreeId(rec);
    LocalFreeId(scan);
}
