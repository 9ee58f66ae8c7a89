// The drag manager: Macintosh drag calls over OLE drag and drop. A drag
// holds one item with flavors (typed data); windows install a tracking
// handler, told as a drag enters, moves over and leaves them, and a receive
// handler, asked to take a drop; TrackDrag runs a drag until it is dropped
// or cancelled. A drag wraps a data object of the OLE support library
// QXOLE, bound by name at DragInit: flavor types map to clipboard formats
// through the scrap's type mapping, and drops reach the handlers through
// the drop target QXOLE makes for each window with a tracking handler.
// Drags stay inside the program, as the platform's drag loop does.
//
// Flavor types are four-character codes in reading order, the first
// character in the high byte (as the program writes them); the scrap's
// mapping keeps the characters in memory order instead (ScrapType), and
// the manager converts between the two.
//
// Results: noErr; paramErr (-50) not supported or a bad argument;
// memFullErr (-108) out of memory or refused by QXOLE; kDragCancelled;
// kDragNoHandler; kDragFlavorMissing; kDragHandlerConflict.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "toolbox/types.h"
#include "toolbox/window_records.h"
#include "win/ole2.h"

typedef OSType FlavorType;
typedef uint32_t FlavorFlags;
typedef uint32_t ItemReference;
typedef uint32_t DragAttributes;
typedef uint16_t DragModifiers;
typedef struct DragRecord* DragReference;

// A flavor type from its four characters in reading order.
constexpr FlavorType FlavorCode(const char (&s)[5]) {
    return FlavorType(uint8_t(s[0])) << 24 | FlavorType(uint8_t(s[1])) << 16 |
           FlavorType(uint8_t(s[2])) << 8 | FlavorType(uint8_t(s[3]));
}

constexpr OSErr kDragCancelled = -128;         // Escape ended the drag
constexpr OSErr kDragNoHandler = -1850;        // the window has no receive handler
constexpr OSErr kDragFlavorMissing = -1852;    // the drag cannot give the flavor
constexpr OSErr kDragHandlerConflict = -1855;  // a handler is installed, or not this one

// Attributes (GetDragAttributes).
constexpr DragAttributes kDragHasLeftSenderWindow = 1;
constexpr DragAttributes kDragInsideSourceWindow = 2;
constexpr DragAttributes kDragInsideSenderWindow = 4;
// Modifiers (GetDragModifiers), from the key state of the drop calls.
constexpr DragModifiers kDragControlKey = 0x100;
constexpr DragModifiers kDragShiftKey = 0x200;
constexpr DragModifiers kDragAltKey = 0x800;
// Tracking handler messages.
enum : int16_t { kDragEnterWindow = 2, kDragInWindow = 3, kDragLeaveWindow = 4 };

// Handlers answer noErr to accept, and may set the drop effect (DROPEFFECT_)
// through `effect`; a drop takes effect only when the window's receive
// handler accepts it.
typedef OSErr (*DragTrackingHandler)(int16_t message, WindowPtr window, void* refCon,
                                     DragReference drag, DWORD* effect);
typedef OSErr (*DragReceiveHandler)(WindowPtr window, void* refCon, DragReference drag,
                                    DWORD* effect);
// Supplies a flavor promised without data (SetDragItemFlavorData on the
// same drag); noErr when it did.
typedef OSErr (*DragSendDataProc)(FlavorType type, void* refCon, ItemReference item,
                                  DragReference drag);

// ---- Starting ---------------------------------------------------------------------
// 1 when the manager is on (at once when it already was). QXOLE.DLL must
// already be loaded; without it, or without one of its 13 entries, 0 and
// the manager stays off. Reads WIN.INI [windows] DragScrollInset (11),
// DragScrollDelay (50) and DragScrollInterval (50).
QXTOOLS_API int32_t DragInit(void);

// ---- Drags ------------------------------------------------------------------------
// A drag with its own data object: *drag null and memFullErr when either
// cannot be made (also while the manager is off).
QXTOOLS_API OSErr NewDrag(DragReference* drag);
// Frees the drag and its data object; null is ignored.
QXTOOLS_API OSErr DisposeDrag(DragReference drag);
// Offers a flavor (item and flags ignored: a drag has one item). Text and
// other length-prefixed types go behind a 32-bit count; a picture ("PICT")
// of fewer than 65,530 bytes with a trailer that keeps its first two bytes.
// Null data promises the flavor to the send procedure. The OLE object
// types ("EMBO", "EMBS", "OFN ", "LNKS") take an OLE object: paramErr for
// null, memFullErr when refused (no OLE objects are offered yet).
QXTOOLS_API OSErr AddDragItemFlavor(DragReference drag, ItemReference item, FlavorType type,
                                    const void* data, int32_t size, FlavorFlags flags);
// As AddDragItemFlavor for what the send procedure supplies; paramErr for
// the OLE object types. The offset is ignored.
QXTOOLS_API OSErr SetDragItemFlavorData(DragReference drag, ItemReference item, FlavorType type,
                                        const void* data, int32_t size, uint32_t offset);
