// The menu state: the classification of the situation, the order of the
// per-menu rules, the bar's mode menus and accelerators, and the frame's
// Window and Help menus.
#include "app/shell/menu_state.h"

#include <string>

#include "app/commands/menu_commands.h"
#include "app/docwindow/current_document.h"
#include "app/docwindow/doc_window.h"
#include "app/docwindow/script_menu.h"
#include "app/docwindow/size_palette.h"
#include "app/files/documents.h"
#include "app/layout/selection_summary.h"
#include "app/scripts/script_state.h"
#include "app/shell/application.h"
#include "app/shell/menu_rules.h"
#include "app/support/menu_calls.h"
#include "app/support/menu_state_services.h"
#include "app/support/toolbox_context.h"
#include "app/support/window_calls.h"
#include "app/support/window_events.h"
#include "shell/menu_rule_inputs.h"
#include "win/mdi.h"
#include "win/menus.h"
#include "win/windows.h"

namespace {

// Shared by the whole update: ClassifyMenuState and SyncModeMenus write it, TitleTracked and
// CompareTitles read it, and the rules see it through MenuStateNow. The order of writes within
// AdjustMenus therefore matters.
MenuStateRecord g_state;

constexpr int16_t kBrowseMenus[] = {4, 5, 6};
constexpr int16_t kLayoutMenus[] = {23, 24, 25, 26};
constexpr int16_t kScriptMenu = 7;
// Stored as modeMenuMode when there is no window and the checks have been cleared, to mark that
// the Mode menu is set for no mode.
constexpr uint8_t kNoMode = 4;
// The frame's Window menu: Tile, Cascade, Arrange Icons, then the windows.
constexpr int kWindowMenuFixedItems = 3;
// Positions count from 0, so the fixed items take 0 to 2; the list loop in WindowMenuState starts
// at 4 and leaves position 3 as it is.
constexpr int kFirstWindowListPosition = 4;
constexpr UINT kArrangeIconsCommand = 0x0803;
// High bytes of the command ids by which the two menus are found: 0x0803 >> 8 is 8, and 36 is
// 0x24, so ids 0x2400 to 0x24FF mark the Help menu.
constexpr unsigned kWindowMenuHigh = 8, kHelpMenuHigh = 36;

bool ScriptRunning() {
    return CurrentScript().running != 0;
}

bool ScriptPaused() {
    return CurrentScript().paused != 0;
}

// The first test that matches wins, so the order is the precedence: a modeless dialog outranks a
// running script, and privileges outrank a paused one. A running script counts only in a full
// update, so the check of a single nonzero menu goes on to the later tests.
uint8_t Classify(const DocumentRecord* d) {
    // Privilege classes apply to a full update or a command check. A plain refresh of one menu
    // falls through to the paused or document class.
    const bool privilegesApply = g_state.allMenusUpdate || g_state.commandCheck;
    if (!d || !d->window)
        return FirstNonDialogWindow() ? kMenuClassOtherWindow : kMenuClassNoWindows;
    if (Shell().modelessDialog) return kMenuClassModeless;
    if (ScriptRunning() && g_state.allMenusUpdate) return kMenuClassScript;
    if ((d->privileges & kPrivilegeMenusNone) && privilegesApply) return kMenuClassNoCommands;
    if ((d->privileges & kPrivilegeMenusEditingOnly) && privilegesApply)
        return kMenuClassEditingOnly;
    if (ScriptPaused()) return kMenuClassPaused;
    return kMenuClassDocument;
}

template <size_t N>
void InsertBeforeScriptMenu(const int16_t (&numbers)[N]) {
    // Inserting before the same menu keeps the array's order: 23, then 24, 25 and 26 each land
    // directly before 7. The Script menu has to be in the bar for this to work.
    for (int16_t number : numbers)
        if (MenuHandle menu = MenuHandles(number)) InsertMenu(menu, kScriptMenu);
}

template <size_t N>
void TakeOutOfBar(const int16_t (&numbers)[N]) {
    for (int16_t number : numbers)
        if (MenuHandles(number)) DeleteMenu(number);
}

// The first bar position whose submenu's item (0 or 1) has a command id
// with that high byte.
int16_t FindFrameMenu(HMENU bar, int item, unsigned high) {
    // A null bar counts as zero items, so the search ends with -1, which callers must test for.
    const int count = bar ? GetMenuItemCount(bar) : 0;
    for (int position = 0; position < count; ++position) {
        HMENU sub = GetSubMenu(bar, position);
        // GetMenuItemID gives 0xFFFFFFFF for a missing item or one that opens a submenu; shifted,
        // that is 0xFFFFFF and matches neither high byte.
        if (sub && (GetMenuItemID(sub, item) >> 8) == high) return int16_t(position);
    }
    return -1;
}

HMENU FrameBar() {
    return FrameWindow ? GetMenu(FrameWindow) : nullptr;
}

// Tells WindowMenuState whether Arrange Icons has anything to arrange. Owned children, such as the
// title windows MDI places under icons, are passed over so that they do not count as documents.
bool MinimisedChildWithoutOwner() {
    if (!MdiClientWindow) return false;
    for (HWND child = GetWindow(MdiClientWindow, GW_CHILD); child;
         child = GetWindow(child, GW_HWNDNEXT))
        if (!GetWindow(child, GW_OWNER) && IsIconic(child)) return true;
    return false;
}

// The bar's menus whose title state is tracked: File, Edit, Script and the
// mode menus standing in the bar.
bool TitleTracked(int16_t number) {
    // Relies on barMode, which SyncModeMenus has already brought up to date when CompareTitles
    // runs in the same full update.
    const bool layoutBar = g_state.barMode == kModeLayout;
    if (number >= 4 && number <= 6) return !layoutBar;
    if (number >= 23 && number <= 26) return layoutBar;
    return number == 2 || number == 3 || number == kScriptMenu;
}

// While the field being edited restricts the menus only the File menu's
// title is compared.
void CompareTitles(bool fileMenuOnly, bool* redraw) {
    // 2 and 26 are the lowest and highest numbers TitleTracked accepts, so titleCache is indexed
    // by menu number and needs room up to 26.
    for (int16_t number = 2; number <= 26; ++number) {
        if (!TitleTracked(number) || !MenuHandles(number)) continue;
        if (fileMenuOnly && number != 2) continue;
        // A title is compared with its state at the last comparison. A cached 1 with the menu now
        // disabled stores 0 and asks for a redraw. The flag is raised here but not lowered, so a
        // redraw already due for a changed bar survives.
        const uint8_t enabled = IsMenuEnabled(number) ? 1 : 0;
        if (g_state.titleCache[number] == enabled) continue;
        g_state.titleCache[number] = enabled;
        *redraw = true;
    }
}

// The run log's record of the bar after its mode menus changed: its titles,
// read back from the frame's menu.
void LogBar() {
    HMENU bar = FrameBar();
    if (!bar || !ProgramLogging()) return;
    std::string line = "menu bar:";
    for (int position = 0; position < GetMenuItemCount(bar); ++position) {
        char title[64] = {};
        // The size includes the ending zero, so a title is cut at 63 characters. The titles are
        // joined with "|", after one space behind the colon.
        GetMenuStringA(bar, UINT(position), title, sizeof title, MF_BYPOSITION);
        line += (position ? "|" : " ") + std::string(title);
    }
    ProgramLog(line.c_str());
}

// Adapter through which code holding a MenuStateServices pointer reaches the free functions. The
// leading :: matters: without it the methods would call themselves.
class MenuStateLayer final : public MenuStateServices {
  public:
    void AdjustMenus(DocumentRecord* window, int16_t menu) override { ::AdjustMenus(window, menu); }
    bool IsMenuCommandEnabled(DocumentRecord* window, int16_t menu, int16_t item) override {
        return ::IsMenuCommandEnabled(window, menu, item);
    }
    void RunCommand(DocumentRecord* window, int16_t menu, int16_t item) override {
        // The event packs the menu into the high byte and the item into the low one: menu 5, item
        // 3 gives 0x0503. It is recorded before the command runs, so it precedes whatever the
        // command records.
        RecordHandledEvent("DoMenuCommand", nullptr, menu << 8 | item, 0);
        DoMenuCommand(window, menu, item, true);
    }
};
MenuStateLayer g_layer;

}  // namespace

