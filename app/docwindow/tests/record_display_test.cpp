// Records on screen: the record area's parts and list rows, the bar's top
// record over a million rows at 400 %, the list's drawn rows and marker,
// the content painted by mode, and goldens of form view, list view at
// three zooms, the Access Denied page and the Layout page, each also
// compared by ImageMagick.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/docwindow/browse_areas.h"
#include "app/docwindow/content_painting.h"
#include "app/docwindow/record_commits.h"
#include "app/docwindow/record_drawing.h"
#include "app/docwindow/record_geometry.h"
#include "app/docwindow/window_geometry.h"
#include "app/layout/drawer_state.h"
#include "app/layout/layout_parts.h"
#include "app/layout/layout_pass.h"
#include "app/layout/layout_tools.h"
#include "app/layout/object_drawing.h"
#include "app/layout/object_geometry.h"
#include "app/records/related_sets.h"
#include "app/records/set_walks.h"
#include "app/support/drawing_calls.h"
#include "app/support/fonts.h"
#include "app/support/port_stack.h"
#include "app/support/resource_access.h"
#include "qxtest/images.h"
#include "reference_script.h"
#include "test_port.h"
#include "toolbox/memory.h"
#include "window_support.h"

namespace {

using namespace windowtest;

TEST(ListArithmeticTest, TheBarsTopRecordAndRowOffsets) {
    // A million rows of 20 units at 400 %: 80,000,080 pixels, far beyond
    // 16 bits; the bar's end shows the last rows above the trailing
    // summary.
    const ListMetrics million{400, 20, 10, 10, 1000000};
    EXPECT_EQ(ListDocumentHeight(million), 80000080);
    const int32_t area = 400, end = ListDocumentHeight(million) - area;
    const ListTop last = ListTopFromBar(million, end);
    EXPECT_EQ(last.record, 999996);
    EXPECT_EQ(last.remainder, 40);
    EXPECT_EQ(int64_t(million.count - last.record + 1) * 80 - last.remainder + 40, area)
        << "the last row and the trailing summary fill the area's foot";

    struct Case {
        const char* what;
        ListMetrics list;
        int32_t bar, top, remainder;
    };
    const Case cases[] = {
        {"empty set: top record 0", {100, 20, 0, 0, 0}, 0, 0, 0},
        {"inside the leading summary and first row", {100, 20, 30, 0, 10}, 45, 1, 45},
        {"third row, 5 pixels in", {100, 20, 30, 0, 10}, 30 + 45, 3, 5},
        {"past the end: the last record", {100, 20, 0, 0, 10}, 5000, 10, 4820},
        {"row height 0 divides by 1: top record 1", {100, 0, 0, 0, 10}, 50, 1, 50},
        {"at 50 %", {50, 20, 0, 0, 100}, 25, 3, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ListTop t = ListTopFromBar(c.list, c.bar);
        EXPECT_EQ(t.record, c.top);
        EXPECT_EQ(t.remainder, c.remainder);
    }
    // Offsets from the list start: the leading summary counts from the
    // first record only; a height of 0 steps by 1.
    EXPECT_EQ(ListRowOffset({100, 20, 30, 0, 10}, 4, 1), 90);
    EXPECT_EQ(ListRowOffset({100, 20, 30, 0, 10}, 4, 3), 20);
    EXPECT_EQ(ListRowOffset({100, 0, 0, 0, 10}, 7, 1), 6);
    EXPECT_EQ(ListRowOffset({100, 20, 30, 0, 0}, 0, 1), 30) << "no record: the summary only";
    EXPECT_EQ(ListRowOffset(million, 1000000, 1), int64_t(999999) * 20 + 10);
}

// The record display's parts from the window's own geometry (and the
// content rectangle for Layout and Preview).
class RecordAreas final : public WindowAreaServices {
  public:
    void PartArea(DocumentWindowRecord* w, Rect* rect, Point* offset, uint8_t part) override {
        if (w->mode <= kModeFind) return BrowsePartArea(w, rect, offset, part);
        *rect = content;
        *offset = MakePoint(content.left, content.top);
    }
    void DocumentExtent(DocumentWindowRecord* w, int32_t* width, int32_t* height) override {
        BrowseDocumentExtent(w, width, height);
    }
    Rect content{};
};

class RecordDisplayTest : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        PrepareRecordDrawingForTest();
        saved_ = InstallWindowAreaServices(&areas_);
    }
    void TearDown() override {
        MemFailGrowthForTest(0);
        EndRecordDrawingForTest(d_);
        InstallWindowAreaServices(saved_);
        WindowTest::TearDown();
    }

