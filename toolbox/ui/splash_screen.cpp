// The start-up splash screen (dialog 128): pictures, the product text, the
// user's name and company, and the progress line; and the user's name.
#include <algorithm>
#include <cstring>
#include <string>

#include "core/library_state.h"
#include "toolbox/intl_text.h"
#include "toolbox/splash.h"
#include "ui/splash_art.h"
#include "win/dialogs.h"
#include "win/gdi_objects.h"
#include "win/messages.h"
#include "win/paint.h"
#include "win/user.h"

namespace qxtools::splash {
namespace {

// Keeps at most one modeless splash dialog and redraws it from a single shared record.
// ShowOrleskScreen creates the window, and its WM_INITDIALOG fills the record with the palette and
// two fonts; painting and progress messages read it, and WM_DESTROY frees the objects and resets
// it. The calls that change, restack or hide the splash do nothing while the stored window is
// null. The user's name comes from the user record as Macintosh text and is mapped back to Windows
// text for drawing.
constexpr int kSplashDialog = 128;
constexpr int kSplashText = 128;  // TEXTBLOCK
constexpr int kUnknownString = 2040;

// The one splash screen; its window owns the palette and fonts, freed when
// it is destroyed.
struct Splash {
    HWND window = nullptr;
    HPALETTE palette = nullptr;
    HFONT small = nullptr, bold = nullptr;
    std::string progress;  // cp1252
};

Splash& TheSplash() {
    static Splash s;
    return s;
}

void DrawProgress(HDC dc) {
    const Splash& s = TheSplash();
    DrawTextInto(dc, ItemRect(s.window, kItemProgress), s.progress, s.small);
}

void PaintTexts(HWND dialog) {
    const Splash& s = TheSplash();
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(dialog, &paint);
    DrawTextInto(
        dc, ItemRect(dialog, kItemTextArea),
        ResourceText(Library().resourceInstance, MAKEINTRESOURCE(kSplashText), "TEXTBLOCK"),
        s.small);
    // GetOrleskUserName answers in the Macintosh set, so the name is mapped in place before it is
    // drawn as cp1252.
    Str255 name;
    GetOrleskUserName(name);
    MapText(name + 1, name[0], kMapMacToWin, 0);
    DrawTextInto(dc, ItemRect(dialog, kItemUserName),
                 std::string_view(reinterpret_cast<const char*>(name + 1), name[0]), s.bold);
    const std::string_view company = ReadUserRecord().company;
    if (!company.empty()) DrawTextInto(dc, ItemRect(dialog, kItemCompany), company, s.bold);
    // Redrawing the stored progress text here keeps the last message visible after the window has
    // been covered.
    DrawProgress(dc);
    EndPaint(dialog, &paint);
}

void Open(HWND dialog) {
    Splash& s = TheSplash();
    s.window = dialog;
    s.palette = OpenArtDialog(dialog);
    s.small = MakeTextFont(kSmallFont, false);
    s.bold = MakeTextFont(kSmallFont, true);
    s.progress.clear();
}

void Close() {
    Splash& s = TheSplash();
    if (s.palette) DeleteObject(s.palette);
    if (s.small) DeleteObject(s.small);
    if (s.bold) DeleteObject(s.bold);
    // The reset also clears the window handle, which lets ShowOrleskScreen open a new splash
    // later.
    s = Splash{};
}

INT_PTR CALLBACK SplashProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (HandlePaletteMessage(dialog, message, wParam, TheSplash().palette)) return TRUE;
    switch (message) {
        case WM_INITDIALOG:
            Open(dialog);
            // FALSE keeps the system from setting the default keyboard focus.
            return FALSE;
        case WM_ERASEBKGND:
            PaintBackground(dialog, reinterpret_cast<HDC>(wParam), TheSplash().palette);
            // A dialog procedure's own return value only says "handled"; the answer to
            // WM_ERASEBKGND, nonzero for erased, travels through DWLP_MSGRESULT.
            SetWindowLongPtrA(dialog, DWLP_MSGRESULT, 1);
            return TRUE;
        case WM_PAINT:
            PaintTexts(dialog);
            return TRUE;
        case WM_DESTROY:
            Close();
            return TRUE;
        default:
            return FALSE;
    }
}

}  // namespace
}  // namespace qxtools::splash

using namespace qxtools::splash;

QXTOOLS_API int32_t ShowOrleskScreen(void) {
    if (TheSplash().window) return 0;
    HWND dialog = CreateDialogParamA(qxtools::Library().resourceInstance,
                                     MAKEINTRESOURCE(kSplashDialog), nullptr, SplashProc, 0);
    if (!dialog) return 0;
    ShowWindow(dialog, SW_SHOWNORMAL);
    // UpdateWindow sends WM_PAINT directly, so the texts appear before the program reaches a
    // message loop.
    UpdateWindow(dialog);
    return 0;
}

QXTOOLS_API void OrleskSplashMessage(ConstStr255Param text) {
    Splash& s = TheSplash();
    if (!s.window || !text) return;
    Str255 ansi;
    // The length byte is copied along with the text, and mapping the copy leaves the caller's
    // string unchanged.
    std::memcpy(ansi, text, size_t(text[0]) + 1);
    MapText(ansi + 1, ansi[0], kMapMacToWin, 0);
    s.progress.assign(reinterpret_cast<const char*>(ansi + 1), ansi[0]);
    // Drawing at once, outside WM_PAINT, shows the message even while the program is busy and
    // dispatches no messages.
    HDC dc = GetDC(s.window);
    DrawProgress(dc);
    ReleaseDC(s.window, dc);
}

QXTOOLS_API void LockOrleskScreenOnTop(Boolean onTop) {
    HWND window = TheSplash().window;
    if (!window) return;
    SetWindowPos(window, onTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOREDRAW);
}

QXTOOLS_API void HideOrleskScreen(void) {
    if (HWND window = TheSplash().window) DestroyWindow(window);
}

QXTOOLS_API void OrleskShutdown(void) {}

QXTOOLS_API int16_t GetOrleskUserName(StringPtr name) {
    std::string text(ReadUserRecord().name);
    if (text.empty()) text = LibraryString(kUnknownString);
    // The length must fit in one byte, so a 300-byte name is cut to 255. The caller's buffer needs
    // room for 256 bytes, and no terminating zero is written.
    const size_t n = std::min<size_t>(text.size(), 255);
    name[0] = static_cast<unsigned char>(n);
    std::memcpy(name + 1, text.data(), n);
    MapText(name + 1, int32_t(n), kMapWinToMac, 0);
    return static_cast<int16_t>(n);
}
