// Keys in the active field through the record area's key handling of the
// headless window: typing, the keys refused by field kind, the undo runs
// of typing, type-ahead with and without spelling as the user types, the
// frame's idle timer around a key, Clear, Delete on a selected portal row,
// and a value typed and left by Tab reaching the record.
#include "app/docwindow/field_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/docwindow/field_edit_state.h"
#include "app/docwindow/record_clicks.h"
#include "app/docwindow/record_commits.h"
#include "app/docwindow/status_controls.h"
#include "app/docwindow/typing_undo.h"
#include "app/exchange/spell_as_you_type.h"
#include "app/records/record_edits.h"
#include "app/scripts/button_steps.h"
#include "app/support/call_log.h"
#include "app/support/toolbox_context.h"
#include "plat/ui_input.h"
#include "win/messages.h"
#include "win/windows.h"
#include "window_support.h"

namespace {

using namespace windowtest;

constexpr uint32_t kEscapeKey = 0x351B, kClearKey = 0x1B;
// The alert that shows the error reporter's texts.
constexpr int16_t kReporterAlert = 9999;
constexpr uint32_t kLeft = 28, kRight = 29, kBackspace = 8, kDelete = 127;

// The Delete Record commands a key asks for, as (menu, item).
class RecordedMenuCommands final : public ButtonStepServices {
  public:
    std::vector<std::pair<int16_t, int16_t>> run;
    void RunMenuCommand(DocumentRecord*, int16_t menu, int16_t item) override {
        run.emplace_back(menu, item);
    }
    void GoToRecord(DocumentRecord*, uint8_t, int32_t) override {}
    void GoToLayout(DocumentRecord*, const uint8_t*) override {}
    void GoToField(DocumentRecord*, const uint8_t*) override {}
    void PerformFind(DocumentRecord*) override {}
    void ExitRecord(DocumentRecord*) override {}
    bool FieldBeingEdited(DocumentRecord*) override { return false; }
};

// One key of a scripted sequence: a key word with its modifiers, or a
// click in the text (the typing-run flag set as a click in the editor
// sets it).
struct Stroke {
    uint32_t key;
    uint16_t modifiers = 0;
    bool click = false;
};
std::vector<Stroke> Typed(const std::string& text) {
    std::vector<Stroke> strokes;
    for (const char c : text) strokes.push_back({uint8_t(c)});
    return strokes;
}
std::vector<Stroke> operator+(std::vector<Stroke> a, const std::vector<Stroke>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
const std::vector<Stroke> kClick{{0, 0, true}};

class FieldKeysTest : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        ResetTypingUndoForTest();
    }
    void TearDown() override {
        ResetActiveFieldForTest();
        ResetTypingUndoForTest();
        d_->spellAsYouType = kSpellAsYouTypeOff;
        WindowTest::TearDown();
    }
    // Records with empty names and a form of the name and number fields
    // in that tab order; the window open.
    void Form(uint32_t records = 1) {
        for (uint32_t r = 1; r <= records; ++r) AddRecord(d_, r, {{kName, ""}});
        SetRecordCounter(d_, records);
        name_ = PlaceField(kName);
        number_ = PlaceField(kNumber);
        TabOrderOf({{name_, 1}, {number_, 1}});
        OpenWindow();
    }
    // Enters the field of the first record and empties its editor (what
    // an earlier case left stays out of the next).
    void Enter(int16_t object) {
        int16_t extra = 0;
        ASSERT_EQ(EnterFieldAt(d_, 1, object, 1, 1, &extra), 0);
        ASSERT_TRUE(TypeIntoActiveField(""));
    }
    // The error reporter's alert, answered once for each code expected.
    void ExpectReports(size_t count) {
        for (size_t n = 0; n < count; ++n) responder.ExpectAlert(kReporterAlert, 1);
    }
    void Key(uint32_t key, uint16_t modifiers = 0) {
        WindowEvent event;
        event.what = kKeyDownEvent;
        event.message = key;
        event.modifiers = modifiers;
        RecordAreaKeyDown(d_, &event);
    }
    void Play(const std::vector<Stroke>& strokes) {
        for (const Stroke& s : strokes) {
            if (s.click) {
                SetTypingRunFlag();
            } else {
                Key(s.key, s.modifiers);
            }
        }
    }
    int32_t Caret() {
        int32_t start = 0, end = 0;
        QTEGetSelRange(&start, &end, EditState().editor);
        return start;
    }

    int16_t name_ = -1, number_ = -1;
};

