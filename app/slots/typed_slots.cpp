// Typed slot calls: the plain and sized slot calls with the record kind's swap
// routine applied after a read (in place) or to a copy before a write. The
// plain values' kinds and the typed records are templates in the header.
#include "app/slots/typed_slots.h"

#include <array>
#include <cstring>
#include <span>

#include "app/slots/byte_order.h"
#include "toolbox/file_spec.h"

using slots::Slot;

namespace {

using Swap = void (*)(uint8_t*);

// A copy of the caller's record of `size` bytes, turned to file order.
struct FileOrderCopy {
    // The copy has no bounds check, so size must be at most 256. The swap runs on the copy alone,
    // which leaves the caller's record in the order it came in, and bytes after size stay zero.
    FileOrderCopy(const uint8_t* from, size_t size, Swap swap) {
        std::memcpy(bytes.data(), from, size);
        swap(bytes.data());
    }
    const uint8_t* data() const { return bytes.data(); }
    std::array<uint8_t, 256> bytes{};
};

// Both the read and the write of a counted record work on this length, so the two must change
// together.
constexpr size_t kCountedRecordSize = 124;

}  // namespace

// The value is swapped in place only after a successful read; on false no swap is applied. The key
// is handed back just as SlotNext leaves it.
bool SlotNextWordPairValue(Slot slot, uint8_t* key, uint8_t* value) {
    if (!SlotNext(slot, key, value)) return false;
    SwapWordPair(value);
    return true;
}
bool SlotPrevWordPairValue(Slot slot, uint8_t* key, uint8_t* value) {
    if (!SlotPrev(slot, key, value)) return false;
    SwapWordPair(value);
    return true;
}
bool SlotGetCountedRecord(Slot slot, const uint8_t* key, uint8_t* value) {
    if (!SlotGet(slot, key, value)) return false;
    // The last argument gives the direction: false here after a read, true in SlotPutCountedRecord
    // before a write.
    SwapCountedRecord(std::span(value, kCountedRecordSize), false);
    return true;
}
void SlotPutCountedRecord(Slot slot, const uint8_t* key, const uint8_t* value) {
    // The buffer is longer than the 124 bytes copied into it, and its tail stays zero.
    std::array<uint8_t, 256> copy{};
    std::memcpy(copy.data(), value, kCountedRecordSize);
    // When the swap refuses the record, nothing is stored, and the caller gets no sign of it.
    if (!SwapCountedRecord(std::span(copy.data(), kCountedRecordSize), true)) return;
    SlotPut(slot, key, copy.data());
}

// ---- Keys ---------------------------------------------------------------------------

