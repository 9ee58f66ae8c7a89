// The active portal's pixel scrolling and the program's own scroll bar.
#include "app/docwindow/portal_scroll.h"

#include <gtest/gtest.h>

#include <string>

#include "app/docwindow/field_edit_state.h"
#include "app/docwindow/field_scroll_bar.h"
#include "app/layout/layout_objects.h"
#include "window_support.h"

namespace {

using namespace windowtest;

TEST(PortalScrollArithmetic, MaximumOffsetsAndRowsBroughtIntoView) {
    // 3 rows of 20 over 10 records, the first row's bottom at 20.
    EXPECT_EQ(PortalScrollMaximum(10, 20, 20, 60), 140);
    EXPECT_EQ(PortalScrollMaximum(2, 20, 20, 60), 0);
    EXPECT_EQ(PortalScrollMaximum(0, 20, 20, 60), 0);
    // 100,000 records: the maximum reaches the last row.
    const int32_t most = PortalScrollMaximum(100000, 20, 20, 60);
    EXPECT_EQ(most, 99999 * 20 + 20 - 60);
    EXPECT_EQ(PortalOffsetAt(most, 20).firstShown + 2, 100000);
    EXPECT_EQ(PortalScrollMaximum(100000, 30000, 30000, 60), INT32_MAX);

    struct Offset {
        int32_t position;
        int32_t first, remainder;
    };
    for (const Offset o :
         {Offset{0, 1, 0}, Offset{10, 1, -10}, Offset{20, 2, 0}, Offset{45, 3, -5}}) {
        const PortalOffset at = PortalOffsetAt(o.position, 20);
        EXPECT_EQ(at.firstShown, o.first) << o.position;
        EXPECT_EQ(at.remainder, o.remainder) << o.position;
    }
    struct View {
        int32_t record, first, remainder, distance;
    };
    const View views[] = {
        {2, 1, 0, 0},      // shown
        {5, 1, 0, 40},     // below: just far enough to be the last row
        {5, 1, -10, 30},   // half a row scrolled already
        {1, 3, 0, -40},    // above: to the top
        {3, 3, -10, -10},  // the first row cut off: shown whole
    };
    for (const View& v : views)
        EXPECT_EQ(RowIntoViewDistance(v.record, v.first, 3, 20, v.remainder), v.distance)
            << v.record << " " << v.first;
}

TEST(FieldScrollBarParts, LayoutThumbPartsAndRepeats) {
    EXPECT_EQ(ThumbOffset(100, 0, 200), 0);
    EXPECT_EQ(ThumbOffset(100, 200, 200), 99);
    EXPECT_EQ(ThumbOffset(100, 100, 200), 49);
    EXPECT_EQ(ThumbOffset(100, 5, 0), 0);
    const Rect bar{0, 0, 13, 139};
    const BarLayout l = LayoutBar(bar, 13, 50, 100);
    EXPECT_EQ(l.up.bottom, 13);
    EXPECT_EQ(l.down.top, 126);
    EXPECT_EQ(l.thumb.top, 13 + ThumbOffset(100, 50, 100));
    struct Hit {
        int16_t v, part;
    };
    for (const Hit h : {Hit{5, kBarUpArrow}, Hit{130, kBarDownArrow}, Hit{20, kBarPageUp},
                        Hit{120, kBarPageDown}, Hit{int16_t(l.thumb.top + 2), kBarThumb}})
        EXPECT_EQ(BarPartAt(l, MakePoint(5, h.v)), h.part) << h.v;
    // A track no longer than the thumb has none.
    const Rect none = LayoutBar(Rect{0, 0, 13, 38}, 13, 0, 10).thumb;
    EXPECT_TRUE(EmptyRect(&none));
    EXPECT_EQ(BarRepeatTicks(kBarUpArrow).first, 8u);
    EXPECT_EQ(BarRepeatTicks(kBarDownArrow).next, 6u);
    EXPECT_EQ(BarRepeatTicks(kBarPageUp).first, 10u);
    EXPECT_EQ(BarRepeatTicks(kBarPageDown).next, 8u);
    EXPECT_EQ(ArrowStep(kBarUpArrow, false, 0), -12);
    EXPECT_EQ(ArrowStep(kBarDownArrow, false, 15), 15);
    EXPECT_EQ(ArrowStep(kBarDownArrow, true, 15), 2);
    EXPECT_EQ(ThumbPosition(50, 100, 200), 100);
}

class ActivePortalTest : public WindowTest {
  protected:
    void TearDown() override {
        ClearActivePortal();
        ResetActiveFieldForTest();
        WindowTest::TearDown();
    }
    // Ten records related to each other, a portal of 3 rows of 20 pixels.
    int16_t Portal(uint16_t options) {
        Relate(d_, 7, kMatch, kMatch);
        for (uint32_t r = 1; r <= 10; ++r)
            AddRecord(d_, r, {{kName, "N" + std::to_string(r)}, {kMatch, "k"}});
        SetRecordCounter(d_, 10);
        OpenWindow();
        const int16_t portal = PlacePortal(7, 3, options);
        PlaceField(kName, 7, portal);
        int16_t count = 0;
        LayoutObjectAt(GetLayoutObjectList(d_->currentLayout, &count), 0)[portal].bounds =
            Rect{10, 100, 210, 160};
        return portal;
    }
};

TEST_F(ActivePortalTest, RowsScrollByPixelsAndTheEditedRowIsBroughtIntoView) {
    const int16_t portal = Portal(kPortalShowsAllRows);
    SetActivePortal(d_, portal, 1);
    const ActivePortalState& p = ActivePortal();
    ASSERT_EQ(p.portal, portal);
    EXPECT_EQ(p.rowHeight, 20);
    EXPECT_EQ(p.maximum, 140);
    EXPECT_TRUE(EditState().portalScroll);
    ScrollPortal(d_, 10, true);
    EXPECT_EQ(p.firstShown, 1);
    EXPECT_EQ(p.remainder, -10);
    EXPECT_EQ(EditState().portalRemainder, -10);  // fields in the rows follow
    // Tab to record 5: just far enough to show it in the last row.
    SetActivePortal(d_, portal, 5);
    ScrollPortalRowIntoView(d_);
    EXPECT_EQ(p.position, 40);
    EXPECT_EQ(p.firstShown, 3);
    Rect row{};
    ASSERT_TRUE(PortalRowRect(&row));
    EXPECT_EQ(row.bottom, p.rowsArea.bottom);
    // Clamped at both ends.
    ScrollPortal(d_, 1000, true);
    EXPECT_EQ(p.position, 140);
    ScrollPortal(d_, -1000, true);
    EXPECT_EQ(p.position, 0);
    ScrollPortal(d_, 30, true);
    // Leaving: the portal shows its stored first row again.
    EndPortalScroll(d_);
    EXPECT_EQ(p.position, 0);
    EXPECT_EQ(p.firstShown, 1);
    EXPECT_FALSE(EditState().portalScroll);
    // A row past the related records ends the active portal.
    SetActivePortal(d_, portal, 50);
    EXPECT_EQ(ActivePortal().portal, -1);
}

Point CentreOf(const Rect& r) {
    return MakePoint(int16_t((r.left + r.right) / 2), int16_t((r.top + r.bottom) / 2));
}

TEST_F(ActivePortalTest, ClicksOnTheBarScrollThePortalByPart) {
    const int16_t portal = Portal(kPortalShowsAllRows);
    SetActivePortal(d_, portal, 1);
    const ActivePortalState& p = ActivePortal();
    ASSERT_TRUE(p.scrolling);
    struct Case {
        int16_t part;
        int32_t from, to;
    };
    // The mouse is up at once: one step of each part (arrows 12 pixels,
    // pages the 60 pixels of visible rows), clamped at the ends; the thumb
    // released where it was pressed stays.
    const Case cases[] = {
        {kBarDownArrow, 40, 52}, {kBarUpArrow, 40, 28},    {kBarUpArrow, 5, 0},
        {kBarPageDown, 40, 100}, {kBarPageDown, 100, 140}, {kBarPageUp, 100, 40},
        {kBarThumb, 70, 70},
    };
    for (const Case& c : cases) {
        ScrollPortal(d_, c.from - p.position, true);
        ASSERT_EQ(p.position, c.from);
        const BarLayout l = LayoutBar(p.bar, kBarUnits, p.position, p.maximum);
        const Rect parts[] = {l.up, l.down, l.thumb};
        Rect at = c.part == kBarUpArrow ? parts[0] : c.part == kBarDownArrow ? parts[1] : parts[2];
        if (c.part == kBarPageUp) at = Rect{l.track.left, l.track.top, l.track.right, l.thumb.top};
        if (c.part == kBarPageDown)
            at = Rect{l.track.left, l.thumb.bottom, l.track.right, l.track.bottom};
        ASSERT_EQ(BarPartAt(l, CentreOf(at)), c.part);
        EXPECT_TRUE(PortalBarClick(d_, CentreOf(at))) << c.part;
        EXPECT_EQ(p.position, c.to) << c.part << " from " << c.from;
        EXPECT_EQ(p.firstShown, c.to / 20 + 1);
    }
    // Beside the bar nothing is taken.
    EXPECT_FALSE(PortalBarClick(d_, MakePoint(int16_t(p.bar.left - 5), p.bar.top)));
}

TEST_F(ActivePortalTest, APortalWithoutTheScrollBarNeverScrolls) {
    const int16_t portal = Portal(0);
    SetActivePortal(d_, portal, 2);
    const ActivePortalState& p = ActivePortal();
    ASSERT_EQ(p.portal, portal);
    EXPECT_EQ(p.maximum, 0);
    ScrollPortal(d_, 20, true);
    ScrollPortalRowIntoView(d_);
    EXPECT_EQ(p.position, 0);
    EXPECT_EQ(p.firstShown, 1);
    // Nor does a click where its bar would be.
    EXPECT_FALSE(PortalBarClick(d_, MakePoint(int16_t(p.rowsArea.right - 3), p.rowsArea.top)));
}

}  // namespace
