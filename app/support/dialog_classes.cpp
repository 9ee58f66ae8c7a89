// The item classes of the dialogs, the item properties' atoms, the dialog
// fonts read from template 700, and the mouse wheel's message.
#include <cstring>
#include <string>

#include "app/support/dialog_manager.h"
#include "app/support/drawing_calls.h"
#include "app/support/list_control.h"
#include "app/support/toolbox_context.h"
#include "support/dialog_records.h"
#include "toolbox/font_table.h"
#include "win/atoms.h"
#include "win/dialogs.h"
#include "win/modules.h"
#include "win/mul_div.h"
#include "win/windows.h"

UINT WheelMessage = 0;
DialogTextStyle DialogStyle;
HFONT DialogFont = nullptr, DialogSecondFont = nullptr;

namespace {

constexpr int16_t kFontTemplate = 700;

// A class over a system class: the base's procedure is kept for whatever
// the class does not handle itself.
struct Superclass {
    const char* name;
    const char* base;
    WNDPROC procedure;
    WNDPROC baseProcedure = nullptr;
};

LRESULT CALLBACK EditProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ButtonProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK StaticProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ComboProc(HWND, UINT, WPARAM, LPARAM);

Superclass g_classes[] = {
    {"QX3DlogEdit", "Edit", EditProc},
    {"QX3DlogButton", "Button", ButtonProc},
    {"QX3DlogStat", "Static", StaticProc},
    {"QX3DlogCombo", "ComboBox", ComboProc},
};
constexpr const char* kPortClass = "QX3DlogPort";
constexpr const char* kAtomNames[] = {"ItemType", "DlogVisible", "ItemEnable"};
ATOM g_atoms[3] = {};
bool g_registered = false;

LRESULT CallBase(int which, HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
    return CallWindowProcA(g_classes[which].baseProcedure, w, message, wParam, lParam);
}

LRESULT CALLBACK EditProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
    return CallBase(0, w, message, wParam, lParam);
}

LRESULT CALLBACK ButtonProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
    // A disabled push button is no part of the dialog's keyboard interface.
    if (message == WM_GETDLGCODE && !IsWindowEnabled(w) &&
        dialogs::ItemTypeOf(w) == kButtonItemType)
        return -1;
    return CallBase(1, w, message, wParam, lParam);
}

// The static text shows its text with the dialog's parameter texts in
// place of the markers, at every paint.
LRESULT CALLBACK StaticProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_PAINT) return CallBase(2, w, message, wParam, lParam);
    char raw[1024] = "";
    GetWindowTextA(w, raw, sizeof raw);
    std::string text = raw;
    if (text.find('^') != std::string::npos) {
        dialogs::ToMac(&text);
        uint8_t p[256];
        p[0] = uint8_t(std::min<size_t>(text.size(), 255));
        std::memcpy(p + 1, text.data(), p[0]);
        dialogs::SubstituteInto(GetParent(w), p);
        text.assign(reinterpret_cast<const char*>(p + 1), p[0]);
        dialogs::ToWindows(&text);
    }
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(w, &ps);
    RECT r;
    GetClientRect(w, &r);
    FillRect(dc, &r, GetSysColorBrush(COLOR_3DFACE));
    const auto font = reinterpret_cast<HFONT>(SendMessageA(w, WM_GETFONT, 0, 0));
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(IsWindowEnabled(w) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    const LONG style = GetWindowLongA(w, GWL_STYLE);
    UINT format = DT_WORDBREAK;
    if ((style & 0x3) == SS_CENTER) format |= DT_CENTER;
    if ((style & 0x3) == SS_RIGHT) format |= DT_RIGHT;
    if (style & SS_NOPREFIX) format |= DT_NOPREFIX;
    DrawTextA(dc, text.c_str(), int(text.size()), &r, format);
    if (old) SelectObject(dc, old);
    EndPaint(w, &ps);
    return 0;
}

LRESULT CALLBACK ComboProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
    return CallBase(3, w, message, wParam, lParam);
}