// Entry point for one menu, or for the full update when menu is 0. A call made while an update is
// under way returns at once, leaving the menus as that update has set them so far. A new early
// return must clear the updating flag, or later calls would do nothing.
void AdjustMenus(DocumentRecord* window, int16_t menu) {
    if (g_state.updating) return;
    g_state.updating = true;
    // Classification comes first because the rules read the class, and it replaces a null window
    // with the front document, which the rules then receive. That may still be null.
    bool redraw = ClassifyMenuState(&window, menu);
    menu_rules::RefreshEditing();
    // Several numbers share one rule, which sets the whole group: asking for 20 runs the File
    // rule, asking for 12 the Edit rule. An unlisted number still gets the classification above,
    // but no rule.
    switch (menu) {
        case 0:
            AllMenusState(window, &redraw);
            break;
        case 2:
        case 20:
        case 22:
        case 28:
            FileMenuState(window);
            break;
        case 3:
        case 10:
        case 12:
        case 21:
            EditMenusState(window);
            break;
        case 4:
        case 5:
        case 23:
        case 24:
        case 25:
        case 26:
            ModeMenusState(window);
            break;
        case 6:
            FormatMenuState(window);
            break;
        case 7:
            ScriptMenuState(window, false);
            break;
        case 8:
            WindowMenuState(window);
            break;
        case 9:
            NavigationMenuState(window);
            break;
        default:
            break;
    }
    // Can happen in a full update only: both reasons ClassifyMenuState reports require menu 0, and
    // AllMenusState runs for no other number.
    if (redraw) DrawMenuBar();
    g_state.updating = false;
}

