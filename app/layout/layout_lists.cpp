// The table of loaded layout lists and the three slots of object records.
#include "app/layout/layout_lists.h"

#include <climits>
#include <cstring>

#include "app/slots/catalog_ids.h"
#include "app/slots/long_value_slots.h"
#include "app/slots/typed_long_values.h"
#include "app/slots/work_slot.h"
#include "app/support/memory_calls.h"
#include "engine/key_path.h"

using namespace catalog;

namespace {

using slots::Slot;

// Keeps the loaded layout lists in one growing table and gives callers a position in it as their
// index. CreateLayoutLevel reads a stored list into memory and registers it; edits act on that
// copy until SaveLayoutObjects writes it back, and DisposeLayoutObjectList frees it without
// saving. The attribute and text records of objects stay in the file and are reached through three
// shared slots, which SelectLayoutSlots points at one layout at a time. The state is shared in g
// and set up on first use by Ready.
constexpr size_t kObjectSize = sizeof(LayoutObjectEntry);
constexpr size_t kWordSize = 2;
constexpr size_t kLevelKeyRoom = 16;

// One registered list. A word list has no file slot (kNoSlot) and no level key.
struct ListEntry {
    int16_t count;  // items; -1 free
    Handle list;
    Slot fileSlot;
    uint8_t levelKey[kLevelKeyRoom];
};

struct Lists {
    Handle table = nullptr;
    int16_t count = 0;
    // Index of the list whose layout the three slots stand at, or -1 when they stand at none.
    int16_t cached = -1;
    Slot layoutSlot = slots::kNoSlot;  // the cached layout's level
    Slot attributeSlot = slots::kNoSlot;
    Slot textSlot = slots::kNoSlot;
    bool ready = false;
};
Lists g;

Lists& Ready() {
    if (!g.ready) InitLayoutLists();
    return g;
}

ListEntry* Entry(int16_t index) {
    if (index < 0 || index >= g.count) return nullptr;
    // The pointer leads into the table's block, which can move when the table grows, so it must
    // not be kept across a call that registers a list.
    return reinterpret_cast<ListEntry*>(*g.table) + index;
}

ListEntry* UsedEntry(int16_t index) {
    ListEntry* e = Entry(index);
    return e && e->count >= 0 ? e : nullptr;
}

size_t ItemSize(const ListEntry& e) {
    // The missing file slot is what marks a word list, so the item size follows from it.
    return e.fileSlot == slots::kNoSlot ? kWordSize : kObjectSize;
}

// Positions target at the stored level of a registered object array.
bool OpenLayoutLevel(int16_t index, Slot target) {
    const ListEntry* e = UsedEntry(index);
    if (!e || e->fileSlot == slots::kNoSlot) return false;
    // An empty level key means that the file slot itself stands at the layout's level.
    if (e->levelKey[0] == 0) {
        SlotCopyPtr(e->fileSlot, target);
        return true;
    }
    return SlotFindLevel(e->fileSlot, e->levelKey, target);
}

// The slots are unbound but their ids are kept, ready for the next layout selected.
void InvalidateLayoutSlots() {
    g.cached = -1;
    for (Slot s : {g.layoutSlot, g.attributeSlot, g.textSlot})
        if (s != slots::kNoSlot) UnbindSlot(s);
}

// The three slots at the list's layout; false (the cache as it was) when
// its level cannot be opened.
bool SelectLayoutSlots(int16_t index) {
    Ready();
    if (index == g.cached) return true;
    // The level is opened in a temporary slot first, because opening it straight into g.layoutSlot
    // could spoil the cached layout on a failure.
    WorkSlot level;
    if (!OpenLayoutLevel(index, level.slot)) return false;
    SlotCopyPtr(level.slot, g.layoutSlot);
    constexpr KeyPath kAttributes{layout::kAttributes}, kTexts{layout::kTexts};
    SlotOpenLevel(g.layoutSlot, kAttributes.data(), g.attributeSlot);
    SlotOpenLevel(g.layoutSlot, kTexts.data(), g.textSlot);
    g.cached = index;
    return true;
}

void WriteLayoutObjectList(Slot slot, const uint8_t* key, int16_t index) {
    const ListEntry* e = UsedEntry(index);
    if (!e) return;
    const auto length = int32_t(size_t(e->count) * ItemSize(*e));
    if (e->fileSlot == slots::kNoSlot)
        SlotBigPutWords(slot, key, e->list, length);
    else
        SlotBigPutObjects(slot, key, e->list, length);
}

}  // namespace

