// Entering a text field side by side in one run (side_by_side.h): a value
// of 64,000 characters in 200 style runs (plain, bold, italic at 12
// points, plain at 14) loaded into the shared field editor over a field
// 400 pixels wide (LoadFieldIntoEditor: the text, its runs, the field's
// default style and paragraph, one layout), the whole text selected and
// the field's view drawn; against Pango laying out the same text with the
// same attributes at the same width and cairo drawing it, with the
// selection's highlight painted first, into an image surface of the
// field's size. Target: at most 2x Pango and cairo.
//
// Line breaks: beside the timing, a table of texts (ASCII words, accented
// letters, a word longer than the field, tabs) entered into a field 300
// pixels wide and laid out by Pango at the same width and font (Liberation
// Sans at 12 pixels, as the layout benchmark has it); the counters say how
// many of the texts break into the same lines (the same line count and
// each line's start).
//
// QX_BENCH_QUICK set: a value of 8,000 characters in 25 runs, 3 times.
#include <benchmark/benchmark.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/docwindow/field_editors.h"
#include "app/files/documents.h"
#include "side_by_side.h"
#include "styled_editor.h"
#include "text_runs.h"
#include "toolbox/memory.h"
#include "toolbox/text_editor.h"

namespace {

using namespace qxbench;

constexpr int kFieldWidth = 400, kFieldHeight = 600;

bool Quick() {
    return std::getenv("QX_BENCH_QUICK") != nullptr;
}

struct Corpus {
    std::string mac, utf8;
    std::vector<int32_t> macStarts, utf8Starts;
    std::vector<int> kinds;
};

Corpus MakeCorpus() {
    const int32_t length = Quick() ? 8000 : 64000;
    const int runs = Quick() ? 25 : 200;
    Corpus c;
    for (size_t i = 0; int32_t(c.mac.size()) < length; ++i) {
        const Run& r = Runs()[i % Runs().size()];
        size_t u = 0;
        for (size_t k = 0; k < r.mac.size() && int32_t(c.mac.size()) < length; ++k) {
            const size_t bytes = uint8_t(r.utf8[u]) >= 0xC0 ? 2 : 1;
            c.mac += r.mac[k];
            c.utf8 += r.utf8.substr(u, bytes);
            u += bytes;
        }
    }
    // Run starts at even steps, each moved to a character boundary in both
    // encodings.
    size_t u = 0;
    int32_t at = 0;
    for (int j = 0; j < runs; ++j) {
        const int32_t start = int32_t(int64_t(length) * j / runs);
        while (at < start) {
            u += uint8_t(c.utf8[u]) >= 0xC0 ? 2 : 1;
            ++at;
        }
        c.macStarts.push_back(start);
        c.utf8Starts.push_back(int32_t(u));
        c.kinds.push_back(j % 4);
    }
    return c;
}

struct Ours : EditorWindow {
    DocumentRecord document;
    FieldValueAccessor value{};
    Handle text = nullptr;
    Rect field{0, 0, kFieldWidth, kFieldHeight};

    explicit Ours(const Corpus& c) : EditorWindow(kFieldWidth, kFieldHeight) {
        editor = QTENew(&field, &field, nullptr);
        text = text::NewHandleOf(int32_t(c.mac.size()));
        std::memcpy(*text, c.mac.data(), c.mac.size());
        value.value = text;
        value.length = int32_t(c.mac.size());
        value.styleRuns = ArialStyleScrap(
            c.kinds.size(), [&c](size_t j) { return FourKinds(c.macStarts[j], c.kinds[j]); });
        value.styleWord = 15;  // the runs fix every character attribute
    }
    ~Ours() {
        MemDisposeHandle(value.styleRuns);
        MemDisposeHandle(text);
    }
    void Enter() {
        TextAttributes attributes;
        LoadFieldIntoEditor(editor, &document, &value, attributes, nullptr, field, 0);
        QTEActivate(editor);
        QTESetSelect(0, kQTEMaxText, editor);
        QTEDraw(&field, 1, editor);
        QTEDeactivate(0, editor);
    }
};

struct PangoCairo {
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kFieldWidth, kFieldHeight);
    cairo_t* cr = cairo_create(surface);
    PangoFontDescription* font = pango_font_description_from_string("Liberation Sans");
    const Corpus& corpus;

