// Redrawing after a change side by side in one run (side_by_side.h): one
// text field of the record shown in form view (12 points, 280 x 18 units,
// on a 640 x 480 bitmap port at 100 %) changed N times (10,000 by
// default), each change stored in the record, the field's object marked
// (RefreshRelatedDisplay) and brought to the screen by the partial pass of
// RedrawChangedRecord; against cairo clearing the same rectangle and Pango
// drawing the same text in the same font for each change. Target: within
// 3x.
//
// QX_BENCH_QUICK set: 50 changes; QX_BENCH_RECORDS sets another count.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "app/docwindow/doc_window.h"
#include "app/docwindow/record_redraw.h"
#include "app/docwindow/redraw_calls.h"
#include "app/files/close_files.h"
#include "app/files/documents.h"
#include "app/files/layout_records.h"
#include "app/layout/layout_editing.h"
#include "app/layout/layout_lists.h"
#include "app/layout/layout_object_kinds.h"
#include "app/layout/layout_parts.h"
#include "app/layout/object_records.h"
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
#include "pango_canvas.h"
#include "side_by_side.h"
#include "toolbox/ports.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr int16_t kPoints = 12;
constexpr uint8_t kField = 10;
constexpr Rect kFieldRect{10, 30, 290, 48};
const uint8_t kLayoutKey[] = {1, 1};
std::filesystem::path g_dir;
uint32_t g_changes = 0;

std::string ValueOf(uint32_t change) {
    return "value " + std::to_string(change);
}

// The field, one record and a form with the field's object.
void BuildFile(DocumentRecord* d) {
    FieldDefSummary s{kFieldData, kFieldText, 0, 0, 0, 1, 0, 0, 1};
    FD_PutFieldDefinition(SlotEntry(d->workingFile).handle, KeyPath{kField}.data(), &s);
    const uint8_t first[] = {1, 'a'};
    SlotPut(d->workingFile, KeyPath{catalog::top::kRecords, KeySegment::Serial(1), kField}.data(),
            first);
    SlotPutKey(d->writableFile, KeyPath{catalog::top::kAllRecords, KeySegment::Serial(1)}.data());
    const std::pair<uint8_t, Rect> object{kField, kFieldRect};
    qxbench::BuildFieldForm(d, kLayoutKey, {&object, 1}, kPoints, kHeight);
}

// The same rectangle cleared and the same text through Pango and cairo.
struct PangoField {
    qxbench::PangoCanvas canvas{kWidth, kHeight, kPoints};
    void Draw(uint32_t change) {
        cairo_t* cr = canvas.cr;
        const Rect& r = kFieldRect;
        const std::string v = ValueOf(change);
        cairo_save(cr);
        cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
        cairo_clip(cr);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_move_to(cr, r.left + 2, r.top);
        pango_layout_set_text(canvas.layout, v.data(), int(v.size()));
        pango_cairo_show_layout(cr, canvas.layout);
        cairo_restore(cr);
        cairo_surface_flush(canvas.surface);
    }
};

void RedrawChanges(benchmark::State& state) {
    DocumentRecord* d = loopbackrun::NewDocument(g_dir, "REDRAW.QZ3", false);
    BuildFile(d);
    QDrawCacheInit();
    InitDefaultTextsAndFonts();
    if (!OpenDocWindow(d)) std::fprintf(stderr, "window\n"), std::exit(1);
    std::optional<qxbench::BitmapPort> port(std::in_place, kWidth, kHeight);
    d->drawing.port = &port->port;
    d->drawing.inUse = 0;
    d->drawing.mode = kModeBrowse;
    d->drawing.zoom = 100;
    d->contentRect = Rect{0, 0, kWidth, kHeight};
    d->updateLock = 0;
    d->wholeContentInvalid = 0;
    PangoField reference;
    const KeyPath value{catalog::top::kRecords, KeySegment::Serial(1), kField};
    const KeyPath field{kField};
    uint8_t text[256];
    qxbench::SideBySide(
        state, "pango_cairo",
        [&] {
            for (uint32_t c = 1; c <= g_changes; ++c) {
                const std::string v = ValueOf(c);
                text[0] = uint8_t(v.size());
                std::memcpy(text + 1, v.data(), v.size());
                SlotPut(d->workingFile, value.data(), text);
                RefreshRelatedDisplay(d->currentInstance, nullptr, field.data(), 1, 1, 0, 0);
                RedrawChangedRecord(d->currentInstance, 0);
            }
        },
        [&] {
            for (uint32_t c = 1; c <= g_changes; ++c) reference.Draw(c);
        });
    // Every change was drawn: no mark and no record redraw left waiting.
    int16_t count = 0;
    Handle objects = GetLayoutObjectList(d->currentLayout, &count);
    if (count != 1 || (LayoutObjectAt(objects, 0)->state & kObjectRedrawBits) ||
        (d->pendingFlags2 & kPending2RedrawRecord) || d->wholeContentInvalid)
        std::fprintf(stderr, "a change was left undrawn\n"), std::exit(1);
    std::printf(
        "%u changes of one field: ours %.1f ms, pango_cairo %.1f ms, ratio %.2f"
        " (target within 3)\n",
        g_changes, state.counters["ours_us"] / 1e3, state.counters["pango_cairo_us"] / 1e3,
        double(state.counters["ratio"]));
    d->drawing.port = nullptr;
    port.reset();
    CloseDocWindow(d);
    CloseDocumentFile(d);
}

}  // namespace

int main(int argc, char** argv) {
    g_dir = loopbackrun::Start("qx_redraw_bench", 16384, false);
    if (g_dir.empty()) return 1;
    g_changes = benchhost::RecordCount(10000, 50);
    return benchhost::RunOnce(argc, argv, "redraw_vs_pango_cairo", RedrawChanges, g_dir);
}
