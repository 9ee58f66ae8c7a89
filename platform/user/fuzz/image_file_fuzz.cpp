// Fuzz target: image files as users hand them to the program. The first byte
// picks the kind (bitmap, icon, cursor); the rest is written to a file on
// drive C: and loaded with LoadImageA from it, plain and with the colour
// mappings; whatever loads is drawn into a memory DC (BitBlt for bitmaps,
// DrawIconEx at 16 and 32 pixels for icons and cursors) and let go. Each
// call either refuses the file or stays inside what it read.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "fuzz_target.h"
#include "image_seeds.h"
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

FuzzInput Seed(uint8_t kind, const std::vector<uint8_t>& file) {
    FuzzInput in(1 + file.size(), kind);
    std::copy(file.begin(), file.end(), in.begin() + 1);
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
        // The folder goes with the process.
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        });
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
            for (int px : {16, 32})
                DrawIconEx(screen, 1, 1, static_cast<HICON>(image), px, px, 0, nullptr, DI_NORMAL);
            DestroyIcon(static_cast<HICON>(image));
        }
    }
    return 0;
}
