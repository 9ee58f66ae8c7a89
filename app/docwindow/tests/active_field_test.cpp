// The active field on the screen and under the mouse: an entered field
// looks as the record drawing draws it and a left one as the record
// drawing draws it again; clicks in the field (caret, Shift, a still click
// in the selection, Control and the window's switch); when a drag of the
// selection starts; a rotated field's click mapped back; Select All in an
// undrawable window; replacing the selection and its refusals.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/docwindow/active_field_display.h"
#include "app/docwindow/browse_areas.h"
#include "app/docwindow/content_painting.h"
#include "app/docwindow/document_events.h"
#include "app/docwindow/edit_commands.h"
#include "app/docwindow/field_activation.h"
#include "app/docwindow/field_clicks.h"
#include "app/docwindow/field_edit_state.h"
#include "app/docwindow/field_selection.h"
#include "app/docwindow/record_commits.h"
#include "app/docwindow/record_drawing.h"
#include "app/docwindow/status_controls.h"
#include "app/docwindow/typing_undo.h"
#include "app/docwindow/window_geometry.h"
#include "app/docwindow/window_modes.h"
#include "app/layout/layout_parts.h"
#include "app/records/field_values.h"
#include "app/records/record_edits.h"
#include "app/records/set_walks.h"
#include "app/scripts/script_state.h"
#include "app/support/port_stack.h"
#include "app/support/resource_access.h"
#include "app/support/window_events.h"
#include "plat/control.h"
#include "plat/ui_input.h"
#include "test_port.h"
#include "window_support.h"

namespace {

using namespace windowtest;

// The record area laid out as the Browse window lays it out.
class ActiveFieldAreas final : public WindowAreaServices {
  public:
    void PartArea(DocumentWindowRecord* w, Rect* rect, Point* offset, uint8_t part) override {
        BrowsePartArea(w, rect, offset, part);
    }
    void DocumentExtent(DocumentWindowRecord* w, int32_t* width, int32_t* height) override {
        BrowseDocumentExtent(w, width, height);
    }
};

// The pixels of the rectangle, row by row.
std::vector<uint32_t> PixelsIn(const plat::Image& image, const Rect& r) {
    std::vector<uint32_t> out;
    for (int y = std::max<int>(r.top, 0); y < std::min<int>(r.bottom, image.height); ++y)
        for (int x = std::max<int>(r.left, 0); x < std::min<int>(r.right, image.width); ++x)
            out.push_back(image.At(x, y));
    return out;
}

class ActiveFieldTest : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        PrepareRecordDrawingForTest();
        saved_ = InstallWindowAreaServices(&areas_);
        ASSERT_TRUE(ResourceInstance != nullptr || LoadResourceLibrary());
    }
    void TearDown() override {
        ResetActiveFieldForTest();
        ClearHandledEvents();
        SetSelectionDragStarter(nullptr);
        port_.reset();
        EndRecordDrawingForTest(d_);
        InstallWindowAreaServices(saved_);
        WindowTest::TearDown();
    }
    // One body part with a Name field at the bounds (layout units); the
    // window on the port.
    int16_t NameFieldAt(const Rect& bounds, int16_t rotation = 0) {
        DisposePartList(d_);
        AddPartOfKind(d_, kPartBody, 200);
        const int16_t i = PlaceField(kName);
        int16_t count = 0;
        LayoutObjectEntry& e = *LayoutObjectAt(GetLayoutObjectList(d_->currentLayout, &count), i);
        e.bounds = bounds;
        e.rotation = rotation;
        ComputeBodyMetrics(d_);
        return i;
    }
    void Show(BitmapTestPort& port, Rect content) {
        d_->drawing.port = port.port();
        d_->drawing.inUse = 0;
        d_->drawing.mode = d_->windowMode;
        d_->drawing.zoom = 100;
        d_->contentRect = content;
        d_->wholeContentInvalid = 0;
        d_->updateLock = 0;
        ResetScrollBars(d_);
    }
    // A record holding the value, its Name field at the bounds (turned by
    // the rotation), the window on a port of its own 240 pixels wide; the
    // field's object.
    int16_t ShowNameField(const std::string& value, const Rect& bounds, int16_t rotation = 0,
                          int16_t height = 80) {
        AddNamed({value});
        const int16_t name = NameFieldAt(bounds, rotation);
        OpenWindow();
        port_ = std::make_unique<BitmapTestPort>(240, height);
        Show(*port_, Rect{0, 0, 240, height});
        return name;
    }
    // The same, entered by Tab.
    int16_t EnterNameField(const std::string& value, const Rect& bounds) {
        const int16_t name = ShowNameField(value, bounds);
        EXPECT_EQ(Enter(name), 0);
        return name;
    }
    int16_t Enter(int16_t object) {
        int16_t extra = 0;
        return EnterFieldAt(d_, 1, object, 1, 1, &extra);
    }
    // The record drawn whole into a fresh white port.
    plat::Image Painted(BitmapTestPort& port) {
        d_->drawing.port = port.port();
        d_->drawing.currentPart = kNoPart;
        DrawContent(d_);
        return port.Image();
    }
    WindowEvent MouseDownAt(Point where, uint16_t modifiers = 0) {
        WindowEvent e;
        e.what = kMouseDownEvent;
        e.when = TickCount();
        e.where = where;
        e.modifiers = modifiers;
        return e;
    }
    QTEHandle Editor() { return EditState().editor; }
    std::pair<int32_t, int32_t> Selection() {
        int32_t start = -1, end = -1;
        QTEGetSelRange(&start, &end, Editor());
        return {start, end};
    }

    ActiveFieldAreas areas_;
    WindowAreaServices* saved_ = nullptr;
    std::unique_ptr<BitmapTestPort> port_;
};

