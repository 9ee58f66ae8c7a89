// Styled text through the clipboard side by side in one run (side_by_side.h)
// with Pango: a 60,000-byte selection with 2,000 style runs (plain, bold,
// italic at 12 points, plain at 14, in turn, every 30 bytes).
// - Copy and paste: QTECopy of the whole text ("TEXT", "styl", "xSTY" on
//   the platform's clipboard) and QTEStylPaste of it with its styles over
//   the whole text of a second editor (edit-draw off: laid out, not
//   drawn). Against Pango writing the same runs as an attribute list to
//   text and reading them back (pango_attr_list_to_string,
//   pango_attr_list_from_string) plus a copy of the bytes. Target: within
//   2x Pango's time.
// - Links: QTEGetURLText at 1,000 carets of a 64,000-byte text of words
//   and links, printed besides without a reference.
//
// QX_BENCH_QUICK set: 3 copies and pastes, 100 carets.
#include <benchmark/benchmark.h>
#include <pango/pango.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "side_by_side.h"
#include "styled_editor.h"
#include "text_runs.h"
#include "toolbox/memory.h"
#include "toolbox/scrap.h"
#include "toolbox/text_editor.h"

namespace {

using namespace qxbench;

constexpr int kViewWidth = 600, kViewHeight = 800;
constexpr int32_t kTextBytes = 60000;
constexpr int32_t kRunBytes = 30;  // 2,000 runs
constexpr int32_t kLinkTextBytes = 64000;

bool Quick() {
    return std::getenv("QX_BENCH_QUICK") != nullptr;
}

// The corpus: lines of the text benchmarks' runs, each line ended by a
// return, cut to the length.
std::string Corpus(int32_t bytes) {
    std::string mac;
    for (size_t i = 0; int32_t(mac.size()) < bytes; ++i) {
        mac += Runs()[i % Runs().size()].mac.substr(0, 79);
        mac += '\r';
    }
    mac.resize(size_t(bytes));
    return mac;
}

struct Ours : EditorWindow {
    QTEHandle target = nullptr;
    explicit Ours(const std::string& text) : EditorWindow(kViewWidth, kViewHeight) {
        const size_t runs = size_t(kTextBytes / kRunBytes);
        Handle styles = ArialStyleScrap(
            runs, [](size_t j) { return FourKinds(int32_t(j) * kRunBytes, int(j % 4)); });
        const Rect r{0, 0, kViewWidth, kViewHeight};
        editor = QTENew(&r, &r, nullptr);
        target = QTENew(&r, &r, nullptr);
        QTESetRecord(&r, &r, 8000, text.data(), int32_t(text.size()), nullptr, 0, 0, 0, 0, 0, 0, 0,
                     styles, nullptr, 0, 0, nullptr, 0, editor);
        MemDisposeHandle(styles);
        QTESetEditDraw(0, editor);
        QTESetEditDraw(0, target);
        QTESetSelect(0, kTextBytes, editor);
    }
    ~Ours() { QTEDispose(target); }
    void CopyAndPaste() {
        if (!(QTECopy(editor) & 0xFF)) std::abort();
        QTESetSelect(0, kQTEMaxText, target);
        if (!(QTEStylPaste(nullptr, 1, target) & 0xFF)) std::abort();
    }
};

// The same runs as a Pango attribute list over the UTF-8 text.
struct PangoRuns {
    std::string text;
    PangoAttrList* list = pango_attr_list_new();
    explicit PangoRuns(const std::string& mac) : text(mac) {
        for (int32_t start = 0; start < kTextBytes; start += kRunBytes) {
            const int kind = int(start / kRunBytes % 4);
            PangoAttribute* attr = kind == 1 ? pango_attr_weight_new(PANGO_WEIGHT_BOLD)
                                   : kind == 2
                                       ? pango_attr_style_new(PANGO_STYLE_ITALIC)
                                       : pango_attr_size_new((kind == 3 ? 14 : 12) * PANGO_SCALE);
            attr->start_index = guint(start);
            attr->end_index = guint(start + kRunBytes);
            pango_attr_list_insert(list, attr);
        }
    }
    ~PangoRuns() { pango_attr_list_unref(list); }
    void WriteAndRead() {
        char* written = pango_attr_list_to_string(list);
        std::string copy(text);
        PangoAttrList* read = pango_attr_list_from_string(written);
        if (!read || copy.size() != text.size()) std::abort();
        pango_attr_list_unref(read);
        g_free(written);
    }
};

void BM_CopyAndPaste(benchmark::State& state) {
    const std::string text = Corpus(kTextBytes);
    Ours ours(text);
    PangoRuns reference(text);
    SideBySide(
        state, "pango", [&] { ours.CopyAndPaste(); }, [&] { reference.WriteAndRead(); });
    state.counters["pasted"] = double(QTEGetTextLen(ours.target));
}

void BM_LinkAtCarets(benchmark::State& state) {
    std::string text = Corpus(kLinkTextBytes);
    // A link every 400 bytes, between angle brackets.
    const std::string link = "<http://example.org/some/path?q=1>";
    for (size_t at = 200; at + link.size() < text.size(); at += 400)
        text.replace(at, link.size(), link);
    EditorWindow window(kViewWidth, kViewHeight);
    const Rect r{0, 0, kViewWidth, kViewHeight};
    window.editor = QTENew(&r, &r, nullptr);
    QTESetEditDraw(0, window.editor);
    QTEInsert(text.data(), int32_t(text.size()), nullptr, 1, window.editor);
    Handle found = nullptr;
    MemNewHandle(&found, 0, 0);
    const int carets = Quick() ? 100 : 1000;
    int links = 0;
    for (auto _ : state) {
        links = 0;
        for (int i = 0; i < carets; ++i) {
            const int32_t at = int32_t((int64_t(i) * 7919 * 61) % kLinkTextBytes);
            QTESetSelect(at, at, window.editor);
            links += QTEGetURLText(window.editor, found) & 0xFF;
        }
    }
    MemDisposeHandle(found);
    state.counters["carets"] = carets;
    state.counters["links"] = links;
    state.counters["us_a_caret"] =
        benchmark::Counter(double(carets), benchmark::Counter::kIsIterationInvariantRate |
                                               benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_CopyAndPaste)->Unit(benchmark::kMillisecond)->Iterations(Quick() ? 3 : 40);
BENCHMARK(BM_LinkAtCarets)->Unit(benchmark::kMillisecond)->Iterations(Quick() ? 1 : 20);

BENCHMARK_MAIN();
