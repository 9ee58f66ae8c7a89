// Metafiles (internal to the platform layer): the recording DC every drawing
// call checks for first, the metafile object, and the record layout both
// the recorder and the player share.
#pragma once

#include <atomic>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "gdi/gdi_objects.h"

namespace plat::gdi {

// Header of the bits: 9 words. Records are (size in words: DWORD, function:
// WORD, parameters), all little-endian; sizes count words.
constexpr size_t kMetaHeaderBytes = 18;
constexpr size_t kMetaRecordHeaderWords = 3;
constexpr WORD kMetaVersion = 0x0300;

// The bits of a closed metafile (header included).
struct Metafile : Object {
    static constexpr DWORD kType = OBJ_METAFILE;
    Metafile() : Object(kType) {}
    std::vector<uint8_t> bits;
};

// A metafile DC: the records so far and the object table's slots.
struct MetaDc : Object {
    static constexpr DWORD kType = OBJ_METADC;
    MetaDc() : Object(kType) {}
    std::vector<uint8_t> records;
    size_t maxRecordWords = 0;
    std::vector<HGDIOBJ> slots;  // nullptr: free
    std::optional<std::string> file;
    int saveDepth = 0;
    HGDIOBJ pen = nullptr, brush = nullptr, font = nullptr, palette = nullptr;

    // Appends one record of the function and its parameter words.
    void Append(WORD function, const std::vector<WORD>& params);
};

// What the header of metafile bits says, once checked: type 1 or 2, header
// size 9, version 0x0100 or 0x0300.
struct MetaHeader {
    WORD type = 1;
    DWORD sizeWords = 0;
    WORD objects = 0;
    DWORD maxRecordWords = 0;
};
bool ReadMetaHeader(const uint8_t* bits, size_t size, MetaHeader& out);
std::vector<uint8_t> MetaHeaderBytes(const MetaHeader& h);

// A new metafile object from checked bits.
HMETAFILE AddMetafile(std::vector<uint8_t> bits);
bool WriteMetafileBits(const std::string& file, const std::vector<uint8_t>& bits);
// Frees a METAFILEPICT global block and the metafile it holds, as the
// clipboard and ReleaseStgMedium do with data they own. A block too small to
// hold the structure is only freed.
void FreeMetafilePict(HGLOBAL block);

inline WORD Word(const uint8_t* p) {
    return static_cast<WORD>(p[0] | p[1] << 8);
}
inline DWORD Dword(const uint8_t* p) {
    return Word(p) | static_cast<DWORD>(Word(p + 2)) << 16;
}
inline void PutWord(std::vector<uint8_t>& out, unsigned w) {
    out.push_back(static_cast<uint8_t>(w));
    out.push_back(static_cast<uint8_t>(w >> 8));
}
inline void PutDword(std::vector<uint8_t>& out, DWORD d) {
    PutWord(out, d & 0xFFFF);
    PutWord(out, d >> 16);
}

}  // namespace plat::gdi

namespace plat::gdi::meta {

// How many metafile DCs are open: drawing calls look their DC up as one
// only while some are.
extern std::atomic<int> openRecorders;
bool IsRecorderSlow(HDC hdc);
inline bool IsRecorder(HDC hdc) {
    return openRecorders.load(std::memory_order_relaxed) > 0 && IsRecorderSlow(hdc);
}

// A record of 16-bit parameters in record order (each value cut to 16 bits).
BOOL Record(HDC hdc, WORD function, std::initializer_list<int> params);
// A 32-bit value (colour, raster operation, flags) low word first, then the
// 16-bit parameters.
BOOL RecordLong(HDC hdc, WORD function, DWORD value, std::initializer_list<int> params);

// Polyline and Polygon: a count then x, y pairs.
BOOL RecordPoints(HDC hdc, WORD function, const POINT* points, int count);
BOOL RecordPolyPolygon(HDC hdc, const POINT* points, const INT* counts, int polygons);
BOOL RecordTextOut(HDC hdc, int x, int y, LPCSTR text, int count);
BOOL RecordExtTextOut(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCSTR text,
                      UINT count, const INT* dx);
// SelectObject (regions become the clip) and SelectPalette: the previous
// object (a region's selection answers SIMPLEREGION).
HGDIOBJ RecordSelect(HDC hdc, HGDIOBJ h);
// GetCurrentObject on a metafile DC: the pen, brush, font or palette last
// selected into it, or the stock one a DC starts with; null for other kinds.
HGDIOBJ RecordedObject(HDC hdc, UINT type);
int RecordSaveDC(HDC hdc);
BOOL RecordRestoreDC(HDC hdc, int saved);
// FILLREGION, FRAMEREGION, INVERTREGION, PAINTREGION, SELECTCLIPREGION.
BOOL RecordRegionCall(HDC hdc, WORD function, HRGN region, HBRUSH brush, int w, int h);
int RecordEscape(HDC hdc, int escape, int count, LPCSTR data);
// BitBlt and StretchBlt: the source's pixels as a DIB.
BOOL RecordBlt(HDC hdc, int x, int y, int w, int h, HDC source, int xs, int ys, int ws, int hs,
               DWORD rop);
// StretchDIBits (STRETCHDIB) and SetDIBitsToDevice (SETDIBTODEV): the
// parameters in record order, then the packed DIB of header and bits.
int RecordDib(HDC hdc, WORD function, std::initializer_list<int> params, DWORD rop,
              const BITMAPINFO* info, const void* bits, UINT usage, int lines);
// DeleteObject: the slots holding h are freed by a DELETEOBJECT record.
void ForgetObject(HGDIOBJ h);
// SetPaletteEntries: recorded where the palette is selected.
void RecordPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries);
// The object table was emptied (DropObjects): no metafile DC is open.
void ForgetRecorders();

}  // namespace plat::gdi::meta
