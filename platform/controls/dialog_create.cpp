// Making dialogs from templates: the font and its base units, the window
// placed in dialog units, its controls, WM_SETFONT and WM_INITDIALOG.
#include "controls/dialog_create.h"

#include <memory>
#include <string>

#include "controls/dialog_state.h"
#include "controls/dialog_template.h"
#include "plat/ui_input.h"
#include "win/errors.h"
#include "win/frames.h"
#include "win/memory.h"
#include "win/metrics.h"
#include "win/mul_div.h"

namespace plat::controls {
namespace {

HFONT TemplateFont(const DialogTemplate& t) {
    HDC screen = GetDC(nullptr);
    const int height = -MulDiv(t.pointSize, GetDeviceCaps(screen, LOGPIXELSY), 72);
    ReleaseDC(nullptr, screen);
    return CreateFontA(height, 0, 0, 0, t.weight ? t.weight : FW_NORMAL, t.italic, FALSE, FALSE,
                       t.charset, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       DEFAULT_PITCH | FF_DONTCARE, t.face.c_str());
}

RECT Scaled(SIZE units, int x, int y, int cx, int cy) {
    return RECT{MulDiv(x, units.cx, 4), MulDiv(y, units.cy, 8), MulDiv(x + cx, units.cx, 4),
                MulDiv(y + cy, units.cy, 8)};
}

SIZE UnitsOf(const DialogState& s) {
    return SIZE{s.baseX, s.baseY};
}

HWND Fail(DWORD error) {
    SetLastError(error);
    return nullptr;
}

// A template's text as CreateWindowExA takes it: an ordinal is 0xFF and
// its two bytes (what a static with an icon or bitmap reads back).
std::string TitleOf(const NameOrOrdinal& n) {
    if (!n.isOrdinal) return n.text;
    return std::string{'\xFF', static_cast<char>(n.ordinal & 0xFF),
                       static_cast<char>(n.ordinal >> 8)};
}

bool MakeItem(HWND dlg, HINSTANCE instance, const DialogState& s, const DialogItem& item) {
    std::string cls = item.cls.text;
    if (item.cls.isOrdinal) {
        const char* name = ClassOfOrdinal(item.cls.ordinal);
        if (!name) return false;
        cls = name;
    }
    const std::string title = TitleOf(item.text);
    // The creation data as the control's WM_CREATE sees it: its size, then it.
    std::vector<BYTE> data;
    if (!item.data.empty()) {
        data.push_back(static_cast<BYTE>(item.data.size() & 0xFF));
        data.push_back(static_cast<BYTE>(item.data.size() >> 8));
        data.insert(data.end(), item.data.begin(), item.data.end());
    }
    const RECT r = Scaled(UnitsOf(s), item.x, item.y, item.cx, item.cy);
    DWORD style = item.style, exStyle = item.exStyle | WS_EX_NOPARENTNOTIFY;
    // Every dialog has the 3-D look of a 4.0 program, DS_3DLOOK or not: a
    // bordered control is drawn with a sunken client edge instead.
    if (style & WS_BORDER) {
        style &= ~WS_BORDER;
        exStyle |= WS_EX_CLIENTEDGE;
    }
    HWND control = CreateWindowExA(exStyle, cls.c_str(), title.c_str(), style, r.left, r.top,
                                   r.right - r.left, r.bottom - r.top, dlg,
                                   reinterpret_cast<HMENU>(static_cast<UINT_PTR>(item.id & 0xFFFF)),
                                   instance, data.empty() ? nullptr : data.data());
    if (!control) return false;
    if (s.font) SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(s.font), FALSE);
    return true;
}

// Where a top-level dialog goes: its template position from the owner's
// client area (the screen with DS_ABSALIGN or no owner), or the screen's
// middle with DS_CENTER.
POINT Origin(const DialogTemplate& t, SIZE units, HWND parent, SIZE window) {
    if (t.style & DS_CENTER)
        return POINT{(GetSystemMetrics(SM_CXSCREEN) - window.cx) / 2,
                     (GetSystemMetrics(SM_CYSCREEN) - window.cy) / 2};
    POINT at{MulDiv(t.x, units.cx, 4), MulDiv(t.y, units.cy, 8)};
    if (parent && !(t.style & (DS_ABSALIGN | WS_CHILD))) ClientToScreen(parent, &at);
    return at;
}

}  // namespace

