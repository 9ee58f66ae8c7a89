// Fuzz target: bitmap resources as XLoadSysColorBitmap's reader takes them
// from a module on disk. Each input is the resource's bytes in a block of
// exactly their size; the reader either refuses them or returns a header
// and table it copied and pixels that lie inside the block, which are then
// drawn through the platform into a small bitmap.
#include <cstring>
#include <vector>

#include "fuzz_target.h"
#include "graphics/sys_colour_bitmap.h"
#include "win/gdi.h"

const long kFuzzReplayRuns = 100000;

namespace {

std::vector<uint8_t> Resource(int width, int height, int bpp, uint32_t used, uint8_t fill) {
    BITMAPINFOHEADER h{sizeof h, width, height, 1, static_cast<WORD>(bpp), BI_RGB, 0,
                       0,        0,     used,   0};
    const size_t stride = (static_cast<size_t>(width) * static_cast<size_t>(bpp) + 31) / 32 * 4;
    const size_t colours = bpp <= 8 ? (used ? used : size_t{1} << bpp) : 0;
    std::vector<uint8_t> out(sizeof h);
    std::memcpy(out.data(), &h, sizeof h);
    const uint8_t greys[] = {0x00, 0x80, 0xC0, 0xFF};
    for (size_t i = 0; i < colours; ++i) {
        const uint8_t grey = greys[i % 4];
        out.insert(out.end(), {grey, grey, grey, 0});
    }
    for (size_t i = 0; i < stride * static_cast<size_t>(height < 0 ? -height : height); ++i)
        out.push_back(static_cast<uint8_t>(fill + i * 37));
    return out;
}

}  // namespace

std::vector<FuzzInput> FuzzSeeds() {
    return {Resource(16, 15, 4, 16, 1), Resource(14, -14, 4, 0, 2), Resource(9, 3, 1, 2, 3),
            Resource(5, 5, 8, 256, 4),  Resource(6, 2, 24, 0, 5),   Resource(3, 3, 8, 7, 6)};
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    WriteSeedsIfAsked();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> block(data, data + size);  // exactly the resource's size
    const std::vector<graphics::Recolouring> rules = {{RGB(0, 0, 0), RGB(1, 2, 3)},
                                                      {RGB(0xC0, 0xC0, 0xC0), RGB(4, 5, 6)}};
    const auto bitmap = graphics::ReadSysColourBitmap(block.data(), block.size(), rules);
    if (!bitmap) return 0;
    static HDC memory = [] {
        HDC dc = CreateCompatibleDC(nullptr);
        SelectObject(dc, CreateCompatibleBitmap(dc, 32, 32));
        return dc;
    }();
    const int rows = bitmap->height < 0 ? -bitmap->height : bitmap->height;
    StretchDIBits(memory, 0, 0, 32, 32, 0, 0, bitmap->width, rows, bitmap->bits,
                  reinterpret_cast<const BITMAPINFO*>(bitmap->info.data()), DIB_RGB_COLORS,
                  SRCCOPY);
    return 0;
}
