// The field index of a layout's body, built from its stored object list.
#include "app/layout/layout_field_index.h"

#include <array>
#include <span>
#include <vector>

#include "app/files/documents.h"
#include "app/layout/layout_lists.h"
#include "app/layout/layout_object_kinds.h"
#include "app/layout/layout_objects.h"
#include "app/layout/object_drawing.h"
#include "app/layout/object_records.h"
#include "app/layout/text_symbols.h"
#include "app/records/field_refs.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/key_paths.h"
#include "app/slots/work_slot.h"

using namespace catalog;

namespace {

// Keeps a level of keys inside a layout that tells which fields its body uses and at which object
// positions. BuildLayoutFieldIndex loads the stored object list and hands its objects to
// PutObjectUses, which picks out field, merge and portal uses for PutFieldUseKey to write. It
// reads the stored list, not the one a window is editing, so unsaved changes are not counted. A
// missing index is the sign that one must be built, which is why DropLayoutFieldIndex is enough to
// mark it out of date.
constexpr KeyPath kIndexKey{layout::kFieldIndex};

KeyPath LayoutLevel(const uint8_t* layoutKey) {
    return KeyPath{top::kLayouts, kind::kItems}.Add(KeyPathView::At(layoutKey));
}

// A local file opened by itself: its layouts are the window's to bring up
// to date.
bool OwnLocalFile(const DocumentRecord* d) {
    return d->workingFile != slots::kNoSlot && d->workingFile == d->databaseFile &&
           SlotEntry(d->workingFile).kind != slots::SlotKind::kGuest;
}

// The keys of one object of list index, at the index level.
void PutObjectUses(DocumentRecord* d, int16_t list, slots::Slot index, const LayoutObjectEntry& e,
                   int16_t position) {
    std::array<uint8_t, kFieldRefRoom> relation{};
    switch (e.kind) {
        case kLayoutFieldObject: {
            uint8_t field[kFieldObjectKeyRoom], related[kFieldObjectKeyRoom];
            GetFieldObjectKeys(e, field, related);
            if (field[0] != 0) PutFieldUseKey(index, kFieldUseObject, related, field, position);
            break;
        }
        case kLayoutTextObject:
            // Without this flag the text has no merge references to index, so its stored records
            // are not read.
            if (!(e.kindWord1 & kTextHasSymbols)) break;
            for (auto ref : StoredMergeRefs(ObjectText(d, list, e))) {
                uint16_t repetition = 1;
                // The reference is split in place: the relation moves to its own buffer and ref
                // keeps the field key that is written below.
                SplitFieldRef(ref.data(), relation.data(), &repetition);
                if (ref[0] != 0)
                    PutFieldUseKey(index, kFieldUseMerge, relation.data(), ref.data(), position);
            }
            break;
        case kLayoutPortalObject: {
            GetPortalRelation(e, relation.data());
            // A portal has a relation but no field, so this mark takes the place of the field key.
            constexpr KeyPath kPortalMark{field_index::kRelated};
            if (relation[0] != 0)
                PutFieldUseKey(index, kFieldUsePortal, relation.data(), kPortalMark.data(),
                               position);
            break;
        }
        default:
            break;
    }
}

}  // namespace

// The key is the relation, if there is one, then the field, then the position in two bytes, high
// byte first: position 300 ends in 1, 44. The position keeps several uses of one field apart.
bool PutFieldUseKey(slots::Slot level, uint8_t use, const uint8_t* relation, const uint8_t* field,
                    int16_t position) {
    KeyPath key;
    if (relation[0] != 0) key.Add(field_index::kRelated).Add(KeyPathView::At(relation));
    const std::array<uint8_t, 2> numbered{uint8_t(uint16_t(position) >> 8), uint8_t(position)};
    key.Add(KeyPathView::At(field)).Add(numbered);
    if (!key.ok()) return false;
    // An object use is a bare key; merge and portal uses store their use as a one-byte value.
    if (use == kFieldUseObject) return SlotPutKey(level, key.data());
    return SlotPutSized(level, key.data(), std::span<const uint8_t>(&use, 1));
}

bool LayoutHasFieldIndex(DocumentRecord* d, const uint8_t* layoutKey) {
    const KeyPath path = LayoutLevel(layoutKey).Add(layout::kFieldIndex);
    return path.ok() && SlotKeyExists(d->workingFile, path.data());
}

void DropLayoutFieldIndex(DocumentRecord* d, const uint8_t* layoutKey) {
    const KeyPath path = LayoutLevel(layoutKey).Add(layout::kFieldIndex);
    if (path.ok() && !d->readOnly) SlotDelete(d->workingFile, path.data());
}

bool BuildLayoutFieldIndex(DocumentRecord* d, const uint8_t* layoutKey) {
    const KeyPath level = LayoutLevel(layoutKey);
    if (!level.ok() || d->readOnly) return false;
    WorkSlot body;
    if (!SlotFindLevel(d->workingFile, level.data(), body.slot)) return false;
    const int16_t list =
        CreateLayoutLevel(d->workingFile, level.data(), KeyPath{layout::kObjectList}.data(), false);
    // This test comes before the old index is deleted, so a list that cannot be loaded leaves that
    // index in place.
    if (list < 0) return false;
    // Built afresh: keys of objects since removed must not stay.
    SlotDelete(body.slot, kIndexKey.data());
    WorkSlot index;
    SlotCreateLevel(body.slot, kIndexKey.data(), index.slot);
    int16_t count = 0;
    Handle objects = GetLayoutObjectList(list, &count);
    for (int16_t i = 0; objects && i < count; ++i) {
        // A copy: reading a text object's records may move the list.
        const LayoutObjectEntry e = *LayoutObjectAt(objects, i);
        // Objects deleted but kept for undo are skipped, yet they still count in i, so the indexed
        // positions match those in the stored list.
        if (!(e.state & kObjectDeletedForUndo)) PutObjectUses(d, list, index.slot, e, i);
        objects = GetLayoutObjectList(list, &count);
    }
    DisposeLayoutObjectList(list);
    return true;
}

bool GiveLayoutsTheirFieldIndexes(DocumentRecord* d) {
    if (!OwnLocalFile(d)) return true;
    WorkSlot layouts;
    if (!SlotFindLevel(d->workingFile, KeyPath{top::kLayouts, kind::kItems}.data(), layouts.slot))
        return true;
    // The keys are gathered first, so the walk over the level has ended before any index is
    // written below it.
    std::vector<std::array<uint8_t, kReturnedKeyRoom + 1>> keys;
    std::array<uint8_t, kReturnedKeyRoom + 1> key{};
    while (SlotNextKey(layouts.slot, key.data())) keys.push_back(key);
    for (const auto& k : keys) {
        if (LayoutHasFieldIndex(d, k.data())) continue;
        // False means that at least one layout lacks its index and the file cannot be written.
        if (d->readOnly) return false;
        BuildLayoutFieldIndex(d, k.data());
    }
    return true;
}