// An entered field shows the editor's text in the field's box exactly where
// the record drawing draws a value (no stored value drawn over it, no
// shift); once left, the field is drawn again as the record drawing draws
// it, with nothing of the editor (its frame) left.
TEST_F(ActiveFieldTest, AnEnteredFieldAndALeftOneLookAsTheRecordDrawingDrawsThem) {
    AddNamed({"Hamburg harbour", "Hamburg port"});
    const int16_t name = NameFieldAt(Rect{10, 10, 200, 30});
    OpenWindow();
    const Rect content{0, 0, 240, 80};
    // The look to expect: the record that holds the text to be typed.
    ASSERT_TRUE(GotoRelatedRecord(d_->currentInstance, 2));
    BitmapTestPort resting(240, 80);
    Show(resting, content);
    const plat::Image expected = Painted(resting);
    ASSERT_TRUE(GotoRelatedRecord(d_->currentInstance, 1));

    BitmapTestPort entered(240, 80);
    Show(entered, content);
    ASSERT_EQ(Enter(name), 0);
    ASSERT_TRUE(TypeIntoActiveField("Hamburg port"));
    const Rect frame = EditState().frame;
    ASSERT_LT(frame.left, frame.right);
    // The editor frames the field it edits: the text inside is compared,
    // with the caret (the editor's own mark) hidden.
    Rect inside = frame;
    InsetRect(&inside, 1, 1);
    QTEDeactivate(0, Editor());
    const plat::Image shown = Painted(entered);
    EXPECT_EQ(PixelsIn(shown, inside), PixelsIn(expected, inside)) << "the entered field";

    QTEActivate(Editor());
    QTESetSelect(0, kQTEMaxText, Editor());
    ASSERT_TRUE(ExitCurrentField(1));
    ASSERT_EQ(NameOf(1), "Hamburg port");
    const plat::Image after = Painted(entered);
    EXPECT_EQ(PixelsIn(after, frame), PixelsIn(expected, frame)) << "the field after leaving";
}