TEST_F(FieldKeysTest, KeysInATextFieldTypeDeleteOrAreIgnored) {
    Form();
    struct Case {
        const char* name;
        std::vector<Stroke> strokes;
        std::string text;
        uint8_t undoKind;
    };
    const std::vector<Case> cases = {
        {"typing", Typed("abc"), "abc", 1},
        {"Option-Tab types a tab", Typed("a") + std::vector<Stroke>{{9, kOptionModifier}}, "a\t",
         1},
        {"Return is text in a text field", Typed("a\rb"), "a\rb", 1},
        {"arrows move the caret", Typed("ab") + std::vector<Stroke>{{kLeft}} + Typed("x"), "axb",
         1},
        {"Backspace", Typed("abc") + std::vector<Stroke>{{kBackspace}}, "ab", 4},
        {"Delete forward", Typed("abc") + std::vector<Stroke>{{kLeft}, {kLeft}, {kDelete}}, "ac",
         4},
        {"the Clear key empties the field", Typed("abc") + std::vector<Stroke>{{kClearKey}}, "", 8},
        {"the Escape key does nothing", Typed("ab") + std::vector<Stroke>{{kEscapeKey}}, "ab", 1},
    };
    for (const Case& c : cases) {
        Enter(name_);
        Play(c.strokes);
        EXPECT_EQ(ActiveFieldText(), c.text) << c.name;
        EXPECT_EQ(d_->undoKind, c.undoKind) << c.name;
        EXPECT_TRUE(Reported().empty()) << c.name;
        ASSERT_TRUE(ExitCurrentField(0)) << c.name;
        CommitRecord(0, 0, 1, nullptr);
        Reported().clear();
    }
}

TEST_F(FieldKeysTest, RefusedKeysChangeNothing) {
    Form();
    // A field that may not be changed: arrows still move, keys report 201.
    Enter(name_);
    Play(Typed("ab"));
    EditState().flags |= kEditReadOnly;
    ExpectReports(4);
    Key(kLeft);
    EXPECT_EQ(Caret(), 1) << "arrows come before the read-only test";
    for (const uint32_t key : {uint32_t('x'), kBackspace, kClearKey, uint32_t(13)}) Key(key);
    EXPECT_EQ(ActiveFieldText(), "ab");
    EXPECT_EQ(Reported(), std::vector<int16_t>(4, kNotModifiable));
    EditState().flags &= uint16_t(~kEditReadOnly);
    ClearActiveField(kUndoKindClear, true);
    EXPECT_EQ(ActiveFieldText(), "");
    EXPECT_EQ(d_->undoKind, kUndoKindClear);
    ASSERT_TRUE(ExitCurrentField(0));
    CommitRecord(0, 0, 1, nullptr);
    Reported().clear();

    // Return in a number field beeps.
    Enter(number_);
    Play(Typed("12"));
    const unsigned beeps = plat::MessageBeepCount();
    Key(13);
    EXPECT_EQ(plat::MessageBeepCount(), beeps + 1);
    EXPECT_EQ(ActiveFieldText(), "12");
    ASSERT_TRUE(ExitCurrentField(0));
    CommitRecord(0, 0, 1, nullptr);

    // No field active: the user is told how to begin typing.
    ExpectReports(1);
    Key('a');
    EXPECT_EQ(Reported(), std::vector<int16_t>{kNoFieldBeingEntered});
}

TEST_F(FieldKeysTest, TypingRunsAreBrokenByAClickAndByClearButNotByBackspace) {
    Form();
    struct Case {
        const char* name;
        std::vector<Stroke> strokes;
        // The text the last undo record goes back to.
        std::string undoesTo;
    };
    const std::vector<Case> cases = {
        {"word, click, word: two runs", Typed("one") + kClick + Typed(" two"), "one"},
        {"word, Backspace, word: one run",
         Typed("one") + std::vector<Stroke>{{kBackspace}} + Typed("two"), ""},
        {"Clear after typing begins a run", Typed("one") + std::vector<Stroke>{{kClearKey}}, "one"},
        {"typing after Clear continues its run",
         Typed("one") + std::vector<Stroke>{{kClearKey}} + Typed("x"), "one"},
    };
    for (const Case& c : cases) {
        Enter(name_);
        Play(c.strokes);
        EXPECT_EQ(TypingUndoSnapshot().text, c.undoesTo) << c.name;
        ASSERT_TRUE(ExitCurrentField(0)) << c.name;
        CommitRecord(0, 0, 1, nullptr);
    }
}

