// Recover: the layouts of K4/K5, their object lists and the layout order.
#include <array>
#include <cstring>

#include "app/layout/object_records.h"
#include "app/recover/recover_repairs.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/key_paths.h"
#include "app/slots/typed_slots.h"
#include "app/slots/work_slot.h"
#include "app/support/shell_strings.h"
#include "recover/recover_walk.h"

using namespace catalog;

namespace {

using namespace recover;

// Inside a layout's level.
constexpr uint8_t kNameList = 11, kCopyName = 6;
// Object kinds the repair looks at.
constexpr uint8_t kField = 0, kText = 1, kPicture = 2, kGroupBegin = 8, kGroupEnd = 9;
// A key of that many bytes or more cannot be a layout id the counter keeps.
constexpr uint8_t kLongestCountedId = 6;
// The setup record: 15 bytes, a window rectangle at 8 of 36 units each way.
constexpr uint8_t kSetupSize = 15;
// A typed constant rather than a plain number, because PutSetupRecord copies its two bytes
// straight into the record.
constexpr int16_t kSetupInset = 36;
// A part record of K10: 31 bytes.
constexpr uint8_t kPartRecordSize = 31;

// key followed by an empty segment: writing it makes key an empty level.
void PutEmptyLevel(Slot slot, const uint8_t* key) {
    KeyPath path;
    SlotPutKey(slot, path.Add(KeyPathView::At(key)).EndEmpty().data());
}

// Byte 0 is the length, 15, and the offsets count from it. The four 16-bit values at 8, 10, 12 and
// 14 become 36 and the rest stays zero.
void PutSetupRecord(Slot layout) {
    std::array<uint8_t, 16> record{};
    record[0] = kSetupSize;
    for (size_t at = 8; at < 16; at += 2) std::memcpy(&record[at], &kSetupInset, 2);
    SlotPutWordsRectRecord(layout, KeyPath{layout::kSetup}.data(), record.data());
}

// Entries of K10 whose level lacks a 31-byte record K2 go.
void CheckLayoutParts(RecoveryRun& run, Slot layout) {
    // The parts level is created when the layout has none, and the walk below then finds nothing
    // to check.
    WorkSlot parts, part;
    if (IsLevelAt(layout, KeyPath{layout::kParts}.data()))
        SlotFindLevel(layout, KeyPath{layout::kParts}.data(), parts.slot);
    else
        SlotCreateLevel(layout, KeyPath{layout::kParts}.data(), parts.slot);
    // Sets the place after the counter entry, which has no record K2 and would otherwise be
    // deleted as a damaged part.
    SlotKeyExists(parts.slot, KeyPath{kCounter}.data());
    Key key{}, record{};
    while (!run.aborted && SlotNextKey(parts.slot, key.data())) {
        // The tests depend on their order: part must stand on the entry's level before its record
        // can be read through it.
        const bool sound =
            SlotFindLevel(parts.slot, key.data(), part.slot) &&
            SlotGet(part.slot, KeyPath{layout_part::kRecord}.data(), record.data()) &&
            record[0] == kPartRecordSize;
        if (!sound) SlotDelete(parts.slot, key.data());
    }
}

// The own key as a value naming a picture: empty when its length byte is
// damaged.
Key OwnKeyValue(const LayoutObjectEntry& entry) {
    Key value{};
    // The length is checked against the size of ownKey before it is used, so the copy cannot read
    // past the field.
    if (IsSerialWithin(entry.ownKey, sizeof entry.ownKey))
        std::memcpy(value.data(), entry.ownKey, size_t(entry.ownKey[0]) + 1);
    return value;
}

// The entry is passed by value, so emptying its key changes only what DeleteLayoutObject is told,
// not the entry in the list.
void DeleteObject(const LayoutObjectCheck& check, int16_t position, LayoutObjectEntry entry) {
    // The records of a damaged own key are not the object's.
    if (!IsSerialWithin(entry.ownKey, sizeof entry.ownKey)) entry.ownKey[0] = 0;
    DeleteLayoutObject(check.list, position, entry);
}

// Fetches the list anew on each call and returns a copy, so callers hold no pointer into a list
// that they are deleting from. The position must lie within the current count, as the result is
// dereferenced unchecked.
LayoutObjectEntry ObjectAt(int16_t list, int16_t position) {
    int16_t count = 0;
    return *LayoutObjectAt(GetLayoutObjectList(list, &count), position);
}

// Every group begin and end goes, last to first.
void DissolveGroups(const LayoutObjectCheck& check) {
    int16_t count = 0;
    GetLayoutObjectList(check.list, &count);
    // Going backwards keeps the positions still to be visited valid: with groups at 1 and 3,
    // deleting 3 leaves the other at 1. Objects inside the groups stay, now ungrouped.
    for (int16_t i = int16_t(count - 1); i >= 0; --i) {
        const LayoutObjectEntry entry = ObjectAt(check.list, i);
        if (entry.kind == kGroupBegin || entry.kind == kGroupEnd) DeleteObject(check, i, entry);
    }
}

}  // namespace

