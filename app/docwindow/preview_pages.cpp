// Preview's page state, page store and page drawing.
#include "app/docwindow/preview_pages.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "app/docwindow/document_table.h"
#include "app/docwindow/document_updates.h"
#include "app/docwindow/record_geometry.h"
#include "app/docwindow/redraw_calls.h"
#include "app/docwindow/window_geometry.h"
#include "app/files/host_locks.h"
#include "app/layout/drawer_state.h"
#include "app/layout/layout_editing.h"
#include "app/layout/layout_pass.h"
#include "app/layout/object_geometry.h"
#include "app/layout/preview_pass.h"
#include "app/records/related_sets.h"
#include "app/records/relation_table.h"
#include "app/records/set_walks.h"
#include "app/slots/work_slot.h"
#include "app/support/colours.h"
#include "app/support/cursors.h"
#include "app/support/drawing_calls.h"
#include "app/support/errors.h"
#include "app/support/memory_calls.h"
#include "app/support/port_stack.h"
#include "app/support/progress.h"
#include "app/support/toolbox_context.h"
#include "toolbox/pictures.h"
#include "win/gdi_metafiles.h"

namespace {

// Shows a document's found set as printed pages. PrintDocument lays the pages out, their bands are
// kept as entries in the document's scratch file, and DrawPreviewPage replays a page's entries
// into a picture recorded at 100 %, which is then scaled to the window. One picture is shared by
// the documents, so its owner and page are compared before it is reused. The page count, current
// page and state flags live in the document; a change of data just marks them stale, and a later
// reset discards the stored pages and starts again at page 1.
PagePicture g_picture;
// The document whose pages this layer lays out or draws: what the record
// layer reports of it meanwhile comes from that work, not from a change.
const DocumentRecord* g_pagesBusy = nullptr;
// Marks a document as busy for a scope and puts back the previous one at its end, so scopes may
// nest. MarkPreviewPagesStale ignores the busy document; without that, laying out a page could
// mark its own result stale. Copies are forbidden because each would restore the old value once
// more.
class PagesBusy {
  public:
    explicit PagesBusy(const DocumentRecord* d) : kept_(g_pagesBusy) { g_pagesBusy = d; }
    ~PagesBusy() { g_pagesBusy = kept_; }
    PagesBusy(const PagesBusy&) = delete;
    PagesBusy& operator=(const PagesBusy&) = delete;

