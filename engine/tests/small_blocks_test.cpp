// Old 512-byte blocks widened into the current layout.
#include "cache/small_blocks.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/block_format.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct Widened {
    int16_t level;
    uint32_t prev, next;
    // Counts from 1: with a two-byte context prefix, the block's own entries begin at 3.
    uint16_t first, used;
    Bytes entries;  // the first `used` bytes
};

// Lays header and area out as one old block and widens it. The header must be 10 bytes and the
// area at most 502, or the copies overrun the block; a shorter area leaves zeros behind it.
Widened Widen(const Bytes& header, const Bytes& area) {
    uint8_t old[engine::kSmallBlockSize] = {};
    std::copy(header.begin(), header.end(), old);
    std::copy(area.begin(), area.end(), old + engine::kSmallHeaderSize);
    uint8_t buffer[engine::kBlockSize];
    // The filler makes any byte the widening leaves unwritten show up as a wrong entry instead of
    // passing for a zero.
    std::fill(std::begin(buffer), std::end(buffer), 0xEE);
    engine::BlockDesc d{};
    d.entries = buffer + engine::kBlockHeaderSize;
    engine::WidenSmallBlock(old, &d);
    // The entries lie in the local buffer, so they are copied out before it goes away.
    return {d.level, d.prev, d.next, d.first, d.used, Bytes(d.entries, d.entries + d.used)};
}

TEST(SmallBlocks, IndexChildrenGrowToFourBytes) {
    // Level 1, previous 7, next 9, first 3 (a context prefix "C1 05"), used 17.
    const Bytes header = {0x00, 0x01, 0x00, 0x07, 0x00, 0x09, 0x00, 0x03, 0x00, 0x11};
    const Bytes area = {
        0xC1, 0x05,                          // prefix: inside sub-level 05
        0x41, 0x02, 0x00, 0x05,              // one-byte key 1, child 5
        0x02, 'a',  'b',  0x02, 0x12, 0x34,  // key "ab", child 0x1234
        0x82, 'c',  'd',                     // key "cd" without value
        0xC0, 0xC0,                          // close 05, close the top level
    };
    const Widened w = Widen(header, area);
    EXPECT_EQ(w.level, 1);
    EXPECT_EQ(w.prev, 7u);
    EXPECT_EQ(w.next, 9u);
    // The prefix holds no child number, so it keeps its two bytes and the first own entry stays at
    // 3.
    EXPECT_EQ(w.first, 3);
    EXPECT_EQ(w.entries, (Bytes{0xC1, 0x05, 0x41, 0x04, 0x00, 0x00, 0x00, 0x05, 0x02, 'a', 'b',
                                0x04, 0x00, 0x00, 0x12, 0x34, 0x82, 'c',  'd',  0xC0, 0xC0}));
    // Two children grow by two bytes each: 17 + 4 = 21. The key without a value adds nothing.
    EXPECT_EQ(w.used, 21);
}

TEST(SmallBlocks, LeavesAndDamagedHeaders) {
    Bytes area(502);
    for (size_t i = 0; i < area.size(); ++i) area[i] = static_cast<uint8_t>(i);
    struct Case {
        const char* what;
        Bytes header;
        int16_t level;
        uint16_t used;
    };
    // 0x01F7 is 503, one more than the area holds; level 0xFFFF is -1; used 4 ends before first 9.
    // Each damaged header must come out as level 0 with all 502 bytes used, even where the old
    // level was 1.
    const Case cases[] = {
        {"leaf", {0x00, 0x00, 0x00, 0x02, 0x00, 0x04, 0x00, 0x01, 0x00, 0x30}, 0, 0x30},
        {"used above 502", {0x00, 0x01, 0, 0, 0, 0, 0x00, 0x01, 0x01, 0xF7}, 0, 502},
        {"free block", {0xFF, 0xFF, 0, 0, 0, 0, 0x00, 0x01, 0x00, 0x10}, 0, 502},
        {"used below first", {0x00, 0x01, 0, 0, 0, 0, 0x00, 0x09, 0x00, 0x04}, 0, 502},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Widened w = Widen(c.header, area);
        EXPECT_EQ(w.level, c.level);
        EXPECT_EQ(w.used, c.used);
        EXPECT_EQ(w.entries, Bytes(area.begin(), area.begin() + c.used));  // unchanged
    }
}

}  // namespace
