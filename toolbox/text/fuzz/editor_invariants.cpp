// The editor's invariants, checked by the text fuzz targets.
#include "editor_invariants.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "text/editor_record.h"
#include "text/line_layout.h"

// Holds an editor's kept state against one worked out afresh. The cheap tests of length, runs and
// selection come first; then the line table is copied, the whole text laid out again and the two
// tables compared. A failed check aborts at once, so later checks can rely on earlier ones.
void FuzzCheck(bool condition, const char* target, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "%s: %s\n", target, what);
    std::abort();
}

void CheckEditor(QTEHandle editor, const char* target) {
    using namespace text;
    auto check = [target](bool condition, const char* what) { FuzzCheck(condition, target, what); };
    Editor& r = Of(editor);
    const int32_t n = r.text.Length();
    check(n >= 0 && n <= kQTEMaxText, "text length");
    check(r.styles.Sound() && r.paras.Sound(), "runs unsound");
    check(r.styles.TextLength() == n && r.paras.TextLength() == n, "runs do not cover the text");
    check(r.paras.RunCount() > 0, "no paragraph style");
    check(n == 0 || r.styles.RunCount() > 0, "text without style runs");
    // The two ends may stand in either order; a caret at n, after the last character, passes.
    check(std::min(r.selStart, r.selEnd) >= 0 && std::max(r.selStart, r.selEnd) <= n,
          "selection outside");
    std::vector<LineRecord> now;
    for (int32_t i = 0; i < r.lines.Count(); ++i) now.push_back(r.lines.At(i));
    const LongRect destination = r.destination, view = r.view, bounds = r.bounds;
    const int16_t expand = r.expandOptions;
    r.expandOptions = 0;  // the full layout must not move anything
    check(LayOutAll(r), "full layout");
    // Puts back the caller's options and rectangles; the line table stays the new one.
    r.expandOptions = expand;
    r.destination = destination;
    r.view = view;
    r.bounds = bounds;
    // Must come before the loop, which indexes the old lines by the new count.
    check(int32_t(now.size()) == r.lines.Count(), "line count differs from a full layout");
    for (int32_t i = 0; i < r.lines.Count(); ++i) {
        check(now[size_t(i)].start == r.lines.At(i).start, "line start differs");
        check(now[size_t(i)].width == r.lines.At(i).width, "line width differs");
    }
}
