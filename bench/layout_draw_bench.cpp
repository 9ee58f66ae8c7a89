// Drawing a form side by side in one run (side_by_side.h): 40 field objects
// (text fields, 12 points, in two columns) drawn with their values for each
// of N records (1,000 by default) into a 640 x 480 bitmap port, the pass
// opened once and the body drawn for each record's instance; against cairo
// painting an image surface white and Pango drawing the same 40 rectangles'
// frames and the same strings in the same font for each record. Target:
// at most 2x.
//
// QX_BENCH_QUICK set: 5 records; QX_BENCH_RECORDS sets another count.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "app/files/close_files.h"
#include "app/files/documents.h"
#include "app/files/layout_records.h"
#include "app/layout/layout_editing.h"
#include "app/layout/layout_lists.h"
#include "app/layout/layout_parts.h"
#include "app/layout/layout_pass.h"
#include "app/layout/object_records.h"
#include "app/records/relation_table.h"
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

constexpr int kFields = 40, kWidth = 640, kHeight = 480;
constexpr int16_t kFieldW = 280, kFieldH = 18, kPoints = 12;
const uint8_t kLayoutKey[] = {1, 1};
std::filesystem::path g_dir;
uint32_t g_records = 0;

std::string ValueOf(uint32_t record, int field) {
    return "value " + std::to_string(record) + "." + std::to_string(field);
}

Rect FieldRect(int i) {
    const auto left = int16_t(10 + (i / 20) * (kFieldW + 20));
    const auto top = int16_t(30 + (i % 20) * (kFieldH + 4));
    return Rect{left, top, int16_t(left + kFieldW), int16_t(top + kFieldH)};
}

// The fields, the records and the form with one field object each.
void BuildFile(DocumentRecord* d) {
    for (int i = 0; i < kFields; ++i) {
        FieldDefSummary s{kFieldData, kFieldText, 0, 0, 0, 1, 0, 0, 1};
        FD_PutFieldDefinition(SlotEntry(d->workingFile).handle, KeyPath{uint8_t(10 + i)}.data(),
                              &s);
    }
    uint8_t value[256];
    for (uint32_t r = 1; r <= g_records; ++r) {
        for (int i = 0; i < kFields; ++i) {
            const std::string v = ValueOf(r, i);
            value[0] = uint8_t(v.size());
            std::memcpy(value + 1, v.data(), v.size());
            SlotPut(d->workingFile,
                    KeyPath{catalog::top::kRecords, KeySegment::Serial(r), uint8_t(10 + i)}.data(),
                    value);
        }
        SlotPutKey(d->writableFile,
                   KeyPath{catalog::top::kAllRecords, KeySegment::Serial(r)}.data());
    }
    std::vector<std::pair<uint8_t, Rect>> objects;
    for (int i = 0; i < kFields; ++i) objects.emplace_back(uint8_t(10 + i), FieldRect(i));
    // One body holds the whole form.
    qxbench::BuildFieldForm(d, kLayoutKey, objects, kPoints, kHeight);
}

// The same frames and strings through Pango and cairo.
struct PangoForm {
    qxbench::PangoCanvas canvas{kWidth, kHeight, kPoints};
    cairo_t* cr = canvas.cr;
    PangoLayout* layout = canvas.layout;
    void Draw(uint32_t record) {
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        for (int i = 0; i < kFields; ++i) {
            const Rect r = FieldRect(i);
            const std::string v = ValueOf(record, i);
            cairo_save(cr);
            cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
            cairo_clip(cr);
            cairo_move_to(cr, r.left + 2, r.top);
            pango_layout_set_text(layout, v.data(), int(v.size()));
            pango_cairo_show_layout(cr, layout);
            cairo_restore(cr);
        }
        cairo_surface_flush(canvas.surface);
    }
};

void DrawForms(benchmark::State& state) {
    DocumentRecord* d = loopbackrun::NewDocument(g_dir, "FORM.QZ3", false);
    BuildFile(d);
    QDrawCacheInit();
    InitDefaultTextsAndFonts();
    std::optional<qxbench::BitmapPort> port(std::in_place, kWidth, kHeight);
    const uint8_t level[] = {2, 1, 13};
    PangoForm reference;
    const int16_t body = FindPartOfKind(d, kPartBody);
    const int16_t bodyTop = reinterpret_cast<const LayoutPartEntry*>(*d->layoutParts)[body].top;
    qxbench::SideBySide(
        state, "pango_cairo",
        [&] {
            LayoutPassState& pass = PassState();
            pass.document = d;
            if (!BeginLayoutPass()) std::exit(1);
            for (uint32_t r = 1; r <= g_records; ++r) {
                const KeyPath key{KeySegment::Serial(r)};
                RelationInstance* instance = nullptr;
                if (!OpenRelationInstance(d, key.data(), level, 0, &instance)) std::exit(1);
                const Rect all{0, 0, kWidth, kHeight};
                EraseRect(&all);
                pass.instance = instance;
                DrawRecordParts(body, 0, bodyTop);
                CloseRelationInstance(&instance);
            }
            EndLayoutPass();
        },
        [&] {
            for (uint32_t r = 1; r <= g_records; ++r) reference.Draw(r);
        });
    std::printf(
        "%u records of %d fields: ours %.1f ms, pango_cairo %.1f ms, ratio %.2f"
        " (target at most 2)\n",
        g_records, kFields, state.counters["ours_us"] / 1e3, state.counters["pango_cairo_us"] / 1e3,
        double(state.counters["ratio"]));
    port.reset();
    CloseDocumentFile(d);
}

}  // namespace

int main(int argc, char** argv) {
    g_dir = loopbackrun::Start("qx_layout_draw_bench", 16384, false);
    if (g_dir.empty()) return 1;
    g_records = benchhost::RecordCount(1000, 5);
    return benchhost::RunOnce(argc, argv, "layout_draw_vs_pango_cairo", DrawForms, g_dir);
}
