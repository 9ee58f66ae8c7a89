// A list view's drawing and its thumb, in one run (side_by_side.h):
//
//   list pages: 1,000 records of three text fields shown in list view (rows
//     of 20 units, fields of 12 points) on a 400 x 837 bitmap port at 100 %,
//     the record area 40 rows tall; paged down 40 rows at a time with the
//     window's own page-down scroll, each page painted in full (header and
//     footer bands with their lines, the marker columns, 40 rows); against
//     cairo and Pango drawing the same texts at the same places and the
//     same lines onto an image surface of the same size for each page; the
//     whole paging timed 10 times (once in quick mode). Target: within 2x.
//   thumb jumps: on a file of N records (1,000,000 by default; each record
//     one text value and its entry in the list of all records) and a SQLite
//     table of the same rows, 1,000 random bar positions over the list at
//     400 % (rows of 20 units), each turned into its top record and the row
//     instance walked over the 40 rows a page draws (their record keys
//     read); against SELECT id FROM t ORDER BY id LIMIT 40 OFFSET n for the
//     same top records. Target: within 1.5x.
//
// QX_BENCH_QUICK set: 2,000 records for the thumb; QX_BENCH_RECORDS sets
// another count. The list pages always hold 1,000 records.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "app/docwindow/content_painting.h"
#include "app/docwindow/doc_window.h"
#include "app/docwindow/document_events.h"
#include "app/docwindow/record_drawing.h"
#include "app/docwindow/record_geometry.h"
#include "app/docwindow/record_state.h"
#include "app/docwindow/window_geometry.h"
#include "app/files/close_files.h"
#include "app/files/documents.h"
#include "app/layout/layout_parts.h"
#include "app/records/relation_table.h"
#include "app/records/set_walks.h"
#include "app/slots/catalog_ids.h"
#include "app/support/drawing_calls.h"
#include "app/support/fonts.h"
#include "app/support/toolbox_context.h"
#include "bitmap_port.h"
#include "engine/field_defs.h"
#include "engine/key_path.h"
#include "engine_host.h"
#include "field_form.h"
#include "loopback_run.h"
#include "one_value_records.h"
#include "pango_canvas.h"
#include "side_by_side.h"
#include "toolbox/ports.h"