bool OpenLayoutListLevel(int16_t index, Slot target) {
    Ready();
    return OpenLayoutLevel(index, target);
}

int16_t CreateLayoutLevel(Slot slot, const uint8_t* levelKey, const uint8_t* listKey,
                          bool wordList) {
    Ready();
    Handle list = nullptr;
    int32_t length = 0;
    bool read = false;
    {
        WorkSlot level;
        if (levelKey && levelKey[0])
            SlotOpenLevel(slot, levelKey, level.slot);
        else
            SlotCopyPtr(slot, level.slot);
        if (!SlotKeyExists(level.slot, listKey)) {
            // The key with an empty segment after it: an empty long value.
            const KeyPath empty = KeyPath().Add(KeyPathView::At(listKey)).EndEmpty();
            SlotPutKey(level.slot, empty.data());
        }
        read = wordList ? SlotBigGetWords(level.slot, listKey, &list, &length)
                        : SlotBigGetObjects(level.slot, listKey, &list, &length);
    }
    if (!read || !list) {
        if (list) DisposeHandle(list);
        return -1;
    }
    int16_t index = -1;
    // The first free entry is used again before the table grows; indexes already given out stay as
    // they are.
    for (int16_t i = 0; i < g.count && index < 0; ++i)
        if (Entry(i)->count < 0) index = i;
    if (index < 0) {
        if (g.count != SHRT_MAX) NewOrDisposeHandle(&g.table, true);
        // An index is an int16_t, so a full table is refused. The list just read has no owner yet
        // and must be freed here.
        if (g.count == SHRT_MAX || !g.table ||
            GrowHandle(g.table, int32_t(sizeof(ListEntry))) != noErr) {
            DisposeHandle(list);
            return -1;
        }
        index = g.count++;
    }
    ListEntry& e = *Entry(index);
    e = ListEntry{};
    e.fileSlot = wordList ? slots::kNoSlot : slot;
    if (!wordList && levelKey && levelKey[0] < kLevelKeyRoom)
        std::memcpy(e.levelKey, levelKey, size_t(levelKey[0]) + 1);
    e.list = list;
    // The length is in bytes: a word list of 10 bytes has 10 / 2 = 5 items.
    e.count = int16_t(size_t(length) / ItemSize(e));
    return index;
}

Handle GetLayoutObjectList(int16_t index, int16_t* count) {
    // This uses Entry, not UsedEntry: a freed entry gives a null list and a count of -1, an index
    // outside the table null and 0. Callers must test the list before using it.
    const ListEntry* e = Entry(index);
    *count = e ? e->count : 0;
    return e ? e->list : nullptr;
}

LayoutObjectEntry* LayoutObjectAt(Handle list, int16_t position) {
    // The pointer holds only while the block stays put; a resize of the list can move it.
    return reinterpret_cast<LayoutObjectEntry*>(*list) + position;
}

bool AddLayoutObject(int16_t index, const LayoutObjectEntry& entry) {
    ListEntry* e = UsedEntry(index);
    if (!e || !e->list || e->count >= SHRT_MAX) return false;
    // The size is reckoned in object entries, so the index must name an object list, not a word
    // list.
    SetHandleSize(e->list, uint32_t(size_t(e->count + 1) * kObjectSize));
    // The count goes up only after the block has grown, so a failure leaves the list as it was.
    if (MemError() != 0) return false;
    *LayoutObjectAt(e->list, e->count) = entry;
    ++e->count;
    return true;
}

void DeleteLayoutObject(int16_t index, int16_t position, const LayoutObjectEntry& entry) {
    if (!UsedEntry(index) || !UsedEntry(index)->list) return;
    // For these kinds the attribute and text records under the object's own key are deleted from
    // the file at once, while the list itself changes only in memory until it is saved.
    const bool keepsRecords = entry.kind == 0 || entry.kind == 1 || entry.kind == 11;
    if (keepsRecords && HasOwnKey(entry) && SelectLayoutSlots(index)) {
        SlotDelete(g.attributeSlot, entry.ownKey);
        SlotDelete(g.textSlot, entry.ownKey);
    }
    ListEntry* e = UsedEntry(index);
    if (position < 0 || position >= e->count) return;
    // Closes the gap: with 5 objects and position 1, the 5 - 1 - 1 = 3 objects behind it move down
    // one place, so their positions change.
    std::memmove(LayoutObjectAt(e->list, position), LayoutObjectAt(e->list, position + 1),
                 size_t(e->count - position - 1) * kObjectSize);
    --e->count;
    SetHandleSize(e->list, uint32_t(size_t(e->count) * kObjectSize));
}

