// The directory of display names (P/K31/key = name) and the stored order
// (P/K3/{5,4,n} = key) of the listed kinds, and the levels every open file
// is given.
#include <array>

#include "app/files/level_transfer.h"
#include "app/support/cursors.h"
#include "app/support/shell_strings.h"
#include "records/object_store.h"
#include "toolbox/strings.h"

using namespace objstore;

namespace {

Slot ReadSlot(const DocumentRecord* d, bool alt) {
    return alt ? Fourth(d) : Second(d);
}

// P/Kid of the file in the slot, created when missing.
void OpenListLevel(DocumentRecord* d, uint8_t kind, uint8_t id, bool alt, Slot slot) {
    const Slot file = ReadSlot(d, alt);
    const KeyPath level = Under(kind, id);
    OpenLevels(file, level.data());
    SlotFindLevel(file, level.data(), slot);
}

// Copies one level of the kind from the file itself into the copy that reads go through. A
// document that is not cached has no such copy and is left alone. When the lock is not granted,
// the level stays as it was and the caller is not told.
void RefreshLevel(DocumentRecord* d, uint8_t kind, uint8_t id) {
    if (!IsCachedDoc(d)) return;
    PushCursor(kBusyCursor);
    {
        const KindLock held(d, kind);
        if (held.granted()) CopyLevelAcrossSlots(First(d), Second(d), Under(kind, id).data());
    }
    PopCursor();
}

// The n-th entry (1-based) of the stored order in the file; false when
// there are fewer.
bool NthOrderEntry(Slot file, uint8_t kind, int32_t n, uint8_t* key) {
    WorkSlot walk;
    if (n < 1 || !SlotFindLevel(file, Under(kind, kOrderId).data(), walk.slot)) return false;
    std::array<uint8_t, 256> entry{};
    // Each step overwrites key, so after n steps it holds the n-th entry's value. With two entries
    // and n = 3 the third step fails, and key may still hold the second one: use it only on true.
    for (int32_t i = 0; i < n; ++i)
        if (!SlotNext(walk.slot, entry.data(), key)) return false;
    return true;
}

// The 0-based place of the key in the stored order, found by walking from the start; the entry
// NthOrderEntry reaches with n = 3 is at 2 here. Gives -1 when the level is missing or does not
// list the key.
int32_t OrderPosition(Slot file, uint8_t kind, const uint8_t* key) {
    WorkSlot walk;
    if (!SlotFindLevel(file, Under(kind, kOrderId).data(), walk.slot)) return -1;
    std::array<uint8_t, 256> entry{}, value{};
    for (int32_t at = 0; SlotNext(walk.slot, entry.data(), value.data()); ++at)
        if (SameKey(value.data(), key)) return at;
    return -1;
}

bool LevelExists(Slot file, const uint8_t* level) {
    WorkSlot probe;
    return SlotFindLevel(file, level, probe.slot);
}

// A read through the second file under the kind's lock; a guest that
// misses refreshes the level from the host and reads once more.
template <typename Read>
bool ReadOrRefresh(DocumentRecord* d, uint8_t kind, bool lock,
                   void (*refresh)(DocumentRecord*, uint8_t), Read read) {
    {
        // The block ends this lock before the refresh below, which takes the kind's lock itself.
        const KindLock held(d, kind, lock);
        if (!held.granted()) return false;  // given up waiting: not read
        if (read()) return true;
    }
    if (!IsCachedDoc(d)) return false;
    refresh(d, kind);
    // The second read needs a lock of its own; its result stands, with no further refresh.
    const KindLock held(d, kind, lock);
    return held.granted() && read();
}

}  // namespace

void OpenObjectLevel(DocumentRecord* d, uint8_t kind, bool alt, Slot slot) {
    OpenListLevel(d, kind, kOrderId, alt, slot);
}

void OpenObjectNames(DocumentRecord* d, uint8_t kind, bool alt, Slot slot) {
    OpenListLevel(d, kind, kNamesId, alt, slot);
}

bool GetObjectEntry(Slot slot, uint8_t kind, const uint8_t* key, uint8_t* name) {
    KeyPath p = Under(kind, kNamesId);
    return SlotGet(slot, p.Add(KeyPathView::At(key)).data(), name);
}

// With lock false the reads run without the kind's lock, but a refresh after a miss still takes
// it.
bool GetObjectName(DocumentRecord* d, uint8_t kind, const uint8_t* key, uint8_t* name, bool lock) {
    return ReadOrRefresh(d, kind, lock, RefreshObjectNames,
                         [&] { return GetObjectEntry(Second(d), kind, key, name); });
}

