// The drag manager inside the library: the drag object, the handler
// records kept in window ports, QXOLE's bound entries, and the calls the
// drag files share.
#pragma once

#include <cstdint>

#include "toolbox/drag.h"

#define DRAG_INTERNAL __attribute__((visibility("default")))

namespace qxtools::drag {

// QXOLE's entries in binding order, each with its stdcall name.
typedef BOOL(WINAPI* RenderProc)(UINT format, intptr_t reference);
typedef BOOL(WINAPI* DropProc)(int32_t message, IDataObject* data, intptr_t reference,
                               DWORD keyState, DWORD* effect);
#define QX_DRAG_ENTRIES(X)                                                                  \
    X(IDataObject*, NewDataObj, "_QxOleNewDataObj@8", (RenderProc, intptr_t))               \
    X(void, DeleteDataObj, "_QxOleDeleteDataObj@4", (IDataObject*))                         \
    X(int32_t, SetData, "_QxOleSetData@16", (IDataObject*, UINT, const void*, uint32_t))    \
    X(int32_t, SetOleData, "_QxOleSetOleData@8", (IDataObject*, const void*))               \
    X(HGLOBAL, GetData, "_QxOleGetData@8", (IDataObject*, UINT))                            \
    X(int32_t, QueryGetData, "_QxOleQueryGetData@8", (IDataObject*, UINT))                  \
    X(int32_t, IsOleFormat, "_QxOleIsOleFormat@4", (UINT))                                  \
    X(int32_t, DoDragDrop, "_QxOleDoDragDrop@12", (int32_t, int32_t, IDataObject*))         \
    X(void*, RegisterDragTarget, "_QxOleRegisterDragTarget@12", (HWND, DropProc, intptr_t)) \
    X(void, UnRegisterDragTarget, "_QxOleUnRegisterDragTarget@4", (void*))                  \
    X(ULONG, AddRef, "_QxOleAddRef@4", (IUnknown*))                                         \
    X(ULONG, Release, "_QxOleRelease@4", (IUnknown*))                                       \
    X(HGLOBAL, NewObjectDescriptor, "_QxOleNewObjectDescriptor@36",                         \
      (const void*, DWORD, HDC, int32_t, int32_t, const POINT*, DWORD, const char*, const char*))

struct OleEntries {
#define QX_DRAG_FIELD(result, name, exported, params) result(WINAPI* name) params = nullptr;
    QX_DRAG_ENTRIES(QX_DRAG_FIELD)
#undef QX_DRAG_FIELD
};

// The library-wide state: written by DragInit, TrackDrag and the drop
// call-back.
struct DragState {
    bool on = false;
    OleEntries ole;
    DragReference inProgress = nullptr;  // the drag TrackDrag is running
    int32_t scrollInset = 11, scrollDelay = 50, scrollInterval = 50;  // pixels, ms, ms
};
DRAG_INTERNAL DragState& State();
// Back to the state before DragInit (the tests' fresh start).
DRAG_INTERNAL void ResetDragManager();

}  // namespace qxtools::drag

// Where a drag being sent started (screen coordinates).
struct DragTrackingRecord {
    HWND sourceWindow;
    WindowPtr senderWindow;
    Rect bounds;
    Point origin;
};

// A drag: one being sent (owner 1, made by NewDrag, with its own data
// object and a tracking record) or one received (owner 0, wrapping the
// incoming data object for one window's enter to its leave or drop).
struct DragRecord {
    IDataObject* dataObject;  // one reference held by the drag
    uint8_t owner;
    DragAttributes attributes;
    DragModifiers modifiers;  // of the last drop call
    DragTrackingRecord* tracking;
    DragSendDataProc sendProc;
    void* sendRefCon;
    // The flavor fetched last: its block (locked while cached), its data
    // inside it, their size and the type.
    HGLOBAL cachedBlock;
    const uint8_t* cachedData;
    uint32_t cachedSize;
    FlavorType cachedType;
};

// Kept in the port of a window with a tracking handler.
struct TrackingHandlerRecord {
    DragTrackingHandler handler;
    WindowPtr window;
    void* refCon;
    void* registration;     // QXOLE's drop target
    DragReference current;  // the drag over the window, null between drags
};
struct ReceiveHandlerRecord {
    DragReceiveHandler handler;
    void* refCon;
};

namespace qxtools::drag {

// The scrap's type for a flavor type, and back (the characters' order).
constexpr OSType ScrapTypeOf(FlavorType type) {
    return (type >> 24) | (type >> 8 & 0xFF00) | (type << 8 & 0xFF0000) | type << 24;
}
constexpr FlavorType FlavorTypeOf(OSType scrapType) {
    return ScrapTypeOf(scrapType);
}

// A received drag wrapping `data` (a reference added); null when memory is short.
DRAG_INTERNAL DragReference NewReceivedDrag(IDataObject* data);
// The render call-back given to QXOLE's data objects.
BOOL WINAPI RenderFlavor(UINT format, intptr_t reference);
// The drop call-back given to QXOLE's drop targets.
DRAG_INTERNAL BOOL WINAPI DropOnWindow(int32_t message, IDataObject* data, intptr_t reference,
                                       DWORD keyState, DWORD* effect);
// Unlocks and frees the cached flavor.
void ReleaseCache(DragReference drag);
// The mouse on the screen.
Point MousePoint();

}  // namespace qxtools::drag