  private:
    const DocumentRecord* kept_;
};
// Beyond the paper.
constexpr RGBColor kSurroundingGrey{0x8888, 0x8888, 0x8888};

bool Stale(const DocumentRecord* d) {
    return (d->pageStateFlags & kPageStateStale) != 0;
}
bool Counted(const DocumentRecord* d) {
    return (d->pageStateFlags & kPageStateCounted) != 0;
}

// The main instance comes before the current one; the result is null when the document has
// neither, and FoundCount then reports 0.
RelationInstance* PreviewSource(const DocumentRecord* d) {
    return d->mainInstance ? d->mainInstance : d->currentInstance;
}

int32_t FoundCount(const DocumentRecord* d) {
    RelationInstance* source = PreviewSource(d);
    return source ? CountRelatedRecords(source) : 0;
}

void DeletePageStore(DocumentRecord* d) {
    if (d->scratchFile != slots::kNoSlot)
        (void)SlotDeleteFound(d->scratchFile, PageStorePath().data());
}

// An entry checked before it is drawn: its length byte, its part within
// the layout's, its record numbers within the found set.
std::optional<PageEntry> CheckedEntry(const DocumentRecord* d, const PageEntryBytes& bytes,
                                      int32_t count) {
    std::optional<PageEntry> e = DecodePageEntry(bytes);
    if (!e) return std::nullopt;
    // Both ends are included: with 10 found records, 0 to 10 pass. The part index, in contrast,
    // must stay below the part count.
    const auto within = [count](int32_t n) { return n >= 0 && n <= count; };
    if (e->part < 0 || e->part >= d->layoutPartCount || !within(e->pageStartRecord) ||
        !within(e->recordNumber))
        return std::nullopt;
    return e;
}

enum class Replay { kDrawn, kStopped, kBadEntry };

bool MayGoOn() {
    return DocumentTable().passMayContinue != 0 && !CheckEscapeKey();
}

// The page's entries drawn into the current port at the window's zoom:
// each band for its record, the page and record counters set for the
// symbols of text objects.
Replay DrawPageEntries(DocumentRecord* d, int32_t page, const std::vector<PageEntryBytes>& list) {
    DocumentTableState& table = DocumentTable();
    ++table.drawingDeferralCount;
    RelationInstance* source = PreviewSource(d);
    RelationInstance* record = nullptr;
    // A copy is moved from record to record, so the document's own instance keeps its current
    // record. With stale pages or no source it stays null and no record is selected for the bands.
    if (source && !Stale(d)) (void)CopyRelationInstance(source, &record);
    LayoutPassState& pass = PassState();
    // The pass state and the drawer are shared by the program, so both are saved here and put back
    // after the last entry, also when the replay stops early.
    const LayoutPassState kept = pass;
    pass.document = d;
    pass.instance = record;
    pass.flags = 0;
    pass.drawKind = kDrawValues;
    pass.redrawOption = kRedrawAll;
    const DrawerState drawer = Drawer();
    Replay result = Replay::kDrawn;
    const int32_t count = FoundCount(d);
    if (BeginLayoutPass()) {
        Drawer().printing = true;
        Drawer().printPage = page;
        for (const PageEntryBytes& bytes : list) {
            // Asked before each band, so Escape can end a long page between two bands.
            if (!MayGoOn()) {
                result = Replay::kStopped;
                break;
            }
            const std::optional<PageEntry> e = CheckedEntry(d, bytes, count);
            if (!e) {
                result = Replay::kBadEntry;
                break;
            }
            d->pageStartRecord = e->pageStartRecord;
            Drawer().printRecord = e->recordNumber;
            if (record)
                SetCurrentRecordKey(record,
                                    e->recordKey[0] ? e->recordKey.data() : kNoRecordKey.data());
            // A band continued from an earlier page is drawn higher by the amount already shown:
            // position 0 with a split offset of 120 starts at -120. A negative offset counts as 0.
            const int32_t y = e->position - std::max<int16_t>(e->splitOffset, 0);
            DrawRecordParts(e->part, 0, y);
        }
        EndLayoutPass();
    }
    Drawer() = drawer;
    // The shared pass state is restored before the copy is closed, so it no longer points at the
    // copy by then.
    pass = kept;
    if (record) CloseRelationInstance(&record);
    --table.drawingDeferralCount;
    return result;
}

Rect ZoomedFrame(DocumentRecord* d, const Rect& frame) {
    const int32_t zoom = DocumentZoom(d);
    return PortRect(ToPixels(frame, LayoutView{0, 0, zoom}));
}

// Frees the picture without a port: the window that recorded it may be
// gone by now.
void FreePicture() {
    if (!g_picture.picture) return;
    // A picture still being recorded has to be closed before its memory goes.
    if (g_picture.recording) ClosePicture();
    g_picture.recording = false;
    auto* record = reinterpret_cast<PictureRecord*>(*g_picture.picture);
    const HMETAFILE metafile = record->metafile.hMF;
    // The metafile is a separate GDI object that disposing of the handle would not free. Its
    // handle is read from the record first, and one still in use for recording is left alone.
    if (metafile && metafile != RecordingMetafile()) DeleteMetaFile(metafile);
    HUnlock(g_picture.picture);
    DisposeHandle(g_picture.picture);
    g_picture.picture = nullptr;
}

// Records the page's picture at 100 %: kDrawn with the picture kept; else
// no picture (a failed entry, a stop, or a recording that came out empty,
// then drawn directly when the page is wanted on screen).
Replay RecordPagePicture(DocumentRecord* d, int32_t page,
                         const std::vector<PageEntryBytes>& entries, bool* direct) {
    FreePicture();
    g_picture.owner = d;
    g_picture.page = page;
    PushPort();
    SelectWindowPart(d, kWholeWindowPart);
    const int16_t zoom = d->drawing.zoom;
    // Recorded at 100 % whatever the window's zoom, so that one picture serves for each zoom; the
    // document's own value returns once recording is over.
    d->drawing.zoom = 100;
    const Rect frame = PreviewPageFrame(d);
    ClipRect(&frame);
    Replay result = Replay::kDrawn;
    g_picture.picture = OpenPicture(&frame);
    if (g_picture.picture) {
        g_picture.recording = true;
        result = DrawPageEntries(d, page, entries);
        ClosePicture();
        g_picture.recording = false;
    }
    d->drawing.zoom = zoom;
    PopPort();
    // The port has been popped, so the part selected for recording no longer holds and the next
    // drawing has to select its own.
    d->drawing.currentPart = kNoPart;
    const auto* recorded =
        g_picture.picture ? reinterpret_cast<const PictureRecord*>(*g_picture.picture) : nullptr;
    // Separates two kinds of failure. Entries replayed without trouble but no usable picture set
    // direct, and the caller draws them straight to the window; a stop or a bad entry leaves
    // direct false.
    if (result != Replay::kDrawn || !recorded || EmptyRect(&recorded->frame)) {
        *direct = result == Replay::kDrawn;
        FreePicture();
        // Valid pages start at 1, so page 0 matches none and the next draw records again.
        g_picture.page = 0;
    }
    return result;
}

// Hands the layout pass its access to the page store, its question whether to go on and its notice
// of a changed count.
class PageStoreServices final : public PreviewPageServices {
  public:
    bool StorePageEntry(DocumentRecord* d, int32_t page, uint16_t entry,
                        const PageEntryBytes& bytes) override {
        // The leading colons are needed: without them the name would find this member and call
        // itself without end.
        return ::StorePageEntry(d, page, entry, bytes);
    }
    bool PassMayContinue() override { return MayGoOn(); }
    void PageCountChanged(DocumentRecord* d) override { InvalidateStatusArea(d); }
};
PageStoreServices g_store;

}  // namespace

