// A document window's view: zoom steps, the wheel, scrolling over 32-bit
// ranges with and without bars, the status area shown and hidden, the
// book's arithmetic and its number box, and refused commits stopping them.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "app/docwindow/document_events.h"
#include "app/docwindow/document_window_calls.h"
#include "app/docwindow/docwindow_layer.h"
#include "app/docwindow/drag_scrolling.h"
#include "app/docwindow/record_commits.h"
#include "app/docwindow/status_book.h"
#include "app/docwindow/status_controls.h"
#include "app/docwindow/status_drawing.h"
#include "app/docwindow/status_metrics.h"
#include "app/docwindow/status_popups.h"
#include "app/docwindow/three_d_drawing.h"
#include "app/docwindow/tool_icons.h"
#include "app/docwindow/view_arithmetic.h"
#include "app/docwindow/window_geometry.h"
#include "app/docwindow/window_modes.h"
#include "app/files/layout_records.h"
#include "app/layout/layouts_menu.h"
#include "app/records/field_options.h"
#include "app/records/field_records.h"
#include "app/records/option_records.h"
#include "app/records/related_sets.h"
#include "app/scripts/script_state.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/key_paths.h"
#include "app/slots/typed_slots.h"
#include "app/support/app_preferences.h"
#include "app/support/asking_alerts.h"
#include "app/support/big_ctl.h"
#include "app/support/menu_calls.h"
#include "app/support/menu_state_services.h"
#include "app/support/resource_access.h"
#include "app/support/support_state.h"
#include "app/support/toolbox_context.h"
#include "app/support/window_events.h"
#include "menu_frame.h"
#include "qxtest/images.h"
#include "test_port.h"
#include "toolbox/grafport.h"
#include "toolbox/menus.h"
#include "window_support.h"

namespace {

using namespace windowtest;

// The mode's area and content, as the record display or layout would give
// them: a fixed area over a content of the size set.
class FixedViewAreas final : public WindowAreaServices {
  public:
    // The visible area is 300 wide and 400 high, so the scroll range works out as content width
    // less 300 and content height less 400. The default content of 400 by 300 therefore leaves 100
    // to scroll across and nothing down.
    void PartArea(DocumentWindowRecord*, Rect* rect, Point* offset, uint8_t) override {
        *rect = Rect{0, 0, 300, 400};
        *offset = 0;
    }
    // Reads the two fields at each call, so a test changes the content by setting them. A range
    // already worked out stays as it was until UpdateScrollBars or the laying out of the controls
    // asks again.
    void DocumentExtent(DocumentWindowRecord*, int32_t* width, int32_t* height) override {
        *width = contentWidth;
        *height = contentHeight;
    }
    // Public and changed by the tests at will; set them before MakeWindow when the first range
    // matters.
    int32_t contentWidth = 400, contentHeight = 300;
};

// The cases walk the levels 25, 50, 75, 100, 150, 200, 300 and 400. A zoom between two levels goes
// to the neighbour on the side asked for, so 110 gives 100 out and 150 in.
TEST(ViewArithmeticTest, ZoomStepsStopAtTheLevelsEnds) {
    struct Case {
        const char* what;
        int16_t from;
        bool largeScreen;
        int32_t ppi;
        int16_t out, in;
    };
    const Case cases[] = {
        {"25: out does nothing", 25, false, 96, 25, 50},
        {"400: in does nothing", 400, false, 96, 300, 400},
        {"110 between levels", 110, false, 96, 100, 150},
        {"100", 100, false, 96, 75, 150},
        {"large screen: 150 in stops at 200", 150, true, 96, 100, 200},
        {"large screen at 200: in does nothing", 200, true, 96, 150, 200},
        {"large-screen preference at 72 ppi: 400 stays", 300, true, 72, 200, 400},
    };
    // Only zooming in needs the cap. LargestZoom gives 200 when the large-screen preference is on
    // and the screen is at 96 ppi; with the preference off, or at 72 ppi, the cap stays at 400.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int16_t largest = LargestZoom(c.largeScreen, c.ppi);
        EXPECT_EQ(ZoomOutFrom(c.from), c.out);
        EXPECT_EQ(ZoomInFrom(c.from, largest), c.in);
    }
}

// A notch is 120 units. What is left under a notch is kept between calls, so five turns of 30 give
// one step at the fourth and leave 30 over.
TEST(ViewArithmeticTest, WheelUnitsAddUpToNotchesPerWindow) {
    struct Case {
        const char* what;
        std::vector<int32_t> deltas;
        int32_t steps;
        bool away;
    };
    const Case cases[] = {
        {"less than a notch does nothing at once", {100}, 0, false},
        {"60 twice steps once", {60, 60}, 1, true},
        {"360 steps three times", {360}, 3, true},
        {"toward the user", {-240}, 2, false},
        {"a turn the other way starts again", {60, -60, 60}, 0, false},
        {"a fine wheel's small steps", {30, 30, 30, 30, 30}, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The remainder belongs to the caller and is passed by pointer. It starts at zero for each
        // case, or one case's leftover would add to the next one's first delta.
        int32_t kept = 0, steps = 0;
        bool away = false;
        for (int32_t delta : c.deltas) {
            const WheelSteps s = TakeWheelSteps(&kept, delta);
            steps += s.count;
            // The direction is taken only from a call that gave a step. A single 100 gives none,
            // so that case expects the initial false although the wheel turned away from the user.
            if (s.count) away = s.away;
        }
        EXPECT_EQ(steps, c.steps);
        EXPECT_EQ(away, c.away);
    }
}

// The offset is (position - 1) x travel / (total - 1), rounded to the nearest pixel, and
// BookPositionAtOffset goes the other way. A total of 1 would divide by zero, so it has to be
// answered with 0 before the division.
TEST(ViewArithmeticTest, TheBooksSliderAndPagesFollowThePosition) {
    // Track 43 high at scale 1: the slider travels 43 - 6 = 37 pixels.
    EXPECT_EQ(BookSliderOffset(1, 1, 43, 6), 0) << "one record: no slider travel";
    EXPECT_EQ(BookSliderOffset(1, 10, 43, 6), 0);
    EXPECT_EQ(BookSliderOffset(10, 10, 43, 6), 37);
    // 4 x 37 / 8 is 18.5, which rounds up to 19.
    EXPECT_EQ(BookSliderOffset(5, 9, 43, 6), 19);
    // Two billion records: (position - 1) x 37 needs more than 32 bits.
    EXPECT_EQ(BookSliderOffset(2000000000, 2000000000, 43, 6), 37);
    // 999999999 x 37 / 1999999999 lies just under 18.5, so this rounds down to 18 where the 5 of 9
    // above rounds up.
    EXPECT_EQ(BookSliderOffset(1000000000, 2000000000, 43, 6), 18);
    // The way back multiplies the offset by total - 1, so it too passes 32 bits: 37 x 1999999999
    // is about 74 billion. Both ends of the travel must give exactly the first and the last
    // record.
    EXPECT_EQ(BookPositionAtOffset(37, 2000000000, 37), 2000000000);
    EXPECT_EQ(BookPositionAtOffset(0, 2000000000, 37), 1);
    // Dragging to the middle of the travel gives the middle record.
    EXPECT_EQ(BookPositionAtOffset(18, 37, 36), 19);
    EXPECT_EQ(BookPositionAtOffset(500, 10, 37), 10) << "past the track: the last";

    struct Case {
        int32_t position, total;
        bool upper, lower;
    };
    // The upper page has lines when a record comes before this one, the lower page when one comes
    // after. A set of one record has neither, and the two ends have one each.
    for (const Case& c : {Case{1, 1, false, false}, Case{1, 10, false, true},
                          Case{5, 10, true, true}, Case{10, 10, true, false}}) {
        const BookPages pages = BookPageLines(c.position, c.total);
        EXPECT_EQ(pages.upper, c.upper) << c.position << " of " << c.total;
        EXPECT_EQ(pages.lower, c.lower) << c.position << " of " << c.total;
    }
}

// The two numbers are the selection's start and end. The digits it covers are replaced, so the
// limit of eight applies to the length after typing: 8 - 8 + 1 is allowed, 8 - 0 + 1 is not.
TEST(ViewArithmeticTest, TheNumberBoxTakesEightDigitsAndClampsToTheSet) {
    EXPECT_TRUE(NumberBoxTakesDigit("1234567", 7, 7));
    EXPECT_FALSE(NumberBoxTakesDigit("12345678", 8, 8)) << "a ninth digit";
    EXPECT_TRUE(NumberBoxTakesDigit("12345678", 0, 8)) << "typing over the selection";
    // Zero and an empty box both go to record 1, since positions count from 1; a number past the
    // set goes to its last record. Nothing typed can therefore give a position outside 1 to total.
    EXPECT_EQ(NumberBoxPosition("0", 10), 1);
    EXPECT_EQ(NumberBoxPosition("", 10), 1);
    EXPECT_EQ(NumberBoxPosition("99999999", 10), 10);
    EXPECT_EQ(NumberBoxPosition("7", 10), 7);
}

// Each item takes eight bytes: left, top, right and bottom as 16-bit words, low byte first. The
// pair 0x2A, 1 reads as 0x012A, which is 298, and 0x3A, 1 as 314.
TEST(ViewArithmeticTest, TheItemTableIsReadLittleEndianAndScaled) {
    std::vector<uint8_t> bytes(kStatusTableBytes, 0);
    // Item 27, the mode pop-up: 89, 298, 161, 314.
    const uint8_t mode[] = {89, 0, 0x2A, 1, 161, 0, 0x3A, 1};
    // Items count from 0, so item 27 starts at byte 216.
    std::copy(std::begin(mode), std::end(mode), bytes.begin() + 27 * 8);
    const auto table = ParseStatusItemTable(bytes);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->items[27].left, 89);
    EXPECT_EQ(table->items[27].top, 298);
    EXPECT_EQ(table->items[27].right, 161);
    EXPECT_EQ(table->items[27].bottom, 314);
    const StatusItemTable scaled = ScaleStatusItemTable(*table, 1.5);
    EXPECT_EQ(scaled.items[27].left, 134) << "133.5 rounds away from zero";
    EXPECT_EQ(scaled.items[27].bottom, 471);
    // A table that is too short is refused as a whole and gives an empty result, so no caller sees
    // a half-filled set of rectangles.
    EXPECT_FALSE(ParseStatusItemTable(std::span(bytes).first(351)));

    // The first argument is the height of the status font's line. 13 pixels are scale 1, and a
    // smaller line does not shrink the area: 12 still gives 1.0 and a width of 68. A line of 26
    // gives 2.0 and 136. The bars follow the line too, 26 + 4 being 30, and 12 + 4 being 16.
    const StatusMetrics small = MeasureStatusMetrics(12, 16), large = MeasureStatusMetrics(26, 16);
    EXPECT_EQ(small.scale, 1.0);
    EXPECT_EQ(small.areaWidth, 68);
    EXPECT_EQ(small.barThickness, 16);
    EXPECT_EQ(large.scale, 2.0);
    EXPECT_EQ(large.areaWidth, 136);
    EXPECT_EQ(large.barThickness, 30);
}

