// The one in-place edit, the two editors and their procedures.
#include "app/docwindow/field_edit_state.h"

#include <algorithm>

#include "app/docwindow/doc_window.h"
#include "app/docwindow/drag_scrolling.h"
#include "app/docwindow/edit_commands.h"
#include "app/docwindow/field_scroll_bar.h"
#include "app/docwindow/portal_scroll.h"
#include "app/docwindow/record_geometry.h"
#include "app/docwindow/window_geometry.h"
#include "app/layout/layout_menu_calls.h"
#include "app/layout/layout_parts.h"
#include "app/records/related_sets.h"
#include "app/records/value_lists.h"
#include "app/support/asking_alerts.h"
#include "app/support/errors.h"
#include "app/support/resource_access.h"
#include "app/support/toolbox_context.h"
#include "toolbox/memory.h"
#include "toolbox/mouse_keys.h"
#include "toolbox/port_coords.h"
#include "toolbox/ports.h"
#include "win/gdi_device_contexts.h"

namespace {

// Holds the state of the one in-place edit and the two styled text editors behind it: a shared one
// wired to the full set of procedures and a scratch one that only records its errors. SetEditState
// points both this state and the active field at an editor, and EndEditState marks the ruler and
// clears both. While an edit runs, the installed procedures read the same state to scroll the
// window, limit the text's growth and handle errors. The styled text library must be running
// before an editor is made, started either by InitFieldEditors or, for a while, by an
// EditorPortScope.
FieldEditState g_state;
QTEHandle g_shared = nullptr;
QTEHandle g_scratch = nullptr;
// Set once InitFieldEditors has started the library; while it is true, a port scope neither starts
// the library nor shuts it down.
bool g_started = false;
// An editor port scope started the styled text editor for its time.
bool g_startedByScope = false;

// Both editors live off-screen between edits.
constexpr Rect kParked{-10000, -10000, -9000, -9000};
// The editor's settings at start: the preference byte (RGB colours) and
// the pattern list of the editor's backgrounds.
constexpr int32_t kEditorColourFlag = 1, kEditorPatternList = 128;

// Distances (pixels) of the drag-selection scroll: slow near the view,
// fast beyond.
constexpr int16_t kNearView = 16, kSlowStep = 2, kFastStep = 10;
// The vertical room a field may grow into is held to this many pixels.
constexpr int32_t kMaxFieldRoom = 32000;
// Layouts end at this many units; the text object that would pass it
// cannot grow the layout.
constexpr int32_t kLayoutUnitLimit = 8000;
constexpr int16_t kGrowLayoutAlert = 3415;
constexpr int16_t kGrowSlack = 6;
constexpr int16_t kEditorFailed = 2011;
// The measuring port of a run without a window.
constexpr Rect kMeasuringPort{0, 0, 1024, 768};

// An editor keeps the port reference the styled text editor was started
// with: it is made inside a scope that has started it.
QTEHandle MakeParkedEditor() {
    EditorPortScope port;
    return QTENew(&kParked, &kParked, nullptr);
}

void InstallSharedProcs(QTEHandle e) {
    QTESetClickProc(FieldClickProc, 0, e);
    QTESetCntrlProc(FieldControlProc, e);
    QTESetBotLmtProc(FieldBottomLimitProc, e);
    QTESetUpdateRulerProc(FieldRulerProc, e);
    QTESetErrorProc(FieldEditorErrorProc, e);
    QTESetScrollProc(FieldScrollProc, e);
}

bool EditsText(uint8_t kind) {
    return kind == kEditField || kind == kEditLayoutText;
}

// Grows the layout's last part by the units; false when there is none.
bool GrowLastPart(DocumentRecord* d, int32_t units) {
    if (!d->layoutParts || d->layoutPartCount <= 0) return false;
    auto* parts = reinterpret_cast<LayoutPartEntry*>(*d->layoutParts);
    LayoutPartEntry& last = parts[d->layoutPartCount - 1];
    // The sum is formed in 32 bits and clamped, so a part near 32767 stops there instead of
    // wrapping to a negative height.
    last.height = int16_t(std::clamp<int32_t>(last.height + units, 0, INT16_MAX));
    RecomputePartTops(d);
    SavePartList(d);
    return true;
}

// Kind 2: a text object whose bottom passes the layout's end asks to grow
// the layout; refused (or past the layout limit) it stops 2 pixels short.
bool LayoutTextBottom(DocumentRecord* d, int16_t* bottom, uint8_t* permission) {
    // Window pixels: a zoomed height of 1000 scrolled by 300 ends at 700. A bottom of 720 asks for
    // 20 pixels' worth of units plus the slack; refused, it becomes 698.
    const int32_t end = ZoomedLength(d, LayoutHeight(d)) - d->drawing.scrollV;
    if (*bottom <= end) return false;
    const int32_t limit = ZoomedLength(d, kLayoutUnitLimit) - d->drawing.scrollV;
    // At or past the limit the alert is skipped and the bottom is simply cut back.
    if (*bottom < limit && AlertByCode(kGrowLayoutAlert)) {
        if (GrowLastPart(d, UnzoomedLength(d, *bottom - end) + kGrowSlack)) {
            d->wholeContentInvalid = 1;
            *permission = 1;
            return true;
        }
    }
    *bottom = int16_t(std::clamp<int32_t>(end - 2, INT16_MIN, INT16_MAX));
    *permission = 0;
    return true;
}

}  // namespace

