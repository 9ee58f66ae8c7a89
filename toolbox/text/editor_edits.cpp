// Setting the whole text, replacing a range, and what follows each change.
#include "text/editor_edits.h"

#include <algorithm>
#include <optional>

#include "text/editor_drawing.h"
#include "text/editor_scrolling.h"
#include "text/line_layout.h"
#include "text/scrap_holder.h"
#include "text/style_runs.h"
#include "text/style_scrap.h"
#include "toolbox/memory.h"

namespace text {
namespace {

// Inserts the bytes at the offset with the scrap's styles or as typed.
// False (nothing changed) when memory ran out.
bool InsertBytes(Editor& e, int32_t offset, const uint8_t* bytes, int32_t count, Handle scrap) {
    TemporaryHandle typed(false);
    if (!scrap && e.hasPending) {
        if (!typed.Make() || !MakePendingScrap(typed.Get(), e.pending)) return false;
        scrap = typed.Get();
    }
    if (!e.text.Insert(offset, bytes, count)) return false;
    const InsertOutcome styled = e.styles.InsertText(offset, count, scrap);
    bool ok = styled.ok;
    if (ok && e.styles.RunCount() == 0) {
        // A text without runs yet (a new editor given a damaged scrap): the
        // text takes the pending or default style, so that runs cover it.
        ok = typed.Make() &&
             MakePendingScrap(typed.Get(), e.hasPending ? e.pending : kDefaultTextStyle) &&
             e.styles.SetFromScrap(typed.Get(), e.text.Length()).ok && e.styles.RunCount() > 0;
        if (!ok) (void)e.styles.DeleteText(offset, offset + count);
    }
    if (!ok) {
        e.text.Delete(offset, offset + count);
        return false;
    }
    if (styled.error) e.lastError = styled.error;
    (void)e.paras.InsertText(offset, count);  // joins a run: never grows
    if (e.text.Length() > 0) e.hasPending = false;
    return true;
}

// Deletes [from, to) from the text and both runs; a range that started a
// run leaves its style pending.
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

// Auto view after a change; the control procedure hears of a scroll and
// the scroll procedure is asked.
void ViewAfterChange(Editor& e) {
    const LongRect before = e.destination;
    (void)AutoView(e);
    if (e.destination != before) ReportToControl(e, 4);
    RequestScroll(e, false);
}

// The selection given back by a refused change set and shown again, with
// its moving end.
void ShowRestoredSelection(Editor& e) {
    const bool backwards = e.options & kQTEBackwards;
    SetSelection(e, e.selStart, e.selEnd);
    if (backwards) {
        e.options |= kQTEBackwards;
        if (e.options & kQTECalcAlways) PlaceSelection(e);
    }
    HighlightOn(e);
}

// Layout of the change, its undoing when the line table cannot grow or
// the text grew too tall, the redraw, the selection and the report. True
// when the change held.
bool Finish(Editor& e, int32_t from, int32_t to, int32_t delta, const SavedRange& saved,
            int32_t selStart, int32_t selEnd) {
    bool held = true;
    {
        DrawBracket bracket(e);
        bool redraw = false;
        if (e.options & kQTECalcAlways) {
            // The saved range now holds the bytes from its start to `to`.
            const int32_t count = to - saved.From();
            if (!LayOutChange(e, from, to, delta)) {
                // The table holds the old text's lines: only the text goes back.
                saved.Restore(e, count);
                e.lines.textLength = e.text.Length();
                e.lastError = kOutOfMemory;
                held = false;
            } else if (e.lastError == kBottomLimitReached) {
                e.expandOptions &= ~kGrowDown;
                saved.Restore(e, count);
                (void)LayOutChange(e, from, to - delta, -delta);
                held = false;
                redraw = true;
            } else {
                redraw = true;
            }
        }
        if (redraw) RedrawChanged(e);
        if (held) {
            SetSelection(e, selStart, selEnd);
            HighlightOn(e);
        } else {
            ShowRestoredSelection(e);
        }
    }
    ViewAfterChange(e);
    Report(e);
    return held;
}

}  // namespace

TemporaryHandle::TemporaryHandle(bool make) : handle_(make ? NewHandleOf(0) : nullptr) {}

bool TemporaryHandle::Make() {
    if (!handle_) handle_ = NewHandleOf(0);
    return handle_ != nullptr;
}

TemporaryHandle::~TemporaryHandle() {
    if (handle_) MemDisposeHandle(handle_);
}

bool SavedRange::Take(const Editor& e, int32_t from, int32_t to) {
    from_ = from;
    to_ = to;
    whole_ = from == 0 && to == e.text.Length();
    bytes_.assign(e.text.Bytes() + from, e.text.Bytes() + to);
    selStart_ = e.selStart;
    selEnd_ = e.selEnd;
    options_ = e.options;
    hasPending_ = e.hasPending;
    pending_ = e.pending;
    if (from == to && !whole_) return true;
    if (e.styles.RunCount() > 0) {
        if (!styles_.Make()) return false;
        StyleScrapHolder holder(styles_.Get());
        const bool copied = holder.Block() && e.styles.CopyToScrap(from, to, holder);
        (void)holder.Detach();
        if (!copied) return false;
    }
    if (e.paras.RunCount() > 0) {
        if (!paras_.Make()) return false;
        ParaScrapHolder holder(paras_.Get());
        const bool copied = holder.Block() && e.paras.CopyToScrap(from, to, holder);
        (void)holder.Detach();
        if (!copied) return false;
    }
    return true;
}

void SavedRange::Restore(Editor& e, int32_t count) const {
    const int32_t n = int32_t(bytes_.size());
    Handle styles = styles_.Get();
    Handle paras = paras_.Get();
    // Memory the change took has just been given back, so the old runs fit
    // again (the containers keep their room when they shrink).
    if (whole_ && count >= e.text.Length()) {
        (void)e.text.Set(bytes_.data(), n);
        (void)e.styles.SetFromScrap(styles, n);
        (void)e.paras.SetFromScrap(paras, n);
    } else {
        if (count > 0) {
            e.text.Delete(from_, from_ + count);
            (void)e.styles.DeleteText(from_, from_ + count);
            (void)e.paras.DeleteText(from_, from_ + count);
        }
        if (n > 0) {
            (void)e.text.Insert(from_, bytes_.data(), n);
            (void)e.styles.InsertText(from_, n, styles);
            (void)e.paras.InsertText(from_, n, paras);
        }
    }
    e.selStart = selStart_;
    e.selEnd = selEnd_;
    const uint32_t kept = kQTECaretUpper | kQTEBackwards;
    e.options = (e.options & ~kept) | (options_ & kept);
    e.hasPending = hasPending_;
    e.pending = pending_;
}

bool SetWholeParagraph(Editor& e, const ParaStyle& style) {
    TemporaryHandle scrap;
    if (!scrap.Get() || !MakeParaScrap(scrap.Get(), style)) return false;
    const InsertOutcome out = e.paras.SetFromScrap(scrap.Get(), e.text.Length());
    return out.ok && e.paras.RunCount() > 0;
}

void SetWholeText(Editor& e, const uint8_t* bytes, int32_t length, Handle styleScrap,
                  Handle paraScrap) {
    if (!bytes) length = 0;
    if (length > kQTEMaxText) e.lastError = kTextTooLong;  // the first 64000 are kept
    length = std::clamp(length, 0, kQTEMaxText);
    const int32_t oldLength = e.text.Length();
    SavedRange saved;
    if (!saved.Take(e, 0, oldLength) || !e.text.Set(bytes, length)) {
        e.lastError = kOutOfMemory;
        return;
    }
    const int32_t n = e.text.Length();
    bool ok = true;
    // Without a style scrap the text is given one of the pending or default style.
    TemporaryHandle own(false);
    if (!styleScrap) {
        ok =
            own.Make() && MakePendingScrap(own.Get(), e.hasPending ? e.pending : kDefaultTextStyle);
        styleScrap = ok ? own.Get() : nullptr;
    }
    if (ok) {
        const InsertOutcome styled = e.styles.SetFromScrap(styleScrap, n);
        ok = styled.ok && e.styles.RunCount() > 0;
        if (styled.error) e.lastError = styled.error;
    }
    if (ok) {
        e.hasPending = n == 0;
        if (e.hasPending) e.pending = e.styles.GetStyle(e.styles.RunAt(0).entry);
        const InsertOutcome paragraphs =
            paraScrap ? e.paras.SetFromScrap(paraScrap, n) : InsertOutcome{false, 0, false};
        if (paragraphs.error) e.lastError = paragraphs.error;
        if (paraScrap && !paragraphs.ok) ok = false;
        if (ok && (!paraScrap || n == 0 || e.paras.RunCount() == 0)) {
            ParaStyle first = DefaultParaStyle();
            std::vector<int32_t> offsets;
            if (paraScrap && ParaScrapOffsets(paraScrap, offsets) && !offsets.empty())
                first = ReadParaElement(paraScrap, offsets.front());
            ok = SetWholeParagraph(e, first);
        }
    }
    if (ok) ok = LayOutAll(e);
    if (!ok) {
        // The old text comes back whole; its lines are laid out again when
        // the failed layout left them for the new text.
        saved.Restore(e, n);
        (void)LayOutAll(e);
        SetSelection(e, e.selStart, e.selEnd);
        e.lastError = kOutOfMemory;
        return;
    }
    SetSelection(e, n, n);
}

bool ReplaceRange(Editor& e, int32_t from, int32_t to, const uint8_t* bytes, int32_t count,
                  Handle scrap) {
    const int32_t n = e.text.Length();
    from = std::clamp(from, 0, n);
    to = std::clamp(to, from, n);
    count = bytes ? std::max(count, 0) : 0;
    if (from == to && count == 0) return true;
    // Too long is refused before anything goes, so that nothing changes.
    if (int64_t(n) - (to - from) + count > kQTEMaxText) {
        e.lastError = kTextTooLong;
        Report(e);
        return false;
    }
    SavedRange saved;
    if (!saved.Take(e, from, to)) {
        e.lastError = kOutOfMemory;
        Report(e);
        return false;
    }
    HighlightOff(e);
    if (from < to) DeleteBytes(e, from, to);
    if (count > 0 && !InsertBytes(e, from, bytes, count, scrap)) {
        saved.Restore(e, 0);
        e.lastError = kOutOfMemory;
        ShowRestoredSelection(e);
        Report(e);
        return false;
    }
    return Finish(e, from, from + count, count - (to - from), saved, from + count, from + count);
}

void AfterChange(Editor& e, int32_t from, int32_t to, int32_t delta, const SavedRange& saved) {
    (void)Finish(e, from, to, delta, saved, e.selStart, e.selEnd);
}

void Report(Editor& e) {
    const int32_t code = e.lastError;
    e.lastError = kNoError;
    if (code == kBottomLimitReached) e.expandOptions &= ~kGrowDown;
    if (e.procs.error) e.procs.error(code);
}

RunStyle StyleBefore(const Editor& e, int32_t offset) {
    if (const RunStyle* s = e.styles.StyleAt(std::max(offset - 1, 0))) return *s;
    return e.hasPending ? e.pending : kDefaultTextStyle;
}

RunStyle TypingStyle(const Editor& e) {
    const int32_t lo = std::min(e.selStart, e.selEnd), hi = std::max(e.selStart, e.selEnd);
    if (lo < hi) {
        bool atStart = false;
        const int32_t run = e.styles.FindRun(lo, &atStart);
        if (run >= 0 && atStart) return e.styles.GetStyle(e.styles.RunAt(run).entry);
        return StyleBefore(e, lo);
    }
    return e.hasPending ? e.pending : StyleBefore(e, lo);
}

}  // namespace text

