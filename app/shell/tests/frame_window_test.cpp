// The frame window and the message loop in a whole run of the program: the
// frame's messages, the accelerators through the loop, the idle tick, the
// hand-over of a second copy's names and the frame's placement.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/commands/menu_commands.h"
#include "app/files/close_files.h"
#include "app/files/documents.h"
#include "app/shell/application.h"
#include "app/shell/frame_placement.h"
#include "app/shell/menu_bar.h"
#include "app/shell/online_help.h"
#include "app/support/app_busy.h"
#include "app/support/call_log.h"
#include "app/support/context_menus.h"
#include "app/support/dialog_manager.h"
#include "app/support/help_contexts.h"
#include "app/support/menu_calls.h"
#include "app/support/toolbox_calls.h"
#include "app/support/toolbox_context.h"
#include "plat/control.h"
#include "plat/session.h"
#include "plat/ui_input.h"
#include "program_fixture.h"
#include "recent_files_support.h"
#include "toolbox/menus.h"
#include "toolbox/settings.h"
#include "win/commctrl.h"
#include "win/drop_files.h"
#include "win/frames.h"
#include "win/help.h"
#include "win/hooks.h"
#include "win/mdi.h"
#include "win/system_notices.h"
#include "win/windows.h"

namespace {

// The run log's command lines, and its help lines (requests and help mode).
std::vector<std::string>& ProgramLines() {
    static std::vector<std::string> lines;
    return lines;
}
std::vector<std::string>& HelpLines() {
    static std::vector<std::string> lines;
    return lines;
}

void KeepProgramLine(const char* line) {
    const std::string_view text(line);
    if (text.starts_with("help ")) HelpLines().emplace_back(line);
    if (!text.starts_with("help ") && !text.starts_with("status bar:"))
        ProgramLines().emplace_back(line);
}

// A run whose user, once only the frame waits, takes the steps one idle
// round each (what a step queues is handled before the next); then the
// default user chooses File > Exit.
class FrameTest : public apptest::ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        ProgramLines().clear();
        HelpLines().clear();
        SetProgramLog(KeepProgramLine);
    }
    void TearDown() override {
        SetProgramLog(nullptr);
        SetAppBusy(false);
        ProgramTest::TearDown();
    }

    int RunSteps(std::vector<std::function<void()>> steps,
                 const std::vector<std::string>& arguments = {}, int showCommand = SW_SHOWDEFAULT) {
        size_t next = 0;
        user = [&](const plat::IdleState& state) {
            if (next == steps.size() || !FrameWindow || !IsWindow(FrameWindow)) return false;
            if (state.active && state.active != FrameWindow) return false;
            steps[next++]();
            return true;
        };
        const int result = Run(arguments, showCommand);
        EXPECT_EQ(next, steps.size()) << "steps left untaken";
        user = nullptr;
        return result;
    }

    static LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        return SendMessageA(FrameWindow, message, wParam, lParam);
    }
    static bool Posted(UINT message, WPARAM wParam, LPARAM lParam) {
        MSG m{};
        return PeekMessageA(&m, FrameWindow, message, message, PM_REMOVE) && m.wParam == wParam &&
               m.lParam == lParam;
    }
    static bool Logged(const std::string& name) {
        const auto& log = CallLog();
        return std::find(log.begin(), log.end(), name) != log.end();
    }
    static std::vector<std::string> LogAfter(size_t start) {
        const auto& log = CallLog();
        return {log.begin() + std::ptrdiff_t(start), log.end()};
    }
};

void Chord(std::initializer_list<int> modifiers, int key) {
    for (int m : modifiers) plat::KeyDown(m);
    plat::PressKey(key);
    for (int m : modifiers) plat::KeyUp(m);
}