TEST_F(FieldKeysTest, QueuedCharactersJoinTheKeyUnlessSpelledAsTyped) {
    Form();
    HWND focus = CreateWindowExA(0, "STATIC", "", WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr,
                                 nullptr, nullptr);
    ASSERT_NE(focus, nullptr);
    SetFocus(focus);
    const std::string queued = "bcdefghijklmnopqrstuvwxyz";
    struct Case {
        int16_t spelling;
        std::string text;
    };
    for (const Case& c : {Case{kSpellAsYouTypeOff, "abcdefghijklmno"}, Case{6, "a"}}) {
        d_->spellAsYouType = c.spelling;
        for (const char q : queued) PostMessageA(focus, WM_CHAR, WPARAM(uint8_t(q)), 0);
        Enter(name_);
        SetCallLogRecording(true);
        ClearCallLog();
        Key('a');
        EXPECT_EQ(ActiveFieldText(), c.text) << c.spelling;
        const std::vector<std::string> spelled = c.spelling == kSpellAsYouTypeOff
                                                     ? std::vector<std::string>{}
                                                     : std::vector<std::string>{"SpellTypedKey 97"};
        EXPECT_EQ(CallLog(), spelled) << c.spelling;
        SetCallLogRecording(false);
        MSG m{};
        while (PeekMessageA(&m, focus, WM_CHAR, WM_CHAR, PM_REMOVE)) {
        }
        ASSERT_TRUE(ExitCurrentField(0));
        CommitRecord(0, 0, 1, nullptr);
    }
    DestroyWindow(focus);
}

// Leaving a field stores its value and then checks the word typed last,
// only where the window spells as the user types.
TEST_F(FieldKeysTest, TheWordTypedLastIsSpelledWhenTheFieldIsLeft) {
    Form();
    struct Case {
        int16_t spelling;
        std::string typed;
        size_t checks;
    };
    const Case cases[] = {
        {kSpellAsYouTypeOff, "word", 0},
        {6, "word", 1},
    };
    for (const Case& c : cases) {
        d_->spellAsYouType = c.spelling;
        Enter(name_);
        Play(Typed(c.typed));
        SetCallLogRecording(true);
        ClearCallLog();
        ASSERT_TRUE(ExitCurrentField(1)) << c.typed;
        size_t checks = 0;
        for (const std::string& call : CallLog()) checks += call == "SpellCheckLastWord";
        SetCallLogRecording(false);
        EXPECT_EQ(checks, c.checks) << c.spelling << " " << c.typed;
    }
}

// The small boxes keep their own keys: a tab-order number box takes only
// digits and Backspace, and Return never reaches the text of any of them.
TEST_F(FieldKeysTest, SmallBoxesRefuseReturnAndTheTabOrderBoxTakesOnlyANumber) {
    Form();
    struct Case {
        uint8_t editKind;
        std::vector<Stroke> strokes;
        std::string text;
        unsigned beeps;
    };
    const std::vector<Case> cases = {
        {kEditTabOrderBox, Typed("1a2-3") + std::vector<Stroke>{{kBackspace}, {13}, {kLeft}},
         "12", 0},
        {kEditSizeCell, Typed("1.5") + std::vector<Stroke>{{13}}, "1.5", 1},
        {kEditRecordBox, Typed("7") + std::vector<Stroke>{{13}}, "7", 1},
    };
    for (const Case& c : cases) {
        // The field's editor, bound to the box as its owner binds it.
        Enter(name_);
        EditState().editKind = c.editKind;
        EditState().flags = 0;
        const unsigned beeps = plat::MessageBeepCount();
        for (const Stroke& k : c.strokes) FieldEditorKeyWord(uint16_t(k.key), 0);
        EXPECT_EQ(ActiveFieldText(), c.text) << int(c.editKind);
        EXPECT_EQ(plat::MessageBeepCount(), beeps + c.beeps) << int(c.editKind);
        EditState().editKind = kEditField;
        ASSERT_TRUE(ExitCurrentField(0));
        CommitRecord(0, 0, 1, nullptr);
    }
}

