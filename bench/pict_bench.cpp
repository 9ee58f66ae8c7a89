// PICT data drawn by ML_DrawPicture into an off-screen port (a device port
// on a memory bitmap of the picture's size), side by side in one run
// (side_by_side.h) with a reference reader converting the same file to PPM
// (spawned, output discarded, wall time). Target: no slower than the
// reference (1x).
//
// Files, made at start-up by ImageMagick from its plasma image (fixed seed):
// - a 2000 x 1500 direct-colour PICT (ImageMagick's writer: 32-bit pixels
//   packed as planes);
// - the same image quantised to 200 colours and written by netpbm's
//   ppmtopict (8-bit colour map, PackBits rows).
// The reference is ImageMagick's `convert FILE ppm:-`: Debian's netpbm
// does not ship picttoppm.
//
// QX_BENCH_QUICK set: 200 x 150 pictures.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "side_by_side.h"
#include "toolbox/memory.h"
#include "toolbox/pictures.h"
#include "toolbox/ports.h"

namespace {

bool Quick() {
    return std::getenv("QX_BENCH_QUICK") != nullptr;
}
int Width() {
    return Quick() ? 200 : 2000;
}
int Height() {
    return Quick() ? 150 : 1500;
}

std::string Folder() {
    static const std::string folder = [] {
        static char name[] = "/tmp/qxpictbenchXXXXXX";
        if (!mkdtemp(name)) return std::string("/tmp");
        std::atexit([] { std::system((std::string("rm -rf ") + name).c_str()); });
        return std::string(name);
    }();
    return folder;
}

// Makes both files once; the path of the one asked for ("direct" or "mapped").
std::string File(const std::string& kind) {
    static bool made = false;
    const std::string f = Folder();
    if (!made) {
        const std::string size = std::to_string(Width()) + "x" + std::to_string(Height());
        const std::string source = "convert -seed 7 -size " + size + " plasma:fractal ";
        std::system((source + "PICT:" + f + "/direct.full").c_str());
        std::system(
            (source + "-colors 200 ppm:- | ppmtopict > " + f + "/mapped.full 2>/dev/null").c_str());
        made = true;
    }
    return f + "/" + kind + ".full";
}

// The file's PICT data without its 512-byte header, in a handle.
Handle Picture(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes(std::istreambuf_iterator<char>(in), {});
    if (bytes.size() <= 512) return nullptr;
    Handle h = nullptr;
    if (MemNewHandle(&h, static_cast<uint32_t>(bytes.size() - 512), 0) != noErr) return nullptr;
    std::memcpy(*h, bytes.data() + 512, bytes.size() - 512);
    return h;
}

void DrawAgainstReference(benchmark::State& state, const std::string& kind) {
    const std::string path = File(kind);
    Handle pict = Picture(path);
    if (!pict) {
        state.SkipWithError("the picture could not be made");
        return;
    }
    QDrawCacheInit();
    HDC memory = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(memory, Width(), Height());
    HGDIOBJ previous = SelectObject(memory, bitmap);
    GrafPort port{};
    port.dc = memory;
    port.portRect = Rect{0, 0, static_cast<int16_t>(Width()), static_cast<int16_t>(Height())};
    ML_OpenPort(&port);
    const Rect destination = port.portRect;
    const std::string reference = "convert " + path + " ppm:- > /dev/null";
    qxbench::SideBySide(
        state, "convert", [&] { ML_DrawPicture(&port, pict, &destination); },
        [&] { std::system(reference.c_str()); });
    ClosePort(&port);
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
    QDrawCacheClose();
    MemDisposeHandle(pict);
}

void BM_DirectColourPicture(benchmark::State& state) {
    DrawAgainstReference(state, "direct");
}
void BM_EightBitPicture(benchmark::State& state) {
    DrawAgainstReference(state, "mapped");
}
BENCHMARK(BM_DirectColourPicture)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EightBitPicture)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
