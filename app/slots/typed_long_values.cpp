// Typed long values: the long-value calls with each element swapped.
#include "app/slots/typed_long_values.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "app/slots/byte_order.h"
#include "app/slots/key_paths.h"
#include "app/slots/long_value_slots.h"
#include "toolbox/memory.h"
#include "toolbox/para_styles.h"

using slots::Slot;

namespace {

// The step of SwapEntries, in bytes.
constexpr int32_t kObjectEntrySize = 50;
// A list with fewer bytes than this counts as not found.
constexpr int32_t kListEntrySize = 20;

// A Handle points to the pointer to its block, hence the extra dereference; h must not be null.
uint8_t* Data(Handle h) {
    return reinterpret_cast<uint8_t*>(*h);
}

// Swaps whole entries only: with 120 bytes those at 0 and 50 are swapped and the last 20 bytes are
// left alone.
void SwapEntries(Handle h, int32_t length) {
    for (int32_t at = 0; at + kObjectEntrySize <= length; at += kObjectEntrySize)
        SwapObjectEntry(Data(h) + at);
}

// Applying it twice restores the block, which PutSwapped depends on. With an odd length the last
// byte stays: of 5 bytes, 0 to 3 are swapped.
void SwapWords(Handle h, int32_t length) {
    uint8_t* p = Data(h);
    for (int32_t i = 0; i + 1 < length; i += 2) std::swap(p[i], p[i + 1]);
}

}  // namespace

namespace {

// A long value read and turned to memory order by `swap`.
bool GetSwapped(Slot slot, const uint8_t* key, Handle* handle, int32_t* length,
                void (*swap)(Handle, int32_t)) {
    // Swapping must wait for a successful read, since otherwise there may be no block to swap.
    if (!SlotBigGet(slot, key, handle, length)) return false;
    swap(*handle, *length);
    return true;
}

// The handle turned to file order, written, and turned back.
void PutSwapped(Slot slot, const uint8_t* key, Handle handle, int32_t length,
                void (*swap)(Handle, int32_t)) {
    // Works in the caller's own block without a copy, so until the second swap the handle holds
    // file order. The swap function must be its own inverse.
    swap(handle, length);
    SlotBigPut(slot, key, handle, length);
    swap(handle, length);
}

}  // namespace

bool SlotBigGetObjects(Slot slot, const uint8_t* key, Handle* handle, int32_t* length) {
    return GetSwapped(slot, key, handle, length, SwapEntries);
}
void SlotBigPutObjects(Slot slot, const uint8_t* key, Handle handle, int32_t length) {
    PutSwapped(slot, key, handle, length, SwapEntries);
}
bool SlotBigGetWords(Slot slot, const uint8_t* key, Handle* handle, int32_t* length) {
    return GetSwapped(slot, key, handle, length, SwapWords);
}
void SlotBigPutWords(Slot slot, const uint8_t* key, Handle handle, int32_t length) {
    PutSwapped(slot, key, handle, length, SwapWords);
}

bool SlotBigGetParaScrap(Slot slot, const uint8_t* key, Handle* handle, int32_t* length) {
    if (!SlotBigGet(slot, key, handle, length)) return false;
    // This swap takes a direction, 1 after a read and 0 before a write, so it does not fit the
    // callback of GetSwapped.
    QTESwapParaScrap(*handle, 1);
    return true;
}

void SlotBigPutParaScrap(Slot slot, const uint8_t* key, Handle handle, int32_t length) {
    QTESwapParaScrap(handle, 0);
    SlotBigPut(slot, key, handle, length);
}

bool SlotBigGetEntryList(Slot slot, const uint8_t* key, Handle* handle, int32_t* length) {
    if (!SlotBigGet(slot, key, handle, length)) return false;
    if (*length < kListEntrySize) {
        // The caller is told there is no list and will not dispose anything, so the block is
        // released here and the pointer cleared.
        MemDisposeHandle(*handle);
        *handle = nullptr;
        return false;
    }
    SwapEntryList(*handle, true);
    return true;
}

// ---- Records with handles ------------------------------------------------------------------

