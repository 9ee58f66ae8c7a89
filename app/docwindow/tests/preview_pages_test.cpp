// Preview's pages: the page entry's bytes, the pages the preview pass lays
// out with and without sub-summaries (checked against a computation in
// Python), the page state through entering and leaving Preview, counting
// forward, the page picture, Escape, bad entries, the status area's count,
// the file lock, changes the record layer reports, page numbers past 16
// bits, and goldens of pages at two zooms, of page numbers and of
// sub-summaries.
#include "app/docwindow/preview_pages.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/docwindow/content_painting.h"
#include "app/docwindow/document_table.h"
#include "app/docwindow/edit_commands.h"
#include "app/docwindow/record_commits.h"
#include "app/docwindow/record_geometry.h"
#include "app/docwindow/status_book.h"
#include "app/docwindow/window_geometry.h"
#include "app/docwindow/window_modes.h"
#include "app/layout/drawer_state.h"
#include "app/layout/layout_lists.h"
#include "app/layout/layout_object_kinds.h"
#include "app/layout/layout_parts.h"
#include "app/layout/layout_pass.h"
#include "app/layout/preview_pass.h"
#include "app/records/field_writes.h"
#include "app/records/record_creation.h"
#include "app/records/relation_table.h"
#include "app/records/set_orders.h"
#include "app/records/set_walks.h"
#include "app/records/sort_orders.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/work_slot.h"
#include "app/support/alerts.h"
#include "app/support/drawing_calls.h"
#include "app/support/fonts.h"
#include "app/support/port_stack.h"
#include "app/support/resource_access.h"
#include "qxtest/images.h"
#include "reference_script.h"
#include "test_port.h"
#include "win/clipboard.h"
#include "win/gdi.h"
#include "win/memory.h"
#include "window_support.h"

