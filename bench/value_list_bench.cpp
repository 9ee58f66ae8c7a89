// The in-field pop-up list against SQLite in one run: N records (20,000 by
// default) of a text field holding 5,000 distinct words in mixed case,
// indexed on both sides. Ours builds the pop-up list window of a field
// whose value list takes the field's values: the reader opened over the
// index, its items counted, the first rows read and measured, the list
// control's rows made, the window placed, the list drawn (its shown rows
// read), all taken down again. SQLite runs SELECT
// DISTINCT v ... ORDER BY v COLLATE NOCASE over its indexed column, copying
// each row. Both must give the same 5,000 words. Times are the best of
// five rounds. Target: within 2x.
// QX_BENCH_QUICK set: 2,000 records; QX_BENCH_RECORDS sets another count.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>

#include "app/docwindow/document_events.h"
#include "app/docwindow/field_edit_state.h"
#include "app/docwindow/popup_list_window.h"
#include "app/files/documents.h"
#include "app/records/flavor_lists.h"
#include "app/records/named_objects.h"
#include "app/records/records_layer.h"
#include "app/records/relation_table.h"
#include "app/records/value_lists.h"
#include "app/slots/find_buffers.h"
#include "app/slots/slots.h"
#include "app/support/dialog_manager.h"
#include "app/support/memory_calls.h"
#include "app/support/resource_access.h"
#include "app/support/toolbox_context.h"
#include "engine/field_defs.h"
#include "engine/file_layer.h"
#include "engine/indexes.h"
#include "engine/key_path.h"
#include "engine_host.h"
#include "field_value_words.h"
#include "loopback_run.h"
#include "record_files.h"
#include "records_workload.h"
#include "sqlite_file.h"
#include "toolbox/memory.h"
#include "win/windows.h"

namespace {

namespace fs = std::filesystem;
using namespace workload;

constexpr int kRounds = 5;
constexpr int kCacheKilobytes = 16384;

fs::path g_dir;
uint32_t g_records = 0;
DocumentRecord* g_doc = nullptr;
uint8_t g_list[objects::kNameRoom] = {};

void BuildOurs() {
    g_doc = fieldwords::BuildOurs(g_dir, "POPUPS.DB", g_records, g_list);
}

LRESULT CALLBACK PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

// The rows, each followed by a return.
double Ours(std::string* text) {
    const auto start = Clock::now();
    FieldEditState& s = EditState();
    s.editWindow = g_doc;
    if (OpenValueList(g_doc, g_doc, g_list, &s.valueList, nullptr, 0, 0) != 0)
        std::fprintf(stderr, "open failed\n"), std::exit(1);
    WindowRecord record{};
    ListHandle list = nullptr;
    PopupListAttributes a;
    if (!BuildPopupListWindow(&record, Rect{100, 100, 300, 120}, a, &list))
        std::fprintf(stderr, "pop-up list failed\n"), std::exit(1);
    DrawListFocus(list);
    const double seconds = Seconds(start);
    text->clear();
    uint8_t cell[256];
    // Every row as the list shows it (a field's values are read as drawn).
    for (int32_t r = 0; r < CountListRows(list); ++r) {
        RowDisplayText(list, r, cell);
        text->append(reinterpret_cast<const char*>(cell + 1), cell[0]);
        text->push_back('\r');
    }
    DisposeListControl(&list);
    DestroyWindow(record.port.window);
    CloseValueList(s.valueList);
    s.valueList = nullptr;
    return seconds;
}

double Theirs(SqliteFile& s, std::string* text) {
    const auto start = Clock::now();
    sqlite3_stmt* q =
        s.Prepare("SELECT DISTINCT v COLLATE NOCASE FROM t ORDER BY v COLLATE NOCASE");
    fieldwords::AppendRows(q, text);
    sqlite3_finalize(q);
    return Seconds(start);
}

void Workload(benchmark::State& state) {
    for (auto _ : state) {
        SqliteFile s(g_dir / "popups.sqlite", true, kCacheKilobytes);
        fieldwords::BuildSqlite(s, g_records);
        double ours = 1e9, theirs = 1e9;
        std::string a, b;
        for (int round = 0; round < kRounds; ++round) {
            ours = std::min(ours, Ours(&a));
            theirs = std::min(theirs, Theirs(s, &b));
        }
        if (fieldwords::Lower(a) != fieldwords::Lower(b))
            std::fprintf(stderr, "rows differ: %zu/%zu bytes\n", a.size(), b.size()), std::exit(1);
        std::printf(
            "%u records: pop-up list ours %.4f s  sqlite %.4f s  ratio %.2f (target at "
            "most 2)\n",
            g_records, ours, theirs, ours / theirs);
        state.counters["popup_ratio"] = ours / theirs;
    }
}

}  // namespace

int main(int argc, char** argv) {
    g_dir = loopbackrun::Start("qx_value_list_bench", kCacheKilobytes, false);
    if (g_dir.empty()) return 1;
    InitRelationTables();
    InstallRecordsLayer();  // rows of a field's values are read through the list's link
    WNDCLASSA c{};
    c.lpfnWndProc = PlainProc;
    c.lpszClassName = "QXPRO3POPUPLIST";
    // The list control's window class comes with the dialog classes.
    if (!RegisterClassA(&c) || !LoadResourceLibrary() || !InitDialogClasses()) return 1;
    MdiClientWindow = CreateWindowExA(0, "STATIC", "Area", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                      1024, 768, nullptr, nullptr, nullptr, nullptr);
    if (!MdiClientWindow) return 1;
    g_records = benchhost::RecordCount(20000);
    BuildOurs();
    return benchhost::RunOnce(argc, argv, "value_list_vs_sqlite", Workload, g_dir);
}