TEST_F(FrameTest, FrameMessagesAsAUserMeetsThem) {
    struct Case {
        const char* name;
        std::function<void()> act;  // while only the frame waits
        bool frameEnds;             // the act itself ended the program
    };
    const Case cases[] = {
        {"WM_CLOSE chooses File > Exit",
         [] {
             Send(WM_CLOSE);
             EXPECT_TRUE(Logged("QuitApplication"));
             EXPECT_FALSE(IsWindow(FrameWindow));
         },
         true},
        {"a log-off while a dialog is up is refused with alert 20001",
         [this] {
             SetAppBusy(true);
             responder.ExpectAlert(20001, 1);
             // The alert's own loop hands the posted message to the frame.
             static bool showModalSeen;
             static WNDPROC frameProc;
             showModalSeen = false;
             frameProc = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(FrameWindow, GWLP_WNDPROC));
             SetWindowLongPtrA(
                 FrameWindow, GWLP_WNDPROC,
                 reinterpret_cast<LONG_PTR>(+[](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
                     if (m == kMsgShowModal) showModalSeen = true;
                     return CallWindowProcA(frameProc, w, m, wp, lp);
                 }));
             EXPECT_FALSE(plat::EndSession());
             SetWindowLongPtrA(FrameWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(frameProc));
             EXPECT_TRUE(showModalSeen || Posted(kMsgShowModal, 0, 0));
             SetAppBusy(false);
             ASSERT_FALSE(responder.shown().empty());
             EXPECT_NE(responder.shown().back().text.find(
                           "Windows cannot shut down while Quindoral Pro is running."),
                       std::string::npos);
             EXPECT_NE(responder.shown().back().text.find(
                           "Ensure that Quindoral Pro is no longer running"),
                       std::string::npos);
             EXPECT_FALSE(Logged("QuitApplication"));
         },
         false},
        {"a log-off while idle quits",
         [] {
             EXPECT_TRUE(plat::EndSession());
             EXPECT_TRUE(Logged("QuitApplication"));
         },
         true},
        {"WM_SIZE lays the MDI client out above a shown status bar",
         [] {
             HWND bar = Shell().statusBar;
             for (const bool shown : {true, false}) {
                 ShowWindow(bar, shown ? SW_SHOW : SW_HIDE);
                 EXPECT_EQ(Send(WM_SIZE, SIZE_RESTORED, MAKELPARAM(640, 480)), 0);
                 RECT client{}, status{};
                 GetWindowRect(MdiClientWindow, &client);
                 GetWindowRect(bar, &status);
                 const int below = shown ? status.bottom - status.top : 0;
                 EXPECT_GT(shown ? below : 1, 0);
                 EXPECT_EQ(client.right - client.left, 640);
                 EXPECT_EQ(client.bottom - client.top, 480 - below) << shown;
             }
         },
         false},
        {"WM_WININICHANGE sets the pending-refresh bits of its section",
         [] {
             struct Section {
                 const char* name;
                 uint8_t bits;
             };
             const Section sections[] = {{nullptr, kRefreshFonts | kRefreshLocale},
                                         {"", kRefreshFonts | kRefreshLocale},
                                         {"intl", kRefreshLocale},
                                         {"Fonts", kRefreshFonts},
                                         {"windows", 0}};
             for (const Section& s : sections) {
                 Shell().pendingRefresh = 0;
                 Send(WM_WININICHANGE, 0, reinterpret_cast<LPARAM>(s.name));
                 EXPECT_EQ(Shell().pendingRefresh, s.bits) << (s.name ? s.name : "null");
             }
             Shell().pendingRefresh = 0;
         },
         false},
        {"WM_FONTCHANGE rebuilds the Font menu with a font added to the fonts folder",
         [this] {
             const auto fontItems = [] {
                 std::vector<std::string> names;
                 MenuHandle font = BarMenu(kFontMenu);
                 for (int16_t i = 1; i <= CountMItems(font); ++i) {
                     uint8_t text[256] = {};
                     GetItem(font, i, text);
                     names.emplace_back(reinterpret_cast<char*>(text + 1), text[0]);
                 }
                 return names;
             };
             const auto has = [](const std::vector<std::string>& names, const char* name) {
                 return std::find(names.begin(), names.end(), name) != names.end();
             };
             ASSERT_FALSE(has(fontItems(), "Liberation Sans"));
             CreateDirectoryA("C:\\WINDOWS\\FONTS", nullptr);
             std::ifstream in("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
                              std::ios::binary);
             ASSERT_TRUE(in.good());
             std::ofstream(host("WINDOWS\\FONTS\\sans.ttf"), std::ios::binary) << in.rdbuf();
             Shell().pendingRefresh = 0;
             Send(WM_FONTCHANGE);
             EXPECT_TRUE(has(fontItems(), "Liberation Sans"));
             EXPECT_TRUE(Shell().pendingRefresh & kRefreshFonts);
             // Still a submenu the bar's items reach.
             EXPECT_NE(GetMenuHandle(kFontMenu), nullptr);
         },
         false},
        {"files dropped while a dialog is up are refused",
         [] {
             EXPECT_NE(GetWindowLongA(FrameWindow, GWL_EXSTYLE) & WS_EX_ACCEPTFILES, 0);
             SetAppBusy(true);
             const size_t start = CallLog().size();
             const HDROP refused = plat::MakeDrop({"C:\\NONE.QZ3"}, POINT{1, 1});
             EXPECT_EQ(Send(WM_DROPFILES, reinterpret_cast<WPARAM>(refused)), 1);
             const auto after = LogAfter(start);
             EXPECT_EQ(std::find(after.begin(), after.end(), "OpenDroppedFiles"), after.end());
             SetAppBusy(false);
             const HDROP empty = plat::MakeDrop({}, POINT{1, 1});
             EXPECT_EQ(Send(WM_DROPFILES, reinterpret_cast<WPARAM>(empty)), 0);
             EXPECT_TRUE(Logged("OpenDroppedFiles"));
         },
         false},
        {"WM_COMPACTING compacts memory", [] { EXPECT_EQ(Send(WM_COMPACTING), 0); }, false},
        {"0x405 presses Escape",
         [] {
             Send(kMsgSimulateEscape);
             MSG m{};
             ASSERT_TRUE(PeekMessageA(&m, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE));
             EXPECT_EQ(m.wParam, WPARAM(VK_ESCAPE));
             EXPECT_TRUE(PeekMessageA(&m, nullptr, WM_KEYUP, WM_KEYUP, PM_NOREMOVE));
         },
         false},
        {"OM_POST_WM_COMMAND answers the help hook by the last menu item",
         [] {
             const UINT handshake = Shell().postCommandMessage;
             ASSERT_NE(handshake, 0u);
             Shell().lastMenuItem = 0;
             EXPECT_EQ(Send(handshake), 1);
             Shell().lastMenuItem = 0x0210;
             EXPECT_EQ(Send(handshake), 0);
             EXPECT_TRUE(Posted(WM_COMMAND, 0, 0));
             Shell().lastMenuItem = -1;
             Send(handshake);
             EXPECT_TRUE(Posted(WM_SYSCOMMAND, 0, 0));
             Shell().lastMenuItem = 0;
         },
         false},
        {"WM_MENUSELECT keeps the last menu item",
         [] {
             HMENU file = ML_GetWinMenuHandle(BarMenu(kFileMenu));
             int32_t& last = Shell().lastMenuItem;
             Send(WM_MENUSELECT, MAKEWPARAM(0x0202, 0), reinterpret_cast<LPARAM>(file));
             EXPECT_EQ(last, 0x0202);
             Send(WM_MENUSELECT, MAKEWPARAM(0xFFFF, 0xFFFF), 0);  // the menu closed
             EXPECT_EQ(last, 0x0202);
             Send(WM_MENUSELECT, MAKEWPARAM(0xF060, MF_SYSMENU), reinterpret_cast<LPARAM>(file));
             EXPECT_EQ(last, -1);
             Send(WM_MENUSELECT, MAKEWPARAM(3, MF_POPUP), reinterpret_cast<LPARAM>(file));
             EXPECT_EQ(last, 0);
         },
         false},
        {"WM_DROPFILES is refused while busy",
         [] {
             SetAppBusy(true);
             EXPECT_EQ(Send(WM_DROPFILES), 1);
             SetAppBusy(false);
             EXPECT_EQ(Send(WM_DROPFILES), 0);
         },
         false},
        {"help mode takes the next command instead of running it",
         [] {
             Send(kMsgOleHelpMode, 1);
             ASSERT_EQ(Shell().helpMode, 1);
             Send(WM_COMMAND, kFileMenu << 8 | kFileExitItem);
             EXPECT_EQ(Shell().helpMode, 0);
             EXPECT_FALSE(Logged("QuitApplication"));
             EXPECT_TRUE(ProgramLines().empty());
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        EXPECT_EQ(RunSteps({c.act}), 0);
        // Otherwise the default user's File > Exit ended it.
        EXPECT_EQ(std::count(ProgramLines().begin(), ProgramLines().end(), "command 0x0210"),
                  c.frameEnds ? 0 : 1);
    }
}

TEST_F(FrameTest, AcceleratorsOfTheCurrentTableReachTheDispatcher) {
    constexpr WPARAM kFromAccelerator = 1 << 16;
    std::vector<std::function<void()>> steps = {
        // With no file open the menu state disables the Mode menu and the
        // Edit menu's record items: Ctrl+D (Duplicate, 0x0407), Ctrl+B
        // (Browse) and Ctrl+C (Copy) are ignored.
        [] {
            Chord({VK_CONTROL}, 'D');
            Chord({VK_CONTROL}, 'B');
            Chord({VK_CONTROL}, 'C');
        },
        [] {
            EXPECT_TRUE(ProgramLines().empty());
            // File > Open stays enabled; the test's user cancels its dialog.
            Chord({VK_CONTROL}, 'O');
        },
        [] {
            EXPECT_EQ(ProgramLines(), std::vector<std::string>{"command 0x0202"});
            Shell().currentAccelerators = Shell().layoutAccelerators;
            Chord({VK_CONTROL}, 'O');
        },
        [] {
            ASSERT_EQ(ProgramLines().size(), 2u);
            EXPECT_EQ(ProgramLines().back(), "command 0x0202");
            // Without a document window the menu state put the Browse table back.
            EXPECT_EQ(Shell().currentAccelerators, Shell().browseAccelerators);
            // A disabled command is ignored.
            DisableItem(BarMenu(kEditMenu), 4);
            Send(WM_COMMAND, kFromAccelerator | 0x0304);
            EXPECT_EQ(ProgramLines().size(), 2u);
            EnableItem(BarMenu(kEditMenu), 4);
            // Five recent files and their separator stand before Exit: Ctrl+Q
            // finds it at position 22 and is dispatched as item 16 (the menu
            // rules' tests check the enabled bits follow the shift).
            apptest::ListRecentFiles(5);
            EXPECT_EQ(FileMenuPosition(kFileExitItem), 22);
            EXPECT_EQ(FileMenuPosition(kFileOpenItem), kFileOpenItem);
            Send(WM_COMMAND, kFromAccelerator | 0x0210);
        },
    };
    EXPECT_EQ(RunSteps(steps), 0);
    EXPECT_EQ(ProgramLines().back(), "command 0x0210");
    EXPECT_EQ(std::count(ProgramLines().begin(), ProgramLines().end(), "command 0x0210"), 1);
}

TEST_F(FrameTest, CommandIdsThatNameNoLoadedMenuAreIgnored) {
    // Menu 0x30 and menu 8's missing resource: no menu to test the item on.
    EXPECT_EQ(RunSteps({[] {
                  EXPECT_EQ(Send(WM_COMMAND, 0x3001), 0);
                  EXPECT_EQ(Send(WM_COMMAND, MAKEWPARAM(0x1E05, 1)), 0);
                  EXPECT_TRUE(ProgramLines().empty());
              }}),
              0);
}

TEST_F(FrameTest, CtrlTabDoesNotSwitchDocumentWindows) {
    HWND first = nullptr, second = nullptr;
    auto active = [] {
        return reinterpret_cast<HWND>(SendMessageA(MdiClientWindow, WM_MDIGETACTIVE, 0, 0));
    };
    std::vector<std::function<void()>> steps = {
        [&] {
            for (HWND* made : {&first, &second}) {
                MDICREATESTRUCTA create{
                    kDocumentClassName, "Doc", AppInstance, 0, 0, 200, 150, 0, 0};
                *made = reinterpret_cast<HWND>(SendMessageA(MdiClientWindow, WM_MDICREATE, 0,
                                                            reinterpret_cast<LPARAM>(&create)));
                ASSERT_NE(*made, nullptr);
            }
            ASSERT_EQ(active(), second);
            Chord({VK_CONTROL}, VK_TAB);
        },
        [&] {
            EXPECT_EQ(active(), second);
            // The MDI keys themselves still step: Ctrl+F6.
            Chord({VK_CONTROL}, VK_F6);
        },
        [&] {
            EXPECT_NE(active(), second);
            SendMessageA(MdiClientWindow, WM_MDIDESTROY, WPARAM(first), 0);
            SendMessageA(MdiClientWindow, WM_MDIDESTROY, WPARAM(second), 0);
        },
    };
    EXPECT_EQ(RunSteps(steps), 0);
}

// With a dialog up a document window's system commands do nothing: its
// close box does not close it.
TEST_F(FrameTest, ADialogUpKeepsDocumentWindowsOpen) {
    std::vector<std::function<void()>> steps = {[] {
        MDICREATESTRUCTA create{kDocumentClassName, "Doc", AppInstance, 0, 0, 200, 150, 0, 0};
        HWND doc = reinterpret_cast<HWND>(
            SendMessageA(MdiClientWindow, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&create)));
        ASSERT_NE(doc, nullptr);
        DialogPtr d = OpenDialog(515, 0);
        ASSERT_NE(d, nullptr);
        SendMessageA(doc, WM_SYSCOMMAND, SC_CLOSE, 0);
        EXPECT_TRUE(IsWindow(doc));
        DisposeDialog(&d);
        SendMessageA(doc, WM_SYSCOMMAND, SC_CLOSE, 0);
        EXPECT_FALSE(IsWindow(doc));
    }};
    EXPECT_EQ(RunSteps(steps), 0);
}

