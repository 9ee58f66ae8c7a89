// Pasting a bitmap into a container against SQLite, side by side in one
// run (side_by_side.h): a 1024 x 1024 bitmap of 32-bit pixels (4 MB) on
// the clipboard as CF_BITMAP.
//   ours: the container paste's flavours gathered with the bitmap first
//     (the bitmap read and written as the compatible PICT), the list stored
//     as a new container value of the file (one pixel changed each round,
//     so that no round finds the last one's value to share);
//   sqlite: the bitmap's 4 MB of pixels inserted as a BLOB in one
//     transaction.
// Target: within 2x.
//
// QX_BENCH_QUICK set: a 256 x 256 bitmap.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/docwindow/clipboard_targets.h"
#include "app/files/close_files.h"
#include "app/records/named_objects.h"
#include "app/support/scrap_calls.h"
#include "loopback_run.h"
#include "one_value_records.h"
#include "side_by_side.h"
#include "sqlite_file.h"
#include "win/clipboard.h"
#include "win/gdi.h"
#include "win/windows.h"

namespace {

namespace fs = std::filesystem;
using namespace workload;

constexpr int kCacheKilobytes = 16384;
const char* const kName = "PASTE.QZ3";
fs::path g_dir;

LRESULT CALLBACK OwnerProc(HWND w, UINT message, WPARAM wp, LPARAM lp) {
    if (ScrapOwnerMessage(AppScrap, message, wp, lp)) return 0;
    return DefWindowProcA(w, message, wp, lp);
}

HWND MakeOwner() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = OwnerProc;
    wc.lpszClassName = "QxBenchScrapOwner";
    RegisterClassA(&wc);
    return CreateWindowExA(0, "QxBenchScrapOwner", "", WS_POPUP, 0, 0, 120, 40, nullptr, nullptr,
                           nullptr, nullptr);
}

void Fail(const char* what) {
    std::fprintf(stderr, "clipboard_bench: %s\n", what);
    std::exit(1);
}

void PasteBitmap(benchmark::State& state) {
    const int side = std::getenv("QX_BENCH_QUICK") ? 256 : 1024;
    WriteOneValueFiles(g_dir, kName, "paste.sqlite", 1, 16, kCacheKilobytes);
    DocumentRecord* d = OpenHiddenDocument(g_dir, kName);
    SqliteFile s(g_dir / "paste.sqlite", false, kCacheKilobytes);
    s.Exec("CREATE TABLE pictures (id INTEGER PRIMARY KEY, data BLOB)");
    HWND owner = MakeOwner();
    if (!owner || InitScrap(owner, nullptr) != noErr) Fail("scrap");
    // A picture of bands, not one colour: the PICT's rows pack as a
    // picture's would.
    std::vector<uint32_t> pixels(size_t(side) * size_t(side));
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint32_t((i * 2654435761u) >> 8) & 0xFFFFFFu;
    HBITMAP bitmap = CreateBitmap(side, side, 1, 32, pixels.data());
    if (!bitmap || !OpenClipboard(owner) || !EmptyClipboard() ||
        !SetClipboardData(CF_BITMAP, bitmap) || !CloseClipboard())
        Fail("clipboard");
    FlavourSet offered;
    offered.Add(kFlavourBitmap);
    HDC dc = CreateCompatibleDC(nullptr);
    int round = 0;
    qxbench::SideBySide(
        state, "sqlite",
        [&] {
            HGDIOBJ old = SelectObject(dc, bitmap);
            SetPixel(dc, 0, 0, COLORREF(++round));
            SelectObject(dc, old);
            FlavorList list{};
            ClearFlavorList(&list);
            if (GatherContainerFlavours(true, d, offered, &list) != 0 || list.count != 1)
                Fail("gather");
            FlavorList stored = list;
            PrepareFlavorList(&stored);
            uint8_t name[256] = {};
            if (SaveNamedObject(d, objects::kContainer, name, &stored, true, false) != 0)
                Fail("store");
            DisposeFlavorList(&list);
        },
        [&] {
            sqlite3_stmt* insert = nullptr;
            s.Exec("BEGIN");
            sqlite3_prepare_v2(s.db, "INSERT INTO pictures (data) VALUES (?)", -1, &insert,
                               nullptr);
            sqlite3_bind_blob(insert, 1, pixels.data(), int(pixels.size() * sizeof pixels[0]),
                              SQLITE_STATIC);
            if (sqlite3_step(insert) != SQLITE_DONE) Fail("sqlite");
            sqlite3_finalize(insert);
            s.Exec("COMMIT");
        });
    std::printf(
        "%d x %d bitmap pasted into a container: ours %.1f ms, sqlite %.1f ms,"
        " ratio %.2f (target at most 2)\n",
        side, side, state.counters["ours_us"] / 1e3, state.counters["sqlite_us"] / 1e3,
        double(state.counters["ratio"]));
    DeleteDC(dc);
    StopScrap();
    DestroyWindow(owner);
    DeleteObject(bitmap);
    CloseDocumentFile(d);
}

}  // namespace

int main(int argc, char** argv) {
    g_dir = loopbackrun::Start("qx_clipboard_bench", kCacheKilobytes, false);
    if (g_dir.empty()) return 1;
    benchmark::RegisterBenchmark("paste_bitmap_vs_sqlite", PasteBitmap)
        ->Iterations(std::getenv("QX_BENCH_QUICK") ? 1 : 6)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return loopbackrun::StopAndRemove(g_dir);
}
