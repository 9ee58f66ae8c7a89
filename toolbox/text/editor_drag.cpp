// The editor's side of drag and drop: the drag caret at the offset under a
// dragged item, and the insertion where it is dropped.
//
// A drop that moves the selection is one change: when the insertion is
// refused (memory, the text's limit, the bottom limit) the deleted
// selection comes back exactly and the refusal's code is reported.
#include <algorithm>

#include "text/editor_drawing.h"
#include "text/editor_edits.h"
#include "text/editor_record.h"
#include "text/editor_selection.h"
#include "toolbox/port_coords.h"

namespace text {
namespace {

// The code the steps of a move report, kept to be reported once at its end.
int32_t gStepCode = kNoError;
void KeepStepCode(int32_t code) {
    gStepCode = code;
}

// Edit-draw set as given until the holder goes, then back as it was.
class EditDrawFor {
  public:
    EditDrawFor(Editor& e, bool on) : e_(e), was_(e.options & kQTEEditDraw) { Set(on); }
    ~EditDrawFor() { Set(was_); }
    EditDrawFor(const EditDrawFor&) = delete;
    EditDrawFor& operator=(const EditDrawFor&) = delete;

  private:
    void Set(bool on) {
        e_.options = on ? e_.options | kQTEEditDraw : e_.options & ~uint32_t(kQTEEditDraw);
    }
    Editor& e_;
    bool was_;
};

void DragOver(Editor& e, Point point) {
    const Hit hit = HitTest(e, InFrame(e, {PointV(point), PointH(point)}));
    const bool upper = hit.lineEnd;
    if (hit.offset == e.dropOffset) return;
    DrawBracket bracket(e);
    ShowDragCaret(e, false);
    e.dropOffset = hit.offset;
    e.options = upper ? e.options | kQTEDragCaretUpper : e.options & ~uint32_t(kQTEDragCaretUpper);
    e.dragCaret = CaretRectOf(e, hit.offset, upper);
    // A caret at that very offset already shows where the drop goes.
    if (!(e.selStart == e.selEnd && e.selStart == hit.offset)) ShowDragCaret(e, true);
}

void LeaveDrag(Editor& e) {
    {
        EditDrawFor drawing(e, true);
        ShowDragCaret(e, false);
    }
    e.dropOffset = -1;
    e.dragCaret = LongRect{};
}

// Moves [from, to) to the drop offset (in the text as it is) as one change.
void MoveTo(Editor& e, int32_t from, int32_t to, int32_t drop, const uint8_t* bytes, int32_t length,
            Handle scrap) {
    const QTEErrorProc user = e.procs.error;
    e.procs.error = KeepStepCode;
    gStepCode = kNoError;
    const auto reportToUser = [&](int32_t code) {
        e.procs.error = user;
        e.lastError = code;
        Report(e);
    };
    SavedRange saved;
    if (!saved.Take(e, from, to)) return reportToUser(kOutOfMemory);
    if (!ReplaceRange(e, from, to, nullptr, 0, nullptr)) return reportToUser(gStepCode);
    if (drop >= to) drop -= to - from;
    if (ReplaceRange(e, drop, drop, bytes, length, scrap)) return reportToUser(gStepCode);
    const int32_t code = gStepCode;
    saved.Restore(e, 0);
    e.lastError = kNoError;
    AfterChange(e, from, to, to - from, saved);
    reportToUser(code);
}

}  // namespace
}  // namespace text

using namespace text;

QXTOOLS_API void QTEDragEnter(Point point, QTEHandle editor) {
    if (editor) DragOver(Of(editor), point);
}

QXTOOLS_API void QTEDragWithin(Point point, QTEHandle editor) {
    if (editor) DragOver(Of(editor), point);
}

QXTOOLS_API void QTEDragLeave(QTEHandle editor) {
    if (editor) LeaveDrag(Of(editor));
}

QXTOOLS_API void QTEDrop(const void* text, int32_t length, Handle styleScrap, int16_t draw,
                         Boolean move, QTEHandle editor) {
    if (!editor || Of(editor).dropOffset < 0) return;
    Editor& e = Of(editor);
    const int32_t drop = e.dropOffset;
    LeaveDrag(e);
    EditDrawFor drawing(e, draw & 1);
    const uint8_t* bytes = static_cast<const uint8_t*>(text);
    const int32_t from = std::min(e.selStart, e.selEnd), to = std::max(e.selStart, e.selEnd);
    if (!move || from == to) {
        (void)ReplaceRange(e, drop, drop, bytes, length, styleScrap);
        return;
    }
    // Dropped inside its own selection: the text stays where it is.
    if (drop > from && drop < to) return;
    MoveTo(e, from, to, drop, bytes, length, styleScrap);
}
