// The dump tool's structural check and dump on images built by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tree_dump.h"

namespace {

// Each test describes a small file as a list of BlockSpecs, has Build lay them out as bytes, and
// passes the image to CheckTree through Faults or to DumpTree. List index i becomes block i + 1,
// so the root at index 0 is block 1, while the links in the specs are block numbers. TwoLeaves is
// the sound starting tree, and the fault cases change it before Build runs, so what is reported
// comes from that change.
struct BlockSpec {
    int16_t level;
    uint32_t prev, next;
    uint16_t first;
    std::vector<uint8_t> entries;  // used = their count
};

void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (24 - 8 * i));
}

std::vector<uint8_t> Build(const std::vector<BlockSpec>& blocks) {
    // The two extra kilobytes are the header region, left zero. Three blocks give 5 * 1024 = 5120
    // bytes, the length a root naming 3 as its highest block asks for.
    std::vector<uint8_t> out((blocks.size() + 2) * 1024, 0);
    for (size_t i = 0; i < blocks.size(); ++i) {
        uint8_t* b = out.data() + (i + 2) * 1024;
        const BlockSpec& s = blocks[i];
        // The cast through uint16_t stores a level of -1 as FF FF, which Head reads back as -1.
        b[0] = uint8_t(uint16_t(s.level) >> 8), b[1] = uint8_t(s.level);
        Put32(b + 2, s.prev);
        Put32(b + 6, s.next);
        b[10] = uint8_t(s.first >> 8), b[11] = uint8_t(s.first);
        b[12] = uint8_t(s.entries.size() >> 8), b[13] = uint8_t(s.entries.size());
        std::copy(s.entries.begin(), s.entries.end(), b + 14);
    }
    return out;
}

// One entry with an empty key and a value of 14 bytes (0E). An empty key sorts below every longer
// one, so it must stay first in its leaf.
const std::vector<uint8_t> kVersion = {0x00, 0x0E, 0x00, 'V', 'E', 'Z', 'E', '3',
                                       '0',  '1',  '6',  'A', 'U', 'G', '9', '5'};

std::vector<uint8_t> Cat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Root over two leaves; the second begins inside the sub-level "s" at key
// "k": the index names it s / k.
std::vector<BlockSpec> TwoLeaves() {
    // Block 1 uses prev as the free chain's head (0) and next as the highest block (3). Leaf 3
    // starts with the two-byte context C1 's', so its own entries begin at offset 3.
    return {
        {1, 0, 3, 1, {0x00, 0x04, 0, 0, 0, 2, 0xC1, 's', 0x01, 'k', 0x04, 0, 0, 0, 3, 0xC0, 0xC0}},
        {0, 0, 3, 1, Cat(kVersion, {0xC1, 's', 0x81, 'a'})},
        {0, 2, 0, 3, {0xC1, 's', 0x81, 'k', 0xC0, 0xC0}},
    };
}

std::string Faults(const std::vector<uint8_t>& bytes) {
    std::string out;
    for (const std::string& f : qxdump::CheckTree(qxdump::Image(bytes))) out += f + "\n";
    return out;
}

TEST(TreeCheck, FindsEachKindOfFault) {
    struct Case {
        const char* name;
        // Only the size of the second argument counts: that many zero bytes are appended after
        // Build.
        void (*spoil)(std::vector<BlockSpec>&, std::vector<uint8_t>&);
        const char* expected;  // part of the report; "" for a sound file
    };
    const Case cases[] = {
        {"sound", [](auto&, auto&) {}, ""},
        {"one block too long", [](auto&, auto& extra) { extra.resize(1024); }, "asks for 5120"},
        {"wrong previous block", [](auto& b, auto&) { b[2].prev = 0; },
         "previous block 0, expected 2"},
        {"keys out of order", [](auto& b, auto&) { b[1].entries.back() = 'z'; },
         "not above the key before it"},
        {"prefix missing",
         [](auto& b, auto&) {
             b[2].entries = {0x81, 'k', 0xC0, 0xC0};
             b[2].first = 1;
         },
         "does not restate the open levels"},
        {"index path stale", [](auto& b, auto&) { b[0].entries[9] = 'j'; }, "index path"},
        {"index entry missing",
         [](auto& b, auto&) { b[0].entries = {0x00, 0x04, 0, 0, 0, 2, 0xC0}; },
         "2 blocks, 1 index entries"},
        {"top level not closed", [](auto& b, auto&) { b[2].entries.pop_back(); }, "not closed"},
        {"free chain loops",
         [](auto& b, auto&) {
             // The free chain starts at 4, whose own prev leads back to 4. Raising next to 4 keeps
             // the first visit in range, so the second visit is what gets reported.
             b[0].prev = 4, b[0].next = 4;
             b.push_back({-1, 4, 0, 0, {}});
         },
         "met twice"},
        {"level below a child past the end (a truncated file)",
         [](auto& b, auto&) {
             // With the root at level 2, block 9 would be a level 1 block, so the walk must also
             // give up on level 0 beneath it.
             b[0].level = 2;
             b[0].entries[5] = 9;
         },
         "leads to block 9, outside the file"},
        {"block reached by nothing",
         [](auto& b, auto&) {
             // Raising next to 4 keeps the file length right and brings block 4 into the range
             // searched for unowned blocks.
             b[0].next = 4;
             b.push_back({0, 0, 0, 1, {0xC0}});
         },
         "block 4: neither free nor in a level"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto blocks = TwoLeaves();
        std::vector<uint8_t> bytes;
        c.spoil(blocks, bytes);
        auto image = Build(blocks);
        if (!bytes.empty()) image.resize(image.size() + bytes.size());
        const std::string faults = Faults(image);
        EXPECT_NE(qxdump::DumpTree(qxdump::Image(image)), "");  // dumps what it can
        if (*c.expected == 0) {
            EXPECT_EQ(faults, "");
        } else {
            // A substring is enough because one change can cause several faults.
            EXPECT_NE(faults.find(c.expected), std::string::npos) << faults;
        }
    }
}

TEST(TreeCheck, DumpShowsTheTreeAndStopsAtBytesThatDoNotDecode) {
    auto blocks = TwoLeaves();
    EXPECT_EQ(qxdump::DumpTree(qxdump::Image(Build(blocks))),
              "file 5120 bytes, 3 blocks\n"
              "highest block 3, free chain head 0\n"
              "level 1\n"
              "block 1: level 1, prev 0, next 3, first 1, used 17\n"
              "  (empty) -> 2\n"
              "  ( 73 |s|\n"
              "    6B |k| -> 3\n"
              "  )\n"
              "  )\n"
              "level 0\n"
              "block 2: level 0, prev 0, next 3, first 1, used 20\n"
              "  (empty) = 00 56 45 5A 45 33 30 31 36 41 55 47 39 35 |.VEZE3016AUG95|\n"
              "  ( 73 |s|\n"
              "    61 |a|\n"
              "block 3: level 0, prev 2, next 0, first 3, used 6\n"
              "  ~ ( 73 |s|\n"
              "    6B |k|\n"
              "  )\n"
              "  )\n"
              "free:\n");
    // 3F asks for 63 key bytes where one is left, so decoding stops after the entry that opens
    // "s".
    blocks[2].entries = {0xC1, 's', 0x3F, 'k'};  // a key said to be 63 bytes long
    const std::string dump = qxdump::DumpTree(qxdump::Image(Build(blocks)));
    EXPECT_NE(dump.find("?? entries do not decode"), std::string::npos) << dump;
    EXPECT_NE(Faults(Build(blocks)).find("block 3: entries do not decode"), std::string::npos);
}

}  // namespace
