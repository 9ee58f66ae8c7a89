// The records of the drawing model: the port record (the drawing state of
// one window, device context, printer page or picture being recorded), the
// pattern, the RGB colour and the pen state. A window record and a picture
// record begin with (embed) a port record; the picture code copies it as a
// block, so every field is plain data.
//
// Field order and meaning are fixed; handles and pointers have this build's
// width, every other field its stated width. Who writes a field is noted
// beside it: "open" is ML_OpenPort/ML_InitPort, "clip" the clip protocol,
// "pictures" the picture recording and playback code, "text" the text calls.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "toolbox/types.h"
#include "win/windows.h"

// 8 x 8 one-bit pattern: row 0 first, bit 7 the leftmost pixel; a set bit
// draws in the foreground colour, a clear bit in the background colour.
struct Pattern {
    uint8_t rows[8];
};

// Colour components; full intensity of a classic colour is 0xFF00.
struct RGBColor {
    uint16_t red;
    uint16_t green;
    uint16_t blue;
};

struct PenSize {
    int16_t width;
    int16_t height;
};

// What ML_GetPenState copies out and ML_SetPenState applies.
struct PenState {
    Point location;
    PenSize size;
    int16_t mode;
    Pattern pattern;
};

// Port kinds.
enum : uint8_t {
    kWindowOrDevicePort = 0,
    kPicturePort = 1,
    kPrinterPort = 2,
};

struct GrafPort {
    HWND window;             // 1: the window of a window port, else null (caller)
    HDC dc;                  // 2: where drawing goes; a picture port's metafile context
    HPALETTE palette;        // 3: palette the port selected last (selection calls)
    Rect portRect;           // 4: drawable area, local coordinates (open, origin)
    HRGN visRgn;             // 5: visible part, local coordinates (open, origin)
    HRGN clipRgn;            // 6: the caller's clip, local coordinates
    HRGN updateRgn;          // 7: invalidations of a window port, screen coordinates
    Pattern bkPat;           // 8: background pattern
    Point pnLoc;             // 9: pen location
    PenSize pnSize;          // 10
    int16_t pnMode;          // 11: pen transfer mode
    Pattern pnPat;           // 12
    int16_t txFont;          // 13: font number (index into the font table)
    uint8_t txFace;          // 14: style bits
    int16_t txMode;          // 15: text transfer mode
    int16_t txSize;          // 16: points
    Fixed spExtra;           // 17: extra width per space
    RGBColor rgbFgColor;     // 18
    RGBColor rgbBkColor;     // 19
    int32_t fgColor;         // 20: last classic colour constant given
    int32_t bkColor;         // 21
    void* procs;             // 22: the caller's procedure record, or null
    LOGFONTA logFont;        // 23: the logical font last realised (text)
    char requestedFace[32];  // 24: face name last taken from the font table (text)
    uint8_t reserved[2];     // 25
    uint8_t realisedFace;    // 26 (text)
    uint8_t windowOrgSeen;   // 27: set and read by metafile playback (pictures)
    uint8_t windowExtSeen;
    int16_t realisedFont;     // 28 (text)
    int16_t realisedSize;     // 29 (text)
    uint8_t realisedCharSet;  // 30 (text)
    int32_t highResolution;   // 31: printer of 100 dpi or more that copies bits (open)
    int32_t clipDirty;        // 32: apply the clip before the next drawing call (clip)
    int32_t clipNesting;      // 33: context states saved by clip application (clip)
    uint8_t portKind;         // 34: kWindowOrDevicePort, kPicturePort or kPrinterPort
    int16_t hairline;         // 35: printer ports: frames and lines one device pixel wide
    int32_t mapping[8];   // 36: source origin and extent, destination origin and extent (pictures)
    COLORREF textColour;  // 37: colour value last given as text colour (colours)
    COLORREF backColour;  // 38: colour value last given as background colour
    int32_t invalidated;  // 39: set by the invalidation calls (windows)
    HMETAFILE finishedMetafile;  // 40: left by closing a picture port (pictures)
    HDC refDC;                   // 41: measuring and selection context: dc itself, or a memory DC
    HBITMAP picBitmap;           // 42: bitmap of a picture port's reference context
    HBITMAP displacedBitmap;     // 43: what picBitmap displaced from refDC
    HBRUSH brush;                // 44: brush the port selected (null: a stock brush)
    HPEN pen;                    // 45
    HFONT font;                  // 46
    int16_t scaleShiftH;         // 47: printer scaling factor exponent, else 0 (open)
    int16_t scaleShiftV;         // 48
    int16_t unmatchedSaves;      // 49: saves of a played metafile not yet restored (pictures)
    int32_t mapText;             // 50: 1: text mapped to Windows ANSI around drawing (text)
    int32_t exactShape;          // 51: one-shot, set by the main program (shapes)
    HRGN printerClipRgn;         // 52: device clip rectangle of a printer port (clip)
    void* trackingHandler;       // 53: drag tracking handler of the window
    void* receiveHandler;        // 54: drag receive handler of the window
    // Mapper flags last applied to the port's contexts (ApplyPortState), 0
    // until then: the platform cannot read them back from a context.
    DWORD mapperFlags;
};
typedef GrafPort* GrafPtr;