// No value means the page was never stored or cannot be; an empty list means its level exists
// without entries. DrawPreviewPage lays out page 1 in the first case alone.
std::optional<std::vector<PageEntryBytes>> ReadPageEntries(DocumentRecord* d, int32_t page) {
    if (d->scratchFile == slots::kNoSlot || page < 1) return std::nullopt;
    WorkSlot store, level;
    if (!SlotFindLevel(d->scratchFile, PageStorePath().data(), store.slot) ||
        !SlotFindLevel(store.slot, PageLevelKey(page).data(), level.slot))
        return std::nullopt;
    std::vector<PageEntryBytes> entries;
    uint8_t key[kReturnedKeyRoom + 1] = {};
    PageEntryBytes bytes{};
    uint16_t length = 0;
    // The same key buffer goes into each call, so the walk continues from the entry it returned
    // last.
    while (SlotNextSized(level.slot, key, bytes, &length)) {
        // An entry of the wrong size is kept as zeros, not dropped, so that CheckedEntry gets to
        // judge it and the page does not silently lose a band.
        if (length != kPageEntryBytes) bytes.fill(0);
        entries.push_back(bytes);
    }
    return entries;
}

PreviewPageServices& PreviewPageStore() {
    return g_store;
}

const PagePicture& CurrentPagePicture() {
    return g_picture;
}

// Without kill this just ends a recording under way and keeps the picture; with kill the picture,
// its owner and its page go too.
void DropPagePicture(bool kill) {
    if (g_picture.recording) {
        ClosePicture();
        g_picture.recording = false;
    }
    if (!kill) return;
    FreePicture();
    g_picture.owner = nullptr;
    g_picture.page = 0;
}

// Exchanging the two zooms makes entering and leaving the same step: 100 in the window and 75
// stored become 75 and 100, and the next call turns them back.
void SwapZoomForPreview(DocumentRecord* d) {
    std::swap(d->drawing.zoom, d->otherZoomPercent);
    // A stored zoom that was never set falls back to 100.
    if (d->drawing.zoom <= 0) d->drawing.zoom = 100;
}

void EnterPreview(DocumentRecord* d) {
    // The picture of another visit shows pages that may have changed.
    DropPagePicture(true);
    // Swapped before the reset, whose scroll bar update should already work with Preview's zoom.
    SwapZoomForPreview(d);
    ResetWindowPageState(d);
}

void LeavePreview(DocumentRecord* d) {
    DropPagePicture(true);
    d->pageStartRecord = 0;
    d->previewPages = 0;
    DeletePageStore(d);
    SwapZoomForPreview(d);
    d->pageStateFlags = 0;
}

// Starts the pages over: the stored entries, the picture, the count and the state flags go
// together, because any one left behind would describe the old layout. Clearing the flags also
// ends the stale state and a running search, so a caller that still wants a later page must set
// the searching flag again.
void ResetWindowPageState(DocumentRecord* d) {
    NoteRedrawCall(d, RedrawCall::kResetWindowPageState);
    DropPagePicture(true);
    g_picture.owner = d;
    DeletePageStore(d);
    d->currentPage = 1;
    d->pageStartRecord = 0;
    d->previewPages = 0;
    d->pageStateFlags = 0;
    ClearRelatedCache(d);
    InvalidateStatusArea(d);
    InvalidateDocumentContent(d);
    UpdateScrollBars(d, std::nullopt, std::nullopt);
}