TEST_F(ActiveFieldTest, ClicksInTheActiveField) {
    EnterNameField("alpha beta gamma", Rect{10, 10, 200, 30});
    const Rect text = EditState().textRect;
    const Point start = MakePoint(int16_t(text.left + 1), int16_t(text.top + 4));
    const Point end = MakePoint(int16_t(text.right - 2), int16_t(text.top + 4));
    const int32_t length = QTEGetTextLen(Editor());

    // A click places the caret and breaks the typing run.
    WindowEvent click = MouseDownAt(start);
    EXPECT_TRUE(FieldClick(d_, &click));
    EXPECT_EQ(Selection(), std::make_pair(0, 0));
    EXPECT_TRUE(TypingRunFlag());
    // Shift-click extends to the click.
    plat::AdvanceClock(1000);
    WindowEvent shifted = MouseDownAt(end, kShiftModifier);
    EXPECT_TRUE(FieldClick(d_, &shifted));
    EXPECT_EQ(Selection(), std::make_pair(0, length));
    // A still click in the selection, released before the drag delay,
    // places the caret and starts no drag.
    static int drags = 0;
    drags = 0;
    SetSelectionDragStarter([](const WindowEvent*, HRGN, HRGN) { ++drags; });
    plat::AdvanceClock(1000);
    const Point inside = MakePoint(int16_t(text.left + 20), int16_t(text.top + 4));
    ASSERT_TRUE(QTEIsPtInSelection(inside, Editor()) & 0xFF);
    WindowEvent still = MouseDownAt(inside);
    EXPECT_TRUE(FieldClick(d_, &still));
    EXPECT_EQ(drags, 0);
    EXPECT_EQ(Selection().first, Selection().second);
    EXPECT_GT(Selection().first, 0);

    // Held down and moved by the drag distance, a mouse-down in the
    // selection starts a drag of it, the selection kept.
    {
        EditorPortScope editorPort;
        QTESetSelect(0, length, Editor());
    }
    ASSERT_TRUE(QTEIsPtInSelection(inside, Editor()) & 0xFF);
    plat::MouseDown(plat::MouseButton::Left, POINT{PointH(inside), PointV(inside)});
    plat::MouseMove(POINT{PointH(inside) + 40, PointV(inside)});
    WindowEvent moved = MouseDownAt(inside);
    EXPECT_TRUE(FieldClick(d_, &moved));
    plat::MouseUp(plat::MouseButton::Left, POINT{PointH(inside) + 40, PointV(inside)});
    EXPECT_EQ(drags, 1);
    EXPECT_EQ(Selection(), std::make_pair(0, length));

    // Control-click opens the field's context menu; with the window's
    // switch set it is a click in the text.
    plat::AdvanceClock(1000);
    {
        EditorPortScope editorPort;
        QTESetSelect(0, length, Editor());
    }
    ClearHandledEvents();
    WindowEvent control = MouseDownAt(inside, kControlModifier);
    EXPECT_TRUE(FieldClick(d_, &control));
    ASSERT_EQ(HandledEvents().size(), 1u);
    EXPECT_EQ(HandledEvents()[0].handler, "FieldContextMenu");
    EXPECT_EQ(Selection(), std::make_pair(0, length)) << "the menu keeps the selection";
    ClearHandledEvents();
    d_->contextMenuFlags = 0x10;
    plat::AdvanceClock(1000);
    EXPECT_TRUE(FieldClick(d_, &control));
    EXPECT_TRUE(HandledEvents().empty());
    EXPECT_EQ(Selection().first, Selection().second);

    // Outside the field the click is not the field's; outside the content
    // it is nobody's.
    WindowEvent elsewhere = MouseDownAt(MakePoint(230, 70));
    EXPECT_FALSE(FieldClick(d_, &elsewhere));
    EXPECT_TRUE(ActiveField().fieldActive);
}

TEST(FieldClickRules, ADragStartsAtTheDistanceOrAfterTheDelay) {
    const DragStartSettings s{3, 10};
    const Point down = MakePoint(50, 50);
    struct Case {
        const char* what;
        Point now;
        bool stillDown;
        uint32_t elapsed;
        DragDecision decision;
    };
    const Case cases[] = {
        {"released: a caret click", MakePoint(60, 50), false, 0, DragDecision::kCaret},
        {"held still, early", MakePoint(50, 50), true, 9, DragDecision::kWait},
        {"moved less than the distance", MakePoint(52, 48), true, 0, DragDecision::kWait},
        {"moved the distance across", MakePoint(47, 50), true, 0, DragDecision::kDrag},
        {"moved the distance down", MakePoint(51, 53), true, 0, DragDecision::kDrag},
        {"held past the delay", MakePoint(50, 50), true, 10, DragDecision::kDrag},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecideSelectionDrag(down, c.now, c.stillDown, c.elapsed, s), c.decision)
            << c.what;
}