namespace {

using namespace windowtest;

// Fills an entry with values whose bytes tell the order apart, then checks the encoding both ways.
// Numbers are stored high byte first: the part 0x0102 becomes 01 02 at offset 1, and the record
// number 1,000,000 becomes 00 0F 42 40 at offset 21. Byte 0 counts the bytes after itself, 120, so
// the last byte of the scan lies at offset 120.
TEST(PageEntryBytesTest, EveryFieldLandsAtItsOffsetAndReadsBack) {
    PageEntry e;
    e.part = 0x0102;
    e.recordKey = {3, 0xA1, 0xA2, 0xA3};
    e.position = 0x0304;
    e.splitOffset = -2;
    e.clipShift = 0x0506;
    e.pageStartRecord = 0x01020304;
    e.recordNumber = 1000000;
    e.sortLevel = 7;
    e.band = Rect{-1, 2, 3, 4};
    e.measureFirst = 1;
    e.bandHeight = 0x0708;
    e.bandTop = 0x090A;
    e.scan[0] = 2;
    e.scan[1] = 'a';
    e.scan[80] = 0xEE;
    const PageEntryBytes b = EncodePageEntry(e);
    struct Field {
        size_t at;
        std::vector<uint8_t> bytes;
    };
    const Field fields[] = {
        {0, {120}},
        {1, {0x01, 0x02}},
        {3, {3, 0xA1, 0xA2, 0xA3, 0, 0, 0, 0}},
        {11, {0x03, 0x04}},
        {13, {0xFF, 0xFE}},
        {15, {0x05, 0x06}},
        {17, {0x01, 0x02, 0x03, 0x04}},
        {21, {0x00, 0x0F, 0x42, 0x40}},
        {25, {0, 7}},
        {27, {0xFF, 0xFF, 0, 2, 0, 3, 0, 4}},
        {35, {1}},
        {36, {0x07, 0x08}},
        {38, {0x09, 0x0A}},
        {40, {2, 'a'}},
        {120, {0xEE}},
    };
    // Just the listed bytes are compared, so an offset that moves shows up under its own trace and
    // does not blur the others.
    for (const Field& f : fields) {
        SCOPED_TRACE(f.at);
        EXPECT_EQ(
            std::vector<uint8_t>(b.begin() + long(f.at), b.begin() + long(f.at + f.bytes.size())),
            f.bytes);
    }
    // Encoding the decoded entry again compares all the stored bytes at once. The two fields
    // checked after it catch a number read back with the wrong width or sign: -2 is stored as FF
    // FE.
    const std::optional<PageEntry> back = DecodePageEntry(b);
    ASSERT_TRUE(back);
    EXPECT_EQ(EncodePageEntry(*back), b);
    EXPECT_EQ(back->recordNumber, 1000000);
    EXPECT_EQ(back->splitOffset, -2);

    PageEntryBytes wrongLength = b;
    wrongLength[0] = 119;
    EXPECT_FALSE(DecodePageEntry(wrongLength));
    // The key's room is the 8 bytes at offsets 3 to 10, and the first of them is the key's length.
    // That leaves 7 bytes for the key itself, so a length of 8 would run into the position at
    // offset 11 and the entry must be refused.
    PageEntryBytes longKey = b;
    longKey[3] = 8;
    EXPECT_FALSE(DecodePageEntry(longKey)) << "a key of 8 bytes overruns its room";
}

// Preview's parts from the page geometry, the rest from the content.
class PreviewAreas final : public WindowAreaServices {
  public:
    // The window record passed in is ignored; the answer comes from the document that Preview()
    // put here. Outside Preview mode a part's area is the whole content rectangle with its top
    // left corner as the offset, and with no document it is an empty rectangle at 0, 0.
    void PartArea(DocumentWindowRecord*, Rect* rect, Point* offset, uint8_t part) override {
        if (document && document->windowMode == kModePreview) {
            PreviewPartRect(document, rect, offset, part);
            return;
        }
        *rect = document ? document->contentRect : Rect{};
        *offset = MakePoint(rect->left, rect->top);
    }
    // With no document the width and height are left as the caller set them.
    void DocumentExtent(DocumentWindowRecord*, int32_t* width, int32_t* height) override {
        if (document) PreviewContentSize(document, width, height);
    }
    // Not owned. It stays null until the fixture's Preview() sets it, which must happen before
    // BeginWindowMode so that the mode starts with real areas.
    DocumentRecord* document = nullptr;
};

// The printable height of the sandbox's default printer (points):
// 3,150 pixels at 300 dpi.
constexpr int32_t kPrintable = 756;
// The alert of error 3852: "Previewing was interrupted ...".
constexpr int16_t kPageEntryAlert = 10000;

// Runs the preview pass on a test document without a real screen. A test calls Records or
// AddRecord, then PageLayout, then Preview with a bitmap port, and after that counts pages with
// CountAll or GoToPreviewPage and draws them. The found set, the layout and the stored pages all
// live in d_, so each step builds on the one before.
class PreviewPagesTest : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        PrepareRecordDrawingForTest();
        // Both calls hand back the services that were installed before, and TearDown puts them
        // back, so that other tests in the same program do not call into this fixture after it is
        // gone.
        savedAreas_ = InstallWindowAreaServices(&areas_);
        savedPages_ = InstallPreviewPageServices(&PreviewPageStore());
        // Lets the pass run on. With 0 here it stops as if Escape were pressed, which one test
        // uses.
        DocumentTable().passMayContinue = 1;
        // WIN.INI names the sandbox's printers: the page comes from the first.
        plat::SetPrinters(plat::DefaultPrinters());
    }
    void TearDown() override {
        // The picture, the pass and the ports go first, while the document they refer to still
        // exists.
        DropPagePicture(true);
        EndLayoutPass();
        ResetPortsForTest();
        if (d_) {
            DisposePartList(d_);
            // The port belongs to a BitmapTestPort local to the test body, which is already
            // destroyed by now. The pointer is cleared so that the base class's clean-up does not
            // reach a dead port.
            d_->drawing.port = nullptr;
        }
        InstallPreviewPageServices(savedPages_);
        InstallWindowAreaServices(savedAreas_);
        QDrawCacheClose();
        WindowTest::TearDown();
    }

    void Records(int n) {
        std::vector<std::string> names;
        for (int i = 1; i <= n; ++i) names.push_back("Row " + std::to_string(i));
        AddNamed(names);
    }
    // Header, body and footer with a Name field in the body; an optional
    // trailing grand summary and sub-summaries by the Match field.
    void PageLayout(int16_t header, int16_t body, int16_t footer, int16_t trailing = 0,
                    int16_t leadingSub = 0, int16_t trailingSub = 0) {
        // The old parts are thrown away first, so a test may call this again for another layout. A
        // height of 0 leaves its part out altogether; only the body is added unconditionally.
        DisposePartList(d_);
        if (header) AddPartOfKind(d_, kPartHeader, header);
        AddPartOfKind(d_, kPartBody, body);
        for (const auto& [kind, height] : {std::pair{kPartLeadingSubSummary, leadingSub},
                                           {kPartTrailingSubSummary, trailingSub}}) {
            if (!height) continue;
            AddPartOfKind(d_, kind, height);
            const Key by = FieldKey(kMatch);
            // The part is looked up by kind after it is added, because its index depends on the
            // parts around it. The break field is the Match field, so a sub-summary belongs to a
            // run of records with equal Match values.
            std::copy(by.begin(), by.end(), Parts()[FindPartOfKind(d_, kind)].breakField);
        }
        if (trailing) AddPartOfKind(d_, kPartTrailingGrandSummary, trailing);
        if (footer) AddPartOfKind(d_, kPartFooter, footer);
        const int16_t i = PlaceField(kName);
        int16_t count = 0;
        Handle list = GetLayoutObjectList(d_->currentLayout, &count);
        // The body starts below the header and the leading sub-summary, even though the
        // sub-summary is added after it. With a header of 36 and a leading sub-summary of 24 the
        // top is 60; a body of 18 then gives the field the rows from 62 to 74. A change in the
        // stacking of parts must be followed here, or the field falls into another part.
        const int16_t top = header + leadingSub;
        LayoutObjectAt(list, i)->bounds =
            Rect{20, int16_t(top + 2), 200, int16_t(top + std::min<int16_t>(body - 2, 14))};
        // Done last, when the parts and the field are in place.
        ComputeBodyMetrics(d_);
    }
    // A rectangle filled with the grey, without a frame.
    void AddGreyBox(const Rect& bounds, uint8_t grey) {
        LayoutObjectEntry box{};
        box.kind = kLayoutRectObject;
        box.bounds = bounds;
        ShapeStyle style;
        style.penWidth = 0;
        style.fillPattern = kPatternSolid;
        style.fillColor[0] = style.fillColor[1] = style.fillColor[2] = grey;
        SetShapeStyle(&box, style);
        Add(box);
    }
    // Follows the handle afresh on each call. The result should not be kept across a call that
    // adds or removes parts, since a handle's block may move.
    LayoutPartEntry* Parts() { return reinterpret_cast<LayoutPartEntry*>(*d_->layoutParts); }
    // The found set sorted by the Match field (the window's sort order), or
    // its order dropped.
    void SortByMatch(bool sorted) {
        // Replaces whatever order the set had. The old sort order level is deleted before the new
        // one is created, so the single Match entry is the whole order, and SortDocumentSet then
        // applies it to the found set of the main instance. Its ASSERTs leave only this helper,
        // not the test that called it.
        uint8_t path[16] = {};
        CopyRelationLevelPath(d_->mainInstance, path);
        if (!sorted) {
            ClearSortOrder(d_, path);
            return;
        }
        const KeyPath orderPath{catalog::top::kSortOrder};
        WorkSlot order;
        SlotDelete(d_->writableFile, orderPath.data());
        SlotCreateLevel(d_->writableFile, orderPath.data(), order.slot);
        SortEntry by;
        by.flags = kSortAscending;
        const Key match = FieldKey(kMatch);
        std::copy(match.begin(), match.end(), by.fieldKey.begin());
        // The buffer has room for the largest entry, but only the length that WriteSortEntry
        // returns is stored.
        std::array<uint8_t, kSortEntryBytes> bytes{};
        const size_t length = WriteSortEntry(by, bytes);
        const uint8_t first[] = {3, 2, 0, 1};
        ASSERT_TRUE(
            SlotPutSized(order.slot, first, std::span<const uint8_t>(bytes.data(), length)));
        ASSERT_EQ(SortDocumentSet(d_, path, orderPath.data()), 0);
    }
    // Opened in Preview on the port (content from x 4).
    void Preview(BitmapTestPort& port, int16_t zoom = 100) {
        // The window is opened once, so a test may leave Preview and come back through here with
        // another port.
        if (!d_->window) OpenWindow();
        d_->drawing.port = port.port();
        d_->drawing.inUse = 0;
        d_->contentRect = Rect{4, 0, port.port()->portRect.right, port.port()->portRect.bottom};
        d_->updateLock = 0;
        // The zoom goes into the field for the other mode, because BeginWindowMode exchanges it
        // with the current zoom. Given 50 while the document stands at 100, Preview runs at 50 and
        // 100 is kept for Browse.
        d_->otherZoomPercent = zoom;
        areas_.document = d_;
        // Both mode fields are set before BeginWindowMode, as the areas service and the drawing
        // read the mode. Leaving goes the other way round: EndWindowMode first, then the mode is
        // changed.
        d_->windowMode = kModePreview;
        d_->drawing.mode = kModePreview;
        ASSERT_TRUE(BeginWindowMode(d_));
    }
    // Each stored page's bands top down, as the Python computation writes
    // them: h, f, g the header, footer and trailing grand summary; bN, lN,
    // tN the body and the leading and trailing sub-summaries of record N.
    std::string PageBands() {
        // Turns the stored pages into text for the Python check. The body of record 3 becomes "b3"
        // and a header just "h". An entry that does not decode, or whose part or kind is unknown,
        // becomes "?", so it shows up as a difference instead of being skipped. A page with no
        // entries gives a bare "page".
        std::string lines;
        for (int32_t page = 1; page <= d_->previewPages; ++page) {
            lines += "page";
            for (const PageEntryBytes& b :
                 ReadPageEntries(d_, page).value_or(std::vector<PageEntryBytes>{})) {
                const std::optional<PageEntry> e = DecodePageEntry(b);
                // The part number is checked before it is used as an index into the part list.
                if (!e || e->part < 0 || e->part >= d_->layoutPartCount) {
                    lines += " ?";
                    continue;
                }
                // The letter of the part's kind; the record's number after
                // the bands of a record.
                struct Letter {
                    uint8_t kind;
                    const char* letter;
                    bool record;
                };
                static constexpr Letter kLetters[] = {
                    {kPartHeader, "h", false},
                    {kPartFooter, "f", false},
                    {kPartTrailingGrandSummary, "g", false},
                    {kPartBody, "b", true},
                    {kPartLeadingSubSummary, "l", true},
                    {kPartTrailingSubSummary, "t", true},
                };
                std::string band = " ?";
                for (const Letter& l : kLetters)
                    if (l.kind == Parts()[e->part].kind)
                        band = std::string(" ") + l.letter +
                               (l.record ? std::to_string(e->recordNumber) : std::string());
                lines += band;
            }
            lines += "\n";
        }
        return lines;
    }
    // Bytes written as an entry, past StorePageEntry (which takes entries
    // only).
    void PutRawEntry(int32_t page, uint16_t entry, const PageEntryBytes& bytes) {
        // Walks from the page store to the level of the page and writes there under the entry's
        // number, counted from 1. Both levels must exist already, so the page has to be counted
        // first.
        WorkSlot store, level;
        ASSERT_TRUE(SlotFindLevel(d_->scratchFile, PageStorePath().data(), store.slot));
        ASSERT_TRUE(SlotFindLevel(store.slot, PageLevelKey(page).data(), level.slot));
        ASSERT_TRUE(SlotPutSized(level.slot, PageEntryKey(entry).data(), bytes));
    }
    // Asks for the highest page number there can be. GoToPreviewPage lays out pages until the
    // records run out and then settles on the last one, so afterwards the count is complete and
    // the current page is the last page, not the first.
    void CountAll() {
        int32_t page = kMaxPreviewPage;
        GoToPreviewPage(d_, &page);
    }

    PreviewAreas areas_;
    WindowAreaServices* savedAreas_ = nullptr;
    PreviewPageServices* savedPages_ = nullptr;
};

