// The drawing bracket of document windows and the conversion of layout
// units to pixels at a window's zoom.
#include "app/support/port_stack.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "app/files/documents.h"
#include "app/support/drawing_calls.h"
#include "app/support/layout_units.h"
#include "app/support/toolbox_context.h"
#include "glue_windows.h"
#include "toolbox/fixed.h"
#include "win/gdi.h"

namespace {

using gluetest::GlueWindowTest;

// Part rectangles by part number, offset by the part number (h) and twice
// it (v), so that origins show which part set them.
class PartAreas final : public WindowAreaServices {
  public:
    // For part 4 this gives the rectangle 40, 40, 200, 150 and the offset (4, 8), numbers the
    // tests below can trace back to the part.
    void PartArea(DocumentWindowRecord*, Rect* rect, Point* offset, uint8_t part) override {
        *rect = Rect{int16_t(part * 10), int16_t(part * 10), 200, 150};
        *offset = MakePoint(part, int16_t(part * 2));
        ++asked;
    }
    void DocumentExtent(DocumentWindowRecord*, int32_t* width, int32_t* height) override {
        *width = 640;
        *height = 480;
    }
    // Counts the requests for an area, which shows whether a part was set up again or found to be
    // current already.
    int asked = 0;
};

// Gives the tests one real document window, bound to a record scrolled by (100, 50), with
// PartAreas supplying the geometry. Origins can then be worked out by hand: the scroll position
// less the part's offset.
class PortStackTest : public GlueWindowTest {
  protected:
    void SetUp() override {
        GlueWindowTest::SetUp();
        previous_ = InstallWindowAreaServices(&areas_);
        w_ = Document();
        ASSERT_NE(w_, nullptr);
        window_.inUse = 0;
        window_.port = &w_->port;
        window_.scrollH = 100;
        window_.scrollV = 50;
        // SetPortForWindow is given only a port and still has to reach this record, so the window
        // must be tied to it first.
        BindDocWindow(w_->port.window, &window_);
    }
    void TearDown() override {
        // The installed services are a member of this fixture, so the previous ones go back before
        // it is destroyed.
        InstallWindowAreaServices(previous_);
        GlueWindowTest::TearDown();
    }

    POINT Origin() const {
        POINT p{};
        GetWindowOrgEx(w_->port.dc, &p);
        return p;
    }
    // Reads the clip back as its bounding box, which equals the clip itself as long as that is a
    // single rectangle. The region belongs to this method and is disposed of here.
    Rect ClipBox() const {
        HRGN clip = NewRgn();
        ML_GetClip(&w_->port, clip);
        RECT box;
        GetRgnBox(clip, &box);
        DisposeRgn(clip);
        return Rect{int16_t(box.left), int16_t(box.top), int16_t(box.right), int16_t(box.bottom)};
    }

