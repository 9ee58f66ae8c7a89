// Shared by the custom pop-up menus (internal to QXTOOLS): the window values
// of the pop-up and item windows, a level's tracking state, the tracking
// that one ML_PopUpMenuSelect call runs, and the calls between layout,
// tracking and drawing.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "toolbox/menus.h"
#include "win/types.h"
#include "win/user.h"

namespace popups {

inline constexpr char kPopupClass[] = "QXPRO3POPUP";
inline constexpr char kItemClass[] = "QXPRO3POPUPITEM";

// Window values of a pop-up window, in this order, each of pointer width.
enum PopupValue : int {
    kCurrentItem = 0,  // position of the current item, -1 none
    kPopupMenu,        // the MenuHandle shown
    kPopupStore,       // the menu's item store
    kFirstItem,        // the first item window
    kStateBlock,       // the level's TrackState (local memory)
    kOwnerWindow,      // the caller's window, or the item window that opened this submenu
    kChildPopup,       // the submenu pop-up open now, 0 none
    kPopupValues
};
// Window values of an item window.
enum ItemValue : int {
    kItemPosition = 0,
    kItemAbove,
    kItemBelow,
    kItemLeft,
    kItemRight,
    kItemValues
};

// Private messages between the levels.
enum : UINT {
    kCloseAllLevels = 1526,  // to any pop-up: every level closes, nothing chosen
    kChildPopupIs = 1527,    // wParam: the child pop-up now open (0: none)
    kUnhighlight = 1528,     // to an item window: drawn plain, its pop-up's current item -1
};

// Mouse modes of a level.
enum : uint16_t {
    kModeIdle = 0,
    kModeJustOpened = 1,  // opened with the button down
    kModeDragging = 2,
    kModeStaysOpen = 3,  // opened by a click
    kModeClicked = 4,    // an item was pressed
};

// Tracking state of one pop-up, in a local memory block.
struct TrackState {
    uint16_t reserved;
    uint16_t mode;
    uint32_t openTick;
    HWND capture;  // what had the mouse capture when the level opened
    int32_t openX, openY;
    uint16_t keepClick;
    uint16_t button;  // 2 the left button, otherwise the right
    uint32_t itemCount;
};

constexpr int kMaxLevels = 16;

// The one tracking of the library (ML_PopUpMenuSelect sets it up and clears
// it). Pop-ups of level n are popup[n]; done[n] ends level n's loop.
struct Tracking {
    bool running;
    int level;  // the deepest open level
    HWND popup[kMaxLevels];
    int done[kMaxLevels];
    MenuHandle chosenMenu;
    int chosenPosition;  // -1 none
    HWND caller, second;
    WNDPROC callerProc, secondProc;
    int16_t flags;
    uint16_t keepClick, button;  // the call's, for every level's state
    HFONT normalFont, boldFont;
    int arrowWidth, arrowHeight;
    // A press outside every pop-up, posted again once the menu has closed.
    HWND repostTo;
    UINT repostMessage;
    WPARAM repostKeys;
    POINT repostAt;  // screen
};
Tracking& Track();

inline LONG_PTR Value(HWND w, int index) {
    return GetWindowLongPtrA(w, index * int(sizeof(LONG_PTR)));
}
inline void SetValue(HWND w, int index, LONG_PTR value) {
    SetWindowLongPtrA(w, index * int(sizeof(LONG_PTR)), value);
}
inline HWND ValueWindow(HWND w, int index) {
    return reinterpret_cast<HWND>(Value(w, index));
}
inline MenuHandle PopupMenuOf(HWND popup) {
    return reinterpret_cast<MenuHandle>(Value(popup, kPopupMenu));
}
bool IsPopup(HWND w);
bool IsItem(HWND w);
// The level of a pop-up of this tracking, -1 when none.
int LevelOf(HWND popup);

// ---- Items (popup_layout.cpp) ------------------------------------------------------
struct ItemFacts {
    uint16_t flags;
    bool shown;
    MenuHandle submenu;  // the submenu an item opens, null none
};
ItemFacts FactsOf(MenuHandle menu, int position);
// The item's text for the pop-up: ANSI, flags 1 and 2 applied.
void ItemText(MenuHandle menu, int position, char* text, size_t size);
// Lays the menu out in the pop-up, makes and links its item windows and
// sizes and places the pop-up at (x, y) on the screen; the number of item
// windows. `opener` is the item window that opened a submenu, else null.
uint32_t LayOut(HWND popup, MenuHandle menu, int x, int y, HWND opener);

// ---- Tracking (popup_tracking.cpp) -------------------------------------------------
LRESULT CALLBACK PopupProc(HWND w, UINT m, WPARAM wp, LPARAM lp);
LRESULT CALLBACK ItemProc(HWND w, UINT m, WPARAM wp, LPARAM lp);
// Shows the menu at level `level` with its top-left at (x, y), tracks it
// until the level closes; whether something was chosen.
bool RunLevel(MenuHandle menu, int x, int y, HWND owner, int level, uint16_t mode);

// ---- Drawing (popup_drawing.cpp) ----------------------------------------------------
void PaintItem(HWND item);
void PaintPopupEdge(HWND popup);
// The item's height and width (0, 0 for a hidden item unless flag 8).
SIZE MeasureItem(HWND popup, MenuHandle menu, int position);
// The Windows command id of the item (owner-drawn items' number is its low byte).
UINT ItemCommandId(MenuHandle menu, int position);

}  // namespace popups
