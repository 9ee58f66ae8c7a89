// The preview pass of printing, least form: the found set laid out into
// pages through the window's current layout, each page stored as the bands
// it draws (page_entries.h) so that the window can draw any page again
// without laying it out again.
//
// A page holds, top down: the title header on page 1 (else the header),
// the leading grand summary on page 1, each record's bands while they fit
// above the footer, after the last record the trailing grand summary (on a
// page of its own when it does not fit), and the footer (the title footer
// on page 1) at the foot of the printable height. A record's bands are the
// leading sub-summaries of the groups it starts, its body, and the
// trailing sub-summaries of the groups it ends; a sub-summary prints only
// while the found set is sorted by its break field. The first band on a
// page goes there whatever its height.
//
// Composition is incremental: a call composes from the first page not yet
// stored up to the page wanted, at least one page unless all are counted,
// and keeps its resume point (a record and its band) in the store (so
// deleting the store starts over). It holds the document's file lock,
// shared, while it runs. Page numbers and record numbers are 32-bit.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/layout/page_entries.h"
#include "app/support/installed_services.h"
#include "toolbox/types.h"

struct DocumentRecord;

// What the pass asks of the window above it.
class PreviewPageServices {
  public:
    virtual ~PreviewPageServices() = default;
    // Stores entry (1, 2, ...) of the page; false when the store refused it.
    virtual bool StorePageEntry(DocumentRecord* document, int32_t page, uint16_t entry,
                                const PageEntryBytes& bytes) = 0;
    // False when the pass must stop now: Escape, or the window's
    // pass-may-continue flag cleared.
    virtual bool PassMayContinue() = 0;
    // The count of pages changed (the status area shows it).
    virtual void PageCountChanged(DocumentRecord* document) = 0;
};
inline PreviewPageServices& PreviewPages() {
    return InstalledServices<PreviewPageServices>::Get();
}
inline PreviewPageServices* InstallPreviewPageServices(PreviewPageServices* services) {
    return InstalledServices<PreviewPageServices>::Install(services);
}

enum : int16_t { kPrintModePreview = 2 };

// The page of the default printer in points: the paper rectangle with its
// left and top negative (the printable area's corner at 0, 0) and the
// printable size. Letter with half-inch margins when no printer answers.
struct PrinterPage {
    Rect paper{};
    int16_t printableWidth = 0;
    int16_t printableHeight = 0;
};
PrinterPage DefaultPrinterPage();
// The document's page rectangle and printable size from the default
// printer (when the document has none yet).
void RefreshPageGeometry(DocumentRecord* document);
// The height a page's bands fill (points): the printable height, or with
// fixed margins the paper's height less the top and bottom margins.
int32_t PrintableBandHeight(const DocumentRecord* document);

// Mode 2, the preview pass: composes pages up to document->currentPage
// (kMaxPreviewPage: to the end). It stops early, keeping its place, when
// PassMayContinue says so, or after sliceTicks ticks when that is above 0.
// Marks all pages counted (kPageStateCounted) when the last one is stored;
// a found set of no records counts 0 pages. Other modes do nothing yet.
void PrintDocument(DocumentRecord* document, int16_t mode, uint32_t sliceTicks = 0);