    PartAreas areas_;
    WindowAreaServices* previous_ = nullptr;
    WindowPtr w_ = nullptr;
    DocumentWindowRecord window_;
};

TEST_F(PortStackTest, WindowPartsSetOriginAndClipOnce) {
    SetWindowPort(&window_, 4);
    EXPECT_EQ(CurrentPort, &w_->port);
    EXPECT_EQ(CurrentDocWindow(), &window_);
    EXPECT_EQ(Origin().x, 96);  // scroll origin less the part's offset
    EXPECT_EQ(Origin().y, 42);
    // This is the part's rectangle 40, 40, 200, 150 moved by the origin (96, 42): 40 + 96 is 136,
    // 40 + 42 is 82, and so on. The record keeps it in the shifted coordinates, and the clip uses
    // the same ones.
    const Rect moved{136, 82, 296, 192};
    EXPECT_TRUE(EqualRect(&window_.partRect, &moved));
    Rect clip = ClipBox();
    EXPECT_TRUE(EqualRect(&clip, &moved));
    // The same part again leaves origin and clip as they are.
    SetOrigin(0, 0);
    // The origin was just moved to 0 by hand. Had the part been applied again it would be back at
    // 96, and the area would have been asked for twice.
    SetWindowPort(&window_, 4);
    EXPECT_EQ(Origin().x, 0);
    EXPECT_EQ(areas_.asked, 1);

    SetWindowPort(&window_, kWholeWindowPart);
    EXPECT_EQ(Origin().x, 0);
    clip = ClipBox();
    EXPECT_TRUE(EqualRect(&clip, &w_->port.portRect));

    // An override port is made current instead; a free record is left.
    GrafPort off{};
    window_.overridePort = &off;
    SetDocumentPort(&window_);
    EXPECT_EQ(CurrentPort, &off);
    window_.overridePort = nullptr;
    DocumentWindowRecord unused;
    // Neither a free record nor a null one may change the current port, so the override set above
    // is still there afterwards.
    SetWindowPort(&unused, 2);
    SetWindowPort(nullptr, 2);
    EXPECT_EQ(CurrentPort, &off);

    SetPortForWindow(&w_->port, 3);
    EXPECT_EQ(window_.currentPart, 3);
    EXPECT_EQ(CurrentPort, &w_->port);
    int32_t width = 0, height = 0;
    GetDocumentExtent(&window_, &width, &height);
    EXPECT_EQ(width, 640);
    // In this mode the extent is not supplied and the outputs are left alone, so the -1 stored
    // beforehand survives. A caller must set its own defaults.
    window_.mode = 7;
    width = -1;
    GetDocumentExtent(&window_, &width, &height);
    EXPECT_EQ(width, -1);
}

TEST_F(PortStackTest, NestedBracketsRestoreThePart) {
    GrafPort other{};
    SetPort(&other);
    PushPort();  // another port: restores only the port
    SetWindowPort(&window_, 4);
    PushPort();  // inside window drawing: restores window and part
    SetWindowPort(&window_, 2);
    // Part 2 has the offset 2, so the origin is 100 - 2. The pop below must bring back 96, which
    // shows that the part was set up again and not merely noted.
    EXPECT_EQ(Origin().x, 98);
    PopPort();
    EXPECT_EQ(window_.currentPart, 4);
    EXPECT_EQ(Origin().x, 96);
    EXPECT_EQ(CurrentPort, &w_->port);
    PopPort();
    EXPECT_EQ(CurrentPort, &other);
    // The outer entry was pushed from a port outside window drawing, so its pop restores the port
    // and leaves the current document window as it was.
    EXPECT_EQ(CurrentDocWindow(), &window_);
    EXPECT_EQ(Ports().stack.depth(), 0);
}

// A push past the top stores nothing but is counted, and a pop uses up that count before it
// touches the entries. The first two pops therefore fail, and the third gives the last entry
// stored, so nested brackets stay matched.
TEST(PortStackDepth, PushesPastTheTopAreDroppedAndTheirPopsToo) {
    PortStack stack;
    GrafPort ports[kPortStackDepth + 2];
    for (GrafPort& p : ports) stack.Push(PortStackEntry{&p, nullptr, 0});
    EXPECT_EQ(stack.depth(), kPortStackDepth);
    EXPECT_EQ(stack.dropped(), 2);
    PortStackEntry e;
    EXPECT_FALSE(stack.Pop(&e));
    EXPECT_FALSE(stack.Pop(&e));
    ASSERT_TRUE(stack.Pop(&e));
    EXPECT_EQ(e.port, &ports[kPortStackDepth - 1]);
    // Empties the stack. A pop that fails leaves e alone, so afterwards it still holds the bottom
    // entry.
    while (stack.Pop(&e)) {
    }
    EXPECT_EQ(e.port, &ports[0]);
    EXPECT_FALSE(stack.Pop(&e));
}

TEST(PortStackDepthDeathTest, CallersPastTheTopAssert) {
    // The pushes run in the death test's child process, so they leave nothing on the stack of this
    // one. The loop makes one push more than the depth, and that last one must assert.
    EXPECT_DEATH(
        {
            for (int i = 0; i <= kPortStackDepth; ++i) PushPort();
        },
        "assertion failed");
    EXPECT_DEATH(PopPort(), "assertion failed");
}

class LayoutUnitsTest : public PortStackTest {
  protected:
    void SetUp() override {
        PortStackTest::SetUp();
        // ZoomValue and ZoomRect are given no window and take the zoom and mode from the current
        // one, so the document's port has to be current first.
        SetDocumentPort(&window_);
    }
};

TEST_F(LayoutUnitsTest, ScreenScalingAndZoom) {
    // The expected values below hold only at 96 pixels to the inch: with 72 units to the inch the
    // ratio is 4 to 3.
    ASSERT_EQ(ScreenResolution(), 96);
    for (int32_t v : {0, 1, 72, -5, 32767}) {
        EXPECT_EQ(ZoomValue(v), v);
        EXPECT_EQ(UnzoomValue(v), v);
    }
    SetExpandedDisplay(true);
    // 72 units become 96 pixels and -3 becomes -4 exactly, while 1 becomes 1.33 and is rounded to
    // 1.
    EXPECT_EQ(ZoomValue(72), 96);
    EXPECT_EQ(ZoomValue(1), 1);
    EXPECT_EQ(ZoomValue(-3), -4);
    EXPECT_EQ(UnzoomValue(96), 72);
    // The expanded display is still on, but neither preview mode nor a printer port takes the
    // screen ratio, so 72 stays 72 in both.
    window_.mode = kModePreview;
    EXPECT_EQ(ZoomValue(72), 72);
    window_.mode = kModeLayout;
    w_->port.portKind = kPrinterPort;
    EXPECT_EQ(ZoomValue(72), 72);
    w_->port.portKind = kWindowOrDevicePort;
    // Through fixed-point ratios: within a few units of the last place.
    auto near = [](Fixed a, Fixed b) { return std::abs(a - b) < 64; };
    EXPECT_PRED2(near, ZoomFixed(&window_, Long2Fix(72)), Long2Fix(96));
    // The zoom and the screen ratio multiply: 72 times 4/3 times 2 is 192.
    window_.zoom = 200;
    EXPECT_PRED2(near, ZoomFixed(&window_, Long2Fix(72)), Long2Fix(192));
    EXPECT_PRED2(near, UnzoomFixed(&window_, Long2Fix(192)), Long2Fix(72));
    SetExpandedDisplay(false);

    // Large layouts zoomed in stay at the edge rather than wrapping.
    window_.zoom = 400;
    // 10000 at 400 percent is 40000, which a 16-bit coordinate cannot hold; wrapped, it would turn
    // negative and land on the opposite side.
    EXPECT_EQ(ZoomValue(10000), 32767);
    EXPECT_EQ(ZoomValue(-10000), -32768);
    // Top and bottom would be 36000 and 40000, and both are held at 32767, so the rectangle ends
    // up with no height.
    Rect big{0, 9000, 100, 10000};
    ZoomRect(&big);
    EXPECT_EQ(big.top, 32767);
    EXPECT_EQ(big.bottom, 32767);

    window_.zoom = 50;
    // A side of length 1 keeps that length in both directions. The corner goes from 10 to 5 and
    // the far edge to 6; on the way back the corner is 10 and the far edge 11, not the 12 that
    // doubling 6 would give.
    Rect thin{10, 10, 11, 11};
    ZoomRect(&thin);
    const Rect zoomed{5, 5, 6, 6};
    EXPECT_TRUE(EqualRect(&thin, &zoomed));
    UnzoomRect(&thin);
    const Rect back{10, 10, 11, 11};
    EXPECT_TRUE(EqualRect(&thin, &back));
    // Undoing a zoom divides by it, so a zoom of 0 needs an answer of its own, and that is 0.
    window_.zoom = 0;
    EXPECT_EQ(UnzoomValue(40), 0);
    EXPECT_EQ(UnzoomFixed(&window_, Long2Fix(40)), 0);
}

TEST_F(LayoutUnitsTest, WideAndNarrowCoordinates) {
    const Rect r{-5, 10, 300, -32768};
    RECT wide;
    RectToWinRect(&r, &wide);
    EXPECT_EQ(wide.left, -5);
    EXPECT_EQ(wide.bottom, -32768);
    // Narrowing keeps the low 16 bits: 65543 becomes 7. Unlike the zoom above, it does not hold
    // the value at the edge.
    wide.right = 65536 + 7;
    Rect narrow;
    WinRectToRect(&wide, &narrow);
    EXPECT_EQ(narrow.right, 7);
    POINT p;
    PointToWinPoint(MakePoint(-2, 3), &p);
    EXPECT_EQ(p.x, -2);
    Point back;
    WinPointToPoint(&p, &back);
    EXPECT_EQ(back, MakePoint(-2, 3));
    // With this origin the local point (10, 20) is the device's (0, 0), so converting to device
    // coordinates subtracts the origin and converting back adds it.
    SetOrigin(10, 20);
    Rect local{10, 20, 30, 40};
    LocalRectToDevice(&local);
    const Rect device{0, 0, 20, 20};
    EXPECT_TRUE(EqualRect(&local, &device));
    DeviceRectToLocal(&local);
    Point devicePoint = MakePoint(0, 0);
    DevicePointToLocal(&devicePoint);
    EXPECT_EQ(devicePoint, MakePoint(10, 20));
}

TEST_F(LayoutUnitsTest, NoFreeFileSlotWithFiftyOpen) {
    // Slots are numbered from 1, which leaves 0 free to mean that none was found.
    for (int n = 1; n <= kDocumentCount; ++n) DocumentAt(n).workingFile = 1;
    EXPECT_EQ(FindFreeFileSlot(), 0);
    DocumentAt(17).workingFile = slots::kNoSlot;
    EXPECT_EQ(FindFreeFileSlot(), 17);
    // The document table is shared with other tests, so the slots are handed back empty.
    for (int n = 1; n <= kDocumentCount; ++n) DocumentAt(n).workingFile = slots::kNoSlot;
}

}  // namespace
