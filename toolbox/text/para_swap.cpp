// Byte order of stored paragraph styles and scraps, swapped in place.
#include <cstring>

#include "toolbox/memory.h"
#include "toolbox/para_styles.h"

namespace {

constexpr uint32_t kTabSize = 12;
constexpr uint32_t kTabsAt = 32;
// The fixed style record holds 2 bytes left as they are, 28 of spacing, the tab count at 30 and
// 12-byte tabs from 32.
constexpr uint32_t kTabCountAt = 30;
constexpr uint32_t kElementHead = 34;

void Swap16(uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    v = __builtin_bswap16(v);
    std::memcpy(p, &v, 2);
}
void Swap32(uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    v = __builtin_bswap32(v);
    std::memcpy(p, &v, 4);
}
uint16_t Native16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}

// The 28 spacing bytes: six Fixed, justification, units.
void SwapSpacing(uint8_t* s) {
    for (int i = 0; i < 6; ++i) Swap32(s + 4 * i);
    Swap16(s + 24);
    Swap16(s + 26);
}

void SwapTab(uint8_t* t) {
    for (int i = 0; i < 4; ++i) Swap16(t + 2 * i);
    Swap32(t + 8);
}

}  // namespace

QXTOOLS_API void QTESwapParaStyle(void* paraStyle) {
    if (!paraStyle) return;
    auto* p = static_cast<uint8_t*>(paraStyle);
    SwapSpacing(p + 2);
    // The count is read low byte first and never swapped here, in either direction. The clamp
    // keeps the loop inside the record's tab slots, and a negative count swaps no tabs.
    int16_t tabs = int16_t(Native16(p + kTabCountAt));
    if (tabs > kParaStyleMaxTabs) tabs = kParaStyleMaxTabs;
    for (int16_t i = 0; i < tabs; ++i) SwapTab(p + kTabsAt + kTabSize * uint32_t(i));
}

QXTOOLS_API void QTESwapParaScrap(Handle paraScrap, int16_t direction) {
    uint32_t size = 0;
    if (!paraScrap || !*paraScrap || MemGetHandleSize(paraScrap, &size) != 0 || size < 4) return;
    auto* p = reinterpret_cast<uint8_t*>(*paraScrap);
    const bool toStored = direction == 0;
    // The element count steers the loop, so it has to be read in native order: after its swap when
    // coming from the stored form, before it when going there. Each element's tab count follows
    // the same rule.
    if (!toStored) Swap16(p);
    const uint16_t elements = Native16(p);
    if (toStored) Swap16(p);
    Swap16(p + 2);
    uint32_t at = 4;
    for (uint16_t e = 0; e < elements && at + kElementHead <= size; ++e) {
        uint8_t* el = p + at;
        Swap32(el);
        SwapSpacing(el + 4);
        if (!toStored) Swap16(el + 32);
        const uint32_t tabs = Native16(el + 32);
        if (toStored) Swap16(el + 32);
        // An element at 4 with 2 tabs puts the next one at 4 + 34 + 24 = 62. If the count runs
        // past the block, only the tabs that fit whole are swapped and the outer loop then ends.
        const uint32_t next = at + kElementHead + kTabSize * tabs;
        for (uint32_t i = 0; i < tabs && at + kElementHead + kTabSize * (i + 1) <= size; ++i)
            SwapTab(el + kElementHead + kTabSize * i);
        at = next;
    }
}
