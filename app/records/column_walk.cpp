// The walk over the fields of a layout, or of the whole file.
#include "records/column_walk.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "app/files/documents.h"
#include "app/records/field_refs.h"
#include "records/record_paths.h"

namespace {

constexpr uint8_t kAllFieldsKind = 10;
constexpr uint8_t kFieldObjectKind = 0;
// A portal keeps its relationship where a field object keeps its own, its
// rows in kind word 1; a field object names its portal by position in value20.
constexpr uint8_t kPortalKind = 11;
// The fields level (K3/K5) of the fifth slot, and a layout's body (K4/K5/key)
// with its object array under K4.
constexpr uint8_t kFieldsLevel[] = {4, 1, 3, 1, 5};
constexpr uint8_t kObjectArrayKey[] = {2, 1, 4};

}  // namespace

bool BeginColumnWalk(DocumentRecord* d, const uint8_t* layoutKey, uint8_t fieldsOnly,
                     uint8_t sorted, ColumnWalk* scan) {
    (void)fieldsOnly;
    *scan = ColumnWalk{};
    if (recordpaths::SameKey(layoutKey, kAllFieldsTable)) {
        NewSlot(&scan->fields);
        if (!SlotFindLevel(d->writableFile, kFieldsLevel, scan->fields)) {
            SlotFreeId(scan->fields);
            scan->fields = slots::kNoSlot;
            return false;
        }
        scan->document = d;
        return true;
    }
    const recordpaths::Path body = recordpaths::Under({4, 5}, layoutKey);
    slots::Slot probe = slots::kNoSlot;
    NewSlot(&probe);
    const bool exists = SlotFindLevel(d->workingFile, body.data(), probe);
    SlotFreeId(probe);
    if (!exists) return false;
    const int16_t list = CreateLayoutLevel(d->workingFile, body.data(), kObjectArrayKey, false);
    int16_t count = 0;
    Handle objects = GetLayoutObjectList(list, &count);
    if (!objects) return false;
    // One object per (relationship, field): the first in object order.
    std::vector<int16_t> chosen;
    std::vector<std::vector<uint8_t>> seen;
    for (int16_t i = 0; i < count; ++i) {
        const LayoutObjectEntry& e = *LayoutObjectAt(objects, i);
        if (e.kind != kFieldObjectKind) continue;
        std::vector<uint8_t> refs(2 * kFieldObjectKeyRoom);
        GetFieldObjectKeys(e, refs.data(), refs.data() + kFieldObjectKeyRoom);
        if (std::find(seen.begin(), seen.end(), refs) != seen.end()) continue;
        seen.push_back(refs);
        chosen.push_back(i);
    }
    if (sorted)
        std::stable_sort(chosen.begin(), chosen.end(), [&](int16_t a, int16_t b) {
            const Rect& ra = LayoutObjectAt(objects, a)->bounds;
            const Rect& rb = LayoutObjectAt(objects, b)->bounds;
            return ra.top != rb.top ? ra.top < rb.top : ra.left < rb.left;
        });
    scan->order = std::move(chosen);
    scan->list = list;
    scan->document = d;
    return true;
}

bool NextColumnObject(ColumnWalk* scan, uint8_t* fieldRef, ColumnObject* object,
                      int32_t* rowCount) {
    if (!scan->document) return false;
    *object = ColumnObject{};
    *rowCount = 1;
    const uint8_t none[] = {0};
    if (scan->fields != slots::kNoSlot) {
        uint8_t key[256] = {};
        if (!SlotNextKey(scan->fields, key)) return false;
        object->entry.kind = kAllFieldsKind;
        ComposeFieldRef(none, key, 1, fieldRef);
        return true;
    }
    if (scan->next >= scan->order.size()) return false;
    int16_t count = 0;
    Handle objects = GetLayoutObjectList(scan->list, &count);
    const int16_t position = scan->order[scan->next++];
    object->position = position;
    object->entry = *LayoutObjectAt(objects, position);
    ReadObjectAttributes(scan->list, object->entry, object->attributes);
    uint8_t field[kFieldObjectKeyRoom] = {}, relation[kFieldObjectKeyRoom] = {};
    GetFieldObjectKeys(object->entry, field, relation);
    ComposeFieldRef(relation, field, 1, fieldRef);
    // A field in a portal of its own relationship shows the portal's rows.
    const int16_t portal = object->entry.value20;
    if (portal >= 0 && portal < count && LayoutObjectAt(objects, portal)->kind == kPortalKind) {
        const LayoutObjectEntry& p = *LayoutObjectAt(objects, portal);
        uint8_t unused[kFieldObjectKeyRoom] = {}, shown[kFieldObjectKeyRoom] = {};
        GetFieldObjectKeys(p, unused, shown);
        if (relation[0] && recordpaths::SameKey(relation, shown))
            *rowCount = std::max<int32_t>(1, int16_t(p.kindWord1));
    }
    return true;
}

void EndColumnWalk(ColumnWalk* scan) {
    if (!scan->document) return;
    if (scan->fields != slots::kNoSlot) SlotFreeId(scan->fields);
    if (scan->list >= 0) DisposeLayoutObjectList(scan->list);
    *scan = ColumnWalk{};
}
