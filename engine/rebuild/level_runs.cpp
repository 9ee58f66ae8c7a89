// Level runs of the conversion: what a leaf leaves open, and whether a
// leaf's context prefix restates it.
#include "rebuild/level_runs.h"

#include <cstring>

#include "base/block_format.h"
#include "rebuild/entry_scan.h"

namespace engine {
namespace {

bool IsOpenLevel(uint8_t b) {
    return (b & 0xC0) == 0xC0 && (b & 0x3F) != 0;
}

// A run is made of units: a byte b and the b & 0x3F bytes after it. The
// start of the last unit of a run of length n; false when a unit runs past n.
bool LastUnit(const uint8_t* bytes, int n, int* last) {
    *last = 0;
    for (int i = 0; i < n; i += 1 + (bytes[i] & 0x3F)) {
        if (i + 1 + (bytes[i] & 0x3F) > n) return false;
        *last = i;
    }
    return true;
}

int CountOpenLevels(const uint8_t* run, bool* whole) {
    int opens = 0;
    int i = 0;
    for (; i < run[0]; i += 1 + (run[1 + i] & 0x3F))
        if (IsOpenLevel(run[1 + i])) ++opens;
    *whole = i == run[0];
    return opens;
}

}  // namespace

Result LeafEndContext(uint8_t* out, const uint8_t* leaf) {
    const uint16_t first = Get16(leaf + 10);
    const uint16_t used = Get16(leaf + 12);
    if (first < 1 || first - 1 > used || used > kEntryAreaSize) return kDamagedBlock;
    const uint8_t* area = leaf + kBlockHeaderSize;
    const int prefix = first - 1;
    if (prefix > kMaxLevelRun) return kDamagedBlock;
    for (int i = 0; i < prefix; i += 1 + (area[i] & 0x3F))
        if (!IsOpenLevel(area[i]) || area[i] == 0xFF || i + 1 + (area[i] & 0x3F) > prefix)
            return kDamagedBlock;
    uint8_t run[1 + kMaxLevelRun];
    run[0] = static_cast<uint8_t>(prefix);
    std::memcpy(run + 1, area, static_cast<size_t>(prefix));

    EntryInfo info{};
    info.position = static_cast<int16_t>(prefix);
    while (info.position < used) {
        const int at = info.position;
        if (const Result r = ScanEntry(&info, area, used); !r.ok()) return r;
        if (ReservedKey(area + at + info.longForm + 1, info.keyLength)) return kReservedKeyMet;
        if (info.kind != 0xC0) continue;
        if (info.keyLength > 0) {
            if (info.keyLength == 63 || run[0] + 1 + info.keyLength > kMaxLevelRun)
                return kDamagedBlock;
            std::memcpy(run + 1 + run[0], area + at + info.longForm, 1u + info.keyLength);
            run[0] = static_cast<uint8_t>(run[0] + 1 + info.keyLength);
        } else if (run[0] > 0) {
            int last;
            LastUnit(run + 1, run[0], &last);  // the run holds whole units only
            run[0] = static_cast<uint8_t>(last);
        }
    }
    std::memcpy(out, run, 1u + run[0]);
    return 0;
}

Result SameContext(const uint8_t* a, const uint8_t* b) {
    bool wholeA, wholeB;
    if (CountOpenLevels(a, &wholeA) != CountOpenLevels(b, &wholeB) || !wholeA || !wholeB)
        return kDamagedBlock;
    // Entry by entry over the shorter run.
    for (int i = 0; i < a[0] && i < b[0]; i += 1 + (a[1 + i] & 0x3F)) {
        const int n = 1 + (a[1 + i] & 0x3F);
        if (i + n > b[0] || std::memcmp(a + 1 + i, b + 1 + i, static_cast<size_t>(n)) != 0)
            return kDamagedBlock;
    }
    return 0;
}

}  // namespace engine
