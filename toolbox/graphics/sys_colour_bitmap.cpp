// XLoadSysColorBitmap: a bitmap resource of the module the editor's start-up
// recorded, its black, greys and white turned into the button colours.
#include "graphics/sys_colour_bitmap.h"

#include <cstring>

#include "graphics/ui_painter.h"
#include "text/editor_start.h"
#include "toolbox/ui_painter.h"
#include "win/resources.h"

namespace graphics {
namespace {

// The limit also keeps the size arithmetic small: 32768 pixels of 32 bits are 1048576 bits a row.
constexpr int32_t kMaxSide = 1 << 15;  // pixels; a resource bitmap is far smaller

// Put together byte by byte, so p needs no alignment and the host's byte order does not matter.
// Each byte is widened to unsigned before its shift, as a high byte of 0x80 or more would not fit
// a signed int. The caller makes sure that four bytes are there.
uint32_t Le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t Le16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}

}  // namespace

std::optional<RecolouredBitmap> ReadSysColourBitmap(const uint8_t* bytes, size_t size,
                                                    const std::vector<Recolouring>& rules) {
    constexpr size_t kHeader = sizeof(BITMAPINFOHEADER);
    // The size is tested before Le32 reads anything. Requiring exactly this header size also fixes
    // where the colour table starts, which the offsets below depend on.
    if (!bytes || size < kHeader || Le32(bytes) != kHeader) return std::nullopt;
    const int32_t width = int32_t(Le32(bytes + 4)), height = int32_t(Le32(bytes + 8));
    const uint16_t planes = Le16(bytes + 12), bitCount = Le16(bytes + 14);
    const uint32_t compression = Le32(bytes + 16), used = Le32(bytes + 32);
    // Both signs of the height are bounded here, so taking its absolute value later cannot
    // overflow.
    if (width <= 0 || width > kMaxSide || height == 0 || height < -kMaxSide || height > kMaxSide)
        return std::nullopt;
    if (planes != 1 || compression != BI_RGB) return std::nullopt;
    switch (bitCount) {
        case 1:
        case 4:
        case 8:
        case 16:
        case 24:
        case 32:
            break;
        default:
            return std::nullopt;
    }
    const size_t maxColours = bitCount <= 8 ? size_t{1} << bitCount : 0;
    if (used > maxColours && bitCount <= 8) return std::nullopt;
    // A stored count of 0 stands for the full table, 16 entries at 4 bits; above 8 bits no table
    // is read.
    const size_t colours = bitCount <= 8 ? (used ? used : maxColours) : 0;
    const size_t rows = size_t(height < 0 ? -int64_t(height) : height);
    // Rows are padded to whole 4-byte units: 10 pixels of 24 bits are 240 bits, (240 + 31) / 32 *
    // 4 = 32 bytes.
    const size_t stride = (size_t(width) * bitCount + 31) / 32 * 4;
    const size_t tableBytes = colours * 4;
    // The order matters: the first test keeps the unsigned subtraction in the second from
    // wrapping. Dividing by the stride, at least 4 here, avoids a product of rows and stride.
    if (size - kHeader < tableBytes || (size - kHeader - tableBytes) / stride < rows)
        return std::nullopt;

    RecolouredBitmap out;
    out.info.assign(bytes, bytes + kHeader + tableBytes);
    // A table that names every colour it has: the bitmap is drawn through it.
    if (bitCount <= 8 && !used) {
        const uint32_t count = uint32_t(colours);
        // Offset 32 is the colour count read as `used` above. The copy is changed, not the
        // caller's bytes.
        std::memcpy(out.info.data() + 32, &count, 4);
    }
    for (size_t i = 0; i < colours; ++i) {
        uint8_t* entry = out.info.data() + kHeader + 4 * i;  // blue, green, red, 0
        // The entry is stored blue first while RGB takes red first, so the indices run backwards.
        // The colour is read once, before the rules, and the break stops at the first match, so a
        // replaced colour is not replaced again by a later rule.
        const COLORREF colour = RGB(entry[2], entry[1], entry[0]);
        for (const Recolouring& r : rules)
            if (colour == r.from) {
                entry[0] = GetBValue(r.to);
                entry[1] = GetGValue(r.to);
                entry[2] = GetRValue(r.to);
                break;
            }
    }
    // Points into the caller's bytes, which must outlive the result; the header and table are a
    // copy.
    out.bits = bytes + kHeader + tableBytes;
    out.width = width;
    out.height = height;
    return out;
}

