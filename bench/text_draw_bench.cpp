// Drawing a view of styled text side by side in one run (side_by_side.h)
// with Pango and cairo: a 600 x 800 view full of styled lines (about 50
// lines; four styles: plain, bold and italic at 12 points, plain at 14;
// a tab with a dotted leader on each line), the text taller than the view.
// - Update: QTEUpdate of the whole view into a window port (erase, every
//   visible line in its runs, the leader) against cairo painting an image
//   surface of the same size white and pango_cairo_show_layout drawing the
//   same lines (laid out beforehand, the same font file through
//   fontconfig; Pango has no leaders, so its tab is blank). Target: at most
//   2x Pango and cairo.
// - Scroll: 1,000 scrolls by one line (QTEPinScroll: the view's bits moved,
//   one line drawn), printed besides without a reference.
//
// QX_BENCH_QUICK set: 100 scrolls.
#include <benchmark/benchmark.h>
#include <pango/pangocairo.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "side_by_side.h"
#include "styled_editor.h"
#include "text/handle_array.h"
#include "text/para_style.h"
#include "text/style_scrap.h"
#include "text_runs.h"
#include "toolbox/memory.h"
#include "toolbox/text_editor.h"

namespace {

using namespace qxbench;

constexpr int kViewWidth = 600, kViewHeight = 800;
constexpr int kLines = 150;  // paragraphs of one line each
constexpr int kTabAt = 330;  // the leader tab's stop, pixels
constexpr int kPieces = 4;   // style runs a line

bool Quick() {
    return std::getenv("QX_BENCH_QUICK") != nullptr;
}

struct Styled {
    int32_t start;  // Macintosh offset
    int kind;       // 0 plain, 1 bold, 2 italic, 3 plain 14
};

// Each line: 30 characters, a tab, 32 characters, a return; four runs.
struct Corpus {
    std::string mac, utf8;
    std::vector<Styled> runs;
    std::vector<std::pair<int32_t, int32_t>> lines;  // UTF-8 [start, end) without the return
};

Corpus MakeCorpus() {
    Corpus c;
    for (int i = 0; i < kLines; ++i) {
        const Run& r = Runs()[size_t(i) % Runs().size()];
        const int32_t start = int32_t(c.mac.size()), utf8Start = int32_t(c.utf8.size());
        size_t u = 0;
        for (size_t k = 0; k < 62; ++k) {
            if (k == 30) {
                c.mac += '\t';
                c.utf8 += '\t';
            }
            const size_t bytes = uint8_t(r.utf8[u]) >= 0xC0 ? 2 : 1;
            c.mac += r.mac[k];
            c.utf8 += r.utf8.substr(u, bytes);
            u += bytes;
        }
        c.lines.push_back({utf8Start, int32_t(c.utf8.size())});
        c.mac += '\r';
        c.utf8 += '\n';
        for (int p = 0; p < kPieces; ++p) c.runs.push_back({start + p * 16, (i + p) % 4});
    }
    return c;
}

struct Ours : EditorWindow {
    explicit Ours(const Corpus& c) : EditorWindow(kViewWidth, kViewHeight) {
        Handle styles = ArialStyleScrap(
            c.runs.size(), [&c](size_t j) { return FourKinds(c.runs[j].start, c.runs[j].kind); });
        text::ParaStyle para = text::DefaultParaStyle();
        text::AddTab(para, {kTabLeft, '.', 0, 0, kTabAt << 16});
        Handle paragraphs = text::NewHandleOf(0);
        text::MakeParaScrap(paragraphs, para);
        const Rect r{0, 0, kViewWidth, kViewHeight};
        editor = QTENew(&r, &r, nullptr);
        QTESetRecord(&r, &r, 8000, c.mac.data(), int32_t(c.mac.size()), nullptr, 0, 0, 0, 0, 0, 0,
                     0, styles, paragraphs, 0, 0, nullptr, 0, editor);
        QTEActivate(editor);
        MemDisposeHandle(styles);
        MemDisposeHandle(paragraphs);
    }
};

// The same lines laid out by Pango once, drawn by cairo into an image.
struct PangoCairo {
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kViewWidth, kViewHeight);
    cairo_t* cr = cairo_create(surface);
    std::vector<PangoLayout*> layouts;
    std::vector<int> heights;