// A false result means that the object has already been deleted, so the caller must not use that
// position for it again. An empty relation key is accepted, an empty field key is left to
// IsSerialWithin.
bool CheckFieldObject(const LayoutObjectCheck& check, int16_t position, LayoutObjectEntry entry) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(&entry);
    const uint8_t* field = bytes + kFieldObjectKeyAt;
    const uint8_t* relation = bytes + kFieldObjectRelationAt;
    if (IsSerialWithin(field, kFieldObjectKeyRoom) &&
        (relation[0] == 0 || IsSerialWithin(relation, kFieldObjectKeyRoom)))
        return true;
    DeleteObject(check, position, entry);
    return false;
}

bool CheckObjectKey(const LayoutObjectCheck& check, int16_t position, LayoutObjectEntry entry) {
    // The key's form is checked first, so that a damaged one is never used for the look-up.
    if (IsSerialWithin(entry.ownKey, sizeof entry.ownKey) &&
        SlotKeyExists(check.objectRecords, entry.ownKey))
        return true;
    DeleteObject(check, position, entry);
    return false;
}

void RepairLayoutObjects(RecoveryRun& run, Slot layout) {
    WorkSlot records;
    SlotOpenLevel(layout, KeyPath{layout::kAttributes}.data(), records.slot);
    Key last{};
    // Moves the place behind the last entry, so that the step back gives the highest key. The
    // counter is set before objects are deleted below, and their removal does not lower it.
    SlotKeyExists(records.slot, KeyPath{kPastLast}.data());
    if (SlotPrevKey(records.slot, last.data()))
        SlotPut(records.slot, KeyPath{kCounter}.data(), last.data());

    LayoutObjectCheck check{
        CreateLayoutLevel(layout, nullptr, KeyPath{layout::kObjectList}.data(), false),
        records.slot};
    // A negative number means no list was opened, so this path returns without disposing of one.
    if (check.list < 0) {
        // A list that cannot be read is no list: the layout keeps none.
        SlotDelete(layout, KeyPath{layout::kObjectList}.data());
        PutEmptyLevel(layout, KeyPath{layout::kObjectList}.data());
        return;
    }
    int16_t count = 0;
    GetLayoutObjectList(check.list, &count);
    bool changed = false, unbalanced = false;
    // Begins count up and ends count down. As the walk runs from the back, depth is negative
    // inside a well-formed group and returns to 0 at its begin.
    int32_t depth = 0;
    for (int16_t i = int16_t(count - 1); i >= 0; --i) {
        const LayoutObjectEntry entry = ObjectAt(check.list, i);
        bool kept = true;
        switch (entry.kind) {
            case kField:
                // The second check must not run after the first has failed: the object at i is
                // gone by then, and another deletion there would hit its neighbour.
                kept = CheckFieldObject(check, i, entry) && CheckObjectKey(check, i, entry);
                break;
            case kText:
                kept = CheckObjectKey(check, i, entry);
                break;
            case kPicture:
                // CountLibraryUse only reports the result, so the deletion is done here. The uses
                // have to be counted before the K31 objects are checked, because CheckLibraryItem
                // compares its stored counts with them.
                kept = CountLibraryUse(run, OwnKeyValue(entry).data(), 1);
                if (!kept) DeleteObject(check, i, entry);
                break;
            case kGroupBegin:
                ++depth;
                break;
            case kGroupEnd:
                --depth;
                break;
            default:
                break;
        }
        if (!kept) {
            changed = true;
            // Removing an object inside a group also marks the list. For begin, text, end with a
            // damaged text, depth is -1 when the text goes, and all groups of the layout are then
            // dissolved.
            unbalanced = unbalanced || depth != 0;
        }
    }
    unbalanced = unbalanced || depth != 0;
    if (unbalanced) DissolveGroups(check);
    // A list that needed no repair is not written back.
    if (changed || unbalanced) SaveLayoutObjects(check.list);
    DisposeLayoutObjectList(check.list);
}