// The base for the view and status area tests. It swaps in a fixed visible area and known status
// metrics, both shared by the whole process, and puts the earlier ones back afterwards. A real
// window exists only in the tests that call MakeWindow; the others work on the document record d_
// alone.
class WindowViewTest : public WindowTest {
  protected:
    // The base SetUp comes first because d_ is used below. The installed services and metrics are
    // saved before they are replaced, and a 13-pixel line gives scale 1, which the pixel positions
    // in the tests rely on.
    void SetUp() override {
        WindowTest::SetUp();
        saved_ = InstallWindowAreaServices(&areas_);
        savedMetrics_ = StatusGeometry();
        StatusGeometry() = MeasureStatusMetrics(13, 16);
        d_->drawing.zoom = 100;
        d_->windowFlags |= kWindowFlagStatusArea;
        d_->updateLock = 0;
    }
    // Undoes what a test may have left in shared state, such as an open number box or the
    // large-screen preference, even when an assertion ended the test early. The base TearDown runs
    // last because d_ is still needed here.
    void TearDown() override {
        ResetNumberEntryForTest();
        ActiveField().keyTarget = 0;
        // The controls go first, then the record's handle is cleared, and only then is the window
        // destroyed, so d_ never holds a destroyed window.
        if (window_) {
            DisposeWindowControls(d_);
            d_->window = nullptr;
            DestroyWindow(window_);
        }
        StatusGeometry() = savedMetrics_;
        InstallWindowAreaServices(saved_);
        AppPrefs().flags &= uint16_t(~kPrefExpand);
        WindowTest::TearDown();
    }
    // A real window with its bars and grow box.
    void MakeWindow() {
        // STATIC is a class the system registers itself, so the test needs no window class of its
        // own. The window is never shown. 500 by 400 is its outer size, so tests that need the
        // inner size ask GetClientRect.
        window_ = CreateWindowExA(0, "STATIC", "View", WS_OVERLAPPED, 0, 0, 500, 400, nullptr,
                                  nullptr, nullptr, nullptr);
        ASSERT_NE(window_, nullptr);
        d_->window = window_;
        CreateWindowControls(d_);
        ASSERT_NE(d_->verticalBar, nullptr);
        // Places the bars and works out the scroll ranges, which is why tests read scrollMaximumV
        // and scrollMaximumH right after MakeWindow.
        LayoutWindowControls(d_, false);
    }
    // Sends a key the way the status area receives it; plain characters go in as their codes.
    void Key(int32_t key, uint16_t modifiers = 0) { StatusAreaKey(d_, key, modifiers); }
    // The current record's position in the found set, counting from 1.
    int32_t At() { return RelationRecordPosition(d_->currentInstance); }

    // A member and not a local of SetUp, because the installed pointer must stay valid until
    // TearDown puts the earlier services back.
    FixedViewAreas areas_;
    WindowAreaServices* saved_ = nullptr;
    StatusMetrics savedMetrics_;
    // Stays null unless MakeWindow ran, and TearDown tests it for that reason.
    HWND window_ = nullptr;
};

// A list of a million rows of 20 pixels: the thumb at the bar's end shows
// the last row, End goes to the bottom and the left edge, Home back.
TEST_F(WindowViewTest, AMillionRowsScrollToTheLastThroughTheBarsBigValue) {
    // One record is enough: the million rows exist only as the height the area services report.
    AddNamed({"A"});
    OpenWindow();
    areas_.contentHeight = 20000000;
    areas_.contentWidth = 1000;
    MakeWindow();
    // The last scroll position is the content less the visible height, 19999600. That is far
    // beyond 16 bits, so the test asks for the big value of the bar and not only for the control's
    // own maximum.
    const int32_t bottom = 20000000 - 400;
    EXPECT_EQ(d_->scrollMaximumV, bottom);
    EXPECT_EQ(GetBigCtlMax(d_->verticalBar), bottom);
    // The thumb's value comes in the control's own units and is mapped to the full range. At the
    // control's maximum the result must be exactly the bottom, since a rounding error here would
    // leave the last rows out of reach.
    SetScrollThumb(d_, kVerticalScrollBar, GetCtlMax(d_->verticalBar));
    EXPECT_EQ(d_->drawing.scrollV, bottom);

    ScrollDocumentWindow(d_, kVerticalScrollBar, kScrollHome);
    // Moves 50 across first, so that the check after End shows the horizontal position being reset
    // and not merely still at zero.
    ScrollDocumentBy(d_, 50, 0);
    EXPECT_EQ(d_->drawing.scrollH, 50);
    ScrollDocumentWindow(d_, kVerticalScrollBar, kScrollEnd);
    EXPECT_EQ(d_->drawing.scrollV, bottom);
    EXPECT_EQ(d_->drawing.scrollH, 0) << "End goes back to the left edge";
    ScrollDocumentWindow(d_, kVerticalScrollBar, kScrollLineDown);
    EXPECT_EQ(d_->drawing.scrollV, bottom) << "clamped at the end";
    ScrollDocumentWindow(d_, kVerticalScrollBar, kScrollPageUp);
    // A page is the whole visible height of 400.
    EXPECT_EQ(d_->drawing.scrollV, bottom - 400);
    ScrollDocumentWindow(d_, kVerticalScrollBar, kScrollHome);
    EXPECT_EQ(d_->drawing.scrollV, 0);
    EXPECT_EQ(GetBigCtlValue(d_->verticalBar), 0);

    // A smaller content pulls the value back into the new range.
    ScrollDocumentWindow(d_, kVerticalScrollBar, kScrollEnd);
    // The new range is 1000 - 400, so a position of 19999600 is pulled back to 600. Passing no
    // positions means keeping the present ones, as far as the new range allows.
    areas_.contentHeight = 1000;
    UpdateScrollBars(d_, std::nullopt, std::nullopt);
    EXPECT_EQ(d_->drawing.scrollV, 600);
}