TEST_F(FrameTest, OnlyTheOutermostTickRunsTheIdleWork) {
    size_t start = 0;
    std::vector<std::function<void()>> steps = {
        [&] {
            start = CallLog().size();
            Shell().pendingRefresh = kRefreshLocale;
            ASSERT_TRUE(plat::AdvanceClockToNextTimer());
        },
        [&] {
            EXPECT_EQ(LogAfter(start),
                      (std::vector<std::string>{"PollHostConnections", "FlushPendingInvalidations",
                                                "RefreshPass", "IdleDocumentWindows"}));
            EXPECT_EQ(Shell().pendingRefresh, 0);
            // A tick inside a modal loop (a procedure of the frame or a
            // document is still running) polls sharing only.
            start = CallLog().size();
            Shell().menuHelp = 1;
            ++Shell().nesting;
            Send(WM_TIMER, kIdleTimer);
            --Shell().nesting;
            EXPECT_EQ(LogAfter(start), std::vector<std::string>{"PollHostConnections"});
            EXPECT_EQ(Shell().menuHelp, 0);
            // Far past the stack budget (a full-width distance beyond 64 KB,
            // which a 16-bit difference would wrap to a full budget) the
            // poll waits.
            const uintptr_t base = StackBase;
            StackBase = reinterpret_cast<uintptr_t>(__builtin_frame_address(0)) + 0x10000 + 200;
            EXPECT_LT(StackSpace(), 4096);
            start = CallLog().size();
            Send(WM_TIMER, kIdleTimer);
            StackBase = base;
            EXPECT_EQ(LogAfter(start), (std::vector<std::string>{"FlushPendingInvalidations",
                                                                 "IdleDocumentWindows"}));
        },
    };
    EXPECT_EQ(RunSteps(steps), 0);
}

