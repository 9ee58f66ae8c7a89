// Line layout side by side in one run (side_by_side.h) with Pango (through
// FreeType, Liberation Sans, the same pixel size) on the same text: 64,000
// bytes of the runs of text_runs.h in paragraphs of about 400 bytes with a
// tab every 100 bytes, 200 style runs (plain, bold, italic; 12 and 14
// points) and tab stops every 50 pixels, laid out at 600 pixels.
// - Full layout: QTECalText against a fresh PangoLayout given the text,
//   the attributes and the tab array (pango_layout_get_line_count after
//   pango_layout_set_attributes). Target: at most 1x Pango's time.
// - One keystroke: a character typed at the start, the middle and the end
//   of the text and taken away again (QTEInsert and QTEDelete, each laying
//   out what changed) against Pango laying out the changed paragraph
//   twice. Target: at most 0.5x.
//
// QX_BENCH_QUICK set: a 6,400-byte text with 20 runs.
#include <benchmark/benchmark.h>
#include <pango/pangoft2.h>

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

constexpr int kLayoutWidth = 600;
constexpr int kTabStep = 50;

bool Quick() {
    return std::getenv("QX_BENCH_QUICK") != nullptr;
}

struct StyleRun {
    int32_t start;  // byte offset, the same in both texts' Macintosh form
    int kind;       // 0 plain, 1 bold, 2 italic
    int16_t points;
};

// The text in both forms, with its runs.
struct Corpus {
    std::string mac, utf8;
    std::vector<StyleRun> runs;
    std::vector<int32_t> utf8Of;  // the UTF-8 offset of each Macintosh offset
};

Corpus MakeCorpus() {
    const size_t length = Quick() ? 6400 : 64000;
    const int runs = Quick() ? 20 : 200;
    Corpus c;
    for (size_t i = 0; c.mac.size() < length; ++i) {
        const Run& r = Runs()[i % Runs().size()];
        for (size_t k = 0, u = 0; k < r.mac.size() && c.mac.size() < length; ++k) {
            c.utf8Of.push_back(int32_t(c.utf8.size()));
            const size_t bytes = uint8_t(r.utf8[u]) >= 0xC0 ? 2 : 1;
            std::string utf8 = r.utf8.substr(u, bytes);
            u += bytes;
            char mac = r.mac[k];
            const size_t at = c.mac.size();
            if (at % 400 == 399) {
                mac = '\r';
                utf8 = "\n";
            } else if (at % 100 == 50) {
                mac = '\t';
                utf8 = "\t";
            }
            c.mac += mac;
            c.utf8 += utf8;
        }
    }
    c.utf8Of.push_back(int32_t(c.utf8.size()));
    for (int i = 0; i < runs; ++i)
        c.runs.push_back({int32_t(c.mac.size() * size_t(i) / size_t(runs)), i % 3,
                          int16_t(i % 4 == 3 ? 14 : 12)});
    return c;
}

// Our editor set up with the corpus.
struct Editor {
    ArialPort port;
    GrafPtr current = &port.port;
    QTEHandle editor = nullptr;

    explicit Editor(const Corpus& c) {
        MemInitZone();
        ML_QTEInit(&current, nullptr, nullptr, 0, 0);
        Handle styles = ArialStyleScrap(c.runs.size(), [&c](size_t j) {
            return KindRun{c.runs[j].start, c.runs[j].points, c.runs[j].kind};
        });
        text::ParaStyle para = text::DefaultParaStyle();
        for (int x = kTabStep; x <= kLayoutWidth && para.tabCount < 12; x += kTabStep)
            text::AddTab(para, {kTabLeft, 0, 0, 0, x << 16});
        Handle paragraphs = text::NewHandleOf(0);
        text::MakeParaScrap(paragraphs, para);
        const Rect r{0, 0, kLayoutWidth, 400};
        editor = QTENew(&r, &r, nullptr);
        QTESetRecord(&r, &r, 8000, c.mac.data(), int32_t(c.mac.size()), nullptr, 0, 0, 0, 0, 0, 0,
                     0, styles, paragraphs, 0, 0, nullptr, 0, editor);
        MemDisposeHandle(styles);
        MemDisposeHandle(paragraphs);
    }
    ~Editor() {
        QTEDispose(editor);
        ReleaseMetricCache();
    }
};

// Pango's layout of a piece of the corpus with the same attributes.
struct Pango {
    PangoFontMap* map = pango_ft2_font_map_new();
    PangoContext* context = nullptr;
    PangoFontDescription* font = pango_font_description_from_string("Liberation Sans");
    PangoTabArray* tabs = nullptr;

