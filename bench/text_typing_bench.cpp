// Typing into a styled text side by side in one run (side_by_side.h) with
// Pango and cairo: a 32,000-byte text of paragraphs of about 80
// characters, four style runs each (plain, bold, italic at 12 points,
// plain at 14), in a 600 x 800 window port.
// - Typing: 10,000 characters, one QTEKey each, into the middle of the
//   text (words of letters, a return after every 70 characters): the
//   editor lays out and redraws the changed line. Against Pango given the
//   changed paragraph's text and attributes (pango_layout_set_text,
//   pango_layout_set_attributes) and cairo drawing its changed line
//   (pango_cairo_show_layout_line) into an image surface. Target: at most
//   1x Pango's time a character.
// - Type-ahead: the same characters in batches of 15 (the key and 14
//   waiting in the window's queue), printed besides without a reference.
//
// QX_BENCH_QUICK set: 500 characters.
#include <benchmark/benchmark.h>
#include <pango/pangocairo.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "side_by_side.h"
#include "styled_editor.h"
#include "text_runs.h"
#include "toolbox/memory.h"
#include "toolbox/text_editor.h"
#include "win/messages.h"
#include "win/user.h"

namespace {

using namespace qxbench;

constexpr int kViewWidth = 600, kViewHeight = 800;
constexpr int32_t kTextBytes = 32000;
constexpr int kPieces = 4;
constexpr int kParagraph = 70;  // typed characters between returns

bool Quick() {
    return std::getenv("QX_BENCH_QUICK") != nullptr;
}

int Characters() {
    return Quick() ? 500 : 10000;
}

// The typed characters: words of letters with blanks, a return after
// every kParagraph characters.
char Typed(int i) {
    if (i % kParagraph == kParagraph - 1) return '\r';
    return i % 7 == 6 ? ' ' : char('a' + i % 23);
}

// 32,000 bytes of paragraphs of about 80 characters with four runs each.
struct Corpus {
    std::string mac;
    std::vector<std::pair<int32_t, int>> runs;  // start, kind
};

Corpus MakeCorpus() {
    Corpus c;
    for (size_t i = 0; int32_t(c.mac.size()) < kTextBytes; ++i) {
        const std::string& line = Runs()[i % Runs().size()].mac;
        const int32_t start = int32_t(c.mac.size());
        for (int p = 0; p < kPieces; ++p)
            c.runs.push_back({start + p * 20, int(i + size_t(p)) % 4});
        c.mac += line.substr(0, 79);
        c.mac += '\r';
    }
    c.mac.resize(size_t(kTextBytes));
    while (!c.runs.empty() && c.runs.back().first >= kTextBytes) c.runs.pop_back();
    return c;
}

struct Ours : EditorWindow {
    explicit Ours(const Corpus& c) : EditorWindow(kViewWidth, kViewHeight) {
        Handle styles = ArialStyleScrap(
            c.runs.size(), [&c](size_t j) { return FourKinds(c.runs[j].first, c.runs[j].second); });
        const Rect r{0, 0, kViewWidth, kViewHeight};
        editor = QTENew(&r, &r, nullptr);
        QTESetRecord(&r, &r, 8000, c.mac.data(), int32_t(c.mac.size()), nullptr, 0, 0, 0, 0, 0, 0,
                     0, styles, nullptr, 0, 0, nullptr, 0, editor);
        MemDisposeHandle(styles);
        QTEActivate(editor);
        // The middle of the text, scrolled into view.
        QTESetSelect(kTextBytes / 2, kTextBytes / 2, editor);
        QTEAutoView(1, editor);
        QTESelView(editor, 0);
        SetFocus(window.window);
    }
};

// Pango given the paragraph being typed, as its text and attributes, and
// cairo drawing its last line.
struct PangoCairo {
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kViewWidth, kViewHeight);
    cairo_t* cr = cairo_create(surface);
    PangoLayout* layout = pango_cairo_create_layout(cr);
    std::string paragraph;

    PangoCairo() {
        PangoFontDescription* font = pango_font_description_from_string("Liberation Sans");
        pango_font_description_set_absolute_size(font, kPixels * PANGO_SCALE);
        pango_layout_set_font_description(layout, font);
        pango_layout_set_width(layout, kViewWidth * PANGO_SCALE);
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
        pango_font_description_free(font);
        // The paragraph typed into: half a corpus paragraph before the caret.
        paragraph = Runs()[0].utf8.substr(0, 40);
    }
    ~PangoCairo() {
        g_object_unref(layout);
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    void Type(char c) {
        if (c == '\r') {
            paragraph.clear();
        } else {
            paragraph += c;
        }
        pango_layout_set_text(layout, paragraph.data(), int(paragraph.size()));
        PangoAttrList* list = pango_attr_list_new();
        const guint length = guint(paragraph.size());
        for (int p = 0; p < kPieces; ++p) {
            PangoAttribute* attr =
                p == 1   ? pango_attr_weight_new(PANGO_WEIGHT_BOLD)
                : p == 2 ? pango_attr_style_new(PANGO_STYLE_ITALIC)
                         : pango_attr_size_new_absolute((p == 3 ? 19 : kPixels) * PANGO_SCALE);
            attr->start_index = std::min(length, guint(p * 20));
            attr->end_index = p + 1 == kPieces ? length : std::min(length, guint((p + 1) * 20));
            pango_attr_list_insert(list, attr);
        }
        pango_layout_set_attributes(layout, list);
        pango_attr_list_unref(list);
        const int lines = pango_layout_get_line_count(layout);
        PangoLayoutLine* line = pango_layout_get_line_readonly(layout, std::max(lines - 1, 0));
        cairo_move_to(cr, 1, 400);
        pango_cairo_show_layout_line(cr, line);
        cairo_surface_flush(surface);
    }
};

void BM_Typing(benchmark::State& state) {
    const Corpus c = MakeCorpus();
    Ours ours(c);
    PangoCairo reference;
    int typed = 0, theirs = 0;
    SideBySide(
        state, "pango_cairo", [&] { QTEKey(int16_t(uint8_t(Typed(typed++))), 0, 0, ours.editor); },
        [&] { reference.Type(Typed(theirs++)); });
    state.counters["length"] = double(QTEGetTextLen(ours.editor));
}

void BM_TypeAheadBatches(benchmark::State& state) {
    const Corpus c = MakeCorpus();
    Ours ours(c);
    const int batches = Characters() / 15;
    for (auto _ : state) {
        for (int b = 0; b < batches; ++b) {
            for (int k = 1; k < 15; ++k)
                PostMessageA(ours.window.window, WM_CHAR, WPARAM(uint8_t(Typed(b * 15 + k))), 0);
            QTEKey(int16_t(uint8_t(Typed(b * 15))), 0, 1, ours.editor);
        }
    }
    state.counters["characters"] = batches * 15;
    state.counters["us_a_character"] =
        benchmark::Counter(double(batches) * 15, benchmark::Counter::kIsIterationInvariantRate |
                                                     benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_Typing)->Unit(benchmark::kMicrosecond)->Iterations(Characters());
BENCHMARK(BM_TypeAheadBatches)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
