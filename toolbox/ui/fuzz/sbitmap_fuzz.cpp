// Fuzz target: the splash pictures' bitmap files (SBITMAP resources) as the
// checked reader takes them from the resource library on disk. Each input is
// a whole bitmap file in a block of exactly its size; the reader either
// refuses it or returns a header and table it copied and pixels that lie
// inside the block (checked here), which are then drawn through the
// platform into a small bitmap.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz_target.h"
#include "graphics/sys_colour_bitmap.h"
#include "win/gdi.h"

const long kFuzzReplayRuns = 100000;

namespace {

void Put(std::vector<uint8_t>& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A bitmap file: file header, info header, table, rows; `gap` bytes
// between the table and the rows (the offset says so).
std::vector<uint8_t> File(int width, int height, int bpp, uint32_t used, uint32_t gap) {
    const size_t stride = (size_t(width) * size_t(bpp) + 31) / 32 * 4;
    const size_t colours = bpp <= 8 ? (used ? used : size_t{1} << bpp) : 0;
    const size_t rows = size_t(height < 0 ? -height : height);
    const uint32_t offset = uint32_t(14 + 40 + 4 * colours + gap);
    std::vector<uint8_t> out = {'B', 'M'};
    Put(out, uint32_t(offset + stride * rows), 4);
    Put(out, 0, 4);
    Put(out, offset, 4);
    Put(out, 40, 4);
    Put(out, uint32_t(width), 4);
    Put(out, uint32_t(height), 4);
    Put(out, 1, 2);
    Put(out, uint32_t(bpp), 2);
    for (int i = 0; i < 4; ++i) Put(out, 0, 4);  // compression, image size, resolutions
    Put(out, used, 4);
    Put(out, 0, 4);
    for (size_t i = 0; i < colours; ++i) Put(out, uint32_t(i * 0x010203), 4);
    out.resize(out.size() + gap, 0);
    for (size_t i = 0; i < stride * rows; ++i) out.push_back(static_cast<uint8_t>(i * 29 + 7));
    return out;
}

}  // namespace

std::vector<FuzzInput> FuzzSeeds() {
    return {File(16, 15, 4, 16, 0), File(14, -14, 4, 0, 0), File(9, 3, 1, 2, 6),
            File(5, 5, 8, 256, 0),  File(6, 2, 24, 0, 2),   File(3, 3, 8, 7, 0)};
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    WriteSeedsIfAsked();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> block(data, data + size);  // exactly the resource's size
    const auto bitmap = graphics::ReadBitmapFile(block.data(), block.size());
    if (!bitmap) return 0;
    const size_t bpp = size_t(bitmap->info[14]) | size_t(bitmap->info[15]) << 8;
    const size_t stride = (size_t(bitmap->width) * bpp + 31) / 32 * 4;
    const size_t rows = size_t(bitmap->height < 0 ? -int64_t(bitmap->height) : bitmap->height);
    if (bitmap->bits < block.data() ||
        size_t(block.data() + block.size() - bitmap->bits) < stride * rows)
        std::abort();  // pixels outside the resource
    static HDC memory = [] {
        HDC dc = CreateCompatibleDC(nullptr);
        SelectObject(dc, CreateCompatibleBitmap(dc, 32, 32));
        return dc;
    }();
    StretchDIBits(memory, 0, 0, 32, 32, 0, 0, bitmap->width, int(rows), bitmap->bits,
                  reinterpret_cast<const BITMAPINFO*>(bitmap->info.data()), DIB_RGB_COLORS,
                  SRCCOPY);
    return 0;
}
