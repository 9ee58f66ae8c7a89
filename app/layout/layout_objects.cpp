// The layout objects read by the record layer and the walk over a layout's fields.
#include "app/layout/layout_objects.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "app/files/documents.h"
#include "app/layout/current_layout.h"
#include "app/layout/object_records.h"
#include "app/records/field_definitions.h"
#include "app/records/field_refs.h"
#include "app/records/value_accessors.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/key_paths.h"

using namespace catalog;

namespace {

// Graphic objects whose own key names a picture of the layout-picture kind.
constexpr uint8_t kGraphicObject = 2;

}  // namespace

int16_t ObjectPortalIndex(const LayoutObjectEntry* objects, int16_t count,
                          const LayoutObjectEntry& entry) {
    // value20 is trusted as a portal's position only if it lies in the list and the object there
    // is a portal.
    const int16_t p = entry.value20;
    if (p < 0 || p >= count || objects[p].kind != kPortalObject) return -1;
    return p;
}

void GetPortalRelation(const LayoutObjectEntry& e, uint8_t* relation) {
    uint8_t field[kFieldObjectKeyRoom];
    // A portal keeps its relation in the same place as a field object does; the field part is read
    // only because the call returns both.
    GetFieldObjectKeys(e, field, relation);
}

void SetPortal(LayoutObjectEntry* e, const uint8_t* relation, int16_t rows, uint16_t options) {
    const KeyPath none{};
    e->kind = kPortalObject;
    e->kindWord1 = uint16_t(rows);
    e->kindWord2 = options;
    // The field key is written empty, since a portal names a relation alone.
    SetFieldObjectKeys(e, none.data(), relation);
}

int16_t FindLayoutNumber(DocumentRecord* d, const uint8_t* relation, const uint8_t* field,
                         int16_t repetition) {
    Handle list = nullptr;
    int16_t count = 0;
    LockLayout(d, &list, &count);
    int16_t found = -1;
    for (int16_t i = 0; i < count && found < 0; ++i) {
        const LayoutObjectEntry& e = *LayoutObjectAt(list, i);
        if (e.kind != kFieldObject) continue;
        uint8_t f[kFieldObjectKeyRoom], r[kFieldObjectKeyRoom];
        GetFieldObjectKeys(e, f, r);
        // A repetition below 1 is looked for as 1. An object showing 3 repetitions matches
        // repetition 3 but not 4; the sign of the shown count does not matter here.
        if (SameKey(f, field) && SameKey(r, relation) &&
            std::abs(FieldRepetitionsShown(e)) >= std::max<int16_t>(repetition, 1))
            found = i;
    }
    if (list) UnlockLayout(d);
    return found;
}

// Starts a walk in one of two ways: over the field definitions for the all-fields layout, or over
// the layout's own object list. After true, EndLayoutObjectScan must be called to free the slot or
// list; after false nothing is left open and it must not be called.
bool BeginLayoutObjectScan(DocumentRecord* d, const uint8_t* layoutKey, LayoutObjectScan* scan) {
    *scan = LayoutObjectScan{};
    scan->document = d;
    if (SameKey(layoutKey, kAllFieldsLayout.data())) {
        const KeyPath path{top::kFields, fields::kDefinitions};
        NewSlot(&scan->fields);
        if (!SlotFindLevel(d->workingFile, path.data(), scan->fields)) {
            SlotFreeId(scan->fields);
            return false;
        }
        scan->allFields = true;
        return true;
    }
    if (layoutKey[0] == 0) return false;
    const KeyPath path = KeyPath{top::kLayouts, kind::kItems}.Add(KeyPathView::At(layoutKey));
    if (!path.ok()) return false;
    const uint8_t* level = path.data();
    // The level is probed first because CreateLayoutLevel adds an empty object list where none is
    // stored, and a layout that does not exist must not get one.
    const slots::Slot probe = [] {
        slots::Slot s = slots::kNoSlot;
        NewSlot(&s);
        return s;
    }();
    const bool exists = SlotFindLevel(d->workingFile, level, probe);
    SlotFreeId(probe);
    if (!exists) return false;
    const KeyPath objects{layout::kObjectList};
    scan->list = CreateLayoutLevel(d->workingFile, level, objects.data(), false);
    return scan->list >= 0;
}

