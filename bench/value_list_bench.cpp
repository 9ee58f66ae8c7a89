// The in-field pop-up list against SQLite in one run: N records (20,000 by
// default) of a text field holding 5,000 distinct words in mixed case,
// indexed on both sides. Ours builds the pop-up list window of a field
// whose value list takes the field's values: the reader opened over the
// index, its items counted and read, the list control's rows filled, the
// window placed, the list drawn, all taken down again. SQLite runs SELECT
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
constexpr uint8_t kField = 1;
constexpr uint32_t kDistinct = 5000;

fs::path g_dir;
uint32_t g_records = 0;
DocumentRecord* g_doc = nullptr;
uint8_t g_list[objects::kNameRoom] = {};

// Word n (below 17,576) of 3 to 5 letters, in the case the record gives it.
std::string Word(uint32_t n, std::mt19937& random) {
    std::string w(n % 3, 'x');
    for (int i = 0; i < 3; ++i, n /= 26) w.insert(w.begin(), char('a' + n % 26));
    for (char& c : w)
        if (random() % 3 == 0) c = char(std::toupper(static_cast<unsigned char>(c)));
    return w;
}
std::string RecordValue(uint32_t r, std::mt19937& random) {
    return Word((r * 4099u) % kDistinct, random);
}

void BuildOurs() {
    g_doc = loopbackrun::NewDocument(g_dir, "POPUPS.DB", false);
    const slots::Slot file = g_doc->workingFile;
    DefineField(file, kField, kFieldText, true);
    std::mt19937 random(73);
    uint8_t text[256];
    for (uint32_t r = 1; r <= g_records; ++r) {
        const std::string v = RecordValue(r, random);
        text[0] = uint8_t(v.size());
        std::memcpy(text + 1, v.data(), v.size());
        SlotPut(file, KeyPath({{5}, KeySegment::Serial(r), {kField}}).data(), text);
        SlotPutKey(file, KeyPath({{13}, KeySegment::Serial(r)}).data());
    }
    IndexScanContext* ctx = FindContext(ScanContext::kOwn);
    for (uint32_t r = 1; r <= g_records; ++r)
        LocalInvert(SlotEntry(file).handle, KeyPath({KeySegment::Serial(r)}).data(),
                    KeyPath{kField}.data(), ctx);
    g_doc->recordCount = int32_t(g_records);
    Handle definition = NewHandleClear(kValueListDefinitionSize);
    auto* d = reinterpret_cast<uint8_t*>(*definition);
    d[1] = kValuesFromField;
    std::memcpy(d + kValuesFieldAt, KeyPath{kField}.data(), KeyPath{kField}.data()[0] + 1u);
    FlavorList list;
    ClearFlavorList(&list);
    AddScrapFlavor(&list, FourChars("VDEF"), reinterpret_cast<uintptr_t>(definition),
                   kFlavorHandle);
    AddScrapFlavor(&list, FourChars("LIST"), reinterpret_cast<uintptr_t>(NewHandle(0)),
                   kFlavorHandle);
    PrepareFlavorList(&list);
    FlavorList memory = list;
    SaveNamedObject(g_doc, objects::kValueList, g_list, &list, true, true);
    DisposeFlavorList(&memory);
    LocalFlushFile(SlotEntry(file).handle);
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
    for (int32_t r = 0; r < CountListRows(list); ++r) {
        GetListCell(list, r, cell);
        text->append(reinterpret_cast<const char*>(cell + 1), cell[0]);
        text->push_back('\r');
    }
    DisposeListControl(&list);
    DestroyWindow(record.port.window);
    CloseValueList(s.valueList);
    s.valueList = nullptr;
    return seconds;
}

void BuildSqlite(SqliteFile& s) {
    s.Exec("CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT)");
    s.Exec("BEGIN");
    sqlite3_stmt* insert = s.Prepare("INSERT INTO t VALUES (?, ?)");
    std::mt19937 random(73);
    for (uint32_t r = 1; r <= g_records; ++r) {
        const std::string v = RecordValue(r, random);
        sqlite3_bind_int64(insert, 1, r);
        sqlite3_bind_text(insert, 2, v.data(), int(v.size()), SQLITE_TRANSIENT);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    s.Exec("CREATE INDEX t_v ON t (v COLLATE NOCASE)");
    s.Exec("COMMIT");
}

double Theirs(SqliteFile& s, std::string* text) {
    const auto start = Clock::now();
    sqlite3_stmt* q =
        s.Prepare("SELECT DISTINCT v COLLATE NOCASE FROM t ORDER BY v COLLATE NOCASE");
    uint8_t row[256];
    text->clear();
    while (sqlite3_step(q) == SQLITE_ROW) {
        const int n = sqlite3_column_bytes(q, 0);
        std::memcpy(row, sqlite3_column_text(q, 0), size_t(n));
        text->append(reinterpret_cast<const char*>(row), size_t(n));
        text->push_back('\r');
    }
    sqlite3_finalize(q);
    return Seconds(start);
}

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](char c) { return char(std::tolower(static_cast<unsigned char>(c))); });
    return s;
}

void Workload(benchmark::State& state) {
    for (auto _ : state) {
        SqliteFile s(g_dir / "popups.sqlite", true, kCacheKilobytes);
        BuildSqlite(s);
        double ours = 1e9, theirs = 1e9;
        std::string a, b;
        for (int round = 0; round < kRounds; ++round) {
            ours = std::min(ours, Ours(&a));
            theirs = std::min(theirs, Theirs(s, &b));
        }
        if (Lower(a) != Lower(b))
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
