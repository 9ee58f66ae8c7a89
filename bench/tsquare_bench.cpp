// A T-square dragged side by side in one run (side_by_side.h): a Layout
// window 1,000 pixels wide with its graphic rulers, the vertical T-square
// moved across it in 1,000 one-pixel steps; at each step the line at its
// old place is erased and drawn at the new one (by inversion) and the
// mouse's marks on both rulers follow. Against cairo drawing and erasing
// the same line and the same marks with CAIRO_OPERATOR_XOR on an image
// surface. Target: at most 2x.
//
// QX_BENCH_QUICK set: one sweep; else 20.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cstdio>
#include <cstdlib>

#include "app/docwindow/doc_window.h"
#include "app/docwindow/docwindow_layer.h"
#include "app/docwindow/layout_furniture.h"
#include "app/docwindow/record_geometry.h"
#include "app/docwindow/window_geometry.h"
#include "app/files/close_files.h"
#include "app/layout/layout_tools.h"
#include "app/support/doc_window_record.h"
#include "app/support/port_stack.h"
#include "app/support/resource_access.h"
#include "app/support/toolbox_context.h"
#include "bitmap_port.h"
#include "engine_host.h"
#include "loopback_run.h"
#include "one_value_records.h"
#include "side_by_side.h"
#include "toolbox/port_coords.h"
#include "win/windows.h"

namespace {

constexpr int kWidth = 1000, kHeight = 400, kSteps = 1000, kCacheKilobytes = 4096;
const char* const kName = "TSQUARE.QZ3";

std::filesystem::path g_dir;
int g_sweeps = 20;

// The window's parts and size as the document window gives them.
class LayoutAreas final : public WindowAreaServices {
  public:
    void PartArea(DocumentWindowRecord* w, ::Rect* rect, Point* offset, uint8_t part) override {
        DocumentWindowPartArea(w, rect, offset, part);
    }
    void DocumentExtent(DocumentWindowRecord*, int32_t* width, int32_t* height) override {
        if (document) GetLayoutDocumentSize(document, width, height);
    }
    DocumentRecord* document = nullptr;
};
LayoutAreas g_areas;

// The same pixels through cairo: the line one pixel wide down the content,
// and a one-pixel mark across each ruler band, each drawn again to erase.
struct CairoXor {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    CairoXor() {
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_XOR);
        cairo_set_source_rgb(cr, 0, 0, 0);
    }
    ~CairoXor() {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    void Rect(int x, int y, int w, int h) {
        cairo_rectangle(cr, x, y, w, h);
        cairo_fill(cr);
    }
    void Step(int band, int x, int y) {
        Rect(x, band, 1, kHeight - band);  // the line
        Rect(x, 0, 1, band);               // its mark on the top band
        Rect(0, y, band, 1);               // the mouse's mark on the left band
    }
    void Sweep(int band) {
        for (int x = band; x < band + kSteps - 1; ++x) {
            Step(band, x, 200);  // erase
            Step(band, x + 1, 200);
        }
        cairo_surface_flush(surface);
    }
};

void DragAcross(benchmark::State& state) {
    workload::WriteOneValueFiles(g_dir, kName, "tsquare.sqlite", 1, 10, kCacheKilobytes);
    DocumentRecord* d = workload::OpenHiddenDocument(g_dir, kName);
    if (!OpenDocWindow(d)) std::fprintf(stderr, "window\n"), std::exit(1);
    g_areas.document = d;
    WindowAreaServices* savedAreas = InstallWindowAreaServices(&g_areas);
    HWND window = CreateWindowExA(0, "STATIC", "T", WS_POPUP, 0, 0, kWidth + 100, kHeight + 40,
                                  nullptr, nullptr, nullptr, nullptr);
    d->window = window;
    d->windowMode = kModeLayout;
    d->drawing.mode = kModeLayout;
    d->drawing.zoom = 100;
    d->windowFlags |= kWindowFlagTSquares | kWindowFlagGraphicRulers;
    d->windowFlags &= ~kWindowFlagStatusArea;
    CreateWindowControls(d);
    LayoutWindowControls(d, false);
    d->contentRect = ::Rect{0, 0, int16_t(kWidth + RulerBandSize()), kHeight};
    qxbench::BitmapPort port(kWidth + 100, kHeight + 40);
    d->drawing.port = &port.port;
    d->drawing.currentPart = 0;
    const int16_t band = RulerBandSize();
    CairoXor reference;
    // The line's outline in part 4: one pixel wide, the content's height.
    PushPort();
    SelectWindowPart(d, kRecordAreaPart);
    const ::Rect outline{0, d->drawing.partRect.top, 1, d->drawing.partRect.bottom};
    PopPort();
    qxbench::SideBySide(
        state, "cairo_xor",
        [&] {
            for (int sweep = 0; sweep < g_sweeps; ++sweep) {
                for (int32_t x = 0; x < kSteps - 1; ++x) {
                    PushPort();
                    SelectWindowPart(d, kRecordAreaPart);
                    InvertDragOutline(outline, x, 0);
                    InvertDragOutline(outline, x + 1, 0);
                    PopPort();
                    TrackMouseOnRulers(d, MakePoint(int16_t(x + 1), 200));
                }
                ClearRulerMarksOf(d);
            }
        },
        [&] {
            for (int sweep = 0; sweep < g_sweeps; ++sweep) reference.Sweep(band);
        });
    std::printf(
        "%d sweeps of %d steps: ours %.1f ms, cairo_xor %.1f ms, ratio %.2f (cpu %.2f; target at "
        "most 2)\n",
        g_sweeps, kSteps, state.counters["ours_us"] / 1e3, state.counters["cairo_xor_us"] / 1e3,
        double(state.counters["ratio"]), double(state.counters["cpu_ratio"]));
    d->drawing.port = nullptr;
    DisposeWindowControls(d);
    d->window = nullptr;
    DestroyWindow(window);
    InstallWindowAreaServices(savedAreas);
    CloseDocWindow(d);
    CloseDocumentFile(d);
}

}  // namespace

int main(int argc, char** argv) {
    g_dir = loopbackrun::Start("qx_tsquare_bench", kCacheKilobytes, false);
    if (g_dir.empty()) return 1;
    if (!LoadResourceLibrary()) return std::fprintf(stderr, "no resource library\n"), 1;
    if (std::getenv("QX_BENCH_QUICK")) g_sweeps = 1;
    return benchhost::RunOnce(argc, argv, "tsquare_vs_cairo_xor", DragAcross, g_dir);
}
