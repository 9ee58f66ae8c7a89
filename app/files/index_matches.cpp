// Whole-value matches: locally through the engine, for a guest through
// request 4 and a download of the host's result level.
#include "app/files/index_matches.h"

#include <array>
#include <cstring>

#include "app/files/level_transfer.h"
#include "app/slots/find_buffers.h"
#include "app/slots/host_call.h"
#include "engine/find.h"
#include "slots/slot_internal.h"

namespace {

using slots::kNoSlot;
using slots::Slot;
using slots::internal::Entry;

// Head, operation, spare byte, then the text, the field key and the record
// key, each length-prefixed.
constexpr size_t kRequestRoom = 6 + 256 + 256 + 1 + kFindRecordKeyMax;
constexpr size_t kReplyKeyAt = 4;

size_t PutKey(std::span<uint8_t> b, size_t at, const uint8_t* key) {
    std::memcpy(&b[at], key, 1u + key[0]);
    return at + 1u + key[0];
}

}  // namespace

uint8_t GuestFind(Slot slot, uint8_t operation, const uint8_t* text, const uint8_t* field,
                  uint8_t* recordKey, Slot* result) {
    if (result) *result = kNoSlot;
    std::array<uint8_t, kRequestRoom> b{};
    b[4] = operation;
    size_t at = PutKey(b, 6, text);
    at = PutKey(b, at, field);
    const uint8_t noKey[] = {1, 0x00};
    if (!recordKey)
        b[at++] = 0;
    else
        at = PutKey(b, at,
                    recordKey[0] >= 1 && recordKey[0] <= kFindRecordKeyMax ? recordKey : noKey);
    uint16_t length = uint16_t(at);
    HostCall(b, slot, kFindRequestCode, &length);
    // The reply ends right after the key it names.
    if (length < kReplyKeyAt + 1 || length != kReplyKeyAt + 1u + b[kReplyKeyAt])
        return kFindNothing;
    const uint8_t found = b[0];
    const uint16_t hostLevel = slots::internal::Word(b, 2);
    const uint8_t keyLength = b[kReplyKeyAt];
    if (recordKey && keyLength >= 1 && keyLength <= kFindRecordKeyMax)
        std::memcpy(recordKey, &b[kReplyKeyAt], 1u + keyLength);
    if (hostLevel != slots::kNoCursor) {
        // A slot on the host's level: the caller's, or freed at once.
        Slot level = kNoSlot;
        NewSlot(&level);
        if (level != kNoSlot) {
            BindSlot(slot, level);
            Entry(level).handle = hostLevel;
            if (result && found == kFindFound)
                *result = level;
            else
                SlotFreeId(level);
        }
    }
    return found;
}

int16_t FindMatchingRecords(Slot slot, const uint8_t* value, const uint8_t* field, Slot levelSlot,
                            const uint8_t* levelKey, ProgressRef) {
    if (value[0] == 0) return kNoMatchingRecord;
    const bool ownLevel = !levelKey || levelKey[0] == 0;
    uint8_t found = kFindNothing;
    if (slots::internal::IsGuest(Entry(slot))) {
        Slot hostLevel = kNoSlot;
        found = GuestFind(slot, 1, value, field, nullptr, &hostLevel);
        if (hostLevel != kNoSlot) {
            // Added to what the level holds: never made anew.
            const uint8_t whole[] = {0};
            DownloadLevel(hostLevel, levelSlot, whole, ownLevel ? nullptr : levelKey, 0);
            SlotFreeId(hostLevel);
        }
    } else {
        Slot level = levelSlot;
        if (!ownLevel) {
            level = kNoSlot;
            NewSlot(&level);
            SlotOpenLevel(levelSlot, levelKey, level);
        }
        ++SlotState().hostBusyCount;
        found = LocalMatch(Entry(slot).handle, value, field, Entry(level).handle, nullptr, 1,
                           FindContext(ScanContext::kOwn));
        --SlotState().hostBusyCount;
        if (level != levelSlot) SlotFreeId(level);
    }
    return found == kFindFound ? 0 : kNoMatchingRecord;
}
