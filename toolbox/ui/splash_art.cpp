// The splash screen's and the about box's drawing: palette, pictures on
// white, texts in a static's rectangle, and their resources read within
// bounds.
#include "ui/splash_art.h"

#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "core/library_state.h"
#include "graphics/sys_colour_bitmap.h"
#include "win/dialogs.h"
#include "win/gdi_bitmaps.h"
#include "win/gdi_device_contexts.h"
#include "win/gdi_objects.h"
#include "win/gdi_text.h"
#include "win/metrics.h"
#include "win/paint.h"
#include "win/resources.h"
#include "win/user.h"

namespace qxtools::splash {
namespace {

// Draws the art dialogs and reads what they show from module resources. OpenArtDialog centres the
// dialog and gives the palette, which the caller keeps, passes to HandlePaletteMessage and
// PaintBackground, and deletes in the end. PaintBackground draws the white ground and up to three
// pictures around the text area's control; DrawTextInto then fills single rectangles over it.
// Resource access goes through ResourceBytes, whose pointer and size bound the later reads.
constexpr size_t kLogPaletteHeader = 4;  // version, entry count (16-bit each)
constexpr int kPaletteEntries = 256;

// Picture ids: the set for more than 16 colours; the small set is 10 more.
enum : int { kCorner = 301, kBanner = 302, kProduct = 303, kSmallSetOffset = 10 };

// A view of resource memory: it owns nothing and is valid while the module stays loaded.
struct Bytes {
    const uint8_t* data = nullptr;
    size_t size = 0;
};

Bytes ResourceBytes(HINSTANCE module, LPCSTR name, LPCSTR type) {
    HRSRC found = module ? FindResourceA(module, name, type) : nullptr;
    const void* data = found ? LockResource(LoadResource(module, found)) : nullptr;
    // A null module, an unknown name and a failed load all end as an empty view, so callers test
    // data alone.
    if (!data) return {};
    return {static_cast<const uint8_t*>(data), SizeofResource(module, found)};
}

std::optional<graphics::RecolouredBitmap> Picture(int id) {
    const Bytes b = ResourceBytes(Library().resourceInstance, MAKEINTRESOURCE(id), "SBITMAP");
    return graphics::ReadBitmapFile(b.data, b.size);
}

// A negative height marks a bitmap stored top row first; the row count is its absolute value.
int Rows(const graphics::RecolouredBitmap& p) {
    return p.height < 0 ? -p.height : p.height;
}

void DrawPicture(HDC dc, const graphics::RecolouredBitmap& p, int x, int y) {
    const int rows = Rows(p);
    // Source and destination have the same size, so the picture is not scaled.
    StretchDIBits(dc, x, y, p.width, rows, 0, 0, p.width, rows, p.bits,
                  reinterpret_cast<const BITMAPINFO*>(p.info.data()), DIB_RGB_COLORS, SRCCOPY);
}

// More than 16 colours, or a count the display cannot tell (negative),
// takes the large set.
bool LargeSet(HDC dc) {
    // NUMCOLORS is -1 above 8 bits per pixel, so a true-colour display takes the large set, as
    // does a 256-colour palette one; a 16-colour display takes the small set.
    const int count = (GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE) ? GetDeviceCaps(dc, SIZEPALETTE)
                                                                   : GetDeviceCaps(dc, NUMCOLORS);
    return count > 16 || count < 0;
}

HPALETTE LoadClut256() {
    const Bytes b = ResourceBytes(Library().libraryInstance, "CLUT256", RT_RCDATA);
    // All 256 entries must be there: 4 + 4 * 256 = 1028 bytes. The resource's own version and
    // count are not read.
    if (!b.data || b.size < kLogPaletteHeader + 4 * kPaletteEntries) return nullptr;
    const size_t bytes = sizeof(LOGPALETTE) + (kPaletteEntries - 1) * sizeof(PALETTEENTRY);
    // 64-bit units give the structure its alignment. LOGPALETTE already holds one entry, so it
    // takes 8 + 255 * 4 = 1028 bytes, rounded up to 129 units.
    auto storage = std::make_unique<uint64_t[]>((bytes + 7) / 8);
    auto* palette = reinterpret_cast<LOGPALETTE*>(storage.get());
    palette->palVersion = 0x300;
    palette->palNumEntries = kPaletteEntries;
    const uint8_t* entry = b.data + kLogPaletteHeader;
    for (int i = 0; i < kPaletteEntries; ++i, entry += 4)
        palette->palPalEntry[i] = PALETTEENTRY{entry[0], entry[1], entry[2], 0};
    // CreatePalette copies the entries, so the storage can go when the function returns.
    return CreatePalette(palette);
}

}  // namespace

HPALETTE OpenArtDialog(HWND dialog) {
    RECT r;
    GetWindowRect(dialog, &r);
    // Half of the space left over: a dialog 400 wide on a screen of 1024 starts at 312.
    const int x = (GetSystemMetrics(SM_CXSCREEN) - (r.right - r.left)) / 2;
    const int y = (GetSystemMetrics(SM_CYSCREEN) - (r.bottom - r.top)) / 2;
    SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    HDC dc = GetDC(dialog);
    const bool paletteDisplay = (GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE) != 0;
    ReleaseDC(dialog, dc);
    // Null is a normal result, on displays without a palette or when the resource is missing or
    // short; the other functions accept it.
    return paletteDisplay ? LoadClut256() : nullptr;
}

bool HandlePaletteMessage(HWND dialog, UINT message, WPARAM wParam, HPALETTE palette) {
    if (message != WM_QUERYNEWPALETTE && message != WM_PALETTECHANGED) return false;
    // The dialog's own RealizePalette sends this message too; answering it by realizing again
    // could go round without end.
    if (message == WM_PALETTECHANGED && reinterpret_cast<HWND>(wParam) == dialog) return true;
    if (!palette) return true;
    HDC dc = GetDC(dialog);
    HPALETTE old = SelectPalette(dc, palette, FALSE);
    // Repaints only when realizing changed system palette entries, since otherwise the pixels
    // still show the right colours.
    if (RealizePalette(dc) > 0) InvalidateRect(dialog, nullptr, TRUE);
    SelectPalette(dc, old, FALSE);
    ReleaseDC(dialog, dc);
    return true;
}

void PaintBackground(HWND dialog, HDC dc, HPALETTE palette) {
    RECT client;
    GetClientRect(dialog, &client);
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    HPALETTE old = palette ? SelectPalette(dc, palette, FALSE) : nullptr;
    // Must come before the pictures are drawn, so that their colours are matched against this
    // palette.
    if (palette) RealizePalette(dc);
    // The three pictures of a set have consecutive ids: 301 to 303, or 311 to 313 for the small
    // set. One that cannot be read is left out, and without the corner its height counts as 0.
    const int first = LargeSet(dc) ? kCorner : kCorner + kSmallSetOffset;
    const auto corner = Picture(first), banner = Picture(first + 1), product = Picture(first + 2);
    const int cornerHeight = corner ? Rows(*corner) : 0;
    const RECT area = ItemRect(dialog, kItemTextArea);
    if (corner) DrawPicture(dc, *corner, 0, 0);
    // A third of the spare width goes to the left of the picture and two thirds of the spare
    // height above it. With area.right 300, a client width of 450 and a picture 90 wide, x is 300
    // + 60 / 3 = 320.
    if (product)
        DrawPicture(dc, *product, area.right + (client.right - area.right - product->width) / 3,
                    cornerHeight + (area.bottom - cornerHeight - Rows(*product)) * 2 / 3);
    if (banner) DrawPicture(dc, *banner, area.left, cornerHeight / 2);
    if (palette) SelectPalette(dc, old, FALSE);
}

RECT ItemRect(HWND dialog, int item) {
    RECT r{};
    HWND control = GetDlgItem(dialog, item);
    if (!control) return r;
    GetWindowRect(control, &r);
    // Screen to client coordinates, with the rectangle taken as its two corner points. A missing
    // control gives an all-zero rectangle instead.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// The caller owns the font and must delete it once it is no longer selected. The average character
// width stays 6 whatever the height.
HFONT MakeTextFont(int height, bool bold) {
    return CreateFontA(height, 6, 0, 0, bold ? FW_BOLD : FW_NORMAL, 0, 0, 0, ANSI_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       VARIABLE_PITCH | FF_SWISS, "Helv");
}

void DrawTextInto(HDC dc, const RECT& r, std::string_view text, HFONT font) {
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    HGDIOBJ old = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    // A copy, because DrawTextA takes a rectangle it may change.
    RECT box = r;
    // The length is passed because a view need not end in a null. Ampersands are drawn as they
    // are, and without DT_WORDBREAK lines break only where the text has line breaks.
    DrawTextA(dc, text.data(), int(text.size()), &box, DT_LEFT | DT_NOPREFIX);
    SelectObject(dc, old);
}

std::string_view ResourceText(HINSTANCE module, LPCSTR name, LPCSTR type) {
    const Bytes b = ResourceBytes(module, name, type);
    if (!b.data) return {};
    const auto* text = reinterpret_cast<const char*>(b.data);
    // Ends at the first null or at the end of the resource, whichever comes first; the view points
    // into the resource.
    return {text, strnlen(text, b.size)};
}

UserRecord ReadUserRecord() {
    const Bytes b = ResourceBytes(Library().programModule, MAKEINTRESOURCE(6), RT_RCDATA);
    if (!b.data) return {};
    const auto* text = reinterpret_cast<const char*>(b.data);
    const size_t nameLength = strnlen(text, b.size);
    UserRecord r{{text, nameLength}, {}};
    // The company follows the name's null. In the 7 bytes AB, null, CDE, null the name has length
    // 2 and the company starts at 3 with at most 4 bytes to search, giving 3. A name without a
    // null fills the resource and leaves the company empty.
    if (nameLength < b.size)
        r.company = {text + nameLength + 1,
                     strnlen(text + nameLength + 1, b.size - nameLength - 1)};
    return r;
}

std::string LibraryString(int id) {
    char text[256] = "";
    // The buffer cuts a string to 255 characters; a missing one gives 0 and so an empty string.
    const int n = LoadStringA(Library().resourceInstance, UINT(id), text, sizeof text);
    return std::string(text, n > 0 ? size_t(n) : 0);
}

}  // namespace qxtools::splash
