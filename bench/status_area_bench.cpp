// The status area side by side in one run (side_by_side.h): a file of N
// one-value records (100,000 by default) paged through one record at a
// time, the status area (layouts pop-up, book with its pages, slider and
// number box, the counts, the bottom row) redrawn into a 180 x 330 bitmap
// port after each step; against cairo painting the same rectangles and
// lines and Pango drawing the same labels and the two numbers (the count
// and the position) for each position. Target: at most 2x.
//
// QX_BENCH_QUICK set: 2,000 records; QX_BENCH_RECORDS sets another count.
#include <benchmark/benchmark.h>
#include <pango/pangocairo.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "app/docwindow/doc_window.h"
#include "app/docwindow/record_commits.h"
#include "app/docwindow/status_book.h"
#include "app/docwindow/status_drawing.h"
#include "app/docwindow/status_metrics.h"
#include "app/docwindow/three_d_drawing.h"
#include "app/files/close_files.h"
#include "app/records/related_sets.h"
#include "app/support/resource_access.h"
#include "app/support/toolbox_context.h"
#include "bitmap_port.h"
#include "engine_host.h"
#include "loopback_run.h"
#include "one_value_records.h"
#include "side_by_side.h"
#include "toolbox/ports.h"

namespace {

// Pages through a file of records while redrawing the status area, and times that against a cairo
// and Pango painting of the same positions. main sets the folder and the record count first, since
// the workload reads both as globals. PageThroughRecords then writes the files, opens a window on
// them and hands SideBySide one loop for each side. Both sides use the item rectangles of
// StatusGeometry, which the reference receives as a copied table.
constexpr int kWidth = 180, kHeight = 330, kCacheKilobytes = 16384;
constexpr size_t kValueBytes = 40;
const char* const kName = "STATUS.QZ3";

std::filesystem::path g_dir;
uint32_t g_records = 0;

// The same furniture through cairo and Pango: the strip, its edge, the
// layouts pop-up, the book's frame, pages, page lines, track, slider and
// number box, three labels, the count and the position, and the five
// buttons of the bottom row.
struct PangoStatusArea {
    // The initialisers run in the order of declaration, and each needs the one before: the context
    // draws on the surface, the layout belongs to the context. Keep the three in this order.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoStatusArea() {
        // Without antialiasing, and with line ends given at half pixels, a line of width 1 fills
        // exactly one row or column.
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        cairo_set_line_width(cr, 1);
        PangoFontDescription* font = pango_font_description_from_string("Liberation Sans");
        // An absolute size is in device units, so the text is 10 pixels high whatever the font
        // map's resolution.
        pango_font_description_set_absolute_size(font, 10 * PANGO_SCALE);
        pango_layout_set_font_description(layout, font);
        pango_font_description_free(font);
    }
    // Released in the reverse order of creation; each object was created with one reference, which
    // is given up here.
    ~PangoStatusArea() {
        g_object_unref(layout);
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    void Fill(const Rect& r, double grey) {
        cairo_set_source_rgb(cr, grey, grey, grey);
        cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
        cairo_fill(cr);
    }
    // A raised box: face, light top and left, dark bottom and right.
    void Box(const Rect& r) {
        // The face goes first because the edge lines are drawn over its outermost pixels.
        Fill(r, 0.75);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_move_to(cr, r.left + 0.5, r.bottom - 0.5);
        cairo_line_to(cr, r.left + 0.5, r.top + 0.5);
        cairo_line_to(cr, r.right - 0.5, r.top + 0.5);
        cairo_stroke(cr);
        cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
        cairo_move_to(cr, r.right - 0.5, r.top + 0.5);
        // Right and bottom lie just outside the rectangle, so the last column is centred at right
        // - 0.5: with right = 68, the line at 67.5 fills column 67.
        cairo_line_to(cr, r.right - 0.5, r.bottom - 0.5);
        cairo_line_to(cr, r.left + 0.5, r.bottom - 0.5);
        cairo_stroke(cr);
    }
    void Text(double x, double baseline, const std::string& text, bool rightAligned = false) {
        pango_layout_set_text(layout, text.data(), int(text.size()));
        int w = 0;
        pango_layout_get_pixel_size(layout, &w, nullptr);
        // Pango places a layout by its top left corner, while callers give a baseline. The
        // distance from top to baseline comes in Pango units, so it is scaled to pixels and taken
        // off.
        const int ascent = pango_layout_get_baseline(layout) / PANGO_SCALE;
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_move_to(cr, rightAligned ? x - w : x, baseline - ascent);
        pango_cairo_show_layout(cr, layout);
    }
    // Repaints everything from the background up, so nothing of the previous position remains.
    // position counts from 1 to total.
    void Draw(const StatusItemTable& t, int32_t position, int32_t total) {
        Fill(Rect{0, 0, kWidth, kHeight}, 1);
        Fill(Rect{0, 0, 68, kHeight}, 0.75);
        cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
        cairo_move_to(cr, 67.5, 0);
        cairo_line_to(cr, 67.5, kHeight);
        cairo_stroke(cr);
        Box(t.items[kItemLayoutsPopUp]);
        Text(t.items[kItemLayoutsPopUp].left + 4, t.items[kItemLayoutsPopUp].bottom - 5, "Form");
        Box(t.items[kItemBook]);
        for (uint8_t id : {kItemUpperPage, kItemLowerPage, kItemSliderTrack}) {
            Fill(t.items[id], 1);
            cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
            const Rect& r = t.items[id];
            cairo_rectangle(cr, r.left + 0.5, r.top + 0.5, r.right - r.left - 1,
                            r.bottom - r.top - 1);
            cairo_stroke(cr);
        }
        cairo_set_source_rgb(cr, 0, 0, 0);
        for (uint8_t id : {kItemUpperPage, kItemLowerPage}) {
            // The upper page stays blank at the first record and the lower page at the last, as
            // there is no neighbour to show on that side.
            if (id == kItemUpperPage ? position <= 1 : position >= total) continue;
            const Rect& r = t.items[id];
            for (int i = 0; i < 3; ++i) {
                cairo_move_to(cr, r.left + 9, r.top + 8.5 + 2 * i);
                // Three lines, two pixels apart; the middle one is half as long, 7 pixels against
                // 14.
                cairo_line_to(cr, r.left + 9 + (i == 1 ? 7 : 14), r.top + 8.5 + 2 * i);
            }
            cairo_stroke(cr);
        }
        const Rect& track = t.items[kItemSliderTrack];
        // A copy, so that the drop below always starts from the table's place and does not add up
        // from one draw to the next.
        Rect slider = t.items[kItemSlider];
        // 64 bits wide, so that the product with the position below cannot overflow with a large
        // record count.
        const int64_t travel = track.bottom - track.top - 6;
        // Maps 1..total onto the travel, adding about half the divisor to round. With 5 records
        // and a travel of 44, position 3 gives (2 * 44 + 2) / 4 = 22, and position 5 gives 44. A
        // single record would divide by zero, so it gets 0.
        const int32_t drop =
            total > 1 ? int32_t(((position - 1) * travel + total / 2) / (total - 1)) : 0;
        slider.top = int16_t(slider.top + drop);
        slider.bottom = int16_t(slider.bottom + drop);
        Box(slider);
        const Rect& box = t.items[kItemNumberBox];
        Fill(box, 1);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_rectangle(cr, box.left + 0.5, box.top + 0.5, box.right - box.left - 1,
                        box.bottom - box.top - 1);
        cairo_stroke(cr);
        Text(box.right - 3, box.bottom - 2, std::to_string(position), true);
        const int y0 = t.items[kItemSeparator].top + 13;
        Text(t.items[kItemSeparator].left, y0, "Records:");
        Text(t.items[kItemSeparator].left, y0 + 13, std::to_string(total));
        cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
        cairo_move_to(cr, 5, y0 + 39 - 19.5);
        cairo_line_to(cr, 63, y0 + 39 - 19.5);
        cairo_stroke(cr);
        Text(t.items[kItemSeparator].left, y0 + 39, "Unsorted");
        const char* labels[] = {"100", "-", "+", "<", "Browse"};
        const uint8_t row[] = {kItemZoomBox, kItemZoomOut, kItemZoomIn, kItemStatusToggle,
                               kItemModePopUp};
        for (int i = 0; i < 5; ++i) {
            Rect r = t.items[row[i]];
            // Only left and right come from the table; the row is always the bottom 16 pixels of
            // the bitmap.
            r.top = int16_t(kHeight - 16);
            r.bottom = kHeight;
            Box(r);
            Text(r.left + 3, r.bottom - 4, labels[i]);
        }
        // Finishes any drawing cairo still holds back, so its cost falls within the timed loop.
        cairo_surface_flush(surface);
    }
};

void PageThroughRecords(benchmark::State& state) {
    workload::WriteOneValueFiles(g_dir, kName, "status.sqlite", g_records, kValueBytes,
                                 kCacheKilobytes);
    DocumentRecord* d = workload::OpenHiddenDocument(g_dir, kName);
    if (!OpenDocWindow(d)) std::fprintf(stderr, "window\n"), std::exit(1);
    d->windowFlags |= kWindowFlagStatusArea;
    d->drawing.zoom = 100;
    d->layoutName = {};
    // The name is stored with its length in the first byte, then the letters; it matches the
    // "Form" the reference draws.
    d->layoutName[0] = 4;
    d->layoutName[1] = 'F', d->layoutName[2] = 'o', d->layoutName[3] = 'r', d->layoutName[4] = 'm';
    QDrawCacheInit();
    Load3DColors();
    InitStatusArea();
    // Held in an optional so that it can be destroyed before QDrawCacheClose and the closing of
    // the window, not at the end of the scope.
    std::optional<qxbench::BitmapPort> port(std::in_place, kWidth, kHeight);
    PangoStatusArea reference;
    const StatusItemTable table = StatusGeometry().table;
    const int32_t total = int32_t(g_records);
    qxbench::SideBySide(
        state, "pango_cairo",
        [&] {
            // Back to the first record, so that each run of this loop pages over the same range.
            uint8_t keep = 0;
            (void)GoToRecord(d, 1, nullptr, &keep, 1);
            for (int32_t i = 1; i <= total; ++i) {
                // Drawing comes before stepping, so pass i shows position i. The step after the
                // last draw is asked for at the last record, and the check after the runs expects
                // the position still to be total.
                DrawStatusAreaInPort(d, kHeight);
                StepBook(d, true);
            }
        },
        [&] {
            for (int32_t i = 1; i <= total; ++i) reference.Draw(table, i, total);
        });
    // A step that failed to move would leave the two sides drawing different positions, and the
    // ratio would mean nothing.
    if (GetBookPosition(d).position != total)
        std::fprintf(stderr, "paged to %d of %d\n", GetBookPosition(d).position, total),
            std::exit(1);
    // The counters are in microseconds, hence the division by 1e3. The ratio needs its cast
    // because printf must get a plain double, not a Counter object.
    std::printf(
        "%u records paged through: ours %.1f ms, pango_cairo %.1f ms, ratio %.2f"
        " (target at most 2)\n",
        g_records, state.counters["ours_us"] / 1e3, state.counters["pango_cairo_us"] / 1e3,
        double(state.counters["ratio"]));
    port.reset();
    QDrawCacheClose();
    CloseDocWindow(d);
    CloseDocumentFile(d);
}

}  // namespace

int main(int argc, char** argv) {
    g_dir = loopbackrun::Start("qx_status_area_bench", kCacheKilobytes, false);
    if (g_dir.empty()) return 1;
    if (!LoadResourceLibrary()) return std::fprintf(stderr, "no resource library\n"), 1;
    g_records = benchhost::RecordCount(100000);
    return benchhost::RunOnce(argc, argv, "status_area_vs_pango_cairo", PageThroughRecords, g_dir);
}