// While the count is unfinished and exact is false, one page more than those stored is reported:
// three stored pages give 4, and 3 once counted. Stale pages give 0 and are discarded, but the
// stale flag stays for ResetWindowPageState to clear.
int32_t PreviewPageCount(DocumentRecord* d, bool exact) {
    if (Stale(d)) {
        d->currentPage = 1;
        d->previewPages = 0;
        DeletePageStore(d);
        DropPagePicture(true);
        return 0;
    }
    return d->previewPages + (!exact && !Counted(d) ? 1 : 0);
}

bool StorePageEntry(DocumentRecord* d, int32_t page, uint16_t entry, const PageEntryBytes& bytes) {
    // Refuses an entry whose first byte is not the entry length, the same byte that is checked
    // when the page is read back.
    if (d->scratchFile == slots::kNoSlot || page < 1 || bytes[0] != kPageEntryLength) return false;
    WorkSlot store, level;
    SlotOpenLevel(d->scratchFile, PageStorePath().data(), store.slot);
    SlotOpenLevel(store.slot, PageLevelKey(page).data(), level.slot);
    if (!SlotPutSized(level.slot, PageEntryKey(entry).data(), bytes)) return false;
    // Raised after the write has succeeded, so that the count does not run ahead of the store;
    // storing page 3 again when 5 exist leaves it at 5.
    d->previewPages = std::max(d->previewPages, page);
    return true;
}

void GoToPreviewPage(DocumentRecord* d, int32_t* page) {
    if (Stale(d)) ResetWindowPageState(d);
    const int32_t count = PreviewPageCount(d, true);
    const int32_t wanted = std::clamp(*page, int32_t(1), kMaxPreviewPage);
    // A finished count limits the page: 9 out of 5 becomes 5. Before that, 9 is accepted as it is
    // and the search below tries to reach it.
    d->currentPage = std::min(wanted, Counted(d) ? std::max(count, int32_t(1)) : kMaxPreviewPage);
    if (wanted > count && !Counted(d)) {
        d->pageStateFlags |= kPageStateSearching;
        // Runs one slice at once. It may finish the count and lower the current page, which is why
        // the caller's page is read back afterwards.
        ContinuePreviewCount(d);
    }
    *page = d->currentPage;
    InvalidateDocumentContent(d);
}

void MarkPreviewPagesStale(DocumentRecord* d) {
    // Pages already stale return early, so a burst of changes invalidates the window once.
    if (!d || d->windowMode != kModePreview || d == g_pagesBusy || Stale(d)) return;
    // The status area shows "?" until the pages are counted again.
    d->pageStateFlags = uint8_t((d->pageStateFlags & ~kPageStateCounted) | kPageStateStale);
    InvalidateStatusArea(d);
    InvalidateDocumentContent(d);
}

void ContinuePreviewCount(DocumentRecord* d) {
    // Changes are taken over here, once for a burst of them: page 1 again,
    // counted afresh when it is drawn.
    if (Stale(d)) ResetWindowPageState(d);
    // A reset just above has cleared the flag, so after a change this returns and leaves page 1 to
    // be laid out by its drawing.
    if (!(d->pageStateFlags & kPageStateSearching)) return;
    const PagesBusy busy(d);
    PrintDocument(d, kPrintModePreview, kPageCountSliceTicks);
    // The wanted page is not reached and more may follow, so the flag stays set and the next call
    // adds another slice.
    if (!Counted(d) && d->previewPages < d->currentPage) return;
    d->pageStateFlags &= uint8_t(~kPageStateSearching);
    // The search may end short of the wanted page: page 9 with a final count of 7 shows page 7. An
    // empty result still gives page 1.
    d->currentPage = std::clamp(d->currentPage, int32_t(1), std::max(d->previewPages, int32_t(1)));
    InvalidateStatusArea(d);
    InvalidateDocumentContent(d);
}

// The paper in layout units. With fixed margins its corner lies left of and above the origin, so
// that layout coordinate 0 falls on the margin: a page of 612 by 792 with margins of 36 and 18
// becomes -36, -18, 576, 774, the same size as before.
Rect PreviewPageFrame(DocumentRecord* d) {
    RefreshPageGeometry(d);
    const Rect& p = d->pageRect;
    if (!(d->viewOptions & kViewOptionFixedMargins)) return p;
    const int16_t left = d->fixedMargins[0], top = d->fixedMargins[1];
    return Rect{int16_t(-left), int16_t(-top), int16_t(p.right - p.left - left),
                int16_t(p.bottom - p.top - top)};
}

