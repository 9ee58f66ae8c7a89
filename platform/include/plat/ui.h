// Host-side controls of the display: the screen's settings, and images of
// what was drawn (PNG files read and written, captures of a DC or bitmap).
// Product code outside platform/ uses the Win32 calls, never these, except
// the program's start-up and the test support. plat::ResetForTest
// (plat/control.h) also drops every drawing object but the stock ones and
// puts the screen settings back to their defaults.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "win/gdi.h"

namespace plat {

// ---- Screen settings ---------------------------------------------------------
// True colour by default; the palette modes let the program's 256-colour
// (RC_PALETTE, SIZEPALETTE 256, NUMCOLORS 20) and 16-colour (NUMCOLORS 16)
// branches run. Surfaces stay 32-bit in every mode (BITSPIXEL reports the
// mode's 8 or 4 bits); in the palette modes each colour a call resolves is
// snapped to the nearest system colour.
enum class ColourMode { TrueColour, Palette256, Vga16 };

struct ScreenSettings {
    int width = 1024, height = 768;  // pixels
    int dpi = 96;                    // LOGPIXELSX and LOGPIXELSY: 96 or 120
    ColourMode colours = ColourMode::TrueColour;
};

// The defaults come from $QX_SCREEN when set: "WIDTHxHEIGHT", optionally
// followed by ",DPI" and ",256" or ",16" (e.g. "800x600,120,256"); a value
// that is none (ParseScreenSettings: nullopt) leaves the defaults, and the
// display's start-up refuses it.
WINBASEAPI std::optional<ScreenSettings> ParseScreenSettings(const char* text);
WINBASEAPI ScreenSettings DefaultScreenSettings();
// Takes effect for every DC at once; the screen's pixels are cleared.
// false for a size below 1 x 1 or above 32767 either way, or a dpi other
// than 96 or 120.
WINBASEAPI bool SetScreenSettings(const ScreenSettings& settings);
WINBASEAPI ScreenSettings GetScreenSettings();

// ---- Fonts ---------------------------------------------------------------------
// The folders (Linux paths, searched in order with their subfolders) where
// the files of the built-in faces are found; by default Debian's font
// folders. Takes effect for fonts realised afterwards.
WINBASEAPI void SetFontFolders(const std::vector<std::string>& linuxFolders);
// The glyph bitmaps kept over all realised fonts, in bytes (16 MiB by
// default); past the bound the bitmaps are dropped and drawn again.
WINBASEAPI void SetGlyphCacheLimit(size_t bytes);
WINBASEAPI size_t GlyphCacheBytes();

// ---- Images ------------------------------------------------------------------
// Pixels 0x00RRGGBB, rows top-down.
struct Image {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    int dpi = 0;  // written to a PNG file when set (a printed page's resolution)

    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    bool operator==(const Image&) const = default;

    // An 8-bit RGB or RGBA (alpha dropped), grey or palette PNG file; nullopt
    // when it cannot be read. The path is a Linux path (UTF-8).
    static std::optional<Image> ReadPng(const std::string& linuxPath);
    // As 8-bit RGB; false when the file cannot be written.
    bool WritePng(const std::string& linuxPath) const;
};

// What the DC draws on (its bitmap, or the screen) and what the bitmap
// holds; nullopt for a handle that is neither.
WINBASEAPI std::optional<Image> ImageOfDC(HDC dc);
WINBASEAPI std::optional<Image> ImageOfBitmap(HBITMAP bitmap);

// ---- Captures ------------------------------------------------------------------
// Composes the screen's pixels now: what changed since the last time, or
// everything (CaptureScreen does it first).
WINBASEAPI void ComposeScreen(bool everything = false);
// The screen as composed now: the desktop colour, then every visible
// top-level window (a minimised one as its title), bottom to top; withCursor adds
// the caret (inverted, while shown) and the cursor (while shown; the
// system's cursors show as the arrow).
WINBASEAPI std::optional<Image> CaptureScreen(bool withCursor = false);
// A window's pixels (its whole rectangle, or its client area), as drawn
// into its top-level window's surface, whether or not other windows cover
// it; nullopt for a handle that names no window.
WINBASEAPI std::optional<Image> CaptureWindow(HWND window, bool clientOnly = false);

// ---- Printers -----------------------------------------------------------------
// The printers the program sees, as WIN.INI lists them ([devices]
// "name=driver,port"; [windows] "device=name,driver,port" for the first,
// the default). Sizes are device pixels at `dpi`, portrait.
struct PrinterSettings {
    std::string name, driver = "WINSPOOL", port = "LPT1:";
    int dpi = 300;
    int pageWidth = 2550, pageHeight = 3300;  // PHYSICALWIDTH, PHYSICALHEIGHT
    int offsetX = 75, offsetY = 75;           // PHYSICALOFFSETX/Y: the printable area's corner
    int printableWidth = 2400, printableHeight = 3150;  // HORZRES, VERTRES
    int scalingShift = 0;                               // GETSCALINGFACTOR, both ways
    bool postScript = false;                            // GETTECHNOLOGY "PostScript", else "Raster"
    std::vector<int> escapes;                           // those QUERYESCSUPPORT confirms
    std::vector<std::string> deviceFaces;               // fonts only the printer has
    // Results StartPage and EndPage return instead of succeeding, one per
    // call in order (0: succeed); e.g. -3 for an EndPage out of disk.
    std::vector<int> startPageResults, endPageResults;
};
// The sandbox's printers: a 300-dpi PostScript printer and a 600-dpi raster
// printer, both Letter with quarter-inch margins.
WINBASEAPI std::vector<PrinterSettings> DefaultPrinters();
// Replaces the list and writes its WIN.INI entries (the first printer is
// the default). Until it is called the default list is in effect but
// WIN.INI is left as it is.
WINBASEAPI void SetPrinters(const std::vector<PrinterSettings>& printers);
WINBASEAPI std::vector<PrinterSettings> GetPrinters();

// A finished print job: its pages (32-bit, at the device's resolution) and
// the bytes passed through to its PostScript stream, in order.
struct PrintJob {
    std::string printer, document;
    int copies = 1;
    std::vector<Image> pages;
    std::string postScript;
};
// The jobs finished since the last call (EndDoc; aborted jobs are dropped).
// With $QX_PRINT_DIR naming a folder, each job is also written there as
// JOB-PAGE.png files and JOB.ps (JOB counting from 1; pages from 1).
WINBASEAPI std::vector<PrintJob> TakePrintJobs();

// ---- The clipboard of another program ----------------------------------------
// Another program on the desktop, as the host plays it: each call opens the
// clipboard, does its work and closes it (the first viewer is told of a
// change), and fails while the program has it open. Bytes are those of
// global-block formats (not CF_BITMAP, CF_PALETTE, CF_METAFILEPICT or the
// private and GDI-object ranges).
// Empties it (WM_DESTROYCLIPBOARD to the owner); the other program owns it.
WINBASEAPI bool OtherProgramEmptiesClipboard();
// Puts a copy of the bytes under the format; only while it owns the clipboard.
WINBASEAPI bool OtherProgramPutsClipboardData(UINT format, const std::vector<BYTE>& bytes);
// The bytes of the format, a delayed one rendered through its owner and a
// made one converted; nullopt when the format cannot be had.
WINBASEAPI std::optional<std::vector<BYTE>> OtherProgramReadsClipboardData(UINT format);
WINBASEAPI bool OtherProgramOwnsClipboard();
// The formats offered, in order (what EnumClipboardFormats walks).
WINBASEAPI std::vector<UINT> ClipboardFormatsOffered();

}  // namespace plat