TEST(FieldClickRules, ARotatedClickMapsBackOntoTheAreaAsLaidOut) {
    // Edited: 100 wide, 20 tall at (10, 10); laid out: turned, 20 wide
    // and 100 tall at (200, 300). The click is 30 across and 5 down.
    const Rect edited{10, 10, 110, 30}, laid{200, 300, 220, 400};
    const Point at = MakePoint(40, 15);
    struct Case {
        int16_t rotation;
        int16_t h, v;
    };
    const Case cases[] = {
        {900, 205, 370}, {1800, 190, 395}, {2700, 215, 330}, {0, 40, 15}, {450, 40, 15}};
    for (const Case& c : cases) {
        const Point p = MapRotatedClick(at, edited, laid, c.rotation);
        EXPECT_EQ(PointH(p), c.h) << c.rotation;
        EXPECT_EQ(PointV(p), c.v) << c.rotation;
    }
}

// In a window that cannot draw now, Select All takes the whole text with
// the editor's drawing off until the update ends; in a drawable window a
// text field keeps the user's selection.
TEST_F(ActiveFieldTest, SelectAllInFieldFollowsWhetherTheWindowDraws) {
    EnterNameField("Lisbon", Rect{10, 10, 200, 30});
    QTESetSelect(1, 3, Editor());
    SelectAllInField();
    EXPECT_EQ(Selection(), std::make_pair(1, 3));
    UpdateActiveFieldDisplay();
    EXPECT_EQ(EditState().updateNesting, 0);

    d_->drawing.port = nullptr;
    SelectAllInField();
    EXPECT_EQ(Selection(), std::make_pair(0, 6));
    EXPECT_FALSE(QTEGetEditDraw(Editor()) & 0xFF) << "drawing off during the update";
    UpdateActiveFieldDisplay();
    EXPECT_EQ(EditState().updateNesting, 0);
}

// A find symbol from the status area's pop-up replaces the selection of
// the request's field being entered; the literal-text pair puts the
// insertion point between its quote marks.
TEST_F(ActiveFieldTest, AFindSymbolReplacesTheSelection) {
    const int16_t name = ShowNameField("", Rect{10, 10, 200, 30});
    ASSERT_TRUE(SetWindowMode(d_, kModeFind));
    ASSERT_EQ(Enter(name), 0);
    ASSERT_EQ(FieldEntryKind(), 5);
    struct Case {
        const char* before;
        int32_t from, to;
        int16_t item;
        const char* after;
        int32_t caret;
    };
    const Case cases[] = {
        {"Lyon", 0, 4, 3, ">", 1},          // the whole text replaced
        {"12", 0, 0, 4, ">=12", 2},         // two characters before the caret
        {"Paris", 5, 5, 6, "Paris...", 8},  // the range's three
        {"Ann Lee", 4, 7, 12, "Ann \"\"", 5},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(SelectInActiveField(d_, c.before, 0), 0);
        QTESetSelect(c.from, c.to, Editor());
        EXPECT_EQ(InsertFindSymbol(d_, c.item), 0) << c.before;
        EXPECT_EQ(ActiveFieldText(), c.after);
        EXPECT_EQ(Selection(), std::make_pair(c.caret, c.caret)) << c.before;
    }
}

// Edit > Select All in the field being edited selects its whole text
// whether the window draws or not, and the next key begins a new undo
// record; in another window, or with no field, nothing is selected.
TEST_F(ActiveFieldTest, SelectAllCommandSelectsTheWholeFieldText) {
    EnterNameField("Lisbon", Rect{10, 10, 200, 30});
    QTESetSelect(6, 6, Editor());
    DocumentRecord other{};
    SelectAllCommand(&other, false);
    EXPECT_EQ(Selection(), std::make_pair(6, 6)) << "another window's command";
    RecordTypingUndo(kUndoKindTyping);
    ASSERT_FALSE(TypingRunFlag());
    SelectAllCommand(d_, false);
    EXPECT_EQ(Selection(), std::make_pair(0, 6));
    EXPECT_TRUE(TypingRunFlag()) << "typing after it takes a new snapshot";
    d_->drawing.port = nullptr;
    QTESetSelect(2, 2, Editor());
    SelectAllCommand(d_, false);
    EXPECT_EQ(Selection(), std::make_pair(0, 6)) << "in a window that cannot draw now";
}

