// Tab stops and the walk through a layout's tab order.
#include "app/docwindow/tab_stops.h"

#include "app/docwindow/doc_window.h"
#include "app/docwindow/record_commits.h"
#include "app/layout/current_layout.h"
#include "app/layout/layout_objects.h"
#include "app/layout/object_records.h"
#include "app/records/related_sets.h"
#include "app/scripts/script_state.h"
#include "app/support/errors.h"

namespace {

// The locked object array of the current layout for the scope.
class LockedLayout {
  public:
    // Locks on construction and unlocks on leaving the scope, but just if a list was obtained.
    // Pointers from objects() must not be used after that.
    explicit LockedLayout(DocumentRecord* d) : d_(d) { LockLayout(d, &list_, &count_); }
    ~LockedLayout() {
        if (list_) UnlockLayout(d_);
    }
    LockedLayout(const LockedLayout&) = delete;
    LockedLayout& operator=(const LockedLayout&) = delete;
    // Points at the first entry, so callers index it like an array up to count(). Null without a
    // list, which callers must test.
    const LayoutObjectEntry* objects() const { return list_ ? LayoutObjectAt(list_, 0) : nullptr; }
    int16_t count() const { return count_; }

  private:
    DocumentRecord* d_;
    Handle list_ = nullptr;
    int16_t count_ = 0;
};

class LoadedTabOrder {
  public:
    explicit LoadedTabOrder(DocumentRecord* d) { LoadTabOrder(d->currentLayout, &order_); }
    ~LoadedTabOrder() { DisposeTabOrder(&order_); }
    // Copying is barred because two copies would both dispose of the same loaded order.
    LoadedTabOrder(const LoadedTabOrder&) = delete;
    LoadedTabOrder& operator=(const LoadedTabOrder&) = delete;
    TabOrder* operator->() { return &order_; }
    TabOrder* get() { return &order_; }

  private:
    TabOrder order_;
};

bool InRange(int16_t object, int16_t count) {
    return object >= 0 && object < count;
}

// The object must already be in range, as it indexes the array directly. A negative result means
// the object is in no portal.
int16_t PortalOf(const LayoutObjectEntry* objects, int16_t count, int16_t object) {
    return ObjectPortalIndex(objects, count, objects[object]);
}

// Writes the portal even when it returns false, so callers must look at the result first.
bool ActivePortal(DocumentRecord* d, int16_t* portal) {
    const ActiveFieldState& a = ActiveField();
    *portal = a.portalObject;
    return DocumentHoldsActiveField(d) && a.portalObject >= 0;
}

}  // namespace

// Tells whether the Tab key may stop at an object. The flag tests come first and hold in both
// modes, so a script-only object is a stop just while a script runs. With resolve set, a field
// object must also have a field reference that resolves.
bool IsTabStop(DocumentRecord* d, const LayoutObjectEntry& e, uint8_t anyClass, uint8_t resolve) {
    const uint8_t first = FirstObjectFlags(e), second = SecondObjectFlags(e);
    if ((first & kObjectNoInsertion) || ((second & kObjectScriptOnly) && !CurrentScript().running))
        return false;
    const uint8_t fieldClass = ObjectFieldClass(e), type = ObjectFieldType(e);
    bool stop = false;
    switch (d->windowMode) {
        case kModeFind:
            // Find accepts data and calculation fields but not globals, and no containers.
            stop = (fieldClass == kFieldData || fieldClass == kFieldStoredCalc ||
                    fieldClass == kFieldUnstoredCalc) &&
                   type != kFieldContainer;
            break;
        case kModeBrowse:
            // anyClass skips the class test and the not-in-Browse flag, but not the insertion and
            // script-only tests above.
            stop = anyClass || ((fieldClass == kFieldData || fieldClass == kFieldGlobal) &&
                                !(first & kObjectNotInBrowse));
            break;
        default:
            return false;
    }
    if (!stop || !IsRecordRowValid(d, e)) return false;
    if (!resolve || e.kind != kFieldObject) return true;
    uint8_t field[kFieldObjectKeyRoom], relation[kFieldObjectKeyRoom];
    GetFieldObjectKeys(e, field, relation);
    FieldRefRecord ref;
    return ResolveFieldRefByParts(d, relation, field, &ref);
}

