// Setting the whole text, inserting, deleting and restyling, each followed
// by the layout of what changed and the report.
#include "text/editor_edits.h"

#include <algorithm>

#include "text/editor_drawing.h"
#include "text/line_layout.h"
#include "text/style_runs.h"
#include "text/style_scrap.h"
#include "toolbox/memory.h"

namespace text {
namespace {

// After a change of [from, to) (to in the new text; delta the length
// change): layout and the redraw of what changed when the editor lays out
// always, the new selection shown again, the report. The caller turned
// the caret or highlight off before changing anything.
void AfterChange(Editor& e, int32_t from, int32_t to, int32_t delta, int32_t selStart,
                 int32_t selEnd) {
    if (e.options & kQTECalcAlways) {
        LayOutChange(e, from, to, delta);
        RedrawChanged(e);
    }
    SetSelection(e, selStart, selEnd);
    HighlightOn(e);
    Report(e);
}

// Inserts the bytes at the offset with the scrap's styles or as typed.
// False (the last error set) when nothing was inserted.
bool InsertBytes(Editor& e, int32_t offset, const uint8_t* bytes, int32_t count, Handle scrap) {
    if (int64_t(e.text.Length()) + count > kQTEMaxText) {
        e.lastError = kTextTooLong;
        return false;
    }
    if (!e.text.Insert(offset, bytes, count)) {
        e.lastError = kOutOfMemory;
        return false;
    }
    TemporaryHandle typed;
    if (!scrap && e.hasPending && typed.Get() && MakePendingScrap(typed.Get(), e.pending))
        scrap = typed.Get();
    const InsertOutcome styled = e.styles.InsertText(offset, count, scrap);
    if (styled.error) e.lastError = styled.error;
    (void)e.paras.InsertText(offset, count);
    if (e.text.Length() > 0) e.hasPending = false;
    return true;
}

// Deletes [from, to) from the text and both runs.
void DeleteBytes(Editor& e, int32_t from, int32_t to) {
    const bool whole = from == 0 && to == e.text.Length();
    e.text.Delete(from, to);
    const std::optional<RunStyle> kept = e.styles.DeleteText(from, to);
    (void)e.paras.DeleteText(from, to);
    e.hasPending = kept.has_value() || whole;
    if (kept) e.pending = *kept;
    if (whole && !kept) e.pending = kDefaultTextStyle;
    e.options &= ~uint32_t(kQTECaretUpper);
}

}  // namespace

TemporaryHandle::TemporaryHandle() : handle_(NewHandleOf(0)) {}

TemporaryHandle::~TemporaryHandle() {
    if (handle_) MemDisposeHandle(handle_);
}

bool SetWholeParagraph(Editor& e, const ParaStyle& style) {
    TemporaryHandle scrap;
    if (!scrap.Get() || !MakeParaScrap(scrap.Get(), style)) return false;
    e.paras.SetFromScrap(scrap.Get(), e.text.Length());
    return e.paras.RunCount() > 0;
}

void SetWholeText(Editor& e, const uint8_t* bytes, int32_t length, Handle styleScrap,
                  Handle paraScrap) {
    length = std::clamp(length, 0, kQTEMaxText);
    if (!e.text.Set(bytes, bytes ? length : 0)) (void)e.text.Set(nullptr, 0);
    const int32_t n = e.text.Length();
    const RunStyle fallback = e.hasPending ? e.pending : kDefaultTextStyle;
    TemporaryHandle own;
    if (!styleScrap && own.Get() && MakePendingScrap(own.Get(), fallback)) styleScrap = own.Get();
    const InsertOutcome styled = e.styles.SetFromScrap(styleScrap, n);
    if (styled.error) e.lastError = styled.error;
    e.hasPending = n == 0 || e.styles.RunCount() == 0;
    if (e.hasPending)
        e.pending = e.styles.RunCount() > 0 ? e.styles.GetStyle(e.styles.RunAt(0).entry)
                                            : kDefaultTextStyle;
    const InsertOutcome paragraphs =
        paraScrap ? e.paras.SetFromScrap(paraScrap, n) : InsertOutcome{false, 0, false};
    if (paragraphs.error) e.lastError = paragraphs.error;
    if (!paraScrap || n == 0 || e.paras.RunCount() == 0) {
        ParaStyle first = DefaultParaStyle();
        std::vector<int32_t> offsets;
        if (paraScrap && ParaScrapOffsets(paraScrap, offsets) && !offsets.empty())
            first = ReadParaElement(paraScrap, offsets.front());
        (void)SetWholeParagraph(e, first);
    }
    LayOutAll(e);
    SetSelection(e, n, n);
}

void Report(Editor& e) {
    const int32_t code = e.lastError;
    e.lastError = kNoError;
    if (e.procs.error) e.procs.error(code);
}

RunStyle StyleBefore(const Editor& e, int32_t offset) {
    if (const RunStyle* s = e.styles.StyleAt(std::max(offset - 1, 0))) return *s;
    return e.hasPending ? e.pending : kDefaultTextStyle;
}

}  // namespace text

using namespace text;

QXTOOLS_API void QTEDelete(int16_t all, QTEHandle editor) {
    if (!editor) return;
    Editor& e = Of(editor);
    const int32_t from = all ? 0 : std::min(e.selStart, e.selEnd);
    const int32_t to = all ? e.text.Length() : std::max(e.selStart, e.selEnd);
    if (from == to) return;
    HighlightOff(e);
    DeleteBytes(e, from, to);
    AfterChange(e, from, from, from - to, from, from);
}

QXTOOLS_API void QTEInsert(const void* text, int32_t length, Handle styleScrap, int16_t replaceAll,
                           QTEHandle editor) {
    if (!editor) return;
    Editor& e = Of(editor);
    length = std::max(length, 0);
    const int32_t from = replaceAll ? 0 : std::min(e.selStart, e.selEnd);
    const int32_t to = replaceAll ? e.text.Length() : std::max(e.selStart, e.selEnd);
    // Too long is refused before the selection goes, so that nothing changes.
    if (int64_t(e.text.Length()) - (to - from) + length > kQTEMaxText) {
        e.lastError = kTextTooLong;
        Report(e);
        return;
    }
    HighlightOff(e);
    if (from < to) DeleteBytes(e, from, to);
    const bool inserted =
        text && length > 0 &&
        InsertBytes(e, from, static_cast<const uint8_t*>(text), length, styleScrap);
    const int32_t added = inserted ? length : 0;
    const int32_t caret = inserted || e.lastError != kOutOfMemory ? from + added : 0;
    AfterChange(e, from, from + added, added - (to - from), caret, caret);
}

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
    HighlightOff(e);
    (void)ApplyTextStyle(e.styles, from, to, values, mode);
    AfterChange(e, from, to, 0, e.selStart, e.selEnd);
    return 1;
}

QXTOOLS_API void QTEGetStyle(int32_t offset, TextStyle* style, QTEHandle editor) {
    if (!editor || !style) return;
    const Editor& e = Of(editor);
    if (e.hasPending && offset == e.selStart && offset == e.selEnd) {
        *style = ToTextStyle(e.pending);
        return;
    }
    const RunStyle* run = e.styles.StyleAt(std::min(e.selStart, e.selEnd));
    *style = ToTextStyle(run ? *run : e.hasPending ? e.pending : kDefaultTextStyle);
}