std::optional<RecolouredBitmap> ReadBitmapFile(const uint8_t* bytes, size_t size) {
    constexpr size_t kFileHeader = 14;
    if (!bytes || size < kFileHeader || bytes[0] != 'B' || bytes[1] != 'M') return std::nullopt;
    // No rules, so the table keeps its colours. This call takes the pixels to follow the table
    // directly and checks the room for them there; the file's own offset is checked below.
    auto bitmap = ReadSysColourBitmap(bytes + kFileHeader, size - kFileHeader, {});
    if (!bitmap) return std::nullopt;
    const size_t offset = Le32(bytes + 10);
    const size_t bitCount = Le16(bitmap->info.data() + 14);
    const size_t rows = size_t(bitmap->height < 0 ? -int64_t(bitmap->height) : bitmap->height);
    const size_t stride = (size_t(bitmap->width) * bitCount + 31) / 32 * 4;
    // The lowest offset allowed is the end of the table: 14 + 40 + 1024 = 1078 for 8 bits with 256
    // colours. Testing offset against size first keeps the subtraction from wrapping.
    if (offset < kFileHeader + bitmap->info.size() || offset > size ||
        (size - offset) / stride < rows)
        return std::nullopt;
    bitmap->bits = bytes + offset;
    return bitmap;
}

}  // namespace graphics

// Returns a screen-compatible bitmap that the caller must delete, or null when the resource is not
// found, is refused by the reader, or the bitmap cannot be made.
QXTOOLS_API HBITMAP XLoadSysColorBitmap(int32_t id) {
    using namespace graphics;
    HINSTANCE module = qte::ResourceModule();
    HRSRC found = FindResourceA(module, MAKEINTRESOURCE(id), RT_BITMAP);
    if (!found) return nullptr;
    HGLOBAL data = LoadResource(module, found);
    const auto* bytes = data ? static_cast<const uint8_t*>(LockResource(data)) : nullptr;
    if (!bytes) return nullptr;
    const UiColours& c = Colours();
    const std::vector<Recolouring> rules = {{RGB(0, 0, 0), c.text},
                                            {RGB(0x80, 0x80, 0x80), c.shadow},
                                            {RGB(0xC0, 0xC0, 0xC0), c.face},
                                            {RGB(0xFF, 0xFF, 0xFF), c.highlight}};
    const auto bitmap = ReadSysColourBitmap(bytes, SizeofResource(module, found), rules);
    if (!bitmap) return nullptr;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    const int rows = bitmap->height < 0 ? -bitmap->height : bitmap->height;
    // Made from the screen context, because a new memory context holds a monochrome bitmap and
    // would give a monochrome one.
    HBITMAP made = memory ? CreateCompatibleBitmap(screen, bitmap->width, rows) : nullptr;
    ReleaseDC(nullptr, screen);
    if (!made) {
        if (memory) DeleteDC(memory);
        return nullptr;
    }
    HGDIOBJ old = SelectObject(memory, made);
    const auto* info = reinterpret_cast<const BITMAPINFO*>(bitmap->info.data());
    // Source and destination sizes are equal, so nothing is scaled. The header in info still has
    // the signed height, which tells the device whether the rows run top-down.
    StretchDIBits(memory, 0, 0, bitmap->width, rows, 0, 0, bitmap->width, rows, bitmap->bits, info,
                  DIB_RGB_COLORS, SRCCOPY);
    // The bitmap has to leave the context before it is handed out, since a bitmap can be selected
    // into one context at a time.
    SelectObject(memory, old);
    DeleteDC(memory);
    return made;
}
