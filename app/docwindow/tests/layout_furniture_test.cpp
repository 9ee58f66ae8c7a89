// Layout mode's furniture: the tools of the status area chosen and locked,
// the pen and fill pop-ups and swatches, the T-squares caught, placed and
// kept, the rulers' marks always undone, the stored window state's
// measures checked, and the layout's scrollable size.
#include "app/docwindow/layout_furniture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "app/docwindow/content_painting.h"
#include "app/docwindow/current_document.h"
#include "app/docwindow/document_events.h"
#include "app/docwindow/document_state.h"
#include "app/docwindow/docwindow_layer.h"
#include "app/docwindow/layout_tool_panel.h"
#include "app/docwindow/line_widths.h"
#include "app/docwindow/record_commits.h"
#include "app/docwindow/record_geometry.h"
#include "app/docwindow/redraw_calls.h"
#include "app/docwindow/status_drawing.h"
#include "app/docwindow/status_metrics.h"
#include "app/docwindow/status_popups.h"
#include "app/docwindow/three_d_drawing.h"
#include "app/docwindow/tool_icons.h"
#include "app/docwindow/window_geometry.h"
#include "app/layout/layout_parts.h"
#include "app/layout/layout_tools.h"
#include "app/layout/selection_summary.h"
#include "app/records/field_options.h"
#include "app/records/field_records.h"
#include "app/records/option_records.h"
#include "app/support/app_preferences.h"
#include "app/support/asking_alerts.h"
#include "app/support/call_log.h"
#include "app/support/layout_units.h"
#include "app/support/menu_calls.h"
#include "app/support/port_stack.h"
#include "app/support/progress.h"
#include "app/support/resource_access.h"
#include "app/support/toolbox_context.h"
#include "plat/control.h"
#include "qxtest/images.h"
#include "test_port.h"
#include "toolbox/datetime.h"
#include "toolbox/grafport.h"
#include "toolbox/port_coords.h"
#include "window_support.h"

namespace {

using namespace windowtest;

// The window's parts as the document window gives them, the layout's
// size as Layout mode gives it.
class LayoutAreas final : public WindowAreaServices {
  public:
    void PartArea(DocumentWindowRecord* w, Rect* rect, Point* offset, uint8_t part) override {
        DocumentWindowPartArea(w, rect, offset, part);
    }
    // Without a document the outputs are left as the caller set them. SetUp therefore fills in the
    // document before it installs this object.
    void DocumentExtent(DocumentWindowRecord*, int32_t* width, int32_t* height) override {
        if (document) GetLayoutDocumentSize(document, width, height);
    }
    DocumentRecord* document = nullptr;
};

// Holds what the tests share: the area services, the status area's metrics, and a window with a
// bitmap port for those tests that call LayoutWindow. Much of the state behind it is global, so
// SetUp brings it to a known start and TearDown puts back what later tests would notice.
class LayoutFurnitureTest : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        // The resource library is loaded by the first test that needs it and found loaded by the
        // later ones.
        ASSERT_TRUE(ResourceInstance != nullptr || LoadResourceLibrary());
        areas_.document = d_;
        saved_ = InstallWindowAreaServices(&areas_);
        // A copy by value, taken before InitStatusArea runs, so that TearDown can write the
        // earlier metrics back through the same reference.
        savedMetrics_ = StatusGeometry();
        QDrawCacheInit();
        InitToolIcons();
        InitStatusArea();
        d_->drawing.zoom = 100;
        d_->windowFlags |= kWindowFlagStatusArea;
        d_->updateLock = 0;
        // The previous tool is kept outside the document, so without this a test would start with
        // the one the last test left.
        ResetLayoutTools();
        ApplicationActive() = true;
        // Several tests check what the program called by reading this log, so it starts empty and
        // recording.
        ClearCallLog();
        SetCallLogRecording(true);
    }
    void TearDown() override {
        // Marks are taken off by inverting them again, which needs the port they were drawn in.
        // This must come before the port goes away below.
        ClearRulerMarksOf(d_);
        SetSelectionSummaryForTest(nullptr);
        SetStatusMenuTracker(nullptr);
        // The document holds a plain pointer into port_, so it is cleared before the port is
        // destroyed.
        d_->drawing.port = nullptr;
        port_.reset();
        // Tests that never called LayoutWindow have no window and skip this. The controls go
        // first, and the document forgets the window before it is destroyed, so nothing is left
        // pointing to a dead handle.
        if (window_) {
            DisposeWindowControls(d_);
            d_->window = nullptr;
            DestroyWindow(window_);
        }
        d_->windowMode = kModeBrowse;
        StatusGeometry() = savedMetrics_;
        InstallWindowAreaServices(saved_);
        CloseToolIcons();
        QDrawCacheClose();
        // The preferences are shared by the whole program. If the flag stayed set, later tests
        // would find their tools locked at the first click.
        AppPrefs().flags &= uint16_t(~kPrefLockTools);
        WindowTest::TearDown();
    }
    // The window in Layout mode, 500 x 400, its content beside the status
    // area.
    void LayoutWindow(uint32_t flags = 0) {
        OpenWindow();
        d_->windowMode = kModeLayout;
        d_->drawing.mode = kModeLayout;
        d_->windowFlags |= flags;
        // The window is created without the visible style. It is there for its handle, its client
        // size and the conversion between client and screen points; the drawing goes to the bitmap
        // port.
        window_ = CreateWindowExA(0, "STATIC", "Layout", WS_OVERLAPPED, 0, 0, 500, 400, nullptr,
                                  nullptr, nullptr, nullptr);
        ASSERT_NE(window_, nullptr);
        d_->window = window_;
        // The window draws into a bitmap of its size.
        port_.emplace(int16_t(500), int16_t(400));
        d_->drawing.port = port_->port();
        // With a new port no part counts as selected, so the next selection sets up origin and
        // clipping afresh. DrawnInto does the same when it changes the port.
        d_->drawing.currentPart = kNoPart;
        CreateWindowControls(d_);
        LayoutWindowControls(d_, false);
        // Calls such as ShowTSquares and ShowRulerMarks take no document, so the test's document
        // has to be the current one for them to act on it.
        SetCurrentDocument(d_);
    }
    // The window drawn into a port of its own: its pixels before anything
    // is marked.
    plat::Image DrawnInto(BitmapTestPort& shown) {
        // Leaves the document drawing into the caller's port. That port usually dies at the end of
        // the test, before TearDown, so the caller must set d_->drawing.port back to port_ first.
        d_->drawing.port = shown.port();
        d_->drawing.currentPart = kNoPart;
        DrawContent(d_);
        return shown.Image();
    }
    // The mouse over a point of the window's client area (its button up).
    void MouseAt(Point p) {
        // The cursor position is kept in screen coordinates, while the tests think in points of
        // the client area.
        POINT s{PointH(p), PointV(p)};
        ClientToScreen(window_, &s);
        SetCursorPos(int(s.x), int(s.y));
    }
    static Point Centre(const Rect& r) {
        return MakePoint(int16_t((r.left + r.right) / 2), int16_t((r.top + r.bottom) / 2));
    }
    // Tools are numbered from 1 and the table from 0, so tool 1, the pointer, is entry 0.
    Rect Tool(uint8_t t) { return StatusGeometry().table.tools[t - 1]; }
    // A press released where the mouse is.
    bool ClickTool(uint8_t t, Point releasedAt) {
        // The press point is passed to the call and the release point is read from the cursor. As
        // the button is already up, the panel finds the release at once, wherever the mouse was
        // put before.
        MouseAt(releasedAt);
        return ToolPanelClick(d_, Centre(Tool(t)));
    }
    // The T-squares' screen places in part 4 (100 %: the places themselves).
    int32_t LineX() {
        // The zoomed place is valid for the part selected in the port, so part 4 is selected for
        // the calculation and the caller's port is restored afterwards.
        PushPort();
        SelectWindowPart(d_, kRecordAreaPart);
        const int32_t x = ZoomValue(d_->tSquareH);
        PopPort();
        return x;
    }

    LayoutAreas areas_;
    WindowAreaServices* saved_ = nullptr;
    StatusMetrics savedMetrics_;
    HWND window_ = nullptr;
    // Empty until LayoutWindow creates it, since some tests draw into ports of their own and need
    // no window.
    std::optional<BitmapTestPort> port_;
};

