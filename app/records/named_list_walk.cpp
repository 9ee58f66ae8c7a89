// The value-list names walked in stored order, by key and by name.
#include "app/records/named_list_walk.h"

#include <array>
#include <cstring>

#include "app/files/host_locks.h"
#include "app/records/named_objects.h"
#include "app/slots/key_paths.h"
#include "app/support/memory_calls.h"
#include "app/support/pascal_strings.h"

namespace {

constexpr uint8_t kKind = objects::kValueList;

// The walk's block holds two slots, names at 0 and order at 1. The pointer is taken from the
// handle at each use and not kept, since a handle's block may move.
slots::Slot* Slots(Handle walk) {
    return reinterpret_cast<slots::Slot*>(*walk);
}

}  // namespace

bool OpenNamedList(DocumentRecord* d, Handle* walk) {
    *walk = NewHandle(2);
    if (!*walk) return false;
    // A cached document's names and order are refreshed before the two slots are opened on them.
    if (IsCachedDoc(d)) {
        RefreshObjectNames(d, kKind);
        RefreshObjectOrder(d, kKind);
    }
    slots::Slot names = slots::kNoSlot, order = slots::kNoSlot;
    NewSlot(&names);
    NewSlot(&order);
    OpenObjectNames(d, kKind, false, names);
    OpenObjectLevel(d, kKind, false, order);
    Slots(*walk)[0] = names;
    Slots(*walk)[1] = order;
    return true;
}

// The order level supplies the object's key as its value, and that key then finds the name. False
// means the end of the walk; a key without a name still counts as an item, with empty text.
bool NextNamedListItem(Handle walk, uint8_t* name, uint8_t* key) {
    const slots::Slot names = Slots(walk)[0], order = Slots(walk)[1];
    std::array<uint8_t, 256> entry{}, found{}, text{};
    if (order == slots::kNoSlot || !SlotNext(order, entry.data(), found.data())) return false;
    if (names == slots::kNoSlot || !SlotGet(names, found.data(), text.data())) text[0] = 0;
    // Copies the length byte and the text; either output may be null if the caller does not want
    // it.
    if (name) std::memcpy(name, text.data(), 1u + text[0]);
    if (key) CopyKey(std::span<uint8_t>(key, objects::kNameRoom), found.data());
    return true;
}

void CloseNamedList(Handle walk) {
    if (!walk) return;
    for (int i = 0; i < 2; ++i)
        if (Slots(walk)[i] != slots::kNoSlot) SlotFreeId(Slots(walk)[i]);
    DisposeHandle(walk);
}

void GetNamedListItem(DocumentRecord* d, const uint8_t* key, uint8_t* name) {
    if (!GetObjectName(d, kKind, key, name, true)) name[0] = 0;
}

bool FindNamedListItem(DocumentRecord* d, const uint8_t* name, uint8_t* key) {
    // CanonicalizeName works in place, so it gets a copy and the caller's name stays as given.
    std::array<uint8_t, 256> canonical{};
    std::memcpy(canonical.data(), name, 1u + name[0]);
    CanonicalizeName(canonical.data());
    std::array<uint8_t, objects::kNameRoom> found{};
    if (!LookupObject(d, kKind, canonical.data(), found.data())) return false;
    // The whole array is copied however short the key is, so key must have kNameRoom bytes.
    if (key) std::memcpy(key, found.data(), found.size());
    return true;
}