namespace {

namespace fs = std::filesystem;
using namespace workload;

constexpr int kCacheKilobytes = 16384;
constexpr int kJumps = 1000;
constexpr int kRowsDrawn = 40;
constexpr size_t kValueBytes = 40;
const char* const kName = "ROWS.QZ3";

fs::path g_dir;
uint32_t g_records = 0;

// The list pages: three text fields side by side in a body row of 20
// units under the default header (19) and above the default footer (18);
// the record area exactly kRowsDrawn rows tall.
constexpr int kListRecords = 1000, kListFields = 3;
constexpr int16_t kRowHeight = 20, kListPoints = 12, kHeaderHeight = 19, kFooterHeight = 18;
constexpr int16_t kContentLeft = 4, kListWidth = 400;
constexpr int16_t kListHeight = kHeaderHeight + kRowsDrawn * kRowHeight + kFooterHeight;
const uint8_t kListLayoutKey[] = {1, 1};

std::string ListValue(int record, int field) {
    return "row " + std::to_string(record) + " field " + std::to_string(field);
}

// A field's rectangle inside its row (units from the row's top, from the
// content's left).
Rect ListFieldRect(int field) {
    const auto left = int16_t(4 + field * 128);
    return Rect{left, 2, int16_t(left + 120), 18};
}

// The file with its fields and records, written before it opens so that
// the window's set holds every record; then the form.
DocumentRecord* OpenListFile() {
    FileSpec spec = Spec(g_dir, "LIST.QZ3");
    FileRecord record{};
    slots::Slot file = slots::kNoSlot;
    NewSlot(&file);
    if (!CreateFileSlot(file, &spec, &record)) std::fprintf(stderr, "create\n"), std::exit(1);
    GiveEmptyPasswords(file);
    for (int f = 0; f < kListFields; ++f) {
        FieldDefSummary s{kFieldData, kFieldText, 0, 0, 0, 1, 0, 0, 1};
        FD_PutFieldDefinition(SlotEntry(file).handle, KeyPath{uint8_t(10 + f)}.data(), &s);
    }
    uint8_t value[256];
    for (int r = 1; r <= kListRecords; ++r) {
        const KeySegment serial = KeySegment::Serial(uint32_t(r));
        for (int f = 0; f < kListFields; ++f) {
            const std::string v = ListValue(r, f);
            value[0] = uint8_t(v.size());
            std::memcpy(value + 1, v.data(), v.size());
            SlotPut(file, KeyPath{catalog::top::kRecords, serial, uint8_t(10 + f)}.data(), value);
        }
        SlotPutKey(file, KeyPath{catalog::top::kAllRecords, serial}.data());
    }
    CloseFileSlot(file);
    SlotFreeId(file);
    DocumentRecord* d = OpenHiddenDocument(g_dir, "LIST.QZ3");
    std::vector<std::pair<uint8_t, Rect>> objects;
    for (int f = 0; f < kListFields; ++f) {
        Rect r = ListFieldRect(f);
        r.top = int16_t(r.top + kHeaderHeight), r.bottom = int16_t(r.bottom + kHeaderHeight);
        objects.emplace_back(uint8_t(10 + f), r);
    }
    qxbench::BuildFieldForm(d, kListLayoutKey, objects, kListPoints, kRowHeight);
    return d;
}

// The same page through cairo and Pango: the content painted white, the
// marker columns with their line (and the marker on the first page's first
// row), the header's and the footer's lines, and each row's three texts
// clipped to their fields.
struct PangoListPage {
    qxbench::PangoCanvas canvas{kListWidth, kListHeight, kListPoints};
    cairo_t* cr = canvas.cr;
    PangoListPage() {
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        cairo_set_line_width(cr, 1);
    }
    void Line(double x0, double y0, double x1, double y1) {
        cairo_move_to(cr, x0, y0);
        cairo_line_to(cr, x1, y1);
    }
    void Draw(int top, bool marker) {
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        const double areaTop = kHeaderHeight, areaBottom = kListHeight - kFooterHeight;
        Line(kContentLeft - 0.5, 0, kContentLeft - 0.5, kListHeight);
        Line(kContentLeft, areaTop - 0.5, kListWidth, areaTop - 0.5);
        Line(kContentLeft, areaBottom + 0.5, kListWidth, areaBottom + 0.5);
        cairo_stroke(cr);
        if (marker) {
            cairo_rectangle(cr, 0, areaTop, kContentLeft - 1, kRowHeight);
            cairo_fill(cr);
        }
        for (int row = 0; row < kRowsDrawn && top + row <= kListRecords; ++row) {
            const double y = areaTop + row * kRowHeight;
            for (int f = 0; f < kListFields; ++f) {
                const Rect r = ListFieldRect(f);
                const std::string v = ListValue(top + row, f);
                cairo_save(cr);
                cairo_rectangle(cr, kContentLeft + r.left, y + r.top, r.right - r.left,
                                r.bottom - r.top);
                cairo_clip(cr);
                cairo_move_to(cr, kContentLeft + r.left + 2, y + r.top);
                pango_layout_set_text(canvas.layout, v.data(), int(v.size()));
                pango_cairo_show_layout(cr, canvas.layout);
                cairo_restore(cr);
            }
        }
        cairo_surface_flush(canvas.surface);
    }
};

void ListPages(benchmark::State& state) {
    DocumentRecord* d = OpenListFile();
    QDrawCacheInit();
    InitStandardPatterns();
    InitDefaultTextsAndFonts();
    if (!OpenDocWindow(d)) std::fprintf(stderr, "window\n"), std::exit(1);
    std::optional<qxbench::BitmapPort> port(std::in_place, kListWidth, kListHeight);
    d->drawing.port = &port->port;
    d->drawing.inUse = 0;
    d->drawing.mode = d->windowMode = kModeBrowse;
    d->drawing.zoom = 100;
    d->contentRect = Rect{kContentLeft, 0, kListWidth, kListHeight};
    d->updateLock = 0;
    d->wholeContentInvalid = 0;
    d->viewOptions |= kViewOptionListView;
    ComputeBodyMetrics(d);
    PangoListPage reference;
    constexpr int kPages = (kListRecords + kRowsDrawn - 1) / kRowsDrawn;
    std::array<int32_t, kPages> tops{};
    qxbench::SideBySide(
        state, "pango_cairo",
        [&] {
            ResetScrollBars(d);
            for (int page = 0; page < kPages; ++page) {
                if (page > 0) ScrollDocumentWindow(d, kVerticalScrollBar, kScrollPageDown);
                // A page moved is painted whole: erased, then drawn.
                d->wholeContentInvalid = 1;
                DrawContent(d);
                tops[size_t(page)] = d->topRecord;
            }
        },
        [&] {
            for (int page = 0; page < kPages; ++page)
                reference.Draw(1 + page * kRowsDrawn, page == 0);
        });
    // Each page started 40 records below the last and drew all its rows.
    for (int page = 0; page < kPages; ++page)
        if (tops[size_t(page)] != 1 + page * kRowsDrawn)
            std::fprintf(stderr, "page %d began at record %d\n", page + 1, tops[size_t(page)]),
                std::exit(1);
    if (DrawnRowEntries(d) < kRowsDrawn)
        std::fprintf(stderr, "the last page drew %d rows\n", DrawnRowEntries(d)), std::exit(1);
    std::printf(
        "%d records in list view, %d pages of %d rows: ours %.1f ms, pango_cairo %.1f ms,"
        " ratio %.2f (target at most 2)\n",
        kListRecords, kPages, kRowsDrawn, state.counters["ours_us"] / 1e3,
        state.counters["pango_cairo_us"] / 1e3, double(state.counters["ratio"]));
    DisposeDrawnRows(d);
    d->drawing.port = nullptr;
    port.reset();
    CloseDocWindow(d);
    CloseDocumentFile(d);
    QDrawCacheClose();
}

void ThumbJumps(benchmark::State& state) {
    WriteOneValueFiles(g_dir, kName, "rows.sqlite", g_records, kValueBytes, kCacheKilobytes);
    DocumentRecord* d = OpenHiddenDocument(g_dir, kName);
    if (!InitWindowRecordState(d, false) || !d->mainInstance)
        std::fprintf(stderr, "set up\n"), std::exit(1);
    RelationInstance* rows = nullptr;
    if (!CopyRelationInstance(d->mainInstance, &rows)) std::fprintf(stderr, "rows\n"), std::exit(1);
    SqliteFile s(g_dir / "rows.sqlite", false, kCacheKilobytes);
    sqlite3_stmt* page = s.Prepare("SELECT id FROM t ORDER BY id LIMIT 40 OFFSET ?");

    const ListMetrics list{400, 20, 0, 0, int32_t(g_records)};
    const int32_t end = ListDocumentHeight(list) - 400;
    std::mt19937 random(7);
    std::vector<int32_t> bars(kJumps);
    for (int32_t& v : bars) v = int32_t(random() % uint32_t(end + 1));
    std::vector<int32_t> tops(kJumps);
    int64_t keys = 0, ids = 0;
    qxbench::SideBySide(
        state, "sqlite",
        [&] {
            for (int i = 0; i < kJumps; ++i) {
                const ListTop top = ListTopFromBar(list, bars[size_t(i)]);
                tops[size_t(i)] = top.record;
                if (!GotoRelatedRecord(rows, top.record))
                    std::fprintf(stderr, "top\n"), std::exit(1);
                WalkPosition walk;
                if (!BeginRelationWalk(rows, 0, &walk))
                    std::fprintf(stderr, "walk\n"), std::exit(1);
                uint8_t key[16];
                for (int r = 0; r < kRowsDrawn; ++r) {
                    CopyCurrentRecordKey(rows, key);
                    keys += key[0];
                    if (!StepRelationWalk(rows, 1)) break;
                }
                EndRelationWalk(rows);
            }
        },
        [&] {
            for (int i = 0; i < kJumps; ++i) {
                const ListTop top = ListTopFromBar(list, bars[size_t(i)]);
                sqlite3_bind_int64(page, 1, top.record - 1);
                while (sqlite3_step(page) == SQLITE_ROW) ids += sqlite3_column_int64(page, 0);
                sqlite3_reset(page);
            }
        });
    sqlite3_finalize(page);
    if (keys == 0 || ids == 0) std::fprintf(stderr, "nothing read\n"), std::exit(1);
    std::printf(
        "%u records, %d thumb jumps of %d rows: ours %.1f ms, sqlite %.1f ms, ratio %.2f"
        " (target at most 1.5)\n",
        g_records, kJumps, kRowsDrawn, state.counters["ours_us"] / 1e3,
        state.counters["sqlite_us"] / 1e3, double(state.counters["ratio"]));
    CloseRelationInstance(&rows);
    ReleaseWindowRecordState(d);
    CloseDocumentFile(d);
}

}  // namespace

int main(int argc, char** argv) {
    g_dir = loopbackrun::Start("qx_record_display_bench", kCacheKilobytes, false);
    if (g_dir.empty()) return 1;
    g_records = benchhost::RecordCount(1000000);
    // The list pages run first, paged through several times (ours and the
    // reference alternating) to steady the figure on a loaded machine;
    // RunOnce adds the thumb jumps and runs both.
    benchmark::RegisterBenchmark("record_display_list_vs_pango_cairo", ListPages)
        ->Iterations(std::getenv("QX_BENCH_QUICK") ? 1 : 10)
        ->Unit(benchmark::kSecond);
    return benchhost::RunOnce(argc, argv, "record_display_thumb_vs_sqlite", ThumbJumps, g_dir);
}
