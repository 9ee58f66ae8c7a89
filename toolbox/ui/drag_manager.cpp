// The drag manager's start, its drags and what their handlers ask of them:
// QXOLE bound by name, drags made and freed, TrackDrag, and the queries of
// bounds, attributes, mouse and modifiers.
#include <initializer_list>
#include <new>

#include "toolbox/port_coords.h"
#include "ui/drag_internal.h"
#include "win/input.h"
#include "win/modules.h"
#include "win/profile.h"
#include "win/user.h"

namespace qxtools::drag {

// Connects the drag calls to QXOLE through one shared DragState, which holds the bound entries and
// the drag in progress. DragInit has to succeed first: until then the entry pointers are null and
// NewDrag refuses. A sent drag goes from NewDrag through SetDragItemBounds and TrackDrag to
// DisposeDrag; TrackDrag fills the tracking record that the bounds, origin and attribute queries
// read. A received drag has no tracking record, so those queries fail or give a fixed answer.
DragState& State() {
    static DragState state;
    return state;
}

void ResetDragManager() {
    // The entry pointers become null again and on becomes false, so DragInit has to bind once
    // more. Drags still alive are not freed here.
    State() = DragState{};
}

Point MousePoint() {
    POINT p{};
    GetCursorPos(&p);
    return MakePoint(int16_t(p.x), int16_t(p.y));
}

DragReference NewReceivedDrag(IDataObject* data) {
    // The empty braces zero every field, which is what makes this a received drag: owner 0, no
    // tracking record, nothing cached.
    auto* drag = new (std::nothrow) DragRecord{};
    if (!drag) return nullptr;
    drag->dataObject = data;
    State().ole.AddRef(data);
    return drag;
}

namespace {

constexpr char kOleLibrary[] = "QXOLE.DLL";

// All 13 entries, in order, stopping at the first missing one.
bool BindEntries(HMODULE ole, OleEntries& out) {
// Expands to one lookup and one test per entry. A missing entry leaves out partly filled, so the
// caller must not use it after false.
#define QX_DRAG_BIND(result, name, exported, params)                        \
    out.name = QxProcAs<decltype(out.name)>(GetProcAddress(ole, exported)); \
    if (!out.name) return false;
    QX_DRAG_ENTRIES(QX_DRAG_BIND)
#undef QX_DRAG_BIND
    return true;
}

// The right and bottom edges are outside: a window from 100 to 200 holds x 199 but not 200. A null
// window, or one whose rectangle cannot be read, counts as outside.
bool Inside(HWND window, POINT p) {
    RECT r{};
    return window && GetWindowRect(window, &r) && p.x >= r.left && p.x < r.right && p.y >= r.top &&
           p.y < r.bottom;
}

// The attributes where the mouse is now: inside the source window, inside
// the sender's window, or (for good) having left it.
void UpdateAttributes(DragReference drag) {
    const DragTrackingRecord* t = drag->tracking;
    // TrackDrag clears both windows when it ends, so from then on the attributes keep their last
    // value.
    if (!t || !t->sourceWindow || !t->senderWindow) return;
    POINT p{};
    GetCursorPos(&p);
    DragAttributes a = drag->attributes;
    a = Inside(t->sourceWindow, p) ? a | kDragInsideSourceWindow : a & ~kDragInsideSourceWindow;
    // The two inside bits follow the mouse, but the has-left bit is never cleared here. After
    // leaving and coming back, a drag has both the inside-sender and has-left bits set.
    if (Inside(t->senderWindow->port.window, p))
        a |= kDragInsideSenderWindow;
    else
        a = (a & ~kDragInsideSenderWindow) | kDragHasLeftSenderWindow;
    drag->attributes = a;
}

}  // namespace
}  // namespace qxtools::drag

using namespace qxtools::drag;