// Also works on a level that has just been created: each missing entry gets a default, which is
// how RebuildLayouts makes its replacement layout.
void RepairLayout(RecoveryRun& run, Slot layout) {
    if (!SlotKeyExists(layout, KeyPath{layout::kName}.data())) {
        Key name{};
        GetIndexedString(name.data(), kNameList, kCopyName);
        SlotPut(layout, KeyPath{layout::kName}.data(), name.data());
    }
    if (!SlotKeyExists(layout, KeyPath{layout::kSetup}.data())) PutSetupRecord(layout);
    // These levels must exist before RepairLayoutObjects, which opens the attributes and reads the
    // object list.
    for (uint8_t id : {layout::kAttributes, layout::kTexts, layout::kObjectList})
        if (!IsLevelAt(layout, KeyPath{id}.data())) PutEmptyLevel(layout, KeyPath{id}.data());
    RepairLayoutObjects(run, layout);
    CheckLayoutParts(run, layout);
    SlotDelete(layout, KeyPath{layout::kFieldIndex}.data());
}

void RebuildLayouts(RecoveryRun& run) {
    RecoverStage(run, 5, run.layoutsFound);
    const Slot file = run.newFile;
    SlotDelete(file, KeyPath{document::kPreferences}.data());
    WorkSlot layouts, objects, layout;
    SlotOpenLevel(file, KeyPath{top::kLayouts}.data(), layouts.slot);
    SlotDelete(layouts.slot, KeyPath{kind::kNameIndex}.data());
    SlotOpenLevel(layouts.slot, KeyPath{kind::kItems}.data(), objects.slot);

    // The callback accepts every level once it is repaired, so no layout is dropped for its
    // contents.
    IdWalk walk = CheckIdLevels(run, objects.slot, [](RecoveryRun& r, Slot level) {
        RepairLayout(r, level);
        return true;
    });
    const int32_t c = walk.kept;
    Key& lastId = walk.lastId;
    // An id too long for the counter is replaced by the three-byte counter key. lastId refers into
    // walk, so the change is made there.
    if (lastId[0] >= kLongestCountedId) std::memcpy(lastId.data(), KeyPath{kCounter}.data(), 3);
    if (c > 0)
        SlotPut(layouts.slot, KeyPath{kCounter}.data(), lastId.data());
    else
        SlotDelete(layouts.slot, KeyPath{kCounter}.data());

    const OrderCheck order = CheckOrderLevel(run, layouts.slot, objects.slot, c, c);
    // A cancelled run stops here as well: its count may be 0 merely because the walk ended early,
    // which does not show that the file has no layouts.
    if (c > 0 || run.aborted) return;
    // Nothing usable is left: one new, empty layout becomes the current one.
    Key id{};
    NextSerialNumber(layouts.slot, id.data());
    SlotCreateLevel(objects.slot, id.data(), layout.slot);
    RepairLayout(run, layout.slot);
    // The new layout is entered in the order only if that level was kept, under the number after
    // the last one: 1 if the last was 0.
    if (order.kept) {
        WorkSlot orderLevel;
        SlotFindLevel(layouts.slot, KeyPath{kind::kOrder}.data(), orderLevel.slot);
        const uint16_t number = uint16_t(order.lastNumber + 1);
        SlotPut(orderLevel.slot, NumberedKey(number).data(), id.data());
    }
    WorkSlot settings;
    SlotOpenLevel(file, KeyPath{top::kDocument}.data(), settings.slot);
    SlotDelete(settings.slot, KeyPath{document::kPreferences}.data());
    // Makes the new layout the current one, so the setting does not name a layout that is gone.
    SlotPut(settings.slot, KeyPath{document::kCurrentLayout}.data(), id.data());
}