// The directory is keyed by object key, not by name, so finding a name means walking all of it
// until a match. Of two equal names the first in the walk wins. key is written only on a match.
bool FindObjectLevel(Slot slot, uint8_t kind, const uint8_t* name, uint8_t* key) {
    WorkSlot walk;
    if (!SlotFindLevel(slot, Under(kind, kNamesId).data(), walk.slot)) return false;
    std::array<uint8_t, 256> found{}, stored{};
    while (SlotNext(walk.slot, found.data(), stored.data())) {
        // Only the local copy is changed. The name passed in is compared as it stands.
        CanonicalizeName(stored.data());
        if (EqualString(stored.data(), name, false, true)) {
            CopyKey(PathRoom(key), found.data());
            return true;
        }
    }
    return false;
}

bool LookupObject(DocumentRecord* d, uint8_t kind, const uint8_t* name, uint8_t* key) {
    return ReadOrRefresh(d, kind, true, RefreshObjectNames,
                         [&] { return FindObjectLevel(Second(d), kind, name, key); });
}

bool GetNthObjectKey(DocumentRecord* d, uint8_t kind, int32_t n, uint8_t* key) {
    return ReadOrRefresh(d, kind, true, RefreshObjectOrder,
                         [&] { return NthOrderEntry(Second(d), kind, n, key); });
}

// With alt the per-user file is read directly, without lock or refresh. Otherwise a guest that
// does not find the key refreshes the order and looks once more.
int32_t ObjectOrderIndex(DocumentRecord* d, uint8_t kind, const uint8_t* key, bool alt) {
    if (alt) return OrderPosition(Fourth(d), kind, key);
    // ReadOrRefresh reports only found or not, so the position comes out through this variable; it
    // stays -1 when the lock is not granted.
    int32_t at = -1;
    ReadOrRefresh(d, kind, true, RefreshObjectOrder, [&] {
        at = OrderPosition(Second(d), kind, key);
        return at >= 0;
    });
    return at;
}

void RefreshObjectNames(DocumentRecord* d, uint8_t kind) {
    RefreshLevel(d, kind, kNamesId);
}

void RefreshObjectOrder(DocumentRecord* d, uint8_t kind) {
    RefreshLevel(d, kind, kOrderId);
}

// Looks after the objects level, P/K5, and not the display names. False means that the level is
// missing and may not be made.
bool EnsureNameIndex(Slot slot, uint8_t kind, bool readOnly) {
    const KeyPath objects = Under(kind, kObjectsId);
    if (LevelExists(slot, objects.data())) return true;
    if (readOnly) return false;
    OpenLevels(slot, objects.data());
    return true;
}

bool EnsureOrderLevels(Slot slot, uint8_t kind, bool readOnly) {
    const KeyPath order = Under(kind, kOrderId);
    // The order is filled only when its level is absent; an existing one is kept as it is, even
    // when empty. The objects level should therefore be there first, as InitDocumentTables
    // arranges.
    if (!LevelExists(slot, order.data())) {
        if (readOnly) return false;
        OpenLevels(slot, order.data());
        // One entry per object, in key order.
        WorkSlot objects;
        if (SlotFindLevel(slot, Under(kind, kObjectsId).data(), objects.slot)) {
            std::array<uint8_t, 256> key{};
            // Numbers start at 0, so the third object is filed under {5, 4, 0, 0, 0, 2}. Each
            // entry starts from a fresh copy of the path, because Add extends the path it is
            // called on.
            for (uint32_t n = 0; SlotNextKey(objects.slot, key.data()); ++n) {
                KeyPath entry = order;
                SlotPut(slot, entry.Add(IdKey(n).view()).data(), key.data());
            }
        }
    }
    // The names level is made empty; no names are derived from the objects here.
    const KeyPath names = Under(kind, kNamesId);
    if (LevelExists(slot, names.data())) return true;
    if (readOnly) return false;
    OpenLevels(slot, names.data());
    return true;
}

bool InitDocumentTables(DocumentRecord* d) {
    d->recordsCached = 0;
    const bool readOnly = IsSingleSlotDoc(d) && d->readOnly != 0;
    const Slot file = Second(d);
    // The chain stops at the first level that is missing and cannot be made, which happens only
    // for a read-only single-slot document. For the two kinds with an order, the objects level
    // comes before the order filled from it.
    return EnsureNameIndex(file, objects::kContainer, readOnly) &&
           EnsureNameIndex(file, objects::kFileReference, readOnly) &&
           EnsureNameIndex(file, objects::kRelationship, readOnly) &&
           EnsureOrderLevels(file, objects::kRelationship, readOnly) &&
           EnsureNameIndex(file, objects::kValueList, readOnly) &&
           EnsureOrderLevels(file, objects::kValueList, readOnly);
}