QXTOOLS_API int32_t DragInit(void) {
    DragState& s = State();
    if (s.on) return 1;
    // GetModuleHandleA finds a library already in the process and does not load it. When QXOLE is
    // not there yet the answer is 0, and a later call can still succeed.
    HMODULE ole = GetModuleHandleA(kOleLibrary);
    if (!ole) return 0;
    s.scrollInset = int32_t(GetProfileIntA("windows", "DragScrollInset", 11));
    s.scrollDelay = int32_t(GetProfileIntA("windows", "DragScrollDelay", 50));
    s.scrollInterval = int32_t(GetProfileIntA("windows", "DragScrollInterval", 50));
    // Binding goes to a local copy, so a missing entry leaves the shared state off and its entries
    // untouched.
    OleEntries bound;
    if (!BindEntries(ole, bound)) return 0;
    s.ole = bound;
    s.on = true;
    return 1;
}

QXTOOLS_API OSErr NewDrag(DragReference* drag) {
    if (!drag) return paramErr;
    *drag = nullptr;
    if (!State().on) return memFullErr;
    auto* d = new (std::nothrow) DragRecord{};
    if (!d) return memFullErr;
    // The drag's own address is the reference handed to RenderFlavor, so the record has to stay at
    // this address while the data object can still ask for data.
    d->dataObject = State().ole.NewDataObj(RenderFlavor, reinterpret_cast<intptr_t>(d));
    if (!d->dataObject) {
        delete d;
        return memFullErr;
    }
    d->owner = 1;
    // This may fail without failing the drag: code that uses the tracking record tests it for null
    // first.
    d->tracking = new (std::nothrow) DragTrackingRecord{};
    State().ole.AddRef(d->dataObject);
    *drag = d;
    return noErr;
}

QXTOOLS_API OSErr DisposeDrag(DragReference drag) {
    if (!drag) return noErr;
    // The cache and the data object go before the record they belong to. Release undoes the AddRef
    // made when the drag was built; a sent drag then also gives up the object NewDataObj made for
    // it.
    ReleaseCache(drag);
    State().ole.Release(drag->dataObject);
    if (drag->owner) State().ole.DeleteDataObj(drag->dataObject);
    if (State().inProgress == drag) State().inProgress = nullptr;
    delete drag->tracking;
    delete drag;
    return noErr;
}

QXTOOLS_API OSErr SetDragSendProc(DragReference drag, DragSendDataProc proc, void* refCon) {
    if (!drag) return paramErr;
    drag->sendProc = proc;
    drag->sendRefCon = refCon;
    return noErr;
}

// Runs a sent drag through QXOLE's DoDragDrop and turns its result into an error code and the
// copied flag. Result 1 gives noErr with copied 1, 0 gives noErr with copied 0, -2 gives
// kDragCancelled, and other values give paramErr.
QXTOOLS_API OSErr TrackDrag(DragReference drag, HWND window, WindowPtr sender, Point mouse, HRGN,
                            Boolean* copied) {
    if (copied) *copied = 1;
    if (!drag || !drag->owner) return paramErr;
    // The bounds are carried over because SetDragItemBounds may have set them before tracking
    // began.
    if (drag->tracking) *drag->tracking = {window, sender, drag->tracking->bounds, mouse};
    State().inProgress = drag;
    const int32_t result = State().ole.DoDragDrop(PointH(mouse), PointV(mouse), drag->dataObject);
    OSErr err = paramErr;
    if (result == 1 || result == 0) err = noErr;
    if (result == 0 && copied) *copied = 0;
    if (result == -2) err = kDragCancelled;
    // Has to run before the windows are cleared below, as it does nothing without them. It fixes
    // the attributes at the place where the mouse ended.
    UpdateAttributes(drag);
    if (drag->tracking) {
        drag->tracking->sourceWindow = nullptr;
        drag->tracking->senderWindow = nullptr;
    }
    State().inProgress = nullptr;
    return err;
}

QXTOOLS_API OSErr CountDragItems(DragReference, uint16_t* count) {
    // A drag always has one item, with reference number 1; the item arguments of the other calls
    // are ignored.
    if (count) *count = 1;
    return noErr;
}

QXTOOLS_API OSErr GetDragItemReferenceNumber(DragReference, uint16_t, ItemReference* item) {
    if (item) *item = 1;
    return noErr;
}