bool NextLayoutObject(LayoutObjectScan* scan, uint8_t* ref, int16_t* objectIndex) {
    // The index stays -1 in the all-fields walk, where a field has no layout object.
    if (objectIndex) *objectIndex = -1;
    if (scan->allFields) {
        uint8_t key[kFieldRefRoom] = {};
        if (!SlotNextKey(scan->fields, key)) return false;
        const KeyPath none{};
        ComposeFieldRef(none.data(), key, 1, ref);
        return true;
    }
    int16_t count = 0;
    // The list is fetched again on each call, so nothing depends on its address between calls.
    Handle list = GetLayoutObjectList(scan->list, &count);
    while (list && scan->at < count) {
        // The position moves on before the kind is tested, so the next call resumes behind this
        // object whether it was a field or not.
        const int16_t i = scan->at++;
        const LayoutObjectEntry& e = *LayoutObjectAt(list, i);
        if (e.kind != kFieldObject) continue;
        uint8_t f[kFieldObjectKeyRoom], r[kFieldObjectKeyRoom];
        GetFieldObjectKeys(e, f, r);
        ComposeFieldRef(r, f, 1, ref);
        if (objectIndex) *objectIndex = i;
        return true;
    }
    return false;
}

void EndLayoutObjectScan(LayoutObjectScan* scan) {
    if (scan->fields != slots::kNoSlot) SlotFreeId(scan->fields);
    // A scan holds either a slot or a list, so both are tested. The list is freed without saving,
    // which suits a walk that only reads.
    if (scan->list >= 0) DisposeLayoutObjectList(scan->list);
    *scan = LayoutObjectScan{};
}

// Fills object with a copy of the layout object and ref with its field, and returns whether that
// repetition is shown. Both may be filled even when the result is false.
bool ResolveLayoutFieldRef(DocumentRecord* document, int16_t objectIndex, int16_t repetition,
                           FieldRefRecord* ref, LayoutObjectRecord* object) {
    Handle objects = nullptr;
    int16_t count = 0;
    LockLayout(document, &objects, &count);
    if (!objects) return false;
    bool shown = false;
    if (objectIndex >= 0 && objectIndex < count) {
        object->index = objectIndex;
        // The marks set below go into this copy, so the layout's own object is left unchanged.
        object->entry = *LayoutObjectAt(objects, objectIndex);
        ReadObjectAttributes(document->currentLayout, object->entry, object->attributes);
        uint8_t field[kFieldObjectKeyRoom], relation[kFieldObjectKeyRoom];
        GetFieldObjectKeys(object->entry, field, relation);
        bool relationMissing = false;
        const bool resolved =
            ResolveFieldRefKeys(document, relation, field, repetition, ref, &relationMissing);
        // The copy shows what is missing: no access through a missing
        // relationship, read only for a missing field.
        if (relationMissing)
            object->entry.state |= kObjectRelationMissing;
        else if (ref->summary.fieldClass == kFieldNone)
            object->entry.state |= kObjectFieldMissing;
        // An object showing 2 repetitions gives true for repetition 2 and false for 3, even though
        // the field was found.
        shown = resolved && std::abs(FieldRepetitionsShown(object->entry)) >= repetition;
        // ref now points to the caller's object, which must live as long as ref is used.
        ref->layoutObject = object;
    }
    UnlockLayout(document);
    return shown;
}

// The caller starts position at 0 and passes it back unchanged to go on. A graphic object found at
// 4 leaves 5 there; when none is left, position ends at the count or beyond.
bool NextGraphicObject(DocumentRecord* d, int16_t* position, uint8_t* ownKey) {
    Handle objects = nullptr;
    int16_t count = 0;
    LockLayout(d, &objects, &count);
    bool found = false;
    for (; *position < count; ++*position) {
        const LayoutObjectEntry& object = *LayoutObjectAt(objects, *position);
        if (object.kind != kGraphicObject) continue;
        // The whole key field is copied, not just the key's length, so ownKey must have room for
        // all of it.
        std::memcpy(ownKey, object.ownKey, sizeof object.ownKey);
        ++*position;
        found = true;
        break;
    }
    if (objects) UnlockLayout(d);
    return found;
}

int16_t LayoutPartAt(const DocumentRecord* d, const void* object) {
    if (!d->layoutParts || !object) return -1;
    // Only the top edge decides, so an object reaching over two parts belongs to the upper one.
    // With parts of height 100 and 50 starting at 0, a top of 99 gives part 0, 100 gives part 1
    // and 150 gives -1.
    const int16_t top = static_cast<const LayoutObjectEntry*>(object)->bounds.top;
    const auto* parts = reinterpret_cast<const LayoutPartEntry*>(*d->layoutParts);
    for (int16_t i = 0; i < d->layoutPartCount; ++i)
        if (top >= parts[i].top && top < parts[i].top + parts[i].height) return i;
    return -1;
}
