// Fuzz target: stored metafile bits (SetMetaFileBitsEx) played through
// ML_DrawMetaFile into a window port (a visible 112 x 64 window of the
// headless desktop, drive C: in a folder of its own) and into a picture
// port, where the record filter rewrites window records. Font
// records are capped at one unit high and wide first: the mapping can
// scale them 64 times, and the text layer renders glyphs whole.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "fuzz_target.h"
#include "offscreen_port.h"
#include "toolbox/memory.h"
#include "toolbox/pictures.h"
#include "toolbox/ports.h"

const long kFuzzReplayRuns = 3000;

namespace {

std::vector<uint8_t> BitsOf(HMETAFILE mf) {
    std::vector<uint8_t> bits(GetMetaFileBitsEx(mf, 0, nullptr));
    GetMetaFileBitsEx(mf, static_cast<UINT>(bits.size()), bits.data());
    DeleteMetaFile(mf);
    return bits;
}

FuzzInput Drawing() {
    HDC dc = CreateMetaFileA(nullptr);
    SetWindowOrgEx(dc, 0, 0, nullptr);
    SetWindowExtEx(dc, 32, 32, nullptr);
    SetViewportOrgEx(dc, 3, 3, nullptr);
    SaveDC(dc);
    Rectangle(dc, 1, 1, 20, 20);
    RestoreDC(dc, -1);
    RestoreDC(dc, -1);
    SaveDC(dc);
    HFONT font = CreateFontA(-8, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
    SelectObject(dc, font);
    TextOutA(dc, 2, 2, "Fz", 2);
    SetWindowOrgEx(dc, 4, 4, nullptr);
    Ellipse(dc, 5, 5, 30, 25);
    PatBlt(dc, 0, 0, 8, 8, BLACKNESS);
    DeleteObject(font);
    return BitsOf(CloseMetaFile(dc));
}

// Caps the height and width of font records (parameters 0 and 1).
void CapFonts(std::vector<uint8_t>& bits) {
    for (size_t at = 18; at + 10 <= bits.size();) {
        uint32_t words = 0;
        uint16_t function = 0;
        std::memcpy(&words, bits.data() + at, 4);
        std::memcpy(&function, bits.data() + at + 4, 2);
        if (words < 3) break;
        if (function == 0x02FB) {
            for (size_t p = at + 6; p < at + 10; p += 2) {
                int16_t v = 0;
                std::memcpy(&v, bits.data() + p, 2);
                v = static_cast<int16_t>(v > 1 ? 1 : v < -1 ? -1 : v);
                std::memcpy(bits.data() + p, &v, 2);
            }
        }
        if (words > (bits.size() - at) / 2) break;
        at += 2 * static_cast<size_t>(words);
    }
}

GrafPort windowPort;
GrafPort picturePort;

void OpenWindowPort() {
    if (const char* root = std::getenv("QX_C_ROOT"); !root || !*root) {
        static char folder[] = "/tmp/qx-metafile-fuzz-XXXXXX";
        if (!mkdtemp(folder) || setenv("QX_C_ROOT", folder, 1) != 0) std::abort();
        std::atexit([] { std::filesystem::remove_all(folder); });
    }
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = "QxMetafileFuzz";
    RegisterClassA(&wc);
    HWND window = CreateWindowExA(0, "QxMetafileFuzz", "", WS_POPUP | WS_VISIBLE, 0, 0, 112, 64,
                                  nullptr, nullptr, nullptr, nullptr);
    windowPort = GrafPort{};
    windowPort.window = window;
    if (!window || !ML_OpenPort(&windowPort)) std::abort();
}

}  // namespace

std::vector<FuzzInput> FuzzSeeds() {
    return {Drawing()};
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    WriteSeedsIfAsked();
    OpenOffscreenPort(picturePort);  // makes the memory zone and the object cache
    OpenWindowPort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x10000) return 0;
    std::vector<uint8_t> bits(data, data + size);
    CapFonts(bits);
    HMETAFILE metafile = SetMetaFileBitsEx(static_cast<UINT>(bits.size()), bits.data());
    if (!metafile) return 0;
    PictureRecord record{};
    record.frame = Rect{0, 0, 32, 32};
    record.unitsPerInch = 72;
    record.metafile = METAFILEPICT{MM_ANISOTROPIC, 0, 0, metafile};
    const Rect destination{4, 4, 60, 60};
    ML_DrawMetaFile(&windowPort, &record, &destination);
    const Rect frame{0, 0, 64, 64};
    if (Handle picture = ML_OpenPicture(&picturePort, &frame)) {
        ML_DrawMetaFile(&picturePort, &record, &destination);
        ML_KillPicture(&picturePort, picture);
    }
    DeleteMetaFile(metafile);
    return 0;
}