QXTOOLS_API OSErr GetDragItemBounds(DragReference drag, ItemReference, Rect* bounds) {
    if (!drag || !bounds) return paramErr;
    const Point mouse = MousePoint();
    const DragTrackingRecord* t = drag->tracking;
    if (!t) {
        *bounds = Rect{PointH(mouse), PointV(mouse), PointH(mouse), PointV(mouse)};
        return paramErr;
    }
    // The bounds move as far as the mouse has from the origin. With the origin at h 100, v 50 and
    // the mouse at h 130, v 45, a left of 90 becomes 120 and a top of 40 becomes 35.
    const auto dh = int16_t(PointH(mouse) - PointH(t->origin));
    const auto dv = int16_t(PointV(mouse) - PointV(t->origin));
    *bounds = Rect{int16_t(t->bounds.left + dh), int16_t(t->bounds.top + dv),
                   int16_t(t->bounds.right + dh), int16_t(t->bounds.bottom + dv)};
    return noErr;
}

QXTOOLS_API OSErr SetDragItemBounds(DragReference drag, ItemReference, const Rect* bounds) {
    if (!drag || !bounds || !drag->tracking) return paramErr;
    drag->tracking->bounds = *bounds;
    return noErr;
}

QXTOOLS_API OSErr GetDragAttributes(DragReference drag, DragAttributes* attributes) {
    if (!drag || !attributes) return paramErr;
    // Brings the bits up to date with the mouse first, so two calls during one drag may differ.
    // Without a tracking record the answer is just the has-left bit.
    UpdateAttributes(drag);
    *attributes = drag->tracking ? drag->attributes : kDragHasLeftSenderWindow;
    return noErr;
}

QXTOOLS_API OSErr GetDragMouse(DragReference, Point* mouse, Point* pinnedMouse) {
    const Point now = MousePoint();
    if (mouse) *mouse = now;
    if (pinnedMouse) *pinnedMouse = now;
    return noErr;
}

QXTOOLS_API OSErr GetDragOrigin(DragReference drag, Point* origin) {
    if (!drag || !origin || !drag->tracking) return paramErr;
    *origin = drag->tracking->origin;
    return noErr;
}

QXTOOLS_API OSErr GetDragModifiers(DragReference drag, DragModifiers* modifiers,
                                   DragModifiers* mouseDown, DragModifiers* mouseUp) {
    if (!drag) return paramErr;
    for (DragModifiers* out : {modifiers, mouseDown, mouseUp})
        if (out) *out = drag->modifiers;
    return noErr;
}

// No reference is added for the caller, who must add one to keep the object beyond DisposeDrag.
QXTOOLS_API OSErr GetDragIDataObject(DragReference drag, IDataObject** object) {
    if (!drag || !object || !drag->dataObject) return paramErr;
    *object = drag->dataObject;
    return noErr;
}

QXTOOLS_API OSErr SetDragInputProc(DragReference, void*, void*) {
    return paramErr;
}
QXTOOLS_API OSErr SetDragDrawingProc(DragReference, void*, void*) {
    return paramErr;
}
QXTOOLS_API OSErr CountDragItemFlavors(DragReference, ItemReference, uint16_t*) {
    return paramErr;
}
QXTOOLS_API OSErr GetFlavorType(DragReference, ItemReference, uint16_t, FlavorType*) {
    return paramErr;
}
QXTOOLS_API OSErr SetDragMouse(DragReference, Point) {
    return paramErr;
}
QXTOOLS_API OSErr DragPreScroll(DragReference, int16_t, int16_t) {
    return paramErr;
}
QXTOOLS_API OSErr DragPostScroll(DragReference) {
    return paramErr;
}
QXTOOLS_API OSErr UpdateDragHilite(DragReference, HRGN) {
    return paramErr;
}
QXTOOLS_API OSErr ZoomRects(const Rect*, const Rect*, int16_t, int16_t) {
    return paramErr;
}
QXTOOLS_API OSErr ZoomRegion(HRGN, Point, int16_t, int16_t) {
    return paramErr;
}
QXTOOLS_API OSErr ShowDragHilite(DragReference, HRGN, Boolean) {
    return noErr;
}
QXTOOLS_API OSErr HideDragHilite(DragReference) {
    return noErr;
}
QXTOOLS_API Boolean WaitMouseMoved(Point) {
    return true;
}
