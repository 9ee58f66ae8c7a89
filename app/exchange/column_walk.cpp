// The columns of a table over the layout walk.
#include "exchange/column_walk.h"

#include <algorithm>
#include <utility>

#include "app/records/field_refs.h"
#include "app/slots/key_paths.h"

namespace {

// Turns a scan of layout objects into a sequence of columns, in one of two ways. For a layout,
// BeginColumnWalk runs the whole scan at once and keeps the chosen object positions in `order`,
// which NextColumnObject then steps through. For all fields nothing is gathered, and each call
// draws straight from the scan. EndColumnWalk closes the scan, which must stay open until then
// because its object list is read at every step.
constexpr uint8_t kAllFieldsKind = 10;

}  // namespace

bool BeginColumnWalk(DocumentRecord* d, const uint8_t* layoutKey, uint8_t sorted,
                     ColumnWalk* walk) {
    *walk = ColumnWalk{};
    // A walk that cannot begin holds nothing to end.
    if (!BeginLayoutObjectScan(d, layoutKey, &walk->scan)) return false;
    // Set before the objects are gathered, since from here on EndColumnWalk has a scan to close.
    walk->open = true;
    if (walk->scan.allFields) return true;
    // One column per (relationship, field): its first object.
    std::vector<std::vector<uint8_t>> seen;
    uint8_t ref[kFieldRefRoom] = {};
    int16_t index = -1;
    while (NextLayoutObject(&walk->scan, ref, &index)) {
        // The whole length-prefixed reference is the key. If objects 2, 5 and 7 show fields A, B
        // and A, the order becomes 2, 5.
        std::vector<uint8_t> key(ref, ref + ref[0] + 1);
        if (std::find(seen.begin(), seen.end(), key) != seen.end()) continue;
        seen.push_back(std::move(key));
        walk->order.push_back(index);
    }
    int16_t count = 0;
    Handle objects = GetLayoutObjectList(walk->scan.list, &count);
    // Objects with the same top and left keep their object order, as the sort is stable. Corners
    // (top 10, left 50), (10, 20) and (5, 90) come out as third, second, first.
    if (sorted)
        std::stable_sort(walk->order.begin(), walk->order.end(), [&](int16_t a, int16_t b) {
            const Rect& ra = LayoutObjectAt(objects, a)->bounds;
            const Rect& rb = LayoutObjectAt(objects, b)->bounds;
            return ra.top != rb.top ? ra.top < rb.top : ra.left < rb.left;
        });
    return true;
}

bool NextColumnObject(ColumnWalk* walk, uint8_t* fieldRef, ColumnObject* object,
                      int32_t* rowCount) {
    if (!walk->open) return false;
    *object = ColumnObject{};
    *rowCount = 1;
    if (walk->scan.allFields) {
        // The position stays -1 here, which later marks the record as a short one.
        object->entry.kind = kAllFieldsKind;
        return NextLayoutObject(&walk->scan, fieldRef, nullptr);
    }
    if (walk->next >= walk->order.size()) return false;
    int16_t count = 0;
    Handle objects = GetLayoutObjectList(walk->scan.list, &count);
    const int16_t position = walk->order[walk->next++];
    const LayoutObjectEntry* all = LayoutObjectAt(objects, 0);
    object->position = position;
    object->entry = all[position];
    ReadObjectAttributes(walk->scan.list, object->entry, object->attributes);
    uint8_t field[kFieldObjectKeyRoom] = {}, relation[kFieldObjectKeyRoom] = {};
    GetFieldObjectKeys(object->entry, field, relation);
    ComposeFieldRef(relation, field, 1, fieldRef);
    // A field of the portal's own relationship shows the portal's rows, or
    // every related record when the portal scrolls.
    const int16_t portal = ObjectPortalIndex(all, count, object->entry);
    // A field with an empty relationship key keeps the row count of 1 even inside a portal. So
    // does one whose relationship differs from the portal's.
    if (portal >= 0 && relation[0]) {
        uint8_t shown[kFieldObjectKeyRoom] = {};
        GetPortalRelation(all[portal], shown);
        if (SameKey(relation, shown))
            *rowCount = PortalOptions(all[portal]) & kPortalShowsAllRows
                            ? kAllRelatedRows
                            : std::max<int32_t>(1, PortalRows(all[portal]));
    }
    return true;
}

// The reset clears `open`, so a second call closes nothing twice.
void EndColumnWalk(ColumnWalk* walk) {
    if (walk->open) EndLayoutObjectScan(&walk->scan);
    *walk = ColumnWalk{};
}
