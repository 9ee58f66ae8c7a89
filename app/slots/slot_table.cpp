// The slot table: allocation, freeing and binding of slots.
#include <array>

#include "app/slots/host_call.h"
#include "app/support/alert_reporter.h"
#include "engine/records.h"
#include "slots/slot_internal.h"

namespace slots {
namespace {

// The slots the host keeps for its own work, and the most one guest
// connection may hold: a fifth of the rest, so that one connection cannot
// leave the others' opens refused.
constexpr int kHostReserve = 50;
constexpr int kGuestShare = (kLastSlot - kFirstSlot + 1 - kHostReserve) / 5;

int SlotsOwnedBy(uint16_t connection) {
    int held = 0;
    for (int s = kFirstSlot; s <= SlotState().highest; ++s) {
        const FileSlot& e = internal::Entry(Slot(s));
        if (e.kind != SlotKind::kFree && e.owner == connection) ++held;
    }
    return held;
}

// Error shown when every slot is in use, and its number.
constexpr int16_t kSlotsExhausted = 3952;
constexpr int32_t kSlotsExhaustedNumber = 10010;

}  // namespace

void SetExecutingConnection(uint16_t connection) {
    SlotState().executingConnection = connection;
}
uint16_t ExecutingConnection() {
    return SlotState().executingConnection;
}

namespace internal {

void FreeHostCursor(Slot slot) {
    std::array<uint8_t, 4> request{};
    uint16_t length = uint16_t(request.size());
    HostCall(request, slot, 21, &length);
}

void DropBinding(Slot b) {
    FileSlot& s = Entry(b);
    if (IsLocal(s))
        LocalFreeId(s.handle);
    else if (IsGuest(s) && s.handle != kNoCursor)
        FreeHostCursor(b);
}

}  // namespace internal
}  // namespace slots

using namespace slots;
using slots::internal::Entry;
using slots::internal::IsGuest;
using slots::internal::IsLocal;

FileSlot SlotEntry(Slot slot) {
    return slot == kNoSlot ? FileSlot{} : Entry(slot);
}

Slot HighestSlotInUse() {
    return SlotState().highest;
}

void ClearSlotTable() {
    SlotLayerState& state = SlotState();
    state.table.fill(FileSlot{});
    state.highest = kNoSlot;
    state.executingConnection = 0;
}

void NewSlot(Slot* slot) {
    Slot found = kNoSlot;
    // A guest's requests never take the last 51 slots (the host's own work
    // would end for want of one), nor more than the connection's share.
    if (SlotState().executingConnection != 0 &&
        (!HasFreeSlots() || SlotsOwnedBy(SlotState().executingConnection) >= kGuestShare)) {
        *slot = kNoSlot;
        return;
    }
    if (SlotState().highest < kLastSlot) {
        found = Slot(SlotState().highest + 1);
    } else {
        for (int s = kFirstSlot; s <= kLastSlot; ++s)
            if (Entry(Slot(s)).kind == SlotKind::kFree) {
                found = Slot(s);
                break;
            }
    }
    if (found == kNoSlot) {
        *slot = kNoSlot;
        // A guest's request fails on its own; the program's own work cannot
        // go on without a slot.
        if (SlotState().executingConnection != 0) return;
        Alerts().Fatal(kSlotsExhausted, kSlotsExhaustedNumber);
        return;
    }
    if (found > SlotState().highest) SlotState().highest = found;
    FileSlot& s = Entry(found);
    s.kind = SlotKind::kAllocated;
    s.readOnly = 1;
    s.owner = SlotState().executingConnection;
    *slot = found;
}

void SlotFreeId(Slot slot) {
    if (slot == kNoSlot) return;
    SlotYield();
    FileSlot& s = Entry(slot);
    internal::DropBinding(slot);
    s.kind = SlotKind::kFree;
    if (slot == SlotState().highest)
        while (SlotState().highest != kNoSlot && Entry(SlotState().highest).kind == SlotKind::kFree)
            SlotState().highest = Slot(SlotState().highest - 1);
}

void FreeSlotsOfOwner(uint16_t connection) {
    const Slot highest = SlotState().highest;
    if (highest == kNoSlot) return;
    for (int s = kFirstSlot; s <= highest; ++s) {
        const FileSlot& e = Entry(Slot(s));
        if (e.kind != SlotKind::kFree && e.owner == connection) SlotFreeId(Slot(s));
    }
}

bool HasFreeSlots() {
    int free = 0;
    for (int s = kFirstSlot; s <= kLastSlot; ++s)
        if (Entry(Slot(s)).kind == SlotKind::kFree) ++free;
    return free > kHostReserve;
}

void UnbindSlot(Slot slot) {
    FileSlot& s = Entry(slot);
    if (IsLocal(s))
        LocalFreeId(s.handle);
    else if (IsGuest(s))
        internal::FreeHostCursor(slot);
    if (s.kind != SlotKind::kFree) s.kind = SlotKind::kAllocated;
}

void BindSlot(Slot a, Slot b) {
    const FileSlot& from = Entry(a);
    FileSlot& to = Entry(b);
    if (IsLocal(from)) {
        if (IsGuest(to)) {
            internal::DropBinding(b);
            to.kind = SlotKind::kAllocated;
        }
        if (!IsLocal(to)) {
            LocalGetNewId(&to.handle);
            to.kind = SlotKind::kLocal;
        }
        to.connection = 0;
    } else if (IsGuest(from)) {
        if (IsLocal(to) || (IsGuest(to) && to.connection != from.connection)) {
            internal::DropBinding(b);
            to.handle = kNoCursor;
        } else if (!IsGuest(to)) {
            to.handle = kNoCursor;
        }
        to.connection = from.connection;
        to.hostLevel = from.hostLevel;
        to.kind = SlotKind::kGuest;
    } else {
        internal::DropBinding(b);
        to.handle = kNoCursor;
        to.kind = SlotKind::kAllocated;
        to.connection = 0;
    }
    to.readOnly = from.readOnly;
}