// Browse, Find and Layout draw from the content rectangle's top-left,
// right of the status area (Layout drew from the window's left edge, its
// labels hidden under the status area).
TEST_F(WindowViewTest, LayoutPartsStartAtTheContentRectangle) {
    // The area function is called directly here, so the fixed 300 by 400 area plays no part and
    // the rectangle set below decides the result.
    OpenWindow();
    d_->contentRect = Rect{79, 0, 750, 470};
    for (const uint8_t mode : {kModeBrowse, kModeFind, kModeLayout}) {
        // Both copies of the mode are set by hand, which gives each mode's geometry without the
        // commits and redrawing a real switch through SetWindowMode would bring.
        d_->windowMode = d_->drawing.mode = mode;
        Rect r{};
        Point origin = 0;
        DocumentWindowPartArea(&d_->drawing, &r, &origin, kRecordAreaPart);
        EXPECT_EQ(r.left, 79) << int(mode);
        // The drawing origin must move with the rectangle. With the left edge right and the origin
        // at 0, the content would be drawn 79 pixels off.
        EXPECT_EQ(PointH(origin), 79) << int(mode);
        EXPECT_EQ(r.right, 750) << int(mode);
    }
    d_->windowMode = d_->drawing.mode = kModeBrowse;
}

// A bar is enabled only when its window is active and it has something to scroll. A height of 300
// in an area of 400 leaves nothing; a width of 900 in 300 leaves 600.
TEST_F(WindowViewTest, BarsWithNothingToScrollAreDisabledInTheActiveWindow) {
    areas_.contentHeight = 300;  // fits: range 0
    areas_.contentWidth = 900;
    MakeWindow();
    EnableWindowControls(d_, true);
    EXPECT_FALSE(IsWindowEnabled(d_->verticalBar));
    EXPECT_TRUE(IsWindowEnabled(d_->horizontalBar));
    EnableWindowControls(d_, false);
    EXPECT_FALSE(IsWindowEnabled(d_->horizontalBar));
    // A range that comes later (a zoom, another view) enables the bar of
    // the active window, and its going disables it.
    ActiveDocumentHwnd = window_;
    // UpdateScrollBars takes the active window from the global set just above, so a change of
    // content can switch a bar without another call to EnableWindowControls. The global is cleared
    // further down because TearDown does not touch it.
    EnableWindowControls(d_, true);
    // 3000 - 400 gives a range of 2600, so the vertical bar comes on; going back to 300 takes the
    // range to 0 and the bar off again.
    areas_.contentHeight = 3000;
    UpdateScrollBars(d_, std::nullopt, std::nullopt);
    EXPECT_TRUE(IsWindowEnabled(d_->verticalBar));
    areas_.contentHeight = 300;
    UpdateScrollBars(d_, std::nullopt, std::nullopt);
    EXPECT_FALSE(IsWindowEnabled(d_->verticalBar));
    ActiveDocumentHwnd = nullptr;
    // The content beside the status area and inside the bars (a line of
    // 13 pixels makes the bars 17 thick; they overlap the content by one).
    EXPECT_EQ(d_->contentRect.left, 69);
    // The inner size depends on the system's window frame, so the right and bottom edges are
    // compared with the client rectangle and not with fixed numbers. 17 less the one pixel of
    // overlap gives the 16.
    RECT client{};
    GetClientRect(window_, &client);
    EXPECT_EQ(d_->contentRect.right, client.right - 16);
    EXPECT_EQ(d_->contentRect.bottom, client.bottom - 16);
}

// The scroll position is scaled with the zoom: going from 100 to 150 percent takes 100 across and
// 200 down to 150 and 300. The content is made large enough that the new range does not clamp
// these values. A level of -1 asks for one step in.
TEST_F(WindowViewTest, ZoomKeepsTheTopLeftAndStopsAtTheLimits) {
    areas_.contentWidth = 4000;
    areas_.contentHeight = 4000;
    UpdateScrollBars(d_, 100, 200);
    EXPECT_TRUE(SetZoomLevel(d_, -1));
    EXPECT_EQ(d_->drawing.zoom, 150);
    EXPECT_EQ(d_->drawing.scrollH, 150) << "the same place at the top left";
    EXPECT_EQ(d_->drawing.scrollV, 300);
    EXPECT_EQ(d_->labelsNeedLayout, 1);
    // Three calls reach 400 by way of 200 and 300, and the fourth does nothing and returns false.
    // The results are dropped for that reason.
    for (int i = 0; i < 4; ++i) (void)SetZoomLevel(d_, -1);
    EXPECT_EQ(d_->drawing.zoom, 400);
    EXPECT_FALSE(SetZoomLevel(d_, -1)) << "in at the largest does nothing";
    // The zoom box remembers the zoom it left, so the first click gives 100 and the second returns
    // to 400.
    EXPECT_TRUE(ToggleZoomBox(d_));
    EXPECT_EQ(d_->drawing.zoom, 100);
    EXPECT_TRUE(ToggleZoomBox(d_));
    EXPECT_EQ(d_->drawing.zoom, 400) << "the zoom box goes back";

    // The large-screen preference on a screen above 72 ppi caps at 200.
    AppPrefs().flags |= kPrefExpand;
    SupportState().screenPixelsPerInch = 96;
    // A level asked for by number is capped as well: 300 becomes 200. The call still returns true
    // because the zoom changed, from 400 down to 200.
    EXPECT_TRUE(SetZoomLevel(d_, 300));
    EXPECT_EQ(d_->drawing.zoom, 200);

    // The wheel with Ctrl: 360 units zoom three steps out.
    d_->wheelRemainder = 0;
    // Three notches from 200 pass 150 and 100 and end at 75. The two turns of 60 after it add up
    // through the document's wheelRemainder to one notch back in.
    DocumentMouseWheel(d_, -360, true);
    EXPECT_EQ(d_->drawing.zoom, 75);
    DocumentMouseWheel(d_, 60, true);
    EXPECT_EQ(d_->drawing.zoom, 75) << "half a notch";
    DocumentMouseWheel(d_, 60, true);
    EXPECT_EQ(d_->drawing.zoom, 100);
}

