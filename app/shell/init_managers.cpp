// InitManagers: every manager of the program in its fixed order, the menu
// bar among them; and the user's name.
#include <algorithm>
#include <cstring>

#include "app/calc/calc_startup.h"
#include "app/commands/browse_menu_commands.h"
#include "app/docwindow/layout_furniture.h"
#include "app/docwindow/layout_tool_panel.h"
#include "app/docwindow/status_book.h"
#include "app/docwindow/status_metrics.h"
#include "app/docwindow/window_startup.h"
#include "app/exchange/exchange_startup.h"
#include "app/exchange/plugin_callbacks.h"
#include "app/files/file_flushes.h"
#include "app/files/network_client.h"
#include "app/files/recent_files.h"
#include "app/layout/layout_startup.h"
#include "app/records/records_startup.h"
#include "app/records/value_lists.h"
#include "app/scripts/script_runner.h"
#include "app/shell/application.h"
#include "app/shell/file_types.h"
#include "app/shell/menu_bar.h"
#include "app/shell/shell_services.h"
#include "app/shell/splash_text.h"
#include "app/support/app_preferences.h"
#include "app/support/big_ctl.h"
#include "app/support/colours.h"
#include "app/support/dialog_manager.h"
#include "app/support/popup_menu_calls.h"
#include "app/support/resource_access.h"
#include "app/support/scrap_calls.h"
#include "app/support/toolbox_context.h"
#include "shell/steps.h"
#include "toolbox/intl_text.h"
#include "toolbox/settings.h"
#include "toolbox/splash.h"

using shell_steps::Named;
using shell_steps::Step;

namespace {

constexpr const char* kPreferences = "4.0 Preferences";
constexpr const char* kUserNameKey = "User Name";
// The default of the user-name read: bytes no user types, so that it tells
// an absent setting from any stored name.
constexpr char kNoUserName[] = "\x8C\xA7\xB6\xC4\xA9\xBD\xC5";
// Counts the bytes of the name without its length byte.
constexpr size_t kUserNameMax = 31;
constexpr int16_t kWordsList = 11, kUnknownItem = 19;
constexpr int16_t kFontsSection = 2070;

// Starts the network client only if the settings name a protocol. Otherwise it returns at once and
// networkClientStarted keeps the 0 that InitDevices gave it. InitUserName must have run first,
// because the client is given the shell's user name.
void StartNetwork() {
    uint8_t protocol[256];
    char text[256] = "";
    // The number of characters read becomes the length byte, which makes protocol a Pascal string
    // for the splash text.
    protocol[0] =
        uint8_t(ML_GetOrleskProfileString(kPreferences, "Network Protocol", "", text, sizeof text));
    std::memcpy(protocol + 1, text, protocol[0]);
    if (!protocol[0]) return;
    ShowSplashText(kSplashLoading, protocol);
    uint8_t name[256];
    // Gives the client a buffer of its own instead of a pointer into the shell's state.
    std::memcpy(name, Shell().userName, sizeof Shell().userName);
    const bool started = Step("StartNetworkClient", [&] { return StartNetworkClient(name); });
    // A failed start does not end the program: it is kept as a cleared flag and shown on the
    // splash screen.
    ApplicationFlags().networkClientStarted = started;
    ShowSplashText(started ? kSplashLoaded : kSplashLoadFailed, protocol);
}

}  // namespace

// Takes the name from the settings, or from the registration when no setting exists, and passes it
// to SetShellUserName. The text in name is in the Windows set in both cases, so one conversion at
// the end gives the Macintosh form the shell keeps.
void InitUserName() {
    char name[256] = "";
    ML_GetOrleskProfileString(kPreferences, kUserNameKey, kNoUserName, name, sizeof name);
    // Equal to the default means the setting is absent. A setting stored as empty does not match,
    // so it skips the registered name and ends as the word for an unknown user.
    if (std::strcmp(name, kNoUserName) == 0) {
        // The registered name is in the Macintosh set; the setting holds
        // Windows text like every other.
        uint8_t registered[256];
        const int16_t length = GetOrleskUserName(registered);
        // Converts in place; the same length is used for the copy that follows.
        MapText(registered + 1, length, kMapMacToWin, 0);
        std::memcpy(name, registered + 1, size_t(length));
        name[length] = 0;
        // An empty registered name is not stored, so the setting stays absent and the next start
        // looks at the registration again.
        if (length) ML_WriteOrleskProfileString(kPreferences, kUserNameKey, name);
    }
    uint8_t mac[256];
    // Cuts the name before converting it: 40 characters give a length byte of 31, and a shorter
    // name keeps its own length.
    mac[0] = uint8_t(std::min(std::strlen(name), kUserNameMax));
    std::memcpy(mac + 1, name, mac[0]);
    MapText(mac + 1, mac[0], kMapWinToMac, 0);
    SetShellUserName(mac);
}