void SlotPutTripleKey(Slot slot, const uint8_t* key, const uint8_t* value) {
    // Only the key is turned here; the value goes to the slot as the caller gave it.
    const FileOrderCopy copy(key, 8, SwapTripleKey);
    SlotPut(slot, copy.data(), value);
}
void SlotPutNumberedKey(Slot slot, const uint8_t* key, const uint8_t* value) {
    const FileOrderCopy copy(key, 4, SwapKeyNumber);
    SlotPut(slot, copy.data(), value);
}
bool SlotNumberedKeyExists(Slot slot, const uint8_t* key) {
    // Stored keys are in file order, as SlotPutNumberedKey writes them, so the lookup must swap
    // the key in the same way or it would miss them.
    const FileOrderCopy copy(key, 4, SwapKeyNumber);
    return SlotKeyExists(slot, copy.data());
}
bool SlotNextNumbered(Slot slot, uint8_t* key, uint8_t* value) {
    if (!SlotNext(slot, key, value)) return false;
    // The swap comes after the step, so the caller gets the key number in host order. The value is
    // left as read.
    SwapKeyNumber(key);
    return true;
}
bool SlotNextNumberedKey(Slot slot, uint8_t* key) {
    if (!SlotNextKey(slot, key)) return false;
    SwapKeyNumber(key);
    return true;
}
bool SlotPrevNumberedKey(Slot slot, uint8_t* key) {
    if (!SlotPrevKey(slot, key)) return false;
    SwapKeyNumber(key);
    return true;
}
void SlotDeleteNumbered(Slot slot, const uint8_t* key) {
    const FileOrderCopy copy(key, 4, SwapKeyNumber);
    SlotDelete(slot, copy.data());
}
void SlotPutIdKey(Slot slot, const uint8_t* key, const uint8_t* value) {
    // The same swap and length serve SlotLongKeyExists, so a key put here can be found there.
    const FileOrderCopy copy(key, 8, SwapLongAt2);
    SlotPut(slot, copy.data(), value);
}
bool SlotLongKeyExists(Slot slot, const uint8_t* key) {
    const FileOrderCopy copy(key, 8, SwapLongAt2);
    return SlotKeyExists(slot, copy.data());
}
bool SlotNextLongKey(Slot slot, uint8_t* key, uint8_t* value) {
    if (!SlotNext(slot, key, value)) return false;
    SwapLongAt2(key);
    return true;
}
void SlotPutNumberedPair(Slot slot, const uint8_t* key, const uint8_t* value) {
    const FileOrderCopy k(key, 4, SwapKeyNumber);
    const FileOrderCopy v(value, 8, SwapWordPair);
    SlotPut(slot, k.data(), v.data());
}
void SlotPutNumberedLong(Slot slot, const uint8_t* key, const uint8_t* value) {
    // The first byte counts the bytes after it: a key starting with 3 is copied as 4 bytes. The
    // largest count, 255, gives 256 bytes and just fills the copy.
    const FileOrderCopy k(key, size_t(key[0]) + 1, SwapKeyNumber);
    const FileOrderCopy v(value, size_t(value[0]) + 1, SwapFileRefFlags);
    SlotPut(slot, k.data(), v.data());
}

// ---- Records of an explicit length ---------------------------------------------------

bool SlotGetTextObjectAttributes(Slot slot, const uint8_t* key, uint8_t* record) {
    uint16_t length = 0;
    if (!SlotGetSized(slot, key, std::span(record, kTextObjectAttributesSize), &length))
        return false;
    SwapTextObjectAttributes(record);
    return true;
}
void SlotPutTextObjectAttributes(Slot slot, const uint8_t* key, const uint8_t* record) {
    // The array is exactly the record's size because SlotPutSized takes the length from it; a
    // roomier buffer would store extra bytes.
    std::array<uint8_t, kTextObjectAttributesSize> copy{};
    std::memcpy(copy.data(), record, copy.size());
    SwapTextObjectAttributes(copy.data());
    SlotPutSized(slot, key, copy);
}

// ---- File reference records -------------------------------------------------------------

void SetScriptRunning(bool running) {
    SlotState().scriptRunning = running;
}
bool ScriptRunning() {
    return SlotState().scriptRunning;
}

bool GetFileSpecRecord(Slot slot, uint8_t* key, uint8_t* record) {
    // Clearing comes before the read, so bytes that the read does not write are zero and not left
    // over from an earlier record.
    std::memset(record, 0, kFileSpecRecordSize);
    if (!SlotNext(slot, key, record)) return false;
    SwapFileRefFlags(record);
    SwapKeyNumber(key);
    return true;
}

// Bytes 2 to 5 form a big-endian word. If bit 0 or bit 16 is set, the data starts at 22, otherwise
// at 6: the bytes 00 01 00 00 give 0x10000, hence 22. The step must have at least six readable
// bytes.
const uint8_t* GetStepOptionData(const uint8_t* step) {
    const uint32_t word =
        uint32_t(step[2]) << 24 | uint32_t(step[3]) << 16 | uint32_t(step[4]) << 8 | step[5];
    return step + ((word & 0x10001u) ? 22 : 6);
}