// Hiding the area lets the content start further left. Far from the end the pixels on screen can
// be moved over; near it the scroll position itself may no longer fit the wider view, and the
// content has to be painted again.
TEST_F(WindowViewTest, HidingTheStatusAreaNearTheRightEndRepaintsInsteadOfShifting) {
    MakeWindow();
    areas_.contentWidth = 1000;
    UpdateScrollBars(d_, 0, 0);
    struct Case {
        const char* what;
        int32_t scrollH;
        bool repaint;
    };
    // The range is 1000 - 300, so the end is 700 and the second case starts at 690, closer to the
    // end than the area's width of 68.
    const int32_t end = d_->scrollMaximumH;
    const Case cases[] = {
        {"far from the end: shifts", 0, false},
        {"within the area's width of the end: repaints", end - 10, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Brings the area back for each case. In the first it is already shown, so the call
        // reports no change and the second half of the test holds; in the second case the round
        // before has hidden it.
        ASSERT_TRUE(SetStatusAreaShown(d_, false, true) || StatusAreaShown(d_));
        UpdateScrollBars(d_, c.scrollH, 0);
        // Cleared after the area is shown and the bars are set, so the last event found below
        // comes from the hiding. Its modifiers carry the choice: 1 to repaint, 0 to shift.
        ClearHandledEvents();
        EXPECT_TRUE(SetStatusAreaShown(d_, true, false));
        EXPECT_FALSE(StatusAreaShown(d_));
        ASSERT_FALSE(HandledEvents().empty());
        EXPECT_EQ(HandledEvents().back().modifiers, c.repaint ? 1 : 0);
        EXPECT_EQ(d_->contentRect.left, 0);
    }
    EXPECT_FALSE(SetStatusAreaShown(d_, false, false)) << "unchanged: nothing";
}

TEST_F(WindowViewTest, TheNumberBoxStartsCancelsAndGoesToTheClampedRecord) {
    AddNamed({"A", "B", "C", "D", "E"});
    OpenWindow();
    constexpr int32_t kEscape = 0x351B;
    // The first Escape opens the box with the current position in it, and one more closes it
    // without moving.
    Key(kEscape);
    ASSERT_TRUE(NumberEntryActive(d_));
    EXPECT_EQ(CurrentNumberEntry().text, "1");
    Key(kEscape);
    EXPECT_FALSE(NumberEntryActive(d_)) << "the second Escape cancels";

    struct Case {
        const char* typed;
        int32_t at;
    };
    // The cases run on from each other, each starting at the record the last one reached. The
    // first digit replaces the text the box opened with: at record 1, typing 4 goes to 4, where 14
    // would have been clamped to 5. The x is ignored, so x3 goes to 3.
    for (const Case& c : {Case{"0", 1}, Case{"4", 4}, Case{"12345678", 5}, Case{"x3", 3}}) {
        SCOPED_TRACE(c.typed);
        Key(kEscape);
        for (const char* p = c.typed; *p; ++p) Key(uint8_t(*p));
        Key('\r');
        EXPECT_FALSE(NumberEntryActive(d_));
        EXPECT_EQ(At(), c.at);
    }

    // A ninth digit is refused; non-digits never reach the box.
    Key(kEscape);
    // Eight digits fill the box, so the 9 has no room and the letter is dropped. Character 8 is
    // Backspace and takes off the last digit. The box is left open, and TearDown resets it.
    for (char c : std::string("12345678")) Key(uint8_t(c));
    Key('9');
    Key('a');
    EXPECT_EQ(CurrentNumberEntry().text, "12345678");
    Key(8);
    EXPECT_EQ(CurrentNumberEntry().text, "1234567");
}

TEST_F(WindowViewTest, TheWheelStepsTheBookAndStopsAtItsEnds) {
    AddNamed({"A", "B", "C"});
    OpenWindow();
    d_->wheelRemainder = 0;
    // Turning the wheel toward the user goes forward through the records: 240 units are two
    // notches, from record 1 to 3. A further notch at the last record has no effect.
    DocumentMouseWheel(d_, -240, false);
    EXPECT_EQ(At(), 3);
    DocumentMouseWheel(d_, -120, false);
    EXPECT_EQ(At(), 3) << "nothing past the last";
    StepBook(d_, false);
    EXPECT_EQ(At(), 2);
    const BookPosition at = GetBookPosition(d_);
    EXPECT_EQ(at.position, 2);
    EXPECT_EQ(at.total, 3);
}

// A field whose commit is refused keeps the zoom and the number box from
// acting.
TEST_F(WindowViewTest, ARefusedCommitStopsZoomAndTheNumberBox) {
    // The order matters: the field is defined with range validation, given its range of m to p,
    // and placed on the layout before the window opens, so that the field can be entered with the
    // check in force.
    constexpr uint8_t kRanged = 10;
    Define(d_, kRanged, kFieldData, kFieldText, false, 0, field_options::kValidateRange);
    RangeRecord range;
    // The bounds are strings with a length byte in front, here one character each.
    range.from = {1, 'm'};
    range.to = {1, 'p'};
    PutFieldRecord10(d_, FieldKey(kRanged).data(), &range);
    AddNamed({"A", "B"});
    const int16_t object = PlaceField(kRanged);
    OpenWindow();
    int16_t extra = 0;
    ASSERT_EQ(EnterFieldAt(d_, 1, object, 1, 1, &extra), 0);
    // An a sorts before m, so the commit that zooming or opening the box calls for fails its range
    // check and puts up the validation alert.
    ASSERT_TRUE(TypeIntoActiveField("a"));
    responder.ExpectAlert(kValidationAlertAsk, kValidationNo);
    EXPECT_FALSE(SetZoomLevel(d_, -1));
    EXPECT_EQ(d_->drawing.zoom, 100);
    // The alert is expected a second time because the refused value is still in the field, so
    // every action that has to commit first asks again.
    responder.ExpectAlert(kValidationAlertAsk, kValidationNo);
    Key(0x351B);
    EXPECT_FALSE(NumberEntryActive(d_));
}

}  // namespace

namespace {

// The status area as drawn, by mode and at the scales of a 13- and a
// 26-pixel status font line, against goldens looked at by eye.
TEST_F(WindowViewTest, TheStatusAreaDrawsEachModeAtBothScales) {
    // The library is loaded only if an earlier test has not done so already.
    const bool loaded = ResourceInstance != nullptr || LoadResourceLibrary();
    ASSERT_TRUE(loaded);
    AddNamed({"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"});
    OpenWindow();
    uint8_t keep = 0;
    ASSERT_EQ(GoToRecord(d_, 4, nullptr, &keep, 1), 0);
    // These figures are written straight into the record, so the pictures show fixed numbers
    // whatever the test file holds.
    d_->recordCount = 10;
    d_->layoutCount = 3;
    d_->currentLayoutPosition = 2;
    d_->previewPages = 5;
    d_->currentPage = 2;
    // The layouts pop-up is labelled with the current layout's item of the
    // layouts menu: three layouts, the second "Form".
    apptest::OpenMenuFrame();
    const uint8_t item[] = {1, 'x'}, form[] = {4, 'F', 'o', 'r', 'm'};
    d_->layoutsMenu = NewMenu(kLayoutsMenuId, item);
    ASSERT_NE(d_->layoutsMenu, nullptr);
    for (int n = 0; n < 3; ++n) ASSERT_EQ(M_AppendMenu(d_->layoutsMenu, item), noErr);
    SetItem(d_->layoutsMenu, 2, form);
    // With this flag set the menu counts as out of date and may be built again from the file's own
    // layouts. Clearing it keeps the three items made here.
    d_->pendingFlags2 = uint8_t(d_->pendingFlags2 & ~kPending2LayoutsMenu);
    ASSERT_EQ(LayoutsPopUpLabel(d_), "Form");
    QDrawCacheInit();
    InitToolIcons();  // the 3-D painter of the buttons' edges
    InitStatusArea();
    // Taken after InitStatusArea, when the geometry holds the item table that the loop below
    // scales. The metrics from SetUp are measured from a line height alone.
    const StatusMetrics measured = StatusGeometry();
    struct Mode {
        uint8_t mode;
        const char* name;
    };
    const Mode modes[] = {{kModeBrowse, "browse"},
                          {kModeFind, "find"},
                          {kModeLayout, "layout"},
                          {kModePreview, "preview"}};
    for (int scale : {1, 2}) {
        StatusMetrics m = MeasureStatusMetrics(int16_t(13 * scale), 16);
        // The table in hand is already scaled for the font measured on this machine, so it is
        // first divided back to scale 1 and then scaled for the case. Without this, a machine with
        // a larger font would draw other pictures.
        const auto raw = ScaleStatusItemTable(measured.table, 1.0 / measured.scale);
        m.table = ScaleStatusItemTable(raw, m.scale);
        StatusGeometry() = m;
        for (const Mode& mode : modes) {
            SCOPED_TRACE(std::string(mode.name) + " x" + std::to_string(scale));
            d_->windowMode = mode.mode;
            // Layout is drawn at 200 percent, so the pictures cover a second zoom value.
            d_->drawing.zoom = mode.mode == kModeLayout ? 200 : 100;
            const int16_t height = int16_t(330 * scale);
            // The port grows with the scale, 180 by 330 at scale 1 and 360 by 660 at scale 2, and
            // the picture's name carries the mode and the scale in percent.
            BitmapTestPort port(int16_t(180 * scale), height);
            DrawStatusAreaInPort(d_, height);
            qxtest::ExpectImage(port.Image(), "app/docwindow/tests/golden/status_" +
                                                  std::string(mode.name) + "_" +
                                                  std::to_string(scale * 100) + ".png");
        }
    }
    d_->windowMode = kModeBrowse;
    // Taken down in the reverse of the order set up, with the layouts menu disposed while the menu
    // frame is still open.
    CloseToolIcons();
    QDrawCacheClose();
    DisposeLayoutsMenu(d_);
    apptest::CloseMenuFrame();
}

}  // namespace