TEST_F(FrameTest, ADocumentThatStaysOpenStopsTheQuit) {
    MakeDatabases({"C:\\Shared.QZ3"});
    HostParticipantRecord guest{};
    std::vector<std::function<void()>> steps = {
        [&] {
            // Offered to a guest that does not leave: the user cancels the
            // wait, the file stays open and so does the program.
            DocumentRecord* d = OpenFileListHead();
            ASSERT_NE(d, nullptr);
            d->hosted = 1;
            ASSERT_TRUE(AddGuestSlot(d, &guest));
            responder.ExpectDialog(530, {}, 2);  // Cancel the wait
            Send(WM_CLOSE);
            EXPECT_TRUE(Logged("QuitApplication"));
            EXPECT_TRUE(IsWindow(FrameWindow));
            EXPECT_EQ(OpenFileCount(), 1);
            EXPECT_FALSE(Quitting());
            // The guest goes; the default user's File > Exit then ends the run.
            RemoveGuestSlot(d, &guest);
            d->hosted = 0;
        },
    };
    EXPECT_EQ(RunSteps(steps, {"C:\\Shared.QZ3"}), 0);
    EXPECT_EQ(OpenFileCount(), 0);
    EXPECT_TRUE(Quitting());
}

TEST_F(FrameTest, HandedOverFilesOpenOnceTheProgramIsFree) {
    MakeDatabases({"C:\\One.QZ3", "C:\\Two Words.QZ3"});
    auto dropped = [] {
        char text[256] = "";
        ML_GetOrleskProfileString("4.0 Preferences", "File Dropped", "", text, sizeof text);
        return std::string(text);
    };
    std::vector<std::function<void()>> steps = {
        [&] {
            // What a second copy leaves: its names in the setting, then 0x5F4.
            ML_AppendOrleskProfileString("4.0 Preferences", "File Dropped", "C:\\One.QZ3");
            SetAppBusy(true);
            Send(kMsgOpenHandedOver);
            SetAppBusy(false);
            EXPECT_EQ(dropped(), "C:\\One.QZ3");
            EXPECT_EQ(OpenFileCount(), 0);
            // A copy started meanwhile appends its own.
            ML_AppendOrleskProfileString("4.0 Preferences", "File Dropped",
                                         "\"C:\\Two Words.QZ3\"");
            PostMessageA(FrameWindow, kMsgOpenHandedOver, 0, 0);
        },
        [&] {
            EXPECT_EQ(OpenFileCount(), 2);
            EXPECT_EQ(dropped(), "");
            EXPECT_EQ(CommandLineText, std::string());
            // Taken once: what is appended after a take waits for the next.
            ML_AppendOrleskProfileString("4.0 Preferences", "File Dropped", "C:\\A.QZ3");
            EXPECT_EQ(TakeHandedOverNames(), "C:\\A.QZ3");
            EXPECT_EQ(TakeHandedOverNames(), "");
        },
    };
    EXPECT_EQ(RunSteps(steps), 0);
    EXPECT_TRUE(waited.size() == 1) << "only the Open dialog of the start waited";
}

