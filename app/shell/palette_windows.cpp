// The procedures of the floating Size palette and of the in-field pop-up
// list window.
#include "app/docwindow/doc_window.h"
#include "app/docwindow/document_events.h"
#include "app/layout/layout_events.h"
#include "app/shell/application.h"
#include "app/shell/document_window.h"
#include "app/support/drawing_calls.h"
#include "app/support/frame_filter.h"
#include "app/support/toolbox_context.h"
#include "app/support/window_events.h"
#include "shell/document_messages.h"
#include "toolbox/datetime.h"
#include "toolbox/ports.h"
#include "win/gdi.h"
#include "win/windows.h"

namespace {

// Show > Size of Layout mode's Show menu.
constexpr int16_t kLayoutShowMenu = 24, kShowSizeItem = 1;
constexpr WPARAM kEscapeKey = VK_ESCAPE;
constexpr uint32_t kTab = 9, kReturn = 13, kEnter = 3, kEscapeCode = 0x35, kDeleteCode = 127;
constexpr uint32_t kPageUpCode = 116, kPageDownCode = 121, kUpCode = 30, kDownCode = 31;
constexpr uint32_t kExtendedKey = 1u << 24;

// GetKeyState sets the high bit of its 16-bit result while a key is held, so a held key reads as
// negative.
bool Down(int key) {
    return GetKeyState(key) < 0;
}

// Turns a virtual key into the character code SizePaletteKey takes. Only keys for which Windows
// sends no WM_CHAR are mapped, Delete among them; 0 means the key is left to WM_CHAR or ignored.
uint32_t PaletteArrow(WPARAM key) {
    switch (key) {
        case VK_LEFT:
            return 28;
        case VK_RIGHT:
            return 29;
        case VK_UP:
            return kUpCode;
        case VK_DOWN:
            return kDownCode;
        case VK_DELETE:
            return kDeleteCode;
        default:
            return 0;
    }
}

bool EditingPaletteValue() {
    return ActiveField().keyTarget == kKeyTargetSizePalette;
}

// The capture makes the button's release come to this window even when the mouse has left it;
// WM_LBUTTONUP gives the capture back.
LRESULT PaletteClick(HWND window, LPARAM point) {
    SetCapture(window);
    WindowPtr record = GetWindowPtr(window);
    // The halves of the point are signed: a packed 0xFFFF has to become -1, not 65535, or a
    // position left of or above the client area would land far off.
    POINT at{short(LOWORD(point)), short(HIWORD(point))};
    if (record) {
        SetPort(&record->port);
        // The click arrives in device pixels, while the palette is drawn in the port's logical
        // units. Without a record or a DC the pixels are used as they are.
        if (record->port.dc) DPtoLP(record->port.dc, &at, 1);
    }
    WindowEvent event;
    event.what = kMouseDownEvent;
    event.where = MakePoint(int16_t(at.x), int16_t(at.y));
    event.when = TickCount();
    SizePaletteClick(&event);
    return 0;
}

// Needs a window that has a record, which WM_PAINT checks first. The port current on entry is put
// back, so painting does not disturb drawing under way elsewhere.
void PaintPalette(HWND window) {
    WindowPtr record = GetWindowPtr(window);
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPort(&record->port);
    BeginUpdate(record);
    DrawSizePalette();
    EndUpdate(record);
    SetPort(saved);
    docwin::FinishPaint(window);
}

// The event of a key in the pop-up list; false for a key the list leaves.
bool PopupListKey(WPARAM key, LPARAM data, uint32_t* message, bool* forced) {
    *forced = false;
    switch (key) {
        case VK_TAB:
            *message = kTab;
            return true;
        // Bit 24 of the key data marks the Enter of the numeric keypad, which shares VK_RETURN
        // with the main key. That key, or Ctrl with either, gives 3; plain Return gives 13.
        case VK_RETURN:
            *message = (uint32_t(data) & kExtendedKey) || Down(VK_CONTROL) ? kEnter : kReturn;
            return true;
        case VK_ESCAPE:
            *message = kEscapeCode;
            return true;
        case VK_BACK:
        case VK_CLEAR:
        case VK_DELETE:
            *message = kDeleteCode;
            *forced = true;
            return true;
        // Taken with Shift only. Message and forced are written even when the answer is false, so
        // a caller must test the answer before using them.
        case VK_PRIOR:
        case VK_NEXT:
            *message = key == VK_PRIOR ? kPageUpCode : kPageDownCode;
            *forced = true;
            return Down(VK_SHIFT);
        case VK_UP:
        case VK_DOWN:
            *message = key == VK_UP ? kUpCode : kDownCode;
            *forced = true;
            return Down(VK_CONTROL);
        default:
            return false;
    }
}

HWND ListOwnerWindow() {
    DocumentRecord* owner = PopupListOwner();
    return owner ? owner->window : nullptr;
}

}  // namespace

