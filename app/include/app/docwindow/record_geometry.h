// Where the records of a Browse or Find window lie: the window's parts (2
// the content, 3 the content less the text ruler band, 4 the record area:
// part 3 less a list's header and footer bands), the list rows, the
// vertical bar's value turned into the top record and the offset inside
// its row, the pixels moved by a scroll, the document's scrollable size and
// a record's row brought into view.
//
// List coordinates: document y 0 is the top of the area that starts with
// the top record; while the top record is 1 or less the leading grand
// summary stands there first. The vertical bar holds the absolute pixel
// position (32-bit); the drawing's vertical scroll only the remainder
// inside the top row. Lengths of many rows are computed in 64 bits and held
// to the bar's 32-bit range, so a million rows at 400 % still reach their
// end.
//
// Units: layout units (1/72 inch) unless called pixels.
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/files/documents.h"
#include "app/records/relation_instance.h"
#include "toolbox/types.h"

// The window parts the record display selects.
enum : uint8_t { kContentPart = 2, kContentBelowRulerPart = 3, kRecordAreaPart = 4 };
// The marker columns left of a list's content: two of marker and a
// separator line.
constexpr int16_t kMarkerColumns = 3;
// Rows 8,000 units or more from the list start cannot be placed: their
// offset no longer fits a layout's coordinates.
constexpr int32_t kRowOffsetLimit = 8000;

// Pixels of a length at the document's zoom, 64-bit inside, held to 32
// bits; and back (0 zoom counts as 100).
int32_t ZoomedLength(const DocumentRecord* document, int64_t units);
int32_t UnzoomedLength(const DocumentRecord* document, int64_t pixels);

// The list's arithmetic, free of windows (pixel lengths at the zoom).
struct ListMetrics {
    int32_t zoom = 100;
    int16_t rowHeight = 0;  // a height of 0 divides as 1
    int16_t leadingHeight = 0;
    int16_t trailingHeight = 0;
    int32_t count = 0;  // records in the set
};
// The scrollable height: every row, the leading and the trailing summary.
int32_t ListDocumentHeight(const ListMetrics& list);
// The top record (1-based; 0 for an empty set) and the pixels left inside
// its row for a bar value.
struct ListTop {
    int32_t record = 0;
    int32_t remainder = 0;
};
ListTop ListTopFromBar(const ListMetrics& list, int32_t barValue);
// The offset of the row of the record at position (1-based; 0: none) from
// the list's start when it begins at first.
int64_t ListRowOffset(const ListMetrics& list, int32_t position, int32_t first);

// Part 2, 3 or 4 of a Browse or Find window (window coordinates) and its
// top-left.
void GetWindowPartRect(DocumentRecord* document, Rect* rect, Point* topLeft, uint8_t part);
// The two marker columns at the content's full height.
void GetMarkerRect(const DocumentRecord* document, Rect* rect);
// Whole rows that fit in the record area (part 4 selected).
int32_t VisibleRowCount(DocumentRecord* document);
// The offset of the instance's current record row from the list start when
// the list begins at first; true when it lies within kRowOffsetLimit.
bool GetRecordRowOffset(RelationInstance* instance, int32_t first, int32_t* offset);
// In list view a scroll amount cut down to whole rows.
void RoundScrollToRows(const DocumentRecord* document, int32_t* amount);
// After the top record changed: the current row's offset again, the field
// being edited moved by the current row's pixel shift.
void UpdateCurrentRowOffset(DocumentRecord* document);
// The bars' values into the drawing's scroll; in list view the top record
// from the vertical bar and the row instance on it.
void SyncListScroll(DocumentRecord* document);
// Moves the record area's pixels after a scroll by (dh, dv) pixels.
void ScrollRecordContent(DocumentRecord* document, int32_t dh, int32_t dv);
// The scrollable size in pixels.
void GetRecordDocumentSize(DocumentRecord* document, int32_t* width, int32_t* height);
// In list view: scrolls so that the instance's record row is in view.
void ScrollRecordIntoView(RelationInstance* instance);
// Whether a point (layout units) lies in a body row of a list with records.
bool IsRecordRowValid(DocumentRecord* document, Point point);

// Selects the window's part afresh (its origin follows the scroll values).
void SelectWindowPart(DocumentRecord* document, uint8_t part);
// The first part of the kind's height; 0 when the layout has none.
int16_t PartHeightOfKind(const DocumentRecord* document, uint8_t kind);
// The text ruler shown above a Browse or Find window's content.
bool TextRulerShown(const DocumentRecord* document);