// The Match field of record r: groups of irregular sizes (12, 5, 4, 4, ...)
// whose text order is the records' order.
std::string GroupOf(int r) {
    // Whole division makes the groups: records 1 to 12 give 0, 13 to 17 give 1, 18 to 21 give 2
    // and 22 to 24 give 3. Seven digits with leading zeros make the text order match the number
    // order up to record 10,000, whose value is 666,666. The square must stay within an int.
    char text[16];
    std::snprintf(text, sizeof text, "G%07d", r * r / 150);
    return text;
}

TEST_F(PreviewPagesTest, PagesAgreeWithThePythonComputation) {
    // The page has 756 points. A list with header and footer of 18 leaves 720, or 40 rows of 18; a
    // form with 40 and 30 leaves 686, or two bodies of 300. 37 rows take 666, so a summary of 30
    // still fits below them, while 40 rows fill the page and push it to the next.
    struct Case {
        const char* name;
        int16_t header, body, footer, trailing, leadingSub, trailingSub;
        int records;
        bool sorted;
    };
    // Form: two records a page; list: 40 rows a page; a trailing summary
    // that fits below the last row, and one that needs a page of its own;
    // sub-summaries by the sorted Match field, none over an unsorted set.
    const Case cases[] = {
        {"form_0", 40, 300, 30, 0, 0, 0, 0, false},
        {"list_0", 18, 18, 18, 0, 0, 0, 0, false},
        {"form_1", 40, 300, 30, 0, 0, 0, 1, false},
        {"list_1", 18, 18, 18, 0, 0, 0, 1, false},
        {"form_37", 40, 300, 30, 0, 0, 0, 37, false},
        {"list_37", 18, 18, 18, 0, 0, 0, 37, false},
        {"list_37_summary", 18, 18, 18, 30, 0, 0, 37, false},
        {"list_37_leading_sub", 18, 18, 18, 0, 24, 0, 37, true},
        {"list_37_trailing_sub", 18, 18, 18, 30, 0, 24, 37, true},
        {"form_37_both_subs", 40, 300, 30, 0, 100, 150, 37, true},
        {"list_37_subs_unsorted", 18, 18, 18, 0, 24, 24, 37, false},
        {"list_40_summary", 18, 18, 18, 30, 0, 0, 40, false},
        {"list_10000", 18, 18, 18, 0, 0, 0, 10000, false},
        {"form_10000", 40, 300, 30, 0, 0, 0, 10000, false},
    };
    std::string input;
    int made = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The found set only grows: the cases come in order of their counts.
        ASSERT_GE(c.records, made);
        // Only the records missing since the last case are added; the earlier ones stay in the
        // set.
        for (int r = made + 1; r <= c.records; ++r)
            AddRecord(d_, uint32_t(r), {{kName, "Row " + std::to_string(r)}, {kMatch, GroupOf(r)}});
        SetRecordCounter(d_, uint32_t(c.records));
        made = c.records;
        PageLayout(c.header, c.body, c.footer, c.trailing, c.leadingSub, c.trailingSub);
        BitmapTestPort port(100, 100);
        Preview(port);
        // The order is settled before any page is counted, since the sub-summaries depend on it.
        // An unsorted case drops the order left by the case before.
        SortByMatch(c.sorted);
        CountAll();
        EXPECT_TRUE(d_->pageStateFlags & kPageStateCounted);
        // The last page draws from its entries without a fault.
        DrawPreviewPage(d_, std::max(d_->previewPages, int32_t(1)), true);
        EXPECT_TRUE(Reported().empty());
        std::string groups;
        // Writes the sizes of the runs of equal Match values. A record equal to the one before it
        // is inside a run already measured and is passed over. For 37 records the result is
        // "12,5,4,3,3,2,3,2,2,1".
        for (int r = 1; r <= c.records; ++r) {
            if (r > 1 && GroupOf(r) == GroupOf(r - 1)) continue;
            int size = 1;
            while (r + size <= c.records && GroupOf(r + size) == GroupOf(r)) ++size;
            groups += (groups.empty() ? "" : ",") + std::to_string(size);
        }
        // An unsorted set has no groups, and an empty one has none to list. The dash keeps the
        // word in its place on the line.
        if (!c.sorted || groups.empty()) groups = "-";
        // One case is a line with its name, the page height, the six part heights, the record
        // count and the groups, followed by the page lines and "end". The cases are gathered into
        // one input so that the script runs once for all of them. The number order here must match
        // what the script reads.
        input += "case " + std::string(c.name);
        for (const int n : {int(kPrintable), int(c.header), int(c.body), int(c.footer),
                            int(c.trailing), int(c.leadingSub), int(c.trailingSub), c.records})
            input += " " + std::to_string(n);
        input += " " + groups + "\n" + PageBands() + "end\n";
        EndWindowMode(d_);
        d_->windowMode = kModeBrowse;
    }
    const ReferenceCheck check =
        RunReferenceCheck(std::string(QX_TEST_SCRIPTS) + "/preview_pages_check.py", input);
    EXPECT_EQ(check.status, 0) << check.output;
}