namespace {

// Sizes of the two fixed heads: the record's own, and the one stored in front of the second part's
// body.
constexpr size_t kLongWordsHeadSize = 24;
constexpr size_t kPartHeadSize = 26;

// prefix followed by the catalogue key {2, 1, id}.
KeyPath PrefixedKey(const uint8_t* prefix, uint8_t id) {
    // For "lw" and 3 this gives 5, 2, 'l', 'w', 1, 3. The result is a temporary, so its data() may
    // only be used within the same call expression.
    return KeyPath().Add(KeyPathView::At(prefix)).Add(id);
}

// A null handle counts as empty, so a part without a body is packed as its head alone.
uint32_t SizeOf(Handle h) {
    uint32_t size = 0;
    return h && MemGetHandleSize(h, &size) == 0 ? size : 0;
}

// The part's head and body joined into one new block; none when memory fails.
Handle PackHeadAndHandle(const LongWordsPart& part) {
    const uint32_t body = SizeOf(part.body);
    Handle joined = nullptr;
    // A 5-byte body gives a block of 26 + 5 = 31 bytes.
    if (MemNewHandle(&joined, uint32_t(kPartHeadSize) + body, 0) != 0) return nullptr;
    std::memcpy(Data(joined), part.head, kPartHeadSize);
    if (body) std::memcpy(Data(joined) + kPartHeadSize, *part.body, body);
    return joined;
}

// Splits a joined block back: the head, and the rest into a new body.
void UnpackHeadAndHandle(Handle joined, int32_t length, LongWordsPart* part) {
    // Cleared first, so a block that is too short or a failed allocation leaves a null body and
    // not a stale pointer.
    part->body = nullptr;
    if (length < int32_t(kPartHeadSize)) return;
    std::memcpy(part->head, Data(joined), kPartHeadSize);
    const uint32_t rest = uint32_t(length) - uint32_t(kPartHeadSize);
    Handle body = nullptr;
    if (MemNewHandle(&body, rest, 0) != 0) return;
    if (rest) std::memcpy(*body, Data(joined) + kPartHeadSize, rest);
    part->body = body;
}

}  // namespace

// Stores the parts under separate keys: the head under 3, first under 1, second under 2. The head
// is written regardless of flags, because GetLongWordsRecord takes a missing head to mean no
// record. It is swapped in a temporary block, so the caller's record stays in memory order.
void PutLongWordsRecord(Slot slot, const uint8_t* prefix, const LongWordsRecord& record,
                        uint8_t flags) {
    Handle head = nullptr;
    if (MemNewHandle(&head, kLongWordsHeadSize, 0) != 0) return;
    std::memcpy(Data(head), record.head, kLongWordsHeadSize);
    SwapLongWordsRecord(Data(head));
    SlotBigPut(slot, PrefixedKey(prefix, 3).data(), head, int32_t(kLongWordsHeadSize));
    MemDisposeHandle(head);
    // Written as it is, without a swap. If the flag is not set, what is stored under 1 is left
    // alone.
    if ((flags & kLongWordsFirst) && record.first)
        SlotBigPut(slot, PrefixedKey(prefix, 1).data(), record.first,
                   int32_t(SizeOf(record.first)));
    if ((flags & kLongWordsSecond) && record.second) {
        Handle joined = PackHeadAndHandle(*record.second);
        if (!joined) return;
        SlotBigPut(slot, PrefixedKey(prefix, 2).data(), joined, int32_t(SizeOf(joined)));
        MemDisposeHandle(joined);
    }
}

void SlotPutLongWordsRecord(Slot slot, const uint8_t* prefix, const LongWordsRecord& record) {
    PutLongWordsRecord(slot, prefix, record, kLongWordsSecond);
}

bool GetLongWordsRecord(Slot slot, const uint8_t* prefix, LongWordsRecord* record) {
    Handle h = nullptr;
    int32_t length = 0;
    if (!SlotBigGet(slot, PrefixedKey(prefix, 3).data(), &h, &length)) return false;
    // Limits the copy to the room in record->head, even if the stored value is longer than 24
    // bytes.
    const size_t n = std::min<size_t>(size_t(length), kLongWordsHeadSize);
    std::memcpy(record->head, Data(h), n);
    MemDisposeHandle(h);
    SwapLongWordsRecord(record->head);
    // second is set by the caller and tells whether the part is wanted.
    if (!record->second) return true;
    h = nullptr;
    if (SlotBigGet(slot, PrefixedKey(prefix, 2).data(), &h, &length)) {
        UnpackHeadAndHandle(h, length, record->second);
        MemDisposeHandle(h);
    } else {
        // A record stored without this part is still found; the null body is how the caller can
        // tell.
        record->second->body = nullptr;
    }
    return true;
}
