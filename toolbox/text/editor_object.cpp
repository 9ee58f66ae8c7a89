// Making and disposing of editors, their options, procedures, geometry and
// simple readers.
#include <algorithm>
#include <new>

#include "text/editor_edits.h"
#include "text/editor_record.h"
#include "text/editor_selection.h"
#include "text/line_layout.h"
#include "text/para_style.h"
#include "toolbox/ports.h"

using namespace text;

namespace {

// Creates and frees editors and gives callers access to their options, procedures, rectangles,
// text and selection. QTENew builds all the storage before laying out the empty text, and
// FreeEditor serves both its failure path and QTEDispose. Option setters share SetOption and
// procedure setters share Store, so null editors are handled in one place. The rectangle setters
// merely store values; layout and drawing are left to other calls.
LongRect FromRect(const Rect& r) {
    return {r.top, r.left, r.bottom, r.right};
}

// The region fields in their order, for making and freeing them alike.
HRGN Editor::*const kRegions[] = {&Editor::selectionRegion, &Editor::savedClip, &Editor::clipInUse,
                                  &Editor::viewRegion, &Editor::scratch};

// Also called for a half-made editor, so regions that were never created are skipped. The arrays
// are disposed before the record that holds them.
void FreeEditor(Editor* e) {
    for (HRGN Editor::*region : kRegions)
        if (e->*region) DisposeRgn(e->*region);
    e->lines.Dispose();
    e->styles.Dispose();
    e->paras.Dispose();
    e->text.Dispose();
    delete e;
}

// Sets or clears bit from bit 0 of on; the new options word.
uint32_t SetOption(QTEHandle editor, uint32_t bit, int16_t on) {
    if (!editor) return 0;
    // Other bits of on are ignored: 2 clears the option, while 3 and -1 set it.
    if (on & 1)
        editor->options |= bit;
    else
        editor->options &= ~bit;
    return editor->options;
}

// A null editor reads as having the option off.
Boolean HasOption(QTEHandle editor, uint32_t bit) {
    return Boolean(editor && (editor->options & bit) != 0);
}

}  // namespace

QXTOOLS_API QTEHandle QTENew(const Rect* destination, const Rect* view, const TextStyle* style) {
    // The nothrow form turns a memory shortage into a null result instead of an exception leaving
    // the library.
    Editor* e = new (std::nothrow) Editor;
    if (!e) return nullptr;
    e->options = kQTEEditDraw | kQTECalcAlways;
    // A null rectangle leaves the fields as the Editor was constructed. The last copies start
    // equal to the current ones, so a new editor shows no difference between them.
    if (destination) e->destination = e->lastDestination = FromRect(*destination);
    if (view) e->view = e->bounds = e->lastBounds = FromRect(*view);
    e->portRef = SubsystemPortRef();
    bool made = e->text.Create() && e->lines.Create() && e->styles.Create() && e->paras.Create();
    // After the first failure the && stops further NewRgn calls, and the regions not reached are
    // left as constructed for FreeEditor.
    for (HRGN Editor::*region : kRegions) made = made && (e->*region = NewRgn()) != nullptr;
    made = made && SetWholeParagraph(*e, DefaultParaStyle());
    if (!made) {
        FreeEditor(e);
        return nullptr;
    }
    // An empty text has no characters to carry a style, so the caller's style waits as the pending
    // one until something is typed.
    e->hasPending = true;
    e->pending = style ? ToRunStyle(*style) : kDefaultTextStyle;
    // Layout comes first so that the caret is set over lines already worked out.
    LayOutAll(*e);
    SetSelection(*e, 0, 0);
    return e;
}

QXTOOLS_API void QTEDispose(QTEHandle editor) {
    if (editor) FreeEditor(&Of(editor));
}

// ---- Options ---------------------------------------------------------------------------
QXTOOLS_API uint32_t QTESmartQuotes(int16_t on, QTEHandle editor) {
    return SetOption(editor, kQTESmartQuotes, on);
}