// ---- The tools ------------------------------------------------------------------------------

TEST(LayoutToolRuleTest, ASecondClickWithinTheDoubleClickTimeLocks) {
    struct Case {
        const char* what;
        uint8_t tool;
        bool current, locked;
        uint32_t now, last;
        bool keepTools, expected;
    };
    // With 30 ticks, a click at 100 after one at 90 is 10 later and locks, while one at 200 is 110
    // later and does not. The last two rows fix the edge cases: a clock that went back by 10
    // counts as soon, and a tick count that started again counts as late.
    constexpr uint32_t kDouble = 30;
    const Case cases[] = {
        {"a first click on a tool: unlocked", 4, false, false, 100, 90, false, false},
        {"a second click soon on the current tool: locked", 4, true, false, 100, 90, false, true},
        {"a second click late: unlocked", 4, true, false, 200, 90, false, false},
        {"a quick click on another tool: unlocked", 5, false, false, 100, 95, false, false},
        {"the pointer is always locked", 1, false, false, 500, 0, false, true},
        {"a locked tool clicked again stays locked", 3, true, true, 900, 0, false, true},
        {"the preference locks every tool", 6, false, false, 900, 0, true, true},
        {"the clock went back: the difference counts as it is", 4, true, false, 90, 100, false,
         true},
        {"across the tick count's wrap", 4, true, false, 5, 0xFFFFFFF0u, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(
            ToolLocksOnRelease(c.tool, c.current, c.locked, c.now, c.last, kDouble, c.keepTools),
            c.expected);
    }
}

TEST_F(LayoutFurnitureTest, ClicksChooseLockAndKeepTools) {
    LayoutWindow();
    // A single click on the rectangle tool chooses it unlocked; the
    // pointer before it becomes the previous tool.
    EXPECT_TRUE(ClickTool(kRectangleTool, Centre(Tool(kRectangleTool))));
    // The choice and the lock are separate fields of the document, while the previous tool belongs
    // to the layout tools and is shared.
    EXPECT_EQ(d_->currentTool, kRectangleTool);
    EXPECT_EQ(d_->toolLocked, 0);
    EXPECT_EQ(LayoutTools().previousTool, kPointerTool);
    // Again at once (the test clock stands): within the double-click time.
    EXPECT_TRUE(ClickTool(kRectangleTool, Centre(Tool(kRectangleTool))));
    EXPECT_EQ(d_->toolLocked, 1);
    // Released outside the tool pressed: the current tool stays.
    EXPECT_TRUE(ClickTool(kOvalTool, Centre(Tool(kTextTool))));
    // The call still answered true: the press was taken by the panel although it changed nothing.
    // Only a release inside the tool that was pressed chooses it.
    EXPECT_EQ(d_->currentTool, kRectangleTool);
    EXPECT_EQ(d_->toolLocked, 1);
    // The pointer is locked by one click; with the preference every tool is.
    EXPECT_TRUE(ClickTool(kPointerTool, Centre(Tool(kPointerTool))));
    EXPECT_EQ(d_->toolLocked, 1);
    AppPrefs().flags |= kPrefLockTools;
    EXPECT_TRUE(ClickTool(kLineTool, Centre(Tool(kLineTool))));
    EXPECT_EQ(d_->currentTool, kLineTool);
    EXPECT_EQ(d_->toolLocked, 1);
    // Program code goes back to the previous tool with tool 0.
    SelectLayoutTool(d_, 0, false);
    // Choosing the line tool from the pointer made the pointer the previous tool. Going back
    // exchanges the two, so the next call with tool 0 brings the line tool again.
    EXPECT_EQ(d_->currentTool, kPointerTool);
    SelectLayoutTool(d_, 0, false);
    EXPECT_EQ(d_->currentTool, kLineTool) << "from the pointer: the previous tool";
}

TEST_F(LayoutFurnitureTest, TheFieldAndPartToolsHandTheirDragToTheLayout) {
    LayoutWindow();
    const Rect field = StatusGeometry().table.items[kItemFieldTool];
    const Rect part = StatusGeometry().table.items[kItemPartTool];
    // Put at the press point with the button up, so that nothing here moves the mouse away before
    // the field tool hands over.
    MouseAt(Centre(field));
    EXPECT_TRUE(StatusAreaClick(d_, Centre(field)));
    EXPECT_TRUE(StatusAreaClick(d_, MakePoint(int16_t(part.left + 2), int16_t(part.top + 5))));
    // Both calls get the press point as it was given. The last number for the part tool, 5, equals
    // the distance of the press from the tool's top edge, top + 5.
    const std::vector<std::string> expected = {
        "DragNewField " + std::to_string(PointH(Centre(field))) + "," +
            std::to_string(PointV(Centre(field))),
        "DragNewPart " + std::to_string(part.left + 2) + "," + std::to_string(part.top + 5) + " 5"};
    std::vector<std::string> drags;
    // The log also holds calls that drawing and selecting make, so just the drags are picked out,
    // in their order.
    for (const std::string& c : CallLog())
        if (c.rfind("DragNew", 0) == 0) drags.push_back(c);
    EXPECT_EQ(drags, expected);
}

// A field whose commit is refused keeps the tool panel from acting.
TEST_F(LayoutFurnitureTest, ARefusedCommitLeavesTheToolsAlone) {
    constexpr uint8_t kRanged = 10;
    // The field accepts a range of values from "m" to "p", each stored below as a length and one
    // letter. The "a" typed later sorts before "m" and so fails the check.
    Define(d_, kRanged, kFieldData, kFieldText, false, 0, field_options::kValidateRange);
    RangeRecord range;
    range.from = {1, 'm'};
    range.to = {1, 'p'};
    PutFieldRecord10(d_, FieldKey(kRanged).data(), &range);
    AddNamed({"A"});
    const int16_t object = PlaceField(kRanged);
    LayoutWindow();
    // A field can be entered while browsing, so the mode is switched for the entry and set back
    // afterwards. That leaves a changed, uncommitted field behind in Layout mode, which is the
    // state this test needs.
    d_->windowMode = kModeBrowse;
    int16_t extra = 0;
    ASSERT_EQ(EnterFieldAt(d_, 1, object, 1, 1, &extra), 0);
    ASSERT_TRUE(TypeIntoActiveField("a"));
    d_->windowMode = kModeLayout;
    // Answering No to the question whether to keep the value refuses the commit. Every click tries
    // the commit again, so the answer has to be prepared again before the second click.
    responder.ExpectAlert(kValidationAlertAsk, kValidationNo);
    // A refused click still counts as handled, so it is not offered to anything else; what shows
    // the refusal is the tool staying the pointer.
    EXPECT_TRUE(ClickTool(kOvalTool, Centre(Tool(kOvalTool))));
    EXPECT_EQ(d_->currentTool, kPointerTool);
    const Rect field = StatusGeometry().table.items[kItemFieldTool];
    responder.ExpectAlert(kValidationAlertAsk, kValidationNo);
    EXPECT_TRUE(ToolPanelClick(d_, Centre(field)));
    for (const std::string& c : CallLog()) EXPECT_NE(c.rfind("DragNewField", 0), 0u) << c;
}

// ---- The pen and fill controls ---------------------------------------------------------------

// The tracker the pop-ups run: it notes which item the menu shows checked
// and chooses item 4.
struct Tracked {
    std::vector<int16_t> checked;
};
Tracked g_tracked;
int16_t ChooseFour(MenuHandle menu, const Rect&, Point, int16_t, HWND) {
    // Starts afresh for each menu shown, so the list belongs to the latest pop-up alone and is
    // empty when no item was checked.
    g_tracked.checked.clear();
    for (int16_t i = 1; i <= CountMItems(menu); ++i)
        if (ItemChecked(menu, i)) g_tracked.checked.push_back(i);
    // The fixed choice is the 4 at the end of each logged call. The number before it comes from
    // the button that was clicked.
    return 4;
}

TEST_F(LayoutFurnitureTest, PopUpsCheckTheCommonValueAndHandTheirCode) {
    LayoutWindow();
    // Three palettes of 16 items stand in for the shell's menus.
    ASSERT_EQ(InitShellMenus(nullptr, nullptr), noErr);
    std::vector<MenuHandle> menus;
    // The menu titles and items are Pascal strings: "\x01P" is the length 1 and the letter P.
    // Sixteen items are enough for each value the cases expect to be checked.
    for (int16_t number : {kColorMenu, kPatternMenu, kLineWidthSwatchMenu}) {
        MenuHandle m = NewMenu(number, reinterpret_cast<const uint8_t*>("\x01P"));
        ASSERT_NE(m, nullptr);
        for (int i = 0; i < 16; ++i)
            ASSERT_EQ(M_AppendMenu(m, reinterpret_cast<const uint8_t*>("\x01x")), noErr);
        SetMenuHandles(number, m);
        ASSERT_EQ(MenuHandles(number), m);
        menus.push_back(m);
    }
    SetStatusMenuTracker(ChooseFour);
    struct Case {
        const char* what;
        uint8_t item;
        GraphicAttributes attributes;
        std::vector<int16_t> checked;
        std::string call;
    };
    // As the cases below show, the values are the pen's pattern, width and colour, then the fill's
    // pattern and colour, and last the flags for what differs within the selection.
    GraphicAttributes mixedFill{3, 2, 0, 5, 0, kMixedFillColour};
    GraphicAttributes tenPoints{3, 10, 0, 5, 0, 0};
    GraphicAttributes plain{3, 2, 0, 5, 0, 0};
    // Patterns are checked under their own number, so fill pattern 5 checks item 5. Line widths
    // stand two items lower in the menu: 1 point is item 3 and 2 points item 4. A width without an
    // item falls back to 1 point, and a mixed value checks nothing.
    const Case cases[] = {
        {"mixed fill colours: no check", kItemFillColour, mixedFill, {}, "ApplyPenFillCommand 9 4"},
        {"the fill pattern", kItemFillPattern, plain, {5}, "ApplyPenFillCommand 8 4"},
        {"the pen pattern", kItemPenPattern, plain, {3}, "ApplyPenFillCommand 6 4"},
        {"10 points is no item: 1 point checked",
         kItemLineWidth,
         tenPoints,
         {3},
         "ApplyPenFillCommand 5 4"},
        {"2 points", kItemLineWidth, plain, {4}, "ApplyPenFillCommand 5 4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SelectionSummary summary;
        summary.graphic = c.attributes;
        SetSelectionSummaryForTest(&summary);
        ClearCallLog();
        EXPECT_TRUE(StatusAreaClick(d_, Centre(StatusGeometry().table.items[c.item])));
        EXPECT_EQ(g_tracked.checked, c.checked);
        ASSERT_FALSE(CallLog().empty());
        // The command is the last thing logged by a click, after whatever drawing the pop-up
        // caused.
        EXPECT_EQ(CallLog().back(), c.call);
    }
    // The shell gives up the handles before the menus are disposed, so DisposeShellMenus does not
    // find a menu that is already gone.
    for (int16_t number : {kColorMenu, kPatternMenu, kLineWidthSwatchMenu})
        SetMenuHandles(number, nullptr);
    for (MenuHandle m : menus) M_DisposeMenu(m);
    DisposeShellMenus();
}

TEST_F(LayoutFurnitureTest, AMixedSwatchIsBlank) {
    d_->windowMode = kModeLayout;
    const Rect fill = StatusGeometry().table.items[kItemFillSwatch];
    // Leaves out a border one pixel wide, since the swatch's frame is drawn for mixed values too
    // and would spoil the count of white pixels.
    const auto inside = [&](const plat::Image& image) {
        std::vector<uint32_t> pixels;
        for (int y = fill.top + 1; y < fill.bottom - 1; ++y)
            for (int x = fill.left + 1; x < fill.right - 1; ++x) pixels.push_back(image.At(x, y));
        return pixels;
    };
    SelectionSummary summary;
    summary.graphic = GraphicAttributes{2, 1, 0, 2, 0x0000FF, 0};
    SetSelectionSummaryForTest(&summary);
    BitmapTestPort solid(80, 340);
    DrawPenFillIndicators(d_);
    const std::vector<uint32_t> painted = inside(solid.Image());
    // First shows that a single fill does colour the inside. Without this the white swatch below
    // would prove nothing, as a swatch that is not drawn at all would pass as well.
    EXPECT_NE(std::count(painted.begin(), painted.end(), 0xFFFFFFu), ptrdiff_t(painted.size()));
    // The pattern and colour stay as they were, so the flag alone is what makes the swatch blank.
    summary.graphic.mixed = kMixedFillColour;
    SetSelectionSummaryForTest(&summary);
    BitmapTestPort mixed(80, 340);
    DrawPenFillIndicators(d_);
    const std::vector<uint32_t> blank = inside(mixed.Image());
    EXPECT_EQ(std::count(blank.begin(), blank.end(), 0xFFFFFFu), ptrdiff_t(blank.size()));
}

// ---- The T-squares --------------------------------------------------------------------------

TEST_F(LayoutFurnitureTest, TheVerticalLineIsCaughtFromOneLeftToOneRight) {
    LayoutWindow(kWindowFlagTSquares);
    d_->tSquareH = 100;
    // The horizontal line lies far below the presses at 40, so a press that is caught can only
    // have hit the vertical one.
    d_->tSquareV = 300;
    struct Case {
        int16_t dx;
        bool caught;
    };
    for (const Case c :
         {Case{-2, false}, Case{-1, true}, Case{0, true}, Case{1, true}, Case{2, false}}) {
        SCOPED_TRACE(c.dx);
        const Point at = MakePoint(int16_t(LineX() + c.dx), 40);
        MouseAt(at);  // released where pressed: no move
        EXPECT_EQ(TrackTSquareClick(d_, at), c.caught);
        // A press one unit beside the line must not pull it to the mouse: the drag moves by the
        // distance travelled, which is zero here.
        EXPECT_EQ(d_->tSquareH, 100);
    }
    // Not with another tool, nor with the T-squares hidden.
    d_->currentTool = kTextTool;
    EXPECT_FALSE(TrackTSquareClick(d_, MakePoint(int16_t(LineX()), 40)));
    // The pointer is chosen again so that the next refusal is due to the hidden lines and not to
    // the tool.
    d_->currentTool = kPointerTool;
    d_->windowFlags &= ~kWindowFlagTSquares;
    EXPECT_FALSE(TrackTSquareClick(d_, MakePoint(int16_t(LineX()), 40)));
}

// Escape while the line is dragged: the drag is dropped, the line stays.
TEST_F(LayoutFurnitureTest, EscapeDuringADragLeavesTheLineWhereItWas) {
    LayoutWindow(kWindowFlagTSquares);
    d_->tSquareH = 100;
    const Point at = MakePoint(int16_t(LineX()), 40);
    // First a queued Escape shows that the key is noticed at all. Without it, a line that stays in
    // place could mean that the drag never looked for the key.
    plat::QueueInputMessage(window_, WM_KEYDOWN, VK_ESCAPE);
    ASSERT_TRUE(CheckEscapeKey()) << "Escape is heard while the program is active";
    Rect part{};
    GetWindowPartRect(d_, &part, nullptr, kRecordAreaPart);
    // The mouse is 80 to the right of the line, so a drag that ended normally would carry it away
    // from 100.
    MouseAt(MakePoint(int16_t(part.left + LineX() + 80), int16_t(part.top + 40)));
    // Held down (the wait for the button drains queued keys).
    plat::SetKeyDown(VK_ESCAPE, true);
    // The button stays down for the whole call. Escape is therefore what ends the drag, not a
    // release.
    plat::SetKeyDown(VK_LBUTTON, true);
    EXPECT_TRUE(TrackTSquareClick(d_, at));
    plat::SetKeyDown(VK_LBUTTON, false);
    plat::SetKeyDown(VK_ESCAPE, false);
    EXPECT_EQ(d_->tSquareH, 100);
}

// Pressing a T-square turns the rulers' tracking marks on at the mouse
// (they follow it through the drag); a release where it was pressed moves
// nothing.
TEST_F(LayoutFurnitureTest, ATSquaresDragTracksTheMouseOnTheRulers) {
    LayoutWindow(kWindowFlagTSquares | kWindowFlagGraphicRulers);
    d_->tSquareH = 100;
    d_->tSquareV = 300;
    // The press is given in the part's own coordinates, while the mouse needs window coordinates,
    // so the part's top left corner is added for it.
    const Point at = MakePoint(int16_t(LineX()), 40);
    Rect part{};
    Point topLeft = 0;
    GetWindowPartRect(d_, &part, &topLeft, kRecordAreaPart);
    MouseAt(MakePoint(int16_t(PointH(topLeft) + PointH(at)), int16_t(PointV(topLeft) + 40)));
    EXPECT_FALSE(RulerMarksShown(d_));
    // The key state says the button is held, so the drag begins; the queued message then ends it
    // at the same place. Without the message the call would go on waiting.
    plat::SetKeyDown(VK_LBUTTON, true);
    plat::QueueInputMessage(window_, WM_LBUTTONUP);
    EXPECT_TRUE(TrackTSquareClick(d_, at));
    plat::SetKeyDown(VK_LBUTTON, false);
    EXPECT_TRUE(RulerMarksShown(d_));
    EXPECT_EQ(d_->tSquareH, 100);
    // Not while another application is active.
    ClearRulerMarksOf(d_);
    // The marks of the first drag are still shown when it ends, as checked above. They had to be
    // cleared, or this part would find the old ones.
    ApplicationActive() = false;
    plat::SetKeyDown(VK_LBUTTON, true);
    plat::QueueInputMessage(window_, WM_LBUTTONUP);
    EXPECT_TRUE(TrackTSquareClick(d_, at));
    plat::SetKeyDown(VK_LBUTTON, false);
    EXPECT_FALSE(RulerMarksShown(d_));
}

TEST_F(LayoutFurnitureTest, ShownTSquaresGoToTheMiddleAndHiddenKeepTheirPlace) {
    LayoutWindow(kWindowFlagTSquares);
    Rect part{};
    GetWindowPartRect(d_, &part, nullptr, kRecordAreaPart);
    for (const int16_t zoom : {int16_t(100), int16_t(200)}) {
        SCOPED_TRACE(zoom);
        d_->drawing.zoom = zoom;
        // 7 is not the middle at either zoom, so both lines have to move for the checks to hold.
        d_->tSquareH = d_->tSquareV = 7;
        ShowTSquares(true);
        // The place is kept in layout units, so half the visible width is divided by the zoom.
        // With a part 431 wide the half is 215, and at 200 % the line goes to 215 * 100 / 200 =
        // 107, both rounded down.
        EXPECT_EQ(d_->tSquareH, (part.right - part.left) / 2 * 100 / zoom);
        EXPECT_EQ(d_->tSquareV, (part.bottom - part.top) / 2 * 100 / zoom);
        d_->tSquareH = 33;
        ShowTSquares(false);
        EXPECT_EQ(d_->tSquareH, 33);
    }
}

TEST_F(LayoutFurnitureTest, CursorsFollowTheToolAndTheLines) {
    LayoutWindow(kWindowFlagTSquares);
    d_->tSquareH = 100;
    d_->tSquareV = 200;
    struct Case {
        uint8_t tool;
        int16_t h, v;
        int16_t kind;
    };
    // With the vertical line at 100, a point at 101 still gets its cursor, 9, and one at 102 does
    // not. At 199 the horizontal line at 200 gives 8, and where the lines cross the vertical one
    // wins. Other tools keep their own cursor even on a line.
    const Case cases[] = {{kPointerTool, 50, 50, 0},   {kPointerTool, 101, 50, 9},
                          {kPointerTool, 102, 50, 0},  {kPointerTool, 50, 199, 8},
                          {kPointerTool, 100, 200, 9}, {kTextTool, 100, 50, 1},
                          {kOvalTool, 100, 50, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.tool) + " at " + std::to_string(c.h) + "," +
                     std::to_string(c.v));
        d_->currentTool = c.tool;
        EXPECT_EQ(LayoutContentCursor(d_, MakePoint(c.h, c.v)), c.kind);
    }
}

// Help mode over the content: the part labels (item 1; a part kept only
// for undo has none) before the T-squares (item 3, a band from x - 1 to
// x + 1), group 174; points of the whole window.
TEST_F(LayoutFurnitureTest, HelpFindsThePartLabelsAndTheTSquares) {
    LayoutWindow(kWindowFlagTSquares);
    d_->tSquareH = 100;
    d_->tSquareV = 300;
    // A header 0-40 and a body 40-240: labels 12 high at each part's foot.
    auto entry = [](uint8_t kind, int16_t top, int16_t height, uint16_t options) {
        PartRecord r;
        r.kind = kind;
        r.top = top;
        r.height = height;
        r.options = options;
        LayoutPartEntry e = PartEntryOf(r);
        e.top = top;
        e.height = height;
        return e;
    };
    Rect part{};
    Point topLeft = 0;
    GetWindowPartRect(d_, &part, &topLeft, kRecordAreaPart);
    // The help call takes points of the whole window, while the cases are written in the part's
    // coordinates, so the part's corner is added.
    auto inWindow = [&](int16_t h, int16_t v) {
        return MakePoint(int16_t(PointH(topLeft) + h), int16_t(PointV(topLeft) + v));
    };
    struct Case {
        const char* what;
        uint16_t bodyOptions;
        uint32_t flags;
        int16_t h, v;
        uint16_t item;  // 0: nothing found
    };
    // The label of the header covers 28 to 40 and that of the body 228 to 240, which is why 35 and
    // 235 hit them. The points on the lines use 150 or 300 downwards, away from both labels.
    const Case cases[] = {
        {"the header's label", 0, kWindowFlagTSquares, 10, 35, 1},
        {"the body's label", 0, kWindowFlagTSquares, 10, 235, 1},
        {"a body kept for undo has no label", kPartDeletedForUndo, kWindowFlagTSquares, 10, 235,
         0},
        {"one left of the vertical line", 0, kWindowFlagTSquares, 99, 150, 3},
        {"one right of it", 0, kWindowFlagTSquares, 101, 150, 3},
        {"two right of it", 0, kWindowFlagTSquares, 102, 150, 0},
        {"on the horizontal line", 0, kWindowFlagTSquares, 200, 300, 3},
        {"the lines hidden", 0, 0, 100, 150, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const LayoutPartEntry parts[] = {entry(kPartHeader, 0, 40, 0),
                                         entry(kPartBody, 40, 200, c.bodyOptions)};
        d_->layoutParts = NewHandle(sizeof parts);
        std::memcpy(*d_->layoutParts, parts, sizeof parts);
        d_->layoutPartCount = 2;
        // The T-square flag is replaced and not just added, so the case with hidden lines is not
        // affected by the cases before it.
        d_->windowFlags = (d_->windowFlags & ~kWindowFlagTSquares) | c.flags;
        LayoutHelpHit hit;
        EXPECT_EQ(HitLayoutHelpItem(d_, inWindow(c.h, c.v), &hit), c.item != 0);
        EXPECT_EQ(hit.item, c.item);
        // The group is filled in even when nothing was found; the item, 0 in that case, tells the
        // two apart.
        EXPECT_EQ(hit.group, 174);
        if (c.item) {
            // The rectangle comes back in the part's coordinates, so it is compared with the
            // case's own point and not with the window point that was passed in.
            const Point p = MakePoint(c.h, c.v);
            EXPECT_TRUE(PtInRect(p, &hit.rect));
        }
        // Each case has its own handle. The field and the count are cleared with it, so TearDown
        // and the next case do not see a disposed list.
        DisposeHandle(d_->layoutParts);
        d_->layoutParts = nullptr;
        d_->layoutPartCount = 0;
    }
}

// ---- The rulers -----------------------------------------------------------------------------

// The rulers follow a dragged outline along its axis only, and the marks
// are gone when it drops: the pixels are as they were.
TEST_F(LayoutFurnitureTest, RulerMarksFollowADragAndGoWhenItEnds) {
    LayoutWindow(kWindowFlagGraphicRulers);
    BitmapTestPort shown(500, 400);
    // Taken before the drag starts, as the picture that must be there again after the marks and
    // the outline are gone.
    const plat::Image before = DrawnInto(shown);
    Rect part{};
    Point topLeft = 0;
    GetWindowPartRect(d_, &part, &topLeft, kRecordAreaPart);
    const auto client = [&](int16_t h) {
        return MakePoint(int16_t(PointH(topLeft) + h), int16_t(PointV(topLeft) + 40));
    };
    PushPort();
    SelectWindowPart(d_, kRecordAreaPart);
    OutlineDrag drag;
    drag.start = MakePoint(100, 40);
    drag.visible = d_->drawing.partRect;
    drag.axis = kDragHorizontal;
    // An outline one unit wide and as high as the visible part, like a line being dragged
    // sideways.
    drag.outline = Rect{100, drag.visible.top, 101, drag.visible.bottom};
    // Top and bottom are equal, so there is no room to move up or down, while sideways the outline
    // may go from 0 to 400.
    drag.limit = Rect{0, drag.outline.top, 400, drag.outline.top};
    // Each mark moves the mouse on, the third lets the button go.
    std::vector<Rect> seen;
    std::vector<bool> shownThen;
    // This callback drives the drag as well as recording it: DragOutlineRegion keeps running until
    // the button is up, and no one else moves the mouse or lets go. The extent is recorded before
    // the mouse moves on.
    drag.marks = [&](const Rect& extent) {
        seen.push_back(extent);
        ShowRulerMarks(extent);
        shownThen.push_back(RulerMarksShown(d_));
        // Drawing on the rulers selects other parts of the window, so the record area is selected
        // again before the drag goes on in its coordinates.
        SelectWindowPart(d_, kRecordAreaPart);
        if (seen.size() == 1) MouseAt(client(125));
        if (seen.size() == 2) MouseAt(client(140));
        if (seen.size() == 3) plat::SetKeyDown(VK_LBUTTON, false);
    };
    MouseAt(client(100));
    plat::SetKeyDown(VK_LBUTTON, true);
    const OutlineDragResult moved = DragOutlineRegion(d_, drag);
    PopPort();
    plat::SetKeyDown(VK_LBUTTON, false);
    EXPECT_TRUE(moved.accepted);
    // The mouse went from 100 over 125 to 140, and the result is the whole distance, 40, not the
    // last step.
    EXPECT_EQ(moved.dh, 40);
    // The value -1 means no mark on that axis, so the vertical ruler stays empty during a sideways
    // drag. The fourth extent, with -1 throughout, is the drag taking its marks off at the end;
    // this is why there are four calls for three positions.
    const std::vector<Rect> expected = {Rect{100, -1, 101, -1}, Rect{125, -1, 126, -1},
                                        Rect{140, -1, 141, -1}, Rect{-1, -1, -1, -1}};
    ASSERT_EQ(seen.size(), expected.size());
    for (size_t i = 0; i < seen.size(); ++i) EXPECT_TRUE(EqualRect(&seen[i], &expected[i])) << i;
    EXPECT_EQ(shownThen, (std::vector<bool>{true, true, true, false}));
    EXPECT_TRUE(shown.Image() == before);
    // The local port is destroyed when the test ends, before TearDown clears the marks, so the
    // document gets the fixture's port back.
    d_->drawing.port = port_->port();
}

TEST_F(LayoutFurnitureTest, WithRulerLinesAUnitChangeRepaintsTheWholeContent) {
    LayoutWindow(kWindowFlagGraphicRulers);
    for (const bool lines : {false, true}) {
        SCOPED_TRACE(lines);
        d_->windowFlags = lines ? d_->windowFlags | kWindowFlagRulerLines
                                : d_->windowFlags & ~kWindowFlagRulerLines;
        // Cleared for each round, so the flag shows what this one call did. Without ruler lines a
        // change of units concerns the rulers alone and the content need not be repainted.
        d_->wholeContentInvalid = 0;
        InvalidateRulers(d_);
        EXPECT_EQ(d_->wholeContentInvalid, lines ? 1 : 0);
    }
    // The band grows more slowly than the resolution: in proportion, 18 at 96 dots per inch would
    // become 22.5 at 120, but it is 20.
    EXPECT_EQ(GraphicRulerBand(96), 18);
    EXPECT_EQ(GraphicRulerBand(120), 20);
}

// Marks are drawn by inversion: whatever takes them away (the window
// deactivated, a scroll) leaves the pixels as they were before.
TEST_F(LayoutFurnitureTest, RulerMarksAreAlwaysUndone) {
    LayoutWindow(kWindowFlagGraphicRulers | kWindowFlagTSquares);
    BitmapTestPort shown(500, 400);
    const plat::Image before = DrawnInto(shown);
    Rect part{};
    GetWindowPartRect(d_, &part, nullptr, kRecordAreaPart);
    MouseAt(MakePoint(int16_t(part.left + 60), int16_t(part.top + 80)));
    ShowDragFeedback();
    EXPECT_TRUE(RulerMarksShown(d_));
    // The marks must have changed the picture, or the comparison after clearing them would hold
    // for marks that were never drawn.
    EXPECT_FALSE(shown.Image() == before);
    // What a window going to the back does.
    ClearRulerMarksOf(d_);
    EXPECT_FALSE(RulerMarksShown(d_));
    EXPECT_TRUE(shown.Image() == before);
    // A selection's extent too, and a scroll takes it off first.
    ShowRulerMarks(Rect{10, 10, 50, 40});
    EXPECT_FALSE(shown.Image() == before);
    // Inverted pixels that moved with the content could not be undone at their old place, so the
    // marks have to be off before anything scrolls.
    ScrollDocumentBy(d_, 24, 0);
    EXPECT_FALSE(RulerMarksShown(d_));
    EXPECT_TRUE(shown.Image() == before);
    // Another application's turn: no marks at all.
    ApplicationActive() = false;
    ShowDragFeedback();
    EXPECT_FALSE(RulerMarksShown(d_));
    EXPECT_TRUE(shown.Image() == before);
    d_->drawing.port = port_->port();
}

// ---- The window state and the layout's size ---------------------------------------------------

TEST(WindowStateMeasuresTest, OutOfRangeMeasuresTakeTheirDefaults) {
    struct Case {
        const char* what;
        int16_t h, v, grid;
        uint8_t unit;
        int16_t wantH, wantV, wantGrid;
        uint8_t wantUnit;
    };
    // Positions are good from 0 to 7999, the grid from 1 to 1000 and the unit from 0 to 2. Outside
    // them the defaults are 40 and 50 for the lines, 6 for the grid and 0 for the unit. Each
    // measure is judged alone: in the second row the horizontal place becomes 40 while the
    // vertical 0 stays.
    const Case cases[] = {
        {"in range", 137, 7999, 1000, 2, 137, 7999, 1000, 2},
        {"left of the layout", -1, 0, 1, 1, 40, 0, 1, 1},
        {"past its end", 8000, 9000, 6, 0, 40, 50, 6, 0},
        {"no grid", 10, 10, 0, 0, 10, 10, 6, 0},
        {"a grid too wide, a unit unknown", 10, 10, 1001, 3, 10, 10, 6, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WindowStateRecord state;
        state.tSquareH = c.h;
        state.tSquareV = c.v;
        state.gridSpacing = c.grid;
        state.rulerUnit = c.unit;
        DocumentRecord d;
        ApplyWindowState(state, &d);
        EXPECT_EQ(d.tSquareH, c.wantH);
        EXPECT_EQ(d.tSquareV, c.wantV);
        EXPECT_EQ(d.gridSpacing, c.wantGrid);
        EXPECT_EQ(d.rulerUnit, c.wantUnit);
    }
}

TEST_F(LayoutFurnitureTest, TheLayoutScrollsOver8000UnitsAtTheZoom) {
    LayoutWindow();
    struct Case {
        int16_t zoom;
        uint32_t flags;
        uint16_t options;
        int32_t width, height;
    };
    // Read from the metrics instead of written as a number, because the line height depends on the
    // font of the status area.
    const int32_t label = StatusGeometry().lineHeight;
    d_->viewOptions |= kViewOptionFixedMargins;
    // The third case expects 30 more in height at 50 %, which is half of 20 + 40. The width stays
    // at 4000, so the margins at the sides add nothing.
    d_->fixedMargins = {10, 20, 30, 40};
    const Case cases[] = {
        {100, 0, 0, 8000, 8000},
        {200, 0, 0, 16000, 16000},
        {50, kWindowFlagPageMargins, 0, 4000, 4030},
        {100, 0, kViewOptionVerticalLabels, 8000 + label, 8000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zoom);
        d_->drawing.zoom = c.zoom;
        // Flags and options are set anew from each case, so the margins of the third do not carry
        // over into the fourth.
        d_->windowFlags = (d_->windowFlags & ~kWindowFlagPageMargins) | c.flags;
        d_->viewOptions = uint16_t((d_->viewOptions & ~kViewOptionVerticalLabels) | c.options);
        int32_t width = 0, height = 0;
        GetLayoutDocumentSize(d_, &width, &height);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
    }
}

TEST(LayoutMouseDownTest, ClicksAreOfferedInTheirOrder) {
    size_t count = 0;
    const LayoutClickEntry* order = LayoutMouseDownOrder(&count);
    std::vector<std::string> names;
    // The whole order is compared, not just the names present, because an entry moved forward
    // would get clicks that now go to the ones before it. The tool comes last and receives what
    // the others leave.
    for (size_t i = 0; i < count; ++i) names.push_back(order[i].name);
    EXPECT_EQ(names, (std::vector<std::string>{"selection handles", "content", "part labels",
                                               "object in place", "object's own", "part boundaries",
                                               "tool"}));
}

// ---- Goldens --------------------------------------------------------------------------------

// The tool panel with each tool chosen, unlocked and locked, side by side;
// the swatches with single and mixed values; T-squares over a layout.
TEST_F(LayoutFurnitureTest, TheToolPanelAndTSquaresDrawAsTheirGoldens) {
    d_->windowMode = kModeLayout;
    const Rect grid = StatusGeometry().table.items[kItemToolGrid];
    const Rect part = StatusGeometry().table.items[kItemPartTool];
    // Two rows above the tool grid and two below the part tool are included, so drawing that
    // spills over the edge shows in the golden.
    const int width = 68, height = part.bottom - grid.top + 4;
    // Sixteen columns make room for eight tools in two states. With more tools than that, the copy
    // below would run past the end of a row.
    plat::Image strip{width * 16, height, std::vector<uint32_t>(size_t(width * 16 * height))};
    for (uint8_t t = 1; t <= kLayoutToolCount; ++t)
        for (const uint8_t locked : {uint8_t(0), uint8_t(1)}) {
            BitmapTestPort port(68, 340);
            // The panel is drawn on the colour of the buttons, which a fresh port does not have,
            // so the background is set and painted before each drawing.
            RGBBackColor(&ButtonColors().face);
            const Rect all{0, 0, 68, 340};
            FillRectSolid(&all, &ButtonColors().face);
            d_->currentTool = t;
            d_->toolLocked = locked;
            DrawToolPanel(d_);
            const plat::Image image = port.Image();
            // Unlocked and locked stand next to each other for each tool. Tool 3 locked is column
            // 2 * 2 + 1 = 5 and starts at pixel 5 * 68 = 340.
            const int column = (t - 1) * 2 + locked;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    strip.pixels[size_t(y * width * 16 + column * width + x)] =
                        image.At(x, grid.top - 2 + y);
        }
    qxtest::ExpectImage(strip, "app/docwindow/tests/golden/layout_tool_panel.png");

    struct Swatches {
        const char* name;
        GraphicAttributes attributes;
    };
    const Swatches swatches[] = {
        {"single", GraphicAttributes{2, 3, 0xFF0000, 3, 0x0000FF, 0}},
        {"none_hairline", GraphicAttributes{1, -1, 0, 1, 0, 0}},
        {"mixed", GraphicAttributes{2, 3, 0, 2, 0, kMixedFillColour | kMixedPenWidth}},
    };
    const Rect first = StatusGeometry().table.items[kItemFillColour];
    const Rect last = StatusGeometry().table.items[kItemLineWidthLabel];
    const int top = first.top - 2, tall = last.bottom + 2 - top;
    plat::Image panels{68 * 3, tall, std::vector<uint32_t>(size_t(68 * 3 * tall))};
    for (size_t i = 0; i < std::size(swatches); ++i) {
        SelectionSummary summary;
        summary.graphic = swatches[i].attributes;
        SetSelectionSummaryForTest(&summary);
        // The port reaches four rows below the last item, so the rows copied from it, which end
        // two below, lie inside.
        BitmapTestPort port(68, int16_t(last.bottom + 4));
        const Rect all{0, 0, 68, int16_t(last.bottom + 4)};
        FillRectSolid(&all, &ButtonColors().face);
        // Buttons and indicators are separate drawing calls, and the golden needs both. The
        // indicators come second so that they lie on top of the buttons.
        DrawPenFillButtons(d_, kAllPenFillButtons);
        DrawPenFillIndicators(d_);
        const plat::Image image = port.Image();
        for (int y = 0; y < tall; ++y)
            for (int x = 0; x < 68; ++x)
                panels.pixels[size_t(y * 68 * 3 + int(i) * 68 + x)] = image.At(x, top + y);
    }
    qxtest::ExpectImage(panels, "app/docwindow/tests/golden/layout_pen_fill.png");

    // From here on the layout itself is drawn, so the summary made up for the swatches is taken
    // away first.
    SetSelectionSummaryForTest(nullptr);
    LayoutWindow(kWindowFlagTSquares | kWindowFlagGraphicRulers);
    DefaultPartsForNewLayout(d_);  // the page white down to the footer
    d_->tSquareH = 120;
    d_->tSquareV = 90;
    BitmapTestPort shown(500, 400);
    d_->drawing.port = shown.port();
    // The port was changed after LayoutWindow had set the window up, so the selected part is
    // forgotten here too before the content is drawn.
    d_->drawing.currentPart = kNoPart;
    DrawContent(d_);
    qxtest::ExpectImage(shown.Image(), "app/docwindow/tests/golden/layout_tsquares.png");
    // The golden is compared while the local port still exists; after that the document must not
    // keep pointing to it.
    d_->drawing.port = port_->port();
}

}  // namespace
