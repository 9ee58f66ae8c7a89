// Message boxes: a dialog made in code with the type's icon, the text
// wrapped by DrawTextA and a centred row of buttons.
#include <algorithm>
#include <string>
#include <vector>

#include "controls/dialog_create.h"
#include "controls/dialog_modal.h"
#include "controls/dialog_state.h"
#include "controls/dialog_template.h"
#include "plat/ui_input.h"
#include "win/errors.h"
#include "win/frames.h"
#include "win/icons.h"
#include "win/metrics.h"
#include "win/mul_div.h"
#include "win/sound.h"

namespace plat::controls {
namespace {

// Shows a message box as a modal dialog whose controls are built in code. MessageBoxExA makes a
// dialog from a template without items and passes it a Box. WM_INITDIALOG stores the type flags in
// DWL_USER and lets Build measure the text, create the controls and size the window. Later
// WM_COMMAND messages read those flags back to decide which ids may end the box, and the id chosen
// comes back through RunModal. The button table serves both layout and command handling, so the
// two agree on what exists.
struct ButtonSpec {
    int id;
    const char* label;
};

// The buttons of each MB_ type, left to right.
const std::vector<ButtonSpec>& ButtonsOf(UINT type) {
    // Built once and returned by reference, so callers may hold on to a set. The order must follow
    // the MB_ type numbers, which index it.
    static const std::vector<ButtonSpec> kSets[] = {
        {{IDOK, "OK"}},
        {{IDOK, "OK"}, {IDCANCEL, "Cancel"}},
        {{IDABORT, "&Abort"}, {IDRETRY, "&Retry"}, {IDIGNORE, "&Ignore"}},
        {{IDYES, "&Yes"}, {IDNO, "&No"}, {IDCANCEL, "Cancel"}},
        {{IDYES, "&Yes"}, {IDNO, "&No"}},
        {{IDRETRY, "&Retry"}, {IDCANCEL, "Cancel"}},
    };
    // For example, MB_YESNO | MB_ICONQUESTION is 0x24: the mask leaves 4, the Yes and No set. A
    // number past the table gets the lone OK.
    const UINT kind = type & MB_TYPEMASK;
    return kSets[kind < std::size(kSets) ? kind : 0];
}

// Null means no icon: Build then starts the text at the margin, and MessageBoxExA stays silent.
LPCSTR IconOf(UINT type) {
    switch (type & MB_ICONMASK) {
        case MB_ICONHAND:
            return IDI_HAND;
        case MB_ICONQUESTION:
            return IDI_QUESTION;
        case MB_ICONEXCLAMATION:
            return IDI_EXCLAMATION;
        case MB_ICONASTERISK:
            return IDI_ASTERISK;
        default:
            return nullptr;
    }
}

// Passed by pointer through lParam, so it must live until WM_INITDIALOG is done; afterwards only
// the type is kept, in the window.
struct Box {
    std::string text;
    UINT type;
};

constexpr int kText = 0xFFFF;  // the text static's id
constexpr int kIcon = 20;

bool HasButton(UINT type, int id) {
    for (const ButtonSpec& b : ButtonsOf(type))
        if (b.id == id) return true;
    return false;
}

// A control of the box in the dialog's font.
HWND MakeControl(HWND dlg, const char* cls, const char* text, DWORD style, RECT at, int id) {
    // For a child window the menu parameter carries the control id.
    HWND w = CreateWindowExA(0, cls, text, WS_CHILD | WS_VISIBLE | style, at.left, at.top,
                             at.right - at.left, at.bottom - at.top, dlg,
                             reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr, nullptr);
    SendMessageA(w, WM_SETFONT, SendMessageA(dlg, WM_GETFONT, 0, 0), FALSE);
    return w;
}

void Build(HWND dlg, const Box& box) {
    const auto font = reinterpret_cast<HFONT>(SendMessageA(dlg, WM_GETFONT, 0, 0));
    const SIZE units = BaseUnitsOf(font);
    const int bx = static_cast<int>(units.cx), by = static_cast<int>(units.cy);
    // Dialog units become pixels: a quarter of the base width across, an eighth of the base height
    // down. With a base of 6 by 13, the margin is 11, a button 75 by 23 and the gap 6.
    const int margin = MulDiv(7, bx, 4);
    const int buttonWidth = MulDiv(50, bx, 4), buttonHeight = MulDiv(14, by, 8);
    const int gap = MulDiv(4, bx, 4);
    const int iconSize = GetSystemMetrics(SM_CXICON);

    LPCSTR iconName = IconOf(box.type);
    int textLeft = margin;
    if (iconName) {
        HWND icon = MakeControl(dlg, "Static", "", SS_ICON,
                                RECT{margin, margin, margin + iconSize, margin + iconSize}, kIcon);
        SendMessageA(icon, STM_SETICON, reinterpret_cast<WPARAM>(LoadIconA(nullptr, iconName)), 0);
        textLeft += iconSize + margin;
    }
    // The text as wide as it needs, up to three fifths of the screen.
    RECT text{0, 0, GetSystemMetrics(SM_CXSCREEN) * 3 / 5, 0};
    HDC dc = GetDC(dlg);
    // The text must be measured in the font the static will draw with, or the wrapping would
    // differ from the computed size.
    HGDIOBJ before = SelectObject(dc, font ? font : GetStockObject(SYSTEM_FONT));
    DrawTextA(dc, box.text.c_str(), -1, &text,
              DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
    SelectObject(dc, before);
    ReleaseDC(dlg, dc);
    const int textWidth = text.right - text.left, textHeight = text.bottom - text.top;
    int textTop = margin;
    // Text shorter than the icon is centred beside it: 13 pixels against 32 moves it down by 9.
    if (iconName && textHeight < iconSize) textTop += (iconSize - textHeight) / 2;
    // SS_NOPREFIX matches DT_NOPREFIX above, so an ampersand is shown as typed and measured the
    // same way.
    MakeControl(dlg, "Static", box.text.c_str(), SS_LEFT | SS_NOPREFIX,
                RECT{textLeft, textTop, textLeft + textWidth, textTop + textHeight}, kText);

    const std::vector<ButtonSpec>& buttons = ButtonsOf(box.type);
    const int count = static_cast<int>(buttons.size());
    const int rowWidth = count * buttonWidth + (count - 1) * gap;
    // The wider of text and button row decides: three 75-pixel buttons with gaps of 6 make 237,
    // and 259 with both margins.
    const int width = std::max(textLeft + textWidth + margin, rowWidth + 2 * margin);
    const int rowTop = std::max(textTop + textHeight, iconName ? margin + iconSize : 0) + margin;
    const int height = rowTop + buttonHeight + margin;
    // MB_DEFBUTTON2 is 0x100, giving index 1. An index beyond the row falls back to the first
    // button, which keeps buttons[def] in range.
    size_t def = (box.type & MB_DEFMASK) >> 8;
    if (def >= buttons.size()) def = 0;
    HWND defButton = nullptr;
    int x = (width - rowWidth) / 2;
    for (size_t i = 0; i < buttons.size(); ++i) {
        // Only the first button carries WS_GROUP, so the row forms one group for the arrow keys.
        HWND b = MakeControl(
            dlg, "Button", buttons[i].label,
            WS_TABSTOP | (i == 0 ? WS_GROUP : 0) | (i == def ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON),
            RECT{x, rowTop, x + buttonWidth, rowTop + buttonHeight}, buttons[i].id);
        if (i == def) defButton = b;
        x += buttonWidth + gap;
    }
    SendMessageA(dlg, DM_SETDEFID, static_cast<WPARAM>(buttons[def].id), 0);
    if (const std::shared_ptr<DialogState> s = FindDialog(dlg)) s->savedFocus = defButton;

    // The window around the client area, centred on the owner (or the screen).
    RECT frame{0, 0, width, height};
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongA(dlg, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongA(dlg, GWL_EXSTYLE)));
    // The adjusted rectangle may start at negative coordinates, so the size is taken from
    // differences.
    const int cx = frame.right - frame.left, cy = frame.bottom - frame.top;
    RECT around{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (HWND owner = GetWindow(dlg, GW_OWNER)) GetWindowRect(owner, &around);
    SetWindowPos(dlg, nullptr, (around.left + around.right - cx) / 2,
                 (around.top + around.bottom - cy) / 2, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

// WM_INITDIALOG: the box's icon, text and buttons, the default button
// focused (so the answer is FALSE: the focus is set).
INT_PTR OnInitDialog(HWND dlg, LPARAM lp) {
    const auto* box = reinterpret_cast<const Box*>(lp);
    SetWindowLongPtrA(dlg, DWL_USER, static_cast<LONG_PTR>(box->type));
    Build(dlg, *box);
    return FALSE;
}

// WM_COMMAND: a button ends the box with its id; Escape (IDCANCEL) ends a
// lone OK box with IDOK.
INT_PTR OnCommand(HWND dlg, WPARAM wp) {
    const auto type = static_cast<UINT>(GetWindowLongPtrA(dlg, DWL_USER));
    const int id = LOWORD(wp);
    // Ids without a button are ignored, so Escape does nothing in a Yes and No box.
    if (HasButton(type, id))
        EndDialog(dlg, id);
    else if (id == IDCANCEL && (type & MB_TYPEMASK) == MB_OK)
        EndDialog(dlg, IDOK);
    return TRUE;
}

INT_PTR CALLBACK MessageBoxProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_INITDIALOG:
            return OnInitDialog(dlg, lp);
        case WM_COMMAND:
            return OnCommand(dlg, wp);
        default:
            return FALSE;
    }
}

// A captureless lambda serves as the callback, so the vector travels through its LPARAM; returning
// TRUE keeps the enumeration going.
std::vector<HWND> ThreadWindows() {
    std::vector<HWND> out;
    EnumWindows(
        [](HWND w, LPARAM list) {
            reinterpret_cast<std::vector<HWND>*>(list)->push_back(w);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&out));
    return out;
}

}  // namespace

// DS_SETFONT marks the template as carrying the font fields set below; Build takes its
// measurements from the dialog's font.
std::vector<BYTE> EmptyTemplate(DWORD style, const char* caption) {
    DialogTemplate t;
    t.style = style | DS_SETFONT;
    t.caption = caption;
    // The message font: MS Sans Serif at 8 points, regular.
    t.pointSize = 8;
    t.weight = FW_NORMAL;
    t.face = "MS Sans Serif";
    return WriteDialogTemplate(t);
}

}  // namespace plat::controls

using namespace plat::controls;

extern "C" {

int WINAPI MessageBoxExA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType, WORD) {
    // Climbs from a child window to its first ancestor without WS_CHILD, since a child cannot own
    // the box.
    HWND owner = hWnd;
    while (owner && (GetWindowLongA(owner, GWL_STYLE) & WS_CHILD)) owner = GetParent(owner);
    const Box box{lpText ? lpText : "", uType};
    const char* caption = lpCaption ? lpCaption : "Error";
    // An empty template: the box's frame and caption; the controls come later.
    const std::vector<BYTE> tmpl =
        EmptyTemplate(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, caption);
    DWORD exStyle = 0;
    if (uType & (MB_TOPMOST | MB_SYSTEMMODAL)) exStyle |= WS_EX_TOPMOST;
    // Gathered before the dialog exists, so the box cannot land in its own list of windows to
    // disable.
    std::vector<HWND> disable;
    if (uType & MB_TASKMODAL)
        disable = ThreadWindows();
    else if (owner)
        disable.push_back(owner);
    if (IconOf(uType)) MessageBeep(uType & MB_ICONMASK);
    HWND dlg = MakeDialog(nullptr, tmpl.data(), tmpl.size(), owner, MessageBoxProc,
                          reinterpret_cast<LPARAM>(&box), DialogOptions{true, exStyle, ""});
    // No button has the id 0, so callers can tell failure from an answer.
    if (!dlg) return 0;
    plat::SetIdleDetail(dlg, box.text);
    if (uType & MB_SETFOREGROUND) SetForegroundWindow(dlg);
    return static_cast<int>(RunModal(dlg, owner, disable, MSGF_MESSAGEBOX));
}

int WINAPI MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType) {
    return MessageBoxExA(hWnd, lpText, lpCaption, uType, 0);
}

}  // extern "C"
