// Scan slots over trees of group levels built in a file: walks both ways
// against the sorted tuples, groups, deletions and saved states.
#include "app/slots/scan_slots.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/key_path.h"
#include "slot_test_support.h"

namespace {

using namespace slottest;
using Tuple = std::vector<std::string>;  // group values by level, then the key

const KeyPath kSet{"SET"};

// One-component key path.
std::array<uint8_t, 256> Path(const std::string& s) {
    // The layout is total length, component length, text: "k1" becomes 3, 2, 'k', '1'. Text may
    // have at most 254 characters, which fills the array exactly; a longer one would overflow the
    // length byte and the copy.
    std::array<uint8_t, 256> p{};
    p[0] = uint8_t(s.size() + 1);
    p[1] = uint8_t(s.size());
    std::memcpy(&p[2], s.data(), s.size());
    return p;
}
std::string Text(const uint8_t* path) {
    // Reads the first component alone, using its own length at path[1], and so undoes Path.
    return std::string(path + 2, path + 2 + path[1]);
}

// Writes the tree of the tuples (all of depth levels + 1 parts) under the
// set key: node "A" the top, the others "N" and a number.
class TreeWriter {
  public:
    // The container is the level under the set key in which all nodes lie side by side, whatever
    // their depth. Its slot stays open as long as the writer lives.
    TreeWriter(Slot file, size_t levels) : levels_(levels) {
        container_ = New();
        SlotCreateLevel(file, kSet.data(), container_);
    }
    ~TreeWriter() { SlotFreeId(container_); }

    // Writes one node and, by recursion, the nodes below it. The tuples passed in share their
    // first level parts, and location is the link to the parent's entry, empty for the top.
    void Node(const std::string& code, const std::vector<uint8_t>& location,
              const std::vector<Tuple>& tuples, size_t level) {
        const Slot node = New();
        SlotCreateLevel(container_, Path(code).data(), node);
        // The link is kept under the component 0xFF, which sorts after the plain-text group
        // values.
        if (!location.empty()) SlotPut(node, Path("\xFF").data(), location.data());
        std::map<std::string, std::vector<Tuple>> groups;
        // Tuples are grouped by their part at this level; the map visits the groups in sorted
        // order, which also fixes the numbering of the child nodes.
        for (const Tuple& t : tuples) groups[t[level]].push_back(t);
        for (const auto& [g, members] : groups) {
            // At the last group level the entry is itself a level that holds the keys. Higher up,
            // the entry's value names a child node instead.
            if (level + 1 == levels_) {
                const Slot leaf = New();
                SlotCreateLevel(node, Path(g).data(), leaf);
                for (const Tuple& t : members) SlotPutKey(leaf, Path(t.back()).data());
                SlotFreeId(leaf);
                continue;
            }
            // Children are numbered from 100 as they are met, depth first. For kSmall this makes
            // "a" N100 and "b" N101, names the later tests rely on.
            const std::string child = "N" + std::to_string(next_++);
            std::vector<uint8_t> value = {uint8_t(child.size())};
            value.insert(value.end(), child.begin(), child.end());
            SlotPut(node, Path(g).data(), value.data());
            // The child's link: this node's code as a component, then the entry's key.
            std::vector<uint8_t> link = {0, uint8_t(code.size())};
            link.insert(link.end(), code.begin(), code.end());
            link.push_back(uint8_t(g.size()));
            link.insert(link.end(), g.begin(), g.end());
            // The length byte is filled in last, when the size is known. The link from the top's
            // entry "a" is 4, 1, 'A', 1, 'a'.
            link[0] = uint8_t(link.size() - 1);
            Node(child, link, members, level + 1);
        }
        SlotFreeId(node);
    }