QXTOOLS_API OSErr SetDragSendProc(DragReference drag, DragSendDataProc proc, void* refCon);
// Runs the drag from `window` (its record `sender`) with the mouse at
// `mouse` (screen): noErr when it was dropped (*copied 0 when moved, else
// 1), kDragCancelled, or paramErr (a received drag, or the loop failed).
QXTOOLS_API OSErr TrackDrag(DragReference drag, HWND window, WindowPtr sender, Point mouse,
                            HRGN ignored, Boolean* copied);

// ---- What a handler asks ----------------------------------------------------------
QXTOOLS_API OSErr CountDragItems(DragReference drag, uint16_t* count);
QXTOOLS_API OSErr GetDragItemReferenceNumber(DragReference drag, uint16_t index,
                                             ItemReference* item);
// Flags 0; kDragFlavorMissing when the drag cannot give the type.
QXTOOLS_API OSErr GetFlavorFlags(DragReference drag, ItemReference item, FlavorType type,
                                 FlavorFlags* flags);
// The flavor's size in bytes (-1 for the OLE formats).
QXTOOLS_API OSErr GetFlavorDataSize(DragReference drag, ItemReference item, FlavorType type,
                                    int32_t* size);
// Copies up to *size bytes of the flavor; *size becomes the count copied.
QXTOOLS_API OSErr GetFlavorData(DragReference drag, ItemReference item, FlavorType type,
                                void* buffer, int32_t* size, uint32_t offset);
// The item's bounds where the mouse has taken them (screen); without a
// tracking record an empty rectangle at the mouse and paramErr.
QXTOOLS_API OSErr GetDragItemBounds(DragReference drag, ItemReference item, Rect* bounds);
QXTOOLS_API OSErr SetDragItemBounds(DragReference drag, ItemReference item, const Rect* bounds);
QXTOOLS_API OSErr GetDragAttributes(DragReference drag, DragAttributes* attributes);
// Both the mouse position on the screen.
QXTOOLS_API OSErr GetDragMouse(DragReference drag, Point* mouse, Point* pinnedMouse);
QXTOOLS_API OSErr GetDragOrigin(DragReference drag, Point* origin);
// Every given out value receives the modifiers of the last drop call.
QXTOOLS_API OSErr GetDragModifiers(DragReference drag, DragModifiers* modifiers,
                                   DragModifiers* mouseDown, DragModifiers* mouseUp);
QXTOOLS_API OSErr GetDragIDataObject(DragReference drag, IDataObject** object);

// ---- Handlers ---------------------------------------------------------------------
// One of each per window, kept in its port; kDragHandlerConflict when the
// window has one already (which stays), memFullErr when the record cannot
// be made or QXOLE refuses the window.
QXTOOLS_API OSErr InstallTrackingHandler(DragTrackingHandler handler, WindowPtr window,
                                         void* refCon);
// kDragHandlerConflict when the window has none or another handler.
QXTOOLS_API OSErr RemoveTrackingHandler(DragTrackingHandler handler, WindowPtr window);
QXTOOLS_API OSErr InstallReceiveHandler(DragReceiveHandler handler, WindowPtr window, void* refCon);
// kDragHandlerConflict when the window has none (the handler is not compared).
QXTOOLS_API OSErr RemoveReceiveHandler(DragReceiveHandler handler, WindowPtr window);

// ---- Not supported here -------------------------------------------------------------
// paramErr.
QXTOOLS_API OSErr SetDragInputProc(DragReference drag, void* proc, void* refCon);
QXTOOLS_API OSErr SetDragDrawingProc(DragReference drag, void* proc, void* refCon);
QXTOOLS_API OSErr CountDragItemFlavors(DragReference drag, ItemReference item, uint16_t* count);
QXTOOLS_API OSErr GetFlavorType(DragReference drag, ItemReference item, uint16_t index,
                                FlavorType* type);
QXTOOLS_API OSErr SetDragMouse(DragReference drag, Point mouse);
QXTOOLS_API OSErr DragPreScroll(DragReference drag, int16_t dh, int16_t dv);
QXTOOLS_API OSErr DragPostScroll(DragReference drag);
QXTOOLS_API OSErr UpdateDragHilite(DragReference drag, HRGN region);
QXTOOLS_API OSErr ZoomRects(const Rect* from, const Rect* to, int16_t steps, int16_t acceleration);
QXTOOLS_API OSErr ZoomRegion(HRGN region, Point to, int16_t steps, int16_t acceleration);
// Nothing is drawn: noErr.
QXTOOLS_API OSErr ShowDragHilite(DragReference drag, HRGN region, Boolean inside);
QXTOOLS_API OSErr HideDragHilite(DragReference drag);
// Any press may start a drag: true.
QXTOOLS_API Boolean WaitMouseMoved(Point initialMouse);
