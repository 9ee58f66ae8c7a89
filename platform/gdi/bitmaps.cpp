// Device-dependent bitmaps and the pixels of every bitmap.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "gdi/display.h"
#include "gdi/gdi_objects.h"
#include "win/errors.h"

namespace plat::gdi {

// The bitmap owns `bits`, so that memory has to come from the malloc family.
Bitmap::~Bitmap() {
    std::free(bits);
}

// Gives 32-bit pixels for rows [top, bottom). A section whose layout allows it is viewed in place,
// and another section is decoded into `pixels`. A bitmap without a section already lives in
// `pixels`.
Surface Bitmap::Open(int top, int bottom) {
    if (section && layout.DirectPixels()) return layout.View(bits);
    if (section) {
        pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
        // Rows go to their usual place in a full-size buffer, so the surface is indexed by bitmap
        // row whatever `top` is. Rows outside the range keep what an earlier call left there.
        DecodeRows(layout, bits, table.data(), top, bottom,
                   pixels.data() + static_cast<size_t>(top) * width, width, width);
    }
    return Surface{pixels.data(), width, width, height};
}

// Writes decoded rows back to the section. Pass only rows that Open was given, since others would
// be encoded from stale pixels. In the other two cases drawing went straight to the real storage
// and nothing is left to do.
void Bitmap::Store(int top, int bottom) {
    if (!section || layout.DirectPixels()) return;
    EncodeRows(layout, bits, table.data(), tableUsed, top, bottom,
               pixels.data() + static_cast<size_t>(top) * width, width, width);
}

// The section's own colours apply only when the depth asked for is its own. Otherwise the default
// table serves, with `used` 16 at 4 bits, 256 at 8 and 0 above that.
const std::vector<uint32_t>& Bitmap::TableAt(int bpp, size_t& used) const {
    const bool own = section && bitsPixel == bpp && !table.empty();
    used = own ? tableUsed : bpp <= 8 ? size_t{1} << bpp : 0;
    return own ? table : DefaultTable(bpp);
}

uint32_t Bitmap::Snap(uint32_t pixel) const {
    pixel &= kPixelMask;
    // Entry 0 becomes black and entry 1 white, so a monochrome bitmap holds just these two values.
    if (Mono()) return NearestEntry(DefaultTable(1).data(), 2, pixel) ? 0xFFFFFF : 0;
    if (!section || layout.DirectPixels()) return pixel;
    // Through one pixel of the section's own format and back.
    DibLayout one = layout;
    // A single top-down row starts at the beginning of the buffer, so one stride of memory is
    // enough.
    one.height = 1;
    one.topDown = true;
    // A whole row of the layout: encoding clears the row's padding.
    std::vector<BYTE> cell(std::max<size_t>(layout.stride, 4));
    EncodeRows(one, cell.data(), table.data(), tableUsed, 0, 1, &pixel, 1, 1);
    uint32_t back = 0;
    DecodeRows(one, cell.data(), table.data(), 0, 1, &back, 1, 1);
    return back;
}

// Expects sizes that are not negative, which both callers check first. The pixels start at 0, and
// whatever depth was asked for, a bitmap that is not mono is kept at 32 bits.
std::unique_ptr<Bitmap> NewDdb(int width, int height, bool mono) {
    // Widened before multiplying, so that large sizes do not overflow int ahead of the limit
    // check.
    const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (n > kMaxBitmapPixels) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto b = std::make_unique<Bitmap>();
    b->width = width;
    b->height = height;
    b->bitsPixel = mono ? 1 : 32;
    b->pixels.assign(n, 0);
    return b;
}

// The layout GetBitmapBits and SetBitmapBits exchange with callers: top-down rows padded to 16
// bits, even for a section stored otherwise.
DibLayout DdbLayout(const Bitmap& b) {
    DibLayout l = b.section ? b.layout : DibLayout::Make(b.width, b.height, true, b.bitsPixel);
    l.topDown = true;
    // At 1 bit per pixel, width 10 gives 25 / 16 * 2 = 2 bytes and width 17 gives 32 / 16 * 2 = 4.
    l.stride = (static_cast<size_t>(b.width) * static_cast<size_t>(l.bpp) + 15) / 16 * 2;
    l.imageBytes = l.stride * static_cast<size_t>(b.height);
    return l;
}

}  // namespace plat::gdi

using namespace plat::gdi;

namespace {

HBITMAP Fail(DWORD error) {
    SetLastError(error);
    return nullptr;
}

}  // namespace