    // Header, body and footer (heights in units) with a Name field in
    // each; optional grand summaries.
    void Layout(int16_t header, int16_t body, int16_t footer, int16_t leading = 0,
                int16_t trailing = 0) {
        DisposePartList(d_);
        if (header) AddPartOfKind(d_, kPartHeader, header);
        if (leading) AddPartOfKind(d_, kPartLeadingGrandSummary, leading);
        if (body) AddPartOfKind(d_, kPartBody, body);
        if (trailing) AddPartOfKind(d_, kPartTrailingGrandSummary, trailing);
        if (footer) AddPartOfKind(d_, kPartFooter, footer);
        const auto* parts = reinterpret_cast<const LayoutPartEntry*>(*d_->layoutParts);
        for (int16_t i = 0; i < d_->layoutPartCount; ++i)
            if (parts[i].kind != kPartLeadingGrandSummary &&
                parts[i].kind != kPartTrailingGrandSummary && parts[i].height >= 12)
                NameField(Rect{8, int16_t(parts[i].top + 1), 140, int16_t(parts[i].top + 13)});
        ComputeBodyMetrics(d_);
    }
    void NameField(Rect bounds) {
        const int16_t i = PlaceField(kName);
        int16_t count = 0;
        Handle list = GetLayoutObjectList(d_->currentLayout, &count);
        LayoutObjectAt(list, i)->bounds = bounds;
    }
    // The window on the port with the content rectangle; list view or not.
    void Show(BitmapTestPort& port, Rect content, bool list, int16_t zoom = 100) {
        d_->drawing.port = port.port();
        d_->drawing.inUse = 0;
        d_->drawing.mode = d_->windowMode;
        d_->drawing.zoom = zoom;
        d_->contentRect = content;
        areas_.content = content;
        d_->wholeContentInvalid = 0;
        d_->updateLock = 0;
        if (list)
            d_->viewOptions |= kViewOptionListView;
        else
            d_->viewOptions &= uint16_t(~kViewOptionListView);
        ResetScrollBars(d_);
    }
    void Names(int n) {
        std::vector<std::string> names;
        for (int i = 1; i <= n; ++i) names.push_back("Record " + std::to_string(100 + i).substr(1));
        AddNamed(names);
    }
    // Compared as our own goldens are, and by ImageMagick.
    void ExpectGolden(const plat::Image& image, const std::string& name) {
        const std::string golden = "app/docwindow/tests/golden/" + name + ".png";
        qxtest::ExpectImage(image, golden);
        const char* update = std::getenv("QX_UPDATE_GOLDENS");
        if ((update && std::string(update) == "1") ||
            std::system("command -v compare >/dev/null") != 0)
            return;
        const std::string actual = testing::TempDir() + "record_display_" + name + ".png";
        ASSERT_TRUE(image.WritePng(actual));
        std::string differing;
        (void)RunCommand("compare -metric AE -fuzz 2% '" + std::string(QX_TEST_SCRIPTS) +
                             "/golden/" + name + ".png' '" + actual + "' null:",
                         &differing);
        EXPECT_EQ(std::atof(differing.c_str()), 0.0) << name << ": " << differing;
        std::remove(actual.c_str());
    }

    RecordAreas areas_;
    WindowAreaServices* saved_ = nullptr;
};

