// The host's side of request 4: a guest's match or find run in a temporary
// level of the guest's own slot on the file.
#include <array>
#include <cstring>

#include "app/files/field_indexes.h"
#include "app/files/index_matches.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/find_buffers.h"
#include "engine/find.h"
#include "engine/key_path.h"
#include "slots/slot_internal.h"

using namespace catalog;

namespace {

using slots::kNoSlot;
using slots::Slot;
using slots::internal::Entry;

constexpr uint8_t kMatchModeMax = 4;
constexpr size_t kFieldsAt = 6;

// A copy of the length-prefixed field at `at`, which must lie whole within
// the bytes received and fit in room bytes; `at` moves past it.
bool TakeKey(std::span<const uint8_t> b, uint16_t received, size_t* at, uint8_t* key, size_t room) {
    if (*at >= received || *at + 1u + b[*at] > received || 1u + b[*at] > room) return false;
    std::memcpy(key, &b[*at], 1u + b[*at]);
    *at += 1u + b[*at];
    return true;
}

Slot NewWorkSlot() {
    Slot s = kNoSlot;
    NewSlot(&s);
    return s;
}

}  // namespace

void HostFindRequest(HostParticipantRecord* link, std::span<uint8_t> b, Slot slot,
                     uint16_t* length) {
    const uint16_t received = *length;
    *length = 0;
    uint8_t text[256], field[256], record[kReturnedKeyRoom + 1] = {};
    size_t at = kFieldsAt;
    // A guest sends record keys of at most 7 bytes.
    if (!TakeKey(b, received, &at, text, sizeof text) ||
        !TakeKey(b, received, &at, field, sizeof field) ||
        !TakeKey(b, received, &at, record, 1 + kFindRecordKeyMax))
        return;
    const uint8_t operation = b[4];
    if (operation > kMatchModeMax && operation != kFindOperation) return;
    // Operations 1 and 15 keep their result for the guest to copy down, in
    // a level of its own inside the temporary one.
    const bool keepsResult = operation == 1 || operation == kFindOperation;
    const KeyPath temporary = TemporaryLevelKey(link->connection);
    const KeyPath resultKey{top::kGuestMatches};

    const Slot work = NewWorkSlot();
    if (work == kNoSlot) return;
    SlotCreateLevel(link->hostSlot, temporary.data(), work);
    Slot target = work;
    if (keepsResult) {
        target = NewWorkSlot();
        if (target != kNoSlot) SlotCreateLevel(work, resultKey.data(), target);
    }
    uint8_t found = kFindNothing;
    if (target != kNoSlot) {
        IndexScanContext* ctx = FindContext(ScanContext::kHost);
        const uint16_t file = Entry(slot).handle;
        ++SlotState().hostBusyCount;
        found = operation == kFindOperation
                    ? LocalFind(file, text, field, Entry(target).handle, ctx)
                    : LocalMatch(file, text, field, Entry(target).handle,
                                 record[0] != 0 ? record : nullptr, int16_t(operation), ctx);
        --SlotState().hostBusyCount;
    }
    const bool returned = keepsResult && found == kFindFound;
    if (returned) {
        // The guest copies the level from where the slot stands: its start,
        // not the last key the search put.
        SlotCheckRootKey(target);
    } else {
        if (target != work && target != kNoSlot) SlotFreeId(target);
        SlotDelete(link->hostSlot, temporary.data());
    }
    SlotFreeId(work);

    // The key found: what the match wrote into the record key it was given.
    const bool keyFound =
        found == kFindFound && record[0] != 0 && operation != 0 && operation != kFindOperation;
    b[0] = found;
    b[1] = 0;
    slots::internal::PutWord(b, 2,
                             returned ? slots::internal::HandleWord(target) : slots::kNoCursor);
    b[4] = 0;
    if (keyFound) std::memcpy(&b[4], record, 1u + record[0]);
    *length = uint16_t(5 + b[4]);
}
