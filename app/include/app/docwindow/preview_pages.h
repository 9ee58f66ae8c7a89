// Preview's page state: the page store in the scratch file that the
// preview pass fills (layout/page_entries.h), the current page and the
// pages known, Preview's own zoom, the page's place in the window, and
// drawing a page from its entries, with the last page drawn kept as a
// picture recorded at 100 % and played at the window's zoom.
//
// Pages are counted lazily: page 1 runs the first pass, a page beyond the
// ones known runs it forward, and a count of every page runs in slices of
// the idle timer (the status area shows "?" until the last page is
// stored; Escape stops the pass).
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "app/files/documents.h"
#include "app/layout/page_entries.h"
#include "app/layout/preview_pass.h"
#include "toolbox/types.h"

// What the preview pass asks of the window (installed with the layer):
// StorePageEntry, Escape and the pass-may-continue flag, the status area.
PreviewPageServices& PreviewPageStore();

// The error a page entry that cannot be applied is reported with.
constexpr int16_t kPageEntryError = 3852;
// Ticks one slice of counting pages may take before the window answers
// again.
constexpr uint32_t kPageCountSliceTicks = 20;

// The one page picture of the program: the last page drawn.
struct PagePicture {
    Handle picture = nullptr;
    const DocumentRecord* owner = nullptr;
    int32_t page = 0;
    bool recording = false;
};
const PagePicture& CurrentPagePicture();

// Mode changes: the picture let go, the zoom fields swapped, the page
// state reset (entering) or cleared with the store deleted (leaving).
void EnterPreview(DocumentRecord* document);
void LeavePreview(DocumentRecord* document);
void SwapZoomForPreview(DocumentRecord* document);

// Pages known (stale store: 0, after a reset of the page state); without
// exact one more while not all pages are counted.
int32_t PreviewPageCount(DocumentRecord* document, bool exact);
// The preview pass's entry (1, 2, ...) of a page; pages known raised to the
// page. False when the store refused it or the bytes are not an entry.
bool StorePageEntry(DocumentRecord* document, int32_t page, uint16_t entry,
                    const PageEntryBytes& bytes);
// The entries of a stored page in key order; none when the page is not
// stored. An entry of another length than 121 bytes reads as zeros (and is
// refused when it is drawn).
std::optional<std::vector<PageEntryBytes>> ReadPageEntries(DocumentRecord* document, int32_t page);
// The wanted page, counted forward when beyond the pages known; *page
// becomes the page reached (the last when the document ends before).
void GoToPreviewPage(DocumentRecord* document, int32_t* page);
// The record layer told of a change to the found set, its order, the
// layout or a record's values: in Preview the page store is marked stale
// (nothing is drawn from it), to be counted again from page 1 by the next
// idle slice or page wanted. Changes reported while this layer lays out or
// draws pages are its own reading and are ignored.
void MarkPreviewPagesStale(DocumentRecord* document);
// One idle slice: a stale store is dropped (the page state reset), and a
// count of pages under way (page search running) goes on; the current
// page follows to the page reached when it ends.
void ContinuePreviewCount(DocumentRecord* document);
// Draws the page (draw false: records its picture only). Nothing without
// records or with a stale store. An entry that cannot be applied stops the
// drawing with error 3852 and resets the page state.
void DrawPreviewPage(DocumentRecord* document, int32_t page, bool draw);
// The content painted in Preview: the paper on grey, then the current page.
void DrawPreviewContent(DocumentRecord* document);
// Ends a recording of the page picture; with kill the picture is freed
// and forgotten.
void DropPagePicture(bool kill);

// The paper, zoomed (pixels): the scroll ranges' document.
void PreviewContentSize(DocumentRecord* document, int32_t* width, int32_t* height);
// Part 4 (the page): the content rectangle, its origin moved so that the
// paper's corner lies at the content's corner (layout 0, 0 is the
// printable area's corner). Other parts: the content rectangle.
void PreviewPartRect(DocumentRecord* document, Rect* rect, Point* origin, uint8_t part);
// The frame a page is drawn in (layout units): the paper, or with fixed
// margins the paper placed by them.
Rect PreviewPageFrame(DocumentRecord* document);