DialogState::~DialogState() {
    if (templateFont) DeleteObject(templateFont);
}

std::shared_ptr<DialogState> FindDialog(HWND dlg) {
    return StateOf<DialogState>(dlg);
}

SIZE BaseUnitsOf(HFONT font) {
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    HDC dc = GetDC(nullptr);
    HGDIOBJ before = SelectObject(dc, font ? font : GetStockObject(SYSTEM_FONT));
    SIZE extent{};
    GetTextExtentPoint32A(dc, kLetters, 52, &extent);
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    SelectObject(dc, before);
    ReleaseDC(nullptr, dc);
    return SIZE{(extent.cx + 26) / 52, tm.tmHeight};
}

namespace {

// The dialog's window as the template places it, its state holding the
// template's font and base units; NULL (the font deleted) when it cannot be
// made.
HWND MakeDialogWindow(HINSTANCE instance, const DialogTemplate& t, HWND parent,
                      const DialogOptions& options) {
    HFONT font = (t.style & DS_SETFONT) ? TemplateFont(t) : nullptr;
    const SIZE units = BaseUnitsOf(font);
    DWORD style = t.style & ~WS_VISIBLE;
    DWORD exStyle = t.exStyle;
    if (t.style & DS_MODALFRAME) exStyle |= WS_EX_DLGMODALFRAME;
    if (t.style & DS_CONTROL) {
        style &= ~(WS_CAPTION | WS_SYSMENU);
        exStyle |= WS_EX_CONTROLPARENT;
    }
    if (t.style & DS_SYSMODAL) exStyle |= WS_EX_TOPMOST;
    exStyle |= options.exStyle;
    // The template's menu bar (a top-level dialog only).
    const bool barred = !t.menu.Empty() && !(style & WS_CHILD);
    HMENU menu = barred ? LoadMenuA(instance, t.menu.isOrdinal ? MAKEINTRESOURCE(t.menu.ordinal)
                                                               : t.menu.text.c_str())
                        : nullptr;
    RECT frame = Scaled(units, 0, 0, t.cx, t.cy);
    AdjustWindowRectEx(&frame, style, menu != nullptr, exStyle);
    const SIZE window{frame.right - frame.left, frame.bottom - frame.top};
    const POINT at = Origin(t, units, parent, window);
    const std::string cls = t.cls.Empty() ? std::string("#32770") : TitleOf(t.cls);
    LPCSTR className = t.cls.isOrdinal ? MAKEINTATOM(t.cls.ordinal) : cls.c_str();
    HWND dlg = nullptr;
    if (menu || !barred)
        dlg = CreateWindowExA(exStyle, className, t.caption.c_str(), style, at.x, at.y, window.cx,
                              window.cy, parent, menu, instance, nullptr);
    if (!dlg) {
        if (menu) DestroyMenu(menu);
        if (font) DeleteObject(font);
        return nullptr;
    }
    // A template class whose procedure left WM_NCCREATE to itself has none yet.
    std::shared_ptr<DialogState> s = FindDialog(dlg);
    if (!s) {
        s = std::make_shared<DialogState>();
        s->hwnd = dlg;
        SetWindowState(dlg, s);
    }
    s->font = s->templateFont = font;
    s->baseX = static_cast<int>(units.cx);
    s->baseY = static_cast<int>(units.cy);
    s->modal = options.modal;
    return dlg;
}

// The template's controls, each in the dialog's font; false when one cannot
// be made.
bool MakeItems(HWND dlg, HINSTANCE instance, const DialogTemplate& t, const DialogState& s) {
    if (s.font) SendMessageA(dlg, WM_SETFONT, reinterpret_cast<WPARAM>(s.font), FALSE);
    for (const DialogItem& item : t.items)
        if (!MakeItem(dlg, instance, s, item)) return false;
    return true;
}

// WM_INITDIALOG with the first tab stop, whose answer says whether the
// focus goes there; the template's default push button is DM_GETDEFID's
// until DM_SETDEFID. False when the procedure destroyed the dialog.
bool InitDialog(HWND dlg, DialogState& s, LPARAM param) {
    for (HWND c : DialogControls(dlg))
        if (DialogCode(c) & DLGC_DEFPUSHBUTTON) {
            s.defId = GetDlgCtrlID(c);
            break;
        }
    HWND first = GetNextDlgTabItem(dlg, nullptr, FALSE);
    s.savedFocus = first;
    ShowDefaultButton(dlg, nullptr);
    const bool focusFirst =
        SendMessageA(dlg, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param);
    if (!IsWindow(dlg)) return false;
    if (!focusFirst) {
        // The procedure placed the focus itself (or left it nowhere).
        HWND focus = GetFocus();
        if (focus && IsChild(dlg, focus)) s.savedFocus = focus;
    } else if (first && IsWindowVisible(dlg)) {
        FocusDialogControl(dlg, first);
    }
    return true;
}

}  // namespace