using namespace text;

QXTOOLS_API void QTEReplace(const void* text, int32_t length, Handle styleScrap, Handle paraScrap,
                            QTEHandle editor) {
    if (!editor) return;
    Editor& e = Of(editor);
    HighlightOff(e);
    SetWholeText(e, static_cast<const uint8_t*>(text), length, styleScrap, paraScrap);
    DrawAll(e);
    ViewAfterChange(e);
    Report(e);
}

QXTOOLS_API void QTEDelete(int16_t all, QTEHandle editor) {
    if (!editor) return;
    Editor& e = Of(editor);
    const int32_t from = all ? 0 : std::min(e.selStart, e.selEnd);
    const int32_t to = all ? e.text.Length() : std::max(e.selStart, e.selEnd);
    (void)ReplaceRange(e, from, to, nullptr, 0, nullptr);
}

QXTOOLS_API void QTEInsert(const void* text, int32_t length, Handle styleScrap, int16_t replaceAll,
                           QTEHandle editor) {
    if (!editor) return;
    Editor& e = Of(editor);
    const int32_t from = replaceAll ? 0 : std::min(e.selStart, e.selEnd);
    const int32_t to = replaceAll ? e.text.Length() : std::max(e.selStart, e.selEnd);
    (void)ReplaceRange(e, from, to, static_cast<const uint8_t*>(text), length, styleScrap);
}
