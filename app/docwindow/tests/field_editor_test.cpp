// The shared field editor: the codes and widths derived from a field's
// attributes, styles read and applied, and entering fields (by Tab, by a
// click, rotated, in a portal row, read-only, with a value the editor cannot
// hold) through the headless window.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/docwindow/editor_styles.h"
#include "app/docwindow/field_activation.h"
#include "app/docwindow/field_edit_state.h"
#include "app/docwindow/field_editors.h"
#include "app/docwindow/field_selection.h"
#include "app/docwindow/record_commits.h"
#include "app/docwindow/record_geometry.h"
#include "app/docwindow/status_book.h"
#include "app/docwindow/text_format_calls.h"
#include "app/layout/layout_objects.h"
#include "app/layout/object_geometry.h"
#include "app/layout/layout_object_kinds.h"
#include "app/records/field_values.h"
#include "app/records/field_writes.h"
#include "app/records/record_edits.h"
#include "app/support/errors.h"
#include "app/support/memory_calls.h"
#include "plat/control.h"
#include "toolbox/memory.h"
#include "toolbox/port_coords.h"
#include "window_support.h"

namespace {

using namespace windowtest;

// Drives the one shared text editor through a headless window. A test places field objects on the
// layout, opens the window, enters a field by Tab or by a pending click, and then reads the
// outcome from the shared edit state, the active field, the editor and the stored record. Leaving
// the field with ExitCurrentField(1) commits what was typed, so the stored name shows whether a
// value was changed or kept. Alerts a test expects are announced to the responder before the call
// that raises them. Two tests at the start need no window and check only how flags, zoom and click
// timing turn into editor settings.
constexpr int16_t kTextBlockLimits = 2011;
constexpr int16_t kTextBlockLimitsAlert = 10000;  // the reporter's tall alert

// A one-element style scrap of the size.
Handle OneRunOfSize(int16_t size) {
    // The scrap is a 2-byte run count followed by one 20-byte element, 22 bytes in all, with the
    // size at offset 12 of the element. Everything else stays zero.
    Handle h = NewHandle(22);
    std::memset(*h, 0, 22);
    const int16_t count = 1;
    std::memcpy(*h, &count, 2);
    std::memcpy(*h + 2 + 12, &size, 2);
    return h;
}
// Reads the place OneRunOfSize writes. The handle must hold at least 16 bytes, so callers with
// unknown runs check its size first.
int16_t FirstRunSize(Handle runs) {
    int16_t size = 0;
    std::memcpy(&size, *runs + 2 + 12, 2);
    return size;
}

std::string EditorText(QTEHandle e) {
    Handle h = QTEGetTextHandle(e);
    // The end comes from the editor's own text length, not from the size of the handle.
    return std::string(*h, *h + QTEGetTextLen(e));
}

class FieldEditorTest : public WindowTest {
  protected:
    void TearDown() override {
        // The active field refers to the test's window and lives outside the fixture, so it is
        // dropped before the window goes and cannot leak into the next test.
        ResetActiveFieldForTest();
        WindowTest::TearDown();
    }
    // A field object at the bounds (layout units) with the display style,
    // options and rotation.
    int16_t PlaceAt(uint8_t field, const Rect& bounds, uint8_t style = 0, uint16_t options = 0,
                    int16_t rotation = 0, int16_t portal = -1) {
        const int16_t i = PlaceField(field, 0, portal);
        int16_t count = 0;
        // The list is fetched after the object is added, so that the returned index lies within
        // it.
        LayoutObjectEntry& e = LayoutObjectAt(GetLayoutObjectList(d_->currentLayout, &count), 0)[i];
        e.bounds = bounds;
        e.kindBytes[1] = style;
        e.kindWord2 = options;
        // The rotation counts tenths of a degree: 900 is a quarter turn.
        e.rotation = rotation;
        return i;
    }
    int16_t Enter(int16_t object, const FieldEntryEvent* click = nullptr, int32_t row = 1) {
        // A click is left as the pending entry for EnterFieldAt to pick up; without one the field
        // is entered as by Tab.
        if (click) SetPendingFieldEntry(*click);
        int16_t extra = 0;
        return EnterFieldAt(d_, row, object, 1, 1, &extra);
    }
    QTEHandle Editor() { return EditState().editor; }
};

TEST(FieldEditorCodes, FlagsAndZoomGiveTheEditorsSettings) {
    struct Width {
        int32_t zoom;
        int16_t width;
    };
    // From 100 percent up the width is 80 per percent of zoom, so 400 gives 32000, still within 16
    // bits. Below 100 it is not scaled down: 75 gives 32760 and not 6000.
    for (const Width w : {Width{25, 32760}, Width{50, 32760}, Width{75, 32760}, Width{100, 8000},
                          Width{200, 16000}, Width{400, 32000}})
        EXPECT_EQ(FieldMaximumWidth(w.zoom), w.width) << w.zoom;
    struct Flags {
        uint16_t flags;
        int16_t just, spacing, vertical;
    };
    // When two flags of one group are set, one of them wins: 0x0008 over 0x0010 for spacing,
    // 0x0080 over 0x0100 for the vertical place. With no flag of the group, the justification is
    // 2, the spacing -1 and the vertical place 0.
    const Flags cases[] = {
        {0x0005, 0, -1, 0},  // left and right: left wins
        {0x0002 | 0x0008, 1, 0, 0}, {0x0010 | 0x0080, 2, 1, 1}, {0x0008 | 0x0010 | 0x0100, 2, 0, 2},
        {0x0180, 2, -1, 1},
    };
    for (const Flags& c : cases) {
        EXPECT_EQ(ObjectJust(c.flags), c.just) << std::hex << c.flags;
        EXPECT_EQ(ObjectLineSpacing(c.flags), c.spacing) << std::hex << c.flags;
        EXPECT_EQ(ObjectVerticalAlignment(c.flags), c.vertical) << std::hex << c.flags;
    }
    EXPECT_EQ(ObjectLineHeight(0x0008, 14, nullptr), 14);
    EXPECT_EQ(ObjectLineHeight(0x0010, 14, nullptr), 28);
    // Double spacing of a zero height would be 0; the height is held to at least 1.
    EXPECT_EQ(ObjectLineHeight(0x0010, 0, nullptr), 1);
}

TEST(FieldEditorCodes, SelectEntireContentsOnlyForAQuickClickOrTab) {
    // The limit is asked for and not written as a number, so the cases sit exactly on its edge:
    // one tick less still selects all, the limit itself does not.
    const uint32_t half = SelectAllWindowTicks();
    struct Case {
        uint16_t options;
        int16_t what;
        uint32_t elapsed;
        bool all;
    };
    const Case cases[] = {
        {kOptionSelectAll, kEntryNoClick, 0, true},
        {kOptionSelectAll, kEntryMouseDown, half - 1, true},
        {kOptionSelectAll, kEntryMouseDown, half, false},  // a slow click keeps the caret
        {kOptionSelectAll, kEntryConsumed, 0, false},      // a drag keeps its selection
        {0, kEntryNoClick, 0, false},
        {kOptionOther | kOptionEdit, kEntryNoClick, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SelectsAllOnEntry(c.options, c.what, c.elapsed), c.all)
            << c.options << " " << c.what << " " << c.elapsed;
}

TEST_F(FieldEditorTest, ColourOnlyRunsAreMixedColourAndFaceToggleIsUndoneBySecondToggle) {
    OpenWindow();
    EditorPortScope port;
    QTEHandle e = SharedFieldEditor();
    ASSERT_NE(e, nullptr);
    TextAttributes a;
    const TextStyle base = EditorStyleOf(d_, a, 100);
    QTEInsert("abcdef", 6, nullptr, 1, e);
    // The end lies past any text the editor can hold, so the range covers all of it whatever its
    // length.
    QTESetSelect(0, kQTEMaxText, e);
    QTESetStyle(kModeAllCharacter, &base, e);
    TextStyle red = base;
    red.colour = RGBColor{0xFFFF, 0, 0};
    // Only "def" turns red, which leaves two runs that differ in colour and in nothing else.
    QTESetSelect(3, 6, e);
    QTESetStyle(kModeColour, &red, e);

    Handle text = NewHandle(0), runs = NewHandle(0), paras = NewHandle(0);
    ASSERT_TRUE(QTECopyData(e, 0, kQTEMaxText, text, runs, paras) & 0xFF);
    // The answer is the colour mode alone; a further mode bit would mean that another attribute
    // was taken as differing.
    EXPECT_EQ(SetEditorStyleFromObject(d_, runs, nullptr, &a, nullptr, false), kModeColour);
    QTESetSelect(0, kQTEMaxText, e);
    TextAttributes read;
    GetSelectionTextStyle(d_, e, &read, true);
    EXPECT_EQ(read.mixed[1] & kMixedColour, kMixedColour);
    EXPECT_EQ(read.mixed[0], 0);
    DisposeHandle(text);
    DisposeHandle(runs);
    DisposeHandle(paras);

    // The toggle takes the face to apply from these current attributes, so bold is set here before
    // the first call.
    CurrentTextAttributes().style = kStyleBold;
    int16_t mode = kModeFace;
    TextStyle now{};
    ApplyTextAttribute(d_, e, 16);
    QTEContinuousStyle(&mode, &now, e);
    EXPECT_EQ(now.face, kStyleBold);
    ApplyTextAttribute(d_, e, 16);
    // QTEContinuousStyle also writes its answer into mode, so the question has to be set again
    // before the second call.
    mode = kModeFace;
    QTEContinuousStyle(&mode, &now, e);
    EXPECT_EQ(now.face, base.face);
    EXPECT_EQ(EditorText(e), "abcdef");
}

TEST_F(FieldEditorTest, RunSizesFollowTheZoomUnlessLayoutTextDoesNotScale) {
    OpenWindow();
    struct Case {
        uint8_t mode;
        int16_t zoom;
        bool scaling;
        int16_t size;
    };
    // The preference counts only in layout mode: at 75 percent 12 becomes 9 with scaling and stays
    // 12 without. In browse mode the size follows the zoom either way, 24 at 200 percent and 6 at
    // 50.
    const Case cases[] = {
        {kModeLayout, 75, false, 12},  {kModeLayout, 75, true, 9}, {kModeLayout, 100, false, 12},
        {kModeBrowse, 200, false, 24}, {kModeBrowse, 50, true, 6},
    };
    for (const Case& c : cases) {
        d_->windowMode = c.mode;
        d_->drawing.zoom = c.zoom;
        SetTextScalingPreference(c.scaling);
        FieldValueAccessor a{};
        // Each case starts from a new scrap, since applying the style changes the runs and a
        // reused one would be scaled twice.
        a.styleRuns = OneRunOfSize(12);
        ApplyObjectTextStyle(d_, &a, true);
        EXPECT_EQ(FirstRunSize(a.styleRuns), c.size) << int(c.mode) << " " << c.zoom;
        DisposeValueAccessor(&a);
    }
    // The preference is not part of the window, so it is put back for the tests that follow.
    SetTextScalingPreference(true);
    d_->windowMode = kModeBrowse;
    d_->drawing.zoom = 100;
}

// Entering by Tab loads the value into the shared editor; a select-entire
// field selects it all, another leaves the caret.
TEST_F(FieldEditorTest, TabIntoAFieldLoadsItsValueAndSelectsAsTheOptionSays) {
    AddNamed({"Alpha"});
    // Both objects show the same field, so a different selection can only come from the option.
    const int16_t all = PlaceAt(kName, {10, 10, 200, 30}, 0, kOptionSelectAll);
    const int16_t caret = PlaceAt(kName, {10, 40, 200, 60});
    OpenWindow();
    for (const int16_t object : {all, caret}) {
        ASSERT_EQ(Enter(object), 0);
        ASSERT_NE(Editor(), nullptr);
        EXPECT_EQ(Editor(), SharedFieldEditor());
        EXPECT_EQ(ActiveField().editor, Editor());
        EXPECT_EQ(EditState().editKind, kEditField);
        EXPECT_EQ(EditState().displayKind, kDisplayText);
        EXPECT_EQ(ActiveFieldText(), "Alpha");
        int32_t start = -1, end = -1;
        QTEGetSelRange(&start, &end, Editor());
        // "Alpha" is 5 characters long: the select-entire field covers 0 to 5, the other has its
        // caret at 5, after the last character.
        EXPECT_EQ(start, object == all ? 0 : 5) << object;
        EXPECT_EQ(end, 5) << object;
        EXPECT_TRUE(Editor()->options & kQTEActive);
    }
    // A click (quick: the test clock stands) selects all of the select-entire
    // field; in the other the caret lands where clicked, at the text's start.
    for (const int16_t object : {all, caret}) {
        ASSERT_EQ(Enter(object), 0);
        const Rect r = EditState().textRect;
        // The text rectangle is known only once the field has been entered. Moving to the other
        // field then makes the coming click an entry and not a click inside a field that is
        // already active.
        ASSERT_EQ(Enter(object == all ? caret : all), 0);
        plat::AdvanceClock(1000);  // not a second click of the one before
        FieldEntryEvent click;
        click.what = kEntryMouseDown;
        // One unit inside the left edge lies before the middle of the first character, so the
        // caret goes to offset 0.
        click.where = MakePoint(int16_t(r.left + 1), int16_t(r.top + 4));
        ASSERT_EQ(Enter(object, &click), 0);
        int32_t start = -1, end = -1;
        QTEGetSelRange(&start, &end, Editor());
        EXPECT_EQ(start, 0) << object;
        EXPECT_EQ(end, object == all ? 5 : 0) << object;
    }
    // Typing replaces the text and a commit stores it.
    ASSERT_TRUE(TypeIntoActiveField("Beta"));
    // The argument 1 asks for the commit; after it the edit state no longer holds the editor.
    EXPECT_TRUE(ExitCurrentField(1));
    EXPECT_EQ(NameOf(1), "Beta");
    EXPECT_EQ(EditState().editor, nullptr);
}

TEST_F(FieldEditorTest, FlagsAndDisplayKindsByFieldTypeStyleAndMode) {
    AddNamed({"A"});
    const int16_t number = PlaceAt(kNumber, {10, 10, 100, 30});
    const int16_t popUpList = PlaceAt(kName, {10, 40, 100, 60}, kStylePopUpList);
    const int16_t popUpMenu = PlaceAt(kName, {10, 70, 100, 90}, kStylePopUpMenu);
    const int16_t bar = PlaceAt(kName, {10, 100, 100, 160}, kStyleScrollBar);
    const int16_t picture = PlaceAt(kPicture, {110, 10, 200, 100});
    const int16_t boxes = PlaceAt(kName, {110, 110, 200, 160}, kStyleCheckBoxes);
    OpenWindow();
    struct Case {
        int16_t object;
        bool click;
        uint8_t display;
        uint16_t flags;  // without the read-only bit
    };
    const Case cases[] = {
        {number, false, kDisplayText, kSmallBoxFlags},
        // The request to show the list or menu is taken by the field's
        // idle at once (what it opens is tested with the pop-up list).
        {popUpList, false, kDisplayText, 0},
        {popUpList, true, kDisplayText, 0},
        {popUpMenu, false, kDisplayPopUpMenu, 0},
        {popUpMenu, true, kDisplayPopUpMenu, 0},
        {bar, false, kDisplayText, kEditOwnScrollBar},
        {picture, false, kDisplayContainer, 0},
        {boxes, false, kDisplayControls, 0},
    };
    for (const Case& c : cases) {
        FieldEntryEvent click;
        click.what = kEntryMouseDown;
        ASSERT_EQ(Enter(c.object, c.click ? &click : nullptr), 0) << c.object;
        EXPECT_EQ(EditState().displayKind, c.display) << c.object;
        // The read-only bit is masked out because this table is only about the flags that follow
        // from type and style.
        EXPECT_EQ(EditState().flags & ~kEditReadOnly, c.flags) << c.object << " " << c.click;
        // The picture container is the one kind here that is edited without a text editor.
        EXPECT_EQ(EditState().editor == nullptr, c.display == kDisplayContainer) << c.object;
        // The record holds no picture: the container is empty at entry.
        EXPECT_TRUE(c.display != kDisplayContainer || EditState().emptyAtEntry) << c.object;
        // Check boxes entered without a click focus their first item.
        EXPECT_EQ(EditState().focusedItem, c.display == kDisplayControls ? 1 : 0) << c.object;
        // Each case leaves its field, so that the next one starts from a fresh entry.
        ASSERT_TRUE(ExitCurrentField(0));
    }
}

TEST_F(FieldEditorTest, AFieldThatMayNotBeModifiedIsEnteredButRefusesTyping) {
    AddNamed({"Kept"});
    const int16_t name = PlaceAt(kName, {10, 10, 200, 30});
    OpenWindow();
    ASSERT_EQ(Enter(name), 0);
    // The field turns read-only (as a layout's access would make it).
    EditState().flags |= kEditReadOnly;
    // The edit flags, the field's access and the active field's state each hold their own mark, so
    // all three are set to agree.
    EditState().field.summary.access = 2;
    ActiveField().editorState = 1;
    EXPECT_EQ(ActiveFieldText(), "Kept");
    // Selecting still works in such a field; only changing the text is refused.
    QTESetSelect(1, 3, Editor());
    EXPECT_TRUE(QTEIsSelected(Editor()) & 0xFF);
    EXPECT_FALSE(TypeIntoActiveField("x"));
    // This call would put "x" in place of the selection, so it is refused with an error code as
    // typing is.
    EXPECT_EQ(SelectInActiveField(d_, "x", 0), kNotModifiable);
    EXPECT_TRUE(ExitCurrentField(1));
    EXPECT_EQ(NameOf(1), "Kept");
}

// A value the editor cannot take whole never shows as an editable field
// that the next keystroke would write over: whatever growth fails while it
// loads, the field is read-only with 2011 told, or holds the whole value.
TEST_F(FieldEditorTest, AValueThatCannotBeLoadedLeavesTheFieldReadOnly) {
    AddNamed({"Stored value"});
    const int16_t name = PlaceAt(kName, {10, 10, 200, 30});
    OpenWindow();
    ASSERT_EQ(Enter(name), 0);
    // Which of the failures below raise an alert depends on where the loading stops, so they are
    // answered without being announced one by one.
    responder.AnswerUnexpectedAlerts();
    bool failedOnce = false;
    for (int32_t n = 1; n <= 40; ++n) {
        // A failed load leaves the field read-only; the mark is cleared so that each round shows
        // its own result.
        EditState().flags &= uint16_t(~kEditReadOnly);
        Reported().clear();
        // Makes the n-th growth from here fail, so the loop walks the failure through the load
        // step by step. Zero switches it off again before anything is checked.
        MemFailGrowthForTest(n);
        LoadActiveFieldValue();
        MemFailGrowthForTest(0);
        const bool readOnly = EditState().flags & kEditReadOnly;
        if (ActiveFieldText() != "Stored value") {
            EXPECT_TRUE(readOnly) << n;
            EXPECT_EQ(Reported(), std::vector<int16_t>{kTextBlockLimits}) << n;
        }
        failedOnce = failedOnce || readOnly;
    }
    // Guards the loop itself: if no growth had failed, the checks above would have shown nothing.
    EXPECT_TRUE(failedOnce);
    // The last round may have loaded the value whole and left the field editable, so the read-only
    // state is set for the rest of the test.
    EditState().flags |= kEditReadOnly;
    EXPECT_FALSE(TypeIntoActiveField("lost"));
    EXPECT_TRUE(ExitCurrentField(1));
    EXPECT_EQ(NameOf(1), "Stored value");
}

TEST_F(FieldEditorTest, AValueLongerThanTheEditorTakesIsEnteredReadOnlyAndKept) {
    AddNamed({"A"});
    const int16_t name = PlaceAt(kName, {10, 10, 200, 30});
    OpenWindow();
    const std::string huge(kQTEMaxText + 10, 'w');
    RelationInstance* i = Open(d_, 1);
    // The value goes straight into the record, because the editor could not take it: it is 10
    // characters over the limit.
    ASSERT_EQ(StoreLong(i, Ref(d_, kName), huge), 0);
    CloseRelationInstance(&i);
    Reported().clear();
    responder.ExpectAlert(kTextBlockLimitsAlert, 1);
    ASSERT_EQ(Enter(name), 0);
    EXPECT_TRUE(EditState().flags & kEditReadOnly);
    EXPECT_EQ(Reported(), std::vector<int16_t>{kTextBlockLimits});
    // The editor shows as much as fits, which is exactly what must not be written back over the
    // record.
    EXPECT_EQ(QTEGetTextLen(Editor()), kQTEMaxText);
    EXPECT_FALSE(TypeIntoActiveField("short"));
    EXPECT_TRUE(ExitCurrentField(1));
    i = Open(d_, 1);
    // The full length after a committing exit shows that the shortened text was not stored.
    EXPECT_EQ(Read(i, Ref(d_, kName)).size(), huge.size());
    CloseRelationInstance(&i);
}

// A field turned a quarter is edited unrotated about the same centre; the
// click point is carried into the unrotated frame.
TEST_F(FieldEditorTest, ARotatedFieldIsEditedUnrotatedWithTheClickMapped) {
    AddNamed({"Turned text"});
    // Drawn 20 wide and 80 tall: laid out 80 wide and 20 tall.
    const int16_t turned = PlaceAt(kName, {100, 100, 120, 180}, 0, 0, 900);
    OpenWindow();
    d_->contentRect = Rect{0, 0, 600, 400};
    BeginFieldEdit(d_);
    FieldRefRecord ref;
    LayoutObjectRecord copy;
    ASSERT_TRUE(ResolveLayoutFieldRef(d_, turned, 1, &ref, &copy));
    // The reference points at the local copy, so the copy has to live as long as the reference is
    // used.
    ref.layoutObject = &copy;
    Rect drawnText{}, drawn{}, whole{};
    GetFieldRects(d_, &ref, 1, true, &drawnText, &drawn, &whole);
    FieldEntryEvent click;
    click.what = kEntryMouseDown;
    const int16_t dh = 5, dv = 30;
    click.where = MakePoint(int16_t(drawn.left + dh), int16_t(drawn.top + dv));
    BindEditWindow(d_);
    // The click point is rewritten in place, which is why click.where is read again below.
    ActivateField(&ref, &click, 1);
    const Rect& f = EditState().frame;
    EXPECT_EQ(f.right - f.left, drawn.bottom - drawn.top);
    EXPECT_EQ(f.bottom - f.top, drawn.right - drawn.left);
    // The sum of two opposite edges is twice the centre, so comparing sums avoids rounding. In
    // layout units the drawn 100 to 120 becomes 70 to 150 across: both add up to 220.
    EXPECT_EQ(f.left + f.right, drawn.left + drawn.right);
    EXPECT_EQ(f.top + f.bottom, drawn.top + drawn.bottom);
    EXPECT_EQ(EditState().object.entry.rotation, 0);
    // The quarter turn swaps the offsets: 30 down from the drawn top becomes 30 in from the right
    // edge, and 5 in from the drawn left becomes 5 down from the top.
    EXPECT_EQ(PointH(click.where), f.right - dv);
    EXPECT_EQ(PointV(click.where), f.top + dh);
    EXPECT_EQ(EditorText(Editor()), "Turned text");
}

TEST_F(FieldEditorTest, APortalFieldSitsAtItsRowBelowTheFirstShownRecord) {
    OpenWindow();
    const int16_t portal = PlacePortal(kName, 4);
    int16_t count = 0;
    LayoutObjectAt(GetLayoutObjectList(d_->currentLayout, &count), 0)[portal].bounds =
        Rect{10, 100, 210, 180};
    const int16_t field = PlaceAt(kMatch, {12, 100, 200, 118}, 0, 0, 0, portal);
    FieldRefRecord ref;
    LayoutObjectRecord copy;
    ASSERT_TRUE(ResolveLayoutFieldRef(d_, field, 1, &ref, &copy));
    ref.layoutObject = &copy;
    FieldEditState& s = EditState();
    s.editWindow = d_;
    s.portalIndex = portal;
    // With record 2 as the first one shown, row 2 belongs at the portal's top and row 3 one row
    // below it.
    s.portalFirstShown = 2;
    Rect text{}, first{}, third{};
    GetFieldRects(d_, &ref, 2, true, &text, &first, nullptr);
    GetFieldRects(d_, &ref, 3, true, &text, &third, nullptr);
    Rect unshifted{};
    // Passing false leaves out the row shift, which gives the place the first shown row must
    // match.
    GetFieldRects(d_, &ref, 1, false, &text, &unshifted, nullptr);
    EXPECT_EQ(first.top, unshifted.top);
    EXPECT_EQ(third.top - first.top, ZoomedLength(d_, 20));  // a row: 80 / 4 units
}

TEST_F(FieldEditorTest, TheRecordNumberBoxEditsInTheSharedEditor) {
    AddNamed({"A", "B", "C"});
    OpenWindow();
    ASSERT_TRUE(BeginNumberEntry(d_));
    EXPECT_EQ(EditState().editKind, kEditRecordBox);
    EXPECT_EQ(EditState().flags, kSmallBoxFlags);
    EXPECT_EQ(EditState().editor, SharedFieldEditor());
    EXPECT_EQ(CurrentNumberEntry().text, "1");
    // The digit replaces the "1" shown on entry, so the box reads 3 and not 13.
    StatusAreaKey(d_, '3', 0);
    EXPECT_EQ(CurrentNumberEntry().text, "3");
    EXPECT_EQ(EditorText(SharedFieldEditor()), "3");
    // The Return key ends the entry: the window goes to record 3 and the shared editor is
    // released.
    StatusAreaKey(d_, 0x0D, 0);
    EXPECT_EQ(RelationRecordPosition(d_->mainInstance), 3);
    EXPECT_EQ(EditState().editKind, kEditNone);
    EXPECT_EQ(EditState().editor, nullptr);
}

// The editor's procedures: errors 2 to 6 are told as 2011 and the edit
// stays; a field grows no further than the window can scroll.
TEST_F(FieldEditorTest, EditorErrorsAreToldAndTheFieldsBottomIsHeld) {
    AddNamed({"A"});
    const int16_t name = PlaceAt(kName, {10, 10, 200, 30});
    OpenWindow();
    ASSERT_EQ(Enter(name), 0);
    Reported().clear();
    // Of the six codes sent below, 2, 5 and 6 are told; 0, 1 and 7 raise no alert.
    for (int i = 0; i < 3; ++i) responder.ExpectAlert(kTextBlockLimitsAlert, 1);
    for (int32_t code : {0, 1, 2, 5, 6, 7}) FieldEditorErrorProc(code);
    EXPECT_EQ(Reported(),
              (std::vector<int16_t>{kTextBlockLimits, kTextBlockLimits, kTextBlockLimits}));
    EXPECT_EQ(EditState().editKind, kEditField);
    d_->contentRect = Rect{0, 0, 400, 300};
    d_->scrollMaximumV = 500;
    d_->scrollBarV = 450;
    int16_t bottom = 900;
    uint8_t permission = 0;
    EXPECT_TRUE(FieldBottomLimitProc(&bottom, &permission) & 0xFF);
    // The window is 300 high and can scroll 500 - 450 = 50 further, so the bottom is held at 350.
    // The 320 tried next is under that limit and stays.
    EXPECT_EQ(bottom, 350);
    bottom = 320;
    EXPECT_TRUE(FieldBottomLimitProc(&bottom, &permission) & 0xFF);
    EXPECT_EQ(bottom, 320);
}

// A layout text object goes through the shared editor: loaded with its
// stored text at the window's zoom, changed, written back with its runs at
// the object's own size; when the runs cannot be copied the plain text is
// still written, never a cut or empty one.
TEST_F(FieldEditorTest, ATextObjectIsEditedInTheSharedEditorAndWrittenBack) {
    OpenWindow();
    const EditorPortScope port;  // the edits below measure text
    LayoutObjectEntry label{};
    label.kind = kLayoutTextObject;
    label.bounds = Rect{10, 20, 200, 36};
    uint8_t attributes[kObjectAttributeRoom] = {};
    const int16_t size = 12;
    std::memcpy(attributes + kObjectSizeAt, &size, sizeof size);
    // This call gives the label its own key, under which the text is stored below, so it comes
    // before the entry is copied into the object record.
    WriteObjectAttributes(d_->currentLayout, &label, attributes);
    ASSERT_TRUE(HasOwnKey(label));
    // The first byte is the length, 10 for "Price list". The hex escape ends before the P because
    // P is no hex digit; a text starting with A to F would be swallowed by it.
    uint8_t stored[] = "\x0APrice list";
    FieldValueAccessor plain;
    InitValueAccessor(stored, nullptr, stored[0], &plain);
    ASSERT_EQ(WriteStoredValue(d_, LayoutTextSlot(d_->currentLayout), label.ownKey, &plain), 0);
    LayoutObjectRecord object;
    object.index = Add(label);
    object.entry = label;
    ReadObjectAttributes(d_->currentLayout, label, object.attributes);
    const auto storedText = [&](int16_t* firstRunSize) {
        Handle bytes = NewHandle(0);
        FieldValueAccessor v;
        InitValueAccessor(nullptr, bytes, 0, &v);
        ReadStoredFieldValue(d_, LayoutTextSlot(d_->currentLayout), label.ownKey, &v);
        // Gives 0 when no runs are stored or they are too short to hold one element, which marks a
        // text written without its styles.
        const std::string text(*bytes, *bytes + v.length);
        *firstRunSize = v.styleRuns && GetHandleSize(v.styleRuns) >= 22 ? FirstRunSize(v.styleRuns)
                                                                        : 0;
        DisposeValueAccessor(&v);
        DisposeHandle(bytes);
        return text;
    };

    d_->drawing.zoom = 200;
    QTEHandle e = SharedFieldEditor();
    ASSERT_TRUE(LoadTextObjectIntoEditor(e, d_, object, Rect{20, 40, 400, 72}));
    EXPECT_EQ(EditorText(e), "Price list");
    TextStyle zoomed{};
    QTEGetStyle(0, &zoomed, e);
    // The stored size 12 is shown doubled at 200 percent.
    EXPECT_EQ(zoomed.size, 24);
    QTESetSelect(0, 5, e);
    TextStyle bold{};
    bold.face = kFaceBold;
    QTESetStyle(2, &bold, e);
    QTESetSelect(10, 10, e);
    QTEInsert(" 2027", 5, nullptr, 0, e);
    // The save has to undo the zoom: the editor works at 24 while the runs go back at 12.
    ASSERT_TRUE(SaveEditorToTextObject(e, d_, object));
    int16_t runSize = 0;
    EXPECT_EQ(storedText(&runSize), "Price list 2027");
    EXPECT_EQ(runSize, 12) << "runs are stored at the object's own size";

    // Every growth failing in turn: what is written is the whole text or
    // nothing at all.
    QTEInsert("!", 1, nullptr, 0, e);
    bool plainOnce = false;
    for (int32_t n = 1; n <= 12; ++n) {
        MemFailGrowthForTest(n);
        const bool written = SaveEditorToTextObject(e, d_, object);
        MemFailGrowthForTest(0);
        // Read back only after the failure is switched off, so that the check itself cannot fail
        // for lack of memory.
        const std::string text = storedText(&runSize);
        if (written) {
            EXPECT_EQ(text, "Price list 2027!") << n;
        }
        // A save that fails before any has succeeded leaves the old text, a later one the new
        // text; both are whole.
        EXPECT_TRUE(text == "Price list 2027!" || text == "Price list 2027") << n << " " << text;
        plainOnce = plainOnce || (written && runSize == 0);
    }
    EXPECT_TRUE(plainOnce) << "a failed copy of the runs still writes the text";
    d_->drawing.zoom = 100;
}

}  // namespace