    explicit PangoCairo(const Corpus& c) {
        PangoFontDescription* font = pango_font_description_from_string("Liberation Sans");
        pango_font_description_set_absolute_size(font, kPixels * PANGO_SCALE);
        PangoTabArray* tabs = pango_tab_array_new(1, TRUE);
        pango_tab_array_set_tab(tabs, 0, PANGO_TAB_LEFT, kTabAt);
        int y = 0;
        for (size_t i = 0; i < c.lines.size() && y < kViewHeight; ++i) {
            const auto [from, to] = c.lines[i];
            PangoLayout* layout = pango_cairo_create_layout(cr);
            pango_layout_set_font_description(layout, font);
            pango_layout_set_tabs(layout, tabs);
            pango_layout_set_text(layout, c.utf8.data() + from, to - from);
            PangoAttrList* list = pango_attr_list_new();
            for (int p = 0; p < kPieces; ++p) {
                const int kind = c.runs[i * kPieces + size_t(p)].kind;
                PangoAttribute* attr =
                    kind == 1 ? pango_attr_weight_new(PANGO_WEIGHT_BOLD)
                    : kind == 2
                        ? pango_attr_style_new(PANGO_STYLE_ITALIC)
                        : pango_attr_size_new_absolute((kind == 3 ? 19 : kPixels) * PANGO_SCALE);
                attr->start_index = guint(p * 16);
                attr->end_index = guint(p + 1 == kPieces ? to - from : (p + 1) * 16);
                pango_attr_list_insert(list, attr);
            }
            pango_layout_set_attributes(layout, list);
            pango_attr_list_unref(list);
            int width = 0, height = 0;
            pango_layout_get_pixel_size(layout, &width, &height);
            layouts.push_back(layout);
            heights.push_back(height);
            y += height;
        }
        pango_tab_array_free(tabs);
        pango_font_description_free(font);
    }
    ~PangoCairo() {
        for (PangoLayout* l : layouts) g_object_unref(l);
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    void Draw() {
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        double y = 0;
        for (size_t i = 0; i < layouts.size(); ++i) {
            cairo_move_to(cr, 1, y);
            pango_cairo_show_layout(cr, layouts[i]);
            y += heights[i];
        }
        cairo_surface_flush(surface);
    }
};

void BM_Update(benchmark::State& state) {
    const Corpus c = MakeCorpus();
    Ours ours(c);
    PangoCairo reference(c);
    SideBySide(
        state, "pango_cairo", [&] { QTEUpdate(ours.editor); }, [&] { reference.Draw(); });
    state.counters["lines"] = double(reference.layouts.size());
}

void BM_ScrollByLines(benchmark::State& state) {
    const Corpus c = MakeCorpus();
    Ours ours(c);
    const int scrolls = Quick() ? 100 : 1000;
    const int32_t line = QTEGetHeight(0, 0, ours.editor, 0);
    for (auto _ : state) {
        int32_t moved = 0;
        for (int i = 0; i < scrolls; ++i) {
            Rect destination;
            QTEGetDestRect(&destination, ours.editor);
            // Back to the top once the text's end is in view.
            if (destination.bottom - line < kViewHeight) {
                QTEPinScroll(0, -destination.top, ours.editor);
                continue;
            }
            QTEPinScroll(0, -line, ours.editor);
            ++moved;
        }
        benchmark::DoNotOptimize(moved);
    }
    state.counters["scrolls"] = scrolls;
}

}  // namespace

BENCHMARK(BM_Update)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollByLines)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