TEST_F(PreviewPagesTest, EnteringShowsPageOneAndLeavingKeepsPreviewsZoom) {
    Records(5);
    PageLayout(18, 300, 18);  // two records a page: three pages
    BitmapTestPort port(200, 200);
    d_->drawing.zoom = 100;
    Preview(port, 50);
    EXPECT_EQ(d_->drawing.zoom, 50) << "Preview's own zoom";
    EXPECT_EQ(d_->otherZoomPercent, 100);
    EXPECT_EQ(d_->currentPage, 1);
    // With true only the pages already laid out are counted. With false, as at the end of this
    // test, one more is added while the count is incomplete.
    EXPECT_EQ(PreviewPageCount(d_, true), 0) << "nothing counted before the first page is drawn";
    DrawContent(d_);
    EXPECT_GE(d_->previewPages, 1);
    EXPECT_EQ(CurrentPagePicture().owner, d_);
    EXPECT_EQ(CurrentPagePicture().page, 1);
    CountAll();
    EXPECT_EQ(d_->currentPage, 3);

    ASSERT_TRUE(EndWindowMode(d_));
    d_->windowMode = kModeBrowse;
    EXPECT_EQ(d_->drawing.zoom, 100);
    EXPECT_EQ(d_->otherZoomPercent, 50);
    EXPECT_FALSE(ReadPageEntries(d_, 1)) << "the store goes with Preview";
    EXPECT_EQ(d_->previewPages, 0);
    EXPECT_EQ(d_->pageStateFlags, 0);
    EXPECT_EQ(CurrentPagePicture().picture, nullptr);

    // Entered again directly and not through Preview(), which would overwrite the saved zoom and
    // hide whether leaving had kept it.
    d_->windowMode = kModePreview;
    ASSERT_TRUE(BeginWindowMode(d_));
    EXPECT_EQ(d_->drawing.zoom, 50) << "the zoom of the last visit";
    EXPECT_EQ(d_->currentPage, 1);
    EXPECT_EQ(PreviewPageCount(d_, false), 1) << "pages are counted again: 0 known, more to come";
}

