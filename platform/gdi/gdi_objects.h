// The process's drawing objects, by handle (internal to the platform layer).
// A handle is a number never given out before, so a deleted, wrong-kind or
// made-up handle is told apart without reading through it. Every call holds
// the one drawing lock (Lock) while it touches objects.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "gdi/dib_format.h"
#include "gdi/region.h"
#include "gdi/surface.h"
#include "win/gdi.h"

namespace plat::fonts {
struct Device;
}

namespace plat::gdi {

struct Object {
    explicit Object(DWORD t) : type(t) {}
    virtual ~Object() = default;
    DWORD type;  // OBJ_*
    bool stock = false;
};

struct RegionObject : Object {
    static constexpr DWORD kType = OBJ_REGION;
    RegionObject() : Object(kType) {}
    Region region;
};

struct Palette : Object {
    static constexpr DWORD kType = OBJ_PAL;
    Palette() : Object(kType) {}
    std::vector<PALETTEENTRY> entries;
};

struct Pen : Object {
    static constexpr DWORD kType = OBJ_PEN;
    Pen() : Object(kType) {}
    LOGPEN log{};
};

// Solid, hatched, pattern and DIB pattern brushes. A pattern is kept as
// 32-bit pixels; a monochrome pattern takes the destination's text colour
// for its black (0) pixels and background colour for its white (1) pixels.
struct Brush : Object {
    static constexpr DWORD kType = OBJ_BRUSH;
    Brush() : Object(kType) {}
    LOGBRUSH log{};
    std::vector<uint32_t> pattern;
    int patternWidth = 0, patternHeight = 0;
    bool monoPattern = false;
};

struct Font : Object {
    static constexpr DWORD kType = OBJ_FONT;
    Font() : Object(kType) {}
    LOGFONTA log{};
};

// A device-dependent bitmap (1 or 32 bits) keeps 32-bit pixels; a
// monochrome one holds only black and white. A DIB section keeps its bits in
// its own layout; below 32 bits (or with other than the usual masks) the
// rows a call works on are read into `pixels` and written back after it.
struct Bitmap : Object {
    static constexpr DWORD kType = OBJ_BITMAP;
    Bitmap() : Object(kType) {}
    ~Bitmap() override;
    int width = 0, height = 0;
    int bitsPixel = 32;  // 1 or 32; a section's own depth
    std::vector<uint32_t> pixels;
    // DIB section
    bool section = false;
    DibLayout layout{};
    std::vector<uint32_t> table;  // colour table as surface pixels, 2^bits entries
    size_t tableUsed = 0;         // of which the header gave this many
    BYTE* bits = nullptr;

    bool Mono() const { return !section && bitsPixel == 1; }
    bool InPlace() const { return !section || layout.DirectPixels(); }
    // The pixels of rows [top, bottom) readable and writable through the
    // returned surface (whose row 0 is the bitmap's top row).
    Surface Open(int top, int bottom);
    // Writes rows [top, bottom) of the working pixels back to a section's bits.
    void Store(int top, int bottom);
    // The colour table pixels are given out with at `bpp` bits (a section's
    // own at its depth, else the default one), and how many of its entries
    // pixels are matched to.
    const std::vector<uint32_t>& TableAt(int bpp, size_t& used) const;
    // The nearest colour this bitmap can hold.
    uint32_t Snap(uint32_t pixel) const;
};

// At most this many pixels in one bitmap (1 GiB of 32-bit pixels: more than
// a 32-bit process could hold).
constexpr size_t kMaxBitmapPixels = size_t{1} << 28;

// A new device-dependent bitmap cleared to black; nullptr with
// ERROR_NOT_ENOUGH_MEMORY when it is too large.
std::unique_ptr<Bitmap> NewDdb(int width, int height, bool mono);
// The layout of a bitmap's bits as GetBitmapBits gives them: rows top-down
// padded to 16 bits, at the bitmap's depth.
DibLayout DdbLayout(const Bitmap& b);

// What SaveDC keeps: objects, clip, mapping, colours, modes and position.
struct DcState {
    HGDIOBJ bitmap = nullptr, brush = nullptr, pen = nullptr, font = nullptr, palette = nullptr;
    std::optional<Region> clip;  // the application clip, device units
    int mapMode = MM_TEXT;
    POINT windowOrg{0, 0}, viewportOrg{0, 0};
    SIZE windowExt{1, 1}, viewportExt{1, 1};
    COLORREF bkColor = RGB(255, 255, 255), textColor = RGB(0, 0, 0);
    int rop2 = R2_COPYPEN, bkMode = OPAQUE, fillMode = ALTERNATE, stretchMode = BLACKONWHITE;
    UINT textAlign = 0;
    int charExtra = 0, justifyExtra = 0, justifyCount = 0;
    DWORD mapperFlags = 0;
    POINT position{0, 0}, brushOrg{0, 0};
};

struct PrinterDevice;  // gdi/printer.h

struct Dc : Object {
    static constexpr DWORD kType = OBJ_DC;  // OBJ_MEMDC for memory DCs
    explicit Dc(bool memory) : Object(memory ? OBJ_MEMDC : OBJ_DC) {}
    bool Memory() const { return type == OBJ_MEMDC; }
    DcState state;
    std::vector<DcState> saved;
    // A window's visible region in device units (set by the window layer);
    // none: the whole surface.
    std::optional<Region> deviceClip;
    // A window's DC: the window (its surface and visible region are asked of
    // the window layer whenever the DC draws) and its DCX_ flags. For such a
    // DC deviceClip, when set, further limits it (a paint DC's update region).
    HWND window = nullptr;
    DWORD windowFlags = 0;
    // The resolution and faces fonts are realised for; none: the screen's.
    std::shared_ptr<const fonts::Device> fontDevice;
    // An information context: measures and enumerates, draws nothing.
    bool information = false;
    // A printer's DC (or information context): its device and job.
    std::shared_ptr<PrinterDevice> printer;
};

std::unique_lock<std::recursive_mutex> Lock();

HGDIOBJ AddObject(std::unique_ptr<Object> object);
// The live object, or nullptr.
Object* FindObject(HGDIOBJ h);
// The live object of that kind, or nullptr with ERROR_INVALID_HANDLE.
Object* FindObject(HGDIOBJ h, DWORD type);
template <class T>
T* Get(HGDIOBJ h) {
    return static_cast<T*>(FindObject(h, T::kType));
}
// Frees the object (the caller has checked it may go).
void RemoveObject(HGDIOBJ h);
// Whether any DC holds h selected, now or in a saved state; `except` is
// left out of the search.
bool InUse(HGDIOBJ h, const Dc* except = nullptr);
// Deletes every object but the stock ones.
void DropObjects();

HGDIOBJ Stock(int index);
// The 1 x 1 monochrome bitmap every memory DC starts with.
HGDIOBJ DefaultBitmap();

template <class H>
H HandleAs(HGDIOBJ h) {
    return static_cast<H>(h);
}

}  // namespace plat::gdi
