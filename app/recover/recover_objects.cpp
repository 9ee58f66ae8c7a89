// Recover: the four stores of named objects, each checked object by object
// through a work level K254/P that notes which objects are valid, ordered
// and named; the missing order entries and names are then added.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "app/recover/recover_repairs.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/work_slot.h"
#include "app/support/shell_strings.h"
#include "recover/recover_walk.h"

using namespace catalog;

namespace {

using namespace recover;

constexpr uint8_t kNameList = 11, kRecoveredName = 4;

// An order key: one segment of a 32-bit number, big-endian.
Key OrderKey(uint32_t number) {
    return Key{
        5, 4, uint8_t(number >> 24), uint8_t(number >> 16), uint8_t(number >> 8), uint8_t(number)};
}

// The object's entry K1, parsed; false when missing or damaged.
bool ReadEntry(Slot object, FlavorList* entry) {
    ClearFlavorList(entry);
    Key value{};
    return SlotGet(object, KeyPath{named_object::kEntry}.data(), value.data()) &&
           LoadFlavorList(std::span<const uint8_t>(value.data() + 1, value[0]), entry);
}

// Invalid objects go; valid ones are marked and, with the checksum
// index, filed there.
void CheckObjects(RecoveryRun& run, const ObjectStoreRepair& store, Slot prefix, Slot objects,
                  Slot work) {
    WorkSlot object, index, filed;
    if (store.checksumIndex) {
        SlotDelete(prefix, KeyPath{kind::kNameIndex}.data());
        SlotCreateLevel(prefix, KeyPath{kind::kNameIndex}.data(), index.slot);
    }
    Key name{};
    while (!run.aborted && SlotNextKey(objects, name.data())) {
        FlavorList entry;
        bool valid = SlotFindLevel(objects, name.data(), object.slot);
        if (valid && (store.check || store.checksumIndex))
            valid = ReadEntry(object.slot, &entry) &&
                    (!store.check || store.check(run, object.slot, name.data(), &entry));
        else if (valid)
            valid = SlotKeyExists(object.slot, KeyPath{named_object::kEntry}.data());
        if (!valid) {
            SlotDelete(objects, name.data());
            continue;
        }
        SlotPutKey(work, KeyPath{}.Add(KeyPathView::At(name.data())).Add(kind::kItems).data());
        if (store.checksumIndex) {
            SlotOpenLevel(index.slot, IdKey(entry.checksum).data(), filed.slot);
            SlotPutKey(filed.slot, name.data());
        }
    }
}

// Order entries must be order keys naming an object; the last
// number kept.
uint32_t CheckOrder(RecoveryRun& run, Slot order, Slot objects, Slot work) {
    uint32_t last = 0;
    Entry e;
    while (!run.aborted && e.Next(order)) {
        const uint8_t* key = e.key;
        const uint8_t* name = e.text;  // the object's name
        const bool kept =
            key[0] == 5 && key[1] == 4 && name[0] != 0 && SlotKeyExists(objects, name);
        if (!kept) {
            SlotDelete(order, key);
            continue;
        }
        SlotPutKey(work, KeyPath{}.Add(KeyPathView::At(name)).Add(kind::kOrder).data());
        last = uint32_t(key[2]) << 24 | uint32_t(key[3]) << 16 | uint32_t(key[4]) << 8 | key[5];
    }
    return last;
}

// Names of objects that are gone go.
void CheckNames(RecoveryRun& run, Slot names, Slot objects, Slot work) {
    Key name{};
    while (!run.aborted && SlotNextKey(names, name.data())) {
        if (SlotKeyExists(objects, name.data()))
            SlotPutKey(work,
                       KeyPath{}.Add(KeyPathView::At(name.data())).Add(kind::kDisplayNames).data());
        else
            SlotDelete(names, name.data());
    }
}

// Objects missing from the order are appended; unnamed ones get
// "Recovered Field " and a number.
void AddMissing(RecoveryRun& run, const ObjectStoreRepair& store, Slot order, Slot names, Slot work,
                uint32_t lastOrder) {
    Key base{};
    GetIndexedString(base.data(), kNameList, kRecoveredName);
    int32_t u = 0;
    Key name{};
    // Marks are looked up through a second slot: a look-up moves a slot's
    // place, which the walk goes on from.
    WorkSlot marks;
    SlotCopyPtr(work, marks.slot);
    SlotKeyExists(work, KeyPath{kBeforeFirst}.data());
    while (!run.aborted && SlotNextKey(work, name.data())) {
        if (store.order &&
            !SlotKeyExists(marks.slot,
                           KeyPath{}.Add(KeyPathView::At(name.data())).Add(kind::kOrder).data()))
            SlotPut(order, OrderKey(++lastOrder).data(), name.data());
        if (store.names &&
            !SlotKeyExists(
                marks.slot,
                KeyPath{}.Add(KeyPathView::At(name.data())).Add(kind::kDisplayNames).data())) {
            char number[16];
            const int n = std::snprintf(number, sizeof number, "%d", ++u);
            Key text = base;
            const size_t room = std::min<size_t>(size_t(n), 255u - text[0]);
            std::memcpy(text.data() + 1 + text[0], number, room);
            text[0] = uint8_t(text[0] + room);
            SlotPut(names, name.data(), text.data());
        }
    }
}

}  // namespace

