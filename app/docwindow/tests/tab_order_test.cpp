// Tab and Shift+Tab through a layout's tab order, row by row through
// portals, as scenarios through the headless window.
#include <gtest/gtest.h>

#include <vector>

#include "app/docwindow/record_commits.h"
#include "app/docwindow/tab_stops.h"
#include "app/layout/layout_lists.h"
#include "app/records/related_sets.h"
#include "app/records/relationships.h"
#include "app/scripts/script_state.h"
#include "app/support/errors.h"
#include "window_support.h"

namespace {

using namespace windowtest;

class TabOrderTest : public WindowTest {
  protected:
    // (row, object) of the active field, row 0 outside portals.
    std::pair<int32_t, int16_t> At() {
        const ActiveFieldState& a = ActiveField();
        return {a.portalRow, DocumentHoldsActiveField(d_) ? a.object : int16_t(-1)};
    }
    // Goes straight to the step a Tab key leads to, without a key event; false is Shift+Tab.
    void Tab(bool forward = true) { EnterNextField(d_, 1, forward ? 1 : 0); }
};

TEST_F(TabOrderTest, TabAndShiftTabWrapAround) {
    AddNamed({"A"});
    const int16_t name = PlaceField(kName);
    const int16_t number = PlaceField(kNumber);
    const int16_t global = PlaceField(kGlobal);
    // The order differs from the one the fields were placed in, so following object indexes would
    // fail.
    TabOrderOf({{number, 1}, {name, 1}, {global, 1}});
    OpenWindow();
    struct Step {
        bool forward;
        int16_t object;
    };
    // The first Tab has no active field to start from and enters the first of the order. The
    // fourth wraps from global to number, and the first step back wraps the other way.
    const Step steps[] = {{true, number},  {true, name},  {true, global}, {true, number},
                          {false, global}, {false, name}, {false, number}};
    for (const Step& s : steps) {
        Tab(s.forward);
        EXPECT_EQ(At().second, s.object);
    }
    ASSERT_TRUE(ExitCurrentField(1));
    Tab(false);  // no active field: the last
    EXPECT_EQ(At().second, global);
    EXPECT_TRUE(Reported().empty());
}

TEST_F(TabOrderTest, WithoutAStoredOrderTabFollowsTheFieldsTopToBottomThenLeftToRight) {
    AddNamed({"A"});
    const int16_t low = PlaceField(kName);
    const int16_t right = PlaceField(kNumber);
    const int16_t left = PlaceField(kGlobal);
    const int16_t middle = PlaceField(kMatch);
    const struct {
        int16_t object;
        Rect bounds;
    } placed[] = {{low, {10, 60, 200, 80}},
                  {right, {220, 10, 300, 30}},
                  {left, {10, 10, 200, 30}},
                  {middle, {10, 35, 200, 55}}};
    int16_t count = 0;
    // The list is fetched after the last field was placed, since adding objects may move it, and
    // the bounds are set before the window opens.
    LayoutObjectEntry* objects = LayoutObjectAt(GetLayoutObjectList(d_->currentLayout, &count), 0);
    for (const auto& p : placed) objects[p.object].bounds = p.bounds;
    OpenWindow();
    // Entered by a click (no tab from before), Tab leaves for the next field.
    int16_t extra = 0;
    ASSERT_EQ(EnterFieldAt(d_, 1, left, 1, 1, &extra), 0);
    // left and right share top 10, so right is next; then middle at 35 and low at 60, and from
    // there it wraps to left.
    for (const int16_t object : {right, middle, low, left}) {
        Tab();
        EXPECT_EQ(At().second, object);
    }
    Tab(false);
    EXPECT_EQ(At().second, low);
    EXPECT_TRUE(Reported().empty());
}

TEST_F(TabOrderTest, PortalRowsCycleOrTheTabLeavesThePortal) {
    // The four records have the same match value, so each is related to all four.
    for (uint32_t r = 1; r <= 4; ++r)
        AddRecord(d_, r, {{kName, std::string(1, char('A' + r - 1))}, {kMatch, "m"}});
    SetRecordCounter(d_, 4);
    Relate(d_, 7, kMatch, kMatch);
    const int16_t portal = PlacePortal(7, 3);
    const int16_t a = PlaceField(kName, 7, portal);
    const int16_t b = PlaceField(kNumber, 7, portal);
    const int16_t after = PlaceField(kGlobal);
    OpenWindow();
    // The portal shows three rows, fewer than the four related records; row 3 is therefore the
    // last that Tab can reach.
    ASSERT_EQ(PortalRowCount(d_, portal, nullptr), 3);
    struct Case {
        const char* name;
        std::vector<std::array<int16_t, 2>> order;
        int32_t fromRow;
        int16_t from;
        bool forward;
        int32_t toRow;
        int16_t to;
    };
    // Within a row Tab goes through the portal's fields, then to the first one in the next row.
    // After the last row it goes to the next stop outside, or, if the order has only portal
    // fields, back to row 1: B in row 3 leads to A in row 1. Backwards mirrors this.
    const Case cases[] = {
        {"B row 1 to A row 2", {{a, 1}, {b, 1}, {after, 1}}, 1, b, true, 2, a},
        {"A row 1 to B row 1", {{a, 1}, {b, 1}, {after, 1}}, 1, a, true, 1, b},
        {"B row 3 leaves", {{a, 1}, {b, 1}, {after, 1}}, 3, b, true, 0, after},
        {"A row 2 back to B row 1", {{a, 1}, {b, 1}, {after, 1}}, 2, a, false, 1, b},
        {"B row 3 cycles", {{a, 1}, {b, 1}}, 3, b, true, 1, a},
        {"A row 1 cycles back", {{a, 1}, {b, 1}}, 1, a, false, 3, b},
    };
    for (const Case& c : cases) {
        TabOrderOf(c.order);
        // The field from the case before is left first, so the next one is entered from the same
        // starting state.
        ASSERT_TRUE(ExitCurrentField(1)) << c.name;
        int16_t extra = 0;
        ASSERT_EQ(EnterFieldAt(d_, c.fromRow, c.from, 1, 1, &extra), 0) << c.name;
        Tab(c.forward);
        EXPECT_EQ(At(), std::make_pair(c.toRow, c.to)) << c.name;
    }
    // A portal's first field, and the first field of any portal.
    int16_t p = portal, object = -1, repetition = 0;
    FirstPortalField(d_, &p, &object, &repetition);
    EXPECT_EQ(object, a);
    // With -1 the call looks for a portal itself and writes its index back to p. The stored order
    // is emptied, so the field must be found without it.
    p = -1;
    TabOrderOf({});
    FirstPortalField(d_, &p, &object, &repetition);
    EXPECT_EQ(p, portal);
    EXPECT_EQ(object, a);
}

TEST_F(TabOrderTest, FieldClassesAreTabStopsByMode) {
    AddNamed({"A"});
    const int16_t text = PlaceField(kName);
    const int16_t picture = PlaceField(kPicture);
    const int16_t global = PlaceField(kGlobal);
    const int16_t calc = PlaceField(kStamp);
    const int16_t locked = PlaceField(kName, 0, -1, 1, kObjectNotInBrowse);
    const int16_t never = PlaceField(kName, 0, -1, 1, kObjectNoInsertion);
    const int16_t scripted = PlaceField(kName, 0, -1, 1, 0, kObjectScriptOnly);
    OpenWindow();
    struct Case {
        int16_t object;
        bool browse, find;
    };
    // A picture or a global field cannot be searched and a calculation cannot be typed into, hence
    // the opposite columns. The field kept out of Browse is still a stop in Find; the two barred
    // from entry are stops in neither.
    const Case cases[] = {
        {text, true, true},       {picture, true, false}, {global, true, false},
        {calc, false, true},      {locked, false, true},  {never, false, false},
        {scripted, false, false},
    };
    Handle list = nullptr;
    int16_t count = 0;
    list = GetLayoutObjectList(d_->currentLayout, &count);
    for (uint8_t mode : {kModeBrowse, kModeFind, kModeLayout}) {
        ASSERT_TRUE(SetWindowMode(d_, mode));
        for (const Case& c : cases) {
            // In layout mode both parts are false, so no field is expected to be a stop there.
            const bool expected = mode == kModeBrowse ? c.browse : mode == kModeFind && c.find;
            EXPECT_EQ(IsTabStop(d_, *LayoutObjectAt(list, c.object), 0, 1), expected)
                << "object " << c.object << " mode " << int(mode);
        }
    }
    ASSERT_TRUE(SetWindowMode(d_, kModeBrowse));
    // The 1 lifts the check of the field's class: the calculation, refused in Browse above, is now
    // a stop.
    EXPECT_TRUE(IsTabStop(d_, *LayoutObjectAt(list, calc), 1, 1));  // any class
    CurrentScript().running = 1;
    // A running script may enter the field that Tab otherwise passes over.
    EXPECT_TRUE(IsTabStop(d_, *LayoutObjectAt(list, scripted), 0, 1));
}

TEST_F(TabOrderTest, UnresolvableFieldsAreSkipped) {
    AddNamed({"A"});
    const int16_t first = PlaceField(kName);
    // Relationship 9 is not defined in this test, so the field leads to no related record.
    const int16_t noRelation = PlaceField(kName, 9);
    LayoutObjectEntry e{};
    e.kindWord1 = 1;
    e.kindBytes[2] = kFieldData;
    e.kindBytes[3] = kFieldText;
    const Key none{0};
    // The object is a field by its kind, but its key names field 42, which the layout cannot
    // resolve.
    SetFieldObjectKeys(&e, FieldKey(42).data(), none.data());
    SetObjectPortalIndex(&e, -1);
    const int16_t noField = Add(e);
    const int16_t last = PlaceField(kNumber);
    TabOrderOf({{first, 1}, {noRelation, 1}, {noField, 1}, {last, 1}});
    OpenWindow();
    Tab();
    EXPECT_EQ(At().second, first);
    // One Tab has to pass both unusable entries; stopping at the first would leave the field
    // active where it was.
    Tab();
    EXPECT_EQ(At().second, last);
}

TEST_F(TabOrderTest, WithoutTabStopsTheFieldStaysAndAnEmptySetIsReported) {
    AddNamed({"A"});
    const int16_t name = PlaceField(kName);
    const int16_t never = PlaceField(kNumber, 0, -1, 1, kObjectNoInsertion);
    // The order holds only a field that takes no entry, and the active field is not in it. The
    // search must give up after going round and leave name active, in both directions.
    TabOrderOf({{never, 1}});
    OpenWindow();
    int16_t extra = 0;
    ASSERT_EQ(EnterFieldAt(d_, 1, name, 1, 1, &extra), 0);
    Tab();
    EXPECT_EQ(At().second, name);
    Tab(false);
    EXPECT_EQ(At().second, name);
    EXPECT_TRUE(Reported().empty());
}

TEST_F(TabOrderTest, AnEmptySetGives2005) {
    // No records are added here, unlike in the other tests, so the field is a proper stop and only
    // the record is missing.
    const int16_t name = PlaceField(kName);
    TabOrderOf({{name, 1}});
    OpenWindow();
    responder.ExpectAlert(9999, 1);  // "No records are present. ..."
    Tab();
    EXPECT_FALSE(DocumentHoldsActiveField(d_));
    // Two errors are reported in this order: the failed entry into the field first, then the one
    // shown to the user.
    EXPECT_EQ(Reported(), (std::vector<int16_t>{kNoSuchRecord, kNoRecordsPresent}));
}

}  // namespace
