// The scrap's renderings side by side in one run (side_by_side.h) with
// references:
// - 1 MB of Macintosh text (characters both sets share, CR line ends every
//   60 or so) rendered as CF_TEXT by ML_MacToWinText, against glibc's iconv
//   (MACINTOSH to CP1252) followed by a CR to CR LF pass. Target: within 2x.
// - A 4000 x 3000 24-bit bitmap of flat 40 x 30 blocks written as PICT by
//   BitmapToPictData, against ImageMagick writing the same pixels (a raw RGB
//   file) as PICT (spawned, wall time). Target: no slower (1x).
//
// QX_BENCH_QUICK set: 64 KB of text and a 400 x 300 bitmap.
#include <benchmark/benchmark.h>
#include <iconv.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "side_by_side.h"
#include "toolbox/handle_copies.h"
#include "toolbox/memory.h"
#include "toolbox/picture_conversions.h"
#include "toolbox/ports.h"
#include "toolbox/scrap.h"

namespace {

bool Quick() {
    return std::getenv("QX_BENCH_QUICK") != nullptr;
}

void StartToolbox() {
    static const bool started = [] {
        MemInitZone();
        QDrawCacheInit();
        return true;
    }();
    (void)started;
}

// Macintosh text of shared characters: letters, digits, punctuation and
// accented letters both sets have, a CR every 50 to 70 characters.
std::string MacText() {
    const size_t size = Quick() ? 64 * 1024 : 1024 * 1024;
    const std::string alphabet =
        "abcdefghijklmnopqrstuvwxyz ABCDEFGHIJ 0123456789 .,;:!?()\x8E\x8F\x87\x88\x9A\x9F\xA7";
    std::string text;
    uint32_t seed = 61;
    while (text.size() < size) {
        seed = seed * 1103515245 + 12345;
        const size_t line = 50 + (seed >> 16) % 21;
        for (size_t i = 0; i < line && text.size() < size; ++i) {
            seed = seed * 1103515245 + 12345;
            text += alphabet[(seed >> 16) % alphabet.size()];
        }
        text += '\r';
    }
    text.resize(size);
    return text;
}

// iconv into a buffer, then every CR followed by an LF.
void IconvThenLineEnds(iconv_t cd, std::string& text, std::vector<char>& converted,
                       std::vector<char>& out) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* in = text.data();
    size_t inLeft = text.size();
    char* at = converted.data();
    size_t outLeft = converted.size();
    iconv(cd, &in, &inLeft, &at, &outLeft);
    const size_t n = converted.size() - outLeft;
    size_t k = 0;
    for (size_t i = 0; i < n; ++i) {
        out[k++] = converted[i];
        if (converted[i] == '\r') out[k++] = '\n';
    }
    out[k] = 0;
}

void BM_MacTextAsWindowsText(benchmark::State& state) {
    StartToolbox();
    std::string text = MacText();
    Handle h = nullptr;
    MemNewHandle(&h, 0, 0);
    iconv_t cd = iconv_open("CP1252", "MACINTOSH");
    std::vector<char> converted(text.size()), out(2 * text.size() + 1);
    qxbench::SideBySide(
        state, "iconv",
        [&] {
            PtrToXHand(text.data(), h, int32_t(text.size()));
            ML_MacToWinText(nullptr, h);
        },
        [&] { IconvThenLineEnds(cd, text, converted, out); });
    iconv_close(cd);
    MemDisposeHandle(h);
}

int Width() {
    return Quick() ? 400 : 4000;
}
int Height() {
    return Quick() ? 300 : 3000;
}

uint8_t Channel(int x, int y, int c) {
    return uint8_t((x / 40 * 37 + y / 30 * 91 + c * 53) % 256);
}

void BM_BitmapAsPict(benchmark::State& state) {
    StartToolbox();
    const int w = Width(), h = Height();
    BITMAPINFO info{};
    info.bmiHeader =
        BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), w, -h, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const size_t stride = (size_t(w) * 3 + 3) / 4 * 4;
    std::vector<uint8_t> rgb(size_t(w) * size_t(h) * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) {
                // DIB rows hold blue, green, red; the raw file red, green, blue.
                static_cast<uint8_t*>(bits)[size_t(y) * stride + size_t(x) * 3 + size_t(2 - c)] =
                    Channel(x, y, c);
                rgb[(size_t(y) * size_t(w) + size_t(x)) * 3 + size_t(c)] = Channel(x, y, c);
            }
    char folder[] = "/tmp/qxscrapbenchXXXXXX";
    if (!mkdtemp(folder)) {
        state.SkipWithError("no folder");
        return;
    }
    const std::string raw = std::string(folder) + "/pixels.rgb";
    std::ofstream(raw, std::ios::binary)
        .write(reinterpret_cast<const char*>(rgb.data()), std::streamsize(rgb.size()));
    const std::string reference = "convert -size " + std::to_string(w) + "x" + std::to_string(h) +
                                  " -depth 8 rgb:" + raw + " PICT:" + folder + "/out.pict";
    Handle pict = nullptr;
    MemNewHandle(&pict, 0, 0);
    HDC screen = GetDC(nullptr);
    OSErr result = noErr;
    qxbench::SideBySide(
        state, "convert", [&] { result = BitmapToPictData(nullptr, screen, bitmap, pict, 72); },
        [&] { std::system(reference.c_str()); });
    if (result != noErr) state.SkipWithError("the picture could not be written");
    uint32_t size = 0;
    MemGetHandleSize(pict, &size);
    state.counters["pict_bytes"] = double(size);
    ReleaseDC(nullptr, screen);
    MemDisposeHandle(pict);
    DeleteObject(bitmap);
    std::system((std::string("rm -rf ") + folder).c_str());
}

BENCHMARK(BM_MacTextAsWindowsText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BitmapAsPict)->Unit(benchmark::kMillisecond)->Iterations(4);

}  // namespace

BENCHMARK_MAIN();
