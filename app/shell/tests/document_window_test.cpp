// The document window procedure over real MDI children: keys as a user
// presses them turned into the document's key codes and modifiers, the
// wheel, the scroll bars, system commands refused while a script is paused
// or a modeless dialog is open, a refused switch's activation countdown
// through the platform's own MDI activation, and the Size palette's and
// the pop-up list's procedures. What the handlers received is read from
// the handled events.
#include "app/shell/document_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/docwindow/doc_window.h"
#include "app/docwindow/document_events.h"
#include "app/docwindow/document_lifecycle.h"
#include "app/docwindow/field_edit_state.h"
#include "app/docwindow/field_editing.h"
#include "app/docwindow/layout_furniture.h"
#include "app/docwindow/status_metrics.h"
#include "app/docwindow/window_geometry.h"
#include "app/files/documents.h"
#include "app/files/open_files.h"
#include "app/scripts/script_state.h"
#include "app/shell/application.h"
#include "app/shell/menu_bar.h"
#include "app/shell/online_help.h"
#include "app/shell/window_menu.h"
#include "app/support/menu_calls.h"
#include "app/support/popup_menu_calls.h"
#include "app/support/resource_access.h"
#include "app/support/toolbox_context.h"
#include "app/support/window_calls.h"
#include "app/support/window_events.h"
#include "app_fixture.h"
#include "mdi_frame.h"
#include "plat/control.h"
#include "plat/ui_input.h"
#include "toolbox/datetime.h"
#include "toolbox/menus.h"
#include "toolbox/port_coords.h"
#include "win/frames.h"
#include "win/help.h"
#include "win/mdi.h"
#include "win/menus.h"
#include "win/scroll_bars.h"
#include "win/windows.h"

namespace {

// The four parts of a handled event that the tests compare. What message and value mean depends on
// the handler: a key code, a scroll part, a zoom, a menu command or a point. The defaulted
// comparison covers all four, so an expected event must give each of them.
struct Seen {
    std::string handler;
    int32_t message;
    uint16_t modifiers;
    int32_t value;
    bool operator==(const Seen&) const = default;
};

// GoogleTest prints a failed comparison through this operator. Message and modifiers come out in
// hexadecimal like most of the codes in the tables, and std::dec keeps value decimal.
std::ostream& operator<<(std::ostream& out, const Seen& s) {
    return out << s.handler << " 0x" << std::hex << s.message << " 0x" << s.modifiers << std::dec
               << " " << s.value;
}

// The handled events, without the cursor's and activation's.
std::vector<Seen> Events() {
    // The handlers filtered out run as a side effect of activation, layout and mouse movement.
    // Leaving them in would tie each expected list to details that its test is not about.
    std::vector<Seen> seen;
    for (const HandledEvent& e : HandledEvents())
        if (e.handler != "SetCursorForWindow" && e.handler != "ActivateDocumentWindow" &&
            e.handler != "SetWindowMode" && e.handler != "SetDocumentContentSize" &&
            e.handler != "LayoutWindowControls")
            seen.push_back({e.handler, e.message, e.modifiers, e.value});
    return seen;
}

// Simulated keys wait in the message queue, so their effects can be checked only after this has
// run.
void Pump() {
    apptest::PumpMessages();
}

// Gives each test two document windows, A and B, in a real MDI frame, with A active and no events
// recorded yet.
class DocumentWindowTest : public apptest::AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        ASSERT_TRUE(apptest::OpenTestMdiFrame());
        a_ = Open(1, "A.QZ3");
        b_ = Open(2, "B.QZ3");
        // B was opened last, so A is made active explicitly; the tests send their input to a_.
        Activate(a_);
        // Drops the events of creating and activating the windows, so a test sees just its own.
        ClearHandledEvents();
    }
    void TearDown() override {
        // Undoes SetUp in reverse: the documents before the frame that holds them, the base
        // fixture last. The pointers are null if SetUp stopped early.
        for (DocumentRecord* d : {a_, b_})
            if (d) DestroyDocumentWindow(d);
        apptest::CloseTestMdiFrame();
        ResetShellStateForTest();
        AppTest::TearDown();
    }

    DocumentRecord* Open(int n, const char* name) {
        DocumentRecord* d = &DocumentAt(n);
        const FileSpec spec = Spec(name);
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and this
        // function has to return the record.
        EXPECT_TRUE(CreateDocumentWindow(&spec, d, kOpenShown));
        EXPECT_NE(d->window, nullptr);
        ShowWindow(d->window, SW_SHOW);
        // The toolbox's window record has a visible flag of its own, set here by hand along with
        // the window's real state.
        GetWindowPtr(d->window)->visible = 1;
        return d;
    }
    static void Activate(DocumentRecord* d) {
        // Goes to the MDI client, as activation by a user does, so the platform sends its own
        // activation messages to both children.
        SendMessageA(MdiClientWindow, WM_MDIACTIVATE, WPARAM(d->window), 0);
        Pump();
    }
    static HWND Active() {
        return reinterpret_cast<HWND>(SendMessageA(MdiClientWindow, WM_MDIGETACTIVE, 0, 0));
    }
    // A field of the document being edited as text (refusing its commit
    // when locked).
    static void EditField(DocumentRecord* d, bool locked = false) {
        // Writes to shared state and not to the document, so it lasts until
        // ResetActiveFieldForTest; loops over cases call that between rounds.
        ActiveFieldState& a = ActiveField();
        a.document = d;
        a.fieldActive = 1;
        a.objectKind = kObjectText;
        a.editLock = locked ? 1 : 0;
        EditState().displayKind = kDisplayText;
    }
    // Presses the held keys, the key itself, and releases the held ones, all before pumping. The
    // queue keeps that order, so the modifiers are down when the key is handled. The extended flag
    // tells the keypad's Enter from the main one.
    static void Keys(const std::vector<int>& held, int key, bool extended = false) {
        for (int h : held) plat::KeyDown(h);
        plat::PressKey(key, extended);
        for (int h : held) plat::KeyUp(h);
        Pump();
    }

    DocumentRecord* a_ = nullptr;
    DocumentRecord* b_ = nullptr;
};