  private:
    size_t levels_;
    Slot container_;
    int next_ = 100;
};

class ScanSlotsTest : public apptest::AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        spec_ = Spec("S.QZ3");
        file_ = New();
        ASSERT_TRUE(CreateFileSlot(file_, &spec_, &record_));
        AllocScanSlot(&scan_);
        ASSERT_NE(scan_, kNoScan);
    }
    void TearDown() override {
        FreeScanSlot(scan_);
        AppTest::TearDown();
    }
    void Write(const std::vector<Tuple>& tuples) {
        // The last part of a tuple is the key, so the levels are one fewer than the parts. The
        // tuples must not be empty and must all have the same depth. The temporary writer frees
        // its container slot at the end of the statement.
        TreeWriter(file_, tuples[0].size() - 1).Node("A", {}, tuples, 0);
    }
    // The walk's keys and reported depths, forward or backward.
    std::vector<std::pair<std::string, int>> Walk(bool forward, int16_t lowest = 0) {
        std::vector<std::pair<std::string, int>> out;
        std::array<uint8_t, 256> key{};
        bool found = forward ? OpenScanFirst(file_, kSet.data(), scan_, key.data())
                             : OpenScanLast(file_, kSet.data(), scan_, key.data());
        // Opening a scan reports no depth, so the first key is listed with 0.
        int16_t depth = 0;
        while (found) {
            out.push_back({Text(key.data()), depth});
            // A step reports one more than the number of leading groups the new key shares with
            // the one before it, and the walk goes on while that is above lowest. In kSmall, k1 to
            // k2 shares two groups and gives 3, k2 to k3 gives 2, and k3 to k4 gives 1.
            found = forward ? ScanNextKey(scan_, lowest, &depth, key.data())
                            : ScanPrevKey(scan_, lowest, &depth, key.data());
        }
        return out;
    }

    FileSpec spec_{};
    FileRecord record_{};
    Slot file_ = slots::kNoSlot;
    int16_t scan_ = kNoScan;
};

// The walks the reference script gives for the tuples: forward, backward,
// each a "key depth" line per key.
std::pair<std::vector<std::string>, std::vector<std::string>> Reference(
    const std::vector<Tuple>& tuples) {
    // The process id in the name keeps test processes running at the same time from overwriting
    // each other's input.
    const std::filesystem::path input =
        std::filesystem::temp_directory_path() / ("scan_tuples_" + std::to_string(::getpid()));
    {
        // The enclosing block closes the stream, so the tuples are flushed to the file before the
        // script opens it.
        std::ofstream out(input);
        for (const Tuple& t : tuples) {
            for (const std::string& part : t) out << part << ' ';
            out << '\n';
        }
    }
    const std::string command =
        "python3 " QX_TEST_SCRIPTS "/scan_order_reference.py " + input.string();
    FILE* p = popen(command.c_str(), "r");
    std::pair<std::vector<std::string>, std::vector<std::string>> walks;
    auto* into = &walks.first;
    char line[256];
    // Without a pipe both walks stay empty, which the caller notices by their size.
    while (p && std::fgets(line, sizeof line, p)) {
        std::string text(line);
        if (!text.empty() && text.back() == '\n') text.pop_back();
        // A blank line separates the forward walk from the backward one.
        if (text.empty()) {
            into = &walks.second;
            continue;
        }
        into->push_back(text);
    }
    if (p) pclose(p);
    std::filesystem::remove(input);
    return walks;
}

std::vector<std::string> Lines(const std::vector<std::pair<std::string, int>>& walk) {
    std::vector<std::string> out;
    // The format has to equal the reference's lines, such as "k2 3".
    for (const auto& [key, depth] : walk) out.push_back(key + " " + std::to_string(depth));
    return out;
}

