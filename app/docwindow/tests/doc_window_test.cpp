// The headless window: its modes and sets, the field editor's store, the
// tab order and the layout walk.
#include <gtest/gtest.h>

#include "app/commands/menu_commands.h"
#include "app/docwindow/find_mode.h"
#include "app/docwindow/record_commits.h"
#include "app/layout/current_layout.h"
#include "app/layout/layout_objects.h"
#include "app/records/field_refs.h"
#include "app/records/related_sets.h"
#include "window_support.h"

namespace {

using namespace windowtest;

// Browse and Find each have their own instance, and currentInstance must follow every mode change,
// whether made by a direct call or through the menu.
TEST_F(WindowTest, FindModeWorksOnTheRequestsAndMakesOne) {
    AddNamed({"A", "B"});
    OpenWindow();
    EXPECT_EQ(d_->currentInstance, d_->mainInstance);
    EXPECT_EQ(Current(d_->mainInstance), RecordKey(1));
    ASSERT_TRUE(SetWindowMode(d_, kModeFind));
    EXPECT_EQ(d_->currentInstance, d_->requestInstance);
    // Entering Find with no requests makes one, still without criteria, and arms the warning.
    EXPECT_EQ(d_->requestCount, 1);
    EXPECT_EQ(d_->requestsHaveCriteria, 0);
    EXPECT_EQ(d_->requestWarningArmed, 1);
    ASSERT_TRUE(SetWindowMode(d_, kModeBrowse));
    EXPECT_EQ(d_->currentInstance, d_->mainInstance);
    DoMenuCommand(d_, kModeMenu, kModeFindItem, true);
    EXPECT_EQ(d_->windowMode, kModeFind);
    EXPECT_EQ(d_->requestCount, 1);  // the request made before is kept
    DoMenuCommand(d_, kModeMenu, kModeBrowseItem, true);
    EXPECT_EQ(d_->currentInstance, d_->mainInstance);
}

// Follows the editing order: resolve the object's field reference, open the record, begin the
// field edit, activate the editor, type, then leave the field.
TEST_F(WindowTest, TypedTextIsStoredWhenTheRecordIsCommitted) {
    AddNamed({"A", "B"});
    const int16_t name = PlaceField(kName);
    OpenWindow();
    FieldRefRecord ref;
    LayoutObjectRecord object;
    ASSERT_TRUE(ResolveLayoutFieldRef(d_, name, 1, &ref, &object));
    ASSERT_EQ(BeginRecordEdit(d_->currentInstance, 0), 0);
    BeginFieldEdit(d_);
    int16_t extra = 0;
    ActivateFieldEditor(&ref, &extra, 1);
    EXPECT_TRUE(DocumentHoldsActiveField(d_));
    EXPECT_EQ(ActiveField().object, name);
    ASSERT_TRUE(TypeIntoActiveField("Typed"));
    // No other call stands between this and the check of the stored name, so leaving the field
    // with 1 must itself write the text, let go of the edit instance and note the record's key.
    ASSERT_TRUE(ExitCurrentField(1));
    EXPECT_FALSE(DocumentHoldsActiveField(d_));
    EXPECT_EQ(ActiveField().editInstance, nullptr);
    EXPECT_EQ(NameOf(1), "Typed");
    EXPECT_EQ(d_->lastRecordKey, d_->mainInstance->recordKey);
}

TEST_F(WindowTest, TabOrderWrapsAndStartsBeforeTheFirstEntry) {
    // Object 1 appears twice, so an entry is identified by object and repetition together.
    TabOrderOf({{3, 1}, {1, 1}, {1, 2}});
    TabOrder order;
    LoadTabOrder(d_->currentLayout, &order);
    ASSERT_EQ(order.count, 3);
    struct Step {
        int16_t object, repetition;
        uint8_t backward;
        int16_t nextObject, nextRepetition;
    };
    // Each step sets a position and moves once. From (1, 1) forward the next entry is (1, 2), the
    // same object's second repetition; from there forward it wraps to (3, 1).
    const Step steps[] = {
        {-1, 1, 0, 3, 1},                   // no current field: the first
        {-1, 1, 1, 1, 2},                   // ... or the last
        {1, 2, 0, 3, 1},                    // wraps forward
        {3, 1, 1, 1, 2},                    // wraps backward
        {1, 1, 0, 1, 2},  {7, 1, 0, 3, 1},  // not in the order: from the start
    };
    for (const Step& s : steps) {
        // Copies, because both calls take the pair by address and the move overwrites it with the
        // entry reached.
        int16_t object = s.object, repetition = s.repetition;
        SetTabOrderPosition(&order, s.backward, &object, &repetition);
        ASSERT_TRUE(NextTabOrderEntry(&order, s.backward, &object, &repetition));
        EXPECT_EQ(object, s.nextObject) << s.object << "," << s.repetition;
        EXPECT_EQ(repetition, s.nextRepetition) << s.object << "," << s.repetition;
    }
    DisposeTabOrder(&order);
    TabOrder none;
    // Layout -1 gives an empty order, where a move must report false instead of wrapping forever.
    LoadTabOrder(-1, &none);
    int16_t object = -1, repetition = 1;
    EXPECT_FALSE(NextTabOrderEntry(&none, 0, &object, &repetition));
}

TEST_F(WindowTest, LayoutWalkAndFieldLookup) {
    Relate(d_, 7, kMatch, kMatch);
    const int16_t number = PlaceField(kNumber);
    const int16_t portal = PlacePortal(7, 3, kPortalShowsAllRows);
    const int16_t related = PlaceField(kName, 7, portal);
    // The fourth object, at index 3: the same field as the portal's, but unrelated, outside the
    // portal and showing repetition 2.
    PlaceField(kName, 0, -1, 2);
    SaveLayoutObjects(d_->currentLayout);

    // A key of length zero stands for no relationship. The lookup matches relationship, field and
    // repetition together, and gives -1 for a field that is not placed, such as kGlobal.
    EXPECT_EQ(FindLayoutNumber(d_, Key{0}.data(), FieldKey(kNumber).data(), 1), number);
    EXPECT_EQ(FindLayoutNumber(d_, FieldKey(7).data(), FieldKey(kName).data(), 1), related);
    EXPECT_EQ(FindLayoutNumber(d_, Key{0}.data(), FieldKey(kName).data(), 2), 3);
    EXPECT_EQ(FindLayoutNumber(d_, Key{0}.data(), FieldKey(kGlobal).data(), 1), -1);

    Handle list = nullptr;
    int16_t count = 0;
    LockLayout(d_, &list, &count);
    // Points into the locked layout, so it is used only before UnlockLayout.
    const auto* objects = LayoutObjectAt(list, 0);
    EXPECT_EQ(ObjectPortalIndex(objects, count, objects[related]), portal);
    EXPECT_EQ(ObjectPortalIndex(objects, count, objects[number]), -1);
    EXPECT_EQ(PortalRows(objects[portal]), 3);
    EXPECT_EQ(PortalOptions(objects[portal]), kPortalShowsAllRows);
    UnlockLayout(d_);

    // Collects the references a scan yields. A scan that cannot begin gives an empty result and is
    // not ended.
    auto walk = [&](const uint8_t* layout) {
        std::vector<Key> refs;
        LayoutObjectScan scan;
        if (!BeginLayoutObjectScan(d_, layout, &scan)) return refs;
        uint8_t ref[kFieldRefRoom];
        while (NextLayoutObject(&scan, ref, nullptr)) refs.push_back(Key(ref, ref + ref[0] + 1));
        EndLayoutObjectScan(&scan);
        return refs;
    };
    const std::vector<Key> all = walk(kAllFieldsLayout.data());
    ASSERT_EQ(all.size(), 6u);
    EXPECT_EQ(all.front(), FieldKey(kName));
    EXPECT_EQ(all.back(), FieldKey(kStamp));
    const uint8_t layout[] = {2, 1, 'L'};
    const std::vector<Key> shown = walk(layout);
    // Four objects were placed but three come out: the portal holds no field reference of its own
    // and is passed over.
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0], FieldKey(kNumber));
    uint8_t composed[kFieldRefRoom];
    // The field inside the portal comes out with its relationship, so it is compared with a
    // reference composed from key 7 and the field, not with the bare field key.
    ComposeFieldRef(FieldKey(7).data(), FieldKey(kName).data(), 1, composed);
    EXPECT_EQ(shown[1], Key(composed, composed + composed[0] + 1));
    // A layout name that does not exist ends in an empty walk, not an error.
    const uint8_t missing[] = {2, 1, 'Q'};
    EXPECT_TRUE(walk(missing).empty());
}

}  // namespace
