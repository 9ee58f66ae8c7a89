// The item classes of the dialogs, the item properties' atoms, the dialog
// fonts read from template 700, and the mouse wheel's message.
#include <cstring>
#include <string>

#include "app/support/dialog_manager.h"
#include "app/support/drawing_calls.h"
#include "app/support/list_control.h"
#include "app/support/toolbox_context.h"
#include "support/dialog_records.h"
#include "support/item_classes.h"
#include "toolbox/font_table.h"
#include "win/atoms.h"
#include "win/dialogs.h"
#include "win/modules.h"
#include "win/mul_div.h"
#include "win/windows.h"

// Registers the window classes behind the dialogs' items and reads the text style and fonts they
// share. InitDialogClasses wraps four system controls in classes of its own, keeping the system
// procedure of each in g_classes; the wrapping procedures hand on what they leave alone through
// CallBaseClass. It then registers the port class, binds the list class and creates a throwaway
// dialog whose WM_SETFONT fills DialogStyle and the two fonts. DisposeDialogClasses undoes this
// and clears the state, so that a later InitDialogClasses starts afresh.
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
    // Null until InitDialogClasses has looked the base class up; CallBaseClass then falls back to
    // DefWindowProcA.
    WNDPROC baseProcedure = nullptr;
};

LRESULT CALLBACK ButtonProc(HWND, UINT, WPARAM, LPARAM);

// The order must follow dialogs::ItemClass, because CallBaseClass uses its value as the index
// here.
Superclass g_classes[] = {
    {"QX3DlogEdit", "Edit", dialogs::EditItemProc},
    {"QX3DlogButton", "Button", ButtonProc},
    {"QX3DlogStat", "Static", dialogs::StaticItemProc},
    {"QX3DlogCombo", "ComboBox", dialogs::ComboItemProc},
};
constexpr const char* kPortClass = "QX3DlogPort";
constexpr const char* kAtomNames[] = {"ItemType", "DlogVisible", "ItemEnable"};
ATOM g_atoms[3] = {};
bool g_registered = false;

LRESULT CALLBACK ButtonProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
    // A disabled push button is no part of the dialog's keyboard interface.
    if (message == WM_GETDLGCODE && !IsWindowEnabled(w) &&
        dialogs::ItemTypeOf(w) == kButtonItemType)
        return -1;
    return dialogs::CallBaseClass(dialogs::ItemClass::Button, w, message, wParam, lParam);
}

// Reads the dialog text style when template 700 gets its font.
INT_PTR CALLBACK FontProbe(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    // Windows sends WM_SETFONT while the dialog is being created, so the work is done before
    // CreateDialogParamA returns. A null font means the system font and leaves the style as it
    // was.
    if (message != WM_SETFONT || !wParam) return FALSE;
    const auto font = reinterpret_cast<HFONT>(wParam);
    LOGFONTA lf{};
    GetObjectA(font, sizeof lf, &lf);
    HDC dc = GetDC(dialog);
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
    // The font must be out of the device context before the context is released.
    SelectObject(dc, old);
    ReleaseDC(dialog, dc);
    uint8_t name[256];
    name[0] = uint8_t(std::strlen(lf.lfFaceName));
    std::memcpy(name + 1, lf.lfFaceName, name[0]);
    int16_t number = 0;
    GetFNum(name, &number);
    // 0 is ambiguous, so the name is compared with that of font 1, and a match makes the number 1.
    // Both names are length-prefixed: the lengths are compared first, then that many bytes.
    if (number == 0) {
        uint8_t first[256] = {};
        GetFontName(1, first);
        if (first[0] == name[0] && std::memcmp(first + 1, name + 1, name[0]) == 0) number = 1;
    }
    DialogStyle.font = number;
    // Points rounded to the nearest: a 10-point font is 13 pixels of 96 per
    // inch, 9.75 points.
    DialogStyle.size = int16_t(dpi ? MulDiv(tm.tmHeight - tm.tmInternalLeading, 72, dpi) : 0);
    // FW_BOLD is 700, so bold and anything heavier counts, while semibold at 600 does not.
    DialogStyle.bold = lf.lfWeight > 699;
    DialogStyle.italic = lf.lfItalic != 0;
    DialogStyle.underline = lf.lfUnderline != 0;
    DialogFont = CreateFontIndirectA(&lf);
    // The second font differs from the first in weight alone; face, height, italic and underline
    // stay the template's.
    lf.lfWeight = FW_NORMAL;
    DialogSecondFont = CreateFontIndirectA(&lf);
    return FALSE;
}