// Steps from the portal's last tab stop to its first one a row further. True means that row,
// object and repetition hold the new place. False leaves the row alone, but object and repetition
// may have been set to the portal's last stop, which FirstPortalField uses.
bool NextPortalRow(DocumentRecord* d, const LayoutObjectEntry* objects, uint8_t forward,
                   int16_t portal, int32_t* row, int16_t* object, int16_t* repetition) {
    int16_t count = 0;
    GetLayoutObjectList(d->currentLayout, &count);
    LoadedTabOrder order(d);
    if (order->count == 0 || !InRange(portal, count)) return false;
    auto inPortal = [&](int16_t o) {
        return InRange(o, count) && PortalOf(objects, count, o) == portal;
    };
    auto isStop = [&](int16_t o) { return InRange(o, count) && IsTabStop(d, objects[o], 0, 1); };

    // The last tab stop of the portal in the step direction.
    int16_t o = -1, r = 1;
    // With at on -1 the walk starts outside the entries. NextTabOrderEntry's flag means backward,
    // so passing forward here walks against the step, and the first stop met is the last one in
    // the step's direction.
    order->at = -1;
    bool found = false;
    for (int16_t i = 0; i < order->count; ++i) {
        NextTabOrderEntry(order.get(), forward, &o, &r);
        if (inPortal(o) && isStop(o)) {
            found = true;
            break;
        }
    }
    if (!found) return false;
    if (o != *object || r != *repetition) {
        *object = o;
        *repetition = r;
        return false;
    }
    // The current field ends the row: the portal's first tab stop, a row on.
    bool outside = false;
    // With a tab stop outside the portal, running off the rows must lead out of it. Without one,
    // the rows wrap around instead.
    for (int16_t i = 0; i < order->count; ++i)
        if (!inPortal(order->entries[i][0]) && isStop(order->entries[i][0])) outside = true;
    order->at = -1;
    for (int16_t i = 0; i < order->count; ++i) {
        NextTabOrderEntry(order.get(), !forward, &o, &r);
        if (!inPortal(o) || !isStop(o)) continue;
        int32_t next = *row + (forward ? 1 : -1);
        const int32_t max = PortalRowCount(d, portal, &objects[portal]);
        // Of 5 rows, going forward from 5 gives 6 and wraps to 1; going back from 1 gives 0 and
        // wraps to 5. A portal with no rows still fails the range test below.
        if (!outside) {
            if (next < 1) next = max;
            if (next > max) next = 1;
        }
        if (next < 1 || next > max) return false;
        *row = next;
        *object = o;
        *repetition = r;
        return true;
    }
    return false;
}

// Tries a row step inside the active portal first, in Browse, and otherwise walks the tab order
// from the current place. If no tab stop is found, row, object and repetition stay as they were.
void NextTabStop(DocumentRecord* d, uint8_t forward, int32_t* row, int16_t* object,
                 int16_t* repetition) {
    LockedLayout layout(d);
    const LayoutObjectEntry* objects = layout.objects();
    if (!objects) return;
    const int16_t count = layout.count();
    int16_t active = -1;
    const bool inPortal = ActivePortal(d, &active);
    if (inPortal && d->windowMode == kModeBrowse) {
        // Copies, because NextPortalRow may change object and repetition even when it returns
        // false, and the walk below needs the true starting place.
        int32_t r = *row;
        int16_t o = *object, rep = *repetition;
        if (NextPortalRow(d, objects, forward, active, &r, &o, &rep)) {
            *row = r, *object = o, *repetition = rep;
            return;
        }
    }
    LoadedTabOrder order(d);
    int16_t o = *object, r = *repetition;
    SetTabOrderPosition(order.get(), !forward, &o, &r);
    int16_t firstNonStop = -1;
    while (NextTabOrderEntry(order.get(), !forward, &o, &r)) {
        if (InRange(o, count) && IsTabStop(d, objects[o], 0, 1)) {
            const int16_t portal = PortalOf(objects, count, o);
            // Outside portals the row is 0. Entering another portal starts at row 1 going forward
            // or at its last row going back; a further stop in the active portal keeps the row.
            if (portal < 0)
                *row = 0;
            else if (!(inPortal && portal == active))
                *row = forward ? 1 : PortalRowCount(d, portal, &objects[portal]);
            *object = o;
            *repetition = r;
            return;
        }
        // Remembers the first entry that was no stop. Meeting it again means the walk has gone
        // round, and without this test it would not end on a layout with no stops.
        if (firstNonStop == -1)
            firstNonStop = order->at;
        else if (order->at == firstNonStop)
            return;  // no tab stop at all
    }
}

