// The idle tick of the frame's timer and the refresh pass after the
// system's fonts or locale changed.
#include <cstdio>
#include <string>

#include "app/calc/document_formats.h"
#include "app/calc/summary_fields.h"
#include "app/docwindow/current_document.h"
#include "app/docwindow/doc_window.h"
#include "app/docwindow/document_idle.h"
#include "app/docwindow/field_edit_state.h"
#include "app/docwindow/layout_furniture.h"
#include "app/docwindow/record_geometry.h"
#include "app/docwindow/status_book.h"
#include "app/docwindow/tab_order_set.h"
#include "app/files/sharing.h"
#include "app/records/field_names.h"
#include "app/shell/application.h"
#include "app/support/call_log.h"
#include "app/support/script_services.h"
#include "app/support/toolbox_calls.h"
#include "app/support/toolbox_context.h"
#include "shell/steps.h"
#include "toolbox/ports.h"
#include "toolbox/window_records.h"

using shell_steps::Named;

namespace {

// The run log's record of what the front document window shows, written
// when it changed since the last idle tick: mode, zoom, whether the status
// area is shown, the book's position and total, the scroll position and
// its maxima in pixels, and the content rectangle.
void LogDocumentView() {
    static std::string last;
    if (!ProgramLogging()) return;
    DocumentRecord* d = FrontOrCurrentDocument();
    if (!d || d->windowMode > 3) return;
    const BookPosition book = GetBookPosition(d);
    char line[160];
    std::snprintf(line, sizeof line,
                  "view: mode %u zoom %d status %d record %d of %d scroll %d %d of %d %d"
                  " content %d %d %d %d",
                  unsigned(d->windowMode), int(d->drawing.zoom),
                  (d->windowFlags & kWindowFlagStatusArea) ? 1 : 0, int(book.position),
                  int(book.total), int(d->drawing.scrollH), int(d->scrollBarV),
                  int(d->scrollMaximumH), int(d->scrollMaximumV), d->contentRect.left,
                  d->contentRect.top, d->contentRect.right, d->contentRect.bottom);
    if (line == last) return;
    last = line;
    ProgramLog(line);
}

// The text on one line of the log: a return written as \r.
std::string OneLine(const std::string& text) {
    std::string line;
    for (const char c : text) line += c == '\r' ? std::string("\\r") : std::string(1, c);
    return line;
}

// The run log's record of a Layout window's T-squares, written when it
// changed: whether they are shown, their places in layout units, and where
// they cross in screen points (so that a test dragging one knows where it
// stands).
void LogTSquares() {
    static std::string last;
    if (!ProgramLogging()) return;
    DocumentRecord* d = FrontOrCurrentDocument();
    if (!d || d->windowMode != kModeLayout || !d->window) return;
    const Point crossing = TSquareCrossing(d);
    POINT p{PointH(crossing), PointV(crossing)};
    ClientToScreen(d->window, &p);
    // The layout's visible area, top and bottom, on the screen too.
    Rect part{};
    GetWindowPartRect(d, &part, nullptr, kRecordAreaPart);
    POINT top{part.left, part.top}, bottom{part.left, part.bottom};
    ClientToScreen(d->window, &top);
    ClientToScreen(d->window, &bottom);
    char line[200];
    std::snprintf(line, sizeof line, "tsquares: shown %d at %d %d screen %d %d zoom %d area %d %d",
                  (d->windowFlags & kWindowFlagTSquares) ? 1 : 0, int(d->tSquareH),
                  int(d->tSquareV), int(p.x), int(p.y), int(d->drawing.zoom), int(top.y),
                  int(bottom.y));
    if (line == last) return;
    last = line;
    ProgramLog(line);
}

// The run log's record of the field being edited, written when it changed:
// its name, the record the window shows, its layout object, the editor's
// selection, its frame in screen points (so that a test driving the
// program with real input knows where the field stands) and its text.
void LogActiveField() {
    static std::string last;
    if (!ProgramLogging()) return;
    const ActiveFieldState& a = ActiveField();
    const FieldEditState& s = EditState();
    std::string line = "field: none";
    if (a.fieldActive && a.document && a.document->window && s.editKind == kEditField && s.editor) {
        uint8_t name[256] = {};
        GetFieldName(a.document, a.field.fieldKey.data(), name);
        int32_t start = 0, end = 0;
        QTEGetSelRange(&start, &end, s.editor);
        const Rect& f = s.frame;
        POINT topLeft{f.left, f.top}, bottomRight{f.right, f.bottom};
        ClientToScreen(a.document->window, &topLeft);
        ClientToScreen(a.document->window, &bottomRight);
        line = "field: " + std::string(reinterpret_cast<const char*>(name) + 1, name[0]) +
               " record " + std::to_string(GetBookPosition(a.document).position) + " object " +
               std::to_string(s.objectPosition) + " selection " + std::to_string(start) + " " +
               std::to_string(end) + " frame " + std::to_string(topLeft.x) + " " +
               std::to_string(topLeft.y) + " " + std::to_string(bottomRight.x) + " " +
               std::to_string(bottomRight.y) + " text \"" + OneLine(ActiveFieldText()) + "\"";
    }
    if (line == last) return;
    last = line;
    ProgramLog(line.c_str());
}

// The run log's record of the Set Tab Order mode, written when it changed:
// the count of numbered boxes, and each box (object, repetition, its
// number) with a point on its label, and the dialog's Create and OK
// buttons, in screen points, so that a test
// driving the program with real input knows where to click.
void LogTabOrderBoxes() {
    static std::string last;
    if (!ProgramLogging()) return;
    const TabOrderModeView& m = TabOrderMode();
    std::string line = "taborder: none";
    if (m.window && m.window->window) {
        line = "taborder: submode " + std::to_string(m.submode) + " numbered " +
               std::to_string(m.numbered) + " of " + std::to_string(m.total);
        // The dialog's Create and OK buttons, by their centres.
        for (const auto& [name, item] : {std::pair{"create", 5}, {"ok", 1}}) {
            RECT r{};
            if (HWND dialog = SetTabOrderDialogWindow())
                GetWindowRect(GetDlgItem(dialog, item), &r);
            line += std::string(" ") + name + " " + std::to_string((r.left + r.right) / 2) + " " +
                    std::to_string((r.top + r.bottom) / 2);
        }
        for (const auto& [box, point] : TabBoxWindowPoints(m.window)) {
            POINT p{PointH(point), PointV(point)};
            ClientToScreen(m.window->window, &p);
            line += " box " + std::to_string(box.object) + " " + std::to_string(box.repetition) +
                    " " + std::to_string(WorkingTabNumber(box.object, box.repetition)) + " at " +
                    std::to_string(p.x) + " " + std::to_string(p.y);
        }
    }
    if (line == last) return;
    last = line;
    ProgramLog(line.c_str());
}

}  // namespace