void ReadDialogFonts() {
    HWND probe = CreateDialogParamA(ResourceInstance, MAKEINTRESOURCEA(kFontTemplate), nullptr,
                                    FontProbe, 0);
    // The dialog was needed for its WM_SETFONT alone. If it could not be created, the style and
    // fonts keep their empty values, and code using the fonts must accept null.
    if (probe) DestroyWindow(probe);
}

}  // namespace

// Repeated calls return at once. g_registered is set at the very end, so a call that returned
// false can be made again.
bool InitDialogClasses() {
    if (g_registered) return true;
    for (size_t i = 0; i < std::size(kAtomNames); ++i) g_atoms[i] = GlobalAddAtomA(kAtomNames[i]);
    for (Superclass& c : g_classes) {
        WNDCLASSA wc{};
        // Starting from the system class's own description keeps its extra window bytes, cursor
        // and brush, which the base procedure relies on. The procedure must be saved before it is
        // replaced below.
        if (!GetClassInfoA(nullptr, c.base, &wc)) return false;
        c.baseProcedure = wc.lpfnWndProc;
        wc.lpfnWndProc = c.procedure;
        wc.hInstance = ResourceInstance;
        wc.lpszClassName = c.name;
        wc.style |= CS_GLOBALCLASS;
        // A failed registration is accepted when the class turns out to exist already under this
        // name.
        if (!RegisterClassA(&wc) && !GetClassInfoA(ResourceInstance, c.name, &wc)) return false;
    }
    WNDCLASSA port{};
    port.style = CS_OWNDC | CS_GLOBALCLASS;
    port.lpfnWndProc = dialogs::PortItemProc;
    port.hInstance = ResourceInstance;
    port.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    port.hIcon = nullptr;
    port.hCursor = nullptr;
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

// Windows refuses to unregister a class that still has windows, so the dialogs must be closed
// first.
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

namespace dialogs {

LRESULT CallBaseClass(ItemClass which, HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
    const WNDPROC base = g_classes[size_t(which)].baseProcedure;
    return base ? CallWindowProcA(base, w, message, wParam, lParam)
                : DefWindowProcA(w, message, wParam, lParam);
}

// Finds the record by the window's parent and control id. Ids outside 1 to 32767 give null, as
// they would not survive the narrowing to int16_t; a record is not created here.
DialogItemRecord* RecordOfWindow(HWND item, uint8_t kind) {
    DialogPtr dialog = item ? GetParent(item) : nullptr;
    const int id = item ? GetDlgCtrlID(item) : 0;
    return dialog && id > 0 && id <= 0x7FFF ? ItemRecord(dialog, int16_t(id), kind, false)
                                            : nullptr;
}

bool NewShell() {
    return LOBYTE(LOWORD(GetVersion())) >= 4;
}

bool Win32s() {
    // GetVersion sets the high bit on systems outside the NT line and holds the major version in
    // the low byte. Version 3 with the bit set is therefore Win32s, and version 4 with it is not.
    const DWORD version = GetVersion();
    return (version & 0x80000000) && LOBYTE(LOWORD(version)) < 4;
}

char DecimalSeparator() {
    char text[8] = "";
    // The returned count includes the terminating zero, so a count of 1 is an empty separator and
    // falls through to the full stop.
    if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, text, sizeof text) > 1) return text[0];
    return '.';
}

}  // namespace dialogs

// The name is registered system-wide, so the number can differ between sessions and must be
// fetched at run time. It is 0 when registration fails.
UINT RegisterWheelMessage() {
    WheelMessage = RegisterWindowMessageA("MSWHEEL_ROLLMSG");
    return WheelMessage;
}
