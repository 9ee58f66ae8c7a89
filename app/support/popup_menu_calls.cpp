// Pop-up menus: the choice between the toolbox's pop-up window and the
// window system's, the sub-menus relinked around the tracking, and the
// chosen command taken from the frame's queue and decoded.
#include "app/support/popup_menu_calls.h"

#include "app/support/help_contexts.h"
#include "app/support/menu_calls.h"
#include "app/support/support_state.h"
#include "app/support/toolbox_context.h"
#include "toolbox/font_menu.h"
#include "toolbox/popup_menus.h"
#include "win/menus.h"
#include "win/messages.h"
#include "win/metrics.h"
#include "win/user.h"
#include "win/version.h"

namespace {

constexpr int16_t kScriptMenuId = 7, kFontMenuId = 11;
// An item with this command key opens a sub-menu, and its mark holds that sub-menu's id.
constexpr uint8_t kSubmenuKey = 0x1B;
constexpr int16_t kFontDialogItem = 0xFFF;
constexpr int16_t kFontDialogHelp = int16_t(0xF300);
constexpr int kDefaultExclusion = 50;

struct SystemKind {
    bool before4;    // a system older than 4.0
    bool windows95;  // the 4.0 shell without NT
};

SystemKind System() {
    // The low byte holds the major version, and the top bit is clear on NT. NT 4.0 is therefore
    // neither before4 nor windows95.
    const DWORD version = GetVersion();
    const unsigned major = version & 0xFF;
    const bool nt = (version & 0x80000000u) == 0;
    return {major < 4, !nt && major >= 4};
}

// The id a tracked pop-up posted to the frame: taken off the queue. 0 when
// none was posted.
uint16_t TakePostedCommand() {
    MSG m{};
    // Only a WM_COMMAND for the frame is looked for. Removing it keeps the frame from carrying out
    // the same choice a second time.
    if (!FrameWindow || !PeekMessageA(&m, FrameWindow, WM_COMMAND, WM_COMMAND, PM_REMOVE)) return 0;
    return LOWORD(m.wParam);
}

int32_t DecodeCommand(MenuHandle menu, uint16_t id) {
    if (id == 0 || id == 0xFFFF) return 0;
    // Class 0 menus use plain item numbers as ids, so the menu's own id supplies the high word:
    // item 3 of menu 100 gives 100 << 16 | 3.
    if (MenuPopupClass(GetMenuID(menu)) == 0) return int32_t(GetMenuID(menu)) << 16 | id;
    // Font menu ids carry bit 15 ((11 << 12) | 0x8000 | item, the dialog's
    // entry 0xFFF).
    if (id & 0x8000) {
        // The low 12 bits are the item: 0xB005 is item 5 of the font menu.
        int16_t item = int16_t(id & 0x0FFF);
        if (item == kFontDialogItem) {
            // The help context covers just the dialog, so the push and pop must stay paired around
            // it.
            PushHelpContext(kFontDialogHelp);
            (void)DoFontMenuDialog(MenuHandles(kFontMenuId));
            PopHelpContext();
            // The dialog has already run, so the caller gets the font menu with item 0.
            item = 0;
        }
        return int32_t(kFontMenuId) << 16 | item;
    }
    // For the remaining menus the high byte is the menu and the low byte the item: 0x4203 is item
    // 3 of menu 66. That may be a sub-menu and not the menu tracked.
    return int32_t(id >> 8) << 16 | (id & 0xFF);
}

}  // namespace

// The class steers the rest of the file. Class 0 is inserted as the toolbox kind and has plain
// item ids, class 1 is left in the menu list as it is, and class 2 is taken out and reinserted
// around the tracking.
int16_t MenuPopupClass(int16_t menuId) {
    switch (menuId) {
        case kScriptMenuId:
        case 100:
        case 254:
            return 0;
        case 17:
        case 18:
        case 66:
        case 67:
        case 68:
        case 69:
            return 1;
        default:
            return 2;
    }
}