TEST(FramePlacementSettingTest, WhatTheFrameLeavesForTheNextStart) {
    const RECT window{10, 20, 610, 420};
    EXPECT_EQ(FramePlacementSetting(true, false, window), std::nullopt);
    EXPECT_EQ(FramePlacementSetting(false, true, window), "");
    EXPECT_EQ(FramePlacementSetting(false, false, window), "10 20 600 400");
    EXPECT_EQ(FramePlacementSetting(false, false, RECT{-4, -4, 96, 46}), "-4 -4 100 50");
}

TEST_F(FrameTest, ThePlacementWrittenAtTheEndOpensTheNextStart) {
    struct Case {
        const char* name;
        const char* setting;  // null: none
        int showCommand;
        bool minimise;        // by the user before the end
        bool maximised;       // as the frame starts
        const char* written;  // null: nothing (the setting as it was)
    };
    const Case cases[] = {
        {"no setting: maximised, and so the next", nullptr, SW_SHOWDEFAULT, false, true, ""},
        {"an empty setting: maximised", "", SW_SHOWDEFAULT, false, true, ""},
        {"a normal frame keeps its rectangle", "30 40 500 300", SW_SHOWNORMAL, false, false,
         "30 40 500 300"},
        {"an iconic frame writes nothing", "1 2 300 200", SW_SHOWNORMAL, true, false,
         "1 2 300 200"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        if (c.setting) ML_WriteOrleskProfileString("4.0 Preferences", "Window", c.setting);
        bool zoomed = false;
        RECT placed{};
        EXPECT_EQ(RunSteps({[&] {
                               zoomed = IsZoomed(FrameWindow);
                               GetWindowRect(FrameWindow, &placed);
                               if (c.minimise) ShowWindow(FrameWindow, SW_MINIMIZE);
                           }},
                           {}, c.showCommand),
                  0);
        EXPECT_EQ(zoomed, c.maximised);
        if (!c.maximised) {
            EXPECT_EQ(placed.left, 30 - (c.minimise ? 29 : 0));
            EXPECT_EQ(placed.bottom - placed.top, c.minimise ? 200 : 300);
        }
        char text[64] = "";
        ML_GetOrleskProfileString("4.0 Preferences", "Window", "", text, sizeof text);
        EXPECT_EQ(ML_GetOrleskProfileStringSize("4.0 Preferences", "Window"),
                  int32_t(std::string(c.written).size() + 1));
        EXPECT_STREQ(text, c.written);
    }
}

TEST_F(FrameTest, AFileOnTheCommandLineOpensInADocumentWindowThatCtrlWCloses) {
    MakeDatabases({"C:\\Shown.QZ3"});
    HWND window = nullptr;
    std::vector<std::function<void()>> steps = {
        [&] {
            DocumentRecord* d = OpenFileListHead();
            ASSERT_NE(d, nullptr);
            window = d->window;
            ASSERT_TRUE(IsWindow(window));
            EXPECT_TRUE(IsWindowVisible(window));
            char text[64] = {};
            GetClassNameA(window, text, sizeof text);
            EXPECT_STREQ(text, kDocumentClassName);
            GetWindowTextA(window, text, sizeof text);
            EXPECT_STREQ(text, "Shown.QZ3");
            // The Window menu lists it (the MDI list under the frame's own
            // items).
            bool listed = false;
            HMENU bar = GetMenu(FrameWindow);
            for (int i = 0; i < GetMenuItemCount(bar); ++i) {
                HMENU menu = GetSubMenu(bar, i);
                for (int j = 0; menu && j < GetMenuItemCount(menu); ++j) {
                    char item[64] = {};
                    GetMenuStringA(menu, UINT(j), item, sizeof item, MF_BYPOSITION);
                    listed = listed || std::string(item).find("Shown.QZ3") != std::string::npos;
                }
            }
            EXPECT_TRUE(listed);
            Chord({VK_CONTROL}, 'W');
        },
        [&] {
            EXPECT_FALSE(IsWindow(window));
            EXPECT_EQ(OpenFileCount(), 0);
        },
    };
    EXPECT_EQ(RunSteps(steps, {"C:\\Shown.QZ3"}), 0);
}

std::string StatusBarText() {
    char text[300] = "";
    SendMessageA(Shell().statusBar, SB_GETTEXTA, 0, reinterpret_cast<LPARAM>(text));
    return text;
}

// Help as a user reaches it: F1 on a highlighted item and on a menu title,
// help mode and the command it turns into help, the Help menu's items, F1
// in a dialog, the status bar's text, and the viewer closed at the end.
TEST_F(FrameTest, HelpAsAUserAsksForIt) {
    std::vector<plat::HelpRequest> asked;
    auto take = [&] {
        auto taken = plat::TakeHelpRequests();
        asked.insert(asked.end(), taken.begin(), taken.end());
    };
    auto lastAsked = [&](UINT command, ULONG_PTR data) {
        take();
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(asked.back().command, command);
        EXPECT_EQ(asked.back().data, data);
        EXPECT_EQ(asked.back().file.substr(asked.back().file.size() - 11), "QXPro40.hlp");
        asked.clear();
    };
    std::vector<std::function<void()>> steps = {
        [&] {
            EXPECT_TRUE(IsWindowVisible(Shell().statusBar));
            take();
            asked.clear();
            Chord({VK_MENU}, 'F');
        },
        [] { plat::PressKey(VK_DOWN); },
        [] {
            EXPECT_EQ(plat::CurrentIdleState().openMenu, "File");
            EXPECT_EQ(StatusBarText(), "Opens an existing database file");
            plat::PressKey(VK_F1);
        },
        [&] {
            // The menu closed and Open's topic was asked for, as the run
            // log says too; nothing opened.
            EXPECT_EQ(plat::CurrentIdleState().openMenu, "");
            lastAsked(HELP_CONTEXT, 0x0202);
            EXPECT_EQ(HelpLines(), std::vector<std::string>{"help HELP_CONTEXT 0x0202"});
            EXPECT_TRUE(ProgramLines().empty());
            plat::PressKey(VK_F10);
        },
        [&] {
            // Only the title is highlighted: F1 leaves it so and asks nothing.
            plat::PressKey(VK_F1);
        },
        [&] {
            take();
            EXPECT_TRUE(asked.empty());
            EXPECT_EQ(Shell().f1State, 0);
            plat::PressKey(VK_ESCAPE);
        },
        [] {
            plat::PressKey(VK_ESCAPE);
            Chord({VK_SHIFT}, VK_F1);
        },
        [] {
            EXPECT_EQ(Shell().helpMode, 1);
            // Open, enabled with no file open (Print is not).
            Chord({VK_CONTROL}, 'O');
        },
        [&] {
            // Open's topic instead of its dialog; help mode is over.
            lastAsked(HELP_CONTEXT, 0x0202);
            EXPECT_EQ(HelpLines(),
                      (std::vector<std::string>{"help HELP_CONTEXT 0x0202", "help mode on",
                                                "help HELP_CONTEXT 0x0202", "help mode off"}));
            EXPECT_TRUE(ProgramLines().empty());
            EXPECT_EQ(Shell().helpMode, 0);
            DoMenuCommand(nullptr, kHelpMenu, kHelpTopicsItem, true);
            lastAsked(HELP_FINDER, 0);
            DoMenuCommand(nullptr, kHelpMenu, kHelpIndexItem, true);
            take();
            ASSERT_EQ(asked.size(), 1u);
            EXPECT_EQ(asked[0].command, UINT(HELP_PARTIALKEY));
            EXPECT_EQ(asked[0].text, "");
            asked.clear();
            DoMenuCommand(nullptr, kHelpMenu, kHelpContentsItem, true);
            EXPECT_EQ(Shell().helpMode, 1);
            // F1 in a dialog's loop: the topic of the context on top, with
            // 0xFFFF in the high word, opened once the loop lets it go.
            PushHelpContext(700);
            MSG key{MdiClientWindow, WM_KEYDOWN, VK_F1, 0, 0, {}};
            EXPECT_FALSE(CallMsgFilterA(&key, MSGF_DIALOGBOX));
            EXPECT_EQ(key.message, UINT(WM_CANCELMODE));
            PopHelpContext();
        },
        [&] {
            lastAsked(HELP_CONTEXT, 0xFFFF02BCu);
            // The topic shown, commands wait for the next idle tick.
            EXPECT_EQ(Shell().menuHelp, 1);
            plat::AdvanceClock(600);
            // A click on the empty client leaves help mode.
            RECT r{};
            GetWindowRect(MdiClientWindow, &r);
            plat::Click({r.left + 40, r.top + 40});
        },
        [] {
            EXPECT_EQ(Shell().helpMode, 0);
            EXPECT_EQ(Shell().menuHelp, 0);
        },
    };
    EXPECT_EQ(RunSteps(steps), 0);
    take();
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back().command, UINT(HELP_QUIT));
}