QXTOOLS_API uint32_t QTESetEditDraw(int16_t on, QTEHandle editor) {
    // The caret or highlight leaves the screen while the editor can still
    // draw: no drawing can take it away later.
    if (editor && !(on & 1)) HighlightOff(Of(editor));
    return SetOption(editor, kQTEEditDraw, on);
}

QXTOOLS_API uint32_t QTESetStandardColor(int16_t on, QTEHandle editor) {
    return SetOption(editor, kQTEStandardColours, on);
}

QXTOOLS_API uint32_t QTEAutoView(int16_t on, QTEHandle editor) {
    return SetOption(editor, kQTEAutoView, on);
}

QXTOOLS_API Boolean QTESetCalcAlways(int16_t on, QTEHandle editor) {
    // The old state must be read before the change, since this setter returns it; the other option
    // setters return the new options word.
    const Boolean was = HasOption(editor, kQTECalcAlways);
    SetOption(editor, kQTECalcAlways, on);
    return was;
}

QXTOOLS_API Boolean QTEGetEditDraw(QTEHandle editor) {
    return HasOption(editor, kQTEEditDraw);
}

QXTOOLS_API Boolean QTEGetStandardColor(QTEHandle editor) {
    return HasOption(editor, kQTEStandardColours);
}

QXTOOLS_API Boolean QTEIsSelected(QTEHandle editor) {
    return HasOption(editor, kQTESelection);
}

// ---- Procedures --------------------------------------------------------------------------
namespace {

// The slot is a pointer to a member of EditorProcs, so one body serves each procedure type and a
// mismatched procedure fails to compile. The procedure is returned even for a null editor, when
// nothing is stored.
template <class Proc>
Proc Store(QTEHandle editor, Proc EditorProcs::*slot, Proc procedure) {
    if (editor) Of(editor).procs.*slot = procedure;
    return procedure;
}

}  // namespace

QXTOOLS_API QTEErrorProc QTESetErrorProc(QTEErrorProc procedure, QTEHandle editor) {
    return Store(editor, &EditorProcs::error, procedure);
}

QXTOOLS_API QTEErrorProc QTEGetErrorProc(QTEHandle editor) {
    return editor ? Of(editor).procs.error : nullptr;
}

QXTOOLS_API QTEBotLmtProc QTESetBotLmtProc(QTEBotLmtProc procedure, QTEHandle editor) {
    return Store(editor, &EditorProcs::bottomLimit, procedure);
}

QXTOOLS_API QTEScrollProc QTESetScrollProc(QTEScrollProc procedure, QTEHandle editor) {
    return Store(editor, &EditorProcs::scroll, procedure);
}

QXTOOLS_API QTECntrlProc QTESetCntrlProc(QTECntrlProc procedure, QTEHandle editor) {
    return Store(editor, &EditorProcs::control, procedure);
}

QXTOOLS_API QTEClickLoopProc QTESetClickProc(QTEClickLoopProc procedure, int16_t clear,
                                             QTEHandle editor) {
    // A non-zero clear overrides the procedure passed, and the result is then null too.
    return Store(editor, &EditorProcs::click, clear ? nullptr : procedure);
}

QXTOOLS_API QTERulerProc QTESetUpdateRulerProc(QTERulerProc procedure, QTEHandle editor) {
    return Store(editor, &EditorProcs::ruler, procedure);
}

QXTOOLS_API Boolean QTEClickProc(void) {
    return 1;
}

// ---- Geometry ------------------------------------------------------------------------------
QXTOOLS_API void QTEGetViewRect(Rect* view, QTEHandle editor) {
    if (editor && view) *view = ToRect(Of(editor).view);
}

QXTOOLS_API void QTEGetBounds(Rect* bounds, QTEHandle editor) {
    if (editor && bounds) *bounds = ToRect(Of(editor).bounds);
}

