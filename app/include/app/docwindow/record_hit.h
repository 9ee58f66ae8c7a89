// What lies under a point of a Browse or Find window's record area: the
// layout part, the record (in a list), the portal row, the field object and
// its repetition, or the button. The click, drop and field-entry code act
// on the hit; they keep copies of it.
//
// Points: the hit test takes a point of the record area (window part 4's
// coordinates, pixels) and changes it in place into layout units of the
// frame the hit refers to (the current record's row in a list, the first
// row of a portal, the band of a header or footer).
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/files/documents.h"
#include "app/layout/layout_lists.h"
#include "toolbox/types.h"

// Part kinds of a hit: the layout's part kinds where they name a part
// (1 header, 2 leading grand summary, 4 body, 6 trailing grand summary,
// 7 footer), and 9 beside the record area or no body part.
constexpr uint8_t kHitBesideArea = 9;
// Hit kinds.
enum : uint8_t {
    kHitField = 0,
    kHitNothing = 0x0A,
    kHitPortal = 0x0B,  // a portal away from its fields, or its scroll bar
    kHitButton = 0x0C,
};
// The width of a scrolling portal's bar at its right edge (layout units).
constexpr int16_t kPortalBarWidth = 16;

struct RecordHit {
    DocumentRecord* window = nullptr;
    uint8_t partKind = 4;
    int32_t position = 0;   // 1-based position of the record in the window's set
    int32_t portalRow = 0;  // 1-based; 0 none
    int16_t portalObject = -1;
    uint8_t hitKind = kHitNothing;
    int16_t object = -1;
    int16_t repetition = 1;
    // Pixels between the point's part frame and the drawing frame.
    int16_t partOffset = 0;
};

// Fills the hit for a point of the record area; true when the click selects
// another record, or another portal row than the one being edited.
bool HitTestRecordArea(DocumentRecord* window, RecordHit* hit, Point* point, bool allowButtons);
// The part kind and the record under the point in list view (form view:
// the body and the current record); true when that record is not the
// current one. The point moves into the current record's row frame.
bool HitRecordRow(RecordHit* hit, Point* point);
// The point moved into the frame of the part of that kind, in layout
// units; the pixel offset between the two frames in *offset.
void PointToPartFrame(DocumentRecord* window, Point* point, uint8_t partKind, int16_t* offset);
// The objects of the current layout under the point, the front-most
// first. portal: -1 for the layout's top level, else the portal whose row
// the point has been moved into (only its objects are tested).
void HitTestObjects(RecordHit* hit, Point point, int16_t portal, bool allowButtons);
bool HitFieldObject(RecordHit* hit, Point point, const LayoutObjectEntry& field, int16_t index);
bool HitPortalRow(RecordHit* hit, Point* point, const LayoutObjectEntry& portal, int16_t index,
                  bool allowButtons);
// The hit of a drag over the window (no buttons); true over a field. False
// too when the window may not show its layout.
bool HitTestForDrop(DocumentRecord* window, Point point, RecordHit* hit);

// A point of the window (whole-window coordinates) as a point of the
// record area.
Point WindowToRecordArea(DocumentRecord* window, Point point);
// Whether the window may show its current layout.
bool LayoutAccessible(const DocumentRecord* window);
