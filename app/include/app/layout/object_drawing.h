// The drawing of a layout's objects into the current port for one record:
// fields with their values (or names), texts, shapes, pictures, buttons and
// portals with their rows; containers' pictures scaled into their frames.
//
// Objects are drawn as stored: an unknown kind is skipped, attribute
// records are read into a buffer of the longest record's room (a shorter
// one reads as zeros past its end), rotations outside 0..3599 count as 0.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "app/layout/object_geometry.h"
#include "app/records/flavor_lists.h"

struct DocumentRecord;

// One drawing of a layout: its document (whose current layout is drawn),
// the view and what the objects show (kDrawValues... of layout_pass.h).
struct ObjectDrawing {
    DocumentRecord* document = nullptr;
    LayoutView view;
    uint8_t drawKind = 0;
    Handle objects = nullptr;  // the current layout's array, locked
    int16_t count = 0;
};

// The active portal of the window whose record is being edited, scrolled
// by pixels: its rows are drawn from record firstRecord (from 1), moved by
// remainder pixels (<= 0, the first row cut off at the top) and clipped to
// the portal's frame. Only passes over the edited record (kPassEditedRecord)
// of that document draw it scrolled; portal -1: none.
struct ScrolledPortal {
    const DocumentRecord* document = nullptr;
    int16_t portal = -1;
    int32_t firstRecord = 1;
    int32_t remainder = 0;
};
void SetScrolledPortal(const ScrolledPortal& scrolled);
const ScrolledPortal& CurrentScrolledPortal();

// Draws object index (and, for a portal, the objects in its rows).
// Objects inside a portal are drawn by their portal only.
void DrawLayoutObject(const ObjectDrawing& drawing, int16_t index);
// A field object, every repetition it shows, for the drawer's record.
void DrawFieldObject(const ObjectDrawing& drawing, int16_t index);
// Container data drawn into the frame (pixels): the first of META (a
// flattened metafile), PICT, GIFf, JPEG and "DIB " (a packed bitmap) the
// list holds that draws, scaled to the frame; anything else, and data that
// cannot be decoded, a placeholder box. passFlags: the pass's.
void DrawContainerValue(const FlavorList& value, const Rect& frame, uint32_t passFlags);
// The text kept under a text object's own key in the text level of layout
// list index (its first 255 bytes); empty without one.
std::string ObjectText(DocumentRecord* document, int16_t index, const LayoutObjectEntry& entry);
// The placeholder of a container whose picture cannot be shown.
void DrawPicturePlaceholder(const Rect& frame);
// Clips to the frame (pixels) inside the clip the port had (saved by the
// caller), so that an object never draws outside the part being drawn.
void ClipInside(HRGN savedClip, const Rect& frame);

// Text in the frame (pixels) at the port's font: lines at returns, each
// aligned (justification code: 0 left, 1 centred, -1 right), cut at the
// frame. Turned by angle (tenths of a degree, anticlockwise): laid out in
// the unturned frame and turned with it about the frame's centre.
void DrawTextInFrame(const uint8_t* text, int32_t length, const Rect& frame, int16_t justify,
                     int16_t angle = 0);
// The justification code of an attribute record's text flags (memory
// order): 0 left, 1 centred, -1 right, 2 by the value's kind.
int16_t JustificationOf(const uint8_t* attributes);
// The port's font, size (zoomed) and face from an attribute record's text
// style, the file's default where the record has none.
void ApplyObjectTextStyle(DocumentRecord* document, const uint8_t* attributes, int32_t zoom);