TEST_F(ScanSlotsTest, RandomTreesWalkInSortedOrderBothWays) {
    // The fixed seed gives the same trees on each run, so a failure can be repeated.
    std::mt19937 rng(20);
    for (int round = 0; round < 6; ++round) {
        // The rounds use 1, 2, 3, 1, 2, 3 levels, the first three with up to 20 keys and the
        // others with up to 500.
        const size_t levels = 1 + size_t(round % 3);
        const size_t count = round < 3 ? 1 + rng() % 20 : 1 + rng() % 500;
        std::set<Tuple> unique;
        // The set drops duplicates, so drawing goes on until count distinct tuples exist. Even one
        // level allows 4 * 9000 of them, far more than 500, so the loop ends.
        while (unique.size() < count) {
            Tuple t;
            for (size_t l = 0; l < levels; ++l) t.push_back("g" + std::to_string(rng() % 4));
            t.push_back("k" + std::to_string(1000 + rng() % 9000));
            unique.insert(t);
        }
        const std::vector<Tuple> tuples(unique.begin(), unique.end());
        SCOPED_TRACE("levels " + std::to_string(levels) + " keys " + std::to_string(count));
        // The tree of the round before must go first, or its keys would turn up in this round's
        // walks.
        SlotDelete(file_, kSet.data());
        Write(tuples);
        const auto [forward, backward] = Reference(tuples);
        ASSERT_EQ(forward.size(), count) << "python3 is needed";
        EXPECT_EQ(Lines(Walk(true)), forward);
        EXPECT_EQ(Lines(Walk(false)), backward);
    }
}

// Three levels: g1 > g2 > leaf keys.
const std::vector<Tuple> kSmall = {
    {"a", "x", "k1"}, {"a", "x", "k2"}, {"a", "y", "k3"}, {"b", "x", "k4"}, {"b", "x", "k5"},
};

TEST_F(ScanSlotsTest, OneLeafAndTheLowestDepth) {
    Write({{"g", "k1"}, {"g", "k2"}});
    EXPECT_EQ(Lines(Walk(true)), (std::vector<std::string>{"k1 0", "k2 2"}));

    SlotDelete(file_, kSet.data());
    Write(kSmall);
    // Inside the group "a" at level 1: the walk stops before "b".
    EXPECT_EQ(Lines(Walk(true, 1)), (std::vector<std::string>{"k1 0", "k2 3", "k3 2"}));
    // Inside the leaf.
    EXPECT_EQ(Lines(Walk(true, 2)), (std::vector<std::string>{"k1 0", "k2 3"}));
}

TEST_F(ScanSlotsTest, DeletionsCascadeUpAndRemovingTheLastKeyMovesBack) {
    Write(kSmall);
    // k3 is alone in a/y: its leaf entry goes, node "a" keeps x.
    EXPECT_TRUE(ScanFindAndDelete(file_, kSet.data(), Path("k3").data()));
    // With k3 gone, k4 follows k2. They share no group, so k4 is reported with 1.
    EXPECT_EQ(Lines(Walk(true)), (std::vector<std::string>{"k1 0", "k2 3", "k4 1", "k5 3"}));
    // Emptying b/x deletes the leaf entry, then b's node and its entry in the top.
    EXPECT_TRUE(ScanFindAndDelete(file_, kSet.data(), Path("k4").data()));
    std::array<uint8_t, 256> key{};
    ASSERT_TRUE(OpenScanLast(file_, kSet.data(), scan_, key.data()));
    EXPECT_EQ(Text(key.data()), "k5");
    // Three keys are left at this point: k1, k2 and k5. The removal lowers the caller's count by
    // one.
    int32_t count = 3;
    // No key follows k5, so the scan has to go back, across the emptied group "b", to k2.
    EXPECT_TRUE(ScanRemoveCurrent(scan_, key.data(), &count)) << "moves to the previous key";
    EXPECT_EQ(Text(key.data()), "k2");
    EXPECT_EQ(count, 2);
    EXPECT_EQ(Lines(Walk(true)), (std::vector<std::string>{"k1 0", "k2 3"}));
    const Slot top = New();
    ASSERT_TRUE(SlotFindLevel(file_, kSet.data(), top));
    // Counts the container's entries, one for each node. Two left means that N101, the node of
    // "b", was removed and not merely unlinked from the top.
    int nodes = 0;
    SlotCheckRootKey(top);
    while (SlotNextKey(top, key.data())) ++nodes;
    EXPECT_EQ(nodes, 2) << "the top and a's node";
    EXPECT_FALSE(ScanFindAndDelete(file_, kSet.data(), Path("k9").data()));
}