TEST_F(PreviewPagesTest, APageBeyondTheKnownOnesCountsForward) {
    Records(24);
    PageLayout(18, 300, 18);  // twelve pages
    BitmapTestPort port(200, 200);
    Preview(port);
    struct Step {
        const char* what;
        int32_t wanted, reached, known;
        bool counted;
    };
    // The steps run one after another on the same document, so the known pages grow along the
    // list. The page number is passed in and comes back as the page really reached: 50 comes back
    // as 12 and -5 as 1. Only the step that runs out of records sets the counted flag.
    const Step steps[] = {
        {"page 3 counts three", 3, 3, 3, false},
        {"a known page counts nothing more", 2, 2, 3, false},
        {"the next page counts one more", 4, 4, 4, false},
        {"page 50 stops at the last", 50, 12, 12, true},
        {"below the first", -5, 1, 12, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        int32_t page = s.wanted;
        GoToPreviewPage(d_, &page);
        EXPECT_EQ(page, s.reached);
        EXPECT_EQ(d_->currentPage, s.reached);
        EXPECT_EQ(d_->previewPages, s.known);
        EXPECT_EQ((d_->pageStateFlags & kPageStateCounted) != 0, s.counted);
        EXPECT_EQ(d_->pageStateFlags & kPageStateSearching, 0);
    }
}

TEST_F(PreviewPagesTest, TheStatusAreaShowsUncountedPagesAndTheSliderCountsThemAll) {
    Records(24);
    PageLayout(18, 300, 18);
    BitmapTestPort port(200, 200);
    Preview(port);
    int32_t page = 2;
    GoToPreviewPage(d_, &page);
    BookPosition at = GetBookPosition(d_);
    EXPECT_EQ(at.position, 2);
    EXPECT_EQ(at.total, 3) << "one more than known while uncounted";
    // The slider let go below the pages known: every page is counted and
    // the last shown.
    int32_t to = 3, total = at.total;
    // While pages are uncounted, a position at the shown total of 3 cannot be told from the end of
    // the book, so it is turned into the highest page number and the next call counts everything.
    // Once all are counted the same call leaves position 5 alone.
    BeyondCountedPages(d_, &to, &total);
    EXPECT_EQ(to, kMaxPreviewPage);
    GoToBookPosition(d_, at.position, to, total);
    EXPECT_EQ(d_->currentPage, 12);
    EXPECT_TRUE(d_->pageStateFlags & kPageStateCounted);
    at = GetBookPosition(d_);
    EXPECT_EQ(at.total, 12);
    to = 5;
    BeyondCountedPages(d_, &to, &total);
    EXPECT_EQ(to, 5) << "all counted: positions stay";
}

TEST_F(PreviewPagesTest, APageDrawnAgainAtAnotherZoomReplaysItsPicture) {
    Records(6);
    PageLayout(18, 300, 18);
    BitmapTestPort port(300, 300);
    Preview(port);
    DrawPreviewPage(d_, 1, true);
    const Handle picture = CurrentPagePicture().picture;
    ASSERT_NE(picture, nullptr);
    // The stored entry is spoilt: only laying the page out again would
    // notice.
    PageEntryBytes spoilt = ReadPageEntries(d_, 1)->front();
    spoilt[0] = 119;
    PutRawEntry(1, 1, spoilt);
    // Another zoom must not make the picture out of date. Both the missing error and the unchanged
    // handle show that the stored entries were not read again.
    d_->drawing.zoom = 50;
    DrawPreviewPage(d_, 1, true);
    EXPECT_TRUE(Reported().empty()) << "the picture was played, not the entries";
    EXPECT_EQ(CurrentPagePicture().picture, picture);

    // With the picture gone the page has to be drawn from its entries, and the spoilt length byte
    // is met. The error then resets the whole page state, not only the page that failed.
    DropPagePicture(true);
    responder.ExpectAlert(kPageEntryAlert, 1);
    DrawPreviewPage(d_, 1, true);
    EXPECT_EQ(Reported(), std::vector<int16_t>{kPageEntryError});
    EXPECT_EQ(d_->previewPages, 0) << "the page state is reset";
    EXPECT_EQ(d_->currentPage, 1);
    EXPECT_FALSE(ReadPageEntries(d_, 1));
    EXPECT_EQ(CurrentPagePicture().picture, nullptr);
}

TEST_F(PreviewPagesTest, EntriesThatCannotBeAppliedStopWithTheirError) {
    Records(4);
    PageLayout(18, 300, 18);
    BitmapTestPort port(300, 300);
    Preview(port);
    struct Case {
        const char* what;
        size_t at;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"a length byte other than 120", 0, {121}},
        {"a part past the layout's", 1, {0, 9}},
        {"a negative part", 1, {0xFF, 0xFF}},
        {"a record number past the found set", 21, {0, 0, 0, 5}},
        {"a page start record before the first", 17, {0x80, 0, 0, 0}},
        {"a record key longer than its room", 3, {8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Reports pile up over the cases, so each case starts with an empty list.
        Reported().clear();
        int32_t page = 2;
        // The failure in the case before threw the stored pages away, so page 2 is counted again
        // here. That also gives each case sound entries to spoil.
        GoToPreviewPage(d_, &page);
        // The second entry of page 2, at index 1 because the stored keys count from 1. Four
        // records fill two pages, so 5 is the first record number out of range, and the bytes 80
        // 00 00 00 read as a negative record.
        PageEntryBytes bad = ReadPageEntries(d_, 2)->at(1);
        std::copy(c.bytes.begin(), c.bytes.end(), bad.begin() + long(c.at));
        PutRawEntry(2, 2, bad);
        responder.ExpectAlert(kPageEntryAlert, 1);
        DrawPreviewPage(d_, 2, true);
        EXPECT_EQ(Reported(), std::vector<int16_t>{kPageEntryError});
        EXPECT_EQ(d_->previewPages, 0);
    }
}

TEST_F(PreviewPagesTest, EscapeStopsADrawingAndKeepsNoPicture) {
    Records(4);
    PageLayout(18, 300, 18);
    BitmapTestPort port(300, 300);
    Preview(port);
    int32_t page = 1;
    GoToPreviewPage(d_, &page);
    ASSERT_EQ(d_->previewPages, 1);
    // Page 1 is already counted, so what is stopped here is the drawing itself. A half-drawn page
    // must not be kept as its picture, or later draws would replay it.
    DocumentTable().passMayContinue = 0;
    DrawPreviewPage(d_, 1, true);
    EXPECT_EQ(CurrentPagePicture().picture, nullptr);
    EXPECT_TRUE(Reported().empty());
    page = 5;
    GoToPreviewPage(d_, &page);
    EXPECT_EQ(d_->previewPages, 1) << "the pass does not go on either";
    EXPECT_TRUE(d_->pageStateFlags & kPageStateSearching) << "it waits for the idle timer";
    DocumentTable().passMayContinue = 1;
    // Takes up the search for page 5 where it stopped. The four records give only two pages, so it
    // ends at page 2 and the searching flag is cleared.
    ContinuePreviewCount(d_);
    EXPECT_EQ(d_->currentPage, 2) << "the document's last page";
    EXPECT_EQ(d_->pageStateFlags & kPageStateSearching, 0);
}

// Copy in Preview puts the page shown on the clipboard as a metafile
// picture, not the records as text; with no page there is nothing to
// copy; a clipboard another window holds reports 2 and leaves nothing to
// undo.
TEST_F(PreviewPagesTest, CopyPutsThePageShownAsAPicture) {
    BitmapTestPort port(300, 300);
    Preview(port);
    // Emptied first, so that a picture left by another program or test cannot pass for the one
    // copied here.
    ASSERT_TRUE(OpenClipboard(nullptr) && EmptyClipboard() && CloseClipboard());
    CopySelection(d_);
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_METAFILEPICT)) << "no records: no page";
    EXPECT_TRUE(Reported().empty());
    ASSERT_TRUE(EndWindowMode(d_));

    Records(3);
    PageLayout(18, 300, 18);
    Preview(port);
    DrawContent(d_);
    CopySelection(d_);
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_METAFILEPICT));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
    ASSERT_TRUE(OpenClipboard(nullptr));
    // The clipboard keeps owning this block, so it is locked for reading and unlocked but not
    // freed. Asking GetMetaFileBitsEx with no buffer returns only the size of the metafile.
    HANDLE block = GetClipboardData(CF_METAFILEPICT);
    ASSERT_NE(block, nullptr);
    const auto* picture = static_cast<const METAFILEPICT*>(GlobalLock(block));
    ASSERT_NE(picture, nullptr);
    EXPECT_GT(GetMetaFileBitsEx(picture->hMF, 0, nullptr), 0u) << "the page's drawing is there";
    GlobalUnlock(block);
    // Held open by this test: every put fails.
    SetNoAlertsMode(true);
    // Any value but 0 would do; it shows that the failed copy clears the undo.
    d_->undoKind = 7;
    CopySelection(d_);
    EXPECT_EQ(Reported(), std::vector<int16_t>{kClipboardFailed});
    EXPECT_EQ(d_->undoKind, 0);
    SetNoAlertsMode(false);
    CloseClipboard();
}