void SaveLayoutObjects(int16_t index) {
    // Only into this layout's own level: a level that cannot be opened
    // leaves the slots at another layout.
    if (!SelectLayoutSlots(index)) return;
    const KeyPath objects{layout::kObjectList};
    WriteLayoutObjectList(g.layoutSlot, objects.data(), index);
}

// Writes the list to a place of the caller's choice and leaves the shared slots and the list
// itself as they are.
void WriteObjectListTo(int16_t index, Slot slot, const uint8_t* key) {
    WriteLayoutObjectList(slot, key, index);
}

bool ReloadObjectListFrom(int16_t index, Slot slot, const uint8_t* key) {
    ListEntry* e = UsedEntry(index);
    if (!e || e->fileSlot == slots::kNoSlot) return false;
    Handle list = nullptr;
    int32_t length = 0;
    // The new list is read completely before the old one is freed, so a failed read keeps the
    // present objects.
    if (!SlotBigGetObjects(slot, key, &list, &length) || !list) {
        if (list) DisposeHandle(list);
        return false;
    }
    e = UsedEntry(index);
    if (e->list) DisposeHandle(e->list);
    e->list = list;
    e->count = int16_t(size_t(length) / kObjectSize);
    return true;
}

// With into set, the object's records go from the layout to level; otherwise they come back from
// level to the layout. An object without its own key has no records to copy.
void CopyObjectRecords(int16_t index, const LayoutObjectEntry& entry, Slot level, bool into) {
    if (!HasOwnKey(entry) || !SelectLayoutSlots(index)) return;
    for (const uint8_t id : {layout::kAttributes, layout::kTexts}) {
        const KeyPath sub{id};
        WorkSlot kept;
        SlotOpenLevel(level, sub.data(), kept.slot);
        const Slot own = id == layout::kAttributes ? g.attributeSlot : g.textSlot;
        if (into)
            (void)SlotMakeCopy(own, kept.slot, entry.ownKey);
        else
            (void)SlotMakeCopy(kept.slot, own, entry.ownKey);
    }
}

void DisposeLayoutObjectList(int16_t index) {
    ListEntry* e = UsedEntry(index);
    if (!e) return;
    // The slots must be let go with the index: a later list may get the same index, and
    // SelectLayoutSlots would then take the old layout's slots for its own.
    if (index == g.cached) InvalidateLayoutSlots();
    if (e->list) DisposeHandle(e->list);
    e->list = nullptr;
    e->count = -1;
    // Looks for used entries behind this one. With 5 entries, freeing 2 while 3 and 4 are free
    // brings last down to 2 and cuts the table to 2 entries; if 4 is in use, last stays 5 and the
    // entry just waits to be used again.
    int16_t last = g.count;
    while (last > index && Entry(int16_t(last - 1))->count < 0) --last;
    if (last == index) {
        g.count = index;
        SetHandleSize(g.table, uint32_t(size_t(g.count) * sizeof(ListEntry)));
    }
}

// The slot returned is shared: selecting another list moves it, and the caller must not free it.
Slot LayoutAttributeSlot(int16_t index) {
    return SelectLayoutSlots(index) ? g.attributeSlot : slots::kNoSlot;
}

Slot LayoutTextSlot(int16_t index) {
    return SelectLayoutSlots(index) ? g.textSlot : slots::kNoSlot;
}

// Starts from a blank state without freeing what g held, so lists already set up must be disposed
// of first.
void InitLayoutLists() {
    g = Lists{};
    g.table = NewHandle(0);
    NewSlot(&g.layoutSlot);
    NewSlot(&g.attributeSlot);
    NewSlot(&g.textSlot);
    g.ready = true;
}

// Frees the table and the slots; lists still registered have to go through DisposeLayoutObjectList
// before this.
void DisposeLayoutLists() {
    if (!g.ready) return;
    if (g.table) DisposeHandle(g.table);
    for (Slot s : {g.layoutSlot, g.attributeSlot, g.textSlot}) SlotFreeId(s);
    g = Lists{};
}

void ResetLayoutListsForTest() {
    // Freed entries have a null list and are passed over.
    for (int16_t i = 0; i < g.count; ++i)
        if (Entry(i)->list) DisposeHandle(Entry(i)->list);
    if (g.table) DisposeHandle(g.table);
    g = Lists{};
}
