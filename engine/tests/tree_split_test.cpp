// Splits, root growth, deletes across blocks and the joining of leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "record_test_support.h"

namespace {

using enginetest::Fill;

class TreeEdits : public enginetest::RecordTest {
  protected:
    // Block 2 holding the version record (16 bytes), then b, c and d with
    // 300-byte values (305 bytes each) and the close: 932 of 1010 bytes.
    void FillFirstLeaf() {
        for (const char* k : {"b", "c", "d"}) ASSERT_EQ(Put({k}, Fill(300, k[0])), 0);
        ASSERT_EQ(Block(2)->used, 932);
        ASSERT_EQ(Chain(0).size(), 1u);
    }
};

TEST_F(TreeEdits, SmallValueGoesToTheHalfThatHoldsLess) {
    struct Case {
        const char* key;
        bool inFirstBlock;  // else at the start of the new block
    };
    // Before b the split leaves 16 bytes in front and 916 behind: the old
    // block takes the value. After d it leaves 931 in front, 1 behind.
    for (const Case& c : {Case{"a", true}, Case{"e", false}}) {
        SCOPED_TRACE(c.key);
        TearDown();
        SetUp();
        FillFirstLeaf();
        ASSERT_EQ(Put({c.key}, Fill(100, 'v')), 0);
        const auto leaves = Chain(0);
        ASSERT_EQ(leaves.size(), 2u);
        const uint32_t leaf = LeafOf({c.key});
        if (c.inFirstBlock) {
            EXPECT_EQ(leaf, 2u);
        } else {
            EXPECT_EQ(leaf, leaves[1]);
            EXPECT_EQ(tree::FirstPath(&file_, leaf), std::string("\x01") + c.key);
        }
        ExpectSound();
    }
}

TEST_F(TreeEdits, LargeValueStaysInTheFirstHalfWhenItFits) {
    FillFirstLeaf();
    // Between b and c: the first half keeps 321 bytes and has room for 306.
    ASSERT_EQ(Put({"bb"}, Fill(300, 'x')), 0);
    EXPECT_EQ(LeafOf({"bb"}), 2u);
    EXPECT_EQ(LeafOf({"c"}), Chain(0)[1]);
    ExpectSound();
}

TEST_F(TreeEdits, FullRootMovesDownAndEveryKeyIsFound) {
    // 600-byte values take a leaf each; 150 leaves overflow the root index.
    std::vector<std::string> keys;
    for (int i = 0; i < 150; ++i) keys.push_back("k" + std::to_string(1000 + i));
    std::shuffle(keys.begin(), keys.end(), std::mt19937(5));
    for (const std::string& k : keys) ASSERT_EQ(Put({k}, Fill(600, uint8_t(k[4]))), 0);
    EXPECT_EQ(Block(1)->level, 2);
    EXPECT_GE(Chain(1).size(), 2u);
    for (const std::string& k : keys) {
        std::vector<uint8_t> v;
        ASSERT_TRUE(Get({k}, &v)) << k;
        EXPECT_EQ(v, Fill(600, uint8_t(k[4])));
    }
    ExpectSound();
    Reopen();
    std::vector<uint8_t> v;
    EXPECT_TRUE(Get({keys[0]}, &v));
    EXPECT_EQ(LocalVerify(h_), kVerifySound);
}

TEST_F(TreeEdits, HandleKeepsItsEntryWhenASplitMovesIt) {
    FillFirstLeaf();
    const uint16_t reader = NewHandle();
    LocalCopyPtr(h_, reader);
    std::vector<uint8_t> v;
    ASSERT_TRUE(Get({"d"}, &v, reader));
    ASSERT_EQ(Put({"c2"}, Fill(300, 'y')), 0);  // d moves to a new leaf
    ASSERT_NE(LeafOf({"d"}), 2u);
    uint8_t key[70];
    uint16_t len = 0;
    std::vector<uint8_t> buf(tree::kMaxValueBytes);
    ASSERT_TRUE(LocalPrev(reader, key, buf.data(), &len));
    EXPECT_EQ(KeyText(key), "c2");
    ASSERT_TRUE(LocalNext(reader, key, buf.data(), &len));
    EXPECT_EQ(KeyText(key), "d");
    EXPECT_FALSE(LocalNext(reader, key, buf.data(), &len));
    LocalFreeId(reader);
}

TEST_F(TreeEdits, EmptiedLeafIsFreedToTheHeadOfTheFreeChain) {
    // 400-byte values: two to a leaf.
    for (int i = 0; i < 10; ++i) ASSERT_EQ(Put({"k" + std::to_string(100 + i)}, Fill(400, 'v')), 0);
    const auto before = Chain(0);
    const uint32_t leaf = before[1];
    for (int i = 0; i < 10; ++i) {
        const std::string k = "k" + std::to_string(100 + i);
        if (LeafOf({k}) == leaf) {
            ASSERT_TRUE(Delete({k}));
        }
    }
    EXPECT_EQ(Block(leaf)->level, -1);
    EXPECT_EQ(Block(1)->prev, leaf);
    EXPECT_EQ(Chain(0).size(), before.size() - 1);
    ExpectSound();
}

TEST_F(TreeEdits, SubLevelAcrossThreeLeavesGoesWithoutTrace) {
    ASSERT_EQ(Put({"a"}, Fill(10, 'a')), 0);
    for (int i = 0; i < 6; ++i) ASSERT_EQ(Put({"s", "k" + std::to_string(i)}, Fill(400, 's')), 0);
    ASSERT_EQ(Put({"t"}, Fill(10, 't')), 0);
    const uint32_t first = LeafOf({"s", "k0"}), last = LeafOf({"s", "k5"});
    auto leaves = Chain(0);
    const auto from = std::find(leaves.begin(), leaves.end(), first);
    const auto to = std::find(leaves.begin(), leaves.end(), last);
    ASSERT_GE(to - from, 2) << "the sub-level spans at least three leaves";
    const uint32_t middle = *(from + 1);

    ASSERT_TRUE(Delete({"s"}));
    EXPECT_EQ(Block(middle)->level, -1);
    bool onFreeChain = false;
    for (uint32_t b = Block(1)->prev; b && !onFreeChain; b = Block(b)->prev)
        onFreeChain = b == middle;
    EXPECT_TRUE(onFreeChain);
    // No entry, prefix or index entry names "s" any more.
    const std::string dump = qxdump::DumpTree(Image());
    EXPECT_EQ(dump.find("73 |s|"), std::string::npos) << dump;
    EXPECT_TRUE(Get({"a"}, nullptr));
    EXPECT_TRUE(Get({"t"}, nullptr));
    ExpectSound();
}

// Polls of the progress display: the n-th answers "stop".
int pollsLeft = -1;
uint8_t WINAPI CountingPoll(ProgressRef, int32_t) {
    return pollsLeft < 0 || pollsLeft-- > 0;
}

TEST_F(TreeEdits, SqueezeJoinsHalfEmptyLeavesUntilCancelled) {
    // Twelve leaves of two 400-byte values; deleting one of each pair
    // leaves them half empty, so pairs of them fit in one block.
    for (int i = 0; i < 24; ++i) ASSERT_EQ(Put({"k" + std::to_string(100 + i)}, Fill(400, 'v')), 0);
    for (int i = 0; i < 24; i += 2) ASSERT_TRUE(Delete({"k" + std::to_string(100 + i)}));
    const size_t before = Chain(0).size();

    AssistsCallbacks callbacks{};
    callbacks.updateProgress = CountingPoll;
    InitAssistsCallbacks(&callbacks);
    pollsLeft = 2;
    const int32_t cancelled = LocalSqueeze(h_);
    EXPECT_LE(cancelled, 2);
    EXPECT_EQ(Chain(0).size(), before - size_t(cancelled));
    pollsLeft = -1;
    const int32_t freed = LocalSqueeze(h_);
    InitAssistsCallbacks(nullptr);
    EXPECT_GT(freed, 0);
    EXPECT_EQ(Chain(0).size(), before - size_t(cancelled + freed));
    for (int i = 1; i < 24; i += 2) EXPECT_TRUE(Get({"k" + std::to_string(100 + i)}, nullptr));
    ExpectSound();
}

}  // namespace

