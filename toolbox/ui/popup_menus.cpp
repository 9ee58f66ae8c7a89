// The window classes of the custom pop-up menus and ML_PopUpMenuSelect: one
// tracking at a time, with its fonts, the arrow bitmap's size and the
// filter on the caller's windows set up before and cleared after.
#include "toolbox/popup_menus.h"

#include <algorithm>
#include <cstring>

#include "core/library_state.h"
#include "toolbox/font_table.h"
#include "toolbox/ports.h"
#include "ui/menu_items.h"
#include "ui/popup_internal.h"
#include "win/windows.h"

namespace popups {

Tracking& Track() {
    static Tracking tracking{};
    return tracking;
}

namespace {

struct PopupClass {
    const char* name;
    WNDPROC proc;
    UINT style;
    int values;
};
const PopupClass kClasses[] = {
    {kPopupClass, PopupProc, CS_GLOBALCLASS | CS_SAVEBITS, kPopupValues},
    {kItemClass, ItemProc, CS_GLOBALCLASS | CS_CLASSDC, kItemValues},
};

bool HasClass(HWND w, const char* name) {
    char found[32] = {};
    return w && GetClassNameA(w, found, sizeof found) && std::strcmp(found, name) == 0;
}

// The deepest open pop-up, found by its class and followed through its
// child pop-ups.
HWND DeepestPopup() {
    HWND popup = FindWindowA(kPopupClass, nullptr);
    for (HWND child = popup; child; child = ValueWindow(child, kChildPopup)) popup = child;
    return popup;
}

// The caller's windows keep their captions active while a level tracks.
LRESULT CALLBACK Filter(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    Tracking& t = Track();
    if (m == WM_NCACTIVATE) {
        HWND deepest = DeepestPopup();
        const int level = LevelOf(deepest);
        const auto* state =
            deepest ? reinterpret_cast<const TrackState*>(Value(deepest, kStateBlock)) : nullptr;
        if (state && state->mode != kModeIdle && level >= 0 && !t.done[level]) return TRUE;
    }
    WNDPROC saved = w == t.caller ? t.callerProc : t.secondProc;
    return saved ? CallWindowProcA(saved, w, m, wp, lp) : DefWindowProcA(w, m, wp, lp);
}

WNDPROC Subclass(HWND w) {
    if (!w) return nullptr;
    return reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Filter)));
}

void Unsubclass(HWND w, WNDPROC saved) {
    if (w && saved && IsWindow(w) &&
        GetWindowLongPtrA(w, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(Filter))
        SetWindowLongPtrA(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(saved));
}

// Flag 4: the system's menu font (Windows 4) or the system font's height and
// face; otherwise font 1 of the font table at 8 pixels.
LOGFONTA MenuLogFont(int16_t flags) {
    LOGFONTA font{};
    if (flags & kPopupMenuFont) {
        if (qxtools::Library().version4OrLater) {
            NONCLIENTMETRICSA metrics{};
            metrics.cbSize = sizeof metrics;
            SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
            return metrics.lfMenuFont;
        }
        LOGFONTA system{};
        GetObjectA(GetStockObject(SYSTEM_FONT), sizeof system, &system);
        font.lfHeight = system.lfHeight;
        std::memcpy(font.lfFaceName, system.lfFaceName, sizeof font.lfFaceName);
        return font;
    }
    uint8_t name[256] = {};
    GetFontName(1, name);
    font.lfHeight = 8;
    std::memcpy(font.lfFaceName, name + 1, std::min<size_t>(name[0], sizeof font.lfFaceName - 1));
    return font;
}

void MakeFonts(Tracking& t) {
    LOGFONTA font = MenuLogFont(t.flags);
    font.lfWeight = FW_NORMAL;
    t.normalFont = CreateFontIndirectA(&font);
    font.lfWeight = FW_BOLD;
    t.boldFont = CreateFontIndirectA(&font);
}

void NoteArrowSize(Tracking& t) {
    HBITMAP arrow = LoadBitmapA(nullptr, MAKEINTRESOURCEA(OBM_MNARROW));
    BITMAP bm{};
    if (arrow) {
        GetObjectA(arrow, sizeof bm, &bm);
        DeleteObject(arrow);
    }
    t.arrowWidth = bm.bmWidth;
    t.arrowHeight = bm.bmHeight;
}

int32_t Result(const Tracking& t) {
    if (!t.chosenMenu) return 0;
    const menus::MenuRecord& record = *menus::Record(t.chosenMenu);
    int32_t item = t.chosenPosition + 1;
    if (FactsOf(t.chosenMenu, t.chosenPosition).flags & kMenuItemOwnerDrawn) {
        item = int32_t(ItemCommandId(t.chosenMenu, t.chosenPosition) & 0xFF);
        if (item == 0xFF) item = 0;
    }
    return int32_t(uint32_t(uint16_t(record.menuId)) << 16) | item;
}

// A press outside the menu reaches the window under the cursor, in its
// client coordinates, only when that window outlived the menu.
void Repost(const Tracking& t) {
    if (!t.repostTo || !IsWindow(t.repostTo)) return;
    POINT at = t.repostAt;
    ScreenToClient(t.repostTo, &at);
    PostMessageA(t.repostTo, t.repostMessage, t.repostKeys, MAKELPARAM(at.x, at.y));
}

}  // namespace

