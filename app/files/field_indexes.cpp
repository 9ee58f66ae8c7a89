// Index updates of records, request 43 on both sides, and value lookups.
#include "app/files/field_indexes.h"

#include <array>
#include <cstring>
#include <optional>
#include <vector>

#include "app/files/host_locks.h"
#include "app/files/level_transfer.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/find_buffers.h"
#include "app/slots/host_call.h"
#include "engine/indexes.h"
#include "slots/slot_internal.h"

using namespace catalog;

namespace {

using slots::Slot;
using slots::internal::Entry;
using slots::internal::IsLocal;

constexpr uint8_t kIndexRecordsRequest = 43;

// The program's own record, or the host's while a guest's request runs.
IndexScanContext* CallerContext() {
    return FindContext(slots::ExecutingConnection() != 0 ? ScanContext::kHost : ScanContext::kOwn);
}

// Holds the exclusive lock on the list key for its lifetime, when asked
// and granted (a caller that must not go on without it takes it itself
// first, as a commit does).
class ListLock {
  public:
    ListLock(Slot slot, bool take, uint8_t mode)
        : slot_(slot), held_(take && LockListKey(slot, true, mode)) {}
    ~ListLock() {
        if (held_) LockListKey(slot_, false, 0);
    }
    ListLock(const ListLock&) = delete;
    ListLock& operator=(const ListLock&) = delete;

  private:
    Slot slot_;
    bool held_;
};

// Writes a length-prefixed key at `at`; the position after it.
size_t PutKey(std::span<uint8_t> b, size_t at, const uint8_t* key) {
    std::memcpy(&b[at], key, 1u + key[0]);
    return at + 1u + key[0];
}

// Request 43 with the record key and, for an index, the field key (or the
// single 0 byte for all fields) and further record keys. The reply's count.
std::optional<uint8_t> SendIndexRequest(Slot slot, IndexRequest op, const uint8_t* recordKey,
                                        const uint8_t* fieldKey,
                                        std::span<const uint8_t* const> more) {
    std::vector<uint8_t> b(hostcall::kTransferBufferSize);
    b[3] = uint8_t(op);
    size_t at = PutKey(b, 4, recordKey);
    if (op == IndexRequest::kIndex) {
        static const uint8_t kAllFields[] = {0};
        at = PutKey(b, at, fieldKey ? fieldKey : kAllFields);
        for (const uint8_t* k : more) at = PutKey(b, at, k);
        if (!more.empty()) b[at++] = 0;
    }
    uint16_t length = uint16_t(at);
    HostCall(b, slot, kIndexRecordsRequest, &length);
    if (length != 1) return std::nullopt;
    return b[0];
}

void Invert(Slot slot, const uint8_t* recordKey, const uint8_t* fieldKey) {
    const slots::FileSlot& s = Entry(slot);
    if (IsLocal(s)) {
        ++SlotState().hostBusyCount;
        LocalInvert(s.handle, recordKey, fieldKey, CallerContext());
        --SlotState().hostBusyCount;
    } else if (slots::internal::IsGuest(s)) {
        SendIndexRequest(slot, IndexRequest::kIndex, recordKey, fieldKey, {});
    }
}

// The key at `at` lies whole within the bytes received.
bool KeyFits(std::span<const uint8_t> b, size_t at, uint16_t length) {
    return at < length && at + 1u + b[at] <= length;
}

}  // namespace

void SlotInvertRecord(Slot slot, const uint8_t* recordKey, bool lock) {
    ListLock held(slot, lock, kLockExclusive);
    Invert(slot, recordKey, nullptr);
}

void SlotInvertField(Slot slot, const uint8_t* recordKey, const uint8_t* fieldKey) {
    Invert(slot, recordKey, fieldKey);
}