namespace {

// The file after a split that sends a new entry to the start of the new
// leaf, as the dump tool prints it (values cut to 4 bytes).
constexpr const char* kSplitDump = R"(file 5120 bytes, 3 blocks
highest block 3, free chain head 0
level 1
block 1: level 1, prev 0, next 3, first 1, used 14
  (empty) -> 2
  65 |e| -> 3
  )
level 0
block 2: level 0, prev 0, next 3, first 1, used 931
  (empty) = 00 56 45 5A |.VEZ| ... (14 bytes)
  62 |b| = 62 62 62 62 |bbbb| ... (300 bytes)
  63 |c| = 63 63 63 63 |cccc| ... (300 bytes)
  64 |d| = 64 64 64 64 |dddd| ... (300 bytes)
block 3: level 0, prev 2, next 0, first 1, used 104
  65 |e| = 76 76 76 76 |vvvv| ... (100 bytes)
  )
free:
)";

TEST_F(TreeEdits, SplitLeavesTheBytesTheDumpShows) {
    FillFirstLeaf();
    ASSERT_EQ(Put({"e"}, Fill(100, 'v')), 0);
    qxdump::DumpOptions options;
    options.valueBytes = 4;
    EXPECT_EQ(qxdump::DumpTree(Image(), options), kSplitDump);
    // The split block and the index entry, byte for byte.
    const qxdump::Image image = Image();
    const auto& bytes = image.bytes();
    const uint8_t leaf3[] = {0x00, 0x00, 0,    0,    0,    2,    0,   0,  0,
                             0,    0x00, 0x01, 0x00, 0x68, 0x01, 'e', 100};
    EXPECT_TRUE(std::equal(std::begin(leaf3), std::end(leaf3), bytes.begin() + 4 * 1024));
    EXPECT_EQ(bytes[4 * 1024 + 14 + 103], 0xC0);
    const uint8_t root[] = {0x00, 0x04, 0, 0, 0, 2, 0x01, 'e', 0x04, 0, 0, 0, 3, 0xC0};
    EXPECT_TRUE(std::equal(std::begin(root), std::end(root), bytes.begin() + 2048 + 14));
}

}  // namespace