// Takes a Pascal string in the Macintosh set and stores at most 31 bytes of it. The shell's name
// is replaced at once, and an empty one falls back to a word from the string lists.
void SetShellUserName(const uint8_t* name) {
    uint8_t* user = Shell().userName;
    user[0] = uint8_t(std::min<size_t>(name[0], kUserNameMax));
    std::memcpy(user + 1, name + 1, user[0]);
    // Item 19 of the word list stands in for an empty name, cut to the same 31 bytes.
    if (!user[0]) {
        uint8_t unknown[256];
        GetIndexedString(unknown, kWordsList, kUnknownItem);
        user[0] = uint8_t(std::min<size_t>(unknown[0], kUserNameMax));
        std::memcpy(user + 1, unknown + 1, user[0]);
    }
}

// Needs the frame window, the MDI client and the colour flag, so InitDevices and InitMainWindows
// come first. Step results are dropped or kept as flags, and the function returns true.
bool InitManagers() {
    ShellState& s = Shell();
    s.frameActive = 1;
    SetMouseCaptured(false);
    s.pendingRefresh = 0;
    (void)Step("InitUserName", InitUserName);
    (void)Step("SeedSettingsSection 4.0 Fonts", [] { SeedSettingsSection(kFontsSection); });
    (void)Step("RegisterFileTypes", RegisterFileTypes);
    Named("OpenPort");
    (void)Step("InitScreenState", InitScreenState);
    InitFormatDefaults();
    InitLocaleFormats();
    InitFindAndSort();
    InitRecordScan();
    FormulaCharTables();
    (void)Step("InitColors", [] { InitColors(ApplicationFlags().colourDisplay != 0); });
    (void)Step("InitScrap", [] { return InitScrap(FrameWindow, Colours().appPalette) == noErr; });
    InitClipboardCommands();
    (void)Step("InitBigCtl", InitBigCtl);
    InitStatusArea();
    InitLayoutFurniture();
    ResetLayoutTools();
    // The status area reaches the find command through this callback.
    SetStatusFindAction(PerformFindFromWindow);
    InitDocumentFrames();
    InitPrinting();
    Named("CatalogKey");
    (void)Step("InitValueLists", InitValueLists);
    InitLayoutSlots();
    BeginMovies();
    (void)Step("LoadMenuBar", LoadMenuBar);
    InitScriptRunner();
    (void)Step("InitDialogClasses", InitDialogClasses);
    InitSpellingGlue();
    ResetPictureImport();
    ResetSpellingState();
    InitFieldEditor();
    InitRecordBatches();
    (void)Step("ResetLastValueList", ResetLastValueList);
    InitTranslators();
    (void)Step("LoadPreferences", [] {
        LoadPreferences(kPreferencesApp);
        // The interval comes from the preferences just loaded, so it has to be set after
        // LoadPreferences.
        SetFlushInterval(Preferences().idleSaveTicks);
    });
    (void)Step("InitRecentFiles", InitRecentFiles);
    Named("ClearRecordAccessCache");
    // Stands after InitUserName, whose result it passes to the client.
    StartNetwork();
    Named("ClosePort");
    Named("ClearRecordAccessValues");
    ApplicationFlagsRecord& f = ApplicationFlags();
    // OLE is tied to both windows, which therefore must exist by now.
    f.oleReady = InitOleContainer(FrameWindow, MdiClientWindow);
    // Dragging is set up only when OLE is ready; otherwise dragReady keeps the 0 from InitDevices.
    if (f.oleReady) f.dragReady = Step("DragInit", [] { return true; });
    return true;
}
