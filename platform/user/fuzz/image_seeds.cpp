// Seed files of the image fuzz targets.
#include "image_seeds.h"

#include <cstddef>

namespace {

void Put16(std::vector<uint8_t>& out, size_t at, unsigned v) {
    out[at] = static_cast<uint8_t>(v);
    out[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

std::vector<uint8_t> Dib(int width, int height, unsigned bpp, bool mask) {
    const size_t table = bpp <= 8 ? size_t{1} << bpp : 0;
    const size_t stride = (static_cast<size_t>(width) * bpp + 31) / 32 * 4;
    const size_t maskStride = (static_cast<size_t>(width) + 31) / 32 * 4;
    const size_t rows = static_cast<size_t>(height);
    std::vector<uint8_t> out(40 + 4 * table + stride * rows + (mask ? maskStride * rows : 0));
    Put32(out, 0, 40);
    Put32(out, 4, static_cast<uint32_t>(width));
    Put32(out, 8, static_cast<uint32_t>(mask ? 2 * height : height));
    Put16(out, 12, 1);
    Put16(out, 14, bpp);
    for (size_t i = 40; i < out.size(); ++i) out[i] = static_cast<uint8_t>(i * 131 + 7);
    return out;
}

std::vector<uint8_t> Bmp(int width, int height, unsigned bpp) {
    std::vector<uint8_t> dib = Dib(width, height, bpp, false);
    std::vector<uint8_t> out(14);
    out[0] = 'B';
    out[1] = 'M';
    Put32(out, 2, static_cast<uint32_t>(14 + dib.size()));
    Put32(out, 10, static_cast<uint32_t>(14 + 40 + (bpp <= 8 ? 4u << bpp : 0)));
    out.insert(out.end(), dib.begin(), dib.end());
    return out;
}

std::vector<uint8_t> IconFile(unsigned type, std::initializer_list<int> sizes, unsigned bpp) {
    std::vector<uint8_t> out(6 + 16 * sizes.size());
    Put16(out, 2, type);
    Put16(out, 4, static_cast<unsigned>(sizes.size()));
    size_t entry = 6;
    for (int size : sizes) {
        std::vector<uint8_t> dib = Dib(size, size, bpp, true);
        out[entry] = out[entry + 1] = static_cast<uint8_t>(size);
        Put16(out, entry + 4, type == 2 ? static_cast<unsigned>(size / 2) : 1);
        Put16(out, entry + 6, type == 2 ? static_cast<unsigned>(size / 3) : bpp);
        Put32(out, entry + 8, static_cast<uint32_t>(dib.size()));
        Put32(out, entry + 12, static_cast<uint32_t>(out.size()));
        out.insert(out.end(), dib.begin(), dib.end());
        entry += 16;
    }
    return out;
}