void IdleTick() {
    ShellState& s = Shell();
    if (StackSpace() > kLeastStackForPolling) {
        LogCall("PollHostConnections");
        PollHostConnections(0);
    }
    s.menuHelp = 0;
    // Idle work runs only from an outermost tick, never inside a modal
    // loop that some window procedure entered.
    if (s.nesting != 1) return;
    // A print job cancelled inside a summary stopped summaries for its
    // remaining pages; back at the outermost loop they may compute again.
    SetSummaryComputingAllowed(true);
    if (!Scripts().ScriptRunning()) Named("FlushPendingInvalidations");
    RefreshPass();
    LogCall("IdleDocumentWindows");
    IdleDocumentWindows();
    LogDocumentView();
    LogTSquares();
    LogActiveField();
    LogTabOrderBoxes();
    if (!s.idleReached) {
        s.idleReached = 1;
        ProgramLog("first idle tick");
    }
}

void RefreshPass() {
    ShellState& s = Shell();
    if (!(s.pendingRefresh & (kRefreshFonts | kRefreshLocale))) return;
    LogCall("RefreshPass");
    if (s.pendingRefresh & kRefreshLocale) RefreshLocaleFormats();
    const GrafPtr saved = CurrentPort;
    if (MdiClientWindow)
        for (WindowPtr w = ML_LMGetWindowList(MdiClientWindow); w; w = GetNextWindowPtr(w)) {
            if (w->windowKind != kDocumentWindowKind) continue;
            if (s.pendingRefresh & kRefreshFonts) Named("RebuildFileFontTable");
            CurrentPort = &w->port;
            const Rect all = w->port.portRect;
            ML_EraseRect(CurrentPort, &all);
            ML_InvalRect(w, &all);
        }
    CurrentPort = saved;
    s.pendingRefresh &= uint8_t(~(kRefreshFonts | kRefreshLocale));
}
