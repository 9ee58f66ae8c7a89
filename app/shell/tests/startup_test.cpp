// The program's start-up and shut-down run whole in this process: the order
// of their steps, the ways start-up fails, and what the start leaves in the
// settings, the registry and the menu bar.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/commands/line_width_menu.h"
#include "app/shell/application.h"
#include "app/shell/menu_bar.h"
#include "app/support/call_log.h"
#include "app/support/menu_calls.h"
#include "app/support/toolbox_context.h"
#include "program_fixture.h"
#include "toolbox/menus.h"

namespace {

using apptest::ProgramTest;

// The start-up and shut-down, step by step in groups, as one start with
// no file named and a quit through File > Exit runs them.
const std::vector<std::string> kEntry = {"ResetModalState", "SetModelessDialogHook",
                                         "LoadResourceLibrary"};
// The first entry names the stage and the rest are the steps logged inside it. An entry that
// carries an argument is one string, so the class name after the space has to match too. The class
// registrations stand in their order, which the failure tests below rely on: a refusal of
// QXPROFLOAT ends the log before QXPRO3POPUPLIST.
const std::vector<std::string> kInitApplication = {"InitApplication",
                                                   "Ctl3dLoad",
                                                   "Ctl3dAutoSubclass",
                                                   "InitCommonControls",
                                                   "RegisterWheelMessage",
                                                   "ShowOrleskScreen",
                                                   "RegisterWindowClass QXPRO3APP",
                                                   "RegisterWindowClass QXPRO3DOC",
                                                   "RegisterWindowClass QXPROFLOAT",
                                                   "RegisterWindowClass QXPRO3POPUPLIST"};
// LoadSpeller stands ahead of the stage's own entry because it is logged before InitMainWindows.
// The split into groups has no effect on the comparison, which sees one joined list.
const std::vector<std::string> kInitMainWindows = {"LoadSpeller",       "InitMainWindows",
                                                   "MemInitZone",       "InitStandardPatterns",
                                                   "QDrawCacheInit",    "InitWindows",
                                                   "InitMenus",         "InitCharset",
                                                   "InitToolUtil",      "AllocateOpenFileTables",
                                                   "CreateFrameWindow", "ClearClosePending",
                                                   "StartContextHelp",  "NoteActivationTick",
                                                   "CreateMdiClient",   "CreateStatusBar"};
const std::vector<std::string> kInitDevices = {"InitDevices",
                                               "SeedSettingsSection 4.0 TrueType",
                                               "SeedSettingsSection 4.0 FontSubstitutes",
                                               "InitFonts",
                                               "ClearHelpMode",
                                               "WinSoundInit",
                                               "StartEngine"};
// OpenPort and ClosePort bracket most of this stage, and ClearRecordAccessValues comes just after
// the port is closed. LoadMenuBar has to precede MakePatternMenu and MakeColorMenu, which work on
// menus that it loads.
const std::vector<std::string> kInitManagers = {"InitManagers",
                                                "InitUserName",
                                                "SeedSettingsSection 4.0 Fonts",
                                                "RegisterFileTypes",
                                                "OpenPort",
                                                "InitScreenState",
                                                "InitFormatDefaults",
                                                "InitLocaleFormats",
                                                "InitFindAndSort",
                                                "InitRecordScan",
                                                "FormulaCharTables",
                                                "InitColors",
                                                "InitScrap",
                                                "InitClipboardCommands",
                                                "InitBigCtl",
                                                "InitDocumentFrames",
                                                "InitPrinting",
                                                "CatalogKey",
                                                "InitValueLists",
                                                "InitLayoutSlots",
                                                "BeginMovies",
                                                "LoadMenuBar",
                                                "MakePatternMenu",
                                                "MakeColorMenu",
                                                "InitScriptRunner",
                                                "InitDialogClasses",
                                                "InitSpellingGlue",
                                                "ResetPictureImport",
                                                "ResetSpellingState",
                                                "InitFieldEditor",
                                                "InitRecordBatches",
                                                "ResetLastValueList",
                                                "InitTranslators",
                                                "LoadPreferences",
                                                "InitRecentFiles",
                                                "ClearRecordAccessCache",
                                                "ClosePort",
                                                "ClearRecordAccessValues",
                                                "InitOleContainer",
                                                "FreeMemoryReserve"};
// NewDatabaseDialog and ChooseFileToOpen belong to a start with no file named. RunMessageLoop is
// the last entry of the start; what follows it in the log comes from the quit.
const std::vector<std::string> kInitDocuments = {
    "InitDocuments",          "InitTempFolder",    "ClearDocuments",        "ClearQuitRequest",
    "ResetFieldEntry",        "ResetCalculations", "InstallRecordCallback", "InitDragSettings",
    "ResetDocumentState",     "AdjustMenus",       "LoadPlugins",           "SetCursorKind 0",
    "PrepareLineMenuMetrics", "ShowMainWindows",   "OpenStartupDocuments",  "NewDatabaseDialog",
    "ChooseFileToOpen",       "RestoreCursor",     "SetIdleTimer",          "LoadAccelerators",
    "RunMessageLoop"};
// SaveRecentFiles is listed twice on purpose: once after QuitApplication and again after
// ShutdownApplication. The resource library, loaded in the entry group before the other stages, is
// released next to last, after the steps that end the managers, the engine and the speller.
const std::vector<std::string> kQuitAndShutdown = {
    "SetCursorKind 0",      "AdjustMenus",        "DismissPopupList",      "QuitApplication",
    "SaveRecentFiles",      "EndContextHelp",     "MenuShutdown",          "StopScrap",
    "ShutdownApplication",  "SetCursorKind 4",    "EndSpelling",           "UnloadPlugins",
    "SaveRecentFiles",      "EndMovies",          "EndDragManager",        "DisposeDocumentFrames",
    "DisposeLayoutSlots",   "DisposeFieldEditor", "EndOleContainer",       "StopSharing",
    "FreeWorkSlots",        "ShutdownEngine",     "DisposeScriptRunner",   "DisposeDialogClasses",
    "DisposeScratchRegion", "DeleteAppPalette",   "QDrawCacheClose",       "MemFreeZone",
    "UnloadSpeller",        "Ctl3dUnregister",    "UnloadResourceLibrary", "OrleskShutdown"};

// Joins the groups into one list and compares it with the whole call log, so a missing, added,
// repeated or moved step fails the test, also where two groups meet. A step added to the start or
// the shut-down needs its entry in the group where it runs.
TEST_F(ProgramTest, StartAndQuitRunTheStepsInTheirOrder) {
    EXPECT_EQ(Run(), 0);
    std::vector<std::string> expected;
    // The order of the pointers here is the order in which the groups are expected to run.
    for (const auto* section : {&kEntry, &kInitApplication, &kInitMainWindows, &kInitDevices,
                                &kInitManagers, &kInitDocuments, &kQuitAndShutdown})
        expected.insert(expected.end(), section->begin(), section->end());
    EXPECT_EQ(CallLog(), expected);
    // The Open dialog was offered once, and cancelled.
    ASSERT_EQ(waited.size(), 1u);
    // The size was asserted just before, since indexing an empty vector is undefined.
    EXPECT_NE(waited[0].find("Open"), std::string::npos) << waited[0];
}

// Makes one step fail per case and expects the refused call to be the last one logged. That shows
// both that no later step ran and that no shut-down step followed: with LoadSpeller refused, for
// example, InitMainWindows must not appear.
TEST_F(ProgramTest, AFailedStepEndsStartUpWithoutShutdown) {
    struct Case {
        const char* refused;
        // Tells whether standard error must contain "cannot be created". False rules out that
        // phrase, not other output.
        bool reasonOnStandardError;
    };
    // Each name has to equal a log entry exactly, argument included, because it is also compared
    // with the end of the log. The cases need not follow the start-up order.
    const Case cases[] = {
        {"LoadResourceLibrary", false},
        {"LoadSpeller", false},
        {"RegisterWindowClass QXPROFLOAT", false},
        {"ShowOrleskScreen", false},
        {"CreateFrameWindow", true},
        {"CreateMdiClient", true},
        {"CreateStatusBar", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refused);
        // GoogleTest has already called SetUp for this test, so each round first closes the
        // running fixture and opens a new one. The last SetUp is matched by the framework's own
        // TearDown.
        TearDown();
        SetUp();
        RefuseCall(c.refused);
        // GoogleTest allows one capture of standard error at a time, so each round has to fetch
        // its text before the next one begins.
        testing::internal::CaptureStderr();
        EXPECT_EQ(Run(), kExitStartupFailed);
        const std::string error = testing::internal::GetCapturedStderr();
        // Calling back() on an empty log would be undefined, so an empty log ends the test here.
        ASSERT_FALSE(CallLog().empty());
        EXPECT_EQ(CallLog().back(), c.refused);
        EXPECT_EQ(error.find("cannot be created") != std::string::npos, c.reasonOnStandardError)
            << error;
    }
}

// Here the window system itself refuses the registration, where the test above has the call
// refused by name. The log must still end with the failing class.
TEST_F(ProgramTest, AClassTheSystemRefusesEndsStartUp) {
    // Another class of that name and instance makes the registration fail.
    WNDCLASSA taken{};
    taken.lpfnWndProc = DefWindowProcA;
    taken.hInstance = GetModuleHandleA(nullptr);
    taken.lpszClassName = kPaletteClassName;
    // RegisterClassA returns 0 on failure. Without this class in place the start would not be
    // refused, so the test stops here.
    ASSERT_NE(RegisterClassA(&taken), 0);
    EXPECT_EQ(Run(), kExitStartupFailed);
    EXPECT_EQ(CallLog().back(), "RegisterWindowClass QXPROFLOAT");
}

// The menus have to be examined while the program runs, so the checks sit in the user hook and
// take place during Run. Once Run has returned, the same menus must be gone.
TEST_F(ProgramTest, MenuBarStandsBeforeWindowAndHelpAndGoesWithTheFrame) {
    bool looked = false;
    user = [&](const plat::IdleState& state) {
        // Waits for the frame to be the active window, and does its checks a single time. A second
        // pass would fail, because the first one takes 9 out of the size table.
        if (looked || state.active != FrameWindow) return false;
        looked = true;
        HMENU bar = GetMenu(FrameWindow);
        std::vector<std::string> titles;
        for (int i = 0; i < GetMenuItemCount(bar); ++i) {
            // Starts empty, so a title that cannot be read shows up as an empty string in the
            // comparison. Items are asked for by position, as those that open submenus have no
            // command number to go by.
            char title[64] = "";
            GetMenuStringA(bar, UINT(i), title, sizeof title, MF_BYPOSITION);
            titles.push_back(title);
        }
        // The ampersands are part of the stored text and mark the access keys, so they are
        // compared as well.
        EXPECT_EQ(titles, (std::vector<std::string>{"&File", "&Edit", "&Mode", "&Select", "Forma&t",
                                                    "S&cript", "&Window", "&Help"}));
        for (int16_t n = kFirstBarMenu; n <= kLastBarMenu; ++n) {
            SCOPED_TRACE(n);
            if (n == 8) continue;  // no menu 8 in the resources
            EXPECT_NE(BarMenu(n), nullptr);
            const bool listed = GetMenuHandle(n) != nullptr;
            // BarMenu knows menus 23 to 26, but the menu list must not: 22 is found through
            // GetMenuHandle, 23 and 26 are not, and 27 is found again.
            EXPECT_EQ(listed, n < 23 || n > 26);
        }
        EXPECT_GT(CountMItems(BarMenu(kFontMenu)), 0);
        // The line-width menu got its pictures from the third item on.
        MenuHandle widths = BarMenu(kLineWidthMenu);
        EXPECT_EQ(GetItemBitmap(widths, 2), nullptr);
        // Menu items count from 1, so the last one is the count itself.
        for (int16_t item = 3; item <= CountMItems(widths); ++item)
            EXPECT_NE(GetItemBitmap(widths, item), nullptr) << item;
        // A reference to the program's own table, not a copy: the second comparison below sees the
        // new contents through it.
        const FontSizeTable& sizes = FontSizes();
        EXPECT_EQ(std::vector<int16_t>(sizes.sizes, sizes.sizes + sizes.count),
                  (std::vector<int16_t>{6, 8, 9, 10, 12, 14, 18, 24, 36, 48, 72}));
        EXPECT_EQ(ScriptMenuFixedItems(), 2);
        // Start-up made the help cursor (the library's, where the system has none).
        EXPECT_NE(Shell().helpCursor, nullptr);
        // A size item that is no number is left out of the table.
        SetItem(BarMenu(kSizeMenu), 3,
                reinterpret_cast<const uint8_t*>("\x04"
                                                 "Nine"));
        // Builds the table again from the menu's text. Item 3 stood for 9, after 6 and 8; it now
        // holds a Pascal string, the length byte 4 and then Nine. Its entry drops out and 10 moves
        // up, which leaves ten sizes of the eleven.
        ReadFontSizeTable();
        EXPECT_EQ(std::vector<int16_t>(sizes.sizes, sizes.sizes + sizes.count),
                  (std::vector<int16_t>{6, 8, 10, 12, 14, 18, 24, 36, 48, 72}));
        return false;
    };
    EXPECT_EQ(Run(), 0);
    // Without this the test would pass even if the frame had never become active and no check had
    // run.
    EXPECT_TRUE(looked);
    // Menu 8 needs no exception here, since a menu that was not loaded and one that was released
    // both give null.
    for (int16_t n = kFirstBarMenu; n <= kLastBarMenu; ++n) EXPECT_EQ(BarMenu(n), nullptr) << n;
}

}  // namespace
