// Import Picture of a JPEG against djpeg, side by side in one run
// (side_by_side.h), on a 4000 x 3000 JPEG at quality 90 made by
// ImageMagick from its plasma image (fixed seed):
//   ours: the file read, its header checked, the picture decoded as the
//     compatible PICT (the 256-colour palette: direct pixels of this size
//     pass the largest handle), the container value built and stored as a
//     new value of the file;
//   djpeg: libjpeg-turbo's program decoding the file to a PPM file.
// Target: within 1.5x.
//
// QX_BENCH_QUICK set: a 400 x 300 JPEG.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/docwindow/picture_import.h"
#include "app/files/close_files.h"
#include "app/records/named_objects.h"
#include "loopback_run.h"
#include "one_value_records.h"
#include "side_by_side.h"
#include "toolbox/settings.h"

namespace {

namespace fs = std::filesystem;
using namespace workload;

constexpr int kCacheKilobytes = 16384;
const char* const kName = "PHOTOS.QZ3";
fs::path g_dir;

void Fail(const char* what) {
    std::fprintf(stderr, "picture_import_bench: %s\n", what);
    std::exit(1);
}

void ImportJpeg(benchmark::State& state) {
    const bool quick = std::getenv("QX_BENCH_QUICK") != nullptr;
    const std::string size = quick ? "400x300" : "4000x3000";
    const fs::path jpeg = g_dir / "photo.jpg", ppm = g_dir / "photo.ppm";
    if (std::system((std::string(QX_CONVERT) + " -seed 7 -size " + size +
                     " plasma:fractal -quality 90 " + jpeg.string())
                        .c_str()) != 0)
        Fail("convert");
    WriteOneValueFiles(g_dir, kName, "unused.sqlite", 1, 16, kCacheKilobytes);
    DocumentRecord* d = OpenHiddenDocument(g_dir, kName);
    ML_WriteOrleskProfileString("4.0 Picture Filters", "JPEG (*.JPG)", "*JPEG, JPG");
    ResetPictureFilters();
    if (LoadPictureFilters(true) != 0) Fail("filters");
    const FileSpec spec = Spec(g_dir, "photo.jpg");
    const std::string djpeg =
        std::string(QX_DJPEG) + " -outfile " + ppm.string() + " " + jpeg.string();
    qxbench::SideBySide(
        state, "djpeg",
        [&] {
            FlavorList list{};
            ClearFlavorList(&list);
            if (ReadPictureValue(d, &spec, false, &list) != 0 || list.count < 1) Fail("import");
            FlavorList stored = list;
            PrepareFlavorList(&stored);
            uint8_t name[256] = {};
            if (SaveNamedObject(d, objects::kContainer, name, &stored, true, false) != 0)
                Fail("store");
            DisposeFlavorList(&list);
        },
        [&] {
            if (std::system(djpeg.c_str()) != 0) Fail("djpeg");
        });
    std::printf("%s JPEG imported into a container: ours %.1f ms, djpeg %.1f ms, ratio %.2f"
                " (target at most 1.5)\n",
                size.c_str(), state.counters["ours_us"] / 1e3, state.counters["djpeg_us"] / 1e3,
                double(state.counters["ratio"]));
    CloseDocumentFile(d);
}

}  // namespace

int main(int argc, char** argv) {
    g_dir = loopbackrun::Start("qx_picture_import_bench", kCacheKilobytes, false);
    if (g_dir.empty()) return 1;
    benchmark::RegisterBenchmark("import_jpeg_vs_djpeg", ImportJpeg)
        ->Iterations(std::getenv("QX_BENCH_QUICK") ? 1 : 6)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return loopbackrun::StopAndRemove(g_dir);
}