TEST_F(ActiveFieldTest, SelectInActiveFieldReplacesTheSelectionOrRefuses) {
    const int16_t name = ShowNameField("Oslo", Rect{10, 10, 200, 30});
    EXPECT_EQ(SelectInActiveField(d_, "x", 0), kNoPermission) << "no field active";
    ASSERT_EQ(Enter(name), 0);
    QTESetSelect(4, 4, Editor());
    EXPECT_EQ(SelectInActiveField(d_, " fjord", 0, false), 0);
    EXPECT_EQ(ActiveFieldText(), "Oslo fjord");
    EXPECT_TRUE(EditState().valueChanged);
    struct Case {
        uint8_t access;
        bool allowReadOnly;
        int16_t result;
    };
    const Case cases[] = {{1, false, kNoPermission}, {2, false, kNotModifiable}, {2, true, 0}};
    for (const Case& c : cases) {
        EditState().flags |= kEditReadOnly;
        EditState().field.summary.access = c.access;
        uint8_t text[] = {1, 'Z'};
        FieldValueAccessor value{};
        InitValueAccessor(text, nullptr, 1, &value);
        EXPECT_EQ(SelectInActiveField(&value, c.allowReadOnly, true, 0), c.result)
            << int(c.access) << c.allowReadOnly;
        EXPECT_EQ(ActiveFieldText(), c.result == 0 ? "Z" : "Oslo fjord");
    }
}

// The window scrolled: the field and its editor move with the picture.
TEST_F(ActiveFieldTest, TheActiveFieldMovesWithTheScrolledPicture) {
    const int16_t name = ShowNameField("Bergen", Rect{10, 150, 200, 170}, 0, 100);
    ASSERT_GT(d_->scrollMaximumV, 20);
    ASSERT_EQ(Enter(name), 0);
    const Rect frame = EditState().frame;
    Rect view{}, bounds{};
    QTEGetViewRect(&view, Editor());
    ScrollDocumentBy(d_, 0, 20);
    EXPECT_EQ(EditState().frame.top, frame.top - 20);
    Rect moved{};
    QTEGetViewRect(&moved, Editor());
    EXPECT_EQ(moved.top, view.top - 20);
    ASSERT_TRUE(GetActiveFieldRects(&view, &bounds));
    EXPECT_EQ(bounds.top, frame.top - 20);
    // Another record's field is placed by the layout; the active one is
    // answered from the edit.
    FieldRefRecord ref = Ref(d_, kName, 0);
    LayoutObjectRecord object{};
    object.index = name;
    ref.layoutObject = &object;
    Rect text{}, box{};
    ASSERT_TRUE(GetFieldRectsForRecord(d_, EditState().relation, 1, &ref, &text, &box));
    EXPECT_EQ(box.top, frame.top - 20);
}

