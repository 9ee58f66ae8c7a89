// International text: mapping between the internal Macintosh character set
// and the Windows, ISO 8859-1 and OEM sets; case conversion and case tests;
// word selection and line breaking; string comparison through the Windows
// locale; number <-> text; code sets of fonts, Windows character sets and
// index languages; and the bitmap routines of the drawing code.
//
// Text is kept in the Macintosh character set of the script (Mac Roman for
// western languages). Length-prefixed strings (Str255) carry a length byte
// and up to 255 bytes.
//
// Main thread only: the mapping setting, the current tables and the
// comparison buffers are process-wide.
#pragma once

#include "toolbox/types.h"
#include "win/types.h"

// Code sets: what kind of script a font, a Windows character set or an index
// language uses.
enum : int16_t {
    kCodeSetNone = 0,  // single-byte script
    kCodeSetJapanese = 1,
    kCodeSetTradChinese = 2,
    kCodeSetKorean = 3,
    kCodeSetSimpChinese = 4,
};

// Directions of MapText.
enum : int16_t {
    kMapMacToWin = 0,  // through the current mapping setting
    kMapWinToMac = 1,
    kMapMacToIso = 2,  // ISO 8859-1
    kMapIsoToMac = 3,
    kMapMacToOem = 4,  // the Windows OEM code page (tables built by InitCharset)
    kMapOemToMac = 5,
};

// Modes of OIUToCase / OIUChangeCase.
enum : int16_t {
    kCaseUpper = 0,
    kCaseLower = 1,
    kCaseTitle = 2,  // upper after a character <= 0x20 or 0xCA, else lower
};

// Flags of OIUFindWordEx.
enum : int16_t {
    kFindWordSkipBlanks = 1,  // first move the offset over blank characters
    kFindWordForward = 2,     // skip forward (else backward); also the leading edge
};

// OIUFindWord's result: three pairs of offsets; the first pair is the word's
// start and end, the other two are set to 0.
struct OffsetPair {
    int16_t offFirst;
    int16_t offSecond;
};
typedef OffsetPair OffsetTable[3];

// Rectangles of the bitmap calls: top, left, bottom, right, in pixels of the
// bitmap whose first byte the bits pointer addresses (bottom and right are
// exclusive).
struct BitmapRect {
    int16_t top;
    int16_t left;
    int16_t bottom;
    int16_t right;
};

// ---- Case (tables CONV 1 and CONV 2 of the resource library) ----

// The converted character; mode kCaseTitle looks at the previous character.
QXTOOLS_API unsigned char OIUToCase(unsigned char c, unsigned char previous, int32_t reserved,
                                    int16_t mode);
// Converts text in place and returns length. In title mode the previous
// character of each is the converted character before it (the given one for
// the first).
QXTOOLS_API int32_t OIUChangeCase(unsigned char* text, int32_t length, unsigned char previous,
                                  int32_t reserved, int16_t mode);
// True when c is a letter already in the case of mode (1 lower, else upper).
QXTOOLS_API Boolean OIUIsCase(unsigned char c, int32_t reserved, int16_t mode);
// Font tables of the text engine (256 32-bit values indexed by character):
// every character whose entry in the table of mode (as OIUIsCase) is neither
// 0 nor itself takes, in destination, source's entry for that case form.
QXTOOLS_API void OIUFoldCaseTable(const int32_t* source, int32_t* destination, int16_t mode);
// Copies the entries 0 to 32 and 202 (the blanks) from source to destination.
QXTOOLS_API void OIUCopyBlankEntries(const int32_t* source, int32_t* destination);

// The case and class tables, loaded from the resource library (CONV 1, 2, 3)
// by the text engine's start-up; false when one is missing or too short.
// Until they are loaded the case calls leave every character unchanged and
// no character counts as blank.
QXTOOLS_API Boolean OIULoadTextTables(void);
// The six quote characters of SMQT 1 (straight, left and right single,
// straight, left and right double); false when the resource is missing.
QXTOOLS_API Boolean OIUGetSmartQuotes(unsigned char quotes[6]);

// ---- Code sets ----

// 128 (Shift JIS) -> 1, 136 (Big5) -> 2, 129 (Hangul) -> 3, 134 (GB 2312) -> 4,
// every other set -> 0.
QXTOOLS_API int16_t OIUWinCharSetToCodeSet(int32_t winCharSet);
// Index language 14 -> 1, 53 -> 2, 51 -> 3, 52 -> 4, every other -> 0.
QXTOOLS_API int16_t OIUIndexLang2CodeSet(int16_t indexLanguage);
// Windows locale of a code set: 1 -> 0x411, 2 -> 0x404, 3 -> 0x412,
// 4 -> 0x804, any other -> 0x409.
QXTOOLS_API LCID OIUCodeSetToLocale(int16_t codeSet);

// ---- Words and line breaks ----

// breaks == -1 selects the line-break set, anything else word selection.
QXTOOLS_API void OIUFindWord(const unsigned char* text, int16_t length, int16_t offset,
                             Boolean leadingEdge, int32_t breaks, OffsetTable offsets,
                             int32_t reserved);