HWND MakeDialog(HINSTANCE instance, const BYTE* bytes, size_t size, HWND parent, DLGPROC proc,
                LPARAM param, const DialogOptions& options) {
    const std::optional<DialogTemplate> t = ReadDialogTemplate(bytes, size);
    if (!t) return Fail(ERROR_INVALID_DATA);
    HWND dlg = MakeDialogWindow(instance, *t, parent, options);
    if (!dlg) return nullptr;
    const std::shared_ptr<DialogState> s = FindDialog(dlg);
    SetWindowLongPtrA(dlg, DWL_DLGPROC, reinterpret_cast<LONG_PTR>(proc));
    if (!options.detail.empty()) SetIdleDetail(dlg, options.detail);
    if (!MakeItems(dlg, instance, *t, *s)) {
        DestroyWindow(dlg);
        return Fail(ERROR_CANNOT_FIND_WND_CLASS);
    }
    if (!InitDialog(dlg, *s, param)) return nullptr;
    if (t->style & WS_VISIBLE) ShowWindow(dlg, (t->style & WS_CHILD) ? SW_SHOWNA : SW_SHOWNORMAL);
    return dlg;
}

// The template of a resource, bounded by the resource's size.
bool FindTemplate(HINSTANCE instance, LPCSTR name, const BYTE** bytes, size_t* size) {
    HRSRC res = FindResourceA(instance, name, RT_DIALOG);
    if (!res) return false;
    HGLOBAL loaded = LoadResource(instance, res);
    *bytes = static_cast<const BYTE*>(LockResource(loaded));
    *size = SizeofResource(instance, res);
    return *bytes != nullptr;
}

// A template in memory: the global block's size when it is one, else what
// the template itself counts.
size_t IndirectSize(const void* bytes) {
    if (HGLOBAL block = GlobalHandle(bytes)) {
        const size_t size = GlobalSize(block);
        if (size) return size;
    }
    return SIZE_MAX / 2;
}

std::string TemplateDetail(LPCSTR name) {
    if (IS_INTRESOURCE(name))
        return "template " + std::to_string(reinterpret_cast<ULONG_PTR>(name));
    return std::string("template ") + name;
}

}  // namespace plat::controls

using namespace plat::controls;

extern "C" {

HWND WINAPI CreateDialogParamA(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hWndParent,
                               DLGPROC lpDialogFunc, LPARAM dwInitParam) {
    const BYTE* bytes;
    size_t size;
    if (!FindTemplate(hInstance, lpTemplateName, &bytes, &size)) return nullptr;
    return MakeDialog(hInstance, bytes, size, hWndParent, lpDialogFunc, dwInitParam,
                      DialogOptions{false, 0, TemplateDetail(lpTemplateName)});
}

HWND WINAPI CreateDialogIndirectParamA(HINSTANCE hInstance, const void* lpTemplate, HWND hWndParent,
                                       DLGPROC lpDialogFunc, LPARAM lInitParam) {
    return MakeDialog(hInstance, static_cast<const BYTE*>(lpTemplate), IndirectSize(lpTemplate),
                      hWndParent, lpDialogFunc, lInitParam, DialogOptions{});
}

BOOL WINAPI MapDialogRect(HWND hDlg, LPRECT lpRect) {
    const std::shared_ptr<DialogState> s = FindDialog(hDlg);
    if (!s || !lpRect) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    *lpRect = RECT{MulDiv(lpRect->left, s->baseX, 4), MulDiv(lpRect->top, s->baseY, 8),
                   MulDiv(lpRect->right, s->baseX, 4), MulDiv(lpRect->bottom, s->baseY, 8)};
    return TRUE;
}

LONG WINAPI GetDialogBaseUnits(void) {
    const SIZE units = BaseUnitsOf(nullptr);
    return MAKELONG(units.cx, units.cy);
}

}  // extern "C"