FieldEditState& EditState() {
    return g_state;
}

// Can be called again: existing editors are kept and only get their procedures set anew. If either
// editor cannot be made, both are disposed of and the library is shut down, so a later call starts
// from nothing.
bool InitFieldEditors() {
    g_state.editorError = 0;
    if (!g_started) {
        if (!InitStyledText(kEditorColourFlag, kEditorPatternList)) return false;
        g_started = true;
    }
    if (!g_shared) g_shared = MakeParkedEditor();
    if (!g_scratch) g_scratch = MakeParkedEditor();
    if (!g_shared || !g_scratch) {
        DisposeFieldEditors();
        return false;
    }
    InstallSharedProcs(g_shared);
    QTESetErrorProc(ScratchEditorErrorProc, g_scratch);
    return true;
}

void DisposeFieldEditors() {
    // Cleared first, so that neither the state nor the active field keeps a handle to a disposed
    // editor.
    if (g_state.editor == g_shared || g_state.editor == g_scratch) ClearEditState(true);
    QTEDispose(g_shared);
    QTEDispose(g_scratch);
    g_shared = g_scratch = nullptr;
    // The library goes down after its editors, and only if InitFieldEditors started it.
    if (g_started) QTEShutdown();
    g_started = false;
}

// Made on first use; the result is null when the editor cannot be made.
QTEHandle SharedFieldEditor() {
    if (!g_shared) {
        g_shared = MakeParkedEditor();
        if (g_shared) InstallSharedProcs(g_shared);
    }
    return g_shared;
}

QTEHandle ScratchEditor() {
    if (!g_scratch) {
        g_scratch = MakeParkedEditor();
        if (g_scratch) QTESetErrorProc(ScratchEditorErrorProc, g_scratch);
    }
    return g_scratch;
}

// Fields not set here, such as the relation and the portal place, keep their values. The editor is
// stored twice, here and in the active field, and the two must agree.
void SetEditState(DocumentRecord* window, QTEHandle editor, uint8_t editKind, uint16_t flags) {
    g_state.editKind = editKind;
    g_state.displayKind = kDisplayText;
    g_state.editWindow = window;
    g_state.flags = flags;
    g_state.editor = editor;
    ActiveField().editor = editor;
    g_state.updateNesting = 0;
    if (EditsText(editKind)) MarkEditRuler(window);
}

void EndEditState() {
    // Marked before the clearing, which wipes the kind and the window this needs.
    if (EditsText(g_state.editKind)) MarkEditRuler(g_state.editWindow);
    ClearEditState(true);
}

// With false, the edit's kind, window, relation and portal place survive, so a display can end
// while its edit goes on.
void ClearEditState(bool all) {
    if (g_state.valueList) CloseValueList(g_state.valueList);
    g_state.valueList = nullptr;
    g_state.editor = nullptr;
    ActiveField().editor = nullptr;
    g_state.displayKind = kDisplayNothing;
    g_state.flags = 0;
    g_state.valueChanged = false;
    g_state.oleObject = nullptr;
    g_state.containerKey.fill(0);
    g_state.containerDocument = nullptr;
    g_state.droppedUndoKind = 0;
    if (!all) return;
    g_state.editKind = kEditNone;
    g_state.editWindow = nullptr;
    g_state.relation = nullptr;
    g_state.relationWord = 0;
    g_state.objectPosition = -1;
    g_state.portalIndex = -1;
    g_state.portalRecord = 0;
    g_state.portalScroll = false;
}

