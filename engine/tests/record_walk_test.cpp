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

using enginetest::Key;

class RecordWalk : public enginetest::RecordTest {};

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
        LocalGet(walker, Key({std::string(1, '\x01')}).data(), nullptr, nullptr);
        std::string last;
        for (int steps = 0;; ++steps) {
            ASSERT_LT(steps, 2000);
            uint8_t k[70];
            std::vector<uint8_t> value(tree::kMaxValueBytes);
            uint16_t len = 0;
            const bool ok = LocalNext(walker, k, value.data(), &len) != 0;
            const auto it = model.upper_bound(last);
            ASSERT_EQ(ok, it != model.end()) << "after " << last;
            if (!ok) break;
            ASSERT_EQ(KeyText(k), it->first);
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
