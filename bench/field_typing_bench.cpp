// Typing records through a document window against SQLite, in one run
// (side_by_side.h): 10,000 values (2,000 in quick mode) of 6 to 24
// characters, words with accented letters and digits, entered into a form
// of five text fields: a new record (the New Record command, which commits
// the record before), then for each field every character as a key-down
// through the record area's key handling (FieldKeyDispatch, the field
// editor, the typing undo run) and Tab, which stores the value and enters
// the next field; the file flushed once per record (its commit point).
// Against SQLite inserting the same five values of each record in a
// transaction of its own (synchronous FULL). Target: within 3x.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/commands/record_commands.h"
#include "app/docwindow/doc_window.h"
#include "app/docwindow/record_clicks.h"
#include "app/files/close_files.h"
#include "app/files/documents.h"
#include "app/records/related_sets.h"
#include "app/slots/slots.h"
#include "app/support/drawing_calls.h"
#include "app/support/fonts.h"
#include "app/support/window_events.h"
#include "engine/records.h"
#include "engine_host.h"
#include "field_form.h"
#include "loopback_run.h"
#include "record_files.h"
#include "side_by_side.h"
#include "sqlite_file.h"
#include "toolbox/ports.h"

namespace {

namespace fs = std::filesystem;

constexpr int kCacheKilobytes = 16384;
constexpr int kFields = 5;
constexpr uint8_t kTab = 9;
const uint8_t kFormKey[] = {1, 1};

fs::path g_dir;
uint32_t g_values = 0;

// Value v in the Macintosh set (for the keys) and in UTF-8 (for SQLite).
struct Value {
    std::string mac, utf8;
};
Value ValueOf(uint32_t v) {
    static const std::array<std::pair<const char*, const char*>, 6> kWords = {{
        {"caf\x8E", "caf\xC3\xA9"},
        {"Z\x9Frich", "Z\xC3\xBCrich"},
        {"Smith", "Smith"},
        {"na\x95ve", "na\xC3\xAFve"},
        {"order", "order"},
        {"M\x9Fller", "M\xC3\xBCller"},
    }};
    Value out;
    const auto& [mac, utf8] = kWords[v % kWords.size()];
    const std::string number = std::to_string(v * 7919u % 100000u);
    out.mac = std::string(mac) + " " + number;
    out.utf8 = std::string(utf8) + " " + number;
    if (v % 3 == 0) out.mac += " Street", out.utf8 += " Street";
    return out;
}

void Key(DocumentRecord* d, uint8_t c) {
    WindowEvent event;
    event.what = kKeyDownEvent;
    event.message = c;
    RecordAreaKeyDown(d, &event);
}

DocumentRecord* OpenForm() {
    DocumentRecord* d = loopbackrun::NewDocument(g_dir, "TYPING.QZ3", false);
    for (int f = 1; f <= kFields; ++f)
        workload::DefineField(d->workingFile, uint8_t(f), kFieldText);
    std::vector<std::pair<uint8_t, Rect>> objects;
    for (int f = 0; f < kFields; ++f) {
        const auto top = int16_t(10 + f * 30);
        objects.emplace_back(uint8_t(f + 1), Rect{10, top, 300, int16_t(top + 20)});
    }
    qxbench::BuildFieldForm(d, kFormKey, objects, 12, 200);
    QDrawCacheInit();
    InitStandardPatterns();
    InitDefaultTextsAndFonts();
    if (!OpenDocWindow(d)) std::fprintf(stderr, "window\n"), std::exit(1);
    return d;
}

void Typing(benchmark::State& state) {
    DocumentRecord* d = OpenForm();
    SqliteFile s(g_dir / "typing.sqlite", true, kCacheKilobytes);
    s.Exec("CREATE TABLE t (id INTEGER PRIMARY KEY, f1 TEXT, f2 TEXT, f3 TEXT, f4 TEXT, f5 TEXT)");
    const uint32_t records = g_values / kFields;
    std::vector<Value> values;
    for (uint32_t v = 0; v < records * kFields; ++v) values.push_back(ValueOf(v));
    const auto flush = [d] { LocalFlushFile(SlotEntry(d->workingFile).handle); };
    qxbench::SideBySide(
        state, "sqlite",
        [&] {
            for (uint32_t r = 0; r < records; ++r) {
                NewRecordCommand(d, 0, 0);
                flush();
                for (int f = 0; f < kFields; ++f) {
                    for (const char c : values[r * kFields + uint32_t(f)].mac) Key(d, uint8_t(c));
                    Key(d, kTab);
                }
            }
            (void)ExitCurrentField(1);
            flush();
        },
        [&] {
            sqlite3_stmt* insert =
                s.Prepare("INSERT INTO t (f1, f2, f3, f4, f5) VALUES (?, ?, ?, ?, ?)");
            for (uint32_t r = 0; r < records; ++r) {
                s.Exec("BEGIN");
                for (int f = 0; f < kFields; ++f) {
                    const std::string& v = values[r * kFields + uint32_t(f)].utf8;
                    sqlite3_bind_text(insert, f + 1, v.data(), int(v.size()), SQLITE_STATIC);
                }
                if (sqlite3_step(insert) != SQLITE_DONE)
                    std::fprintf(stderr, "insert\n"), std::exit(1);
                sqlite3_reset(insert);
                s.Exec("COMMIT");
            }
            sqlite3_finalize(insert);
        });
    // What was typed is in the file: every record made, none left in edit.
    if (CountRelatedRecords(d->mainInstance) != int32_t(records) || ActiveField().fieldActive)
        std::fprintf(stderr, "records: %d of %u\n", CountRelatedRecords(d->mainInstance), records),
            std::exit(1);
    std::printf(
        "%u values typed into %u records: ours %.1f ms, sqlite %.1f ms, ratio %.2f"
        " (target at most 3)\n",
        records * kFields, records, state.counters["ours_us"] / 1e3,
        state.counters["sqlite_us"] / 1e3, double(state.counters["ratio"]));
    CloseDocWindow(d);
    CloseDocumentFile(d);
}

}  // namespace

int main(int argc, char** argv) {
    g_dir = loopbackrun::Start("qx_field_typing_bench", kCacheKilobytes, false);
    if (g_dir.empty()) return 1;
    g_values = benchhost::RecordCount(10000);
    return benchhost::RunOnce(argc, argv, "field_typing_vs_sqlite", Typing, g_dir);
}