TEST_F(FieldKeysTest, AKeySetsTheFramesIdleTimerAgain) {
    Form();
    HWND frame =
        CreateWindowExA(0, "STATIC", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(frame, nullptr);
    FrameWindow = frame;
    Enter(name_);
    Key('a');
    // Set again by the key (it was never set before): killing it succeeds.
    EXPECT_TRUE(KillTimer(frame, 1));
    // A refused key gives nothing to the editor and leaves the timer alone.
    EditState().flags |= kEditReadOnly;
    ExpectReports(1);
    Key('b');
    EXPECT_FALSE(KillTimer(frame, 1));
    FrameWindow = nullptr;
    DestroyWindow(frame);
}

TEST_F(FieldKeysTest, DeleteOnASelectedPortalRowAsksUnlessOptionIsHeld) {
    for (uint32_t r = 1; r <= 3; ++r) AddRecord(d_, r, {{kName, "n"}, {kMatch, "m"}});
    SetRecordCounter(d_, 3);
    Relate(d_, 7, kMatch, kMatch);
    const int16_t portal = PlacePortal(7, 3);
    const int16_t inPortal = PlaceField(kName, 7, portal);
    OpenWindow();
    RecordedMenuCommands commands;
    ButtonStepServices* saved = InstallButtonStepServices(&commands);
    struct Case {
        uint32_t key;
        uint16_t modifiers;
        std::vector<std::pair<int16_t, int16_t>> run;
    };
    const Case cases[] = {
        {kDelete, 0, {{4, 8}}},    {kDelete, kOptionModifier, {{4, 16}}},
        {kBackspace, 0, {{4, 8}}}, {kClearKey, 0, {{4, 8}}},
        {kEscapeKey, 0, {}},       {'x', 0, {}},
    };
    for (const Case& c : cases) {
        int16_t extra = 0;
        ASSERT_EQ(EnterFieldAt(d_, 1, inPortal, 1, 1, &extra), 0);
        SelectWholePortalRow(d_, 1, portal, &extra);
        commands.run.clear();
        Key(c.key, c.modifiers);
        EXPECT_EQ(commands.run, c.run) << std::hex << c.key << " " << c.modifiers;
        ASSERT_TRUE(ExitCurrentField(0));
        CommitRecord(0, 0, 1, nullptr);
    }
    EXPECT_TRUE(Reported().empty());
    InstallButtonStepServices(saved);
}

// The routes seen by the handlers installed for the other displays.
std::vector<FieldKeyRoute>& RoutesSeen() {
    static std::vector<FieldKeyRoute> seen;
    return seen;
}
template <FieldKeyRoute R>
void RecordRoute(DocumentRecord*, const WindowEvent*) {
    RoutesSeen().push_back(R);
}

TEST_F(FieldKeysTest, KeysOfOtherDisplaysGoToTheirHandlers) {
    Form();
    using R = FieldKeyRoute;
    const std::pair<R, FieldKeyHandler> handlers[] = {
        {R::kContainer, RecordRoute<R::kContainer>},
        {R::kControls, RecordRoute<R::kControls>},
        {R::kPopUpMenu, RecordRoute<R::kPopUpMenu>},
        {R::kPopUpList, RecordRoute<R::kPopUpList>},
    };
    for (const auto& [route, handler] : handlers) InstallFieldKeyHandler(route, handler);
    struct Case {
        uint8_t displayKind, style;
        uint32_t key;
        std::vector<R> routes;
        std::string text;
    };
    const Case cases[] = {
        {kDisplayContainer, kStyleStandard, 'a', {R::kContainer}, ""},
        {kDisplayControls, kStyleCheckBoxes, ' ', {R::kControls}, ""},
        {kDisplayPopUpMenu, kStylePopUpMenu, kLeft, {R::kPopUpMenu}, ""},
        {kDisplayText, kStylePopUpList, kEscapeKey, {R::kPopUpList}, ""},
        {kDisplayText, kStylePopUpList, 'a', {}, "a"},
        {kDisplayText, kStyleStandard, kEscapeKey, {}, ""},
    };
    for (const Case& c : cases) {
        Enter(name_);
        EditState().displayKind = c.displayKind;
        EditState().displayStyle = c.style;
        RoutesSeen().clear();
        Key(c.key);
        EXPECT_EQ(RoutesSeen(), c.routes) << int(c.displayKind) << " " << c.key;
        EditState().displayKind = kDisplayText;
        EXPECT_EQ(ActiveFieldText(), c.text) << int(c.displayKind) << " " << c.key;
        ASSERT_TRUE(ExitCurrentField(0));
        CommitRecord(0, 0, 1, nullptr);
    }
    for (const auto& [route, handler] : handlers) InstallFieldKeyHandler(route, nullptr);
    EXPECT_TRUE(Reported().empty());
}

TEST_F(FieldKeysTest, TypedValuesLeftByTabAreInTheRecord) {
    Form(2);
    Enter(name_);
    Play(Typed("Zo\x89"));
    Key(9);  // Tab: the name is committed, the number entered
    Play(Typed("42"));
    Key(9);
    ASSERT_TRUE(ExitCurrentField(1));
    EXPECT_EQ(NameOf(1), "Zo\x89");
    EXPECT_EQ(Stored(d_, 1, kNumber), "42");
    EXPECT_TRUE(Reported().empty());
}

}  // namespace
