// Hits, clicks and keys in the record area: the list's parts and rows,
// overlapping objects, repetitions, portal rows and their bar, Find mode's
// portal fields, buttons run by a click (a "Next" button clicked five
// times), Tab, Option-Tab, Enter and Return.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/docwindow/field_edit_state.h"
#include "app/docwindow/record_clicks.h"
#include "app/docwindow/record_geometry.h"
#include "app/docwindow/status_book.h"
#include "app/docwindow/status_controls.h"
#include "app/layout/layout_object_kinds.h"
#include "app/layout/layout_parts.h"
#include "app/records/related_sets.h"
#include "app/records/relation_table.h"
#include "app/scripts/button_steps.h"
#include "window_support.h"

namespace {

using namespace windowtest;

// The alert that shows the error reporter's texts.
constexpr int16_t kNoRecordsAlert = 9999;

class RecordHitTest : public WindowTest {
  protected:
    void TearDown() override {
        DisposePartList(d_);
        ResetActiveFieldForTest();
        WindowTest::TearDown();
    }
    // The window at 100 % over content (0, 0)-(300, 300), or a list.
    void Form(int16_t body = 200) {
        DisposePartList(d_);
        AddPartOfKind(d_, kPartBody, body);
        ComputeBodyMetrics(d_);
        d_->drawing.zoom = 100;
        d_->contentRect = Rect{0, 0, 300, 300};
        d_->viewOptions &= uint16_t(~kViewOptionListView);
        d_->currentRowOffset = 0;
    }
    // Header 20, leading summary 15, body 20, trailing summary 10, footer
    // 10; content from (10, 0) to (200, 130): the record area is 100
    // pixels from window y 20.
    void List() {
        DisposePartList(d_);
        AddPartOfKind(d_, kPartHeader, 20);
        AddPartOfKind(d_, kPartLeadingGrandSummary, 15);
        AddPartOfKind(d_, kPartBody, 20);
        AddPartOfKind(d_, kPartTrailingGrandSummary, 10);
        AddPartOfKind(d_, kPartFooter, 10);
        ComputeBodyMetrics(d_);
        d_->drawing.zoom = 100;
        d_->contentRect = Rect{10, 0, 200, 130};
        d_->viewOptions |= kViewOptionListView;
        d_->topRecord = 1;
        UpdateCurrentRowOffset(d_);
    }
    int16_t Field(Rect bounds, int16_t shown = 1, int16_t portal = -1) {
        const int16_t i = PlaceField(kName, portal >= 0 ? kSelf : 0, portal, shown);
        Entry(i)->bounds = bounds;
        return i;
    }
    int16_t Portal(Rect bounds, int16_t rows, uint16_t options) {
        const int16_t i = PlacePortal(kSelf, rows, options);
        Entry(i)->bounds = bounds;
        return i;
    }
    // A button over the rectangle: its group begin carries the step, a
    // text object labels it.
    int16_t Button(Rect bounds, int16_t code, uint32_t options, std::vector<uint8_t> text) {
        LayoutObjectEntry begin{};
        begin.kind = kLayoutGroupBegin;
        begin.bounds = bounds;
        begin.stepCode = uint16_t(code);
        begin.stepOptions[0] = uint16_t(options & 0xFFFF);
        begin.stepOptions[1] = uint16_t(options >> 16);
        auto* bytes = reinterpret_cast<uint8_t*>(&begin);
        bytes[kButtonTextAt] = uint8_t(text.size());
        for (size_t n = 0; n < text.size(); ++n) bytes[kButtonTextAt + 1 + n] = text[n];
        begin.kindWord3 = 2;
        SetObjectPortalIndex(&begin, -1);
        const int16_t at = Add(begin);
        LayoutObjectEntry label{};
        label.kind = kLayoutTextObject;
        label.bounds = Rect{int16_t(bounds.left + 2), int16_t(bounds.top + 2),
                            int16_t(bounds.right - 2), int16_t(bounds.bottom - 2)};
        SetObjectPortalIndex(&label, -1);
        Add(label);
        LayoutObjectEntry end{};
        end.kind = kLayoutGroupEnd;
        end.bounds = bounds;
        SetObjectPortalIndex(&end, -1);
        Add(end);
        return at;
    }
    LayoutObjectEntry* Entry(int16_t i) {
        int16_t count = 0;
        return LayoutObjectAt(GetLayoutObjectList(d_->currentLayout, &count), i);
    }
    RecordHit Hit(int16_t h, int16_t v, bool* changed = nullptr) {
        RecordHit hit;
        Point p = MakePoint(h, v);
        const bool c = HitTestRecordArea(d_, &hit, &p, true);
        if (changed) *changed = c;
        return hit;
    }
    void Click(int16_t h, int16_t v) {
        WindowEvent event;
        event.what = kMouseDownEvent;
        event.where = MakePoint(h, v);
        RecordAreaMouseDown(d_, &event);
    }
    void Key(uint32_t key, uint16_t modifiers) {
        WindowEvent event;
        event.what = kKeyDownEvent;
        event.message = key;
        event.modifiers = modifiers;
        RecordAreaKeyDown(d_, &event);
    }
    int32_t Position() { return RelationRecordPosition(d_->currentInstance); }
};

TEST_F(RecordHitTest, ListPointsFindTheirPartAndRecord) {
    AddNamed({"a", "b", "c"});
    OpenWindow();
    List();
    const int16_t name = Field(Rect{8, 36, 140, 48});
    struct Case {
        const char* what;
        int16_t v;
        uint8_t part;
        int32_t position;
        bool changed;
    };
    // Record-area points; the leading summary takes its first 15 pixels.
    const Case cases[] = {
        {"exactly on the bottom edge: beside", 100, kHitBesideArea, 1, false},
        {"above the area: the header band", -1, kPartHeader, 1, false},
        {"below the area: the footer band", 101, kPartFooter, 1, false},
        {"on the leading summary: record 1", 5, kPartLeadingGrandSummary, 1, false},
        {"below the last row: the last record", 15 + 3 * 20 + 2, kPartTrailingGrandSummary, 3,
         true},
        {"in the second row", 15 + 20 + 5, kPartBody, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool changed = false;
        const RecordHit hit = Hit(20, c.v, &changed);
        EXPECT_EQ(hit.partKind, c.part);
        EXPECT_EQ(hit.position, c.position);
        EXPECT_EQ(changed, c.changed);
    }
    // The first row's field, in the current record's frame.
    RecordHit hit = Hit(20, 15 + 5);
    EXPECT_EQ(hit.hitKind, kHitField);
    EXPECT_EQ(hit.object, name);
    // The same field in the third row: record 3, the same object.
    hit = Hit(20, 15 + 40 + 5);
    EXPECT_EQ(hit.position, 3);
    EXPECT_EQ(hit.object, name);
    // A window whose layout is denied takes no drop.
    d_->layoutNoAccess = 1;
    EXPECT_FALSE(HitTestForDrop(d_, MakePoint(20, 20), &hit));
    d_->layoutNoAccess = 0;
    EXPECT_TRUE(HitTestForDrop(d_, MakePoint(20, 20), &hit));
}

TEST_F(RecordHitTest, EmptyListHitsNoRecord) {
    OpenWindow();
    List();
    d_->topRecord = 0;
    const RecordHit hit = Hit(20, 5);
    EXPECT_EQ(hit.partKind, kPartLeadingGrandSummary);
    EXPECT_EQ(hit.position, 0);
}

TEST_F(RecordHitTest, ObjectsRepetitionsPortalsAndButtons) {
    AddNamed({"a", "b"});
    OpenWindow();
    Form();
    const int16_t back = Field(Rect{10, 10, 100, 30});
    const int16_t front = Field(Rect{50, 10, 150, 30});
    const int16_t repeating = Field(Rect{10, 60, 100, 91}, 3);
    const int16_t portal = Portal(Rect{10, 100, 200, 160}, 3, 0);
    const int16_t inPortal = Field(Rect{20, 100, 120, 120}, 1, portal);
    const int16_t scrolling = Portal(Rect{210, 100, 290, 160}, 3, kPortalShowsAllRows);
    const int16_t button = Button(Rect{10, 170, 80, 190}, kStepGoToRecord, 0x2, {4});
    struct Case {
        const char* what;
        int16_t h, v;
        uint8_t kind;
        int16_t object, repetition;
        int32_t row;
        int16_t portalObject;
    };
    const Case cases[] = {
        {"overlap: the object drawn last", 60, 20, kHitField, front, 1, 0, -1},
        {"left of the overlap: the one behind", 20, 20, kHitField, back, 1, 0, -1},
        {"the third repetition", 20, 85, kHitField, repeating, 3, 0, -1},
        {"below all repetitions: the first", 20, 90, kHitField, repeating, 1, 0, -1},
        {"a portal's second row: its field", 30, 125, kHitField, inPortal, 1, 2, portal},
        {"a portal row away from its fields", 150, 145, kHitPortal, -1, 1, 3, portal},
        {"a scrolling portal's bar", 285, 110, kHitPortal, -1, 1, 0, scrolling},
        {"a button's label", 30, 180, kHitButton, button, 1, 0, -1},
        {"nothing", 250, 250, kHitNothing, -1, 1, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RecordHit hit = Hit(c.h, c.v);
        EXPECT_EQ(hit.hitKind, c.kind);
        EXPECT_EQ(hit.object, c.object);
        EXPECT_EQ(hit.repetition, c.repetition);
        EXPECT_EQ(hit.portalRow, c.row);
        EXPECT_EQ(hit.portalObject, c.portalObject);
    }
    // Find mode: a portal's fields are objects of the layout, hit in the
    // first row only.
    d_->windowMode = kModeFind;
    RecordHit hit = Hit(30, 105);
    EXPECT_EQ(hit.hitKind, kHitField);
    EXPECT_EQ(hit.object, inPortal);
    EXPECT_EQ(Hit(30, 125).hitKind, kHitNothing);
    d_->windowMode = kModeBrowse;
    // A hidden object (kept for undo) is never hit.
    Entry(front)->state |= kObjectDeletedForUndo;
    EXPECT_EQ(Hit(60, 20).object, back);
}

TEST_F(RecordHitTest, ANextButtonClickedFiveTimesShowsRecordSix) {
    AddNamed({"1", "2", "3", "4", "5", "6", "7", "8"});
    OpenWindow();
    Form();
    Field(Rect{10, 10, 100, 30});
    Button(Rect{10, 170, 80, 190}, kStepGoToRecord, 0x2, {kRecordChoiceNext});
    ASSERT_EQ(Position(), 1);
    for (int n = 0; n < 5; ++n) Click(30, 180);
    EXPECT_EQ(Position(), 6);
    EXPECT_EQ(GetBookPosition(d_).position, 6) << "the status area's record number";
    EXPECT_TRUE(Reported().empty());

    // A click on the field enters it; one beside everything flashes the
    // record and reports nothing.
    Click(20, 20);
    EXPECT_TRUE(DocumentHoldsActiveField(d_));
    ASSERT_TRUE(ExitCurrentField(1));
    Click(250, 250);
    EXPECT_FALSE(DocumentHoldsActiveField(d_));
    EXPECT_TRUE(Reported().empty());
    // A window without access to its layout ignores the click.
    d_->layoutNoAccess = 1;
    Click(30, 180);
    EXPECT_EQ(Position(), 6);
}

TEST_F(RecordHitTest, AButtonInAPortalRowThatCannotBeSelectedDoesNotRun) {
    AddNamed({"1", "2", "3"});
    OpenWindow();
    Form();
    const int16_t portal = Portal(Rect{10, 100, 200, 160}, 3, 0);
    const int16_t button =
        Button(Rect{20, 100, 90, 120}, kStepGoToRecord, 0x2, {kRecordChoiceNext});
    for (int16_t i = button; i < button + 3; ++i) SetObjectPortalIndex(Entry(i), portal);
    // The portal's second row: a button hit there, but no related record
    // to select or to run it on.
    const RecordHit hit = Hit(30, 125);
    EXPECT_EQ(hit.hitKind, kHitButton);
    EXPECT_EQ(hit.portalRow, 2);
    Click(30, 125);
    EXPECT_EQ(Position(), 1) << "the button's step did not run";
}

TEST_F(RecordHitTest, ClickOnAnEmptySetReportsNoRecords) {
    OpenWindow();
    Form();
    responder.ExpectAlert(kNoRecordsAlert, 1);
    Click(250, 250);
    EXPECT_EQ(Reported(), std::vector<int16_t>{kNoRecordsPresent});
}

TEST_F(RecordHitTest, TabEnterAndReturn) {
    AddNamed({"a", "b"});
    OpenWindow();
    Form();
    const int16_t name = Field(Rect{10, 10, 100, 30});
    TabOrderOf({{name, 1}});
    // Option-Tab is a key for the field, and no field is active.
    responder.ExpectAlert(kNoRecordsAlert, 1);
    Key(9, kOptionModifier);
    EXPECT_FALSE(DocumentHoldsActiveField(d_)) << "Option-Tab is not Tab";
    EXPECT_EQ(Reported(), std::vector<int16_t>{kNoFieldBeingEntered});
    Reported().clear();
    Key(9, 0);
    ASSERT_TRUE(DocumentHoldsActiveField(d_));
    // Return in Browse goes to the field's editor: a text field takes it.
    Key(13, 0);
    EXPECT_TRUE(DocumentHoldsActiveField(d_));
    EXPECT_EQ(ActiveFieldText(), "a\r");
    // Option-Enter on a container holding an OLE object opens the object and
    // keeps the field.
    FieldEditState& s = EditState();
    int object = 0;
    s.flags |= kEditOleObject;
    s.oleObject = &object;
    Key(3, kOptionModifier);
    EXPECT_TRUE(DocumentHoldsActiveField(d_));
    s.flags &= uint16_t(~kEditOleObject);
    s.oleObject = nullptr;
    // Enter leaves the field and commits.
    Key(3, 0);
    EXPECT_FALSE(DocumentHoldsActiveField(d_));
    EXPECT_TRUE(Reported().empty());
}

TEST_F(RecordHitTest, EnterOnAnEmptySetReportsNoRecords) {
    OpenWindow();
    Form();
    responder.ExpectAlert(kNoRecordsAlert, 1);
    Key(3, 0);
    EXPECT_EQ(Reported(), std::vector<int16_t>{kNoRecordsPresent});
}

}  // namespace