    Pango() {
        pango_ft2_font_map_set_resolution(PANGO_FT2_FONT_MAP(map), 96, 96);
        context = pango_font_map_create_context(map);
        pango_font_description_set_absolute_size(font, 12 * PANGO_SCALE);
        const int stops = kLayoutWidth / kTabStep;
        tabs = pango_tab_array_new(stops, TRUE);
        for (int i = 0; i < stops; ++i)
            pango_tab_array_set_tab(tabs, i, PANGO_TAB_LEFT, (i + 1) * kTabStep);
    }
    ~Pango() {
        pango_tab_array_free(tabs);
        pango_font_description_free(font);
        g_object_unref(context);
        g_object_unref(map);
    }

    // Lays out corpus bytes [from, to) (Macintosh offsets); the line count.
    int LayOut(const Corpus& c, int32_t from, int32_t to) {
        PangoLayout* layout = pango_layout_new(context);
        pango_layout_set_font_description(layout, font);
        pango_layout_set_width(layout, kLayoutWidth * PANGO_SCALE);
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        pango_layout_set_tabs(layout, tabs);
        const int32_t a = c.utf8Of[size_t(from)], b = c.utf8Of[size_t(to)];
        pango_layout_set_text(layout, c.utf8.data() + a, b - a);
        PangoAttrList* list = pango_attr_list_new();
        for (size_t j = 0; j < c.runs.size(); ++j) {
            const int32_t start = c.utf8Of[size_t(c.runs[j].start)] - a;
            const int32_t end = (j + 1 < c.runs.size() ? c.utf8Of[size_t(c.runs[j + 1].start)]
                                                       : int32_t(c.utf8.size())) -
                                a;
            if (end <= 0 || start >= b - a) continue;
            PangoAttribute* attrs[] = {
                c.runs[j].kind == 1   ? pango_attr_weight_new(PANGO_WEIGHT_BOLD)
                : c.runs[j].kind == 2 ? pango_attr_style_new(PANGO_STYLE_ITALIC)
                                      : nullptr,
                pango_attr_size_new_absolute(c.runs[j].points * PANGO_SCALE)};
            for (PangoAttribute* attr : attrs) {
                if (!attr) continue;
                attr->start_index = guint(std::max(start, 0));
                attr->end_index = guint(std::min(end, b - a));
                pango_attr_list_insert(list, attr);
            }
        }
        pango_layout_set_attributes(layout, list);
        pango_attr_list_unref(list);
        const int lines = pango_layout_get_line_count(layout);
        g_object_unref(layout);
        return lines;
    }
};

void BM_FullLayout(benchmark::State& state) {
    const Corpus c = MakeCorpus();
    Editor ours(c);
    Pango pango;
    long sink = 0;
    SideBySide(
        state, "pango",
        [&] {
            QTECalText(ours.editor);
            sink += QTENumLines(ours.editor);
        },
        [&] { sink += pango.LayOut(c, 0, int32_t(c.mac.size())); });
    state.counters["lines"] = double(QTENumLines(ours.editor));
    benchmark::DoNotOptimize(sink);
}

// The paragraph around an offset, Macintosh offsets.
std::pair<int32_t, int32_t> ParagraphOf(const Corpus& c, int32_t at) {
    const size_t before = c.mac.rfind('\r', size_t(std::max(at - 1, 0)));
    const size_t after = c.mac.find('\r', size_t(at));
    return {before == std::string::npos ? 0 : int32_t(before + 1),
            after == std::string::npos ? int32_t(c.mac.size()) : int32_t(after + 1)};
}

void BM_Keystroke(benchmark::State& state) {
    const Corpus c = MakeCorpus();
    Editor ours(c);
    Pango pango;
    const int32_t n = int32_t(c.mac.size());
    const int32_t places[] = {0, n / 2, n};
    long sink = 0;
    SideBySide(
        state, "pango",
        [&] {
            for (int32_t at : places) {
                QTESetSelect(at, at, ours.editor);
                QTEInsert("x", 1, nullptr, 0, ours.editor);
                QTESetSelect(at, at + 1, ours.editor);
                QTEDelete(0, ours.editor);
            }
            sink += QTENumLines(ours.editor);
        },
        [&] {
            for (int32_t at : places) {
                const auto [from, to] = ParagraphOf(c, at);
                sink += pango.LayOut(c, from, to);
                sink += pango.LayOut(c, from, to);
            }
        });
    benchmark::DoNotOptimize(sink);
}

}  // namespace

BENCHMARK(BM_FullLayout)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Keystroke)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
