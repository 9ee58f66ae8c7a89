// The program's static texts: painted by the program with the dialog's
// parameter texts, the item's own text style and grey text; the standard
// procedure never paints them. And grey text itself, as each system
// shows it.
#include <cstring>
#include <string>

#include "app/support/item_drawing.h"
#include "support/item_classes.h"
#include "toolbox/font_table.h"
#include "win/controls.h"
#include "win/gdi.h"
#include "win/gdi_text.h"
#include "win/system_colours.h"

namespace dialogs {
namespace {

// Hidden items stand this far right of their place.
constexpr int kHiddenLeft = 8000;
// Lies beyond kHiddenLeft on purpose of the arithmetic: an item parked here by OnSetText counts as
// hidden, since 10000 >= 8000, and PaintStatic skips it.
constexpr int kOutOfSight = 10000;
constexpr COLORREF kGrey = 0x808080, kLightGrey = 0xC0C0C0;

// An item can be hidden by displacement while its window still counts as visible, so its left edge
// is measured in the parent's client coordinates: 8010 is hidden, 300 is not.
bool ItemHidden(HWND w) {
    RECT r;
    GetWindowRect(w, &r);
    POINT at{r.left, r.top};
    ScreenToClient(GetParent(w), &at);
    return at.x >= kHiddenLeft || !IsWindowVisible(w);
}

// Carries the drawing arguments through the LPARAM of GrayStringA. It lives on GrayText's stack,
// which is long enough because the callback runs before GrayStringA returns.
struct GreyText {
    const char* text;
    int length;
    RECT rect;  // moved to the origin
    UINT format;
};

BOOL CALLBACK DrawGreyText(HDC dc, LPARAM data, int) {
    auto* g = reinterpret_cast<GreyText*>(data);
    DrawTextA(dc, g->text, g->length, &g->rect, g->format);
    return TRUE;
}

void GrayText(HDC dc, const char* text, int length, RECT r, UINT format) {
    // The callback draws into an off-screen bitmap with its own origin, so the rectangle keeps
    // only its size: 20,10 to 120,30 becomes 0,0 to 100,20. The real position goes to GrayStringA.
    GreyText g{text, length, RECT{0, 0, r.right - r.left, r.bottom - r.top}, format};
    GrayStringA(dc, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)), DrawGreyText,
                reinterpret_cast<LPARAM>(&g), length, r.left, r.top, r.right - r.left,
                r.bottom - r.top);
}

// Both factors are needed: a display of 4 planes with 1 bit each and one of 1 plane with 4 bits
// both give 4.
int BitsPerPixel(HDC dc) {
    return GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES);
}

// The styled-text record's font: made at each paint, deleted after it.
HFONT StyledFont(HDC dc, const DialogTextStyle& style) {
    LOGFONTA lf{};
    // A negative height asks for the character height without internal leading. A size of 9 at 96
    // dpi gives -12.
    lf.lfHeight = -MulDiv(style.size, GetDeviceCaps(dc, LOGPIXELSY), 72);
    lf.lfWeight = style.bold ? 700 : 400;
    lf.lfItalic = style.italic;
    lf.lfUnderline = style.underline;
    lf.lfCharSet = GetCharSet(style.font);
    uint8_t name[256] = {};
    GetFontName(style.font, name);
    // The name is length-prefixed and may be longer than the face field; it is cut to 31
    // characters, and the zeroed structure supplies the closing zero.
    std::memcpy(lf.lfFaceName, name + 1, std::min<size_t>(name[0], LF_FACESIZE - 1));
    return CreateFontIndirectA(&lf);
}

// For a styled item the flag in its record decides and the window's own state is not consulted;
// other items go by the window.
bool StaticDisabled(HWND w) {
    if (const DialogItemRecord* styled = RecordOfWindow(w, kStyledStaticRecord))
        return !(styled->flags & kItemEnabled);
    return !IsWindowEnabled(w);
}

