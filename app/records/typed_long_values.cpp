// Typed long values: the long-value calls with each element swapped.
#include "app/records/typed_long_values.h"

#include "app/records/byte_order.h"
#include "app/records/long_value_slots.h"
#include "toolbox/memory.h"
#include "toolbox/para_swap.h"

using slots::Slot;

namespace {

// Bytes in one object entry, the stride of SwapEntries.
constexpr int32_t kObjectEntrySize = 50;
constexpr int32_t kListEntrySize = 20;

// Reads the handle's pointer afresh. SwapEntries calls it for each entry, so it keeps no pointer
// into the block across SwapObjectEntry.
uint8_t* Data(Handle h) {
    return reinterpret_cast<uint8_t*>(*h);
}

// Swaps whole entries only: of 120 bytes, those at 0 and 50 are swapped and the last 20 stay as
// they are.
void SwapEntries(Handle h, int32_t length) {
    for (int32_t at = 0; at + kObjectEntrySize <= length; at += kObjectEntrySize)
        SwapObjectEntry(Data(h) + at);
}

// An odd last byte stays in place: a length of 5 swaps two pairs. A second call restores the
// block.
void SwapWords(Handle h, int32_t length) {
    uint8_t* p = Data(h);
    for (int32_t i = 0; i + 1 < length; i += 2) std::swap(p[i], p[i + 1]);
}

}  // namespace

bool SlotBigGetObjects(Slot slot, const uint8_t* key, Handle* handle, int32_t* length) {
    if (!SlotBigGet(slot, key, handle, length)) return false;
    SwapEntries(*handle, *length);
    return true;
}

// Swaps the caller's own block for the write and then back, which relies on SwapObjectEntry
// undoing itself.
void SlotBigPutObjects(Slot slot, const uint8_t* key, Handle handle, int32_t length) {
    SwapEntries(handle, length);
    SlotBigPut(slot, key, handle, length);
    SwapEntries(handle, length);
}

bool SlotBigGetWords(Slot slot, const uint8_t* key, Handle* handle, int32_t* length) {
    if (!SlotBigGet(slot, key, handle, length)) return false;
    SwapWords(*handle, *length);
    return true;
}

void SlotBigPutWords(Slot slot, const uint8_t* key, Handle handle, int32_t length) {
    SwapWords(handle, length);
    SlotBigPut(slot, key, handle, length);
    SwapWords(handle, length);
}

bool SlotBigGetParaScrap(Slot slot, const uint8_t* key, Handle* handle, int32_t* length) {
    if (!SlotBigGet(slot, key, handle, length)) return false;
    QTESwapParaScrap(*handle, 1);
    return true;
}

// The block is left in its stored order after the call.
void SlotBigPutParaScrap(Slot slot, const uint8_t* key, Handle handle, int32_t length) {
    QTESwapParaScrap(handle, 0);
    SlotBigPut(slot, key, handle, length);
}

bool SlotBigGetEntryList(Slot slot, const uint8_t* key, Handle* handle, int32_t* length) {
    if (!SlotBigGet(slot, key, handle, length)) return false;
    // A block of under 20 bytes is freed and reported like a missing value, so the caller has
    // nothing to dispose of.
    if (*length < kListEntrySize) {
        MemDisposeHandle(*handle);
        *handle = nullptr;
        return false;
    }
    SwapEntryList(*handle, true);
    return true;
}
