// The exported calls over the line table.
#include <algorithm>

#include "text/editor_record.h"
#include "text/line_breaker.h"
#include "text/line_layout.h"

using namespace text;

namespace {

constexpr int16_t kFullJustification = 2;

// first and last put in order and held to the table.
void OrderLines(const Editor& e, int32_t& first, int32_t& last) {
    if (first > last) std::swap(first, last);
    const int32_t end = std::max(e.lines.Count() - 1, 0);
    first = std::clamp(first, 0, end);
    last = std::clamp(last, 0, end);
}

}  // namespace

QXTOOLS_API void QTECalText(QTEHandle editor) {
    if (editor) LayOutAll(Of(editor));
}

QXTOOLS_API int32_t QTENumLines(QTEHandle editor) {
    return editor ? Of(editor).lines.Count() : 0;
}

QXTOOLS_API int32_t QTELineOffset(int32_t line, QTEHandle editor) {
    if (!editor) return 0;
    const Editor& e = Of(editor);
    return e.lines.Start(std::max(line, 0));
}

QXTOOLS_API int32_t QTEGetBaseline(int32_t line, QTEHandle editor) {
    if (!editor || Of(editor).lines.Count() == 0) return 0;
    const Editor& e = Of(editor);
    line = std::clamp(line, 0, e.lines.Count() - 1);
    const LineRecord& r = e.lines.At(line);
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
    return int32_t(std::min<int64_t>((widest + 0x8000) >> 16, INT32_MAX - 1)) + 1;
}

QXTOOLS_API Boolean QTEDoesWordWrap(QTEHandle editor) {
    if (!editor) return 0;
    const LineTable& t = Of(editor).lines;
    for (int32_t i = 0; i < t.Count(); ++i)
        if (t.At(i).flags & kLineWrapped) return 1;
    return 0;
}