bool ClassifyMenuState(DocumentRecord** window, int16_t menu) {
    // Must be set before Classify, which reads it to decide on the script and privilege classes.
    g_state.allMenusUpdate = menu == 0;
    if (!*window) *window = FrontDocument();
    // Every file keeps its own Script menu; a full update shows the window's.
    bool scriptMenuSwapped = false;
    if (g_state.allMenusUpdate && *window && (*window)->scriptMenu &&
        MenuHandles(kScriptMenu) != (*window)->scriptMenu) {
        // Installed before SyncModeMenus runs, since the mode menus are placed relative to the
        // Script menu, and before the rules, so that they set the items of the menu now showing.
        InstallScriptMenu((*window)->scriptMenu);
        scriptMenuSwapped = true;
    }
    const uint8_t c = Classify(*window);
    g_state.stateClass = c;
    switch (c) {
        case kMenuClassNoWindows:
        case kMenuClassOtherWindow:
        case kMenuClassModeless:
        case kMenuClassScript:
        case kMenuClassNoCommands:
            // These classes start from disabled menus; the rules that run afterwards may still set
            // individual items and titles.
            DisableDocumentMenus();
            break;
        default:
            break;
    }
    // The Edit and Format rules read what the selected layout objects share.
    const bool documentMenus = c == kMenuClassDocument || c >= kMenuClassPaused;
    // The collection is limited to layout mode and to a full update or menus 3 and 26. It has to
    // precede the rules that read it.
    if (documentMenus && *window && (*window)->windowMode == kModeLayout &&
        (menu == 0 || menu == 3 || menu == 26))
        CollectSelectionAttributes(*window, -1);
    // The short circuit keeps a check of a single menu from rearranging the bar, switching
    // accelerators or showing the size palette.
    const bool barChanged = g_state.allMenusUpdate && SyncModeMenus(*window);
    if (barChanged) LogBar();
    return barChanged || scriptMenuSwapped;
}