// Scrolls in two stages during a drag: first the window, toward the mouse held within the view,
// then the text inside the view. Every path returns 1.
Boolean FieldClickProc() {
    DocumentRecord* d = g_state.editWindow;
    QTEHandle e = g_state.editor;
    if (!d || !e || !EditsText(g_state.editKind)) return 1;
    Point mouse = 0;
    ML_GetMouse(&mouse, CurrentPort);
    const int16_t v = PointV(mouse);
    Rect view{};
    QTEGetViewRect(&view, e);
    AutoScrollToPoint(d, MakePoint(std::clamp(PointH(mouse), view.left, view.right),
                                   std::clamp(v, view.top, view.bottom)));
    QTEAdjustForMargin(&view, e);
    const Rect& content = d->contentRect;
    // Cut to the window's content, so a field partly out of sight starts scrolling once the mouse
    // leaves its visible part.
    view.top = std::max(view.top, content.top);
    view.bottom = std::min(view.bottom, content.bottom);
    Rect dest{};
    QTEGetDestRect(&dest, e);
    KeyMap keys{};
    GetKeys(keys);
    const bool alt = keys[kKeyMapAlt] != 0;
    int32_t step = 0;
    if (v < view.top) {
        // A mouse 10 pixels above the view gives a step of 2, one 16 or more above gives 10. Alt
        // doubles it while text is still hidden on that side.
        step = view.top - v < kNearView ? kSlowStep : kFastStep;
        if (alt && dest.top < view.top) step *= 2;
    } else if (v > view.bottom) {
        step = -(v - view.bottom < kNearView ? kSlowStep : kFastStep);
        if (alt && dest.bottom > view.bottom) step *= 2;
    }
    if (step != 0) QTEPinScroll(0, step, e);
    return 1;
}

// Returns 1 when it has set the permission, and 0 when it leaves both arguments alone.
Boolean FieldBottomLimitProc(int16_t* bottom, uint8_t* permission) {
    DocumentRecord* d = g_state.editWindow;
    if (!d) return 0;
    if (g_state.editKind == kEditField) {
        const int32_t room =
            std::clamp<int32_t>(d->scrollMaximumV - d->scrollBarV, 0, kMaxFieldRoom);
        // The field may grow as far as the window can still scroll: with a content bottom of 600,
        // a scroll maximum of 1000 and the bar at 800, the limit is 800, and a bottom of 900 is
        // cut to that.
        const int32_t limit = d->contentRect.bottom + room;
        if (*bottom > limit) *bottom = int16_t(std::min<int32_t>(limit, INT16_MAX));
        *permission = 1;
        return 1;
    }
    if (g_state.editKind == kEditLayoutText) return LayoutTextBottom(d, bottom, permission);
    return 0;
}

void FieldRulerProc() {
    MarkEditRuler(g_state.editWindow);
}

// A null window is ignored, so callers pass the edit window unchecked.
void MarkEditRuler(DocumentRecord* window) {
    if (window && (window->windowMode == kModeLayout || TextRulerShown(window)))
        MarkRulerForUpdate(window);
}

void FieldScrollProc(const Rect* target) {
    if (g_state.editWindow && target && EditsText(g_state.editKind))
        ScrollRectIntoView(g_state.editWindow, *target, false);
}

void FieldControlProc(int16_t code, int32_t range, int32_t position, Point point, int16_t active) {
    // The field's own scroll bar follows the editor's extent.
    ActiveFieldBar(code, range, position, point, active != 0);
}

void FieldEditorErrorProc(int32_t code) {
    // Stored before any return, so code that holds the reports back can still read the error.
    g_state.editorError = code;
    if (g_state.holdErrorReports) return;
    if (code == kQTETooTall && g_state.editKind == kEditLayoutText && g_state.editWindow) {
        DocumentRecord* d = g_state.editWindow;
        // Layout text grown too tall loses its last edit, unless the undo kind is 1; the undo
        // action is then reset and nothing is reported.
        if (ActiveField().undoKind != 1) UndoLastEdit(d);
        SetUndoAction(d, 0);
        return;
    }
    // Relies on the numeric order of the error codes; a code outside this range is only stored.
    if (code >= kQTENoMemory && code <= kQTEDamagedStyle) ReportError(kEditorFailed);
}

void ScratchEditorErrorProc(int32_t code) {
    g_state.scratchError = code;
}

// Scopes can nest: each notes what it set up itself, and an inner one that finds a port and a
// running library adds nothing.
EditorPortScope::EditorPortScope() {
    if (!CurrentPort) {
        HDC dc = CreateCompatibleDC(nullptr);
        if (dc) {
            dc_ = dc;
            port_.dc = dc;
            port_.portRect = kMeasuringPort;
            CurrentPort = ML_OpenPort(&port_);
            own_ = true;
        }
    }
    if (!g_started && !g_startedByScope) {
        (void)InitStyledText(kEditorColourFlag, kEditorPatternList);
        started_ = g_startedByScope = true;
    }
}

EditorPortScope::~EditorPortScope() {
    if (started_) {
        // Undone in reverse order: the library first, then the port it was started with, and last
        // the device context under that port.
        QTEShutdown();
        g_startedByScope = false;
    }
    if (!own_) return;
    ClosePort(&port_);
    // Null is what the constructor found when it opened its own port.
    CurrentPort = nullptr;
    DeleteDC(static_cast<HDC>(dc_));
}

// Leaves the library's started flag as it is, so the next use only makes new editors.
void ResetFieldEditStateForTest() {
    if (g_state.valueList) CloseValueList(g_state.valueList);
    QTEDispose(g_shared);
    QTEDispose(g_scratch);
    g_shared = g_scratch = nullptr;
    g_state = FieldEditState{};
    ClearActivePortal();
}
