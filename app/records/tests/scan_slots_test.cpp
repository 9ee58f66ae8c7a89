// Scan slots over trees of group levels built in a file: walks both ways
// against the sorted tuples, groups, deletions and saved states.
#include "app/records/scan_slots.h"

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

// The whole tree hangs under this key, so deleting the key removes it between rounds.
const KeyPath kSet{"SET"};

// One-component key path.
std::array<uint8_t, 256> Path(const std::string& s) {
    // Byte 0 counts all that follows and byte 1 counts the component's text: "N100" becomes 5, 4,
    // 'N', '1', '0', '0'.
    std::array<uint8_t, 256> p{};
    p[0] = uint8_t(s.size() + 1);
    p[1] = uint8_t(s.size());
    std::memcpy(&p[2], s.data(), s.size());
    return p;
}
// Reads the first component only, which is all that these paths have.
std::string Text(const uint8_t* path) {
    return std::string(path + 2, path + 2 + path[1]);
}

// Writes the tree of the tuples (all of depth levels + 1 parts) under the
// set key: node "A" the top, the others "N" and a number.
class TreeWriter {
  public:
    TreeWriter(Slot file, size_t levels) : levels_(levels) {
        container_ = New();
        SlotCreateLevel(file, kSet.data(), container_);
    }
    // Gives back the slot id only; the tree stays in the file and is walked after the writer is
    // gone.
    ~TreeWriter() { SlotFreeId(container_); }

    // Writes one node and, through recursion, everything below it. `location` is the link back to
    // the parent's entry and is empty for the top node.
    void Node(const std::string& code, const std::vector<uint8_t>& location,
              const std::vector<Tuple>& tuples, size_t level) {
        const Slot node = New();
        SlotCreateLevel(container_, Path(code).data(), node);
        // The link shares the node with the group entries, under a key that no group value here
        // uses.
        if (!location.empty()) SlotPut(node, Path("\xFF").data(), location.data());
        std::map<std::string, std::vector<Tuple>> groups;
        // Tuples reaching this node agree in all earlier levels, so splitting them by this level's
        // value is enough.
        for (const Tuple& t : tuples) groups[t[level]].push_back(t);
        for (const auto& [g, members] : groups) {
            // At the last group level the entry is itself a level holding the tuples' keys, not a
            // reference to another node.
            if (level + 1 == levels_) {
                const Slot leaf = New();
                SlotCreateLevel(node, Path(g).data(), leaf);
                for (const Tuple& t : members) SlotPutKey(leaf, Path(t.back()).data());
                SlotFreeId(leaf);
                continue;
            }
            // All nodes lie side by side in the container, so the number runs on through the whole
            // tree to keep their codes apart.
            const std::string child = "N" + std::to_string(next_++);
            std::vector<uint8_t> value = {uint8_t(child.size())};
            value.insert(value.end(), child.begin(), child.end());
            SlotPut(node, Path(g).data(), value.data());
            // The child's link: this node's code as a component, then the entry's key.
            std::vector<uint8_t> link = {0, uint8_t(code.size())};
            link.insert(link.end(), code.begin(), code.end());
            link.push_back(uint8_t(g.size()));
            link.insert(link.end(), g.begin(), g.end());
            // Filled in last, when the size is known. For node "A" and group "g2" the link is 5,
            // 1, 'A', 2, 'g', '2'.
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
        // The last part of a tuple is its key, so the levels are one fewer than its parts. The
        // list must not be empty.
        TreeWriter(file_, tuples[0].size() - 1).Node("A", {}, tuples, 0);
    }
    // The walk's keys and reported depths, forward or backward.
    std::vector<std::pair<std::string, int>> Walk(bool forward, int16_t lowest = 0) {
        std::vector<std::pair<std::string, int>> out;
        std::array<uint8_t, 256> key{};
        bool found = forward ? OpenScanFirst(file_, kSet.data(), scan_, key.data())
                             : OpenScanLast(file_, kSet.data(), scan_, key.data());
        // Opening reports no depth, so the first key is listed with 0; each later key carries the
        // depth its own step reported.
        int16_t depth = 0;
        while (found) {
            out.push_back({Text(key.data()), depth});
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
    // The process id keeps test runs going on at the same time from sharing a file.
    const std::filesystem::path input =
        std::filesystem::temp_directory_path() / ("scan_tuples_" + std::to_string(::getpid()));
    {
        // The inner block closes the stream, so the tuples are written out in full before the
        // script reads them.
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
    while (p && std::fgets(line, sizeof line, p)) {
        std::string text(line);
        if (!text.empty() && text.back() == '\n') text.pop_back();
        // An empty line ends the forward walk; what follows it is the backward one.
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
    for (const auto& [key, depth] : walk) out.push_back(key + " " + std::to_string(depth));
    return out;
}

TEST_F(ScanSlotsTest, RandomTreesWalkInSortedOrderBothWays) {
    // The fixed seed gives the same trees on every run, so a failure can be repeated.
    std::mt19937 rng(20);
    for (int round = 0; round < 6; ++round) {
        // Rounds 0 to 2 take one, two and three levels with at most 20 keys; rounds 3 to 5 repeat
        // them with up to 500.
        const size_t levels = 1 + size_t(round % 3);
        const size_t count = round < 3 ? 1 + rng() % 20 : 1 + rng() % 500;
        std::set<Tuple> unique;
        // Duplicates do not add to the set, so it draws until `count` different tuples exist. Even
        // one level allows 36,000, so the loop can finish.
        while (unique.size() < count) {
            Tuple t;
            for (size_t l = 0; l < levels; ++l) t.push_back("g" + std::to_string(rng() % 4));
            t.push_back("k" + std::to_string(1000 + rng() % 9000));
            unique.insert(t);
        }
        const std::vector<Tuple> tuples(unique.begin(), unique.end());
        SCOPED_TRACE("levels " + std::to_string(levels) + " keys " + std::to_string(count));
        // The tree of the round before must go first, or its keys would turn up in this walk.
        SlotDelete(file_, kSet.data());
        Write(tuples);
        const auto [forward, backward] = Reference(tuples);
        ASSERT_EQ(forward.size(), count) << "python3 is needed";
        EXPECT_EQ(Lines(Walk(true)), forward);
        EXPECT_EQ(Lines(Walk(false)), backward);
    }
}

}  // namespace
