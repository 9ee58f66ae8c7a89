// Byte order of paragraph styles and scraps.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "toolbox/memory.h"
#include "toolbox/para_styles.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Pattern(size_t n) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = uint8_t(i * 13 + 5);
    return b;
}

TEST(ParaSwapTest, StyleSwapsSpacingAndCountedTabsAndKeepsTheCount) {
    Bytes style = Pattern(kParaStyleSize);
    style[30] = 2, style[31] = 0;  // two tabs, machine order
    const Bytes start = style;
    QTESwapParaStyle(style.data());
    EXPECT_EQ(style[30], 2);
    EXPECT_EQ(style[0], start[0]);                       // reserved word
    EXPECT_EQ(style[2], start[5]);                       // left margin reversed
    EXPECT_EQ(style[26], start[27]);                     // justification
    EXPECT_EQ(style[32 + 12 + 8], start[32 + 12 + 11]);  // second tab's position
    EXPECT_EQ(style[32 + 24], start[32 + 24]);           // third tab untouched
    QTESwapParaStyle(style.data());
    EXPECT_EQ(style, start);

    // A count past 20 swaps the 20 tabs there is room for.
    style[30] = 200;
    QTESwapParaStyle(style.data());
    QTESwapParaStyle(style.data());
    EXPECT_EQ(style[30], 200);
}

TEST(ParaSwapTest, ScrapGoesToStoredOrderAndBack) {
    ASSERT_EQ(MemInitZone(), 0);
    // Two elements: one tab, then none.
    Bytes native = Pattern(4 + 34 + 12 + 34);
    native[0] = 2, native[1] = 0;
    native[2] = 1, native[3] = 0;
    native[4 + 32] = 1, native[4 + 33] = 0;
    native[4 + 34 + 12 + 32] = 0, native[4 + 34 + 12 + 33] = 0;
    Handle h = nullptr;
    ASSERT_EQ(MemNewHandle(&h, uint32_t(native.size()), 0), 0);
    std::memcpy(*h, native.data(), native.size());
    QTESwapParaScrap(h, 0);
    const auto* stored = reinterpret_cast<const uint8_t*>(*h);
    EXPECT_EQ(stored[0], 0);
    EXPECT_EQ(stored[1], 2);
    EXPECT_EQ(stored[4 + 33], 1);  // the element's tab count, stored order
    QTESwapParaScrap(h, 1);
    EXPECT_EQ(Bytes(stored, stored + native.size()), native);

    // A count past the handle's end swaps only what lies within it.
    reinterpret_cast<uint8_t*>(*h)[4 + 32] = 0x40;
    QTESwapParaScrap(h, 0);
    QTESwapParaScrap(h, 1);
    MemDisposeHandle(h);
}

}  // namespace