// The help contexts of the loaded menus' items and pop-ups.
TEST_F(FrameTest, MenuHelpContextsOfTheLoadedMenus) {
    std::vector<std::function<void()>> steps = {[] {
        DocumentRecord find{}, layout{};
        find.windowMode = kModeFind;
        layout.windowMode = kModeLayout;
        const int16_t scripts = ScriptMenuFixedItems();
        const int objects = GetMenuItemCount(ML_GetWinMenuHandle(BarMenu(21)));
        struct Case {
            const char* what;
            DocumentRecord* document;
            uint32_t id;
            bool status;
            uint32_t context;
        };
        const Case cases[] = {
            {"File > Open", nullptr, 0x0202, false, 0x0202},
            {"any font", nullptr, 0xB003, false, 0xB001},
            {"any size", nullptr, 0x0D05, false, 0x0D01},
            {"any colour", nullptr, 0x1204, false, 0x1201},
            {"any script", nullptr, uint32_t(0x0700 | (scripts + 3)), false,
             uint32_t(0x0700 | (scripts + 1))},
            {"Taskloom", nullptr, 0x0701, false, 0x0701},
            {"a listed window", nullptr, 0x0807, false, 0x0805},
            {"Objects' Links", nullptr, 0x1501, false, 0x1501},
            {"Objects' last item", nullptr, uint32_t(0x1500 | objects), false, 0x1506},
            {"a plug-in's preferences", nullptr, 0x1D05, false, 0x1D04},
            {"Help's items in help mode", nullptr, 0x2403, false, 0x2401},
            {"Help's items in the status bar", nullptr, 0x2403, true, 0x2403},
            {"New Record in Find mode", &find, 0x0406, false, 0x10406},
            {"Sort in Find mode", &find, 0x040B, false, 0x040B},
            {"Check Record in Layout mode", &layout, 0x0C02, false, 0x50C02},
            {"Check Record in Find mode", &find, 0x0C02, false, 0x0C02},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            EXPECT_EQ(MenuHelpContext(c.document, c.id, false, c.status, nullptr), c.context);
        }
        // With three recent files listed: the files and Exit.
        apptest::ListRecentFiles(3);
        EXPECT_EQ(MenuHelpContext(nullptr, 0x0211, false, false, nullptr), 0x0211u);
        EXPECT_EQ(MenuHelpContext(nullptr, 0x0212, false, false, nullptr), 0x0211u);
        EXPECT_EQ(MenuHelpContext(nullptr, 0x0214, false, false, nullptr), 0x0210u);
        apptest::ListRecentFiles(0);  // Exit is item 16 again for the default user
        // The pop-ups of the bar: File, then the frame's Window and Help.
        const HMENU bar = GetMenu(FrameWindow);
        const int count = GetMenuItemCount(bar);
        EXPECT_EQ(MenuHelpContext(nullptr, 0, true, true, bar), 0x0200u);
        EXPECT_EQ(MenuHelpContext(nullptr, uint32_t(count - 2), true, true, bar), 0x0800u);
        EXPECT_EQ(MenuHelpContext(nullptr, uint32_t(count - 1), true, true, bar), 0x2400u);
        // The Format menu's Font item opens the Font menu.
        const HMENU format = ML_GetWinMenuHandle(BarMenu(6));
        EXPECT_EQ(MenuHelpContext(nullptr, 0, true, true, format), 0xB000u);
        EXPECT_EQ(MenuHelpContext(nullptr, 1, true, true, format), 0x0D00u);
        // F1 on a context menu's item: the help of the command it stands
        // for; none for the caller's own item.
        ContextMenuShown().entries = {{127, 3, 5}, {127, -1, 0}};
        EXPECT_EQ(MenuHelpContext(nullptr, 0x7F01, false, false, nullptr), 0x0305u);
        EXPECT_EQ(MenuHelpContext(nullptr, 0x7F02, false, false, nullptr), 0u);
        ContextMenuShown().entries.clear();
    }};
    EXPECT_EQ(RunSteps(steps), 0);
}

}  // namespace