TEST_F(RecordDisplayTest, PartRectanglesTakeTheBandsThatFit) {
    Names(3);
    OpenWindow();
    struct Case {
        const char* what;
        int16_t header, footer, contentBottom;
        bool ruler;
        Rect record;
    };
    // Content from (20, 0); the ruler band is 28 + 20 pixels.
    const Case cases[] = {
        {"both bands fit", 30, 20, 200, false, Rect{20, 30, 300, 180}},
        {"header and footer leave under 5: only the header", 30, 20, 54, false,
         Rect{20, 30, 300, 54}},
        {"not even the header fits: part 3", 60, 20, 64, false, Rect{20, 0, 300, 64}},
        {"the text ruler shown", 30, 20, 200, true, Rect{20, 78, 300, 180}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Layout(c.header, 20, c.footer);
        BitmapTestPort port(320, 240);
        Show(port, Rect{20, 0, 300, c.contentBottom}, true);
        if (c.ruler) d_->viewOptions |= kViewOptionTextRuler;
        Rect r{};
        Point at = 0;
        GetWindowPartRect(d_, &r, &at, kRecordAreaPart);
        EXPECT_TRUE(EqualRect(&r, &c.record))
            << r.left << "," << r.top << "," << r.right << "," << r.bottom;
        EXPECT_EQ(PointV(at), c.record.top);
        d_->viewOptions &= uint16_t(~kViewOptionTextRuler);
    }
    Rect marker{};
    GetMarkerRect(d_, &marker);
    EXPECT_EQ(marker.left, 17);
    EXPECT_EQ(marker.right, 19) << "the separator column stays out of the marker";
}

TEST_F(RecordDisplayTest, TheListScrollsToItsRowsAndBringsARecordIntoView) {
    Names(30);
    OpenWindow();
    Layout(20, 20, 10, 15, 10);
    BitmapTestPort port(200, 200);
    // Record area 100 pixels: five rows.
    Show(port, Rect{10, 0, 200, 130}, true);
    EXPECT_EQ(d_->topRecord, 1);
    EXPECT_EQ(d_->scrollMaximumV, 30 * 20 + 15 + 10 - 100);
    SelectWindowPart(d_, kRecordAreaPart);
    EXPECT_EQ(VisibleRowCount(d_), 4) << "the leading summary takes part of the first";
    int32_t page = 100;
    RoundScrollToRows(d_, &page);
    EXPECT_EQ(page, 100);
    page = 110;
    RoundScrollToRows(d_, &page);
    EXPECT_EQ(page, 100);

    // Record 20 brought into view: its row's foot at the area's foot.
    ASSERT_TRUE(GotoRelatedRecord(d_->currentInstance, 20));
    ScrollRecordIntoView(d_->currentInstance);
    EXPECT_EQ(d_->scrollBarV, 15 + 20 * 20 - 100);
    EXPECT_EQ(d_->topRecord, 16);
    EXPECT_EQ(d_->drawing.scrollV, 15 + 20 * 20 - 100 - 15 - 15 * 20);
    EXPECT_EQ(RelationRecordPosition(d_->rowInstance), 16);
    EXPECT_TRUE(d_->currentRowPlaced);
    // Back up to record 3: its top at the area's top.
    ASSERT_TRUE(GotoRelatedRecord(d_->currentInstance, 3));
    ScrollRecordIntoView(d_->currentInstance);
    EXPECT_EQ(d_->scrollBarV, 15 + 2 * 20);
    EXPECT_EQ(d_->topRecord, 3);

    // A row taller than the area is aligned to its top.
    Layout(20, 150, 10);
    ResetScrollBars(d_);
    ASSERT_TRUE(GotoRelatedRecord(d_->currentInstance, 4));
    ScrollRecordIntoView(d_->currentInstance);
    EXPECT_EQ(d_->scrollBarV, 3 * 150);

    // Points in the body's rows.
    EXPECT_TRUE(IsRecordRowValid(d_, MakePoint(5, int16_t(d_->bodyTop + 1))));
    EXPECT_FALSE(IsRecordRowValid(d_, MakePoint(5, int16_t(d_->bodyTop - 1))));
}

TEST_F(RecordDisplayTest, ARowOffsetBeyondTheLimitLeavesTheMarkerOut) {
    Names(600);
    OpenWindow();
    Layout(20, 20, 10);
    BitmapTestPort port(200, 200);
    Show(port, Rect{10, 0, 200, 130}, true);
    ActiveField().document = d_;
    ActiveField().fieldActive = 1;
    ActiveField().editorKind = kEditorField;
    // Record 400 from the top: 7,980 units, still placed.
    ASSERT_TRUE(GotoRelatedRecord(d_->currentInstance, 400));
    UpdateCurrentRowOffset(d_);
    EXPECT_TRUE(d_->currentRowPlaced);
    const int32_t placed = d_->currentRowOffset;
    EXPECT_EQ(placed, 399 * 20 - d_->bodyTop);
    // Record 401: 8,000 units: not placed; the field moves back by the
    // previous offset only.
    ActiveField().rowShift = 0;
    ASSERT_TRUE(GotoRelatedRecord(d_->currentInstance, 401));
    UpdateCurrentRowOffset(d_);
    EXPECT_FALSE(d_->currentRowPlaced);
    EXPECT_EQ(ActiveField().rowShift, -placed);
    ResetActiveFieldForTest();
}

TEST_F(RecordDisplayTest, DrawnRowsFollowTheListAndItsFailures) {
    Names(3);
    OpenWindow();
    Layout(20, 20, 10);
    BitmapTestPort port(200, 200);
    Show(port, Rect{10, 0, 200, 130}, true);
    DrawRecordContent(d_);
    EXPECT_EQ(d_->drawnRowCount, 3) << "a short list counts its rows";
    EXPECT_EQ(DrawnRowEntries(d_), 3);
    int32_t y = 0;
    uint8_t key[16];
    ASSERT_TRUE(GotoRelatedRecord(d_->currentInstance, 2));
    CopyCurrentRecordKey(d_->currentInstance, key);
    EXPECT_TRUE(FindDrawnRow(d_, key, false, &y));
    EXPECT_EQ(y, 20);
    // A record appended to the short list is found on the next row.
    const uint8_t newKey[] = {4, 1, 2, 3, 4};
    EXPECT_TRUE(FindDrawnRow(d_, newKey, false, &y));
    EXPECT_EQ(y, 60);

    // When the list cannot grow it is dropped, and a changed record is
    // no longer found.
    ClearDrawnRows(d_);
    MemFailGrowthForTest(1);
    AddDrawnRow(d_, key);
    MemFailGrowthForTest(0);
    EXPECT_EQ(d_->drawnRecordIds, nullptr);
    AddDrawnRow(d_, key);
    EXPECT_EQ(DrawnRowEntries(d_), 0);
    EXPECT_FALSE(FindDrawnRow(d_, key, false, &y));

    // More records than rows: the count stays 0 and an undrawn record is
    // not found.
    AddNamed({"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"});
    ResetScrollBars(d_);
    DrawRecordContent(d_);
    EXPECT_EQ(d_->drawnRowCount, 0);
    EXPECT_EQ(DrawnRowEntries(d_), VisibleRowCount(d_) + 2);
    ASSERT_TRUE(GotoRelatedRecord(d_->currentInstance, 10));
    CopyCurrentRecordKey(d_->currentInstance, key);
    EXPECT_FALSE(FindDrawnRow(d_, key, false, &y));
}

TEST_F(RecordDisplayTest, AnEmptyListDrawsItsSummariesAndNoMarker) {
    OpenWindow();
    Layout(20, 20, 10, 15, 15);
    // Grey summaries show where they are drawn.
    auto* parts = reinterpret_cast<LayoutPartEntry*>(*d_->layoutParts);
    for (int16_t i = 0; i < d_->layoutPartCount; ++i)
        if (parts[i].kind == kPartLeadingGrandSummary ||
            parts[i].kind == kPartTrailingGrandSummary) {
            PartRecord r = PartOfEntry(parts[i]);
            r.fillPattern = 2;
            r.fillColor = 0x808080;
            parts[i] = PartEntryOf(r);
        }
    BitmapTestPort port(200, 200);
    Show(port, Rect{10, 0, 200, 130}, true);
    EXPECT_EQ(d_->topRecord, 0);
    EXPECT_FALSE(IsRecordRowValid(d_, MakePoint(5, int16_t(d_->bodyTop + 1))));
    DrawContent(d_);
    const plat::Image image = port.Image();
    EXPECT_EQ(image.At(50, 20 + 5) & 0xFFFFFF, 0x808080u) << "the leading summary at the top";
    EXPECT_EQ(image.At(50, 20 + 15 + 5) & 0xFFFFFF, 0x808080u) << "the trailing one below it";
    EXPECT_EQ(image.At(8, 30) & 0xFFFFFF, 0xFFFFFFu) << "no marker";
    EXPECT_EQ(image.At(9, 30) & 0xFFFFFF, 0u) << "the marker's separator";
}

TEST_F(RecordDisplayTest, ALayoutWithoutABodyDrawsOnlyItsBandsAndMarker) {
    Names(3);
    OpenWindow();
    Layout(20, 0, 10);
    ASSERT_LT(d_->bodyPart, 0);
    BitmapTestPort port(200, 200);
    Show(port, Rect{10, 0, 200, 130}, true);
    DrawContent(d_);
    EXPECT_EQ(DrawnRowEntries(d_), 0);
    EXPECT_EQ(d_->drawnRowCount, 0);
    const plat::Image image = port.Image();
    int inked = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 10; x < 140; ++x) inked += (image.At(x, y) & 0xFFFFFF) != 0xFFFFFF;
    EXPECT_GT(inked, 0) << "the header shows the current record";
    EXPECT_EQ(image.At(9, 60) & 0xFFFFFF, 0u) << "the marker's separator";
}