LRESULT CALLBACK PaletteWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The filter runs first and may change the message. Zero means nothing is left to handle, and
    // its result is the answer. Below, a handled message returns that same result, and a break
    // goes on to DefWindowProcA.
    const LRESULT filtered =
        FilterFrameMessage(window, nullptr, &message, wParam, lParam, kFilterPalette);
    if (message == 0) return filtered;
    switch (message) {
        case WM_ACTIVATEAPP:
            if (wParam != 1) break;
            // The frame comes forward with the palette.
            if (FrameWindow)
                SetWindowPos(FrameWindow, HWND_TOP, 0, 0, 0, 0,
                             SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
            return filtered;
        // The close box works as the Show > Size command does. DefWindowProcA is kept out of it,
        // since it would destroy the window.
        case WM_CLOSE:
            docwin::ChooseMenuCommand(kLayoutShowMenu, kShowSizeItem);
            return filtered;
        case WM_LBUTTONDOWN:
            (void)PaletteClick(window, lParam);
            return filtered;
        case WM_LBUTTONUP:
            ReleaseCapture();
            return filtered;
        case WM_KEYDOWN:
            if (wParam == kEscapeKey) {
                (void)ExitCurrentField(0);
            } else if (const uint32_t code = PaletteArrow(wParam); code && EditingPaletteValue()) {
                SizePaletteKey(int32_t(code), 0);
            }
            return filtered;
        case WM_CHAR:
            // Tab also gets through when no field is active, the one key that does. Return is
            // passed on as Enter, so 13 arrives as 3.
            if (EditingPaletteValue() || (wParam == kTab && !ActiveField().fieldActive))
                SizePaletteKey(int32_t(wParam == kReturn ? kEnter : wParam),
                               Down(VK_SHIFT) ? kShiftModifier : 0);
            return filtered;
        case WM_PAINT:
            // A window without a record is left to DefWindowProcA, which validates the area;
            // otherwise Windows would go on sending WM_PAINT.
            if (!GetWindowPtr(window)) break;
            PaintPalette(window);
            return filtered;
        case WM_MOUSEMOVE:
            (void)ML_FixCursor();
            break;
        default:
            break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT CALLBACK PopupListWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_KEYDOWN: {
            WindowEvent event;
            bool forced = false;
            // 0 tells the sender that the list did not take the key, 1 that it did.
            if (!PopupListKey(wParam, lParam, &event.message, &forced)) return 0;
            event.what = kKeyDownEvent;
            event.when = TickCount();
            event.key = uint16_t(wParam);
            event.keyData = uint32_t(lParam);
            // Asked before the list is dismissed, as the posts below need the owner after it has
            // closed. Enter and Escape close the list without a post; Shift with Page Down closes
            // it and reaches the owner as VK_NEXT.
            const HWND owner = ListOwnerWindow();
            (void)DismissPopupList(&event, forced);
            if (!owner) return 1;
            // Tab and Return move on to the next field; a forced key is
            // the document's once the list has closed.
            if (event.message == kTab || event.message == kReturn)
                PostMessageA(owner, WM_KEYDOWN, VK_TAB, 0);
            else if (forced)
                PostMessageA(owner, WM_KEYDOWN, wParam, lParam);
            return 1;
        }
        // A choice by mouse closes the list like a key, unforced, and the posted Tab then moves
        // the owner on to the next field.
        case WM_COMMAND:
        case WM_LBUTTONDBLCLK: {
            WindowEvent event;
            event.what = kMouseDownEvent;
            event.when = TickCount();
            const HWND owner = ListOwnerWindow();
            (void)DismissPopupList(&event, false);
            if (owner) PostMessageA(owner, WM_KEYDOWN, VK_TAB, 0);
            return 0;
        }
        default:
            return DefWindowProcA(window, message, wParam, lParam);
    }
}
