// The selection against a Python model written from its rules
// (selection_model.py): from the line table of a corpus with wrapped
// lines, returns and words, the highlight's pieces and the caret of a
// table of ranges, the caret of every offset, and the selection every
// arrow key with every modifier leaves.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "text/editor_keys.h"
#include "text/editor_selection.h"
#include "text/line_positions.h"
#include "text/tests/editor_fixture.h"

namespace {

using namespace text;
using SelectionModel = qxtest::EditorTest;

// The leading space lets a rectangle follow a word or another rectangle directly, and input and
// answers share this one field order.
std::string Rect4(const LongRect& r) {
    return " " + std::to_string(r.top) + " " + std::to_string(r.left) + " " +
           std::to_string(r.bottom) + " " + std::to_string(r.right);
}

TEST_F(SelectionModel, HighlightsCaretsAndKeysEqualTheModel) {
    const std::string corpus =
        "The quick brown fox jumps over the lazy dog.\rA second paragraph with several "
        "words that wrap  twice or more.\r\rshort\rlonger line of words 42 and 7x9 then the "
        "end\r";
    QTEHandle e = New();
    Set(e, corpus, 150);
    Editor& r = Of(e);
    r.destination.Offset({7, 5});
    r.view = {7, 2, 150, 170};
    const int32_t n = QTEGetTextLen(e);
    // The corpus holds five returns, which alone make at most six lines, so more than eight proves
    // that some paragraphs wrapped.
    ASSERT_GT(QTENumLines(e), 8);

    // Each query put into one stream has one answer line in the other, in the same order, because
    // the comparison at the end pairs lines by position.
    std::ostringstream in, ours;
    in << "text ";
    // Unsigned bytes keep %02x to two digits, which with the terminator fill hex. Returns become
    // 0d, so the whole text stays on one input line.
    for (uint8_t c : corpus) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", c);
        in << hex;
    }
    in << "\ndest" << Rect4(r.destination) << "\nview" << Rect4(r.view) << "\nvoffset "
       << r.lines.verticalOffset << "\n";
    // The model is handed the editor's own line breaks, heights and edges, so a difference below
    // comes from what is derived from them.
    for (int32_t i = 0; i < r.lines.Count(); ++i) {
        const LineRecord& l = r.lines.At(i);
        in << "line " << l.start << " " << l.top << " " << l.height << " " << l.natural << " "
           << l.width;
        for (int64_t edge : LineEdges(r, i)) in << " " << edge;
        in << "\n";
    }
    for (int32_t lo = 0; lo < n; lo += 3)
        for (int32_t length : {1, 5, 23, 60})
            for (int back : {0, 1}) {
                // Near the end several lengths give the same range: from n - 4, lengths 5, 23 and
                // 60 all stop at n.
                const int32_t hi = std::min(lo + length, n);
                in << "highlight " << lo << " " << hi << " " << back << "\n";
                // HighlightOf is passed the range but not its direction, so the flag has to be set
                // in the options first. The other options stay as they are.
                r.options = back ? r.options | kQTEBackwards : r.options & ~uint32_t(kQTEBackwards);
                const HighlightPieces p = HighlightOf(r, lo, hi);
                ours << "highlight " << lo << " " << hi << " " << back << ":" << Rect4(p.first)
                     << Rect4(p.middle) << Rect4(p.last) << " caret" << Rect4(p.caret) << "\n";
            }
    // The offset n is included because a caret can stand after the last byte.
    for (int32_t at = 0; at <= n; ++at)
        for (int upper : {0, 1}) {
            in << "caret " << at << " " << upper << "\n";
            ours << "caret " << at << " " << upper << ":" << Rect4(CaretRectOf(r, at, upper))
                 << "\n";
        }
    const uint16_t modifiers[] = {0,
                                  kShiftKey,
                                  kCommandKey,
                                  kOptionKey,
                                  kShiftKey | kCommandKey,
                                  kShiftKey | kOptionKey,
                                  kCommandKey | kOptionKey};
    struct State {
        int32_t start, end;
        int back, upper;
    };
    for (int32_t at = 0; at <= n; at += 2) {
        // At n the two ranges shrink to nothing, so an empty selection marked backwards is tried
        // as well.
        const State states[] = {{at, at, 0, 0},
                                {at, at, 0, 1},
                                {at, std::min(at + 7, n), 0, 0},
                                {at, std::min(at + 7, n), 1, 0}};
        for (const State& s : states)
            for (uint8_t key = kLeftArrow; key <= kDownArrow; ++key)
                for (uint16_t m : modifiers) {
                    in << "key " << int(key) << " " << m << " " << s.start << " " << s.end << " "
                       << s.back << " " << s.upper << "\n";
                    r.selStart = s.start;
                    r.selEnd = s.end;
                    // Both flags are cleared before being set, or those of the previous state
                    // would leak into this query. The move is only printed, not applied to the
                    // selection here.
                    r.options &= ~uint32_t(kQTEBackwards | kQTECaretUpper);
                    if (s.back) r.options |= kQTEBackwards;
                    if (s.upper) r.options |= kQTECaretUpper;
                    const KeyMove k = NavigationMove(r, key, m);
                    ours << "key " << int(key) << " " << m << " " << s.start << " " << s.end << " "
                         << s.back << " " << s.upper << ": " << k.moved << " " << k.start << " "
                         << k.end << " " << k.backwards << " " << k.upper << "\n";
                }
    }

    const std::string path = testing::TempDir() + "selection_model_input.txt";
    // The temporary stream closes at the end of this statement, so the input is complete on disk
    // before the script reads it.
    std::ofstream(path) << in.str();
    std::string model;
    ASSERT_EQ(qxtest::RunScript(std::string(QX_SELECTION_MODEL) + " < " + path, model), 0) << model;
    std::istringstream a(ours.str()), b(model);
    std::string mine, theirs;
    int differing = 0;
    while (std::getline(a, mine)) {
        ASSERT_TRUE(std::getline(b, theirs)) << "the model stopped before " << mine;
        // Every differing line is counted, but only the first ten are printed. The count must stay
        // behind the comparison, or equal lines would be counted too.
        if (mine != theirs && ++differing <= 10) ADD_FAILURE() << mine << "\n" << theirs;
    }
    EXPECT_EQ(differing, 0);
}

}  // namespace
