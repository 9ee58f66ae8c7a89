// A layout's tab order rebuilt against SQLite, in one run (side_by_side.h):
// a layout of 250 field objects of 4 repetitions each (1,000 boxes) at
// scattered places; ours builds the working set in the scratch file's
// levels (a position key and a number per box), numbers the boxes in the
// default order (top, left, object index) and stores the order (the
// objects' numbers and the layout's numbered entries), flushed to disk.
// SQLite holds the same 1,000 (top, left, object, repetition) rows, orders
// them by top, left and object and writes the numbered rows into a table in
// one committed transaction. Target: within 2x.
//
// QX_BENCH_QUICK set: the same layout, fewer iterations.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/docwindow/doc_window.h"
#include "app/docwindow/tab_order_set.h"
#include "app/files/close_files.h"
#include "app/files/documents.h"
#include "app/layout/layout_lists.h"
#include "app/slots/slots.h"
#include "app/support/drawing_calls.h"
#include "engine_host.h"
#include "field_form.h"
#include "loopback_run.h"
#include "record_files.h"
#include "side_by_side.h"
#include "sqlite_file.h"

namespace {

namespace fs = std::filesystem;

constexpr int kCacheKilobytes = 16384;
constexpr int kObjects = 250;
constexpr int16_t kRepetitions = 4;
const uint8_t kFormKey[] = {1, 1};

fs::path g_dir;

// Scattered places: object i at a pseudo-random point of a large layout,
// some of them sharing a top.
Rect PlaceOf(int i) {
    const int16_t left = int16_t((i * 7919) % 2000), top = int16_t(((i * 104729) % 90) * 40);
    return Rect{left, top, int16_t(left + 60), int16_t(top + 20 * kRepetitions)};
}

DocumentRecord* OpenLayout() {
    DocumentRecord* d = loopbackrun::NewDocument(g_dir, "TABS.QZ3", false);
    workload::DefineField(d->workingFile, 1, kFieldText);
    std::vector<std::pair<uint8_t, Rect>> objects;
    for (int i = 0; i < kObjects; ++i) objects.push_back({uint8_t(1), PlaceOf(i)});
    qxbench::BuildFieldForm(d, kFormKey, objects, 12, 4000);
    int16_t count = 0;
    Handle list = GetLayoutObjectList(d->currentLayout, &count);
    for (int16_t i = 0; i < count; ++i) LayoutObjectAt(list, i)->kindWord1 = uint16_t(kRepetitions);
    SaveLayoutObjects(d->currentLayout);
    return d;
}

void Rebuild(benchmark::State& state) {
    DocumentRecord* d = OpenLayout();
    SqliteFile s(g_dir / "tabs.sqlite", true, kCacheKilobytes);
    s.Exec("CREATE TABLE boxes (top INTEGER, lft INTEGER, object INTEGER, repetition INTEGER)");
    s.Exec("CREATE TABLE tab_order (n INTEGER PRIMARY KEY, object INTEGER, repetition INTEGER)");
    s.Exec("BEGIN");
    sqlite3_stmt* insert = s.Prepare("INSERT INTO boxes VALUES (?, ?, ?, ?)");
    for (int i = 0; i < kObjects; ++i)
        for (int r = 1; r <= kRepetitions; ++r) {
            const Rect p = PlaceOf(i);
            sqlite3_bind_int(insert, 1, p.top + 20 * (r - 1));
            sqlite3_bind_int(insert, 2, p.left);
            sqlite3_bind_int(insert, 3, i);
            sqlite3_bind_int(insert, 4, r);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
    sqlite3_finalize(insert);
    s.Exec("COMMIT");
    size_t stored = 0;
    qxbench::SideBySide(
        state, "sqlite",
        [&] {
            int16_t numbered = 0, total = 0;
            if (!EnterTabOrderMode(d, &numbered, &total) || total != kObjects * kRepetitions)
                std::fprintf(stderr, "working set: %d boxes\n", total), std::exit(1);
            SetTabOrderSubmode(d, kTabOrderDefault);
            ApplyTabOrder(d, true);
        },
        [&] {
            s.Exec("BEGIN");
            s.Exec("DELETE FROM tab_order");
            s.Exec(
                "INSERT INTO tab_order (n, object, repetition) SELECT row_number() OVER (ORDER BY "
                "top, lft, object), object, repetition FROM boxes ORDER BY top, lft, object");
            s.Exec("COMMIT");
        });
    TabOrder order;
    LoadTabOrder(d->currentLayout, &order);
    stored = size_t(order.count);
    DisposeTabOrder(&order);
    if (stored != size_t(kObjects * kRepetitions))
        std::fprintf(stderr, "stored %zu entries\n", stored), std::exit(1);
    std::printf(
        "rebuilding the tab order of %d field repetitions: ours %.2f ms, sqlite %.2f ms, ratio "
        "%.2f (target at most 2)\n",
        kObjects * kRepetitions, state.counters["ours_us"] / 1e3, state.counters["sqlite_us"] / 1e3,
        double(state.counters["ratio"]));
    CloseDocumentFile(d);
}

}  // namespace

int main(int argc, char** argv) {
    g_dir = loopbackrun::Start("qx_tab_order_bench", kCacheKilobytes, false);
    if (g_dir.empty()) return 1;
    return benchhost::RunOnce(argc, argv, "tab_order_vs_sqlite", Rebuild, g_dir);
}