TEST_F(DocumentWindowTest, TheWindowIsTheDocumentsWithItsTitleAndRecord) {
    EXPECT_EQ(DocumentRecordOf(a_->window), a_);
    EXPECT_EQ(DocumentRecordOf(b_->window), b_);
    // A window that is not a document's gives null, not some other record.
    EXPECT_EQ(DocumentRecordOf(MdiClientWindow), nullptr);
    char title[64] = {};
    GetWindowTextA(a_->window, title, sizeof title);
    EXPECT_STREQ(title, "A.QZ3");
    WindowPtr record = nullptr;
    EXPECT_TRUE(IsDocumentWindowOpen(a_->window, &record));
    EXPECT_EQ(record->port.window, a_->window);
    SendMessageA(b_->window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    // A minimised document does not count as open although its window still exists. The record
    // pointer may be null when just the answer is wanted.
    EXPECT_FALSE(IsDocumentWindowOpen(b_->window, nullptr));
    SendMessageA(b_->window, WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_TRUE(IsDocumentWindowOpen(b_->window, nullptr));
}

// Each case presses one key and compares the complete list of events. Windows keys arrive as
// Macintosh character codes: the left arrow is 28, right 29, up 30 and down 31.
TEST_F(DocumentWindowTest, KeysBecomeTheDocumentsCodesAndModifiers) {
    struct Case {
        const char* what;
        std::vector<int> held;
        int key;
        // inField decides whether A has a text field being edited, which changes where several
        // keys go: Home moves within the field, or else scrolls the window.
        bool extended, inField;
        uint8_t mode;
        std::vector<Seen> events;
    };
    // A short name for the mode most cases use. Being a constant, it goes into the uint8_t member
    // without a narrowing error.
    constexpr uint8_t browse = kModeBrowse;
    const std::vector<Case> cases = {
        {"Ctrl+Left in a field: word left",
         {VK_CONTROL},
         VK_LEFT,
         false,
         true,
         browse,
         {{"BrowseKey", 28, 0x0800, 0}}},
        {"Home in a field", {}, VK_HOME, false, true, browse, {{"BrowseKey", 28, 0x0100, 0}}},
        {"Ctrl+Home in a field",
         {VK_CONTROL},
         VK_HOME,
         false,
         true,
         browse,
         {{"BrowseKey", 30, 0x0100, 0}}},
        {"End in a field", {}, VK_END, false, true, browse, {{"BrowseKey", 29, 0x0100, 0}}},
        {"Home outside a field scrolls to the top",
         {},
         VK_HOME,
         false,
         false,
         browse,
         {{"ScrollDocumentWindow", 115, 0, kVerticalScrollBar}}},
        {"End outside a field",
         {},
         VK_END,
         false,
         false,
         browse,
         {{"ScrollDocumentWindow", 119, 0, kVerticalScrollBar}}},
        {"PgUp",
         {},
         VK_PRIOR,
         false,
         false,
         browse,
         {{"ScrollDocumentWindow", 22, 0, kVerticalScrollBar}}},
        {"Ctrl+PgDn pages sideways",
         {VK_CONTROL},
         VK_NEXT,
         false,
         false,
         browse,
         {{"ScrollDocumentWindow", 23, 0, kHorizontalScrollBar}}},
        {"Shift+Down", {VK_SHIFT}, VK_DOWN, false, true, browse, {{"BrowseKey", 31, 0x0200, 0}}},
        {"Delete", {}, VK_DELETE, false, true, browse, {{"BrowseKey", 127, 0, 0}}},
        {"Ctrl+Delete in a field clears",
         {VK_CONTROL},
         VK_DELETE,
         false,
         true,
         browse,
         {{"BrowseKey", 0x1B, 0, 0}}},
        {"Tab arrives as a character", {}, VK_TAB, false, false, browse, {{"BrowseKey", 9, 0, 0}}},
        {"Ctrl+Tab in a field",
         {VK_CONTROL},
         VK_TAB,
         false,
         true,
         browse,
         {{"BrowseKey", 9, 0x0800, 0}}},
        {"F2 to the status area",
         {},
         0x71,
         false,
         false,
         browse,
         {{"StatusAreaKey", 0x71, 0x2000, 0}}},
        {"Shift+F3 zooms out",
         {VK_SHIFT},
         0x72,
         false,
         false,
         browse,
         {{"StatusAreaKey", 0x72, 0x2200, 0}, {"ApplyZoom", 75, 0, 0}}},
        {"Escape outside a field goes to the status area",
         {},
         VK_ESCAPE,
         false,
         false,
         browse,
         {{"StatusAreaKey", 0x351B, 0, 0}}},
        {"Escape in a field", {}, VK_ESCAPE, false, true, browse, {{"BrowseKey", 0x351B, 0, 0}}},
        {"the keypad's Enter", {}, VK_RETURN, true, true, browse, {{"BrowseKey", 3, 0, 0}}},
        {"the main Enter", {}, VK_RETURN, false, true, browse, {{"BrowseKey", 13, 0, 0}}},
        {"Ctrl+Space: a non-breaking space",
         {VK_CONTROL},
         VK_SPACE,
         false,
         true,
         browse,
         {{"BrowseKey", 0xCA, 0, 0}}},
        {"Ctrl+5 without a script of key 5", {VK_CONTROL}, '5', false, false, browse, {}},
        {"a letter in Layout mode", {}, 'X', false, false, kModeLayout, {{"LayoutKey", 'x', 0, 0}}},
        {"a letter in Preview mode",
         {},
         'X',
         false,
         false,
         kModePreview,
         {{"StatusAreaKey", 'x', 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Forgets the previous case's field first, so that a case with inField false really runs
        // without one.
        ResetActiveFieldForTest();
        if (c.inField) EditField(a_);
        a_->windowMode = c.mode;
        ClearHandledEvents();
        Keys(c.held, c.key, c.extended);
        // Comparing whole lists also catches an extra event, and it checks order: Shift+F3 must
        // reach the status area before the zoom is applied.
        EXPECT_EQ(Events(), c.events);
    }
}

TEST_F(DocumentWindowTest, LayoutTextWhileAModelessDialogIsOpenAndKeysOfARunningScript) {
    a_->windowMode = kModeLayout;
    // B's window plays the dialog, which spares the test from building one. With it set, typed
    // text in Layout mode goes to LayoutTextKey instead of LayoutKey.
    Shell().modelessDialog = b_->window;
    Keys({}, 'X');
    EXPECT_EQ(Events(), (std::vector<Seen>{{"LayoutTextKey", 'x', 0, 0}}));
    ClearHandledEvents();
    Keys({}, 0x71);  // F2 is refused while the dialog is open
    EXPECT_EQ(Events(), std::vector<Seen>{});
    Shell().modelessDialog = nullptr;
    // A running script takes no keys; Escape halts it when the user may.
    CurrentScript().running = 1;
    for (int allow : {1, 0}) {
        CurrentScript().allowAbort = uint8_t(allow);
        // Pressed without the Keys helper, because that would pump the queue and the halt message
        // would be gone before the test could look for it.
        plat::PressKey(VK_ESCAPE);
        MSG m{};
        bool halted = false;
        // Takes the messages by hand: a halt request addressed to the frame is noted, and messages
        // for the frame are not dispatched, so no script is really halted here.
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
            halted = halted || (m.hwnd == FrameWindow && m.message == kMsgHaltScript);
            if (m.hwnd != FrameWindow) DispatchMessageA(&m);
        }
        // The request must appear when the script allows it to be aborted and must be absent when
        // it does not.
        EXPECT_EQ(halted, allow == 1);
    }
    // The script still counts as running, so an ordinary letter is swallowed.
    Keys({}, 'X');
    EXPECT_EQ(Events(), std::vector<Seen>{});
}

TEST_F(DocumentWindowTest, CtrlWithADigitRunsTheScriptOfThatKey) {
    ASSERT_EQ(InitShellMenus(nullptr, FrameWindow), noErr);
    LoadMenuBar();
    MenuHandle scripts = BarMenu(kScriptMenu);
    ASSERT_NE(scripts, nullptr);
    // The text is a Pascal string: \x08 is the length of "Report 5".
    ASSERT_EQ(M_AppendMenu(scripts, reinterpret_cast<const uint8_t*>("\x08Report 5")), noErr);
    // The new item was appended at the end, so the count is also its number.
    const int16_t item = CountMItems(scripts);
    ML_SetItemCmd(scripts, item, '5', 0);
    // The menus count the window's file as open.
    slots::Slot file = slots::kNoSlot;
    NewSlot(&file);
    a_->spec = Spec("A.QZ3");
    ASSERT_TRUE(CreateFileSlot(file, &a_->spec, &a_->openInfo));
    // All four roles point at the one slot, so the document is complete for any menu test that
    // asks about one of them.
    a_->workingFile = a_->databaseFile = a_->perUserFile = a_->writableFile = file;
    Keys({VK_CONTROL}, '5');
    // The expected command holds the menu id in the high byte and the item number in the low one.
    EXPECT_EQ(Events(), (std::vector<Seen>{{"DoMenuCommand", kScriptMenu << 8 | item, 0, 0}}));
    ClearHandledEvents();
    // Adding Alt makes it a different key, and no script has the key 6, so neither press may run
    // anything.
    Keys({VK_CONTROL, VK_MENU}, '5');
    Keys({VK_CONTROL}, '6');
    EXPECT_EQ(Events(), std::vector<Seen>{});
    // No Script menu loaded: nothing, rather than a search of no menu.
    SetMenuHandles(kScriptMenu, nullptr);
    Keys({VK_CONTROL}, '5');
    EXPECT_EQ(Events(), std::vector<Seen>{});
    // Put back before the bar is disposed of, so that the menu slot names the loaded menu again.
    SetMenuHandles(kScriptMenu, scripts);
    a_->workingFile = slots::kNoSlot;
    CloseFileSlot(file);
    DisposeMenuBar();
}

// A wheel notch is 120 units. Units short of a notch are kept in the document's wheelRemainder
// until they add up, and each whole notch then gives one step.
TEST_F(DocumentWindowTest, TheWheelStepsRecordsScrollsOrZoomsByWholeNotches) {
    struct Case {
        const char* what;
        bool control, list;
        std::vector<int> deltas;
        std::vector<Seen> events;
    };
    // StepRecord carries 0 for the previous record and 1 for the next; 20 is the Macintosh part
    // code of a scroll bar's up arrow.
    const Seen back{"StepRecord", 0, 0, 0}, line{"ScrollDocumentWindow", 20, 0, 0};
    const std::vector<Case> cases = {
        {"half a notch does nothing", false, false, {60}, {}},
        {"two halves step once", false, false, {60, 60}, {back}},
        {"two notches step two records back", false, false, {240}, {back, back}},
        {"towards the user: the next record", false, false, {-120}, {{"StepRecord", 1, 0, 0}}},
        {"in list view: two lines up", false, true, {240}, {line, line}},
        {"a turn the other way starts again", false, false, {60, -60, 60}, {}},
        {"small steps of a fine wheel", false, false, {30, 30, 30, 30}, {back}},
        {"Ctrl: zoom in", true, false, {120}, {{"ApplyZoom", 150, 0, 0}}},
        {"Ctrl towards the user: zoom out", true, false, {-120}, {{"ApplyZoom", 75, 0, 0}}},
        {"Ctrl, three notches: three steps",
         true,
         false,
         {360},
         {{"ApplyZoom", 150, 0, 0}, {"ApplyZoom", 200, 0, 0}, {"ApplyZoom", 300, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this the half notch of the first case would complete a step in the second. For
        // the case 60, -60, 60 a change of direction discards what was collected, so 120 is not
        // reached.
        a_->wheelRemainder = 0;
        // Each case starts at 100, from where one notch leads to 150 or 75; three notches go on
        // through 150, 200 and 300.
        a_->drawing.zoom = 100;
        a_->listView = c.list ? 1 : 0;
        ClearHandledEvents();
        // The message has the key flags in its low word and the signed turn in its high word. The
        // casts keep the sign bits: -120 travels as 0xFF88.
        for (int delta : c.deltas)
            SendMessageA(a_->window, WM_MOUSEWHEEL,
                         MAKEWPARAM(c.control ? MK_CONTROL : 0, uint16_t(int16_t(delta))), 0);
        EXPECT_EQ(Events(), c.events);
    }
}

TEST_F(DocumentWindowTest, TheThumbMovesTheDocumentOnlyWhenReleased) {
    // Tracking reports each position while the thumb is dragged; the high word, 40 here, is that
    // position.
    SendMessageA(a_->window, WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 40), 0);
    EXPECT_EQ(Events(), std::vector<Seen>{});
    SendMessageA(a_->window, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 40), 0);
    // SB_LINEDOWN and SB_LINERIGHT are the same number, so on the horizontal bar this is a step to
    // the right.
    SendMessageA(a_->window, WM_HSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
    SendMessageA(a_->window, WM_VSCROLL, MAKEWPARAM(SB_PAGEUP, 0), 0);
    // The parts use the Macintosh codes: 21 is a line down, 22 a page up, the same 22 that PgUp
    // gave in the key test.
    EXPECT_EQ(Events(), (std::vector<Seen>{{"SetScrollThumb", 40, 0, kVerticalScrollBar},
                                           {"ScrollDocumentWindow", 21, 0, kHorizontalScrollBar},
                                           {"ScrollDocumentWindow", 22, 0, kVerticalScrollBar}}));
}

// Each case sets the script and dialog state, sends one system command to A and looks at whether
// the window really changed. The last two cases show that the same commands work when nothing
// stands in the way.
TEST_F(DocumentWindowTest, SystemCommandsAreRefusedWhileAScriptIsPausedOrADialogIsOpen) {
    struct Case {
        const char* what;
        bool paused, modeless, running;
        UINT command;
        bool refused;
    };
    const Case cases[] = {
        {"minimising while a script is paused", true, false, false, SC_MINIMIZE, true},
        {"switching while a script is paused", true, false, false, SC_NEXTWINDOW, true},
        {"switching while a script runs", false, false, true, SC_NEXTWINDOW, true},
        {"minimising while a dialog is open", false, true, false, SC_MINIMIZE, true},
        {"switching while a dialog is open", false, true, false, SC_PREVWINDOW, true},
        {"minimising", false, false, false, SC_MINIMIZE, false},
        {"switching", false, false, false, SC_NEXTWINDOW, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An earlier case may have left A minimised or B in front, so A is restored and activated
        // before the state that blocks commands is set.
        SendMessageA(MdiClientWindow, WM_MDIRESTORE, WPARAM(a_->window), 0);
        Activate(a_);
        CurrentScript().paused = c.paused;
        CurrentScript().running = c.running;
        Shell().modelessDialog = c.modeless ? b_->window : nullptr;
        SendMessageA(a_->window, WM_SYSCOMMAND, c.command, 0);
        Pump();
        // Minimising shows in the window's own state, switching in which child is active, so the
        // command decides what to look at.
        const bool changed =
            c.command == SC_MINIMIZE ? IsIconic(a_->window) != 0 : Active() != a_->window;
        EXPECT_EQ(changed, !c.refused);
        // Cleared before the next round, whose restore and activation would otherwise run under
        // the old script state.
        CurrentScript().paused = CurrentScript().running = 0;
        Shell().modelessDialog = nullptr;
    }
    // A field that refuses its commit keeps the window too.
    Activate(a_);
    // The second argument locks the field: its commit is refused, and with it any command that
    // would leave the window.
    EditField(a_, true);
    SendMessageA(a_->window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_FALSE(IsIconic(a_->window));
    ResetActiveFieldForTest();
    // SC_CLOSE marks the close pending (the close itself is ignored while
    // a dialog is open).
    Shell().modelessDialog = b_->window;
    ASSERT_TRUE(IsWindow(a_->window));
    SendMessageA(a_->window, WM_SYSCOMMAND, SC_CLOSE, 0);
    // The pending mark is set even though the window survives, so the two are checked separately.
    EXPECT_EQ(Shell().closePending, 1);
    EXPECT_TRUE(IsWindow(a_->window));
    Shell().modelessDialog = nullptr;
}

TEST_F(DocumentWindowTest, ARefusedSwitchKeepsTheWindowAndIgnoresClicksForThreeActivations) {
    // A locked field in A makes it refuse to give up the activation that B asks for next.
    EditField(a_, true);
    int activations = 0;
    // The platform's own sequence: the refusal, the other window's
    // activation, and its deactivation when the refusing window comes back.
    SendMessageA(MdiClientWindow, WM_MDIACTIVATE, WPARAM(b_->window), 0);
    // The sent activation has already run down all but one of the count. The last waits in the
    // queue as a posted message.
    EXPECT_EQ(Shell().activationCountdown, 1);
    // A click while the count is above zero is dropped, so B does not react during its short time
    // as the active window.
    SendMessageA(b_->window, WM_LBUTTONDOWN, 0, MAKELPARAM(10, 10));
    EXPECT_EQ(Events(), std::vector<Seen>{});
    MSG m{};
    // Dispatches by hand instead of calling Pump, so that the activations can be counted as they
    // pass.
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        activations += m.message == WM_MDIACTIVATE;
        DispatchMessageA(&m);
    }
    EXPECT_EQ(activations, 1);  // the one posted to bring the window back
    EXPECT_EQ(Shell().activationCountdown, 0);
    EXPECT_EQ(Active(), a_->window);
    // The platform's active child and the program's own record of it must agree once the switch
    // has been undone.
    EXPECT_EQ(ActiveDocumentHwnd, a_->window);
    // Clicks count again.
    SendMessageA(a_->window, WM_LBUTTONDOWN, 0, MAKELPARAM(10, 12));
    ASSERT_EQ(Events().size(), 1u);
    EXPECT_EQ(Events()[0].handler, "DocumentClick");
    // An accepted click captures the mouse, so it is released before the fixture destroys the
    // window.
    ReleaseCapture();
}

TEST_F(DocumentWindowTest, AnUnfinishedCountdownLapses) {
    // Sets up a count whose remaining activations will not come. Without a time limit the window
    // would ignore clicks for good.
    Shell().activationCountdown = 2;
    Shell().countdownStart = TickCount();
    SendMessageA(a_->window, WM_LBUTTONDOWN, 0, MAKELPARAM(10, 10));
    EXPECT_EQ(Events(), std::vector<Seen>{});
    // A tick is a sixtieth of a second, so 600 ms is 36 ticks. The clock is simulated and the test
    // does not wait.
    plat::AdvanceClock(600);  // 36 ticks
    SendMessageA(a_->window, WM_LBUTTONDOWN, MK_SHIFT, MAKELPARAM(10, 10));
    // The click that finds the count expired is handled itself, not just the one after it, and it
    // sets the count to zero.
    ASSERT_EQ(Events().size(), 1u);
    EXPECT_EQ(Events()[0].modifiers, kShiftModifier);
    EXPECT_EQ(Shell().activationCountdown, 0);
}

// The left button goes through the window's routing: left of the content
// the status area takes it, inside the content the record area.
TEST_F(DocumentWindowTest, TheStatusAreaTakesTheClicksLeftOfTheContent) {
    // The content starts 69 pixels from the left, so x = 10 falls in the status area and x = 100
    // in the content.
    a_->contentRect = Rect{69, 0, 400, 300};
    SendMessageA(a_->window, WM_LBUTTONDOWN, 0, MAKELPARAM(10, 10));
    SendMessageA(a_->window, WM_LBUTTONDOWN, 0, MAKELPARAM(100, 10));
    const std::vector<Seen> seen = Events();
    // Checks the first and last events and allows others between them, as either click may cause
    // more than one.
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen.front().handler, "StatusAreaClick");
    EXPECT_EQ(seen.back().handler, "DocumentClick");
    EXPECT_EQ(seen.back().value, MakePoint(100, 10));
    ReleaseCapture();
}

TEST_F(DocumentWindowTest, ClicksAndTheKeyboardsContextMenu) {
    SendMessageA(a_->window, WM_LBUTTONDOWN, MK_CONTROL, MAKELPARAM(30, 40));
    SendMessageA(a_->window, WM_RBUTTONDOWN, 0, MAKELPARAM(5, 6));
    // The right button opens the context menu at the point on the screen
    // (no menus loaded here: none is shown).
    POINT screen{5, 6};
    // Converts the point in place: the context menu is expected in screen coordinates, while the
    // clicks stay in the window's own.
    ClientToScreen(a_->window, &screen);
    // Ctrl with the left button becomes the Command modifier. The right button becomes a click
    // with the Control modifier.
    EXPECT_EQ(Events(),
              (std::vector<Seen>{
                  {"DocumentClick", kMouseDownEvent, kCommandModifier, MakePoint(30, 40)},
                  {"DocumentClick", kMouseDownEvent, kControlModifier, MakePoint(5, 6)},
                  {"BrowseContextMenu", 0, 0, MakePoint(int16_t(screen.x), int16_t(screen.y))}}));
    // Neither click may leave the mouse captured.
    EXPECT_FALSE(MouseCaptured());
    ClearHandledEvents();
    // No field edited, no object selected: no menu.
    for (uint8_t mode : {kModeBrowse, kModeLayout, kModePreview}) {
        a_->windowMode = mode;
        // A position of -1 is how Windows says that the menu was asked for from the keyboard, with
        // no mouse point to use.
        SendMessageA(a_->window, WM_CONTEXTMENU, WPARAM(a_->window), LPARAM(-1));
    }
    EXPECT_EQ(Events(), std::vector<Seen>{});
}

// A right click in Browse mode: the context menu's copy of the Size
// submenu runs "12" as the bar's Size menu would, and the bar's Format
// menu opens its submenus again afterwards.
TEST_F(DocumentWindowTest, ARightClicksContextMenuRunsTheBarsCommand) {
    ASSERT_EQ(InitShellMenus(nullptr, FrameWindow), noErr);
    LoadMenuBar();
    // The menus count the window's file as open.
    slots::Slot file = slots::kNoSlot;
    NewSlot(&file);
    a_->spec = Spec("A.QZ3");
    ASSERT_TRUE(CreateFileSlot(file, &a_->spec, &a_->openInfo));
    // One slot fills all four roles of the document.
    a_->workingFile = a_->databaseFile = a_->perUserFile = a_->writableFile = file;
    SetActiveWindow(FrameWindow);
    // A text field being edited: the text submenus can format it.
    FieldEditingState editing;
    editing.window = a_;
    editing.kind = kEditKindText;
    editing.place = kEditPlaceRecord;
    SetFieldEditingForTest(&editing);
    // Lets the hook press its keys once; without it the keys would be sent again each time the
    // menu loop falls idle.
    bool pressed = false;
    // From the bottom (Cut, Copy and Paste may be disabled and passed
    // over): Text Color, Style, Size; into the submenu: 6, 8, 9, 10, 12.
    plat::SetIdleHook([&](const plat::IdleState&) {
        if (pressed) return false;
        pressed = true;
        // Right opens the submenu with its first row, 6, selected. Four times Down passes 8, 9 and
        // 10 and ends on 12, the fifth row, and Enter runs it.
        for (int key :
             {VK_UP, VK_UP, VK_UP, VK_RIGHT, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN})
            plat::PressKey(key);
        return true;
    });
    // This call does not return until the menu has closed, which is why the keys come from the
    // idle hook and not from lines after it.
    SendMessageA(a_->window, WM_RBUTTONDOWN, 0, MAKELPARAM(5, 6));
    // The hook refers to the local flag pressed, so it must be gone before that flag is.
    plat::SetIdleHook({});
    SetFieldEditingForTest(nullptr);
    a_->workingFile = slots::kNoSlot;
    CloseFileSlot(file);
    const std::vector<Seen> seen = Events();
    // Looks for the command anywhere in the list, since the right click records events of its own.
    // The number is menu 13 in the high byte and item 5 in the low one.
    EXPECT_NE(std::find(seen.begin(), seen.end(), Seen{"DoMenuCommand", 13 << 8 | 5, 0, 0}),
              seen.end())
        << ::testing::PrintToString(seen);
    uint8_t key = 0;
    // In Macintosh menus a command key of 0x1B marks an item that opens a submenu. The context
    // menu borrows these items, so the mark is checked after it closes.
    for (int item : {1, 2, 3, 6})
        EXPECT_EQ(GetItemCmd(BarMenu(6), int16_t(item), &key), 0x1B) << item;
    DisposeMenuBar();
}

TEST_F(DocumentWindowTest, TheSizePalettesCloseBoxClicksAndKeys) {
    // A Pascal string again, its length of 4 in front.
    const uint8_t title[] = "\x04Size";
    const Rect bounds{10, 10, 200, 120};
    WindowPtr palette = NewFloatingWindow(&bounds, title);
    ASSERT_NE(palette, nullptr);
    const HWND w = palette->port.window;
    SendMessageA(w, WM_CLOSE, 0, 0);
    SendMessageA(w, WM_LBUTTONDOWN, 0, MAKELPARAM(12, 14));
    SendMessageA(w, WM_LBUTTONUP, 0, MAKELPARAM(12, 14));
    SendMessageA(w, WM_KEYDOWN, VK_LEFT, 0);  // not editing a value: nothing
    // The palette takes keys just while it is named as the key target, so the same arrow key now
    // gives an event where it gave none before.
    ActiveField().keyTarget = kKeyTargetSizePalette;
    SendMessageA(w, WM_KEYDOWN, VK_LEFT, 0);
    SendMessageA(w, WM_CHAR, '\r', 0);
    SendMessageA(w, WM_CHAR, '7', 0);
    // Closing the palette runs a menu command, here menu 24, item 1, instead of destroying the
    // window directly. Return arrives as 3, the code of the keypad's Enter, and releasing the
    // button records nothing.
    EXPECT_EQ(Events(),
              (std::vector<Seen>{{"DoMenuCommand", 24 << 8 | 1, 0, 0},
                                 {"SizePaletteClick", kMouseDownEvent, 0, MakePoint(12, 14)},
                                 {"SizePaletteKey", 28, 0, 0},
                                 {"SizePaletteKey", 3, 0, 0},
                                 {"SizePaletteKey", '7', 0, 0}}));
    DisposeFloatingWindow(palette);
}

// Checks two things for each key: how the list was dismissed, with the row chosen or 0 for none,
// and which key was passed on to the document window.
TEST_F(DocumentWindowTest, ThePopupListsKeysChooseCloseAndHandOn) {
    struct Case {
        const char* what;
        std::vector<int> held;
        int key;
        bool extended;
        int32_t message;
        int32_t choice;
        WPARAM handedOn;  // the key posted to the document window (0: none)
    };
    const std::vector<Case> cases = {
        {"the main Enter takes the choice and moves on", {}, VK_RETURN, false, 13, 1, VK_TAB},
        {"the keypad's Enter takes it and stays", {}, VK_RETURN, true, 3, 1, 0},
        {"Ctrl+Enter takes it and stays", {VK_CONTROL}, VK_RETURN, false, 3, 1, 0},
        {"Tab closes and moves on", {}, VK_TAB, false, 9, 0, VK_TAB},
        {"Escape closes", {}, VK_ESCAPE, false, 0x35, 0, 0},
        {"Delete closes and deletes in the field", {}, VK_DELETE, false, 127, 0, VK_DELETE},
        {"Shift+PgDn closes and pages", {VK_SHIFT}, VK_NEXT, false, 121, 0, VK_NEXT},
        {"Ctrl+Up closes and goes on", {VK_CONTROL}, VK_UP, false, 30, 0, VK_UP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The list is destroyed when it is dismissed, so each case makes a new one.
        const HWND list = CreateWindowExA(0, kPopupListClassName, "", WS_POPUP | WS_VISIBLE, 0, 0,
                                          100, 80, FrameWindow, nullptr, nullptr, nullptr);
        // The record sits on the stack and the program is given its address. It must stay in scope
        // until the list is dismissed, after which InFieldPopupList has to be null.
        WindowRecord record{};
        record.port.window = list;
        SetInFieldPopupList(&record, a_);
        SetFocus(list);
        ClearHandledEvents();
        for (int h : c.held) plat::KeyDown(h);
        plat::PressKey(c.key, c.extended);
        for (int h : c.held) plat::KeyUp(h);
        MSG m{};
        // Takes messages for the list alone, so a key posted to the document window stays in the
        // queue for the check below.
        while (PeekMessageA(&m, list, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessageA(&m);
        }
        // Both must hold: the program has let go of the record, and the window itself is gone.
        EXPECT_EQ(InFieldPopupList(), nullptr);
        EXPECT_FALSE(IsWindow(list));
        ASSERT_EQ(Events().size(), 1u);
        EXPECT_EQ(Events()[0], (Seen{"DismissPopupList", c.message, 0, c.choice}));
        // For a handedOn of 0 no key message may be waiting, so an unexpected one fails the
        // comparison as well.
        const bool posted = PeekMessageA(&m, a_->window, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE);
        EXPECT_EQ(posted ? m.wParam : 0, c.handedOn);
        Pump();
    }
    // A double click takes the row and moves on.
    const HWND list = CreateWindowExA(0, kPopupListClassName, "", WS_POPUP | WS_VISIBLE, 0, 0, 100,
                                      80, FrameWindow, nullptr, nullptr, nullptr);
    WindowRecord record{};
    record.port.window = list;
    SetInFieldPopupList(&record, a_);
    ClearHandledEvents();
    // The double click takes row 1 like the main Enter, but with message 0, as no key was pressed.
    SendMessageA(list, WM_LBUTTONDBLCLK, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(Events(), (std::vector<Seen>{{"DismissPopupList", 0, 0, 1}}));
    MSG m{};
    ASSERT_TRUE(PeekMessageA(&m, a_->window, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE));
    EXPECT_EQ(m.wParam, WPARAM(VK_TAB));
}

// The frame's Window menu as the frame has it, the MDI client listing the
// children below its three items.
HMENU GiveFrameWindowMenu() {
    HMENU window = CreatePopupMenu();
    AppendMenuA(window, MF_STRING, 0x801, "&Tile");
    AppendMenuA(window, MF_STRING, 0x802, "&Cascade");
    AppendMenuA(window, MF_STRING, 0x803, "Arrange &Icons");
    AppendMenuA(GetMenu(FrameWindow), MF_POPUP, reinterpret_cast<UINT_PTR>(window), "&Window");
    // Tells the MDI client which menu is the window list. From then on the client adds a separator
    // and one entry for each child below the three items.
    SendMessageA(MdiClientWindow, WM_MDISETMENU, reinterpret_cast<WPARAM>(GetMenu(FrameWindow)),
                 reinterpret_cast<LPARAM>(window));
    return window;
}

// The Window menu's item (from 1) that lists the window.
int16_t ListedItem(HMENU menu, HWND window) {
    // The MDI client gives each listed window a menu item whose id is the child's own window id,
    // so the ids can be matched without reading titles. The answer is 0 when the window is not
    // listed.
    for (int p = 0; p < GetMenuItemCount(menu); ++p)
        if (GetMenuItemID(menu, p) == UINT(GetWindowLongA(window, GWL_ID))) return int16_t(p + 1);
    return 0;
}

TEST_F(DocumentWindowTest, TheWindowMenuSwitchesOnlyToAnotherWindowWhoseFieldLetsGo) {
    HMENU menu = GiveFrameWindowMenu();
    ASSERT_EQ(FrontNonFloatingWindow()->port.window, a_->window);
    const int16_t itemA = ListedItem(menu, a_->window), itemB = ListedItem(menu, b_->window);
    // Three items and the client's separator come first, so the earliest place a window can have
    // is 5.
    ASSERT_GT(itemA, 4);
    ASSERT_GT(itemB, 4);
    // handled is the expected answer: true keeps the choice from the frame's default handling,
    // false leaves the switch to it.
    struct Case {
        const char* what;
        int16_t item;
        bool lockedField, modeless, handled;
    };
    const Case cases[] = {
        {"the front window's own entry, its field invalid", itemA, true, false, true},
        {"another window while the field refuses to be left", itemB, true, false, true},
        {"another window while a modeless dialog is current", itemB, false, true, true},
        {"another window: the frame's default activates it", itemB, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EditField(a_, c.lockedField);
        Shell().modelessDialog = c.modeless ? b_->window : nullptr;
        EXPECT_EQ(WindowMenuCommand(c.item), c.handled);
        // Holds for the last case too. WindowMenuCommand just answers whether the switch may go on
        // and does not make it.
        EXPECT_EQ(Active(), a_->window);
        ResetActiveFieldForTest();
        Shell().modelessDialog = nullptr;
    }
    // Two windows with one title: the other is taken for the front one.
    SetWindowTextA(b_->window, "A.QZ3");
    // The client rebuilds its entries only when told to, so the new title is not in the menu
    // before this.
    SendMessageA(MdiClientWindow, WM_MDIREFRESHMENU, 0, 0);
    // The answer is now true for B's entry although nothing blocks the switch: the comparison goes
    // by title, and both titles read A.QZ3.
    EXPECT_TRUE(WindowMenuCommand(ListedItem(menu, b_->window)));
    // Tile, Cascade and Arrange Icons are the client's.
    EXPECT_TRUE(WindowMenuCommand(2));
}

TEST_F(DocumentWindowTest, TheSystemMenuFollowsTheScriptAndTheZoom) {
    // The maximised case stands last because nothing in the loop restores the window.
    struct Case {
        const char* what;
        uint8_t running, paused;
        bool maximised;
        std::vector<UINT> grayed, enabled;
    };
    const std::vector<Case> cases = {
        {"a running script", 1, 0, false, {SC_NEXTWINDOW}, {}},
        {"a paused script", 0, 1, false, {SC_MINIMIZE, SC_NEXTWINDOW}, {}},
        {"no script", 0, 0, false, {}, {SC_NEXTWINDOW, SC_MINIMIZE}},
        {"maximised",
         0,
         0,
         true,
         {SC_MOVE, SC_SIZE, SC_MAXIMIZE},
         {SC_NEXTWINDOW, SC_MINIMIZE, SC_RESTORE}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.maximised) SendMessageA(MdiClientWindow, WM_MDIMAXIMIZE, WPARAM(a_->window), 0);
        HMENU system = GetSystemMenu(a_->window, FALSE);
        // Both commands start out grayed, so finding one enabled shows that the window's handler
        // did it and not the menu's initial state.
        for (UINT command : {SC_NEXTWINDOW, SC_MINIMIZE})
            EnableMenuItem(system, command, MF_BYCOMMAND | MF_GRAYED);
        CurrentScript().running = c.running;
        CurrentScript().paused = c.paused;
        // The high word TRUE marks the popup as the window's system menu. The answer of 1 shows
        // that the message was handled.
        EXPECT_EQ(SendMessageA(a_->window, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(system),
                               MAKELPARAM(0, TRUE)),
                  1);
        for (UINT command : c.grayed)
            EXPECT_TRUE(GetMenuState(system, command, MF_BYCOMMAND) & MF_GRAYED) << command;
        for (UINT command : c.enabled)
            EXPECT_FALSE(GetMenuState(system, command, MF_BYCOMMAND) & MF_GRAYED) << command;
        CurrentScript().running = CurrentScript().paused = 0;
    }
}

TEST_F(DocumentWindowTest, AHelpModeClickAsksTheTopicOfTheFrontWindowOnly) {
    // Replaces the program's tests for what lies under a click with four small ones. Just the
    // second names a topic, and only from x = 150 on, so x = 300 has help and x = 10 has none.
    const ClickHelpTests own{
        [](DocumentRecord*, Point) -> std::optional<ClickHelp> { return std::nullopt; },
        [](DocumentRecord*, Point where) -> std::optional<ClickHelp> {
            if (PointH(where) < 150) return std::nullopt;
            return ClickHelp{0x0001, 0x0042};
        },
        [](DocumentRecord*, Point) -> std::optional<ClickHelp> { return std::nullopt; },
        [](DocumentRecord*, Point) { return true; }};
    const ClickHelpTests kept = SetClickHelpTestsForTest(own);
    (void)plat::TakeHelpRequests();
    ASSERT_TRUE(SetHelpMode(true));
    // A window behind the front one: nothing, and help mode stays.
    SendMessageA(b_->window, WM_LBUTTONDOWN, 0, MAKELPARAM(300, 10));
    EXPECT_TRUE(plat::TakeHelpRequests().empty());
    // The click on B neither asks for help nor uses up the mode, so the user can still click in
    // the front window.
    EXPECT_EQ(Shell().helpMode, 1);
    // A field of the front window: its topic; no click reached the document.
    SendMessageA(a_->window, WM_LBUTTONDOWN, 0, MAKELPARAM(300, 10));
    auto asked = plat::TakeHelpRequests();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].command, UINT(HELP_CONTEXT));
    // The two parts of the topic are packed as high and low word: 0x0001 and 0x0042 give
    // 0x00010042.
    EXPECT_EQ(asked[0].data, 0x00010042u);
    EXPECT_EQ(Shell().helpMode, 0);
    EXPECT_EQ(Events(), std::vector<Seen>{});
    // Where nothing has help, help mode ends and nothing is asked.
    ASSERT_TRUE(SetHelpMode(true));
    SendMessageA(a_->window, WM_LBUTTONDOWN, 0, MAKELPARAM(10, 10));
    EXPECT_TRUE(plat::TakeHelpRequests().empty());
    EXPECT_EQ(Shell().helpMode, 0);
    (void)SetClickHelpTestsForTest(kept);
}

// Shift+F1, then a click in Layout: a T-square's topic (174, item 3) in
// the content, a tool's (171) in the status area, nothing where neither is.
TEST_F(DocumentWindowTest, HelpModeInLayoutFindsTheTSquaresAndTheTools) {
    // Uses the resource library if an earlier test loaded it and loads it otherwise.
    ASSERT_TRUE(ResourceInstance != nullptr || LoadResourceLibrary());
    // A copy, because InitStatusArea changes geometry that all tests share; the last line puts it
    // back.
    const StatusMetrics kept = StatusGeometry();
    InitStatusArea();
    a_->windowMode = kModeLayout;
    a_->windowFlags |= kWindowFlagTSquares | kWindowFlagStatusArea;
    LayoutWindowControls(a_, true);
    a_->tSquareH = 200;
    a_->tSquareV = 120;
    // Taken after both T-squares are placed, as the point depends on them. Moving 30 pixels along
    // one line leaves the other line but stays on the first.
    const Point crossing = TSquareCrossing(a_);
    const Rect tool = StatusGeometry().table.tools[1];
    struct Case {
        const char* what;
        // The topics pack the resource number above the item: 0x00AE is 174 and 0x00AB is 171.
        int16_t h, v;
        uint32_t topic;  // 0: none asked
    };
    const Case cases[] = {
        {"on the vertical line", PointH(crossing), int16_t(PointV(crossing) + 30), 0x00AE0003},
        {"on the horizontal line", int16_t(PointH(crossing) + 30), PointV(crossing), 0x00AE0003},
        {"away from both", int16_t(PointH(crossing) + 30), int16_t(PointV(crossing) + 30), 0},
        {"the text tool", int16_t(tool.left + 2), int16_t(tool.top + 2), 0x00AB0001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        (void)plat::TakeHelpRequests();
        // Enters the mode with the real keys this time, so the way from Shift+F1 to helpMode is
        // tested as well.
        Keys({VK_SHIFT}, VK_F1);
        ASSERT_EQ(Shell().helpMode, 1);
        SendMessageA(a_->window, WM_LBUTTONDOWN, 0, MAKELPARAM(c.h, c.v));
        const auto asked = plat::TakeHelpRequests();
        // The mode ends after the click in each case, also where no topic was found.
        EXPECT_EQ(Shell().helpMode, 0);
        if (!c.topic) {
            EXPECT_TRUE(asked.empty());
            continue;
        }
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].command, UINT(HELP_CONTEXT));
        EXPECT_EQ(asked[0].data, c.topic);
    }
    EXPECT_EQ(a_->tSquareH, 200) << "a help-mode click moves nothing";
    StatusGeometry() = kept;
}

TEST_F(DocumentWindowTest, TheMdiClientTakesOnlyTheHelpKeys) {
    // The tests above leave the client with its own procedure; this puts the program's in front of
    // it, which is the code under test here.
    SubclassMdiClient(MdiClientWindow);
    (void)plat::TakeHelpRequests();
    // Keys other than the help keys are answered with 0 and leave no request behind.
    EXPECT_EQ(SendMessageA(MdiClientWindow, WM_KEYDOWN, 'A', 0), 0);
    EXPECT_EQ(SendMessageA(MdiClientWindow, WM_KEYDOWN, VK_DELETE, 0), 0);
    EXPECT_TRUE(plat::TakeHelpRequests().empty());
    SendMessageA(MdiClientWindow, WM_KEYDOWN, VK_F1, 0);
    auto asked = plat::TakeHelpRequests();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].command, UINT(HELP_CONTENTS));
    // Shift has to be held in the simulated key state because the F1 message is sent straight to
    // the client and carries no modifiers itself.
    plat::KeyDown(VK_SHIFT);
    Pump();  // the key state moves as the queue's messages are taken
    SendMessageA(MdiClientWindow, WM_KEYDOWN, VK_F1, 0);
    plat::KeyUp(VK_SHIFT);
    Pump();
    EXPECT_EQ(Shell().helpMode, 1);
    // Escape leaves help mode without asking for a topic.
    SendMessageA(MdiClientWindow, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(Shell().helpMode, 0);
    // While a script runs even F1 is ignored.
    CurrentScript().running = 1;
    SendMessageA(MdiClientWindow, WM_KEYDOWN, VK_F1, 0);
    EXPECT_TRUE(plat::TakeHelpRequests().empty());
    CurrentScript().running = 0;
    Pump();
    // None of these keys may reach a document, not even the letter and Delete sent first.
    EXPECT_EQ(Events(), std::vector<Seen>{});
}

}  // namespace
