// The one-pass index builder over leaves written straight to a file.
#include "rebuild/index_levels.h"

#include <gtest/gtest.h>

#include <sstream>

#include "engine_fixture.h"
#include "index_check.h"
#include "rebuild/entry_scan.h"
#include "tree_files.h"

namespace {

using namespace treefiles;
using enginetest::Spec;

// Reads space-separated byte pairs up to the first token that is not hex; runs of spaces are
// skipped, so the tables below can group entries visually.
ByteVec Hex(const char* hex) {
    std::istringstream in(hex);
    ByteVec out;
    unsigned b;
    while (in >> std::hex >> b) out.push_back(static_cast<uint8_t>(b));
    return out;
}

// Leaves from their used bytes and first offsets, chained from block 2.
std::vector<Block> Leaves(const std::vector<std::pair<const char*, uint16_t>>& areas) {
    std::vector<Block> leaves;
    for (size_t i = 0; i < areas.size(); ++i) {
        Block b;
        b.area = Hex(areas[i].first);
        b.first = areas[i].second;
        b.prev = i ? static_cast<uint32_t>(i + 1) : 0;
        b.next = i + 1 < areas.size() ? static_cast<uint32_t>(i + 3) : 0;
        leaves.push_back(b);
    }
    return leaves;
}

struct PollLog {
    std::vector<int32_t> counts;
    int stopAt = -1;  // the poll (0-based) that answers stop
};
// One log shared by the poll callback and the tests, since the callback is a plain function with
// no argument to carry it. Each Build resets it, so it describes the latest build.
PollLog& Polls() {
    static PollLog log;
    return log;
}
// True lets the build go on. The count is logged before the answer is worked out, so the poll that
// stops is logged too, and a stopAt of -1 matches no poll.
bool Poll(ProgressRef progress, int32_t count) {
    EXPECT_EQ(progress, reinterpret_cast<ProgressRef>(0x5150));
    Polls().counts.push_back(count);
    return static_cast<int>(Polls().counts.size()) - 1 != Polls().stopAt;
}

class IndexLevelsTest : public enginetest::EngineTest {
  protected:
    struct Built {
        int16_t result;
        ByteVec file;
    };
    // Writes the leaves to disk, runs the builder on the open file and returns its result code
    // with the file's bytes read back after closing. The bytes are returned after a failed or
    // stopped build as well, so a test can see what was left in block 1.
    Built Build(const ByteVec& leavesFile, uint32_t lastLeaf, int stopAt = -1, int32_t start = 0) {
        WriteBytes("NEW.DB", leavesFile);
        FileSpec spec = Spec("C:\\", "NEW.DB");
        HANDLE ref;
        EXPECT_EQ(OSOpen(&spec, &ref, 0), 0);
        Polls() = PollLog{};
        Polls().stopAt = stopAt;
        const int16_t r = engine::BuildIndexLevels(
            ref, lastLeaf, reinterpret_cast<ProgressRef>(0x5150), start, &Poll).code();
        EXPECT_EQ(OSClose(ref), 0);
        return {r, Bytes("NEW.DB")};
    }
    // Leaves start at block 2, so the last of n leaves is block n + 1.
    Built Build(const std::vector<Block>& leaves, int stopAt = -1, int32_t start = 0) {
        return Build(LeavesOnlyFile(leaves), static_cast<uint32_t>(leaves.size() + 1), stopAt,
                     start);
    }
};

TEST_F(IndexLevelsTest, RootsOverAFewLeaves) {
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, uint16_t>> leaves;  // used bytes, first
        const char* root;                                      // its used bytes
    };
    // An empty key (00) with a value of 0E = 14 bytes, then C0, the close of the top level. The
    // other cases begin with the same entry and go on from there.
    const char* kVersion = "00 0E 00 56 45 5A 45 33 30 31 36 41 55 47 39 35 C0";
    // In a root, 00 04 00 00 00 02 is the empty key with child 2, which stands for the first leaf
    // whatever it holds. In the second case, leaf 3 has the prefix C1 05 and first 3, so its own
    // first entry is 43, key 3 inside 05; the root therefore opens 05 (C1 05), writes 43 with
    // child 3 and 47 with child 4, then closes 05 and the top level. A leaf that opens 09 itself
    // is keyed 09/00 (40), and one that begins with a close gets the key FF FF.
    const Case cases[] = {
        {"one leaf", {{kVersion, 1}}, "00 04 00 00 00 02 C0"},
        {"two children inside sub-level 05",
         {{"00 0E 00 56 45 5A 45 33 30 31 36 41 55 47 39 35 C1 05 41 01 61", 1},
          {"C1 05 43 01 62", 3},
          {"C1 05 47 01 63 C0 C0", 3}},
         "00 04 00 00 00 02  C1 05 43 04 00 00 00 03  47 04 00 00 00 04  C0 C0"},
        {"a child opening sub-level 09, the next inside it",
         {{"00 0E 00 56 45 5A 45 33 30 31 36 41 55 47 39 35", 1},
          {"C1 09 41 01 61", 1},
          {"C1 09 45 01 62 C0 C0", 3}},
         "00 04 00 00 00 02  C1 09 40 04 00 00 00 03  45 04 00 00 00 04  C0 C0"},
        {"a child beginning with a close",
         {{"00 0E 00 56 45 5A 45 33 30 31 36 41 55 47 39 35 C1 05 41 01 61", 1},
          {"C1 05 C0 C0", 3}},
         "00 04 00 00 00 02  C1 05 02 FF FF 04 00 00 00 03  C0 C0"},
        {"a key without value, a long value, and levels left and entered",
         {{"00 0E 00 56 45 5A 45 33 30 31 36 41 55 47 39 35 C1 05 C2 61 62 41 01 61", 1},
          {"C1 05 C2 61 62 82 70 71", 6},         // 05/ab, key "pq" without value
          {"C1 06 FF 02 61 62 00 01 61", 3},      // 06, key "ab" with a 2-byte length
          {"C1 06 C1 07 41 01 61 C0 C0 C0", 5}},  // 06/07, key 1
         "00 04 00 00 00 02  C1 05 C2 61 62 02 70 71 04 00 00 00 03"
         "  C0 C0 C1 06 02 61 62 04 00 00 00 04  C1 07 41 04 00 00 00 05  C0 C0 C0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<Block> leaves = Leaves(c.leaves);
        const Built b = Build(leaves);
        ASSERT_EQ(b.result, 0);
        const uint32_t highest = static_cast<uint32_t>(leaves.size() + 1);
        // Block n starts at (n + 1) * 1024, so a file ending with block `highest` is highest + 2
        // units long. A single index level fits in block 1, so nothing is added after the leaves.
        ASSERT_EQ(b.file.size(), (highest + 2) * 1024u);
        const Block root = Decode(BlockAt(b.file, 1));
        EXPECT_EQ(root.level, 1);
        EXPECT_EQ(root.prev, 0u);
        EXPECT_EQ(root.next, highest);
        EXPECT_EQ(root.first, 1);
        EXPECT_EQ(root.area, Hex(c.root));
        // Nothing but the header and the used bytes.
        const uint8_t* r = BlockAt(b.file, 1);
        // 1010 is the 1024 bytes of a block less its 14-byte header.
        EXPECT_EQ(ByteVec(r + 14 + root.area.size(), r + 1024),
                  ByteVec(1010 - root.area.size(), 0));
        EXPECT_EQ(CheckIndex(b.file, highest), "");
        for (size_t i = 0; i < leaves.size(); ++i)  // the leaves are untouched
            EXPECT_EQ(ByteVec(BlockAt(b.file, static_cast<uint32_t>(i + 2)),
                              BlockAt(b.file, static_cast<uint32_t>(i + 2)) + 1024),
                      Encode(leaves[i]));
    }
}

// Generated trees in many small leaves: several index levels, each level's
// blocks chained after the level below, and a search for every entry
// reaching the leaf that holds it.
TEST_F(IndexLevelsTest, LevelsOverManyLeaves) {
    struct Case {
        unsigned seed;
        int records;
        size_t room;
        int minLevels;
    };
    // The root's level equals the number of index levels, leaves being level 0. Smaller room gives
    // more leaves and so a deeper index.
    const Case cases[] = {{1, 500, 60, 2}, {2, 1500, 300, 2}, {3, 200, 1010, 1}, {4, 5000, 40, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE("seed " + std::to_string(c.seed));
        const Stream s = RandomTree(c.seed, c.records, '3', 40);
        const Cut leaves = Pack(s, c.room);
        const Built b = Build(leaves.blocks);
        ASSERT_EQ(b.result, 0);
        const uint32_t lastLeaf = static_cast<uint32_t>(leaves.blocks.size() + 1);
        EXPECT_EQ(CheckIndex(b.file, lastLeaf), "");
        EXPECT_GE(Decode(BlockAt(b.file, 1)).level, c.minLevels);
        // Keeps a reference to b.file, which must outlive it.
        Searcher search(b.file);
        const std::vector<Record> records = Records(s);
        for (size_t i = 0; i < records.size(); ++i) {
            const uint32_t leaf = search.Descend(records[i].path);
            // The exact path must be in the leaf reached; ending in a neighbouring leaf fails.
            ASSERT_TRUE(LeafHolds(b.file, leaf, records[i].path))
                << "the search for entry " << i << " ends in leaf " << leaf;
        }
    }
}

// The poll sees the running count before every read (which raises it) and
// before every write (which does not); a stop answer ends the build at once.
TEST_F(IndexLevelsTest, PollsAndStops) {
    const std::vector<Block> leaves =
        Leaves({{"00 0E 00 56 45 5A 45 33 30 31 36 41 55 47 39 35 C1 05 41 01 61", 1},
                {"C1 05 43 01 62", 3},
                {"C1 05 47 01 63 C0 C0", 3}});
    // Starting from 7 shows that the count is carried on from the caller's value: the reads are
    // polled at 7, 8 and 9, and the write sees the 10 they left.
    Built b = Build(leaves, -1, 7);
    ASSERT_EQ(b.result, 0);
    EXPECT_EQ(Polls().counts,
              (std::vector<int32_t>{7, 8, 9, 10}));  // three reads, the root's write
    // Stops 0 to 2 fall on the reads and stop 3 on the root's write. Exactly stop + 1 polls means
    // none follows the refusal.
    for (int stop = 0; stop < 4; ++stop) {
        SCOPED_TRACE(stop);
        b = Build(leaves, stop, 7);
        EXPECT_EQ(b.result, 1);
        EXPECT_EQ(Polls().counts.size(), static_cast<size_t>(stop + 1));
        EXPECT_EQ(Decode(BlockAt(b.file, 1)).level, 0);  // no root written
    }

    // With several index levels: a stop at the last poll (the root's write).
    const Cut many = Pack(RandomTree(5, 400, '3', 20), 60);
    // A full run first, to learn how many polls there are; the second run then refuses the last
    // one, at 0-based index polls - 1. Block 1 still at level 0 shows that the root is written
    // after the lower index levels.
    b = Build(many.blocks);
    ASSERT_EQ(b.result, 0);
    ASSERT_GE(Decode(BlockAt(b.file, 1)).level, 2);
    const size_t polls = Polls().counts.size();
    b = Build(many.blocks, static_cast<int>(polls) - 1);
    EXPECT_EQ(b.result, 1);
    EXPECT_EQ(Polls().counts.size(), polls);
    EXPECT_EQ(Decode(BlockAt(b.file, 1)).level, 0);
}

TEST_F(IndexLevelsTest, DamagedOrUnreadableChildren) {
    // F2 opens a level with a 50-byte name, 51 bytes in all, so four take 204 and the block's own
    // entry starts at offset 205.
    const std::string opens = [] {  // four levels named by 50-byte keys: 204 bytes
        std::string s;
        for (int i = 0; i < 4; ++i) {
            s += " F2";
            for (int k = 0; k < 50; ++k) s += " 61";
        }
        return s;
    }();
    std::string key63 = " 3F";
    for (int k = 0; k < 63; ++k) key63 += " 62";
    // The names and the key alone come to 4 * 50 + 63 = 263 bytes, over the limit of 255 before
    // any length byte is counted.
    const std::string deep = opens + key63 + " 01 00";
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, uint16_t>> leaves;
        int16_t result;
    };
    const std::string v = "00 0E 00 56 45 5A 45 33 30 31 36 41 55 47 39 35";
    // The intact leaf v comes first in each case because the first child is indexed by the empty
    // key; the damage sits in the second, whose first entry must be read to get its path. In the
    // last case substr(3) drops the length byte 3F and keeps the 63 name bytes.
    const Case cases[] = {
        {"first beyond used", {{v, 1}, {"41 01 61", 9}}, engine::kDamagedBlock},
        {"first entry runs past used", {{v, 1}, {"05 61 62", 1}}, engine::kDamagedBlock},
        {"prefix that is not open levels",
         {{v, 1}, {"41 01 61 42 01 62", 4}},
         engine::kDamagedBlock},
        {"index entry above 255 bytes", {{v, 1}, {deep, 205}}, engine::kDamagedBlock},
        {"sub-level name of 63 bytes",
         {{v, 1}, {"FF FF" + key63.substr(3), 1}},
         engine::kDamagedBlock},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::pair<const char*, uint16_t>> areas;
        // These pointers refer to strings owned by `cases`, which outlives them; Leaves copies the
        // bytes out.
        for (const auto& l : c.leaves) areas.push_back({l.first.c_str(), l.second});
        EXPECT_EQ(Build(Leaves(areas)).result, c.result);
    }

    // A chain that does not end where the file does: the read fails.
    std::vector<Block> leaves = Leaves({{v.c_str(), 1}, {"41 01 61", 1}});
    // The two leaves are blocks 2 and 3, so block 4 lies past the end of the file. The result is
    // the error of the read, not kDamagedBlock.
    leaves.back().next = 4;
    EXPECT_EQ(Build(leaves).result, -39);
}

}  // namespace