TEST_F(PreviewPagesTest, NoRecordsDrawNothingAndCountNoPages) {
    PageLayout(18, 300, 18);
    BitmapTestPort port(300, 300);
    Preview(port);
    DrawContent(d_);
    EXPECT_EQ(CurrentPagePicture().picture, nullptr);
    EXPECT_EQ(PreviewPageCount(d_, true), 0);
    // Drawing found no page but did not finish the count, so the total is still one more than the
    // known 0. After CountAll the set is known to be empty and the total drops to 0, though the
    // current page stays 1.
    EXPECT_EQ(GetBookPosition(d_).total, 1) << "\"?\": more may come";
    CountAll();
    EXPECT_EQ(d_->currentPage, 1);
    EXPECT_TRUE(d_->pageStateFlags & kPageStateCounted);
    EXPECT_EQ(GetBookPosition(d_).total, 0);
}

TEST_F(PreviewPagesTest, PagesDrawAsTheirGoldensAtTwoZooms) {
    const bool loaded = ResourceInstance != nullptr || LoadResourceLibrary();
    ASSERT_TRUE(loaded);
    Records(45);
    PageLayout(36, 18, 36);
    // In layout coordinates the header runs from 0 to 36, the body to 54 and the footer to 90, so
    // the first box lies in the header and the second in the footer. The 684 points between them
    // hold 38 rows, and 45 records make two pages.
    for (const Rect& r : {Rect{0, 4, 576, 30}, Rect{0, 58, 576, 84}}) {
        // Filled, without a frame, on even points: a 1-pixel line stays a
        // pixel at 50 % where ImageMagick's scaling halves it.
        AddGreyBox(r, 64);
    }
    BitmapTestPort port(620, 800);
    Preview(port);
    CountAll();
    ASSERT_EQ(d_->previewPages, 2);
    std::string images;
    for (const int32_t page : {1, 2}) {
        std::string full;
        // The full size comes first, because the half size is compared with the file it leaves
        // behind.
        for (const int16_t zoom : {int16_t(100), int16_t(50)}) {
            SCOPED_TRACE(std::to_string(page) + " at " + std::to_string(zoom));
            BitmapTestPort shown(620, 800);
            d_->drawing.port = shown.port();
            d_->drawing.zoom = zoom;
            d_->drawing.currentPart = kNoPart;
            d_->currentPage = page;
            DrawContent(d_);
            const std::string name =
                "preview_page" + std::to_string(page) + "_" + std::to_string(zoom);
            qxtest::ExpectImage(shown.Image(), "app/docwindow/tests/golden/" + name + ".png");
            // Without ImageMagick only the comparison of the two zooms is left out; the golden has
            // been checked by then.
            if (std::system("command -v convert >/dev/null") != 0) continue;
            // The half-size page is the full one scaled down, as ImageMagick
            // scales it.
            const std::string actual = testing::TempDir() + name + ".png";
            ASSERT_TRUE(shown.Image().WritePng(actual));
            if (zoom == 100) {
                full = actual;
                continue;
            }
            // The paper, its corner at the content's (4, 0) at both zooms. The
            // rows' text is left out: a bitmap font keeps to its own sizes
            // (the goldens hold the text). The box filter averages each 2 x 2
            // block, as the page drawn at half size does.
            std::string differing;
            const auto paper = [&differing](const std::string& from, const std::string& to,
                                            const std::string& steps) {
                return RunCommand("convert '" + from + "' " + steps + " '" + to + "'", &differing);
            };
            const std::string scaled = testing::TempDir() + name + "_scaled.png";
            const std::string half = testing::TempDir() + name + "_half.png";
            // Each number in the second command is half of its fellow in the first: the paper of
            // 612 x 792 becomes 306 x 396, and the white box from 36,50 to 220,740 becomes 18,25
            // to 110,370. They must be changed together. The corner at 4,0 is not halved, since
            // the content's edge does not scale.
            ASSERT_TRUE(paper(full, scaled,
                              "-crop 612x792+4+0 +repage -fill white -draw 'rectangle 36,50 "
                              "220,740' -filter Box -resize 50%"))
                << differing;
            ASSERT_TRUE(paper(actual, half,
                              "-crop 306x396+4+0 +repage -fill white -draw 'rectangle 18,25 "
                              "110,370'"))
                << differing;
            // The text is emptied so that it holds only what compare prints, the number of
            // differing pixels, which is read from its start. The command's own status is ignored,
            // as compare also returns a failure status when images merely differ.
            differing.clear();
            (void)RunCommand("compare -metric AE -fuzz 4% '" + scaled + "' '" + half + "' null:",
                             &differing);
            EXPECT_EQ(std::atof(differing.c_str()), 0.0) << differing;
            for (const std::string& f : {full, actual, scaled, half}) std::remove(f.c_str());
        }
    }
}