void SlotReInvertRecord(Slot slot, Slot source, const uint8_t* recordKey, bool lock) {
    ListLock held(slot, lock, kLockExclusive);
    const slots::FileSlot& s = Entry(slot);
    if (IsLocal(s)) {
        // A local source is read where it lies; its saved values stay there.
        const slots::FileSlot& from = Entry(source);
        ++SlotState().hostBusyCount;
        if (source == slot || !IsLocal(from))
            LocalReInvert(s.handle, recordKey, CallerContext());
        else
            LocalReInvertFrom(s.handle, from.handle, recordKey, CallerContext());
        --SlotState().hostBusyCount;
        return;
    }
    if (!slots::internal::IsGuest(s)) return;
    // The saved old values, 2/3/R, go to the host's file before it re-indexes.
    std::array<uint8_t, 256> saved{};
    const uint8_t n = std::min<uint8_t>(recordKey[0], 250);
    saved[1] = 1, saved[2] = 2, saved[3] = 1, saved[4] = 3;
    std::memcpy(&saved[5], recordKey + 1, n);
    saved[0] = uint8_t(4 + n);
    CopyLevelAcrossSlots(source, slot, saved.data());
    SendIndexRequest(slot, IndexRequest::kReIndex, recordKey, nullptr, {});
}

void SlotUnInvertRecord(Slot slot, const uint8_t* recordKey) {
    const slots::FileSlot& s = Entry(slot);
    if (!IsLocal(s)) return;
    ++SlotState().hostBusyCount;
    LocalUnInvert(s.handle, recordKey, CallerContext());
    --SlotState().hostBusyCount;
}

bool SlotInvertFieldBatch(Slot slot, const uint8_t* fieldKey,
                          std::span<const uint8_t* const> recordKeys) {
    if (recordKeys.empty()) return true;
    const std::optional<uint8_t> count = SendIndexRequest(slot, IndexRequest::kIndex, recordKeys[0],
                                                          fieldKey, recordKeys.subspan(1));
    return count && *count + 1u == recordKeys.size();
}

KeyPath TemporaryLevelKey(uint16_t participant) {
    const uint8_t kind = participant != 0 ? 1 : 0x80;
    return KeyPath{top::kGuestMatches,
                   std::array<uint8_t, 3>{kind, uint8_t(participant >> 8), uint8_t(participant)}};
}

void HostIndexRequest(std::span<uint8_t> b, Slot slot, uint16_t* length) {
    const uint16_t received = *length;
    *length = 0;
    if (received < 5 || b[3] > uint8_t(IndexRequest::kReIndex) || !KeyFits(b, 4, received)) return;
    const auto op = IndexRequest(b[3]);
    const uint8_t* record = &b[4];
    size_t at = 5u + b[4];
    // Every key is checked before anything is written: a request that runs
    // past the bytes received is refused whole.
    const uint8_t* field = nullptr;
    std::vector<const uint8_t*> more;
    if (op == IndexRequest::kIndex) {
        if (!KeyFits(b, at, received)) return;
        field = b[at] ? &b[at] : nullptr;
        at += 1u + b[at];
        if (at < received) {
            for (;;) {
                if (at >= received) return;
                if (b[at] == 0) break;
                if (!KeyFits(b, at, received)) return;
                more.push_back(&b[at]);
                if (more.size() > 255) return;  // the reply's count would not hold it
                at += 1u + b[at];
            }
        }
    }
    IndexScanContext* ctx = FindContext(ScanContext::kHost);
    const uint16_t handle = SlotEntry(slot).handle;
    ++SlotState().hostBusyCount;
    switch (op) {
        case IndexRequest::kIndex:
            LocalInvert(handle, record, field, ctx);
            for (const uint8_t* k : more) LocalInvert(handle, k, field, ctx);
            break;
        case IndexRequest::kRemove:
            LocalUnInvert(handle, record, ctx);
            break;
        case IndexRequest::kReIndex:
            LocalReInvert(handle, record, ctx);
            break;
    }
    --SlotState().hostBusyCount;
    b[0] = uint8_t(more.size());
    *length = 1;
}
