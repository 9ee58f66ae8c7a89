// Recover: the file's font table K25.
#include "app/recover/recover_repairs.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/work_slot.h"
#include "recover/recover_walk.h"

using namespace catalog;

namespace {

using namespace recover;

// Font indexes: at most this high, and rising by at most the step from one
// entry to the next.
constexpr uint16_t kHighestFont = 5000, kLargestRise = 100;

bool IsCounterKey(const uint8_t* key) {
    return key[0] == 2 && key[1] == 1 && key[2] == kCounter;
}

}  // namespace

void CheckFontTable(RecoveryRun& run) {
    WorkSlot fonts;
    SlotOpenLevel(run.newFile, KeyPath{top::kFonts}.data(), fonts.slot);
    uint32_t previous = 0;
    Entry e;
    while (!run.aborted && e.Next(fonts.slot)) {
        const uint8_t* key = e.key;
        if (IsCounterKey(key)) continue;
        // A numbered key: one segment of two bytes, the index.
        const auto entry = OneSegmentKey(std::span<const uint8_t>(key, 1u + key[0]));
        const bool numbered = entry && entry->size() == 2;
        const uint32_t n = numbered ? uint32_t((*entry)[0] << 8 | (*entry)[1]) : previous;
        const bool kept =
            numbered && n <= kHighestFont && n <= previous + kLargestRise && e.length > 0;
        if (!kept) SlotDelete(fonts.slot, key);
        previous = n;
    }
    if (run.aborted) return;
    Key last{};
    SlotKeyExists(fonts.slot, KeyPath{kPastLast}.data());
    if (!SlotPrevKey(fonts.slot, last.data()) || IsCounterKey(last.data()))
        CopyKey(last, NumberedKey(0).data());
    SlotPut(fonts.slot, KeyPath{kCounter}.data(), last.data());
}