// What the preview pass and the drawing saw of the file lock.
struct LockSeen {
    int locked = 0, unlocked = 0;
    // A lock depth of -1 means the lock is free, and 0 or more that it is held.
    void Note(const DocumentRecord* d) { ++(d->lockDepth >= 0 ? locked : unlocked); }
};
// Global so that the store and the read hook, a lambda that captures nothing, add to the same
// counts.
LockSeen g_lockSeen;

// Notes the lock and then passes each call on to the real store, so pages are laid out and kept as
// usual while being watched.
class LockWatchingStore final : public PreviewPageServices {
  public:
    bool StorePageEntry(DocumentRecord* d, int32_t page, uint16_t entry,
                        const PageEntryBytes& bytes) override {
        g_lockSeen.Note(d);
        return PreviewPageStore().StorePageEntry(d, page, entry, bytes);
    }
    bool PassMayContinue() override { return PreviewPageStore().PassMayContinue(); }
    void PageCountChanged(DocumentRecord* d) override { PreviewPageStore().PageCountChanged(d); }
};

TEST_F(PreviewPagesTest, TheFileLockIsHeldWhilePagesAreLaidOutAndDrawn) {
    Records(4);
    PageLayout(18, 300, 18);
    BitmapTestPort port(300, 300);
    Preview(port);
    LockWatchingStore watch;
    InstallPreviewPageServices(&watch);
    g_lockSeen = {};
    LockSeen stored;
    d_->readHook = [](RelationInstance* holder, FieldRefRecord*, FieldValueAccessor*, int16_t*) {
        g_lockSeen.Note(holder->document);
        return true;
    };
    // Page 1 is laid out (the store's entries), then drawn (the values read).
    DrawContent(d_);
    d_->readHook = nullptr;
    // The watching store is a local of this test and must be taken out before it goes. TearDown
    // drops the picture and ends the pass before it puts the saved services back.
    InstallPreviewPageServices(&PreviewPageStore());
    EXPECT_GT(g_lockSeen.locked, 3) << "the page's entries and its records' values";
    EXPECT_EQ(g_lockSeen.unlocked, 0);
    EXPECT_NE(CurrentPagePicture().picture, nullptr);
    EXPECT_EQ(d_->lockCount, 0) << "every entry left";
    EXPECT_EQ(d_->lockDepth, -1) << "and the lock let go";
}

TEST_F(PreviewPagesTest, ChangesToRecordsOrTheirOrderCountThePagesAgain) {
    for (uint32_t r = 1; r <= 6; ++r)
        AddRecord(d_, r, {{kName, "Row " + std::to_string(r)}, {kMatch, GroupOf(int(7 - r))}});
    SetRecordCounter(d_, 6);
    PageLayout(18, 300, 18);  // two records a page
    BitmapTestPort port(300, 300);
    Preview(port);
    struct Step {
        const char* what;
        // The changes add up: six records make three pages, a seventh makes four, and sorting
        // moves records without changing the count. An ASSERT inside a lambda leaves only the
        // lambda.
        std::function<void()> change;
        int32_t pages;
    };
    const Step steps[] = {
        {"a record's value",
         [this] {
             ASSERT_TRUE(GotoRelatedRecord(d_->mainInstance, 3));
             EXPECT_EQ(Store(d_->mainInstance, Ref(d_, kName), "Changed"), 0);
             CommitRecord(1, 1, 1, d_->mainInstance);
         },
         3},
        {"a new record", [this] { EXPECT_EQ(CreateRecord(&d_->mainInstance, 0, 1), 0); }, 4},
        {"the set's order", [this] { SortByMatch(true); }, 4},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        CountAll();
        ASSERT_TRUE(d_->pageStateFlags & kPageStateCounted);
        // A picture is made first, so that the check after the change shows it being dropped and
        // not merely absent.
        DrawPreviewPage(d_, 2, true);
        ASSERT_NE(CurrentPagePicture().picture, nullptr);
        s.change();
        EXPECT_TRUE(d_->pageStateFlags & kPageStateStale);
        EXPECT_FALSE(d_->pageStateFlags & kPageStateCounted) << "the status area shows \"?\"";
        // Drawing from a stale store only throws away the entries and the picture. Nothing is laid
        // out until the idle timer's call, which clears the flags and goes back to page 1.
        DrawPreviewPage(d_, 2, true);
        EXPECT_EQ(PreviewPageCount(d_, true), 0) << "nothing counted from a stale store";
        EXPECT_FALSE(ReadPageEntries(d_, 1));
        EXPECT_EQ(CurrentPagePicture().picture, nullptr);
        ContinuePreviewCount(d_);  // the idle timer
        EXPECT_EQ(d_->pageStateFlags, 0);
        EXPECT_EQ(d_->currentPage, 1);
        CountAll();
        EXPECT_EQ(d_->previewPages, s.pages);
    }
    EXPECT_TRUE(Reported().empty());
}