// File, Edit and Window (2, 3 and 8) are in neither list and are left to their own rules.
void DisableDocumentMenus() {
    static constexpr int16_t kModeAndScriptMenus[] = {4, 5, 6, 7, 23, 24, 25, 26};
    static constexpr int16_t kSubmenus[] = {9, 10, 11, 12, 13, 14, 15, 18, 19, 20, 21};
    // While the active field restricts the menus, the mode and Script menus keep their present
    // state; the submenus are disabled regardless.
    if (!ActiveFieldRestrictsMenus())
        for (int16_t number : kModeAndScriptMenus) EnableMenu(number, false);
    for (int16_t number : kSubmenus) EnableMenu(number, false);
}

// Brings the bar, the accelerators and the size palette into line with the window's mode. Returns
// true only if the set of mode menus was exchanged, which tells the caller to redraw and log the
// bar.
bool SyncModeMenus(DocumentRecord* window) {
    bool showSize = false;
    uint8_t mode = 0;
    if (window) {
        mode = window->windowMode;
        showSize = (window->windowFlags & kWindowFlagSizePalette) && mode == kModeLayout &&
                   !Shell().modelessDialog;
    } else {
        // With no window there is no mode or view to show, so the checks come off both menus and
        // kNoMode records that.
        static constexpr int16_t kSelectChecks[] = {9, 10}, kModeChecks[] = {1, 2, 4};
        for (int16_t item : kSelectChecks) CheckItem(MenuHandles(kSelectMenu), item, false);
        for (int16_t item : kModeChecks) CheckItem(MenuHandles(kModeMenu), item, false);
        g_state.modeMenuMode = kNoMode;
    }
    const bool layout = mode == kModeLayout;
    // Compares layout against not layout rather than the modes themselves: going from Browse to
    // Find keeps the same menus, while going from Browse to Layout exchanges them.
    const bool changed = layout != (g_state.barMode == kModeLayout);
    if (changed) {
        if (layout) {
            TakeOutOfBar(kBrowseMenus);
            InsertBeforeScriptMenu(kLayoutMenus);
        } else {
            TakeOutOfBar(kLayoutMenus);
            InsertBeforeScriptMenu(kBrowseMenus);
        }
    }
    ShellState& shell = Shell();
    // Set even if the bar did not change, so the accelerator table follows the window's mode after
    // each full update.
    shell.currentAccelerators = layout ? shell.layoutAccelerators : shell.browseAccelerators;
    ShowSizePalette(showSize);
    // Stored after the comparison above, which needs the previous mode, and before CompareTitles,
    // which needs the new one.
    g_state.barMode = mode;
    return changed;
}

// Runs the rules first and compares titles last, so the cache records their final result. When the
// active field restricts the menus, only the File and Window rules run and the other menus keep
// their state.
void AllMenusState(DocumentRecord* window, bool* redraw) {
    FileMenuState(window);
    const bool restricted = ActiveFieldRestrictsMenus();
    if (!restricted) {
        EditMenusState(window);
        ModeMenusState(window);
        FormatMenuState(window);
        NavigationMenuState(window);
        ScriptMenuState(window, true);
        // CompareTitles does not track the Help menu, so a change here has to request the redraw
        // itself.
        if (SetHelpMenuEnabled(!ScriptRunning())) *redraw = true;
    }
    WindowMenuState(window);
    CompareTitles(restricted, redraw);
}

