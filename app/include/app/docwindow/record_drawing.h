// Drawing the records of a Browse or Find window through its current
// layout, straight into the window's port: every part for the current
// record in form view; in list view the header and footer bands (showing
// the current record), one body row per record from the top record on,
// the leading and trailing grand summaries, the separator lines, the
// current-record marker and the fill below the last row. The list pass
// keeps the keys of the rows it drew, so a later change of one record
// redraws just its row.
//
// The drawn-rows list: length-prefixed record keys of at most 7 bytes,
// back to back, each entry padded to an even length, and a count that is
// 0 when the pass filled all its rows, else the rows drawn before the set
// ended. When the list cannot grow it is dropped, and a changed record is
// then not found.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/files/documents.h"
#include "app/records/relation_instance.h"

// Redraw options of DrawRelationRecord: after a change of this record,
// the whole display's update, related values pending, another record
// selected, after a commit (and a click's flash).
enum : int16_t {
    kRedrawChanged = 1,
    kRedrawDisplay = 2,
    kRedrawRelated = 3,
    kRedrawSelected = 4,
    kRedrawCommitted = 5,
};
// Draw kinds: a click's flash, a full record, changed values.
enum : int16_t { kDrawFlash = 1, kDrawFullRecord = 3, kDrawChangedValues = 4 };

// Whether nothing of the window's record display can be seen (no port, a
// hidden window, an empty visible region).
bool VisibleRegionEmpty(const DocumentRecord* document);
// Redraws the instance's current record in its document's window.
void DrawRelationRecord(RelationInstance* instance, int16_t drawKind, int16_t redrawOption);
// The full paint of the record display (the caller has set the update
// region).
void DrawRecordContent(DocumentRecord* document);
void DrawFormRecord(DocumentRecord* document, bool redrawEditor);
// keyFilter: draw only the rows of that record (none: every row).
// firstRowOnly: the reduced redraw of one row at the start, the drawn-rows
// list and the marker left as they are.
void DrawListRows(DocumentRecord* document, const uint8_t* keyFilter, bool redrawEditor,
                  bool firstRowOnly);
void DrawListBands(DocumentRecord* document);
void DrawCurrentRecordMarker(DocumentRecord* document);

void ClearDrawnRows(DocumentRecord* document);
void AddDrawnRow(DocumentRecord* document, const uint8_t* key);
void DisposeDrawnRows(DocumentRecord* document);
// Whether the record's row is drawn, and its top (pixels, list
// coordinates) in *y: a key not drawn, in a list that ended inside the
// view, yields the row after the last one.
bool FindDrawnRow(DocumentRecord* document, const uint8_t* key, bool skipSearch, int32_t* y);
// The keys in the drawn-rows list, in order (tests).
int32_t DrawnRowEntries(const DocumentRecord* document);