TEST_F(PreviewPagesTest, PageNumbersDrawOnTheFirstAndLastPages) {
    const bool loaded = ResourceInstance != nullptr || LoadResourceLibrary();
    ASSERT_TRUE(loaded);
    Records(80);
    PageLayout(36, 18, 36);  // 38 rows a page: three pages
    LayoutObjectEntry number{};
    number.kind = kLayoutTextObject;
    number.bounds = Rect{250, 64, 350, 84};  // in the footer
    number.kindWord1 = kTextHasSymbols;
    SetObjectPortalIndex(&number, -1);
    // The key comes first: the text is stored under it, and the entry added to the layout is a
    // copy that must already carry it. The text starts with its length byte, 7 for "Page ##".
    ASSERT_TRUE(GiveObjectOwnKey(d_->currentLayout, &number));
    uint8_t text[] = "\x07Page ##";
    FieldValueAccessor value;
    InitValueAccessor(text, nullptr, text[0], &value);
    WriteStoredValue(d_, LayoutTextSlot(d_->currentLayout), number.ownKey, &value);
    Add(number);
    BitmapTestPort port(620, 800);
    Preview(port);
    CountAll();
    // 80 records at 38 rows a page leave 4 for the third page.
    ASSERT_EQ(d_->previewPages, 3);
    for (const int32_t page : {1, 3}) {
        SCOPED_TRACE(page);
        BitmapTestPort shown(620, 800);
        d_->drawing.port = shown.port();
        d_->drawing.currentPart = kNoPart;
        d_->currentPage = page;
        DrawContent(d_);
        qxtest::ExpectImage(shown.Image(), "app/docwindow/tests/golden/preview_page_number" +
                                               std::to_string(page) + ".png");
    }
}

// A found set of 66,000 records, one a page: page and record numbers past
// 16 bits, the last page reached. (The benchmark counts a million.)
TEST_F(PreviewPagesTest, PageAndRecordNumbersPast16BitsReachTheLastPage) {
    // A 16-bit number would wrap 66,000 to 464, and a signed one would turn the 40,000 used below
    // into -25,536, so the two pages catch either kind of narrowing.
    constexpr int32_t kRecords = 66000;
    // Keys only: nothing is drawn.
    for (int32_t r = 1; r <= kRecords; ++r)
        SlotPutKey(d_->writableFile, Join({FieldKey(13), RecordKey(uint32_t(r))}).data());
    // The records are written as bare keys and not through AddRecord, so the document's count is
    // set by hand.
    d_->recordCount = kRecords;
    SetRecordCounter(d_, kRecords);
    PageLayout(0, 800, 0);  // taller than the page: one record a page
    BitmapTestPort port(100, 100);
    Preview(port);
    int32_t page = 40000;
    GoToPreviewPage(d_, &page);
    EXPECT_EQ(page, 40000);
    EXPECT_EQ(d_->previewPages, 40000);
    CountAll();
    EXPECT_EQ(d_->previewPages, kRecords);
    EXPECT_EQ(d_->currentPage, kRecords);
    EXPECT_TRUE(d_->pageStateFlags & kPageStateCounted);
    for (const int32_t n : {40000, kRecords}) {
        const auto entries = ReadPageEntries(d_, n);
        ASSERT_TRUE(entries);
        // Without a header or footer a page holds just the one body entry, whose record is both
        // its own and the first of the page.
        ASSERT_EQ(entries->size(), 1u);
        EXPECT_EQ(DecodePageEntry(entries->front())->recordNumber, n);
        EXPECT_EQ(DecodePageEntry(entries->front())->pageStartRecord, n);
    }
    EXPECT_EQ(GetBookPosition(d_).total, kRecords);
}

TEST_F(PreviewPagesTest, SubSummariesDrawBetweenTheirGroupsRecords) {
    const bool loaded = ResourceInstance != nullptr || LoadResourceLibrary();
    ASSERT_TRUE(loaded);
    for (int r = 1; r <= 20; ++r)
        AddRecord(d_, uint32_t(r), {{kName, "Row " + std::to_string(r)}, {kMatch, GroupOf(r)}});
    SetRecordCounter(d_, 20);
    // Header 36, leading sub-summary 24 (the group's Match), body 18 (the
    // Name), trailing sub-summary 12 (a grey bar), footer 36.
    PageLayout(36, 18, 36, 0, 24, 12);
    // The parts stack as header 0 to 36, leading sub-summary to 60, body to 78, trailing
    // sub-summary to 90. The Match field at 40 to 56 and the grey bar at 82 to 88 therefore each
    // fall inside their own sub-summary.
    const int16_t group = PlaceField(kMatch);
    int16_t count = 0;
    Handle list = GetLayoutObjectList(d_->currentLayout, &count);
    LayoutObjectAt(list, group)->bounds = Rect{60, 40, 240, 56};
    AddGreyBox(Rect{20, 82, 300, 88}, 96);
    BitmapTestPort port(620, 800);
    Preview(port);
    SortByMatch(true);
    CountAll();
    // Three leading sub-summaries of 24, twenty rows of 18 and three trailing ones of 12 take 468
    // of the 684 points between header and footer.
    ASSERT_EQ(d_->previewPages, 1);  // groups of 12, 5 and 3
    BitmapTestPort shown(620, 800);
    d_->drawing.port = shown.port();
    d_->drawing.currentPart = kNoPart;
    DrawContent(d_);
    EXPECT_TRUE(Reported().empty());
    qxtest::ExpectImage(shown.Image(), "app/docwindow/tests/golden/preview_sub_summaries.png");
}

}  // namespace