void WindowMenuState(DocumentRecord*) {
    HMENU bar = FrameBar();
    const int16_t position = FindWindowMenuPosition(bar);
    if (position < 0) return;
    HMENU windows = GetSubMenu(bar, position);
    const int count = GetMenuItemCount(windows);
    // A count of 3 or less means no windows are listed, so the title itself is grayed and the
    // items need no setting.
    if (count <= kWindowMenuFixedItems) {
        EnableMenuItem(bar, UINT(position), UINT(MF_BYPOSITION | MF_GRAYED | MF_DISABLED));
        return;
    }
    EnableMenuItem(bar, UINT(position), UINT(MF_BYPOSITION | MF_ENABLED));
    // A paused script locks the window list but not the fixed items above it.
    const UINT listState = ScriptPaused() ? UINT(MF_GRAYED | MF_DISABLED) : UINT(MF_ENABLED);
    for (int item = kFirstWindowListPosition; item < count; ++item)
        EnableMenuItem(windows, UINT(item), UINT(MF_BYPOSITION) | listState);
    // Without MF_BYPOSITION the call goes by command id, so Arrange Icons is found wherever it
    // stands in the menu.
    EnableMenuItem(windows, kArrangeIconsCommand,
                   MinimisedChildWithoutOwner() ? UINT(MF_ENABLED) : UINT(MF_GRAYED));
}

// Returns true only when the state really changed, so that AllMenusState does not redraw the bar
// at each update. Position 0 is treated like -1, as not found.
bool SetHelpMenuEnabled(bool enable) {
    HMENU bar = FrameBar();
    const int16_t position = FindHelpMenuPosition(bar);
    if (position <= 0) return false;
    // For a submenu, GetMenuState returns the item count in the high byte and the flags in the low
    // one; the mask picks out the grayed bit alone.
    const bool enabled = (GetMenuState(bar, UINT(position), UINT(MF_BYPOSITION)) & MF_GRAYED) == 0;
    if (enabled == enable) return false;
    EnableMenuItem(bar, UINT(position), UINT(MF_BYPOSITION | (enable ? MF_ENABLED : MF_GRAYED)));
    return true;
}

int16_t FindWindowMenuPosition(HMENU bar) {
    return FindFrameMenu(bar, 0, kWindowMenuHigh);
}

// Looks at the second item's id, whereas the Window menu is recognised by its first.
int16_t FindHelpMenuPosition(HMENU bar) {
    return FindFrameMenu(bar, 1, kHelpMenuHigh);
}

bool IsActiveDocumentZoomed() {
    return ActiveDocumentHwnd && IsZoomed(ActiveDocumentHwnd);
}

MenuHandle GetAppMenu(int16_t menuId) {
    return GetMenuResource(menuId);
}

// Answers by running the menu's rule and reading the item back, so the call also leaves that menu
// freshly set. Numbers outside the loaded range, or without a handle, count as disabled.
bool IsMenuCommandEnabled(DocumentRecord* window, int16_t menu, int16_t item) {
    if (menu < kFirstLoadedMenu || menu > kLastLoadedMenu || !MenuHandles(menu)) return false;
    ScriptState& script = CurrentScript();
    const uint8_t paused = script.paused;
    // A paused script would put the document in the paused class, so the pause is hidden during
    // the check and put back afterwards.
    script.paused = 0;
    // Makes the privilege classes count although only one menu is being updated; it must be
    // cleared again, or later plain refreshes would apply them too.
    g_state.commandCheck = true;
    AdjustMenus(window, menu);
    g_state.commandCheck = false;
    script.paused = paused;
    // File items from Exit on sit below the listed recent files.
    return IsMenuItemEnabled(menu, menu == kFileMenu ? FileMenuPosition(item) : item);
}

const MenuStateRecord& MenuStateNow() {
    return g_state;
}

// Called by ModeChecksAndTexts once the Mode menu matches the mode, so the next update can skip
// that work.
void SetModeMenuMode(uint8_t mode) {
    g_state.modeMenuMode = mode;
}

// Forgets the cached titles, bar mode and class together, but does not touch the menus themselves.
void ResetMenuBarState() {
    g_state = MenuStateRecord{};
}

// Passes the address of a static object, which stays valid until the program ends.
void InstallMenuStateLayer() {
    (void)InstallMenuStateServices(&g_layer);
}