const ObjectStoreRepair kObjectStoreRepairs[4] = {
    {31, false, false, true, CheckLibraryItem},
    {251, true, true, false, nullptr},
    {32, false, false, false, nullptr},
    {33, true, true, false, nullptr},
};

bool CheckLibraryItem(RecoveryRun& run, Slot object, const uint8_t* name, FlavorList* entry) {
    // Lib holds an entry for every object a value or a layout named.
    if (!SlotKeyExists(run.libraryUses, name)) return false;
    const LibraryUses uses = ReadLibraryUses(run, name);
    const auto records = uint32_t(uses.records), layouts = uint32_t(uses.layouts);
    if (entry->layoutUseCount == layouts && entry->useCount == records + layouts) return true;
    entry->useCount = records + layouts;
    entry->layoutUseCount = layouts;
    Key value{};
    value[0] = uint8_t(StoreFlavorList(*entry, std::span<uint8_t>(value.data() + 1, 255)));
    SlotPut(object, KeyPath{named_object::kEntry}.data(), value.data());
    return true;
}

void RebuildObjectKind(RecoveryRun& run, const ObjectStoreRepair& store) {
    const Slot file = run.newFile;
    const KeyPath p = KeyPath{store.prefix};
    if (!IsLevelAt(file, p.data())) return;
    WorkSlot prefix, objects, top, work, order, names;
    SlotFindLevel(file, p.data(), prefix.slot);
    if (!IsLevelAt(prefix.slot, KeyPath{kind::kItems}.data())) {
        SlotDelete(file, p.data());
        return;
    }
    SlotFindLevel(prefix.slot, KeyPath{kind::kItems}.data(), objects.slot);
    SlotOpenLevel(file, KeyPath{top::kRecoveryWork}.data(), top.slot);
    SlotCreateLevel(top.slot, p.data(), work.slot);

    CheckObjects(run, store, prefix.slot, objects.slot, work.slot);
    uint32_t lastOrder = 0;
    if (store.order) {
        SlotOpenLevel(prefix.slot, KeyPath{kind::kOrder}.data(), order.slot);
        lastOrder = CheckOrder(run, order.slot, objects.slot, work.slot);
    }
    if (store.names) {
        SlotOpenLevel(prefix.slot, KeyPath{kind::kDisplayNames}.data(), names.slot);
        CheckNames(run, names.slot, objects.slot, work.slot);
    }
    AddMissing(run, store, order.slot, names.slot, work.slot, lastOrder);
    SlotDelete(file, KeyPath{top::kRecoveryWork}.data());
}