extern "C" {

HBITMAP WINAPI CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitCount,
                            const void* lpBits) {
    auto lock = Lock();
    // Planes and bits count only as a product: 4 planes of 1 bit are read as packed 4-bit pixels.
    const UINT depth = nPlanes * nBitCount;
    if (nWidth < 0 || nHeight < 0 || nPlanes == 0 ||
        !(depth == 1 || depth == 4 || depth == 8 || depth == 16 || depth == 24 || depth == 32))
        return Fail(ERROR_INVALID_PARAMETER);
    // An empty size yields the shared default bitmap, not a new object.
    if (nWidth == 0 || nHeight == 0) return HandleAs<HBITMAP>(DefaultBitmap());
    std::unique_ptr<Bitmap> b = NewDdb(nWidth, nHeight, depth == 1);
    if (!b) return nullptr;
    if (lpBits) {
        DibLayout l = DibLayout::Make(nWidth, nHeight, true, static_cast<int>(depth));
        // The caller's rows are padded to 16 bits, so the stride from Make is replaced, and
        // imageBytes with it, before the block is checked and read.
        l.stride = (static_cast<size_t>(nWidth) * depth + 15) / 16 * 2;
        l.imageBytes = l.stride * static_cast<size_t>(nHeight);
        if (!FitsKnownBlock(lpBits, l.imageBytes)) return nullptr;
        DecodeRows(l, static_cast<const BYTE*>(lpBits),
                   DefaultTable(static_cast<int>(depth)).data(), 0, nHeight, b->pixels.data(),
                   nWidth, nWidth);
    }
    return HandleAs<HBITMAP>(AddObject(std::move(b)));
}

HBITMAP WINAPI CreateBitmapIndirect(const BITMAP* pbm) {
    if (!pbm) return Fail(ERROR_INVALID_PARAMETER);
    return CreateBitmap(pbm->bmWidth, pbm->bmHeight, pbm->bmPlanes, pbm->bmBitsPixel, pbm->bmBits);
}

HBITMAP WINAPI CreateCompatibleBitmap(HDC hdc, int cx, int cy) {
    auto lock = Lock();
    const Dc* dc = Get<Dc>(hdc);
    if (!dc) return nullptr;
    if (cx < 0 || cy < 0) return Fail(ERROR_INVALID_PARAMETER);
    if (cx == 0 || cy == 0) return HandleAs<HBITMAP>(DefaultBitmap());
    // A memory DC still holding the default bitmap gets a monochrome one; others get 32 bits.
    std::unique_ptr<Bitmap> b = NewDdb(cx, cy, dc->Memory() && dc->state.bitmap == DefaultBitmap());
    return b ? HandleAs<HBITMAP>(AddObject(std::move(b))) : nullptr;
}

LONG WINAPI GetBitmapBits(HBITMAP hbit, LONG cb, LPVOID lpvBits) {
    auto lock = Lock();
    Bitmap* b = Get<Bitmap>(hbit);
    if (!b) return 0;
    const DibLayout l = DdbLayout(*b);
    // A null buffer asks for the size needed.
    if (!lpvBits) return static_cast<LONG>(l.imageBytes);
    if (cb <= 0 || !FitsKnownBlock(lpvBits, static_cast<size_t>(cb))) return 0;
    // Only whole rows are encoded: 10 bytes at a stride of 4 make 2 rows.
    const int rows = static_cast<int>(
        std::min<size_t>(static_cast<size_t>(cb) / l.stride, static_cast<size_t>(b->height)));
    const Surface s = b->Open(0, rows);
    std::vector<BYTE> buffer(l.imageBytes);
    size_t used = 0;
    // For a section with a colour table, the indices written refer to its own colours.
    const std::vector<uint32_t>& table = b->TableAt(l.bpp, used);
    for (int y = 0; y < rows; ++y)
        EncodeRows(l, buffer.data(), table.data(), used, y, y + 1, s.Row(y), s.stride, b->width);
    const size_t n = std::min(buffer.size(), static_cast<size_t>(cb));
    std::memcpy(lpvBits, buffer.data(), n);
    return static_cast<LONG>(n);
}

LONG WINAPI SetBitmapBits(HBITMAP hbm, DWORD cb, const void* pvBits) {
    auto lock = Lock();
    Bitmap* b = Get<Bitmap>(hbm);
    if (!b) return 0;
    if (!pvBits || !FitsKnownBlock(pvBits, cb)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const DibLayout l = DdbLayout(*b);
    const int rows =
        static_cast<int>(std::min<size_t>(cb / l.stride, static_cast<size_t>(b->height)));
    // Opened before the rows are written, because for a decoded section Open would overwrite them
    // with the old contents.
    const Surface s = b->Open(0, rows);
    size_t used = 0;
    const std::vector<uint32_t>& table = b->TableAt(l.bpp, used);
    for (int y = 0; y < rows; ++y)
        DecodeRows(l, static_cast<const BYTE*>(pvBits), table.data(), y, y + 1, s.Row(y), s.stride,
                   b->width);
    // Without this a section that cannot be viewed directly would keep its old bits.
    b->Store(0, rows);
    // Counts the bytes of whole rows taken, which can be less than `cb`.
    return static_cast<LONG>(static_cast<size_t>(rows) * l.stride);
}

}  // extern "C"
