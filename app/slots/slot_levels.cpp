// The calls over two slots: positions and levels. b is bound to a's file
// first; the kind of b then decides the route.
#include "app/slots/catalog_ids.h"
#include "engine/key_path.h"
#include "engine/records.h"
#include "slots/slot_guest.h"
#include "slots/slot_internal.h"

using namespace slots;
using slots::internal::Entry;
using slots::internal::IsGuest;
using slots::internal::IsLocal;

namespace {

// A cursor word from the host is kept only while b has none.
void TakeCursor(Slot b, uint16_t word) {
    FileSlot& s = Entry(b);
    // The request carried b's handle, so a host cursor already named there is the one the host
    // worked on. Replacing it would lose the only record of it.
    if (s.handle == kNoCursor) s.handle = word;
}

// Serves both moves: the guest route sends the code, the local route calls the engine function.
// When a is bound to nothing, Bind leaves b merely allocated and neither route is taken.
void MoveCursor(Slot a, Slot b, uint8_t code, void(WINAPI* local)(uint16_t, uint16_t)) {
    internal::QuickYield();
    internal::Bind(a, b);
    // Read after Bind, which may have changed b's kind and handle.
    const FileSlot& s = Entry(b);
    if (IsGuest(s)) {
        uint16_t word = kNoCursor;
        if (guest::CursorRequest(a, code, b, nullptr, &word) == 2) TakeCursor(b, word);
    } else if (IsLocal(s)) {
        local(Entry(a).handle, s.handle);
    }
}

void WINAPI LocalSetPtrCall(uint16_t a, uint16_t b) {
    LocalSetPtr(a, b);
}

// The catalogue key {2, 1, 0}: present only in a damaged level.
constexpr KeyPath kRootKey{catalog::kBeforeFirst};

// SlotFindLevel after the yield.
bool FindLevel(Slot a, const uint8_t* key, Slot b) {
    internal::Bind(a, b);
    const FileSlot& s = Entry(b);
    if (IsGuest(s)) {
        uint16_t word = kNoCursor;
        // Unlike the moves, a search is answered with a word in either case, so the length alone
        // does not tell success; kNoCursor means no such level.
        if (guest::CursorRequest(a, guest::kFindLevel, b, key, &word) != 2 || word == kNoCursor)
            return false;
        TakeCursor(b, word);
        return true;
    }
    // b stays bound to a's file even when the level is not found.
    return IsLocal(s) && LocalGetPtr(Entry(a).handle, key, s.handle);
}

}  // namespace

void SlotSetPtr(Slot a, Slot b) {
    MoveCursor(a, b, guest::kSetPtr, LocalSetPtrCall);
}
void SlotCopyPtr(Slot a, Slot b) {
    MoveCursor(a, b, guest::kCopyPtr, LocalCopyPtr);
}

bool SlotEqPtr(Slot a, Slot b) {
    internal::QuickYield();
    const FileSlot& x = Entry(a);
    const FileSlot& y = Entry(b);
    if (IsLocal(x) && IsLocal(y)) return LocalEqPtr(x.handle, y.handle);
    // Host cursor numbers mean something only within one connection, so guest slots of different
    // connections are unequal without asking. So are a local and a guest slot.
    if (IsGuest(x) && IsGuest(y) && x.connection == y.connection) {
        uint16_t word = 0;
        return guest::CursorRequest(a, guest::kEqPtr, b, nullptr, &word) != 0;
    }
    return false;
}

bool SlotLevelPath(Slot slot, uint8_t* path) {
    const FileSlot& s = Entry(slot);
    // Only a local slot has a path to give; for a guest slot the call fails without a request.
    return IsLocal(s) && LocalLevelPath(s.handle, path);
}

bool SlotFindLevel(Slot a, const uint8_t* key, Slot b) {
    return internal::Yielding<FindLevel>(a, key, b);
}

void SlotEnterLevel(Slot a, const uint8_t* key, Slot b) {
    if (SlotFindLevel(a, key, b)) return;
    // The alert gets the slot only when a is local, otherwise kNoSlot.
    ReportFileAlert(false, IsLocal(Entry(a)) ? a : kNoSlot);
}

void SlotCreateLevel(Slot a, const uint8_t* key, Slot b) {
    internal::QuickYield();
    internal::Bind(a, b);
    const FileSlot& s = Entry(b);
    if (IsGuest(s)) {
        uint16_t word = kNoCursor;
        if (guest::CursorRequest(a, guest::kCreateLevel, b, key, &word) == 2) TakeCursor(b, word);
    } else if (IsLocal(s)) {
        // Marks the host busy for the length of the engine write. The count nests, so it must come
        // down once for each time it went up.
        ++SlotState().hostBusyCount;
        LocalPutPtr(Entry(a).handle, key, s.handle);
        --SlotState().hostBusyCount;
    }
}

void SlotOpenLevel(Slot a, const uint8_t* key, Slot b) {
    // The search has already bound b to a's file, so the second Bind inside SlotCreateLevel finds
    // the binding in place.
    if (!SlotFindLevel(a, key, b)) SlotCreateLevel(a, key, b);
}

void SlotCheckRootKey(Slot slot) {
    internal::QuickYield();
    const FileSlot& s = Entry(slot);
    if (IsGuest(s)) return guest::Plain(slot, guest::kCheckRootKey);
    uint16_t length = 0;
    // Success is the bad case here: the key should not be there, so finding it raises the alert.
    if (LocalGet(s.handle, kRootKey.data(), nullptr, &length)) ReportFileAlert(false, slot);
}