bool IsPopup(HWND w) {
    return HasClass(w, kPopupClass);
}

bool IsItem(HWND w) {
    return HasClass(w, kItemClass);
}

int LevelOf(HWND popup) {
    const Tracking& t = Track();
    if (!popup) return -1;
    for (int level = 0; level <= t.level && level < kMaxLevels; ++level)
        if (t.popup[level] == popup) return level;
    return -1;
}

}  // namespace popups

using namespace popups;

QXTOOLS_API int32_t InitPopupMenus(HINSTANCE instance) {
    for (const PopupClass& c : kClasses) {
        WNDCLASSA wc{};
        wc.style = c.style;
        wc.lpfnWndProc = c.proc;
        wc.cbWndExtra = c.values * int(sizeof(LONG_PTR));
        wc.hInstance = instance;
        wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_MENU + 1);
        wc.lpszClassName = c.name;
        if (!RegisterClassA(&wc)) {
            for (const PopupClass& done : kClasses) {
                if (&done == &c) break;
                UnregisterClassA(done.name, instance);
            }
            return -1;
        }
    }
    return 0;
}

QXTOOLS_API void ExitPopupMenus(HINSTANCE instance) {
    for (const PopupClass& c : kClasses) UnregisterClassA(c.name, instance);
}

QXTOOLS_API int32_t ML_PopUpMenuSelect(MenuHandle menu, int16_t top, int16_t left, HWND caller,
                                       HWND second, int16_t keepClick, int16_t button,
                                       int16_t flags) {
    Tracking& t = Track();
    if (t.running) {
        // The loop of the running menu dispatched a message whose handler
        // asked for another menu; its globals belong to the first one.
        OutputDebugStringA("ML_PopUpMenuSelect: a pop-up menu is tracked already\r\n");
        return 0;
    }
    if (!menu) return 0;
    t = Tracking{};
    t.running = true;
    t.level = -1;
    t.chosenPosition = -1;
    t.caller = caller;
    t.second = second;
    t.flags = flags;
    t.keepClick = uint16_t(keepClick);
    t.button = uint16_t(button);
    ML_FixCursor();
    NoteArrowSize(t);
    MakeFonts(t);
    t.callerProc = Subclass(caller);
    if (second != caller) t.secondProc = Subclass(second);
    RunLevel(menu, left, top, caller, 0, kModeJustOpened);
    Unsubclass(caller, t.callerProc);
    if (second != caller) Unsubclass(second, t.secondProc);
    DeleteObject(t.normalFont);
    DeleteObject(t.boldFont);
    const int32_t result = Result(t);
    Repost(t);
    t = Tracking{};
    return result;
}

QXTOOLS_API void SetMenuRowMajor(MenuHandle menu) {
    if (menu) menus::Record(menu)->flags |= kMenuFlagRowMajor;
}
