// The exported calls over the line table.
#include <algorithm>
#include <optional>

#include "text/editor_drawing.h"
#include "text/editor_edits.h"
#include "text/editor_record.h"
#include "text/editor_selection.h"
#include "text/line_breaker.h"
#include "text/line_layout.h"

using namespace text;

namespace {

// Answers questions about laid-out lines by number or range, and lays the text out again on
// request. The queries only read the line table, so they describe the last layout; a null editor
// gives 0, and the range queries take their two lines in either order. QTECalText and
// QTERecalBounds both run LayOutAll, the first going on to redraw, the second to fit the view and
// destination to the lines just measured.
constexpr int16_t kFullJustification = 2;

// first and last put in order and held to the table.
void OrderLines(const Editor& e, int32_t& first, int32_t& last) {
    if (first > last) std::swap(first, last);
    // An empty table gives an end of 0, which keeps the limits of clamp in order; the callers
    // return before reading a line in that case.
    const int32_t end = std::max(e.lines.Count() - 1, 0);
    first = std::clamp(first, 0, end);
    last = std::clamp(last, 0, end);
}

}  // namespace

QXTOOLS_API void QTECalText(QTEHandle editor) {
    if (!editor) return;
    Editor& e = Of(editor);
    HighlightOff(e);
    (void)LayOutAll(e);
    PlaceSelection(e);
    DrawAll(e);
    Report(e);
}

QXTOOLS_API int32_t QTENumLines(QTEHandle editor) {
    return editor ? Of(editor).lines.Count() : 0;
}

QXTOOLS_API int32_t QTELineOffset(int32_t line, QTEHandle editor) {
    if (!editor) return 0;
    const Editor& e = Of(editor);
    // Start answers a line past the last with the text length, so the end of line i is the offset
    // of line i + 1.
    return e.lines.Start(std::max(line, 0));
}

QXTOOLS_API int32_t QTEGetBaseline(int32_t line, QTEHandle editor) {
    if (!editor || Of(editor).lines.Count() == 0) return 0;
    const Editor& e = Of(editor);
    line = std::clamp(line, 0, e.lines.Count() - 1);
    const LineRecord& r = e.lines.At(line);
    // Tops are stored without the vertical offset, so it is added here; in QTEGetHeight it would
    // cancel between the two tops.
    return e.lines.verticalOffset + r.top + r.ascent;
}

QXTOOLS_API int32_t QTEGetHeight(int32_t lastLine, int32_t firstLine, QTEHandle editor,
                                 int16_t flag) {
    if (!editor || Of(editor).lines.Count() == 0) return 0;
    const Editor& e = Of(editor);
    OrderLines(e, firstLine, lastLine);
    const LineRecord& last = e.lines.At(lastLine);
    const int32_t height = flag ? std::max(last.height, last.natural) : last.height;
    return last.top + height - e.lines.At(firstLine).top;
}

QXTOOLS_API int32_t QTEGetWidth(int32_t lastLine, int32_t firstLine, QTEHandle editor) {
    if (!editor || Of(editor).lines.Count() == 0) return 0;
    const Editor& e = Of(editor);
    OrderLines(e, firstLine, lastLine);
    int64_t widest = 0;
    for (int32_t i = firstLine; i <= lastLine; ++i) {
        const LineRecord& line = e.lines.At(i);
        const ParaStyle para = ParagraphAt(e, line.start);
        if (para.justification == kFullJustification)
            return int32_t(int64_t(e.destination.right) - e.destination.left + 1);
        int64_t w =
            (int64_t(std::max<int16_t>(line.width, 0)) << 16) + para.leftMargin + para.rightMargin;
        if (StartsParagraph(e, line.start)) w += para.indent;
        widest = std::max(widest, w);
    }
    // The sums are 16.16, rounded to the nearest pixel before one more is added: 100 pixels and a
    // left margin of 0x8000 make 100.5, which rounds to 101 and returns 102. Holding the value at
    // INT32_MAX - 1 leaves room for that last 1.
    return int32_t(std::min<int64_t>((widest + 0x8000) >> 16, INT32_MAX - 1)) + 1;
}

QXTOOLS_API Boolean QTEDoesWordWrap(QTEHandle editor) {
    if (!editor) return 0;
    const LineTable& t = Of(editor).lines;
    for (int32_t i = 0; i < t.Count(); ++i)
        if (t.At(i).flags & kLineWrapped) return 1;
    return 0;
}

namespace {

// Whether any paragraph is fully justified or has a margin or an indent:
// the text then needs the destination's whole width.
bool NeedsWholeWidth(const Editor& e) {
    for (int32_t i = 0; i < e.paras.RunCount(); ++i) {
        const ParaStyle& p = e.paras.GetStyle(e.paras.RunAt(i).entry);
        if (p.justification == kFullJustification || p.leftMargin || p.rightMargin || p.indent)
            return true;
    }
    return false;
}

// The justification all paragraphs share, or nullopt when they differ.
std::optional<int16_t> CommonJustification(const Editor& e) {
    std::optional<int16_t> common;
    for (int32_t i = 0; i < e.paras.RunCount(); ++i) {
        const int16_t j = e.paras.GetStyle(e.paras.RunAt(i).entry).justification;
        if (common && *common != j) return std::nullopt;
        common = j;
    }
    // An editor without paragraph runs counts as sharing justification 0.
    return common ? common : std::optional<int16_t>(0);
}

}  // namespace

QXTOOLS_API void QTERecalBounds(int16_t fitWidth, int16_t fitHeight, int16_t noWrap,
                                int16_t growDown, QTEHandle editor) {
    if (!editor) return;
    Editor& e = Of(editor);
    // The options hold for this layout only: AfterLayout tests them to decide on growing, and the
    // saved value returns at the end.
    const int16_t saved = e.expandOptions;
    e.expandOptions =
        int16_t((noWrap ? 1 : 0) | (growDown ? 2 : 0) | (fitWidth ? 4 : 0) | (fitHeight ? 8 : 0));
    LayOutAll(e);
    const LongRect& d = e.destination;
    LongRect view = e.view;
    if (fitWidth) {
        int64_t width = int64_t(d.right) - d.left;
        if (!NeedsWholeWidth(e)) {
            int64_t widest = 0;
            for (int32_t i = 0; i < e.lines.Count(); ++i)
                widest = std::max<int64_t>(widest, e.lines.At(i).width);
            width = widest + 1;
        }
        // When paragraphs differ, the view keeps its sides. With a destination from 0 to 200 and a
        // width of 100, the view becomes 50 to 150 for justification 1 and 100 to 200 for -1.
        if (const std::optional<int16_t> j = CommonJustification(e)) {
            if (*j == 1) {
                view.left = int32_t((int64_t(d.left) + d.right - width) / 2);
            } else if (*j == -1) {
                view.left = int32_t(d.right - width);
            } else {
                view.left = d.left;
            }
            view.right = int32_t(view.left + width);
        }
    }
    if (fitHeight) {
        view.top = d.top;
        view.bottom = d.top + TextHeight(e);
    }
    // Each edge of the bounds moves as far as the same edge of the view, which keeps the distances
    // between the two rectangles.
    const LongRect old = e.view;
    e.bounds = {e.bounds.top + view.top - old.top, e.bounds.left + view.left - old.left,
                e.bounds.bottom + view.bottom - old.bottom,
                e.bounds.right + view.right - old.right};
    e.view = view;
    // d refers to e.destination, so this must follow the last use of d.
    e.destination = view;
    e.lastDestination = view;
    e.lastBounds = e.bounds;
    e.expandOptions = saved;
}
