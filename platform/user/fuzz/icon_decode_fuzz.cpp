// Fuzz target: icon and cursor data as resources and files hold it. The
// first byte picks the form (a directory, an icon's image, a cursor's
// image), the next two the size asked; the rest is the data, read where it
// lies. Whatever is accepted is read pixel by pixel, copied to a directory
// of its own and read back; images are also made into icons with
// CreateIconFromResourceEx and drawn. Each call either refuses the data or
// stays inside it.
#include <cstdlib>

#include "fuzz_target.h"
#include "image_seeds.h"
#include "user/icon_images.h"
#include "win/gdi.h"
#include "win/icons.h"

const long kFuzzReplayRuns = 20000;

namespace {

using plat::user::IconImage;

HDC screen;  // holds a 64 x 64 32-bit bitmap
volatile uint32_t sink;  // keeps the pixel reads

// Every pixel of an accepted image, and its copy read back.
void Touch(const IconImage& m, int type) {
    uint32_t sum = 0;
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x) sum += plat::user::XorAt(m, x, y) + plat::user::AndAt(m, x, y);
    sink = sum;
    const std::vector<uint8_t> copy = plat::user::SingleImageFile(type, m);
    plat::user::IconDirectory back;
    if (!plat::user::ReadIconDirectory(copy.data(), copy.size(), back) || back.images.size() != 1 ||
        back.images[0].width != m.width || back.images[0].height != m.height)
        std::abort();
}

FuzzInput Seed(uint8_t form, uint8_t side, const std::vector<uint8_t>& data) {
    FuzzInput in{form, side, side};
    in.insert(in.end(), data.begin(), data.end());
    return in;
}

}  // namespace

std::vector<FuzzInput> FuzzSeeds() {
    std::vector<uint8_t> cursor{4, 0, 6, 0};
    const std::vector<uint8_t> dib = Dib(32, 32, 1, true);
    cursor.insert(cursor.end(), dib.begin(), dib.end());
    return {Seed(0, 16, IconFile(1, {16, 32}, 4)), Seed(0, 24, IconFile(1, {48, 16, 32}, 8)),
            Seed(0, 32, IconFile(2, {32}, 1)),     Seed(0, 0, IconFile(1, {32}, 24)),
            Seed(1, 16, Dib(16, 16, 32, true)),    Seed(2, 32, cursor)};
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    WriteSeedsIfAsked();
    screen = CreateCompatibleDC(nullptr);
    if (!screen || !SelectObject(screen, CreateBitmap(64, 64, 1, 32, nullptr))) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const int form = data[0] % 3, cx = data[1], cy = data[2];
    const uint8_t* body = data + 3;
    const size_t length = size - 3;
    if (form == 0) {
        IconImage chosen;
        plat::user::IconDirectory dir;
        const bool decoded = plat::user::DecodeIconData(body, length, cx, cy, chosen);
        if (decoded != plat::user::ReadIconDirectory(body, length, dir)) std::abort();
        for (const IconImage& m : dir.images) Touch(m, dir.type);
        return 0;
    }
    IconImage image;
    if (plat::user::ReadIconImage(body, length, form == 2, image)) Touch(image, form == 2 ? 2 : 1);
    HICON icon = CreateIconFromResourceEx(const_cast<PBYTE>(body), static_cast<DWORD>(length),
                                          form == 1, 0x00030000, cx, cy, 0);
    if (icon) {
        DrawIconEx(screen, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL);
        DrawIconEx(screen, 0, 0, icon, cx % 64, cy % 64, 0, nullptr, DI_NORMAL);
        DestroyIcon(icon);
    }
    return 0;
}
