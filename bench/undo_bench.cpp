// Undo and redo of a container value against SQLite, in one run
// (side_by_side.h): a record whose container field holds a value of 1 MB
// (a named object), replaced by another of 1 MB with its undo snapshot
// taken; then Edit > Undo 1,000 times (500 undos and 500 redos), each
// swapping the field's value key with the one kept under the undo key,
// with a use added to the one stored and released from the one restored;
// the file flushed at the end. Against SQLite holding the same 1 MB BLOB in
// a row and, 1,000 times, updating it to the other 1 MB inside a savepoint
// and rolling back to it. Target: within 2x.
//
// QX_BENCH_QUICK set: 100 swaps.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>

#include "app/commands/record_commands.h"
#include "app/docwindow/doc_window.h"
#include "app/docwindow/edit_commands.h"
#include "app/docwindow/field_edit_state.h"
#include "app/docwindow/undo_actions.h"
#include "app/files/close_files.h"
#include "app/files/documents.h"
#include "app/records/field_values.h"
#include "app/records/field_writes.h"
#include "app/records/flavor_lists.h"
#include "app/records/named_objects.h"
#include "app/slots/slots.h"
#include "app/support/drawing_calls.h"
#include "app/support/fonts.h"
#include "app/support/memory_calls.h"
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
constexpr size_t kValueBytes = 1 << 20;
const uint8_t kFormKey[] = {1, 1};

fs::path g_dir;

std::string Bytes(char seed) {
    std::string s(kValueBytes, '\0');
    for (size_t i = 0; i < s.size(); ++i) s[i] = char(seed + char(i * 131 % 251));
    return s;
}

// The data as a new object of the active container field (its value).
void StoreInField(const std::string& data) {
    FlavorList list;
    ClearFlavorList(&list);
    Handle h = NewHandle(uint32_t(data.size()));
    std::memcpy(*h, data.data(), data.size());
    AddScrapFlavor(&list, FourChars("PICT"), reinterpret_cast<uintptr_t>(h), kFlavorHandle);
    FieldRefRecord ref = EditState().field;
    if (StoreContainerObject(ActiveField().editInstance, &ref, &list) != 0)
        std::fprintf(stderr, "store\n"), std::exit(1);
    DisposeFlavorList(&list);
}

std::string ActiveKey() {
    uint8_t key[256] = {};
    DocumentRecord* holder = nullptr;
    FieldRefRecord ref = EditState().field;
    GetContainerReference(ActiveField().editInstance, &ref, &holder, key);
    return std::string(reinterpret_cast<const char*>(key), size_t(key[0]) + 1);
}

DocumentRecord* OpenForm() {
    DocumentRecord* d = loopbackrun::NewDocument(g_dir, "UNDO.QZ3", false);
    workload::DefineField(d->workingFile, 1, kFieldContainer);
    const std::pair<uint8_t, Rect> objects[] = {{uint8_t(1), Rect{10, 10, 300, 200}}};
    qxbench::BuildFieldForm(d, kFormKey, objects, 12, 300);
    int16_t count = 0;
    LayoutObjectAt(GetLayoutObjectList(d->currentLayout, &count), 0)->kindBytes[3] =
        kFieldContainer;
    SaveLayoutObjects(d->currentLayout);
    QDrawCacheInit();
    InitStandardPatterns();
    InitDefaultTextsAndFonts();
    if (!OpenDocWindow(d)) std::fprintf(stderr, "window\n"), std::exit(1);
    NewRecordCommand(d, 0, 0);
    if (!ActiveField().fieldActive) std::fprintf(stderr, "no active field\n"), std::exit(1);
    return d;
}

uint32_t Uses(DocumentRecord* d, const std::string& key) {
    FlavorList entry;
    return ReadObjectEntry(d, objects::kContainer, reinterpret_cast<const uint8_t*>(key.data()),
                           &entry)
               ? entry.useCount
               : 0;
}

void Undo(benchmark::State& state) {
    const int swaps = std::getenv("QX_BENCH_QUICK") ? 100 : 1000;
    const std::string first = Bytes('a'), second = Bytes('k');
    DocumentRecord* d = OpenForm();
    StoreInField(first);
    const std::string firstKey = ActiveKey();
    if (SetUndoAction(d, UndoByte(UndoKind::kPaste), nullptr) != 0)
        std::fprintf(stderr, "snapshot\n"), std::exit(1);
    StoreInField(second);
    const std::string secondKey = ActiveKey();

    SqliteFile s(g_dir / "undo.sqlite", true, kCacheKilobytes);
    s.Exec("CREATE TABLE t (id INTEGER PRIMARY KEY, v BLOB)");
    sqlite3_stmt* insert = s.Prepare("INSERT INTO t (id, v) VALUES (1, ?)");
    sqlite3_bind_blob(insert, 1, first.data(), int(first.size()), SQLITE_STATIC);
    if (sqlite3_step(insert) != SQLITE_DONE) std::fprintf(stderr, "insert\n"), std::exit(1);
    sqlite3_finalize(insert);
    sqlite3_stmt* update = s.Prepare("UPDATE t SET v = ? WHERE id = 1");

    qxbench::SideBySide(
        state, "sqlite",
        [&] {
            for (int n = 0; n < swaps; ++n) UndoLastEdit(d);
            LocalFlushFile(SlotEntry(d->workingFile).handle);
        },
        [&] {
            for (int n = 0; n < swaps; ++n) {
                s.Exec("SAVEPOINT s");
                sqlite3_bind_blob(update, 1, second.data(), int(second.size()), SQLITE_STATIC);
                if (sqlite3_step(update) != SQLITE_DONE)
                    std::fprintf(stderr, "update\n"), std::exit(1);
                sqlite3_reset(update);
                s.Exec("ROLLBACK TO s");
                s.Exec("RELEASE s");
            }
        });
    sqlite3_finalize(update);
    // An even number of swaps leaves the edit in place; each object is
    // counted once, by the field or by the snapshot.
    if (ActiveKey() != secondKey || Uses(d, firstKey) != 1 || Uses(d, secondKey) != 1)
        std::fprintf(stderr, "swapped state: uses %u and %u\n", Uses(d, firstKey),
                     Uses(d, secondKey)),
            std::exit(1);
    std::printf(
        "%d undos and redos of a 1 MB container value: ours %.1f ms, sqlite %.1f ms, ratio %.2f"
        " (target at most 2)\n",
        swaps, state.counters["ours_us"] / 1e3, state.counters["sqlite_us"] / 1e3,
        double(state.counters["ratio"]));
    DiscardUndo(d);
    (void)ExitCurrentField(1);
    CloseDocWindow(d);
    CloseDocumentFile(d);
}

}  // namespace

int main(int argc, char** argv) {
    g_dir = loopbackrun::Start("qx_undo_bench", kCacheKilobytes, false);
    if (g_dir.empty()) return 1;
    return benchhost::RunOnce(argc, argv, "undo_vs_sqlite", Undo, g_dir);
}