void PaintStatic(HWND w, HDC dc) {
    DialogPtr dialog = GetParent(w);
    // Nothing is drawn in these cases, but OnPaint still completes BeginPaint and EndPaint, so the
    // region is validated and WM_PAINT does not keep returning.
    if (!DialogVisibleMark(dialog) || ItemHidden(w)) return;
    char raw[1024] = "";
    GetWindowTextA(w, raw, sizeof raw);
    const std::string text = WithParamTexts(dialog, raw);
    const DialogItemRecord* styled = RecordOfWindow(w, kStyledStaticRecord);
    // The record's own font comes first, then the dialog font, then whatever the window reports.
    // Only the first is created here, so only `made` is deleted at the end.
    HFONT made = styled ? StyledFont(dc, styled->textStyle) : nullptr;
    HFONT font = made ? made : DialogFont;
    if (!font) font = reinterpret_cast<HFONT>(SendMessageA(w, WM_GETFONT, 0, 0));
    HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
    UINT format = DT_WORDBREAK;
    const LONG style = GetWindowLongA(w, GWL_STYLE);
    // The record and the window style are brought to one code: 1 is centred, -1 is right, anything
    // else stays left.
    const int align = styled ? styled->alignment
                             : ((style & 0x3) == SS_CENTER  ? 1
                                : (style & 0x3) == SS_RIGHT ? -1
                                                            : 0);
    if (align == 1) format |= DT_CENTER;
    if (align == -1) format |= DT_RIGHT;
    if (style & SS_NOPREFIX) format |= DT_NOPREFIX;
    RECT r;
    GetClientRect(w, &r);
    // Besides supplying the brush, this message lets the dialog set the text colours in the dc, so
    // it must be sent before the text is drawn.
    auto brush = reinterpret_cast<HBRUSH>(SendMessageA(
        dialog, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(w)));
    FillRect(dc, &r, brush ? brush : GetSysColorBrush(COLOR_3DFACE));
    uint8_t p[256];
    // DrawItemText takes a length byte, so the text is cut to 255 characters after the parameter
    // texts have been filled in.
    p[0] = uint8_t(std::min<size_t>(text.size(), 255));
    std::memcpy(p + 1, text.data(), p[0]);
    DrawItemText(dc, p, r, format, StaticDisabled(w), false);
    // The old font goes back first, because a font must not be deleted while it is selected into a
    // dc.
    if (oldFont) SelectObject(dc, oldFont);
    if (made) DeleteObject(made);
}

LRESULT OnPaint(HWND w) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(w, &ps);
    PaintStatic(w, dc);
    EndPaint(w, &ps);
    return 0;
}

// The text is set while the window stands out of sight, so that the
// standard procedure's own painting shows nothing.
LRESULT OnSetText(HWND w, WPARAM wParam, LPARAM lParam) {
    RECT r;
    GetWindowRect(w, &r);
    POINT at{r.left, r.top};
    // SetWindowPos places a child in its parent's client coordinates, so the place to return to is
    // kept in those.
    ScreenToClient(GetParent(w), &at);
    SetWindowPos(w, nullptr, kOutOfSight, kOutOfSight, 0, 0,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    const LRESULT result = CallBaseClass(ItemClass::Static, w, WM_SETTEXT, wParam, lParam);
    SetWindowPos(w, nullptr, at.x, at.y, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    // Shown by the program's own painting, without erasing first.
    InvalidateRect(w, nullptr, FALSE);
    return result;
}

}  // namespace

// Painting and text changes are taken over only while the window is visible; otherwise the
// messages go to the base class unchanged.
LRESULT CALLBACK StaticItemProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT:
            if (IsWindowVisible(w)) return OnPaint(w);
            break;
        case WM_SETTEXT:
            if (IsWindowVisible(w)) return OnSetText(w, wParam, lParam);
            break;
        case WM_GETDLGCODE:
            // An item that is hidden or disabled answers with every dialog-code bit set instead of
            // asking the base class.
            if (ItemHidden(w) || StaticDisabled(w)) return -1;
            break;
        default:
            break;
    }
    return CallBaseClass(ItemClass::Static, w, message, wParam, lParam);
}

}  // namespace dialogs

using namespace dialogs;

// The text is length-prefixed. Grey text takes one of several routes, chosen by the shell, the
// colour depth and the system's grey; ordinary text is drawn in the colours already set in the dc.
void DrawItemText(HDC dc, const uint8_t* text, RECT rect, UINT format, bool grey, bool flat) {
    const auto* chars = reinterpret_cast<const char*>(text + 1);
    const int length = text[0];
    if (!grey) {
        DrawTextA(dc, chars, length, &rect, format);
        return;
    }
    if (NewShell() && BitsPerPixel(dc) > 4) {
        if (!flat) {
            // The highlight copy lies one pixel right and down and is drawn first, so that the
            // shadow copy on top gives an engraved look. The second copy is drawn transparently,
            // or its background would wipe out the first.
            RECT lit{rect.left + 1, rect.top + 1, rect.right + 1, rect.bottom + 1};
            SetTextColor(dc, GetSysColor(COLOR_3DHILIGHT));
            DrawTextA(dc, chars, length, &lit, format);
        }
        const int mode = SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_3DSHADOW));
        DrawTextA(dc, chars, length, &rect, format);
        SetBkMode(dc, flat ? mode : OPAQUE);
        return;
    }
    if (NewShell()) {
        if (!flat) GrayText(dc, chars, length, rect, format);
        return;
    }
    const COLORREF greyText = GetSysColor(COLOR_GRAYTEXT);
    // The system reports 0 here when the display has no solid grey, so the text is dithered
    // instead.
    if (greyText == 0) {
        GrayText(dc, chars, length, rect, format);
        return;
    }
    COLORREF colour = greyText;
    // Text in the background's own colour would vanish. On a 0x808080 background it becomes
    // 0xC0C0C0; on any other colliding colour it becomes 0x808080.
    if (greyText == GetBkColor(dc)) colour = greyText == kGrey ? kLightGrey : kGrey;
    SetTextColor(dc, colour);
    DrawTextA(dc, chars, length, &rect, format);
}