// A field no wider than the content less 20 units comes into view across
// its full width; a wider one only around the caret.
TEST_F(ActiveFieldTest, OnlyTheCaretsSurroundingsOfAWideFieldComeIntoView) {
    AddNamed({""});
    struct Case {
        const char* what;
        Rect bounds;
        bool scrolls;
    };
    const Case cases[] = {
        {"narrow: its right edge comes into view", Rect{150, 10, 320, 30}, true},
        {"wide: the caret at its start is in view", Rect{10, 10, 600, 30}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetActiveFieldForTest();
        const int16_t name = NameFieldAt(c.bounds);
        OpenWindow();
        BitmapTestPort port(200, 100);
        Show(port, Rect{0, 0, 200, 100});
        ASSERT_GT(d_->scrollMaximumH, 0);
        ASSERT_EQ(Enter(name), 0);
        ScrollDocumentBy(d_, -d_->drawing.scrollH, 0);
        QTESetSelect(0, 0, Editor());
        ScrollSelectionIntoView(1, 0);
        EXPECT_EQ(d_->drawing.scrollH > 0, c.scrolls) << d_->drawing.scrollH;
    }
}

TEST_F(ActiveFieldTest, AnUpdateTakesTheWholeTextWhenTheEditorCannotShowIt) {
    EnterNameField("Turku", Rect{10, 10, 200, 30});
    struct Case {
        bool whole, drawable, script;
        uint32_t stepOptions;
        bool all;
    };
    const Case cases[] = {
        {false, true, false, 0, false},
        {true, true, false, 0, true},
        {false, true, true, kStepSelectsEntireContents, true},
        {false, false, false, 0, true},
        {false, false, true, 0, false},  // a script keeps its own selection
        {true, false, true, 0, true},
    };
    for (const Case& c : cases) {
        d_->drawing.port = c.drawable ? port_->port() : nullptr;
        CurrentScript().running = c.script;
        CurrentScript().stepOptions = c.stepOptions;
        PushPort();
        EXPECT_EQ(BeginFieldUpdate(c.whole), c.all)
            << c.whole << c.drawable << c.script << c.stepOptions;
        EXPECT_EQ(EditState().updateNesting, 1);
        UpdateActiveFieldDisplay();
        EXPECT_EQ(EditState().updateNesting, 0);
    }
    CurrentScript() = ScriptState{};
}

// The controls standing for a check-box field hide the editor: a choice
// made through them takes the whole value and is in the record at once,
// the field still active.
TEST_F(ActiveFieldTest, AChoiceInACheckBoxFieldIsInTheRecordAtOnce) {
    const int16_t name = ShowNameField("No", Rect{10, 10, 200, 30});
    int16_t count = 0;
    LayoutObjectAt(GetLayoutObjectList(d_->currentLayout, &count), name)->kindBytes[1] =
        kStyleCheckBoxes;
    ASSERT_EQ(Enter(name), 0);
    ASSERT_EQ(EditState().displayKind, kDisplayControls);
    QTESetSelect(0, 0, Editor());
    uint8_t yes[] = {3, 'Y', 'e', 's'};
    FieldValueAccessor choice{};
    InitValueAccessor(yes, nullptr, 3, &choice);
    ASSERT_EQ(SelectInActiveField(&choice, false, false, 0), 0);
    EXPECT_EQ(ActiveFieldText(), "Yes") << "the hidden editor's whole value replaced";
    EXPECT_TRUE(ActiveField().fieldActive);
    FieldRefRecord ref = Ref(d_, kName, 0);
    uint8_t stored[256] = {};
    FieldValueAccessor value{};
    InitValueAccessor(stored, nullptr, 0, &value);
    ASSERT_EQ(GetFieldValue(ActiveField().editInstance, &ref, &value), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(stored + 1), stored[0]), "Yes");
    DisposeValueAccessor(&value);
}

// Edit > Clear with a field active takes the user's selection out of it
// (the whole value where the window cannot draw), one undo step; with no
// field active it leaves the record alone.
TEST_F(ActiveFieldTest, TheClearCommandRemovesTheActiveFieldsSelection) {
    EnterNameField("Hamburg harbour", Rect{10, 10, 200, 30});
    QTESetSelect(0, 8, Editor());
    ClearCommand(d_, kClearSelection);
    EXPECT_EQ(ActiveFieldText(), "harbour");
    EXPECT_EQ(d_->undoKind, kClearSelection);
    EXPECT_EQ(EditState().updateNesting, 0);
    d_->drawing.port = nullptr;
    QTESetSelect(0, 3, Editor());
    ClearCommand(d_, kClearSelection);
    EXPECT_EQ(ActiveFieldText(), "");
    Show(*port_, Rect{0, 0, 240, 80});
    ASSERT_TRUE(TypeIntoActiveField("harbour"));
    ASSERT_TRUE(ExitCurrentField(1));
    ClearCommand(d_, kClearSelection);
    EXPECT_EQ(NameOf(1), "harbour");
}