void PrepareHierMenus(MenuHandle menu, int16_t flags, bool preparing) {
    if (!menu) return;
    for (int16_t item = 1; item <= CountMItems(menu); ++item) {
        uint8_t key = 0, mark = 0;
        (void)GetItemCmd(menu, item, &key);
        if (key != kSubmenuKey) continue;
        GetItemMark(menu, item, &mark);
        // Sub-menus are handled before their parent, to any depth. One whose id is not in the menu
        // list comes back null and is passed over.
        PrepareHierMenus(GetMenuHandle(int16_t(mark)), flags, preparing);
        // Mark and key are set again once the sub-menu has been reinserted, so that the item is
        // tied to its new insertion.
        SetItemMark(menu, item, mark);
        SetItemCmd(menu, item, key);
    }
    const int16_t kind = MenuPopupClass(GetMenuID(menu));
    if (kind != 1) {
        DeleteMenu(GetMenuID(menu));
        // The flags hold only for the tracking; the second pass inserts with 0 and so undoes them.
        const int16_t insertFlags =
            preparing ? int16_t(kind == 0 ? flags | kPopUpToolboxKind : flags) : int16_t(0);
        (void)M_InsertMenu(menu, -1, insertFlags);
    }
    if (flags & kPopUpRecalcSize) ML_CalcMenuSize(menu, flags);
}

int32_t PopUpMenuSelectEx(MenuHandle menu, int16_t top, int16_t left, int16_t button, int16_t flags,
                          HWND window, int16_t dismiss) {
    SupportLayerState& state = SupportState();
    // Each way out below must clear this flag again, or InPopUpMenu would go on answering true.
    state.inPopUpMenu = true;
    if (state.mouseCaptured) {
        // A capture still held would keep mouse input from the menu's own tracking.
        ReleaseCapture();
        state.mouseCaptured = false;
    }
    const SystemKind system = System();
    // On these systems the toolbox tracks class 0 menus itself and returns the choice, so no
    // relinking or decoding is needed.
    if (system.before4 && MenuPopupClass(GetMenuID(menu)) == 0) {
        const int32_t chosen =
            ML_PopUpMenuSelect(menu, top, left, window, FrameWindow, dismiss, button, flags);
        state.inPopUpMenu = false;
        return chosen;
    }
    // Paired with the call after the tracking, which takes the same flags and must run even when
    // nothing was chosen.
    PrepareHierMenus(menu, flags, true);
    TPMPARAMS exclusion{sizeof(TPMPARAMS), {}};
    const Rect& own = state.popUpExclusionRect;
    if (flags & kPopUpUseExclusion)
        exclusion.rcExclude = {own.left, own.top, own.right, own.bottom};
    else
        exclusion.rcExclude = {left - kDefaultExclusion, top - kDefaultExclusion,
                               left + kDefaultExclusion, top + kDefaultExclusion};
    UINT tracking = button == 2 ? TPM_LEFTBUTTON : TPM_RIGHTBUTTON;
    int y = top;
    // The 4.0 shell can align the menu's bottom edge itself. Elsewhere the height is estimated: 5
    // items at 20 pixels move the top up by 100.
    if (flags & kPopUpUpward) {
        if (system.windows95)
            tracking |= TPM_BOTTOMALIGN;
        else
            y -= CountMItems(menu) * GetSystemMetrics(SM_CYMENU);
    }
    // The 4.0 shell gets a rectangle only on request; other systems also get the default square
    // around the point.
    const bool excluded = (flags & kPopUpUseExclusion) || !system.windows95;
    int32_t chosen = 0;
    // The call reports only success, as it is not asked to return the command. The choice arrives
    // as a posted message and must be fetched right after. On failure the result stays 0.
    if (TrackPopupMenuEx(ML_GetWinMenuHandle(menu), tracking, left, y, FrameWindow,
                         excluded ? &exclusion : nullptr))
        chosen = DecodeCommand(menu, TakePostedCommand());
    PrepareHierMenus(menu, flags, false);
    state.inPopUpMenu = false;
    return chosen;
}

int32_t PopUpMenuSelect(MenuHandle menu, int16_t top, int16_t left, int16_t, int16_t button,
                        int16_t flags) {
    // The unnamed fourth argument is ignored, and the window is that of the current port, if there
    // is one.
    return PopUpMenuSelectEx(menu, top, left, button, flags,
                             CurrentPort ? CurrentPort->window : nullptr, 0);
}

bool InPopUpMenu() {
    return SupportState().inPopUpMenu;
}

void SetMenusAdjustOnOpen(bool on) {
    SupportState().menusAdjustOnOpen = on;
}
bool MenusAdjustOnOpen() {
    return SupportState().menusAdjustOnOpen;
}

Rect& PopUpExclusionRect() {
    // The caller writes to the shared rectangle through this reference. It is read only when
    // kPopUpUseExclusion is set.
    return SupportState().popUpExclusionRect;
}

void SetMouseCaptured(bool captured) {
    // This records the state without capturing anything; PopUpMenuSelectEx relies on it to know
    // whether to release the mouse.
    SupportState().mouseCaptured = captured;
}

bool MouseCaptured() {
    return SupportState().mouseCaptured;
}
