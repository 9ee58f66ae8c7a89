// Windows' drag handlers: installing and removing them in the window's
// port, and the drop call-back that turns QXOLE's drop calls into handler
// calls.
#include <new>

#include "ui/drag_internal.h"
#include "win/messages.h"
#include "win/ole2.h"

namespace qxtools::drag {
namespace {

// Connects a window's two drag handlers to the drop calls of the OLE layer. InstallTrackingHandler
// registers DropOnWindow with the record's address as its reference, so each call finds its
// window, handler and current drag there. An enter call sets the current drag, the later calls
// reuse it, and a leave or drop ends it. The receive handler has no registration of its own: Drop
// looks it up in the port when something is dropped.
auto* TrackingOf(WindowPtr window) {
    return static_cast<TrackingHandlerRecord*>(window->port.trackingHandler);
}
auto* ReceivingOf(WindowPtr window) {
    return static_cast<ReceiveHandlerRecord*>(window->port.receiveHandler);
}

// Each key is tested on its own, so Shift and Control together give both modifiers; other bits,
// such as the mouse buttons, are dropped.
DragModifiers ModifiersOf(DWORD keyState) {
    static constexpr struct {
        DWORD key;
        DragModifiers modifier;
    } kKeys[] = {{MK_SHIFT, kDragShiftKey}, {MK_CONTROL, kDragControlKey}, {MK_ALT, kDragAltKey}};
    DragModifiers m = 0;
    for (const auto& k : kKeys)
        if (keyState & k.key) m |= k.modifier;
    return m;
}

// The drag ends for this window: a received one is freed.
void EndDrag(TrackingHandlerRecord* record) {
    // A drag with an owner is only forgotten here, not disposed of.
    if (record->current && !record->current->owner) DisposeDrag(record->current);
    record->current = nullptr;
}

// The drop's result: the receive handler's, or kDragNoHandler without one.
// The tracking handler is told the drag left either way.
OSErr Drop(TrackingHandlerRecord* record, DragReference drag, DWORD* effect) {
    const ReceiveHandlerRecord* receiver = ReceivingOf(record->window);
    const OSErr result = receiver
                             ? receiver->handler(record->window, receiver->refCon, drag, effect)
                             : kDragNoHandler;
    // The leave call gets an effect of its own, so the tracking handler cannot overwrite the one
    // the receive handler chose.
    DWORD scratch = DROPEFFECT_NONE;
    record->handler(kDragLeaveWindow, record->window, record->refCon, drag, &scratch);
    // A drop that failed or found no handler must not report a copy or move to the source.
    if (result != noErr) *effect = DROPEFFECT_NONE;
    return result;
}

}  // namespace

// The messages are 0 for enter, 1 for over, 2 for leave and 3 for drop. TRUE means that the
// handler returned noErr.
BOOL WINAPI DropOnWindow(int32_t message, IDataObject* data, intptr_t reference, DWORD keyState,
                         DWORD* effect) {
    auto* record = reinterpret_cast<TrackingHandlerRecord*>(reference);
    if (!record || message < 0 || message > 3) return FALSE;
    if (message == 0) {
        // When the data object is that of the drag in progress here, the handlers get that same
        // drag; any other object is wrapped in a new one.
        DragReference sent = State().inProgress;
        record->current = sent && sent->dataObject == data ? sent : NewReceivedDrag(data);
    }
    DragReference drag = record->current;
    // A drag from outside that could not be wrapped reaches no handler.
    if (!drag) return FALSE;
    // On leave the drag keeps the modifiers of the call before.
    if (message != 2) drag->modifiers = ModifiersOf(keyState);
    OSErr result;
    switch (message) {
        case 0:
            result =
                record->handler(kDragEnterWindow, record->window, record->refCon, drag, effect);
            break;
        case 1:
            result = record->handler(kDragInWindow, record->window, record->refCon, drag, effect);
            break;
        case 2:
            result =
                record->handler(kDragLeaveWindow, record->window, record->refCon, drag, effect);
            // Only after the handler has returned, since this may free the drag it was given.
            EndDrag(record);
            break;
        default:
            result = Drop(record, drag, effect);
            EndDrag(record);
            break;
    }
    return result == noErr;
}

}  // namespace qxtools::drag

using namespace qxtools::drag;

// A window holds one tracking handler at a time; a second gets kDragHandlerConflict until the
// first is removed.
QXTOOLS_API OSErr InstallTrackingHandler(DragTrackingHandler handler, WindowPtr window,
                                         void* refCon) {
    if (!window || !handler) return paramErr;
    if (TrackingOf(window)) return kDragHandlerConflict;
    if (!State().on) return memFullErr;
    auto* record =
        new (std::nothrow) TrackingHandlerRecord{handler, window, refCon, nullptr, nullptr};
    if (!record) return memFullErr;
    record->registration = State().ole.RegisterDragTarget(window->port.window, DropOnWindow,
                                                          reinterpret_cast<intptr_t>(record));
    // The port does not point to the record yet, so a failed registration leaves the window as it
    // was.
    if (!record->registration) {
        delete record;
        return memFullErr;
    }
    // From here the record belongs to the port, until RemoveTrackingHandler deletes it.
    window->port.trackingHandler = record;
    return noErr;
}

QXTOOLS_API OSErr RemoveTrackingHandler(DragTrackingHandler handler, WindowPtr window) {
    if (!window) return paramErr;
    TrackingHandlerRecord* record = TrackingOf(window);
    if (!record || record->handler != handler) return kDragHandlerConflict;
    // Unregistering comes first, because the registration holds the record's address. EndDrag then
    // releases a received drag still over the window, which would be lost with the record.
    State().ole.UnRegisterDragTarget(record->registration);
    EndDrag(record);
    delete record;
    window->port.trackingHandler = nullptr;
    return noErr;
}

// Needs no OLE registration, so it can be installed before or after the tracking handler.
QXTOOLS_API OSErr InstallReceiveHandler(DragReceiveHandler handler, WindowPtr window,
                                        void* refCon) {
    if (!window || !handler) return paramErr;
    if (ReceivingOf(window)) return kDragHandlerConflict;
    auto* record = new (std::nothrow) ReceiveHandlerRecord{handler, refCon};
    if (!record) return memFullErr;
    window->port.receiveHandler = record;
    return noErr;
}

QXTOOLS_API OSErr RemoveReceiveHandler(DragReceiveHandler, WindowPtr window) {
    if (!window) return paramErr;
    ReceiveHandlerRecord* record = ReceivingOf(window);
    if (!record) return kDragHandlerConflict;
    delete record;
    // The cleared field lets another handler be installed and makes Drop answer kDragNoHandler
    // meanwhile.
    window->port.receiveHandler = nullptr;
    return noErr;
}
