// Fuzz target: image files as users hand them to the program. The first byte
// picks the kind (bitmap, icon, cursor); the rest is written to a file on
// drive C: and loaded with LoadImageA from it, plain and with the colour
// mappings; whatever loads is drawn into a memory DC (BitBlt for bitmaps,
// DrawIconEx at 16 and 32 pixels for icons and cursors) and let go. Each
// call either refuses the file or stays inside what it read.
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "fuzz_target.h"
#include "win/files.h"
#include "win/gdi.h"
#include "win/icons.h"

const long kFuzzReplayRuns = 3000;

namespace {

constexpr char kPath[] = "C:\\FUZZIMG.DAT";
constexpr UINT kTypes[] = {IMAGE_BITMAP, IMAGE_ICON, IMAGE_CURSOR};
constexpr UINT kLoads[] = {LR_LOADFROMFILE, LR_LOADFROMFILE | LR_LOADMAP3DCOLORS,
                           LR_LOADFROMFILE | LR_LOADTRANSPARENT,
                           LR_LOADFROMFILE | LR_LOADMAP3DCOLORS | LR_LOADTRANSPARENT};

HDC screen;  // holds a 64 x 64 32-bit bitmap
HDC source;  // where a loaded bitmap is selected to be copied from

void Put16(std::vector<uint8_t>& out, size_t at, unsigned v) {
    out[at] = static_cast<uint8_t>(v);
    out[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

// An info header, colour table and bits; for icons the height counts the
// AND mask too and the mask's rows follow the colour rows.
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

// A directory of the given sizes (type 1 icon, 2 cursor), images after it.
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

FuzzInput Seed(uint8_t kind, const std::vector<uint8_t>& file) {
    FuzzInput in{kind};
    in.insert(in.end(), file.begin(), file.end());
    return in;
}

}  // namespace

std::vector<FuzzInput> FuzzSeeds() {
    return {Seed(0, Bmp(7, 5, 1)),
            Seed(0, Bmp(9, 4, 4)),
            Seed(0, Bmp(5, 6, 8)),
            Seed(0, Bmp(4, 4, 24)),
            Seed(1, IconFile(1, {16, 32}, 4)),
            Seed(1, IconFile(1, {32, 16}, 8)),
            Seed(2, IconFile(2, {32}, 1))};
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    WriteSeedsIfAsked();
    // Drive C: in a folder of its own, unless the caller gave one.
    if (const char* root = std::getenv("QX_C_ROOT"); !root || !*root) {
        static char folder[] = "/tmp/qx-image-fuzz-XXXXXX";
        if (!mkdtemp(folder) || setenv("QX_C_ROOT", folder, 1) != 0) std::abort();
    }
    screen = CreateCompatibleDC(nullptr);
    source = CreateCompatibleDC(nullptr);
    if (!screen || !source || !SelectObject(screen, CreateBitmap(64, 64, 1, 32, nullptr)))
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const UINT type = kTypes[data[0] % 3];
    HANDLE f = CreateFileA(kPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) std::abort();
    DWORD wrote = 0;
    const bool written = WriteFile(f, data + 1, static_cast<DWORD>(size - 1), &wrote, nullptr);
    CloseHandle(f);
    if (!written || wrote != size - 1) std::abort();
    for (UINT load : kLoads) {
        HANDLE image = LoadImageA(nullptr, kPath, type, 0, 0, load);
        if (!image) continue;
        if (type == IMAGE_BITMAP) {
            HGDIOBJ old = SelectObject(source, image);
            BitBlt(screen, 0, 0, 64, 64, source, 0, 0, SRCCOPY);
            SelectObject(source, old);
            DeleteObject(image);
        } else {
            // Icon and cursor handles stand for their bytes: nothing to free.
            for (int px : {16, 32})
                DrawIconEx(screen, 1, 1, static_cast<HICON>(image), px, px, 0, nullptr, DI_NORMAL);
        }
    }
    return 0;
}
