// When a block's first entry goes, the index entry that names the block is
// renamed where it stands instead of taken out and put in again. Both
// routes must leave the same file, byte for byte.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "record_test_support.h"

namespace {

using Key = std::vector<std::string>;  // the segments of a path

class ParentRename : public enginetest::RecordTest {
  protected:
    void TearDown() override {
        tree::renameParentsInPlace = true;
        RecordTest::TearDown();
    }

    int16_t PutKey(const Key& k, const std::vector<uint8_t>& value) {
        return Put(KeyPath(k), value);
    }

    // The segments of a tree path.
    static Key Segments(const tree::Path& p) {
        Key out;
        for (const tree::Segment& s : tree::SplitPath(p))
            out.emplace_back(reinterpret_cast<const char*>(s.key), size_t(s.len));
        return out;
    }

    // Puts and deletes from one seed; most deletes take the first entry at
    // or after the start of a leaf, some the whole record of fields it lies
    // in. Keys of 1 to 48 bytes make renamed index entries grow and shrink;
    // records put index entries inside sub-levels of the index. The file's
    // bytes at the end.
    std::vector<uint8_t> Run(unsigned seed, int steps) {
        std::mt19937 rng(seed);
        auto below = [&](int n) { return int(rng() % unsigned(n)); };
        auto text = [&](int len) {
            std::string s;
            for (int i = 0; i < len; ++i) s.push_back(char('a' + below(26)));
            return s;
        };
        std::map<Key, int> keys;  // in the tree's order (bytes unsigned, prefix first)
        auto value = [&](const Key& k, int n) {
            return enginetest::Fill(size_t(n), uint8_t(k.back().size() + k.size()));
        };
        for (int step = 0; step < steps; ++step) {
            const int what = below(100);
            if (what < 65 || keys.size() < 50) {
                // A flat key, or a field of one of 200 records.
                Key k = below(2) ? Key{text(1 + below(48))}
                                 : Key{"rec" + std::to_string(below(200)), text(1 + below(24))};
                const int n = 8 + below(below(8) == 0 ? 300 : 90);
                EXPECT_EQ(PutKey(k, value(k, n)), 0);
                keys[k] = n;
                continue;
            }
            auto at = keys.begin();
            if (what < 75) {
                std::advance(at, below(int(keys.size())));
            } else {
                const auto leaves = Chain(0);
                const uint32_t leaf = leaves[size_t(below(int(leaves.size())))];
                at = keys.lower_bound(Segments(tree::FirstPath(&file_, leaf)));
                if (at == keys.end()) continue;
            }
            if (at->first.size() == 2 && below(3) == 0) {
                // The whole record, a sub-level.
                const std::string rec = at->first[0];
                EXPECT_TRUE(Delete(KeyPath{rec}));
                keys.erase(keys.lower_bound(Key{rec}), keys.upper_bound(Key{rec, "\xff"}));
                continue;
            }
            EXPECT_TRUE(Delete(KeyPath(at->first)));
            keys.erase(at);
        }
        EXPECT_GE(Block(1)->level, 2) << "the index spans blocks";
        std::vector<uint8_t> v;
        for (const auto& [k, n] : keys) {
            EXPECT_TRUE(Get(KeyPath(k), &v));
            EXPECT_EQ(v, value(k, n));
        }
        ExpectSound();
        LocalFlushFile(h_);
        return Bytes("TEST.DB");
    }
};

TEST_F(ParentRename, InPlaceRenameWritesWhatTakingOutAndPuttingInWrites) {
    for (const unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        tree::renameParentsInPlace = true;
        const std::vector<uint8_t> inPlace = Run(seed, 6000);
        TearDown();
        SetUp();
        tree::renameParentsInPlace = false;
        const std::vector<uint8_t> reinserted = Run(seed, 6000);
        ASSERT_EQ(inPlace.size(), reinserted.size());
        for (size_t i = 0; i < inPlace.size(); ++i)
            ASSERT_EQ(inPlace[i], reinserted[i]) << "block " << i / 1024 << " byte " << i % 1024;
        TearDown();
        SetUp();
    }
}

}  // namespace
