// What the splash screen and the about box share (internal to QXTOOLS):
// the screen palette, the pictures on white, texts drawn into a static's
// rectangle, and the resource texts they show.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "win/gdi.h"
#include "win/types.h"

namespace qxtools::splash {

// Items shared by both dialogs.
enum : int {
    kItemTextArea = 26000,  // splash text, or the about box's page area
    kItemUserName = 26001,
    kItemCompany = 26002,
    kItemProgress = 26004,
};

// Pixel heights of the texts.
constexpr int kSmallFont = 8;
constexpr int kHeadingFont = 14;

// Centres the dialog on the screen and, on a palette display, makes its
// palette from "CLUT256" (null otherwise or when the resource cannot be
// read whole). The caller deletes the palette when the dialog goes.
HPALETTE OpenArtDialog(HWND dialog);
// WM_QUERYNEWPALETTE, and WM_PALETTECHANGED from another window: the
// palette selected and realised, the dialog repainted when a colour
// changed. True when the message was one of them.
bool HandlePaletteMessage(HWND dialog, UINT message, WPARAM wParam, HPALETTE palette);
// WM_ERASEBKGND: white, then the pictures of the display's colour count.
void PaintBackground(HWND dialog, HDC dc, HPALETTE palette);

// The item's rectangle in the dialog's client coordinates; empty when the
// dialog has no such item.
__attribute__((visibility("default"))) RECT ItemRect(HWND dialog, int item);
// "Helv" at the pixel height, character width 6, variable pitch.
HFONT MakeTextFont(int height, bool bold);
// The rectangle filled white, then the text (cp1252) drawn in it with the
// font, lines split at line feeds, no word wrap.
void DrawTextInto(HDC dc, const RECT& r, std::string_view text, HFONT font);

// A zero-terminated text resource of the resource library, read up to its
// terminator or the resource's end, whichever comes first; empty when
// missing.
__attribute__((visibility("default"))) std::string_view ResourceText(HINSTANCE module, LPCSTR name,
                                                                     LPCSTR type);
// The program's user record (RCDATA 6 of the program's module): the name and
// the company, each read within the record; empty when missing.
struct UserRecord {
    std::string_view name, company;
};
UserRecord ReadUserRecord();
// String id of the resource library (cp1252); empty when missing.
std::string LibraryString(int id);

}  // namespace qxtools::splash