TEST_F(RecordDisplayTest, RecordsDrawAsTheirGoldens) {
    const bool loaded = ResourceInstance != nullptr || LoadResourceLibrary();
    ASSERT_TRUE(loaded);
    Names(40);
    OpenWindow();
    Layout(18, 14, 16);
    ASSERT_TRUE(GotoRelatedRecord(d_->currentInstance, 3));
    {
        BitmapTestPort port(240, 120);
        Show(port, Rect{4, 0, 240, 120}, false);
        DrawContent(d_);
        ExpectGolden(port.Image(), "records_form_100");
    }
    for (const int16_t zoom : {int16_t(100), int16_t(50), int16_t(200)}) {
        SCOPED_TRACE(zoom);
        BitmapTestPort port(240, 600);
        Show(port, Rect{4, 0, 240, 600}, true, zoom);
        UpdateCurrentRowOffset(d_);
        DrawContent(d_);
        ExpectGolden(port.Image(), "records_list_" + std::to_string(zoom));
    }
    // The Access Denied page, whatever the zoom.
    d_->windowFlags |= kWindowFlagNoLayoutAccess;
    for (const int16_t zoom : {int16_t(100), int16_t(200)}) {
        BitmapTestPort port(300, 200);
        Show(port, Rect{4, 0, 300, 200}, false, zoom);
        DrawContent(d_);
        ExpectGolden(port.Image(), "records_access_denied");
    }
    d_->windowFlags &= ~kWindowFlagNoLayoutAccess;
    // The Layout page with its margins at 50 %.
    d_->windowMode = kModeLayout;
    d_->windowFlags |= kWindowFlagPageMargins;
    d_->viewOptions |= kViewOptionFixedMargins;
    d_->fixedMargins = {36, 36, 36, 36};
    {
        BitmapTestPort port(360, 240);
        Show(port, Rect{4, 0, 360, 240}, false, 50);
        DrawContent(d_);
        ExpectGolden(port.Image(), "records_layout_page");
    }
    d_->windowMode = kModeBrowse;
}