// The field left in a part with a coloured fill is erased with that fill,
// not white: the value drawn again over it (the record drawing does not
// fill parts again for a field's value) stands on the part's colour, as
// the whole record's drawing draws it.
TEST_F(ActiveFieldTest, AFieldLeftInAColouredPartIsErasedWithThePartsFill) {
    AddNamed({"Vigo"});
    const int16_t name = NameFieldAt(Rect{10, 10, 200, 30});
    auto* parts = reinterpret_cast<LayoutPartEntry*>(*d_->layoutParts);
    PartRecord body = PartOfEntry(parts[0]);
    body.fillPattern = 2;
    body.fillColor = 0x3060C0;
    parts[0] = PartEntryOf(body);
    OpenWindow();
    port_ = std::make_unique<BitmapTestPort>(240, 80);
    Show(*port_, Rect{0, 0, 240, 80});
    const plat::Image resting = Painted(*port_);
    ASSERT_EQ(Enter(name), 0);
    const Rect frame = EditState().frame;
    ASSERT_NE(resting.At(frame.right - 2, frame.bottom - 2), BitmapTestPort(1, 1).Image().At(0, 0))
        << "the field shows the part's fill";
    ASSERT_TRUE(ExitCurrentField(1));
    EXPECT_EQ(PixelsIn(port_->Image(), frame), PixelsIn(resting, frame));
}

// An active container is framed after each redraw of the record, and
// hatched over when its OLE object is open in its server's window.
TEST_F(ActiveFieldTest, AContainerOpenInItsServerIsHatchedAfterARedraw) {
    AddNamed({"a"});
    DisposePartList(d_);
    AddPartOfKind(d_, kPartBody, 200);
    const int16_t picture = PlaceField(kPicture);
    int16_t count = 0;
    LayoutObjectAt(GetLayoutObjectList(d_->currentLayout, &count), picture)->bounds =
        Rect{10, 10, 110, 60};
    ComputeBodyMetrics(d_);
    OpenWindow();
    port_ = std::make_unique<BitmapTestPort>(240, 80);
    Show(*port_, Rect{0, 0, 240, 80});
    ASSERT_EQ(Enter(picture), 0);
    ASSERT_EQ(EditState().displayKind, kDisplayContainer);
    Rect inside = EditState().frame;
    InsetRect(&inside, 2, 2);
    // The pixels inside the frame that differ from the paper, and whether
    // the frame's corner does.
    auto inked = [&](uint16_t flags) {
        EditState().flags = flags;
        BitmapTestPort fresh(240, 80);
        Show(fresh, Rect{0, 0, 240, 80});
        const plat::Image image = Painted(fresh);
        const uint32_t paper = image.At(230, 75);
        size_t n = 0;
        for (const uint32_t p : PixelsIn(image, inside)) n += p != paper;
        return std::make_pair(n, image.At(EditState().frame.left, EditState().frame.top) != paper);
    };
    const auto plain = inked(0);
    const auto hatched = inked(kEditOleObject | kEditOleOpenInServer);
    EXPECT_GT(hatched.first, plain.first + size_t(inside.right - inside.left));
    EXPECT_TRUE(plain.second && hatched.second) << "framed either way";
    EditState().flags = 0;
}

// A field turned a quarter is edited unturned: a click on it as edited is
// its own; one on it as laid out but off the edited area leaves it.
TEST_F(ActiveFieldTest, AClickOffATurnedFieldAsEditedLeavesIt) {
    const int16_t name = ShowNameField("Tromso", Rect{100, 10, 120, 110}, 900, 200);
    ASSERT_EQ(Enter(name), 0);
    const Rect edited = EditState().frame, laid = EditState().rotatedFrame;
    ASSERT_GT(edited.right - edited.left, edited.bottom - edited.top) << "edited unturned";
    const Point onEdited = MakePoint(int16_t((edited.left + edited.right) / 2),
                                     int16_t((edited.top + edited.bottom) / 2));
    WindowEvent own = MouseDownAt(onEdited);
    EXPECT_TRUE(FieldClick(d_, &own));
    EXPECT_TRUE(ActiveField().fieldActive);
    const Point offEdited = MakePoint(int16_t((laid.left + laid.right) / 2), int16_t(laid.top + 2));
    ASSERT_LT(PointV(offEdited), edited.top);
    WindowEvent away = MouseDownAt(offEdited);
    EXPECT_TRUE(FieldClick(d_, &away));
    EXPECT_EQ(EditState().displayKind, kDisplayNothing) << "the field was left";
}

}  // namespace