// With draw false the page's picture is prepared but nothing is put on the screen. Stale pages and
// an empty found set draw nothing.
void DrawPreviewPage(DocumentRecord* d, int32_t page, bool draw) {
    if (Stale(d) || FoundCount(d) <= 0) return;
    const PagesBusy busy(d);
    // Another participant's change cannot come between the page's bands.
    const FileLockScope lock(d);
    std::optional<std::vector<PageEntryBytes>> entries = ReadPageEntries(d, page);
    // Page 1 alone is laid out on demand; later pages have to come from the count. The current
    // page is 1 during the layout and gets its old value back.
    if (!entries && page == 1) {
        const int32_t kept = d->currentPage;
        d->currentPage = 1;
        PrintDocument(d, kPrintModePreview);
        d->currentPage = kept;
        entries = ReadPageEntries(d, page);
    }
    if (!entries) return;
    Replay result = Replay::kDrawn;
    bool direct = false;
    // The picture is reused while owner and page match, so scrolling or zooming does not replay
    // the entries.
    if (g_picture.owner != d || g_picture.page != page || !g_picture.picture)
        result = RecordPagePicture(d, page, *entries, &direct);
    if (draw && result == Replay::kDrawn) {
        SelectWindowPart(d, kRecordAreaPart);
        if (g_picture.picture) {
            PushCursor(kWatchKind);
            // Scales the 100 % picture to the window: a paper 612 wide fills 306 pixels at a zoom
            // of 50.
            const Rect destination = ZoomedFrame(d, PreviewPageFrame(d));
            DrawMetaFile(reinterpret_cast<PictureRecord*>(*g_picture.picture), &destination);
            PopCursor();
        } else if (direct) {
            result = DrawPageEntries(d, page, *entries);
        }
    }
    // A bad entry discards the whole store after the message, so the pages are laid out anew
    // instead of failing again at each redraw. A stop by the user reports nothing.
    if (result == Replay::kBadEntry) {
        ReportError(kPageEntryError);
        ResetWindowPageState(d);
    }
}

void DrawPreviewContent(DocumentRecord* d) {
    // The parts and the page's size depend on the layout, so one known just by its key is loaded
    // first.
    if (d->currentLayout < 0 && d->currentLayoutKey[0] != 0)
        LoadCurrentLayout(d, d->currentLayoutKey.data());
    SelectWindowPart(d, kRecordAreaPart);
    const Rect area = d->drawing.partRect;
    const Rect paper = ZoomedFrame(d, PreviewPageFrame(d));
    RGBForeColor(&kSurroundingGrey);
    // Painted from back to front: grey over the whole area, then the paper erased out of it, then
    // its edge. Black has to return before the edge is framed.
    PaintRect(&area);
    ForeColor(kClassicBlack);
    EraseRect(&paper);
    Rect edge = paper;
    // A negative inset widens the rectangle by one pixel, so the frame lies outside the paper and
    // covers none of the page.
    InsetRect(&edge, -1, -1);
    FrameRect(&edge);
    if (d->currentPage >= 1) DrawPreviewPage(d, d->currentPage, true);
}

void PreviewContentSize(DocumentRecord* d, int32_t* width, int32_t* height) {
    const Rect frame = PreviewPageFrame(d);
    *width = ZoomedLength(d, int64_t(frame.right) - frame.left);
    *height = ZoomedLength(d, int64_t(frame.bottom) - frame.top);
}

void PreviewPartRect(DocumentRecord* d, Rect* rect, Point* origin, uint8_t part) {
    *rect = d->contentRect;
    int32_t h = rect->left, v = rect->top;
    // Parts before the record area keep the content's corner as their origin; the others are
    // shifted so that the paper's edge, not layout coordinate 0, meets that corner.
    if (part >= kRecordAreaPart) {
        const Rect frame = PreviewPageFrame(d);
        // The frame's left is negative with fixed margins, so subtracting it moves the origin
        // right: -36 at 100 % adds 36.
        h -= ZoomedLength(d, frame.left);
        v -= ZoomedLength(d, frame.top);
        // On even facing pages the third margin replaces the first: with 36 and 72 the origin
        // gains another 36 and ends 72 from the paper's edge.
        if ((d->viewOptions & kViewOptionFixedMargins) &&
            (d->viewOptions & kViewOptionFacingPages) && d->currentPage % 2 == 0)
            h += ZoomedLength(d, int64_t(d->fixedMargins[2]) - d->fixedMargins[0]);
    }
    *origin = MakePoint(int16_t(std::clamp<int32_t>(h, INT16_MIN, INT16_MAX)),
                        int16_t(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX)));
}