namespace {

// Adds the item rectangles and help numbers at scale 1 to the view tests, so that a click, a
// cursor or a help request can be aimed at an item by its pixels without loading the resource
// library.
class StatusControlsTest : public WindowViewTest {
  protected:
    // The base SetUp has saved the earlier metrics by now, so replacing them again is undone by
    // the base TearDown. The table must be in place before any test asks where an item stands.
    void SetUp() override {
        WindowViewTest::SetUp();
        StatusMetrics m = MeasureStatusMetrics(13, 16);
        m.table = *ParseStatusItemTable(TableBytes());
        // All items start at help number 1 and the exceptions follow. Items 23 to 25 share number
        // 2, and the help test expects them as a single zoom rectangle.
        m.helpIndex.fill(1);
        for (size_t id : {1, 21, 22, 36}) m.helpIndex[id] = 0;
        for (size_t id : {23, 24, 25}) m.helpIndex[id] = 2;
        m.helpIndex[26] = 3;
        m.helpIndex[27] = 4;
        m.helpIndex[28] = 5;
        StatusGeometry() = m;
    }
    void TearDown() override {
        // A script left paused or running would change which controls show and make clicks do
        // nothing, so the whole state is reset before the rest is taken down.
        CurrentScript() = ScriptState{};
        WindowViewTest::TearDown();
    }
    // The rectangles the status area's items stand at (scale 1), as the
    // resource library holds them.
    static std::vector<uint8_t> TableBytes() {
        // Each row is left, top, right, bottom, and its place in the list, from 0, is the item's
        // number: row 27 is the mode pop-up. Rows must not be reordered or dropped, as the tests
        // and the help numbers count on these places.
        const int16_t items[][4] = {
            {2, 3, 66, 22},     {5, 90, 64, 91},    {4, 237, 24, 253},  {24, 237, 44, 253},
            {4, 281, 24, 297},  {24, 281, 44, 297}, {44, 281, 64, 297}, {4, 299, 16, 315},
            {4, 255, 16, 271},  {24, 299, 40, 315}, {24, 255, 40, 271}, {42, 300, 66, 316},
            {5, 75, 59, 88},    {3, 26, 47, 49},    {3, 50, 47, 73},    {46, 28, 57, 34},
            {49, 28, 59, 71},   {4, 27, 59, 89},    {4, 190, 64, 207},  {4, 211, 37, 227},
            {4, 132, 64, 183},  {-1, 298, 69, 314}, {68, 298, 88, 314}, {0, 298, 24, 314},
            {24, 298, 37, 314}, {37, 298, 50, 314}, {50, 298, 69, 314}, {89, 298, 161, 314},
            {69, 298, 89, 314}, {4, 194, 62, 212},  {4, 131, 60, 150},  {3, 157, 48, 173},
            {49, 158, 63, 173}, {5, 182, 60, 198},  {4, 203, 62, 221},  {4, 226, 62, 244}};
        std::vector<uint8_t> bytes(kStatusTableBytes, 0);
        // The 36 rows fill 288 bytes; what remains of the table stays zero.
        size_t at = 0;
        for (const auto& r : items)
            for (int16_t v : r) {
                // The cast to unsigned keeps the bytes right for item 21, whose left edge is -1:
                // it is stored as 0xFF, 0xFF.
                bytes[at++] = uint8_t(uint16_t(v) & 0xFF);
                bytes[at++] = uint8_t(uint16_t(v) >> 8);
            }
        return bytes;
    }
    // Packs a point with the vertical part in the high word and the horizontal in the low. The
    // inner casts keep a negative horizontal value from spilling into the high word. This name
    // hides the At() of the base class, so tests here ask RelationRecordPosition for the current
    // record.
    static Point At(int16_t h, int16_t v) {
        return Point(uint32_t(uint16_t(v)) << 16 | uint16_t(h));
    }
};

// The lists are compared in order as well as content. With nothing paused, Browse has no controls
// of its own, and in Find the Omit box comes before those of the pause.
TEST_F(StatusControlsTest, ThePausedScriptShowsCancelOnlyWhenItMayBeCancelled) {
    CurrentScript().paused = 1;
    CurrentScript().document = d_;
    CurrentScript().allowAbort = 0;
    EXPECT_EQ(VisibleModeControls(d_), (std::vector<uint8_t>{kItemPausedLabel, kItemContinue}));
    CurrentScript().allowAbort = 1;
    EXPECT_EQ(VisibleModeControls(d_),
              (std::vector<uint8_t>{kItemPausedLabel, kItemContinue, kItemCancel}));
    d_->windowMode = kModeFind;
    EXPECT_EQ(VisibleModeControls(d_).front(), kItemOmitBox) << "no Find button while paused";
    d_->windowMode = kModeBrowse;
    CurrentScript().paused = 0;
    EXPECT_TRUE(VisibleModeControls(d_).empty());
}

TEST_F(StatusControlsTest, AClickWhileAScriptRunsDoesNothing) {
    AddNamed({"A", "B", "C"});
    OpenWindow();
    // The content starts at 69, so the clicks below, all left of it, fall in the status area.
    d_->contentRect = Rect{69, 0, 400, 300};
    // The point lies in item 14, the lower page, from 3, 50 to 47, 73.
    const Point lowerPage = At(20, 60);
    CurrentScript().running = 1;
    EXPECT_FALSE(StatusAreaClick(d_, lowerPage));
    EXPECT_EQ(RelationRecordPosition(d_->currentInstance), 1);
    CurrentScript().running = 0;
    EXPECT_TRUE(StatusAreaClick(d_, lowerPage));
    EXPECT_EQ(RelationRecordPosition(d_->currentInstance), 2);
    EXPECT_TRUE(StatusAreaClick(d_, At(20, 30)));
    EXPECT_EQ(RelationRecordPosition(d_->currentInstance), 1) << "the upper page steps back";
    // Item 16 runs from 28 down to 71, so a click at 70 is at its foot and goes straight to record
    // 3, not one record on.
    EXPECT_TRUE(StatusAreaClick(d_, At(52, 70)));
    EXPECT_EQ(RelationRecordPosition(d_->currentInstance), 3) << "the track's foot: the last";
}

// In Layout the bottom row's part-label button flips the layout's part
// labels between rows and a column at the left, and each flip asks for the
// labels to be laid out again.
TEST_F(StatusControlsTest, ThePartLabelButtonFlipsTheLabelsInLayout) {
    OpenWindow();
    d_->windowMode = kModeLayout;
    RECT client{};
    GetClientRect(d_->window, &client);
    // The bottom row hangs from the window's lower edge, so its rectangles have to be worked out
    // from the client height. The array starts at the first item of that row, which is why
    // kItemBottomRow is taken off the item's number. The click then goes to the middle of the
    // button.
    const Rect button =
        PositionBottomStrip(d_, int16_t(client.bottom))[kItemPartLabel - kItemBottomRow];
    const Point at =
        At(int16_t((button.left + button.right) / 2), int16_t((button.top + button.bottom) / 2));
    for (const bool vertical : {true, false}) {
        // Cleared in each round, so that the 1 found afterwards is due to this click and not the
        // one before.
        d_->labelsNeedLayout = 0;
        EXPECT_TRUE(StatusAreaClick(d_, at, true));
        EXPECT_EQ((d_->viewOptions & kViewOptionVerticalLabels) != 0, vertical);
        EXPECT_EQ(d_->labelsNeedLayout, 1);
    }
    d_->windowMode = kModeBrowse;
}

TEST_F(StatusControlsTest, HelpNamesTheItemAndItsGroupByMode) {
    struct Case {
        const char* what;
        uint8_t mode;
        int16_t h, v;
        bool found;
        uint16_t topic;
        uint8_t index;
        Rect rect;
    };
    const int16_t bottom = 300;  // the bottom row from 283 to 300 (bars 17 thick)
    // A hit gives the rectangle of the whole group and not of the item under the point: the two
    // pages, 3 to 25 and on, join to 3, 26, 47, 73, and the symbols label and its pop-up to 3,
    // 157, 63, 173. The topic follows the mode except in the bottom row, where it is 170 even in
    // Layout.
    const Case cases[] = {
        {"upper page: both pages", kModeBrowse, 10, 30, true, 170, 1, Rect{3, 26, 47, 73}},
        {"Find's symbols label with its pop-up", kModeFind, 10, 160, true, 172, 1,
         Rect{3, 157, 63, 173}},
        {"no Find controls in Browse", kModeBrowse, 10, 160, false, 0, 0, Rect{}},
        {"zoom out in Layout: Browse's topic, the zoom group", kModeLayout, 30, 290, true, 170, 2,
         Rect{0, 283, 50, 300}},
        {"the status toggle", kModePreview, 60, 290, true, 170, 3, Rect{50, 283, 69, 300}},
        {"the Layout tools' grid", kModeLayout, 30, 140, true, 171, 1, Rect{4, 132, 64, 183}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        d_->windowMode = c.mode;
        const auto help = StatusAreaHelpAt(d_, At(c.h, c.v), bottom);
        ASSERT_EQ(help.has_value(), c.found);
        // Where no help is expected there is nothing further to compare.
        if (!help) continue;
        EXPECT_EQ(help->topic, c.topic);
        EXPECT_EQ(help->index, c.index);
        EXPECT_EQ(help->rect.left, c.rect.left);
        EXPECT_EQ(help->rect.top, c.rect.top);
        EXPECT_EQ(help->rect.right, c.rect.right);
        EXPECT_EQ(help->rect.bottom, c.rect.bottom);
    }
    d_->windowMode = kModeBrowse;
}

TEST_F(StatusControlsTest, TheCursorIsTheIBeamOverTheEditedBoxAndTheToolsKindInLayout) {
    AddNamed({"A", "B"});
    OpenWindow();
    struct Case {
        const char* what;
        uint8_t mode;
        bool editing;
        int16_t h, v, cursor;
    };
    // A cursor of 0 means the status area asks for none of its own. The same spot at 20, 200 is
    // the Field tool in Layout and nothing in Browse, so the mode decides before the rectangle
    // does.
    const Case cases[] = {
        {"the number box, not edited", kModeBrowse, false, 20, 80, 0},
        {"the number box, edited", kModeBrowse, true, 20, 80, kStatusIBeamCursor},
        {"beside the edited box", kModeBrowse, true, 20, 60, 0},
        {"the Field tool in Layout", kModeLayout, false, 20, 200, kStatusToolCursor},
        {"the Part tool in Layout", kModeLayout, false, 20, 220, kStatusToolCursor},
        {"the same place in Browse", kModeBrowse, false, 20, 200, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        d_->windowMode = c.mode;
        if (c.editing) {
            ASSERT_TRUE(BeginNumberEntry(d_));
        }
        EXPECT_EQ(StatusAreaCursor(d_, At(c.h, c.v)), c.cursor);
        // Closes the box after every case, since an open one would turn the next case into an
        // edited one.
        CancelNumberEntry();
    }
    d_->windowMode = kModeBrowse;
}

TEST_F(StatusControlsTest, AFindSymbolNeedsAFindFieldBeingEntered) {
    responder.ExpectAlert(9999, 1);
    // The error is both returned and reported to the user, and it is reported once.
    EXPECT_EQ(InsertFindSymbol(d_, 1), kNoFieldBeingEntered);
    EXPECT_EQ(Reported(), (std::vector<int16_t>{kNoFieldBeingEntered}));
}

}  // namespace

namespace {

// Drag auto-scroll: a point in the band along the edge scrolls toward it,
// faster the longer the drag waits there; inside, nothing.
TEST_F(WindowViewTest, ADragNearAnEdgeScrollsTowardItAndSpeedsUp) {
    areas_.contentWidth = 2000;
    areas_.contentHeight = 2000;
    d_->contentRect = Rect{69, 0, 369, 400};  // 300 x 400 visible
    // Starts away from the origin, so there is room to scroll in all four directions.
    UpdateScrollBars(d_, 100, 100);
    auto at = [](int16_t h, int16_t v) { return Point(uint32_t(uint16_t(v)) << 16 | uint16_t(h)); };
    struct Case {
        const char* what;
        int16_t h, v;
        bool fast;
        int32_t ticksPast, dh, dv;
    };
    // Waiting adds one pixel for every 3 ticks: 9 ticks make the step 3 + 3. 300 ticks would add
    // 100 but are held to 15, which gives 18. Fast doubles the basic limit from 3 to 6.
    const Case cases[] = {
        {"in the middle: nothing", 250, 300, false, 0, 0, 0},
        {"2 pixels into the right band", 391, 300, false, 0, 2, 0},
        {"deep in the bottom band: the step limit", 250, 498, false, 0, 0, 3},
        {"fast", 250, 498, true, 0, 0, 6},
        {"waited 9 ticks: 3 more", 250, 498, false, 9, 0, 6},
        {"acceleration is limited to 15", 250, 498, false, 300, 0, 18},
        {"left band, toward the origin", 101, 300, false, 0, -3, 0},
        {"past the window: nothing", 250, 600, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int32_t dh = 0, dv = 0;
        // The result tells whether there is any movement to make, so it must agree with the two
        // deltas.
        EXPECT_EQ(AutoScrollDelta(d_, at(c.h, c.v), c.fast, c.ticksPast, &dh, &dv),
                  c.dh != 0 || c.dv != 0);
        EXPECT_EQ(dh, c.dh);
        EXPECT_EQ(dv, c.dv);
    }
    // The timing: a first direction waits for the delay, then scrolls at
    // each interval; no direction stops.
    EXPECT_TRUE(AutoScrollStep(d_, 0, 3, 1000));
    EXPECT_EQ(d_->drawing.scrollV, 100);
    EXPECT_TRUE(AutoScrollStep(d_, 0, 3, 1000 + DragScrolling().delay));
    EXPECT_EQ(d_->drawing.scrollV, 103);
    EXPECT_FALSE(AutoScrollStep(d_, 0, 0, 2000));
}

}  // namespace

namespace {

// What the status area's pop-ups offered and what the user takes.
struct OfferedPopUp {
    // Everything here is written by the tracker below except choice, which the test sets
    // beforehand as the user's answer.
    int16_t menuId = 0;
    std::vector<std::string> items;
    std::vector<bool> enabled, checked;
    int16_t flags = 0;
    int calls = 0;
    // The item taken, counting from 1; 0 means the pop-up was closed without a choice.
    int16_t choice = 0;
};
// The tracker is a free function with no access to the fixture, so its record lives in a static
// that both can reach. It outlasts a test, and SetUp therefore resets it.
OfferedPopUp& Offered() {
    static OfferedPopUp offered;
    return offered;
}
// Takes the place of the real menu tracking. It copies the menu's items while the menu still
// exists, as the pop-up may be taken down as soon as this returns, and answers with the prepared
// choice without waiting for a user.
int16_t ChooseFromStatusPopUp(MenuHandle menu, const Rect&, Point, int16_t flags, HWND) {
    OfferedPopUp& o = Offered();
    ++o.calls;
    o.menuId = GetMenuID(menu);
    o.flags = flags;
    // The lists are emptied at each call, so they describe the latest pop-up only, while calls
    // goes on counting.
    o.items.clear();
    o.enabled.clear();
    o.checked.clear();
    // Menu items count from 1, so item i ends up at index i - 1 of the lists. The text comes with
    // its length in the first byte.
    for (int16_t i = 1; i <= CountMItems(menu); ++i) {
        uint8_t text[256] = {};
        GetItem(menu, i, text);
        o.items.emplace_back(reinterpret_cast<const char*>(text + 1), text[0]);
        o.enabled.push_back(ItemEnabled(menu, i));
        o.checked.push_back(ItemChecked(menu, i));
    }
    return o.choice;
}

// Commands the mode pop-up runs.
class CommandsRun final : public MenuStateServices {
  public:
    void AdjustMenus(DocumentRecord*, int16_t) override { ++adjusted; }
    bool IsMenuCommandEnabled(DocumentRecord*, int16_t, int16_t) override { return true; }
    // Only notes the menu and item, so a test sees which command was asked for without the mode
    // really changing.
    void RunCommand(DocumentRecord*, int16_t menu, int16_t item) override {
        run.push_back({menu, item});
    }
    int adjusted = 0;
    std::vector<std::array<int16_t, 2>> run;
};

class StatusPopUpsTest : public StatusControlsTest {
  protected:
    void SetUp() override {
        StatusControlsTest::SetUp();
        // Order matters here: the record is fresh before the tracker that writes to it is
        // installed, and the menu frame is open before a test makes its menus.
        Offered() = OfferedPopUp{};
        savedTracker_ = SetStatusMenuTracker(ChooseFromStatusPopUp);
        savedMenuState_ = InstallMenuStateServices(&commands_);
        apptest::OpenMenuFrame();
    }
    void TearDown() override {
        // Undone in reverse. The command recorder is a member of the fixture, so it must be
        // uninstalled before the fixture goes away.
        apptest::CloseMenuFrame();
        InstallMenuStateServices(savedMenuState_);
        SetStatusMenuTracker(savedTracker_);
        TabOrderToolOn() = false;
        StatusControlsTest::TearDown();
    }
    StatusMenuTracker savedTracker_ = nullptr;
    MenuStateServices* savedMenuState_ = nullptr;
    CommandsRun commands_;
};

// The mode pop-up lists the Mode menu's four modes as they read there
// without mnemonics or shortcuts, dimmed where the menu is, the current
// one checked; only another mode runs its command.
TEST_F(StatusPopUpsTest, TheModePopUpOffersTheModeMenuAndRunsAnotherMode) {
    // The text begins with its length, 4. The fifth item added below is there to show that the
    // pop-up stops after the four modes.
    MenuHandle mode = NewMenu(4, reinterpret_cast<const uint8_t*>("\x04Mode"));
    ASSERT_NE(mode, nullptr);
    for (const char* text : {"&Browse\tCtrl+B", "&Find\tCtrl+F", "&Layout\tCtrl+L",
                             "&Preview\tCtrl+U", "Sort && Group"}) {
        // Each item is added with a short text and then given its real one by SetItem, with the
        // length put in front.
        ASSERT_EQ(M_AppendMenu(mode, reinterpret_cast<const uint8_t*>("\x01x")), noErr);
        const std::string t(text);
        uint8_t s[256] = {uint8_t(t.size())};
        std::copy(t.begin(), t.end(), s + 1);
        SetItem(mode, CountMItems(mode), s);
    }
    // Preview is dimmed in the menu, and the pop-up must show it dimmed too.
    DisableItem(mode, 4);
    SetMenuHandles(4, mode);
    d_->windowMode = kModeFind;
    const Rect item = PositionBottomStrip(d_, 300)[kItemModePopUp - kItemBottomRow];
    struct Case {
        const char* what;
        bool tabOrderTool;
        int16_t choice;
        int calls;
        std::vector<std::array<int16_t, 2>> run;
    };
    // Find, item 2, is the current mode. Choosing 3 runs menu 4, item 3; choosing 2 or nothing
    // runs no command. With the Set Tab Order tool on, the tracker is not called at all, so the
    // choice of 3 goes unused.
    const Case cases[] = {
        {"another mode runs", false, 3, 1, {{4, 3}}},
        {"the current mode: nothing", false, 2, 1, {}},
        {"nothing chosen", false, 0, 1, {}},
        {"the Set Tab Order tool refuses the pop-up", true, 3, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Offered() = OfferedPopUp{};
        Offered().choice = c.choice;
        commands_.run.clear();
        TabOrderToolOn() = c.tabOrderTool;
        ModePopUpClick(d_, item);
        EXPECT_EQ(Offered().calls, c.calls);
        EXPECT_EQ(commands_.run, c.run);
        if (!c.calls) continue;
        EXPECT_EQ(Offered().menuId, kModePopUpMenuId);
        EXPECT_EQ(Offered().items,
                  (std::vector<std::string>{"Browse", "Find", "Layout", "Preview"}));
        EXPECT_EQ(Offered().enabled, (std::vector<bool>{true, true, true, false}));
        EXPECT_EQ(Offered().checked, (std::vector<bool>{false, true, false, false}));
        EXPECT_EQ(GetMenuHandle(kModePopUpMenuId), nullptr) << "the pop-up is taken down";
    }
    // The shortcut after the tab is cut off and the doubled ampersand becomes a single one.
    EXPECT_EQ(PopUpItemText("Sort && Group\tCtrl+S"), "Sort & Group");
    // The menu is taken out of the table before it is disposed, so the table does not keep a
    // handle to a disposed menu.
    SetMenuHandles(4, nullptr);
    M_DisposeMenu(mode);
    d_->windowMode = kModeBrowse;
}

// The symbols pop-up offers the thirteen symbols with what they find; a
// symbol chosen outside a find field being entered is error 3850.
TEST_F(StatusPopUpsTest, TheSymbolsPopUpOffersTheSymbolsAndNeedsAFindField) {
    const bool loaded = ResourceInstance != nullptr || LoadResourceLibrary();
    ASSERT_TRUE(loaded);
    d_->windowMode = kModeFind;
    // The second symbol is chosen while no find field is being entered, so the pop-up opens and
    // the choice ends in the reported error.
    Offered().choice = 2;
    responder.ExpectAlert(9999, 1);
    SymbolsPopUp(d_);
    EXPECT_EQ(Offered().menuId, kSymbolsPopUpMenuId);
    ASSERT_EQ(Offered().items.size(), 13u);
    EXPECT_EQ(Offered().items[1], "<=\tless than or equal");
    EXPECT_EQ(Offered().items[11], "\"\"\tliteral text");
    EXPECT_EQ(Reported(), (std::vector<int16_t>{kNoFieldBeingEntered}));
    // Ctrl+M in Find opens it too; outside Find it does not.
    Offered().calls = 0;
    // With nothing chosen, the key opens the pop-up without raising the error a second time.
    Offered().choice = 0;
    Key('M', kCommandModifier);
    EXPECT_EQ(Offered().calls, 1);
    d_->windowMode = kModeBrowse;
    Key('M', kCommandModifier);
    EXPECT_EQ(Offered().calls, 1);
}

// The Omit box shows and toggles the current request's omit state, by a
// click and by Ctrl+O.
TEST_F(StatusPopUpsTest, TheOmitBoxTogglesTheCurrentRequest) {
    AddNamed({"A"});
    OpenWindow();
    d_->contentRect = Rect{69, 0, 400, 300};
    // A real switch is needed here and not just the mode set by hand, because the omit state
    // belongs to a request and entering Find provides one.
    ASSERT_TRUE(SetWindowMode(d_, kModeFind));
    ASSERT_NE(d_->requestInstance, nullptr);
    EXPECT_FALSE(RequestOmits(d_));
    // The point lies in item 30, from 4, 131 to 60, 150. The click sets the state and the key
    // after it clears it again.
    EXPECT_TRUE(StatusAreaClick(d_, At(10, 140)));
    EXPECT_TRUE(RequestOmits(d_));
    Key('O', kCommandModifier);
    EXPECT_FALSE(RequestOmits(d_));
    (void)SetWindowMode(d_, kModeBrowse);
    EXPECT_FALSE(RequestOmits(d_)) << "only Find shows it";
}

// The layouts pop-up (F2, or a click on it) lists the file's layouts with
// the current one checked, switches to another one chosen, and leaves the
// menu's own marks as they were.
TEST_F(StatusPopUpsTest, TheLayoutsPopUpSwitchesToTheLayoutChosen) {
    OpenWindow();
    // The names are a length byte and one character. The key wraps the name in a length byte of
    // its own, giving 2, 1, 2.
    const uint8_t second[] = {1, 2}, third[] = {1, 3}, secondKey[] = {2, 1, 2};
    CreateLayoutRecords(d_->workingFile, second, nullptr);
    CreateLayoutRecords(d_->workingFile, third, nullptr);
    SetCurrentLayoutByName(d_, secondKey);
    // The flag marks the menu as out of date, so that BuildLayoutsMenu takes in the two layouts
    // just created.
    d_->pendingFlags2 |= kPending2LayoutsMenu;
    BuildLayoutsMenu(d_);
    ASSERT_NE(d_->layoutsMenu, nullptr);
    ASSERT_GE(CountMItems(d_->layoutsMenu), 2);
    const int16_t first = d_->currentLayoutPosition;
    ASSERT_GE(first, 1) << CountMItems(d_->layoutsMenu);
    const int16_t other = first == 1 ? 2 : 1;
    // Choosing the layout already current must list it as checked and change nothing.
    Offered().choice = first;
    Key(0x71, kFunctionKeyModifier);
    ASSERT_EQ(Offered().calls, 1);
    EXPECT_EQ(Offered().flags, kLayoutsPopUpFlags);
    EXPECT_TRUE(Offered().checked[size_t(first - 1)]);
    // The check on the current layout is only lent to the menu while the pop-up is open. In the
    // layouts menu itself a mark stands for a hidden layout, so one left behind would be misread.
    EXPECT_FALSE(ItemChecked(d_->layoutsMenu, first)) << "the mark is the menu's own again";
    EXPECT_EQ(d_->currentLayoutPosition, first);
    Offered().choice = other;
    d_->contentRect = Rect{69, 0, 400, 300};
    EXPECT_TRUE(StatusAreaClick(d_, At(10, 10)));
    EXPECT_EQ(Offered().calls, 2);
    EXPECT_EQ(d_->currentLayoutPosition, other);
    EXPECT_EQ(LayoutsPopUpLabel(d_), Offered().items[size_t(other - 1)])
        << "the pop-up's label is the layout's name";
    d_->windowFlags &= ~kWindowFlagStatusArea;
    Key(0x71, kFunctionKeyModifier);
    EXPECT_EQ(Offered().calls, 2) << "not while the area is hidden";
}

// Outside Layout a layout hidden from the menu is left out of the pop-up
// and a choice below it maps back to its own layout; in Layout every
// layout is offered, the hidden one marked.
TEST_F(StatusPopUpsTest, TheLayoutsPopUpLeavesHiddenLayoutsOutOutsideLayout) {
    OpenWindow();
    const uint8_t second[] = {1, 2}, third[] = {1, 3}, secondKey[] = {2, 1, 2};
    CreateLayoutRecords(d_->workingFile, second, nullptr);
    CreateLayoutRecords(d_->workingFile, third, nullptr);
    SetCurrentLayoutByName(d_, secondKey);
    d_->pendingFlags2 |= kPending2LayoutsMenu;
    BuildLayoutsMenu(d_);
    ASSERT_EQ(CountMItems(d_->layoutsMenu), 3);
    ASSERT_EQ(d_->currentLayoutPosition, 2);
    const int16_t hidden = 1;
    CheckItem(d_->layoutsMenu, hidden, true);  // the menu's mark of a hidden layout
    Offered().choice = 2;                      // the second item offered
    // Layout 1 is left out, so the pop-up offers layouts 2 and 3, and its second item must lead to
    // layout 3 and not to layout 2.
    LayoutPopUpClick(d_);
    ASSERT_EQ(Offered().items.size(), 2u);
    EXPECT_EQ(Offered().checked, (std::vector<bool>{true, false})) << "the current one first";
    EXPECT_EQ(d_->currentLayoutPosition, 3);
    EXPECT_TRUE(ItemChecked(d_->layoutsMenu, hidden)) << "the menu keeps its mark";

    d_->windowMode = kModeLayout;
    // Nothing is chosen this time, so only the list is looked at. With all three offered, places
    // in the pop-up and in the menu agree again.
    Offered().choice = 0;
    LayoutPopUpClick(d_);
    EXPECT_EQ(Offered().items.size(), 3u);
    EXPECT_EQ(Offered().flags, kLayoutsPopUpFlagsLayout);
    EXPECT_TRUE(Offered().checked[size_t(hidden - 1)]);
    d_->windowMode = kModeBrowse;

    // The third layout hidden by its settings record's flags word (after
    // the length byte and an unused byte, before the column width): the
    // rebuilt menu marks it and only it.
    const uint8_t thirdKey[] = {2, 1, 3};
    // The path leads from the layouts through the third layout's key to its settings record.
    KeyPath settings{catalog::top::kLayouts, catalog::kind::kItems};
    settings.Add(KeyPathView::At(thirdKey)).Add(catalog::layout::kSetup);
    // The first byte gives the 15 bytes that follow; the flags word goes to byte 2 and the width
    // to byte 4. Words are copied in because they need not be aligned in a byte array.
    std::array<uint8_t, 16> record{15};
    const uint16_t hiddenFlag = 0x2000, columnWidth = 0x1000;
    std::memcpy(&record[2], &hiddenFlag, 2);
    std::memcpy(&record[4], &columnWidth, 2);
    SlotPutWordsRectRecord(d_->workingFile, settings.data(), record.data());
    d_->pendingFlags2 |= kPending2LayoutsMenu;
    // Building again takes the marks from the records. The mark set by hand on layout 1 is lost,
    // as no record asks for it, and layout 3 gets one.
    BuildLayoutsMenu(d_);
    std::vector<bool> marks;
    for (int16_t n = 1; n <= 3; ++n) marks.push_back(ItemChecked(d_->layoutsMenu, n) != 0);
    EXPECT_EQ(marks, (std::vector<bool>{false, false, true}));
}

}  // namespace