QXTOOLS_API void QTEGetDestRect(Rect* destination, QTEHandle editor) {
    if (!editor || !destination) return;
    const LongRect& d = Of(editor).destination;
    // The destination holds 32-bit values and can lie beyond what a Rect can express: 40000 is
    // returned as 32767 and -40000 as -32767.
    auto held = [](int32_t v) { return int16_t(std::clamp<int32_t>(v, -32767, 32767)); };
    *destination = {held(d.left), held(d.top), held(d.right), held(d.bottom)};
}

// Each reader checks its own pointer, so a caller wanting one rectangle may pass null for the
// other.
QXTOOLS_API void QTEGetDVRects(Rect* destination, Rect* view, QTEHandle editor) {
    QTEGetDestRect(destination, editor);
    QTEGetViewRect(view, editor);
}

// The lines keep their old layout, and lastDestination keeps its old value.
QXTOOLS_API void QTESetDestRect(const Rect* destination, QTEHandle editor) {
    if (editor && destination) Of(editor).destination = FromRect(*destination);
}

// The bounds are not changed along with the view.
QXTOOLS_API void QTESetViewRect(const Rect* view, QTEHandle editor) {
    if (editor && view) Of(editor).view = FromRect(*view);
}

QXTOOLS_API void QTEAdjustForMargin(Rect* rect, QTEHandle editor) {
    // Without the frame option the rectangle is left as it came.
    if (!editor || !rect || !(editor->options & kQTEFrameTouches)) return;
    const LongRect& b = Of(editor).bounds;
    // Each side is moved only if it lies on or outside the frame: with bounds starting at 10, a
    // left of 10 becomes 11 while 20 stays.
    rect->left = int16_t(std::max<int32_t>(rect->left, b.left + 1));
    rect->top = int16_t(std::max<int32_t>(rect->top, b.top + 1));
    rect->right = int16_t(std::min<int32_t>(rect->right, b.right - 1));
    rect->bottom = int16_t(std::min<int32_t>(rect->bottom, b.bottom - 1));
}

QXTOOLS_API void QTEOffsetView(int32_t dh, int32_t dv, QTEHandle editor) {
    if (!editor) return;
    Editor& e = Of(editor);
    // The vertical distance goes first here, the reverse of the parameter order.
    const LongPoint by{dv, dh};
    // Moving bounds and lastBounds together keeps the difference between them unchanged.
    for (LongRect* r : {&e.destination, &e.view, &e.bounds, &e.lastBounds}) r->Offset(by);
    // The selection region is shifted, not rebuilt, to stay in step with the rectangles.
    if (e.selectionRegion) M_OffsetRgn(e.selectionRegion, int16_t(dh), int16_t(dv));
}

// ---- Simple readers ----------------------------------------------------------------------
QXTOOLS_API int32_t QTEGetTextLen(QTEHandle editor) {
    return editor ? Of(editor).text.Length() : 0;
}

QXTOOLS_API Boolean QTEHasData(QTEHandle editor) {
    // A null editor counts as empty, through the length of 0.
    return Boolean(QTEGetTextLen(editor) > 0);
}

QXTOOLS_API int32_t QTEGetSelStart(QTEHandle editor) {
    return editor ? Of(editor).selStart : 0;
}

QXTOOLS_API int32_t QTEGetSelEnd(QTEHandle editor) {
    return editor ? Of(editor).selEnd : 0;
}

// Either pointer may be null. The ends are passed on as stored, without sorting; a null editor
// gives 0 for both.
QXTOOLS_API void QTEGetSelRange(int32_t* start, int32_t* end, QTEHandle editor) {
    if (start) *start = QTEGetSelStart(editor);
    if (end) *end = QTEGetSelEnd(editor);
}

// Differs from QTEGetTextHandle only in the flag handed to Block.
QXTOOLS_API Handle QTEGetText(QTEHandle editor) {
    return editor ? Of(editor).text.Block(true) : nullptr;
}

QXTOOLS_API Handle QTEGetTextHandle(QTEHandle editor) {
    return editor ? Of(editor).text.Block(false) : nullptr;
}