// Reads the dialog text style when template 700 gets its font.
INT_PTR CALLBACK FontProbe(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message != WM_SETFONT || !wParam) return FALSE;
    const auto font = reinterpret_cast<HFONT>(wParam);
    LOGFONTA lf{};
    GetObjectA(font, sizeof lf, &lf);
    HDC dc = GetDC(dialog);
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
    SelectObject(dc, old);
    ReleaseDC(dialog, dc);
    uint8_t name[256];
    name[0] = uint8_t(std::strlen(lf.lfFaceName));
    std::memcpy(name + 1, lf.lfFaceName, name[0]);
    int16_t number = 0;
    GetFNum(name, &number);
    if (number == 0) {
        uint8_t first[256] = {};
        GetFontName(1, first);
        if (first[0] == name[0] && std::memcmp(first + 1, name + 1, name[0]) == 0) number = 1;
    }
    DialogStyle.font = number;
    // Points rounded to the nearest: a 10-point font is 13 pixels of 96 per
    // inch, 9.75 points.
    DialogStyle.size = int16_t(dpi ? MulDiv(tm.tmHeight - tm.tmInternalLeading, 72, dpi) : 0);
    DialogStyle.bold = lf.lfWeight > 699;
    DialogStyle.italic = lf.lfItalic != 0;
    DialogStyle.underline = lf.lfUnderline != 0;
    DialogFont = CreateFontIndirectA(&lf);
    lf.lfWeight = FW_NORMAL;
    DialogSecondFont = CreateFontIndirectA(&lf);
    return FALSE;
}

void ReadDialogFonts() {
    HWND probe = CreateDialogParamA(ResourceInstance, MAKEINTRESOURCEA(kFontTemplate), nullptr,
                                    FontProbe, 0);
    if (probe) DestroyWindow(probe);
}

}  // namespace

bool InitDialogClasses() {
    if (g_registered) return true;
    for (size_t i = 0; i < std::size(kAtomNames); ++i) g_atoms[i] = GlobalAddAtomA(kAtomNames[i]);
    for (Superclass& c : g_classes) {
        WNDCLASSA wc{};
        if (!GetClassInfoA(nullptr, c.base, &wc)) return false;
        c.baseProcedure = wc.lpfnWndProc;
        wc.lpfnWndProc = c.procedure;
        wc.hInstance = ResourceInstance;
        wc.lpszClassName = c.name;
        wc.style |= CS_GLOBALCLASS;
        if (!RegisterClassA(&wc) && !GetClassInfoA(ResourceInstance, c.name, &wc)) return false;
    }
    WNDCLASSA port{};
    port.style = CS_OWNDC | CS_GLOBALCLASS;
    port.lpfnWndProc = DefWindowProcA;
    port.hInstance = ResourceInstance;
    port.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    port.lpszClassName = kPortClass;
    RegisterClassA(&port);
    // The list item class comes from the resource library, which registers
    // it for every module (0 when it is registered already).
    using RegisterList = WORD(WINAPI*)(WNDPROC);
    if (auto bind = reinterpret_cast<RegisterList>(
            reinterpret_cast<void*>(GetProcAddress(ResourceInstance, "RegisterListClass"))))
        bind(ListWindowProc);
    ReadDialogFonts();
    g_registered = true;
    return true;
}

void DisposeDialogClasses() {
    if (!g_registered) return;
    for (const Superclass& c : g_classes) UnregisterClassA(c.name, ResourceInstance);
    UnregisterClassA(kPortClass, ResourceInstance);
    for (ATOM& a : g_atoms) {
        if (a) GlobalDeleteAtom(a);
        a = 0;
    }
    if (DialogFont) DeleteObject(DialogFont);
    if (DialogSecondFont) DeleteObject(DialogSecondFont);
    DialogFont = DialogSecondFont = nullptr;
    DialogStyle = DialogTextStyle{};
    g_registered = false;
}

UINT RegisterWheelMessage() {
    WheelMessage = RegisterWindowMessageA("MSWHEEL_ROLLMSG");
    return WheelMessage;
}