TEST_F(ScanSlotsTest, SavedStatesCutTheCodeAndRestoreThePlace) {
    Write(kSmall);
    std::array<uint8_t, 256> key{};
    ASSERT_TRUE(OpenScanFirst(file_, kSet.data(), scan_, key.data()));
    ScanState state;
    GetScanSlotState(scan_, &state);
    EXPECT_EQ(state.depth, 2);
    EXPECT_EQ(state.nodeCode[0], 4) << "N100";
    EXPECT_EQ(state.used, state.nodeKey[0] + 10);

    int16_t other = kNoScan;
    AllocScanSlot(&other);
    // The second scan was not opened on the tree: its place comes from the saved state and the
    // current key k1. Getting k2 from the next step shows that the place was restored.
    SetScanSlotState(other, state, file_, kSet.data(), Path("k1").data());
    int16_t depth = 0;
    ASSERT_TRUE(ScanNextKey(other, 0, &depth, key.data()));
    EXPECT_EQ(Text(key.data()), "k2");
    FreeScanSlot(other);

    // A code of more than 5 characters is cut when saved.
    std::vector<uint8_t> location = {8, 6, 'N', 'L', 'O', 'N', 'G', '1', 1, 'x'};
    // The link has ten bytes in all, so its length byte becomes 9.
    location[0] = uint8_t(location.size() - 1);
    const Slot container = New();
    ASSERT_TRUE(SlotFindLevel(file_, kSet.data(), container));
    const Slot node = New();
    // The node and its entry "x" are created because the link given to ScanSeekNode names them.
    SlotCreateLevel(container, Path("NLONG1").data(), node);
    SlotPut(node, Path("x").data(), Path("").data());
    ScanSeekNode(scan_, location.data());
    GetScanSlotState(scan_, &state);
    EXPECT_EQ(state.nodeCode[0], 5);
    EXPECT_EQ(std::string(state.nodeCode.begin() + 1, state.nodeCode.begin() + 6), "NLONG");
}

TEST_F(ScanSlotsTest, GroupPathsNameTheGroupAndItsFirstKey) {
    Write(kSmall);
    std::array<uint8_t, 256> key{}, path{}, first{};
    ASSERT_TRUE(OpenScanFirst(file_, kSet.data(), scan_, key.data()));
    int16_t depth = 0;
    // Opening stands on k1; three steps pass k2 and k3 and reach k4, the first key of "b".
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(ScanNextKey(scan_, 0, &depth, key.data()));
    ASSERT_EQ(Text(key.data()), "k4");  // in b/x
    int16_t work = kNoScan;
    AllocScanSlot(&work);
    auto group = [&](int16_t d) {
        // The three calls below start from the same scan and expect answers for k4's place each
        // time, so the call must leave scan_ where it is and do its moving in work.
        ScanGroupPath(scan_, work, d, path.data(), first.data());
        // Leaves out the path's own length byte and keeps the node's code and the entry's key as
        // two components.
        return std::make_pair(std::vector<uint8_t>(path.begin() + 1, path.begin() + 1 + path[0]),
                              Text(first.data()));
    };
    using Group = std::pair<std::vector<uint8_t>, std::string>;
    EXPECT_EQ(group(2), (Group{{4, 'N', '1', '0', '1', 1, 'x'}, "k4"}));
    // Depth 1 means all of "b": the node is the same, but 254 takes the place of an entry's key.
    // At depth 0 the path names the top, and the first key is that of the whole tree, k1.
    EXPECT_EQ(group(1), (Group{{4, 'N', '1', '0', '1', 1, 254}, "k4"}));
    EXPECT_EQ(group(0), (Group{{1, 'A', 1, 254}, "k1"}));
    FreeScanSlot(work);
}

TEST_F(ScanSlotsTest, TwelveScansAtMost) {
    std::vector<int16_t> taken;
    // Starts at 1 because the fixture already holds one scan. The loop therefore takes all the
    // others, and the next request must fail.
    for (int i = 1; i < kScanSlotCount; ++i) {
        int16_t s = kNoScan;
        AllocScanSlot(&s);
        taken.push_back(s);
    }
    EXPECT_NE(taken.back(), kNoScan);
    int16_t none = 1;
    AllocScanSlot(&none);
    EXPECT_EQ(none, kNoScan);
    for (int16_t s : taken) FreeScanSlot(s);
}

}  // namespace
