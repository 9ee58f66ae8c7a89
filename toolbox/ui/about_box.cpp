// The about box (dialog 129): the About, Info and Credits pages, the
// credits scrolled by a timer while no mouse button is down.
#include "ui/about_box.h"

#include <algorithm>

#include "core/library_state.h"
#include "toolbox/splash.h"
#include "ui/splash_art.h"
#include "win/controls.h"
#include "win/dialogs.h"
#include "win/gdi_bitmaps.h"
#include "win/gdi_device_contexts.h"
#include "win/gdi_drawing.h"
#include "win/gdi_objects.h"
#include "win/gdi_text.h"
#include "win/input.h"
#include "win/messages.h"
#include "win/paint.h"
#include "win/user.h"

namespace qxtools::splash {
namespace {

// Runs a modal dialog whose three page buttons choose what is painted in one rectangle of it.
// AboutProc receives the messages and keeps all state in the one AboutBox: Open fills it at
// WM_INITDIALOG, ChoosePage switches the page and invalidates the area, PaintPage draws it, and
// Close frees the objects at WM_DESTROY. The credits are drawn into an off-screen bitmap when
// first painted, which also starts the timer; each tick then copies a slice one pixel further
// down.
constexpr int kAboutDialog = 129;
constexpr int kNameIndent = 20;  // pixels; names stand in from headings
constexpr int kFarOff = -32000;  // a page area off every screen

// The previous font goes back into the context after measuring, so the caller's selection is
// unchanged and the font stays free to be deleted.
int LineHeight(HDC dc, HFONT font) {
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICA m{};
    GetTextMetricsA(dc, &m);
    SelectObject(dc, old);
    return int(m.tmHeight + m.tmExternalLeading);
}

int Width(const RECT& r) {
    return r.right - r.left;
}
int Height(const RECT& r) {
    return r.bottom - r.top;
}

// ---- Credits --------------------------------------------------------------------------
void MakeCredits(AboutBox& a, HDC dc) {
    const std::string_view text =
        ResourceText(Library().resourceInstance, MAKEINTRESOURCE(kPageCredits), "TEXTBLOCK");
    const int lines = int(std::count(text.begin(), text.end(), '\n'));
    const int width = std::max(Width(a.pageArea), 1);
    // A heading's height for each newline, plus a blank page area above and below. With 40 lines,
    // 16 pixels a heading and an area 150 high: 40 * 16 + 2 * 150 = 940.
    const int height = lines * LineHeight(dc, a.heading) + 2 * Height(a.pageArea);
    a.creditsDc = CreateCompatibleDC(dc);
    a.creditsBitmap = CreateCompatibleBitmap(dc, width, std::max(height, 1));
    a.creditsOld = SelectObject(a.creditsDc, a.creditsBitmap);
    const RECT all{0, 0, width, height};
    FillRect(a.creditsDc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetBkMode(a.creditsDc, TRANSPARENT);
    // The text starts one area height down, so position 0 shows a blank area and the lines then
    // rise into it.
    int y = Height(a.pageArea);
    std::string_view rest = text;
    while (!rest.empty()) {
        const size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        HFONT font = a.small;
        int x = kNameIndent;
        // A leading % marks a heading and $ a bold line; both start at the left edge and the mark
        // is not drawn. An empty line draws nothing but still takes a small line's height.
        if (!line.empty() && (line[0] == '%' || line[0] == '$')) {
            font = line[0] == '%' ? a.heading : a.bold;
            x = 0;
            line.remove_prefix(1);
        }
        HGDIOBJ old = SelectObject(a.creditsDc, font);
        TextOutA(a.creditsDc, x, y, line.data(), int(line.size()));
        SelectObject(a.creditsDc, old);
        y += LineHeight(a.creditsDc, font);
        // The last line may lack a newline. Stopping here matters: npos + 1 wraps to 0, which
        // would remove nothing and repeat the line for ever.
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    // At this position the last line has just left the top of the area.
    a.creditsEnd = y;
    SetTimer(a.dialog, kCreditsTimer, kCreditsStepMillis, nullptr);
}

void ShowCredits(const AboutBox& a, HDC dc) {
    BitBlt(dc, a.pageArea.left, a.pageArea.top, Width(a.pageArea), Height(a.pageArea), a.creditsDc,
           0, a.position, SRCCOPY);
}

// Also right when the credits were never shown. The old bitmap is selected back first, because a
// bitmap still selected in a context cannot be deleted.
void FreeCredits(AboutBox& a) {
    KillTimer(a.dialog, kCreditsTimer);
    if (a.creditsDc) {
        SelectObject(a.creditsDc, a.creditsOld);
        DeleteDC(a.creditsDc);
    }
    if (a.creditsBitmap) DeleteObject(a.creditsBitmap);
    a.creditsDc = nullptr;
    a.creditsBitmap = nullptr;
    a.creditsOld = nullptr;
}

void Step(AboutBox& a) {
    // The timer runs on until the dialog closes, so ticks that come while another page shows are
    // ignored.
    if (a.page != kPageCredits || !a.creditsDc) return;
    if ((GetAsyncKeyState(VK_LBUTTON) | GetAsyncKeyState(VK_RBUTTON)) & 0x8000) return;
    // With creditsEnd 790 the positions run from 0 to 790 and then start again at 0.
    a.position = a.position + 1 > a.creditsEnd ? 0 : a.position + 1;
    HDC dc = GetDC(a.dialog);
    ShowCredits(a, dc);
    ReleaseDC(a.dialog, dc);
}

// ---- Pages -----------------------------------------------------------------------------
void PaintPage(AboutBox& a) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(a.dialog, &paint);
    HINSTANCE resources = Library().resourceInstance;
    if (a.page == kPageAbout) {
        DrawTextInto(dc, a.pageArea,
                     ResourceText(resources, MAKEINTRESOURCE(kPageAbout), "TEXTBLOCK"), a.small);
    } else if (a.page == kPageInfo) {
        FillRect(dc, &a.pageArea, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        const int step = LineHeight(dc, a.small);
        RECT line = a.pageArea;
        for (const std::string& text :
             InfoLines(ResourceText(resources, MAKEINTRESOURCE(kPageInfo), "TEXTBLOCK"))) {
            // The last row is cut at the area's bottom, and rows that would start below it are
            // left out.
            line.bottom = std::min(line.top + step, a.pageArea.bottom);
            if (line.top >= a.pageArea.bottom) break;
            DrawTextInto(dc, line, text, a.small);
            line.top += step;
        }
    } else {
        if (!a.creditsDc) MakeCredits(a, dc);
        ShowCredits(a, dc);
    }
    EndPaint(a.dialog, &paint);
}

// OK is made the default button again even when the page stays the same, since pressing a page
// button can move the default to it.
void ChoosePage(AboutBox& a, int page) {
    HWND old = GetDlgItem(a.dialog, LOWORD(SendMessageA(a.dialog, DM_GETDEFID, 0, 0)));
    if (old && GetDlgCtrlID(old) != IDOK)
        SendMessageA(old, BM_SETSTYLE, WPARAM(BS_PUSHBUTTON), TRUE);
    SendMessageA(a.dialog, DM_SETDEFID, IDOK, 0);
    SendDlgItemMessageA(a.dialog, page, BM_SETSTYLE, WPARAM(BS_PUSHBUTTON), TRUE);
    // The focus moves to OK before the page's button is disabled below; a disabled button must not
    // hold it.
    SetFocus(GetDlgItem(a.dialog, IDOK));
    if (page == a.page) return;
    EnableWindow(GetDlgItem(a.dialog, a.page), TRUE);
    EnableWindow(GetDlgItem(a.dialog, page), FALSE);
    a.page = page;
    a.position = 0;
    InvalidateRect(a.dialog, &a.pageArea, FALSE);
}

void Open(AboutBox& a, HWND dialog) {
    a = AboutBox{};
    a.dialog = dialog;
    a.palette = OpenArtDialog(dialog);
    a.small = MakeTextFont(kSmallFont, false);
    a.bold = MakeTextFont(kSmallFont, true);
    a.heading = MakeTextFont(kHeadingFont, true);
    EnableWindow(GetDlgItem(dialog, a.page), FALSE);
    // Without the text item both corners coincide off screen, so the area is empty and the
    // painting code needs no special case.
    a.pageArea = GetDlgItem(dialog, kItemTextArea) ? ItemRect(dialog, kItemTextArea)
                                                   : RECT{kFarOff, kFarOff, kFarOff, kFarOff};
}

void Close(AboutBox& a) {
    FreeCredits(a);
    for (HGDIOBJ o : {HGDIOBJ(a.palette), HGDIOBJ(a.small), HGDIOBJ(a.bold), HGDIOBJ(a.heading)})
        if (o) DeleteObject(o);
    // Clearing the handles keeps a later message from using the deleted objects.
    a = AboutBox{};
}

void Command(AboutBox& a, int item) {
    switch (item) {
        case IDOK:
        case IDCANCEL:
            EndDialog(a.dialog, 0);
            return;
        case kPageAbout:
        case kPageInfo:
        case kPageCredits:
            ChoosePage(a, item);
            return;
        default:
            return;
    }
}

INT_PTR CALLBACK AboutProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    AboutBox& a = TheAboutBox();
    if (HandlePaletteMessage(dialog, message, wParam, a.palette)) return TRUE;
    switch (message) {
        case WM_INITDIALOG:
            Open(a, dialog);
            return TRUE;
        case WM_ERASEBKGND:
            PaintBackground(dialog, reinterpret_cast<HDC>(wParam), a.palette);
            // A dialog procedure's TRUE only says the message was handled; the answer itself, 1
            // for "background erased", goes through DWLP_MSGRESULT.
            SetWindowLongPtrA(dialog, DWLP_MSGRESULT, 1);
            return TRUE;
        case WM_PAINT:
            PaintPage(a);
            return TRUE;
        case WM_COMMAND:
            Command(a, LOWORD(wParam));
            return TRUE;
        case WM_TIMER:
            if (wParam == kCreditsTimer) Step(a);
            return TRUE;
        case WM_DESTROY:
            Close(a);
            return TRUE;
        default:
            return FALSE;
    }
}

}  // namespace

AboutBox& TheAboutBox() {
    static AboutBox a;
    return a;
}

}  // namespace qxtools::splash

QXTOOLS_API INT_PTR OrleskAboutBox(int32_t) {
    using namespace qxtools::splash;
    // Returns only after EndDialog, when the window has been destroyed and Close has run.
    return DialogBoxParamA(qxtools::Library().resourceInstance, MAKEINTRESOURCE(kAboutDialog),
                           GetActiveWindow(), AboutProc, 0);
}