    explicit PangoCairo(const Corpus& c) : corpus(c) {
        pango_font_description_set_absolute_size(font, kPixels * PANGO_SCALE);
    }
    ~PangoCairo() {
        pango_font_description_free(font);
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    void Enter() {
        PangoLayout* layout = pango_cairo_create_layout(cr);
        pango_layout_set_font_description(layout, font);
        pango_layout_set_width(layout, kFieldWidth * PANGO_SCALE);
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
        pango_layout_set_text(layout, corpus.utf8.data(), int(corpus.utf8.size()));
        PangoAttrList* list = pango_attr_list_new();
        for (size_t j = 0; j < corpus.kinds.size(); ++j) {
            const int kind = corpus.kinds[j];
            PangoAttribute* attr =
                kind == 1 ? pango_attr_weight_new(PANGO_WEIGHT_BOLD)
                : kind == 2
                    ? pango_attr_style_new(PANGO_STYLE_ITALIC)
                    : pango_attr_size_new_absolute((kind == 3 ? 19 : kPixels) * PANGO_SCALE);
            attr->start_index = guint(corpus.utf8Starts[j]);
            attr->end_index = j + 1 < corpus.kinds.size() ? guint(corpus.utf8Starts[j + 1])
                                                          : guint(corpus.utf8.size());
            pango_attr_list_insert(list, attr);
        }
        pango_layout_set_attributes(layout, list);
        pango_attr_list_unref(list);
        int width = 0, height = 0;
        pango_layout_get_pixel_size(layout, &width, &height);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        // The selection's highlight over the visible lines, then the text.
        cairo_set_source_rgb(cr, 0.6, 0.7, 0.9);
        cairo_rectangle(cr, 0, 0, kFieldWidth, std::min(height, kFieldHeight));
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_move_to(cr, 0, 0);
        pango_cairo_show_layout(cr, layout);
        cairo_surface_flush(surface);
        g_object_unref(layout);
    }
};

void BM_EnterLongStyledField(benchmark::State& state) {
    const Corpus c = MakeCorpus();
    Ours ours(c);
    PangoCairo reference(c);
    SideBySide(
        state, "pango_cairo", [&] { ours.Enter(); }, [&] { reference.Enter(); });
    state.counters["characters"] = double(c.mac.size());
    state.counters["lines"] = double(QTENumLines(ours.editor));
}

// A text in both sets: Macintosh bytes and UTF-8, with the UTF-8 offset of
// each Macintosh offset.
struct TwoSets {
    std::string mac, utf8;
    std::vector<int32_t> utf8Of;
    void Add(const std::string& ascii) {
        for (char ch : ascii) Put(ch, std::string(1, ch));
    }
    void Put(char mac1, const std::string& utf) {
        utf8Of.push_back(int32_t(utf8.size()));
        mac += mac1;
        utf8 += utf;
    }
};

std::vector<TwoSets> LineBreakTexts() {
    std::vector<TwoSets> texts(4);
    for (int i = 0; i < 6; ++i) texts[0].Add("The quick brown fox jumps over the lazy dog. ");
    for (int i = 0; i < 40; ++i) {
        texts[1].Add(i % 3 ? "caf" : "gr");
        const Accented& a = kAccented[size_t(i) % std::size(kAccented)];
        texts[1].Put(char(a.mac), a.utf8);
        texts[1].Add(" ");
    }
    texts[2].Add("short ");
    texts[2].Add(std::string(90, 'w'));
    texts[2].Add(" and after it a few words more");
    for (int i = 0; i < 8; ++i) texts[3].Add("cell\tvalue\tmore words here ");
    for (TwoSets& t : texts) t.utf8Of.push_back(int32_t(t.utf8.size()));
    return texts;
}

void BM_LineBreaksAgainstPango(benchmark::State& state) {
    constexpr int kNarrow = 300;
    const std::vector<TwoSets> texts = LineBreakTexts();
    EditorWindow window(kNarrow, 400);
    DocumentRecord document;
    const Rect field{0, 0, kNarrow, 400};
    window.editor = QTENew(&field, &field, nullptr);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kNarrow, 400);
    cairo_t* cr = cairo_create(surface);
    PangoFontDescription* font = pango_font_description_from_string("Liberation Sans");
    // As the layout benchmark sets it: the points as pixels.
    pango_font_description_set_absolute_size(font, 12 * PANGO_SCALE);
    int agreeing = 0;
    for (auto _ : state) {
        agreeing = 0;
        for (const TwoSets& t : texts) {
            Handle bytes = text::NewHandleOf(int32_t(t.mac.size()));
            std::memcpy(*bytes, t.mac.data(), t.mac.size());
            FieldValueAccessor value{};
            value.value = bytes;
            value.length = int32_t(t.mac.size());
            value.styleRuns = ArialStyleScrap(1, [](size_t) { return FourKinds(0, 0); });
            value.styleWord = 15;
            LoadFieldIntoEditor(window.editor, &document, &value, TextAttributes{}, nullptr, field,
                                0);
            PangoLayout* layout = pango_cairo_create_layout(cr);
            pango_layout_set_font_description(layout, font);
            pango_layout_set_width(layout, kNarrow * PANGO_SCALE);
            pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
            pango_layout_set_text(layout, t.utf8.data(), int(t.utf8.size()));
            const int lines = pango_layout_get_line_count(layout);
            bool same = lines == QTENumLines(window.editor);
            for (int i = 0; same && i < lines; ++i) {
                const int32_t macStart = QTELineOffset(i, window.editor);
                same = t.utf8Of[size_t(macStart)] ==
                       pango_layout_get_line_readonly(layout, i)->start_index;
            }
            agreeing += same ? 1 : 0;
            g_object_unref(layout);
            MemDisposeHandle(value.styleRuns);
            MemDisposeHandle(bytes);
        }
    }
    state.counters["texts"] = double(texts.size());
    state.counters["same_lines"] = agreeing;
    pango_font_description_free(font);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

}  // namespace

BENCHMARK(BM_LineBreaksAgainstPango)->Iterations(1);
BENCHMARK(BM_EnterLongStyledField)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(std::getenv("QX_BENCH_QUICK") ? 3 : 100);

BENCHMARK_MAIN();