// Word selection in texts of any length (handled in windows of 32,767
// bytes); start and end are offsets into the whole text. Returns the end.
QXTOOLS_API int32_t OIUFindWordEx(const unsigned char* text, int32_t length, int32_t offset,
                                  int32_t reserved, int16_t flags, int32_t* start, int32_t* end);

// ---- Bitmaps ----
//
// Pixel format: the low byte is the bits per pixel (1, 2, 4, 8, 16, 24 or
// 32); a value of 256 or more carries the number of planes in its high byte
// (1 otherwise). Pixels below 8 bits are packed most significant bits first;
// 16- and 32-bit pixels are little-endian; a 24-bit pixel's value is its
// first byte << 16 | its next two bytes as a little-endian word. A planar
// bitmap stores row r of plane p at (r * planes + p) * rowBytes; plane p
// holds bits p * depth and up of each pixel's value. Row bytes are taken
// modulo 0x8000.
//
// Every call checks that its rectangles lie within the bitmaps, that each
// row holds the rectangle's right edge, and that the last row ends within the
// buffer's byte count; otherwise it touches nothing and returns paramErr
// (also for an unknown pixel format).

// Rotates the source rectangle left by angle (modulo 360: 90, 180, any other
// value 270) into the destination rectangle, which has the rotated size.
QXTOOLS_API OSErr OIURotateBitmapLeft(const void* sourceBits, void* destinationBits,
                                      const BitmapRect* sourceRect,
                                      const BitmapRect* destinationRect, int32_t sourceRowBytes,
                                      int32_t destinationRowBytes, int32_t pixelFormat,
                                      int32_t angle, uint32_t sourceBytes,
                                      uint32_t destinationBytes);
// Replaces every source pixel equal to keyColour by replacementColour and
// marks it in the mask (a rectangle of the same size): at 8 bits per pixel
// and more, and with maskDepth 1, one bit per pixel (set = marked); below 8
// bits with a larger maskDepth, keyColour for marked and replacementColour
// for other pixels at that depth. At a depth of at most 24 bits both colours
// are first cut to the depth. At 8 bits per pixel and more the mask
// rectangle's rows are cleared whole first.
QXTOOLS_API OSErr OIUMaskBitmap(void* sourceBits, void* maskBits, const BitmapRect* sourceRect,
                                const BitmapRect* maskRect, int32_t sourceRowBytes,
                                int32_t maskRowBytes, int32_t pixelFormat, int16_t maskDepth,
                                uint32_t keyColour, uint32_t replacementColour,
                                uint32_t sourceBytes, uint32_t maskBytes);
// The values of the first two pixels of the rectangle's first row; the
// second may lie past a one-pixel-wide rectangle when the row and the buffer
// hold it. paramErr for an empty rectangle.
QXTOOLS_API OSErr OIUGetBitmapColors(const void* bits, const BitmapRect* rect, int32_t rowBytes,
                                     int32_t pixelFormat, uint32_t* secondPixel,
                                     uint32_t* firstPixel, uint32_t bytes);

// ---- Comparison (through the Windows locale, after mapping to Windows) ----

// Sign of the case-sensitive comparison.
QXTOOLS_API int16_t IUCompString(ConstStr255Param a, ConstStr255Param b);
QXTOOLS_API int16_t IUMagString(const void* a, const void* b, int16_t aLength, int16_t bLength);
// 0 when equal ignoring case, 1 otherwise.
QXTOOLS_API int16_t IUMagIDString(const void* a, const void* b, int16_t aLength, int16_t bLength);
QXTOOLS_API int16_t IUEqualString(ConstStr255Param a, ConstStr255Param b);

// ---- Numbers ----

// Reads leading white space, an optional sign and decimal digits up to the
// first other character (no digits: 0); the number is stored and returned.
QXTOOLS_API int32_t StringToNum(ConstStr255Param s, int32_t* n);
// The decimal text of n ('-' for negatives); returns its length.
QXTOOLS_API int16_t NumToString(int32_t n, StringPtr s);

// ---- Upper case and character mapping ----

// Upper-cases s in place, keeping diacritical marks when diacSensitive is
// set and removing them otherwise. Returns 0.
QXTOOLS_API int16_t UpperString(StringPtr s, Boolean diacSensitive);
// Maps length bytes of text in place (direction: kMap...). Nothing when
// length < 1 or skip is nonzero. The first call settles the mapping setting
// for the run: "Character Mapping" of the preferences, else the user's locale.
QXTOOLS_API void MapText(unsigned char* text, int32_t length, int16_t direction, int16_t skip);
// Builds the OEM tables from the platform's OEM code page; once at start-up.
QXTOOLS_API void InitCharset(void);
// Macintosh country code of the user's locale (-1 when its row has none, 0
// when the locale has no row).
QXTOOLS_API int16_t GetMacCountryCodeFromWin(void);

// The current pair of mapping tables (setting of the run), filled by the
// first MapText; read by the clipboard code.
extern "C" __attribute__((visibility("default"))) unsigned char gCurrentMacToWin[256];
extern "C" __attribute__((visibility("default"))) unsigned char gCurrentWinToMac[256];
