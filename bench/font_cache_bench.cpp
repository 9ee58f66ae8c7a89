// The font preview cache built from empty, against FreeType, side by side
// in one run. The machine's fonts folder (C:\WINDOWS\FONTS) holds the
// OpenType fonts of fonts-urw-base35 beside the built-in faces, about 20
// faces in all.
//
// - ours: the cache file deleted and forgotten, then UpdateFontFile(1):
//   every face enumerated, its name drawn at 12 pixels into a monochrome
//   bitmap, the bits read back and stored in the file, 20 times;
// - FreeType: the same names from the same files (faces opened once), each
//   glyph rendered monochrome at 12 pixels and put into a one-bit buffer as
//   wide as the name, 20 times.
// Target: ratio at most 2. The machine's C: folder is in memory (/dev/shm)
// where it can be, so that the file's syncs do not measure the disk.
//
// QX_BENCH_QUICK set: 2 builds instead of 20.
#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fonts/face_table.h"
#include "plat/control.h"
#include "plat/ui.h"
#include "side_by_side.h"
#include "toolbox/font_preview.h"
#include "toolbox/settings.h"
#include "ui/font_cache.h"
#include "win/files.h"
#include "win/modules.h"

namespace {

constexpr int kPixels = 12;
constexpr char kUrwFolder[] = "/usr/share/fonts/opentype/urw-base35";

int Rounds() {
    return std::getenv("QX_BENCH_QUICK") ? 2 : 20;
}

void CopyIn(const std::filesystem::path& from) {
    std::ifstream in(from, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string to = "C:\\WINDOWS\\FONTS\\" + from.filename().string();
    HANDLE f = CreateFileA(to.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD put = 0;
    WriteFile(f, bytes.data(), DWORD(bytes.size()), &put, nullptr);
    CloseHandle(f);
}

// A fresh machine with the resource library, a settings folder of its own
// and the URW fonts in its fonts folder.
void MakeMachine() {
    // In memory where there is such a folder: the two syncs of each build
    // would otherwise measure the disk (about 8 ms a build on this
    // machine's), not the previews.
    static const struct Root {
        std::string path;
        Root() {
            std::string pattern = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
            pattern += "/qxbench-fonts-XXXXXX";
            path = mkdtemp(pattern.data());
        }
        ~Root() {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    } root;
    plat::ResetForTest(root.path);
    HMODULE resources = LoadLibraryA("QXRSRC.DLL");
    SetQXToolsResourceInstance(resources);
    CreateDirectoryA("C:\\Orlesk", nullptr);
    ML_WriteOrleskProfileString("Orlesk", "Orlesk Directory", "C:\\Orlesk");
    plat::SetPrinters({});
    CreateDirectoryA("C:\\WINDOWS\\FONTS", nullptr);
    for (const auto& entry : std::filesystem::directory_iterator(kUrwFolder))
        if (entry.path().extension() == ".otf") CopyIn(entry.path());
}

void BuildFromEmpty() {
    const std::string path = fontcache::CachePath();
    fontcache::ResetCache();
    if (!path.empty()) DeleteFileA(path.c_str());
    UpdateFontFile(1);
}

// FreeType's side: each name in its own face, monochrome, into one buffer.
struct Reference {
    FT_Library library = nullptr;
    std::vector<std::pair<std::string, FT_Face>> faces;
    std::vector<uint8_t> bits;

    Reference() {
        FT_Init_FreeType(&library);
        for (const plat::fonts::Face* f : plat::fonts::FacesFor(plat::fonts::Device{})) {
            FT_Face face = nullptr;
            if (f->files[plat::fonts::kRegular].empty() ||
                FT_New_Face(library, f->files[plat::fonts::kRegular].c_str(), 0, &face) != 0)
                continue;
            FT_Set_Pixel_Sizes(face, 0, kPixels);
            faces.emplace_back(f->name, face);
        }
    }
    ~Reference() {
        for (auto& f : faces) FT_Done_Face(f.second);
        FT_Done_FreeType(library);
    }
    void Render(const std::string& name, FT_Face face) {
        int width = 0;
        for (char c : name)
            if (FT_Load_Char(face, FT_ULong(uint8_t(c)), FT_LOAD_DEFAULT) == 0)
                width += int(face->glyph->advance.x >> 6);
        const int height = int(face->size->metrics.height >> 6) + 1;
        const int rowBytes = (width + 15) / 16 * 2;
        bits.assign(size_t(rowBytes) * size_t(height), 0xFF);
        const int ascender = int(face->size->metrics.ascender >> 6);
        int x = 0;
        for (char c : name) {
            if (FT_Load_Char(face, FT_ULong(uint8_t(c)), FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0)
                continue;
            const FT_Bitmap& b = face->glyph->bitmap;
            for (unsigned row = 0; row < b.rows; ++row) {
                const int y = ascender - face->glyph->bitmap_top + int(row);
                if (y < 0 || y >= height) continue;
                for (unsigned col = 0; col < b.width; ++col) {
                    const int px = x + face->glyph->bitmap_left + int(col);
                    if (px < 0 || px >= width) continue;
                    if (b.buffer[row * unsigned(b.pitch) + col / 8] & (0x80 >> (col % 8)))
                        bits[size_t(y * rowBytes + px / 8)] &= uint8_t(~(0x80 >> (px % 8)));
                }
            }
            x += int(face->glyph->advance.x >> 6);
        }
        benchmark::DoNotOptimize(bits.data());
    }
};

void UpdateFontFileAgainstFreeType(benchmark::State& state) {
    MakeMachine();
    Reference reference;
    BuildFromEmpty();  // the realised fonts made once, as FreeType's faces are
    state.counters["faces"] = double(fontcache::Index().size());
    qxbench::SideBySide(
        state, "freetype",
        [] {
            for (int i = 0; i < Rounds(); ++i) BuildFromEmpty();
        },
        [&] {
            for (int i = 0; i < Rounds(); ++i)
                for (auto& [name, face] : reference.faces) reference.Render(name, face);
        });
    fontcache::ResetCache();
}

}  // namespace

BENCHMARK(UpdateFontFileAgainstFreeType)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