// Going to another record in form view, with or without a commit, leaves
// the window showing that record as a full paint of it does; a paint
// covers what lay under the content before.
TEST_F(RecordDisplayTest, AnotherRecordInAFormShowsAsItsFullPaint) {
    Names(3);
    OpenWindow();
    Layout(18, 14, 16);
    ASSERT_TRUE(GotoRelatedRecord(d_->currentInstance, 2));
    BitmapTestPort painted(240, 120);
    Show(painted, Rect{4, 0, 240, 120}, false);
    DrawContent(d_);
    const plat::Image second = painted.Image();
    for (const uint8_t commit : {uint8_t(0), uint8_t(1)}) {
        SCOPED_TRACE(int(commit));
        ASSERT_TRUE(GotoRelatedRecord(d_->currentInstance, 1));
        BitmapTestPort port(240, 120);
        Show(port, Rect{4, 0, 240, 120}, false);
        DrawContent(d_);
        ASSERT_NE(port.Image().pixels, second.pixels);
        if (commit == 0) {
            // A paint of the content starts white whatever lay there (a band
            // that a scroll uncovered keeps its old pixels until painted).
            const plat::Image first = port.Image();
            RECT content{4, 0, 240, 120};
            FillRect(port.port()->dc, &content, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
            DrawContent(d_);
            ASSERT_EQ(port.Image().pixels, first.pixels);
        }
        uint8_t keep = 0;
        ASSERT_EQ(GoToRecord(d_, 2, nullptr, &keep, commit), 0);
        EXPECT_EQ(port.Image().pixels, second.pixels);
    }
}

TEST_F(RecordDisplayTest, ThePageBackgroundsGreyAndZoomRules) {
    EXPECT_EQ(SurroundingGrey(0x000000, 0x888888).red, 0x8888);
    EXPECT_EQ(SurroundingGrey(0x888888, 0x888888).red, 0xC0C0) << "a mid-grey frame";
    int16_t ruler = 0, zoomOffset = 0;
    OpenWindow();
    d_->drawing.zoom = 400;
    d_->windowFlags |= kWindowFlagGraphicRulers;
    GetLayoutOriginOffsets(d_, &ruler, &zoomOffset);
    EXPECT_EQ(ruler, RulerBandSize()) << "the graphic rulers' band: 18 at 96 ppi or less, else 20";
    EXPECT_EQ(zoomOffset, 2);
    // At 25 % a unit is no pixel: the page does not grow below the layout.
    Layout(20, 20, 20);
    d_->windowMode = kModeLayout;
    BitmapTestPort port(200, 100);
    Show(port, Rect{0, 0, 200, 100}, false, 25);
    DrawContent(d_);
    const plat::Image image = port.Image();
    // The layout is 60 units, 15 pixels: the page keeps rows 0 to 13 (at
    // 100 % its edge would add the 15th).
    EXPECT_EQ(image.At(10, 13) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_NE(image.At(10, 14) & 0xFFFFFF, 0xFFFFFFu) << "grey starts right below";
    d_->windowMode = kModeBrowse;
}

// The active portal scrolled by 30 pixels (3 rows of 20, record 2 cut off
// by 10 at the top) draws record 3 where record 3 showed 30 pixels lower,
// record 4 below it, and nothing outside its frame; another document's
// scroll, or a record not being edited, draws from the first record.
TEST_F(RecordDisplayTest, AScrolledActivePortalDrawsFromItsFirstShownRecord) {
    Relate(d_, 7, kMatch, kMatch);
    for (uint32_t r = 1; r <= 10; ++r)
        AddRecord(d_, r, {{kName, "Row " + std::to_string(r)}, {kMatch, "k"}});
    SetRecordCounter(d_, 10);
    OpenWindow();
    DisposePartList(d_);
    AddPartOfKind(d_, kPartBody, 150);
    const int16_t portal = PlacePortal(7, 3, kPortalShowsAllRows);
    const int16_t field = PlaceField(kName, 7, portal);
    int16_t count = 0;
    Handle list = GetLayoutObjectList(d_->currentLayout, &count);
    LayoutObjectAt(list, portal)->bounds = Rect{10, 40, 190, 100};
    LayoutObjectAt(list, field)->bounds = Rect{14, 42, 180, 56};
    ComputeBodyMetrics(d_);
    BitmapTestPort port(200, 200);
    Show(port, Rect{0, 0, 200, 200}, false);
    BeginFieldEdit(d_);
    const auto drawn = [&](const ScrolledPortal& scrolled) {
        SetScrolledPortal(scrolled);
        DrawContent(d_);
        return port.Image();
    };
    const plat::Image plain = drawn(ScrolledPortal{});
    const plat::Image scrolled = drawn(ScrolledPortal{d_, portal, 2, -10});
    const auto inked = [](const plat::Image& image, int top, int bottom) {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 12; x < 188; ++x) n += (image.At(x, y) & 0xFFFFFF) != 0xFFFFFF;
        return n;
    };
    // Rows at 40, 60 and 80 unscrolled; scrolled, record 3's row starts at 50.
    ASSERT_GT(inked(plain, 81, 99), 0) << "record 3 drawn in the third row";
    int differing = 0;
    for (int y = 51; y < 69; ++y)
        for (int x = 11; x < 189; ++x) differing += plain.At(x, y + 30) != scrolled.At(x, y);
    EXPECT_EQ(differing, 0) << "record 3 moved up by 30 pixels";
    EXPECT_GT(inked(scrolled, 71, 89), 0) << "record 4 below it";
    EXPECT_NE(inked(scrolled, 41, 49), inked(plain, 41, 49)) << "record 2 cut off at the top";
    EXPECT_EQ(inked(scrolled, 101, 150), inked(plain, 101, 150)) << "nothing below the frame";
    EXPECT_EQ(drawn(ScrolledPortal{nullptr, portal, 2, -10}).pixels, plain.pixels);
    EndFieldEdit();
    EXPECT_EQ(drawn(ScrolledPortal{d_, portal, 2, -10}).pixels, plain.pixels);
    SetScrolledPortal(ScrolledPortal{});
}

}  // namespace
