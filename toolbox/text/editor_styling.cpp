// Text and paragraph styles of the selection: applied by mode, read back
// as the continuous values, and the paragraphs' margins.
#include <algorithm>

#include "text/editor_drawing.h"
#include "text/editor_edits.h"
#include "text/line_layout.h"
#include "text/para_spacing.h"
#include "text/style_runs.h"

using namespace text;

namespace {

// The paragraphs of the selection: from the paragraph start of its start
// to the paragraph end of the byte before its end (of the caret's own
// paragraph for a caret).
struct ParaRange {
    int32_t from;
    int32_t to;
};
ParaRange ParagraphsOfSelection(const Editor& e) {
    const int32_t lo = std::min(e.selStart, e.selEnd), hi = std::max(e.selStart, e.selEnd);
    return {ParagraphStart(e, lo), ParagraphEnd(e, hi > lo ? hi - 1 : hi)};
}

// Applies a change to the runs of [from, to) after saving them: laid out
// (from layoutFrom, at most from) and drawn again, the selection kept.
// Memory running out restores the runs and reports 2.
template <class Apply>
void Restyle(Editor& e, int32_t from, int32_t to, int32_t layoutFrom, Apply apply) {
    SavedRange saved;
    if (!saved.Take(e, from, to)) {
        e.lastError = kOutOfMemory;
        Report(e);
        return;
    }
    HighlightOff(e);
    if (!apply()) {
        saved.Restore(e, to - from);
        e.lastError = kOutOfMemory;
    }
    AfterChange(e, layoutFrom, to, 0, saved);
}

constexpr int16_t kMarginModes = kParaLeftMargin | kParaRightMargin | kParaIndent;

}  // namespace

QXTOOLS_API Boolean QTESetStyle(int16_t mode, const TextStyle* style, QTEHandle editor) {
    if (!editor || !style) return 1;
    Editor& e = Of(editor);
    const RunStyle values = ToRunStyle(*style);
    const int32_t from = std::min(e.selStart, e.selEnd), to = std::max(e.selStart, e.selEnd);
    if (from == to) {
        if (!e.hasPending) e.pending = StyleBefore(e, from);
        e.hasPending = true;
        e.pending = ChangedStyle(e.pending, values, mode);
        return 1;
    }
    Restyle(e, from, to, from, [&] { return ApplyTextStyle(e.styles, from, to, values, mode); });
    return 1;
}

QXTOOLS_API Boolean QTEContinuousStyle(int16_t* mode, TextStyle* style, QTEHandle editor) {
    if (!editor || !mode || !style) return 0;
    const Editor& e = Of(editor);
    const int32_t from = std::min(e.selStart, e.selEnd), to = std::max(e.selStart, e.selEnd);
    RunStyle common = kDefaultTextStyle;
    const bool all =
        ContinuousStyle(e.styles, from, to, e.hasPending ? &e.pending : nullptr, *mode, common);
    *style = ToTextStyle(common);
    return all ? 1 : 0;
}

QXTOOLS_API void QTEGetStyle(int32_t offset, TextStyle* style, QTEHandle editor) {
    if (!editor || !style) return;
    const Editor& e = Of(editor);
    const int32_t start = std::min(e.selStart, e.selEnd);
    if (offset == e.selStart && offset == e.selEnd && e.hasPending) {
        *style = ToTextStyle(e.pending);
        return;
    }
    const RunStyle* s = e.styles.StyleAt(start);
    *style = ToTextStyle(s ? *s : (e.hasPending ? e.pending : kDefaultTextStyle));
}

QXTOOLS_API void QTESetParaStyle(int16_t mode, const void* paraStyle, QTEHandle editor) {
    if (!editor || !paraStyle) return;
    Editor& e = Of(editor);
    ParaStyle values = ReadParaStyle(static_cast<const uint8_t*>(paraStyle));
    if (mode & kMarginModes) {
        e.expandOptions &= ~kGrowSideways;
        (void)ClearCrampedMargins(values, e.destination.left, e.destination.right);
    }
    const ParaRange range = ParagraphsOfSelection(e);
    if (e.text.Length() == 0) {
        // The empty text's one paragraph style.
        const ParaStyle* now = e.paras.StyleAt(0);
        Restyle(e, 0, 0, 0, [&] {
            return SetWholeParagraph(
                e, ChangedParaStyle(now ? *now : DefaultParaStyle(), values, mode));
        });
        return;
    }
    // Space before moves the paragraph's first line: the line above it is
    // laid out too.
    const int32_t layoutFrom = mode & kParaSpaceBefore ? std::max(range.from - 1, 0) : range.from;
    Restyle(e, range.from, range.to, layoutFrom,
            [&] { return e.paras.ApplyStyle(range.from, range.to, values, mode); });
}

QXTOOLS_API void QTESetJust(int16_t justification, QTEHandle editor) {
    ParaStyle values = DefaultParaStyle();
    values.justification = justification;
    uint8_t record[kParaStyleSize];
    WriteParaStyle(values, record);
    QTESetParaStyle(kParaJustification, record, editor);
}

QXTOOLS_API Boolean QTEContinuousParaStyle(int16_t* mode, void* paraStyle, QTEHandle editor) {
    if (!editor || !mode || !paraStyle) return 0;
    const Editor& e = Of(editor);
    const ParaRange range = ParagraphsOfSelection(e);
    if (e.paras.RunCount() == 0) {
        *mode = 0;
        return 0;
    }
    const RunSpan span = e.paras.RunsOf(range.from, std::max(range.to, range.from));
    const ParaStyle first = e.paras.GetStyle(e.paras.RunAt(std::max(span.first, 0)).entry);
    const int16_t requested = *mode;
    int16_t kept = SameInMode(first, first, requested);
    for (int32_t k = span.first + 1; k >= 1 && k <= span.last; ++k)
        kept = SameInMode(first, e.paras.GetStyle(e.paras.RunAt(k).entry), kept);
    *mode = kept;
    WriteParaStyle(first, static_cast<uint8_t*>(paraStyle));
    return (kept & 0xFF) == (requested & 0xFF) ? 1 : 0;
}

QXTOOLS_API Boolean QTEHasCustomMargin(QTEHandle editor) {
    if (!editor) return 0;
    const Editor& e = Of(editor);
    for (int32_t i = 0; i < e.paras.RunCount(); ++i) {
        const ParaStyle& p = e.paras.GetStyle(e.paras.RunAt(i).entry);
        if (p.leftMargin || p.rightMargin || p.indent) return 1;
    }
    return 0;
}