// Finds a field in the given portal, or in whichever portal comes first when *portal is negative.
// *object stays -1 when none fits.
void FirstPortalField(DocumentRecord* d, int16_t* portal, int16_t* object, int16_t* repetition) {
    *object = -1;
    *repetition = 1;
    LockedLayout layout(d);
    const LayoutObjectEntry* objects = layout.objects();
    if (!objects) return;
    if (*portal >= 0) {
        int32_t row = 1;
        int16_t o = -1, r = 1;
        // With forward 0 the search for the last stop runs from the start of the tab order, so it
        // finds the portal's first stop. As o is -1, that stop differs from it and comes back
        // through o and r, though the call returns false.
        NextPortalRow(d, objects, 0, *portal, &row, &o, &r);
        if (o != -1) {
            *object = o;
            *repetition = r;
            return;
        }
    }
    // Without a stop in the tab order, the first suitable field in object order is taken. This
    // looser test checks just the two flags, not the field's class or the mode.
    for (int16_t i = 0; i < layout.count(); ++i) {
        const LayoutObjectEntry& e = objects[i];
        const int16_t p = PortalOf(objects, layout.count(), i);
        if (e.kind != kFieldObject || p < 0 || (*portal >= 0 && p != *portal)) continue;
        if ((FirstObjectFlags(e) & kObjectNoInsertion) ||
            (SecondObjectFlags(e) & kObjectScriptOnly))
            continue;
        *portal = p;
        *object = i;
        return;
    }
}

// With neither restart nor step it just reports the active field. A step starts from that field,
// or from the beginning if restart is set or no field is active; restart alone moves on just when
// there is no current object.
void CurrentOrNextTabStop(DocumentRecord* d, uint8_t restart, uint8_t step, uint8_t forward,
                          int32_t* row, int16_t* object, int16_t* repetition) {
    const ActiveFieldState& a = ActiveField();
    if ((restart && step) || !DocumentHoldsActiveField(d)) {
        *row = 1, *object = -1, *repetition = -1;
    } else {
        *row = a.portalRow, *object = a.object, *repetition = a.repetition;
    }
    if (step || (restart && *object == -1)) NextTabStop(d, forward, row, object, repetition);
}

void EnterNextField(DocumentRecord* d, uint8_t step, uint8_t forward) {
    if (d->windowMode != kModeBrowse && d->windowMode != kModeFind) return;
    // The record is committed before the field is left; if that fails, the selection stays where
    // it is.
    if (!CommitRecord(0, 1, 1, nullptr)) return;
    int32_t row = 1;
    int16_t object = -1, repetition = 1;
    CurrentOrNextTabStop(d, 0, step, forward, &row, &object, &repetition);
    const int32_t startRow = row;
    const int16_t startObject = object, startRepetition = repetition;
    int16_t error = 0;
    for (;;) {
        error = SelectRecordByRelation(d->currentInstance, row, object, repetition);
        ReportError(error);
        // When stepping, a place whose record or field doesn't exist is passed over for the next
        // stop. Success, another error or a call without step ends the loop.
        if (!step || (error != kNoSuchRecord && error != kFieldNotThere)) break;
        NextTabStop(d, forward, &row, &object, &repetition);
        // Back at the first place tried, the round is complete. This also ends the loop when
        // NextTabStop finds nothing and leaves the place unchanged.
        if (row == startRow && object == startObject && repetition == startRepetition) break;
    }
    if ((object == -1 || error == kNoSuchRecord) && CountRelatedRecords(d->currentInstance) == 0)
        ReportError(kNoRecordsPresent);
}
